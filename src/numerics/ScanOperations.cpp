/*
 * Edits the count arrays of a scan in place and keeps what depends on them in step: ESDs,
 * positions, intensity limits, statistics and the peak table. CropScanToRange is the largest path;
 * it runs the optional edits of a dialog in a fixed order, each on the result of the one before,
 * through the helpers of the anonymous namespace. The ORG fields describe the whole scan, while
 * STARTPOSITION, NOOFDATAPOINTS and ADDON describe the visible window in it. Operations that
 * change counts linearly need the ESDs beforehand, because these can only be derived from
 * unaltered counts. Limits are refreshed after the counts, and the display range is taken from
 * those limits or from the visible window.
 */
#include "numerics/ScanOperations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "numerics/ScanStatistics.h"
#include "numerics/SingleMath.h"

namespace qv {
namespace {

// The ESD of one count: its square root, 0 below 1.
float CountToESD(std::int32_t count) {
    // Counts can be negative after a background subtraction; the test keeps their root from
    // becoming NaN.
    return count < 1 ? 0.0f : static_cast<float>(std::sqrt(static_cast<double>(count)));
}

// Index of the grid point start + i*step nearest to `position`, or -1 when it lies outside
// 0..size-1 (or the grid has no usable step).
std::int64_t GridIndex(double position, double start, double step, std::size_t size) {
    // A step of 0 gives an infinite or NaN index, which the next line turns into -1. A position
    // less than half a step before the start still rounds to point 0.
    const double index = std::nearbyint((position - start) / step);
    if (!std::isfinite(index) || index < 0 || index >= static_cast<double>(size)) return -1;
    return static_cast<std::int64_t>(index);
}

// The valid peak entries 1..count of a table, whatever NOOFPEAKS holds.
std::int32_t PeakCount(const TPeakTable& peaks) { return std::clamp(peaks.NOOFPEAKS, 0, kMaxPeaks); }

// Calls f(array) for IOBS, ICALC and IBACKGR.
template <typename F>
void ForEachCountArray(TMeasurementParameter& scan, F&& f) {
    // The comma operator fixes the order IOBS, ICALC, IBACKGR. AddPoissonNoise draws its random
    // numbers in this order, so changing it changes the noise each array gets.
    f(scan.IOBS), f(scan.ICALC), f(scan.IBACKGR);
}

// Has to run before the counts are scaled or shifted: afterwards the square root would no longer
// describe the measured statistics. ESDs already present are kept.
void MakeESDIfMissing(TMeasurementParameter& scan) {
    if (scan.IOBSESD.empty()) CountsToESD(scan.IOBS, scan.IOBSESD);
}

// Counts above `maximum` (or below `minimum`) become that limit; the ESD of a changed observed
// count becomes that of the limit.
template <typename Compare>
void ClipCounts(TMeasurementParameter& scan, std::int32_t limit, Compare beyond) {
    // The predicate is called as beyond(count, limit), so one routine serves both the maximum and
    // the minimum. Counts equal to the limit are left alone by the two predicates in use, and so
    // are their ESDs.
    const float limitESD = CountToESD(limit);
    for (std::size_t i = 0; i < scan.IOBS.size(); ++i) {
        if (!beyond(scan.IOBS[i], limit)) continue;
        scan.IOBS[i] = limit;
        if (i < scan.IOBSESD.size()) scan.IOBSESD[i] = limitESD;
    }
    // The calculated and background curves have no ESD array, so only their values are limited.
    for (auto* counts : {&scan.ICALC, &scan.IBACKGR})
        for (std::int32_t& c : *counts)
            if (beyond(c, limit)) c = limit;
}

// The ESDs are multiplied by the same factor as the counts, which keeps the relative error: 400
// counts with ESD 20 become 200 with ESD 10 at factor 0.5, not the square root of 200. Callers
// therefore run MakeESDIfMissing first.
void ScaleCounts(TMeasurementParameter& scan, double factor) {
    ForEachCountArray(scan, [factor](TDynamicIntegerarray& counts) {
        for (std::int32_t& c : counts) c = RoundToInt32(factor * c);
    });
    for (float& e : scan.IOBSESD) e = static_cast<float>(e * factor);
}

// Cuts the scan to the points start..end; the start and end actually used are returned.
// False when there is nothing to crop (range covers the scan, no usable step, empty range).
bool CropScan(TMeasurementParameter& scan, float& start, float& end) {
    // Example: a scan from 10 to 30 with step 0.02 has 1001 points. Cropping to 12.007..15 gives
    // first = 100 (from 100.35) and points = 151 (149.65 rounded, plus 1). The start moves back to
    // 12.00 and the end becomes 12 + 150 * 0.02 = 15.
    const double step = scan.STEP;
    const std::size_t size = scan.IOBS.size();
    if (!(start > scan.STARTPOSITIONORG || end < scan.ENDPOSITIONORG)) return false;
    if (!(step > 0) || !std::isfinite(step) || size == 0) return false;
    // A range beyond the scan is cut to the scan; nothing is left of an empty range.
    start = std::max(start, scan.STARTPOSITIONORG);
    end = std::min(end, scan.ENDPOSITIONORG);
    // Written as a negation so that a NaN limit also ends here.
    if (!(end >= start)) return false;

    const double first = std::nearbyint((static_cast<double>(start) - scan.STARTPOSITIONORG) / step);
    const double points = std::nearbyint((static_cast<double>(end) - start) / step) + 1;
    // std::clamp lets a NaN through, and converting it to an integer would be undefined.
    if (std::isnan(first) || std::isnan(points)) return false;
    // The upper bound size - 1 relies on the test for an empty scan above. It also leaves at least
    // one point for n, so the bounds of the next clamp are in order.
    const auto k = static_cast<std::int64_t>(std::clamp(first, 0.0, static_cast<double>(size - 1)));
    const auto n = static_cast<std::int64_t>(std::clamp(points, 1.0, static_cast<double>(size) - k));
    // A start between two points is put onto the point that becomes the first one, so every
    // count keeps the position it was measured at.
    const float gridStart = static_cast<float>(scan.STARTPOSITIONORG + static_cast<double>(k) * step);
    // Differences up to a thousandth of a step are taken as float rounding, and the requested
    // start is then kept as it is.
    if (std::fabs(static_cast<double>(start) - gridStart) > 1e-3 * step) start = gridStart;

    // The values move towards the front in ascending order, so with k >= 0 none is overwritten
    // before it has been read. Empty arrays stay empty, because an array filled with zeros would
    // count as present.
    const auto cut = [k, n](auto& values) {
        if (values.empty()) return;
        for (std::int64_t i = 0; i < n; ++i)
            if (static_cast<std::size_t>(i + k) < values.size())
                values[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i + k)];
        values.resize(static_cast<std::size_t>(n));
    };
    cut(scan.IOBS), cut(scan.IOBSESD), cut(scan.ICALC), cut(scan.IBACKGR), cut(scan.IRESIDUAL);

    // The cropped scan becomes the whole scan, and the visible window is reset to cover all of it.
    scan.NOOFDATAPOINTSORG = static_cast<std::int32_t>(n);
    scan.NOOFDATAPOINTS = static_cast<std::int32_t>(n);
    scan.STARTPOSITIONORG = start;
    scan.STARTPOSITION = start;
    // The end follows from the number of points, so start, step and point count agree even when
    // the requested end lies between two points.
    scan.ENDPOSITIONORG = static_cast<float>(start + static_cast<double>(n - 1) * step);
    scan.ENDPOSITION = scan.ENDPOSITIONORG;
    scan.ADDON = 0;
    return true;
}

// Removes the peaks outside start..end; the later ones move down.
void RemovePeaksOutside(TPeakTable& peaks, float start, float end) {
    const std::int32_t count = PeakCount(peaks);
    std::int32_t kept = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
        const float position = peaks.TWOTHETA[i];
        // Peaks exactly on either limit stay.
        if (position < start || position > end) continue;
        ++kept;
        // kept never exceeds i, so an entry is copied only over one that has already been handled.
        if (kept != i) CopyPeakEntry(peaks, i, kept);
    }
    peaks.NOOFPEAKS = kept;
}

std::string Caption(Res caption, const std::string& value) { return ResText(caption) + ": " + value; }

std::string Number(float value, int decimals) {
    return FormatFixedPrecision(value, 7, decimals, DisplayDecimalSeparator());
}

// The area of peak k after its height was changed from OldHeight: it follows the height in
// proportion (AreaAfterHeightOrWidthChange).
void SetAreaAfterHeightChange(TPeakTable& Peaks, std::int32_t k, float OldHeight) {
    // The width is passed as both old and new, so only the height changes the area. The new height
    // must already be stored in the table, and the caller has to save the old one before that.
    Peaks.AREA[k] = AreaAfterHeightOrWidthChange(Peaks.AREA[k], OldHeight, Peaks.FWHM[k], Peaks.PEAKHEIGHT[k], Peaks.FWHM[k]);
}

}  // namespace

// The ESDs and the peak backgrounds are worked out first because they need the counts and the
// background as they were. Only then is the background taken from IOBS and ICALC and cleared.
// Without a background just the statistics and limits are refreshed, so a second call subtracts
// nothing.
void SubtractBackground(TMeasurementParameter& Scan, TPeakTable& Peaks) {
    TDynamicIntegerarray& background = Scan.IBACKGR;
    if (!background.empty()) {
        const bool hasESD = !Scan.IOBSESD.empty();
        TDynamicSinglearray esd(Scan.IOBS.size());
        for (std::size_t i = 0; i < esd.size(); ++i) {
            // The variance of the difference is the variance of the count plus that of the
            // background, whose variance is its own count. Without ESDs the observed count is its
            // own variance: 100 counts over a background of 44 give sqrt(144) = 12 for the net 56.
            const double variance = hasESD && i < Scan.IOBSESD.size()
                                        ? static_cast<double>(Scan.IOBSESD[i]) * Scan.IOBSESD[i]
                                        : static_cast<double>(Scan.IOBS[i]);
            const double counts = i < background.size() ? background[i] : 0;
            // Negative counts could make the sum negative; the limit at 0 avoids a NaN.
            esd[i] = static_cast<float>(std::sqrt(std::max(counts + variance, 0.0)));
        }
        Scan.IOBSESD = std::move(esd);

        for (std::int32_t k = 1; k <= PeakCount(Peaks); ++k) {
            const std::int64_t index = GridIndex(Peaks.TWOTHETA[k], Scan.STARTPOSITIONORG, Scan.STEP, background.size());
            // A peak off the background grid keeps its background value.
            if (index >= 0) Peaks.PEAKBACKGR[k] -= static_cast<float>(background[static_cast<std::size_t>(index)]);
        }

        // The subtraction is done in 64 bits and clamped, so extreme counts cannot overflow.
        // Points without a background value stay unchanged.
        for (auto* counts : {&Scan.IOBS, &Scan.ICALC}) {
            const std::size_t n = std::min(counts->size(), background.size());
            for (std::size_t i = 0; i < n; ++i)
                (*counts)[i] = ClampToInt32(static_cast<std::int64_t>((*counts)[i]) - background[i]);
        }
        background.clear();
        Scan.BACKGROUNDSUBTRACTED = true;
    }
    CalculateScanStatistics(Scan);
    UpdateIntensityLimits(Scan);
}

// Evaluates B1/x + B2 + B3*x at the points of the visible window only; existing values outside it
// are kept and newly created ones are 0. With B1 = 100, B2 = 5 and B3 = 0.5 the point at x = 20
// gets 5 + 5 + 10 = 20 counts.
void SetBackgroundFromTerms(TMeasurementParameter& Scan, float B1, float B2, float B3) {
    Scan.IBACKGR.resize(Scan.IOBS.size(), 0);
    const std::int64_t size = static_cast<std::int64_t>(Scan.IBACKGR.size());
    const std::int64_t addon = Scan.ADDON;
    // Together the two bounds keep addon + i inside the array, also for a negative ADDON or a
    // window reaching past the last point.
    const std::int64_t first = std::max<std::int64_t>(0, -addon);
    const std::int64_t last = std::min<std::int64_t>(Scan.NOOFDATAPOINTS, size - addon);
    for (std::int64_t i = first; i < last; ++i) {
        // i counts from the first visible point, so x starts at STARTPOSITION and not at
        // STARTPOSITIONORG.
        const double x = static_cast<double>(Scan.STARTPOSITION) + static_cast<double>(i) * Scan.STEP;
        const double value = static_cast<double>(B1) / x + B2 + static_cast<double>(B3) * x;
        Scan.IBACKGR[static_cast<std::size_t>(addon + i)] = RoundToInt32(value);
    }
}

void CountsToESD(const TDynamicIntegerarray& Counts, TDynamicSinglearray& ESD) {
    ESD.resize(Counts.size());
    std::transform(Counts.begin(), Counts.end(), ESD.begin(), CountToESD);
}

std::int32_t MinOfCounts(const TDynamicIntegerarray& Counts) {
    return Counts.empty() ? kNoMinimumCount : *std::min_element(Counts.begin(), Counts.end());
}

std::int32_t MaxOfCounts(const TDynamicIntegerarray& Counts) {
    // ScaleDownToMaximumCounts compares this result directly with those of the other arrays, so
    // the value for an empty array must not exceed a real count.
    return Counts.empty() ? kNoMaximumCount : *std::max_element(Counts.begin(), Counts.end());
}

// Only curves that are shown take part, so hiding the calculated profile or the background can
// narrow the range. The preview always counts where it has values. If the window holds no points,
// IMIN and IMAX end up as the two "no count" constants.
void UpdateVisibleIntensityRange(TMeasurementParameter& Scan, const TOptional& Options) {
    std::int32_t low = kNoMinimumCount;
    std::int32_t high = kNoMaximumCount;
    const auto take = [&low, &high](const TDynamicIntegerarray& counts, std::size_t i) {
        // The optional curves may be empty or shorter than IOBS, while the loop runs over the
        // points of IOBS.
        if (i >= counts.size()) return;
        low = std::min(low, counts[i]);
        high = std::max(high, counts[i]);
    };
    const std::int64_t first = std::max<std::int64_t>(Scan.ADDON, 0);
    const std::int64_t last = std::min<std::int64_t>(static_cast<std::int64_t>(Scan.ADDON) + Scan.NOOFDATAPOINTS,
                                                     static_cast<std::int64_t>(Scan.IOBS.size()));
    for (std::int64_t index = first; index < last; ++index) {
        const auto i = static_cast<std::size_t>(index);
        take(Scan.IOBS, i);
        if (!Options.HIDEPROF) take(Scan.ICALC, i);
        if (!Options.HIDEBACKGROUND) take(Scan.IBACKGR, i);
        take(Scan.IPREVIEW, i);
    }
    Scan.IMIN = low;
    Scan.IMAX = high;
}

// Observed counts set the limits afresh, and the other two curves can only widen them. With IOBS
// empty the previous limits remain as the starting point, so they are not narrowed.
void UpdateIntensityLimits(TMeasurementParameter& Scan) {
    if (!Scan.IOBS.empty()) {
        // Both in one pass that the compiler vectorises.
        std::int32_t low = Scan.IOBS[0], high = Scan.IOBS[0];
        for (const std::int32_t count : Scan.IOBS) {
            low = std::min(low, count);
            high = std::max(high, count);
        }
        Scan.IMINORG = low;
        Scan.IMAXORG = high;
    }
    for (const auto* counts : {&Scan.ICALC, &Scan.IBACKGR}) {
        if (counts->empty()) continue;
        Scan.IMINORG = std::min(Scan.IMINORG, MinOfCounts(*counts));
        Scan.IMAXORG = std::max(Scan.IMAXORG, MaxOfCounts(*counts));
    }
}

// Here the visible start and end are taken as the truth and copied to the ORG fields, the reverse
// of the position shift in CropScanToRange. The whole-scan limits must be refreshed before IMIN
// and IMAX are copied from them.
void ResetVisibleRange(TMeasurementParameter& Scan) {
    Scan.ADDON = 0;
    Scan.STARTPOSITIONORG = Scan.STARTPOSITION;
    Scan.ENDPOSITIONORG = Scan.ENDPOSITION;
    Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(Scan.IOBS.size());
    Scan.NOOFDATAPOINTSORG = Scan.NOOFDATAPOINTS;
    UpdateIntensityLimits(Scan);
    Scan.IMIN = Scan.IMINORG;
    Scan.IMAX = Scan.IMAXORG;
    // The lower display limit is 0 unless there are negative counts.
    Scan.IMINVISIBLE = std::min(0, Scan.IMIN);
    Scan.IMAXVISIBLE = Scan.IMAX;
}

// A range cut by the user (CUTINTENSITY) is left untouched. Otherwise SCALE fits the range to the
// visible window; without it the whole-scan limits are used, which must be up to date through
// UpdateIntensityLimits.
void UpdateDisplayIntensityRange(const TOptional& Options, TMeasurementParameter& Scan) {
    if (Options.CUTINTENSITY) return;
    if (Options.SCALE) {
        UpdateVisibleIntensityRange(Scan, Options);
    } else {
        Scan.IMIN = Scan.IMINORG;
        Scan.IMAX = Scan.IMAXORG;
    }
    Scan.IMAXVISIBLE = Scan.IMAX;
    Scan.IMINVISIBLE = std::min(Scan.IMIN, 0);
}

void AddPoissonNoise(TMeasurementParameter& Scan, float Factor, RandomSource& Random) {
    Random.ResetPoissonDeviate(-1);
    ForEachCountArray(Scan, [&Scan, &Random, Factor](TDynamicIntegerarray& counts) {
        for (std::int32_t& n : counts) {
            double deviate = 0;
            try {
                deviate = Random.PoissonDeviate(static_cast<float>(n));
            } catch (const DataError&) {
                // A count for which no deviate can be drawn is treated as having drawn 0, so one
                // such point does not stop the whole run.
                deviate = 0;
            }
            // Factor blends between the count and its deviate: 0 leaves the count, 1 replaces it.
            // A count of 100 with deviate 108 and Factor 0.5 becomes 104.
            n = RoundToInt32(n + static_cast<double>(Factor) * (deviate - n));
            // The limits can only widen here; CropScanToRange recomputes them from the counts
            // afterwards.
            Scan.IMINORG = std::min(Scan.IMINORG, n);
            Scan.IMAXORG = std::max(Scan.IMAXORG, n);
        }
    });
    CalculateScanStatistics(Scan);
}

// The order of the steps decides the result: a count of 1000 with maximum 500, factor 2 and 10
// added counts becomes 500, then 1000, then 1010. Without WithPeaks the peak count is 0, so none
// of the steps touches the table.
void CropScanToRange(TMeasurementParameter& Scan, TPeakTable& Peaks, const ScanParameterEdits& Dialog,
                     bool WithPeaks, RandomSource& Random) {
    // 1. Crop.
    float start = Dialog.Start2Theta;
    float end = Dialog.End2Theta;
    // CropScan stands first so that the scan is cropped whether or not peaks are wanted. It also
    // adjusts start and end, which then decide which peaks remain.
    if (CropScan(Scan, start, end) && WithPeaks) RemovePeaksOutside(Peaks, start, end);

    // Taken after the crop, which may have shortened the table.
    const std::int32_t peakCount = WithPeaks ? PeakCount(Peaks) : 0;
    // 2. Set maximum.
    if (Dialog.SetMaximumChecked) {
        const std::int32_t maximum = Dialog.MaximumCounts;
        ClipCounts(Scan, maximum, [](std::int32_t c, std::int32_t limit) { return c > limit; });
        // Provisional, as the counts may all lie below the maximum: scaling and adding carry the
        // value along, and the last step recomputes it from the observed counts.
        Scan.IMAXORG = maximum;
        const auto top = static_cast<float>(maximum);
        for (std::int32_t k = 1; k <= peakCount; ++k) {
            if (Peaks.PEAKBACKGR[k] > top) Peaks.PEAKBACKGR[k] = top;
            const float height = Peaks.PEAKHEIGHT[k];
            if (height > top) Peaks.PEAKHEIGHT[k] = top;
            SetAreaAfterHeightChange(Peaks, k, height);
        }
    }
    // 3. Set minimum.
    if (Dialog.SetMinimumChecked) {
        const std::int32_t minimum = Dialog.MinimumIntensity;
        ClipCounts(Scan, minimum, [](std::int32_t c, std::int32_t limit) { return c < limit; });
        Scan.IMINORG = minimum;
        const auto bottom = static_cast<float>(minimum);
        for (std::int32_t k = 1; k <= peakCount; ++k) {
            if (!(Peaks.PEAKBACKGR[k] < bottom)) continue;
            const float height = Peaks.PEAKHEIGHT[k];
            // The top of the peak keeps its absolute level while its base rises. With background
            // 20, height 100 and minimum 50 the top stays at 120, so the height becomes 70. A peak
            // wholly below the minimum gets height 0. The old background is needed here, so it is
            // replaced only afterwards.
            Peaks.PEAKHEIGHT[k] = std::max(Peaks.PEAKBACKGR[k] - bottom + height, 0.0f);
            SetAreaAfterHeightChange(Peaks, k, height);
            Peaks.PEAKBACKGR[k] = bottom;
        }
    }
    // 4. Scale.
    if (Dialog.ScaleIntensityChecked) {
        const float factor = Dialog.IntensityScaleFactor;
        MakeESDIfMissing(Scan);
        ScaleCounts(Scan, factor);
        // The time per step follows the counts, as in the scaling down to the maximum counts.
        Scan.SCANSTEPTIME *= factor;
        Scan.AVERAGE *= factor;
        Scan.SIGMA *= factor;
        Scan.IMAXORG = RoundToInt32(static_cast<double>(factor) * Scan.IMAXORG);
        Scan.IMINORG = RoundToInt32(static_cast<double>(factor) * Scan.IMINORG);
        for (std::int32_t k = 1; k <= peakCount; ++k) {
            Peaks.PEAKBACKGR[k] *= factor;
            const float height = Peaks.PEAKHEIGHT[k];
            Peaks.PEAKHEIGHT[k] *= factor;
            SetAreaAfterHeightChange(Peaks, k, height);
        }
    }
    // 5. Add counts; the ESDs keep the statistics of the counts before the addition.
    if (Dialog.AddCountsChecked) {
        const std::int32_t add = Dialog.AddCounts;
        MakeESDIfMissing(Scan);
        ForEachCountArray(Scan, [add](TDynamicIntegerarray& counts) {
            for (std::int32_t& c : counts) c = ClampToInt32(static_cast<std::int64_t>(c) + add);
        });
        Scan.AVERAGE += static_cast<float>(add);
        Scan.IMAXORG = ClampToInt32(static_cast<std::int64_t>(Scan.IMAXORG) + add);
        Scan.IMINORG = ClampToInt32(static_cast<std::int64_t>(Scan.IMINORG) + add);
        // Heights and areas are measured above the background, so a constant added to the counts
        // raises only the background of the peaks.
        for (std::int32_t k = 1; k <= peakCount; ++k) Peaks.PEAKBACKGR[k] += static_cast<float>(add);
    }
    // 6. Shift the positions.
    if (Dialog.ShiftPositionChecked) {
        const float shift = Dialog.AngleShift;
        Scan.STARTPOSITIONORG += shift;
        Scan.ENDPOSITIONORG += shift;
        // Shifting also makes the whole scan visible again: the visible window is set equal to the
        // shifted full range.
        Scan.STARTPOSITION = Scan.STARTPOSITIONORG;
        Scan.ENDPOSITION = Scan.ENDPOSITIONORG;
        Scan.NOOFDATAPOINTS = Scan.NOOFDATAPOINTSORG;
        Scan.ADDON = 0;
        for (std::int32_t k = 1; k <= peakCount; ++k) Peaks.TWOTHETA[k] += shift;
    }
    // 7. Poisson noise.
    if (Dialog.AddPoissonNoiseChecked) {
        AddPoissonNoise(Scan, Dialog.NoiseLevel, Random);
        // The ESDs are renewed from the noisy counts, replacing those carried through the earlier
        // steps; a scan without ESDs gets none.
        if (!Scan.IOBSESD.empty()) CountsToESD(Scan.IOBS, Scan.IOBSESD);
    }
    // 8. Statistics and limits.
    CalculateScanStatistics(Scan);
    UpdateIntensityLimits(Scan);
}

void DeletePeak(TPeakTable& Peaks, std::int32_t N) {
    if (N < 1 || N >= kMaxPeaks) return;
    CopyPeakEntry(Peaks, N + 1, N);
}

// Closes the gap at N by copying each later scan one place down, in ascending order. The array
// keeps its size, so the last scan is there twice: A B C D with N = 1 becomes A C D D.
void ShiftMeasurementsDown(TMeasurementParameterarray& Scans, std::int32_t N) {
    if (N < 0) return;
    const auto high = static_cast<std::int64_t>(Scans.size()) - 1;
    for (std::int64_t i = N; i < high; ++i)
        CopyMeasurementParameter(Scans[static_cast<std::size_t>(i + 1)], Scans[static_cast<std::size_t>(i)]);
}

// Opens a place at N. Copying runs from the end so that no scan is overwritten before it has
// moved. The last scan is lost and N keeps its old content until the caller fills it: A B C D with
// N = 1 becomes A B B C.
void ShiftMeasurementsUp(TMeasurementParameterarray& Scans, std::int32_t N) {
    if (N < 0) return;
    const auto high = static_cast<std::int64_t>(Scans.size()) - 1;
    for (std::int64_t i = high - 1; i >= N; --i)
        CopyMeasurementParameter(Scans[static_cast<std::size_t>(i)], Scans[static_cast<std::size_t>(i + 1)]);
}

void GetScanInfoText(const TMeasurementParameter& Scan, EnmScanListEntry Entry, std::string& Text) {
    const std::string blank = " ";
    switch (Entry) {
    case seOtherAngle:
        // The caption is the one used for seScanAxis; the leading 2 tells the second axis apart.
        Text = "2" + Caption(Res::ScanInfoAxis, ScanAxisName(Scan.SECONDSCANAXIS));
        break;
    case seDateTime:
        Text = Caption(Res::ScanInfoMeasured, Scan.DATETIME);
        break;
    case seEndAngle:
        Text = Caption(Res::ScanInfoEnd, Number(Scan.ENDPOSITIONORG, 4));
        break;
    case seFileName:
        Text = FileNameOnly(Scan.SCANNAME.str());
        break;
    case seMaxCts:
        // Taken from the observed counts at each call, not from IMAXORG, which also covers the
        // calculated and background curves.
        Text = Caption(Res::ScanInfoMax, IntToStr(MaxOfCounts(Scan.IOBS))) + blank + ResText(Res::ScanInfoCts);
        break;
    case seMeanCts:
        Text = Caption(Res::ScanInfoMean, Number(Scan.AVERAGE, 2)) + blank + ResText(Res::ScanInfoCts);
        break;
    case seMinCts:
        Text = Caption(Res::ScanInfoMin, IntToStr(MinOfCounts(Scan.IOBS))) + blank + ResText(Res::ScanInfoCts);
        break;
    case seOffset:
        Text = Caption(Res::ScanInfoOffset, Number(Scan.OFFSET, 4)) + blank + ResText(Res::ScanInfoDegree);
        break;
    case seOperator:
        Text = Caption(Res::ScanInfoOperator, Scan.OPERATOR);
        break;
    case seScanAxis:
        Text = Caption(Res::ScanInfoAxis, ScanAxisName(Scan.SCANAXIS));
        break;
    case seSigmaCts:
        Text = Caption(Res::ScanInfoSigma, Number(Scan.SIGMA, 2)) + blank + ResText(Res::ScanInfoCts);
        break;
    case seSource:
        if (Trim(Scan.CREATEPARAMS).empty()) {
            Text = RawDataOriginText(Scan.RAWDATAORG);
        } else {
            // Only the part before the first semicolon is shown; creation parameters without a
            // semicolon give an empty text.
            const std::size_t semicolon = Scan.CREATEPARAMS.find(';');
            Text = semicolon == std::string::npos ? std::string() : Scan.CREATEPARAMS.substr(0, semicolon);
        }
        break;
    case seStartAngle:
        Text = Caption(Res::ScanInfoStart, Number(Scan.STARTPOSITIONORG, 4));
        break;
    case seStepSize:
        Text = Caption(Res::ScanInfoStep, Number(Scan.STEP, 4));
        break;
    case seTemperature:
        // A scan whose temperature the user took away has none to show.
        Text = TemperatureGiven(Scan.TEMPERATURE)
                   ? Number(Scan.TEMPERATURE, 2) + blank + ResText(Res::ScanInfoDegreeCelsius)
                   : std::string();
        break;
    case seVisible:
        Text = ScanListEntryName(seVisible) + ": " +
               ResText(Scan.SCANVISIBLE ? Res::ScanInfoTrue : Res::ScanInfoFalse);
        break;
    case seStepAxisValue:
        Text = Caption(Res::ScanInfoStepAxisValue, Number(Scan.STEPAXISVALUE, 4)) + blank +
               ScanAxisUnit(Scan.SECONDSCANAXIS);
        break;
    case seSampleIdent:
        Text = Scan.SAMPLEIDENT.str();
        break;
    default:
        // Text may still hold the caller's previous entry, so it is emptied for entries not
        // handled here.
        Text.clear();
        break;
    }
}

bool ScaleDownToMaximumCounts(TMeasurementParameter& Scan, std::int32_t MaximumCounts, Notifier& Messages) {
    if (Scan.IOBS.size() <= 3) return false;
    const std::int32_t maximum = MaximumCounts;
    const std::int32_t largest =
        std::max({MaxOfCounts(Scan.IOBS), MaxOfCounts(Scan.ICALC), MaxOfCounts(Scan.IBACKGR)});
    // A maximum below one count would wipe out the scan: such a setting is no limit.
    if (maximum < 1 || maximum >= largest) return false;
    // The checks above ensure 1 <= maximum < largest, so the factor lies between 0 and 1. With a
    // maximum of 10000 and a largest count of 40000 it is 0.25: 400 counts with ESD 20 become 100
    // with ESD 5, and a step time of 2 becomes 0.5.
    const double factor = static_cast<double>(maximum) / largest;
    MakeESDIfMissing(Scan);
    ScaleCounts(Scan, factor);
    Scan.SCANSTEPTIME = static_cast<float>(Scan.SCANSTEPTIME * factor);
    // Limits and statistics are not recomputed here, unlike at the end of CropScanToRange.
    Messages.ShowInfo(ResText(Res::IntensitiesScaledDownTo) + " " + IntToStr(maximum) +
                      ResText(Res::IntensitiesScaledDownUnit));
    return true;
}

bool HasMoreThanFourDecimals(float X) {
    const double x = X;
    // The tolerance absorbs the float error of a value such as 0.02, which is not exact in binary.
    // 0.01675 differs from its four-decimal rounding by about 0.00005 and is reported.
    return std::fabs(x - std::nearbyint(x * 10000.0) / 10000.0) > 1e-6;
}

}  // namespace qv

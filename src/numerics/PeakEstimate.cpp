#include "numerics/PeakEstimate.h"

#include <algorithm>
#include <cmath>

#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/Enums.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/UserSettings.h"
#include "numerics/CountInterpolation.h"

namespace qv {
namespace {

using Real = long double;

constexpr float kDefaultWidth = 0.15f;

bool IsFiniteSingle(Real x) { return std::isfinite(x) && std::fabs(x) <= 3.4028234663852886e38L; }


// The width of a squared Lorentzian of the given height through the three counts 2, 3 and 4
// points left of the clicked point, with B the background level; false when a point lies
// outside the counts or the arithmetic fails.
bool FlankWidth(const TMeasurementParameter& scan, std::int32_t index, Real position, Real height, Real& width) {
    const Real b = scan.AVERAGE;
    Real sum = 0;
    for (std::int32_t j = 2; j <= 4; ++j) {
        const std::int64_t point = static_cast<std::int64_t>(scan.ADDON) + index - 1 - j;
        if (point < 0 || point >= static_cast<std::int64_t>(scan.IOBS.size())) return false;
        const Real count = scan.IOBS[static_cast<std::size_t>(point)];
        const Real at = static_cast<Real>(scan.STARTPOSITION) - scan.STEP + static_cast<Real>(index - j) * scan.STEP;
        const Real d = at - position;
        const Real r = count > b ? std::sqrt(std::fabs(height - b) / (count - b)) - 1.0L
                                 : std::sqrt(std::fabs(height - b)) - 1.0L;
        if (d == 0) return false;
        sum += r / (d * d);
    }
    const Real k = sum / 3.0L;
    if (k == 0) return false;
    width = 2.0L * std::sqrt(0.414213562L / std::fabs(k));
    if (!IsFiniteSingle(width)) return false;
    if (0.7733333333L * width > 1.9L) width = 0.3L;
    return true;
}

}  // namespace

bool FitPeakTop(std::int32_t MaxCount, std::span<const std::int32_t> Counts, std::int32_t Index, float& Offset,
                float& Height, std::int32_t& NegativeCount) {
    Offset = 0;
    Height = 0;
    NegativeCount = 0;
    const std::int64_t first = static_cast<std::int64_t>(Index) - 5;
    if (first < 0 || first + 9 > static_cast<std::int64_t>(Counts.size())) return false;

    const bool scaled = MaxCount > 99999;
    Real y[10] = {};
    for (int k = 1; k <= 9; ++k) {
        const std::int32_t c = Counts[static_cast<std::size_t>(first + k - 1)];
        if (c < 0) ++NegativeCount;
        Real x = c < 2 ? 1.0001L : static_cast<Real>(c);
        if (scaled) x /= 10.0L;
        const Real l = std::log10(x);
        y[k] = (l == 0 || !std::isfinite(l)) ? 1.0L : 1.0L / l;
    }
    const Real s1 = y[1] + y[9], s2 = y[2] + y[8], s3 = y[3] + y[7], s4 = y[4] + y[6], s5 = y[5];
    const Real a0 = (-21 * s1 + 14 * s2 + 39 * s3 + 54 * s4 + 59 * s5) / 231;
    const Real a1 = (4 * (y[9] - y[1]) + 3 * (y[8] - y[2]) + 2 * (y[7] - y[3]) + (y[6] - y[4])) / 60;
    const Real a2 = (28 * s1 + 7 * s2 - 8 * s3 - 17 * s4 - 20 * s5) / 924;
    if (a2 == 0) return false;
    const Real offset = -a1 / (2 * a2);
    if (!IsFiniteSingle(offset)) return false;
    const Real o = static_cast<float>(offset);
    const Real vertex = a0 + a1 * o + a2 * o * o;
    if (vertex == 0) return false;
    Real height = std::pow(10.0L, 1.0L / vertex);
    if (scaled) height *= 10.0L;
    if (!IsFiniteSingle(height)) return false;
    Offset = static_cast<float>(o);
    Height = static_cast<float>(height);
    return true;
}

void EstimatePeakAtPosition(std::int32_t Index, const TMeasurementParameter& Scan, TPeakTable& Peaks,
                            const TOptional& Options, std::string& Text, bool& Failed, std::int32_t& PeakNumber,
                            bool KeepClickedHeight, const TInstrumentDefaults& Defaults, float Shape) {
    // The radiation: a Kalpha1 wavelength of none of the anodes means the default wavelengths.
    float lambda1 = Options.RADIATION;
    float lambda2 = Options.KALPHA2;
    if (const std::uint8_t anode = WavelengthToAnodeMaterial(Options.RADIATION); anode == kAnodeOther) {
        const TubeWavelengths lines = AnodeWavelengths(anode, Defaults);
        lambda1 = lines.KAlpha1;
        lambda2 = lines.KAlpha2;
    }

    Failed = false;
    if (Index < static_cast<std::int64_t>(Scan.IOBS.size()) - 1) ++Index;
    const std::int64_t point = static_cast<std::int64_t>(Scan.ADDON) + Index - 1;
    if (point < 0 || point >= static_cast<std::int64_t>(Scan.IOBS.size())) {
        Failed = true;
        return;
    }
    const std::int32_t y = Scan.IOBS[static_cast<std::size_t>(point)];
    bool above = static_cast<float>(y) > Scan.AVERAGE;

    float offset = 0;
    float height = 0;
    std::int32_t negative = 0;
    if (above) {
        if (!FitPeakTop(Scan.IMAX, Scan.IOBS, Scan.ADDON + Index, offset, height, negative)) {
            Failed = true;
            above = false;
        }
        offset = std::clamp(offset, -3.0f, 3.0f);
    }
    Real position = static_cast<Real>(Scan.STARTPOSITION) - Scan.STEP + static_cast<Real>(Index) * Scan.STEP;

    if ((above && height < 1) || (!above && y < 0) || negative > 2) Failed = true;
    if (Failed || Peaks.NOOFPEAKS >= kMaxPeaks) return;
    const std::int32_t n = std::max(Peaks.NOOFPEAKS, 0) + 1;
    const std::string unit = ScanAxisUnit(Scan.SCANAXIS);

    float fwhm = kDefaultWidth;
    float peakHeight = static_cast<float>(y);
    if (above && !KeepClickedHeight) {
        const Real top = std::max(height, static_cast<float>(y));
        position = static_cast<float>(position + static_cast<Real>(offset) * Scan.STEP);
        if (Real width = 0; FlankWidth(Scan, Index, static_cast<float>(position), top, width)) {
            fwhm = std::max(static_cast<float>(std::fabs(width)), 0.02f);
            peakHeight = static_cast<float>(1.3L * top);
        }
    }
    const float p = static_cast<float>(position);

    // The slot may still hold a peak removed earlier: nothing of it may pass to the new one.
    ClearPeakEntry(Peaks, n, Shape, Options.MONOCHROM ? ksPureKA1 : ksKA1AndKA2);
    Peaks.NOOFPEAKS = n;
    const Real tip = static_cast<Real>(fwhm) / Options.TIPWIDTHTOFWHM;
    Peaks.FWHM[n] = fwhm;
    Peaks.TIPWIDTH[n] = IsFiniteSingle(tip) ? static_cast<float>(tip) : fwhm;
    Peaks.TWOTHETA[n] = p;
    Text = ResText(Res::EstimatedPeakPosition) + " " + unit + " = " +
           FormatFixedPrecision(p, 7, 4, DisplayDecimalSeparator()) + ";";
    Peaks.PEAKBACKGR[n] = Scan.IBACKGR.empty()
                              ? Scan.AVERAGE
                              : IntensityAtPosition(Scan.IBACKGR, p, Scan.STARTPOSITIONORG, Scan.STEP);
    Peaks.PEAKHEIGHT[n] = std::max(static_cast<float>(static_cast<Real>(peakHeight) - Peaks.PEAKBACKGR[n]), 1.0f);
    Peaks.AREA[n] = static_cast<float>(static_cast<Real>(fwhm) * Peaks.PEAKHEIGHT[n]);
    Peaks.H[n] = 100;
    Peaks.K[n] = 100;
    Peaks.L[n] = 100;
    Peaks.ALPHA2[n] = Options.MONOCHROM ? ksPureKA1 : ksKA1AndKA2;
    Peaks.INCLUDED[n] = true;
    Peaks.SOURCE[n] = kPeakOriginPeakSearch;
    Peaks.MULT[n] = 0;

    // The Kalpha2 line of an older, stronger peak?
    if (n > 1 && !Options.MONOCHROM && lambda2 > 0.01f) {
        const Real p1 = 2.0L * ArcSinDeg(static_cast<float>(
                                   static_cast<Real>(SinDeg(static_cast<float>(p / 2.0L))) * lambda1 / lambda2));
        for (std::int32_t i = 1; i < n; ++i) {
            if (std::fabs(RoundToHundredths(Peaks.TWOTHETA[i]) - RoundToHundredths(static_cast<float>(p1))) <= 1.1L * Scan.STEP &&
                Peaks.ALPHA2[i] != ksPureKA2 && Peaks.AREA[i] > Peaks.AREA[n]) {
                Peaks.ALPHA2[n] = ksPureKA2;
                Peaks.ALPHA2[i] = ksPureKA1;
            }
        }
    }
    if (Peaks.ALPHA2[n] == ksKA1AndKA2 && p < 40.0f && Options.KA2KA1RATIO != -1.0f)
        Peaks.AREA[n] = static_cast<float>(Peaks.AREA[n] / (1.0L + Options.KA2KA1RATIO));

    SortPeakTable(Peaks, 1, Peaks.NOOFPEAKS);
    PeakNumber = 1;
    for (std::int32_t i = 1; i <= Peaks.NOOFPEAKS; ++i)
        if (Peaks.TWOTHETA[i] == p) PeakNumber = i;
    bool afterKA2 = false;
    for (std::int32_t i = 1; i <= Peaks.NOOFPEAKS; ++i) {
        if (Peaks.ALPHA2[i] == ksPureKA2) afterKA2 = true;
        else if (afterKA2 && Peaks.ALPHA2[i] == ksKA1AndKA2) Peaks.ALPHA2[i] = ksPureKA1;
    }
    for (std::int32_t i = 1; i <= Peaks.NOOFPEAKS; ++i)
        Peaks.PEAKHEIGHTMAX = std::max(Peaks.PEAKHEIGHTMAX, Peaks.PEAKHEIGHT[i]);
}

}  // namespace qv

#pragma once
// Operations on one scan record as a whole: background subtraction, standard deviations from
// counts, the edits of the scan-parameter dialog (crop, clip, scale, add, shift, noise), Poisson
// noise, the bookkeeping of the visible range and the intensity limits, moving scans inside a
// scan array, the caption-and-value texts of a scan, scaling down to the user's maximum count
// and the test for a step width that only a position-sensitive detector produces.
//
// Counts are 32-bit integers; every result that does not fit is clamped to the int32 range
// (never wrapped). Rounding to an integer is half to even. The routines keep no state.
#include <cstdint>
#include <string>

#include "core/DocumentOptions.h"
#include "core/DynamicArrays.h"
#include "core/Enums.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "numerics/SingleMath.h"

namespace qv {

class Notifier;

// Start values of the intensity limits (an empty array leaves them there).
inline constexpr std::int32_t kNoMinimumCount = 2147483647;
inline constexpr std::int32_t kNoMaximumCount = -2147483647;

// What the scan-parameter dialog hands to CropScanToRange: its edits and check boxes.
struct ScanParameterEdits {
    float Start2Theta = 0;  // new start and end of the scan (cropping)
    float End2Theta = 0;
    float AngleShift = 0;
    float IntensityScaleFactor = 1;
    float NoiseLevel = 1;
    std::int32_t AddCounts = 0;
    std::int32_t MaximumCounts = 0;
    std::int32_t MinimumIntensity = 0;
    bool ShiftPositionChecked = false;
    bool SetMinimumChecked = false;
    bool SetMaximumChecked = false;
    bool AddCountsChecked = false;
    bool ScaleIntensityChecked = false;
    bool AddPoissonNoiseChecked = false;
};

// Subtracts the determined background IBACKGR from IOBS, ICALC and the peak backgrounds, makes
// IOBSESD the root of background plus variance (IOBSESD squared, or the counts without ESDs),
// empties IBACKGR, marks the scan BACKGROUNDSUBTRACTED and recomputes statistics and limits.
// A peak lying outside the background keeps its PEAKBACKGR. Without a background only the
// statistics and limits are recomputed, so a second call changes no count.
void SubtractBackground(TMeasurementParameter& Scan, TPeakTable& Peaks);

// Sizes IBACKGR to the length of IOBS (existing values kept, new ones 0) and sets each visible
// point ADDON + i to round(B1/x + B2 + B3*x), x = STARTPOSITION + i*STEP.
void SetBackgroundFromTerms(TMeasurementParameter& Scan, float B1, float B2, float B3);

// ESD[i] = sqrt(Counts[i]), 0 for a count below 1.
void CountsToESD(const TDynamicIntegerarray& Counts, TDynamicSinglearray& ESD);

// Smallest / largest value; an empty array gives kNoMinimumCount / kNoMaximumCount.
std::int32_t MinOfCounts(const TDynamicIntegerarray& Counts);
std::int32_t MaxOfCounts(const TDynamicIntegerarray& Counts);

// IMIN/IMAX over the visible points of IOBS, ICALC (unless HIDEPROF), IBACKGR (unless
// HIDEBACKGROUND) and IPREVIEW.
void UpdateVisibleIntensityRange(TMeasurementParameter& Scan, const TOptional& Options);
// IMINORG/IMAXORG over the whole IOBS, ICALC and IBACKGR; with an empty IOBS the old limits
// are only widened by ICALC and IBACKGR.
void UpdateIntensityLimits(TMeasurementParameter& Scan);
// Takes the current visible range as the whole scan (ADDON 0, ORG positions from the visible
// ones, both point counts the length of IOBS) and resets every intensity limit.
void ResetVisibleRange(TMeasurementParameter& Scan);
// IMINVISIBLE/IMAXVISIBLE of the graphics: nothing with CUTINTENSITY; with SCALE over the
// visible points, otherwise over the whole scan.
void UpdateDisplayIntensityRange(const TOptional& Options, TMeasurementParameter& Scan);

// Every count N of IOBS (and of ICALC and IBACKGR where present) becomes
// round(N + Factor*(P - N)), P a Poisson deviate of mean N (0 when the draw fails); the counts
// widen IMINORG/IMAXORG; then the statistics are recomputed. Factor 0 keeps the counts, 1 is a
// full Poisson draw. The deviates come from Random.
void AddPoissonNoise(TMeasurementParameter& Scan, float Factor, RandomSource& Random);

// Applies the dialog's edits in this order: crop to start..end, set maximum, set minimum, scale,
// add counts, shift, Poisson noise; then statistics and limits. WithPeaks: the peak table
// follows (peaks outside the new range removed, intensities clipped, scaled or raised,
// positions shifted). Scaling multiplies the time per step with the counts, so the counts per
// second stay as they were. A crop range reaching beyond the scan is cut to the
// scan; a start between two points is moved onto the point that becomes the first one; an
// empty range (end before start after that cut) or a scan without a usable step is not cropped.
// The noise comes from Random.
void CropScanToRange(TMeasurementParameter& Scan, TPeakTable& Peaks, const ScanParameterEdits& Dialog,
                     bool WithPeaks, RandomSource& Random);

// Copies every per-peak field of entry N + 1 into entry N. A caller removes peak i by calling it
// for N = i .. NOOFPEAKS - 1 and then decreasing NOOFPEAKS. N outside 1..4095 does nothing.
void DeletePeak(TPeakTable& Peaks, std::int32_t N);

// Scans[i] := deep copy of Scans[i + 1] for i = N .. last - 1 (the caller then shortens the
// array). Nothing when N is negative or not below the last index.
void ShiftMeasurementsDown(TMeasurementParameterarray& Scans, std::int32_t N);
// Scans[i + 1] := deep copy of Scans[i] for i = last - 1 down to N (the caller lengthened the
// array first and fills slot N afterwards). Nothing when N is negative or beyond last - 1.
void ShiftMeasurementsUp(TMeasurementParameterarray& Scans, std::int32_t N);

// Caption and value of one scan property (legends of the scan views); empty for an entry
// without a text. Numbers use the display decimal separator.
void GetScanInfoText(const TMeasurementParameter& Scan, EnmScanListEntry Entry, std::string& Text);

// Scans of more than 3 points whose largest count (IOBS, ICALC, IBACKGR) exceeds the user's
// "Maximum counts" (MaximumCounts) are scaled down to it (counts, ESDs and time per step), with
// an info panel through Messages; true when it scaled. A maximum below 1 never scales.
bool ScaleDownToMaximumCounts(TMeasurementParameter& Scan, std::int32_t MaximumCounts, Notifier& Messages);

// True when X differs from X rounded to 4 decimals by more than 1e-6 (a step width that only a
// position-sensitive detector produces).
bool HasMoreThanFourDecimals(float X);

}  // namespace qv

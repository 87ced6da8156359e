#pragma once
// A new peak at a point the user clicks in the graphics: a quadratic fit of the logarithmic
// peak top over 9 points gives position and height, the left flank the width, the background
// comes from the determined background or the scan's mean level, and the peak joins the peak
// table with a Kalpha status.
#include <cstdint>
#include <span>
#include <string>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv {

struct TInstrumentDefaults;

// Fits y = 1/log10(count) of the 9 counts Counts[Index - 5 .. Index + 3] (Index a 1-based point
// number: the window is centred on Counts[Index - 1]) with a parabola (9-point quadratic least
// squares). Counts below 2 count as 1.0001; with MaxCount > 99999 the counts are divided by 10
// first (and Height multiplied by 10 afterwards); a point whose logarithm fails counts as y = 1.
// NegativeCount := the number of the 9 counts below 0; Offset := the vertex in points from the
// centre; Height := 10^(1/y) at the vertex. False (Offset and Height 0) when the window does not
// lie inside the counts or the fit fails (no curvature, a height beyond the float range).
bool FitPeakTop(std::int32_t MaxCount, std::span<const std::int32_t> Counts, std::int32_t Index, float& Offset,
                float& Height, std::int32_t& NegativeCount);

// Adds the peak estimated at the clicked point Index (counted from the first visible point,
// 0-based, and moved on by one unless it is the last point of IOBS) to Peaks:
//  - a point above AVERAGE gets position and height from FitPeakTop (offset kept within +-3
//    points) and, unless KeepClickedHeight, its width from the three points 2..4 to its left
//    (the width of a squared Lorentzian through them; FWHM 0.15 and the clicked count as height
//    when that fails); any other point FWHM 0.15 and its count as height;
//  - the background is interpolated in IBACKGR at the position, or AVERAGE without a
//    background; PEAKHEIGHT is the height above it (at least 1), AREA = FWHM * PEAKHEIGHT,
//    TIPWIDTH = FWHM / TIPWIDTHTOFWHM (FWHM when that ratio is 0), SOURCE 3, H/K/L 100,
//    INCLUDED, MULT 0, ALPHA2 1 with monochromatic radiation else 3;
//  - without monochromator an older, stronger peak at the Kalpha1 position of the new one
//    (within 1.1 steps, positions rounded to 2 decimals) makes the new peak "Pure KA2" (2) and
//    itself "Pure KA1" (1); a new peak that stays 3 below 40 degrees has its area divided by
//    1 + KA2KA1RATIO;
//  - the table is sorted; a status-3 peak above any status-2 peak becomes 1; PEAKHEIGHTMAX
//    grows to the largest height.
// Text := "Peak position <unit> = <position>;", PeakNumber := the new peak's number.
// Failed is set, and nothing changes, for a point outside IOBS, a failed fit of a point above
// the background, a height below 1, a negative count at a point below the background, or more
// than 2 negative counts among the 9 fitted; with 4096 peaks nothing changes either.
// The new entry starts cleared (ClearPeakEntry with Shape), so that nothing of a peak removed
// from that slot earlier stays with it.
// Defaults give the wavelengths of a radiation that is none of the anodes, Shape the shape of
// the new peak.
void EstimatePeakAtPosition(std::int32_t Index, const TMeasurementParameter& Scan, TPeakTable& Peaks,
                            const TOptional& Options, std::string& Text, bool& Failed, std::int32_t& PeakNumber,
                            bool KeepClickedHeight, const TInstrumentDefaults& Defaults, float Shape);

}  // namespace qv

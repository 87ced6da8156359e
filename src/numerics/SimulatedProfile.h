#pragma once
// A scan simulated from a peak list, for peak files opened without counts: pseudo-Voigt lines
// at the Kalpha1 (and, without monochromator, Kalpha2) positions of the peaks on a flat or
// interpolated background, with the step and line shape of the user settings.
#include <cstdint>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv {

class TUserSettings;

// Fills Scan (freshly initialised by the caller) with the simulated profile of the peaks:
//  - the grid runs from the lowest peak position - 2 to the highest + 2 with the step
//    "Step 2Theta" (N = round(range/step) + 1 points; the end is start + (N - 1) * step);
//  - the background IBACKGR is, FromPeakBackgrounds, drawn as straight lines between the peaks'
//    (position, PEAKBACKGR) points (InterpolateBasePoints), with the first peak's value up to it
//    (set before the lines are drawn, so the points after the last peak carry on from there);
//    peaks that all fall on one point (a single peak) give a flat background at the first one's
//    value; otherwise every point and every PEAKBACKGR is "Background Counts";
//  - each peak (FWHM below 0.01 becomes "HWB Parameter", TIPWIDTH = FWHM / TIPWIDTHTOFWHM,
//    AREA = 1.6 * PEAKHEIGHT * TIPWIDTH) adds its rounded pseudo-Voigt line (shape "ETA
//    Parameter") to the 101 points from 51 steps below to 49 steps above its nearest point
//    (further out to 5 FWHM each side when the step is fine), the scan's last point excepted; without monochromator a Kalpha2 line of area AREA *
//    KA2KA1RATIO follows at the Kalpha2 position;
//  - IOBS = lines + background, ICALC = IOBS; IMIN/IMAX (from 1000000 and 0), their ORG
//    twins, PEAKHEIGHTMAX and AREAMAXORG, the ORG positions and point counts and ADDON 0.
// Counts are kept within the int32 range. Raises Exception "No scan can be simulated from these
// peaks." (nothing changed) for an empty table, a step that is not positive, or a grid of more
// than a million points. The settings named are those of Settings.
struct ProfileSimulationSettings {
    float Step2Theta = 0;            // "Step 2Theta"
    std::int32_t BackgroundCounts = 0;  // "Background Counts"
    float EtaParameter = 0;          // "ETA Parameter"
    float HwbParameter = 0;          // "HWB Parameter"

    static ProfileSimulationSettings Of(const TUserSettings& Settings);
};
void PeaksToProfile(TMeasurementParameter& Scan, const TOptional& Options, TPeakTable& Peaks,
                    bool FromPeakBackgrounds, const ProfileSimulationSettings& Settings);

}  // namespace qv

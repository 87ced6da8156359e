#pragma once
// Small summaries of a peak table for the views and reports, and a running mean.
#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv {

// The largest PEAKHEIGHT of peaks 1..NOOFPEAKS, at least 0.
float MaxPeakHeight(const TPeakTable& Peaks);

// Whether any peak has INCLUDED set, and whether any has it cleared.
void CheckPeakInclusion(bool& AnyIncluded, bool& AnyExcluded, const TPeakTable& Peaks);

// True when any peak has the Kalpha status 2 ("Pure KA2").
bool HasKAlpha2OnlyPeaks(const TPeakTable& Peaks);

// With the option SCALE: AREAMAX and PEAKHEIGHTMAX := the largest AREA and PEAKHEIGHT of the
// peaks strictly inside STARTPOSITION..ENDPOSITION of the scan (0 when none); without it
// AREAMAX := AREAMAXORG.
void UpdateVisibleAreaMax(const TOptional& Options, TPeakTable& Peaks, const TMeasurementParameter& Scan);

// (N * Mean + Value) / (N + 1).
float RunningMean(float Value, float Mean, float N);

}  // namespace qv

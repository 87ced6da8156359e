#include "numerics/PeakTableSummary.h"

#include <algorithm>

namespace qv {

float MaxPeakHeight(const TPeakTable& Peaks) {
    float result = 0;
    for (std::int32_t i = 1; i <= Peaks.NOOFPEAKS; ++i) result = std::max(result, Peaks.PEAKHEIGHT[i]);
    return result;
}

void CheckPeakInclusion(bool& AnyIncluded, bool& AnyExcluded, const TPeakTable& Peaks) {
    AnyIncluded = false;
    AnyExcluded = false;
    for (std::int32_t i = 1; i <= Peaks.NOOFPEAKS; ++i) {
        if (Peaks.INCLUDED[i]) AnyIncluded = true;
        else AnyExcluded = true;
    }
}

bool HasKAlpha2OnlyPeaks(const TPeakTable& Peaks) {
    for (std::int32_t i = 1; i <= Peaks.NOOFPEAKS; ++i)
        if (Peaks.ALPHA2[i] == 2) return true;
    return false;
}

void UpdateVisibleAreaMax(const TOptional& Options, TPeakTable& Peaks, const TMeasurementParameter& Scan) {
    if (!Options.SCALE) {
        Peaks.AREAMAX = Peaks.AREAMAXORG;
        return;
    }
    float area = 0;
    float height = 0;
    for (std::int32_t i = 1; i <= Peaks.NOOFPEAKS; ++i) {
        if (Peaks.TWOTHETA[i] > Scan.STARTPOSITION && Peaks.TWOTHETA[i] < Scan.ENDPOSITION) {
            area = std::max(area, Peaks.AREA[i]);
            height = std::max(height, Peaks.PEAKHEIGHT[i]);
        }
    }
    Peaks.AREAMAX = area;
    Peaks.PEAKHEIGHTMAX = height;
}

float RunningMean(float Value, float Mean, float N) {
    return static_cast<float>((static_cast<long double>(N) * Mean + Value) / (static_cast<long double>(N) + 1.0L));
}

}  // namespace qv

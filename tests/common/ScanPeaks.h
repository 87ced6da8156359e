#pragma once
// Peaks and windows of a real scan for the graphics tests: a zoomed window and peaks at the local
// maxima that stand well above their surroundings (entered by hand, so that they make a profile).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv::test {

// The scan's displayed window From..To degrees with its first index and point count.
inline void ZoomScan(TMeasurementParameter& s, float From, float To) {
    s.STARTPOSITION = From;
    s.ENDPOSITION = To;
    s.ADDON = static_cast<std::int32_t>(std::lround((From - s.STARTPOSITIONORG) / s.STEP));
    s.NOOFDATAPOINTS = static_cast<std::int32_t>(std::lround((To - From) / s.STEP)) + 1;
}

struct PeakMarking {
    int MaxPeaks = 40;
    int MinTop = 300;  // counts
    int Ratio = 3;     // top against the lowest count within 15 points
    float Fwhm = 0.1f;
    float AreaPerHeight = 0.1f;
    int ExcludeEvery = 0;  // every n-th peak excluded; 0 none
};

// Replaces the peak table by the local maxima of the scan's counts.
inline void MarkLocalPeaks(const TMeasurementParameter& s, TPeakTable& p, const PeakMarking& m = {}) {
    p.NOOFPEAKS = 0;
    const int n = static_cast<int>(s.IOBS.size()), r = 15;
    for (int i = r; i + r < n && p.NOOFPEAKS < m.MaxPeaks; ++i) {
        const auto first = s.IOBS.begin() + (i - r), last = s.IOBS.begin() + (i + r + 1);
        const int top = *std::max_element(first, last), low = *std::min_element(first, last);
        if (s.IOBS[static_cast<std::size_t>(i)] != top || top < m.Ratio * low || top < m.MinTop) continue;
        const int k = ++p.NOOFPEAKS;
        p.TWOTHETA[k] = s.STARTPOSITIONORG + static_cast<float>(i) * s.STEP;
        p.PEAKHEIGHT[k] = static_cast<float>(top - low);
        p.PEAKBACKGR[k] = static_cast<float>(low);
        p.FWHM[k] = m.Fwhm;
        p.AREA[k] = static_cast<float>(top - low) * m.AreaPerHeight;
        p.SOURCE[k] = 4;
        p.INCLUDED[k] = m.ExcludeEvery == 0 || k % m.ExcludeEvery != 0;
        p.MATCHED[k] = false;
        p.ALPHA2[k] = 0;
        i += r;
    }
}

}  // namespace qv::test

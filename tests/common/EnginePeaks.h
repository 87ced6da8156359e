#pragma once
// The peaks of a scan as our peak-search engine finds them, entered as the peak search treatment
// enters them (FWHM from the tip width, the Kalpha1 / Kalpha2 status of every peak), for the
// tests that search-match a real scan.
#include <algorithm>
#include <cstdint>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "core/UserSettings.h"
#include "engines/PeakSearchDLLWrapper.h"
#include "numerics/KAlphaAssignment.h"

namespace qv::test {

// Appends the peaks found in Scan's counts to Peaks.
inline void AddEnginePeaks(const TMeasurementParameter& Scan, const TOptional& Options, TPeakTable& Peaks) {
    TPeakSearchDLLWrapper search(CreatePeakSearchComponent());
    search.SetPeakLocationType(1);
    search.StartAngle = Scan.STARTPOSITION;
    search.EndAngle = Scan.ENDPOSITION;
    search.StepSize = Scan.STEP;
    search.MinIntensity = static_cast<float>(*std::min_element(Scan.IOBS.begin(), Scan.IOBS.end()));
    search.MaxIntensity = static_cast<float>(*std::max_element(Scan.IOBS.begin(), Scan.IOBS.end()));
    search.SetIntensities(Scan.IOBS);
    search.Execute();
    for (const TPeaksInfo& p : search.GetPeaks()) {
        if (Peaks.NOOFPEAKS >= kMaxPeaks) break;
        const std::int32_t n = ++Peaks.NOOFPEAKS;
        Peaks.TWOTHETA[n] = p.Position;
        Peaks.PEAKHEIGHT[n] = p.Height;
        Peaks.FWHM[n] = static_cast<float>(p.TipWidth / 0.85);
        Peaks.TIPWIDTH[n] = static_cast<float>(p.TipWidth);
        Peaks.AREA[n] = p.Height * Peaks.FWHM[n] * 1.06f;
        Peaks.INCLUDED[n] = true;
    }
    AssignKAlphaPeaks(1, Peaks, Options, Scan.STARTPOSITION, Scan.ENDPOSITION, Scan.STEP,
                      GetUserSettings().InstrumentDefaults);
}

}  // namespace qv::test

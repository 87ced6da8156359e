#pragma once
// The Kalpha status of the peaks found by a peak search: with unmonochromatised radiation every
// reflection shows as a Kalpha1 line and, slightly higher, a weaker Kalpha2 line. Each peak
// becomes "Pure KA1" (1: its Kalpha2 partner is resolved or too weak to matter), "Pure KA2" (2:
// the Kalpha2 partner of a stronger line) or "KA1 + KA2" (3: an unresolved doublet), decided
// from positions, tip widths and areas.
#include <cstdint>

#include "core/DocumentOptions.h"
#include "core/PeakTable.h"

namespace qv {

struct TInstrumentDefaults;

// One peak of the table as the assignment compares it.
struct TNearestPeak {
    float Position = 0;
    float Area = 0;
    float TipWidth = 0;
    std::int32_t Status = 0;
};

// Assigns ALPHA2 of the peaks Index..NOOFPEAKS from their TWOTHETA, TIPWIDTH and AREA, with the
// wavelengths RADIATION and KALPHA2 (the user's wavelengths when RADIATION is none of the
// anodes) and the expected intensity ratio KA2KA1RATIO of the options. From..To is the range
// the partners are looked for in and Step the step of the scan searched. Nothing happens with
// fewer than 2 peaks. The user's wavelengths are those of Defaults.
void AssignKAlphaPeaks(std::int32_t Index, TPeakTable& Peaks, const TOptional& Options, float From, float To,
                       float Step, const TInstrumentDefaults& Defaults);

}  // namespace qv

#pragma once
// The peak-table section that ends a document file (.CAF): "[PROFILEPARAMETER]", the agreement
// indices and counts of the table, then one values line per per-peak field. Read by position.
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>

#include "core/PeakTable.h"

namespace qv {

// Writes the section at the current position of F, each line ended with CR LF. The per-peak
// lists follow only when the table holds peaks.
void ExportPeakSection(std::ostream& F, const TPeakTable& Peaks);

// Reads the section from its "[PROFILEPARAMETER]" line into Peaks. Entries above NOOFPEAKS and
// PEAKHEIGHTMAX keep what Peaks held; AREAMAXORG becomes the larger of its stored value and every
// area. List values beyond the end of the file read as 0. A header value that does not convert,
// a list value that is not a number, a flag other than 0 and 1, or a NOOFPEAKS outside 0..4096
// raises Exception.
void ImportPeakSection(std::istream& F, TPeakTable& Peaks);

// ---- Shared with the legacy document (IdfPeakSection.h) ------------------------------------

namespace docpeaks {

// A per-peak list of reals: its key and its field; a null field is a list that the table does
// not hold (kept by the legacy document), written as zeros.
struct RealList {
    std::string_view key;
    PeakArray<float> TPeakTable::*field;
};

// Each list of Lists as a key line and a values line of peaks 1..Count, each value 12:7.
void WriteRealLists(std::ostream& F, const TPeakTable& Peaks, std::int32_t Count, std::span<const RealList> Lists);
// "[H_K_L_TEST]" (H, K, L and HKLFLAG of each peak, 4 wide each) and "[ALPHA2]" (5 wide).
void WriteHklAndAlpha2Lists(std::ostream& F, const TPeakTable& Peaks, std::int32_t Count);
// "[MULT]" and "[SOURCE]", 8 wide each.
void WriteMultAndSourceLists(std::ostream& F, const TPeakTable& Peaks, std::int32_t Count);
// The four numbers of peak i in the "[H_K_L_TEST]" values: H, K, L and HKLFLAG.
void ReadHkl(std::istream& F, TPeakTable& Peaks, std::int32_t i);

}  // namespace docpeaks

}  // namespace qv

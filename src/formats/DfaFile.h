#pragma once
// The .DFA scan file: an eight-line header with start (line 1), end (line 2) and step (line 4),
// each the first number of its line, followed by one count per line. There is no writer, and
// the format has no raw-data-origin code: RAWDATAORG keeps the caller's value.
//
// Reading follows ScanFileConventions.h.
#include <cstdint>

#include "core/MeasurementParameter.h"

namespace qv {

// Reads the file named by Scan.SCANNAME: round((end - start) / step) + 1 counts (halves to
// even), the first integer of each line, one for each position from start to end. A file that
// ends earlier gives the counts it holds, and ENDPOSITION becomes the position of the last of
// them; nothing is sized by the header. A header or count line that does not begin with a
// number, or a range without a point count of 1..kMaxScanPoints (a zero step, an end on the
// wrong side of the start, too many points), is a read error ("Error, while reading file
// <name>.", status 999). Fewer than 2 counts: "No data points found in the file.", status 999.
void ImportDFA(TMeasurementParameter& Scan, std::int32_t& Status);

}  // namespace qv

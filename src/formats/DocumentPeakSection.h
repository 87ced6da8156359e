#pragma once
// The peak-table section that ends a document file (.CAF): "[PROFILEPARAMETER]", the agreement
// indices and counts of the table, then one values line per per-peak field. Read by position.
#include <iosfwd>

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

}  // namespace qv

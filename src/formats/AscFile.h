#pragma once
// The two scan formats of the extension .ASC: the Seifert file, whose first line is the "zero
// page" banner (kind 7 of DetectListingKind, ListingKind.h), and the plain list of position /
// count pairs, which is also written ("General ASCII scan (*.ASC)").
//
// Reading and writing follow ScanFileConventions.h.
#include <cstdint>
#include <string>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"

namespace qv {

inline constexpr std::uint8_t kRawDataOrgASC = 13;         // "ASCII-2Theta-Intensity (.ASC)"
inline constexpr std::uint8_t kRawDataOrgSeifertASC = 27;  // "SEIFERT-ASCII (scan) (.ASC)"

// The line of a Seifert file after which the range line and the counts follow.
inline constexpr const char* kSeifertPowderDataMarker =
    "**************************** powder data of interval   1 ***********************";

// Reads the Seifert file named by Scan.SCANNAME (RAWDATAORG 27). Lines 2 to 9 give the titles
// (2 and 9), OPERATOR (4), SAMPLEIDENT (5), DIVSLITTYPE (7: 1 when it holds "automatic") and
// RECSLIT (8, -1 when it does not convert); their values stand from column 15 on. After the
// marker line, the range line gives start (columns 13-20), end (25-32) and step (40-47), and
// round((end - start) / step) + 1 counts follow, one real per line, rounded; counts missing at
// the end of the file stay 0. Without the marker or with a range line that does not convert no
// point is read. A range without a computable point count, or one of more points than the file
// has bytes left, or a count that is not a number, is a read error (999). Fewer than 2 points:
// "No data points found in the file.", status 999.
void ImportSeifertASC(TMeasurementParameter& Scan, std::int32_t& Status);

// Reads the plain list named by Scan.SCANNAME (RAWDATAORG 13): an optional first line holding
// "TITLE" in any case, then one position and integer count per line as ReadAngleCountLine
// (StringUtil.h) finds them. A point whose position does not lie above that of the last kept
// point is dropped. STEP is the mean step. Fewer than 2 points: "No data points found in the
// file.", status 999.
void ImportASC(TMeasurementParameter& Scan, std::int32_t& Status);

// Writes per point the position STARTPOSITIONORG + i * STEP with 3 decimals in 7 characters,
// directly followed by the count in 9 characters; then one empty line. A count outside
// -9999999..99999999 would touch the position and is refused (CountsFitField, status 99). The
// options are not used; the parameter keeps the common writer signature.
void ExportASC(const std::string& FileName, TMeasurementParameter Scan, TOptional Options, std::int32_t& Status);

}  // namespace qv

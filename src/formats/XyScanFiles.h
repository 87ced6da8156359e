#pragma once
// Five simple text scan formats of other programs, each a short header with the angular range
// followed by the counts: QUELLMARK UDS2 (.UDS), STOE ASCII (.DAT), LH-Rietveld (.LHP),
// DBW-Rietveld (.RFL) and STOE CSD-Profan (.PRO). One reader takes the extension to choose the
// header and the count layout; one writer writes .RFL, .PRO and .LHP files.
//
//   extension  RAWDATAORG  header (free-format numbers)                     counts
//   .UDS       9           lines 1-2 skipped; start, step, end, scan time   free format
//   .DAT       8           start, step, end                                 8-character fields
//   .LHP       6           start, step, end                                 8-character fields
//   .RFL       15          start, step, end; the rest of the line skipped   free format
//   .PRO       7           start, step                                      8-character fields
//
// Free format: integers separated by blanks or line ends, trunc((end - start) / step) + 1 of
// them (computed from the header's numbers as written, with a tolerance of 1e-6 steps, so that
// an end on the grid is never lost to rounding), or as many as the file holds when it ends
// earlier. 8-character fields: every line, its
// trailing blanks removed, is cut into fields of 8 characters; the first 7 of each are the count
// (the writer puts "." in the 8th), a shorter last field is taken whole, and a field that is
// not an integer stores 0. After the header numbers of an 8-character format the rest of their
// line is read as counts.
//
// Reading and writing follow ScanFileConventions.h.
#include <cstdint>
#include <string>

#include "core/MeasurementParameter.h"

namespace qv {

inline constexpr std::uint8_t kRawDataOrgLHP = 6;   // "LH-Rietveld (.LHP)"
inline constexpr std::uint8_t kRawDataOrgPRO = 7;   // "CSD-Profan (.PRO)"
inline constexpr std::uint8_t kRawDataOrgDAT = 8;   // "STOE-ASCII (.DAT)"
inline constexpr std::uint8_t kRawDataOrgUDS = 9;   // "QUELLMARK UDS2 (.UDS)"
inline constexpr std::uint8_t kRawDataOrgRFL = 15;  // "DBW-Rietveld (.RFL)"

// Reads the file named by Scan.SCANNAME in the format of Extension (with its dot, any case):
// STARTPOSITION, STEP, ENDPOSITION = the position of the last count, SCANTIME = the fourth
// header number (.UDS) or 30, IOBS, NOOFDATAPOINTS. A header that does not begin with numbers,
// a zero step, a free-format count that is not an integer, or an extension of none of the five
// formats is a read error ("Error, while reading file <name>.", status 999). Fewer than 2
// counts: "No data points found in the file.", status 999.
void ImportXYFile(const std::string& Extension, TMeasurementParameter& Scan, std::int32_t& Status);

// Writes one scan in the format of the first four characters of Extension (any case): ".RFL"
// start, step, end with 3 decimals in 8 characters and the rounded SCANTIME in 8, then the
// counts in 8 characters, eight per line; ".PRO" start and step, then the counts in 7
// characters followed by ".", ten per line; any other (.LHP) start, step and end, counts as
// .PRO. A line break follows the last count. Counts outside -999999..9999999 would touch their
// neighbours and are refused (CountsFitField, status 99); nothing is written then.
void ExportRietveldInput(const std::string& FileName, const std::string& Extension, TMeasurementParameter Scan,
                         std::int32_t& Status);

}  // namespace qv

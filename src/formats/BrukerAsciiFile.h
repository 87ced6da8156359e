#pragma once
// The text scan files of Bruker diffractometer software, read only:
// - .LST listing: three header lines, then up to four fixed-width groups of position (8
//   characters), two unread, count (6), three unread per line. The first two positions of
//   line 4 give start and step.
// - .UXD: header lines with keys that begin with an underscore ("_START=10.000"), ended by the
//   line that names the data layout, then the counts in free format.
//
// Reading follows ScanFileConventions.h (signatures, status codes, messages). Which listing
// kind a .LST file is, is decided by the opener before it calls ImportLST.
#include <cstdint>

#include "core/MeasurementParameter.h"
#include "core/DocumentOptions.h"
#include "formats/ScanFileConventions.h"

namespace qv {

inline constexpr std::uint8_t kRawDataOrgLST = 10;
inline constexpr std::uint8_t kRawDataOrgUXD = 28;

// Reads the .LST listing named by Scan.SCANNAME (RAWDATAORG 10). Reading ends at the first
// group without a position. A position or count that is not a number gives
// "Error, while reading file <name>." and status 999; fewer than 2 points give
// "No data points found in the file." and status 999.
void ImportLST(TMeasurementParameter& Scan, std::int32_t& Status);

// Reads the .UXD file named by Scan.SCANNAME (RAWDATAORG 28). Header keys are matched as whole
// words anywhere in a line ("_SAMPLE" is not found in "_FIXED_SAMPLESLIT"); the wavelengths go
// to the options (the user's instrument defaults where a value does not convert). The header
// ends at "_COUNTS" (one count per number) or at "_2THETACPS" or "_2THETACOUNTS" (pairs of
// position and count, the position dropped). Counts are truncated towards zero; "_STEPCOUNT"
// limits their number when it gives one above 0. Counts are read only when "_START" and
// "_STEPSIZE" are above 0. A value after the header that is not a number gives
// "Error, while reading file <name>." and status 999; fewer than 2 points give
// "No data points found in the file." and status 999.
void ImportUXD(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults, std::int32_t& Status);

}  // namespace qv

#pragma once
// The GSAS powder-data text file (.RAW): a title line, one "BANK" header line in 8-character
// fields and 80-character data records. Only constant-step data (bin type "CONST") is read.
// The extension is shared with the Bruker binary .RAW file; IsGSASRawFile tells them apart.
//
// Reading and writing follow ScanFileConventions.h.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"

namespace qv {

inline constexpr std::uint8_t kRawDataOrgGSAS = 31;  // "GSAS-ASCII (scan) (.RAW)"
// The largest count an 8-character field holds; larger counts are scaled down on writing.
inline constexpr std::int32_t kMaxGSASCount = 99999999;

// 1 when the second line of the file holds "BANK" in its first 80 characters (case-sensitive),
// -1 when it does not or the file has fewer lines, -999 when the file cannot be opened (also a
// folder or another file that is not a regular one). Shows nothing.
std::int32_t IsGSASRawFile(const std::string& FileName);
// The same test on the first bytes of a file (its first two lines), for the opener's content
// check: true where IsGSASRawFile gives 1.
bool IsGSASRawHeader(std::string_view Head);

// Reads the file named by Scan.SCANNAME (RAWDATAORG 31). Line 1 gives SAMPLEIDENT (its first 79
// characters, trailing blanks removed). The bank header must hold "CONST", else the warning
// "Import failed, no constant step size." and status 999; NCHAN (columns 13-20), NREC (21-28),
// BCOEF1 (37-44) and BCOEF2 (45-52) must convert, else the error "Import failed, unable to read
// header" and status 999; NCHAN or NREC below 1 are refused as a read error (999). Start =
// BCOEF1 / 100, step = BCOEF2 / 100.
// The records hold ten counts each when the header's type (its last word) is "STD", and value /
// deviation pairs whose deviations are skipped when it is "ESD"; without either type the layout
// follows round(NCHAN / NREC): 10 means ten counts. Each field that converts as a real adds
// its count rounded (halves to even); reading stops after NCHAN counts or at the end of the
// file. Fewer than 2 counts: "No data points found in the file.", status 999.
void ImportGSASRAW(TMeasurementParameter& Scan, std::int32_t& Status);

// Writes one scan with the standard type, ten counts of 8 characters per record; a last record
// of fewer counts is filled with blank fields and ends the file without a line break. When the
// largest count (IMAXORG, or a larger count of IOBS) exceeds kMaxGSASCount, every count is
// scaled by kMaxGSASCount / largest, rounded, with the information "Intensities scaled down to
// 99999999 [cts]!". A count below -9999999 is refused (CountsFitField, status 99). The options
// are not used; the parameter keeps the common writer signature.
void ExportGSASRAW(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                   std::int32_t& Status);

}  // namespace qv

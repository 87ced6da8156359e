#pragma once
// JCAMP-DX scan files (.JDX, .JCP) and the JCAMP-DX peak list. Two dialects are read: the plain
// one that our writer produces (labels "##XUNITS=", axes "2Theta" and "Counts") and a spaced one
// whose standard labels carry a blank after the "##" ("## XUNITS=", axes "TWO-THETA" and
// "COUNTS"). Only 2-theta scans in counts are accepted; a scan written with another axis
// ("Omega", "Phi" ...) is refused. The data block is "(X++(Y..Y))" (plain) or "X++<Y..Y>"
// (spaced): each line holds the position of its first count, which is not read, and counts
// separated by blanks.
//
// Reading and writing follow ScanFileConventions.h.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv {

inline constexpr std::uint8_t kRawDataOrgJCAMP = 34;

// True when the file is a JCAMP scan of either dialect; Spaced tells which. Plain: "##XUNITS="
// is "2Theta", "##YUNITS=" is "Counts" and "##FIRSTX=", "##LASTX=" and "##NPOINTS=" are present;
// spaced: the same labels with a blank after "##", the axes "TWO-THETA" and "COUNTS".
bool JcampDialect(std::istream& F, bool& Spaced);

// Reads the JCAMP-DX scan named by Scan.SCANNAME (RAWDATAORG 34). Refusals with status 999: a
// file of neither dialect ("<file> is not a valid JCAMP scan file."), a missing or unexpected
// "##XYDATA=" line, fewer than 3 points, or a point count beyond the file's size ("No data
// points found in the file." or the read error); a malformed number gives the read error.
// Counts are the values times the Y factor, rounded halves to even. Every count of a data line
// is read, however many the line holds; blank lines are skipped.
void ImportJCAMP(TMeasurementParameter& Scan, TOptional& Options, std::int32_t& Status);

// "##XUNITS=" value of a scan axis: "2Theta" for 0, 1, 2 and 11, "Omega" for 3 and 4, "Phi",
// "Psi", "Q", "X", "Y", "Z" for 5..10; empty for 12 and any other code.
std::string ScanAxisToJcampUnit(std::uint8_t ScanAxis);
// The "Types" column of the peak list: Ka status 1 "1", 2 "2", 3 "*", anything else "O".
std::string KAlphaStatusToJcampType(std::int32_t KAlphaStatus);

// Appends the header lines that scan and peak files share (from "##JCAMP-DX=" to "##YUNITS="),
// each ended by CR LF. Dates and times are written as yyyy-mm-dd and hh:nn:ss of the clock; Owner
// is the user the file is written for ("##OWNER=").
void WriteJcampHeader(std::string& Text, const TMeasurementParameter& Scan, const TOptional& Options,
                      const std::string& Owner, bool IsPeaks);

// Writes the whole scan (IOBS from STARTPOSITIONORG on) with five counts to a data line.
void ExportJCAMPScan(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                     const std::string& Owner, std::int32_t& Status);

// Writes the peaks chosen by the two flags (PeakIsWritten). When no peak is chosen: the warning
// "No Peaks to Export to: <file name>." and no file; Status is left as it was.
void ExportJCAMPPeaks(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                      const std::string& Owner, std::int32_t& Status, bool WriteExcluded, bool WriteIncluded,
                      const TPeakTable& Peaks);

}  // namespace qv

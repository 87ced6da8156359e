#pragma once
// The legacy document file (.IDF) of the predecessor program: text lines of bracketed keys, most
// of them German words, each followed by its value. Layout, top to bottom:
//
//   "[FILECREATEDWITH] " + product title and version
//   [FILEINFO]          the file information (texts, version)
//   [OPTIONS]           display and radiation options
//   [SWITCHES]          written, not read back
//   [MEASURING]         the working scan (IdfScanSection.h)
//   [RIETVELD], [LETTERING]   empty section headers
//   [PROFILPARAMETER]   the peak table and fit results (IdfPeakSection.h)
//   [MEASURING2], [MEASURING3], ...   the further scans, appended by AppendIDFScan
//
// Every section is read by key: a key matches a line that begins with the key's bracketed word,
// so keys may come in any order and unknown lines are skipped; a key that does not occur leaves
// its field as the caller had it. Lines are written with CR LF; reading accepts CR LF and LF.
// Text values keep their line breaks as the bytes A4h (LF) and A5h (CR), so a text can never
// break the line structure of the file.
//
// Reading follows the scan-file conventions (ScanFileConventions.h): the file named by
// SCANNAME of the scan record; Status 0, the OS code when the file cannot be opened (error box
// with the system's text), 999 when its content cannot be read (a list value that is not a
// number, a count larger than the rest of the file, more than 4096 peaks): error box
// "Error, while reading file <name>.". A malformed single value after a key reads as 0 (integers:
// their leading digits) without a message.
#include <cstdint>
#include <string>

#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv {

// Writes a new file (an existing one is replaced) holding everything up to the peak section, with
// Scan as the working scan. The further scans are appended afterwards with AppendIDFScan. The
// options' "[SIMETA] " and "[SIMHWB] " are Profile's (the writer's "ETA Parameter" and "HWB
// Parameter"). Status: 0 written; the OS code with the system's text in an error box when the
// file cannot be written (the previous file is then left as it was).
struct IdfSimulationProfile {
    float EtaParameter = 0;
    float HwbParameter = 0;
};
void ExportIDF(const std::string& FileName, const TPeakTable& PeakTable, const TMeasurementParameter& Scan,
               const TOptional& Options, const TFileInfo& FileInfo, std::int32_t& Status,
               const IdfSimulationProfile& Profile);

// Reads the file named by Scan.SCANNAME into the working scan, the peak table, the options and the
// file information. The count lists of Scan are emptied first. After reading, the whole scan is
// visible (STARTPOSITION/ENDPOSITION = the ...ORG positions). Tip widths and peak heights are
// derived from the widths and areas with Options.TIPWIDTHTOFWHM (a factor of 0 fails the read).
// The caller reads the appended scans with ImportIDFAdditionalScans and checks the working scan
// (CheckReadScan).
void ImportIDF(TPeakTable& PeakTable, TMeasurementParameter& Scan, TOptional& Options, std::int32_t& Status,
               TFileInfo& FileInfo);

// Appends the section "[MEASURING<Number>]" for Scan to the existing file FileName (the file is
// rewritten whole through a temporary file). Status: 0, or the OS code with the system's text in
// an error box when the file cannot be opened or written.
void AppendIDFScan(const std::string& FileName, const TMeasurementParameter& Scan, std::uint8_t Number,
                   std::int32_t& Status);

// Reads the section "[MEASURING<Number>]" of the file named by Scan.SCANNAME into Scan. The count
// lists are emptied first and ENDPOSITIONORG is recomputed in every case. Found: the section
// exists and was read (it then becomes visible); a missing section gives Found false with
// Status 0. A section that cannot be read gives Status 999 with the read-error box and Found false.
void ImportIDFAdditionalScans(TMeasurementParameter& Scan, std::uint8_t Number, bool& Found, std::int32_t& Status);

}  // namespace qv

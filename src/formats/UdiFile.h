#pragma once
// The ASCII peak file (.UDI) of the instrument software of our product line: the key-line header
// of the ASCII scan file (UdfFile.h) with a monochromator line and a conversion line, then
// "Peaks,/", one line per peak (position 8:4 and relative intensity 5 wide) and a closing "/".
//
// Reading and writing follow ScanFileConventions.h.
#include <cstdint>
#include <string>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "formats/ScanFileConventions.h"

namespace qv {

// Reads the .UDI file named by Scan.SCANNAME into Peaks and the instrument fields of the scan
// and the options (RAWDATAORG 22). Each peak's height is its relative intensity times 100. The
// list ends with a "/" line or with the file, whose last line is read too. At most 4096 peaks;
// lines whose position or intensity is no number are skipped. No peak: warning "No peaks found
// in file." and status 999.
void ImportUDI(TMeasurementParameter& Scan, TOptional& Options, TPeakTable& Peaks, const ReaderDefaults& Defaults,
               std::int32_t& Status);

// Writes the peaks chosen by the two flags (PeakIsWritten) as a .UDI file. Relative intensities
// refer to the highest peak of the table (written or not), whatever PEAKHEIGHTMAX holds: the
// view's zoom never changes the file. All heights 0: every intensity 0.
void ExportUDI(const std::string& FileName, TMeasurementParameter Scan, TOptional Options, std::int32_t& Status,
               bool WriteExcluded, bool WriteIncluded, const TPeakTable& Peaks);

}  // namespace qv

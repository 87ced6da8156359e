#pragma once
// The binary peak file (.DI) of the instrument software of our product line: the 250-byte
// header of the binary scan file (BinaryScanFile.h) with the kind "DI", followed by one 12-byte
// record of six little-endian 16-bit words per peak: position * 200, tip width * 200,
// 10 * sqrt(height), 10 * sqrt(background), significance * 10 and a word that is not read
// (written as 9). Header word 204 holds the number of records, word 136 the largest encoded
// height.
//
// Reading and writing follow ScanFileConventions.h.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "formats/ScanFileConventions.h"

namespace qv {

inline constexpr std::size_t kBinaryPeakRecordSize = 12;

// Reads the .DI file named by Scan.SCANNAME into Peaks (at most 4096 peaks; further records are
// not read) and the instrument fields of the scan and the options. A file without peaks warns
// "No peaks found in file." and keeps status 0. A header or a record cut short gives status 99
// and a message.
void ImportBinaryPeaks(TMeasurementParameter& Scan, TOptional& Options, TPeakTable& Peaks, const ReaderDefaults& Defaults,
                       std::int32_t& Status);

// Writes the peaks chosen by the two flags (PeakIsWritten) as a .DI file. A height or
// background above the largest count a word can carry is refused with a message and status 99;
// nothing is written then.
void ExportBinaryPeaks(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                       std::int32_t& Status, bool WriteExcluded, bool WriteIncluded, const TPeakTable& Peaks);

}  // namespace qv

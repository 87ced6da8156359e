#pragma once
// The ASCII scan listing (.LIS) of the instrument software of our product line: labelled header
// lines whose values stand at fixed columns, the column header "    Angle     Counts" and data
// lines of an angle (not read; positions follow from start and step) and up to five counts at
// columns 10-20, 22-33, 35-46, 48-59 and 61-72. There is no writer.
//
// Reading follows ScanFileConventions.h.
#include <cstdint>

#include "core/MeasurementParameter.h"
#include "formats/ScanFileConventions.h"

namespace qv {

// Reads the .LIS file named by Scan.SCANNAME (RAWDATAORG 12). The end position follows from the
// counts read. Fewer than 2 counts warn "No data points found in the file." with status 999; a
// listing without its "File angle range" line, or whose range or step is no number, gives "Error,
// while reading file <name>." and 999.
void ImportLIS(TMeasurementParameter& Scan, const ReaderDefaults& Defaults, std::int32_t& Status);

}  // namespace qv

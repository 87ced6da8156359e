#pragma once
// The scan format of the Jade program (.MDI): a first line with the title, optionally preceded by
// the measurement date and time and the marker "DIF"; then, as free-format items separated by
// blanks and line ends, start angle, step, a number that is not used, a three-character anode
// symbol, the Kalpha1 wavelength, end angle and point count, followed by the counts. There is no
// writer.
//
//   03/14/05 @ 10:05 DIF Quartz
//   5.00 0.02 1.0 Cu 1.5406 7.00 101
//   120 135.5 140 ...
//
// Reading follows ScanFileConventions.h.
#include <cstdint>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "formats/ScanFileConventions.h"

namespace qv {

// Reads the .MDI file named by Scan.SCANNAME (RAWDATAORG 36). The anode symbol gives the
// wavelengths (those of the file are replaced; an unknown anode those of Defaults). Counts are rounded; reading stops after the
// announced number of counts or at the end of the file, and the end angle follows from the
// counts read. Fewer than 3 counts warn "No data points found in the file." with status 999; a
// parameter or count that is no number gives "Error, while reading file <name>." and 999.
void ImportMDI(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults, std::int32_t& Status);

}  // namespace qv

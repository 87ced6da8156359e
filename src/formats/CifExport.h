#pragma once
// Export of a scan and the document's peak list as a powder CIF (pdCIF): audit items, the
// radiation and measured range, a loop of peaks (position, d-spacing, height, width) and a loop of
// the profile with standard uncertainties, weights, background and calculated counts. The file
// reads back through the CIF import (CifImport.h).
#include <cstdint>
#include <string>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv {

// Writes FileName (replacing it through a temporary file). The block is named after the file
// ("data_quartz" for ".../quartz.cif"; characters a CIF name cannot hold become "_") and written
// only when the table holds peaks or the scan at least two counts. Pure Kalpha2 peaks
// (ALPHA2 = 2) are left out, the others keep their table numbers ("PK1", "PK3", ...); d-spacings
// are computed with Options.RADIATION. A count c is written with its uncertainty round(sqrt(c))
// and its weight 1/|c| (0 and 0 for c = 0). Values holding blanks are quoted. Status: 0 written,
// else the OS code with the system's text in an error box.
void ExportCIF(const std::string& FileName, const TPeakTable& PeakTable, const TMeasurementParameter& Scan,
               std::int32_t& Status, const TOptional& Options);

}  // namespace qv

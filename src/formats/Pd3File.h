#pragma once
// The ICDD's text format for experimental powder patterns (.PD3): header lines "&KEY=value", the
// line "&XYDATA=(X++(Y..Y))", data lines each starting with the angle of their first count
// followed by the counts, and "&END=".
//
// Reading and writing follow ScanFileConventions.h.
#include <cstdint>
#include <string>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "formats/ScanFileConventions.h"

namespace qv {

// Reads the .PD3 file named by Scan.SCANNAME (RAWDATAORG 35). The step follows from "&FIRSTX=",
// "&LASTX=" and "&NPOINTS=" when "&STEP SIZE=" is missing, the point count from the range and
// the step when "&NPOINTS=" is missing. The anode ("&ANODE=", else the anode of the wavelength)
// gives the wavelengths (an unknown anode those of Defaults). Each count is round(value * "&YFACTOR="); counts the file does not
// hold stay 0.
// Refusals, each with status 999: a missing range, point count and step, or data marker warns
// "No data points found in the file."; a header value or data item that is no number, a point
// count that cannot be computed or is more than the file can hold, or data ending before
// the point count ("&END=") give "Error, while reading file <name>.".
void ImportPD3(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults, std::int32_t& Status);

// Writes the scan as a .PD3 file, eight counts to a data line. The wavelength is WriterWavelengths'.
void ExportPD3(const std::string& FileName, TMeasurementParameter Scan, TOptional Options, std::int32_t& Status);

}  // namespace qv

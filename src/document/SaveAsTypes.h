#pragma once
// The checks of the document's Save As dialog that refuse a scan for a file type and the naming
// rules of further scans and of the batch save step. The file types themselves are the writer
// entries of the format table (formats/FormatTable.h).
#include <cstdint>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/MeasurementParameter.h"

namespace qv {

// Scan axes that may only be written by the types that take any axis (the document, template,
// picture and XML measurement types, kWriterAnyScanAxis): "Omega-2Theta" to "Z-scan" and "None".
bool IsDocumentOnlyAxis(std::uint8_t Axis);
// A position-sensitive-detector scan: its step has more than four decimals.
bool IsPsdScan(const TMeasurementParameter& Scan);

// "\"<scan>\" is scan type \"<axis>\" which is not allowed for export as \"<.EXT>\" File."
std::string ScanTypeWarning(const std::string& ScanName, std::uint8_t Axis, const std::string& Extension);
// "\"<scan>\" is a PSD scan, please execute PSD interpolation before saving to ASCII file."
std::string PsdScanWarning(const std::string& ScanName);

// Name of further scan k (1 for the document's second scan) saved beside the chosen file:
// Folder + the scan's own name without folder and extension + Extension; when that file exists,
// the name with "_" + k before the extension instead. Written names the files the same save has
// written already (the chosen file, earlier further scans): none of them is ever named again, so
// that a further scan cannot replace them; "_" + k, "_" + 2, "_" + 3 ... is then tried in turn.
std::string AdditionalScanFileName(const std::string& Folder, const std::string& ScanName, const std::string& Extension,
                                   int k, const std::vector<std::string>& Written = {});

// Name of a file with the serial number rule of the batch save: the name part is cut before its
// first ".", "_" is appended, and then for n = 1, 2, 3 ... the part up to and including its
// first "_" gets n appended until Folder + part + Extension names no existing file.
std::string SerialNumberFileName(const std::string& Folder, const std::string& NamePart, const std::string& Extension);

}  // namespace qv

#pragma once
// The file types of the document's Save As dialog, the checks that refuse a scan for a type and
// the naming rules of further scans and of the batch save step.
#include <array>
#include <cstdint>
#include <string>

#include "core/Enums.h"
#include "core/MeasurementParameter.h"

namespace qv {

struct SaveAsFileType {
    int FilterIndex;         // 1-based, the order of the dialog's filter
    const char* FilterText;  // "Velkor Quorvanta (*.CAF)"
    const char* Extension;   // ".CAF"
};

inline constexpr int kSaveAsTypeCount = 21;
const std::array<SaveAsFileType, kSaveAsTypeCount>& SaveAsFileTypes();
// The extension of a filter index; ".CAF" for an index outside 1..21.
std::string SaveAsExtension(int FilterIndex);
// The dialog's filter "<text>|*<ext>|<text>|*<ext>...".
std::string SaveAsFilter();

// Scan axes that may only be written as a document, template, picture or XML measurement
// (types 1, 2, 14 to 17 and 21): "Omega-2Theta" to "Z-scan" and "None".
bool IsDocumentOnlyAxis(std::uint8_t Axis);
bool FilterTakesAnyAxis(int FilterIndex);
// A position-sensitive-detector scan: its step has more than four decimals.
bool IsPsdScan(const TMeasurementParameter& Scan);

// "\"<scan>\" is scan type \"<axis>\" which is not allowed for export as \"<.EXT>\" File."
std::string ScanTypeWarning(const std::string& ScanName, std::uint8_t Axis, const std::string& Extension);
// "\"<scan>\" is a PSD scan, please execute PSD interpolation before saving to ASCII file."
std::string PsdScanWarning(const std::string& ScanName);

// File-name pieces; both "/" and "\" separate folders.
std::string FileNameOnly(const std::string& Path);   // without folder
std::string FolderOf(const std::string& Path);       // with trailing separator; empty without one
std::string ExtensionOf(const std::string& Path);    // ".ext" as written; empty without one
std::string ChangeExtension(const std::string& Path, const std::string& Extension);
bool FileExists(const std::string& Path);

// Name of further scan k (1 for the document's second scan) saved beside the chosen file:
// Folder + the scan's own name without folder and extension + Extension; when that file exists,
// the name with "_" + k before the extension instead.
std::string AdditionalScanFileName(const std::string& Folder, const std::string& ScanName, const std::string& Extension,
                                   int k);

// Name of a file with the serial number rule of the batch save: the name part is cut before its
// first ".", "_" is appended, and then for n = 1, 2, 3 ... the part up to and including its
// first "_" gets n appended until Folder + part + Extension names no existing file.
std::string SerialNumberFileName(const std::string& Folder, const std::string& NamePart, const std::string& Extension);

}  // namespace qv

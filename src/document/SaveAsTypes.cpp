#include "document/SaveAsTypes.h"

#include <filesystem>

#include "core/EnumTables.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "numerics/ScanOperations.h"

namespace qv {

namespace {

constexpr std::array<SaveAsFileType, kSaveAsTypeCount> kTypes{{
    {1, "Velkor Quorvanta (*.CAF)", ".CAF"},
    {2, "Document Template (*.CLT)", ".CLT"},
    {3, "KELVORN Velkor Plus (*.IDF)", ".IDF"},
    {4, "KELVORN binary scan (*.RD)", ".RD"},
    {5, "KELVORN binary peaks (*.DI)", ".DI"},
    {6, "KELVORN ASCII scan (*.UDF)", ".UDF"},
    {7, "KELVORN ASCII peaks (*.UDI)", ".UDI"},
    {8, "STOE CSD ASCII scan (*.PRO)", ".PRO"},
    {9, "General ASCII scan (*.ASC)", ".ASC"},
    {10, "LH-Rietveld ASCII scan (*.LHP)", ".LHP"},
    {11, "DBW-Rietveld ASCII scan (*.RFL)", ".RFL"},
    {12, "Crystallographic Information File (*.CIF)", ".CIF"},
    {13, "ICDD PD3 ASCII scan (*.PD3)", ".PD3"},
    {14, "WINDOWS metafile graphics (*.WMF)", ".WMF"},
    {15, "WINDOWS enh. metafile graphics (*.EMF)", ".EMF"},
    {16, "WINDOWS bitmap graphics (*.BMP)", ".BMP"},
    {17, "JPEG bitmap graphics (*.JPG)", ".JPG"},
    {18, "GSAS ASCII scan (*.RAW)", ".RAW"},
    {19, "JCAMP ASCII scan (*.JDX)", ".JDX"},
    {20, "JCAMP ASCII peaks (*.JDX)", ".JDX"},
    {21, "XRD measurement (*.XRDML)", ".XRDML"},
}};

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

const std::array<SaveAsFileType, kSaveAsTypeCount>& SaveAsFileTypes() { return kTypes; }

std::string SaveAsExtension(int FilterIndex) {
    if (FilterIndex < 1 || FilterIndex > kSaveAsTypeCount) return ".CAF";
    return kTypes[static_cast<std::size_t>(FilterIndex - 1)].Extension;
}

std::string SaveAsFilter() {
    std::string filter;
    for (const SaveAsFileType& type : kTypes) {
        if (!filter.empty()) filter += "|";
        filter += std::string(type.FilterText) + "|*" + type.Extension;
    }
    return filter;
}

bool IsDocumentOnlyAxis(std::uint8_t Axis) { return (Axis >= 3 && Axis <= 10) || Axis == 12; }

bool FilterTakesAnyAxis(int FilterIndex) {
    switch (FilterIndex) {
        case 1: case 2: case 14: case 15: case 16: case 17: case 21: return true;
        default: return false;
    }
}

bool IsPsdScan(const TMeasurementParameter& Scan) { return HasMoreThanFourDecimals(Scan.STEP); }

std::string ScanTypeWarning(const std::string& ScanName, std::uint8_t Axis, const std::string& Extension) {
    return "\"" + ScanName + "\" " + ResText(Res::DocIsScanType) + " \"" + ScanAxisName(Axis) + "\" " +
           ResText(Res::DocNotAllowedForExport) + " \"" + UpperCase(Extension) + "\" " + ResText(Res::DocFile) + ".";
}

std::string PsdScanWarning(const std::string& ScanName) {
    return "\"" + ScanName + "\" " + ResText(Res::DocIsPsdScan);
}

std::string FileNameOnly(const std::string& Path) {
    const std::size_t sep = LastSeparator(Path);
    return sep == std::string::npos ? Path : Path.substr(sep + 1);
}

std::string FolderOf(const std::string& Path) {
    const std::size_t sep = LastSeparator(Path);
    return sep == std::string::npos ? std::string() : Path.substr(0, sep + 1);
}

std::string ExtensionOf(const std::string& Path) {
    const std::string name = FileNameOnly(Path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeExtension(const std::string& Path, const std::string& Extension) {
    const std::string ext = ExtensionOf(Path);
    return Path.substr(0, Path.size() - ext.size()) + Extension;
}

bool FileExists(const std::string& Path) {
    std::error_code ec;
    return !Path.empty() && std::filesystem::exists(Path, ec);
}

std::string AdditionalScanFileName(const std::string& Folder, const std::string& ScanName, const std::string& Extension,
                                   int k) {
    const std::string base = Folder + ChangeExtension(FileNameOnly(ScanName), "");
    const std::string name = base + Extension;
    if (!FileExists(name)) return name;
    return base + "_" + std::to_string(k) + Extension;
}

std::string SerialNumberFileName(const std::string& Folder, const std::string& NamePart, const std::string& Extension) {
    std::string part = NamePart;
    if (const std::size_t dot = part.find('.'); dot != std::string::npos) part.erase(dot);
    part += "_";
    const std::string stem = part.substr(0, part.find('_') + 1);
    for (long n = 1;; ++n) {
        const std::string name = Folder + stem + std::to_string(n) + Extension;
        if (!FileExists(name)) return name;
    }
}

}  // namespace qv

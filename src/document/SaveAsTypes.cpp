#include "document/SaveAsTypes.h"

#include <algorithm>

#include "core/EnumTables.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "numerics/ScanOperations.h"

namespace qv {

bool IsDocumentOnlyAxis(std::uint8_t Axis) { return (Axis >= 3 && Axis <= 10) || Axis == 12; }

bool IsPsdScan(const TMeasurementParameter& Scan) { return HasMoreThanFourDecimals(Scan.STEP); }

std::string ScanTypeWarning(const std::string& ScanName, std::uint8_t Axis, const std::string& Extension) {
    return "\"" + ScanName + "\" " + ResText(Res::DocIsScanType) + " \"" + ScanAxisName(Axis) + "\" " +
           ResText(Res::DocNotAllowedForExport) + " \"" + UpperCase(Extension) + "\" " + ResText(Res::DocFile) + ".";
}

std::string PsdScanWarning(const std::string& ScanName) {
    return "\"" + ScanName + "\" " + ResText(Res::DocIsPsdScan);
}

std::string AdditionalScanFileName(const std::string& Folder, const std::string& ScanName, const std::string& Extension,
                                   int k, const std::vector<std::string>& Written) {
    const auto written = [&Written](const std::string& name) {
        return std::find(Written.begin(), Written.end(), name) != Written.end();
    };
    const std::string base = Folder + BareFileName(ScanName);
    const std::string name = base + Extension;
    if (!FileExists(name) && !written(name)) return name;
    // A file of the serial name may be an earlier export or somebody's own file: it is never
    // replaced without being asked, the next free serial is taken instead.
    const std::string serial = base + "_" + std::to_string(k);
    if (!written(serial + Extension) && !FileExists(serial + Extension)) return serial + Extension;
    for (long n = 2;; ++n) {
        const std::string next = serial + "_" + std::to_string(n) + Extension;
        if (!written(next) && !FileExists(next)) return next;
    }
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

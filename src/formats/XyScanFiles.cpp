#include "formats/XyScanFiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"
#include "formats/TextScanCommon.h"

namespace qv {

namespace {

struct XyFormat {
    std::string_view Extension;
    std::uint8_t RawDataOrigin;
    int SkippedLines;        // before the header numbers
    int HeaderNumbers;       // start, step[, end[, scan time]]
    bool SkipRestOfHeader;   // the rest of the header line is not read
    bool FreeFormat;         // else 8-character fields
};

constexpr XyFormat kFormats[] = {
    {".UDS", kRawDataOrgUDS, 2, 4, false, true},  {".DAT", kRawDataOrgDAT, 0, 3, false, false},
    {".LHP", kRawDataOrgLHP, 0, 3, false, false}, {".RFL", kRawDataOrgRFL, 0, 3, true, true},
    {".PRO", kRawDataOrgPRO, 0, 2, false, false},
};

const XyFormat* FindFormat(const std::string& extension) {
    const std::string upper = UpperCase(extension);
    for (const XyFormat& format : kFormats)
        if (format.Extension == upper) return &format;
    return nullptr;
}

constexpr float kDefaultScanTime = 30.0f;
constexpr std::size_t kXyFieldWidth = 8;
// Counts the writer's fields hold with a blank or "." left to separate them.
constexpr std::int32_t kLowestCount = -999999;
constexpr std::int32_t kHighestCount = 9999999;
// Truncating the number of intervals takes a quotient that misses a whole number only by the
// rounding of the header's decimal values as that whole number.
constexpr double kIntervalTolerance = 1e-6;

// The count of one 8-character field; a field that is not an integer stores 0.
std::int32_t FieldCount(std::string_view field) {
    std::int32_t count = 0;
    return TryStrToInt(Trim(field), count) ? count : 0;
}

void ReadFieldCounts(std::istream& F, TDynamicIntegerarray& counts) {
    while (!DocAtEnd(F)) {
        const std::string line = TrimRight(ReadDocLine(F));
        for (std::size_t at = 0; at < line.size(); at += kXyFieldWidth) {
            std::string_view field = std::string_view(line).substr(at, kXyFieldWidth);
            if (field.size() == kXyFieldWidth) field.remove_suffix(1);
            counts.push_back(FieldCount(field));
        }
        if (static_cast<std::int64_t>(counts.size()) > kMaxScanPoints)
            throw Exception("X-Y file: more counts than a scan holds");
    }
}

void ReadFreeFormatCounts(std::istream& F, double start, double step, double end, TDynamicIntegerarray& counts) {
    const double intervals = (end - start) / step;
    if (!std::isfinite(intervals)) throw Exception("X-Y file: no point count for the range");
    const double expected = std::min(std::trunc(intervals + kIntervalTolerance) + 1, static_cast<double>(kMaxScanPoints));
    // Nothing is sized by the header: a file that ends early ends the scan with its last count.
    while (static_cast<double>(counts.size()) < expected && !AtEndOfItems(F)) counts.push_back(ReadDocInteger(F));
}

}  // namespace

void ImportXYFile(const std::string& Extension, TMeasurementParameter& Scan, std::int32_t& Status) {
    const std::string fileName = Scan.SCANNAME;
    const XyFormat* format = FindFormat(Extension);
    if (format == nullptr) {
        ReportReadError(fileName, kStatusReadFailed, Status);
        return;
    }
    Scan.RAWDATAORG = format->RawDataOrigin;
    std::ifstream F;
    if (!OpenTextFile(fileName, F, Status)) return;
    try {
        for (int i = 0; i < format->SkippedLines; ++i) SkipDocLine(F);
        double header[4] = {0, 0, 0, 0};
        for (int i = 0; i < format->HeaderNumbers; ++i) header[i] = static_cast<double>(ReadDocReal(F));
        if (format->SkipRestOfHeader) SkipDocLine(F);
        const double start = header[0], step = header[1], end = header[2];
        Scan.STARTPOSITION = ToSingle(start);
        Scan.STEP = ToSingle(step);
        if (format->HeaderNumbers >= 3) Scan.ENDPOSITION = ToSingle(end);
        Scan.SCANTIME = format->HeaderNumbers >= 4 ? ToSingle(header[3]) : kDefaultScanTime;
        if (Scan.STEP == 0) throw Exception("X-Y file: zero step");

        Scan.IOBS.clear();
        if (format->FreeFormat) ReadFreeFormatCounts(F, start, step, end, Scan.IOBS);
        else ReadFieldCounts(F, Scan.IOBS);

        const auto n = static_cast<std::int32_t>(Scan.IOBS.size());
        Scan.NOOFDATAPOINTS = n;
        Scan.ENDPOSITION = static_cast<float>((n - 1) * static_cast<double>(Scan.STEP) + Scan.STARTPOSITION);
        F.close();
        if (n < 2) ReportTooFewPoints(Status);
    } catch (const std::exception&) {
        ReportReadError(fileName, kStatusReadFailed, Status);
    }
}

void ExportRietveldInput(const std::string& FileName, const std::string& Extension, TMeasurementParameter Scan,
                         std::int32_t& Status) {
    Status = kStatusOK;
    const std::string kind = UpperCase(Extension.substr(0, 4));
    const bool rfl = kind == ".RFL";
    const bool pro = kind == ".PRO";
    if (!CountsFitField(Scan.IOBS, kLowestCount, kHighestCount, Status)) return;

    std::string text = FormatFixedWidth(Scan.STARTPOSITIONORG, 8, 3) + FormatFixedWidth(Scan.STEP, 8, 3);
    if (!pro) text += FormatFixedWidth(Scan.ENDPOSITIONORG, 8, 3);
    if (rfl) text += FormatIntWidth(RoundToInt64(Scan.SCANTIME), 8);
    text += "\r\n";
    const std::size_t perLine = rfl ? 8 : 10;
    text.reserve(text.size() + Scan.IOBS.size() * kXyFieldWidth + (Scan.IOBS.size() / perLine + 1) * 2);
    for (std::size_t i = 0; i < Scan.IOBS.size(); ++i) {
        if (rfl) {
            text += FormatIntWidth(Scan.IOBS[i], 8);
        } else {
            text += FormatIntWidth(Scan.IOBS[i], 7);
            text += '.';
        }
        if ((i + 1) % perLine == 0) text += "\r\n";
    }
    text += "\r\n";
    SaveScanFile(FileName, text, Status);
}

}  // namespace qv

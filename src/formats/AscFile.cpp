#include "formats/AscFile.h"

#include <cmath>
#include <fstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/FloatChecks.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/ScanSniffing.h"
#include "core/StringUtil.h"
#include "formats/ListingKind.h"
#include "formats/FormatTable.h"
#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"
#include "formats/TextScanCommon.h"

namespace qv {

namespace {

// The value of a Seifert header line: from column 15 on, at most 100 characters, trimmed.
std::string SeifertValue(const std::string& line) { return DocValue(line, 15, 100); }

void AppendTitle(TMeasurementParameter& Scan, const std::string& title) {
    if (!title.empty()) Scan.TITEL.push_back(title);
}

// A field of the range line as it stands: leading blanks are allowed, anything after the
// number is not.
bool RangeField(std::string_view line, std::size_t column, std::size_t width, float& value) {
    double v = 0;
    if (column - 1 >= line.size() || !TryStrToFloatPoint(line.substr(column - 1, width), v)) return false;
    value = ToSingle(v);
    return true;
}

// The counts of a Seifert file after its marker line; false when the range line does not
// convert.
bool ReadSeifertCounts(std::istream& F, TMeasurementParameter& Scan) {
    const std::string range = ReadDocLine(F);
    float start = 0, end = 0, step = 0;
    if (!RangeField(range, 13, 8, start) || !RangeField(range, 25, 8, end) || !RangeField(range, 40, 8, step))
        return false;
    Scan.STARTPOSITION = start;
    Scan.ENDPOSITION = end;
    Scan.STEP = step;
    const std::int64_t count = HeaderPointCount(start, end, step);
    if (count < 0) throw ParseError("Seifert ASC: no point count for the range");
    // Missing counts at the end are 0, but a range far beyond the file is not taken.
    CheckDocCount(count, F);
    Scan.IOBS.assign(static_cast<std::size_t>(count), 0);
    Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(count);
    // One count to a line: its first value; the values after it, other columns, must be
    // numbers too, or the file is refused with the line named ("2x9" is no count). An empty line
    // among the counts has lost its count: every count after it would move.
    bool emptyLine = false;
    std::streampos emptyLineStart{};
    for (std::size_t i = 0; i < Scan.IOBS.size() && !DocAtEnd(F);) {
        const std::streampos lineStart = F.tellg();
        const std::string line = ReadDocLine(F);
        const std::vector<std::string_view> items = LineItems(line);
        if (items.empty()) {
            if (i > 0 && !emptyLine) emptyLineStart = lineStart;
            emptyLine = emptyLine || i > 0;
            continue;
        }
        if (emptyLine) RefuseDamagedCountLine(F, emptyLineStart, CountLineFault::TooFew);
        double value = 0;
        for (const std::string_view item : items)
            if (!TryStrToFloatPoint(item, value)) RefuseDamagedCountLine(F, lineStart);
        TryStrToFloatPoint(items[0], value);
        if (!(std::fabs(value) <= 2147483647.0)) throw ParseError("Seifert ASC: count out of range");
        Scan.IOBS[i++] = RoundToInt32(value);
    }
    return true;
}

}  // namespace

static_assert(std::is_same_v<decltype(&ImportSeifertASC), ScanReaderWithoutOptions>);
static_assert(std::is_same_v<decltype(&ImportASC), ScanReaderWithoutOptions>);
static_assert(std::is_same_v<decltype(&ExportASC), ScanWriter>);

void ImportSeifertASC(TMeasurementParameter& Scan, std::int32_t& Status) {
    ReadTextFile(Scan, kRawDataOrgSeifertASC, 2, Status, [&](std::istream& F) {
        SkipDocLine(F);  // the banner
        Scan.TITEL.clear();
        AppendTitle(Scan, SeifertValue(ReadDocLine(F)));
        SkipDocLine(F);
        Scan.OPERATOR = SeifertValue(ReadDocLine(F));
        Scan.SAMPLEIDENT = SeifertValue(ReadDocLine(F));
        SkipDocLine(F);
        Scan.DIVSLITTYPE = ReadDocLine(F).find("automatic") != std::string::npos ? 1 : 0;
        if (const std::string slit = SeifertValue(ReadDocLine(F)); !slit.empty())
            Scan.RECSLIT = StrToFloatBeforeBracket(KeepNumericChars(slit), -1);
        AppendTitle(Scan, SeifertValue(ReadDocLine(F)));

        bool marker = false;
        while (!marker && !DocAtEnd(F)) marker = ReadDocLine(F) == kSeifertPowderDataMarker;
        if (!marker || !ReadSeifertCounts(F, Scan)) {
            Scan.IOBS.clear();
            Scan.NOOFDATAPOINTS = 0;
        }
    });
}

namespace {

// The items of a line of the plain listing: blanks, tabs, "," and ";" separate them.
std::vector<std::string_view> AscItems(std::string_view line) {
    std::vector<std::string_view> items;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r\n,;", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t\r\n,;", start);
        if (end == std::string_view::npos) end = line.size();
        items.push_back(line.substr(start, end - start));
        at = end;
    }
    return items;
}

// The count of a point: an integer, or a number with decimals cut to its whole part; false for
// a value that is no number or lies beyond the counts a scan holds.
bool AscCount(std::string_view item, std::int32_t& count) {
    if (TryStrToInt(item, count)) return true;
    double value = 0;
    if (!TryStrToFloatPoint(item, value) || !(std::fabs(value) <= 2147483647.0)) return false;
    count = TruncToInt32(value);
    return true;
}

}  // namespace

void ImportASC(TMeasurementParameter& Scan, std::int32_t& Status) {
    ReadTextFile(Scan, kRawDataOrgASC, 2, Status, [&](std::istream& F) {
        // Without a title line the first line is data.
        if (UpperCase(ReadDocLine(F)).find("TITLE") == std::string::npos) {
            F.clear();
            F.seekg(0);
        }
        // Lines before the first point are a header. After it, each line that begins with a
        // number is a point: its position and its count, and what follows them on the line is
        // not read. A line that begins with no number (a comment among the points) moves no
        // count, as every point carries its own position: it is skipped, and the first one that
        // points follow is named in a warning. A position without its count, a count that is no
        // number, or a line that starts like a number but is none refuses the file with the line
        // named.
        Scan.IOBS.clear();
        float start = 0;
        float last = -999;
        std::string skipped;
        bool textPending = false;
        std::streampos textLine{};
        while (!DocAtEnd(F)) {
            const std::streampos lineStart = F.tellg();
            const std::string line = ReadDocLine(F);
            const std::vector<std::string_view> items = AscItems(line);
            if (items.empty()) continue;
            double position = 0;
            std::int32_t count = 0;
            const bool numbered = TryStrToFloatPoint(items[0], position);
            if (Scan.IOBS.empty()) {
                if (!numbered || items.size() < 2 || !AscCount(items[1], count)) continue;
                start = last = ToSingle(position);
                Scan.IOBS.push_back(count);
                continue;
            }
            // A line that starts like a number but is none ("2nd run") is a point whose
            // position was damaged, not a comment.
            if (!numbered && StartsWithCount(items[0])) RefuseDamagedCountLine(F, lineStart);
            if (!numbered) {
                if (!textPending && skipped.empty()) textLine = lineStart;
                textPending = textPending || skipped.empty();
                continue;
            }
            if (items.size() < 2) RefuseDamagedCountLine(F, lineStart, CountLineFault::TooFew);
            if (!AscCount(items[1], count)) RefuseDamagedCountLine(F, lineStart, CountLineFault::NotACount);
            if (textPending) {
                skipped = DamagedCountLineText(F, textLine, CountLineFault::NoCounts);
                textPending = false;
            }
            const float angle = ToSingle(position);
            if (angle > last) {
                Scan.IOBS.push_back(count);
                last = angle;
            }
        }
        // (A file refused for too few points says only that.)
        if (!skipped.empty() && Scan.IOBS.size() >= 2) ShowWarning(skipped);
        const auto n = static_cast<std::int32_t>(Scan.IOBS.size());
        Scan.STARTPOSITION = start;
        Scan.ENDPOSITION = n > 1 ? last : -999;
        Scan.NOOFDATAPOINTS = n;
        if (n >= 2) Scan.STEP = CheckedSingle((static_cast<long double>(last) - start) / (n - 1));
    });
}

void ExportASC(const std::string& FileName, TMeasurementParameter Scan, TOptional /*Options*/,
               std::int32_t& Status) {
    Status = kStatusOK;
    if (!CountsFitField(Scan.IOBS, -9999999, 99999999, Status)) return;
    std::string text;
    text.reserve(Scan.IOBS.size() * 18 + 2);
    const long double start = Scan.STARTPOSITIONORG;
    const long double step = Scan.STEP;
    for (std::size_t i = 0; i < Scan.IOBS.size(); ++i) {
        text += FormatFixedWidth(start + static_cast<long double>(i) * step, 7, 3);
        text += FormatIntWidth(Scan.IOBS[i], 9);
        text += "\r\n";
    }
    text += "\r\n";
    SaveScanFile(FileName, text, Status);
}

namespace {
void ReadAscListing(StagingDocument& Doc, const ReaderDefaults& /*Defaults*/, std::int32_t& Status) {
    std::int32_t kind = kListingKindUnknown;
    if (!ListingKindOfFile(Doc.Scans[0].SCANNAME, kind, Status)) return;
    if (kind == kListingKindSeifertASC) {
        ImportSeifertASC(Doc.Scans[0], Status);
        return;
    }
    if (!HasConstantStepSize(Doc.Scans[0].SCANNAME)) ShowWarning(ResText(Res::DifferentStepSizes));
    ImportASC(Doc.Scans[0], Status);
    Doc.Scans[0].NOOFADDITIONALSCANS = 0;
}
}  // namespace

const FormatDescriptor kAscFormat{"ASC", "SEIFERT, General ASCII scan", {".ASC"}, ContentKind::Scans, nullptr,
                                  ReadAscListing,
    {{WriterEntry{"General ASCII scan (*.ASC)", ".ASC", WriteKind::Scan,
                  kWriterTextScan | kWriterFurtherScans | kWriterFurtherAnyAxis, WriteScanWithOptions<ExportASC>}}}};

}  // namespace qv

#include "formats/AscFile.h"

#include <algorithm>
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
#include "formats/CountPositions.h"
#include "formats/ScanFileConventions.h"
#include "formats/StepGrid.h"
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
        Scan.IOBS[i++] = HeldCountOrRefuse(F, lineStart, value);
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
bool IsAscSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';'; }

void AscItemsInto(std::string_view line, std::vector<std::string_view>& items) {
    items.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsAscSeparator(line[at])) ++at;
        if (at == line.size()) break;
        const std::size_t start = at;
        while (at < line.size() && !IsAscSeparator(line[at])) ++at;
        items.push_back(line.substr(start, at - start));
    }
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

namespace {

// A line skipped after the first point: a line of text or an empty line.
struct AscSkippedLine {
    std::streampos Start;
    std::size_t KeptBefore = 0;   // points kept before it
    std::size_t PointsBefore = 0;  // point lines read before it (kept or not)
    bool Text = false;
};

// The step at both sides of the gap after kept point Before - 1: the steps before and after it
// where there are points to tell them, which must agree; 0 when no step is known. Half: half a
// unit of the finest decimal the positions are written with (a writer that drops trailing
// zeros writes "10.1" for 10.100).
double StepAroundGap(const std::vector<double>& positions, std::size_t before, double half) {
    const std::size_t n = positions.size();
    const double ahead = before >= 2 ? positions[before - 1] - positions[before - 2] : 0;
    const double behind = before + 1 < n ? positions[before + 1] - positions[before] : 0;
    if (ahead > 0 && behind > 0) return SameStep(ahead, behind, 4 * half) ? (ahead + behind) / 2 : 0;
    return ahead > 0 ? ahead : behind;
}

// The points missing in the gap after kept point Before - 1: one less than the whole steps it
// spans on the grid of the step around it (the shared grid check), 0 where it spans one step or
// no whole number of them.
std::size_t PointsMissingInGap(const std::vector<double>& positions, std::size_t before, double half) {
    const double step = StepAroundGap(positions, before, half);
    if (!(step > 0)) return 0;
    const double gap = positions[before] - positions[before - 1];
    const double steps = std::round(gap / step);
    if (!(steps >= 2 && steps <= 1e9)) return 0;
    // The rounding of the step's two positions adds up over the steps of the gap.
    const double whole = WholeSteps(gap, step, StepGridSlack(2 * half + steps * 2 * half, step));
    return whole >= 2 ? static_cast<std::size_t>(whole - 1) : 0;
}

}  // namespace

void ImportASC(TMeasurementParameter& Scan, std::int32_t& Status) {
    ReadTextFile(Scan, kRawDataOrgASC, 2, Status, [&](std::istream& F) {
        // Without a title line the first line is data.
        if (UpperCase(ReadDocLine(F)).find("TITLE") == std::string::npos) {
            F.clear();
            F.seekg(0);
        }
        // Lines before the first point are a header. After it, each line that holds a position
        // and a count is a point (what follows them on the line is not read); each point must
        // lie above the one kept before it. Every other line holds no point and is skipped -
        // empty lines, comments, the heading of a second run, a trailer such as "6 points" - and
        // the first line of text that points follow is named in a warning. The file is refused,
        // with the line named, only where it shows a point lost or damaged: a count that starts
        // like a number and is none ("2x9"), a position alone with points after it, a skipped
        // line standing where the positions around it miss a point, or a damaged line just
        // before the first point whose position the points after it continue.
        Scan.IOBS.clear();
        std::vector<double> positions;  // of the kept points
        double finestHalf = 0.5;         // half a unit of the finest decimal of their positions
        std::vector<AscSkippedLine> skipped;
        std::size_t pointLines = 0;
        float last = -999;
        bool lonePending = false;
        std::streampos loneLine{};
        // A damaged line before the first point: its position, where it starts and its fault.
        bool candidate = false;
        double candidatePosition = 0, candidateHalf = 0;
        std::streampos candidateLine{};
        CountLineFault candidateFault = CountLineFault::NoPair;
        // One line and one list of items, their storage kept from line to line.
        DocLineReader lines(F);
        std::string line;
        std::vector<std::string_view> items;
        while (!DocAtEnd(F)) {
            const std::streampos lineStart = F.tellg();
            lines.Read(line);
            AscItemsInto(line, items);
            double position = 0, half = 0;
            std::int32_t count = 0;
            const bool numbered = !items.empty() && TryStrToPosition(items[0], position, half);
            const bool point = numbered && items.size() >= 2 && AscCount(items[1], count);
            // A position whose count starts like a number and is none, or stands alone.
            const bool damagedCount = numbered && items.size() >= 2 && !point && StartsWithCount(items[1]);
            const bool lonePosition = numbered && items.size() == 1;
            if (!point) {
                if (Scan.IOBS.empty()) {
                    if (damagedCount || lonePosition) {
                        candidate = true;
                        candidatePosition = position;
                        candidateHalf = half;
                        candidateLine = lineStart;
                        candidateFault = damagedCount ? CountLineFault::NotACount : CountLineFault::NoPair;
                    } else if (!items.empty()) {
                        candidate = false;
                    }
                    continue;
                }
                if (damagedCount) RefuseDamagedCountLine(F, lineStart, CountLineFault::NotACount);
                if (lonePosition) {
                    if (!lonePending) loneLine = lineStart;
                    lonePending = true;
                    continue;
                }
                skipped.push_back({lineStart, Scan.IOBS.size(), pointLines, !items.empty()});
                continue;
            }
            if (lonePending) RefuseDamagedCountLine(F, loneLine, CountLineFault::NoPair);
            ++pointLines;
            const float angle = ToSingle(position);
            if (Scan.IOBS.empty() || angle > last) {
                Scan.IOBS.push_back(count);
                positions.push_back(position);
                finestHalf = std::min(finestHalf, half);
                last = angle;
            }
            if (candidate && positions.size() == 2) {
                const double step = positions[1] - positions[0];
                const double rounding = 3 * finestHalf + std::min(candidateHalf, finestHalf);
                if (step > 0 && SameStep(positions[0] - candidatePosition, step, rounding))
                    RefuseDamagedCountLine(F, candidateLine, candidateFault);
                candidate = false;
            }
        }
        // Skipped lines where the points around them stand two or more steps apart, as many as
        // the points missing there or more: each may have been one of them. Fewer lines cannot
        // hold the points (a heading between two ranges): the gap is the file's.
        for (std::size_t i = 0; i < skipped.size();) {
            const std::size_t before = skipped[i].KeptBefore;
            std::size_t end = i;
            while (end < skipped.size() && skipped[end].KeptBefore == before) ++end;
            const std::size_t inGap = end - i;
            const std::size_t first = i;
            i = end;
            if (before == 0 || before >= positions.size()) continue;
            const std::size_t missing = PointsMissingInGap(positions, before, finestHalf);
            if (missing == 0 || inGap < missing) continue;
            // The first line of text in that gap, or its first empty line.
            const AscSkippedLine* named = &skipped[first];
            for (std::size_t t = first; t < end; ++t)
                if (skipped[t].Text) {
                    named = &skipped[t];
                    break;
                }
            RefuseDamagedCountLine(F, named->Start, CountLineFault::InPositionGap);
        }
        const auto n = static_cast<std::int32_t>(Scan.IOBS.size());
        // (A file refused for too few points says only that.)
        if (n >= 2)
            for (const AscSkippedLine& s : skipped)
                if (s.Text && s.PointsBefore < pointLines) {
                    ShowWarning(DamagedCountLineText(F, s.Start, CountLineFault::NoCounts));
                    break;
                }
        Scan.STARTPOSITION = n > 0 ? ToSingle(positions.front()) : 0;
        Scan.ENDPOSITION = n > 1 ? last : -999;
        Scan.NOOFDATAPOINTS = n;
        if (n >= 2) Scan.STEP = CheckedSingle((static_cast<long double>(last) - Scan.STARTPOSITION) / (n - 1));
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

#include "formats/XyScanFiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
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

// A count written as a real ("1234.567") is rounded, halves to even; the largest counts a
// scan holds bound it.
bool ParseCount(std::string_view text, std::int32_t& count) {
    double value = 0;
    if (!TryStrToFloatPoint(text, value) || !std::isfinite(value)) return false;
    if (std::fabs(value) > 2147483647.0) return false;
    count = RoundToInt32(value);
    return true;
}


// Whether one of the 8-character fields of the line holds a count.
bool HasFieldCount(std::string_view line) {
    for (std::size_t at = 0; at < line.size(); at += kXyFieldWidth) {
        std::string_view field = line.substr(at, kXyFieldWidth);
        if (field.size() == kXyFieldWidth) field.remove_suffix(1);
        std::int32_t count = 0;
        if (TryStrToInt(TrimView(field), count)) return true;
    }
    return false;
}

// Whether every 8-character field of the line holds a count (the last one may be short; blank
// fields may end the line).
bool FieldsHoldCounts(std::string_view line) {
    for (std::size_t at = 0; at < line.size(); at += kXyFieldWidth) {
        std::string_view field = line.substr(at, kXyFieldWidth);
        if (field.size() == kXyFieldWidth) field.remove_suffix(1);
        const std::string_view text = TrimView(field);
        std::int32_t count = 0;
        if (!text.empty() && !TryStrToInt(text, count)) return false;
    }
    return true;
}

// Whether an item of the line that reads as a count runs on from one 8-character field into the
// next ("5516.11111111": digits glued on after a field's "."). A number beyond the counts a scan
// holds is refused as no count where it stands.
bool CountCrossesAField(std::string_view line, const std::vector<std::string_view>& items) {
    for (std::string_view item : items) {
        const auto first = static_cast<std::size_t>(item.data() - line.data());
        std::int32_t count = 0;
        if (first / kXyFieldWidth != (first + item.size() - 1) / kXyFieldWidth && ParseCount(item, count)) return true;
    }
    return false;
}

// A line of counts: its whitespace-separated numbers when every item is one (so real counts
// in fields wider than 8 characters are read whole), else 8-character fields, where counts
// that fill their field touch their neighbours. A line whose fields all hold counts is read by
// its fields wherever an item runs on into the next field: digits glued on after a field's "."
// are fields of their own, not decimals of the count before them. Blank fields end a short
// line. A field that is no number, or a blank one before a count, would move every later
// count: the file is refused, naming the line (at LineStart in F). Returns the number of counts
// of the line.
std::size_t ReadLineCounts(std::istream& F, std::streampos LineStart, std::string_view line,
                           TDynamicIntegerarray& counts) {
    const std::vector<std::string_view> items = LineItems(line);
    const std::size_t before = counts.size();
    // A line that begins with a blank field is read by its fields, where that field shows a
    // count lost.
    const std::size_t firstText = line.find_first_not_of(' ');
    const bool byFields = CountCrossesAField(line, items) && FieldsHoldCounts(line);
    bool allNumbers = !items.empty() && (firstText == std::string_view::npos || firstText < kXyFieldWidth);
    for (std::string_view item : std::span(items).first(byFields ? 0 : items.size())) {
        std::int32_t count = 0;
        if (!ParseCount(item, count)) {
            // A number beyond the counts a scan holds is one count, not a run of fields.
            if (double value = 0; TryStrToFloatPoint(item, value) && !IsHeldCount(value))
                RefuseDamagedCountLine(F, LineStart, CountLineFault::NotACount);
            allNumbers = false;
            break;
        }
        counts.push_back(count);
    }
    if ((allNumbers && !byFields) || items.empty()) return counts.size() - before;
    counts.resize(before);
    bool blank = false;
    for (std::size_t at = 0; at < line.size(); at += kXyFieldWidth) {
        std::string_view field = line.substr(at, kXyFieldWidth);
        if (field.size() == kXyFieldWidth) field.remove_suffix(1);
        const std::string_view text = TrimView(field);
        std::int32_t count = 0;
        if (text.empty()) {
            blank = true;
        } else if (!TryStrToInt(text, count)) {
            // A value among counts in their fields is no count; a line without one is text.
            RefuseDamagedCountLine(F, LineStart, HasFieldCount(line) ? CountLineFault::NotACount : CountLineFault::FromText);
        } else if (blank) {
            RefuseDamagedCountLine(F, LineStart, CountLineFault::TooFew);
        } else {
            counts.push_back(count);
        }
    }
    return counts.size() - before;
}

// The number of counts a header range gives (trunc((last - first) / step) + 1), at most the
// counts a scan holds; none (-1) for a range that gives no number, 0 for one that runs backwards.
std::int64_t ExpectedCounts(double start, double step, double end) {
    const double intervals = (end - start) / step;
    if (!std::isfinite(intervals)) return -1;
    const double expected = std::min(std::trunc(intervals + kIntervalTolerance) + 1, static_cast<double>(kMaxScanPoints));
    return expected > 0 ? static_cast<std::int64_t>(expected) : 0;
}

// A writer of 8-character fields fills every line to its width but the last (other writers may
// wrap at any width): the width most lines before the last hold, or, with a single line before
// the last, that line's or the last line's where that one is wider. Where two widths are as
// common, the width of the format's own writer settles it (ten fields to a line), else the
// wider. A line, not the last, with fewer fields than that lost a count, and every count after
// it moved one step early; a line with more holds counts too many. The first such line refuses
// the file, named with what is wrong with it.
constexpr std::size_t kWriterFieldsPerLine = 10;

std::size_t FieldLineWidth(const std::vector<CountBlockLine>& lines) {
    std::map<std::size_t, std::size_t> linesOfWidth;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) ++linesOfWidth[lines[i].Items];
    std::size_t most = 0;
    for (const auto& entry : linesOfWidth) most = std::max(most, entry.second);
    std::vector<std::size_t> widths;  // the most common ones, narrowest first
    for (const auto& [items, count] : linesOfWidth)
        if (count == most) widths.push_back(items);
    if (lines.size() == 2 && lines.back().Items > widths.front()) widths.push_back(lines.back().Items);
    if (widths.size() > 1 && std::find(widths.begin(), widths.end(), kWriterFieldsPerLine) != widths.end())
        return kWriterFieldsPerLine;
    return widths.back();
}

void RefuseNarrowFieldLine(std::istream& F, std::vector<CountBlockLine> lines) {
    // Counts after the header's numbers on its own line are left out: the header takes its room.
    if (!lines.empty() && !lines.front().OwnLine) lines.erase(lines.begin());
    if (lines.size() < 2) return;
    const std::size_t width = FieldLineWidth(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].Items > width) RefuseDamagedCountLine(F, lines[i].Start, CountLineFault::TooMany);
        if (lines[i].Items < width && i + 1 < lines.size())
            RefuseDamagedCountLine(F, lines[i].Start, CountLineFault::TooFew);
    }
}

// Lines of 8-character fields, of any number of fields each: every count the file holds is
// read; a line that lost a count refuses the file (RefuseNarrowFieldLine).
void ReadFieldCounts(std::istream& F, TDynamicIntegerarray& counts) {
    std::vector<CountBlockLine> lines;
    bool headerLine = true;  // the first line read is the rest of the header's
    while (!DocAtEnd(F)) {
        const std::streampos lineStart = F.tellg();
        const std::string line = ReadDocLine(F);
        if (const std::size_t n = ReadLineCounts(F, lineStart, TrimRight(line), counts); n > 0)
            lines.push_back({lineStart, n, !headerLine});
        headerLine = false;
        if (static_cast<std::int64_t>(counts.size()) > kMaxScanPoints)
            throw ParseError("X-Y file: more counts than a scan holds");
    }
    RefuseNarrowFieldLine(F, lines);
}

// AtLineStart: the counts start on a line of their own (else after the header's last number).
// F: a stream over Text, at the first byte after the header; the counts are parsed from Text
// itself, and F serves the refusals, which name a line by its position.
void ReadFreeFormatCounts(std::istream& F, std::string_view Text, double start, double step, double end,
                          bool atLineStart, TDynamicIntegerarray& counts) {
    const std::int64_t expected = ExpectedCounts(start, step, end);
    if (expected < 0) throw ParseError("X-Y file: no point count for the range");
    const std::streampos from = F.tellg();
    std::size_t at = from == std::streampos(-1) ? Text.size() : static_cast<std::size_t>(std::streamoff(from));
    const auto separator = [&Text](std::size_t i) { return static_cast<unsigned char>(Text[i]) <= ' '; };
    // Nothing is sized by the header: a file that ends early ends the scan with its last count.
    // Blanks and line ends (every byte up to the blank) separate the counts anywhere; a block
    // that falls short of the header may name the line that lost counts
    // (RefuseLineThatLostCounts). A refusal of an item names its line by where the line's first
    // item starts.
    std::vector<CountBlockLine> lines;
    while (static_cast<std::int64_t>(counts.size()) < expected) {
        bool newLine = false;
        for (; at < Text.size() && separator(at); ++at)
            if (Text[at] == '\n') newLine = true;
        if (at == Text.size()) break;
        if (newLine || lines.empty()) lines.push_back({std::streampos(std::streamoff(at)), 0, newLine || atLineStart});
        const std::size_t itemStart = at;
        while (at < Text.size() && !separator(at)) ++at;
        const std::streampos line = lines.back().Start;
        double value = 0;
        if (!TryStrToFloatPoint(Text.substr(itemStart, at - itemStart), value)) RefuseDamagedCountLine(F, line);
        counts.push_back(HeldCountOrRefuse(F, line, value));
        ++lines.back().Items;
    }
    RefuseLineThatLostCounts(F, lines, static_cast<std::int64_t>(counts.size()), expected);
}

// ---- Listings of position and count pairs --------------------------------------------------

// A plain x-y export (a position and a count on each line) saved under one of these extensions
// is read as pairs, but only where the file cannot be one of the format's own:
// - a format whose header gives a range (.UDS, .DAT, .LHP, .RFL) would take its header from the
//   first pairs, the first count as the step: rising pairs up to the header's last number whose
//   range gives fewer than two counts are no header (a later line that is no pair is then a
//   damaged listing);
// - a .PRO header (first position and step) is itself a line of two numbers, and its count
//   lines may hold two counts each: only pairs on every line whose positions advance by one step
//   per line over the whole file show a listing.
constexpr int kPairLinesToTell = 3;

struct PairLine {
    double Position = 0;
    double Half = 0;  // half a unit of the position's last decimal, as written
    double Count = 0;
};

bool ParsePairLine(std::string_view line, PairLine& pair) {
    const std::vector<std::string_view> items = LineItems(line);
    return items.size() == 2 && TryStrToPosition(items[0], pair.Position, pair.Half) &&
           TryStrToFloatPoint(items[1], pair.Count) && std::isfinite(pair.Position) && std::isfinite(pair.Count);
}

// Whether every step between neighbouring pairs is the mean step (the shared grid check), the
// positions rounded to the finest decimal they are written with (a writer that drops trailing
// zeros writes "10" for 10.0).
bool PairsOfOneStep(const std::vector<PairLine>& pairs) {
    const double step = (pairs.back().Position - pairs.front().Position) / static_cast<double>(pairs.size() - 1);
    double half = 0.5;
    for (const PairLine& pair : pairs) half = std::min(half, pair.Half);
    for (std::size_t i = 1; i < pairs.size(); ++i)
        if (!SameStep(pairs[i].Position - pairs[i - 1].Position, step, 2 * half)) return false;
    return true;
}

std::vector<std::string_view> NonEmptyLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (!Trim(line).empty()) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The header the format would read from the pairs' numbers (after the lines it skips) gives a
// range of fewer than two counts.
bool HeaderOfPairsHasNoRange(const XyFormat& format, const std::vector<PairLine>& pairs) {
    std::vector<double> numbers;
    for (std::size_t i = static_cast<std::size_t>(format.SkippedLines); i < pairs.size(); ++i) {
        numbers.push_back(pairs[i].Position);
        numbers.push_back(pairs[i].Count);
    }
    return numbers.size() >= 3 && ExpectedCounts(numbers[0], numbers[1], numbers[2]) < 2;
}

bool IsPairListing(const XyFormat& format, const std::vector<std::string_view>& lines) {
    const bool ranged = format.HeaderNumbers >= 3;
    // A ranged header is told by the lines up to its end (the skipped ones and two more).
    const std::size_t toTell =
        ranged ? static_cast<std::size_t>(std::max(kPairLinesToTell, format.SkippedLines + 2)) : lines.size();
    if (lines.size() < std::max<std::size_t>(toTell, kPairLinesToTell)) return false;
    std::vector<PairLine> pairs;
    for (std::size_t i = 0; i < toTell; ++i) {
        PairLine pair;
        if (!ParsePairLine(lines[i], pair) || !(pairs.empty() || pair.Position > pairs.back().Position)) return false;
        pairs.push_back(pair);
    }
    return ranged ? HeaderOfPairsHasNoRange(format, pairs) : PairsOfOneStep(pairs);
}

// Every line a pair with a rising position; the step is the mean step, with the warning of the
// .ASC files when the steps differ.
// Text: the whole file, of which the lines are views.
void ReadPairs(std::string_view text, const std::vector<std::string_view>& lines, TMeasurementParameter& Scan) {
    if (static_cast<std::int64_t>(lines.size()) > kMaxScanPoints) throw ParseError("X-Y file: more counts than a scan holds");
    Scan.IOBS.clear();
    Scan.IOBS.reserve(lines.size());
    std::vector<PairLine> pairs;
    pairs.reserve(lines.size());
    for (std::string_view line : lines) {
        PairLine pair;
        if (!ParsePairLine(line, pair)) throw ParseError("X-Y file: a line is not a position and a count");
        if (!pairs.empty() && !(pair.Position > pairs.back().Position))
            throw ParseError("X-Y file: positions do not rise");
        if (!IsHeldCount(pair.Count)) {
            ByteInputStream T(text);
            RefuseDamagedCountLine(T, static_cast<std::streamoff>(line.data() - text.data()), CountLineFault::NotACount);
        }
        Scan.IOBS.push_back(RoundToInt32(pair.Count));
        pairs.push_back(pair);
    }
    const std::size_t n = pairs.size();
    const double first = pairs.front().Position, last = pairs.back().Position;
    Scan.NOOFDATAPOINTS = static_cast<std::int32_t>(n);
    Scan.STARTPOSITION = ToSingle(first);
    Scan.ENDPOSITION = ToSingle(last);
    Scan.STEP = ToSingle((last - first) / static_cast<double>(n - 1));
    Scan.SCANTIME = kDefaultScanTime;
    if (!PairsOfOneStep(pairs)) ShowWarning(ResText(Res::DifferentStepSizes));
}

// Content: the file's bytes, read by the opener; null: the file named by SCANNAME.
void ReadXyFile(const std::string& Extension, TMeasurementParameter& Scan, std::int32_t& Status,
                const FileBytes* Content) {
    const std::string fileName = Scan.SCANNAME;
    const XyFormat* format = FindFormat(Extension);
    if (format == nullptr) {
        ReportReadError(fileName, kStatusReadFailed, Status);
        return;
    }
    ReadTextFile(Scan, format->RawDataOrigin, 0, Status, [&](std::istream& F) {
        // The whole text at once, as the reader's stream gives it (every line end LF or CR LF).
        std::string read;
        std::streambuf* source = F.rdbuf();
        char block[16384];
        for (std::streamsize n = 0; source != nullptr && (n = source->sgetn(block, sizeof block)) > 0;)
            read.append(block, static_cast<std::size_t>(n));
        const std::string_view text = read;
        if (const std::vector<std::string_view> lines = NonEmptyLines(text); IsPairListing(*format, lines)) {
            ReadPairs(text, lines, Scan);
            return;
        }
        ByteInputStream T(text);
        for (int i = 0; i < format->SkippedLines; ++i) SkipDocLine(T);
        double header[4] = {0, 0, 0, 0};
        for (int i = 0; i < format->HeaderNumbers; ++i) header[i] = static_cast<double>(ReadDocReal(T));
        if (format->SkipRestOfHeader) SkipDocLine(T);
        const double start = header[0], step = header[1], end = header[2];
        Scan.STARTPOSITION = ToSingle(start);
        Scan.STEP = ToSingle(step);
        if (format->HeaderNumbers >= 3) Scan.ENDPOSITION = ToSingle(end);
        Scan.SCANTIME = format->HeaderNumbers >= 4 ? ToSingle(header[3]) : kDefaultScanTime;
        if (Scan.STEP == 0) throw ParseError("X-Y file: zero step");

        Scan.IOBS.clear();
        if (format->FreeFormat)
            ReadFreeFormatCounts(T, text, start, step, end, format->SkipRestOfHeader, Scan.IOBS);
        else
            ReadFieldCounts(T, Scan.IOBS);

        const auto n = static_cast<std::int32_t>(Scan.IOBS.size());
        Scan.NOOFDATAPOINTS = n;
        if (n < 2) {
            ReportTooFewPoints(Status);
            return;
        }
        // The scan ends at its last count; a header whose range holds exactly the counts read
        // keeps its end as written. (Counts beyond the header's range are the file's: the
        // fields are read to the end of the file.)
        const long double last = (n - 1) * static_cast<long double>(Scan.STEP) + Scan.STARTPOSITION;
        if (format->HeaderNumbers < 3 || HeaderPointCount(Scan.STARTPOSITION, Scan.ENDPOSITION, Scan.STEP) != n)
            Scan.ENDPOSITION = CheckedSingle(last);
    }, Content);
}

}  // namespace

void ImportXYFile(const std::string& Extension, TMeasurementParameter& Scan, std::int32_t& Status) {
    ReadXyFile(Extension, Scan, Status, nullptr);
}

void ExportRietveldInput(const std::string& FileName, const std::string& Extension, TMeasurementParameter Scan,
                         std::int32_t& Status) {
    Status = kStatusOK;
    const std::string kind = UpperCase(Extension.substr(0, 4));
    const bool rfl = kind == ".RFL";
    const bool pro = kind == ".PRO";
    if (!CountsFitField(Scan.IOBS, kLowestCount, kHighestCount, Status)) return;

    // The range takes the decimals it needs (a detector's step of 0.0155922), a blank still
    // separating the numbers: the readers count the points from it.
    std::string text = FixedWidthKeepingValue(Scan.STARTPOSITIONORG, 8, 3) + FixedWidthKeepingValue(Scan.STEP, 8, 3);
    if (!pro) text += FixedWidthKeepingValue(Scan.ENDPOSITIONORG, 8, 3);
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

namespace {
// Whether a first line that begins with "1" - a Bruker listing's mark, listing kind 1 - is the
// extension's own header instead: the numbers of its range as its reader takes them (a scan
// from 10 degrees: "10.0 0.02 20.0"), a rising range of a positive step, and no "1" standing
// alone at its start as a listing's mark does. A format whose header lines come after skipped
// lines cannot tell.
bool FirstLineIsOwnHeader(const char* Extension, std::string_view Bytes) {
    const XyFormat* format = FindFormat(Extension);
    if (format == nullptr || format->SkippedLines > 0) return false;
    const std::string_view line = Bytes.substr(0, Bytes.find_first_of("\r\n"));
    const std::vector<std::string_view> items = LineItems(line);
    const auto numbers = static_cast<std::size_t>(format->HeaderNumbers);
    // A header whose rest of line is skipped holds the scan time after the range.
    const std::size_t most = format->SkipRestOfHeader ? numbers + 1 : numbers;
    if (items.size() < numbers || items.size() > most || items[0] == "1") return false;
    std::vector<double> values;
    for (const std::string_view item : items) {
        double value = 0;
        if (!TryStrToFloatPoint(item, value) || !std::isfinite(value)) return false;
        values.push_back(value);
    }
    return values[1] > 0 && (numbers < 3 || values[2] > values[0]);
}

// The listing kinds the X-Y extensions refuse (1, 4 and 6); kind 1 only where the first line is
// not the extension's own header.
bool RefusedXyListingKind(const char* Extension, std::int32_t Kind, std::string_view Bytes) {
    if (Kind == kListingKindBrukerLST) return !FirstLineIsOwnHeader(Extension, Bytes);
    return Kind == kListingKindConditions || Kind == kListingKindQuestionMark;
}

// The first line of a file (at most a few kilobytes of it); empty when it cannot be read.
std::string FirstBytesOfFile(const std::string& FileName) {
    std::ifstream file(FileName, std::ios::binary);
    std::string line;
    constexpr std::size_t kMostBytes = 4096;
    for (char c = 0; line.size() < kMostBytes && file.get(c) && c != '\n';) line.push_back(c);
    return line;
}

template <const char* Extension>
void ReadXyListing(StagingDocument& Doc, const ReaderDefaults& /*Defaults*/, std::int32_t& Status) {
    std::int32_t kind = kListingKindUnknown;
    if (!ListingKindOfFile(Doc.Scans[0].SCANNAME, kind, Status)) return;
    if (RefusedXyListingKind(Extension, kind,
                             kind == kListingKindBrukerLST ? FirstBytesOfFile(Doc.Scans[0].SCANNAME) : std::string()))
        RefuseListingKind(ResText(Res::FileFormatNotSupported), Status);
    else
        ImportXYFile(Extension, Doc.Scans[0], Status);
}
template <const char* Extension>
void ParseXyListing(StagingDocument& Doc, const ReaderDefaults& /*Defaults*/, const FileBytes& Content,
                    std::int32_t& Status) {
    const std::int32_t kind = ListingKindOfBytes(Content.Bytes);
    if (RefusedXyListingKind(Extension, kind, Content.Bytes.substr(0, 4096)))
        RefuseListingKind(ResText(Res::FileFormatNotSupported), Status);
    else
        ReadXyFile(Extension, Doc.Scans[0], Status, &Content);
}
constexpr char kPro[] = ".PRO";
constexpr char kDat[] = ".DAT";
constexpr char kUds[] = ".UDS";
constexpr char kLhp[] = ".LHP";
constexpr char kRfl[] = ".RFL";

// The save-as writers of the Rietveld inputs, told their extension.
template <const char* Extension>
void WriteRietveldInput(const std::string& FileName, WriteSource& Source, std::size_t Index, std::int32_t& Status) {
    ExportRietveldInput(FileName, Extension, Source.Scans[Index], Status);
}
}  // namespace

const FormatDescriptor kProFormat{"PRO", "STOE CSD-PROFAN ASCII scan", {".PRO"}, ContentKind::Scans, nullptr,
                                  ReadXyListing<kPro>,
    {{WriterEntry{"STOE CSD ASCII scan (*.PRO)", ".PRO", WriteKind::Scan,
                  kWriterTextScan | kWriterFurtherScans, WriteRietveldInput<kPro>}}},
                                  ParseXyListing<kPro>};
const FormatDescriptor kDatFormat{"DAT", "STOE ASCII scan", {".DAT"}, ContentKind::Scans, nullptr, ReadXyListing<kDat>,
                                  {}, ParseXyListing<kDat>};
const FormatDescriptor kUdsFormat{"UDS", "QUELLMARK UDS2 ASCII scan", {".UDS"}, ContentKind::Scans, nullptr,
                                  ReadXyListing<kUds>, {}, ParseXyListing<kUds>};
const FormatDescriptor kLhpFormat{"LHP", "LH-Rietveld ASCII scan", {".LHP"}, ContentKind::Scans, nullptr,
                                  ReadXyListing<kLhp>,
    {{WriterEntry{"LH-Rietveld ASCII scan (*.LHP)", ".LHP", WriteKind::Scan,
                  kWriterTextScan | kWriterFurtherScans, WriteRietveldInput<kLhp>}}},
                                  ParseXyListing<kLhp>};
const FormatDescriptor kRflFormat{"RFL", "DBW-Rietveld ASCII scan", {".RFL"}, ContentKind::Scans, nullptr,
                                  ReadXyListing<kRfl>,
    {{WriterEntry{"DBW-Rietveld ASCII scan (*.RFL)", ".RFL", WriteKind::Scan,
                  kWriterTextScan | kWriterFurtherScans, WriteRietveldInput<kRfl>}}},
                                  ParseXyListing<kRfl>};

}  // namespace qv

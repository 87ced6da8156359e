#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/Errors.h"
#include "formats/ListingKind.h"
#include "formats/FormatTable.h"
#include "formats/BrukerAsciiFile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <fstream>
#include <istream>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Anodes.h"
#include "core/FloatChecks.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "formats/CountPositions.h"
#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"
#include "formats/TextScanCommon.h"

namespace qv {

namespace {

// ---- .LST ----------------------------------------------------------------------------------

constexpr int kLstHeaderLines = 3;
constexpr std::size_t kLstGroupsPerLine = 4;
constexpr std::size_t kLstGroupWidth = 19;  // position 8, unread 2, count 6, unread 3
constexpr std::size_t kLstPositionWidth = 8;
constexpr std::size_t kLstCountOffset = 10;
constexpr std::size_t kLstCountWidth = 6;

// A position of the first data line; an empty field leaves the value as it was. A field that
// is not a number raises the conversion error.
void ReadLstPosition(const std::string& field, double& value) {
    if (!field.empty()) value = static_cast<double>(StrToFloatPoint(field));
}

// Whether a line that holds no group where a data line's first group stands is text (a heading
// such as "Range 2", a note) rather than a data line whose first position was damaged: its first
// item does not start like a number, and no group stands where a data line's further groups do.
bool IsLstTextLine(std::string_view line) {
    if (StartsWithCount(line)) return false;
    for (std::size_t group = 1; group < kLstGroupsPerLine; ++group) {
        const std::size_t column = 1 + group * kLstGroupWidth;
        double position = 0;
        std::int32_t count = 0;
        if (TryStrToFloatPoint(DocValueView(line, column, kLstPositionWidth), position) &&
            TryStrToInt(DocValueView(line, column + kLstCountOffset, kLstCountWidth), count))
            return false;
    }
    return true;
}

// Whether the count of the group at Column (1-based) runs on past its six columns: a digit
// right after a digit in its last column. The columns after the field are not read, so the
// count read would lose its last digits.
bool CountRunsPastField(std::string_view line, std::size_t column) {
    const std::size_t last = column - 1 + kLstCountOffset + kLstCountWidth - 1;
    const auto digit = [&](std::size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
    return digit(last) && digit(last + 1);
}

// The warning that the data end with their first block: line Number (text Line) ended it.
void WarnLstFirstBlockEnds(std::int64_t Number, std::string_view Line) {
    const std::string text = QuotedLine(Line);
    std::string said = ResText(Res::CountLine) + " " + std::to_string(Number) + " " + ResText(Res::LstLineEndsFirstBlock);
    ShowWarning(text.empty() ? said + "." : said + ": " + text);
}

// Fills start, step and counts. A position of the first data line that is not a number raises
// the conversion error. Every group carries its own position, so a line may hold fewer groups
// than four and the data read on: a group is placed by its position, and a position that is not
// the one after the group before it (a group lost, or one too many) refuses the file, naming
// the line whose position does not follow (PositionedCountLines). So does a position or count
// that is not a number, or a count without its position. Empty lines and lines of text pass
// while the groups after them continue the positions (a warning names the first line of text
// passed so); where they do not, a second block begins: the data end with the first block, and
// a warning names the line that ended it. Text after the data ends them without a word.
void ReadLstPoints(std::istream& F, TMeasurementParameter& scan) {
    scan.NOOFDATAPOINTS = 0;
    scan.IOBS.clear();
    for (int i = 0; i < kLstHeaderLines; ++i) SkipDocLine(F);

    bool firstDataLine = true;
    // A first data line of one group gives no step: the file is refused naming it once a second
    // count shows the data go on (a file of one count has no data points to refuse for).
    bool oneGroupFirst = false;
    std::streampos firstLineStart{};
    PositionedCountLines groups(0);
    DocLineReader lines(F);
    std::string line;
    std::int64_t number = kLstHeaderLines;  // of the line just read, counted from 1
    // The first empty or text line since the last group: where a second block would begin.
    std::int64_t breakNumber = 0;
    std::string breakText;
    std::int64_t textNumber = 0;  // the first line of text since the last group
    std::string textLine;
    std::string skipped;  // the warning that names the first line of text passed inside the block
    // A line of text where a group would begin: it may end the block, or be passed inside it.
    const auto noteTextLine = [&] {
        if (breakNumber == 0) {
            breakNumber = number;
            breakText = line;
        }
        if (textNumber == 0) {
            textNumber = number;
            textLine = line;
        }
    };
    while (!DocAtEnd(F)) {
        const std::streampos lineStart = F.tellg();
        lines.Read(line);
        ++number;
        if (firstDataLine) {
            firstDataLine = false;
            firstLineStart = lineStart;
            oneGroupFirst = !DocValueView(line, 1, kLstPositionWidth).empty() &&
                            DocValueView(line, 1 + kLstGroupWidth, kLstPositionWidth).empty();
            double first = 0, second = 0;
            ReadLstPosition(DocValue(line, 1, kLstPositionWidth), first);
            ReadLstPosition(DocValue(line, 1 + kLstGroupWidth, kLstPositionWidth), second);
            scan.STARTPOSITION = CheckedSingle(first);
            scan.ENDPOSITION = CheckedSingle(second);
            scan.STEP = CheckedSingle(static_cast<long double>(second) - first);
            // A first line of one group gives no step: then the positions are not compared.
            groups = PositionedCountLines(second > first ? second - first : std::numeric_limits<double>::quiet_NaN());
        }
        for (std::size_t group = 0; group < kLstGroupsPerLine; ++group) {
            const std::size_t column = 1 + group * kLstGroupWidth;
            const std::string_view positionText = DocValueView(line, column, kLstPositionWidth);
            const std::string_view countText = DocValueView(line, column + kLstCountOffset, kLstCountWidth);
            if (positionText.empty()) {
                if (countText.empty()) {
                    // An empty line, or no group here; the next position tells a lost one.
                    if (group == 0 && breakNumber == 0 && TrimView(line).empty()) {
                        breakNumber = number;
                        breakText.clear();
                    }
                    continue;
                }
                if (group == 0 && IsLstTextLine(line)) {
                    noteTextLine();
                    break;
                }
                RefuseDamagedCountLine(F, lineStart, CountLineFault::NoPosition);
            }
            double position = 0, half = 0;
            std::int32_t count = 0;
            if (!TryStrToPosition(positionText, position, half)) {
                if (group == 0 && IsLstTextLine(line)) {
                    noteTextLine();
                    break;
                }
                RefuseDamagedCountLine(F, lineStart);
            }
            if (!TryStrToInt(countText, count) || CountRunsPastField(line, column)) RefuseDamagedCountLine(F, lineStart);
            if (breakNumber != 0) {
                // After an empty or text line: a group that does not continue the positions
                // begins another block, which is not read.
                if (!groups.Continues(position, half)) {
                    if (!skipped.empty()) ShowWarning(skipped);
                    WarnLstFirstBlockEnds(breakNumber, breakText);
                    return;
                }
                if (skipped.empty() && textNumber != 0)
                    skipped = CountLineText(textNumber, CountLineFault::NoCounts, textLine);
                breakNumber = 0;
                textNumber = 0;
            }
            if (oneGroupFirst && !scan.IOBS.empty())
                RefuseDamagedCountLine(F, firstLineStart, CountLineFault::NoStep);
            groups.Next(F, lineStart, position, half, 1);
            scan.IOBS.push_back(count);
            ++scan.NOOFDATAPOINTS;
        }
    }
    if (!skipped.empty()) ShowWarning(skipped);
}

// ---- .UXD ----------------------------------------------------------------------------------

enum class UxdData { None, Counts, PositionCountPairs };

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the line holds the key as a whole word, so that "_SAMPLE" is not found in
// "_FIXED_SAMPLESLIT" nor "_START" in "_STARTED".
bool HasKey(std::string_view line, std::string_view key) {
    for (std::size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
        const std::size_t end = at + key.size();
        if ((at == 0 || !IsWordChar(line[at - 1])) && (end == line.size() || !IsWordChar(line[end]))) return true;
    }
    return false;
}

// The number of a header value: the part before any "(" (an uncertainty), keeping only its
// digits, "-" and ".". The bracket is looked for first, so "_STEPCOUNT=100(1)" gives 100.
std::string NumericBeforeBracket(std::string_view text) { return KeepNumericChars(text.substr(0, text.find('('))); }
float FloatValue(std::string_view text, float fallback) {
    return StrToFloatBeforeBracket(NumericBeforeBracket(text), fallback);
}
std::int32_t IntValue(std::string_view text, std::int32_t fallback) {
    return StrToIntBeforeBracket(NumericBeforeBracket(text), fallback);
}

struct UxdHeader {
    std::int32_t Voltage = -1;
    std::int32_t Current = -1;
    std::int32_t PointLimit = 0;  // 0 or less: no limit
    UxdData Data = UxdData::None;
};

// Applies the keys of one header line in a fixed order (a line may carry several).
void ApplyUxdHeaderLine(std::string_view line, const TInstrumentDefaults& defaults, TMeasurementParameter& scan,
                        TOptional& options, UxdHeader& header) {
    // The wavelength keys end in a digit, so their value is read from column 5 on.
    const std::string_view fromColumn5 = line.size() > 4 ? line.substr(4) : std::string_view();
    if (HasKey(line, "_DATEMEASURED")) scan.DATETIME = TextBetweenDelimiters('\'', line);
    if (HasKey(line, "_WL1")) options.RADIATION = FloatValue(fromColumn5, defaults.KAlpha1Wavelength);
    if (HasKey(line, "_WL2")) options.KALPHA2 = FloatValue(fromColumn5, defaults.KAlpha2Wavelength);
    if (HasKey(line, "_WL3")) options.KBETA = FloatValue(fromColumn5, defaults.KBetaWavelength);
    if (HasKey(line, "_WLRATIO")) options.KA2KA1RATIO = FloatValue(line, defaults.KAlpha2KAlpha1Ratio);
    if (HasKey(line, "_SAMPLE")) scan.SAMPLEIDENT = TextBetweenDelimiters('\'', line);
    if (HasKey(line, "_STEPSIZE")) scan.STEP = FloatValue(line, -1);
    if (HasKey(line, "_STEPTIME")) scan.SCANSTEPTIME = FloatValue(line, 0);
    if (HasKey(line, "_START")) scan.STARTPOSITION = FloatValue(line, -1);
    // A step count that is missing or not a number sets no limit.
    if (HasKey(line, "_STEPCOUNT")) header.PointLimit = IntValue(line, 0);
    if (HasKey(line, "_KV")) header.Voltage = IntValue(line, -1);
    if (HasKey(line, "_MA")) header.Current = IntValue(line, -1);
    if (HasKey(line, "_COUNTS"))
        header.Data = UxdData::Counts;
    else if (HasKey(line, "_2THETACPS") || HasKey(line, "_2THETACOUNTS"))
        header.Data = UxdData::PositionCountPairs;
}

// The next item as ReadDocReal reads it, truncated to an integer count. An item of one to nine
// digits (without a leading zero) is the integer it spells, which is what the real number and
// its truncation give; any other item goes through the real number.
std::int32_t ReadCountItem(std::istream& F) {
    using Traits = std::istream::traits_type;
    std::streambuf* buffer = F.rdbuf();
    if (buffer == nullptr) return TruncToInt32(static_cast<double>(ReadDocReal(F)));
    const auto separator = [](int c) { return c != Traits::eof() && static_cast<unsigned char>(c) <= ' '; };
    int c = buffer->sgetc();
    while (separator(c)) c = buffer->snextc();
    std::string item;
    for (; c != Traits::eof() && !separator(c); c = buffer->snextc()) item.push_back(Traits::to_char_type(c));
    if (item.empty()) return 0;
    if (item.size() <= 9 && (item.size() == 1 || item.front() != '0') &&
        std::all_of(item.begin(), item.end(), [](char d) { return d >= '0' && d <= '9'; })) {
        std::int32_t value = 0;
        for (const char d : item) value = value * 10 + (d - '0');
        return value;
    }
    // A number beyond the counts a scan holds would be clamped to another count: it is no count.
    const double value = std::trunc(static_cast<double>(StrToFloatPoint(item)));
    if (!IsHeldCount(value)) throw ConvertError("count out of range: " + QuotedLine(item));
    return TruncToInt32(value);
}

// The next item of the counts into Item (empty at the end of the file): what lies between
// separators, read through the stream's buffer.
void ReadUxdItem(std::istream& F, std::string& Item) {
    using Traits = std::istream::traits_type;
    Item.clear();
    std::streambuf* buffer = F.rdbuf();
    if (buffer == nullptr) return;
    const auto separator = [](int c) { return c != Traits::eof() && static_cast<unsigned char>(c) <= ' '; };
    int c = buffer->sgetc();
    while (separator(c)) c = buffer->snextc();
    for (; c != Traits::eof() && !separator(c); c = buffer->snextc()) Item.push_back(Traits::to_char_type(c));
}

// Reads the counts after the header, up to the limit, free format across lines. An item that
// is not a number refuses the file, naming its line; a position without its count at the end
// of the file is dropped. Announced: the header's step count, negative when it gives none; a
// block that falls short of it keeps the counts it holds, unless its lines show which one lost
// counts (FreeCountLines, which counts items: a pair is two).
void ReadUxdCounts(std::istream& F, UxdData layout, std::int64_t limit, std::int64_t announced,
                   TMeasurementParameter& scan) {
    FreeCountLines lines(F);
    const std::int64_t itemsPerCount = layout == UxdData::PositionCountPairs ? 2 : 1;
    std::int64_t items = 0;
    // Each pair's position places its count: one that is not the position after the pair
    // before (points lost, or one too many) would put every later count off its position.
    PositionedCountLines pairs(scan.STEP);
    std::string positionText;
    while (scan.NOOFDATAPOINTS < limit) {
        if (layout == UxdData::PositionCountPairs) {
            if (!lines.Next()) break;
            // Refusals name the line by where its first item starts, which the block keeps.
            const std::streampos at = lines.LineStart();
            // The position as ReadDocReal reads it, with half a unit of the last decimal it is
            // written with.
            double half = 0;
            const double position = CountItemOrRefuse(F, at, [&positionText, &half](std::istream& S) {
                ReadUxdItem(S, positionText);
                double value = 0;
                if (!TryStrToPosition(positionText, value, half))
                    throw ConvertError("not a position: " + QuotedLine(positionText));
                return value;
            });
            if (at != std::streampos(-1)) pairs.Next(F, at, position, half, 1);
            lines.Counted();
            ++items;
        }
        if (!lines.Next()) break;
        scan.IOBS.push_back(CountItemOrRefuse(F, lines.LineStart(), ReadCountItem));
        lines.Counted();
        ++items;
        ++scan.NOOFDATAPOINTS;
    }
    lines.End(items, announced < 0 ? -1 : announced * itemsPerCount);
}

// Reads the header and the counts. A count that is not a number raises the conversion error.
void ReadUxd(std::istream& F, const TInstrumentDefaults& defaults, TMeasurementParameter& scan, TOptional& options) {
    scan.NOOFDATAPOINTS = 0;
    scan.IOBS.clear();
    scan.SAMPLEIDENT.clear();
    scan.OPERATOR.clear();
    scan.DATETIME.clear();
    scan.GENERATORSET.clear();
    scan.DIFFRTYPE.clear();
    scan.SCANTYPE.clear();
    scan.TITEL.clear();
    scan.RECSLIT = 0;
    scan.DIFFRNUMBER = -1;

    UxdHeader header;
    while (header.Data == UxdData::None && !DocAtEnd(F)) ApplyUxdHeaderLine(ReadDocLine(F), defaults, scan, options, header);

    const std::uint8_t anode = WavelengthToAnodeMaterial(options.RADIATION);
    scan.ANODEMATERIAL = anode;
    options.RADIATIONTYPE = anode;
    if (header.Voltage > 0 && header.Current > 0)
        scan.GENERATORSET = IntToStr(header.Voltage) + " kV, " + IntToStr(header.Current) + " mA";

    if (header.Data != UxdData::None && scan.STARTPOSITION > 0 && scan.STEP > 0) {
        const std::int64_t limit =
            header.PointLimit > 0 ? header.PointLimit : std::numeric_limits<std::int32_t>::max();
        // Room for the announced counts, but never more than the rest of the file can hold
        // (each count takes a digit and a separator).
        if (header.PointLimit > 0) {
            const std::streampos here = F.tellg();
            F.seekg(0, std::ios::end);
            const std::streamoff rest = F.tellg() - here;
            F.seekg(here);
            if (rest > 0) scan.IOBS.reserve(static_cast<std::size_t>(std::min<std::int64_t>(limit, rest / 2 + 1)));
        }
        ReadUxdCounts(F, header.Data, limit, header.PointLimit > 0 ? header.PointLimit : -1, scan);
    }

    scan.ENDPOSITION = CheckedSingle((static_cast<long double>(scan.NOOFDATAPOINTS) - 1) * scan.STEP +
                                     static_cast<long double>(scan.STARTPOSITION));
    scan.NOOFDATAPOINTSORG = scan.NOOFDATAPOINTS;
    scan.STARTPOSITIONORG = scan.STARTPOSITION;
    scan.ENDPOSITIONORG = scan.ENDPOSITION;
    scan.ADDON = 0;
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------------

static_assert(std::is_same_v<decltype(&ImportLST), ScanReaderWithoutOptions>);

void ImportLST(TMeasurementParameter& Scan, std::int32_t& Status) {
    ReadTextFile(Scan, kRawDataOrgLST, 2, Status, [&](std::istream& F) {
        ReadLstPoints(F, Scan);
        if (Scan.NOOFDATAPOINTS >= 2)
            Scan.ENDPOSITION = CheckedSingle((static_cast<long double>(Scan.NOOFDATAPOINTS) - 1) * Scan.STEP +
                                             static_cast<long double>(Scan.STARTPOSITION));
    });
}


void ImportUXD(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults, std::int32_t& Status) {
    ReadTextFile(Scan, kRawDataOrgUXD, 2, Status,
                 [&](std::istream& F) { ReadUxd(F, Defaults.Instrument, Scan, Options); });
}

namespace {
void ParseUxdFile(StagingDocument& Doc, const ReaderDefaults& Defaults, const FileBytes& Content, std::int32_t& Status) {
    TMeasurementParameter& scan = Doc.Scans[0];
    ReadTextFile(
        scan, kRawDataOrgUXD, 2, Status, [&](std::istream& F) { ReadUxd(F, Defaults.Instrument, scan, Doc.Options); },
        &Content);
}

void ReadLstListing(StagingDocument& Doc, const ReaderDefaults& /*Defaults*/, std::int32_t& Status) {
    std::int32_t kind = kListingKindUnknown;
    if (!ListingKindOfFile(Doc.Scans[0].SCANNAME, kind, Status)) return;
    if (kind == kListingKindBrukerLST) ImportLST(Doc.Scans[0], Status);
    else if (kind == kListingKindRietveld || kind == kListingKindUnknown)
        RefuseListingKind(ResText(Res::UnknownFileFormat), Status);
}
}  // namespace

const FormatDescriptor kLstFormat{"LST", "BRUKER ASCII scan", {".LST"}, ContentKind::Scans, nullptr, ReadLstListing};
const FormatDescriptor kUxdFormat{"UXD", "BRUKER ASCII scan", {".UXD"}, ContentKind::Scans, nullptr,
                                  ReadWithDefaults<ImportUXD>, {}, ParseUxdFile};

}  // namespace qv

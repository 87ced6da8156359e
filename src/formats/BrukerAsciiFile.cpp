#include "formats/BrukerAsciiFile.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/Anodes.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "formats/ScanFileConventions.h"

namespace qv {

namespace {

// Reads the whole file named by fileName. On an open failure: the status and message of
// ReportOpenFailure, false. A failure while reading: "Error, while reading file", 999, false.
bool ReadWholeTextFile(const std::string& fileName, std::string& text, std::int32_t& status) {
    std::ifstream file;
    if (!OpenTextFile(fileName, file, status)) return false;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        ReportReadError(fileName, kStatusReadFailed, status);
        return false;
    }
    text = std::move(content).str();
    return true;
}

// Hands out the lines of a text one by one, without their CR LF or LF.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : rest_(text) {}

    bool Next(std::string_view& line) {
        if (rest_.empty()) return false;
        const std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
    // What follows the lines handed out so far.
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// Hands out the blank-separated items of a text across its lines (blanks, tabs and line ends:
// every byte up to the blank separates).
class ItemCursor {
public:
    explicit ItemCursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool Next(std::string_view& item) {
        while (p_ != end_ && static_cast<unsigned char>(*p_) <= ' ') ++p_;
        if (p_ == end_) return false;
        const char* start = p_;
        while (p_ != end_ && static_cast<unsigned char>(*p_) > ' ') ++p_;
        item = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

// The characters from `from` (0-based) on, at most `width` of them; empty beyond the line.
std::string_view Field(std::string_view line, std::size_t from, std::size_t width) {
    return from < line.size() ? line.substr(from, width) : std::string_view();
}

// ---- .LST ----------------------------------------------------------------------------------

constexpr int kLstHeaderLines = 3;
constexpr std::size_t kLstGroupsPerLine = 4;
constexpr std::size_t kLstGroupWidth = 19;  // position 8, unread 2, count 6, unread 3
constexpr std::size_t kLstPositionWidth = 8;
constexpr std::size_t kLstCountOffset = 10;
constexpr std::size_t kLstCountWidth = 6;

// A position of line 4: empty leaves the value as it was; false when it is not a number.
bool LstPosition(std::string_view field, double& value) {
    const std::string text = Trim(field);
    return text.empty() || TryStrToFloatPoint(text, value);
}

// Fills start, step and counts; false when a position of line 4 or a count is not a number.
bool ParseLST(std::string_view text, TMeasurementParameter& scan) {
    scan.NOOFDATAPOINTS = 0;
    scan.IOBS.clear();
    LineCursor lines(text);
    std::string_view line;
    for (int i = 0; i < kLstHeaderLines; ++i) lines.Next(line);

    bool firstDataLine = true;
    while (lines.Next(line)) {
        if (firstDataLine) {
            firstDataLine = false;
            double first = 0, second = 0;
            if (!LstPosition(Field(line, 0, kLstPositionWidth), first) ||
                !LstPosition(Field(line, kLstGroupWidth, kLstPositionWidth), second))
                return false;
            scan.STARTPOSITION = static_cast<float>(first);
            scan.ENDPOSITION = static_cast<float>(second);
            scan.STEP = static_cast<float>(second - first);
        }
        for (std::size_t group = 0; group < kLstGroupsPerLine; ++group) {
            const std::size_t at = group * kLstGroupWidth;
            // The first group without a position ends the data, also for the lines after it.
            if (Trim(Field(line, at, kLstPositionWidth)).empty()) return true;
            std::int32_t count = 0;
            if (!TryStrToInt(Trim(Field(line, at + kLstCountOffset, kLstCountWidth)), count)) return false;
            scan.IOBS.push_back(count);
            ++scan.NOOFDATAPOINTS;
        }
    }
    return true;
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

// The number of a header value: only digits, "-" and "." kept, the part before any "(".
float FloatValue(std::string_view text, float fallback) {
    return StrToFloatBeforeBracket(KeepNumericChars(text), fallback);
}
std::int32_t IntValue(std::string_view text, std::int32_t fallback) {
    return StrToIntBeforeBracket(KeepNumericChars(text), fallback);
}

struct UxdHeader {
    std::int32_t Voltage = -1;
    std::int32_t Current = -1;
    std::int32_t PointLimit = 0;  // 0 or less: no limit
    UxdData Data = UxdData::None;
};

// Applies the keys of one header line in a fixed order (a line may carry several).
void ApplyUxdHeaderLine(std::string_view line, TMeasurementParameter& scan, TOptional& options, UxdHeader& header) {
    const TInstrumentDefaults& defaults = GetUserSettings().InstrumentDefaults;
    // The wavelength keys end in a digit, so their value is read from column 5 on.
    const std::string_view fromColumn5 = Field(line, 4, std::string_view::npos);
    if (HasKey(line, "_DATEMEASURED")) scan.DATETIME = TextBetweenDelimiters('\'', line);
    if (HasKey(line, "_WL1")) options.RADIATION = FloatValue(fromColumn5, defaults.KAlpha1Wavelength);
    if (HasKey(line, "_WL2")) options.KALPHA2 = FloatValue(fromColumn5, defaults.KAlpha2Wavelength);
    if (HasKey(line, "_WL3")) options.KBETA = FloatValue(fromColumn5, defaults.KBetaWavelength);
    if (HasKey(line, "_WLRATIO")) options.KA2KA1RATIO = FloatValue(line, defaults.KAlpha2KAlpha1Ratio);
    if (HasKey(line, "_SAMPLE")) scan.SAMPLEIDENT = TextBetweenDelimiters('\'', line);
    if (HasKey(line, "_STEPSIZE")) scan.STEP = FloatValue(line, -1);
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

// Reads the counts after the header, up to the limit; false when an item is not a number.
// A position without its count at the end of the file is dropped.
bool ReadUxdCounts(std::string_view data, UxdData layout, std::int64_t limit, TMeasurementParameter& scan) {
    ItemCursor items(data);
    const std::size_t itemsPerPoint = layout == UxdData::PositionCountPairs ? 2 : 1;
    // Every item takes at least two bytes, so this never reserves beyond the file's size.
    scan.IOBS.reserve(static_cast<std::size_t>(std::min<std::int64_t>(
        limit, static_cast<std::int64_t>(data.size() / (2 * itemsPerPoint) + 1))));
    std::string_view item;
    double value = 0;
    while (scan.NOOFDATAPOINTS < limit) {
        if (layout == UxdData::PositionCountPairs) {
            if (!items.Next(item)) break;
            if (!TryStrToFloatPoint(item, value)) return false;
        }
        if (!items.Next(item)) break;
        if (!TryStrToFloatPoint(item, value)) return false;
        scan.IOBS.push_back(TruncToInt32(value));
        ++scan.NOOFDATAPOINTS;
    }
    return true;
}

// Reads the header and the counts; false when a count is not a number.
bool ParseUXD(std::string_view text, TMeasurementParameter& scan, TOptional& options) {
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
    LineCursor lines(text);
    std::string_view line;
    while (header.Data == UxdData::None && lines.Next(line)) ApplyUxdHeaderLine(line, scan, options, header);

    const std::uint8_t anode = WavelengthToAnodeMaterial(options.RADIATION);
    scan.ANODEMATERIAL = anode;
    options.RADIATIONTYPE = anode;
    if (header.Voltage > 0 && header.Current > 0)
        scan.GENERATORSET = IntToStr(header.Voltage) + " kV, " + IntToStr(header.Current) + " mA";

    if (header.Data != UxdData::None && scan.STARTPOSITION > 0 && scan.STEP > 0) {
        const std::int64_t limit =
            header.PointLimit > 0 ? header.PointLimit : std::numeric_limits<std::int32_t>::max();
        if (!ReadUxdCounts(lines.Rest(), header.Data, limit, scan)) return false;
    }

    scan.ENDPOSITION = static_cast<float>((static_cast<double>(scan.NOOFDATAPOINTS) - 1) * scan.STEP +
                                          static_cast<double>(scan.STARTPOSITION));
    scan.NOOFDATAPOINTSORG = scan.NOOFDATAPOINTS;
    scan.STARTPOSITIONORG = scan.STARTPOSITION;
    scan.ENDPOSITIONORG = scan.ENDPOSITION;
    scan.ADDON = 0;
    return true;
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------------

static_assert(std::is_same_v<decltype(&ImportLST), ScanReaderWithoutOptions>);
static_assert(std::is_same_v<decltype(&ImportUXD), ScanReader>);

void ImportLST(TMeasurementParameter& Scan, std::int32_t& Status) {
    Status = kStatusOK;
    Scan.RAWDATAORG = kRawDataOrgLST;
    const std::string fileName = Scan.SCANNAME;
    std::string text;
    if (!ReadWholeTextFile(fileName, text, Status)) return;
    if (!ParseLST(text, Scan)) {
        ReportReadError(fileName, kStatusReadFailed, Status);
        return;
    }
    if (Scan.NOOFDATAPOINTS < 2) {
        ReportTooFewPoints(Status);
        return;
    }
    Scan.ENDPOSITION = static_cast<float>((static_cast<double>(Scan.NOOFDATAPOINTS) - 1) * Scan.STEP +
                                          static_cast<double>(Scan.STARTPOSITION));
}

void ImportUXD(TMeasurementParameter& Scan, TOptional& Options, std::int32_t& Status) {
    Status = kStatusOK;
    Scan.RAWDATAORG = kRawDataOrgUXD;
    const std::string fileName = Scan.SCANNAME;
    std::string text;
    if (!ReadWholeTextFile(fileName, text, Status)) return;
    if (!ParseUXD(text, Scan, Options)) {
        ReportReadError(fileName, kStatusReadFailed, Status);
        return;
    }
    if (Scan.NOOFDATAPOINTS < 2) ReportTooFewPoints(Status);
}

}  // namespace qv

#include "formats/DocumentScanBlocks.h"

#include <algorithm>
#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "core/FloatChecks.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "formats/DocumentText.h"
#include "formats/IdfText.h"

namespace qv {
namespace {

constexpr std::size_t kScanValueChars = 100;  // characters taken from a header line unless stated

// ---- Writing -------------------------------------------------------------------------------

std::string ScanInt(std::int64_t value, int width) { return FormatIntWidth(value, width); }
std::string ScanReal(float value, int width, int decimals) { return FormatFixedWidth(value, width, decimals); }
std::string ScanFlag(bool value) { return FormatIntWidth(BoolToInt(value), 12); }
std::string ScanText(std::string_view value) { return EscapeLineBreaks(value); }

// ---- Reading -------------------------------------------------------------------------------

std::int32_t ScanIntAt(std::istream& F, std::size_t column) { return StrToInt(ReadDocValue(F, column, kScanValueChars)); }
float ScanRealAt(std::istream& F, std::size_t column) { return StrToSingle(ReadDocValue(F, column, kScanValueChars)); }
bool ScanFlagAt(std::istream& F, std::size_t column) { return IntToBool(ScanIntAt(F, column)); }
std::string ScanTextOf(std::string_view line, std::size_t column, std::size_t maxChars = kScanValueChars) {
    return UnescapeLineBreaks(DocTextValue(line, column, maxChars));
}
std::string ScanTextAt(std::istream& F, std::size_t column, std::size_t maxChars = kScanValueChars) {
    return ScanTextOf(ReadDocLine(F), column, maxChars);
}

bool ScanKeyStarts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// Reads the values of the intensity list Key of Count points (block Block); then F stands at the
// line after the values line, which is returned. A list of another length than its count (the
// values line holds more, or the next key comes before the count is reached) refuses the
// document naming the list: its counts would be dropped or taken from the lines after it.
template <typename T, typename ReadValue>
std::string ReadScanList(std::istream& F, std::string_view block, std::string_view key, std::int32_t count,
                         std::vector<T>& list, ReadValue read) {
    try {
        CheckDocCount(count, F);
    } catch (const DataError&) {
        throw DamagedSectionError(std::string(block) + " [NOOFDATAPOINTSORG] " + ResText(Res::DocCountFileCannotHold) +
                                  " " + IntToStr(count));
    }
    list.assign(static_cast<std::size_t>(count), T{});
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string item = ReadDocItem(F);
        if (!item.empty() && item.front() == '[') RefuseListLength(block, key, static_cast<std::int64_t>(i), count);
        list[i] = read(item);
    }
    SkipListLineRest(F, block, key, count);
    return ReadDocLine(F);
}

// A list value; one beyond the end of the file reads as 0.
std::int32_t ReadScanCount(const std::string& item) { return item.empty() ? 0 : StrToInt(item); }

// The number lines of a scan block after its name, in file order: one table walked by the
// writer and the reader. A line is "[KEY] value"; the reader takes the value from the column
// after the key.
struct NumberLine {
    std::string_view Key;  // with its trailing blank, as written
    std::variant<std::int32_t TMeasurementParameter::*, float TMeasurementParameter::*> Field;
    int Width = 10;
    int Decimals = 0;  // of a real
};

const std::array<NumberLine, 29> kNumberLines = {{
    {"[NOOFBASEPOINTSNEW] ", &TMeasurementParameter::NOOFBASEPOINTSNEW},
    {"[DIVIDER] ", &TMeasurementParameter::DIVIDER},
    {"[BASEPOINTS] ", &TMeasurementParameter::BASEPOINTS},
    {"[STARTPOSITION] ", &TMeasurementParameter::STARTPOSITION, 8, 4},
    {"[STARTPOSITIONORG] ", &TMeasurementParameter::STARTPOSITIONORG, 13, 9},
    {"[STEP] ", &TMeasurementParameter::STEP, 13, 9},
    {"[ENDPOSITION] ", &TMeasurementParameter::ENDPOSITION, 13, 9},
    {"[ENDPOSITIONORG] ", &TMeasurementParameter::ENDPOSITIONORG, 13, 9},
    {"[SCANTIME] ", &TMeasurementParameter::SCANTIME, 10, 4},
    {"[NOOFDATAPOINTS] ", &TMeasurementParameter::NOOFDATAPOINTS},
    // Written as the length of IOBS, the count the lists that follow hold.
    {"[NOOFDATAPOINTSORG] ", &TMeasurementParameter::NOOFDATAPOINTSORG},
    {"[ADDON] ", &TMeasurementParameter::ADDON},
    {"[AVERAGE] ", &TMeasurementParameter::AVERAGE, 8, 4},
    {"[SIGMA] ", &TMeasurementParameter::SIGMA, 8, 4},
    {"[RVALUE] ", &TMeasurementParameter::RVALUE, 8, 4},
    {"[IMIN] ", &TMeasurementParameter::IMIN},
    {"[IMAX] ", &TMeasurementParameter::IMAX},
    {"[IMINORG] ", &TMeasurementParameter::IMINORG},
    {"[IMAXORG] ", &TMeasurementParameter::IMAXORG},
    {"[ADDON3D] ", &TMeasurementParameter::ADDON3D},
    {"[NOOFDATA3D] ", &TMeasurementParameter::NOOFDATA3D},
    {"[NOOFDATA3DORG] ", &TMeasurementParameter::NOOFDATA3DORG},
    {"[IMIN3D] ", &TMeasurementParameter::IMIN3D},
    {"[IMAX3D] ", &TMeasurementParameter::IMAX3D},
    {"[IMIN3DORG] ", &TMeasurementParameter::IMIN3DORG},
    {"[IMAX3DORG] ", &TMeasurementParameter::IMAX3DORG},
    {"[NOOFADDITIONALSCANS] ", &TMeasurementParameter::NOOFADDITIONALSCANS},
    {"[IMINVISIBLE] ", &TMeasurementParameter::IMINVISIBLE},
    {"[IMAXVISIBLE] ", &TMeasurementParameter::IMAXVISIBLE},
}};

void WriteNumberLine(std::ostream& F, const TMeasurementParameter& s, const NumberLine& line, std::size_t points) {
    if (const auto* integer = std::get_if<std::int32_t TMeasurementParameter::*>(&line.Field)) {
        const std::int64_t value =
            *integer == &TMeasurementParameter::NOOFDATAPOINTSORG ? static_cast<std::int64_t>(points) : s.**integer;
        WriteDocLine(F, line.Key, FormatIntWidth(value, line.Width));
    } else {
        WriteDocLine(F, line.Key,
                     FormatFixedWidth(s.*std::get<float TMeasurementParameter::*>(line.Field), line.Width, line.Decimals));
    }
}

void ReadNumberLine(std::istream& F, TMeasurementParameter& s, const NumberLine& line) {
    if (const auto* integer = std::get_if<std::int32_t TMeasurementParameter::*>(&line.Field))
        s.**integer = ScanIntAt(F, line.Key.size());
    else
        s.*std::get<float TMeasurementParameter::*>(line.Field) = ScanRealAt(F, line.Key.size());
}
float ReadScanSingle(const std::string& item) { return item.empty() ? 0.0f : StrToSingle(item); }

// Reads the run of Lines, the first from the line already read, the others from F.
void ReadScanLines(std::istream& F, TMeasurementParameter& s, std::span<const docscan::ScanLine> lines, const std::string& first) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const docscan::ScanLine& l = lines[i];
        const std::string text = i == 0 ? first : ReadDocLine(F);
        // Texts come back as written, blanks and all; numbers are read from their trimmed value.
        const bool isText = std::holds_alternative<text79 TMeasurementParameter::*>(l.Field);
        docscan::StoreScanLine(s, l,
                               isText ? DocTextValue(text, l.Key.size() + 1, l.MaxChars)
                                      : DocValue(text, l.Key.size() + 1, l.MaxChars),
                               true);
    }
}

}  // namespace

namespace docscan {

using M = TMeasurementParameter;

namespace {
std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value); }
}  // namespace

const std::array<ScanLine, 5> kSampleTextLines = {{
    {"[OPERATOR]", &M::OPERATOR, nullptr, false, 200},
    {"[SAMPLEIDENT]", &M::SAMPLEIDENT},
    {"[DATETIME]", &M::DATETIME},
    {"[GENERATORSET]", &M::GENERATORSET},
    {"[DIFFRTYPE]", &M::DIFFRTYPE},
}};

const std::array<ScanLine, 21> kInstrumentLines = {{
    {"[DIVSLIT]", &M::DIVSLIT},
    {"[RECSLIT]", &M::RECSLIT},
    {"[FILECREATOR]", &M::FILECREATOR},
    {"[LASTMODDATETIME]", &M::LASTMODDATETIME},
    {"[FILECREATETIME]", &M::FILECREATETIME},
    {"[LASTMODACTION]", &M::LASTMODACTION},
    {"[LASTEDITOR]", &M::LASTEDITOR},
    {"[LASTCOMPUTER]", &M::LASTCOMPUTER},
    {"[MPLINECOLOR]", &M::MPLINECOLOR, nullptr, true},
    {"[FILLCOLOR]", &M::FILLCOLOR, nullptr, true},
    {"[RAWDATAORG]", &M::RAWDATAORG, IntToRawDataOrigin},
    {"[SCANTYPE]", &M::SCANTYPE},
    {"[SCANSTEPTIME]", &M::SCANSTEPTIME},
    {"[DIFFRNUMBER]", &M::DIFFRNUMBER},
    {"[TEMPERATURE]", &M::TEMPERATURE},
    {"[GONIORADIUS]", &M::GONIORADIUS},
    {"[DISTFOCDIVSLIT]", &M::DISTFOCDIVSLIT},
    {"[DIVSLITTYPE]", &M::DIVSLITTYPE, LowByte},
    {"[IRRADIATEDLENGTH]", &M::IRRADIATEDLENGTH},
    {"[SAMPLELENGTH]", &M::SAMPLELENGTH},
    {"[ANODEMATERIAL]", &M::ANODEMATERIAL, IntToAnodeMaterial},
}};

std::string_view ScanLineKey(const ScanLine& Line, std::string_view LineColorKey) {
    const auto* integer = std::get_if<std::int32_t M::*>(&Line.Field);
    return integer && *integer == &M::MPLINECOLOR ? LineColorKey : Line.Key;
}

void StoreScanLine(TMeasurementParameter& Scan, const ScanLine& Line, std::string_view Value, bool Strict) {
    const auto toInt = [&] { return Strict && !Line.Lenient ? StrToInt(Value) : LenientStrToInt(Value); };
    if (const auto* text = std::get_if<text79 M::*>(&Line.Field)) {
        Scan.**text = UnescapeLineBreaks(Value);
    } else if (const auto* real = std::get_if<float M::*>(&Line.Field)) {
        Scan.**real = Strict ? StrToSingle(Value) : idf::LenientSingle(Value);
    } else if (const auto* integer = std::get_if<std::int32_t M::*>(&Line.Field)) {
        Scan.**integer = toInt();
    } else {
        Scan.*std::get<std::uint8_t M::*>(Line.Field) = Line.Code(toInt());
    }
}

void WriteScanLines(std::ostream& F, const TMeasurementParameter& Scan, std::span<const ScanLine> Lines,
                    std::string_view LineColorKey) {
    for (const ScanLine& line : Lines) {
        const std::string key = std::string(ScanLineKey(line, LineColorKey)) + " ";
        if (const auto* text = std::get_if<text79 M::*>(&line.Field))
            WriteDocLine(F, key, EscapeLineBreaks(Scan.**text));
        else if (const auto* real = std::get_if<float M::*>(&line.Field))
            WriteDocLine(F, key, FormatFixedWidth(Scan.**real, 8, 4));
        else if (const auto* integer = std::get_if<std::int32_t M::*>(&line.Field))
            WriteDocLine(F, key, FormatIntWidth(Scan.**integer, 12));
        else
            WriteDocLine(F, key, FormatIntWidth(Scan.*std::get<std::uint8_t M::*>(line.Field), 12));
    }
}

}  // namespace docscan

void ExportMeasuring(std::int32_t Index, std::ostream& F, const TMeasurementParameter& Scan) {
    const auto& s = Scan;
    const std::size_t points = s.IOBS.size();
    WriteDocLine(F, "[MEASURING " + IntToStr(Index) + "]");
    WriteDocLine(F, "[SCANNAME] ", ScanText(s.SCANNAME));
    for (const NumberLine& line : kNumberLines) WriteNumberLine(F, s, line, points);
    const auto count = [](std::int32_t v) { return FormatIntWidth(v, 10); };
    WriteDocValues(F, "[IOBS]", s.IOBS, count);
    // A list of another length than IOBS could not be read back; such a list is left out.
    if (!s.ICALC.empty() && s.ICALC.size() == points) WriteDocValues(F, "[ICALC]", s.ICALC, count);
    if (!s.IBACKGR.empty() && s.IBACKGR.size() == points) WriteDocValues(F, "[IBACKGR]", s.IBACKGR, count);
    if (!s.IOBSESD.empty() && s.IOBSESD.size() == points)
        WriteDocValues(F, "[IOBSESD]", s.IOBSESD, [](float v) { return FormatFixedWidth(v, 8, 4); });
    if (!s.IRESIDUAL.empty() && s.IRESIDUAL.size() == points) WriteDocValues(F, "[IRESIDUAL]", s.IRESIDUAL, count);

    docscan::WriteScanLines(F, s, docscan::kSampleTextLines, "[MPLINECOLOR]");
    for (std::size_t i = 0; i < s.TITEL.size(); ++i)
        WriteDocLine(F, "[TITEL" + IntToStr(static_cast<std::int64_t>(i + 1)) + "] ", ScanText(s.TITEL[i]));
    docscan::WriteScanLines(F, s, docscan::kInstrumentLines, "[MPLINECOLOR]");
    WriteDocLine(F, "[PRIMMONOCHROM] ", ScanFlag(s.PRIMMONOCHROM));
    WriteDocLine(F, "[SCANVISIBLE] ", ScanFlag(s.SCANVISIBLE));
    WriteDocLine(F, "[LINESTYLE] ", ScanInt(s.LINESTYLE, 12));
    WriteDocLine(F, "[SCANAXIS] ", ScanInt(s.SCANAXIS, 12));
    WriteDocLine(F, "[SECONDSCANAXIS] ", ScanInt(s.SECONDSCANAXIS, 12));
    WriteDocLine(F, "[CREATEPARAMS] ", ScanText(s.CREATEPARAMS));
    WriteDocLine(F, "[PHDUPPER] ", ScanInt(s.PHDUPPER, 12));
    WriteDocLine(F, "[PHDLOWER] ", ScanInt(s.PHDLOWER, 12));
    WriteDocLine(F, "[PSDLENGTH] ", ScanReal(s.PSDLENGTH, 8, 4));
    WriteDocLine(F, "[PSDMODE] ", ScanInt(s.PSDMODE, 12));
    WriteDocLine(F, "[SPINNING] ", ScanFlag(s.SPINNING));
    WriteDocLine(F, "[STEPAXISVALUE] ", ScanReal(s.STEPAXISVALUE, 8, 4));
    WriteDocLine(F, "[OFFSET] ", ScanReal(s.OFFSET, 8, 4));
    WriteDocLine(F, "[KALPHASTRIPPED] ", ScanFlag(s.KALPHASTRIPPED));
    WriteDocLine(F, "[BACKGROUNDSUBTRACTED] ", ScanFlag(s.BACKGROUNDSUBTRACTED));
}

void ImportMeasuring(std::istream& F, TMeasurementParameter& Scan) {
    auto& s = Scan;
    s.IOBS.clear();
    s.ICALC.clear();
    s.IBACKGR.clear();
    s.IOBSESD.clear();
    s.IRESIDUAL.clear();

    const std::string block = Trim(ReadDocLine(F));  // "[MEASURING n]"
    s.SCANNAME = ScanTextAt(F, 11, 300);
    for (const NumberLine& line : kNumberLines) ReadNumberLine(F, s, line);

    // The intensity lists: "[IOBS]" always, then each optional list at most once, in order.
    const std::int32_t points = s.NOOFDATAPOINTSORG;
    ReadDocLine(F);  // "[IOBS]"
    std::string line = ReadScanList(F, block, "[IOBS]", points, s.IOBS, ReadScanCount);
    if (ScanKeyStarts(line, "[ICALC]")) line = ReadScanList(F, block, "[ICALC]", points, s.ICALC, ReadScanCount);
    if (ScanKeyStarts(line, "[IBACKGR]")) line = ReadScanList(F, block, "[IBACKGR]", points, s.IBACKGR, ReadScanCount);
    if (ScanKeyStarts(line, "[IOBSESD]")) line = ReadScanList(F, block, "[IOBSESD]", points, s.IOBSESD, ReadScanSingle);
    // The shown window lies within the counts read. One that reaches beyond them (a damaged file)
    // is cut to them, so that no view or treatment reads counts that are not there; the document
    // still opens.
    const auto counts = static_cast<std::int32_t>(s.IOBS.size());
    s.ADDON = std::clamp(s.ADDON, 0, counts);
    s.NOOFDATAPOINTS = std::clamp(s.NOOFDATAPOINTS, 0, counts - s.ADDON);
    if (ScanKeyStarts(line, "[IRESIDUAL]")) {
        CheckDocCount(points, F);
        s.IRESIDUAL.assign(static_cast<std::size_t>(points), 0);
        try {
            for (std::int32_t& v : s.IRESIDUAL) v = ReadDocInteger(F);
        } catch (const DataError&) {
            // An unreadable residual value ends the list; the values not read stay 0.
        }
        SkipDocLine(F);
        line = ReadDocLine(F);
    }

    ReadScanLines(F, s, docscan::kSampleTextLines, line);

    // Title lines "[TITEL<i>] <text>": the key up to the first "] " is cut off.
    s.TITEL.clear();
    line = ReadDocLine(F);
    while (ScanKeyStarts(line, "[TITEL")) {
        // The title as written after "] "; a line without that blank gives the trimmed rest.
        const std::size_t end = line.find("] ");
        const std::string_view title = end == std::string::npos
                                           ? TrimView(std::string_view(line).substr(line.find(']') + 1))
                                           : std::string_view(line).substr(end + 2);
        s.TITEL.push_back(UnescapeLineBreaks(title));
        line = ReadDocLine(F);
    }

    ReadScanLines(F, s, docscan::kInstrumentLines, line);
    s.PRIMMONOCHROM = ScanFlagAt(F, 16);
    s.SCANVISIBLE = ScanFlagAt(F, 14);
    s.LINESTYLE = IntToPenStyle(ScanIntAt(F, 12));
    s.SCANAXIS = IntToScanAxis(ScanIntAt(F, 11));
    s.SECONDSCANAXIS = IntToScanAxis(ScanIntAt(F, 17));
    s.CREATEPARAMS = ScanTextAt(F, 15, 500);
    s.PHDUPPER = ScanIntAt(F, 11);
    s.PHDLOWER = ScanIntAt(F, 11);
    s.PSDLENGTH = ScanRealAt(F, 12);
    s.PSDMODE = IntToPSDMode(ScanIntAt(F, 10));
    s.SPINNING = ScanFlagAt(F, 11);
    line = ReadDocLine(F);
    if (line.find("[STEPAXISVALUE] ") != std::string::npos) {
        s.STEPAXISVALUE = StrToSingle(DocValue(line, 16, kScanValueChars));
        line = ReadDocLine(F);
    }
    s.OFFSET = StrToSingle(DocValue(line, 9, kScanValueChars));
    s.KALPHASTRIPPED = ScanFlagAt(F, 17);
    s.BACKGROUNDSUBTRACTED = ScanFlagAt(F, 23);

    s.ENDPOSITIONORG = CheckedSingle(static_cast<long double>(points - 1) * s.STEP + s.STARTPOSITIONORG);
}

}  // namespace qv

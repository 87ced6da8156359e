#include "formats/OptionsBlock.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <optional>
#include <ostream>
#include <utility>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"
#include "formats/IdfText.h"
#include "formats/ScanFileConventions.h"

namespace qv {

namespace {

constexpr std::string_view kBlockStart = "[OPTIONS]";
constexpr std::string_view kBlockEnd = "[SWITCHES]";
constexpr std::size_t kMaxValueLength = 100;

// ---- Value forms ------------------------------------------------------------------------------

using idf::TrueFalse;
std::string OptionZeroOne(bool value) { return value ? "1" : "0"; }
std::string OptionReal(float value) { return FormatFixedWidth(value, 12, 7); }

// The real of a value; one that does not convert (or lies beyond the float range) leaves the
// field as it was.
std::optional<float> ReadReal(std::string_view value) {
    double x = 0;
    if (!TryStrToFloatPoint(value, x) || std::fabs(x) > FLT_MAX) return std::nullopt;
    return static_cast<float>(x);
}

// ---- Rows -------------------------------------------------------------------------------------

using Row = OptionsBlockKey;

Row OptionsBlockLine(std::string key, int column, std::function<std::string(const TOptional&)> value,
         std::function<void(TOptional&, std::string_view)> store) {
    return Row{std::move(key), column, false, std::move(value), std::move(store)};
}

// T/F: "TRUE" or "FALSE"; read true only for "TRUE".
Row TrueFalseKey(std::string key, int column, bool TOptional::*field) {
    return OptionsBlockLine(std::move(key), column, [field](const TOptional& o) { return TrueFalse(o.*field); },
                [field](TOptional& o, std::string_view v) { o.*field = v == "TRUE"; });
}

// 0/1 digit, or with a width the integer 0/1 right-aligned; read with IntToBool.
Row BoolKey(std::string key, int width, int column, bool TOptional::*field) {
    return OptionsBlockLine(
        std::move(key), column,
        [field, width](const TOptional& o) {
            return width == 0 ? OptionZeroOne(o.*field) : FormatIntWidth(BoolToInt(o.*field), width);
        },
        [field](TOptional& o, std::string_view v) { o.*field = IntToBool(LenientStrToInt(v)); });
}

Row IntKey(std::string key, int width, int column, std::int32_t TOptional::*field) {
    return OptionsBlockLine(std::move(key), column, [field, width](const TOptional& o) { return FormatIntWidth(o.*field, width); },
                [field](TOptional& o, std::string_view v) { o.*field = LenientStrToInt(v); });
}

// A byte field written as I:w (or N for width 0) and read through `convert`.
template <typename Convert>
Row ByteKey(std::string key, int width, int column, std::uint8_t TOptional::*field, Convert convert) {
    return OptionsBlockLine(
        std::move(key), column,
        [field, width](const TOptional& o) { return width == 0 ? IntToStr(o.*field) : FormatIntWidth(o.*field, width); },
        [field, convert](TOptional& o, std::string_view v) {
            o.*field = static_cast<std::uint8_t>(convert(LenientStrToInt(v)));
        });
}

// Blanks, tabs and other control codes separate the ordinals of a list line.
bool IsOptionSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::uint8_t OptionLowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

Row RealKey(std::string key, int column, float TOptional::*field) {
    return OptionsBlockLine(std::move(key), column, [field](const TOptional& o) { return OptionReal(o.*field); },
                [field](TOptional& o, std::string_view v) {
                    if (const auto x = ReadReal(v)) o.*field = *x;
                });
}

// One bit of the font style, written as I:10 0/1 and read with IntToBool.
Row FontStyleKey(std::string key, int column, EnmFontStyle bit) {
    return OptionsBlockLine(std::move(key), column,
                [bit](const TOptional& o) { return FormatIntWidth(BoolToInt(o.BFONTSTYLE.test(bit)), 10); },
                [bit](TOptional& o, std::string_view v) { o.BFONTSTYLE.set(bit, IntToBool(LenientStrToInt(v))); });
}

// A legend-column list: the ordinals as I:3 on the line after the key. Ordinals outside the
// enumeration and items that are no integer are skipped.
template <typename Entry>
Row ListKey(std::string key, std::vector<Entry> TOptional::*field, int count) {
    return Row{std::move(key), 0, true,
               [field](const TOptional& o) {
                   std::string line;
                   for (Entry e : o.*field) line += FormatIntWidth(e, 3);
                   return line;
               },
               [field, count](TOptional& o, std::string_view line) {
                   std::size_t i = 0;
                   while (i < line.size()) {
                       while (i < line.size() && IsOptionSeparator(line[i])) ++i;
                       const std::size_t start = i;
                       while (i < line.size() && !IsOptionSeparator(line[i])) ++i;
                       std::int32_t ordinal = 0;
                       if (i > start && TryStrToInt(line.substr(start, i - start), ordinal) && ordinal >= 0 &&
                           ordinal < count)
                           (o.*field).push_back(static_cast<Entry>(ordinal));
                   }
               }};
}

std::vector<Row> BuildKeys() {
    using O = TOptional;
    std::vector<Row> k;
    k.reserve(89);
    k.push_back(TrueFalseKey("[CROSS] ", 9, &O::CROSS));
    k.push_back(TrueFalseKey("[LINE] ", 8, &O::LINE));
    k.push_back(TrueFalseKey("[SCALE] ", 8, &O::SCALE));
    k.push_back(TrueFalseKey("[MONOCHROM] ", 12, &O::MONOCHROM));
    k.push_back(RealKey("[RADIATION] ", 12, &O::RADIATION));
    k.push_back(TrueFalseKey("[CUTINTENSITY] ", 15, &O::CUTINTENSITY));
    k.push_back(RealKey("[KALPHA2] ", 10, &O::KALPHA2));
    k.push_back(RealKey("[KBETA] ", 8, &O::KBETA));
    k.push_back(RealKey("[KA2KA1RATIO] ", 14, &O::KA2KA1RATIO));
    k.push_back(IntKey("[ICALCCOLOR] ", 10, 14, &O::ICALCCOLOR));
    k.push_back(IntKey("[IBACKCOLOR] ", 10, 14, &O::IBACKCOLOR));
    k.push_back(IntKey("[DIFFCOLOR] ", 10, 13, &O::DIFFCOLOR));
    k.push_back(IntKey("[BACKCOLOR] ", 10, 13, &O::BACKCOLOR));
    k.push_back(IntKey("[BORDERCOLOR] ", 10, 15, &O::BORDERCOLOR));
    k.push_back(IntKey("[GRAFBACKCOLOR] ", 10, 17, &O::GRAFBACKCOLOR));
    k.push_back(IntKey("[INPEAKSCOLOR] ", 10, 16, &O::INPEAKSCOLOR));
    k.push_back(IntKey("[EXPEAKSCOLOR] ", 10, 16, &O::EXPEAKSCOLOR));
    k.push_back(IntKey("[D3WALLCOLOR] ", 10, 15, &O::D3WALLCOLOR));
    k.push_back(IntKey("[D3BOTTCOLOR] ", 10, 15, &O::D3BOTTCOLOR));
    k.push_back(IntKey("[D3FILLCOLOR] ", 10, 15, &O::D3FILLCOLOR));
    k.push_back(ByteKey("[D3LINECOLOR] ", 10, 15, &O::D3LINECOLOR, IntToD3LineColor));
    k.push_back(ByteKey("[D3FILLCOLORCHANGE] ", 10, 21, &O::D3FILLCOLORCHANGE, IntToD3FillColorChange));
    k.push_back(IntKey("[ISOMESHTOPCOLOR] ", 10, 19, &O::ISOMESHTOPCOLOR));
    k.push_back(IntKey("[ISOMESHBOTCOLOR] ", 10, 19, &O::ISOMESHBOTCOLOR));
    k.push_back(BoolKey("[ISOMESHED] ", 0, 13, &O::ISOMESHED));
    k.push_back(BoolKey("[ISOSHADED] ", 0, 13, &O::ISOSHADED));
    k.push_back(BoolKey("[ISOZONED] ", 0, 12, &O::ISOZONED));
    k.push_back(BoolKey("[ISOCONTOUR] ", 0, 14, &O::ISOCONTOUR));
    k.push_back(ByteKey("[INTENSCALE] ", 10, 14, &O::INTENSCALE, IntToIntensityScale));
    k.push_back(OptionsBlockLine(
        "[INTENUNITS] ", 14, [](const O& o) { return FormatIntWidth(BoolToInt(o.INTENUNITS), 10); },
        [](O& o, std::string_view v) { o.INTENUNITS = IntToIntensityUnits(LenientStrToInt(v)); }));
    k.push_back(ByteKey("[ANGLESCALE] ", 10, 14, &O::ANGLESCALE, IntToAngleScale));
    k.push_back(ByteKey("[SCANLINEWIDTH] ", 10, 17, &O::SCANLINEWIDTH, OptionLowByte));
    k.push_back(ByteKey("[BORDERWIDTH] ", 10, 15, &O::BORDERWIDTH, OptionLowByte));
    k.push_back(ByteKey("[TICKWIDTH] ", 10, 13, &O::TICKWIDTH, OptionLowByte));
    k.push_back(ByteKey("[HISTOWIDTH] ", 10, 14, &O::HISTOWIDTH, OptionLowByte));
    k.push_back(ByteKey("[MATCHWIDTH] ", 10, 14, &O::MATCHWIDTH, OptionLowByte));
    k.push_back(BoolKey("[DIFFSCALE] ", 10, 13, &O::DIFFSCALE));
    k.push_back(BoolKey("[STICKSBARS] ", 10, 14, &O::STICKSBARS));
    k.push_back(BoolKey("[HELPGRID] ", 10, 12, &O::HELPGRID));
    k.push_back(BoolKey("[DIFFGRID] ", 10, 12, &O::DIFFGRID));
    k.push_back(IntKey("[GRIDSTYLE] ", 10, 13, &O::GRIDSTYLE));
    k.push_back(BoolKey("[HIDEPROF] ", 10, 12, &O::HIDEPROF));
    k.push_back(BoolKey("[SHOWLEGEND] ", 10, 14, &O::SHOWLEGEND));
    k.push_back(BoolKey("[SHOWMATCHES] ", 10, 15, &O::SHOWMATCHES));
    k.push_back(BoolKey("[SHOWCARDNR] ", 10, 14, &O::SHOWCARDNR));
    k.push_back(OptionsBlockLine(
        "[BFONTNAME] ", 12, [](const O& o) { return o.BFONTNAME; },
        [](O& o, std::string_view v) { o.BFONTNAME = std::string(v); }));
    k.push_back(IntKey("[BFONTSIZE] ", 10, 13, &O::BFONTSIZE));
    k.push_back(IntKey("[BFONTHEIGHT] ", 10, 15, &O::BFONTHEIGHT));
    k.push_back(IntKey("[BFONTCOLOR] ", 10, 14, &O::BFONTCOLOR));
    k.push_back(FontStyleKey("[BFONTBOLD] ", 13, fsBold));
    k.push_back(FontStyleKey("[BFONTITALIC] ", 15, fsItalic));
    k.push_back(FontStyleKey("[BFONTUNDER] ", 14, fsUnderline));
    k.push_back(FontStyleKey("[BFONTSTRIKE] ", 15, fsStrikeOut));
    k.push_back(BoolKey("[REFA2A1RATIO] ", 0, 16, &O::REFA2A1RATIO));
    k.push_back(BoolKey("[REFSHAPE] ", 0, 12, &O::REFSHAPE));
    k.push_back(BoolKey("[USEAVAILBACK] ", 0, 16, &O::USEAVAILBACK));
    k.push_back(ByteKey("[WEIGTSCEME] ", 10, 14, &O::WEIGTSCEME, OptionLowByte));
    k.push_back(RealKey("[STARTA2A1] ", 13, &O::STARTA2A1));
    k.push_back(RealKey("[STARTSHAPE] ", 14, &O::STARTSHAPE));
    k.push_back(RealKey("[DAMPEN] ", 10, &O::DAMPEN));
    k.push_back(IntKey("[MAXCYCLES] ", 10, 13, &O::MAXCYCLES));
    k.push_back(IntKey("[SHOWCYCLES] ", 10, 14, &O::SHOWCYCLES));
    k.push_back(RealKey("[TIPWIDTHTOFWHM] ", 17, &O::TIPWIDTHTOFWHM));
    k.push_back(ByteKey("[ICALCLINESTYLE] ", 12, 17, &O::ICALCLINESTYLE, IntToPenStyle));
    k.push_back(ByteKey("[IBACKLINESTYLE] ", 12, 17, &O::IBACKLINESTYLE, IntToPenStyle));
    k.push_back(ByteKey("[IDIFFLINESTYLE] ", 12, 17, &O::IDIFFLINESTYLE, IntToPenStyle));
    k.push_back(ByteKey("[PEAKDISPLAY] ", 12, 14, &O::PEAKDISPLAY, IntToPeakDisplay));
    k.push_back(BoolKey("[3DSOLID] ", 0, 10, &O::D3SOLID));
    k.push_back(RealKey("[3DBOX] ", 8, &O::D3BOX));
    k.push_back(RealKey("[3DXV] ", 7, &O::D3XV));
    k.push_back(RealKey("[3DYV] ", 7, &O::D3YV));
    k.push_back(RealKey("[3DDEPTHCUEING] ", 16, &O::D3DEPTHCUEING));
    k.push_back(ByteKey("[SHOWTEMPLABEL] ", 0, 16, &O::SHOWTEMPLABEL, IntToZAxisLabelType));
    k.push_back(ListKey("[PATVIEWTEXTS]", &O::PATVIEWTEXTS, kPatternListEntryCount));
    k.push_back(BoolKey("[PATVIEWTEXTLINECOL] ", 0, 21, &O::PATVIEWTEXTLINECOL));
    k.push_back(ListKey("[SCANVIEWTEXTS]", &O::SCANVIEWTEXTS, kScanListEntryCount));
    k.push_back(BoolKey("[SCANVIEWTEXTLINECOL] ", 0, 22, &O::SCANVIEWTEXTLINECOL));
    k.push_back(BoolKey("[HIDEBACKGROUND] ", 0, 17, &O::HIDEBACKGROUND));
    k.push_back(BoolKey("[CONTOURINCOLOR] ", 0, 17, &O::CONTOURINCOLOR));
    k.push_back(BoolKey("[FILLMATCHEDSCAN] ", 0, 18, &O::FILLMATCHEDSCAN));
    k.push_back(IntKey("[MATCHEDSCANCOLOR] ", 10, 19, &O::MATCHEDSCANCOLOR));
    k.push_back(BoolKey("[SHOWRESIDUAL] ", 0, 15, &O::SHOWRESIDUAL));
    k.push_back(IntKey("[RESIDUALCOLOR] ", 10, 16, &O::RESIDUALCOLOR));
    k.push_back(ByteKey("[IRESIDLINESTYLE] ", 12, 18, &O::IRESIDLINESTYLE, IntToPenStyle));
    k.push_back(ByteKey("[RESIDUEDISPLAY] ", 12, 17, &O::RESIDUEDISPLAY, IntToResidueDisplay));
    k.push_back(BoolKey("[SHOWSELCANDIDATE] ", 0, 19, &O::SHOWSELCANDIDATE));
    k.push_back(BoolKey("[SHOWPATTERNSTICKLEGEND] ", 0, 25, &O::SHOWPATTERNSTICKLEGEND));
    k.push_back(IntKey("[3DVIEWBOXWIDTH] ", 12, 17, &O::D3VIEWBOXWIDTH));
    k.push_back(ByteKey("[RADIATIONTYPE] ", 12, 16, &O::RADIATIONTYPE, IntToAnodeMaterial));
    // "[RADIATIONSC]", a key of earlier blocks, matches no row: its line is skipped.
    return k;
}

// The key as the reader compares it: without its trailing blank.
std::string_view MatchText(const Row& row) {
    std::string_view key = row.Key;
    if (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    return key;
}

bool ReadLine(std::istream& f, std::string& line) {
    if (!std::getline(f, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace

const std::vector<OptionsBlockKey>& OptionsBlockKeys() {
    static const std::vector<OptionsBlockKey> keys = BuildKeys();
    return keys;
}

void ExportOptions(std::ostream& F, const TOptional& Options) {
    std::string block;
    block.append(kBlockStart).append(kLineEnd);
    for (const Row& row : OptionsBlockKeys()) {
        const std::string value = row.Value(Options);
        if (row.IsList) {
            // An empty list leaves an empty line in the block.
            if (!value.empty()) block.append(row.Key).append(kLineEnd).append(value);
        } else {
            block.append(row.Key).append(value);
        }
        block.append(kLineEnd);
    }
    F.write(block.data(), static_cast<std::streamsize>(block.size()));
    if (!F) throw IOError(WindowsErrorFromErrno(EIO), std::strerror(EIO));
}

void ImportOptions(std::istream& F, TOptional& Options) {
    Options.PATVIEWTEXTS.clear();
    Options.SCANVIEWTEXTS.clear();

    const std::vector<Row>& rows = OptionsBlockKeys();
    std::string line;
    std::optional<std::string> pending;  // a line read ahead that still has to be handled
    while (true) {
        if (pending) {
            line = std::move(*pending);
            pending.reset();
        } else if (!ReadLine(F, line)) {
            break;
        }
        if (line.starts_with(kBlockEnd)) break;

        for (const Row& row : rows) {
            if (!line.starts_with(MatchText(row))) continue;
            if (row.IsList) {
                // The ordinals stand on the next line. A key line in its place means the list
                // line is missing: that line is handled as a line of its own.
                std::string numbers;
                if (!ReadLine(F, numbers)) continue;
                if (TrimLeft(numbers).starts_with('[')) {
                    pending = std::move(numbers);
                    continue;
                }
                row.Store(Options, numbers);
            } else {
                const std::size_t start = static_cast<std::size_t>(row.Column - 1);
                const std::string_view rest =
                    start < line.size() ? std::string_view(line).substr(start, kMaxValueLength) : std::string_view();
                row.Store(Options, Trim(rest));
            }
        }
    }
    if (F.bad()) throw IOError(WindowsErrorFromErrno(EIO), std::strerror(EIO));
}

}  // namespace qv

#include "formats/IdfScanSection.h"

#include <array>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/Conversion.h"
#include "core/NumberText.h"
#include "formats/DocumentScanBlocks.h"
#include "formats/DocumentText.h"
#include "formats/IdfText.h"

namespace qv {
namespace {

using idf::KeyMatches;
using idf::LenientInt;
using idf::LenientSingle;

constexpr std::size_t kIdfTextChars = 200;      // characters taken from a key line
constexpr std::size_t kFileNameChars = 300;  // "[DATEINAME] "
constexpr std::string_view kLineColorKey = "[LINECOLOR]";

// ---- Writing -------------------------------------------------------------------------------

std::string IdfScanInt(std::int64_t value, int width) { return FormatIntWidth(value, width); }
std::string IdfScanReal(float value, int width, int decimals) { return FormatFixedWidth(value, width, decimals); }
std::string IdfScanText(std::string_view value) { return EscapeLineBreaks(value); }

// The number lines of a section in file order, one table for the writer and the reader. The
// file name stands between "[ADDON]" and "[MITTELWERT]" (kIdfNameAfter lines come first).
struct IdfNumberLine {
    std::string_view Key;  // without its trailing blank
    std::variant<std::int32_t TMeasurementParameter::*, float TMeasurementParameter::*> Field;
    int Width = 10;
    int Decimals = 0;  // of a real
};

using M = TMeasurementParameter;
const std::array<IdfNumberLine, 27> kIdfNumberLines = {{
    {"[STUETZNEU]", &M::NOOFBASEPOINTSNEW},
    {"[TEILER]", &M::DIVIDER},
    {"[STUETZ]", &M::BASEPOINTS},
    {"[START]", &M::STARTPOSITION, 8, 4},  // nine decimals in an appended section
    {"[STARTORG]", &M::STARTPOSITIONORG, 13, 9},
    {"[SCHRITT]", &M::STEP, 13, 9},
    {"[ENDE]", &M::ENDPOSITION, 13, 9},
    {"[ENDEORG]", &M::ENDPOSITIONORG, 13, 9},
    {"[DAUER]", &M::SCANTIME, 10, 4},
    {"[DATEN]", &M::NOOFDATAPOINTS},
    {"[DATENORG]", &M::NOOFDATAPOINTSORG},  // written as the length of IOBS
    {"[ADDON]", &M::ADDON},
    {"[MITTELWERT]", &M::AVERAGE, 8, 4},
    {"[SIGMA]", &M::SIGMA, 8, 4},
    {"[RVALUE]", &M::RVALUE, 8, 4},
    {"[IMIN]", &M::IMIN},
    {"[IMAX]", &M::IMAX},
    {"[IMINORG]", &M::IMINORG},
    {"[IMAXORG]", &M::IMAXORG},
    {"[ADDON3D]", &M::ADDON3D},
    {"[DATEN3D]", &M::NOOFDATA3D},
    {"[DATEN3DORG]", &M::NOOFDATA3DORG},
    {"[IMIN3D]", &M::IMIN3D},
    {"[IMAX3D]", &M::IMAX3D},
    {"[IMIN3DORG]", &M::IMIN3DORG},
    {"[IMAX3DORG]", &M::IMAX3DORG},
    {"[ANZAHL]", &M::NOOFADDITIONALSCANS},
}};
constexpr std::size_t kIdfNameAfter = 12;  // "[STUETZNEU]" .. "[ADDON]"

void WriteIdfNumberLine(std::ostream& F, const M& s, const IdfNumberLine& line, bool appended) {
    const std::string key = std::string(line.Key) + " ";
    if (const auto* integer = std::get_if<std::int32_t M::*>(&line.Field)) {
        const std::int64_t value = *integer == &M::NOOFDATAPOINTSORG ? static_cast<std::int64_t>(s.IOBS.size()) : s.**integer;
        WriteDocLine(F, key, IdfScanInt(value, line.Width));
        return;
    }
    const float M::*real = std::get<float M::*>(line.Field);
    const bool nineDecimals = appended && real == &M::STARTPOSITION;
    WriteDocLine(F, key, IdfScanReal(s.*real, nineDecimals ? 13 : line.Width, nineDecimals ? 9 : line.Decimals));
}

void WriteCounts(std::ostream& F, std::string_view key, const TDynamicIntegerarray& counts) {
    WriteDocValues(F, key, counts, [](std::int32_t c) { return FormatIntWidth(c, 10); });
}

// ---- Reading -------------------------------------------------------------------------------

std::string IdfScanTextValue(std::string_view value) { return UnescapeLineBreaks(value); }

// Stores a line of the runs shared with the document (DocumentScanBlocks.h), if it is one.
void StoreSharedLine(const std::string& line, TMeasurementParameter& s) {
    for (const auto lines : {std::span<const docscan::ScanLine>(docscan::kSampleTextLines),
                             std::span<const docscan::ScanLine>(docscan::kInstrumentLines)}) {
        for (const docscan::ScanLine& l : lines) {
            const std::string_view key = docscan::ScanLineKey(l, kLineColorKey);
            if (!KeyMatches(line, key)) continue;
            docscan::StoreScanLine(s, l, DocValue(line, key.size() + 1, kIdfTextChars), false);
            return;
        }
    }
}

// "[PRIMMONOCHROM]" holds the flag inverted: 0 means a primary monochromator.
void StorePrimMonochrom(TMeasurementParameter& s, std::string_view v) {
    s.PRIMMONOCHROM = FileValueToPrimMonochrom(LenientInt(v) != 0);
}

// Reads the NOOFDATAPOINTSORG counts that follow the list key Key of Section, across line ends,
// and skips the rest of the last values line. A file cut off inside the list, or a list that the
// next key cuts short, is damaged: its missing counts are not zeros; the file is refused naming
// the list.
void ReadIdfCounts(std::istream& F, std::string_view section, std::string_view key, std::int32_t count,
                   TDynamicIntegerarray& list) {
    CheckDocCount(count, F);
    list.assign(static_cast<std::size_t>(count), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!DocListGoesOn(F)) RefuseListLength(section, key, static_cast<std::int64_t>(i), count);
        list[i] = ReadDocListInteger(F);
    }
    SkipDocLine(F);
}

void StoreIdfScanLine(std::istream& F, const std::string& line, TMeasurementParameter& s, bool appended,
                      std::string_view section) {
    if (KeyMatches(line, "[IOBS]")) return ReadIdfCounts(F, section, "[IOBS]", s.NOOFDATAPOINTSORG, s.IOBS);
    if (KeyMatches(line, "[ICALC]")) return ReadIdfCounts(F, section, "[ICALC]", s.NOOFDATAPOINTSORG, s.ICALC);
    if (KeyMatches(line, "[DATEINAME]")) {
        if (appended) s.SCANNAME = IdfScanTextValue(DocValue(line, 12, kFileNameChars));
        return;
    }
    if (KeyMatches(line, "[DIFFRNUMBER]")) {
        s.DIFFRNUMBER = LenientInt(DocValue(line, appended ? 14 : 15, kIdfTextChars));
        return;
    }
    if (KeyMatches(line, "[PRIMMONOCHROM]")) return StorePrimMonochrom(s, DocValue(line, 16, kIdfTextChars));
    for (const IdfNumberLine& number : kIdfNumberLines) {
        if (!KeyMatches(line, number.Key)) continue;
        const std::string value = DocValue(line, number.Key.size() + 1, kIdfTextChars);
        if (const auto* integer = std::get_if<std::int32_t M::*>(&number.Field)) s.**integer = LenientInt(value);
        else s.*std::get<float M::*>(number.Field) = LenientSingle(value);
        return;
    }
    if (KeyMatches(line, "[TITEL1]") || KeyMatches(line, "[TITEL2]")) {
        const std::string title = DocValue(line, 9, kIdfTextChars);
        if (!title.empty()) s.TITEL.push_back(IdfScanTextValue(title));
        return;
    }
    StoreSharedLine(line, s);
}

}  // namespace

void ExportIdfScanSection(std::ostream& F, const TMeasurementParameter& Scan, std::uint8_t Number) {
    const TMeasurementParameter& s = Scan;
    const bool appended = Number != 0;
    WriteDocLine(F, appended ? "[MEASURING" + IntToStr(Number) + "]" : std::string("[MEASURING]"));
    for (std::size_t i = 0; i < kIdfNumberLines.size(); ++i) {
        if (i == kIdfNameAfter) WriteDocLine(F, "[DATEINAME] ", IdfScanText(s.SCANNAME));
        WriteIdfNumberLine(F, s, kIdfNumberLines[i], appended);
    }
    WriteCounts(F, "[IOBS]", s.IOBS);
    // The reader takes the length of IOBS for ICALC too, so a list of another length is left out.
    if (!s.ICALC.empty() && s.ICALC.size() == s.IOBS.size()) WriteCounts(F, "[ICALC]", s.ICALC);
    docscan::WriteScanLines(F, s, docscan::kSampleTextLines, kLineColorKey);
    WriteDocLine(F, "[TITEL1] ", s.TITEL.size() > 0 ? IdfScanText(s.TITEL[0]) : std::string());
    WriteDocLine(F, "[TITEL2] ", s.TITEL.size() > 1 ? IdfScanText(s.TITEL[1]) : std::string());
    docscan::WriteScanLines(F, s, docscan::kInstrumentLines, kLineColorKey);
    WriteDocLine(F, "[PRIMMONOCHROM] ", IdfScanInt(BoolToInt(PrimMonochromToFileValue(s.PRIMMONOCHROM)), 12));
}

void ImportIdfScanSection(std::istream& F, TMeasurementParameter& Scan, bool Appended, std::string_view Section) {
    while (!DocAtEnd(F)) {
        const std::string line = ReadDocLine(F);
        if (Appended ? KeyMatches(line, "[MEASURING") : KeyMatches(line, "[PROFILPARAMETER]")) return;
        StoreIdfScanLine(F, line, Scan, Appended, Section);
    }
}

}  // namespace qv

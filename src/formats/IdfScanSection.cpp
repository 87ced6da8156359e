#include "formats/IdfScanSection.h"

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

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

constexpr std::size_t kTextChars = 200;      // characters taken from a key line
constexpr std::size_t kFileNameChars = 300;  // "[DATEINAME] "

// ---- Writing -------------------------------------------------------------------------------

std::string Int(std::int64_t value, int width) { return FormatIntWidth(value, width); }
std::string Real(float value, int width, int decimals) { return FormatFixedWidth(value, width, decimals); }
std::string Text(std::string_view value) { return EscapeLineBreaks(value); }

void WriteCounts(std::ostream& F, std::string_view key, const TDynamicIntegerarray& counts) {
    WriteDocValues(F, key, counts, [](std::int32_t c) { return FormatIntWidth(c, 10); });
}

// ---- Reading -------------------------------------------------------------------------------

using Store = void (*)(TMeasurementParameter&, std::string_view);

// One single-line key: its bracketed word, the 1-based column its value starts at and where the
// trimmed value goes.
struct ScanKey {
    std::string_view key;
    std::size_t column;
    Store store;
};

std::string TextValue(std::string_view value) { return UnescapeLineBreaks(value); }

// The keys both kinds of section read, in writer order. "[DATEINAME]" and "[DIFFRNUMBER]" are
// handled apart, since the two kinds differ there.
constexpr ScanKey kScanKeys[] = {
    {"[STUETZNEU]", 12, [](TMeasurementParameter& s, std::string_view v) { s.NOOFBASEPOINTSNEW = LenientInt(v); }},
    {"[TEILER]", 9, [](TMeasurementParameter& s, std::string_view v) { s.DIVIDER = LenientInt(v); }},
    {"[STUETZ]", 9, [](TMeasurementParameter& s, std::string_view v) { s.BASEPOINTS = LenientInt(v); }},
    {"[START]", 8, [](TMeasurementParameter& s, std::string_view v) { s.STARTPOSITION = LenientSingle(v); }},
    {"[STARTORG]", 11, [](TMeasurementParameter& s, std::string_view v) { s.STARTPOSITIONORG = LenientSingle(v); }},
    {"[SCHRITT]", 10, [](TMeasurementParameter& s, std::string_view v) { s.STEP = LenientSingle(v); }},
    {"[ENDE]", 7, [](TMeasurementParameter& s, std::string_view v) { s.ENDPOSITION = LenientSingle(v); }},
    {"[ENDEORG]", 10, [](TMeasurementParameter& s, std::string_view v) { s.ENDPOSITIONORG = LenientSingle(v); }},
    {"[DAUER]", 8, [](TMeasurementParameter& s, std::string_view v) { s.SCANTIME = LenientSingle(v); }},
    {"[DATEN]", 8, [](TMeasurementParameter& s, std::string_view v) { s.NOOFDATAPOINTS = LenientInt(v); }},
    {"[DATENORG]", 11, [](TMeasurementParameter& s, std::string_view v) { s.NOOFDATAPOINTSORG = LenientInt(v); }},
    {"[ADDON]", 8, [](TMeasurementParameter& s, std::string_view v) { s.ADDON = LenientInt(v); }},
    {"[MITTELWERT]", 13, [](TMeasurementParameter& s, std::string_view v) { s.AVERAGE = LenientSingle(v); }},
    {"[SIGMA]", 8, [](TMeasurementParameter& s, std::string_view v) { s.SIGMA = LenientSingle(v); }},
    {"[RVALUE]", 9, [](TMeasurementParameter& s, std::string_view v) { s.RVALUE = LenientSingle(v); }},
    {"[IMIN]", 7, [](TMeasurementParameter& s, std::string_view v) { s.IMIN = LenientInt(v); }},
    {"[IMAX]", 7, [](TMeasurementParameter& s, std::string_view v) { s.IMAX = LenientInt(v); }},
    {"[IMINORG]", 10, [](TMeasurementParameter& s, std::string_view v) { s.IMINORG = LenientInt(v); }},
    {"[IMAXORG]", 10, [](TMeasurementParameter& s, std::string_view v) { s.IMAXORG = LenientInt(v); }},
    {"[ADDON3D]", 10, [](TMeasurementParameter& s, std::string_view v) { s.ADDON3D = LenientInt(v); }},
    {"[DATEN3D]", 10, [](TMeasurementParameter& s, std::string_view v) { s.NOOFDATA3D = LenientInt(v); }},
    {"[DATEN3DORG]", 13, [](TMeasurementParameter& s, std::string_view v) { s.NOOFDATA3DORG = LenientInt(v); }},
    {"[IMIN3D]", 9, [](TMeasurementParameter& s, std::string_view v) { s.IMIN3D = LenientInt(v); }},
    {"[IMAX3D]", 9, [](TMeasurementParameter& s, std::string_view v) { s.IMAX3D = LenientInt(v); }},
    {"[IMIN3DORG]", 12, [](TMeasurementParameter& s, std::string_view v) { s.IMIN3DORG = LenientInt(v); }},
    {"[IMAX3DORG]", 12, [](TMeasurementParameter& s, std::string_view v) { s.IMAX3DORG = LenientInt(v); }},
    {"[ANZAHL]", 9, [](TMeasurementParameter& s, std::string_view v) { s.NOOFADDITIONALSCANS = LenientInt(v); }},
    {"[OPERATOR]", 11, [](TMeasurementParameter& s, std::string_view v) { s.OPERATOR = TextValue(v); }},
    {"[SAMPLEIDENT]", 14, [](TMeasurementParameter& s, std::string_view v) { s.SAMPLEIDENT = TextValue(v); }},
    {"[DATETIME]", 11, [](TMeasurementParameter& s, std::string_view v) { s.DATETIME = TextValue(v); }},
    {"[GENERATORSET]", 15, [](TMeasurementParameter& s, std::string_view v) { s.GENERATORSET = TextValue(v); }},
    {"[DIFFRTYPE]", 12, [](TMeasurementParameter& s, std::string_view v) { s.DIFFRTYPE = TextValue(v); }},
    {"[TITEL1]", 9, [](TMeasurementParameter& s, std::string_view v) { if (!v.empty()) s.TITEL.push_back(TextValue(v)); }},
    {"[TITEL2]", 9, [](TMeasurementParameter& s, std::string_view v) { if (!v.empty()) s.TITEL.push_back(TextValue(v)); }},
    {"[DIVSLIT]", 10, [](TMeasurementParameter& s, std::string_view v) { s.DIVSLIT = LenientSingle(v); }},
    {"[RECSLIT]", 10, [](TMeasurementParameter& s, std::string_view v) { s.RECSLIT = LenientSingle(v); }},
    {"[FILECREATOR]", 14, [](TMeasurementParameter& s, std::string_view v) { s.FILECREATOR = TextValue(v); }},
    {"[LASTMODDATETIME]", 18, [](TMeasurementParameter& s, std::string_view v) { s.LASTMODDATETIME = TextValue(v); }},
    {"[FILECREATETIME]", 17, [](TMeasurementParameter& s, std::string_view v) { s.FILECREATETIME = TextValue(v); }},
    {"[LASTMODACTION]", 16, [](TMeasurementParameter& s, std::string_view v) { s.LASTMODACTION = TextValue(v); }},
    {"[LASTEDITOR]", 14, [](TMeasurementParameter& s, std::string_view v) { s.LASTEDITOR = TextValue(v); }},
    {"[LASTCOMPUTER]", 15, [](TMeasurementParameter& s, std::string_view v) { s.LASTCOMPUTER = TextValue(v); }},
    {"[LINECOLOR]", 12, [](TMeasurementParameter& s, std::string_view v) { s.MPLINECOLOR = LenientInt(v); }},
    {"[FILLCOLOR]", 12, [](TMeasurementParameter& s, std::string_view v) { s.FILLCOLOR = LenientInt(v); }},
    {"[RAWDATAORG]", 13, [](TMeasurementParameter& s, std::string_view v) { s.RAWDATAORG = IntToRawDataOrigin(LenientInt(v)); }},
    {"[SCANTYPE]", 11, [](TMeasurementParameter& s, std::string_view v) { s.SCANTYPE = TextValue(v); }},
    {"[SCANSTEPTIME]", 15, [](TMeasurementParameter& s, std::string_view v) { s.SCANSTEPTIME = LenientSingle(v); }},
    {"[TEMPERATURE]", 14, [](TMeasurementParameter& s, std::string_view v) { s.TEMPERATURE = LenientSingle(v); }},
    {"[GONIORADIUS]", 14, [](TMeasurementParameter& s, std::string_view v) { s.GONIORADIUS = LenientSingle(v); }},
    {"[DISTFOCDIVSLIT]", 17, [](TMeasurementParameter& s, std::string_view v) { s.DISTFOCDIVSLIT = LenientSingle(v); }},
    {"[DIVSLITTYPE]", 14, [](TMeasurementParameter& s, std::string_view v) { s.DIVSLITTYPE = static_cast<std::uint8_t>(LenientInt(v)); }},
    {"[IRRADIATEDLENGTH]", 19, [](TMeasurementParameter& s, std::string_view v) { s.IRRADIATEDLENGTH = LenientSingle(v); }},
    {"[SAMPLELENGTH]", 15, [](TMeasurementParameter& s, std::string_view v) { s.SAMPLELENGTH = LenientSingle(v); }},
    {"[ANODEMATERIAL]", 16, [](TMeasurementParameter& s, std::string_view v) { s.ANODEMATERIAL = IntToAnodeMaterial(LenientInt(v)); }},
};

// "[PRIMMONOCHROM]" holds the flag inverted: 0 means a primary monochromator.
void StorePrimMonochrom(TMeasurementParameter& s, std::string_view v) {
    s.PRIMMONOCHROM = FileValueToPrimMonochrom(LenientInt(v) != 0);
}

// Reads the NOOFDATAPOINTSORG counts that follow a list key, across line ends, and skips the
// rest of the last values line.
void ReadCounts(std::istream& F, std::int32_t count, TDynamicIntegerarray& list) {
    CheckDocCount(count, F);
    list.assign(static_cast<std::size_t>(count), 0);
    for (std::int32_t& c : list) c = ReadDocInteger(F);
    SkipDocLine(F);
}

void StoreLine(std::istream& F, const std::string& line, TMeasurementParameter& s, bool appended) {
    if (KeyMatches(line, "[IOBS]")) return ReadCounts(F, s.NOOFDATAPOINTSORG, s.IOBS);
    if (KeyMatches(line, "[ICALC]")) return ReadCounts(F, s.NOOFDATAPOINTSORG, s.ICALC);
    if (KeyMatches(line, "[DATEINAME]")) {
        if (appended) s.SCANNAME = TextValue(DocValue(line, 12, kFileNameChars));
        return;
    }
    if (KeyMatches(line, "[DIFFRNUMBER]")) {
        s.DIFFRNUMBER = LenientInt(DocValue(line, appended ? 14 : 15, kTextChars));
        return;
    }
    if (KeyMatches(line, "[PRIMMONOCHROM]")) return StorePrimMonochrom(s, DocValue(line, 16, kTextChars));
    for (const ScanKey& k : kScanKeys) {
        if (KeyMatches(line, k.key)) {
            k.store(s, DocValue(line, k.column, kTextChars));
            return;
        }
    }
}

}  // namespace

void ExportIdfScanSection(std::ostream& F, const TMeasurementParameter& Scan, std::uint8_t Number) {
    const TMeasurementParameter& s = Scan;
    const bool appended = Number != 0;
    WriteDocLine(F, appended ? "[MEASURING" + IntToStr(Number) + "]" : std::string("[MEASURING]"));
    WriteDocLine(F, "[STUETZNEU] ", Int(s.NOOFBASEPOINTSNEW, 10));
    WriteDocLine(F, "[TEILER] ", Int(s.DIVIDER, 10));
    WriteDocLine(F, "[STUETZ] ", Int(s.BASEPOINTS, 10));
    WriteDocLine(F, "[START] ", appended ? Real(s.STARTPOSITION, 13, 9) : Real(s.STARTPOSITION, 8, 4));
    WriteDocLine(F, "[STARTORG] ", Real(s.STARTPOSITIONORG, 13, 9));
    WriteDocLine(F, "[SCHRITT] ", Real(s.STEP, 13, 9));
    WriteDocLine(F, "[ENDE] ", Real(s.ENDPOSITION, 13, 9));
    WriteDocLine(F, "[ENDEORG] ", Real(s.ENDPOSITIONORG, 13, 9));
    WriteDocLine(F, "[DAUER] ", Real(s.SCANTIME, 10, 4));
    WriteDocLine(F, "[DATEN] ", Int(s.NOOFDATAPOINTS, 10));
    WriteDocLine(F, "[DATENORG] ", Int(static_cast<std::int64_t>(s.IOBS.size()), 10));
    WriteDocLine(F, "[ADDON] ", Int(s.ADDON, 10));
    WriteDocLine(F, "[DATEINAME] ", Text(s.SCANNAME));
    WriteDocLine(F, "[MITTELWERT] ", Real(s.AVERAGE, 8, 4));
    WriteDocLine(F, "[SIGMA] ", Real(s.SIGMA, 8, 4));
    WriteDocLine(F, "[RVALUE] ", Real(s.RVALUE, 8, 4));
    WriteDocLine(F, "[IMIN] ", Int(s.IMIN, 10));
    WriteDocLine(F, "[IMAX] ", Int(s.IMAX, 10));
    WriteDocLine(F, "[IMINORG] ", Int(s.IMINORG, 10));
    WriteDocLine(F, "[IMAXORG] ", Int(s.IMAXORG, 10));
    WriteDocLine(F, "[ADDON3D] ", Int(s.ADDON3D, 10));
    WriteDocLine(F, "[DATEN3D] ", Int(s.NOOFDATA3D, 10));
    WriteDocLine(F, "[DATEN3DORG] ", Int(s.NOOFDATA3DORG, 10));
    WriteDocLine(F, "[IMIN3D] ", Int(s.IMIN3D, 10));
    WriteDocLine(F, "[IMAX3D] ", Int(s.IMAX3D, 10));
    WriteDocLine(F, "[IMIN3DORG] ", Int(s.IMIN3DORG, 10));
    WriteDocLine(F, "[IMAX3DORG] ", Int(s.IMAX3DORG, 10));
    WriteDocLine(F, "[ANZAHL] ", Int(s.NOOFADDITIONALSCANS, 10));
    WriteCounts(F, "[IOBS]", s.IOBS);
    // The reader takes the length of IOBS for ICALC too, so a list of another length is left out.
    if (!s.ICALC.empty() && s.ICALC.size() == s.IOBS.size()) WriteCounts(F, "[ICALC]", s.ICALC);
    docscan::WriteSampleTextLines(F, s);
    WriteDocLine(F, "[TITEL1] ", s.TITEL.size() > 0 ? Text(s.TITEL[0]) : std::string());
    WriteDocLine(F, "[TITEL2] ", s.TITEL.size() > 1 ? Text(s.TITEL[1]) : std::string());
    docscan::WriteInstrumentLines(F, s, "[LINECOLOR] ");
    WriteDocLine(F, "[PRIMMONOCHROM] ", Int(BoolToInt(PrimMonochromToFileValue(s.PRIMMONOCHROM)), 12));
}

void ImportIdfScanSection(std::istream& F, TMeasurementParameter& Scan, bool Appended) {
    while (!DocAtEnd(F)) {
        const std::string line = ReadDocLine(F);
        if (Appended ? KeyMatches(line, "[MEASURING") : KeyMatches(line, "[PROFILPARAMETER]")) return;
        StoreLine(F, line, Scan, Appended);
    }
}

}  // namespace qv

#include "formats/IdfPeakSection.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>
#include <span>
#include <string_view>
#include <variant>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "formats/DocumentPeakSection.h"
#include "formats/DocumentText.h"
#include "formats/IdfText.h"

namespace qv {
namespace {

using idf::IsTrue;
using idf::KeyMatches;
using idf::LenientInt;
using idf::LenientSingle;
using idf::TrueFalse;

constexpr std::size_t kIdfPeakValueChars = 100;
constexpr std::string_view kIdfPeakSection = "[PROFILPARAMETER]";

// Per-peak lists of reals in writer order (a null field is written as zeros).
using docpeaks::RealList;

constexpr RealList kRealsBeforeIndices[] = {
    {"[B1]", &TPeakTable::B1},
    {"[B2]", &TPeakTable::B2},
    {"[B3]", &TPeakTable::B3},
    {"[ASYM]", &TPeakTable::ASYM},
    {"[SIGASYM]", &TPeakTable::SIGASYM},
    {"[ALPHA]", &TPeakTable::ALPHA},
    {"[PROFILETA]", &TPeakTable::PROFILEETA},
    {"[SIGMAETA]", &TPeakTable::SIGMAETA},
    {"[REFL]", &TPeakTable::TWOTHETA},
    {"[REFLC]", nullptr},
    {"[FWHM]", &TPeakTable::FWHM},
    {"[SKAL]", &TPeakTable::PEAKHEIGHT},
    {"[FLAECHE]", &TPeakTable::AREA},
    {"[SIGMAREFL]", &TPeakTable::SIGMATWOTHETA},
    {"[SIGMAFWHM]", &TPeakTable::SIGMAFWHM},
    {"[SIGMASKAL]", nullptr},
    {"[FLAECHEC]", nullptr},
    {"[FOBS]", nullptr},
    {"[FCALC]", nullptr},
};
constexpr RealList kRealsAfterIndices[] = {
    {"[SHAPE]", &TPeakTable::SHAPE},
    {"[ESD]", &TPeakTable::ESD},
    {"[SINTL]", nullptr},
    {"[COSA]", nullptr},
    {"[SINA]", nullptr},
    {"[FESD]", nullptr},
};

// The header lines in file order, one table for the writer and the reader. A line holds a field
// of the table, or a value of the options that is only written (the reader ignores its key).
using OptionValue = std::string (*)(const TOptional&);
struct HeaderLine {
    std::string_view Key;  // without its trailing blank
    std::variant<std::int32_t TPeakTable::*, float TPeakTable::*, bool TPeakTable::*, OptionValue> Field;
    int Width = 8;
    int Decimals = 4;  // of a real
};

using P = TPeakTable;
const std::array<HeaderLine, 17> kHeaderLines = {{
    {"[ADDON]", &P::ADDON, 10},
    {"[ZEIGEZYKLUS]", [](const TOptional& o) { return FormatIntWidth(o.SHOWCYCLES, 10); }},
    {"[RPROFIL]", &P::RPROFILE},
    {"[RWPROFIL]", &P::RWPROFILE},
    {"[REXP]", &P::REXP},
    {"[GOOF]", &P::GOOF},
    {"[ZYKLEN]", [](const TOptional& o) { return FormatIntWidth(o.MAXCYCLES, 8); }},
    {"[PEAKS]", &P::NOOFPEAKSINRANGE},
    {"[GESPEAKS]", &P::NOOFPEAKS},  // written clamped to 0..4096, refused outside it
    {"[FLAECHEMAX]", &P::AREAMAX, 12, 7},
    {"[FLAECHEMAXORG]", &P::AREAMAXORG, 12, 7},
    {"[REFINEALPHA]", [](const TOptional& o) { return TrueFalse(o.REFA2A1RATIO); }},
    {"[REFINEHWB]", &P::REFINEHWB},
    {"[REFINEETA]", [](const TOptional& o) { return TrueFalse(o.REFSHAPE); }},
    {"[REFINEASYM]", &P::REFINEASYM},
    {"[DAMPEN]", [](const TOptional& o) { return FormatFixedWidth(o.DAMPEN, 12, 7); }},
    {"[ETASTART]", [](const TOptional& o) { return FormatFixedWidth(o.STARTSHAPE, 8, 4); }},
}};

void WriteHeaderLine(std::ostream& F, const TPeakTable& p, const TOptional& options, const HeaderLine& line, std::int32_t n) {
    const std::string key = std::string(line.Key) + " ";
    if (const auto* integer = std::get_if<std::int32_t P::*>(&line.Field))
        WriteDocLine(F, key, FormatIntWidth(*integer == &P::NOOFPEAKS ? n : p.**integer, line.Width));
    else if (const auto* real = std::get_if<float P::*>(&line.Field))
        WriteDocLine(F, key, FormatFixedWidth(p.**real, line.Width, line.Decimals));
    else if (const auto* flag = std::get_if<bool P::*>(&line.Field))
        WriteDocLine(F, key, TrueFalse(p.**flag));
    else
        WriteDocLine(F, key, std::get<OptionValue>(line.Field)(options));
}

void StoreHeaderLine(TPeakTable& p, const HeaderLine& line, std::string_view value) {
    if (const auto* integer = std::get_if<std::int32_t P::*>(&line.Field)) {
        const std::int32_t v = LenientInt(value);
        // Every list is read into entries 1..NOOFPEAKS of a table of 4096.
        if (*integer == &P::NOOFPEAKS && (v < 0 || v > kMaxPeaks))
            throw ParseError("Legacy document: peak count " + IntToStr(v) + " outside 0..4096");
        p.**integer = v;
    } else if (const auto* real = std::get_if<float P::*>(&line.Field)) {
        p.**real = LenientSingle(value);
    } else if (const auto* flag = std::get_if<bool P::*>(&line.Field)) {
        p.**flag = IsTrue(value);
    }
}

// The lists of reals the reader stores directly: the written lists the table holds, except
// "[FWHM]" and "[FLAECHE]", which derive more and are handled apart, and "[SKAL]", which is
// recomputed from the areas and not read; and "[SIGMAAREA]" of older files.
bool ReadDirectly(const RealList& list) {
    return list.field != nullptr && list.field != &P::FWHM && list.field != &P::AREA && list.field != &P::PEAKHEIGHT;
}
constexpr RealList kOlderReals[] = {{"[SIGMAAREA]", &TPeakTable::SIGMAAREA}};

// ---- Reading -------------------------------------------------------------------------------

// Reads the values of peaks 1..n that follow the list key of Line, across line ends, and skips
// the rest of the last values line. A list that the file ends inside, or that the next key cuts
// short, refuses the file naming the list: its missing peaks would be made up at 0 degrees.
template <typename ReadPeak>
void ReadIdfPeakList(std::istream& F, const std::string& line, std::int32_t n, ReadPeak read) {
    const std::string_view key = std::string_view(line).substr(0, line.find(']') + 1);
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!DocListGoesOn(F)) RefuseListLength(kIdfPeakSection, key, i - 1, n);
        read(i);
    }
    SkipDocLine(F);
}

float ReadIdfPeakSingle(std::istream& F) { return ToSingle(ReadDocReal(F)); }

// Stores one line of the section; false when the line ends it.
bool StoreIdfPeakLine(std::istream& F, const std::string& line, TPeakTable& p, const TOptional& options) {
    if (KeyMatches(line, "[MEASURING2]")) return false;
    const auto value = [&](std::size_t column) { return DocValue(line, column, kIdfPeakValueChars); };
    const std::int32_t n = p.NOOFPEAKS;

    for (const HeaderLine& header : kHeaderLines) {
        if (!KeyMatches(line, header.Key)) continue;
        StoreHeaderLine(p, header, value(header.Key.size() + 1));
        return true;
    }
    if (KeyMatches(line, "[FWHM]")) {
        const long double factor = options.TIPWIDTHTOFWHM;
        ReadIdfPeakList(F, line, n, [&](std::int32_t i) {
            p.FWHM[i] = ReadIdfPeakSingle(F);
            const long double tipWidth = std::max(p.FWHM[i], 0.02f) / factor;
            if (!std::isfinite(tipWidth)) throw ParseError("Legacy document: tip width of peak " + IntToStr(i) + " undefined");
            p.TIPWIDTH[i] = static_cast<float>(tipWidth);
        });
    } else if (KeyMatches(line, "[FLAECHE]")) {
        ReadIdfPeakList(F, line, n, [&](std::int32_t i) {
            p.AREA[i] = ReadIdfPeakSingle(F);
            if (p.AREA[i] > p.AREAMAXORG) p.AREAMAXORG = p.AREA[i];
            const double height = static_cast<double>(p.AREA[i]) / p.TIPWIDTH[i] / 1.6;
            p.PEAKHEIGHT[i] = std::isfinite(height) && std::fabs(height) <= FLT_MAX ? static_cast<float>(height) : 0.0f;
            p.PEAKHEIGHTMAX = std::max(p.PEAKHEIGHTMAX, p.PEAKHEIGHT[i]);
        });
    } else if (KeyMatches(line, "[H_K_L_TEST]")) {
        ReadIdfPeakList(F, line, n, [&](std::int32_t i) { docpeaks::ReadHkl(F, p, i); });
    } else if (KeyMatches(line, "[ALPHA2]")) {
        ReadIdfPeakList(F, line, n, [&](std::int32_t i) { p.ALPHA2[i] = ReadDocInteger(F); });
    } else if (KeyMatches(line, "[MULT]")) {
        ReadIdfPeakList(F, line, n, [&](std::int32_t i) { p.MULT[i] = ReadDocInteger(F); });
    } else if (KeyMatches(line, "[SOURCE]")) {
        ReadIdfPeakList(F, line, n, [&](std::int32_t i) { p.SOURCE[i] = IntToPeakSource(ReadDocInteger(F)); });
    } else {
        for (const auto lists : {std::span<const RealList>(kRealsBeforeIndices), std::span<const RealList>(kRealsAfterIndices),
                                 std::span<const RealList>(kOlderReals)}) {
            for (const RealList& list : lists) {
                if (!ReadDirectly(list) || !KeyMatches(line, list.key)) continue;
                ReadIdfPeakList(F, line, n, [&](std::int32_t i) { (p.*list.field)[i] = ReadIdfPeakSingle(F); });
                return true;
            }
        }
    }
    return true;
}

}  // namespace

void ExportIdfPeakSection(std::ostream& F, const TPeakTable& Peaks, const TOptional& Options) {
    const TPeakTable& p = Peaks;
    const std::int32_t n = std::clamp(p.NOOFPEAKS, 0, kMaxPeaks);
    WriteDocLine(F, "[PROFILPARAMETER]");
    for (const HeaderLine& line : kHeaderLines) WriteHeaderLine(F, p, Options, line, n);
    docpeaks::WriteRealLists(F, p, n, kRealsBeforeIndices);
    docpeaks::WriteHklAndAlpha2Lists(F, p, n);
    WriteDocList(F, "[AUSWAHL]", n, [](std::int32_t) { return FormatIntWidth(0, 5); });
    docpeaks::WriteRealLists(F, p, n, kRealsAfterIndices);
    docpeaks::WriteMultAndSourceLists(F, p, n);
}

void ImportIdfPeakSection(std::istream& F, TPeakTable& Peaks, const TOptional& Options) {
    while (!DocAtEnd(F)) {
        if (!StoreIdfPeakLine(F, ReadDocLine(F), Peaks, Options)) return;
    }
}

}  // namespace qv

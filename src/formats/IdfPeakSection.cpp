#include "formats/IdfPeakSection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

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

constexpr std::size_t kValueChars = 100;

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

// The lists of reals the reader stores directly ("[FWHM]" and "[FLAECHE]" derive more and are
// handled apart; "[SKAL]" is recomputed from the areas and not read).
constexpr RealList kReadReals[] = {
    {"[B1]", &TPeakTable::B1},
    {"[B2]", &TPeakTable::B2},
    {"[B3]", &TPeakTable::B3},
    {"[ASYM]", &TPeakTable::ASYM},
    {"[SIGASYM]", &TPeakTable::SIGASYM},
    {"[ALPHA]", &TPeakTable::ALPHA},
    {"[PROFILETA]", &TPeakTable::PROFILEETA},
    {"[SIGMAETA]", &TPeakTable::SIGMAETA},
    {"[REFL]", &TPeakTable::TWOTHETA},
    {"[SIGMAREFL]", &TPeakTable::SIGMATWOTHETA},
    {"[SIGMAFWHM]", &TPeakTable::SIGMAFWHM},
    {"[SIGMAAREA]", &TPeakTable::SIGMAAREA},
    {"[SHAPE]", &TPeakTable::SHAPE},
    {"[ESD]", &TPeakTable::ESD},
};

// ---- Reading -------------------------------------------------------------------------------

// Reads the values of peaks 1..n that follow a list key, across line ends, and skips the rest of
// the last values line.
template <typename ReadPeak>
void ReadList(std::istream& F, std::int32_t n, ReadPeak read) {
    for (std::int32_t i = 1; i <= n; ++i) read(i);
    SkipDocLine(F);
}

float ReadSingle(std::istream& F) { return ToSingle(ReadDocReal(F)); }

// Stores one line of the section; false when the line ends it.
bool StoreLine(std::istream& F, const std::string& line, TPeakTable& p, const TOptional& options) {
    if (KeyMatches(line, "[MEASURING2]")) return false;
    const auto value = [&](std::size_t column) { return DocValue(line, column, kValueChars); };
    const std::int32_t n = p.NOOFPEAKS;

    if (KeyMatches(line, "[ADDON]")) p.ADDON = LenientInt(value(8));
    else if (KeyMatches(line, "[RPROFIL]")) p.RPROFILE = LenientSingle(value(10));
    else if (KeyMatches(line, "[RWPROFIL]")) p.RWPROFILE = LenientSingle(value(11));
    else if (KeyMatches(line, "[REXP]")) p.REXP = LenientSingle(value(7));
    else if (KeyMatches(line, "[GOOF]")) p.GOOF = LenientSingle(value(7));
    else if (KeyMatches(line, "[PEAKS]")) p.NOOFPEAKSINRANGE = LenientInt(value(8));
    else if (KeyMatches(line, "[GESPEAKS]")) {
        const std::int32_t peaks = LenientInt(value(11));
        // Every list is read into entries 1..NOOFPEAKS of a table of 4096.
        if (peaks < 0 || peaks > kMaxPeaks)
            throw ParseError("Legacy document: peak count " + IntToStr(peaks) + " outside 0..4096");
        p.NOOFPEAKS = peaks;
    } else if (KeyMatches(line, "[FLAECHEMAX]")) p.AREAMAX = LenientSingle(value(13));
    else if (KeyMatches(line, "[FLAECHEMAXORG]")) p.AREAMAXORG = LenientSingle(value(16));
    else if (KeyMatches(line, "[REFINEHWB]")) p.REFINEHWB = IsTrue(value(12));
    else if (KeyMatches(line, "[REFINEASYM]")) p.REFINEASYM = IsTrue(value(13));
    else if (KeyMatches(line, "[FWHM]")) {
        const long double factor = options.TIPWIDTHTOFWHM;
        ReadList(F, n, [&](std::int32_t i) {
            p.FWHM[i] = ReadSingle(F);
            const long double tipWidth = std::max(p.FWHM[i], 0.02f) / factor;
            if (!std::isfinite(tipWidth)) throw ParseError("Legacy document: tip width of peak " + IntToStr(i) + " undefined");
            p.TIPWIDTH[i] = static_cast<float>(tipWidth);
        });
    } else if (KeyMatches(line, "[FLAECHE]")) {
        ReadList(F, n, [&](std::int32_t i) {
            p.AREA[i] = ReadSingle(F);
            if (p.AREA[i] > p.AREAMAXORG) p.AREAMAXORG = p.AREA[i];
            const double height = static_cast<double>(p.AREA[i]) / p.TIPWIDTH[i] / 1.6;
            p.PEAKHEIGHT[i] = std::isfinite(height) && std::fabs(height) <= FLT_MAX ? static_cast<float>(height) : 0.0f;
            p.PEAKHEIGHTMAX = std::max(p.PEAKHEIGHTMAX, p.PEAKHEIGHT[i]);
        });
    } else if (KeyMatches(line, "[H_K_L_TEST]")) {
        ReadList(F, n, [&](std::int32_t i) { docpeaks::ReadHkl(F, p, i); });
    } else if (KeyMatches(line, "[ALPHA2]")) {
        ReadList(F, n, [&](std::int32_t i) { p.ALPHA2[i] = ReadDocInteger(F); });
    } else if (KeyMatches(line, "[MULT]")) {
        ReadList(F, n, [&](std::int32_t i) { p.MULT[i] = ReadDocInteger(F); });
    } else if (KeyMatches(line, "[SOURCE]")) {
        ReadList(F, n, [&](std::int32_t i) { p.SOURCE[i] = IntToPeakSource(ReadDocInteger(F)); });
    } else {
        for (const RealList& list : kReadReals) {
            if (KeyMatches(line, list.key)) {
                ReadList(F, n, [&](std::int32_t i) { (p.*list.field)[i] = ReadSingle(F); });
                break;
            }
        }
    }
    return true;
}

}  // namespace

void ExportIdfPeakSection(std::ostream& F, const TPeakTable& Peaks, const TOptional& Options) {
    const TPeakTable& p = Peaks;
    const std::int32_t n = std::clamp(p.NOOFPEAKS, 0, kMaxPeaks);
    const auto integer = [](std::int64_t v, int width) { return FormatIntWidth(v, width); };
    WriteDocLine(F, "[PROFILPARAMETER]");
    WriteDocLine(F, "[ADDON] ", integer(p.ADDON, 10));
    WriteDocLine(F, "[ZEIGEZYKLUS] ", integer(Options.SHOWCYCLES, 10));
    WriteDocLine(F, "[RPROFIL] ", FormatFixedWidth(p.RPROFILE, 8, 4));
    WriteDocLine(F, "[RWPROFIL] ", FormatFixedWidth(p.RWPROFILE, 8, 4));
    WriteDocLine(F, "[REXP] ", FormatFixedWidth(p.REXP, 8, 4));
    WriteDocLine(F, "[GOOF] ", FormatFixedWidth(p.GOOF, 8, 4));
    WriteDocLine(F, "[ZYKLEN] ", integer(Options.MAXCYCLES, 8));
    WriteDocLine(F, "[PEAKS] ", integer(p.NOOFPEAKSINRANGE, 8));
    WriteDocLine(F, "[GESPEAKS] ", integer(n, 8));
    WriteDocLine(F, "[FLAECHEMAX] ", FormatFixedWidth(p.AREAMAX, 12, 7));
    WriteDocLine(F, "[FLAECHEMAXORG] ", FormatFixedWidth(p.AREAMAXORG, 12, 7));
    WriteDocLine(F, "[REFINEALPHA] ", TrueFalse(Options.REFA2A1RATIO));
    WriteDocLine(F, "[REFINEHWB] ", TrueFalse(p.REFINEHWB));
    WriteDocLine(F, "[REFINEETA] ", TrueFalse(Options.REFSHAPE));
    WriteDocLine(F, "[REFINEASYM] ", TrueFalse(p.REFINEASYM));
    WriteDocLine(F, "[DAMPEN] ", FormatFixedWidth(Options.DAMPEN, 12, 7));
    WriteDocLine(F, "[ETASTART] ", FormatFixedWidth(Options.STARTSHAPE, 8, 4));
    docpeaks::WriteRealLists(F, p, n, kRealsBeforeIndices);
    docpeaks::WriteHklAndAlpha2Lists(F, p, n);
    WriteDocList(F, "[AUSWAHL]", n, [&](std::int32_t) { return integer(0, 5); });
    docpeaks::WriteRealLists(F, p, n, kRealsAfterIndices);
    docpeaks::WriteMultAndSourceLists(F, p, n);
}

void ImportIdfPeakSection(std::istream& F, TPeakTable& Peaks, const TOptional& Options) {
    while (!DocAtEnd(F)) {
        if (!StoreLine(F, ReadDocLine(F), Peaks, Options)) return;
    }
}

}  // namespace qv

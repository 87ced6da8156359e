#include "formats/DocumentPeakSection.h"

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "formats/DocumentText.h"

namespace qv {
namespace {

constexpr std::size_t kValueChars = 100;

struct RealList {
    const char* key;
    PeakArray<float> TPeakTable::*field;
};

// The lists of reals in file order: those before "[H_K_L_TEST]", those between "[ALPHA2]" and
// "[MULT]", and those between "[SOURCE]" and "[INCLUDED]".
constexpr std::array<RealList, 14> kFirstReals = {{
    {"[B1]", &TPeakTable::B1},
    {"[B2]", &TPeakTable::B2},
    {"[B3]", &TPeakTable::B3},
    {"[ASYM]", &TPeakTable::ASYM},
    {"[SIGASYM]", &TPeakTable::SIGASYM},
    {"[ALPHA]", &TPeakTable::ALPHA},
    {"[PROFILEETA]", &TPeakTable::PROFILEETA},
    {"[SIGMAETA]", &TPeakTable::SIGMAETA},
    {"[TWOTHETA]", &TPeakTable::TWOTHETA},
    {"[FWHM]", &TPeakTable::FWHM},
    {"[AREA]", &TPeakTable::AREA},
    {"[SIGMATWOTHETA]", &TPeakTable::SIGMATWOTHETA},
    {"[SIGMAFWHM]", &TPeakTable::SIGMAFWHM},
    {"[SIGMAAREA]", &TPeakTable::SIGMAAREA},
}};
constexpr std::array<RealList, 2> kMiddleReals = {{
    {"[SHAPE]", &TPeakTable::SHAPE},
    {"[ESD]", &TPeakTable::ESD},
}};
constexpr std::array<RealList, 5> kLastReals = {{
    {"[PEAKHEIGHT]", &TPeakTable::PEAKHEIGHT},
    {"[PEAKBACKGR]", &TPeakTable::PEAKBACKGR},
    {"[PEAKBACKGRAREA]", &TPeakTable::PEAKBACKGRAREA},
    {"[SIGNIFICANCE]", &TPeakTable::SIGNIFICANCE},
    {"[TIPWIDTH]", &TPeakTable::TIPWIDTH},
}};

// ---- Writing -------------------------------------------------------------------------------

// The key line, then the values of peaks 1..n, each in its form and followed by a blank.
template <typename Format>
void WriteList(std::ostream& F, std::string_view key, std::int32_t n, Format format) {
    WriteDocLine(F, key);
    std::string line;
    for (std::int32_t i = 1; i <= n; ++i) {
        line += format(i);
        line += ' ';
    }
    WriteDocLine(F, line);
}

template <std::size_t N>
void WriteReals(std::ostream& F, const TPeakTable& p, const std::array<RealList, N>& lists) {
    for (const RealList& list : lists)
        WriteList(F, list.key, p.NOOFPEAKS, [&](std::int32_t i) { return FormatFixedWidth((p.*list.field)[i], 12, 7); });
}

// ---- Reading -------------------------------------------------------------------------------

// Moves from the current values line past the next key line.
void NextList(std::istream& F) {
    SkipDocLine(F);
    SkipDocLine(F);
}

template <std::size_t N>
void ReadReals(std::istream& F, TPeakTable& p, const std::array<RealList, N>& lists, bool& first) {
    for (const RealList& list : lists) {
        if (!first) NextList(F);
        first = false;
        for (std::int32_t i = 1; i <= p.NOOFPEAKS; ++i) (p.*list.field)[i] = ToSingle(ReadDocReal(F));
    }
}

std::int32_t IntAt(std::istream& F, std::size_t column) { return StrToInt(ReadDocValue(F, column, kValueChars)); }
float RealAt(std::istream& F, std::size_t column) { return StrToSingle(ReadDocValue(F, column, kValueChars)); }

}  // namespace

void ExportPeakSection(std::ostream& F, const TPeakTable& Peaks) {
    const TPeakTable& p = Peaks;
    WriteDocLine(F, "[PROFILEPARAMETER]");
    WriteDocLine(F, "[ADDON] ", FormatIntWidth(p.ADDON, 10));
    WriteDocLine(F, "[RPROFILE] ", FormatFixedWidth(p.RPROFILE, 8, 4));
    WriteDocLine(F, "[RWPROFILE] ", FormatFixedWidth(p.RWPROFILE, 8, 4));
    WriteDocLine(F, "[REXP] ", FormatFixedWidth(p.REXP, 8, 4));
    WriteDocLine(F, "[GOOF] ", FormatFixedWidth(p.GOOF, 8, 4));
    WriteDocLine(F, "[NOOFPEAKSINRANGE] ", FormatIntWidth(p.NOOFPEAKSINRANGE, 8));
    WriteDocLine(F, "[NOOFPEAKS] ", FormatIntWidth(p.NOOFPEAKS, 8));
    WriteDocLine(F, "[AREAMAX] ", FormatFixedWidth(p.AREAMAX, 12, 7));
    WriteDocLine(F, "[AREAMAXORG] ", FormatFixedWidth(p.AREAMAXORG, 12, 7));
    WriteDocLine(F, "[REFINEHWB] ", IntToStr(BoolToInt(p.REFINEHWB)));
    WriteDocLine(F, "[REFINEASYM] ", IntToStr(BoolToInt(p.REFINEASYM)));
    if (p.NOOFPEAKS < 1) return;

    const auto integer = [](std::int64_t v, int width) { return FormatIntWidth(v, width); };
    WriteReals(F, p, kFirstReals);
    WriteList(F, "[H_K_L_TEST]", p.NOOFPEAKS, [&](std::int32_t i) {
        return integer(p.H[i], 4) + ' ' + integer(p.K[i], 4) + ' ' + integer(p.L[i], 4) + ' ' + integer(p.HKLFLAG[i], 4);
    });
    WriteList(F, "[ALPHA2]", p.NOOFPEAKS, [&](std::int32_t i) { return integer(p.ALPHA2[i], 5); });
    WriteReals(F, p, kMiddleReals);
    WriteList(F, "[MULT]", p.NOOFPEAKS, [&](std::int32_t i) { return integer(p.MULT[i], 8); });
    WriteList(F, "[SOURCE]", p.NOOFPEAKS, [&](std::int32_t i) { return integer(p.SOURCE[i], 8); });
    WriteReals(F, p, kLastReals);
    WriteList(F, "[INCLUDED]", p.NOOFPEAKS, [&](std::int32_t i) { return integer(BoolToInt(p.INCLUDED[i]), 8); });
    WriteList(F, "[MATCHED]", p.NOOFPEAKS, [&](std::int32_t i) { return integer(BoolToInt(p.MATCHED[i]), 8); });
}

void ImportPeakSection(std::istream& F, TPeakTable& Peaks) {
    TPeakTable& p = Peaks;
    ReadDocLine(F);  // "[PROFILEPARAMETER]"
    p.ADDON = IntAt(F, 8);
    p.RPROFILE = RealAt(F, 11);
    p.RWPROFILE = RealAt(F, 12);
    p.REXP = RealAt(F, 7);
    p.GOOF = RealAt(F, 7);
    p.NOOFPEAKSINRANGE = IntAt(F, 19);
    const std::int32_t peaks = IntAt(F, 12);
    // The table holds at most 4096 peaks.
    if (peaks < 0 || peaks > kMaxPeaks) throw Exception("Document: peak count " + IntToStr(peaks) + " outside 0..4096");
    p.NOOFPEAKS = peaks;
    p.AREAMAX = RealAt(F, 10);
    p.AREAMAXORG = RealAt(F, 13);
    p.REFINEHWB = IntToBool(IntAt(F, 12));
    p.REFINEASYM = IntToBool(IntAt(F, 13));
    if (peaks < 1) return;

    SkipDocLine(F);  // "[B1]"
    bool first = true;
    ReadReals(F, p, kFirstReals, first);
    for (std::int32_t i = 1; i <= peaks; ++i)
        if (p.AREA[i] > p.AREAMAXORG) p.AREAMAXORG = p.AREA[i];

    NextList(F);  // "[H_K_L_TEST]"
    for (std::int32_t i = 1; i <= peaks; ++i) {
        p.H[i] = ReadDocInteger(F);
        p.K[i] = ReadDocInteger(F);
        p.L[i] = ReadDocInteger(F);
        p.HKLFLAG[i] = static_cast<std::uint8_t>(ReadDocInteger(F));
    }
    NextList(F);  // "[ALPHA2]"
    for (std::int32_t i = 1; i <= peaks; ++i) p.ALPHA2[i] = ReadDocInteger(F);
    first = false;
    ReadReals(F, p, kMiddleReals, first);
    NextList(F);  // "[MULT]"
    for (std::int32_t i = 1; i <= peaks; ++i) p.MULT[i] = ReadDocInteger(F);
    NextList(F);  // "[SOURCE]"
    for (std::int32_t i = 1; i <= peaks; ++i) p.SOURCE[i] = IntToPeakSource(ReadDocInteger(F));
    ReadReals(F, p, kLastReals, first);
    NextList(F);  // "[INCLUDED]"
    for (std::int32_t i = 1; i <= peaks; ++i) p.INCLUDED[i] = IntToBool(ReadDocInteger(F));
    NextList(F);  // "[MATCHED]"
    for (std::int32_t i = 1; i <= peaks; ++i) p.MATCHED[i] = IntToBool(ReadDocInteger(F));
}

}  // namespace qv

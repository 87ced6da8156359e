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

using docpeaks::RealList;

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

// ---- Reading -------------------------------------------------------------------------------

// Moves from the current values line past the next key line.
void NextList(std::istream& F) {
    SkipDocLine(F);
    SkipDocLine(F);
}

void ReadReals(std::istream& F, TPeakTable& p, std::span<const RealList> lists, bool& first) {
    for (const RealList& list : lists) {
        if (!first) NextList(F);
        first = false;
        for (std::int32_t i = 1; i <= p.NOOFPEAKS; ++i) (p.*list.field)[i] = ToSingle(ReadDocReal(F));
    }
}

std::int32_t IntAt(std::istream& F, std::size_t column) { return StrToInt(ReadDocValue(F, column, kValueChars)); }
float RealAt(std::istream& F, std::size_t column) { return StrToSingle(ReadDocValue(F, column, kValueChars)); }

}  // namespace

namespace docpeaks {

void WriteRealLists(std::ostream& F, const TPeakTable& Peaks, std::int32_t Count, std::span<const RealList> Lists) {
    for (const RealList& list : Lists)
        WriteDocList(F, list.key, Count, [&](std::int32_t i) {
            return FormatFixedWidth(list.field ? (Peaks.*list.field)[i] : 0.0f, 12, 7);
        });
}

void WriteHklAndAlpha2Lists(std::ostream& F, const TPeakTable& Peaks, std::int32_t Count) {
    const TPeakTable& p = Peaks;
    const auto integer = [](std::int64_t v, int width) { return FormatIntWidth(v, width); };
    WriteDocList(F, "[H_K_L_TEST]", Count, [&](std::int32_t i) {
        return integer(p.H[i], 4) + ' ' + integer(p.K[i], 4) + ' ' + integer(p.L[i], 4) + ' ' + integer(p.HKLFLAG[i], 4);
    });
    WriteDocList(F, "[ALPHA2]", Count, [&](std::int32_t i) { return integer(p.ALPHA2[i], 5); });
}

void WriteMultAndSourceLists(std::ostream& F, const TPeakTable& Peaks, std::int32_t Count) {
    WriteDocList(F, "[MULT]", Count, [&](std::int32_t i) { return FormatIntWidth(Peaks.MULT[i], 8); });
    WriteDocList(F, "[SOURCE]", Count, [&](std::int32_t i) { return FormatIntWidth(Peaks.SOURCE[i], 8); });
}

void ReadHkl(std::istream& F, TPeakTable& Peaks, std::int32_t i) {
    Peaks.H[i] = ReadDocInteger(F);
    Peaks.K[i] = ReadDocInteger(F);
    Peaks.L[i] = ReadDocInteger(F);
    Peaks.HKLFLAG[i] = static_cast<std::uint8_t>(ReadDocInteger(F));
}

}  // namespace docpeaks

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

    const std::int32_t n = p.NOOFPEAKS;
    const auto flag = [](bool v) { return FormatIntWidth(BoolToInt(v), 8); };
    docpeaks::WriteRealLists(F, p, n, kFirstReals);
    docpeaks::WriteHklAndAlpha2Lists(F, p, n);
    docpeaks::WriteRealLists(F, p, n, kMiddleReals);
    docpeaks::WriteMultAndSourceLists(F, p, n);
    docpeaks::WriteRealLists(F, p, n, kLastReals);
    WriteDocList(F, "[INCLUDED]", n, [&](std::int32_t i) { return flag(p.INCLUDED[i]); });
    WriteDocList(F, "[MATCHED]", n, [&](std::int32_t i) { return flag(p.MATCHED[i]); });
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
    if (peaks < 0 || peaks > kMaxPeaks) throw ParseError("Document: peak count " + IntToStr(peaks) + " outside 0..4096");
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
    for (std::int32_t i = 1; i <= peaks; ++i) docpeaks::ReadHkl(F, p, i);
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

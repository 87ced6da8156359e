#include "formats/DocumentPeakSection.h"

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "formats/DocumentText.h"

namespace qv {
namespace {

constexpr std::size_t kPeakValueChars = 100;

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

std::int32_t PeakIntAt(std::istream& F, std::size_t column) { return StrToInt(ReadDocValue(F, column, kPeakValueChars)); }
float PeakRealAt(std::istream& F, std::size_t column) { return StrToSingle(ReadDocValue(F, column, kPeakValueChars)); }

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

namespace {

// ---- One table of the section, walked by the writer and the reader -------------------------

// A header line "[KEY] value": the reader takes the value from the column after the key.
struct HeaderField {
    std::string_view Key;  // with its trailing blank, as written
    std::variant<std::int32_t TPeakTable::*, float TPeakTable::*, bool TPeakTable::*> Field;
    int Width = 0;     // of the written value; 0: as IntToStr writes it
    int Decimals = 0;  // of a real
};

const std::array<HeaderField, 11> kHeaderFields = {{
    {"[ADDON] ", &TPeakTable::ADDON, 10},
    {"[RPROFILE] ", &TPeakTable::RPROFILE, 8, 4},
    {"[RWPROFILE] ", &TPeakTable::RWPROFILE, 8, 4},
    {"[REXP] ", &TPeakTable::REXP, 8, 4},
    {"[GOOF] ", &TPeakTable::GOOF, 8, 4},
    {"[NOOFPEAKSINRANGE] ", &TPeakTable::NOOFPEAKSINRANGE, 8},
    {"[NOOFPEAKS] ", &TPeakTable::NOOFPEAKS, 8},
    {"[AREAMAX] ", &TPeakTable::AREAMAX, 12, 7},
    {"[AREAMAXORG] ", &TPeakTable::AREAMAXORG, 12, 7},
    {"[REFINEHWB] ", &TPeakTable::REFINEHWB},
    {"[REFINEASYM] ", &TPeakTable::REFINEASYM},
}};

// The value column of a header line: the one after the key without its blank.
std::size_t ValueColumn(const HeaderField& f) { return f.Key.size(); }

void WriteHeaderField(std::ostream& F, const TPeakTable& p, const HeaderField& f) {
    std::string value;
    if (const auto* integer = std::get_if<std::int32_t TPeakTable::*>(&f.Field)) value = FormatIntWidth(p.**integer, f.Width);
    else if (const auto* real = std::get_if<float TPeakTable::*>(&f.Field)) value = FormatFixedWidth(p.**real, f.Width, f.Decimals);
    else value = IntToStr(BoolToInt(p.*std::get<bool TPeakTable::*>(f.Field)));
    WriteDocLine(F, f.Key, value);
}

void ReadHeaderField(std::istream& F, TPeakTable& p, const HeaderField& f) {
    if (const auto* integer = std::get_if<std::int32_t TPeakTable::*>(&f.Field)) {
        const std::int32_t value = PeakIntAt(F, ValueColumn(f));
        // The table holds at most 4096 peaks.
        if (*integer == &TPeakTable::NOOFPEAKS && (value < 0 || value > kMaxPeaks))
            throw ParseError("Document: peak count " + IntToStr(value) + " outside 0..4096");
        p.**integer = value;
    } else if (const auto* real = std::get_if<float TPeakTable::*>(&f.Field)) {
        p.**real = PeakRealAt(F, ValueColumn(f));
    } else {
        p.*std::get<bool TPeakTable::*>(f.Field) = IntToBool(PeakIntAt(F, ValueColumn(f)));
    }
}

// The per-peak lists in file order: real lists, the indices, and integer or flag lists.
enum class ListKind { Reals, Hkl, Alpha2, Mult, Source, Flags };
struct PeakList {
    ListKind Kind;
    std::span<const RealList> Reals = {};  // Kind Reals
    std::string_view Key = {};                       // Kind Flags
    PeakArray<bool> TPeakTable::*Flags = nullptr;  // Kind Flags
};

const std::array<PeakList, 9> kLists = {{
    {ListKind::Reals, kFirstReals},
    {ListKind::Hkl},
    {ListKind::Alpha2},
    {ListKind::Reals, kMiddleReals},
    {ListKind::Mult},
    {ListKind::Source},
    {ListKind::Reals, kLastReals},
    {ListKind::Flags, {}, "[INCLUDED]", &TPeakTable::INCLUDED},
    {ListKind::Flags, {}, "[MATCHED]", &TPeakTable::MATCHED},
}};

}  // namespace

void ExportPeakSection(std::ostream& F, const TPeakTable& Peaks) {
    const TPeakTable& p = Peaks;
    WriteDocLine(F, "[PROFILEPARAMETER]");
    for (const HeaderField& f : kHeaderFields) WriteHeaderField(F, p, f);
    if (p.NOOFPEAKS < 1) return;

    const std::int32_t n = p.NOOFPEAKS;
    for (const PeakList& list : kLists) {
        switch (list.Kind) {
            case ListKind::Reals: docpeaks::WriteRealLists(F, p, n, list.Reals); break;
            case ListKind::Hkl: docpeaks::WriteHklAndAlpha2Lists(F, p, n); break;
            case ListKind::Alpha2: break;  // written with the indices
            case ListKind::Mult: docpeaks::WriteMultAndSourceLists(F, p, n); break;
            case ListKind::Source: break;  // written with the multiplicities
            case ListKind::Flags: {
                const PeakArray<bool>& flags = p.*list.Flags;
                WriteDocList(F, list.Key, n, [&](std::int32_t i) { return FormatIntWidth(BoolToInt(flags[i]), 8); });
                break;
            }
        }
    }
}

void ImportPeakSection(std::istream& F, TPeakTable& Peaks) {
    TPeakTable& p = Peaks;
    ReadDocLine(F);  // "[PROFILEPARAMETER]"
    for (const HeaderField& f : kHeaderFields) ReadHeaderField(F, p, f);
    const std::int32_t peaks = p.NOOFPEAKS;
    if (peaks < 1) return;

    SkipDocLine(F);  // the key line of the first list
    bool first = true;
    for (const PeakList& list : kLists) {
        switch (list.Kind) {
            case ListKind::Reals: ReadReals(F, p, list.Reals, first); break;
            case ListKind::Hkl:
                NextList(F);
                for (std::int32_t i = 1; i <= peaks; ++i) docpeaks::ReadHkl(F, p, i);
                break;
            case ListKind::Alpha2:
                NextList(F);
                for (std::int32_t i = 1; i <= peaks; ++i) p.ALPHA2[i] = ReadDocInteger(F);
                break;
            case ListKind::Mult:
                NextList(F);
                for (std::int32_t i = 1; i <= peaks; ++i) p.MULT[i] = ReadDocInteger(F);
                break;
            case ListKind::Source:
                NextList(F);
                for (std::int32_t i = 1; i <= peaks; ++i) p.SOURCE[i] = IntToPeakSource(ReadDocInteger(F));
                break;
            case ListKind::Flags: {
                PeakArray<bool>& flags = p.*list.Flags;
                NextList(F);
                for (std::int32_t i = 1; i <= peaks; ++i) flags[i] = IntToBool(ReadDocInteger(F));
                break;
            }
        }
        first = false;
    }
    for (std::int32_t i = 1; i <= peaks; ++i)
        if (p.AREA[i] > p.AREAMAXORG) p.AREAMAXORG = p.AREA[i];
}

}  // namespace qv

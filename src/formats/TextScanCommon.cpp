#include "formats/TextScanCommon.h"

#include <algorithm>
#include <cmath>
#include <istream>

#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "formats/ScanFileConventions.h"
#include "numerics/ScanOperations.h"

namespace qv {

bool AtEndOfItems(std::istream& F) {
    using Traits = std::istream::traits_type;
    std::streambuf* buffer = F.rdbuf();
    if (buffer == nullptr) return true;
    // The separators of ReadDocInteger and ReadDocReal: every byte up to and including the blank.
    for (int c = buffer->sgetc(); c != Traits::eof(); c = buffer->snextc())
        if (static_cast<unsigned char>(Traits::to_char_type(c)) > ' ') return false;
    return true;
}

bool CountsFitField(const TDynamicIntegerarray& Counts, std::int32_t Lowest, std::int32_t Highest,
                    std::int32_t& Status) {
    if (Counts.empty() || (MinOfCounts(Counts) >= Lowest && MaxOfCounts(Counts) <= Highest)) return true;
    Status = kStatusRefused;
    ShowError(ResText(Res::CountsOutsideRange) + " " + IntToStr(Lowest) + " " + ResText(Res::CountsRangeTo) + " " +
              IntToStr(Highest) + " " + ResText(Res::CountsCannotBeStoredInFormat));
    return false;
}

bool AtEndOfItems(std::istream& F, bool& NewLine) {
    using Traits = std::istream::traits_type;
    NewLine = false;
    std::streambuf* buffer = F.rdbuf();
    if (buffer == nullptr) return true;
    // Blanks first: they are most of what separates the counts.
    for (int c = buffer->sgetc(); c != Traits::eof(); c = buffer->snextc()) {
        if (c == ' ') continue;
        if (static_cast<unsigned char>(Traits::to_char_type(c)) > ' ') return false;
        if (c == '\n') NewLine = true;
    }
    return true;
}

void FreeCountLines::StartLine(bool OwnLine) {
    // The position without a sentry: this runs for every line of the block.
    lines_.push_back({f_.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in), 0, OwnLine});
}

void RefuseLineThatLostCounts(std::istream& F, const std::vector<CountBlockLine>& Lines, std::int64_t Items,
                              std::int64_t Expected) {
    if (Expected < 0 || Items >= Expected || Lines.size() < 2) return;
    std::size_t widest = 0;
    for (const CountBlockLine& line : Lines)
        if (line.OwnLine) widest = std::max(widest, line.Items);
    const CountBlockLine* narrow = nullptr;
    for (std::size_t i = 0; i + 1 < Lines.size(); ++i) {
        if (!Lines[i].OwnLine || Lines[i].Items >= widest) continue;
        if (narrow != nullptr) return;  // lines of several widths: a wrap that tells nothing
        narrow = &Lines[i];
    }
    // Only a line that lacks exactly the missing items has lost them.
    if (narrow != nullptr && static_cast<std::int64_t>(widest - narrow->Items) == Expected - Items)
        RefuseDamagedCountLine(F, narrow->Start, CountLineFault::TooFew);
}

std::vector<std::string_view> LineItems(std::string_view Line) {
    std::vector<std::string_view> items;
    std::size_t at = 0;
    while (at < Line.size()) {
        while (at < Line.size() && static_cast<unsigned char>(Line[at]) <= ' ') ++at;
        const std::size_t begin = at;
        while (at < Line.size() && static_cast<unsigned char>(Line[at]) > ' ') ++at;
        if (at > begin) items.push_back(Line.substr(begin, at - begin));
    }
    return items;
}

namespace {
// A single keeps about 7 significant digits: a text within this share of the value reads back
// as the same single.
constexpr double kSingleRelativePrecision = 6e-8;

bool KeepsValue(double value, int decimals) {
    double back = 0;
    if (!TryStrToFloatPoint(FormatFixed(value, decimals), back)) return false;
    return std::fabs(back - value) <= std::fabs(value) * kSingleRelativePrecision;
}
}  // namespace

int DecimalsKeepingValue(double Value, int Decimals, int MostDecimals) {
    if (!std::isfinite(Value)) return Decimals;
    for (int d = Decimals; d < MostDecimals; ++d)
        if (KeepsValue(Value, d)) return d;
    return std::max(Decimals, MostDecimals);
}

std::string FixedWidthKeepingValue(double Value, int Width, int Decimals, int Blanks) {
    int decimals = Decimals;
    if (std::isfinite(Value)) {
        while (!KeepsValue(Value, decimals) &&
               static_cast<int>(FormatFixed(Value, decimals + 1).size()) + Blanks <= Width)
            ++decimals;
    }
    return FormatFixedWidth(Value, Width, decimals);
}

}  // namespace qv

#include "formats/TextScanCommon.h"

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

}  // namespace qv

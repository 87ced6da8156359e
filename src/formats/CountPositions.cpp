#include "formats/CountPositions.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qv {

double HalfLastDecimal(std::string_view Number) {
    // Asked for every line or group of a block: the usual decimals from a table.
    static constexpr double kHalves[] = {0.5,    0.05,   0.005,   5e-4,    5e-5,    5e-6,    5e-7,    5e-8,
                                         5e-9,   5e-10,  5e-11,   5e-12,   5e-13,   5e-14,   5e-15,   5e-16};
    const std::size_t point = Number.find('.');
    std::size_t decimals = 0;
    if (point != std::string_view::npos)
        while (point + 1 + decimals < Number.size() && Number[point + 1 + decimals] >= '0' &&
               Number[point + 1 + decimals] <= '9')
            ++decimals;
    if (decimals < std::size(kHalves)) return kHalves[decimals];
    return 0.5 * std::pow(10.0, -static_cast<double>(decimals));
}

void PositionedCountLines::Next(std::istream& F, std::streampos LineStart, double Position, double Half,
                                std::size_t Counts) {
    if (started_) {
        // Compared with the line before, not with the start of the block: a step written with
        // few decimals does not add up over thousands of counts.
        const double steps = (Position - last_) / step_ - static_cast<double>(lastCounts_);
        // Rounded positions may lie off by their two half units: they tell counts apart only
        // where that stays within half a step (a little more for the rounding of the division).
        constexpr double kSlack = 1e-6;
        const bool told = std::isfinite(steps) && Half + lastHalf_ <= std::fabs(step_) / 2 * (1 + kSlack);
        if (told && std::fabs(steps) > 0.5 + kSlack)
            RefuseDamagedCountLine(F, lastLine_, steps > 0 ? CountLineFault::TooFew : CountLineFault::TooMany);
        if (!told && alike_) uniform_.Line(F, LineStart, Counts);
        longest_ = std::max(longest_, lastCounts_);
    } else if (alike_) {
        uniform_.Line(F, LineStart, Counts);
    }
    started_ = true;
    last_ = Position;
    lastHalf_ = Half;
    lastCounts_ = Counts;
    lastLine_ = LineStart;
}

void PositionedCountLines::EndedEarly(std::istream& F) const {
    if (started_ && (longest_ == 0 || lastCounts_ < longest_))
        RefuseDamagedCountLine(F, lastLine_, CountLineFault::TooFew);
}

}  // namespace qv

#pragma once
// The label step of a position axis walked in hundredths of its unit: the step of the tick
// tables, grown along the 1-2-5 sequence until neighbouring labels keep a gap, so that labels
// never overlap and stay evenly stepped on a small drawing area; and the text of such a label.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "core/NumberText.h"
#include "core/Rounding.h"

namespace qv {

// Step, or the next larger step of the 1-2-5 sequence that the ticks divide (TickEvery), until
// every two neighbouring labels keep at least Gap pixels between them. Labels sit at the
// multiples k of the step within First..Last whose value k / 100 lies in Low..High; Place(v)
// gives a label's centre and width as a pair. An axis narrower than two labels keeps Step.
template <class PlaceFn>
std::int64_t SpacedLabelStep(std::int64_t Step, std::int64_t TickEvery, std::int64_t First, std::int64_t Last,
                             long double Low, long double High, std::int32_t Gap, PlaceFn Place) {
    if (Step <= 0 || TickEvery <= 0) return Step;
    const auto fits = [&](std::int64_t step) {
        bool any = false;
        std::int64_t rightEdge = 0;
        for (std::int64_t k = First - First % step; k <= Last; k += step) {
            const long double v = k / 100.0L;
            if (v < Low || v > High) continue;
            const auto [x, width] = Place(v);
            const std::int64_t left = static_cast<std::int64_t>(x) - width / 2;
            if (any && left - rightEdge < Gap) return false;
            rightEdge = static_cast<std::int64_t>(x) + width / 2;
            any = true;
        }
        return true;
    };
    const auto next = [](std::int64_t step) {  // 1, 2, 5, 10, 20, 50, ...
        std::int64_t decade = 1;
        while (decade * 10 <= step) decade *= 10;
        const std::int64_t digit = step / decade;
        return (digit < 2 ? 2 : digit < 5 ? 5 : 10) * decade;
    };
    for (std::int64_t step = Step; step <= Last - First; step = next(step))
        if (step % TickEvery == 0 && fits(step)) return step;
    return Step;
}

// The text of a position label: a value with 2 decimals when it has a fraction, else as an integer.
inline std::string AngleLabel(long double v) {
    if (v != std::trunc(v)) return FormatFixed(v, 2);
    return IntToStr(RoundToInt64(static_cast<double>(v)));
}

}  // namespace qv

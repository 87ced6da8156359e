#include "numerics/CountInterpolation.h"

#include <algorithm>
#include <cmath>

#include "core/Rounding.h"

namespace qv {

float IntensityAtPosition(std::span<const std::int32_t> Values, double Position, double Start, double Step) {
    if (Values.empty()) return 0;
    const std::size_t last = Values.size() - 1;
    if (!(Step > 0) || !std::isfinite(Step)) return static_cast<float>(Position <= Start ? Values[0] : Values[last]);
    const double x = (Position - Start) / Step;
    if (!(x > 0)) return static_cast<float>(Values[0]);  // before the start (or no position at all)
    if (x >= static_cast<double>(last)) return static_cast<float>(Values[last]);
    const auto i = static_cast<std::size_t>(x);
    const double a = Values[i];
    const double b = Values[i + 1];
    return static_cast<float>(a + (x - static_cast<double>(i)) * (b - a));
}

void InterpolateBasePoints(std::span<const std::int32_t> Values, std::span<const std::int32_t> Indices,
                           TDynamicIntegerarray& Output) {
    const std::size_t points = std::min(Values.size(), Indices.size());
    const auto length = static_cast<std::int64_t>(Output.size());
    for (std::size_t p = 0; p + 1 < points; ++p) {
        const std::int64_t a = Indices[p];
        const std::int64_t b = Indices[p + 1];
        if (a == b) continue;
        const float slope = static_cast<float>((static_cast<double>(Values[p]) - Values[p + 1]) / static_cast<double>(a - b));
        const float offset = static_cast<float>(Values[p] - static_cast<double>(a) * slope);
        for (std::int64_t j = std::max<std::int64_t>(a, 0); j < b && j < length; ++j)
            Output[static_cast<std::size_t>(j)] = RoundToInt32(static_cast<double>(j) * slope + offset);
    }
    if (points == 0) return;
    const std::int64_t tail = Indices[points - 1];
    if (tail <= 0 || tail > length) return;
    const std::int32_t value = Output[static_cast<std::size_t>(tail - 1)];
    std::fill(Output.begin() + tail, Output.end(), value);
}

}  // namespace qv

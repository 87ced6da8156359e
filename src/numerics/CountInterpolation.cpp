#include "numerics/CountInterpolation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/Rounding.h"

namespace qv {

double IntensityAtPosition(std::span<const std::int32_t> Values, double Position, double Start, double Step) {
    if (Values.empty()) return 0;
    const std::size_t last = Values.size() - 1;
    if (!(Step > 0) || !std::isfinite(Step)) return Position <= Start ? Values[0] : Values[last];
    const double x = (Position - Start) / Step;
    if (!(x > 0)) return Values[0];  // before the start (or no position at all)
    if (x >= static_cast<double>(last)) return Values[last];
    const auto i = static_cast<std::size_t>(x);
    const double a = Values[i];
    const double b = Values[i + 1];
    return a + (x - static_cast<double>(i)) * (b - a);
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

void FindBasePointsByBendingFactor(std::int32_t BendingFactor, std::span<const std::int32_t> Counts,
                                   TDynamicIntegerarray& Values, TDynamicIntegerarray& Indices) {
    Values.clear();
    Indices.clear();
    const std::size_t n = Counts.size();
    if (n == 0) return;
    std::size_t d = static_cast<std::size_t>(RoundToInt64(static_cast<double>(n) * 20.0 / 3000.0));
    if (d == 0) d = 1;
    const std::size_t m = n / d;
    Values.resize(m);
    Indices.resize(m);
    for (std::size_t i = 0; i + 1 < m; ++i) {
        Values[i] = Counts[i * d];
        Indices[i] = static_cast<std::int32_t>(i * d);
    }
    Values[m - 1] = Counts[n - 1];
    Indices[m - 1] = static_cast<std::int32_t>(n - 1);

    const std::int32_t largest = std::max(*std::max_element(Counts.begin(), Counts.end()), 0);
    const float threshold = static_cast<float>(BendingFactor) * 0.0001f * static_cast<float>(largest);
    for (int pass = 0; pass < 100; ++pass)
        for (std::size_t i = 0; i + 2 < m; ++i) {
            const float mean = (static_cast<float>(Values[i]) + static_cast<float>(Values[i + 2])) / 2.0f;
            if (static_cast<float>(Values[i + 1]) > mean + threshold) Values[i + 1] = RoundToInt32(mean);
        }
}

void FindBasePointsByMinima(std::span<const std::int32_t> Counts, TDynamicIntegerarray& Values,
                            TDynamicIntegerarray& Indices, float End, float Start, float Step) {
    Values.clear();
    Indices.clear();
    if (Counts.empty()) return;
    const auto length = static_cast<std::int64_t>(Counts.size());
    Values.push_back(Counts[0]);
    Indices.push_back(0);
    const double perBlock = Step > 0 ? RoundHalfEven(10.0 / static_cast<double>(Step)) : 0;
    const double blockCount = std::trunc((static_cast<double>(End) - Start) / 10.0);
    if (perBlock >= 1 && perBlock < 1e15 && blockCount >= 1) {
        const auto n = static_cast<std::int64_t>(perBlock);
        // Blocks that begin beyond the counts hold no point, so the loop stops there.
        for (std::int64_t b = 1; b <= blockCount && (b - 1) * n < length; ++b) {
            std::int64_t pick = -1;
            for (std::int64_t i = (b - 1) * n; i < b * n && i < length; ++i)
                if (Counts[static_cast<std::size_t>(i)] < 1000000 &&
                    (pick < 0 || Counts[static_cast<std::size_t>(i)] < Counts[static_cast<std::size_t>(pick)]))
                    pick = i;
            if (pick >= 0 && std::llabs(pick - Indices.back()) > 30) {
                Values.push_back(Counts[static_cast<std::size_t>(pick)]);
                Indices.push_back(static_cast<std::int32_t>(pick));
            }
        }
    }
    Values.push_back(Counts[Counts.size() - 1]);
    Indices.push_back(static_cast<std::int32_t>(length - 1));
}

void SortBasePoints(TDynamicIntegerarray& Values, TDynamicIntegerarray& Indices) {
    const std::size_t points = std::min(Values.size(), Indices.size());
    if (points < 2) return;
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs(points);
    for (std::size_t i = 0; i < points; ++i) pairs[i] = {Indices[i], Values[i]};
    // Swapping only strictly misordered neighbours is a stable sort by index.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < points; ++i) {
        Indices[i] = pairs[i].first;
        Values[i] = pairs[i].second;
    }
}

}  // namespace qv

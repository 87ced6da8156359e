#include "numerics/Smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/Errors.h"
#include "core/Rounding.h"

namespace qv {
namespace {

constexpr int kWindowCount = 11;  // 5, 7, .., 25 points
constexpr std::int64_t kQuadraticDivisors[kWindowCount] = {35, 21, 231, 429, 143, 1105, 323, 2261, 3059, 805, 5175};
// From 7 points on; there is no 5-point filter of degree 4.
constexpr std::int64_t kQuarticDivisors[kWindowCount] = {0,    231,  429,    429,  2431, 46189,
                                                         4199, 7429, 260015, 6555, 30015};
constexpr std::int32_t kLowRipple[13] = {-2, -9, -11, 10, 64, 127, 154, 127, 64, 10, -11, -9, -2};
constexpr std::int32_t kLowRippleDivisor = 512;

struct Tables {
    // [kind][window index][0..w]: weights at 1..w, divisor at w + 1.
    std::array<std::array<SmoothingCoefficients, kWindowCount>, 2> filters{};
};

// The closed forms of the least-squares smoothing weights for a window of 2m + 1 points
// (Savitzky & Golay, Anal. Chem. 36 (1964) 1627, with the corrections of Steinier, Termonia &
// Deltour, Anal. Chem. 44 (1972) 1906):
//   degree 2: C(t) = 3 (3m^2 + 3m - 1 - 5t^2) / ((2m - 1)(2m + 1)(2m + 3))
//   degree 4: C(t) = 15/4 (15m^4 + 30m^3 - 35m^2 - 50m + 12 - 35(2m^2 + 2m - 3) t^2 + 63 t^4)
//                    / ((2m - 3)(2m - 1)(2m + 1)(2m + 3)(2m + 5))
// Each weight times its divisor is an integer; the build fails if one is not.
constexpr Tables BuildTables() {
    Tables tables;
    for (int index = 0; index < kWindowCount; ++index) {
        const std::int64_t m = index + 2;
        const int w = static_cast<int>(2 * m + 1);
        {
            const std::int64_t divisor = kQuadraticDivisors[index];
            const std::int64_t denominator = (2 * m - 1) * (2 * m + 1) * (2 * m + 3);
            SmoothingCoefficients& c = tables.filters[0][index];
            for (std::int64_t t = -m; t <= m; ++t) {
                const std::int64_t numerator = 3 * (3 * m * m + 3 * m - 1 - 5 * t * t) * divisor;
                if (numerator % denominator != 0) throw "inexact smoothing weight";
                c[static_cast<std::size_t>(t + m + 1)] = static_cast<std::int32_t>(numerator / denominator);
            }
            c[static_cast<std::size_t>(w + 1)] = static_cast<std::int32_t>(divisor);
        }
        if (const std::int64_t divisor = kQuarticDivisors[index]; divisor != 0) {
            const std::int64_t denominator =
                4 * (2 * m - 3) * (2 * m - 1) * (2 * m + 1) * (2 * m + 3) * (2 * m + 5);
            SmoothingCoefficients& c = tables.filters[1][index];
            for (std::int64_t t = -m; t <= m; ++t) {
                const std::int64_t poly = 15 * m * m * m * m + 30 * m * m * m - 35 * m * m - 50 * m + 12 -
                                          35 * (2 * m * m + 2 * m - 3) * t * t + 63 * t * t * t * t;
                const std::int64_t numerator = 15 * poly * divisor;
                if (numerator % denominator != 0) throw "inexact smoothing weight";
                c[static_cast<std::size_t>(t + m + 1)] = static_cast<std::int32_t>(numerator / denominator);
            }
            c[static_cast<std::size_t>(w + 1)] = static_cast<std::int32_t>(divisor);
        }
    }
    return tables;
}

constexpr Tables kTables = BuildTables();

}  // namespace

std::int32_t SmoothingWindowPoints(std::uint8_t WindowIndex) {
    return WindowIndex < kWindowCount ? 5 + 2 * WindowIndex : 7;
}

bool SavitzkyGolayCoefficients(std::uint8_t Kind, std::uint8_t WindowIndex, SmoothingCoefficients& Coefficients) {
    if (WindowIndex >= kWindowCount) return false;
    switch (Kind) {
        case ptCubic: Coefficients = kTables.filters[0][WindowIndex]; return true;
        case ptQuintic:
            if (kQuarticDivisors[WindowIndex] == 0) return false;
            Coefficients = kTables.filters[1][WindowIndex];
            return true;
        case ptLowPass:
            if (SmoothingWindowPoints(WindowIndex) != 13) return false;
            std::copy(std::begin(kLowRipple), std::end(kLowRipple), Coefficients.begin() + 1);
            Coefficients[14] = kLowRippleDivisor;
            return true;
        default: return false;
    }
}

void SmoothCounts(TDynamicIntegerarray& Counts, std::uint8_t Kind, float Start, float Step, float End,
                  std::uint8_t WindowIndex, LongOperation* Operation) {
    const std::int32_t w = SmoothingWindowPoints(WindowIndex);
    const std::int32_t h = (w - 1) / 2;
    SmoothingCoefficients c{};
    QV_ASSERT(SavitzkyGolayCoefficients(Kind, WindowIndex, c),
              "SmoothCounts: no smoothing filter of kind " + std::to_string(Kind) + " for window " +
                  std::to_string(WindowIndex) + "!");
    const double divisor = c[static_cast<std::size_t>(w + 1)];

    const auto n = static_cast<std::int64_t>(Counts.size());
    const long double span = (static_cast<long double>(End) - Start) / static_cast<long double>(Step);
    if (!std::isfinite(span)) return;
    std::int64_t points = RoundToInt64(static_cast<double>(span)) - (w - 1);
    // The last window ends at the last count, whatever the positions say.
    points = std::min(points, n - w + 1);
    if (points <= 0) return;

    // A stopped pass leaves the counts as they were.
    TDynamicIntegerarray smoothed = Counts;
    PassProgress progress(Operation);
    progress.Pass(0, 100, static_cast<double>(points) * w);
    for (std::int64_t q = 0; q < points; ++q) {
        progress.Add(static_cast<unsigned long>(w));
        std::int64_t sum = 0;
        for (std::int32_t k = 1; k <= w; ++k)
            sum += static_cast<std::int64_t>(c[static_cast<std::size_t>(k)]) * Counts[static_cast<std::size_t>(q + k - 1)];
        smoothed[static_cast<std::size_t>(q + h)] = RoundToInt32(static_cast<double>(sum) / divisor);
    }
    Counts.swap(smoothed);
}

}  // namespace qv

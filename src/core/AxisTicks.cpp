#include "core/AxisTicks.h"

#include <array>
#include <limits>

namespace qv {

std::int64_t IntensityTickStep(std::uint8_t scaleKind, long double range) {
    if (scaleKind != 1 && scaleKind != 2) return 1;
    // Range thresholds and steps, both 1-2-5 sequences: a range from kThreshold[k - 1] up to
    // below kThreshold[k] gives kStep[k]; below kThreshold[0] the step is 1.
    static constexpr std::array<long double, 31> kThreshold = {
        0.005L, 0.01L, 0.02L, 0.05L, 0.1L, 0.2L, 0.5L, 1.0L, 2.0L, 5.0L, 1e1L, 2e1L, 5e1L, 1e2L, 2e2L, 5e2L,
        1e3L,   2e3L,  5e3L,  1e4L,  2e4L, 5e4L, 1e5L, 2e5L, 5e5L, 1e6L, 2e6L, 5e6L, 1e7L, 2e7L, 5e7L};
    static constexpr std::array<std::int64_t, 31> kStep = {
        1LL,         2LL,          5LL,          10LL,         20LL,          50LL,          100LL,     200LL,
        500LL,       1000LL,       2000LL,       5000LL,       10000LL,       20000LL,       50000LL,   100000LL,
        200000LL,    500000LL,     1000000LL,    2000000LL,    5000000LL,     10000000LL,    20000000LL,
        50000000LL,  100000000LL,  200000000LL,  500000000LL,  1000000000LL,  2000000000LL,  5000000000LL,
        10000000000LL};
    // Written as "not above" so that a NaN range gives the smallest step.
    for (std::size_t k = 0; k < kThreshold.size(); ++k)
        if (!(range >= kThreshold[k])) return kStep[k];
    return 50000000000LL;  // 5e10, not the 2e10 that the sequence would give next
}

float AngleTickStep(float range) {
    // The limits are compared as single values, so that a range of 0.005 (a little below
    // 0.005 as a single) still falls in the "0.005 to below 0.01" step.
    if (range >= 5.0f) return 100.0f;
    if (range >= 1.0f) return 50.0f;
    if (range >= 0.5f) return 10.0f;
    if (range >= 0.1f) return 5.0f;
    if (range >= 0.05f) return 1.0f;
    if (range >= 0.01f) return 0.5f;
    if (range >= 0.005f) return 0.1f;
    if (range >= 0.001f) return 0.05f;
    if (range >= 0.0005f) return 0.01f;
    return 0.005f;
}

std::int32_t AxisLabelStep(std::uint8_t kind, float range) {
    if (kind >= 1 && kind <= 3) {
        if (range >= 30.0f) return 1000;
        if (range >= 10.0f) return 500;
        if (range >= 5.0f) return 200;
        if (range >= 3.0f) return 100;
        if (range >= 1.0f) return 50;
        if (range >= 0.5f) return 20;
        if (range >= 0.3f) return 10;
        if (range >= 0.1f) return 5;
        if (range >= 0.05f) return 2;
        return 1;
    }
    if (kind == 4) {
        if (range >= 100.0f) return 2000;
        if (range >= 50.0f) return 1000;
        if (range >= 20.0f) return 500;
        if (range >= 10.0f) return 200;
        return 100;
    }
    return 1;
}

void AxisTickLayout(std::int32_t& code, std::int32_t& majorStep, std::int32_t& labelStep, float range) {
    struct Layout {
        double divisor;
        std::int32_t code, majorStep, labelStep;
    };
    static constexpr std::array<Layout, 7> kLayouts = {{{2000, 1, 2000, 2000},
                                                       {1000, 1, 1000, 1000},
                                                       {500, 2, 500, 1000},
                                                       {100, 2, 100, 400},
                                                       {50, 3, 50, 200},
                                                       {10, 3, 10, 40},
                                                       {5, 4, 5, 20}}};
    for (const Layout& l : kLayouts) {
        if (range / l.divisor >= 5.0) {
            code = l.code;
            majorStep = l.majorStep;
            labelStep = l.labelStep;
            return;
        }
    }
    code = 4;
    majorStep = 1;
    labelStep = 4;
}

std::int32_t ScaledTickInterval(std::int32_t n, float x, float y) {
    std::int64_t factor = 1;
    for (std::int64_t f : {500, 100, 50, 10}) {
        if (x >= static_cast<float>(f) && y >= static_cast<float>(f)) {
            factor = f;
            break;
        }
    }
    // The product is clamped to the int32 range instead of overflowing.
    const std::int64_t product = n * factor;
    if (product > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (product < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(product);
}

std::int32_t DecimalOrderBelow(std::int32_t n) {
    std::int32_t order = 1;
    while (order <= 100000000 && n >= order * 10) order *= 10;
    return order;
}

std::int32_t DecimalOrder(std::int32_t n) { return DecimalOrderBelow(n); }

}  // namespace qv

#pragma once
// Rounding to integers: "rounded" means halves to even, "truncated" means towards zero.
#include <cmath>
#include <cstdint>
#include <limits>

namespace qv {

// Nearest integer, halves to the even neighbour (the default floating-point rounding mode).
inline double RoundHalfEven(double x) { return std::nearbyint(x); }

// RoundHalfEven as an int64; NaN gives 0 and values beyond the range are clamped.
inline std::int64_t RoundToInt64(double x) {
    if (std::isnan(x)) return 0;
    const double r = std::nearbyint(x);
    if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// RoundHalfEven as an int32; NaN gives 0 and values beyond the range are clamped.
inline std::int32_t RoundToInt32(double x) {
    const std::int64_t r = RoundToInt64(x);
    if (r > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (r < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// An int64 clamped to the int32 range.
inline std::int32_t ClampToInt32(std::int64_t x) {
    if (x > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (x < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

// Rounded to two decimals (halves to even at the second decimal).
inline long double RoundToHundredths(long double x) { return std::nearbyint(x * 100.0L) / 100.0L; }

// Truncation towards zero as an int32, clamped like RoundToInt32.
inline std::int32_t TruncToInt32(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

}  // namespace qv

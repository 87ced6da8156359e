#pragma once
// Tick and label steps of the graphics axes: 1-2-5 steps chosen from the extent of an axis and
// powers of ten below a count. Pure functions without state.
#include <cstdint>

namespace qv {

// Tick step of an intensity axis of scale kind 1 or 2 (1-2-5 steps from 1 to 1e10, and 5e10
// for ranges of 5e7 and more); 1 for any other kind and for ranges below 0.005.
std::int64_t IntensityTickStep(std::uint8_t scaleKind, long double range);
// Tick step of an angle axis in hundredths of the axis unit: 100 for ranges of 5 and more down
// to 0.005 for ranges below 0.0005.
float AngleTickStep(float range);
// Label step of an axis of kind 1..4; 1 for any other kind.
std::int32_t AxisLabelStep(std::uint8_t kind, float range);
// Code, major tick step and label step of an axis of the given range.
void AxisTickLayout(std::int32_t& code, std::int32_t& majorStep, std::int32_t& labelStep, float range);
// n scaled by 500, 100, 50 or 10 when x and y both reach that value, else n.
std::int32_t ScaledTickInterval(std::int32_t n, float x, float y);
// The largest power of ten (1 .. 1e9) not above n; 1 for n below 10.
std::int32_t DecimalOrderBelow(std::int32_t n);
std::int32_t DecimalOrder(std::int32_t n);

}  // namespace qv

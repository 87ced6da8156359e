#pragma once
// Linear interpolation on equidistant count arrays: the value at a position between two points,
// and straight lines drawn between base points (backgrounds of simulated and treated scans).
#include <cstdint>
#include <span>

#include "core/DynamicArrays.h"

namespace qv {

// The value of Values (point i at Start + i * Step) at Position, linear between the two
// neighbouring points; the first value before Start, the last value beyond the last point, 0 for
// an empty array. With a Step that is not positive: the first value up to Start, the last after.
float IntensityAtPosition(std::span<const std::int32_t> Values, double Position, double Start, double Step);

// Draws straight lines between consecutive base points (Indices[i], Values[i]) and
// (Indices[i+1], Values[i+1]): Output[j] := the line's value at j, rounded, for j = Indices[i] ..
// Indices[i+1] - 1 (slope and offset as floats; points outside Output are skipped; base points
// with equal indices give no line). Every point from the last base point's index to the end of
// Output then takes the value of the point just before that index (nothing when that index is 0
// or beyond Output). Points before the first base point keep their values. Only the base points
// both arrays hold are used.
void InterpolateBasePoints(std::span<const std::int32_t> Values, std::span<const std::int32_t> Indices,
                           TDynamicIntegerarray& Output);

}  // namespace qv

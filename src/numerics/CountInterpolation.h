#pragma once
// Linear interpolation on equidistant count arrays: the value at a position between two points,
// and straight lines drawn between base points (backgrounds of simulated and treated scans).
// Base points are two parallel arrays of equal length: counts (Values) and 0-based point indices
// (Indices) of the scan the counts belong to; the routines below find, order and join them.
#include <cstdint>
#include <span>

#include "core/DynamicArrays.h"

namespace qv {

// The value of Values (point i at Start + i * Step) at Position, linear between the two
// neighbouring points; the first value before Start, the last value beyond the last point, 0 for
// an empty array. With a Step that is not positive: the first value up to Start, the last after.
double IntensityAtPosition(std::span<const std::int32_t> Values, double Position, double Start, double Step);

// Draws straight lines between consecutive base points (Indices[i], Values[i]) and
// (Indices[i+1], Values[i+1]): Output[j] := the line's value at j, rounded, for j = Indices[i] ..
// Indices[i+1] - 1 (slope and offset as floats; points outside Output are skipped; base points
// with equal indices give no line). Every point from the last base point's index to the end of
// Output then takes the value of the point just before that index (nothing when that index is 0
// or beyond Output). Points before the first base point keep their values. Only the base points
// both arrays hold are used.
void InterpolateBasePoints(std::span<const std::int32_t> Values, std::span<const std::int32_t> Indices,
                           TDynamicIntegerarray& Output);

// Base points by the bending-factor method (after Sonneveld and Visser): every d-th count is a
// base point (d = round(N * 20 / 3000), at least 1; N / d points, the last one being the last
// count), then 100 passes pull each inner value that lies more than
// T = BendingFactor * 0.0001 * max(largest count, 0) above the mean of its two neighbours down to
// that mean (rounded). Indices and the first and last values never change. No counts, no points.
void FindBasePointsByBendingFactor(std::int32_t BendingFactor, std::span<const std::int32_t> Counts,
                                   TDynamicIntegerarray& Values, TDynamicIntegerarray& Indices);

// The starting set of manual base points: the first count, the lowest count below 1,000,000 of
// each full 10-degree block (round(10 / Step) points; the first of equal ones) when it lies more
// than 30 points beyond the previous base point, and the last count. No counts, no points; a
// Step that is not positive gives only the first and the last count.
void FindBasePointsByMinima(std::span<const std::int32_t> Counts, TDynamicIntegerarray& Values,
                            TDynamicIntegerarray& Indices, float End, float Start, float Step);

// Orders base points by ascending index, the values moving along; base points with equal indices
// keep their order. Only the base points both arrays hold are ordered.
void SortBasePoints(TDynamicIntegerarray& Values, TDynamicIntegerarray& Indices);

}  // namespace qv

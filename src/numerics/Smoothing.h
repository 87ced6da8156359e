#pragma once
// Polynomial convolution smoothing of count arrays by the Savitzky-Golay least-squares method:
// the smoothing treatment uses windows of 5 to 25 points with a polynomial of degree 2 or 4, the
// background correction a fixed 13-point low-ripple filter.
//
// A coefficient record holds, for a window of w points, the integer convolution weights at
// indices 1..w (index 1 multiplies the leftmost point of the window) and the normalising
// divisor at index w + 1; index 0 is not used.
#include <array>
#include <cstdint>

#include "core/DynamicArrays.h"
#include "core/Enums.h"
#include "core/LongOperation.h"

namespace qv {

using SmoothingCoefficients = std::array<std::int32_t, 30>;

// Filter kinds: the values of EnmPolynomialType (the number stored by the treatments):
// ptCubic degree 2 (same as 3), windows 5..25; ptQuintic degree 4 (same as 5), windows 7..25;
// ptLowPass the low-ripple filter of the background correction, 13 points only.

// Window index 0..10 -> 5, 7, .., 25 points; any other index 7 points.
std::int32_t SmoothingWindowPoints(std::uint8_t WindowIndex);

// Fills the record for the kind and window (index 0..10). The exact least-squares weights: the
// weight of offset t is the value at 0 of the polynomial fitted to a unit impulse at t, as
// integers over the divisors 35, 21, 231, 429, 143, 1105, 323, 2261, 3059, 805, 5175 (kind 0) and
// 231, 429, 429, 2431, 46189, 4199, 7429, 260015, 6555, 30015 (kind 1, 7..25 points). A
// combination that has no filter (kind 1 with 5 points, kind 2 with other than 13 points, an
// unknown kind or window index) leaves the record untouched and returns false.
bool SavitzkyGolayCoefficients(std::uint8_t Kind, std::uint8_t WindowIndex, SmoothingCoefficients& Coefficients);

// Smooths Counts in place: with w points in the window (h = (w - 1)/2 on either side) and
// N = round((End - Start)/Step) - (w - 1), the points h .. h + N - 1 become the rounded
// convolution of the original counts (sums in 64-bit integers); the others keep their values.
// With Start and End the positions of the first and last of n counts, N = n - w, so the last
// possible centre keeps its value too. N never reaches beyond the counts; positions that give no
// point count (a step of 0) smooth nothing. A combination of kind
// and window without a filter raises AssertionFailure. With an Operation the pass shows its
// progress and stops (OperationStopped, the counts unchanged) when the user asks it to.
void SmoothCounts(TDynamicIntegerarray& Counts, std::uint8_t Kind, float Start, float Step, float End,
                  std::uint8_t WindowIndex, LongOperation* Operation = nullptr);

}  // namespace qv

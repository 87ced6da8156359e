#pragma once
// Fourier low-pass smoothing of integer counts, with the two transforms under it: the classic
// in-place radix-2 routines (Press et al., Numerical Recipes, "four1" and "realft": forward with
// exp(+2πi jk/N), 1-based data). The transforms work on doubles: only the smoothed counts are
// rounded (halves to even), once, at the end. Rounding every transformed value as it is written
// would add about √(m/12) counts of noise after the scaling by m/2, more than the filter takes
// away. The rotations come from a table of sines and cosines, each computed by itself, made once
// per length and thread: the trigonometric recurrence of the classic routines carries its error
// from one rotation to the next, which only extended precision, at four times the cost, keeps
// small over a million points.
#include <cstddef>
#include <vector>

#include "core/DynamicArrays.h"

namespace qv {

// The array of the transforms; element 0 is unused (1-based).
using FftRealArray = std::vector<double>;

// N complex values (real, imaginary pairs at 1..2N); Direction +1 forward, -1 inverse; no
// normalisation. N must be a power of two.
void ComplexFFT(FftRealArray& Data, std::size_t N, int Direction);
// 2N real values at 1..2N; forward gives the packed half spectrum (d[1] the mean term, d[2] the
// highest frequency), inverse takes it back (up to the factor N).
void RealFFT(FftRealArray& Data, std::size_t N, int Direction);

// Smooths Counts with degree Degree (1..50; larger smooths more): the trend through the end
// points is removed, the spectrum damped by (1 − k·j²) with k = (Degree / m)², m the transform
// length (the smallest power of two ≥ max(2, n + round(2·Degree))), and the trend restored; the
// results are rounded to the nearest count. Counts of a scan without negative counts stay at 0
// or above (the ringing of the filter beside a steep peak on a zero background is cut off).
// Fewer than two points, or a degree that is not a number, leave the counts as they are. A degree
// below 1 (a negative one would make the transform shorter than the counts) is refused with an
// Exception, "The degree of smoothing must be at least 1.", and the counts stay as they were.
void SmoothFFT(TDynamicIntegerarray& Counts, double Degree);
// The transform length SmoothFFT uses for n points.
std::size_t FftSmoothingLength(std::size_t n, double Degree);
// The bytes of work arrays the calling thread keeps between runs: those of short scans are kept,
// those of long ones are released when the run ends.
std::size_t SmoothingBufferBytesKept();

}  // namespace qv

#pragma once
// Fourier low-pass smoothing of integer counts, with the two transforms under it: the classic
// in-place radix-2 routines (Press et al., Numerical Recipes, "four1" and "realft": forward with
// exp(+2πi jk/N), 1-based data) on an integer array, every value rounded to the nearest integer
// (halves to even) as it is written, the arithmetic in extended precision. The integer arrays
// hold 64-bit values so that the transformed sums of long scans cannot overflow. The work runs in
// double arithmetic on split arrays with rotations kept per length; the rare values that double
// precision cannot round with certainty are computed again in extended precision, so the
// results are those of extended arithmetic bit for bit.
#include <cstdint>
#include <vector>

#include "core/DynamicArrays.h"

namespace qv {

// The integer array of the transforms; element 0 is unused (1-based).
using FftIntegerArray = std::vector<std::int64_t>;

// N complex values (real, imaginary pairs at 1..2N); Direction +1 forward, -1 inverse; no
// normalisation. N must be a power of two.
void ComplexFFT(FftIntegerArray& Data, std::size_t N, int Direction);
// 2N real values at 1..2N; forward gives the packed half spectrum (d[1] the mean term, d[2] the
// highest frequency), inverse takes it back (up to the factor N).
void RealFFT(FftIntegerArray& Data, std::size_t N, int Direction);

// Smooths Counts with degree Degree (1..50; larger smooths more): the trend through the end
// points is removed, the spectrum damped by (1 − k·j²) with k = (Degree / m)², m the transform
// length (the smallest power of two ≥ max(2, n + round(2·Degree))), and the trend restored.
// Fewer than two points are left as they are.
void SmoothFFT(TDynamicIntegerarray& Counts, double Degree);
// The transform length SmoothFFT uses for n points.
std::size_t FftSmoothingLength(std::size_t n, double Degree);
// The bytes of work arrays the calling thread keeps between runs: those of short scans are kept,
// those of long ones are released when the run ends.
std::size_t SmoothingBufferBytesKept();

}  // namespace qv

#pragma once
// Small numeric routines on 32-bit floats (computed in extended precision): Poisson
// deviates for the noise added to scans, ln Gamma, decimal logarithm and power, and an
// ascending sort of a range of floats. Also the process-wide uniform random source.
#include <cstdint>
#include <vector>

namespace qv {

// The one process-wide generator of uniform values in [0, 1). Seeded with a fixed value at
// start so that runs repeat; tests and callers that want other sequences seed it.
void SeedRandom(std::uint64_t seed);
double RandomUniform();

// Sets the remembered mean of the previous draw; -1 forces the cached values to be recomputed.
void ResetPoissonDeviate(float mean);
// A random integer value (as float) from the Poisson distribution of the given mean.
float PoissonDeviate(float mean);

// ln Gamma(x) for x > 0 (six-term Lanczos series). Raises Exception for x <= 0.
float LogGamma(float x);
// ln x / ln 10. Raises Exception for x <= 0.
float Log10Single(float x);
// e^(exponent * ln base); base must be positive, else Exception.
float PowerSingle(float base, float exponent);

// Sorts values[low..high] ascending in place (Hoare partition); a range outside the array or an
// empty range leaves the array unchanged. Equal values may change order.
void QuickSortSingles(std::vector<float>& values, std::int32_t low, std::int32_t high);

}  // namespace qv

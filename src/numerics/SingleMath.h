#pragma once
// Small numeric routines on 32-bit floats (computed in extended precision): Poisson
// deviates for the noise added to scans, ln Gamma, decimal logarithm and power, and an
// ascending sort of a range of floats. Also the random source they draw from.
#include <cstdint>
#include <random>
#include <vector>

namespace qv {

// A source of uniform random values in [0, 1) and of Poisson deviates. Each holds its own
// generator and the cached values of the Poisson method, so that work on several threads can
// draw from sources of their own. A fresh source starts from a fixed seed so that runs repeat.
class RandomSource {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x5eed2003u;

    explicit RandomSource(std::uint64_t seed = kDefaultSeed) : generator_(seed) {}

    void Seed(std::uint64_t seed) { generator_.seed(seed); }
    double Uniform();
    // Sets the remembered mean of the previous draw; -1 forces the cached values to be recomputed.
    void ResetPoissonDeviate(float mean) { poisson_.previousMean = mean; }
    // A random integer value (as float) from the Poisson distribution of the given mean.
    float PoissonDeviate(float mean);

private:
    // Cached values of the Poisson method between calls.
    struct PoissonCache {
        float previousMean = -1;
        float sqrt2m = 0;
        float logMean = 0;
        float g = 0;
    };
    std::mt19937_64 generator_;
    PoissonCache poisson_;
};

// The source of the program's main thread, which the functions below draw from. Tests and
// callers that want other sequences seed it; work on other threads uses a source of its own.
RandomSource& ProcessRandomSource();

void SeedRandom(std::uint64_t seed);
double RandomUniform();
void ResetPoissonDeviate(float mean);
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

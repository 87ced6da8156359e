#include "numerics/SingleMath.h"

#include <cmath>

#include "core/FloatChecks.h"

namespace qv {

RandomSource& ProcessRandomSource() {
    static RandomSource source;
    return source;
}

void SeedRandom(std::uint64_t seed) { ProcessRandomSource().Seed(seed); }

double RandomUniform() { return ProcessRandomSource().Uniform(); }

void ResetPoissonDeviate(float mean) { ProcessRandomSource().ResetPoissonDeviate(mean); }

float PoissonDeviate(float mean) { return ProcessRandomSource().PoissonDeviate(mean); }

double RandomSource::Uniform() {
    // 53 random bits give a double in [0, 1) without ever reaching 1.
    return static_cast<double>(generator_() >> 11) * (1.0 / 9007199254740992.0);
}

float RandomSource::PoissonDeviate(float mean) {
    PoissonCache& c = poisson_;
    const long double m = mean;
    if (mean < 12) {
        // Product of uniform deviates until it drops below e^-m.
        if (mean != c.previousMean) {
            c.previousMean = mean;
            c.g = static_cast<float>(std::exp(-m));
        }
        long k = -1;
        long double t = 1;
        do {
            ++k;
            t *= Uniform();
        } while (t > c.g);
        return static_cast<float>(k);
    }
    // Rejection method with a Lorentzian comparison function.
    if (mean != c.previousMean) {
        c.previousMean = mean;
        c.sqrt2m = static_cast<float>(std::sqrt(2 * m));
        c.logMean = static_cast<float>(std::log(m));
        c.g = static_cast<float>(m * c.logMean - LogGamma(static_cast<float>(m + 1)));
    }
    for (;;) {
        long double y = 0;
        long double k = 0;
        do {
            y = std::tan(3.14159265358979323846L * Uniform());
            k = c.sqrt2m * y + m;
        } while (k < 0);
        k = std::trunc(k);
        const long double t =
            0.9L * (1 + y * y) * std::exp(k * c.logMean - LogGamma(static_cast<float>(k + 1)) - c.g);
        if (Uniform() <= t) return static_cast<float>(k);
    }
}

float LogGamma(float x) {
    if (!(x > 0)) RaiseInvalidFloatOperation();
    static const long double kCoefficients[6] = {76.18009173L,   -86.50532033L,  24.01409822L,
                                                 -1.231739516L, 0.00120858003L, -0.00000536382L};
    const long double z = static_cast<long double>(x) - 1;
    const long double u = z + 5.5L;
    long double series = 1;
    for (int i = 0; i < 6; ++i) series += kCoefficients[i] / (z + i + 1);
    return static_cast<float>((z + 0.5L) * std::log(u) - u + std::log(2.50662827465L * series));
}

float Log10Single(float x) {
    if (!(x > 0)) RaiseInvalidFloatOperation();
    return static_cast<float>(std::log(static_cast<long double>(x)) / 2.302585093L);
}

float PowerSingle(float base, float exponent) {
    if (!(base > 0)) RaiseInvalidFloatOperation();
    return static_cast<float>(std::exp(static_cast<long double>(exponent) * std::log(static_cast<long double>(base))));
}

void QuickSortSingles(std::vector<float>& values, std::int32_t low, std::int32_t high) {
    const auto last = static_cast<std::int64_t>(values.size()) - 1;
    if (low < 0 || high > last) return;
    // Recurse into the smaller part and loop over the larger one, so the stack stays shallow.
    while (low < high) {
        const float v = values[static_cast<std::size_t>((static_cast<std::int64_t>(low) + high) / 2)];
        std::int32_t i = low;
        std::int32_t j = high;
        do {
            while (values[static_cast<std::size_t>(i)] < v) ++i;
            while (values[static_cast<std::size_t>(j)] > v) --j;
            if (i <= j) {
                std::swap(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - low < high - i) {
            if (low < j) QuickSortSingles(values, low, j);
            low = i;
        } else {
            if (i < high) QuickSortSingles(values, i, high);
            high = j;
        }
    }
}

}  // namespace qv

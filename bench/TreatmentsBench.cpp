// Kα2 stripping, FFT smoothing, the outlier correction and the calculated profile of a full peak table on long scans: both must stay linear
// (n log n for the FFT) in the number of points. Run: build/ci/bin/quorvanta_treatments_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engines/KAlpha2Stripper.h"
#include "numerics/CalculatedProfile.h"
#include "numerics/FftSmoothing.h"
#include "treatments/CorrectOutliers.h"

namespace {

// A scan of n points from 5° to 120° with a peak every 2° on a sloping background.
std::vector<double> Pattern(std::size_t n) {
    std::vector<double> counts(n);
    const double step = 115.0 / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 5 + static_cast<double>(i) * step;
        const double d = std::fmod(x, 2.0) - 1.0;
        counts[i] = 200 + 0.5 * x + 5000 * std::exp(-d * d / 0.002) + (i % 7) * 3;
    }
    return counts;
}

void BM_StripKAlpha2(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> counts = Pattern(n);
    const double step = 115.0 / static_cast<double>(n);
    for (auto _ : state) {
        auto stripped = qv::StripKAlpha2(counts, 5, step, 1.540598, 1.544426, 0.5, static_cast<int>(state.range(1)), 0, 0);
        benchmark::DoNotOptimize(stripped.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StripKAlpha2)->Args({10000, 1})->Args({1000000, 1})->Args({10000, 3})->Args({1000000, 3})
    ->Unit(benchmark::kMillisecond);

void BM_SmoothFFT(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> pattern = Pattern(n);
    const qv::TDynamicIntegerarray counts(pattern.begin(), pattern.end());
    for (auto _ : state) {
        qv::TDynamicIntegerarray work = counts;
        qv::SmoothFFT(work, 10);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SmoothFFT)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The outlier correction of a pattern with a dropout every 500 points and a spike every 700, only
// singles with 4 points (range 0) and groups with 10 (range 3).
void BM_CorrectOutliers(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> pattern = Pattern(n);
    qv::TDynamicIntegerarray counts(pattern.begin(), pattern.end());
    for (std::size_t i = 250; i < n; i += 500) counts[i] = 0;
    for (std::size_t i = 350; i < n; i += 700) counts[i] *= 4;
    for (auto _ : state) {
        qv::TDynamicIntegerarray out;
        qv::OutliersCorrection(state.range(1) == 3, static_cast<int>(state.range(1)), counts, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CorrectOutliers)->Args({10000, 0})->Args({1000000, 0})->Args({10000, 3})->Args({1000000, 3})
    ->Unit(benchmark::kMillisecond);

// The calculated profile of a full table of 4096 peaks (each line 81 points, Kα2 twins on): linear
// in the number of peaks, independent of the scan length beyond the reset.
void BM_AddPeakProfiles(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const float step = 115.0f / static_cast<float>(n);
    qv::TPeakTable peaks;
    peaks.NOOFPEAKS = qv::kMaxPeaks;
    for (std::int32_t p = 1; p <= peaks.NOOFPEAKS; ++p) {
        peaks.TWOTHETA[p] = 5.0f + 110.0f * static_cast<float>(p) / static_cast<float>(qv::kMaxPeaks);
        peaks.FWHM[p] = 0.08f;
        peaks.AREA[p] = 1000;
        peaks.SOURCE[p] = 3;
    }
    qv::TOptional options;
    options.RADIATION = 1.540598f;
    options.KA2KA1RATIO = 0.5f;
    qv::TDynamicIntegerarray calc(n, 0);
    for (auto _ : state) {
        std::fill(calc.begin(), calc.end(), 0);
        qv::AddPeakProfiles(peaks, options, 0.6f, qv::TInstrumentDefaults{}, qv::ProfileGrid{5, 120, step, 0}, calc);
        benchmark::DoNotOptimize(calc.data());
    }
}
BENCHMARK(BM_AddPeakProfiles)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

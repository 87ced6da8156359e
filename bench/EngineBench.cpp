// The peak search through its wrapper, as the peak-search treatment runs it: a scan at a step of
// 0.01° with one peak per 200 points (50 peaks in 10,000 points) on a sloping background with
// counting noise. The cost should grow linearly with the number of points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "core/DynamicArrays.h"
#include "engines/PeakSearchDLLWrapper.h"

namespace {

qv::TDynamicIntegerarray NoisyScan(std::size_t points) {
    std::mt19937 random(86);
    qv::TDynamicIntegerarray counts(points);
    for (std::size_t i = 0; i < points; ++i) {
        const double centre = static_cast<double>(i / 200 * 200 + 100);
        const double height = 200.0 + static_cast<double>((i / 200) % 17) * 300.0;
        const double u = (static_cast<double>(i) - centre) / 10.0;  // FWHM 0.1° at 0.01°
        const double expected = 150.0 + 50.0 * std::sin(static_cast<double>(i) * 1e-4) +
                                height * std::exp(-4.0 * std::log(2.0) * u * u);
        std::poisson_distribution<std::int32_t> noise(expected);
        counts[i] = noise(random);
    }
    return counts;
}

void BM_PeakSearch(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    const qv::TDynamicIntegerarray counts = NoisyScan(points);
    qv::TPeakSearchDLLWrapper wrapper(qv::CreatePeakSearchComponent());
    wrapper.StartAngle = 5;
    wrapper.StepSize = 0.01;
    wrapper.EndAngle = 5 + 0.01 * static_cast<double>(points - 1);
    wrapper.MinIntensity = static_cast<float>(*std::min_element(counts.begin(), counts.end()));
    wrapper.MaxIntensity = static_cast<float>(*std::max_element(counts.begin(), counts.end()));
    std::size_t found = 0;
    for (auto _ : state) {
        wrapper.SetIntensities(counts);
        wrapper.SetBackgroundIntensities({});
        wrapper.Execute();
        found = wrapper.GetPeaks().size();
        benchmark::DoNotOptimize(wrapper.GetPeaks().data());
    }
    state.counters["peaks"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PeakSearch)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace

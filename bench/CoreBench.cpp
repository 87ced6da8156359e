// Stored-number conversions run for every value of every file the program reads or writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/NumberText.h"
#include "core/Smoothing.h"

namespace {

void BM_FloatToStrPoint(benchmark::State& state) {
    long double x = 1.540598L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::FloatToStrPoint(x));
        x += 0.001L;
    }
}
BENCHMARK(BM_FloatToStrPoint);

void BM_StrToFloatPoint(benchmark::State& state) {
    const std::string text = "  12345.67890123";
    for (auto _ : state) benchmark::DoNotOptimize(qv::StrToFloatPoint(text));
}
BENCHMARK(BM_StrToFloatPoint);

// Smoothing a 10 000-point scan with a 25-point degree-4 window (the widest filter): the
// smoothing treatment and its preview run this on every change of the window.
void BM_SmoothCounts10000(benchmark::State& state) {
    std::vector<std::int32_t> scan(10000);
    for (std::size_t i = 0; i < scan.size(); ++i)
        scan[i] = static_cast<std::int32_t>(500 + (i * 7919) % 300 + (i % 1000 == 500 ? 20000 : 0));
    const float start = 5.0f;
    const float step = 0.01f;
    const float end = start + 9999 * step;
    for (auto _ : state) {
        std::vector<std::int32_t> counts = scan;
        qv::SmoothCounts(counts, qv::kSmoothQuartic, start, step, end, 10);
        benchmark::DoNotOptimize(counts.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scan.size()));
}
BENCHMARK(BM_SmoothCounts10000);

}  // namespace

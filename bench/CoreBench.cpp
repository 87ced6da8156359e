// Stored-number conversions run for every value of every file the program reads or writes.
#include <benchmark/benchmark.h>

#include <string>

#include "core/NumberText.h"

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

}  // namespace

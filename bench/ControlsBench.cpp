// Sorting the sortable grid's data: 10^5 rows by a numeric column (target: under 50 ms).
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "controls/GridData.h"

namespace {

qv::GridData MakeGrid(int rows) {
    qv::GridData grid(6, rows + 1);
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> angle(5.0, 120.0);
    for (int r = 1; r <= rows; ++r) {
        grid.SetCell(0, r, std::to_string(angle(random)));
        for (int c = 1; c < 6; ++c) grid.SetCell(c, r, "cell " + std::to_string(r * 7 % 1000));
    }
    return grid;
}

void BM_SortGridNumericColumn(benchmark::State& state) {
    const qv::GridData original = MakeGrid(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        qv::GridData grid = original;
        grid.SortOptions.SortStyle = qv::ssNumeric;
        grid.SortOptions.SortDirection = qv::sdAscending;
        state.ResumeTiming();
        grid.SortByColumn(0);
        benchmark::DoNotOptimize(grid.Cell(0, 1));
    }
}
BENCHMARK(BM_SortGridNumericColumn)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortGridTextColumn(benchmark::State& state) {
    const qv::GridData original = MakeGrid(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        qv::GridData grid = original;
        state.ResumeTiming();
        grid.SortByColumn(1);
        benchmark::DoNotOptimize(grid.Cell(1, 1));
    }
}
BENCHMARK(BM_SortGridTextColumn)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

// The program's pictures: the first render of one picture from its SVG, a warm lookup, and the
// first render of every picture the toolbars show (what a first paint of all bars costs).
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "WidgetBenchMain.h"
#include "commands/CommandBars.h"
#include "commands/Commands.h"
#include "ui/common/CommandIcons.h"

namespace {

void BM_IconFirstRender(benchmark::State& state) {
    for (auto _ : state) {
        qv::ClearCommandIconCache();
        benchmark::DoNotOptimize(qv::CommandPixmap("searchmatch", 16, 1.0));
    }
}
BENCHMARK(BM_IconFirstRender);

void BM_IconWarmLookup(benchmark::State& state) {
    qv::ClearCommandIconCache();
    benchmark::DoNotOptimize(qv::CommandPixmap("searchmatch", 16, 2.0));
    for (auto _ : state) benchmark::DoNotOptimize(qv::CommandPixmap("searchmatch", 16, 2.0));
}
BENCHMARK(BM_IconWarmLookup);

void BM_ToolbarIconsFirstRender(benchmark::State& state) {
    std::set<std::string> keys;
    for (const qv::BarDefinition& bar : qv::MainToolbars())
        for (const std::string& name : qv::CommandsOf(bar.Entries))
            if (const qv::Command* cmd = qv::FindCommand(name)) keys.emplace(qv::ImageKeyOf(*cmd));
    for (auto _ : state) {
        qv::ClearCommandIconCache();
        for (const std::string& key : keys) benchmark::DoNotOptimize(qv::CommandPixmap(key, 16, 1.0));
    }
    state.counters["pictures"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_ToolbarIconsFirstRender)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::RunWidgetBenchmarks(argc, argv); }

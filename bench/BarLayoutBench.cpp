// Saving and reading the main window's whole toolbar layout (every bar, menu and sub-menu of the
// program's bar model, with windows on the dock sites): at start and at exit, in both forms.
// Each must stay under 5 ms.
#include <benchmark/benchmark.h>

#include "../tests/bars/FakeBarWindow.h"
#include "bars/BarLayoutStore.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "bars/DockSites.h"
#include "commands/BarModel.h"
#include "commands/BarStartup.h"
#include "core/SettingsStore.h"

namespace {

using namespace qv;

struct Program {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    Program() {
        TuxBars& bars = m.Bars();
        bars.WindowMaker = [](TuxBar& b) { return std::make_unique<test::FakeBarWindow>(b, 12, nullptr); };
        bars.EdgeSite(dsTop).Bounds = {0, 0, 1280, 0};
        bars.EdgeSite(dsLeft).Bounds = {0, 80, 0, 900};
        bars.EdgeSite(dsRight).Bounds = {1280, 80, 1280, 900};
        bars.EdgeSite(dsBottom).Bounds = {0, 900, 1280, 900};
        BuildBarModel(m);
        m.SetStyle(bmsFlat);  // the usage data is stored too
    }
};

void BM_SaveBarLayoutToSettings(benchmark::State& state) {
    Program p;
    SettingsStore store;
    for (auto _ : state) {
        SaveToRegistry(p.m, store, kMainBarRegistryPath);
        benchmark::DoNotOptimize(store);
    }
}
BENCHMARK(BM_SaveBarLayoutToSettings)->Unit(benchmark::kMillisecond);

void BM_ReadBarLayoutFromSettings(benchmark::State& state) {
    Program p;
    SettingsStore store;
    SaveToRegistry(p.m, store, kMainBarRegistryPath);
    for (auto _ : state) LoadFromRegistry(p.m, store, kMainBarRegistryPath);
}
BENCHMARK(BM_ReadBarLayoutFromSettings)->Unit(benchmark::kMillisecond);

void BM_SaveBarLayoutToIni(benchmark::State& state) {
    Program p;
    SettingsStore file;
    for (auto _ : state) {
        SaveToIni(p.m, file);
        benchmark::DoNotOptimize(file);
    }
}
BENCHMARK(BM_SaveBarLayoutToIni)->Unit(benchmark::kMillisecond);

void BM_ReadBarLayoutFromIni(benchmark::State& state) {
    Program p;
    SettingsStore file;
    SaveToIni(p.m, file);
    for (auto _ : state) LoadFromIni(p.m, file);
}
BENCHMARK(BM_ReadBarLayoutFromIni)->Unit(benchmark::kMillisecond);

}  // namespace

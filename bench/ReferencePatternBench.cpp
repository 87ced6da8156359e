// Rebuilding the pattern-card viewer's card and stick graph, as every scale click does, for a
// pattern of the largest size (204 lines), offscreen. The budget is 30 ms per rebuild.
#include <stdlib.h>

#include <cmath>
#include <sstream>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "WidgetBenchMain.h"
#include "bench/BenchSupport.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "refdb/ReferencePattern.h"
#include "ui/refdb/ShowReferencePatternDialog.h"

namespace {

void BM_RefreshCardOf204Lines(benchmark::State& state) {
    const qv::bench::TempFolder folder;
    ::setenv("QUORVANTA_CONFIG_DIR", folder.File("").c_str(), 1);
    std::ostringstream log;
    qv::LoggingNotifier quiet(log);
    qv::ScopedThreadNotifier scoped(quiet);
    qv::TReferencePattern pattern;
    pattern.SetReferenceCode("98-000-0204");
    pattern.SetCommonName("Two hundred and four lines");
    pattern.SetChemicalFormula("CuSO4!5H2O");
    pattern.SetA(5.431f);
    pattern.SetCellVolume(1234.5f);
    for (int i = 0; i < 204; ++i)
        pattern.AddLine(4.0f / (1.0f + 0.02f * static_cast<float>(i)), static_cast<std::int16_t>(1 + (i * 37) % 999),
                        static_cast<std::int16_t>(i % 7), static_cast<std::int16_t>(i % 5), static_cast<std::int16_t>(i % 3));
    pattern.UpdateMaxIntensity();
    qv::SettingsStore store;
    qv::TfrmShowReferencePattern viewer(store);
    viewer.Pattern = &pattern;
    viewer.show();
    QApplication::processEvents();
    std::uint8_t scale = 2;
    for (auto _ : state) {
        scale = qv::NextAngleScale(scale);
        viewer.SetAngleScale(scale);  // rebuilds card and graph
    }
}
BENCHMARK(BM_RefreshCardOf204Lines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::RunWidgetBenchmarks(argc, argv); }

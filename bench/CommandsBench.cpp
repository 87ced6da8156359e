// The idle update asks every command's rules once per pass of the event loop: the state of the
// active document, then all 174 rules.
#include <benchmark/benchmark.h>

#include "commands/Commands.h"
#include "core/UserSettings.h"
#include "document/Document.h"

namespace {

void BM_CommandStateOfDocument(benchmark::State& state) {
    qv::Document doc(1, qv::GetUserSettings());
    doc.Scans[0].IOBS.assign(5000, 100);
    for (auto _ : state) benchmark::DoNotOptimize(qv::CommandStateOf(doc, nullptr));
}
BENCHMARK(BM_CommandStateOfDocument);

void BM_EvaluateAllCommands(benchmark::State& state) {
    qv::CommandState s;
    s.Active = qv::DocumentCommandState{};
    s.Active->HasScanData = true;
    s.DocumentWindows = 2;
    s.Printer = s.Database = true;
    for (auto _ : state)
        for (const qv::Command& c : qv::MainCommands()) benchmark::DoNotOptimize(qv::EvaluateCommand(c, s));
}
BENCHMARK(BM_EvaluateAllCommands);

}  // namespace

// Start-up of the main window as far as its first show (offscreen), the initialisation of the
// program's registries and settings included; the splash is left out ("/Q"), as its own
// painting is not part of the start-up path that the user waits for.
#include <stdlib.h>

#include <QApplication>

#include <sstream>

#include "WidgetBenchMain.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "bench/BenchSupport.h"
#include "core/Notifier.h"

namespace {

void BM_StartUpToShownMainWindow(benchmark::State& state) {
    const qv::bench::TempFolder folder;
    ::setenv("QUORVANTA_CONFIG_DIR", folder.File("").c_str(), 1);
    std::ostringstream log;
    qv::LoggingNotifier quiet(log);
    qv::ScopedNotifier scoped(quiet);
    for (auto _ : state) {
        qv::InitialiseProgram();
        {
            qv::TfrmMain main({"/Q"});
            main.show();
            QApplication::processEvents();
        }
        qv::FinaliseProgram();
    }
}
BENCHMARK(BM_StartUpToShownMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::RunWidgetBenchmarks(argc, argv); }

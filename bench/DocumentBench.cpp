// Opening a scan into a document window's document: the read, the checks and completion of the
// scan, the history and log lines and the adoption by the document, without the window.
#include <stdlib.h>

#include <memory>
#include <sstream>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/Notifier.h"
#include "core/Optional.h"
#include "core/UserSettings.h"
#include "document/FileOpener.h"

namespace {

// A 100000-point scan (5 degrees on in steps of 0.001) written with the .RD writer.
std::string WriteLargeScan(const qv::bench::TempFolder& folder) {
    return qv::bench::WriteRdScan(folder.File("large.rd"), 5, 0.001f, 100000);
}

class Host : public qv::OpenFileHost, public qv::MainWindowServices {
public:
    qv::DocumentController* NewDocumentWindow() override {
        windows.clear();
        views.clear();
        views.push_back(std::make_unique<qv::DocumentView>());
        windows.push_back(std::make_unique<qv::DocumentController>(*this, chooser, *views.back()));
        return windows.back().get();
    }
    qv::DocumentFileChooser chooser;
    std::vector<std::unique_ptr<qv::DocumentView>> views;
    std::vector<std::unique_ptr<qv::DocumentController>> windows;
};

void BM_OpenScanIntoDocument100k(benchmark::State& state) {
    const qv::bench::TempFolder folder;
    if (!folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // The settings and the template "Normal.CLT" live in the temporary folder.
    ::setenv("QUORVANTA_CONFIG_DIR", folder.File("").c_str(), 1);
    qv::TUserSettings::Load(true);
    qv::GetUserSettings().TemplateDirectory = folder.File("");
    std::ostringstream log;
    qv::LoggingNotifier quiet(log);
    qv::ScopedNotifier scoped(quiet);
    const std::string path = WriteLargeScan(folder);
    Host host;
    qv::FileOpener opener(host);
    for (auto _ : state) {
        opener.OpenFile(path, qv::OpenMode::NewWindow);
        if (opener.StagedStatus != 0 || host.windows.empty() ||
            host.windows[0]->Doc().Scans[0].IOBS.size() != 100000)
            state.SkipWithError("open failed");
    }
    host.windows.clear();
    qv::FreeUserSettings();
}
BENCHMARK(BM_OpenScanIntoDocument100k)->Unit(benchmark::kMillisecond);

}  // namespace

// Opening a 10^5-point scan into a document (read, checks and completion, history and log
// lines, adoption, without the window), and filling the document's list panes: the peak list with a full peak table and the candidate
// list with a large search-match result must stay well below a frame's worth of time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include <memory>
#include <sstream>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/DocumentBenchHost.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/FileOpener.h"
#include "document/ListPanes.h"
#include "document/PeakListCommands.h"
#include "refdb/ReferencePattern.h"

namespace {

// Layouts and settings from an empty folder, never the user's own.
void UseEmptyConfig() {
    static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorvanta-document-bench";
    std::filesystem::create_directories(dir);
    setenv("QUORVANTA_CONFIG_DIR", dir.c_str(), 1);
}

void BM_FillPeakList4096(benchmark::State& state) {
    UseEmptyConfig();
    qv::Document doc(1, qv::GetUserSettings());
    doc.Scans[0].SCANSTEPTIME = 1;
    qv::TPeakTable& p = *doc.PeakTable;
    p.NOOFPEAKS = qv::kMaxPeaks;
    for (int i = 1; i <= qv::kMaxPeaks; ++i) {
        p.TWOTHETA[i] = 5.0f + 0.03f * static_cast<float>(i);
        p.PEAKHEIGHT[i] = 100.0f + static_cast<float>(i % 977);
        p.FWHM[i] = 0.08f;
        p.AREA[i] = 12.5f;
    }
    auto layout = qv::TColPSPeakList::Create(qv::UserRegistry());
    for (auto _ : state) benchmark::DoNotOptimize(qv::FillPeakList(doc, *layout, nullptr));
}
BENCHMARK(BM_FillPeakList4096)->Unit(benchmark::kMillisecond);

void BM_FillCandidateList10000(benchmark::State& state) {
    UseEmptyConfig();
    qv::Document doc(1, qv::GetUserSettings());
    for (int i = 0; i < 10000; ++i) {
        auto c = std::make_unique<qv::TCandidate>();
        c->PDFNumber = 1000000 + i;
        c->Score = 0.9 - 0.00005 * i;
        c->TotalPeaks = 40, c->MatchedPeaks = 12, c->NewMatchedPeaks = 3, c->StrongUnmatchedPeaks = 2;
        c->ScalingFactor = 0.75, c->PeakShift = 0.012;
        c->Pattern = qv::NewReferencePattern();
        c->Pattern->AddCompoundName("Aluminum Oxide", 'C');
        doc.Candidates.Add(std::move(c));
    }
    auto layout = qv::TColPSCandidateList::Create(qv::UserRegistry());
    for (auto _ : state) benchmark::DoNotOptimize(qv::FillCandidateList(doc, *layout, true, 1005000));
}
BENCHMARK(BM_FillCandidateList10000)->Unit(benchmark::kMillisecond);

// A 100000-point scan (5 degrees on in steps of 0.001) written with the .RD writer.
std::string WriteLargeScan(const qv::bench::TempFolder& folder) {
    return qv::bench::WriteRdScan(folder.File("large.rd"), 5, 0.001f, 100000);
}

void BM_OpenScanIntoDocument100k(benchmark::State& state) {
    const qv::bench::TempFolder folder;
    if (!folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // The settings and the template "Normal.CLT" live in the temporary folder.
    ::setenv("QUORVANTA_CONFIG_DIR", folder.File("").c_str(), 1);
    qv::TUserSettings::Load(qv::UserRegistry());
    qv::GetUserSettings().TemplateDirectory = folder.File("");
    std::ostringstream log;
    qv::LoggingNotifier quiet(log);
    qv::ScopedThreadNotifier scoped(quiet);
    const std::string path = WriteLargeScan(folder);
    qv::bench::DocumentHost host;
    qv::FileOpener opener(host, qv::MainDatabaseReferences(), host.Context());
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

namespace {

// "Delete Peak" on 4000 of 4096 selected peaks, without the undo snapshot: the table is
// compacted in one pass and the stored maximum height recomputed.
void BM_DeletePeakRows4000Of4096(benchmark::State& state) {
    qv::TPeakTable full;
    qv::InitPeakTable(full, qv::GetUserSettings());
    full.NOOFPEAKS = qv::kMaxPeaks;
    for (int i = 1; i <= qv::kMaxPeaks; ++i) {
        full.TWOTHETA[i] = 5.0f + 0.015f * static_cast<float>(i);
        full.PEAKHEIGHT[i] = 100.0f + static_cast<float>(i % 977);
    }
    auto table = std::make_unique<qv::TPeakTable>();
    for (auto _ : state) {
        state.PauseTiming();
        *table = full;
        state.ResumeTiming();
        // Every peak but each 43rd goes (4001 of 4096).
        const std::int32_t removed = qv::RemovePeaks(*table, [](std::int32_t i) { return i % 43 != 0; });
        benchmark::DoNotOptimize(removed);
    }
}
BENCHMARK(BM_DeletePeakRows4000Of4096)->Unit(benchmark::kMicrosecond);

}  // namespace

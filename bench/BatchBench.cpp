// A whole user batch on the round-robin corundum scan through the document controller: background
// determination, peak search, search-match against the example database (86 calculated
// patterns) and saving the document. The scan is opened into a fresh document before every run
// (not timed), so each run starts from the measured counts. The same with automatic
// identification of minor phases: the identification of one scan.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/DocumentBenchHost.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/FileOpener.h"
#include "params/SaveDocAsSet.h"
#include "params/UserBatch.h"
#include "refdb/SearchMatchParameters.h"
#include "refdb/ReferenceDatabase.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentClasses.h"

namespace {

void StoreBatch(const std::string& Name, const std::vector<qv::TBatchItem>& Steps) {
    auto batches = qv::TColPSUserBatch::Create(qv::UserRegistry());
    auto batch = std::make_unique<qv::TPSUserBatch>();
    batch->Name = Name;
    batch->SetItemCount(static_cast<int>(Steps.size()));
    for (std::size_t i = 0; i < Steps.size(); ++i) batch->SetItem(static_cast<int>(i), Steps[i]);
    batches->StoreParameterSet(std::move(batch), qv::GetUserSettings());
    batches->Save(qv::UserRegistry());
}

void StoreSavingBatch(const std::string& SaveFolder) {
    auto saving = qv::TColPSSaveDocAs::Create(qv::UserRegistry());
    auto set = std::make_unique<qv::TPSSaveDocAs>();
    set->Name = "Bench";
    set->UseFileOpenFolder = false;
    set->SaveFolder = SaveFolder;
    set->OverwriteBehaviour = qv::obOverwrite;
    saving->StoreParameterSet(std::move(set), qv::GetUserSettings());
    saving->Save(qv::UserRegistry());
    StoreBatch("Bench", {{"actCorrectBackground", "Default"},
                         {"actSearchPeaks", "Default"},
                         {"actSearchMatch", "Default"},
                         {"actSaveDoc", "Bench"}});
}

// Background, peak search and search-match with identification of minor phases (Identify on,
// minimum scale factor 0.01), the way a user looks for phases at a few per cent.
void StoreIdentifyingBatch() {
    auto sets = qv::TColPSSearchMatch::Create(qv::UserRegistry());
    auto set = std::make_unique<qv::TPSSearchMatch>();
    set->Name = "Identify minor";
    set->Identify = true;
    set->MinimumScaleFactor = 0.01;
    sets->StoreParameterSet(std::move(set), qv::GetUserSettings());
    sets->Save(qv::UserRegistry());
    StoreBatch("Identify", {{"actCorrectBackground", "Default"},
                            {"actSearchPeaks", "Default"},
                            {"actSearchMatch", "Identify minor"}});
}

// Runs the user batch `Batch` (stored by Store into a fresh settings folder) on the corundum scan
// opened into a new document before every run (not timed); Check tells whether the run did its work.
void RunCorundumBatch(benchmark::State& state, const std::string& Batch,
                      const std::function<void(const std::string&)>& Store,
                      const std::function<bool(qv::DocumentController&)>& Check) {
    const qv::bench::TempFolder folder;
    const std::string scan = qv::bench::SharedScan("CORUNDUM.RD");
    if (!folder.Ok() || scan.empty()) {
        state.SkipWithError("no temporary folder or no CORUNDUM.RD");
        return;
    }
    ::setenv("QUORVANTA_CONFIG_DIR", folder.File("").c_str(), 1);
    qv::TUserSettings::Load(qv::UserRegistry());
    qv::GetUserSettings().TemplateDirectory = folder.File("");
    // The one reference database of the program: the example database beside the executables.
    qv::GetUserSettings().DatabasePath = std::string(QV_EXAMPLE_DB_DIR) + "/";
    std::ostringstream log;
    qv::LoggingNotifier quiet(log);
    qv::ScopedThreadNotifier scoped(quiet);
    Store(folder.File(""));
    // As the program does once at start-up: the treatments that batch steps run.
    static const bool registered = [] {
        qv::RegisterTreatmentClasses();
        qv::TTreatment::ConnectSubClassesToActions(qv::RegisteredTreatmentActions());
        return true;
    }();
    (void)registered;
    qv::TReferenceDatabase database;
    database.SetDatabaseName(qv::GetUserSettings().DatabasePath);
    qv::bench::DocumentHost host;
    qv::FileOpener opener(host, qv::MainDatabaseReferences(), host.Context());
    std::int32_t candidates = 0;
    std::size_t accepted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        opener.OpenFile(scan, qv::OpenMode::NewWindow);
        if (opener.StagedStatus != 0 || host.windows.empty()) {
            state.SkipWithError("open failed");
            break;
        }
        qv::DocumentController& doc = *host.windows[0];
        doc.Matching().CreateSearchMatch(database);
        state.ResumeTiming();
        if (!doc.Processing().ExecuteUserBatch(Batch) || doc.Doc().PeakTable->NOOFPEAKS == 0 ||
            doc.Doc().Candidates.GetNoOfCandidates() == 0 || doc.Doc().StepNotExecuted || !Check(doc)) {
            std::string lines;
            for (const std::string& line : doc.Doc().FileInfo.PROCESSLOG) lines += line + " | ";
            state.SkipWithError(("batch failed: " + lines).c_str());
            break;
        }
        candidates = doc.Doc().Candidates.GetNoOfCandidates();
        accepted = doc.Doc().SearchParameter.Patterns.size();
    }
    state.counters["candidates"] = candidates;
    state.counters["accepted"] = static_cast<double>(accepted);
    host.windows.clear();
    qv::FreeUserSettings();
}

void BM_UserBatchCorundum(benchmark::State& state) {
    std::string folder;
    RunCorundumBatch(
        state, "Bench",
        [&](const std::string& Folder) {
            folder = Folder;
            StoreSavingBatch(Folder);
        },
        [&](qv::DocumentController&) { return std::filesystem::exists(folder + "CORUNDUM.CAF"); });
}
BENCHMARK(BM_UserBatchCorundum)->Unit(benchmark::kMillisecond);

// The identification of one scan: the corundum scan through background, peak search and a
// search-match that accepts what it identifies (corundum) with the minimum scale factor 0.01.
void BM_IdentifyCorundum(benchmark::State& state) {
    RunCorundumBatch(
        state, "Identify", [](const std::string&) { StoreIdentifyingBatch(); },
        [](qv::DocumentController& doc) { return doc.Doc().SearchParameter.Patterns.size() == 1; });
}
BENCHMARK(BM_IdentifyCorundum)->Unit(benchmark::kMillisecond);

}  // namespace

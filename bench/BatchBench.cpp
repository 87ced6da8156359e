// A whole user batch on the round-robin corundum scan through the document controller: background
// determination, peak search, search-match against the example database (86 calculated
// patterns) and saving the document. The scan is opened into a fresh document before every run
// (not timed), so each run starts from the measured counts.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/DocumentBenchHost.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "document/FileOpener.h"
#include "params/SaveDocAsSet.h"
#include "params/UserBatch.h"
#include "refdb/ReferenceDatabase.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentClasses.h"

namespace {

void StoreBatch(const std::string& SaveFolder) {
    auto saving = qv::TColPSSaveDocAs::Create();
    auto set = std::make_unique<qv::TPSSaveDocAs>();
    set->Name = "Bench";
    set->UseFileOpenFolder = false;
    set->SaveFolder = SaveFolder;
    set->OverwriteBehaviour = qv::obOverwrite;
    saving->StoreParameterSet(std::move(set));
    saving->SaveToRegistry();

    auto batches = qv::TColPSUserBatch::Create();
    auto batch = std::make_unique<qv::TPSUserBatch>();
    batch->Name = "Bench";
    const std::vector<qv::TBatchItem> steps = {{"actCorrectBackground", "Default"},
                                               {"actSearchPeaks", "Default"},
                                               {"actSearchMatch", "Default"},
                                               {"actSaveDoc", "Bench"}};
    batch->SetItemCount(static_cast<int>(steps.size()));
    for (std::size_t i = 0; i < steps.size(); ++i) batch->SetItem(static_cast<int>(i), steps[i]);
    batches->StoreParameterSet(std::move(batch));
    batches->SaveToRegistry();
}

void BM_UserBatchCorundum(benchmark::State& state) {
    const qv::bench::TempFolder folder;
    const std::string scan = qv::bench::SharedScan("CORUNDUM.RD");
    if (!folder.Ok() || scan.empty()) {
        state.SkipWithError("no temporary folder or no CORUNDUM.RD");
        return;
    }
    ::setenv("QUORVANTA_CONFIG_DIR", folder.File("").c_str(), 1);
    qv::TUserSettings::Load(true);
    qv::GetUserSettings().TemplateDirectory = folder.File("");
    // The one reference database of the program: the example database beside the executables.
    qv::GetUserSettings().DatabasePath = std::string(QV_EXAMPLE_DB_DIR) + "/";
    std::ostringstream log;
    qv::LoggingNotifier quiet(log);
    qv::ScopedNotifier scoped(quiet);
    StoreBatch(folder.File(""));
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
    qv::FileOpener opener(host);
    std::int32_t candidates = 0;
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
        if (!doc.Processing().ExecuteUserBatch("Bench") || doc.Doc().PeakTable->NOOFPEAKS == 0 ||
            doc.Doc().Candidates.GetNoOfCandidates() == 0 || doc.Doc().StepNotExecuted) {
            std::string lines;
            for (const std::string& line : doc.Doc().FileInfo.PROCESSLOG) lines += line + " | ";
            state.SkipWithError(("batch failed: " + lines).c_str());
            break;
        }
        candidates = doc.Doc().Candidates.GetNoOfCandidates();
    }
    if (!std::filesystem::exists(folder.File("CORUNDUM.CAF"))) state.SkipWithError("the document was not saved");
    state.counters["candidates"] = candidates;
    host.windows.clear();
    qv::FreeUserSettings();
}
BENCHMARK(BM_UserBatchCorundum)->Unit(benchmark::kMillisecond);

}  // namespace

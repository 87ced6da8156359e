// Filling the document's list panes: the peak list with a full peak table and the candidate
// list with a large search-match result must stay well below a frame's worth of time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "document/ListPanes.h"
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
    qv::Document doc(1);
    doc.Scans[0].SCANSTEPTIME = 1;
    qv::TPeakTable& p = *doc.PeakTable;
    p.NOOFPEAKS = qv::kMaxPeaks;
    for (int i = 1; i <= qv::kMaxPeaks; ++i) {
        p.TWOTHETA[i] = 5.0f + 0.03f * static_cast<float>(i);
        p.PEAKHEIGHT[i] = 100.0f + static_cast<float>(i % 977);
        p.FWHM[i] = 0.08f;
        p.AREA[i] = 12.5f;
    }
    auto layout = qv::TColPSPeakList::Create();
    for (auto _ : state) benchmark::DoNotOptimize(qv::FillPeakList(doc, *layout, nullptr));
}
BENCHMARK(BM_FillPeakList4096)->Unit(benchmark::kMillisecond);

void BM_FillCandidateList10000(benchmark::State& state) {
    UseEmptyConfig();
    qv::Document doc(1);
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
    auto layout = qv::TColPSCandidateList::Create();
    for (auto _ : state) benchmark::DoNotOptimize(qv::FillCandidateList(doc, *layout, true, 1005000));
}
BENCHMARK(BM_FillCandidateList10000)->Unit(benchmark::kMillisecond);

}  // namespace

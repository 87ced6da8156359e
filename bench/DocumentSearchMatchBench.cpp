// The refresh after a search-match switch (FillSearchMatchLists(false)): the scores of every
// candidate and accepted pattern from our engine, the residue and the three list panes' contents,
// on a 10^5-point scan with 1 000 peaks, 20 accepted patterns and 500 candidates. It runs on every
// switch and every accept, so it must stay well under 50 ms on one core; the residue costs the
// lines times 81 points, never the lines times the scan length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/DocumentBenchHost.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/Anodes.h"
#include "core/RefCode.h"
#include "document/ListPanes.h"
#include "params/ListLayouts.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace {

constexpr float kLambda = 1.540598f;
constexpr int kPoints = 100000;
constexpr int kPeaks = 1000;
constexpr int kAccepted = 20;
constexpr int kCandidates = 500;
constexpr int kLinesPerPattern = 60;

void UseEmptySearchMatchConfig() {
    static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorvanta-searchmatch-bench";
    std::filesystem::create_directories(dir);
    setenv("QUORVANTA_CONFIG_DIR", dir.c_str(), 1);
}

// A pattern of kLinesPerPattern lines spread over 10 .. 100 degrees, different for each Seed.
qv::ReferencePatternPtr SyntheticPattern(int Seed) {
    auto pattern = qv::NewReferencePattern();
    char code[32];
    std::snprintf(code, sizeof code, "01-%03d-%04d", Seed / 10000, Seed % 10000);
    pattern->SetReferenceCode(code);
    pattern->SetMineralName("Phase " + std::to_string(Seed));
    for (int i = 0; i < kLinesPerPattern; ++i) {
        const double t = 10.0 + std::fmod(37.0 * Seed + 1.5 * i + 0.37 * i * i, 90.0);
        pattern->AddLine(qv::TwoThetaToD(static_cast<float>(t), kLambda), static_cast<std::int16_t>(1 + (Seed * 7 + i * 13) % 100), 1, 0, 0);
    }
    return pattern;
}

// Forwards the list refresh to the list contents as the window's panes compute them.
class ListFillingView : public qv::DocumentListsView {
public:
    explicit ListFillingView(qv::DocumentController*& Controller) : controller_(Controller) {}
    void SearchMatchListsChanged() override {
        qv::Document& doc = controller_->Doc();
        benchmark::DoNotOptimize(qv::FillPatternList(doc, *patterns_));
        benchmark::DoNotOptimize(qv::FillCandidateList(doc, *candidates_, doc.SearchMatchSwitches.AUTORESIDUE, -1));
        benchmark::DoNotOptimize(qv::FillPeakList(doc, *peaks_, nullptr));
    }

private:
    qv::DocumentController*& controller_;
    std::unique_ptr<qv::TColPSPatternList> patterns_ = qv::TColPSPatternList::Create(qv::UserRegistry());
    std::unique_ptr<qv::TColPSCandidateList> candidates_ = qv::TColPSCandidateList::Create(qv::UserRegistry());
    std::unique_ptr<qv::TColPSPeakList> peaks_ = qv::TColPSPeakList::Create(qv::UserRegistry());
};

void BM_FillSearchMatchListsAfterSwitch(benchmark::State& state) {
    UseEmptySearchMatchConfig();
    qv::bench::DocumentHost host;
    qv::DocumentController* controller = nullptr;
    ListFillingView view(controller);
    qv::DocumentView window;
    qv::DocumentController c(host, host.chooser, window, host.Context(), host.listLayouts);
    c.Views().Attach(view);
    controller = &c;
    qv::Document& d = c.Doc();
    d.Options.RADIATION = kLambda;
    d.Options.KALPHA2 = 1.544426f;
    d.Options.KA2KA1RATIO = 0.5f;
    d.Options.MONOCHROM = false;
    d.Options.TIPWIDTHTOFWHM = 1.0f;

    qv::TMeasurementParameter& scan = d.Scans[0];
    qv::InitMeasurementParameter(scan, qv::GetUserSettings());
    const float step = 0.0009f;
    scan.STARTPOSITION = scan.STARTPOSITIONORG = 10.0f;
    scan.ENDPOSITION = scan.ENDPOSITIONORG = 10.0f + step * (kPoints - 1);
    scan.STEP = step;
    scan.NOOFDATAPOINTSORG = scan.NOOFDATAPOINTS = kPoints;
    scan.ADDON = 0;
    scan.IOBS.resize(kPoints);
    for (int i = 0; i < kPoints; ++i) scan.IOBS[static_cast<std::size_t>(i)] = 200 + (i * 7919) % 3000;
    scan.IOBSESD.assign(kPoints, 1.0f);
    scan.IBACKGR.assign(kPoints, 150);
    scan.IMINORG = 200;
    scan.IMAXORG = 3199;

    qv::TPeakTable& peaks = *d.PeakTable;
    for (int i = 1; i <= kPeaks; ++i) {
        peaks.TWOTHETA[i] = 10.0f + 0.09f * static_cast<float>(i - 1);
        peaks.PEAKHEIGHT[i] = 100.0f + static_cast<float>((i * 37) % 900);
        peaks.FWHM[i] = 0.08f;
        peaks.TIPWIDTH[i] = 0.08f;
        peaks.INCLUDED[i] = true;
        peaks.ALPHA2[i] = 1;
    }
    peaks.NOOFPEAKS = kPeaks;

    for (int i = 0; i < kAccepted; ++i) {
        qv::TAcceptedPattern item;
        item.Pattern = SyntheticPattern(i + 1);
        item.ScaleFactor = 0.05;
        item.VISIBLE = true;
        d.SearchParameter.Patterns.push_back(std::move(item));
    }
    for (int i = 0; i < kCandidates; ++i) {
        auto candidate = std::make_unique<qv::TCandidate>();
        candidate->Pattern = SyntheticPattern(kAccepted + 1 + i);
        candidate->PDFNumber = qv::RefCodeToPDFNo(candidate->Pattern->GetReferenceCode());
        d.Candidates.Add(std::move(candidate));
    }
    qv::TReferenceDatabase database;
    c.Matching().CreateSearchMatch(database);
    c.Matching().FillSearchMatchLists(false);
    if (d.Scans[0].IRESIDUAL.size() != static_cast<std::size_t>(kPoints)) {
        state.SkipWithError("no residue computed");
        return;
    }
    for (auto _ : state) {
        // A switch, then the refresh it ends with.
        c.Matching().ToggleMatchIntensity();
        benchmark::DoNotOptimize(d.Scans[0].IRESIDUAL.data());
    }
    state.counters["candidates"] = d.Candidates.GetNoOfCandidates();
}
BENCHMARK(BM_FillSearchMatchListsAfterSwitch)->Unit(benchmark::kMillisecond);

}  // namespace

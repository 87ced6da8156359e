// Our search-match engine on synthetic reference patterns (tools/SyntheticDatabase): the search
// phase over 10^6 strongest-lines records, the match phase of 1000 candidates with their full
// line lists, and the rescoring of 200 candidates after an acceptance. The observed data are 40
// peaks of one synthetic pattern (BM_SearchPhasePeaks: up to 370 peaks of several).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "SyntheticDatabase.h"
#include "engines/SearchMatchEngine.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace {

constexpr double kLambda = 1.540598;
constexpr std::uint32_t kSeed = 2026;

struct Full {
    std::int32_t pdf = 0;
    std::vector<std::uint16_t> d, i;
};

Full FullLines(std::int64_t n) {
    qv::TReferencePattern p;
    qv::synthetic::MakePattern(n, kSeed, p);
    Full f;
    f.pdf = p.GetPDFNumber();
    for (std::int32_t k = 0; k < p.GetNoOfLines(); ++k) {
        f.d.push_back(static_cast<std::uint16_t>(qv::CodeDSpacing(p.GetDValue(k))));
        f.i.push_back(static_cast<std::uint16_t>(qv::CodeIntensity(p.GetRelativeIntensity(k))));
    }
    return f;
}

// The records as the engine takes them, in the database's order.
const std::vector<qv::TEngineStrongestLines>& Records() {
    static const std::vector<qv::TEngineStrongestLines> records = [] {
        std::vector<qv::TEngineStrongestLines> r(1'000'000);
        qv::TReferencePattern p;
        for (std::size_t n = 0; n < r.size(); ++n) {
            qv::synthetic::MakePattern(static_cast<std::int64_t>(n + 1), kSeed, p);
            const qv::TStrongestLinesRecord s = qv::MakeStrongestLinesRecord(p);
            r[n].PDFNumber = s.PDFNumber;
            r[n].RecordNumber = static_cast<std::int32_t>(n + 1);
            r[n].LineCount = s.NoOfLines;
            for (int k = 0; k < s.NoOfLines; ++k) {
                r[n].D[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(s.D[static_cast<std::size_t>(k)]);
                r[n].Intensities[static_cast<std::size_t>(k)] =
                    static_cast<std::uint16_t>(s.Intensity[static_cast<std::size_t>(k)]);
            }
        }
        return r;
    }();
    return records;
}

// 40 peaks: the 40 strongest lines of synthetic pattern 777.
std::unique_ptr<qv::ISM> EngineWithPeaks() {
    const Full f = FullLines(777);
    std::vector<std::size_t> order(f.d.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return f.i[a] > f.i[b]; });
    std::vector<double> x, y;
    for (std::size_t k = 0; k < order.size() && x.size() < 40; ++k) {
        const double q = kLambda * f.d[order[k]] / (2.0 * 16384.0);
        if (q >= 1) continue;
        x.push_back(2.0 * std::asin(q) * 180.0 / 3.14159265358979323846);
        y.push_back(f.i[order[k]]);
    }
    auto engine = qv::CreateSearchMatchEngine();
    engine->SetWavelengths(kLambda, -1, 0.5);
    engine->SetDataSourceKind(2);
    engine->SetFeatureWidth(0.1);
    engine->SetPeaks(x, y, static_cast<std::int32_t>(x.size()));
    return engine;
}

// Arguments: shift (0 no, 1 yes); block (0: one call per record, 1: in blocks, as the driver
// hands them over).
void BM_SearchPhase(benchmark::State& state) {
    const std::vector<qv::TEngineStrongestLines>& records = Records();
    auto engine = EngineWithPeaks();
    engine->SetAllowPatternShift(state.range(0) != 0);
    const bool blocks = state.range(1) != 0;
    const std::size_t kBlock = qv::kEngineStrongestLinesBlock;
    std::int32_t survivors = 0;
    for (auto _ : state) {
        engine->NewSearch();
        if (blocks) {
            const std::span<const qv::TEngineStrongestLines> all(records);
            for (std::size_t n = 0; n < all.size(); n += kBlock)
                engine->AddStrongestLinesBlock(all.subspan(n, std::min(kBlock, all.size() - n)));
        } else {
            for (const qv::TEngineStrongestLines& s : records)
                engine->AddStrongestLines(s.PDFNumber, s.RecordNumber, s.D, s.Intensities, s.LineCount);
        }
        engine->EndSearch();
        survivors = engine->GetCandidateCount();
    }
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["candidates"] = survivors;
}
BENCHMARK(BM_SearchPhase)->ArgNames({"shift", "block"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The search phase without a shift as the observed peaks grow denser: 40, 120, 250 and 370 peaks,
// the 40 strongest lines of each of several synthetic patterns among the records (the true
// phases), the last one cut off at the count. Besides the time it shows where the search ranks
// the true phases among the candidates it hands on (best and worst position counted from 1, and
// how many of them it hands on at all): the candidates of chance coincidences, which grow with the
// peaks, must not push them down.
void BM_SearchPhasePeaks(benchmark::State& state) {
    const std::vector<qv::TEngineStrongestLines>& records = Records();
    const auto wanted = static_cast<std::size_t>(state.range(0));
    std::vector<double> x, y;
    std::vector<std::int32_t> truePhases;
    for (std::int64_t source = 777; x.size() < wanted; source += 1531) {
        const Full f = FullLines(source);
        std::vector<std::size_t> order(f.d.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return f.i[a] > f.i[b]; });
        std::size_t taken = 0;
        for (std::size_t k = 0; k < order.size() && taken < 40 && x.size() < wanted; ++k) {
            const double q = kLambda * f.d[order[k]] / (2.0 * 16384.0);
            if (q >= 1) continue;
            const double at = 2.0 * std::asin(q) * 180.0 / 3.14159265358979323846;
            ++taken;
            if (std::any_of(x.begin(), x.end(), [at](double v) { return std::abs(v - at) < 0.01; })) continue;
            x.push_back(at);
            y.push_back(f.i[order[k]]);
        }
        if (taken == std::min<std::size_t>(40, order.size())) truePhases.push_back(f.pdf);
    }
    auto engine = qv::CreateSearchMatchEngine();
    engine->SetWavelengths(kLambda, -1, 0.5);
    engine->SetDataSourceKind(2);
    engine->SetFeatureWidth(0.1);
    engine->SetPeaks(x, y, static_cast<std::int32_t>(x.size()));
    engine->SetAllowPatternShift(false);
    const std::span<const qv::TEngineStrongestLines> all(records);
    std::vector<std::int32_t> order;
    for (auto _ : state) {
        engine->NewSearch();
        for (std::size_t n = 0; n < all.size(); n += qv::kEngineStrongestLinesBlock)
            engine->AddStrongestLinesBlock(all.subspan(n, std::min(qv::kEngineStrongestLinesBlock, all.size() - n)));
        engine->EndSearch();
        state.PauseTiming();
        order.clear();
        std::int32_t pdf = 0, record = 0;
        while (engine->GetNextCandidate(pdf, record)) order.push_back(pdf);
        state.ResumeTiming();
    }
    std::size_t best = 0, worst = 0, found = 0;
    for (std::int32_t pdf : truePhases) {
        const auto at = std::find(order.begin(), order.end(), pdf);
        if (at == order.end()) continue;
        const auto rank = static_cast<std::size_t>(at - order.begin()) + 1;
        best = found == 0 ? rank : std::min(best, rank);
        worst = std::max(worst, rank);
        ++found;
    }
    state.counters["peaks"] = static_cast<double>(x.size());
    state.counters["candidates"] = static_cast<double>(order.size());
    state.counters["true"] = static_cast<double>(truePhases.size());
    state.counters["true_found"] = static_cast<double>(found);
    state.counters["rank_best"] = static_cast<double>(best);
    state.counters["rank_worst"] = static_cast<double>(worst);
}
BENCHMARK(BM_SearchPhasePeaks)->ArgName("peaks")->Arg(40)->Arg(120)->Arg(250)->Arg(370)->Unit(benchmark::kMillisecond);

// What the search phase cannot go below: reading every record once (the memory's bandwidth for
// the same records), to set BM_SearchPhase's figures against on any machine.
void BM_SearchPhaseRead(benchmark::State& state) {
    const std::vector<qv::TEngineStrongestLines>& records = Records();
    const auto* const bytes = reinterpret_cast<const unsigned char*>(records.data());
    const std::size_t count = records.size() * sizeof(qv::TEngineStrongestLines) / sizeof(std::uint64_t);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t n = 0; n < count; ++n) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + n * sizeof word, sizeof word);
            sum += word;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["records"] = static_cast<double>(records.size());
}
BENCHMARK(BM_SearchPhaseRead)->Unit(benchmark::kMillisecond);

// The driver hands every option over before each search, mostly unchanged: setting them again
// costs nothing once the code tables stand.
void BM_UnchangedOptions(benchmark::State& state) {
    auto engine = EngineWithPeaks();
    engine->SetRange(5, 120);
    double width = engine->GetEngineFeatureWidth();
    for (auto _ : state) {
        engine->SetWavelengths(kLambda, -1, 0.5);
        engine->SetRange(5, 120);
        engine->SetDataSourceKind(2);
        engine->SetFeatureWidth(0.1);
        engine->SetTwoThetaShift(0);
        engine->SetAllowPatternShift(false);
        width = engine->GetEngineFeatureWidth();  // the code tables, rebuilt when an option changed
    }
    benchmark::DoNotOptimize(width);
}
BENCHMARK(BM_UnchangedOptions)->Unit(benchmark::kMicrosecond);

std::vector<Full> Candidates(std::size_t n) {
    std::vector<Full> c;
    for (std::size_t k = 0; k < n; ++k) c.push_back(FullLines(static_cast<std::int64_t>(k + 770)));
    return c;
}

void BM_MatchPhase(benchmark::State& state) {
    const std::vector<Full> candidates = Candidates(1000);
    auto engine = EngineWithPeaks();
    engine->SetAllowPatternShift(state.range(0) != 0);
    double sum = 0;
    for (auto _ : state) {
        engine->RemoveAllCandidates();
        for (const Full& f : candidates)
            engine->MatchPattern(f.pdf, f.d, f.i, static_cast<std::int32_t>(f.d.size()));
        engine->EndMatch();
        for (const Full& f : candidates) sum += engine->GetCandidateScores(f.pdf).Score;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["candidates"] = 1000;
}
BENCHMARK(BM_MatchPhase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Accepting a candidate and reading every candidate's scores (one full rescoring with the
// accepted pattern's residue), then taking it back.
void BM_ScoresAfterAcceptance(benchmark::State& state) {
    const std::vector<Full> candidates = Candidates(200);
    auto engine = EngineWithPeaks();
    for (const Full& f : candidates) engine->LoadCandidate(f.pdf, f.d, f.i, static_cast<std::int32_t>(f.d.size()));
    const std::int32_t accepted = candidates[7].pdf;  // pattern 777: the one the peaks come from
    double sum = 0;
    for (auto _ : state) {
        engine->AcceptCandidateByNumber(accepted);
        for (const Full& f : candidates) sum += engine->GetCandidateScores(f.pdf).Score;
        state.PauseTiming();
        engine->UnacceptPattern(accepted);
        engine->GetCandidateScores(accepted);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ScoresAfterAcceptance)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- The whole run through the driver ---------------------------------------------------------

#include "bench/BenchSupport.h"
#include "core/DocumentOptions.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/WorkContext.h"
#include "numerics/SingleMath.h"
#include "refdb/SearchMatch.h"

namespace {

// A search-match run of the driver (search over the strongest lines, match of the candidates,
// scores) on a 5000-point scan with 40 peaks against an index-only synthetic database of 10^6
// patterns. The pattern records of that database are blank, so the match phase here only reads
// them; BM_MatchPhase measures the matching of full line lists.
void BM_WholeRun(benchmark::State& state) {
    static qv::bench::TempFolder folder;
    static const std::string path = folder.File("db") + "/";
    static const bool written = [] {
        qv::synthetic::WriteIndexOnlyDatabase(path, 1'000'000, kSeed);
        return true;
    }();
    (void)written;
    qv::GetUserSettings().DatabasePath = path;
    qv::TReferenceDatabase database;
    database.SetDatabaseName(path);

    const Full f = FullLines(777);
    qv::TOptional options;
    qv::InitOptional(options, qv::GetUserSettings());
    options.RADIATION = static_cast<float>(kLambda);
    options.KALPHA2 = 1.544426f;
    options.KA2KA1RATIO = 0.5f;
    qv::TPeakTable peaks;
    qv::TMeasurementParameter scan;
    qv::InitMeasurementParameter(scan, qv::GetUserSettings());
    scan.STARTPOSITIONORG = 10;
    scan.STEP = 0.02f;
    scan.IOBS.assign(5000, 100);
    std::vector<std::pair<double, double>> lines;
    for (std::size_t k = 0; k < f.d.size(); ++k) {
        const double q = kLambda * f.d[k] / (2.0 * 16384.0);
        if (q < 1) lines.emplace_back(2.0 * std::asin(q) * 180.0 / 3.14159265358979323846, f.i[k]);
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (std::size_t k = 0; k < lines.size() && peaks.NOOFPEAKS < 40; ++k) {
        const auto [x, y] = lines[k];
        if (x < 10 || x > 109) continue;
        const std::int32_t n = ++peaks.NOOFPEAKS;
        peaks.TWOTHETA[n] = static_cast<float>(x);
        peaks.PEAKHEIGHT[n] = static_cast<float>(y);
        peaks.FWHM[n] = 0.1f;
        peaks.ALPHA2[n] = 1;
        peaks.INCLUDED[n] = true;
        const auto centre = static_cast<std::int64_t>((x - 10) / 0.02);
        for (std::int64_t p = std::max<std::int64_t>(0, centre - 10); p < std::min<std::int64_t>(5000, centre + 10); ++p) {
            const double u = (10 + 0.02 * static_cast<double>(p) - x) / 0.1;
            scan.IOBS[static_cast<std::size_t>(p)] += static_cast<std::int32_t>(y * std::exp(-2.77 * u * u));
        }
    }
    auto set = std::make_unique<qv::TPSSearchMatch>();
    set->Name = "Bench";
    std::int32_t candidates = 0;
    qv::RandomSource random;
    const qv::WorkContext context{qv::GetUserSettings(), qv::UserRegistry(), qv::GetNotifier(), random};
    for (auto _ : state) {
        qv::TSearchMatch driver(nullptr, context);
        qv::TSearchMatchScoreParameters switches;
        qv::TSearchParameter accepted;
        driver.Database = &database;
        driver.Options = &options;
        driver.PeakTable = &peaks;
        driver.SearchOptions = &switches;
        driver.PatternList = &accepted;
        driver.ParameterSets = qv::TColPSSearchMatch::Create(qv::UserRegistry());
        driver.ScanOrPeaksChanged(scan);
        driver.SearchMatchNewCandidateList();
        driver.RetrieveNewScores();
        candidates = driver.Candidates.GetNoOfCandidates();
    }
    state.counters["candidates"] = candidates;
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

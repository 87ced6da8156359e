// The reference database: the StrongestLines.PDB stream that every search-match run reads from
// end to end, and the bulk append with the index rebuild that a database conversion performs.
// The databases are synthetic (tools/SyntheticDatabase.h) and written once per process into a
// temporary folder; the timed loops run on files in the page cache, so they measure the reading
// and decoding, not the disk.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "SyntheticDatabase.h"
#include "core/SettingsStore.h"
#include "refdb/PatternCard.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "refdb/Restrictions.h"

namespace {

using namespace qv;

// One index-only database of `count` patterns for the whole process.
const std::string& IndexOnlyDatabase(std::int64_t count) {
    static bench::TempFolder folder;
    static std::int64_t written = -1;
    static const std::string path = folder.File("streams");
    if (written != count && folder.Ok()) {
        synthetic::WriteIndexOnlyDatabase(path, count, 7);
        written = count;
    }
    return path;
}

// Opening a database of `count` patterns as the program does at its start and before a search:
// the folder checked, the header, the first pattern, the journal codes and the reference-code
// index that every lookup of a candidate by its code searches; then one such lookup.
void BM_OpenDatabase(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const std::string& folder = IndexOnlyDatabase(count);
    std::string middle = std::to_string(count / 2);
    middle = "80" + std::string(7 - middle.size(), '0') + middle;
    for (auto _ : state) {
        TReferenceDatabase db;
        db.SetDatabaseName(folder);
        db.Open();
        if (db.GetNoOfPatterns() != count || !db.HoldsReferenceCode(middle)) state.SkipWithError("wrong database");
    }
}
BENCHMARK(BM_OpenDatabase)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Streaming the coded strongest lines of every pattern (40 bytes each, 40 MB for 10^6).
void BM_StrongestLinesStream(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    TReferenceDatabase db;
    db.SetDatabaseName(IndexOnlyDatabase(count));
    for (auto _ : state) {
        std::int64_t n = 0, sum = 0;
        for (bool more = db.FirstStrongestLines(); more; more = db.NextStrongestLines()) {
            ++n;
            sum += db.CurrentStrongestLines().D[0];
        }
        if (n != count) state.SkipWithError("wrong number of records");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(kStrongestLinesRecordSize));
}
BENCHMARK(BM_StrongestLinesStream)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Scanning Index.PDB with an element filter (the restriction and subset scans).
void BM_ScanIndexFile(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    TReferenceDatabase db;
    db.SetDatabaseName(IndexOnlyDatabase(count));
    for (auto _ : state) {
        std::int64_t accepted = 0;
        ScanIndexFile(
            db,
            [](const TElementSet& elements, std::int32_t, std::uint16_t, std::uint8_t, const std::string&) {
                return elements[26];
            },
            [&](std::int32_t, const std::string&) { ++accepted; });
        benchmark::DoNotOptimize(accepted);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ScanIndexFile)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Appending `count` patterns with AddPattern into a new database and closing it, which rebuilds
// and sorts every index file (the work of a database conversion). 1000 distinct synthetic
// patterns are cycled with new codes, so pattern generation stays out of the timing.
void BM_AddPatternAndRebuild(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    std::vector<std::unique_ptr<TReferencePattern>> pool;
    for (int i = 0; i < 1000; ++i) {
        pool.push_back(std::make_unique<TReferencePattern>());
        synthetic::MakePattern(i + 1, 11, *pool.back());
    }
    bench::TempFolder folder;
    int run = 0;
    for (auto _ : state) {
        auto db = TReferenceDatabase::CreateNew(folder.File("add" + std::to_string(run++)), "Bench");
        for (std::int64_t n = 1; n <= count; ++n) {
            TReferencePattern& p = *pool[static_cast<std::size_t>(n % 1000)];
            std::string code = std::to_string(n);
            p.SetReferenceCode("81" + std::string(7 - code.size(), '0') + code);
            db->AddPattern(p);
        }
        db->Close();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddPatternAndRebuild)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The index rebuild alone over a database of `count` patterns.
void BM_RebuildIndexFiles(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    bench::TempFolder folder;
    const std::string path = folder.File("rebuild");
    synthetic::WriteDatabase(path, count, 5);
    for (auto _ : state) {
        TReferenceDatabase db;
        db.SetDatabaseName(path);
        db.SetOpenReadOnly(false);
        db.RebuildIndexFiles();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RebuildIndexFiles)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A restriction run over the index of `count` patterns: iron compounds of at most three
// elements with a quality mark of S, I or C, not deleted. The database is opened (which reads
// its reference-code index) before the timing: the filter over Index.PDB is what is measured.
void BM_RestrictionRun(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    TReferenceDatabase db;
    db.SetDatabaseName(IndexOnlyDatabase(count));
    if (db.GetNoOfPatterns() != count) state.SkipWithError("the database was not written");
    auto collection = TColPSRestrictions::Create(SettingsStore());
    auto set = std::make_unique<TPSRestrictions>();
    set->Name = "Iron";
    set->AllOfElements.set(26);
    set->NoOfElements = 3;
    set->QualityMarks.set(1);
    set->QualityMarks.set(2);
    set->QualityMarks.set(5);
    set->SkipDeletedByUser = true;
    collection->AddParameterSet(std::move(set));
    std::size_t found = 0;
    for (auto _ : state) {
        TRestriction restriction(db, *collection);
        restriction.Execute("Iron");
        found = restriction.GetResult().size();
    }
    state.counters["admitted"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RestrictionRun)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The card of a full 204-line pattern with its line table, as the pattern viewer rebuilds it on
// every scale click; the sink only counts, so this is the card's own cost.
class CountingSink : public TRichTextSink {
public:
    TRichCharFormat GetCharFormat() const override { return {"Arial", 10, 0, 0}; }
    void InsertText(std::string_view Text, const TRichCharFormat&) override { bytes += Text.size(); }
    void SetParagraphFormat(const TRichParagraphFormat&) override {}
    std::size_t bytes = 0;
};

void BM_WritePatternCard(benchmark::State& state) {
    TReferencePattern p;
    p.SetReferenceCode("00-046-1212");
    p.SetMineralName("Corundum");
    p.SetChemicalFormula("Al2O3");
    p.SetComment("CL", "colorless, $GA-alumina");
    p.SetA(4.758f);
    p.SetC(12.991f);
    p.SetCellVolume(254.7f);
    for (int i = 0; i < 204; ++i)
        p.AddLine(8.0f / (1.0f + 0.05f * static_cast<float>(i)), static_cast<std::int16_t>(1 + (i * 37) % 999),
                  static_cast<std::int16_t>(i % 7), static_cast<std::int16_t>(i % 5), static_cast<std::int16_t>(i % 3));
    p.UpdateMaxIntensity();
    for (auto _ : state) {
        CountingSink sink;
        WritePatternCard(p, sink, true, 1.540598);
        benchmark::DoNotOptimize(sink.bytes);
    }
}
BENCHMARK(BM_WritePatternCard)->Unit(benchmark::kMicrosecond);

}  // namespace

// Retrieving reference patterns for a document from a synthetic database of 10^5 patterns: 500
// codes read into an empty pattern list, and a substring name search collecting every match
// through FindNext.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "SyntheticDatabase.h"
#include "core/UserSettings.h"
#include "refdb/PatternListUtils.h"
#include "refdb/PatternRetrieval.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace {

using namespace qv;

constexpr std::int64_t kPatterns = 100000;

const std::string& FullDatabase() {
    static bench::TempFolder folder;
    static const std::string path = [] {
        const std::string p = folder.File("retrieval");
        synthetic::WriteDatabase(p, kPatterns, 13);
        return p;
    }();
    return path;
}

// 500 codes spread over the database, sorted as the loading paths hand them over.
void BM_LoadCodesIntoEmptyPatternList(benchmark::State& state) {
    TReferenceDatabase db;
    db.SetDatabaseName(FullDatabase());
    std::vector<std::string> codes;
    for (std::int64_t n = 1; n <= kPatterns && codes.size() < 500; n += kPatterns / 500)
        codes.push_back(db.GetPatternByRecord(static_cast<std::int32_t>(n)).GetReferenceCode());
    std::sort(codes.begin(), codes.end());
    TUserSettings settings;
    for (auto _ : state) {
        TSearchParameter list;
        LoadPatternsIntoPatternList(db, codes, list, 1.540598f, settings);
        if (list.Patterns.size() != codes.size()) state.SkipWithError("patterns missing");
        benchmark::DoNotOptimize(list.Patterns.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(codes.size()));
}
BENCHMARK(BM_LoadCodesIntoEmptyPatternList)->Unit(benchmark::kMillisecond);

// "phase 12" is part of about 1100 names.
void BM_SubstringNameSearch(benchmark::State& state) {
    TReferenceDatabase db;
    db.SetDatabaseName(FullDatabase());
    const std::int32_t kind = TextSearchKind(TextField::CompoundName, false);
    std::size_t found = 0;
    for (auto _ : state) {
        try {
            found = FindCodesByText(db, kind, "phase 12").size();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_SubstringNameSearch)->Unit(benchmark::kMillisecond);

}  // namespace

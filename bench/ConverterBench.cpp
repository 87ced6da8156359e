// The PDF-2 card conversion: a generated PDF2.DAT of 10^5 patterns (the 86 calculated patterns of
// data/refdata written again and again with new codes, tools/Pdf2Cards.h) converted into a new
// database on one core. Reported apart: the pattern loop (reading cards, filling patterns,
// appending records) as patterns per second, and the one index rebuild at the end. The card
// file and the database (about 0.7 GB together) live in a temporary folder that is removed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "Pdf2Cards.h"
#include "refdb/PDF2Converter.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

void BM_ConvertPdf2Cards(benchmark::State& state) {
    bench::TempFolder folder;
    if (!folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string source = folder.File("icdd");
    std::filesystem::create_directories(source);
    pdf2cards::Options options;
    options.Copies = (state.range(0) + 85) / 86;
    const std::int64_t patterns = pdf2cards::WriteCardFiles(QV_SHARED_REFDATA_DIR, source, options);
    double loopSeconds = 0, loopCpuSeconds = 0, indexSeconds = 0, cpuStart = 0;
    int run = 0;
    for (auto _ : state) {
        TPDF2Converter converter;
        converter.SetICDDFolder(source);
        converter.SetDatabaseFolder(folder.File("db" + std::to_string(run++)));
        Clock::time_point start;
        converter.OnStartConverting = [&](TDBConverter&) {
            start = Clock::now();
            cpuStart = bench::CpuSeconds();
        };
        converter.OnFinishConverting = [&](TDBConverter&) {
            loopSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            loopCpuSeconds += bench::CpuSeconds() - cpuStart;
        };
        converter.OnStartIndexing = [&](TDBConverter&) { start = Clock::now(); };
        converter.OnFinishIndexing = [&](TDBConverter&) {
            indexSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        };
        converter.Convert();
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(folder.File("db" + std::to_string(run - 1)), ec);
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["patterns"] = static_cast<double>(patterns);
    state.counters["loop_patterns_per_s"] = static_cast<double>(patterns) * runs / loopSeconds;
    state.counters["loop_patterns_per_cpu_s"] = static_cast<double>(patterns) * runs / loopCpuSeconds;
    state.counters["index_rebuild_s"] = indexSeconds / runs;
    state.SetItemsProcessed(state.iterations() * patterns);
}
BENCHMARK(BM_ConvertPdf2Cards)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

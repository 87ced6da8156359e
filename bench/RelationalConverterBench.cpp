// The relational-source converter over ODBC: the generated tables of about 5000 patterns (the
// calculated patterns of data/refdata written again and again with new identifiers,
// tools/IcddTables.h) in an SQLite file read through the SQLite ODBC driver, converted into a new
// database on one core. Reported: the pattern loop (queries, rows, patterns, records) as
// patterns per second of wall and CPU time. With QV_PGHOST naming a PostgreSQL server (socket
// folder; QV_PGPORT, QV_PGUSER, QV_PGDATABASE as scripts/test sets them) the same is measured
// over PostgreSQL.
//
// Figures (Release, pinned to one core on a loaded 8-core machine, 4988 patterns, 1145 statements):
// SQLite 5300 patterns/s (7000 per CPU second), PostgreSQL on a local socket 4200 patterns/s.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "IcddTables.h"
#include "engines/OdbcSource.h"
#include "engines/ProductRegistry.h"
#include "refdb/RDBConverter.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

const char* Env(const char* Name, const char* Default) {
    const char* v = std::getenv(Name);
    return v && *v ? v : Default;
}

void RunRelational(benchmark::State& state, bool Postgres) {
    bench::TempFolder folder;
    if (!folder.Ok()) return state.SkipWithError("no temporary folder");
    if (Postgres && !std::getenv("QV_PGHOST")) return state.SkipWithError("no PostgreSQL server (QV_PGHOST)");
    // Each source has a data source name of its own: the driver manager keeps what it read of
    // odbc.ini for a while, and a name the other run declared with the other driver would make
    // the SQLite driver create a database file named like the server's database, relative to
    // the working folder. The run works inside its own folder, so that anything written with a
    // relative name is removed with it.
    const std::string dsn = Postgres ? "qv_bench_pg" : "qv_bench_sqlite";
    bench::WorkingFolder inFolder(folder.File(""));
    {
        std::ofstream ini(folder.File("odbc.ini"));
        if (Postgres)
            ini << "[" << dsn << "]\nDriver=PostgreSQL Unicode\nServername=" << Env("QV_PGHOST", "") << "\nPort="
                << Env("QV_PGPORT", "5432") << "\nDatabase=" << Env("QV_PGDATABASE", "postgres")
                << "\nUsername=" << Env("QV_PGUSER", "postgres") << "\n";
        else
            ini << "[" << dsn << "]\nDriver=SQLite3\nDatabase=" << folder.File("pdf4.db") << "\nSyncPragma=OFF\n";
        std::ofstream products(folder.File("Products.ini"));
        products << "[PDF4]\nProductName=Bench\nDSN=" << dsn << "\nUserID=" << (Postgres ? Env("QV_PGUSER", "postgres") : "")
                 << "\n";
    }
    ::chmod(folder.File("Products.ini").c_str(), 0600);
    ::setenv("ODBCINI", folder.File("odbc.ini").c_str(), 1);
    icddtables::Options options;
    options.Copies = (state.range(0) + 86) / 87;
    std::int64_t patterns = 0;
    try {
        OdbcConnection writer;
        writer.Open({dsn, Postgres ? Env("QV_PGUSER", "postgres") : "", ""}, false);
        patterns = icddtables::WriteTables(writer, QV_SHARED_REFDATA_DIR, options);
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    ProductRegistry registry(folder.File(""));
    double loopSeconds = 0, loopCpuSeconds = 0, cpuStart = 0;
    std::int64_t statements = 0;
    int run = 0;
    for (auto _ : state) {
        TRDBConverter converter(registry);
        converter.SetDatabaseFolder(folder.File("db" + std::to_string(run++)));
        converter.BackupOfExistingUlvarDatabase = false;
        Clock::time_point start;
        converter.OnStartConverting = [&](TDBConverter&) {
            start = Clock::now();
            cpuStart = bench::CpuSeconds();
        };
        converter.OnFinishConverting = [&](TDBConverter&) {
            loopSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            loopCpuSeconds += bench::CpuSeconds() - cpuStart;
        };
        converter.ConvertProduct("PDF4");
        statements = converter.StatementCount();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["patterns"] = static_cast<double>(patterns);
    state.counters["statements"] = static_cast<double>(statements);
    state.counters["loop_patterns_per_s"] = static_cast<double>(patterns) * runs / loopSeconds;
    state.counters["loop_patterns_per_cpu_s"] = static_cast<double>(patterns) * runs / loopCpuSeconds;
    state.SetItemsProcessed(state.iterations() * patterns);
}

void BM_ConvertRelationalSQLite(benchmark::State& state) { RunRelational(state, false); }
void BM_ConvertRelationalPostgres(benchmark::State& state) { RunRelational(state, true); }
BENCHMARK(BM_ConvertRelationalSQLite)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertRelationalPostgres)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

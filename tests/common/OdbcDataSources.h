#pragma once
// The data sources of the relational-converter tests: a temporary odbc.ini (ODBCINI) over the
// drivers Debian registers, "SQLite3" (libsqliteodbc) for files in a temporary folder and
// "PostgreSQL Unicode" (odbc-postgresql) for the server that scripts/test starts. The server is
// named by QV_PGHOST (its socket folder), QV_PGPORT, QV_PGUSER and QV_PGDATABASE; without
// QV_PGHOST the PostgreSQL tests skip, unless QV_REQUIRE_POSTGRES=1, where they fail.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qv::test {

class OdbcDataSources {
public:
    // SQLite data sources of the process: each a file in the process's own folder.
    static OdbcDataSources& Get() {
        static OdbcDataSources sources;
        return sources;
    }

    // The DSN of an SQLite file named Name (made on first use).
    std::string SQLite(const std::string& Name) {
        Declare(Name);
        return Name;
    }
    std::string SQLiteFile(const std::string& Name) const { return folder_ + "/" + Name + ".db"; }

    // The PostgreSQL DSN; empty when no server is named.
    static bool PostgresAvailable() { return std::getenv("QV_PGHOST") && *std::getenv("QV_PGHOST"); }
    static bool PostgresRequired() {
        const char* r = std::getenv("QV_REQUIRE_POSTGRES");
        return r && std::string(r) == "1";
    }
    std::string Postgres() {
        if (!PostgresAvailable()) return {};
        Declare("qv_pg");
        return "qv_pg";
    }
    static std::string PostgresUser() {
        const char* u = std::getenv("QV_PGUSER");
        return u && *u ? u : "postgres";
    }

private:
    OdbcDataSources() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-odbc-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder_ = pattern;
        ::setenv("ODBCINI", (folder_ + "/odbc.ini").c_str(), 1);
        Write();
        // The driver manager unloads a driver with its last connection, and LeakSanitizer then
        // takes what the driver's globals still point to for leaks: the drivers stay loaded.
        for (const char* driver : {"libsqlite3odbc.so", "psqlodbcw.so"}) {
            const std::string path = std::string("/usr/lib/x86_64-linux-gnu/odbc/") + driver;
            ::dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
        }
    }
    ~OdbcDataSources() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    void Declare(const std::string& Name) {
        for (const std::string& n : names_)
            if (n == Name) return;
        names_.push_back(Name);
        Write();
    }

    void Write() {
        std::ofstream ini(folder_ + "/odbc.ini", std::ios::trunc);
        for (const std::string& n : names_) {
            if (n == "qv_pg") {
                const char* port = std::getenv("QV_PGPORT");
                const char* db = std::getenv("QV_PGDATABASE");
                ini << "[qv_pg]\nDriver=PostgreSQL Unicode\nServername=" << std::getenv("QV_PGHOST")
                    << "\nPort=" << (port && *port ? port : "5432") << "\nDatabase=" << (db && *db ? db : "postgres")
                    << "\nUsername=" << PostgresUser() << "\n\n";
            } else {
                ini << "[" << n << "]\nDriver=SQLite3\nDatabase=" << SQLiteFile(n) << "\nSyncPragma=OFF\n\n";
            }
        }
    }

    std::string folder_;
    std::vector<std::string> names_;
};

// Made before any test runs: a test's own temporary folder (TempConfig sets TMPDIR) would take
// the data sources with it.
inline OdbcDataSources& kOdbcDataSourcesAtStart = OdbcDataSources::Get();

}  // namespace qv::test

// Skips (or, with QV_REQUIRE_POSTGRES=1, fails) a test when no PostgreSQL server is named.
#define QV_REQUIRE_POSTGRES_OR_SKIP()                                                                        \
    do {                                                                                                    \
        if (!::qv::test::OdbcDataSources::PostgresAvailable()) {                                            \
            if (::qv::test::OdbcDataSources::PostgresRequired())                                            \
                FAIL() << "QV_REQUIRE_POSTGRES=1 but no PostgreSQL server is named (QV_PGHOST)";            \
            GTEST_SKIP() << "no PostgreSQL server: set QV_PGHOST (socket folder), QV_PGPORT, QV_PGUSER, "   \
                            "or run scripts/test, which starts one";                                       \
        }                                                                                                   \
    } while (0)

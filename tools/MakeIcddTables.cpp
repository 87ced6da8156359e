// quorvanta_make_icdd_tables <refdata folder> <DSN> [--idnum] [--copies=<n>] [--user=<uid>]
// Writes the tables of a relational reference-database product from the calculated patterns
// into the ODBC data source DSN (an SQLite file or a PostgreSQL database named in odbc.ini).
// The password, when the server needs one, comes from the environment variable QV_ODBC_PASSWORD.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "IcddTables.h"
#include "engines/OdbcSource.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <refdata folder> <DSN> [--idnum] [--copies=<n>] [--user=<uid>]\n", argv[0]);
        return 2;
    }
    qv::icddtables::Options options;
    qv::OdbcConnectionValues values;
    values.DSN = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--idnum") options.IDNUM = true;
        else if (a.rfind("--copies=", 0) == 0) options.Copies = std::atoll(a.c_str() + 9);
        else if (a.rfind("--user=", 0) == 0) values.UserID = a.substr(7);
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (const char* pw = std::getenv("QV_ODBC_PASSWORD")) values.Password = pw;
    try {
        qv::OdbcConnection connection;
        connection.Open(values, false);
        const auto n = qv::icddtables::WriteTables(connection, argv[1], options);
        std::printf("%lld patterns written\n", static_cast<long long>(n));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

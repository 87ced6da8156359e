#pragma once
// Writes the tables of a relational reference-database product, in either schema, from the open
// calculated patterns of refdata (phases.tsv, patterns.tsv), as SQL statements run through the
// ODBC layer: tbl_Cellpar, Tbl_CFORM_Search, tbl_Subfile_Index, tbl_Xtlpar, tbl_Spacings,
// tbl_Full_Comments, the four tbl_LitRef_ tables and tbl_Codens. Identifiers are fixed-width texts
// with leading zeros: ProductID "9000000nn" (+ 1000 per copy), IDNUM "0100nn" (+ 1000 per copy).
// Test data for the relational converter's tests and benchmark; the SQL is plain enough for
// SQLite and PostgreSQL alike.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {
class OdbcConnection;
}

namespace qv::icddtables {

struct Options {
    // The older schema: IDNUM columns of 6 digits, the subfile column Map_SUBF.
    bool IDNUM = false;
    // The patterns are written this many times.
    std::int64_t Copies = 1;
};

// The statements that drop, create and fill the tables; Patterns receives the number of patterns.
// Throws std::runtime_error when the refdata cannot be read.
std::vector<std::string> TableStatements(const std::string& RefdataFolder, const Options& Options,
                                         std::int64_t* Patterns = nullptr);

// Runs TableStatements on Connection; returns the number of patterns written.
std::int64_t WriteTables(OdbcConnection& Connection, const std::string& RefdataFolder, const Options& Options);

}  // namespace qv::icddtables

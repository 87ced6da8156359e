#pragma once
// Read access to a relational database through ODBC (unixODBC): one connection, any number of
// statements open on it at once, each read-only and forward-only. Statement texts name their
// parameters as ":Name"; they are sent as "?" and bound as text. Fields are found by name
// without regard to case (PostgreSQL folds unquoted names to lower case).
//
// Every failure raises OdbcError, whose message carries the SQLSTATE and the driver's message
// ("[08001] ..."). Connection values never appear in a message.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"

namespace qv {

class OdbcError : public Exception {
public:
    OdbcError(std::string State, const std::string& Message)
        : Exception("[" + State + "] " + Message), state_(std::move(State)) {}
    const std::string& State() const { return state_; }

private:
    std::string state_;
};

// What a connection is opened with: the data-source name of odbc.ini and the credentials.
struct OdbcConnectionValues {
    std::string DSN;
    std::string UserID;
    std::string Password;
};

// The connection text in the form a product's connection is recorded in:
// Extended Properties="DSN=<dsn>";Password=<pw>;User ID=<uid>;
std::string ProductConnectionText(const OdbcConnectionValues& Values);
// The text handed to the driver manager: DSN={..};UID={..};PWD={..}; every value braced ("}"
// doubled), so that no value can add attributes of its own.
std::string OdbcConnectionText(const OdbcConnectionValues& Values);

class OdbcStatement;

class OdbcConnection {
public:
    OdbcConnection();
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Connects (closing an open connection first); read-only unless asked otherwise.
    void Open(const OdbcConnectionValues& Values, bool ReadOnly = true);
    // Closes every statement and the connection; nothing when closed.
    void Close();
    bool IsOpen() const;

    // Runs a statement without results (the table generator's DDL and inserts).
    void Execute(const std::string& Sql);

    // The number of statements executed since the connection was opened.
    std::int64_t StatementCount() const { return statements_; }

private:
    friend class OdbcStatement;
    struct Handles;
    std::unique_ptr<Handles> handles_;
    std::vector<OdbcStatement*> registered_;
    std::int64_t statements_ = 0;
};

// A statement on a connection; the connection must outlive it.
class OdbcStatement {
public:
    OdbcStatement(OdbcConnection& Connection, std::string Sql = {});
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // Replaces the text (closing the statement).
    void SetSql(std::string Sql);
    const std::string& Sql() const { return sql_; }
    // Sets the parameter :Name (bound as text when the statement opens).
    void SetParameter(std::string_view Name, std::string Value);
    // At most this many rows are fetched (0: all).
    void SetMaxRows(std::int64_t Rows) { maxRows_ = Rows; }
    // Texts handed out with Windows-1252 meaning, as records hold them: drivers deliver what the
    // database stores, UTF-8 from most of them, which is converted (SourceTextToCp1252).
    void SetWindows1252Texts(bool On) { windows1252_ = On; }

    // Executes and moves to the first row.
    void Open();
    void Close();
    bool IsOpen() const { return open_; }
    bool Eof() const { return eof_; }
    // The next row (Eof at the end).
    void Next();

    // The column of Name in the result (case-insensitive); -1 when there is none.
    int FieldIndex(std::string_view Name) const;
    // The column of Name; a name the result lacks raises OdbcError "42S22".
    int Field(std::string_view Name) const;
    int FieldCount() const { return static_cast<int>(names_.size()); }
    // The current row's value of a column: null, its text (empty for null), its value as a
    // float (0 for null or a text that is not a number).
    bool IsNull(int Column) const { return nulls_[static_cast<std::size_t>(Column)]; }
    const std::string& Text(int Column) const { return values_[static_cast<std::size_t>(Column)]; }
    double Float(int Column) const;

private:
    friend class OdbcConnection;
    void Release();
    void FetchRow();

    OdbcConnection& connection_;
    std::string sql_;
    std::string sent_;                          // the text with "?" for the parameters
    std::vector<std::string> parameterOrder_;   // names of the "?" in order
    std::vector<std::pair<std::string, std::string>> parameters_;
    std::vector<std::string> bound_;            // the texts bound for the current run
    std::vector<long> boundLengths_;
    void* handle_ = nullptr;
    bool prepared_ = false;
    bool open_ = false;
    bool eof_ = true;
    std::int64_t maxRows_ = 0;
    std::int64_t fetched_ = 0;
    bool windows1252_ = false;
    std::vector<std::string> names_;  // upper case
    std::vector<std::string> values_;
    std::vector<bool> nulls_;
};

}  // namespace qv

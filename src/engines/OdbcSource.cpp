#include "engines/OdbcSource.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/Cp1252.h"
#include "core/NumberText.h"
#include "core/StringUtil.h"
#include "engines/OdbcLibrary.h"

namespace qv {

namespace {

// unixODBC, loaded on first use; an OdbcError when it cannot be.
const OdbcLibrary& Odbc() {
    std::string why;
    if (const OdbcLibrary* library = LoadOdbcLibrary(why)) return *library;
    throw OdbcError("HY000", "Cannot start ODBC: " + why);
}

// The first diagnostic record of a handle as an OdbcError.
[[noreturn]] void Fail(SQLSMALLINT Type, SQLHANDLE Handle, const char* What) {
    SQLCHAR state[8] = {0};
    SQLCHAR text[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::string message;
    std::string code = "HY000";
    if (Handle && SQL_SUCCEEDED(Odbc().SQLGetDiagRec(Type, Handle, 1, state, &native, text, sizeof text, &length))) {
        code = reinterpret_cast<const char*>(state);
        message = reinterpret_cast<const char*>(text);
    }
    if (message.empty()) message = What;
    throw OdbcError(code, message);
}

void Check(SQLRETURN Result, SQLSMALLINT Type, SQLHANDLE Handle, const char* What) {
    if (!SQL_SUCCEEDED(Result)) Fail(Type, Handle, What);
}

// A value for the driver manager: as it is when it holds nothing the syntax gives a meaning,
// else braced with every "}" doubled.
std::string Attribute(const std::string& Value) {
    const bool plain = Value.find_first_of(";{}=") == std::string::npos && !Value.empty() && Value.front() != ' ' &&
                       Value.back() != ' ';
    if (plain) return Value;
    std::string braced = "{";
    for (char c : Value) {
        braced += c;
        if (c == '}') braced += '}';
    }
    return braced + "}";
}

bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::string ProductConnectionText(const OdbcConnectionValues& Values) {
    return "Extended Properties=\"DSN=" + Values.DSN + "\";Password=" + Values.Password + ";User ID=" + Values.UserID + ";";
}

std::string OdbcConnectionText(const OdbcConnectionValues& Values) {
    std::string text = "DSN=" + Attribute(Values.DSN) + ";";
    if (!Values.UserID.empty()) text += "UID=" + Attribute(Values.UserID) + ";";
    if (!Values.Password.empty()) text += "PWD=" + Attribute(Values.Password) + ";";
    return text;
}

// ---- Connection -----------------------------------------------------------------------------

struct OdbcConnection::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
};

OdbcConnection::OdbcConnection() : handles_(std::make_unique<Handles>()) {}

OdbcConnection::~OdbcConnection() {
    Close();
    for (OdbcStatement* s : registered_) s->Release();
}

bool OdbcConnection::IsOpen() const { return handles_->connected; }

void OdbcConnection::Open(const OdbcConnectionValues& Values, bool ReadOnly) {
    Close();
    Handles& h = *handles_;
    if (h.env == SQL_NULL_HENV) {
        Check(Odbc().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env), SQL_HANDLE_ENV, nullptr, "Cannot start ODBC.");
        Check(Odbc().SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, h.env, "Cannot start ODBC.");
    }
    if (h.dbc == SQL_NULL_HDBC)
        Check(Odbc().SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc), SQL_HANDLE_ENV, h.env, "Cannot start ODBC.");
    if (ReadOnly)  // a hint; drivers that ignore it are still only read
        Odbc().SQLSetConnectAttr(h.dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    std::string text = OdbcConnectionText(Values);
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN r = Odbc().SQLDriverConnect(h.dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, out,
                                         sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), '\0');
    std::fill(std::begin(out), std::end(out), SQLCHAR{0});
    Check(r, SQL_HANDLE_DBC, h.dbc, "Cannot connect to the data source.");
    h.connected = true;
    statements_ = 0;
}

void OdbcConnection::Close() {
    for (OdbcStatement* s : registered_) s->Release();
    Handles& h = *handles_;
    if (h.connected) Odbc().SQLDisconnect(h.dbc);
    h.connected = false;
    if (h.dbc != SQL_NULL_HDBC) Odbc().SQLFreeHandle(SQL_HANDLE_DBC, h.dbc);
    h.dbc = SQL_NULL_HDBC;
    if (h.env != SQL_NULL_HENV) Odbc().SQLFreeHandle(SQL_HANDLE_ENV, h.env);
    h.env = SQL_NULL_HENV;
}

void OdbcConnection::Execute(const std::string& Sql) {
    if (!IsOpen()) throw OdbcError("08003", "Connection not open.");
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(Odbc().SQLAllocHandle(SQL_HANDLE_STMT, handles_->dbc, &stmt), SQL_HANDLE_DBC, handles_->dbc, "Cannot make a statement.");
    std::string text = Sql;
    const SQLRETURN r = Odbc().SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    ++statements_;
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        try {
            Fail(SQL_HANDLE_STMT, stmt, "Statement failed.");
        } catch (...) {
            Odbc().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            throw;
        }
    }
    Odbc().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

// ---- Statement ------------------------------------------------------------------------------

OdbcStatement::OdbcStatement(OdbcConnection& Connection, std::string Sql) : connection_(Connection) {
    connection_.registered_.push_back(this);
    SetSql(std::move(Sql));
}

OdbcStatement::~OdbcStatement() {
    Release();
    auto& list = connection_.registered_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void OdbcStatement::Release() {
    if (handle_) Odbc().SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    handle_ = nullptr;
    prepared_ = false;
    open_ = false;
    eof_ = true;
}

void OdbcStatement::SetSql(std::string Sql) {
    Release();
    sql_ = std::move(Sql);
    sent_.clear();
    parameterOrder_.clear();
    char quote = 0;
    for (std::size_t i = 0; i < sql_.size(); ++i) {
        const char c = sql_[i];
        if (quote) {
            if (c == quote) quote = 0;
            sent_ += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            sent_ += c;
        } else if (c == ':' && i + 1 < sql_.size() && sql_[i + 1] == ':') {
            sent_ += "::";
            ++i;
        } else if (c == ':' && i + 1 < sql_.size() && IdentifierChar(sql_[i + 1])) {
            std::size_t end = i + 1;
            while (end < sql_.size() && IdentifierChar(sql_[end])) ++end;
            parameterOrder_.push_back(UpperCase(sql_.substr(i + 1, end - i - 1)));
            sent_ += '?';
            i = end - 1;
        } else {
            sent_ += c;
        }
    }
}

void OdbcStatement::SetParameter(std::string_view Name, std::string Value) {
    const std::string key = UpperCase(std::string(Name));
    for (auto& [name, value] : parameters_)
        if (name == key) {
            value = std::move(Value);
            return;
        }
    parameters_.emplace_back(key, std::move(Value));
}

void OdbcStatement::Open() {
    Close();
    if (!connection_.IsOpen()) throw OdbcError("08003", "Connection not open.");
    ++connection_.statements_;  // every statement sent, the refused ones too
    SQLHDBC dbc = connection_.handles_->dbc;
    if (!prepared_) {
        if (!handle_) {
            Check(Odbc().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle_), SQL_HANDLE_DBC, dbc, "Cannot make a statement.");
            Odbc().SQLSetStmtAttr(handle_, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
            Odbc().SQLSetStmtAttr(handle_, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
        }
        Check(Odbc().SQLPrepare(handle_, reinterpret_cast<SQLCHAR*>(sent_.data()), SQL_NTS), SQL_HANDLE_STMT, handle_,
              "Cannot prepare the statement.");
        prepared_ = true;
    }
    if (maxRows_ > 0)
        Odbc().SQLSetStmtAttr(handle_, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(maxRows_)), 0);
    bound_.assign(parameterOrder_.size(), std::string());
    boundLengths_.assign(parameterOrder_.size(), 0);
    for (std::size_t i = 0; i < parameterOrder_.size(); ++i) {
        for (const auto& [name, value] : parameters_)
            if (name == parameterOrder_[i]) bound_[i] = value;
        bound_[i].reserve(1);
        boundLengths_[i] = static_cast<long>(bound_[i].size());
        Check(Odbc().SQLBindParameter(handle_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                               std::max<SQLULEN>(1, bound_[i].size()), 0, bound_[i].data(),
                               static_cast<SQLLEN>(bound_[i].size()), reinterpret_cast<SQLLEN*>(&boundLengths_[i])),
              SQL_HANDLE_STMT, handle_, "Cannot bind a parameter.");
    }
    const SQLRETURN r = Odbc().SQLExecute(handle_);
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) Fail(SQL_HANDLE_STMT, handle_, "Statement failed.");
    SQLSMALLINT columns = 0;
    Check(Odbc().SQLNumResultCols(handle_, &columns), SQL_HANDLE_STMT, handle_, "Statement failed.");
    names_.assign(static_cast<std::size_t>(columns), std::string());
    for (SQLSMALLINT c = 0; c < columns; ++c) {
        SQLCHAR name[256] = {0};
        SQLSMALLINT length = 0;
        Check(Odbc().SQLColAttribute(handle_, static_cast<SQLUSMALLINT>(c + 1), SQL_DESC_LABEL, name, sizeof name, &length,
                              nullptr),
              SQL_HANDLE_STMT, handle_, "Statement failed.");
        names_[static_cast<std::size_t>(c)] = UpperCase(std::string(reinterpret_cast<const char*>(name)));
    }
    values_.resize(names_.size());
    nulls_.assign(names_.size(), true);
    open_ = true;
    fetched_ = 0;
    FetchRow();
}

void OdbcStatement::Close() {
    if (open_ && handle_) Odbc().SQLFreeStmt(handle_, SQL_CLOSE);
    open_ = false;
    eof_ = true;
}

void OdbcStatement::Next() {
    if (open_ && !eof_) FetchRow();
}

void OdbcStatement::FetchRow() {
    if (maxRows_ > 0 && fetched_ >= maxRows_) {
        eof_ = true;
        return;
    }
    const SQLRETURN r = Odbc().SQLFetch(handle_);
    if (r == SQL_NO_DATA) {
        eof_ = true;
        return;
    }
    Check(r, SQL_HANDLE_STMT, handle_, "Cannot read a row.");
    ++fetched_;
    eof_ = false;
    char buffer[512];
    for (std::size_t c = 0; c < names_.size(); ++c) {
        std::string& value = values_[c];
        value.clear();
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN g = Odbc().SQLGetData(handle_, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, buffer, sizeof buffer,
                                           &indicator);
            if (g == SQL_NO_DATA) break;
            Check(g, SQL_HANDLE_STMT, handle_, "Cannot read a field.");
            if (indicator == SQL_NULL_DATA) {
                nulls_[c] = true;
                break;
            }
            nulls_[c] = false;
            const bool more = g == SQL_SUCCESS_WITH_INFO &&
                              (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer));
            value.append(buffer, more ? sizeof buffer - 1 : static_cast<std::size_t>(indicator));
            if (!more) break;
        }
        if (windows1252_ && !nulls_[c]) value = SourceTextToCp1252(value);
    }
}

int OdbcStatement::FieldIndex(std::string_view Name) const {
    const std::string key = UpperCase(std::string(Name));
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == key) return static_cast<int>(i);
    return -1;
}

int OdbcStatement::Field(std::string_view Name) const {
    const int i = FieldIndex(Name);
    if (i < 0) throw OdbcError("42S22", "Field '" + std::string(Name) + "' not found.");
    return i;
}

double OdbcStatement::Float(int Column) const {
    if (IsNull(Column)) return 0;
    double v = 0;
    return TryStrToFloatPoint(Trim(Text(Column)), v) ? v : 0;
}

}  // namespace qv

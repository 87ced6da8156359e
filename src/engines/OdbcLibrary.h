#pragma once
// unixODBC, loaded when a relational source is first opened. The program's start does not load
// it (nor the library loader it brings along): most runs never open an ODBC source.
#include <sql.h>
#include <sqlext.h>

#include <string>

namespace qv {

// The functions of unixODBC that the ODBC source uses.
#define QV_ODBC_FUNCTIONS(X)                                                                             \
    X(SQLAllocHandle) X(SQLBindParameter) X(SQLColAttribute) X(SQLDisconnect) X(SQLDriverConnect)         \
    X(SQLExecDirect) X(SQLExecute) X(SQLFetch) X(SQLFreeHandle) X(SQLFreeStmt) X(SQLGetData)              \
    X(SQLGetDiagRec) X(SQLNumResultCols) X(SQLPrepare) X(SQLSetConnectAttr) X(SQLSetEnvAttr)              \
    X(SQLSetStmtAttr)

struct OdbcLibrary {
#define QV_ODBC_MEMBER(name) decltype(&::name) name = nullptr;
    QV_ODBC_FUNCTIONS(QV_ODBC_MEMBER)
#undef QV_ODBC_MEMBER
};

// The library, loaded on the first call (thread-safe); nullptr when it cannot be loaded or lacks
// a function, with Why telling which.
const OdbcLibrary* LoadOdbcLibrary(std::string& Why);

}  // namespace qv

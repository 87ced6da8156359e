#include "engines/OdbcLibrary.h"

#include "core/DynamicLibrary.h"

namespace qv {

const OdbcLibrary* LoadOdbcLibrary(std::string& Why) {
    // The name the build linked against first, then the development name.
    const auto resolve = [](DynamicLibrary& handle, OdbcLibrary& library) {
#define QV_ODBC_RESOLVE(name)                                                           \
    library.name = reinterpret_cast<decltype(&::name)>(ResolveFunction(handle, #name)); \
    if (!library.name) return false;
        QV_ODBC_FUNCTIONS(QV_ODBC_RESOLVE)
#undef QV_ODBC_RESOLVE
        return true;
    };
    return LoadFunctionTableOnce<OdbcLibrary>(Why, "the ODBC library", {QV_ODBC_SONAME, "libodbc.so"}, resolve);
}

}  // namespace qv

#include "engines/OdbcLibrary.h"

#include <optional>

#include "core/DynamicLibrary.h"

namespace qv {
namespace {

struct Loaded {
    std::optional<OdbcLibrary> Library;
    std::string Why;
};

Loaded Load() {
    Loaded result;
    // The name the build linked against first, then the development name.
    DynamicLibrary handle = OpenDynamicLibrary("the ODBC library", {QV_ODBC_SONAME, "libodbc.so"});
    OdbcLibrary library;
#define QV_ODBC_RESOLVE(name)                                                            \
    library.name = reinterpret_cast<decltype(&::name)>(ResolveFunction(handle, #name)); \
    if (!library.name) {                                                                 \
        result.Why = handle.Why;                                                         \
        return result;                                                                   \
    }
    QV_ODBC_FUNCTIONS(QV_ODBC_RESOLVE)
#undef QV_ODBC_RESOLVE
    result.Library = library;
    return result;
}

}  // namespace

const OdbcLibrary* LoadOdbcLibrary(std::string& Why) {
    static const Loaded loaded = Load();
    if (!loaded.Library) {
        Why = loaded.Why;
        return nullptr;
    }
    return &*loaded.Library;
}

}  // namespace qv

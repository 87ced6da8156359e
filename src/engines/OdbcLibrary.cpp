#include "engines/OdbcLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace qv {
namespace {

struct Loaded {
    std::optional<OdbcLibrary> Library;
    std::string Why;
};

Loaded Load() {
    Loaded result;
    void* handle = nullptr;
    // The name the build linked against first, then the development name.
    for (const char* name : {QV_ODBC_SONAME, "libodbc.so"}) {
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
    }
    if (!handle) {
        const char* error = dlerror();
        result.Why = std::string("the ODBC library cannot be loaded: ") + (error ? error : QV_ODBC_SONAME);
        return result;
    }
    OdbcLibrary library;
#define QV_ODBC_RESOLVE(name)                                                                \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));               \
    if (!library.name) {                                                                      \
        result.Why = "the ODBC library lacks the function " #name;                            \
        dlclose(handle);                                                                      \
        return result;                                                                        \
    }
    QV_ODBC_FUNCTIONS(QV_ODBC_RESOLVE)
#undef QV_ODBC_RESOLVE
    // The library stays loaded for the rest of the run.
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

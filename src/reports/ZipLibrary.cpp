#include "reports/ZipLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace qv {
namespace {

struct Loaded {
    std::optional<ZipLibrary> Library;
    std::string Why;
};

Loaded Load() {
    Loaded result;
    void* handle = nullptr;
    // The name the build linked against first, then the development name.
    for (const char* name : {QV_LIBZIP_SONAME, "libzip.so"}) {
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
    }
    if (!handle) {
        const char* error = dlerror();
        result.Why = std::string("the zip library cannot be loaded: ") + (error ? error : QV_LIBZIP_SONAME);
        return result;
    }
    ZipLibrary library;
#define QV_ZIP_RESOLVE(name)                                                                 \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));               \
    if (!library.name) {                                                                      \
        result.Why = "the zip library lacks the function " #name;                             \
        dlclose(handle);                                                                      \
        return result;                                                                        \
    }
    QV_ZIP_FUNCTIONS(QV_ZIP_RESOLVE)
#undef QV_ZIP_RESOLVE
    // The library stays loaded for the rest of the run.
    result.Library = library;
    return result;
}

}  // namespace

const ZipLibrary* LoadZipLibrary(std::string& Why) {
    static const Loaded loaded = Load();
    if (!loaded.Library) {
        Why = loaded.Why;
        return nullptr;
    }
    return &*loaded.Library;
}

}  // namespace qv

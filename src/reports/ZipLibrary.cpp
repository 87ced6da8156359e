#include "reports/ZipLibrary.h"

#include <optional>

#include "core/DynamicLibrary.h"

namespace qv {
namespace {

struct Loaded {
    std::optional<ZipLibrary> Library;
    std::string Why;
};

Loaded Load() {
    Loaded result;
    // The name the build linked against first, then the development name.
    DynamicLibrary handle = OpenDynamicLibrary("the zip library", {QV_LIBZIP_SONAME, "libzip.so"});
    ZipLibrary library;
#define QV_ZIP_RESOLVE(name)                                                            \
    library.name = reinterpret_cast<decltype(&::name)>(ResolveFunction(handle, #name)); \
    if (!library.name) {                                                                 \
        result.Why = handle.Why;                                                         \
        return result;                                                                   \
    }
    QV_ZIP_FUNCTIONS(QV_ZIP_RESOLVE)
#undef QV_ZIP_RESOLVE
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

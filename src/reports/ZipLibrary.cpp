#include "reports/ZipLibrary.h"

#include "core/DynamicLibrary.h"

namespace qv {

const ZipLibrary* LoadZipLibrary(std::string& Why) {
    // The name the build linked against first, then the development name.
    const auto resolve = [](DynamicLibrary& handle, ZipLibrary& library) {
#define QV_ZIP_RESOLVE(name)                                                            \
    library.name = reinterpret_cast<decltype(&::name)>(ResolveFunction(handle, #name)); \
    if (!library.name) return false;
        QV_ZIP_FUNCTIONS(QV_ZIP_RESOLVE)
#undef QV_ZIP_RESOLVE
        return true;
    };
    return LoadFunctionTableOnce<ZipLibrary>(Why, "the zip library", {QV_LIBZIP_SONAME, "libzip.so"}, resolve);
}

}  // namespace qv

#include "core/DynamicLibrary.h"

#include <dlfcn.h>

namespace qv {

DynamicLibrary OpenDynamicLibrary(std::string_view What, std::initializer_list<const char*> Names) {
    DynamicLibrary library;
    library.What = std::string(What);
    for (const char* name : Names) {
        library.Handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (library.Handle) return library;
    }
    const char* error = dlerror();
    library.Why = library.What + " cannot be loaded: " + (error ? error : (Names.size() ? *Names.begin() : ""));
    return library;
}

void* ResolveFunction(DynamicLibrary& Library, const char* Name) {
    if (!Library.Handle) return nullptr;
    void* address = dlsym(Library.Handle, Name);
    if (!address) {
        Library.Why = Library.What + " lacks the function " + Name;
        dlclose(Library.Handle);
        Library.Handle = nullptr;
    }
    return address;
}

}  // namespace qv

#pragma once
// A shared library the program opens at its first use instead of at start (the word-processor
// packages' zip library, the ODBC driver manager): opened once, it stays loaded for the rest of
// the run.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct DynamicLibrary {
    void* Handle = nullptr;  // null: not loaded, Why says why
    std::string What;        // "the zip library"
    std::string Why;
};

// Opens the first of Names that loads; otherwise Why = What + " cannot be loaded: " + the
// loader's message.
DynamicLibrary OpenDynamicLibrary(std::string_view What, std::initializer_list<const char*> Names);

// The address of the function Name; nullptr when the library lacks it (Why = What + " lacks the
// function " + Name, and the library is closed again).
void* ResolveFunction(DynamicLibrary& Library, const char* Name);

// A table of a library's functions, loaded at the first call and kept for the run. Resolve
// (DynamicLibrary&, Table&) fills the table through ResolveFunction and returns false at the
// first function missing. nullptr with Why set when the library or a function is missing; later
// calls give the same answer without trying again.
template <class Table, class Resolver>
const Table* LoadFunctionTableOnce(std::string& Why, std::string_view What, std::initializer_list<const char*> Names,
                                   Resolver Resolve) {
    struct Loaded {
        std::optional<Table> Functions;
        std::string Why;
    };
    static const Loaded loaded = [&] {
        Loaded result;
        DynamicLibrary handle = OpenDynamicLibrary(What, Names);
        Table table{};
        if (Resolve(handle, table)) result.Functions = table;
        else result.Why = handle.Why;
        return result;
    }();
    if (!loaded.Functions) {
        Why = loaded.Why;
        return nullptr;
    }
    return &*loaded.Functions;
}

}  // namespace qv

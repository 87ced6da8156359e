#pragma once
// A shared library the program opens at its first use instead of at start (the word-processor
// packages' zip library, the ODBC driver manager): opened once, it stays loaded for the rest of
// the run.
#include <initializer_list>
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

}  // namespace qv

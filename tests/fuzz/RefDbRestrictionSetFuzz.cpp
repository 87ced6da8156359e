// Fuzz target: the stored form of a restriction set (a value line of the user settings) read
// from arbitrary text; what reads is written back and must read back the same (apart from the
// modification time: a time that writes as zero is replaced by the present).
//
// Build (libFuzzer):
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc tests/fuzz/RefDbRestrictionSetFuzz.cpp \
//     src/refdb/*.cpp src/params/*.cpp src/core/*.cpp -o refdb_restriction_fuzz
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Errors.h"
#include "refdb/Restrictions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto set = qv::TPSRestrictions::CreateFromString("Fuzz", text);
        (void)set->GetInfo();
        const std::string written = set->GetParameterValues();
        const auto again = qv::TPSRestrictions::CreateFromString("Fuzz", written);
        const std::string rewritten = again->GetParameterValues();
        if (rewritten.substr(rewritten.find(';')) != written.substr(written.find(';'))) __builtin_trap();
    } catch (const qv::Exception&) {
        // a field that is no number is refused with the conversion error
    }
    return 0;
}

// Fuzz target: the stored form of a search-match parameter set (a value line of the user
// settings) read from arbitrary text; what reads is written back and must read back the same
// (apart from the modification time, which is replaced by the present when it writes as zero).
//
// Built and run by tests/fuzz/CMakeLists.txt and scripts/fuzz (README: Fuzzing).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/Errors.h"
#include "refdb/SearchMatchParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::Prepare();  // silent notifier, private temporary folder
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto set = qv::TPSSearchMatch::ReadFromString("Fuzz", text);
        // The description of a restriction set would read the user's restriction sets.
        if (set->RestrictionType != qv::rtRestrictionSet) (void)set->GetInfo();
        const std::string written = set->GetParameterValues();
        const auto again = qv::TPSSearchMatch::ReadFromString("Fuzz", written);
        const std::string rewritten = again->GetParameterValues();
        if (rewritten.substr(rewritten.find(';')) != written.substr(written.find(';'))) __builtin_trap();
    } catch (const qv::Exception&) {
        // a field that is no number, or a data source or restriction type outside 0..2, is refused
    }
    return 0;
}

// ImportDFA.
#include "FuzzSupport.h"
#include "formats/DfaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadScanFile(fuzz::Input(data, size), ".DFA",
                       [](TMeasurementParameter& scan, TOptional&, std::int32_t& status) { ImportDFA(scan, status); });
    return 0;
}

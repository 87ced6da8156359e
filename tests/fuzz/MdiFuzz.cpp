// ImportMDI.
#include "FuzzSupport.h"
#include "formats/MdiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ReadScanFile(qv::fuzz::Input(data, size), ".MDI", qv::ImportMDI);
    return 0;
}

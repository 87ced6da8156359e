// ImportPD3.
#include "FuzzSupport.h"
#include "formats/Pd3File.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ReadScanFile(qv::fuzz::Input(data, size), ".PD3", qv::ImportPD3);
    return 0;
}

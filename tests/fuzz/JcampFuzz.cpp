// ImportJCAMP: JCAMP-DX scans of either dialect.
#include "FuzzSupport.h"
#include "formats/JcampFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ReadScanFile(qv::fuzz::Input(data, size), ".JDX", qv::ImportJCAMP);
    return 0;
}

// ImportBinaryScan: the binary .RD scan file.
#include "FuzzSupport.h"
#include "formats/BinaryScanFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ReadScanFile(qv::fuzz::Input(data, size), ".RD", qv::ImportBinaryScan);
    return 0;
}

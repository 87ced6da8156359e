// ImportUDF: the ASCII scan file.
#include "FuzzSupport.h"
#include "formats/UdfFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ReadScanFile(qv::fuzz::Input(data, size), ".UDF", qv::ImportUDF);
    return 0;
}

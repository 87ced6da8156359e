// ImportUDI: the ASCII peak file.
#include "FuzzSupport.h"
#include "formats/UdiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ReadPeakFile(qv::fuzz::Input(data, size), ".UDI", qv::ImportUDI);
    return 0;
}

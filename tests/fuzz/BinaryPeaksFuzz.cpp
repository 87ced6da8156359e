// ImportBinaryPeaks: the binary .DI peak file.
#include "FuzzSupport.h"
#include "formats/BinaryPeakFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ReadPeakFile(qv::fuzz::Input(data, size), ".DI", qv::ImportBinaryPeaks);
    return 0;
}

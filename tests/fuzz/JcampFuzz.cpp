// ImportJCAMP: JCAMP-DX scans of either dialect.
#include "FuzzSupport.h"
#include "formats/JcampFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadScanFile(fuzz::Input(data, size), ".JDX",
                       [](TMeasurementParameter& scan, TOptional& options, std::int32_t& status) {
                           ImportJCAMP(scan, options, status);
                       });
    return 0;
}

// ImportASC: the plain position / count list.
#include "FuzzSupport.h"
#include "formats/AscFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadScanFile(fuzz::Input(data, size), ".ASC",
                       [](TMeasurementParameter& scan, TOptional&, std::int32_t& status) { ImportASC(scan, status); });
    return 0;
}

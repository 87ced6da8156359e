// ImportXYFile: the input is read as each of the five X-Y formats in turn.
#include "FuzzSupport.h"
#include "formats/XyScanFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    for (const std::string extension : {".UDS", ".DAT", ".LHP", ".RFL", ".PRO"}) {
        fuzz::ReadScanFile(fuzz::Input(data, size), extension,
                           [&](TMeasurementParameter& scan, TOptional&, std::int32_t& status) {
                               ImportXYFile(extension, scan, status);
                           });
    }
    return 0;
}

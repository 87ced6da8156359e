// ImportMDI.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "formats/MdiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadScanFile(fuzz::Input(data, size), ".MDI",
                       [](TMeasurementParameter& scan, TOptional& options, std::int32_t& status) {
                           ImportMDI(scan, options, UserReaderDefaults(GetUserSettings()), status);
                       });
    return 0;
}

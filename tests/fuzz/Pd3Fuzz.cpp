// ImportPD3.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "formats/Pd3File.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadScanFile(fuzz::Input(data, size), ".PD3",
                       [](TMeasurementParameter& scan, TOptional& options, std::int32_t& status) {
                           ImportPD3(scan, options, UserReaderDefaults(GetUserSettings()), status);
                       });
    return 0;
}

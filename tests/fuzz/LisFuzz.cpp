// ImportLIS: the ASCII scan listing.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "formats/LisFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadScanFile(fuzz::Input(data, size), ".LIS",
                       [](TMeasurementParameter& scan, TOptional&, std::int32_t& status) { ImportLIS(scan, UserReaderDefaults(GetUserSettings()), status); });
    return 0;
}

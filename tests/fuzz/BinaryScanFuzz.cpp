// ImportBinaryScan: the binary .RD scan file.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "formats/BinaryScanFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadScanFile(fuzz::Input(data, size), ".RD",
                       [](TMeasurementParameter& scan, TOptional& options, std::int32_t& status) {
                           ImportBinaryScan(scan, options, UserReaderDefaults(GetUserSettings()), status);
                       });
    return 0;
}

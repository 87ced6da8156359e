// ImportUXD: the Bruker ASCII .UXD file.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "formats/BrukerAsciiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadScanFile(fuzz::Input(data, size), ".UXD",
                       [](TMeasurementParameter& scan, TOptional& options, std::int32_t& status) {
                           ImportUXD(scan, options, UserReaderDefaults(GetUserSettings()), status);
                       });
    return 0;
}

// ImportUDI: the ASCII peak file.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "formats/UdiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadPeakFile(fuzz::Input(data, size), ".UDI",
                       [](TMeasurementParameter& scan, TOptional& options, TPeakTable& peaks, std::int32_t& status) {
                           ImportUDI(scan, options, peaks, UserReaderDefaults(GetUserSettings()), status);
                       });
    return 0;
}

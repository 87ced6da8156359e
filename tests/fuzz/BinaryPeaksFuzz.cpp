// ImportBinaryPeaks: the binary .DI peak file.
#include "FuzzSupport.h"
#include "core/UserSettings.h"
#include "formats/BinaryPeakFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::ReadPeakFile(fuzz::Input(data, size), ".DI",
                       [](TMeasurementParameter& scan, TOptional& options, TPeakTable& peaks, std::int32_t& status) {
                           ImportBinaryPeaks(scan, options, peaks, UserReaderDefaults(GetUserSettings()), status);
                       });
    return 0;
}

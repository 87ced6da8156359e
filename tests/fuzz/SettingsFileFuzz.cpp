// The importers of settings files: the user settings and the calibration sets. A settings file
// that is damaged, or a calibration intensity that is not an integer, is refused with an
// Exception - their documented failure.
#include "FuzzSupport.h"
#include "core/CalibrationSets.h"
#include "core/Errors.h"
#include "core/UserSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    const std::string path = fuzz::WriteInput(fuzz::Input(data, size), ".ini");
    const TUserSettings kept = GetUserSettings();
    try {
        TUserSettings::ImportFromFile(path);
    } catch (const AssertionFailure&) {
        throw;
    } catch (const Exception&) {
    }
    // The private folders of the fuzzing run stay in force whatever the file said.
    GetUserSettings() = kept;
    try {
        const std::int32_t count = ReadCalibrationSetCount(false, path);
        for (std::int32_t n = 1; n <= std::min(count, 64); ++n) {
            TCalibrationSet set;
            try {
                ReadCalibrationSet(false, path, set, n);
            } catch (const ConvertError&) {
                continue;
            }
            QV_FUZZ_CHECK(set.PeakCount <= kCalibrationLineCount);
        }
    } catch (const AssertionFailure&) {
        throw;
    } catch (const Exception&) {
    }
    return 0;
}

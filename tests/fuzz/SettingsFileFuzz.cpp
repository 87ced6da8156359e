// The imports of settings files other than the parameter sets: the user settings and the
// calibration sets. A settings file that is damaged, or a calibration set in it that is faulty,
// is refused with an Exception - their documented failure - and changes nothing.
#include "FuzzSupport.h"
#include "core/CalibrationSets.h"
#include "core/Errors.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    fuzz::ResetUserStore();
    const std::string path = fuzz::WriteInput(fuzz::Input(data, size), ".ini");
    const TUserSettings kept = GetUserSettings();
    try {
        TUserSettings::ImportFromFile(path);
    } catch (const Exception&) {
    }
    // The private folders of the fuzzing run stay in force whatever the file said.
    GetUserSettings() = kept;
    try {
        ImportCalibrationSets(path, UserRegistry());
    } catch (const Exception&) {
        QV_FUZZ_CHECK(GetCalibrationSetCount(UserRegistry()) == 0);
        return 0;
    }
    // What was imported reads back from the user store.
    const std::int32_t count = GetCalibrationSetCount(UserRegistry());
    QV_FUZZ_CHECK(count >= 0);
    for (std::int32_t n = 1; n <= count; ++n) {
        TCalibrationSet set;
        LoadCalibrationSet(UserRegistry(), set, n);
        QV_FUZZ_CHECK(set.PeakCount <= kCalibrationLineCount);
    }
    return 0;
}

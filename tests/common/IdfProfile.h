#pragma once

#include "core/UserSettings.h"
#include "formats/IdfFile.h"

namespace qv::test {

// The peak-file simulation profile of the program's user settings, as the program's writer
// passes it.
inline IdfSimulationProfile UserIdfProfile() {
    const TUserSettings& settings = GetUserSettings();
    return {settings.EtaParameter, settings.HwbParameter};
}

}  // namespace qv::test

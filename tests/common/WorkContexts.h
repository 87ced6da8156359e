#pragma once
// Work contexts for tests: the settings and the store a test chooses (the program's by default,
// as the test's config folder holds them), the notifier installed at each call (as the program's
// workspace has it), and one random source of the tests. Make a context after the config folder
// it is to use: it holds references to the settings and store that were current then.
#include "core/InstalledNotifier.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/WorkContext.h"
#include "numerics/SingleMath.h"

namespace qv::test {

inline RandomSource& TestRandomSource() {
    static RandomSource random;
    return random;
}

inline WorkContext ContextOf(TUserSettings& Settings, SettingsStore& Store) {
    return WorkContext{Settings, Store, InstalledNotifier(), TestRandomSource()};
}

inline WorkContext ProgramContext() { return ContextOf(GetUserSettings(), UserRegistry()); }

}  // namespace qv::test

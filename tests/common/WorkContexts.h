#pragma once
// Work contexts for tests: the settings and the store a test chooses (the program's by default,
// as the test's config folder holds them), the notifier the test has installed, and one random
// source of the tests. Make a context after installing the notifier and the config folder it is
// to use: it holds references to what was current then.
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
    return WorkContext{Settings, Store, GetNotifier(), TestRandomSource()};
}

inline WorkContext ProgramContext() { return ContextOf(GetUserSettings(), UserRegistry()); }

}  // namespace qv::test

#pragma once
// The common ground of the parameter-set tests: a fresh config folder (no real user settings), a
// clock standing at noon of 2008-01-01 (39448.5), the user "analyst", a recording notifier, and
// empty class registries and no list-layout container before and after each test.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../common/FixedSession.h"
#include "../common/TempConfig.h"
#include "core/Clock.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "params/ColParameterSet.h"
#include "params/FormClassRegistry.h"
#include "params/GridSettingsContainer.h"

namespace qv::test {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// An action of the main window as the registries and dialogs see it.
inline ActionDescriptor Action(const char* name, const char* caption, TColPSUsage usage = cuNone) {
    ActionDescriptor a;
    a.Name = name;
    a.Caption = caption;
    a.ColPSUsage = usage;
    return a;
}
using Names = std::vector<std::string>;

class ParamsTest : public ::testing::Test, protected FixedSession {
protected:
    ParamsTest() {
        ClearRegistries();
    }
    ~ParamsTest() override {
        ClearRegistries();
    }

    static void ClearRegistries() {
        TColParameterSet::ClearCollectionClasses();
        FormClassRegistry::ClearFormClasses();
    }

    // The stored lines of a section of the user store as it is on disk.
    static Pairs StoredOnDisk(const std::string& section) {
        ReleaseUserRegistry();
        return UserRegistry().ReadSectionValues(section);
    }
};

}  // namespace qv::test

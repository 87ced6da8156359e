#pragma once
// The fixture of the main-window tests: fresh user settings in a temporary folder, a template
// folder, five recent files of the last opened ones, and a recording notifier.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"

namespace qv::test {

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() {
        TUserSettings::Load(true);
        GetUserSettings().TemplateDirectory = config_.Path("templates/");
        GetUserSettings().NumberOfRecentFiles = 5;
        GetUserSettings().PutInRecentFiles = 0;
        std::filesystem::create_directories(config_.Path("templates"));
    }
    static std::string Scan(const std::string& name) { return std::string(QV_SHARED_TESTDATA_DIR) + "/scans/" + name; }

    TempConfig config_;
    RecordingNotifier notifier_;
    ScopedNotifier scoped_{notifier_};
};

}  // namespace qv::test

#pragma once
// The fixture of the main-window tests: the registries bound as at start-up, fresh user settings
// in a temporary folder, a template folder, five recent files of the last opened ones, and a
// recording notifier.
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../common/TempConfig.h"
#include "app/MainWindow.h"
#include "app/RegistryBinding.h"
#include "app/Startup.h"
#include "commands/Commands.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"

namespace qv::test {

// The registries of collections, dialogs and treatments as the program's start leaves them: the
// classes registered, then bound to the main window's actions. The registries belong to the
// process and a second binding would find its classes re-keyed already and fail its check, so the
// first main-window test of the process binds them and every later one finds them bound.
inline void BindRegistriesAsAtStartUp() {
    static const bool bound = [] {
        InitialiseProgram();
        BindRegistriesToActions(MainActionDescriptors());
        return true;
    }();
    static_cast<void>(bound);
}

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() {
        BindRegistriesAsAtStartUp();
        TUserSettings::Load(UserRegistry());
        GetUserSettings().TemplateDirectory = config_.Path("templates/");
        GetUserSettings().NumberOfRecentFiles = 5;
        GetUserSettings().PutInRecentFiles = 0;
        std::filesystem::create_directories(config_.Path("templates"));
    }
    static std::string Scan(const std::string& name) { return std::string(QV_SHARED_TESTDATA_DIR) + "/scans/" + name; }
    // A main window shown, not maximised, at a size where every docked bar fits.
    static std::unique_ptr<TfrmMain> ShownMainWindow(int Width = 1200) {
        auto main = std::make_unique<TfrmMain>();
        main->setWindowState(Qt::WindowNoState);
        main->setGeometry(20, 20, Width, 800);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        return main;
    }

    TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
};

}  // namespace qv::test

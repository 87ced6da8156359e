#pragma once
// What a document window test needs around it: fresh settings in a temporary folder, a recording
// notifier, plain main-window services, file choosers whose dialogs are all cancelled, and the
// workspace that gives the windows their controllers.
#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/DocumentServices.h"
#include "document/Workspace.h"

namespace qv::test {

struct WindowEnvironment {
    WindowEnvironment() : workspace(LoadedSettings(config), UserRegistry()) {}
    static TUserSettings& LoadedSettings(const TempConfig& Config) {
        TUserSettings::Load(UserRegistry());
        GetUserSettings().TempFolder = Config.Folder();
        GetUserSettings().TemplateDirectory = Config.Path("templates/");
        return GetUserSettings();
    }
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped{notifier};
    MainWindowServices mainWindow;
    DocumentFileChooser chooser;
    // The workspace as the program makes it at start, on the fresh settings: its reference
    // database is the example database beside the program.
    Workspace workspace;
};

}  // namespace qv::test

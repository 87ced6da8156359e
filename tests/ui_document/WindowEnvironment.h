#pragma once
// What a document window test needs around it: fresh settings in a temporary folder, a recording
// notifier, plain main-window services and file choosers whose dialogs are all cancelled.
#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "document/DocumentServices.h"

namespace qv::test {

struct WindowEnvironment {
    WindowEnvironment() {
        TUserSettings::Load(true);
        GetUserSettings().TempFolder = config.Folder();
        GetUserSettings().TemplateDirectory = config.Path("templates/");
    }
    TempConfig config;
    RecordingNotifier notifier;
    ScopedNotifier scoped{notifier};
    MainWindowServices mainWindow;
    DocumentFileChooser chooser;
};

}  // namespace qv::test

#include "app/Startup.h"

#include <QApplication>
#include <QLocale>

#include <exception>
#include <memory>

#include "app/LocaleFormats.h"
#include "core/Cp1252.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/Workspace.h"
#include "params/LabelPeaksSet.h"
#include "ui/params/PrintGraphicsSettingsDialog.h"
#include "ui/params/ReportSettingsDialogs.h"
#include "ui/params/ListLayoutDialogs.h"
#include "ui/refdb/EditRestrictionsDialog.h"
#include "ui/reports/ReportTextWriter.h"
#include "ui/refdb/SearchMatchDialog.h"
#include "ui/treatments/TreatmentDialogs.h"

namespace qv {
namespace {

std::unique_ptr<Workspace>& TheWorkspace() {
    static std::unique_ptr<Workspace> workspace;
    return workspace;
}

}  // namespace

Workspace& ProgramWorkspace() {
    QV_ASSERT(TheWorkspace() != nullptr, "ProgramWorkspace: the program has not been initialised");
    return *TheWorkspace();
}

void InitialiseProgram() {
    // Numbers, dates and times shown to the user follow the user's locale; stored ones never do.
    InstallLocaleFormats(QLocale::system());
    // Peak labels are written in the platform's menu font unless a set says otherwise.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        TLabelFont::SystemMenuFontName = Utf8ToCp1252(QApplication::font("QMenu").family().toStdString());
    // Every parameter-set collection class and every treatment class is known before the main
    // window binds its actions ...
    RegisterWorkspaceClasses();
    // ... and every parameter dialog class that edits a collection, and the windows of the
    // treatment dialogs.
    RegisterListLayoutDialogs();
    RegisterTreatmentDialogs();
    RegisterRestrictionDialogs();
    RegisterSearchMatchDialog();
    RegisterPrintGraphicsSettingsDialog();
    RegisterReportSettingsDialogs();
    // The user settings come from the user's settings store before any window exists.
    InitialiseUserSettings(UserRegistry());
    // The workspace with the program's one reference database (it opens on first use); the
    // readers of documents find their reference patterns in it too.
    TheWorkspace() = std::make_unique<Workspace>(GetUserSettings(), UserRegistry());
    // The documents' reports: the rich text into the results window, the word-processor document.
    TheWorkspace()->SetReportFactory(ProgramReport);
}

namespace {

// The list layouts in use become the ones selected at the next start.
void SaveWorkspaceListLayouts() {
    try {
        if (TheWorkspace()) TheWorkspace()->SaveListLayouts();
    } catch (const AssertionFailure& e) {
        ShowError(e.what());  // the program's end: no error handler is left to take the defect
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

}  // namespace

void SaveProgramSettings() {
    SaveWorkspaceListLayouts();
    // Saves the user settings with the store (the autosaved documents of the closed windows go).
    SaveUserSettingsAtEnd(UserRegistry());
}

void FinaliseProgram() {
    SaveWorkspaceListLayouts();
    TheWorkspace().reset();  // closes the database
    // Saves the user settings (and with them the store) and deletes the autosaved documents.
    FinaliseUserSettings(UserRegistry());
    ReleaseUserRegistry();
}

}  // namespace qv

#include "app/Startup.h"

#include <QApplication>
#include <QLocale>

#include <exception>
#include <memory>

#include "app/LocaleFormats.h"
#include "core/Cp1252.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "params/GridSettingsContainer.h"
#include "params/LabelPeaksSet.h"
#include "params/ParameterSetClasses.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/Restrictions.h"
#include "refdb/SearchMatchParameters.h"
#include "treatments/TreatmentClasses.h"
#include "ui/params/ListLayoutDialogs.h"
#include "ui/treatments/TreatmentDialogs.h"

namespace qv {
namespace {

// The program's one reference database, on the folder of "Database path".
std::unique_ptr<TReferenceDatabase>& ProgramDatabase() {
    static std::unique_ptr<TReferenceDatabase> database;
    return database;
}

}  // namespace

void InitialiseProgram() {
    // Numbers, dates and times shown to the user follow the user's locale; stored ones never do.
    InstallLocaleFormats(QLocale::system());
    // Peak labels are written in the platform's menu font unless a set says otherwise.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        TLabelFont::SystemMenuFontName = Utf8ToCp1252(QApplication::font("QMenu").family().toStdString());
    // Every parameter-set collection class is known before the main window binds its actions.
    RegisterParameterSetClasses();
    RegisterRefDbParameterSetClasses();
    RegisterSearchMatchParameterSetClass();
    // ... and every parameter dialog class that edits one of them.
    RegisterListLayoutDialogs();
    // The treatments with their collections, and the windows of their dialogs.
    RegisterTreatmentClasses();
    RegisterTreatmentDialogs();
    // The user settings come from the user's settings store before any window exists.
    InitialiseUserSettings();
    // The reference database opens on first use.
    ProgramDatabase() = std::make_unique<TReferenceDatabase>();
    ProgramDatabase()->SetDatabaseName(GetUserSettings().DatabasePath);
    SetMainReferenceDatabase(ProgramDatabase().get());
}

void FinaliseProgram() {
    if (ProgramDatabase()) {
        SetMainReferenceDatabase(nullptr);
        try {
            ProgramDatabase()->Close();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        ProgramDatabase().reset();
    }
    // The list layouts in use become the ones selected at the next start.
    try {
        TGridSettingsContainer::ReleaseInstance();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    // Saves the user settings (and with them the store) and deletes the autosaved documents.
    FinaliseUserSettings();
    ReleaseUserRegistry();
}

}  // namespace qv

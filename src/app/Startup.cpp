#include "app/Startup.h"

#include <QLocale>

#include "core/NumberText.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"

namespace qv {

void InitialiseProgram() {
    // Numbers shown to the user follow the user's locale; stored numbers never do.
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80) SetDisplayDecimalSeparator(point.at(0).toLatin1());
    // The user settings come from the user's settings store before any window exists.
    InitialiseUserSettings();
}

void FinaliseProgram() {
    // Saves the user settings (and with them the store) and deletes the autosaved documents.
    FinaliseUserSettings();
    ReleaseUserRegistry();
}

}  // namespace qv

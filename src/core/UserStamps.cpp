/*
 * Builds the user, machine and time texts written into documents; the modification stamp takes its
 * time and user from the other functions here, so both follow the same rules everywhere.
 */
#include "core/UserStamps.h"

#include <cstdio>
#include <cstdlib>

#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"

namespace qv {

std::string GetCurrentUserName(const TUserSettings& Settings) {
    const std::string& full = Settings.FullUserName;
    // Only an empty setting falls back to the system's name; blanks count as a name here.
    return full.empty() ? GetWindowsUserName() : full;
}

std::string GetComputerNameText() { return GetIdentity().ComputerName(); }

std::string GetRegisteredOrganization() {
    const char* value = std::getenv("QUORVANTA_ORGANIZATION");
    // An unset variable gives a null pointer, which must not reach Trim or a string.
    return value ? Trim(value) : std::string();
}

std::string StampDateTimeText(DateTimeValue value) { return DisplayDateTimeText(value); }

std::string AppendModificationStamp(const std::string& text, bool quoted, const TUserSettings& settings) {
    const std::string quote = quoted ? "\"" : "";
    // Nothing is put between text and the stamp, so a caller wanting a space or line break there
    // ends text with it.
    return text + ResText(Res::ModificationTime) + " = " + quote + StampDateTimeText(GetClock().Now()) + quote + ";" +
           ResText(Res::ModificationEditor) + " = " + quote + GetCurrentUserName(settings) + quote + ";";
}

std::string DefectFileName(const TUserSettings& settings, const std::string& documentName) {
    const std::string base = BareFileName(documentName);
    // The folder already ends with a separator, so the name is joined on directly.
    return TempFolderOf(settings) + base + std::string(kDefectFileSuffix);
}

}  // namespace qv

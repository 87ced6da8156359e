#pragma once
// Moving the user's whole configuration to and from one ini file: the user settings, every
// parameter-set collection (list layouts included) and the calibration sets.
//
// An import checks the whole file before it changes anything: a file that cannot be read, is not
// in ini form or holds a parameter-set kind that does not read is refused with the reason and
// leaves every setting as it was. A failure while the checked file is taken over (a full disk)
// puts the stored settings back as they were before the import. An export writes a temporary
// file beside the target and renames it over the target at the end, so a failed export never
// leaves a half-written file.
#include <string>
#include <string_view>

namespace qv {

class SettingsStore;
class TGridSettingsContainer;
class TUserSettings;

// True when the settings version Version is not newer than Own. A version text's number is its
// leading run of digits and points read as a decimal number (1.0 when it has no leading digit),
// its letters are the characters that are neither digits nor points. Version is not newer when it
// equals Own, when its number is smaller, or when the numbers are equal and its letters sort
// before Own's (ordinal comparison; empty letters sort first).
bool IsVersionNotNewer(std::string_view Version, std::string_view Own = "1.0d");

// The name an export writes: a name whose extension is ".INI" in any case stays; a name ending in
// "." gets "INI"; any other name gets ".INI" appended ("x.txt" gives "x.txt.INI").
std::string SettingsExportFileName(const std::string& Chosen);

// A file the import dialog offers: its extension is ".INI" in any case and it exists.
bool IsSettingsImportFile(const std::string& FileName);

enum class SettingsImportScope {
    All,               // user settings, parameter sets, list layouts and calibration sets
    UserSettingsOnly,  // the file comes from a newer version: its user settings only
};

// Imports FileName into Settings (the program's user settings), the parameter sets and calibration
// sets stored in Store (the program's settings store, written when changed) and the live
// list-layout collections of Store (ListLayouts). Raises (with the reason) when the file is refused; nothing is
// changed then. The caller tells the user about a newer file (kNewerSettingsFileMessage) and
// refreshes its windows.
SettingsImportScope ImportUserSettingsFile(const std::string& FileName, TUserSettings& Settings,
                                           SettingsStore& Store, TGridSettingsContainer& ListLayouts);

inline constexpr const char* kNewerSettingsFileMessage =
    "The .INI file is from a newer version of Velkor Quorvanta. It is not possible to import the parameter sets. "
    "Only the user settings are imported.";

// Writes Settings (with the program's version), every parameter-set collection and the
// calibration sets stored in Store into FileName, replacing what the file held. Raises on failure; FileName is
// then left as it was.
void ExportUserSettingsFile(const std::string& FileName, const TUserSettings& Settings, const SettingsStore& Store);

}  // namespace qv

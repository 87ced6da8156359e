#pragma once
// The main window's life cycle without the window: recovery of the documents that a run which
// ended abnormally left autosaved, the report of an unhandled error with the defect copy of the
// active document, and the values the program settings give the main window.
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace qv {

class DocumentController;
class SettingsStore;
class TUserSettings;

// "CLTempFile#<Number>Recovered.CAF" in TempFolder (with its trailing separator).
std::string RecoveredFileName(const std::string& TempFolder, int Number);

// The question asked at the first show: the product title, a blank and the text about the
// temporary data files.
std::string RecoveryQuestion();

// The first show's recovery: when Settings names autosaved documents of the last run, asks once
// (Yes/No). Yes: each "CLTempFile#k.CAF" is renamed to its recovered name (an older file of that
// name goes first) and Open is called with the new name, k = 1 .. count; No: the files are
// deleted. In every case the count becomes 0, so the question is not asked again. While the
// question waits, the record is on disk (a run that ends then asks again at the next start);
// once it is answered, the record is erased from the settings file. The documents are looked
// for in the fresh temporary folder that served the last run in place of the usual one when the
// record names such a folder of the user's own, or the copy's folder inside it (see TempFolder()
// and InstanceTempFolder() of Paths.h; an earlier run's folder left empty by the answer goes);
// in the usual TempFolder() when the record names it or, naming no folder, the folder of
// Settings holds none of the documents (earlier versions autosaved there); else in the folder
// of Settings. Only the user's own plain files in a private folder are offered. Store is the
// user's store that Settings were loaded from and that keeps the record.
void RecoverAutoSavedDocuments(TUserSettings& Settings, SettingsStore& Store,
                               const std::function<void(const std::string&)>& Open);

// What an unhandled error leaves to the caller.
struct UnhandledErrorOutcome {
    bool EndApplication = false;  // the search-match engine could not be created
    std::string DefectFileName;   // the defect copy written, empty when none
};

// Reports an unhandled error E in an error box. SenderName: the name of the object whose
// handler raised it (empty when unknown). With an Active document window, the document is
// written to the temporary folder as "<name>_Defect.CAF" with the error in its process log, and
// the box names the copy; a copy that cannot be written is reported as such.
UnhandledErrorOutcome ReportUnhandledError(const std::exception& E, const std::string& SenderName,
                                           DocumentController* Active);

// The caption of a status-bar position display for the setting "Angle display" (1 to 5);
// nullopt for other values (the caption stays).
std::optional<std::string> AngleDisplayCaption(int AngleDisplay);

// The autosave timer: its interval in milliseconds, or 0 when "Auto save" is off (or the time is
// not positive).
int AutoSaveInterval(bool AutoSave, int AutoSaveMinutes);

}  // namespace qv

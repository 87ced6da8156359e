#pragma once
// Who works with the program and on which machine, as written into documents, scans and
// headers; the modification stamp appended to texts; the file name under which a document is
// saved after an unhandled error.
#include <string>
#include <string_view>

#include "core/Clock.h"
#include "core/Paths.h"

namespace qv {

class TUserSettings;

// The setting "Full User Name" of Settings when it is not empty, else GetWindowsUserName(). Used
// for stamps, headers and the modification editor.
std::string GetCurrentUserName(const TUserSettings& Settings);

// The computer name of the operating system (Identity service).
std::string GetComputerNameText();

// The registered organisation: the default company of a new document. Linux has no registered
// organisation; the environment variable QUORVANTA_ORGANIZATION gives it (trimmed), and without
// it the text is empty.
std::string GetRegisteredOrganization();

// The date and time of stamps and descriptions, in the user's date and time format
// (DisplayDateTimeText). These texts are shown and stored as they are, never read back.
std::string StampDateTimeText(DateTimeValue value);

// Text followed by <Modification time> " = " <now> ";" <Modification editor> " = " <user> ";",
// the user being GetCurrentUserName(settings). With quoted, each of the two values is enclosed in
// double quotes. The time is GetClock().Now() in the form of StampDateTimeText.
std::string AppendModificationStamp(const std::string& text, bool quoted, const TUserSettings& settings);

// The temporary folder of settings (the system's temporary folder while they hold none), then
// the document's file name without folder and extension, "_Defect" and ".CAF". Both "/" and "\"
// count as folder separators.
// (IsDefectFileName of Paths.h tells such a name.)
std::string DefectFileName(const TUserSettings& settings, const std::string& documentName);

}  // namespace qv

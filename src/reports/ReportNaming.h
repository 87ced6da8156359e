#pragma once
// Where a finished report goes: the folder, name and collision rule of a save-as set applied to
// one report run, and the write itself (a temporary file renamed over the target, so that a
// failed write neither loses an old file nor leaves a partial one).
#include <string>
#include <string_view>

#include "reports/ReportText.h"

namespace qv {

class SettingsStore;
class TPSSaveDocAs;

// What the naming rule reads of a report run.
struct ReportSaveContext {
    std::string ScanFileName;   // the working scan's file name as the document holds it
    bool BatchMode = false;
    std::string BatchName;
    std::string ReportName;     // the report definition's name
    std::string LastDirectory;  // the folder of the last file-open dialog
};

// The file-name part of Path ("/" or "\" separate folders).
std::string ReportFileNamePart(std::string_view Path);
// Name with its extension (from its last ".") replaced by Extension; a name without "." gets
// Extension appended.
std::string ReplaceReportExtension(std::string_view Name, std::string_view Extension);

struct ReportTarget {
    enum class Outcome { Save, Skip, Failed };
    Outcome Result = Outcome::Failed;
    std::string Path;  // the file to write when Result is Save
};

// Applies Set to Context for a report written with Extension (".RTF", ".ODT", ...): the file to
// write, Skip when the file exists and the set says not to save, or Failed with the "Path" line
// in Log when the folder does not exist (an empty folder counts as missing).
ReportTarget ChooseReportTarget(const TPSSaveDocAs& Set, const ReportSaveContext& Context,
                                const std::string& Extension, ReportLog& Log);

// The save step of both reports: the stored save-as set SetName is looked up ("Save Report" line
// in Log when it is not stored in Store; no fallback to "Default") and applied. Returns the target.
ReportTarget ChooseReportTarget(const std::string& SetName, const ReportSaveContext& Context,
                                const std::string& Extension, const SettingsStore& Store, ReportLog& Log);

// Writes Bytes to Path through a temporary file renamed over it. A failure is logged as a line
// naming the file; false then, and no partial file is left.
bool WriteReportFile(const std::string& Path, std::string_view Bytes, ReportLog& Log);

// The log line of a failed write: "Save Report" + ": " + Path quoted + " " + Reason.
std::string ReportWriteFailedLine(const std::string& Path, const std::string& Reason);

}  // namespace qv

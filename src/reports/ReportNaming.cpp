/*
 * Decides which file a finished report is written to and then writes it. The lookup by set name
 * fetches the stored save-as set and hands it to the overload that combines folder, name and
 * extension and settles a collision with an existing file. Its result tells the caller whether to
 * go on to the write. Problems are added to the caller's log as lines; nothing here shows a
 * message box.
 */
#include "reports/ReportNaming.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/AtomicFile.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "params/SaveDocAsSet.h"

namespace qv {

namespace {

bool Exists(const std::string& Path) {
    // With an error code exists does not throw: a path that cannot be examined counts as not
    // existing.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(Path), ec);
}

bool IsFolder(const std::string& Path) {
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(Path), ec);
}

bool EndsWithSeparator(const std::string& Folder) {
    return !Folder.empty() && (Folder.back() == '/' || Folder.back() == '\\');
}

}  // namespace

std::string ReportFileNamePart(std::string_view Path) {
    const std::size_t slash = Path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? Path : Path.substr(slash + 1));
}

std::string ReplaceReportExtension(std::string_view Name, std::string_view Extension) {
    // The last dot counts, so "scan.01.nc" with ".RTF" becomes "scan.01.RTF".
    const std::size_t dot = Name.rfind('.');
    return std::string(dot == std::string_view::npos ? Name : Name.substr(0, dot)) + std::string(Extension);
}

ReportTarget ChooseReportTarget(const TPSSaveDocAs& Set, const ReportSaveContext& Context,
                                const std::string& Extension, ReportLog& Log) {
    std::string folder = Set.UseFileOpenFolder ? Context.LastDirectory : Set.SaveFolder;
    std::string name;
    switch (Set.FileNameType) {
        case fnCopyFromAnchor:
            name = Trim(Context.ScanFileName).empty() ? ResText(Res::DocUntitled) : ReportFileNamePart(Context.ScanFileName);
            break;
        case fnCopyFromBatch: name = SaveAsNameToFileName(Context.BatchMode ? Context.BatchName : Context.ReportName); break;
        case fnCustom: name = SaveAsNameToFileName(Set.FileName); break;
    }
    // Tested before the separator is added, since afterwards an empty folder would read "/" and no
    // longer look blank.
    const bool noFolder = Trim(folder).empty();
    if (!EndsWithSeparator(folder)) folder += '/';
    // Starts out as Failed with an empty path, so the early return below needs no further setting.
    ReportTarget target;
    // An empty folder would be the root of the file system: it counts as missing.
    if (noFolder || !IsFolder(folder)) {
        Log.Fail(ResText(Res::DocPath) + ": \"" + folder + "\" " + ResText(Res::DocPathNotFound));
        return target;
    }
    target.Path = folder + ReplaceReportExtension(name, Extension);
    if (Exists(target.Path)) {
        switch (Set.OverwriteBehaviour) {
            case obOverwrite: break;
            case obDoNotSave: target.Result = ReportTarget::Outcome::Skip; return target;
            case obAddSerialNumber: {
                // The serial number goes between the bare name and the extension: with "scan.nc"
                // and ".RTF", a taken "scan.RTF" leads to "scan_1.RTF", then "scan_2.RTF", until a
                // name is free.
                const std::string base = name.substr(0, name.find('.'));
                for (long n = 1;; ++n) {
                    target.Path = folder + ReplaceReportExtension(base + "_" + std::to_string(n), Extension);
                    if (!Exists(target.Path)) break;
                }
                break;
            }
        }
    }
    target.Result = ReportTarget::Outcome::Save;
    return target;
}

ReportTarget ChooseReportTarget(const std::string& SetName, const ReportSaveContext& Context,
                                const std::string& Extension, const SettingsStore& Store, ReportLog& Log) {
    const auto sets = TColPSSaveDocAs::Create(Store);
    if (!sets->SelectParameterSet(SetName)) {
        Log.Fail(SetNotFoundLine(ResText(Res::ReportSaveReport), SetName));
        return {};
    }
    const auto set = sets->CopyCurrentAs(SetName);
    return ChooseReportTarget(*set, Context, Extension, Log);
}

std::string ReportWriteFailedLine(const std::string& Path, const std::string& Reason) {
    return ResText(Res::ReportSaveReport) + ": \"" + Path + "\" " + Reason;
}

bool WriteReportFile(const std::string& Path, std::string_view Bytes, ReportLog& Log) {
    // 0 means success; any other value is an errno code, which strerror turns into the reason.
    const int err = ReplaceFileContents(Path, Bytes);
    if (err == 0) return true;
    Log.Fail(ReportWriteFailedLine(Path, std::strerror(err)));
    return false;
}

}  // namespace qv

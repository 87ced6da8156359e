#pragma once
// Folders the program works with. Every folder is returned with a trailing separator, so that a
// file name can be appended directly.
#include <functional>
#include <string>
#include <string_view>

namespace qv {

// Folder of the running executable (the program folder: system data files, example database).
std::string ProgramFolder();

// Full name of the running executable.
std::string ProgramFileName();

// The example reference database that ships beside the program ("ExampleDb" in the program
// folder).
std::string ExampleDatabaseFolder();

// The system's temporary folder: std::filesystem::temp_directory_path(), which honours TMPDIR
// ("/tmp/" when that names no folder). Other users may write there: the program's own temporary
// files go to TempFolder().
std::string SystemTempFolder();

// The runtime folder the toolkit makes for itself in SystemTempFolder() when XDG_RUNTIME_DIR is
// not set ("runtime-<user name>", without a trailing separator); empty when it is set.
std::string ToolkitRuntimeFallbackFolder();

// The program's temporary folder, private to the user: "quorvanta-<uid>/" in SystemTempFolder(),
// made with access for the user alone (mode 0700) on first use. When that name is taken by
// anything else (a symbolic link, a file, a folder of another user or one that group or others
// may open), it is not used: a fresh private folder made with mkdtemp serves the rest of the run,
// and a warning says so once; the end of the run removes it (RemoveFreshTempFolder). Every
// temporary file of the program is made here.
std::string TempFolder();

// The identity of one copy of the program: 16 lower-case hex digits of a hash over the product,
// the user, the executable and the settings folder. A second start of one identity hands over to
// the copy that runs; copies of different identities (another executable, another settings
// folder) run side by side.
std::string InstanceIdentity(const std::string& Product, const std::string& User, const std::string& ExecutablePath,
                             const std::string& SettingsFolder);

// The folder of the files that belong to one copy of the program (Identity as InstanceIdentity
// gives it: undo snapshots, autosaved, recovered and defect documents): "<Identity>/" in
// TempFolder(), made with mode 0700 on first use, so that copies running side by side never
// meet in each other's files. A name taken by anything but a private folder of the user is not
// used: a fresh folder ("<Identity>-" and six letters or digits, made with mkdtemp) serves the
// rest of the run, a warning says so once, and the end of the run removes it
// (RemoveFreshTempFolder).
std::string InstanceTempFolder(const std::string& Identity);

// The user's private runtime folder, with a trailing separator: $XDG_RUNTIME_DIR when it is set
// to an absolute name of a folder (not a symbolic link) of the user's own with mode 0700, so that
// no other user can reach what lies in it; else empty.
std::string PrivateRuntimeFolder();

// The place whose runs meet in the single-instance hand-over: runs of one user, executable and
// settings folder hand over to each other when this is the same for both. PrivateRuntimeFolder()
// when there is one; else SystemTempFolder() (what $TMPDIR names, whether or not the private
// folder in it can be used). Only its name counts here: this makes and writes nothing.
std::string InstanceServerScope();

// The end of a normal run, once its autosaved documents are deleted: a fresh folder that served
// the run in place of a refused usual one (of TempFolder() or of InstanceTempFolder()) goes with
// everything the run left in it, except the files for which Keep holds (called with names
// without their folder; the folders that hold them then stay with them). Nothing
// outside the folder is touched: a link in it goes as a link, a folder that is not the user's
// private one any more is left alone. The usual folder stays for later runs. A later call of
// TempFolder() makes a new fresh folder.
void RemoveFreshTempFolder(const std::function<bool(const std::string& Name)>& Keep = {});

// How the defect copy of a document saved after an unhandled error ends (DefectFileName of
// UserStamps.h), and whether a name (without folder) is one.
inline constexpr std::string_view kDefectFileSuffix = "_Defect.CAF";
inline bool IsDefectFileName(std::string_view name) { return name.ends_with(kDefectFileSuffix); }

// True when Folder (with or without its trailing separator) has the name of a fresh folder that
// TempFolder() makes in Base in place of a refused usual one ("quorvanta-<uid>-" and six letters
// or digits, directly in Base). Says nothing about what stands there.
bool IsFreshTempFolderName(const std::string& Base, const std::string& Folder);

// What PrivateTempFolderIn found in one base folder.
struct PrivateTempFolder {
    std::string Folder;       // with a trailing separator
    bool Refused = false;     // the usual folder was there but not private; Folder is a fresh one
    int OsError = 0;          // errno when no private folder could be made (Folder then cannot be written)
};
// The user's private folder in Base as TempFolder() makes it, without the warning and without
// remembering a fresh folder: each call that refuses the usual folder makes a new one.
PrivateTempFolder PrivateTempFolderIn(const std::string& Base);

// True when Folder (with or without its trailing separator) is a folder, not a symbolic link,
// owned by this user, that neither group nor others may read, write or enter.
bool IsPrivateFolder(const std::string& Folder);

// Folder of the user's settings: $QUORVANTA_CONFIG_DIR when set, else
// $XDG_CONFIG_HOME/Kelvorn/Quorvanta/, else ~/.config/Kelvorn/Quorvanta/. The folder is not
// created here; whoever writes into it creates it.
std::string UserConfigFolder();

// The text with a "/" appended unless it already ends with one (an empty text stays empty).
std::string WithTrailingSeparator(std::string folder);
// The text without the "/" it ends with (the root "/" stays): lstat of "link/" would look
// through the link.
std::string WithoutTrailingSeparator(std::string folder);

// ---- Components of a file name -------------------------------------------------------------
// Both "/" and "\" separate folders: names stored by the Windows versions of the system keep
// backslashes. The extension starts at the last "." of the name without its folder.

// The name without its folder.
std::string FileNameOnly(std::string_view Path);
// The folder with its trailing separator; empty for a name without one.
std::string FolderOf(std::string_view Path);
// ".ext" as written; empty for a name without one.
std::string ExtensionOf(std::string_view Path);
// The extension in upper case.
std::string UpperExtensionOf(std::string_view Path);
// The name, folder kept, without its extension.
std::string WithoutExtension(std::string_view Path);
// The same (the name some callers know it by).
std::string RemoveFileExt(std::string_view fileName);
// The name without its folder and its extension.
std::string BareFileName(std::string_view Path);
// The name with its extension replaced by Extension (appended when it has none; "" removes it).
std::string ChangeExtension(std::string_view Path, std::string_view Extension);

// Whether a file or folder of that name exists (false for an empty name or an error).
bool FileExists(const std::string& Path);

}  // namespace qv

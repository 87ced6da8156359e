#pragma once
// What the program needs from the operating system: folders, file attributes and sizes, stored
// values of the settings store that stand in for the registry, file associations, shell links and
// platform tests. The routines hold no state; each call reads what it needs.
//
// The registry of the Windows versions maps onto the user's settings store handed to the call:
// the product key "Software\Kelvorn\Quorvanta" of the current user is the store, its subkeys are
// the store's sections. Registry places outside the product key have no counterpart here and
// read as missing. File associations come from the freedesktop.org MIME database and
// default-application lists; shell links (.LNK) are refused, symbolic links are followed.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class SettingsStore;

// --- Folders and files ----------------------------------------------------------------------

// The system's folder of shared libraries, "/usr/lib/" (what the Windows system folder holds).
std::string GetSystemFolder();
// The program's private temporary folder with a trailing separator (TempFolder() of Paths.h):
// every temporary file of the program is made there.
std::string GetTempFolder();

// Identifiers of the special folders GetSpecialFolderPath knows.
inline constexpr std::int32_t CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr std::int32_t CSIDL_PERSONAL = 0x0005;
inline constexpr std::int32_t CSIDL_TEMPLATES = 0x0015;

// The user folder of the given kind as the freedesktop.org user-dirs.dirs file names it
// (XDG_DESKTOP_DIR, XDG_DOCUMENTS_DIR, XDG_TEMPLATES_DIR), else the folder "Desktop", "Documents"
// or "Templates" of the home folder; without a trailing separator. Empty when the folder does
// not exist or the kind is unknown.
std::string GetSpecialFolderPath(std::int32_t csidl);
// GetSpecialFolderPath(CSIDL_TEMPLATES).
std::string GetTemplatesFolder();
// The default folder of document templates: the user's Templates folder, else the user's
// configuration folder (UserConfigFolder), never the program folder, which the user may not be
// allowed to write; with a trailing separator.
std::string GetDefaultTemplateFolder();

// True when a test file "test.$$$" can be created in the folder and deleted again. A file of
// that name that already exists is left alone (a uniquely named test file is used instead).
// An empty folder name gives false; a missing trailing separator is supplied.
bool IsFolderWritable(const std::string& Folder);
// Size in bytes of a regular file that can be opened for reading; -1 otherwise. Sizes beyond
// the 32-bit range give INT32_MAX.
std::int32_t GetFileSizeByName(const std::string& FileName);
// The read-only attribute is the owner's missing write permission. A missing file is not
// read-only; ClearReadOnlyFlag gives the owner write permission and ignores failures.
bool IsFileReadOnly(const std::string& FileName);
void ClearReadOnlyFlag(const std::string& FileName);
// The operating system's message for an I/O status code (the Windows-style codes of
// WindowsErrorFromErrno, Errors.h).
std::string IOErrorMessage(std::int32_t Code);
// That message with the file it is about: "<message>: <file name>".
std::string FileErrorMessage(std::int32_t Code, const std::string& FileName);
// True when the settings file has the value Ident in Section (names without regard to case).
bool IniValueExists(const std::string& IniFile, std::string_view Section, std::string_view Ident);

// --- Registry and environment ---------------------------------------------------------------

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

// The value Name of Key under Root; Default when the key or the value is missing. Keys below the
// product key of the current user ("Software\Kelvorn\Quorvanta\Configuration", a leading "\"
// allowed) read the user's settings store Store; every other key reads as missing.
std::string ReadRegistryString(const SettingsStore& Store, RegistryRoot Root, std::string_view Key, std::string_view Name,
                               std::string_view Default);
// "Software\Microsoft\Windows NT\CurrentVersion": the system counts as one of the NT family.
std::string WindowsCurrentVersionKey();
// Platform tests of the Windows versions. Linux takes the branch of the current Windows family:
// IsWindowsNT and IsWindows2000OrLater are true, IsWindows95 is false.
bool IsWindowsNT();
bool IsWindows95();
bool IsWindows2000OrLater();
// Dialogs animate their opening unless the value "MinAnimate" of the current user's key
// "Control Panel\Desktop\WindowMetrics" is "0"; Linux desktops have no such value, so this is
// true.
bool IsMinAnimateOn();
// True when the user's settings store Store has no section "TColPSPeakSearch" (the factory
// parameter sets are then imported).
bool ParameterSetsNotInRegistry(const SettingsStore& Store);
// Erases the section "Dockable windows" of the user's settings store Store with its subsections
// (the stored pane layout); the store is written when the program ends.
void ClearDockLayout(SettingsStore& Store);
// The program that opens files of the extension (with or without the leading "."): the MIME type
// of "*.<extension>" from the freedesktop.org MIME database (mime/globs2 of the data folders), its
// default application from the mimeapps.list files (then defaults.list and mimeinfo.cache) and
// that application's "Exec" line, cut at its first "%" and freed of quotes and trailing blanks.
// Empty when any step finds nothing.
std::string GetAssociatedOpenCommand(std::string_view Extension);
// True when ".doc" files have an open command (the word-processor report can be offered).
bool IsWordAvailable();
// The file a link points at. A Windows shell link (extension ".LNK") cannot be read here: it is
// refused with an error message and the result is empty. A symbolic link gives its final target
// (absolute); a broken one, or any other file name, comes back unchanged.
std::string ResolveShortcut(const std::string& LinkFile);

// --- Opening animation of dialogs -----------------------------------------------------------

// The main-menu item of a treatment or dialog action ("actSmoothing" -> "mniSmoothing"); empty
// for any other action. The window layer takes the item's screen rectangle as the start of the
// dialog's opening animation, and for an action without an item the main window's bottom-right
// corner.
std::string ActionMenuItemName(std::string_view ActionName);

}  // namespace qv

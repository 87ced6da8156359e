/*
 * Answers Windows-style questions about folders, registry values, file associations, shortcuts and
 * error codes with Linux means: environment variables, the XDG desktop files, POSIX calls and the
 * SettingsStore. A file association takes the longest path: the extension leads to a MIME type,
 * the type to a list of application ids, and an id to the Exec line of its desktop file, which is
 * cut down to the program. The folder lists put the user's own folder before the system folders,
 * and this order decides which setting wins. Environment and files are read again on each call, so
 * changes show at once.
 */
#include "core/SystemUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Text files of the desktop (MIME database, application lists) larger than this are not read.
constexpr std::uintmax_t kMaxDesktopFileSize = 16u << 20;

std::string Env(const char* name) {
    // An unset variable gives a null pointer, from which no std::string may be built. Callers
    // cannot tell an unset variable from an empty one.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string Home() { return Env("HOME"); }

// An XDG base folder: the variable when it holds an absolute path, else the home-relative default.
std::string XdgHome(const char* variable, const char* homeRelative) {
    const std::string value = Env(variable);
    if (!value.empty() && value.front() == '/') return value;
    const std::string home = Home();
    // Without HOME the result is empty rather than a path starting at the root, such as
    // "/.config". The folder lists below leave an empty result out.
    return home.empty() ? std::string() : home + "/" + homeRelative;
}

// The absolute folders of a colon-separated XDG list, or of its default when the variable is empty.
std::vector<std::string> XdgList(const char* variable, const char* fallback) {
    std::string value = Env(variable);
    // The default replaces only an empty value. A variable that holds nothing but relative paths
    // gives an empty list.
    if (value.empty()) value = fallback;
    std::vector<std::string> folders;
    for (const std::string& item : SplitString(value, ':'))
        if (!item.empty() && item.front() == '/') folders.push_back(item);
    return folders;
}

// The user's folder comes first because the searches below go through the list in order and prefer
// the earlier hit.
std::vector<std::string> DataFolders() {
    std::vector<std::string> folders;
    if (std::string home = XdgHome("XDG_DATA_HOME", ".local/share"); !home.empty()) folders.push_back(home);
    for (std::string& f : XdgList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) folders.push_back(std::move(f));
    return folders;
}

std::vector<std::string> ConfigFolders() {
    std::vector<std::string> folders;
    if (std::string home = XdgHome("XDG_CONFIG_HOME", ".config"); !home.empty()) folders.push_back(home);
    for (std::string& f : XdgList("XDG_CONFIG_DIRS", "/etc/xdg")) folders.push_back(std::move(f));
    return folders;
}

// The lines of a small regular text file (CR LF or LF); nothing when it is missing, no regular
// file or too large.
std::optional<std::vector<std::string>> ReadLines(const std::string& fileName) {
    std::error_code ec;
    // Besides missing files, this turns away FIFOs and devices, where opening or reading could
    // block.
    if (!fs::is_regular_file(fileName, ec)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(fileName, ec);
    if (ec || size > kMaxDesktopFileSize) return std::nullopt;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the LF, so the CR of a CR LF ending is still there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // getline clears the string before filling it, so the moved-from line can be used again.
        lines.push_back(std::move(line));
    }
    return lines;
}

// The value of a key in one [section] of a desktop-style key file (mimeapps.list, .desktop).
std::optional<std::string> KeyFileValue(const std::string& fileName, std::string_view section, std::string_view key) {
    const auto lines = ReadLines(fileName);
    if (!lines) return std::nullopt;
    bool inSection = false;
    for (const std::string& raw : *lines) {
        const std::string line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Each header line sets the flag anew, so any other section switches the search off.
            // Section names must match exactly, while keys are compared without regard to case.
            inSection = line == "[" + std::string(section) + "]";
            continue;
        }
        const std::size_t eq = line.find('=');
        // Only the first "=" separates, so "Exec=env A=1 prog" gives "env A=1 prog". The first
        // matching key ends the search, and an empty value comes back as an empty text, not as
        // nullopt.
        if (inSection && eq != std::string::npos && SameText(Trim(line.substr(0, eq)), key))
            return Trim(line.substr(eq + 1));
    }
    return std::nullopt;
}

// The MIME type of "*.<extension>" from mime/globs2 ("weight:type:glob[:flags]"); the highest
// weight wins, the first one on a tie.
std::string MimeTypeOfExtension(const std::string& extension) {
    const std::string glob = "*." + extension;
    std::string best;
    // Starting below 0 lets an entry of weight 0 count.
    long bestWeight = -1;
    for (const std::string& folder : DataFolders()) {
        const auto lines = ReadLines(folder + "/mime/globs2");
        if (!lines) continue;
        for (const std::string& line : *lines) {
            if (line.empty() || line.front() == '#') continue;
            const TDynamicStringarray fields = SplitString(line, ':');
            // The whole glob must be "*." and the extension. For "pdf", the line
            // "50:application/pdf:*.pdf" splits into three fields and gives "application/pdf".
            // Shorter lines are skipped before the third field is read.
            if (fields.size() < 3 || !SameText(fields[2], glob)) continue;
            std::int32_t weight = 0;
            if (!TryStrToInt(fields[0], weight)) continue;
            // Only a greater weight replaces the earlier find, so on a tie the user's folder,
            // which is read first, wins over the system folders.
            if (weight > bestWeight) {
                bestWeight = weight;
                best = fields[1];
            }
        }
    }
    return best;
}

// The "Exec" line of the first installed desktop file of a ";"-separated list of ids.
std::optional<std::string> ExecOfFirstApplication(const std::string& desktopIds) {
    for (const std::string& rawId : SplitString(desktopIds, ';')) {
        const std::string id = Trim(rawId);
        // An id with a slash could lead out of the applications folder, so it is skipped.
        if (id.empty() || id.find('/') != std::string::npos) continue;
        // The order of the ids counts before the order of the folders: each id is looked for in
        // all folders before the next id is tried. A desktop file without an Exec value does not
        // end the search.
        for (const std::string& folder : DataFolders()) {
            const auto exec = KeyFileValue(folder + "/applications/" + id, "Desktop Entry", "Exec");
            if (exec && !exec->empty()) return exec;
        }
    }
    return std::nullopt;
}

// The open command of a MIME type: the default applications first, then any application that
// declares the type.
std::string OpenCommandOfMimeType(const std::string& mimeType) {
    struct Source {
        std::string file;
        const char* section;
    };
    // The order of this list is the order of preference: configuration folders, then the two kinds
    // of default lists in the data folders, and last the cache of applications that declare the
    // type.
    std::vector<Source> sources;
    for (const std::string& folder : ConfigFolders()) sources.push_back({folder + "/mimeapps.list", "Default Applications"});
    const std::vector<std::string> data = DataFolders();
    for (const std::string& folder : data) sources.push_back({folder + "/applications/mimeapps.list", "Default Applications"});
    for (const std::string& folder : data) sources.push_back({folder + "/applications/defaults.list", "Default Applications"});
    for (const std::string& folder : data) sources.push_back({folder + "/applications/mimeinfo.cache", "MIME Cache"});
    for (const Source& source : sources) {
        const auto ids = KeyFileValue(source.file, source.section, mimeType);
        if (!ids) continue;
        // A source whose applications are all missing does not settle the matter; the next source
        // is asked.
        if (auto exec = ExecOfFirstApplication(*ids)) return *exec;
    }
    return {};
}

// The program part of an open command: cut at the first "%", a leading and a trailing double
// quote removed, then trailing blanks and double quotes.
std::string ProgramOfCommand(std::string command) {
    // The "%" starts a placeholder for the file, such as %U. From "/opt/app/run" in double quotes
    // followed by %U, the cut leaves a final blank; the leading quote goes here, the blank and the
    // closing quote in the loop. Arguments before the "%" stay: "soffice --writer %U" gives
    // "soffice --writer".
    if (const std::size_t percent = command.find('%'); percent != std::string::npos) command.resize(percent);
    if (!command.empty() && command.front() == '"') command.erase(0, 1);
    if (!command.empty() && command.back() == '"') command.pop_back();
    while (!command.empty() && (command.back() == ' ' || command.back() == '"')) command.pop_back();
    return command;
}

// The errno value behind a Windows-style status code (the reverse of WindowsErrorFromErrno).
int ErrnoOfWindowsCode(std::int32_t code) {
    // Unlisted codes give -1, which cannot be mistaken for a result because errno values are
    // positive and 0 means success. Both 31 and 1117 lead to EIO, so the way back is not unique.
    switch (code) {
        case 0: return 0;
        case 2: return ENOENT;
        case 3: return ENOTDIR;
        case 4: return EMFILE;
        case 5: return EACCES;
        case 6: return EBADF;
        case 8: return ENOMEM;
        case 19: return EROFS;
        case 31: return EIO;
        case 32: return EBUSY;
        case 80: return EEXIST;
        case 87: return EINVAL;
        case 112: return ENOSPC;
        case 206: return ENAMETOOLONG;
        case 223: return EFBIG;
        case 1117: return EIO;
        case 1295: return EDQUOT;
        default: return -1;
    }
}

bool DeleteTestFile(int fd, const std::string& name) {
    // The file is closed first and then removed even if closing failed, so that no test file is
    // left over. A failed close still counts, since some file systems report a write error only
    // then.
    const bool closed = ::close(fd) == 0;
    return ::unlink(name.c_str()) == 0 && closed;
}

struct ActionMenuItem {
    const char* action;
    const char* menuItem;
};

// The names cannot be derived from each other by changing the prefix: actEditScanParameters
// belongs to mniSetMeasurementPar. That is why the pairs are listed.
constexpr ActionMenuItem kActionMenuItems[] = {
    {"actSmoothing", "mniSmoothing"},
    {"actCorrectBackground", "mniCorrectBackground"},
    {"actSearchPeaks", "mniSearchPeaks"},
    {"actStripKAlpha2", "mniStripKAlpha2"},
    {"actCorrectOutliers", "mniCorrectOutliers"},
    {"actCorrectSystematicErrors", "mniCorrectSystematicErrors"},
    {"actLabelPeaks", "mniLabelPeaks"},
    {"actEditScanParameters", "mniSetMeasurementPar"},
    {"actRestrictions", "mniEditRestrictions"},
    {"actLoadRefPatByNumber", "mniLoadRefPatByNumber"},
    {"actLoadRefPatByString", "mniLoadRefPatByString"},
    {"actConvertDivergenceSlit", "mniConvertDivSlit"},
    {"actInterpolatePSDStepSize", "mniInterpolatePSDStepSize"},
    {"actCorrectDisplacement", "mniCorrectDisplacement"},
    {"actCorrectTempPress", "mniCorrectTempPress"},
    {"actCorrectBeamOverflow", "mniCorrectBeamOverflow"},
    {"actCombineWithAnchor", "mniCombineWithAnchor"},
    {"actAdjustToAnchor", "mniAdjustToAnchor"},
    {"actSearchMatch", "mniSearchMatch"},
};

}  // namespace

// --- Folders and files ----------------------------------------------------------------------

std::string GetSystemFolder() { return "/usr/lib/"; }

std::string GetTempFolder() { return TempFolder(); }

std::string GetSpecialFolderPath(std::int32_t csidl) {
    struct UserFolder {
        std::int32_t csidl;
        const char* variable;
        const char* homeFolder;
    };
    static constexpr UserFolder kUserFolders[] = {{CSIDL_DESKTOPDIRECTORY, "XDG_DESKTOP_DIR", "Desktop"},
                                                  {CSIDL_PERSONAL, "XDG_DOCUMENTS_DIR", "Documents"},
                                                  {CSIDL_TEMPLATES, "XDG_TEMPLATES_DIR", "Templates"}};
    // Stays null for a folder kind outside the table, and the result is then empty.
    const UserFolder* kind = nullptr;
    for (const UserFolder& f : kUserFolders)
        if (f.csidl == csidl) kind = &f;
    if (!kind) return {};
    const char* variable = kind->variable;
    const char* homeFolder = kind->homeFolder;
    const std::string home = Home();
    std::string path;
    // user-dirs.dirs lines read XDG_TEMPLATES_DIR="$HOME/Templates" (or an absolute path).
    if (const auto lines = ReadLines(XdgHome("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs")) {
        for (const std::string& raw : *lines) {
            const std::string line = Trim(raw);
            const std::string lead = std::string(variable) + "=";
            // rfind with start 0 tests for a prefix only. Comment lines fail it, as they start
            // with "#".
            if (line.rfind(lead, 0) != 0) continue;
            std::string value = line.substr(lead.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            // The 5 is the length of "$HOME": with the home folder /home/u, "$HOME/Templates"
            // becomes "/home/u/Templates".
            if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
            // No break follows, so the last line for the variable wins.
            path = value;
        }
    }
    // The English default name applies only when the file gave no path.
    if (path.empty() && !home.empty()) path = home + "/" + homeFolder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // A folder set to the home folder itself is switched off.
    std::error_code ec;
    // The loop above has removed trailing slashes, so a setting of "$HOME/" also equals the home
    // folder here. A path that is no existing folder gives an empty result as well.
    if (path.empty() || path == home || !fs::is_directory(path, ec)) return {};
    return path;
}

std::string GetTemplatesFolder() { return GetSpecialFolderPath(CSIDL_TEMPLATES); }

std::string GetDefaultTemplateFolder() {
    // An empty result covers both an unknown and a missing templates folder, and the user's
    // configuration folder then takes its place.
    const std::string templates = GetTemplatesFolder();
    return templates.empty() ? UserConfigFolder() : WithTrailingSeparator(templates);
}

// Tries to create a file instead of reading the permission bits, because those do not show a
// read-only mount or access control lists.
bool IsFolderWritable(const std::string& Folder) {
    if (Folder.empty()) return false;
    const std::string folder = WithTrailingSeparator(Folder);
    std::string name = folder + "test.$$$";
    // With O_EXCL the call fails if the name exists, even as a symbolic link, so no existing file
    // is opened or changed.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Someone's own file of that name: test with a fresh name instead of overwriting it.
        name = folder + "test.$$$XXXXXX";
        // mkstemp writes the chosen name over the six X characters in place, so name then holds
        // the file that DeleteTestFile must remove.
        fd = ::mkstemp(name.data());
    }
    if (fd < 0) return false;
    return DeleteTestFile(fd, name);
}

std::int32_t GetFileSizeByName(const std::string& FileName) {
    // Non-blocking, so that a FIFO given as a file name cannot hang the call.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // fstat asks about the file already open, so the answer belongs to that file even if the name
    // is given to another one meanwhile. Folders, FIFOs and devices give -1.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!ok) return -1;
    // A size above the 32-bit range is reported as 2147483647, so a large file never looks
    // negative, which would read as a failure.
    return st.st_size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(st.st_size);
}

bool IsFileReadOnly(const std::string& FileName) {
    struct stat st {};
    // Looks at the owner's write bit alone, not at whether this process may write. A missing file
    // counts as not read-only.
    return ::stat(FileName.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

void ClearReadOnlyFlag(const std::string& FileName) {
    struct stat st {};
    // The mask 07777 drops the file type and keeps the permission and special bits, so only the
    // owner's write bit is added: 0444 becomes 0644.
    if (::stat(FileName.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0)
        ::chmod(FileName.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

std::string IOErrorMessage(std::int32_t Code) {
    // Code 5 turns into EACCES and gives the system's text for it. A code without a counterpart is
    // shown as a number after the general text.
    const int err = ErrnoOfWindowsCode(Code);
    if (err < 0) return ResText(Res::IOErrorUnknown) + " " + IntToStr(Code);
    return std::strerror(err);
}

std::string FileErrorMessage(std::int32_t Code, const std::string& FileName) {
    return IOErrorMessage(Code) + ": " + FileName;
}

bool IniValueExists(const std::string& IniFile, std::string_view Section, std::string_view Ident) {
    std::error_code ec;
    if (!fs::is_regular_file(IniFile, ec)) return false;
    const SettingsStore store(IniFile);
    return store.KeyExists(Section, Ident);  // a damaged file still holds the lines it could read
}

// --- Registry and environment ---------------------------------------------------------------

std::string ReadRegistryString(const SettingsStore& Store, RegistryRoot Root, std::string_view Key, std::string_view Name,
                               std::string_view Default) {
    // Only the current user's branch is mapped to the settings; any other root gives the default.
    if (Root != RegistryRoot::CurrentUser) return std::string(Default);
    std::string key(Key);
    while (!key.empty() && key.front() == '\\') key.erase(0, 1);
    while (!key.empty() && key.back() == '\\') key.pop_back();
    const std::string product = std::string("Software\\") + kCompanyFolder + "\\" + kProductFolder;
    if (key.size() < product.size() || !SameText(std::string_view(key).substr(0, product.size()), product))
        return std::string(Default);
    std::string section;
    // The product key itself maps to the section named kProductFolder, and a key below it to the
    // rest after the backslash, so "\Scan" behind the product key gives the section "Scan". A
    // longer name such as the product key followed by "2" only shares the beginning and gives the
    // default.
    if (key.size() == product.size()) section = kProductFolder;
    else if (key[product.size()] == '\\') section = key.substr(product.size() + 1);
    else return std::string(Default);
    return Store.ReadString(section, Name, Default);
}

std::string WindowsCurrentVersionKey() { return "Software\\Microsoft\\Windows NT\\CurrentVersion"; }

// Constant answers that describe a system of the NT line, 2000 or later.
bool IsWindowsNT() { return true; }
bool IsWindows95() { return false; }
bool IsWindows2000OrLater() { return true; }

// The key lies outside the product key, so it reads as missing: no value "0".
bool IsMinAnimateOn() { return true; }

bool ParameterSetsNotInRegistry(const SettingsStore& Store) { return !Store.SectionExists("TColPSPeakSearch"); }

void ClearDockLayout(SettingsStore& store) {
    if (store.SectionExists("Dockable windows")) store.EraseSection("Dockable windows");
}

std::string GetAssociatedOpenCommand(std::string_view Extension) {
    std::string extension(Extension);
    // The extension may come with or without its dot: ".doc" and "doc" give the same result.
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    if (extension.empty()) return {};
    const std::string mimeType = MimeTypeOfExtension(extension);
    if (mimeType.empty()) return {};
    return ProgramOfCommand(OpenCommandOfMimeType(mimeType));
}

// The Windows versions also asked for the word processor's own registry key; the open command
// is all there is to ask on Linux.
bool IsWordAvailable() { return !GetAssociatedOpenCommand("doc").empty(); }

std::string ResolveShortcut(const std::string& LinkFile) {
    const std::string withoutExt = RemoveFileExt(LinkFile);
    // What follows the name without its extension is the extension with its dot. A Windows shell
    // link cannot be followed here, so the user gets an error and the caller an empty name.
    if (SameText(std::string_view(LinkFile).substr(withoutExt.size()), ".LNK")) {
        ShowError(ResText(Res::ShellLinkNotSupported) + "\n" + LinkFile);
        return {};
    }
    std::error_code ec;
    // Ordinary files and missing names come back unchanged.
    if (!fs::is_symlink(LinkFile, ec)) return LinkFile;
    // canonical follows a chain of links to its end and gives an absolute path. It fails for a
    // link whose target is missing, and the link's own name is returned then.
    const fs::path target = fs::canonical(LinkFile, ec);
    return ec ? LinkFile : target.string();
}

// --- Opening animation of dialogs -----------------------------------------------------------

std::string ActionMenuItemName(std::string_view ActionName) {
    // The comparison is exact, case included; an action without an entry gives an empty name.
    for (const ActionMenuItem& item : kActionMenuItems)
        if (ActionName == item.action) return item.menuItem;
    return {};
}

}  // namespace qv

#include "core/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <vector>

#include "core/Notifier.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/RunLock.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

std::string EnvValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvValue("HOME");
    if (!home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/tmp";
}

}  // namespace

// ---- Components of a file name -------------------------------------------------------------

namespace {
std::size_t NameStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// The position of the extension's "."; the size of the path when the name has none.
std::size_t ExtensionStart(std::string_view path) {
    const std::size_t start = NameStart(path);
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot < start ? path.size() : dot;
}
}  // namespace

std::string FileNameOnly(std::string_view Path) { return std::string(Path.substr(NameStart(Path))); }

std::string FolderOf(std::string_view Path) { return std::string(Path.substr(0, NameStart(Path))); }

std::string ExtensionOf(std::string_view Path) { return std::string(Path.substr(ExtensionStart(Path))); }

std::string UpperExtensionOf(std::string_view Path) { return UpperCase(Path.substr(ExtensionStart(Path))); }

std::string WithoutExtension(std::string_view Path) { return std::string(Path.substr(0, ExtensionStart(Path))); }

std::string RemoveFileExt(std::string_view fileName) { return WithoutExtension(fileName); }

std::string BareFileName(std::string_view Path) {
    const std::size_t start = NameStart(Path);
    return std::string(Path.substr(start, ExtensionStart(Path) - start));
}

std::string ChangeExtension(std::string_view Path, std::string_view Extension) {
    return WithoutExtension(Path) + std::string(Extension);
}

bool FileExists(const std::string& Path) {
    std::error_code ec;
    return !Path.empty() && std::filesystem::exists(Path, ec);
}

// ---- Folders -------------------------------------------------------------------------------

std::string WithoutTrailingSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string WithTrailingSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string ProgramFileName() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        exe = std::filesystem::current_path(ec) / "quorvanta";
        if (ec) return "quorvanta";
    }
    return exe.string();
}

std::string ProgramFolder() {
    const std::filesystem::path exe = ProgramFileName();
    if (!exe.has_parent_path()) return "./";
    return WithTrailingSeparator(exe.parent_path().string());
}

std::string ExampleDatabaseFolder() { return ProgramFolder() + "ExampleDb/"; }

std::string SystemTempFolder() {
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec || temp.empty()) temp = "/tmp";
    return WithTrailingSeparator(temp.string());
}

// ---- The private temporary folder ----------------------------------------------------------

namespace {

std::string OwnFolderPrefix(const std::string& base) { return base + "quorvanta-" + std::to_string(::geteuid()); }

enum class FolderState { Private, Refused, NotMade };

// Makes the folder (mode 0700) unless it is there, then checks what is there.
FolderState EnsurePrivateFolder(const std::string& folder, int& error) {
    const std::string path = WithoutTrailingSeparator(folder);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return FolderState::NotMade;
    }
    return IsPrivateFolder(path) ? FolderState::Private : FolderState::Refused;
}

// A name in base that nobody can foresee: where no folder can be made, the files of the run fail
// to be written there instead of landing in a folder that someone else prepared.
std::string UnforeseeableFolder(const std::string& prefix) {
    static const char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string name = prefix + "-";
    for (int k = 0; k < 4; ++k)
        for (unsigned bits = random(), n = 0; n < 8; ++n, bits >>= 4) name += kHex[bits & 0xF];
    return name + "/";
}

struct TempFolderState {
    std::string fresh;  // the folder made for the run in place of a refused one
    bool warned = false;
    // The same for the folders of the program's copies, by the usual name of each.
    std::map<std::string, std::string> freshInstance;
    std::set<std::string> warnedInstance;
};

std::mutex& TempFolderMutex() {
    static std::mutex mutex;
    return mutex;
}

// Per base folder (TMPDIR may change while tests run).
std::map<std::string, TempFolderState>& TempFolderStates() {
    static std::map<std::string, TempFolderState> states;
    return states;
}

}  // namespace

bool IsPrivateFolder(const std::string& Folder) {
    if (Folder.empty()) return false;
    struct stat info{};
    if (::lstat(WithoutTrailingSeparator(Folder).c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

namespace {

// The private folder Prefix + "/", made when missing. Where that name is taken by anything else, a
// fresh folder Prefix + "-XXXXXX" (Refused); where nothing can be made, a name nobody can foresee.
PrivateTempFolder PrivateFolderAt(const std::string& Prefix) {
    PrivateTempFolder result;
    result.Folder = Prefix + "/";
    int error = 0;
    switch (EnsurePrivateFolder(result.Folder, error)) {
        case FolderState::Private: return result;
        case FolderState::NotMade:
            // Nothing is there, and nothing can be made: the run's files fail to be written.
            result.OsError = error;
            result.Folder = UnforeseeableFolder(Prefix);
            return result;
        case FolderState::Refused: break;
    }
    result.Refused = true;
    std::string pattern = Prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data())) {
        result.Folder = pattern + "/";
    } else {
        result.OsError = errno;
        result.Folder = UnforeseeableFolder(Prefix);
    }
    return result;
}

}  // namespace

PrivateTempFolder PrivateTempFolderIn(const std::string& Base) {
    return PrivateFolderAt(OwnFolderPrefix(WithTrailingSeparator(Base)));
}

std::string ToolkitRuntimeFallbackFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') return {};
    // The toolkit names it after the user, or after the user's number where the name is unknown.
    const passwd* user = ::getpwuid(::geteuid());
    const std::string name =
        user != nullptr && user->pw_name != nullptr && *user->pw_name != '\0' ? user->pw_name : std::to_string(::geteuid());
    return SystemTempFolder() + "runtime-" + name;
}

std::string TempFolder() {
    const std::string base = SystemTempFolder();
    std::string warning;
    std::string folder;
    {
        const std::lock_guard<std::mutex> lock(TempFolderMutex());
        TempFolderState& state = TempFolderStates()[base];
        int error = 0;
        // The run keeps the folder it was given instead of a refused one.
        if (!state.fresh.empty() && EnsurePrivateFolder(state.fresh, error) == FolderState::Private) return state.fresh;
        const PrivateTempFolder found = PrivateTempFolderIn(base);
        state.fresh = found.Refused && found.OsError == 0 ? found.Folder : std::string();
        if ((found.Refused || found.OsError != 0) && !state.warned) {
            state.warned = true;
            if (found.OsError != 0)
                warning = ResText(Res::TempFolderNotMade) + "\n" + base + ": " + std::strerror(found.OsError);
            else
                warning = ResText(Res::TempFolderNotPrivate) + "\n" + OwnFolderPrefix(base) + "/\n" +
                          ResText(Res::TempFolderUsedInstead) + "\n" + found.Folder;
        }
        folder = found.Folder;
    }
    // Every process that puts files into the folder holds a run lock there from its first use
    // (the program takes it first thing at its start), so that a start cleaning up after ended
    // runs never takes the files of a live one, whatever process made them.
    static std::once_flag runLock;
    std::call_once(runLock, [&folder] {
        if (HoldRunLock(folder)) std::atexit(ReleaseRunLock);
    });
    // Outside the lock: the message may wait for the user, and other threads go on meanwhile.
    if (!warning.empty()) ShowWarning(warning);
    return folder;
}

std::string InstanceIdentity(const std::string& Product, const std::string& User, const std::string& ExecutablePath,
                             const std::string& SettingsFolder) {
    // FNV-1a over the four parts, each closed by a zero byte so that no two splits collide.
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::string* part : {&Product, &User, &ExecutablePath, &SettingsFolder}) {
        for (unsigned char c : *part + '\0') {
            hash ^= c;
            hash *= 1099511628211ull;
        }
    }
    static const char kHex[] = "0123456789abcdef";
    std::string identity;
    for (int shift = 60; shift >= 0; shift -= 4) identity += kHex[(hash >> shift) & 0xF];
    return identity;
}

std::string InstanceTempFolder(const std::string& Identity) {
    const std::string base = SystemTempFolder();
    const std::string parent = TempFolder();  // takes the lock itself
    const std::string usual = parent + Identity + "/";
    std::string warning;
    std::string folder;
    {
        const std::lock_guard<std::mutex> lock(TempFolderMutex());
        TempFolderState& state = TempFolderStates()[base];
        std::string& fresh = state.freshInstance[usual];
        int error = 0;
        if (!fresh.empty() && EnsurePrivateFolder(fresh, error) == FolderState::Private) return fresh;
        // A folder that cannot be made (the parent could not be either) makes the files fail
        // to be written, each with its message; only a name taken by something else is told.
        const PrivateTempFolder found = PrivateFolderAt(parent + Identity);
        fresh = found.Refused && found.OsError == 0 ? found.Folder : std::string();
        if (found.Refused && state.warnedInstance.insert(usual).second)
            warning = found.OsError != 0 ? ResText(Res::TempFolderNotMade) + "\n" + parent + ": " + std::strerror(found.OsError)
                                         : ResText(Res::TempFolderNotPrivate) + "\n" + usual + "\n" +
                                               ResText(Res::TempFolderUsedInstead) + "\n" + found.Folder;
        folder = found.Folder;
    }
    if (!warning.empty()) ShowWarning(warning);
    return folder;
}

std::string PrivateRuntimeFolder() {
    const std::string runtime = EnvValue("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime.front() == '/') {
        struct stat info{};
        if (::lstat(WithoutTrailingSeparator(runtime).c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700)
            return WithTrailingSeparator(runtime);
    }
    return std::string();
}

std::string InstanceServerScope() {
    const std::string runtime = PrivateRuntimeFolder();
    return runtime.empty() ? SystemTempFolder() : runtime;
}

namespace {

// Deeper than this, what the run left is left in place (and with it the folder).
constexpr int kMaxRemovalDepth = 32;

// Removes what the folder open as Folder (an owned descriptor) holds: files and links by their
// names, never following a link, folders with what they hold. Entries for which Keep holds stay,
// at any depth.
// True when nothing is left.
bool RemoveContents(int Folder, const std::function<bool(const std::string&)>& Keep, int Depth) {
    DIR* dir = ::fdopendir(Folder);
    if (!dir) {
        ::close(Folder);
        return false;
    }
    // The names first: what readdir gives for entries removed while it reads is unspecified.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    const int at = ::dirfd(dir);
    bool empty = true;
    for (const std::string& name : names) {
        if (Keep && Keep(name)) {
            empty = false;
            continue;
        }
        if (::unlinkat(at, name.c_str(), 0) == 0 || errno == ENOENT) continue;
        if ((errno == EISDIR || errno == EPERM) && Depth < kMaxRemovalDepth) {
            const int sub = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0 && RemoveContents(sub, Keep, Depth + 1) && ::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0)
                continue;
        }
        empty = false;
    }
    ::closedir(dir);
    return empty;
}

}  // namespace

void RemoveFreshTempFolder(const std::function<bool(const std::string& Name)>& Keep) {
    std::vector<std::string> folders;
    {
        const std::lock_guard<std::mutex> lock(TempFolderMutex());
        for (auto& [base, state] : TempFolderStates()) {
            // A copy's fresh folder may lie in the run's fresh folder: it goes first.
            for (auto& [usual, fresh] : state.freshInstance)
                if (!fresh.empty()) folders.push_back(fresh);
            state.freshInstance.clear();
            if (!state.fresh.empty()) folders.push_back(state.fresh);
            state.fresh.clear();
        }
    }
    for (const std::string& folder : folders) {
        const std::string path = WithoutTrailingSeparator(folder);
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Only the user's private folder: what stands there otherwise is not the run's.
        struct stat info{};
        if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
            ::close(fd);
            continue;
        }
        if (RemoveContents(fd, Keep, 0)) ::rmdir(path.c_str());
    }
}

bool IsFreshTempFolderName(const std::string& Base, const std::string& Folder) {
    const std::string prefix = OwnFolderPrefix(WithTrailingSeparator(Base)) + "-";
    const std::string name = WithoutTrailingSeparator(Folder);
    constexpr std::size_t kUniqueLength = 6;  // the XXXXXX of mkdtemp
    return name.size() == prefix.size() + kUniqueLength && name.starts_with(prefix) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::string UserConfigFolder() {
    const std::string own = EnvValue("QUORVANTA_CONFIG_DIR");
    if (!own.empty()) return WithTrailingSeparator(own);
    // The XDG base-directory rules ignore a relative XDG_CONFIG_HOME.
    std::string base = EnvValue("XDG_CONFIG_HOME");
    if (base.empty() || base.front() != '/') base = WithTrailingSeparator(HomeFolder()) + ".config";
    return WithTrailingSeparator(base) + kCompanyFolder + "/" + kProductFolder + "/";
}

}  // namespace qv

#include "core/RunFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <regex>
#include <set>
#include <vector>

#include "core/Paths.h"
#include "core/RunLock.h"

namespace qv {
namespace {


// The process number of a name Prefix + digits + Suffix (Suffix matched at the first character
// after the digits); -1 when the name is not of that form.
long NumberIn(const std::string& name, std::string_view prefix, std::string_view suffix, bool suffixIsStart = false) {
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    long value = -1;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end == first || value <= 0) return -1;
    const std::string_view rest(end, static_cast<std::size_t>(last - end));
    if (suffixIsStart ? !rest.starts_with(suffix) : rest != suffix) return -1;
    return value;
}

std::vector<std::string> NamesIn(int folder) {
    std::vector<std::string> names;
    const int copy = ::dup(folder);
    if (copy < 0) return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool IsOwnRegularFile(int folder, const std::string& name) {
    struct stat info{};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid();
}

bool IsHex(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The folder of a copy of the program: 16 hex digits, for a run beside a running copy followed by
// "-" and its process number (Beside).
bool IsCopyFolderName(const std::string& name, long& Beside) {
    Beside = 0;
    if (name.size() < 16 || !IsHex(std::string_view(name).substr(0, 16))) return false;
    if (name.size() == 16) return true;
    Beside = NumberIn(name.substr(16), "-", "");
    return false;
}

// Removes what a run that ended left in a folder of a copy (see RemoveFilesOfEndedRuns).
void CleanCopyFolder(const std::string& path, bool beside, bool own, int autoSaveCount) {
    static const std::regex snapshot(R"(C-?[0-9]+CL(Undo|Redo)[0-9]+\.TMP)");
    static const std::regex recovered(R"(CLTempFile#[0-9]+Recovered\.CAF)");
    static const std::regex autoSaved(R"(CLTempFile#([0-9]+)\.CAF)");
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    for (const std::string& name : NamesIn(folder)) {
        if (IsDefectFileName(name) || !IsOwnRegularFile(folder, name)) continue;
        bool remove = name.front() == '.' || std::regex_match(name, snapshot) || std::regex_match(name, recovered);
        std::smatch number;
        if (!remove && std::regex_match(name, number, autoSaved)) {
            long n = 0;
            const std::string digits = number[1].str();
            std::from_chars(digits.data(), digits.data() + digits.size(), n);
            remove = beside || (own && n > autoSaveCount);
        }
        if (remove) ::unlinkat(folder, name.c_str(), 0);
    }
    ::close(folder);
}

}  // namespace

void RemoveFilesOfEndedRuns(const std::string& SharedFolder, const std::string& OwnFolder, int AutoSaveCount) {
    const std::string shared = WithTrailingSeparator(SharedFolder);
    if (!IsPrivateFolder(shared)) return;
    const int folder = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    const long self = static_cast<long>(::getpid());
    const std::vector<std::string> names = NamesIn(folder);

    // The runs alive and the folders they use; the locks of runs that ended go.
    std::set<std::string> usedFolders;
    bool folderUnknown = false;  // a run alive that has not named its folder yet
    for (const std::string& name : names) {
        const long pid = NumberIn(name, ".run-", ".lock");
        if (pid <= 0 || pid == self) continue;
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(folder, name.c_str(), 0);
        } else {
            char text[4096];
            const ssize_t n = ::pread(fd, text, sizeof text, 0);
            if (n > 0) usedFolders.insert(std::string(text, static_cast<std::size_t>(n)));
            else folderUnknown = true;
        }
        ::close(fd);
    }

    const std::string own = WithoutTrailingSeparator(WithTrailingSeparator(OwnFolder));
    for (const std::string& name : names) {
        // A trace log of a run that ended.
        if (const long pid = NumberIn(name, "LOG", "-", true); pid > 0) {
            if (pid != self && name.ends_with(".TMP") && IsOwnRegularFile(folder, name) && !RunIsAlive(shared, pid))
                ::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        long beside = 0;
        const bool copyFolder = IsCopyFolderName(name, beside);
        if (!copyFolder && beside <= 0) continue;
        const std::string path = shared + name;
        if (!IsPrivateFolder(path) || usedFolders.count(path) != 0) continue;
        if (beside > 0) {
            if (beside == self || RunIsAlive(shared, beside)) continue;
        } else if (folderUnknown) {
            continue;
        }
        CleanCopyFolder(path, beside > 0, path == own, AutoSaveCount);
        if (beside > 0) ::rmdir(path.c_str());  // emptied: it goes; a defect copy keeps it
    }
    ::close(folder);
}

}  // namespace qv

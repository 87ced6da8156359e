#include "core/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace qv {
namespace {

struct RunLockState {
    int fd = -1;
    std::string name;
    std::string folder;  // the user's temporary folder, without its trailing separator
};

RunLockState& State() {
    static RunLockState state;
    return state;
}

// The folder's name without the separators at its end ("/" stays "/").
std::string WithoutSeparatorAtEnd(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

std::string LockName(long ProcessNumber) { return ".run-" + std::to_string(ProcessNumber) + ".lock"; }

bool HoldRunLock(const std::string& Folder) {
    RunLockState& state = State();
    if (state.fd >= 0) return true;
    const std::string folder = WithoutSeparatorAtEnd(Folder);
    const std::string name = folder + "/" + LockName(static_cast<long>(::getpid()));
    // A run that ends at this moment may take the folder away once it is empty, or a start
    // that cleans may take a lock file it found unlocked: the lock is taken again on the name.
    for (int attempt = 0; attempt < 8; ++attempt) {
        ::mkdir(folder.c_str(), 0700);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            return false;
        }
        struct stat held{}, named{};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &held) != 0) {
            ::close(fd);
            return false;
        }
        if (::stat(name.c_str(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) {
            ::close(fd);
            continue;
        }
        if (::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return false;
        }
        state = {fd, name, folder};
        return true;
    }
    return false;
}

void NameRunFolder(const std::string& Folder) {
    const RunLockState& state = State();
    if (state.fd < 0) return;
    const std::string text = WithoutSeparatorAtEnd(Folder);
    if (::ftruncate(state.fd, 0) == 0) {
        const ssize_t written = ::pwrite(state.fd, text.data(), text.size(), 0);
        static_cast<void>(written);  // a name not written makes the run's folder one nobody cleans
    }
}

const std::string& RunLockFileName() { return State().name; }

void ReleaseRunLock() {
    RunLockState& state = State();
    if (state.fd < 0) return;
    // A child forked without a new program (it shares the lock) leaves its parent's lock alone.
    if (state.name != state.folder + "/" + LockName(static_cast<long>(::getpid()))) return;
    // The name goes while the lock is held: nobody finds the file unlocked.
    ::unlink(state.name.c_str());
    ::close(state.fd);
    ::rmdir(state.folder.c_str());  // only an empty folder goes
    state = {};
}

bool RunIsAlive(const std::string& SharedFolder, long ProcessNumber) {
    const std::string name = WithoutSeparatorAtEnd(SharedFolder) + "/" + LockName(ProcessNumber);
    const int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT;
    const bool alive = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return alive;
}

}  // namespace qv

#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>
#include <utility>

namespace qv {
namespace {

namespace fs = std::filesystem;

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A fresh hidden file in Folder named after Name, for writing before it is renamed into place;
// its descriptor, or -1 with errno set. The name must be one the folder can hold: beside a name
// near the longest allowed, only the start of that name goes into it.
int CreateTemporaryBeside(const fs::path& Folder, const fs::path& Name, std::string& Temp) {
    std::string base = Name.filename().string();
    long nameMax = ::pathconf(Folder.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = NAME_MAX;
    const std::size_t room = static_cast<std::size_t>(nameMax) - std::string_view("..XXXXXX").size();
    if (base.size() > room) base.resize(room);
    Temp = (Folder / ("." + base + ".XXXXXX")).string();
    return ::mkstemp(Temp.data());
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

int AtomicFileWriter::Open(const std::string& fileName, bool createFolders) {
    Abandon();
    error_ = 0;
    buffer_.clear();
    if (fileName.empty()) return error_ = ENOENT;
    fs::path target(fileName);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    if (createFolders) {
        fs::create_directories(folder, ec);
        if (ec) return error_ = ec.value();
    }
    std::string temp;
    fd_ = CreateTemporaryBeside(folder, target, temp);
    if (fd_ < 0) return error_ = errno;
    temp_ = std::move(temp);
    target_ = target.string();
    folder_ = folder.string();

    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
    return 0;
}

int AtomicFileWriter::Flush() {
    if (error_ == 0 && !buffer_.empty() && !WriteAll(fd_, buffer_)) error_ = errno != 0 ? errno : EIO;
    buffer_.clear();
    return error_;
}

int AtomicFileWriter::Write(std::string_view bytes) {
    if (error_ != 0) return error_;
    if (fd_ < 0) return error_ = EBADF;
    if (buffer_.size() + bytes.size() > kBufferBytes) {
        if (Flush() != 0) return error_;
        if (bytes.size() > kBufferBytes) {
            if (!WriteAll(fd_, bytes)) error_ = errno != 0 ? errno : EIO;
            return error_;
        }
    }
    buffer_ += bytes;
    return 0;
}

int AtomicFileWriter::Commit() {
    if (fd_ < 0 && error_ == 0) error_ = EBADF;
    if (Flush() == 0 && ::fsync(fd_) != 0) error_ = errno;
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && error_ == 0) error_ = errno;
    if (error_ == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) error_ = errno;
    if (error_ != 0) {
        Abandon();
        return error_;
    }
    temp_.clear();
    const int dirFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

int ReplaceFileContents(const std::string& fileName, std::string_view bytes, bool createFolders) {
    AtomicFileWriter file;
    if (const int err = file.Open(fileName, createFolders); err != 0) return err;
    if (const int err = file.Write(bytes); err != 0) return err;
    return file.Commit();
}

int KeepCopyOfFile(const std::string& fileName, const std::string& copyName) {
    if (fileName.empty() || copyName.empty()) return ENOENT;
    fs::path copy(copyName);
    fs::path folder = copy.parent_path();
    if (folder.empty()) folder = ".";

    // A second name under a fresh temporary name, then renamed over the older copy.
    std::string temp;
    const int fd = CreateTemporaryBeside(folder, copy, temp);
    if (fd < 0) return errno;
    ::close(fd);
    ::unlink(temp.c_str());
    if (::linkat(AT_FDCWD, fileName.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        const int err = ::rename(temp.c_str(), copyName.c_str()) == 0 ? 0 : errno;
        // A copy that is already a name of the same file is left as it is by the rename, and
        // so is the temporary name: it goes either way.
        ::unlink(temp.c_str());
        return err;
    }

    // No second name here (another kind of file system): the whole contents, read first.
    const int in = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    int err = 0;
    if (::fstat(in, &st) != 0) err = errno;
    else if (!S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    std::string bytes;
    if (err == 0) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(in, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = errno;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(in);
    if (err != 0) return err;
    return ReplaceFileContents(copyName, bytes);
}

}  // namespace qv

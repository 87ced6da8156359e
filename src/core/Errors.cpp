#include "core/Errors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qv {

AssertionFailure::AssertionFailure(const std::string& text, const char* file, int line)
    : message_(text + " (" + std::filesystem::path(file).filename().string() + ", line " +
               std::to_string(line) + ")"),
      text_(text), file_(file), line_(line) {}

void Fail(const std::string& message) { throw Exception(message); }

void FailFileIO(int err, const std::string& fileName) {
    throw IOError(WindowsErrorFromErrno(err), std::string(std::strerror(err)) + ": " + fileName);
}

int WindowsErrorFromErrno(int err) {
    switch (err) {
        case 0: return 0;
        case ENOENT: return 2;         // file not found
        case ENOTDIR: return 3;        // path not found
        case EMFILE:
        case ENFILE: return 4;         // too many open files
        case EACCES:
        case EPERM:
        case EISDIR: return 5;         // access denied
        case EROFS: return 19;         // the medium is write protected
        case EBADF: return 6;          // invalid handle
        case ENOMEM: return 8;         // not enough memory
        case EBUSY:
        case ETXTBSY: return 32;       // sharing violation
        case EEXIST: return 80;        // file exists
        case EINVAL: return 87;        // invalid parameter
        case ENOSPC: return 112;       // disk full
        case EFBIG: return 223;        // file too large
        case EDQUOT: return 1295;      // disk quota exceeded
        case ENAMETOOLONG: return 206; // file name too long
        case EIO: return 1117;         // I/O device error
        default: return 31;            // device not functioning (general failure)
    }
}

}  // namespace qv

#pragma once
// A full disk for one test: while a FullDisk lives, every write of this process past the given
// size of a file fails (EFBIG) the way writes fail when the disk is full, without a privileged
// mount. A second name for a file (a hard link) needs no room and still works, as it does there.
#include <sys/resource.h>

#include <csignal>

namespace qv::test {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_{};
    void (*handler_)(int) = SIG_DFL;
};

}  // namespace qv::test

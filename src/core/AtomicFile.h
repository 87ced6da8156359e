#pragma once
// Every file the program writes is first written to a temporary file in the same folder and then
// renamed over the old one, so a crash or a full disk never leaves half a file behind.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// Replaces the contents of `fileName` with `bytes`. A symbolic link is followed (the file it
// points to is replaced, the link kept); the new file keeps the old file's permissions, or the
// usual ones for a new file. With `createFolders` missing folders are made first. Returns 0 on
// success, else the errno value of the failure; the old file is then untouched and no
// temporary file is left behind.
int ReplaceFileContents(const std::string& fileName, std::string_view bytes, bool createFolders = false);

// The same for a file written piece by piece (an export of many rows): Open makes the temporary
// file beside the target, Write appends (buffered), Commit renames it into place. A writer
// destroyed or reopened without a successful Commit (a failure, a stop by the user) removes its
// temporary file and leaves the old file untouched. Each returns 0 or the errno value of the
// first failure.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    int Open(const std::string& fileName, bool createFolders = false);
    int Write(std::string_view bytes);
    int Commit();

private:
    static constexpr std::size_t kBufferBytes = 1 << 20;
    int Flush();
    void Abandon();

    int fd_ = -1;
    int error_ = 0;
    std::string temp_;
    std::string target_;
    std::string folder_;
    std::string buffer_;
};

// Makes `copyName` hold the present contents of `fileName` (a symbolic link is followed): a
// second name of the same file where the file system allows it (which needs no room on a full
// disk; the writers replace a file by renaming, so the copy keeps the old contents), else a full
// copy. An older `copyName` is replaced only once the new copy is complete, and a failure leaves
// no partial copy behind. Returns 0 on success, else the errno value of the failure.
int KeepCopyOfFile(const std::string& fileName, const std::string& copyName);

}  // namespace qv

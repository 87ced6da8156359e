#pragma once
// Every file the program writes is first written to a temporary file in the same folder and then
// renamed over the old one, so a crash or a full disk never leaves half a file behind.
#include <string>
#include <string_view>

namespace qv {

// Replaces the contents of `fileName` with `bytes`. A symbolic link is followed (the file it
// points to is replaced, the link kept); the new file keeps the old file's permissions, or the
// usual ones for a new file. With `createFolders` missing folders are made first. Returns 0 on
// success, else the errno value of the failure; the old file is then untouched and no
// temporary file is left behind.
int ReplaceFileContents(const std::string& fileName, std::string_view bytes, bool createFolders = false);

// Makes `copyName` hold the present contents of `fileName` (a symbolic link is followed): a
// second name of the same file where the file system allows it (which needs no room on a full
// disk; the writers replace a file by renaming, so the copy keeps the old contents), else a full
// copy. An older `copyName` is replaced only once the new copy is complete, and a failure leaves
// no partial copy behind. Returns 0 on success, else the errno value of the failure.
int KeepCopyOfFile(const std::string& fileName, const std::string& copyName);

}  // namespace qv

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

}  // namespace qv

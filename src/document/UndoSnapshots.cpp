/*
 * Keeps numbered snapshot files in step with the in-memory entries that describe them, for undo
 * and redo alike. The public push and pop routines differ only in the naming function they hand to
 * the shared Push and Pop. The stack is shifted over its whole length, the files only up to the
 * user's depth.
 */
#include "document/UndoSnapshots.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/Paths.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

// Window 2, step 3 of the undo history gives "C2CLUndo3.TMP" in the temporary folder; the window
// number keeps the files of several documents apart.
std::string SnapshotFileName(const TUserSettings& settings, const char* kind, std::int32_t windowNumber, int step) {
    return TempFolderOf(settings) + "C" + std::to_string(windowNumber) + kind +
           std::to_string(step) + ".TMP";
}

using FileNameOf = std::string (*)(const TUserSettings&, std::int32_t, int);

// File `from` takes the name of file `to`; an old file `to` goes first. Missing files are passed
// over.
void MoveSnapshot(const std::string& from, const std::string& to) {
    std::error_code ec;
    // The target goes even when `from` is missing, so a gap moves along with the entries instead
    // of leaving an old snapshot under a number that now means another step.
    std::filesystem::remove(to, ec);
    std::filesystem::rename(from, to, ec);
}

void Push(const TUserSettings& settings, std::span<TBackRedoSet> stack, std::int32_t windowNumber, FileNameOf fileName) {
    if (stack.size() > 1) std::copy_backward(stack.begin(), stack.end() - 1, stack.end());
    // Highest number first: with depth 3, file 2 becomes 3 and then 1 becomes 2. The other order
    // would carry file 1 through to the end and delete the rest.
    for (int n = BackRedoDepth(settings) - 1; n >= 1; --n)
        MoveSnapshot(fileName(settings, windowNumber, n), fileName(settings, windowNumber, n + 1));
}

void Pop(const TUserSettings& settings, std::span<TBackRedoSet> stack, std::int32_t windowNumber, FileNameOf fileName) {
    const int depth = BackRedoDepth(settings);
    // With depth 5, entry 5 would move to index 4, whose file 5 is renamed to 4 below. Clearing it
    // first keeps the list from offering a step that has no snapshot.
    for (std::size_t i = static_cast<std::size_t>(depth); i < stack.size(); ++i) stack[i] = TBackRedoSet{};
    if (!stack.empty()) {
        std::move(stack.begin() + 1, stack.end(), stack.begin());
        // The last entry moved up as well; leaving its copy behind would offer a step without a file.
        stack.back() = TBackRedoSet{};
    }
    // Lowest number first, the reverse of Push: file 2 replaces the used file 1, then 3 becomes 2.
    for (int n = 1; n <= depth - 1; ++n)
        MoveSnapshot(fileName(settings, windowNumber, n + 1), fileName(settings, windowNumber, n));
}

}  // namespace

int BackRedoDepth(const TUserSettings& Settings) {
    return std::clamp<int>(Settings.NumberOfBackRedoSteps, 1, kBackRedoStackSize);
}

std::string UndoFileName(const TUserSettings& Settings, std::int32_t windowNumber, int step) {
    return SnapshotFileName(Settings, "CLUndo", windowNumber, step);
}
std::string RedoFileName(const TUserSettings& Settings, std::int32_t windowNumber, int step) {
    return SnapshotFileName(Settings, "CLRedo", windowNumber, step);
}

void PushUndoStack(const TUserSettings& Settings, std::span<TBackRedoSet> stack, std::int32_t windowNumber) {
    Push(Settings, stack, windowNumber, UndoFileName);
}
void PushRedoStack(const TUserSettings& Settings, std::span<TBackRedoSet> stack, std::int32_t windowNumber) {
    Push(Settings, stack, windowNumber, RedoFileName);
}
void PopUndoStack(const TUserSettings& Settings, std::span<TBackRedoSet> stack, std::int32_t windowNumber) {
    Pop(Settings, stack, windowNumber, UndoFileName);
}
void PopRedoStack(const TUserSettings& Settings, std::span<TBackRedoSet> stack, std::int32_t windowNumber) {
    Pop(Settings, stack, windowNumber, RedoFileName);
}

}  // namespace qv

#include "document/UndoSnapshots.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/Paths.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

std::string SnapshotFileName(const char* kind, std::int32_t windowNumber, int step) {
    const std::string& folder = GetUserSettings().TempFolder;
    return (folder.empty() ? TempFolder() : folder) + "C" + std::to_string(windowNumber) + kind +
           std::to_string(step) + ".TMP";
}

using FileNameOf = std::string (*)(std::int32_t, int);

// File `from` takes the name of file `to`; an old file `to` goes first. Missing files are passed
// over.
void MoveSnapshot(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::remove(to, ec);
    std::filesystem::rename(from, to, ec);
}

void Push(std::span<TBackRedoSet> stack, std::int32_t windowNumber, FileNameOf fileName) {
    if (stack.size() > 1) std::copy_backward(stack.begin(), stack.end() - 1, stack.end());
    for (int n = BackRedoDepth() - 1; n >= 1; --n) MoveSnapshot(fileName(windowNumber, n), fileName(windowNumber, n + 1));
}

void Pop(std::span<TBackRedoSet> stack, std::int32_t windowNumber, FileNameOf fileName) {
    const int depth = BackRedoDepth();
    for (std::size_t i = static_cast<std::size_t>(depth); i < stack.size(); ++i) stack[i] = TBackRedoSet{};
    if (!stack.empty()) {
        std::move(stack.begin() + 1, stack.end(), stack.begin());
        // The last entry moved up as well; leaving its copy behind would offer a step without a file.
        stack.back() = TBackRedoSet{};
    }
    for (int n = 1; n <= depth - 1; ++n) MoveSnapshot(fileName(windowNumber, n + 1), fileName(windowNumber, n));
}

}  // namespace

int BackRedoDepth() { return std::clamp<int>(GetUserSettings().NumberOfBackRedoSteps, 1, kBackRedoStackSize); }

std::string UndoFileName(std::int32_t windowNumber, int step) { return SnapshotFileName("CLUndo", windowNumber, step); }
std::string RedoFileName(std::int32_t windowNumber, int step) { return SnapshotFileName("CLRedo", windowNumber, step); }

void PushUndoStack(std::span<TBackRedoSet> stack, std::int32_t windowNumber) { Push(stack, windowNumber, UndoFileName); }
void PushRedoStack(std::span<TBackRedoSet> stack, std::int32_t windowNumber) { Push(stack, windowNumber, RedoFileName); }
void PopUndoStack(std::span<TBackRedoSet> stack, std::int32_t windowNumber) { Pop(stack, windowNumber, UndoFileName); }
void PopRedoStack(std::span<TBackRedoSet> stack, std::int32_t windowNumber) { Pop(stack, windowNumber, RedoFileName); }

}  // namespace qv

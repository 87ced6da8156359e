#pragma once
// Undo and redo history of a document window: whole-document snapshots in temporary files, one
// file per step, described by two stacks of kBackRedoStackSize TBackRedoSet entries. Entry 0 and
// file number 1 always hold the newest step.
//
// The files lie in the temporary folder of the user settings (the system's temporary folder while
// the settings hold none) and are named "C" <window> "CLUndo" <n> ".TMP" (or "CLRedo"). The number
// of steps kept, the depth, is the user setting "Number of Back/Redo steps", taken as 1 when it is
// below 1 and as kBackRedoStackSize when it is above.
//
// Undo in a document window: PushRedoStack; write the document as redo file 1; redo entry 0 gets
// the caption of undo entry 0 and the current scan name; read undo file 1; restore the working
// scan's name from undo entry 0; PopUndoStack. Redo is the mirror image.
//
// None of these routines raises: a file that is missing when it should be deleted or renamed is
// passed over.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/DocumentRecords.h"
#include "core/UserSettings.h"

namespace qv {

inline constexpr int kBackRedoStackSize = 40;
using BackRedoStack = std::array<TBackRedoSet, kBackRedoStackSize>;

// The depth: "Number of Back/Redo steps" of Settings, limited to 1..kBackRedoStackSize.
int BackRedoDepth(const TUserSettings& Settings);

// Name of undo or redo snapshot file `step` (1 = newest) of document window `windowNumber`, in
// the temporary folder of Settings.
std::string UndoFileName(const TUserSettings& Settings, std::int32_t windowNumber, int step);
std::string RedoFileName(const TUserSettings& Settings, std::int32_t windowNumber, int step);

// Make room for a new step: every entry moves one place down (the last one is lost; entry 0 keeps
// its content until the caller overwrites it), and for n = depth - 1 down to 1 file n is renamed
// to file n + 1 (replacing it). The caller then writes file 1 and fills entry 0.
void PushUndoStack(const TUserSettings& Settings, std::span<TBackRedoSet> stack, std::int32_t windowNumber);
void PushRedoStack(const TUserSettings& Settings, std::span<TBackRedoSet> stack, std::int32_t windowNumber);

// Remove the newest step after it was used: the entries from index depth on are cleared, every
// entry moves one place up and the last entry becomes empty; for n = 1 to depth - 1 file n is
// deleted and file n + 1 renamed to file n.
void PopUndoStack(const TUserSettings& Settings, std::span<TBackRedoSet> stack, std::int32_t windowNumber);
void PopRedoStack(const TUserSettings& Settings, std::span<TBackRedoSet> stack, std::int32_t windowNumber);

}  // namespace qv

#pragma once
// The undo and redo drop-down lists of the Standard Toolbar: which list an arrow's request opens,
// what the list shows while the user points at an entry (the k most recent steps highlighted, the
// last row counting them), and what choosing entry k does (k steps undone or redone at once).
#include <string>
#include <vector>

#include "document/DocumentController.h"

namespace qv {

enum class UndoListKind { Undo, Redo };

// The Tags of the two lists and of the closing count row.
inline constexpr int kUndoListTag = 10;
inline constexpr int kRedoListTag = 20;
inline constexpr int kUndoCountRowTag = 100;

// The list an arrow's request opens: the undo list for its Tag, the redo list for any other.
UndoListKind UndoListOfTag(int Tag);

// The entries of the list, from the document's stack (most recent first, Tags 1, 2, ..., the
// count row last).
std::vector<UndoMenuItem> FillUndoList(const DocumentController& Document, UndoListKind Kind);

// The last row while the entry with Tag K is pointed at: "Undo 3 Actions", "Undo 1 Action".
std::string UndoCountText(UndoListKind Kind, int K);

// How the list looks while the entry with Tag Pointed is under the mouse (0: none).
struct UndoListRow {
    std::string Caption;
    bool Highlighted = false;
    bool CountRow = false;
    bool operator==(const UndoListRow&) const = default;
};
std::vector<UndoListRow> UndoListRows(const std::vector<UndoMenuItem>& Entries, UndoListKind Kind, int Pointed);

// Choosing the entry with Tag K undoes (or redoes) K steps at once; the count row does nothing.
void ChooseUndoEntry(DocumentController& Document, UndoListKind Kind, int Tag);

}  // namespace qv

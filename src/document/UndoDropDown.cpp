/*
 * Links the document's undo and redo stacks to the menu that shows them: a tag picks the list, the
 * document fills it, the rows are rebuilt for the entry being pointed at, and a choice runs that
 * many steps. No state is kept here, so the caller passes the same kind through all the calls.
 */
#include "document/UndoDropDown.h"

#include "core/ResourceTexts.h"

namespace qv {

UndoListKind UndoListOfTag(int Tag) { return Tag == kUndoListTag ? UndoListKind::Undo : UndoListKind::Redo; }

std::vector<UndoMenuItem> FillUndoList(const DocumentController& Document, UndoListKind Kind) {
    return Kind == UndoListKind::Undo ? Document.FillUndoPopup() : Document.FillRedoPopup();
}

std::string UndoCountText(UndoListKind Kind, int K) {
    return ResText(Kind == UndoListKind::Undo ? Res::DocUndo : Res::DocRedo) + " " + std::to_string(K) + " " +
           ResText(K == 1 ? Res::DocUndoAction : Res::DocUndoActions);
}

std::vector<UndoListRow> UndoListRows(const std::vector<UndoMenuItem>& Entries, UndoListKind Kind, int Pointed) {
    std::vector<UndoListRow> rows;
    for (const UndoMenuItem& e : Entries) {
        if (e.Tag == kUndoCountRowTag) {
            // The count row says nothing until an entry is pointed at.
            rows.push_back({Pointed > 0 ? UndoCountText(Kind, Pointed) : std::string(), false, true});
        } else {
            rows.push_back({e.Caption, Pointed > 0 && e.Tag <= Pointed, false});
        }
    }
    return rows;
}

void ChooseUndoEntry(DocumentController& Document, UndoListKind Kind, int Tag) {
    // Tag 100 is free to mark the count row because the history holds at most 40 steps.
    if (Tag <= 0 || Tag == kUndoCountRowTag) return;
    if (Kind == UndoListKind::Undo) Document.UndoSteps(Tag);
    else Document.RedoSteps(Tag);
}

}  // namespace qv

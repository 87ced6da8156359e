#pragma once
// The drop-down list of the Undo or Redo button (pomUndo, pomRedo): one row per stored step, most
// recent first, and a last row that counts the steps. Pointing at the k-th row highlights the k
// most recent steps and the last row reads "Undo k Actions"; choosing it gives that row's Tag, the
// number of steps to undo or redo at once.
#include <QMenu>

#include <vector>

#include "document/UndoDropDown.h"

namespace qv {

class UndoListMenu : public QMenu {
    Q_OBJECT
public:
    UndoListMenu(UndoListKind Kind, const std::vector<UndoMenuItem>& Entries, QWidget* Parent = nullptr);
    UndoListKind Kind() const { return kind_; }
    // The Tag of the row under the mouse (0: none or the count row).
    int PointedTag() const;
    // The rows as they are painted now.
    std::vector<UndoListRow> Rows() const { return UndoListRows(entries_, kind_, PointedTag()); }
    // The Tag of a chosen action.
    static int TagOf(const QAction* Action);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    UndoListKind kind_;
    std::vector<UndoMenuItem> entries_;
};

}  // namespace qv

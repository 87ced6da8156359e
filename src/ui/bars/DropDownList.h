#pragma once
// The drop-down list of a list combo: a frameless top-level window that never takes the focus,
// with rows of the combo's own heights drawn by its control. It tracks the mouse (the row under
// it is selected), continues a press that began on the combo as a selection in the list, and
// hands the row released over back to the combo; the editor's navigation keys reach it while it
// is open.
#include <QWidget>
#include <functional>

#include "bars/EditControlRules.h"

class QScrollBar;

namespace qv {

class BarDropDownList : public QWidget {
    Q_OBJECT
public:
    // Control: the combo control whose list this is (nullptr: the list is used on its own).
    BarDropDownList(TuxBarCustomCombo& Combo, BarListComboSession* Control, bool Flat);
    ~BarDropDownList() override;

    BarDropDownListRules& Rules() { return rules_; }
    TuxBarCustomCombo& Combo() const { return *combo_; }
    // Paints one row (Index, rectangle, selected).
    std::function<void(QPainter&, int, const QRect&, bool)> DrawRow;
    // The selection moved with the mouse (the combo control showed the row).
    std::function<void()> SelectionChanged;

    // Sizes the list for the combo's rows (InitDropDownWindow): DropDownCount rows high, Width
    // wide (a scroll bar when there are more rows).
    void Init(int Width);
    bool HasScrollBar() const;
    static int ScrollBarWidth();
    int TopRow() const { return top_; }
    void SetTopRow(int Row);
    int RowCount() const;
    int VisibleRows() const;
    // The row at a point of the window; -1 for none.
    int RowAt(QPoint P) const;
    QRect RowRect(int Row) const;
    // The client area inside the 2-pixel frame.
    QRect Client() const;
    // Selects a row (the list follows the typed text), or none with the row scrolled to the top.
    void SelectRow(int Row);
    void ScrollToTop(int Row);
    // A navigation key from the editor (Up, Down, Page Up, Page Down).
    void NavigationKey(int Key);
    // The combo dropped the list while the left button is still held.
    void DroppedWithButtonHeld();

    // The combo closes the list: it hides and goes once the event loop is back (a release in it
    // may still be running); its rules no longer reach the combo's control.
    void Detach();

    // A screen point lies on an open drop-down list.
    static bool IsOpenListAt(QPoint Global);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void EnsureVisible(int Row);
    void Track(QPoint P);
    TuxBarCustomCombo* combo_;
    BarDropDownListRules rules_;
    bool flat_;
    int top_ = 0;
    QScrollBar* scroll_ = nullptr;
};

}  // namespace qv

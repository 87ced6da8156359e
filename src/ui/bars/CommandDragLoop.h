#pragma once
// The customising drag on the screen: a widget grabs the mouse and the keyboard, every move asks
// what lies under the cursor and shows the drag's cursor, Ctrl switches copy and move at once,
// Esc or a lost grab ends the drag without change, and the left button's release drops.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "bars/Customizing.h"
#include "ui/bars/BarControl.h"

namespace qv {

class CommandDragLoop : public QObject {
    Q_OBJECT
public:
    // HitTest: what lies under a screen point.
    CommandDragLoop(TuxBarManager& Manager, TuxBarItem& Item, TuxBarItemLink* Link, QWidget& Grabber,
                    std::function<DragHit(QPoint)> HitTest, bool Ctrl, BarPoint GrabPoint = {});
    ~CommandDragLoop() override;
    CommandDrag& Drag() { return drag_; }
    bool Running() const { return running_; }
    // Runs once when the drag ends (after the drop, or cancelled with Nothing).
    std::function<void(DropResult)> OnFinished;
    // After every move: the drag's state changed (the dialog shows the category under the cursor).
    std::function<void()> OnMoved;
    // The bar window a dragged link was picked up from (it is laid out again when the link leaves
    // it); unset: the grabbing widget, when it is a bar window.
    QPointer<TCustomuxBarControl> SourceWindow;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShowCursor();
    void End(DropResult Result);
    // The target bar window paints the mark where the drag shows it; the control under the
    // cursor becomes its window's selection (its hint the application's hint), and a sub-item
    // opens its menu to drop into.
    void Follow(const DragHit* Hit);
    // The drag is over no control: the application's hint of the control last under it (at
    // first the picked-up one) goes.
    void LeaveControls();

    CommandDrag drag_;
    QPointer<QWidget> grabber_;
    std::function<DragHit(QPoint)> hitTest_;
    QPoint last_;
    bool running_ = true;
    bool cursorSet_ = false;
    BarControlRef target_;
    // The window whose selection gave the application's hint, and whether the drag took that
    // hint away since.
    QPointer<TCustomuxBarControl> hintWindow_;
    bool hintTaken_ = false;
};

}  // namespace qv

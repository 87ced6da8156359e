#include "ui/bars/CommandDragLoop.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/common/CommandIcons.h"

namespace qv {

CommandDragLoop::CommandDragLoop(TuxBarManager& Manager, TuxBarItem& Item, TuxBarItemLink* Link, QWidget& Grabber,
                                 std::function<DragHit(QPoint)> HitTest, bool Ctrl, BarPoint GrabPoint)
    : QObject(&Grabber), drag_(Manager, Item, Link, Ctrl, GrabPoint), grabber_(&Grabber), hitTest_(std::move(HitTest)) {
    // The whole application is watched: Qt tells a widget nothing when another one takes its
    // grab, so the first mouse event that reaches another grabber ends the drag.
    qApp->installEventFilter(this);
    Grabber.grabMouse();
    Grabber.grabKeyboard();
    ShowCursor();
}

CommandDragLoop::~CommandDragLoop() {
    if (running_) {
        drag_.Cancel();
        running_ = false;
    }
    if (cursorSet_) QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    if (grabber_) {
        if (QWidget::mouseGrabber() == grabber_) grabber_->releaseMouse();
        if (QWidget::keyboardGrabber() == grabber_) grabber_->releaseKeyboard();
    }
}

void CommandDragLoop::ShowCursor() {
    BarCursor c = BarCursor::DragNoDrop;
    if (drag_.Cursor() == DragCursor::Move) c = BarCursor::Drag;
    if (drag_.Cursor() == DragCursor::Copy) c = BarCursor::DragCopy;
    if (cursorSet_) QApplication::changeOverrideCursor(BarCursorOf(c));
    else QApplication::setOverrideCursor(BarCursorOf(c));
    cursorSet_ = true;
}

void CommandDragLoop::End(DropResult Result) {
    if (!running_) return;
    running_ = false;
    if (cursorSet_) QApplication::restoreOverrideCursor();
    cursorSet_ = false;
    qApp->removeEventFilter(this);
    if (grabber_) {
        if (QWidget::mouseGrabber() == grabber_) grabber_->releaseMouse();
        if (QWidget::keyboardGrabber() == grabber_) grabber_->releaseKeyboard();
    }
    if (OnFinished) OnFinished(Result);
}

bool CommandDragLoop::eventFilter(QObject* Watched, QEvent* Event) {
    if (!running_) return false;
    const QEvent::Type type = Event->type();
    const bool mouse = type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
                       type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    if (grabber_.isNull() || type == QEvent::ApplicationDeactivate ||
        (mouse && QWidget::mouseGrabber() != grabber_)) {
        // The grab is lost (another window took it, the program lost the activation, or the
        // grabbing widget went): the drag ends without a change.
        drag_.Cancel();
        End(DropResult::Nothing);
        return false;
    }
    if (Watched != grabber_) return false;
    switch (Event->type()) {
        case QEvent::MouseMove: {
            last_ = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
            drag_.Move(hitTest_ ? hitTest_(last_) : DragHit{});
            ShowCursor();
            if (OnMoved) OnMoved();
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(Event)->button() != Qt::LeftButton) return true;
            End(drag_.Release());
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(Event);
            if (k->key() == Qt::Key_Control) {
                drag_.SetCtrl(Event->type() == QEvent::KeyPress);
                ShowCursor();
                if (OnMoved) OnMoved();
            } else if (k->key() == Qt::Key_Escape && Event->type() == QEvent::KeyPress) {
                drag_.Cancel();
                End(DropResult::Nothing);
            }
            return true;  // other keys are dropped while the drag runs
        }
        default:
            return false;
    }
}

}  // namespace qv

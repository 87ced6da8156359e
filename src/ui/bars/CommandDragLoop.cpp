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
    if (running_) TCustomuxBarControl::SetDropMark(nullptr, false, false);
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
    TCustomuxBarControl::SetDropMark(nullptr, false, false);
    if (cursorSet_) QApplication::restoreOverrideCursor();
    cursorSet_ = false;
    qApp->removeEventFilter(this);
    if (grabber_) {
        if (QWidget::mouseGrabber() == grabber_) grabber_->releaseMouse();
        if (QWidget::keyboardGrabber() == grabber_) grabber_->releaseKeyboard();
    }
    // The windows whose links changed make their controls again and take their new size: the
    // target of a new, moved or copied link, and the bar a link was moved off or deleted from.
    if (Result == DropResult::Added || Result == DropResult::Moved || Result == DropResult::Copied)
        if (TuxBarItemLink* made = drag_.DroppedLink())
            if (auto* target = dynamic_cast<TCustomuxBarControl*>(made->Collection().BarControl())) {
                target->Relayout();
                // The new control is the customising selection.
                if (made->Control() != nullptr) target->SetSelectedControl(made->Control());
            }
    if (Result == DropResult::Moved || Result == DropResult::Deleted) {
        TCustomuxBarControl* source =
            SourceWindow != nullptr ? SourceWindow.data() : qobject_cast<TCustomuxBarControl*>(grabber_.data());
        if (source != nullptr) source->Relayout();
    }
    if (OnFinished) OnFinished(Result);
}

void CommandDragLoop::Follow(const DragHit* Hit) {
    TuxBarItemControl* mark = nullptr;
    bool vertical = false;
    if (drag_.MarkShown() && drag_.Mark().Link != nullptr) mark = drag_.Mark().Link->Control();
    if (auto* w = mark != nullptr ? dynamic_cast<TCustomuxBarControl*>(mark->Parent) : nullptr)
        vertical = w->IsPopupWindow() || w->IsVerticalToolbar();
    else
        mark = nullptr;
    TCustomuxBarControl::SetDropMark(mark, drag_.Mark().FarSide, vertical);
    if (Hit == nullptr || Hit->MenuScrolling) return;
    TuxBarItemControl* c = Hit->At == DragHit::Where::Bar && Hit->Link != nullptr ? Hit->Link->Control() : nullptr;
    if (c == nullptr) LeaveControls();
    if (c == target_.Get()) return;
    target_.Set(c);
    auto* w = c != nullptr ? dynamic_cast<TCustomuxBarControl*>(c->Parent) : nullptr;
    if (w == nullptr) return;
    const std::weak_ptr<const char> life = c->Lifetime();
    // Another control of the same window closes the sub-menu the drag opened there.
    TuxBarItemControl* old = w->SelectedControl();
    if (old != nullptr && old != c && old->HasSubMenu() && old->Active()) old->Deactivate(true);
    if (life.expired()) return;
    w->SetSelectedControl(c);
    if (life.expired()) return;
    // Back over a control after the hint went: the hint comes back, also for the control that
    // stayed its window's selection meanwhile.
    if (hintTaken_) w->RefreshApplicationHint();
    hintTaken_ = false;
    hintWindow_ = w;
    if (c->HasSubMenu() && !c->Active()) c->Activate(true);
}

void CommandDragLoop::LeaveControls() {
    if (hintTaken_) return;
    hintTaken_ = true;
    TCustomuxBarControl* w = hintWindow_.data();
    if (w == nullptr) w = SourceWindow.data();
    if (w == nullptr) w = qobject_cast<TCustomuxBarControl*>(grabber_.data());
    if (w != nullptr) w->ClearApplicationHint();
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
            const DragHit hit = hitTest_ ? hitTest_(last_) : DragHit{};
            drag_.Move(hit);
            ShowCursor();
            Follow(&hit);
            if (!running_) return true;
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
                Follow(nullptr);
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

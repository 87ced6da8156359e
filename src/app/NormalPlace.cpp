#include "app/NormalPlace.h"

#include <QEvent>
#include <QMargins>
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace qv {

void NormalPlace::Take() {
    pending_ = restoreAwaited_ = restoreResized_ = restoreMoved_ = false;
    // The place and the size in one request: a window manager takes a move right after a resize
    // as the resize alone. The frame is the one of the window shown normal.
    const QMargins frame = window_.windowHandle() ? window_.windowHandle()->frameMargins() : QMargins();
    window_.setGeometry(QRect(place_.topLeft() + QPoint(frame.left(), frame.top()), place_.size()));
}

void NormalPlace::Follow(QEvent* Event) {
    const Qt::WindowStates state = window_.windowState();
    if (!IsNormalWindowState(state)) {
        if (Event->type() == QEvent::Resize && state.testFlag(Qt::WindowMaximized)) maximisedSize_ = window_.size();
        return;
    }
    if (Event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(Event)->oldState();
        if (IsNormalWindowState(old)) return;
        // Restored: to the place the settings gave while the window was maximised or minimised.
        // A window not on the screen takes the place its caller gives it. One that still has
        // its maximised size is being restored by the window manager, which would put a place
        // given now into the maximised window's: the place follows the restore.
        if (!pending_ || !window_.isVisible()) {
            pending_ = false;
            return;
        }
        if (old.testFlag(Qt::WindowMaximized) && window_.size() == maximisedSize_) {
            restoreAwaited_ = true;
            restoreResized_ = restoreMoved_ = false;
        } else {
            Take();
        }
        return;
    }
    if (!window_.isVisible()) return;
    if (restoreAwaited_) {
        // The window manager's restore has ended once it has given the window its size and its
        // place.
        if (Event->type() == QEvent::Resize && window_.size() != maximisedSize_) restoreResized_ = true;
        if (Event->type() == QEvent::Move) restoreMoved_ = true;
        if (restoreResized_ && restoreMoved_) Take();
        return;
    }
    if (!pending_) place_ = QRect(window_.pos(), window_.size());
}

}  // namespace qv

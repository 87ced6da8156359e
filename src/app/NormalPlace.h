#pragma once
// Where the main window returns to when it is neither maximised nor minimised, kept in one
// meaning in every state: the top-left corner of the frame and the size without the frame (what
// pos() and size() give a window shown normal).
#include <QRect>
#include <QSize>
#include <Qt>

class QEvent;
class QWidget;

namespace qv {

// Neither maximised, minimised nor full screen.
inline bool IsNormalWindowState(Qt::WindowStates State) {
    return !(State & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

class NormalPlace {
public:
    explicit NormalPlace(QWidget& Window) : window_(Window) {}

    const QRect& Place() const { return place_; }
    // Pending: given (by the settings) while the window was not shown normal, and taken when the
    // window is restored.
    bool Pending() const { return pending_; }
    void Set(const QRect& Place, bool Pending) {
        place_ = Place;
        pending_ = Pending;
    }
    // Puts the window shown normal at the place.
    void Take();
    // Follows the window's moves, resizes and state changes (called after the window has
    // handled the event).
    void Follow(QEvent* Event);

private:
    QWidget& window_;
    QRect place_;
    bool pending_ = false;
    // The size the window manager gave the maximised window, and whether the pending place waits
    // for the window manager to restore the window from it (its new size and its new place).
    QSize maximisedSize_;
    bool restoreAwaited_ = false;
    bool restoreResized_ = false;
    bool restoreMoved_ = false;
};

}  // namespace qv

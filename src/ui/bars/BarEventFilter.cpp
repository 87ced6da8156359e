#include "ui/bars/BarEventFilter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include "bars/BarHelp.h"
#include "bars/BarLibrary.h"
#include "ui/bars/DropDownList.h"
#include "ui/bars/DropDownWindow.h"
#include "ui/bars/PopupDeletion.h"
#include "ui/bars/WindowSystemKeyboard.h"

namespace qv {

int VirtualKeyOf(int QtKey) {
    if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)) return QtKey;
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) return vkF1 + (QtKey - Qt::Key_F1);
    switch (QtKey) {
        case Qt::Key_Backspace: return 0x08;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return 0x09;  // X gives Shift+Tab as a key of its own
        case Qt::Key_Return:
        case Qt::Key_Enter: return 0x0D;
        case Qt::Key_Shift: return 0x10;
        case Qt::Key_Control: return 0x11;
        case Qt::Key_Alt: return vkMenu;
        case Qt::Key_Escape: return vkEscape;
        case Qt::Key_Space: return 0x20;
        case Qt::Key_PageUp: return 0x21;
        case Qt::Key_PageDown: return 0x22;
        case Qt::Key_End: return 0x23;
        case Qt::Key_Home: return 0x24;
        case Qt::Key_Left: return 0x25;
        case Qt::Key_Up: return 0x26;
        case Qt::Key_Right: return 0x27;
        case Qt::Key_Down: return 0x28;
        case Qt::Key_Insert: return 0x2D;
        case Qt::Key_Delete: return 0x2E;
        case Qt::Key_Menu: return vkApps;
        default: return 0;
    }
}

BarEventFilter::BarEventFilter(BarLibrary& Library, BarInputEnvironment& BarWindows)
    : library_(&Library), windows_(&BarWindows), router_(Library, *this) {
    qApp->installEventFilter(this);
    // Checked once the change is handled: the toolkit may still count the popup then.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { FollowWindowSystemFocusLater(); });
}

void BarEventFilter::FollowWindowSystemFocusLater() {
    if (followPending_) return;
    followPending_ = true;
    QTimer::singleShot(0, this, [this] {
        followPending_ = false;
        FollowWindowSystemFocus();
    });
}

void BarEventFilter::FollowWindowSystemFocus() {
    if (QApplication::activePopupWidget() != nullptr) return;
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus == nullptr) return;
    QWidget* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == focus) {
            top = w;
            break;
        }
    if (top == nullptr || !top->isVisible() || QApplication::activeWindow() == top) return;
    // What the toolkit does itself on a change of the focus window outside popup mode: the
    // window becomes the active one and its focus widget gets the focus back.
    QApplication::setActiveWindow(top);
}

BarEventFilter::~BarEventFilter() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool BarEventFilter::OutsideOpenMenus(BarPoint P) const {
    if (BarDropDownList::IsOpenListAt(QPoint(P.X, P.Y)) || BarDropDownWindow::IsOpenAt(QPoint(P.X, P.Y))) return false;
    if (!windows_->OutsideOpenMenus(P)) return false;
    // The button being routed, at the place Qt holds for the window it was delivered inside: a
    // menu window just shown may still stand where its window manager first reported it, and
    // there the button lies inside it as Qt sees the menus.
    const bool routed = buttonInside_ && P.X == buttonAt_.x() && P.Y == buttonAt_.y() && buttonHeldAt_ != buttonAt_;
    return !routed || windows_->OutsideOpenMenus({buttonHeldAt_.x(), buttonHeldAt_.y()});
}

// The events seen miss a release that a modal loop or a closing window ate: the window system's
// own state wins where it can say, and a keyboard it reports all up forgets the keys kept.
bool BarEventFilter::AnyKeyDown() const {
    if (const std::optional<bool> any = AnyKeyDownOnDisplay()) {
        if (!*any) held_.clear();
        return *any;
    }
    return !held_.empty();
}

bool BarEventFilter::IsKeyDown(int Key) const {
    if (const std::optional<bool> any = AnyKeyDownOnDisplay(); any && !*any) {
        held_.clear();
        return false;
    }
    return held_.count(Key) > 0;
}

bool BarEventFilter::SomeWindowHasCapture() const { return QWidget::mouseGrabber() != nullptr; }

// A key event travels from the window to the focus widget and on to its parents; the routing
// sees it once, at the focus widget (or at a window without one).
namespace {

// Whether the focused widget takes the key as its own (an edit box's Ctrl+C, Delete or Home):
// as with a QAction's shortcut, the widget's answer to the override comes first.
bool FocusWidgetTakes(QObject& Focus, const QKeyEvent& Key) {
    QKeyEvent probe(QEvent::ShortcutOverride, Key.key(), Key.modifiers(), Key.text(), Key.isAutoRepeat(),
                    static_cast<quint16>(Key.count()));
    probe.ignore();
    Focus.event(&probe);
    return probe.isAccepted();
}

}  // namespace

bool BarEventFilter::IsFinalTarget(QObject* Watched) const {
    auto* w = qobject_cast<QWidget*>(Watched);
    if (w == nullptr) return false;
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? w == focus : w->isWindow();
}

void BarEventFilter::TakeKeyState(const QKeyEvent& Event, int VirtualKey, bool Down) {
    modifiers_ = Event.modifiers();
    // Shift+Tab comes as Backtab, whose Shift some platforms leave out of the modifiers.
    if (Event.key() == Qt::Key_Backtab) modifiers_ |= Qt::ShiftModifier;
    if (Down) held_.insert(VirtualKey);
    else held_.erase(VirtualKey);
}

bool BarEventFilter::IsBarHelpKey(const QKeyEvent& Event) const {
    if (helpWindows_ == nullptr || Event.key() != Qt::Key_F1) return false;
    if ((Event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const QPoint p = QCursor::pos();
    return BarsTakeHelp(*library_, *helpWindows_, {p.x(), p.y()});
}

bool BarEventFilter::OpenContextMenuAtKeyboard(const QKeyEvent& Event) {
    if (Event.key() != Qt::Key_F10 || Event.isAutoRepeat()) return false;
    const Qt::KeyboardModifiers mods = Event.modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ShiftModifier) return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !focus->isEnabled()) return false;
    // Where the menu key puts it: at the caret or the current cell of the focused widget.
    const QPoint pos = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, pos, focus->mapToGlobal(pos), mods);
    QApplication::sendEvent(focus, &menu);
    return true;
}

// The managers' windows stay enabled while a manager customises: their input other than on
// their bar windows is eaten here.
bool BarEventFilter::SortedWhileCustomizing(QObject* Watched, QEvent* Event) {
    bool mouse = false;
    switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            mouse = true;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            break;
        default: return false;
    }
    auto* w = qobject_cast<QWidget*>(Watched);
    if (w == nullptr) return false;
    switch (router_.WhileCustomizing(w->window(), IsInBarWindow(w), mouse)) {
        case BarInputRouter::CustomizingInput::Pass: return false;
        case BarInputRouter::CustomizingInput::Swallow:
            // An accepted override keeps a window's shortcut from firing; the key then comes
            // as a press, which is eaten too.
            if (Event->type() == QEvent::ShortcutOverride) Event->accept();
            return true;
        case BarInputRouter::CustomizingInput::ToBarWindow:
            if (Event->type() == QEvent::MouseButtonPress && OnBarClickWhileCustomizing) OnBarClickWhileCustomizing();
            return false;
    }
    return false;
}

bool BarEventFilter::eventFilter(QObject* Watched, QEvent* Event) {
    if (SortedWhileCustomizing(Watched, Event)) return true;
    switch (Event->type()) {
        case QEvent::ShortcutOverride: {
            if (!IsFinalTarget(Watched)) return false;
            auto* k = static_cast<QKeyEvent*>(Event);
            if (IsBarHelpKey(*k)) {
                k->accept();  // the bars' help, not a shortcut
                return true;
            }
            const int vk = VirtualKeyOf(k->key());
            if (vk == 0) return false;
            modifiers_ = k->modifiers();
            editorKey_ = 0;
            // Outside menu mode a focused editor's own keys win over the items' shortcuts.
            if (library_->GetActiveBarWindow() == nullptr && QApplication::focusWidget() == Watched &&
                FocusWidgetTakes(*Watched, *k)) {
                editorKey_ = vk;
                return false;
            }
            if (router_.Claims(vk)) {
                k->accept();  // the bars take the key press: no QAction shortcut for it
                return true;
            }
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (!IsFinalTarget(Watched)) return false;
            auto* k = static_cast<QKeyEvent*>(Event);
            const bool down = Event->type() == QEvent::KeyPress;
            if (!down && k->isAutoRepeat()) return false;
            if (down && IsBarHelpKey(*k)) {
                if (k->isAutoRepeat()) return true;
                const QPoint p = QCursor::pos();
                return RequestBarHelp(*library_, *helpWindows_, {p.x(), p.y()});
            }
            const int vk = VirtualKeyOf(k->key());
            if (vk == 0) return false;
            TakeKeyState(*k, vk, down);
            if (down && vk == editorKey_) {
                editorKey_ = 0;
                return false;
            }
            // A popup closed by the key (Return on an item) goes once the key is handled.
            const BarEventHandling handling;
            // A modifier key's own press already carries its modifier; its release no longer.
            if (router_.Key(vk, !down)) return true;
            return down && OpenContextMenuAtKeyboard(*k);
        }
        case QEvent::Hide:
            // A window that closes may end popup mode (the last popup) or take the active
            // window along while a popup is open.
            if (Watched->isWidgetType() && static_cast<QWidget*>(Watched)->isWindow()) FollowWindowSystemFocusLater();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            if (!Watched->isWidgetType()) return false;
            auto* m = static_cast<QMouseEvent*>(Event);
            const QPoint g = m->globalPosition().toPoint();
            // A button goes to the widget under the mouse, then to its parents while they ignore
            // it: the routing sees it once, at the first of them.
            const MouseSeen seen{static_cast<int>(Event->type()), static_cast<int>(m->button()), m->timestamp(), g};
            if (seen == lastMouse_) return false;
            lastMouse_ = seen;
            using E = MouseButtonEvent;
            E e = E::Move;
            const bool press = Event->type() != QEvent::MouseButtonRelease;
            if (Event->type() == QEvent::MouseButtonDblClick) e = E::DoubleClick;
            else if (m->button() == Qt::LeftButton) e = press ? E::LeftDown : E::LeftUp;
            else if (m->button() == Qt::RightButton) e = press ? E::RightDown : E::RightUp;
            else if (m->button() == Qt::MiddleButton) e = press ? E::MiddleDown : E::MiddleUp;
            // The window the window system gave the button to, when the button lies inside it:
            // the place Qt holds for a menu window just shown may still be the one its window
            // manager reported before placing it, so the point alone can miss the menu.
            auto* widget = static_cast<QWidget*>(Watched);
            const QWidget* window = widget->window();
            buttonInside_ = window->rect().contains(widget->mapTo(window, m->position().toPoint()));
            buttonAt_ = g;
            buttonHeldAt_ = widget->mapToGlobal(m->position().toPoint());
            const bool eaten = router_.Mouse(e, {g.x(), g.y()});
            buttonInside_ = false;
            return eaten;
        }
        default: return false;
    }
}

}  // namespace qv

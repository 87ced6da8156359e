/*
 * Watches one owner widget and reports what happens to it to a BarFormHandler: activation, size
 * state, visibility, destruction, and changes of the screens, palette and font. Events arrive
 * through eventFilter, the rest through signals connected in the constructor. A top-level owner
 * gets its activation from window events, an owner inside an MDI child from the child's state
 * signal. The filter only observes and lets every event go on.
 */
#include "ui/bars/BarOwnerFilter.h"

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "ui/bars/QtBarConversions.h"

namespace qv {

// The handler is kept by address and used by the callbacks, so it has to outlive the filter. Each
// connection has the filter as its context and ends with it.
BarOwnerFilter::BarOwnerFilter(QWidget& Owner, BarFormHandler& Handler) : owner_(&Owner), handler_(&Handler) {
    // The owner's events pass the application's filters too, and the system's palette and fonts
    // change for the application as a whole: one filter on the application sees both.
    qApp->installEventFilter(this);
    // A document-like owner inside an MDI area is activated with its child window.
    auto* child = qobject_cast<QMdiSubWindow*>(Owner.parentWidget());
    if (child != nullptr && child->widget() == &Owner) {
        child_ = child;
        connect(child, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates Old, Qt::WindowStates Now) {
            const Qt::WindowStates sizes = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
            // Activation arrives in the same signal, so a change of the active flag alone must not
            // reach StateChanged, which would repeat Maximize for a child that is already
            // maximised.
            if ((Old ^ Now) & sizes) StateChanged(Old, Now);
            if ((Old ^ Now) & Qt::WindowActive) {
                handler_->MdiActivate((Now & Qt::WindowActive) != 0);
            } else if ((Old & Qt::WindowMinimized) && !(Now & Qt::WindowMinimized) && (Now & Qt::WindowActive)) {
                // The child hides the owner while minimised (which made it inactive); restored
                // and still the active child, it is active again.
                handler_->MdiActivate(true);
            }
        });
    }
    for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        WatchScreen(s);
        handler_->WorkAreaChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { handler_->WorkAreaChanged(); });
    // QObject's destructor sends this signal, when the QWidget part of the owner is already gone.
    connect(&Owner, &QObject::destroyed, this, [this] { handler_->Destroying(); });
}

BarOwnerFilter::~BarOwnerFilter() {
    // qApp is null once the application object has been destroyed.
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

void BarOwnerFilter::WatchScreen(QScreen* Screen) {
    connect(Screen, &QScreen::availableGeometryChanged, this, [this] { handler_->WorkAreaChanged(); });
}

// The customising dialog is tested first, so it is reported as such even if a manager is
// registered for it.
OtherWindowKind BarOwnerFilter::KindOf(const QWidget* Window) const {
    if (Window == nullptr) return OtherWindowKind::None;
    if (IsCustomizingDialog && IsCustomizingDialog(Window)) return OtherWindowKind::CustomizingDialog;
    if (handler_->Manager().Library().BarManagerByForm(Window) != nullptr) return OtherWindowKind::ProgramForm;
    return OtherWindowKind::ProgramDialog;
}

// Turns a change of state flags into one command at most. Minimised is tested first because a
// maximised window that is minimised can carry both flags: that gives Minimize, and going back to
// maximised gives Maximize, not Restore. Restore needs one of the three size flags in the old
// state and none in the new.
void BarOwnerFilter::StateChanged(Qt::WindowStates Old, Qt::WindowStates Now) {
    const bool wasMinimized = (Old & Qt::WindowMinimized) != 0;
    if (Now & Qt::WindowMinimized) {
        if (!wasMinimized) handler_->Command(OwnerWindowCommand::Minimize);
    } else if (Now & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        handler_->Command(OwnerWindowCommand::Maximize);
    } else if (Old & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        handler_->Command(OwnerWindowCommand::Restore);
    }
}

bool BarOwnerFilter::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == qApp) {
        if (Event->type() == QEvent::ApplicationPaletteChange) {
            const QPalette p = QApplication::palette();
            handler_->SystemColoursChanged(RgbOf(p.color(QPalette::Button)), RgbOf(p.color(QPalette::Highlight)),
                                           RgbOf(p.color(QPalette::Base)), RgbOf(p.color(QPalette::Dark)));
        } else if (Event->type() == QEvent::ApplicationFontChange) {
            handler_->SystemFontChanged();
        }
        return false;
    }
    // The application's filter sees the events of all its objects; those of the owner's child
    // widgets end here too.
    if (Watched != owner_) return false;
    switch (Event->type()) {
        case QEvent::WindowActivate:
            if (owner_->isWindow()) handler_->Activate(true, OtherWindowKind::None);
            break;
        case QEvent::WindowDeactivate: {
            if (!owner_->isWindow()) break;
            // The window that takes the activation is already the active one.
            const QWidget* now = QApplication::activeWindow();
            // No active window means that no window of this program took the activation. An
            // IsOwnBarWindow that is not set counts as false.
            if (now == nullptr) handler_->ApplicationDeactivated();
            else handler_->Activate(false, KindOf(now), IsOwnBarWindow && IsOwnBarWindow(now));
            break;
        }
        case QEvent::Hide:
            // The handler hears of the hiding before the visibility change.
            handler_->Hiding();
            handler_->VisibilityChanged(false);
            break;
        case QEvent::Show: handler_->VisibilityChanged(true); break;
        case QEvent::WindowStateChange:
            // The event carries only the old state; the owner already has the new one.
            StateChanged(static_cast<QWindowStateChangeEvent*>(Event)->oldState(), owner_->windowState());
            break;
        default: break;
    }
    return false;
}

}  // namespace qv

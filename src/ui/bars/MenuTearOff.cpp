/*
 * Runs the drag that turns a sub-menu into a floating toolbar, one drag at a time. Start checks
 * that the item's bar may be torn off and creates the drag, which filters the application's events
 * until End. Mouse moves, the left button's release and Escape go to rules_, and Apply carries out
 * the step they answer. The popup and its parent are held by guarded pointers because the menu
 * closes while the drag goes on. End takes back the filter, the mouse grab and the manager's flag,
 * and leaves the deletion to the event loop.
 */
#include "ui/bars/MenuTearOff.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"

namespace qv {

namespace {

MenuTearOffDrag* current = nullptr;

// Only the corner is mapped and the size is kept; the drag needs screen coordinates because its
// mouse positions are global.
TRect OnScreen(const QWidget& W, const TRect& R) {
    const QPoint g = W.mapToGlobal(QPoint(R.Left, R.Top));
    return {g.x(), g.y(), g.x() + R.Right - R.Left, g.y() + R.Bottom - R.Top};
}

}  // namespace

MenuTearOffDrag* MenuTearOffDrag::Current() { return current; }

MenuTearOffDrag* MenuTearOffDrag::Start(TCustomuxBarControl& Popup, TRect DetachBar, TuxBarItemControl* Owner,
                                        TCustomuxBarSubItem& Item, std::function<void()> Close) {
    if (current != nullptr) return nullptr;
    TuxBarManager& m = Popup.BarManager();
    // The chain's root toolbar cannot be torn off its own menu.
    const TCustomuxBarControl* root = &Popup;
    while (root->ParentBarControl != nullptr) root = root->ParentBarControl;
    // A root that is no toolbar gives -1, so there is no toolbar index to compare with the item's
    // bar.
    const int rootIndex = root->IsToolbar() ? m.IndexOfBar(root->ItemLinks().OwnerBar()) : -1;
    const int barIndex = Item.DetachingBar();
    if (!CanTearOff(barIndex, rootIndex)) return nullptr;
    TuxBar& bar = m.Bar(barIndex);
    const TRect detach = OnScreen(Popup, DetachBar);
    current = new MenuTearOffDrag(m, bar, detach, Popup.ParentBarControl, Owner, &Popup, std::move(Close));
    return current;
}

MenuTearOffDrag::MenuTearOffDrag(TuxBarManager& Manager, TuxBar& Bar, TRect DetachBar, TCustomuxBarControl* Parent,
                                 TuxBarItemControl* Owner, TCustomuxBarControl* Popup, std::function<void()> Close)
    : manager_(&Manager), bar_(&Bar),
      ruleWidth_(Bar.Control() != nullptr ? Bar.Control()->CalcSizeForDockingStyle(dsNone).Width : 0),
      rules_(DetachBar, Bar.Bars().Metrics.CySmCaption, ruleWidth_), parent_(Parent), popup_(Popup),
      closePopup_(std::move(Close)) {
    // The filter sits on the application, so the drag sees events whichever widget they are meant
    // for.
    owner_.Set(Owner);
    manager_->IsTearingOffMenu = true;
    qApp->installEventFilter(this);
    // The window that opened the menu holds the mouse: the menu closes during the drag.
    QWidget* grabber = parent_ ? static_cast<QWidget*>(parent_.data()) : static_cast<QWidget*>(popup_.data());
    if (grabber != nullptr) grabber->grabMouse();
}

// Covers a drag destroyed without End, which would otherwise leave current dangling and block
// every later Start.
MenuTearOffDrag::~MenuTearOffDrag() {
    if (current == this) current = nullptr;
}

bool MenuTearOffDrag::eventFilter(QObject* Watched, QEvent* Event) {
    if (ended_) return false;
    switch (Event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            // The window system's event reaches the window first and the widget next: the drag
            // takes it at the widget.
            if (!Watched->isWidgetType()) return false;
            auto* e = static_cast<QMouseEvent*>(Event);
            const QPoint g = e->globalPosition().toPoint();
            if (Event->type() == QEvent::MouseMove) Apply(rules_.Move({g.x(), g.y()}));
            else if (e->button() == Qt::LeftButton) Apply(rules_.ButtonUp());
            return true;
        }
        // Swallowed at the widget only, like the moves above; at the window they pass so that Qt
        // can hand them on.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: return Watched->isWidgetType();
        // Accepting the override makes Qt deliver the key as a key press instead of firing a
        // shortcut, so Escape reaches the case below.
        case QEvent::ShortcutOverride:
            static_cast<QKeyEvent*>(Event)->accept();
            return true;
        case QEvent::KeyPress: {
            // Only Escape counts; every other key is swallowed.
            if (static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) Apply(rules_.Escape());
            return true;
        }
        case QEvent::KeyRelease: return true;
        default: return false;
    }
}

void MenuTearOffDrag::Apply(const PopupTearOff::Outcome& Out) {
    using S = PopupTearOff::Step;
    switch (Out.Action) {
        case S::None: return;
        case S::Detach: Detach(Out.FloatPos); return;
        case S::Follow: {
            // Centred on the cursor: the window's width is known once it floats.
            BarPoint p = Out.FloatPos;
            // The rules centred with ruleWidth_, so the difference is made up here: with 0 and a
            // window 200 wide, X moves 100 to the left.
            if (const TuxBarWindow* w = bar_->Control())
                p.X += ruleWidth_ / 2 - (w->Bounds.Right - w->Bounds.Left) / 2;
            MoveBar(p);
            return;
        }
        case S::Reattach:
            // End comes before the menu reopens, so the grab and the tear-off flag are gone by
            // then; the members stay usable because End only schedules the deletion.
            HideBar();
            End();
            ReopenMenu();
            return;
        case S::Release: {
            // The toolbar stays where it floats; the whole chain closes.
            QPointer<TCustomuxBarControl> parent = parent_;
            End();
            if (parent) parent->HideAll();
            return;
        }
        case S::End:
            // Before detaching, the toolbar has not been touched, so one that was already visible
            // stays so.
            if (rules_.Detached()) HideBar();
            End();
            return;
    }
}

void MenuTearOffDrag::Detach(BarPoint Pos) {
    // The menu closes (its item closes up); a docked bar leaves its dock, a hidden one floats at
    // the cursor.
    if (popup_ && closePopup_) closePopup_();
    // Hiding a docked bar here lets the next block show it again as a floating one; a visible bar
    // that floats already skips both blocks and is only moved.
    if (bar_->Visible() && bar_->DockingStyle() != dsNone) {
        bar_->SetVisible(false);
        bar_->SetDockingStyle(dsNone);
    }
    if (!bar_->Visible()) {
        if (bar_->DockingStyle() != dsNone) bar_->SetDockingStyle(dsNone);
        bar_->SetFloatLeft(Pos.X);
        bar_->SetFloatTop(Pos.Y);
        bar_->SetVisible(true);
    }
    MoveBar(Pos);
}

// Stores the floating position and moves the window if there is one, keeping its size: bounds 300,
// 50, 420, 90 moved to 500, 200 become 500, 200, 620, 240.
void MenuTearOffDrag::MoveBar(BarPoint Pos) {
    bar_->SetFloatLeft(Pos.X);
    bar_->SetFloatTop(Pos.Y);
    TuxBarWindow* w = bar_->Control();
    if (w == nullptr) return;
    const int width = w->Bounds.Right - w->Bounds.Left, height = w->Bounds.Bottom - w->Bounds.Top;
    w->Bounds = {Pos.X, Pos.Y, Pos.X + width, Pos.Y + height};
    w->ApplyBounds();
}

void MenuTearOffDrag::HideBar() { bar_->SetVisible(false); }

void MenuTearOffDrag::ReopenMenu() {
    TuxBarItemControl* owner = owner_.Get();
    if (!parent_ || owner == nullptr) return;
    if (parent_->SelectedControl() != owner) parent_->SelectControl(owner);
    // The reference is read again because selecting may have cost the owner its control.
    if (TuxBarItemControl* again = owner_.Get()) again->Activate(true);
}

void MenuTearOffDrag::End() {
    if (ended_) return;
    ended_ = true;
    qApp->removeEventFilter(this);
    // Releases only a grab held by the parent or the popup; another widget's grab is left alone.
    if (QWidget* g = QWidget::mouseGrabber(); g != nullptr && (g == parent_.data() || g == popup_.data())) g->releaseMouse();
    manager_->IsTearingOffMenu = false;
    if (current == this) current = nullptr;
    // End can run inside this object's own eventFilter, so a direct delete would pull the object
    // from under its caller.
    deleteLater();
}

}  // namespace qv

/*
 * Runs the popup menu windows from opening to deletion, together with the service that opens them
 * for popup menus and drop-down buttons. Popup() adds generated links, limits what is shown, makes
 * the controls, computes the placement and then shows or animates the window. ClosePopup() undoes
 * this once, guarded by closing_, and leaves deletion for later. Painting, mouse and keys all read
 * view_, geometry_ and topIndex_, so changes go through CalcPlacement or SetTopIndex. Handlers can
 * close or free the window at many points, which is why Lifetime() and closing_ are tested after
 * such calls.
 */
#include "ui/bars/SubMenuControl.h"

#include <QCursor>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QVariantAnimation>
#include <algorithm>

#include "bars/BarHints.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/ButtonControl.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/MenuTearOff.h"
#include "ui/bars/PopupDeletion.h"
#include "ui/bars/BarShadowWindows.h"
#include "ui/bars/QtBarConversions.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

TRect Moved(TRect R, int Dx, int Dy) { return {R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy}; }

// The animation shows one frame per step of about a display tick.
constexpr int kFrameMilliseconds = 10;

}  // namespace

// ---------------------------------------------------------------- the windows of a library

BarMenuWindows::BarMenuWindows(BarLibrary& Library, BarTimerSource& Timers)
    : library_(&Library), timers_(&Timers), hover_(Timers) {
    // The library holds one such object, the latest one made; Of() casts it back to this class.
    library_->PopupMenuWindows = this;
}

BarMenuWindows::~BarMenuWindows() {
    // A newer object may have taken the place, and it must stay registered.
    if (library_->PopupMenuWindows == this) library_->PopupMenuWindows = nullptr;
}

BarMenuWindows* BarMenuWindows::Of(const TuxBarManager& Manager) {
    // The result is null when no menu service is registered, and callers have to test for it.
    return dynamic_cast<BarMenuWindows*>(Manager.Library().PopupMenuWindows);
}

TRect BarMenuWindows::WorkArea(BarPoint P) const {
    // A function set here replaces the screen lookup.
    if (WorkAreaAt) return WorkAreaAt(P);
    QScreen* screen = QGuiApplication::screenAt(QPoint(P.X, P.Y));
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    // With no screen at all, a square of 1048576 pixels stands in, so the menu is in effect not
    // limited.
    if (screen == nullptr) return {0, 0, 1 << 20, 1 << 20};
    return ToTRect(screen->availableGeometry());
}

void BarMenuWindows::ShowPopupMenu(TuxBarPopupMenu& Menu, const PopupMenuOpening& Opening) {
    // A window holding the mouse lets go of it: the menu takes the mouse from here on.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    // The window is not kept or freed here. It schedules its own deletion in ClosePopup.
    auto* w = new TuxBarSubMenuControl(Menu.Manager(), Menu.ItemLinks());
    w->RequestedPos = Opening.At;
    w->OwnerWidth = Opening.OwnerWidth;
    w->OwnerHeight = Opening.OwnerHeight;
    w->Animating = Opening.Animate;
    TuxBarPopupMenu* menu = &Menu;
    // Both handlers hold a bare pointer to the menu. If the menu goes first, PopupMenuGoing closes
    // the window through LinksGoing, which drops the close handler.
    w->OnPopupHandler = [menu] { menu->DoPopup(); };
    w->OnCloseUpHandler = [menu] { menu->DoCloseUp(); };
    // The loop ends when the window closes, whatever closes it (a click, Escape, the menu or
    // its links going away meanwhile); nothing of the menu is touched afterwards.
    QEventLoop loop;
    // The window can close inside Popup(), before the loop runs. A quit() at that moment has no
    // effect, so without this flag exec() would wait for a signal that had already come.
    bool closed = false;
    QObject::connect(w, &TuxBarSubMenuControl::Closed, &loop, [&closed, &loop] {
        closed = true;
        loop.quit();
    });
    w->Popup();
    if (Opening.ModalLoop && !closed) loop.exec();
}

void BarMenuWindows::PopupMenuGoing(TuxBarPopupMenu& Menu) {
    // Menu.ItemLinks() still knows its window here, so this must be called before the links are
    // destroyed.
    if (auto* w = dynamic_cast<TuxBarSubMenuControl*>(Menu.ItemLinks().BarControl())) w->LinksGoing();
}

void BarMenuWindows::ConnectDropDown(TuxBarButton& Button) {
    TuxBarButton* button = &Button;
    Button.ShowDropDownMenu = [this, button](TuxBarPopupMenu& Menu, const TuxBarButton::DropDownRequest& R) {
        // The control whose drop-down this is: the dropped-down link of the button.
        TuxBarButtonControl* owner = nullptr;
        // A button can have a link on several bars. The one that is dropped down decides the
        // owner, and the last wins if there were more.
        for (int i = 0; i < button->LinkCount(); ++i) {
            auto* c = dynamic_cast<TuxBarButtonControl*>(button->Links(i)->Control());
            if (c != nullptr && c->DroppedDown) owner = c;
        }
        auto* w = new TuxBarSubMenuControl(Menu.Manager(), Menu.ItemLinks());
        w->RequestedPos = {R.X, R.Y};
        w->OwnerWidth = R.OwnerWidth;
        w->OwnerHeight = R.OwnerHeight;
        // A drop-down opened by key appears at once and gets its first link selected below. One
        // opened by mouse may animate and selects nothing.
        w->Animating = R.ByMouse;
        w->OwnerButtonControl = owner;
        // The menu shows the pictures of the bar its button is on.
        if (auto* bar = owner != nullptr ? dynamic_cast<TCustomuxBarControl*>(owner->Parent) : nullptr)
            w->Images = bar->Images;
        TuxBarPopupMenu* menu = &Menu;
        w->OnPopupHandler = [menu] { menu->DoPopup(); };
        w->OnCloseUpHandler = [menu] { menu->DoCloseUp(); };
        w->Popup();
        // Popup() runs the menu's handler, which may already have closed the window.
        if (!R.ByMouse && !w->Closing()) {
            TuxBarItemLink* first = Menu.ItemLinks().First();
            if (first != nullptr && first->Control() != nullptr) w->SelectControl(first->Control());
        }
    };
}

// ---------------------------------------------------------------- life

TuxBarSubMenuControl::TuxBarSubMenuControl(TuxBarManager& Manager, TuxBarItemLinks& Links)
    : TCustomuxBarControl(Manager, Links, nullptr) {
    // A frameless tool window that does not take the focus, so the program's active window stays
    // active while the menu is open.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setVisible(false);
    resize(100, 10);
    // The flat style's shadow, joined with the shadow of the item the menu was opened from; not
    // while the opening animation runs.
    shadow_ = new BarShadowWindows(
        *this, [this] { return IsShadowVisible() && run_ == nullptr && !closing_; },
        [this] {
            // The opener is a sub-item control or the control of a drop-down button. Without
            // either, the empty rectangle means there is no shadow to join.
            const TuxBarItemControl* owner = OwnerItemControl != nullptr ? OwnerItemControl : ownerButton_.Get();
            if (owner == nullptr || owner->Parent == nullptr) return TRect{};
            const TRect r = owner->ItemRect();
            const BarPoint tl = owner->Parent->ClientToScreen({r.Left, r.Top});
            return TRect{tl.X, tl.Y, tl.X + RectWidth(r), tl.Y + RectHeight(r)};
        });
    shadow_->PlacedRect = [this] { return geometry_.Placement.Bounds; };
}

BarPoint TuxBarSubMenuControl::ClientToScreen(BarPoint P) const {
    // Where the menu placed itself: a window manager may report the reparented window at a place
    // inside its own frame.
    const TRect& b = geometry_.Placement.Bounds;
    // Used once the menu has been placed; before that the bounds are empty and the base class
    // answers.
    if (isWindow() && b.Right > b.Left && b.Bottom > b.Top) return {b.Left + P.X, b.Top + P.Y};
    return TCustomuxBarControl::ClientToScreen(P);
}

TuxBarSubMenuControl::~TuxBarSubMenuControl() {
    if (!closing_) {
        // Freed without closing (the program ends): the same steps, without the owner.
        OnCloseUpHandler = nullptr;
        // Closing also releases the links and emits Closed, so a modal loop waiting on this window
        // ends.
        ClosePopup();
    }
}

BarMenuWindows* TuxBarSubMenuControl::Windows() const { return BarMenuWindows::Of(BarManager()); }

TuxBarPopupMenu* TuxBarSubMenuControl::OwnerPopupMenu() const {
    // Once closing has begun the links are let go, so the owner is no longer asked for.
    return closing_ ? nullptr : ItemLinks().OwnerPopupMenu();
}

TCustomuxBarSubItem* TuxBarSubMenuControl::OwnerSubItem() const {
    return closing_ ? nullptr : ItemLinks().OwnerSubItem();
}

bool TuxBarSubMenuControl::Detachable() const {
    const TCustomuxBarSubItem* item = OwnerSubItem();
    return item != nullptr && item->Detachable;
}

int TuxBarSubMenuControl::SideBand() const {
    // The popup menu is asked before the sub-item. PaintBackground uses the same order when it
    // lets the owner paint the band.
    if (const TuxBarPopupMenu* m = OwnerPopupMenu()) return m->BarSize();
    if (const TCustomuxBarSubItem* s = OwnerSubItem()) return s->BarSize();
    return 0;
}

bool TuxBarSubMenuControl::LinksCustomizable() const {
    if (BarManager().Designing) return true;
    if (OwnerPopupMenu() != nullptr) return true;
    // The cast leaves out owners that are not plain sub-items; their menus can be customised at
    // design time and not otherwise.
    const auto* sub = dynamic_cast<const TuxBarSubItem*>(OwnerSubItem());
    return sub != nullptr && sub->AllowCustomizing;
}

// shown_ keeps this false while the animation is still being prepared.
bool TuxBarSubMenuControl::AnimationRunning() const { return Animating && run_ != nullptr && shown_; }

TCustomuxBarControl* TuxBarSubMenuControl::RootToolbar() const {
    const TCustomuxBarControl* w = this;
    while (w->ParentBarControl != nullptr) w = w->ParentBarControl;
    if (w->IsToolbar()) return const_cast<TCustomuxBarControl*>(w);
    // A menu dropped from a button has no parent bar, so the toolbar is found through the button
    // that opened it.
    if (const auto* p = dynamic_cast<const TuxBarSubMenuControl*>(w); p != nullptr && p->ownerButton_.Get() != nullptr)
        return dynamic_cast<TCustomuxBarControl*>(p->ownerButton_.Get()->Parent);
    return nullptr;
}

// ---------------------------------------------------------------- opening

void TuxBarSubMenuControl::CalcMetrics() {
    const QFontMetrics fm(font());
    // Takes both the line height and the height of the ink of a capital with a descender, as the
    // row sizes are made from the two.
    metrics_ = MakePopupMetrics(fm.height(), fm.boundingRect(QStringLiteral("Qq")).height(), BarManager().IsFlat());
}

void TuxBarSubMenuControl::Popup() {
    const std::weak_ptr<const char> self = Lifetime();
    if (OnPopupHandler) OnPopupHandler();
    // The handler just run may have closed or freed this window, in which case nothing here may be
    // touched.
    if (self.expired() || closing_) return;
    TuxBarManager& m = BarManager();
    const bool customizing = IsCustomizing();
    // The rest of the class reads the owner through ownerButton_, so it is taken over before
    // anything is laid out.
    ownerButton_.Set(OwnerButtonControl);
    // Opening: the chain, the links shown, the place and the layout.
    ItemLinks().OnGoing = [this] { LinksGoing(); };
    // The links now belong to an open window, which ClosePopup undoes with SetActive(false) and
    // ReleaseLinks().
    SetActive(true);
    chain_.FullMenusShown = FullMenusShown;
    // The links of window and file lists stand in place of their item's link while open.
    AddGeneratedLinks();
    LimitPopupLinks(ItemLinks(), m.UsesRecentItems(), FullMenusShown);
    CreateControls();
    // CalcPlacement needs metrics_ and asks the controls for their sizes, so both have to be ready
    // before it.
    CalcMetrics();
    topIndex_ = 0;
    CalcPlacement();
    // What the timers need to know of the menu is fixed at opening: whether recent links are used,
    // whether the full menu may come by itself, and whether the user is customising.
    PopupExpandTimers::Settings settings{m.UsesRecentItems(), m.ShowFullMenusAfterDelay, customizing};
    PopupExpandTimers::Callbacks callbacks;
    callbacks.Expand = [this] { Expand(); };
    callbacks.RepaintMark = [this] {
        // The state may have changed by a timer: the button is drawn from the window's copy.
        if (expand_ && !closing_) MarkState = expand_->MarkState();
        update(ToQRect(Moved(geometry_.Layout.ExpandButton, geometry_.Client.Left, geometry_.Client.Top)));
    };
    callbacks.Hint = [this](bool Show, const std::string& Text) {
        if (BarHintsPort* hints = Library().Hints) hints->UpdateHint(BarManager(), Show, Text);
    };
    // These two are asked when a timer fires, not at opening, because a sub-menu or an edit may
    // have started since.
    callbacks.SubMenuOpen = [this] { return OpenedSubMenu != nullptr; };
    callbacks.EditingSelection = [this] { return SelectedIsEditing(); };
    // Without the menu service there are no timers. The menu still opens, but scroller_ and
    // expand_ stay null, hence the tests for them throughout the class.
    if (BarMenuWindows* windows = Windows()) {
        PopupScroller::Callbacks scroll;
        scroll.ArrowUnderCursor = [this] {
            const int dir = ScrollArrowAt(CursorPos());
            return dir < 0 ? PopupScroller::Arrow::Up : dir > 0 ? PopupScroller::Arrow::Down : PopupScroller::Arrow::None;
        };
        scroll.Scroll = [this](bool Up) {
            const int next = ScrollStep(geometry_.LayoutInput, Up);
            // At the end of the list the step gives the same index, and false tells the scroller
            // that nothing moved.
            if (next == topIndex_) return false;
            SetTopIndex(next);
            return true;
        };
        scroll.Stopped = [this] {
            // Hot tracking resumes where the cursor rests.
            LastMousePos = {-1, -1};
            if (!closing_) HandleMouseMove(CursorPos());
        };
        scroller_ = std::make_unique<PopupScroller>(windows->Timers(), std::move(scroll));
        expand_ = std::make_unique<PopupExpandTimers>(windows->Timers(), chain_, settings, std::move(callbacks));
        // Set before Activated(), so the waits start out knowing whether there are links to
        // expand.
        expand_->HiddenLinks = view_.MarkExists;
        expand_->Activated();
    }
    // Animating was just a wish until here. The manager's setting, the number of visible links and
    // customising can turn it down.
    const bool animate = PopupAnimates(Animating, m.MenuAnimations, ItemLinks().VisibleCount(), customizing);
    Animating = animate;
    if (animate) StartAnimation();
    else {
        show();
        shown_ = true;
    }
    // Showing the window can deliver events, so the sound waits until the menu is known to be
    // still open.
    if (self.expired() || closing_) return;
    Library().Sounds.PlayMenuSound(0);
}

void TuxBarSubMenuControl::CalcPlacement() {
    TuxBarManager& m = BarManager();
    view_ = ViewPopupLinks(ItemLinks(), m.UsesRecentItems(), FullMenusShown, [](const TuxBarItemLink& l) {
        // A link without a control counts with height 0 and does not break the layout.
        return l.Control() != nullptr ? l.Control()->GetRealHeight() : 0;
    });
    int widest = 0;
    for (TuxBarItemLink* l : view_.Links)
        if (l->Control() != nullptr) widest = std::max(widest, l->Control()->GetRealWidth());
    PopupGeometryInput in;
    in.Metrics = metrics_;
    in.Flat = m.IsFlat();
    in.SideBand = SideBand();
    in.Detachable = Detachable();
    in.WidestControl = widest;
    in.TopIndex = topIndex_;
    // The point first asked for is kept in RequestedPos, so placing the menu again after a rebuild
    // or an expansion starts from there and not from where the window stands.
    in.Request.Requested = RequestedPos;
    in.Request.OwnerWidth = OwnerWidth;
    in.Request.OwnerHeight = OwnerHeight;
    in.Request.OpensRightwards = OpensRightwards;
    in.Request.OpensDownwards = OpensDownwards;
    BarMenuWindows* windows = Windows();
    in.Request.WorkArea = windows != nullptr ? windows->WorkArea(RequestedPos) : TRect{0, 0, 1 << 20, 1 << 20};
    geometry_ = CalcPopupGeometry(in, view_);
    if (Place) {
        // The whole placement follows (the shadow, the points of its sub-menus, the animation).
        PopupPlacement& p = geometry_.Placement;
        const TRect asked = p.Bounds;
        p.Bounds = Place(asked);
        // Place may move the window to the other side of the point. If the asked left edge was 300
        // and the new right edge is 300 or less, the menu lies to the left and counts as anchored
        // on its right. The animation slides accordingly.
        p.AnchoredRight = p.Bounds.Right <= asked.Left;
        p.AnchoredBottom = p.Bounds.Bottom <= asked.Top;
    }
    setGeometry(ToQRect(geometry_.Placement.Bounds));
    ApplyLayout();
}

void TuxBarSubMenuControl::ApplyLayout() {
    TuxBarItemLinks& links = ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
        TuxBarItemLink* l = links[i];
        // Cleared for every link first, since links that are hidden or scrolled away get no row
        // below and must not keep the place of an earlier layout.
        l->ItemRect = {};
        if (TuxBarItemControl* c = l->Control()) {
            c->BeginGroupRect = {};
            c->NotRecent = c->RunStart = c->LastInRow = false;
        }
    }
    const PopupLayout& lay = geometry_.Layout;
    const int first = lay.FirstShown(), last = lay.LastShown();
    // A negative index means that no row is shown.
    if (first < 0) return;
    for (int i = first; i <= last; ++i) {
        TuxBarItemLink* l = view_.Links[static_cast<std::size_t>(i)];
        const PopupRow& row = lay.Rows[static_cast<std::size_t>(i)];
        const TRect r = RowRect(i);
        l->ItemRect = r;
        TuxBarItemControl* c = l->Control();
        if (c == nullptr) continue;
        c->NotRecent = row.NotRecent;
        c->RunStart = row.RunStart;
        c->LastInRow = i == last;
        // The separator lies in the gap above its row: a row starting at 40 with a separator size
        // of 8 gets the band from 32 to 40.
        if (row.Separator) c->BeginGroupRect = {r.Left, r.Top - metrics_.SeparatorSize, r.Right, r.Top};
    }
}

TRect TuxBarSubMenuControl::RowRect(int Row) const {
    // An index outside the rows gives an empty rectangle, so callers need not check it first.
    if (Row < 0 || Row >= static_cast<int>(geometry_.Layout.Rows.size())) return {};
    return Moved(geometry_.Layout.Rows[static_cast<std::size_t>(Row)].Rect, geometry_.Client.Left, geometry_.Client.Top);
}

TRect TuxBarSubMenuControl::DetachBarRect() const {
    if (!Detachable()) return {};
    // The bar fills the space between the frame and the client area. In the flat style a window
    // 120 wide has it from 2 to 118.
    const int inset = BarManager().IsFlat() ? 2 : 3;
    return {inset, 1, width() - inset, geometry_.Client.Top - 1};
}

void TuxBarSubMenuControl::SetTopIndex(int Value) {
    const int n = static_cast<int>(view_.Links.size());
    // The inner max keeps the upper bound at 0 for an empty view, as std::clamp needs a range that
    // is not reversed.
    Value = std::clamp(Value, 0, std::max(n - 1, 0));
    if (Value == topIndex_) return;
    topIndex_ = Value;
    geometry_.LayoutInput.TopIndex = Value;
    // Scrolling lays out the rows again but leaves size and place of the window alone, so
    // CalcPlacement is not needed.
    geometry_.Layout = LayoutPopup(geometry_.LayoutInput);
    ApplyLayout();
    update();
}

void TuxBarSubMenuControl::Rebuild() {
    if (closing_ || !shown_) return;
    // The controls are about to be destroyed, so the selection is remembered by its link. The
    // pointer is just compared later, and a link that has gone is simply not found.
    const TuxBarItemLink* selected = SelectedControl() != nullptr ? SelectedControl()->Link : nullptr;
    ClearSelection();
    DestroyControls();
    CreateControls();
    LimitPopupLinks(ItemLinks(), BarManager().UsesRecentItems(), FullMenusShown);
    CalcMetrics();
    CalcPlacement();
    // After a rebuild the menu may have fewer rows. The first row then moves back so that the
    // space at the end is used.
    const int back = ScrollBackForSpace(geometry_.LayoutInput);
    if (back != topIndex_) {
        // A value that clamping cannot give, so SetTopIndex does not return early as unchanged.
        topIndex_ = -1;
        SetTopIndex(back);
    }
    update();
    if (selected != nullptr) {
        TuxBarItemLinks& links = ItemLinks();
        for (int i = 0; i < links.Count(); ++i)
            if (links[i] == selected && links[i]->Control() != nullptr) SelectControl(links[i]->Control());
    }
}

void TuxBarSubMenuControl::AddGeneratedLinks() {
    TuxBarItemLinks& links = ItemLinks();
    // Copied into the measuring function, which is stored in the item and may stay there after
    // this window is gone.
    const QFont menuFont = font();
    for (int i = 0; i < links.Count(); ++i)
        if (auto* mru = dynamic_cast<TuxBarMRUListItem*>(links[i]->Item()))
            mru->TextWidth = [menuFont](std::string_view Text) {
                return QFontMetrics(menuFont).horizontalAdvance(Q(std::string(Text)));
            };
    // generated_ remembers what it added, so Remove() can take out those links in RebuildMenu and
    // in ClosePopup.
    generated_.Add(links, IsCustomizing());
}

void TuxBarSubMenuControl::RebuildMenu() {
    if (closing_) return;
    // The old generated links go first, or the lists would appear twice.
    generated_.Remove();
    AddGeneratedLinks();
    Rebuild();
}

int TuxBarSubMenuControl::SelectedLinkIndex() const {
    const TuxBarItemControl* c = SelectedControl();
    // Gives -1 when nothing is selected, and also when the selected link belongs to another
    // collection than this menu's.
    return c != nullptr && c->Link != nullptr && &c->Link->Collection() == &ItemLinks() ? c->Link->Index() : -1;
}

void TuxBarSubMenuControl::SelectLinkAt(int Index) {
    TuxBarItemLinks& links = ItemLinks();
    if (Index < 0 || Index >= links.Count() || links[Index]->Control() == nullptr) return;
    SelectControl(links[Index]->Control());
}

// Every move of the selection starts the wait again: the expand button lights up four seconds
// after the last one (unless a sub-menu is open from this menu then); only a menu left alone since
// it opened expands by itself.
void TuxBarSubMenuControl::SelectionMoving() {
    // A menu opened without the service has no expansion timers to restart.
    if (expand_) expand_->SelectionChanged();
}

void TuxBarSubMenuControl::Expand() {
    // There is nothing to expand when no links are hidden.
    if (closing_ || !view_.MarkExists) return;
    FullMenusShown = true;
    // The shared chain state is set as well as the window's own flag, since the expansion timers
    // were built on chain_.
    chain_.FullMenusShown = true;
    // A running animation would go on setting frames of the old, smaller placement.
    WaitForAnimation();
    // The window is made again full size at the place first asked for.
    Reopening = true;
    const TuxBarItemLink* selected = SelectedControl() != nullptr ? SelectedControl()->Link : nullptr;
    // The selection is dropped while its control still exists.
    SelectControl(nullptr);
    DestroyControls();
    LimitPopupLinks(ItemLinks(), BarManager().UsesRecentItems(), true);
    CreateControls();
    topIndex_ = 0;
    CalcPlacement();
    if (expand_) expand_->HiddenLinks = false;
    // While Reopening is set, ClosePopup leaves the active state and the owner button alone, so it
    // must be cleared again here.
    Reopening = false;
    // Asks with true and not with Animating, which is false again once the opening animation has
    // finished.
    const bool animate = PopupAnimates(true, BarManager().MenuAnimations, ItemLinks().VisibleCount(), IsCustomizing());
    Animating = animate;
    if (animate) StartAnimation();
    update();
    if (selected != nullptr) {
        TuxBarItemLinks& links = ItemLinks();
        for (int i = 0; i < links.Count(); ++i)
            if (links[i] == selected && links[i]->Control() != nullptr) SelectControl(links[i]->Control());
    }
}

// ---------------------------------------------------------------- closing

void TuxBarSubMenuControl::ClosePopup() {
    // Closing can be reached again from its own handlers, and the second call ends here.
    if (closing_) return;
    const std::weak_ptr<const char> self = Lifetime();
    WaitForAnimation();
    StopScrollTimer();
    if (expand_) expand_->Stop();
    // Sub-menus close first, from the innermost outwards. Their handlers may close or free this
    // window too, so it is tested again before going on.
    if (auto* sub = dynamic_cast<TuxBarSubMenuControl*>(OpenedSubMenu)) sub->ClosePopup();
    if (self.expired() || closing_) return;
    // Set before anything else is called. From here on the owner is no longer reported, painting
    // stops and nested calls return at once.
    closing_ = true;
    // Moved out so that it runs once. It comes before the links are released because it may delete
    // links itself.
    if (auto before = std::move(BeforeClose)) before();
    ControlsLocked = true;
    hide();
    // An expanding menu is not really closing for its owner, so neither the bar nor the button is
    // told.
    if (!Reopening) {
        SetActive(false);
        if (auto* button = dynamic_cast<TuxBarButtonControl*>(ownerButton_.Get()); button != nullptr) {
            auto* bar = dynamic_cast<TCustomuxBarControl*>(button->Parent);
            // The press that closes the menu may be on the button (the filter closes the
            // chain before the button's window sees the press).
            bool overButton = false;
            // With the left button held, the press that closed the menu may be the one on its own
            // button. OwnerButtonOnClose uses this to decide whether the coming release is
            // skipped.
            if (bar != nullptr && (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0) {
                const QPoint c = bar->mapFromGlobal(QCursor::pos());
                overButton = RectContains(button->ItemRect(), {c.x(), c.y()});
            }
            button->DropDownClosed();
            button->Repaint();
            if (bar != nullptr) {
                const PopupOwnerClose c = OwnerButtonOnClose(overButton, bar->IsToolbar(), false);
                // Combined with the old value, so an earlier request to skip the release is not
                // lost.
                bar->SkipButtonUp = bar->SkipButtonUp || c.SkipButtonUp;
                if (c.HideAll) bar->HideAll();
            }
        }
    }
    // The parent may already point to a newer sub-menu, which must stay registered.
    if (ParentBarControl != nullptr && ParentBarControl->OpenedSubMenu == this) ParentBarControl->OpenedSubMenu = nullptr;
    auto closeUp = std::move(OnCloseUpHandler);
    // A moved-from std::function has no defined content, so it is emptied explicitly.
    OnCloseUpHandler = nullptr;
    ItemLinks().OnGoing = nullptr;
    // The links are free for a new window from here, although this one is deleted later.
    ReleaseLinks();
    generated_.Remove();
    // Ends the modal loop of ShowPopupMenu.
    emit Closed();
    // The command of the item chosen in the popup may still run (see PopupDeletion.h).
    DeleteAfterBarEvents(*this);
    // Called last, with the links released and deletion already arranged, because the handler can
    // open the menu again or free its owner. No member is used after it.
    if (closeUp) closeUp();
}

void TuxBarSubMenuControl::LinksGoing() {
    // The owner of the links is going away, so the handlers that would call into it are dropped
    // before the window closes.
    OnCloseUpHandler = nullptr;
    BeforeClose = nullptr;
    ClosePopup();
}

void TuxBarSubMenuControl::HideAll() {
    // A menu with a parent leaves it to the base class to close the whole chain. One without a
    // parent is the root and closes itself.
    if (ParentBarControl != nullptr) {
        TCustomuxBarControl::HideAll();
        return;
    }
    ClosePopup();
}

// ---------------------------------------------------------------- the animation

void TuxBarSubMenuControl::StartAnimation() {
    const PopupPlacement& p = geometry_.Placement;
    // The random number, 0 to 99, is passed in from here, so the plan itself depends on nothing
    // but its arguments.
    plan_ = PlanPopupAnimation(BarManager().MenuAnimations, p.Bounds, p.AnchoredRight, p.AnchoredBottom,
                               QRandomGenerator::global()->bounded(100));
    // A plan without frames means no animation, and the menu appears at its full size.
    if (plan_.Frames <= 0) {
        Animating = false;
        show();
        shown_ = true;
        return;
    }
    // The menu is painted once; the frames show growing parts of that picture.
    picture_ = QPixmap(size());
    picture_.fill(Qt::transparent);
    {
        const bool saved = Animating;
        // render() goes through paintEvent, which with Animating off paints the whole menu and not
        // a frame.
        Animating = false;
        render(&picture_);
        Animating = saved;
    }
    run_ = std::make_unique<PopupAnimationRun>(plan_);
    // The first frame's size is set before show(), or the full window would flash up.
    setGeometry(ToQRect(run_->Next()));
    show();
    shown_ = true;
    auto* a = new QVariantAnimation(this);
    a->setStartValue(1);
    // The value counts frames, one each 10 ms: a plan of 20 frames runs from 1 to 20 in 200 ms.
    a->setEndValue(plan_.Frames);
    a->setDuration(plan_.Frames * kFrameMilliseconds);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& V) { AnimationFrame(V.toInt()); });
    connect(a, &QVariantAnimation::finished, this, [this] { FinishAnimation(); });
    animation_ = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void TuxBarSubMenuControl::AnimationFrame(int Frame) {
    if (run_ == nullptr || closing_) return;
    bool moved = false;
    // A late timer can skip values. With the run at frame 3 and a value of 6, the loop takes the
    // steps between and ends at the right size.
    while (run_->Running() && run_->Frame() < Frame) {
        setGeometry(ToQRect(run_->Next()));
        moved = true;
    }
    if (moved) update();
}

void TuxBarSubMenuControl::FinishAnimation() {
    // Reached from the finished signal and from WaitForAnimation; the second call finds no run and
    // does nothing.
    if (run_ == nullptr) return;
    run_->Complete();
    run_.reset();
    picture_ = QPixmap();
    Animating = false;
    // A closing menu needs neither its final size nor a repaint.
    if (closing_) return;
    setGeometry(ToQRect(plan_.Final));
    update();
    // The shadow stays hidden while run_ exists, so it is updated after the reset above.
    shadow_->Update();
}

void TuxBarSubMenuControl::WaitForAnimation() {
    // Nothing is waited for: a running animation is cut short and the menu jumps to its final
    // state.
    if (run_ == nullptr) return;
    if (QVariantAnimation* a = animation_.data()) {
        animation_ = nullptr;
        // Disconnected before stopping, so no further signal of the animation reaches this window.
        // FinishAnimation is then called directly. The stopped animation deletes itself.
        a->disconnect(this);
        a->stop();
    }
    FinishAnimation();
}

// ---------------------------------------------------------------- expand button and scrolling

void TuxBarSubMenuControl::SetMarkState(int Value) {
    // Without the timer object the value is just stored.
    if (!expand_) {
        MarkState = Value;
        return;
    }
    expand_->SetMarkState(Value);
    // The timer object may settle on another state than the one asked for, so the result is read
    // back.
    if (!closing_) MarkState = expand_->MarkState();
}

int TuxBarSubMenuControl::ScrollArrowAt(BarPoint P) const {
    const PopupLayout& lay = geometry_.Layout;
    // The arrows take the place of the first and last placed rows. The result is -1 for up, 1 for
    // down and 0 elsewhere.
    if (lay.UpArrow && RectContains(RowRect(topIndex_), P)) return -1;
    if (lay.DownArrow && lay.PlacedEnd > 0 && RectContains(RowRect(lay.PlacedEnd - 1), P)) return 1;
    return 0;
}

void TuxBarSubMenuControl::StopScrollTimer() {
    if (scroller_) scroller_->Stop();
}

// ---------------------------------------------------------------- keys

void TuxBarSubMenuControl::KeyToMenu(bool Down, int Key) {
    // Releases are ignored; the menu acts on the press.
    if (!Down) return;
    // The modifiers the key came with (Shift+Tab moves back), not those held when it is handled.
    BarShiftState shift = ShiftOf(QGuiApplication::keyboardModifiers());
    if (PreKey(Key, shift)) return;
    const std::weak_ptr<const char> self = Lifetime();
    KeyDown(Key, shift);
    // The key may have run a command or closed the menu.
    if (self.expired() || closing_) return;
    if (TuxBarItemControl* c = SelectedControl(); c != nullptr && c->Link != nullptr) {
        const auto& links = view_.Links;
        const auto it = std::find(links.begin(), links.end(), c->Link);
        if (it != links.end()) {
            // The position is that in view_.Links, which leaves out hidden links, and not the
            // index in the collection.
            const int to = ScrollToSelection(geometry_.LayoutInput, static_cast<int>(it - links.begin()));
            if (to != topIndex_) SetTopIndex(to);
        }
    }
}

bool TuxBarSubMenuControl::PreKey(int& Key, BarShiftState Shift) {
    // A key first shows the whole menu when it still animates.
    WaitForAnimation();
    // ExtraKey gets no shift state of its own and reads it from here.
    lastShift_ = Shift;
    if (!expand_ || !view_.MarkExists) return false;
    TuxBarItemControl* c = SelectedControl();
    const int last = geometry_.Layout.LastShown();
    // last is tested before it is used as an index, since it is negative when no row is shown.
    const bool onLast = c != nullptr && last >= 0 && c->Link == view_.Links[static_cast<std::size_t>(last)];
    bool repeat = false;
    if (!expand_->Key(Key, Shift, onLast, repeat)) return false;
    // The key expanded the menu and is to act on the full one as well, so it is sent through
    // again. True still goes back, or the caller would handle it a second time.
    if (repeat && !closing_) KeyToMenu(true, Key);
    return true;
}

void TuxBarSubMenuControl::ExtraKey(int& Key) {
    PopupKeyContext ctx;
    TCustomuxBarControl* parent = ParentBarControl;
    // For a menu dropped from a button, the button's bar takes the part of the parent.
    if (parent == nullptr && ownerButton_.Get() != nullptr) parent = dynamic_cast<TCustomuxBarControl*>(ownerButton_.Get()->Parent);
    ctx.HiddenLinks = view_.MarkExists;
    ctx.HasParent = parent != nullptr;
    ctx.ParentIsMenu = parent != nullptr && parent->IsPopupWindow();
    ctx.ParentHasSelection = parent != nullptr && parent->SelectedControl() != nullptr;
    TCustomuxBarControl* root = RootToolbar();
    ctx.HasRootToolbar = root != nullptr;
    ctx.RootToolbarVertical = root != nullptr && root->IsVerticalToolbar();
    const std::weak_ptr<const char> self = Lifetime();
    switch (PopupKey(Key, lastShift_, ctx)) {
        case PopupKeyAnswer::Press:
            if (TuxBarItemControl* c = SelectedControl()) c->Press();
            break;
        case PopupKeyAnswer::CloseThis:
        case PopupKeyAnswer::EscapeThis:
            if (parent != nullptr && parent->SelectedControl() != nullptr) {
                // Back to the toolbar in menu mode: the mouse only lights its titles again.
                if (!parent->IsPopupWindow()) parent->DropDownMode = false;
                // Closing goes through the opener's Deactivate, so that its rules learn of it.
                // Without a selected opener the window closes itself.
                parent->SelectedControl()->Deactivate(true);
            } else {
                ClosePopup();
            }
            break;
        case PopupKeyAnswer::ClosePopup: ClosePopup(); break;
        case PopupKeyAnswer::RootPrevious:
        case PopupKeyAnswer::RootNext: {
            if (root == nullptr) break;
            // Moving along the toolbar closes this menu and can free the bar as well, so the bar
            // is tested before its selection is read.
            const std::weak_ptr<const char> rootLife = root->Lifetime();
            int key = Key == barkey::Left ? barkey::Left : barkey::Right;
            root->KeyDown(key, 0);
            if (rootLife.expired()) break;
            // The item reached on the main menu opens its menu with its first link selected.
            if (TuxBarItemControl* c = root->SelectedControl(); c != nullptr && c->HasSubMenu() && !c->Active())
                c->ControlEnter(false);
            break;
        }
        // Keys with no answer leave Key unchanged, so the caller can go on with them.
        default: return;
    }
    (void)self;
    // Marks the key as used up. Key is the caller's variable, so this is valid even when the menu
    // has gone.
    Key = 0;
}

bool TuxBarSubMenuControl::event(QEvent* Event) {
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        int vk = VirtualKeyOf(key->key());
        // Qt reports Shift+Tab as a key of its own. It is turned back into Tab, and the shift
        // state is added below.
        if (key->key() == Qt::Key_Backtab) vk = barkey::Tab;
        BarShiftState shift = ShiftOf(key->modifiers());
        if (key->key() == Qt::Key_Backtab) shift |= ssShift;
        // PreKey comes first, as it can use up the key by expanding the menu.
        if (vk != 0 && !PreKey(vk, shift)) {
            // The bar window's keys, then the scroll that shows the selection.
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
            const std::weak_ptr<const char> self = Lifetime();
            TCustomuxBarControl::event(&again);
            if (!self.expired() && !closing_) {
                if (TuxBarItemControl* c = SelectedControl(); c != nullptr && c->Link != nullptr) {
                    const auto& links = view_.Links;
                    const auto it = std::find(links.begin(), links.end(), c->Link);
                    if (it != links.end()) {
                        const int to = ScrollToSelection(geometry_.LayoutInput, static_cast<int>(it - links.begin()));
                        if (to != topIndex_) SetTopIndex(to);
                    }
                }
            }
        }
        // Key presses end here, also those without a mapping, and are not passed on to other
        // widgets.
        return true;
    }
    return TCustomuxBarControl::event(Event);
}

// ---------------------------------------------------------------- mouse

void TuxBarSubMenuControl::mousePressEvent(QMouseEvent* Event) {
    // While the menu scrolls under a resting cursor, a press would hit a link the user did not aim
    // at.
    if ((scroller_ && scroller_->Running()) || closing_) return;
    const BarPoint p{Event->position().toPoint().x(), Event->position().toPoint().y()};
    WaitForAnimation();
    const TRect expand = Moved(geometry_.Layout.ExpandButton, geometry_.Client.Left, geometry_.Client.Top);
    if (Event->button() == Qt::LeftButton && expand_ && !RectEmpty(expand) && RectContains(expand, p)) {
        // Pressing the button while it is in state 0 clears the selection first.
        if (expand_->MarkState() == 0) SelectControl(nullptr);
        expand_->Press();
        return;
    }
    if (Event->button() == Qt::LeftButton && RectContains(DetachBarRect(), p)) {
        const std::weak_ptr<const char> self = Lifetime();
        // The handler may close the menu or change its owner, so the item is asked for anew before
        // the drag starts.
        if (TCustomuxBarSubItem* item = OwnerSubItem()) item->DoDetaching();
        // The drag that floats the item's detaching toolbar.
        if (TCustomuxBarSubItem* item = self.expired() ? nullptr : OwnerSubItem())
            MenuTearOffDrag::Start(*this, DetachBarRect(), OwnerItemControl, *item,
                                   [menu = QPointer<TuxBarSubMenuControl>(this)] {
                                       // The drag can outlast the menu, hence the guarded pointer.
                                       if (menu) menu->ClosePopup();
                                   });
        return;
    }
    if (Event->button() == Qt::RightButton && RightPicks()) {
        // A copy that names the left button lets the base class treat the press as an ordinary
        // pick.
        QMouseEvent left(Event->type(), Event->position(), Event->globalPosition(), Qt::LeftButton, Qt::LeftButton,
                         Event->modifiers());
        TCustomuxBarControl::mousePressEvent(&left);
        return;
    }
    TCustomuxBarControl::mousePressEvent(Event);
}

bool TuxBarSubMenuControl::RightPicks() const {
    const auto* parent = dynamic_cast<const TuxBarSubMenuControl*>(ParentBarControl);
    // Passes on the parent's answer, so a sub-menu picks with the right button when the menu it
    // was opened from does.
    return RightButtonPicks(OwnerWidth, OwnerHeight, parent != nullptr && parent->RightPicks());
}

void TuxBarSubMenuControl::mouseReleaseEvent(QMouseEvent* Event) {
    if (closing_) return;
    // The right button picks like the left one in a menu opened at a point.
    if (Event->button() == Qt::RightButton && RightPicks()) {
        // As for the press, but with no button held, which is the state after a release.
        QMouseEvent left(Event->type(), Event->position(), Event->globalPosition(), Qt::LeftButton, Qt::NoButton,
                         Event->modifiers());
        TCustomuxBarControl::mouseReleaseEvent(&left);
        return;
    }
    TCustomuxBarControl::mouseReleaseEvent(Event);
}

void TuxBarSubMenuControl::mouseMoveEvent(QMouseEvent* Event) {
    if (closing_) return;
    WaitForAnimation();
    const std::weak_ptr<const char> self = Lifetime();
    const BarPoint p{Event->position().toPoint().x(), Event->position().toPoint().y()};
    // The item that opened this menu stays selected in its window (a pending close ends).
    if (ParentBarControl != nullptr && OwnerItemControl != nullptr && ParentBarControl->SelectedControl() != OwnerItemControl) {
        TuxBarItemLinks& parentLinks = ParentBarControl->ItemLinks();
        // The opener is looked up among the parent's present controls before it is tracked, since
        // the parent may have made new ones.
        for (int i = 0; i < parentLinks.Count(); ++i)
            if (parentLinks[i]->Control() == OwnerItemControl) {
                ParentBarControl->HotTrackControl(OwnerItemControl);
                break;
            }
        // Tracking in the parent can close this very menu.
        if (self.expired() || closing_) return;
    } else if (ParentBarControl != nullptr && OwnerItemControl != nullptr) {
        // The opener is still selected; activating it again cancels a close that is waiting.
        OwnerItemControl->Activate(false);
        if (self.expired() || closing_) return;
    }
    if (Detachable()) {
        // Takes the old hover state and the new position and says what changed, so repaints and
        // hints come on entering or leaving and not on every move.
        const DetachBarHover h = DetachBarMove(DetachHot, RectContains(DetachBarRect(), p), SelectedControl() != nullptr);
        DetachHot = h.Hot;
        if (h.Repaint) update(ToQRect(DetachBarRect()));
        SetSizeAllCursor(h.Hot);
        if (BarHintsPort* hints = Library().Hints) {
            if (h.ShowHint) hints->UpdateHint(BarManager(), true, h.HintText);
            else if (h.HideHint) hints->UpdateHint(BarManager(), false);
        }
    }
    if (expand_) {
        const TRect expand = Moved(geometry_.Layout.ExpandButton, geometry_.Client.Left, geometry_.Client.Top);
        // An empty rectangle means there is no expand button, and the cursor then counts as
        // outside.
        expand_->MouseMove(!RectEmpty(expand) && RectContains(expand, p));
        if (self.expired() || closing_) return;
        MarkState = expand_->MarkState();
    }
    if (const int dir = ScrollArrowAt(p); dir != 0) {
        // The base's move handling records the cursor the scroll timer looks at.
        const bool moved = LastMousePos != ClientToScreen(p);
        // moved had to be worked out before this call, which records the new cursor position.
        TCustomuxBarControl::mouseMoveEvent(Event);
        if (self.expired() || closing_) return;
        if (scroller_) scroller_->MouseMove(dir < 0 ? PopupScroller::Arrow::Up : PopupScroller::Arrow::Down, moved);
        return;
    }
    // The cursor is on neither arrow, so a scroll still running has to end.
    StopScrollTimer();
    TCustomuxBarControl::mouseMoveEvent(Event);
    // The base's move sets the default cursor: over the detach bar it is the size-all one.
    if (!self.expired() && !closing_ && DetachHot) SetSizeAllCursor(true);
}

void TuxBarSubMenuControl::leaveEvent(QEvent* Event) {
    if (DetachHot) {
        // No further move event comes after leaving, so the detach bar's highlight is taken back
        // here.
        DetachHot = false;
        update(ToQRect(DetachBarRect()));
    }
    StopScrollTimer();
    TCustomuxBarControl::leaveEvent(Event);
}

// ---------------------------------------------------------------- painting

void TuxBarSubMenuControl::paintEvent(QPaintEvent* Event) {
    // Once closing has begun the links and controls may be gone.
    if (ControlsLocked || closing_) return;
    if (Animating && run_ != nullptr) {
        // A frame: the picture slides out of the anchored edges.
        QPainter p(this);
        // A window 40 wide over a picture 100 wide starts at x -60 when anchored on the right, and
        // so shows the picture's right end. Without a bottom anchor the lower end shows first, and
        // the menu slides down.
        const int x = plan_.AnchoredRight ? width() - picture_.width() : 0;
        const int y = plan_.AnchoredBottom ? 0 : height() - picture_.height();
        p.drawPixmap(x, y, picture_);
        return;
    }
    TCustomuxBarControl::paintEvent(Event);
    // Painted after the rows, because the scroll arrows cover the rows they stand on.
    PaintWindowOverlay();
}

void TuxBarSubMenuControl::PaintBackground(QPainter& Painter) {
    const QPalette& pal = palette();
    const bool flat = BarManager().IsFlat();
    Painter.fillRect(rect(), GetBkBrush());
    // The frame.
    if (flat) {
        Painter.setPen(pal.color(QPalette::Dark));
        // drawRect with a one-pixel pen reaches one pixel beyond width and height, so both are
        // reduced by one.
        Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        Painter.setPen(pal.color(QPalette::Light));
        Painter.drawLine(0, 0, width() - 1, 0);
        Painter.drawLine(0, 0, 0, height() - 1);
        Painter.setPen(pal.color(QPalette::Shadow));
        Painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        Painter.drawLine(0, height() - 1, width() - 1, height() - 1);
        Painter.setPen(pal.color(QPalette::Dark));
        Painter.drawLine(width() - 2, 1, width() - 2, height() - 2);
        Painter.drawLine(1, height() - 2, width() - 2, height() - 2);
    }
    // Runs of links not recently used are recessed on a lighter brush.
    const QColor face = pal.color(QPalette::Button);
    const BarRgb recent = RecentBrushColour({face.red(), face.green(), face.blue()});
    const PopupLayout& lay = geometry_.Layout;
    const int first = lay.FirstShown(), last = lay.LastShown();
    // The test of first belongs to the condition: an empty layout gives a negative index, which
    // must not be used on the rows.
    for (int i = first; first >= 0 && i <= last; ++i) {
        const PopupRow& row = lay.Rows[static_cast<std::size_t>(i)];
        const TRect r = RowRect(i);
        // Reaches one pixel further left and two further right than the row.
        if (row.NotRecent) Painter.fillRect(ToQRect(r).adjusted(-1, 0, 2, 0), QColor(recent.R, recent.G, recent.B));
        if (row.RunStart && !flat) {
            // The line lies above the row where a run begins: dark where a recessed run starts,
            // light where the raised links resume.
            Painter.setPen(row.NotRecent ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
            Painter.drawLine(r.Left, r.Top - 1, r.Right - 1, r.Top - 1);
        }
    }
    // The side band, painted by the owner.
    const int band = SideBand();
    if (band > 0) {
        const TRect b{geometry_.Client.Left, geometry_.Client.Top, geometry_.Client.Left + band, geometry_.Client.Bottom};
        QPainter* saved = bandPainter_;
        // Set while the owner's handler runs, so that painting done by it can find this painter.
        // The old value comes back afterwards, which keeps nested painting right.
        bandPainter_ = &Painter;
        Painter.save();
        // Keeps the owner's drawing inside the band, and restore() takes the clip off again.
        Painter.setClipRect(ToQRect(b));
        if (TuxBarPopupMenu* m = OwnerPopupMenu()) m->DoPaintBar(b);
        else if (TCustomuxBarSubItem* s = OwnerSubItem(); s != nullptr && s->OnPaintBar) s->OnPaintBar(*s, b);
        Painter.restore();
        bandPainter_ = saved;
    }
}

void TuxBarSubMenuControl::PaintWindowOverlay() {
    QPainter painter(this);
    const QPalette& pal = palette();
    const PopupLayout& lay = geometry_.Layout;
    const QColor text = pal.color(QPalette::ButtonText);
    auto triangle = [&](const TRect& r, bool up) {
        if (RectEmpty(r)) return;
        // Wipes the link painted underneath, as the arrow replaces its row.
        painter.fillRect(ToQRect(r), GetBkBrush());
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        const int n = std::max(ArrowSize(), 3);
        QPolygon poly;
        // For n 4 the upward triangle has its base at cy + 2, from cx - 4 to cx + 4, and its tip
        // at cy - 3.
        if (up) poly << QPoint(cx - n, cy + n / 2) << QPoint(cx + n, cy + n / 2) << QPoint(cx, cy - n / 2 - 1);
        else poly << QPoint(cx - n, cy - n / 2) << QPoint(cx + n, cy - n / 2) << QPoint(cx, cy + n / 2 + 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(text);
        painter.drawPolygon(poly);
    };
    if (lay.UpArrow) triangle(RowRect(topIndex_), true);
    if (lay.DownArrow && lay.PlacedEnd > 0) triangle(RowRect(lay.PlacedEnd - 1), false);
    // The expand button: two small chevrons pointing down.
    const TRect e = Moved(lay.ExpandButton, geometry_.Client.Left, geometry_.Client.Top);
    if (!RectEmpty(e)) {
        const bool hot = MarkState == 1;
        const QColor face = pal.color(QPalette::Button);
        const BarRgb recent = RecentBrushColour({face.red(), face.green(), face.blue()});
        if (hot && BarManager().IsFlat()) {
            painter.fillRect(ToQRect(e), GetHighlightBrush());
            painter.setPen(pal.color(QPalette::Highlight));
            painter.drawRect(ToQRect(e).adjusted(0, 0, -1, -1));
        } else {
            // The hot button of the standard style uses the same lighter colour as the links not
            // recently used, with a raised edge around it.
            painter.fillRect(ToQRect(e), hot ? QColor(recent.R, recent.G, recent.B) : GetBkBrush().color());
            if (hot) {
                painter.setPen(pal.color(QPalette::Light));
                painter.drawLine(e.Left, e.Top, e.Right - 1, e.Top);
                painter.setPen(pal.color(QPalette::Dark));
                painter.drawLine(e.Left, e.Bottom - 1, e.Right - 1, e.Bottom - 1);
            }
        }
        painter.setPen(text);
        // For a button from 100 to 112, cy is 106 - 2 = 104, so the chevrons start at 104 and 108.
        // Each is drawn twice, one pixel apart, to make it thicker.
        const int cx = (e.Left + e.Right) / 2, cy = (e.Top + e.Bottom) / 2 - 2;
        for (int k = 0; k < 2; ++k) {
            const int y = cy + k * 4;
            painter.drawLine(cx - 2, y, cx, y + 2);
            painter.drawLine(cx, y + 2, cx + 2, y);
            painter.drawLine(cx - 2, y + 1, cx, y + 3);
            painter.drawLine(cx, y + 3, cx + 2, y + 1);
        }
    }
    // The detach bar of a tear-off menu.
    const TRect d = DetachBarRect();
    if (!RectEmpty(d)) {
        if (BarManager().IsFlat()) {
            painter.fillRect(ToQRect(d), DetachHot ? GetHighlightBrush() : GetBkBrush());
            const int mid = (d.Left + d.Right) / 2;
            painter.setPen(DetachHot ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Dark));
            // The grip is made of lines on alternate rows, from 16 pixels left of the middle to 16
            // pixels right of it.
            for (int y = d.Top + 1; y < d.Bottom - 1; y += 2) painter.drawLine(mid - 16, y, mid + 16, y);
        } else {
            painter.fillRect(ToQRect(d), DetachHot ? QColor(0, 0, 128) : QColor(128, 128, 128));
        }
    }
}

void TuxBarSubMenuControl::PaintSeparator(QPainter& Painter, const TRect& R) {
    if (RectEmpty(R)) return;
    // An etched line inset by the manager's menu indent.
    const int indent = std::min(BarManager().MenuSeparatorIndent(), RectWidth(R) / 4);
    // The dark line lies just above the middle and the light one below it: for a band from 30 to
    // 38 they are at 33 and 34.
    const int y = (R.Top + R.Bottom) / 2 - 1;
    Painter.setPen(palette().color(QPalette::Dark));
    Painter.drawLine(R.Left + indent, y, R.Right - 1 - indent, y);
    Painter.setPen(palette().color(QPalette::Light));
    Painter.drawLine(R.Left + indent, y + 1, R.Right - 1 - indent, y + 1);
}

// ---------------------------------------------------------------- help of an entry

TuxBarItemControl* MenuOpenerOf(const TCustomuxBarControl& Window) {
    // A window that is not such a menu, like a toolbar, has no opener, and the result is null.
    const auto* menu = dynamic_cast<const TuxBarSubMenuControl*>(&Window);
    return menu != nullptr ? menu->OwnerItemControl : nullptr;
}

const TuxBarItem* HelpItemAt(const TCustomuxBarControl& Window, BarPoint Local) {
    if (TuxBarItemControl* c = Window.ControlAtPos(Local); c != nullptr && c->Item() != nullptr) {
        // A help context of 0 means the entry has no help of its own, and the search goes on with
        // the entries that opened the menus.
        if (c->Item()->HelpContext != 0) return c->Item();
    }
    // Up through the entries that opened the menus.
    for (const TCustomuxBarControl* w = &Window; w != nullptr; w = w->ParentBarControl)
        if (TuxBarItemControl* opener = MenuOpenerOf(*w); opener != nullptr && opener->Item() != nullptr &&
                                                           opener->Item()->HelpContext != 0)
            return opener->Item();
    // Neither the entry nor an opener in the chain has help.
    return nullptr;
}

}  // namespace qv

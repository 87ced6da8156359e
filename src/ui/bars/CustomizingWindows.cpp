/*
 * Puts a bar manager's customising tools on the screen: link drags, the right-click popups and the
 * quick-customise popup behind a toolbar's mark. Bar windows and dock sites call static hooks,
 * which look up the manager's CustomizingWindows in a registry and pass the event on. That object
 * builds a LibraryPopup from entry lists computed elsewhere, fills it with items of the manager
 * and shows it. Popups delete themselves after closing, so the object holds them in QPointers, and
 * their late callbacks check that a link still exists before touching it. Handlers must be set
 * before Show, since closing reports through them.
 */
#include "ui/bars/CustomizingWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <map>

#include "bars/BarButtons.h"
#include "bars/BarFrame.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/CustomizingDialogModel.h"
#include "core/ResourceTexts.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/CommandDragLoop.h"
#include "ui/bars/CustomizeDialog.h"
#include "ui/bars/PopupDeletion.h"
#include "ui/bars/ToolbarWindow.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// Maps a manager to its windows object without owning either. The constructor adds the entry and
// the destructor erases it; the map being empty is also the signal for installing or removing the
// static hooks.
std::map<const TuxBarManager*, CustomizingWindows*>& Registry() {
    static std::map<const TuxBarManager*, CustomizingWindows*> r;
    return r;
}

// 0 docked toolbar, 1 floating toolbar, 2 menu: what lies over what on the screen.
int Layer(const TCustomuxBarControl& W) {
    // The popup test must come first: a menu is not a docked toolbar either, so without it a menu
    // would answer 1 and rank level with floating toolbars.
    if (W.IsPopupWindow()) return 2;
    return W.IsDockedToolbar() ? 0 : 1;
}

// The link still belongs to one of the manager's collections.
bool LinkExists(const TuxBarManager& M, const TuxBarItemLink* Link) {
    // Popup callbacks keep a plain link pointer while the user may delete links, so they ask this
    // before using it. The search covers the bars, the manager's sub-menu items and its popup
    // menus, and a null link answers false.
    if (Link == nullptr) return false;
    const auto holds = [Link](const TuxBarItemLinks& Links) { return Links.IndexOf(*Link) >= 0; };
    for (int i = 0; i < M.BarCount(); ++i)
        if (holds(M.Bar(i).ItemLinks())) return true;
    for (int i = 0; i < M.ItemCount(); ++i)
        if (auto* sub = dynamic_cast<const TCustomuxBarSubItem*>(&M.Item(i)); sub && holds(sub->ItemLinks()))
            return true;
    for (int i = 0; i < M.PopupMenuCount(); ++i)
        if (holds(M.PopupMenu(i).ItemLinks())) return true;
    return false;
}

// The hooks are static and shared by all managers, so each one finds its target through Of at the
// moment of the call. A window whose manager has no CustomizingWindows gets no reaction.
void InstallHooks() {
    TCustomuxBarControl::LinkDragStarter = [](TCustomuxBarControl& W, TuxBarItemLink& Link) {
        if (CustomizingWindows* c = CustomizingWindows::Of(W.BarManager())) c->StartLinkDrag(W, Link);
    };
    TCustomuxBarControl::CustomizingPopupOpener = [](TCustomuxBarControl& W, TuxBarItemLink* Link, BarPoint S) {
        if (CustomizingWindows* c = CustomizingWindows::Of(W.BarManager())) c->ShowCustomizingPopup(Link, {S.X, S.Y});
    };
    TCustomuxBarControl::ToolbarsPopupOpener = [](TCustomuxBarControl& W, BarPoint S) {
        if (CustomizingWindows* c = CustomizingWindows::Of(W.BarManager())) c->ShowToolbarsPopup({S.X, S.Y});
    };
    TuxBarControl::MarkPressWatcher = [](TuxBarControl& W, bool Pressed) {
        CustomizingWindows* c = CustomizingWindows::Of(W.BarManager());
        if (c == nullptr) return;
        // A press goes through MarkPressed, which may swallow it. The other case closes the quick
        // popup, but only when it belongs to this very toolbar, so one bar cannot close another's
        // popup.
        if (Pressed) c->MarkPressed(W);
        else if (c->QuickOwner() == &W && c->QuickPopup() != nullptr) c->QuickPopup()->Close();
    };
    BarDockSiteWidget::OnRightClick = [](BarDockSiteWidget& W, QPoint G) {
        // While customising, a right click on a dock site opens nothing; the double click below
        // has no such test here, because OpenDialog does its own check.
        if (CustomizingWindows* c = CustomizingWindows::Of(W.Site().Bars().Manager()); c && !c->Manager().IsCustomizing)
            c->ShowToolbarsPopup(G);
    };
    BarDockSiteWidget::OnDoubleClick = [](BarDockSiteWidget& W, QPoint) {
        if (CustomizingWindows* c = CustomizingWindows::Of(W.Site().Bars().Manager())) c->OpenDialog();
    };
}

// Must clear every hook that InstallHooks sets; a hook added there needs its line here too.
void RemoveHooks() {
    TCustomuxBarControl::LinkDragStarter = nullptr;
    TCustomuxBarControl::CustomizingPopupOpener = nullptr;
    TCustomuxBarControl::ToolbarsPopupOpener = nullptr;
    TuxBarControl::MarkPressWatcher = nullptr;
    BarDockSiteWidget::OnRightClick = nullptr;
    BarDockSiteWidget::OnDoubleClick = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- hit test

TCustomuxBarControl* BarWindowAt(const TuxBarManager& Manager, QPoint Global) {
    // The bar windows are known to the library: no walk over every widget of the application.
    std::vector<TCustomuxBarControl*> hits;
    // First collects the candidates, then ranks them. The library's own popups, windows of other
    // managers, and windows hidden, closing or being destroyed are left out, so a drag never
    // targets them.
    for (BarWindowPort* port : Manager.Library().BarControls()) {
        auto* b = dynamic_cast<TCustomuxBarControl*>(port);
        if (b == nullptr || qobject_cast<LibraryPopupWindow*>(b) != nullptr) continue;
        if (&b->BarManager() != &Manager || b->BeingDestroyed() || !b->isVisible()) continue;
        if (auto* s = qobject_cast<TuxBarSubMenuControl*>(b); s != nullptr && s->Closing()) continue;
        if (!b->rect().contains(b->mapFromGlobal(Global))) continue;
        hits.push_back(b);
    }
    TCustomuxBarControl* best = nullptr;
    for (TCustomuxBarControl* b : hits) {
        // A higher layer wins outright: with a docked toolbar (0), a floating one (1) and a menu
        // (2) under the point, the menu is returned whatever the list order. On equal layers the
        // first found stays, except for the menu chains below.
        if (best == nullptr || Layer(*b) > Layer(*best)) {
            best = b;
            continue;
        }
        // Of two menus of one chain, the one opened from the other lies over it.
        if (Layer(*b) == 2 && Layer(*best) == 2 && b->ParentBarControl != nullptr) {
            // Walks up from the candidate through its parents. If menu B was opened from A and A
            // is the best so far, the walk from B meets A and B takes over; in the opposite list
            // order the walk from A never meets B, so B stays.
            for (const TCustomuxBarControl* p = b->ParentBarControl; p != nullptr; p = p->ParentBarControl)
                if (p == best) {
                    best = b;
                    break;
                }
        }
    }
    return best;
}

// Answers in three grades: no window leaves the default hit, a window with no usable link gives
// its links but a null Link, and a control or the row beside the point gives a link with its
// position flags.
DragHit HitTestBarWindows(const TuxBarManager& Manager, QPoint Global, const TuxBarItemLink* Dragged) {
    DragHit h;
    TCustomuxBarControl* w = BarWindowAt(Manager, Global);
    if (w == nullptr) return h;
    h.At = DragHit::Where::Bar;
    h.Links = &w->ItemLinks();
    // An open menu takes drops in any case, while a toolbar does so only if its links may be
    // customised. The hit is still filled in for a refusing bar, so the caller can tell it from
    // empty screen.
    h.AcceptsDrops = w->IsPopupWindow() || w->LinksCustomizable();
    const QPoint p = w->mapFromGlobal(Global);
    h.Point = {p.x(), p.y()};
    h.InClientArea = w->rect().contains(p);
    const bool vertical = w->IsPopupWindow() || w->IsVerticalToolbar();
    const TCustomuxBarControl::Insertion ins = w->GetInsertionControl(h.Point);
    if (ins.Control != nullptr && ins.Control->Link != nullptr) {
        h.Link = ins.Control->Link;
        h.Flags = {ins.InSeparator, ins.Before, ins.Vertical};
        return h;
    }
    if (!h.InClientArea) return h;
    std::vector<RowControl> row;
    const TuxBarItemLinks& links = w->ItemLinks();
    // Only links laid out in this window count: one without a control, with a control that is not
    // its own manager's link, or with an empty rectangle has no place in a row.
    for (int i = 0; i < links.VisibleCount(); ++i) {
        TuxBarItemLink* l = links.VisibleItems(i);
        TuxBarItemControl* c = l->Control();
        if (c == nullptr || !c->IsOwnManagerLink() || RectEmpty(l->ItemRect)) continue;
        const TuxBarItemAlign a = c->EffectiveAlign();
        row.push_back({l, l->ItemRect, a == iaCenter || a == iaRight});
    }
    const InsertionPoint at = InsertionUnderNoControl(row, h.Point, vertical);
    // When the row's answer is the dragged link itself, Link stays null while At remains Bar, so
    // the drop has no neighbour to move to.
    if (at.Link != nullptr && at.Link != Dragged) {
        h.Link = const_cast<TuxBarItemLink*>(at.Link);
        h.Flags = {false, at.Before, vertical};
    }
    return h;
}

// ---------------------------------------------------------------- library popup

LibraryPopup::LibraryPopup(TuxBarManager& Manager)
    : manager_(&Manager), links_(std::make_unique<TuxBarItemLinks>(Manager, TuxBarLinksOwner::Internal, nullptr)) {}

// Setting closed_ first makes WindowClosed return at once, so destroying an open popup neither
// runs OnClosed nor schedules a second deletion. The links go before the items they show. The loop
// runs over a copy because each DeleteItem shrinks items_ through OnDestroy, and the search in
// items_ comes before the cast so a freed item is not read.
LibraryPopup::~LibraryPopup() {
    closed_ = true;
    if (window_ != nullptr && !window_->Closing()) window_->ClosePopup();
    links_.reset();
    // Sub-menus first: their links lead to the other entries. An entry the manager freed
    // meanwhile (it went with the manager) has left the list.
    const std::vector<TuxBarItem*> items = items_;
    for (bool subMenus : {true, false})
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (std::find(items_.begin(), items_.end(), *it) != items_.end() &&
                (dynamic_cast<TCustomuxBarSubItem*>(*it) != nullptr) == subMenus)
                manager_->DeleteItem(**it);
}

// The manager holds the item, and the popup only remembers to delete it. OnDestroy is taken for
// this bookkeeping, so replacing it on an entry would leave a dangling pointer in items_.
void LibraryPopup::Own(TuxBarItem& Item) {
    items_.push_back(&Item);
    TuxBarItem* item = &Item;
    Item.OnDestroy = [this, item](TuxBarItem&) { std::erase(items_, item); };
}

TuxBarButton& LibraryPopup::AddEntry(const BarPopupEntry& Entry, std::function<void()> Click, TuxBarItemLinks* Into) {
    auto& b = manager_->Add<TuxBarButton>(std::string(), -1);
    Own(b);
    b.SetCaption(Entry.Caption);
    if (Entry.EntryKind == BarPopupEntry::Kind::Checked) {
        b.SetButtonStyle(bsChecked);
        b.SetGroupIndex(Entry.GroupIndex);
        b.SetDown(Entry.Down);
    }
    b.SetEnabled(Entry.Enabled);
    // Without a Click the button's OnClick is left alone, which lets the caller set a handler that
    // needs the finished button, as the check entries of the quick popup do.
    if (Click) b.OnClick = {[Click = std::move(Click)](void*) { Click(); }, nullptr};
    TuxBarItemLink& l = (Into != nullptr ? *Into : *links_).Add();
    l.SetItem(&b);
    l.SetBeginGroup(Entry.BeginGroup);
    return b;
}

TuxBarSubItem& LibraryPopup::AddSubMenu(const BarPopupEntry& Entry) {
    auto& s = manager_->Add<TuxBarSubItem>(std::string(), -1);
    Own(s);
    s.SetCaption(Entry.Caption);
    s.SetEnabled(Entry.Enabled);
    TuxBarItemLink& l = links_->Add();
    l.SetItem(&s);
    l.SetBeginGroup(Entry.BeginGroup);
    return s;
}

TuxBarEdit& LibraryPopup::AddEdit(const BarPopupEntry& Entry) {
    auto& e = manager_->Add<TuxBarEdit>(std::string(), -1);
    Own(e);
    e.SetCaption(Entry.Caption);
    e.SetShowCaption(true);
    e.SetText(Entry.Text);
    e.SetEnabled(Entry.Enabled);
    TuxBarItemLink& l = links_->Add();
    l.SetItem(&e);
    l.SetBeginGroup(Entry.BeginGroup);
    return e;
}

// A popup shows once: a second call, or one after closing, does nothing. Images, Animate and Place
// are handed to the window before Popup runs, so they must be set on the popup before this call.
void LibraryPopup::Show(BarPoint At, std::function<TRect(const TRect&)> Place) {
    if (window_ != nullptr || closed_) return;
    // A window holding the mouse lets go of it: the popup takes the mouse from here on.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    window_ = new LibraryPopupWindow(*manager_, *links_);
    window_->RequestedPos = At;
    window_->Place = std::move(Place);
    window_->Images = Images;
    window_->Animating = Animate;
    // Connected before Popup, so that a close happening while the window opens is not missed.
    connect(window_, &TuxBarSubMenuControl::Closed, this, &LibraryPopup::WindowClosed);
    window_->Popup();
}

// With no window, or one already closing, the popup finishes right here. A popup that was never
// shown can thus still be closed and goes away like any other.
void LibraryPopup::Close() {
    if (window_ != nullptr && !window_->Closing()) window_->ClosePopup();
    else WindowClosed();
}

void LibraryPopup::WindowClosed() {
    // Both Close and the window's signal can lead here; the flag lets OnClosed and the deletion
    // happen once.
    if (closed_) return;
    closed_ = true;
    if (OnClosed) OnClosed();
    // The click that closed the window is still running in one of the entries.
    DeleteAfterBarEvents(*this);
}

// ---------------------------------------------------------------- customising windows

CustomizingWindows* CustomizingWindows::Of(const TuxBarManager& Manager) {
    const auto it = Registry().find(&Manager);
    return it == Registry().end() ? nullptr : it->second;
}

CustomizingWindows::CustomizingWindows(TuxBarManager& Manager, BarCustomizing& Customizing, CustomizingBars& Bars,
                                       QtCustomizingHost* Host, BarTimerSource* Timers)
    : manager_(&Manager), customizing_(&Customizing), bars_(&Bars), host_(Host) {
    // A timer source passed in stays the caller's and must outlive this object; otherwise an own
    // one is created and kept in ownTimers_.
    if (Timers == nullptr) {
        ownTimers_ = std::make_unique<BarTimers>();
        Timers = ownTimers_.get();
    }
    timers_ = Timers;
    // The test must come before the insertion: the first manager installs the hooks, a second one
    // finds them in place, and they are removed when the last of them goes.
    if (Registry().empty()) InstallHooks();
    Registry()[&Manager] = this;
}

// The timer goes before the quick popup its callbacks refer to. The registry entry is erased last,
// and the hooks are removed only when no other manager is left.
CustomizingWindows::~CustomizingWindows() {
    delete drag_;
    quickTimer_.reset();
    delete popup_;
    delete quick_;
    Registry().erase(manager_);
    if (Registry().empty()) RemoveHooks();
}

void CustomizingWindows::OpenDialog() {
    if (manager_->CanCustomize) customizing_->SetCustomizing(*manager_, true);
}

// An override in WorkAreaAt wins, then the screen at the point, then the primary screen, then a
// fixed rectangle.
TRect CustomizingWindows::WorkArea(BarPoint P) const {
    if (WorkAreaAt) return WorkAreaAt(P);
    QScreen* screen = QGuiApplication::screenAt(QPoint(P.X, P.Y));
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {0, 0, 1024, 768};
    const QRect r = screen->availableGeometry();
    // QRect's right() and bottom() name the last pixel inside, while the bounds here are
    // exclusive. An area 1920 wide from 0 has right() 1919, so Right becomes 1920.
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// The dialog is asked first because it may lie over the bars, and only when it belongs to this
// manager. A point it does not claim falls through to the bar windows.
DragHit CustomizingWindows::HitTest(QPoint Global, const TuxBarItemLink* Dragged) const {
    if (host_ != nullptr && host_->Dialog() != nullptr && &host_->Dialog()->Manager() == manager_) {
        const DragHit h = host_->Dialog()->HitTest(Global);
        if (h.At != DragHit::Where::Nothing) return h;
    }
    return HitTestBarWindows(*manager_, Global, Dragged);
}

CommandDragLoop* CustomizingWindows::StartLinkDrag(TCustomuxBarControl& Source, TuxBarItemLink& Link) {
    // One drag at a time, and only while customising; a link without an item has nothing to carry.
    if (drag_ || Link.Item() == nullptr || !manager_->IsCustomizing) return nullptr;
    const bool ctrl = (QApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    TuxBarItemLink* link = &Link;
    // The dialog holds the mouse while it is open: the window the link came from may close during
    // the drag (a menu, when the drag moves on to another item of its toolbar).
    QWidget* grabber = &Source;
    if (host_ != nullptr && host_->Dialog() != nullptr && host_->Dialog()->isVisible()) grabber = host_->Dialog();
    // The grab offset counts from the press that picked the link up.
    drag_ = new CommandDragLoop(
        *manager_, *Link.Item(), &Link, *grabber, [this, link](QPoint P) { return HitTest(P, link); }, ctrl,
        Source.DragStartPoint);
    drag_->SourceWindow = &Source;
    Source.update();
    drag_->OnFinished = [this](DropResult Result) {
        // drag_ is cleared before OnLinkDropped runs, so a handler finds no active drag. The loop
        // is deleted later because this function is still being called from it.
        CommandDragLoop* loop = drag_;
        drag_ = nullptr;
        if (loop != nullptr) loop->deleteLater();
        if (OnLinkDropped) OnLinkDropped(Result);
    };
    return drag_;
}

// ---- toolbars popup

LibraryPopup* CustomizingWindows::ShowToolbarsPopup(QPoint Screen) {
    manager_->Library().FreeUnusedTemporaryItems();
    const auto entries = ToolbarsPopupEntries(*manager_, *bars_, customizing_->DialogExists());
    // Nothing to list leaves any open menu and the earlier popup as they are; they are closed only
    // once a new popup is certain.
    if (entries.empty()) return nullptr;
    if (BarWindowPort* active = manager_->Library().ActiveBarWindow) active->CloseChain();
    delete popup_;
    auto* p = new LibraryPopup(*manager_);
    p->setParent(this);
    for (const BarPopupEntry& e : entries) {
        const int tag = e.Tag;
        // The hook runs just before the customise entry is added, so links a handler appends land
        // above it. When the list does not end with that entry, the call after the loop raises the
        // hook instead.
        if (tag == kCustomizeEntryTag && OnShowToolbarsPopup) OnShowToolbarsPopup(*manager_, p->Links());
        p->AddEntry(e, [this, tag] { ToolbarsPopupClick(*customizing_, *manager_, tag); });
    }
    if (entries.back().Tag != kCustomizeEntryTag && OnShowToolbarsPopup) OnShowToolbarsPopup(*manager_, p->Links());
    popup_ = p;
    p->Animate = true;
    p->Show({Screen.x(), Screen.y()});
    return p;
}

// ---- customising popup

LibraryPopup* CustomizingWindows::ShowCustomizingPopup(TuxBarItemLink* Link, QPoint Screen) {
    if (Link == nullptr || Link->Item() == nullptr) return nullptr;
    manager_->Library().FreeUnusedTemporaryItems();
    delete popup_;
    auto* p = new LibraryPopup(*manager_);
    p->setParent(this);
    for (const BarPopupEntry& e : CustomizingPopupEntries(*Link)) {
        const int tag = e.Tag;
        if (e.EntryKind == BarPopupEntry::Kind::Edit) {
            // The name edits in place: Enter stores a new caption; an empty one is refused and
            // the popup closes. The name is taken once the key that stored it is over: the
            // message about a blank name waits in an event loop of its own, in which the popup
            // and this very edit go.
            TuxBarEdit& edit = p->AddEdit(e);
            // The popup may be gone when the timer fires, so it is held weakly, and the text is
            // taken now because the edit goes with it. Using this as the timer's context drops the
            // call if the windows object is destroyed first.
            QPointer<LibraryPopup> owner(p);
            edit.OnChange = [this, Link, owner](TuxBarItem& Item) {
                const std::string text = static_cast<TuxBarEdit&>(Item).Text();
                QTimer::singleShot(0, this, [this, Link, owner, text] {
                    if (!LinkExists(*manager_, Link)) return;
                    if (text.empty() && owner != nullptr) owner->Close();
                    CustomizingPopupNameChanged(*Link, text);
                });
            };
            continue;
        }
        p->AddEntry(e, [this, Link, tag] {
            if (!LinkExists(*manager_, Link)) return;
            CustomizingPopupClick(*Link, tag);
        });
    }
    if (OnShowCustomizingPopup) OnShowCustomizingPopup(*manager_, p->Links());
    // Closed after customising has ended: the link stays selected no longer.
    p->OnClosed = [this, Link] {
        // While customising goes on, the selection is kept. Afterwards it is cleared only if it is
        // still this link's control, so a newer selection survives.
        if (manager_->IsCustomizing || !LinkExists(*manager_, Link) || Link->Control() == nullptr) return;
        TuxBarLinksWindow* w = Link->GetBarControl();
        if (w != nullptr && w->SelectedControl() == Link->Control()) w->ClearSelection();
    };
    popup_ = p;
    p->Show({Screen.x(), Screen.y()});
    return p;
}

// ---- quick customise

void CustomizingWindows::MarkPressed(TuxBarControl& Owner) {
    // Set when a press on the mark closed the popup. The same press then arrives here and is used
    // up once: the mark returns to its normal state, and the next press opens the popup again.
    if (ignoreMarkPress_ == &Owner) {
        ignoreMarkPress_ = nullptr;
        Owner.SetMarkState(0);
        return;
    }
    ShowQuickCustomize(Owner);
}

LibraryPopup* CustomizingWindows::ShowQuickCustomize(TuxBarControl& Owner) {
    // A closed popup can linger in quick_ until its deletion, so the owner is compared too:
    // OnClosed has cleared it by then, and a new popup is built.
    if (quick_ != nullptr && quickOwner_ == &Owner) return quick_;
    CloseQuick();
    manager_->Library().FreeUnusedTemporaryItems();
    TuxBar& bar = Owner.Bar();
    auto* p = new LibraryPopup(*manager_);
    p->setParent(this);
    // The links that did not fit, and the entries of Add or Remove Buttons, show the bar's pictures.
    p->Images = Owner.Images;
    for (TuxBarItemLink* l : QuickCustomizeOverflow(bar)) p->Links().Add().Assign(*l);
    TuxBarSubItem& addRemove = p->AddSubMenu(AddRemoveButtonsEntry(bar, *bars_));
    // A disabled sub-menu stays empty, since it cannot be opened.
    if (addRemove.Enabled()) {
        for (const QuickCustomizeEntry& e : AddRemoveMenu(bar, *bars_, manager_->AllowReset, customizing_->DialogExists())) {
            BarPopupEntry shown;
            shown.Caption = e.Caption;
            shown.BeginGroup = e.BeginGroup;
            shown.Enabled = e.Enabled;
            if (e.EntryKind == QuickCustomizeEntry::Kind::Check) {
                shown.EntryKind = BarPopupEntry::Kind::Checked;
                shown.Down = e.Checked;
                TuxBarItemLink* source = e.Source;
                TuxBarButton& b = p->AddEntry(shown, nullptr, &addRemove.ItemLinks());
                // A check entry keeps the menu open, so several can be switched in a row.
                b.CloseSubMenuOnClick = false;
                b.Hint = source->Item()->Hint;
                b.SetImageIndex(source->Item()->ImageIndex());
                TuxBarButton* button = &b;
                // The link is checked first, as it may have gone while the menu stayed open. The
                // check mark is then read back from the link instead of being flipped, so it shows
                // the real state even if the toggle had no effect.
                b.OnClick = {[this, source, button](void*) {
                                 if (!LinkExists(*manager_, source)) return;
                                 ToggleQuickEntry(*source);
                                 button->SetDown(source->Visible());
                             },
                             nullptr};
            } else if (e.EntryKind == QuickCustomizeEntry::Kind::ResetToolbar) {
                // The bar's own question comes first: one stray click must not undo a customisation.
                TuxBar* target = &bar;
                p->AddEntry(shown, [this, target] { AskResetToolbar(*target, *bars_); }, &addRemove.ItemLinks());
            } else {
                p->AddEntry(shown, [this] { customizing_->SetCustomizing(*manager_, true); }, &addRemove.ItemLinks());
            }
        }
    }
    quick_ = p;
    quickOwner_ = &Owner;
    TuxBarControl* owner = &Owner;
    // Undoes what opening set up: the timer, the application-wide filter and the hovered window.
    // The raw owner is used only while quickOwner_ still equals it, because that QPointer turns
    // null when the toolbar is destroyed.
    p->OnClosed = [this, owner] {
        quickTimer_.reset();
        qApp->removeEventFilter(this);
        lastElsewhere_ = nullptr;
        if (quickOwner_ == owner) {
            quickOwner_ = nullptr;
            // A press on the mark closed the popup: that press must not open it again.
            const QPoint c = owner->mapFromGlobal(QCursor::pos());
            if ((QGuiApplication::mouseButtons() & Qt::LeftButton) != 0 &&
                RectContains(owner->DockedMark(), {c.x(), c.y()}))
                ignoreMarkPress_ = owner;
            if (owner->MarkState == 2) owner->SetMarkState(0);
        }
    };
    // Where the mark is on the screen.
    TRect mark = Owner.DockedMark();
    QPoint origin = Owner.mapToGlobal(QPoint(0, 0));
    // A toolbar without a docked mark has it in the caption of its floating frame, so both the
    // rectangle and the origin are taken from the frame.
    if (RectEmpty(mark)) {
        const BarCaptionParts parts = FloatingCaptionParts(bar, Owner.Frame().width(), Owner.MarkExists());
        mark = parts.Mark;
        origin = Owner.Frame().mapToGlobal(QPoint(0, 0));
    }
    // Moves the mark to screen coordinates. A mark {100, 2, 112, 24} in a window at (300, 50)
    // becomes {400, 52, 412, 74}, and the popup is then requested at (412, 74).
    mark = {mark.Left + origin.x(), mark.Top + origin.y(), mark.Right + origin.x(), mark.Bottom + origin.y()};
    // Placed beside the mark before it shows: the window, its shadow and the sub-menu it opens
    // all take that place.
    QuickPopupOwner o;
    o.Vertical = Owner.IsVerticalToolbar();
    o.FloatingFlat = Owner.DockingStyle == BarDock::None && manager_->IsFlat();
    const TRect area = WorkArea({mark.Right, mark.Bottom});
    p->Show({mark.Right, mark.Bottom}, [mark, o, area](const TRect& Bounds) {
        return PlaceQuickPopup(mark, RectWidth(Bounds), RectHeight(Bounds), 0, 0, o, area);
    });
    quickTimer_ = std::make_unique<QuickCloseTimer>(
        *timers_,
        [this] { return quick_ != nullptr && lastElsewhere_ != nullptr; },
        [this] { CloseQuick(); });
    // The popup heads the menu chain, so the other bars take no mouse meanwhile: their items under
    // the resting mouse are watched here.
    qApp->installEventFilter(this);
    return p;
}

// Records whether the mouse rests on an item of another bar window of this manager. The popup's
// own chain, empty bar space and other widgets clear lastElsewhere_, which makes the timer's
// condition false and keeps the popup open.
void CustomizingWindows::QuickMouseAt(TCustomuxBarControl* Window, QPoint Global) {
    if (quick_ == nullptr || quickTimer_ == nullptr) return;
    LibraryPopupWindow* w = quick_->Window();
    TuxBarItemControl* c = nullptr;
    if (Window != nullptr && w != nullptr && &Window->BarManager() == manager_) {
        bool ownChain = false;
        // The popup and the menus opened from it (its sub-menu) are part of it.
        for (const TCustomuxBarControl* p = Window; p != nullptr; p = p->ParentBarControl)
            if (p == w) ownChain = true;
        const QPoint local = Window->mapFromGlobal(Global);
        if (!ownChain) c = Window->ControlAtPos({local.x(), local.y()});
    }
    if (c == nullptr) {
        lastElsewhere_ = nullptr;
        return;
    }
    lastElsewhere_ = Window;
    // Reported on each mouse move over such an item, after lastElsewhere_ is set, since the
    // timer's condition reads it.
    quickTimer_->OtherBarSelected(false);
}

// Only watches: returning false lets the event reach its widget. A widget that is no bar window
// casts to null, which QuickMouseAt takes as the mouse having left the bars.
bool CustomizingWindows::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::MouseMove && Watched->isWidgetType())
        QuickMouseAt(qobject_cast<TCustomuxBarControl*>(Watched), static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
    return false;
}

void CustomizingWindows::CloseQuick() {
    if (quick_ != nullptr) quick_->Close();
}

}  // namespace qv

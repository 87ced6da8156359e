/*
 * Keeps each toolbar's settings, place and visibility, and the collection of bars and dock sites
 * of one manager. A TuxBar owns a window only while it is shown: SetVisible makes it through
 * ShowWindow and stores its place before freeing it, and the other setters pass their change on to
 * the window if there is one. Dock control and docking style describe one state, so their setters
 * call each other under a shared guard. While the manager is loading, these two and the visibility
 * are parked, and TuxBars::Loaded applies them later. Reset copies a bar back from a second
 * manager that holds the designed state.
 */
#include "bars/Bars.h"

#include <algorithm>

#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/DockSites.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

// A floating window may wrap its items whatever the bar says; a docked one needs MultiLine.
bool TuxBarWindow::IsMultiRow() const { return DockingStyle == dsNone || bar_->MultiLine(); }

// ---------------------------------------------------------------- TuxBar

TuxBar::TuxBar(TuxBarManager& Manager, std::string Name)
    : Name(std::move(Name)), manager_(&Manager),
      itemLinks_(std::make_unique<TuxBarItemLinks>(Manager, TuxBarLinksOwner::Bar, this)) {
    // Assigned directly, because SetFont would mark the bar as having a font of its own.
    font_ = Manager.Font();
}

// The delete event runs first, while window and links still exist, and is skipped when the whole
// manager goes down. The window is freed directly and not through SetVisible, so no position is
// stored and no visibility event is raised.
TuxBar::~TuxBar() {
    TuxBarManager& m = *manager_;
    if (!m.IsDestroying()) {
        m.DesignerModified();
        if (Bars().OnBarDelete) Bars().OnBarDelete(*this);
    }
    HideWindowAndFree();
    visible_ = false;
    // Cleared here so that the collection does not keep a pointer to a dead bar.
    if (Bars().MainMenuBar == this) Bars().MainMenuBar = nullptr;
    itemLinks_.reset();
}

TuxBars& TuxBar::Bars() const { return manager_->Bars(); }

int TuxBar::Index() const { return manager_->IndexOfBar(this); }

// Only a floating window is rebuilt; a docked one keeps its present layout.
void TuxBar::SetAllowClose(bool Value) {
    if (allowClose_ == Value) return;
    allowClose_ = Value;
    if (window_ && window_->DockingStyle == dsNone) window_->Rebuild();
    RefreshInCustomizing();
}

void TuxBar::SetAllowQuickCustomizing(bool Value) {
    if (allowQuickCustomizing_ == Value) return;
    allowQuickCustomizing_ = Value;
    if (manager_->Style() != bmsStandard && window_) window_->Rebuild();
}

void TuxBar::SetBorderStyle(TuxBarBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    if (window_) window_->RecalcFrame();
}

// Captions stay unique among the manager's bars: one already used by another bar is ignored
// without notice, and the old caption stays. RestoreCaption skips this test.
void TuxBar::SetCaption(const std::string& Value) {
    if (Value == caption_) return;
    const TuxBarManager& m = *manager_;
    for (int i = 0; i < m.BarCount(); ++i)
        if (&m.Bar(i) != this && m.Bar(i).caption_ == Value) return;
    RestoreCaption(Value);
}

void TuxBar::RestoreCaption(const std::string& Value) {
    if (Value == caption_) return;
    const TuxBarManager& m = *manager_;
    caption_ = Value;
    if (window_) window_->UpdateCaption();
    // A bar without a name takes its caption as name. If a bar named "Tools" exists, this one
    // becomes "Tools1". The loop also meets this bar, whose Name is still empty, so an empty
    // caption counts as taken and gets a number.
    if (Name.empty() && !m.IsLoading()) {
        bool taken = false;
        for (int i = 0; i < m.BarCount(); ++i) taken = taken || m.Bar(i).Name == Value;
        Name = taken ? Bars().MakeUniqueName(Value) : Value;
    }
    RefreshInCustomizing();
    manager_->DesignerModified();
}

TuxBarDockingStyle TuxBar::DockedDockingStyle() const {
    return dockedDockControl_ != nullptr ? dockedDockControl_->DockingStyle() : dockedDockingStyle_;
}

void TuxBar::SetDockedDockControl(TuxDockControl* Value) {
    // A site that belongs to another manager's bars is refused and the old value stays.
    if (Value != nullptr && &Value->Bars() != &Bars()) return;
    dockedDockControl_ = Value;
    manager_->DesignerModified();
}

// Docked coordinates are kept at 0 or above, while the floating ones below may be negative, being
// screen positions.
void TuxBar::SetDockedLeft(int Value) {
    dockedLeft_ = std::max(Value, 0);
    manager_->DesignerModified();
}

void TuxBar::SetDockedTop(int Value) {
    dockedTop_ = std::max(Value, 0);
    manager_->DesignerModified();
}

void TuxBar::SetFloatLeft(int Value) {
    floatLeft_ = Value;
    manager_->DesignerModified();
}

void TuxBar::SetFloatTop(int Value) {
    floatTop_ = Value;
    manager_->DesignerModified();
}

void TuxBar::SetFloatClientWidth(int Value) {
    floatClientWidth_ = Value;
    manager_->DesignerModified();
}

void TuxBar::SetFloatClientHeight(int Value) {
    floatClientHeight_ = Value;
    manager_->DesignerModified();
}

TuxBarDockingStyle TuxBar::DockingStyle() const {
    // The control's own style wins; dockingStyle_ counts only when no control is set.
    return dockControl_ != nullptr ? dockControl_->DockingStyle() : dockingStyle_;
}

// Puts the bar on a given site, or with null back on an edge. The outer call does the hiding,
// showing and reporting; a call nested in SetDockingStyle only changes the fields, so one change
// raises one event.
void TuxBar::SetDockControl(TuxDockControl* Value) {
    if (Value != nullptr && &Value->Bars() != &Bars()) return;
    if (Value == dockControl_) return;
    if (manager_->IsLoading()) {
        // The separate flag tells a parked null from no parked value.
        pendingDockControl_ = Value;
        hasPendingDockControl_ = true;
        return;
    }
    const bool outer = !dockGuard_;
    // Read before the control changes. A bar taken off a site with style dsLeft is thus given
    // dsLeft again and lands on the left edge.
    const TuxBarDockingStyle remembered = DockingStyle();
    // The window must be made anew when it goes to a different site, or when it leaves a site that
    // is not an edge.
    const bool reshow = outer && window_ != nullptr &&
                        ((Value != nullptr && Value != window_->DockSite) ||
                         (Value == nullptr && DockingStyle() != dsNone && window_->DockSite != nullptr &&
                          !window_->DockSite->IsEdgeSite()));
    // Hiding comes before the change so that StorePosition records the place on the old site;
    // showing comes after it so that ShowWindow finds the new one.
    if (reshow) SetVisible(false);
    dockControl_ = Value;
    itemLinks_->SetRecentItemCount(-1);
    if (outer) {
        dockGuard_ = true;
        // Releases the guard at the end of the block, also when the nested call throws. A guard
        // left set would turn later outer calls into nested ones.
        struct Clear {
            bool& g;
            ~Clear() { g = false; }
        } clear{dockGuard_};
        SetDockingStyle(Value != nullptr ? Value->DockingStyle() : remembered);
    }
    if (reshow) SetVisible(true);
    // Needed when the window was kept: its site pointer must follow the new control.
    if (window_) window_->DockSite = RealDockControl();
    if (outer) {
        if (!Bars().Loading && Bars().OnBarDockingStyleChange) Bars().OnBarDockingStyleChange(*this);
        manager_->DesignerModified();
    }
}

// Docks the bar at an edge or floats it. It returns at once when the effective style is already
// Value, so a bar on a dsTop site stays there when dsTop is set; ChangeDockingStyle handles that
// case.
void TuxBar::SetDockingStyle(TuxBarDockingStyle Value) {
    if (Value == DockingStyle()) return;
    if (manager_->IsLoading()) {
        pendingDockingStyle_ = Value;
        hasPendingDockingStyle_ = true;
        return;
    }
    const bool outer = !dockGuard_;
    const bool reshow = outer && window_ != nullptr && window_->DockingStyle != Value;
    if (reshow) SetVisible(false);
    dockingStyle_ = Value;
    if (outer) {
        dockGuard_ = true;
        struct Clear {
            bool& g;
            ~Clear() { g = false; }
        } clear{dockGuard_};
        // The control has to go, because DockingStyle() would otherwise still answer with its
        // style and not with the new one.
        SetDockControl(nullptr);
    }
    itemLinks_->SetRecentItemCount(-1);
    if (reshow) {
        SetVisible(true);
        if (window_) window_->SetDockingStyle(Value);
    }
    if (outer) {
        if (!Bars().Loading && Bars().OnBarDockingStyleChange) Bars().OnBarDockingStyleChange(*this);
        manager_->DesignerModified();
    }
}

void TuxBar::SetFont(const BarFont& Value) {
    font_ = Value;
    FontChangedInternal();
}

// Any font change makes the font the bar's own, unless fontGuard_ says that the change comes from
// SetUseOwnFont.
void TuxBar::FontChangedInternal() {
    if (!fontGuard_) useOwnFont_ = true;
    if (window_) window_->FontChanged();
}

void TuxBar::SetUseOwnFont(bool Value) {
    if (useOwnFont_ == Value) return;
    useOwnFont_ = Value;
    // With false, the manager's font is copied through SetFont, which would switch useOwnFont_
    // back on without the guard.
    fontGuard_ = true;
    if (Value)
        FontChangedInternal();
    else
        SetFont(manager_->Font());
    fontGuard_ = false;
}

void TuxBar::SetHidden(bool Value) {
    hidden_ = Value;
    manager_->DesignerModified();
}

// Keeps at most one main menu: the former one is demoted before this bar takes its place. A main
// menu also fills its row and wraps its items, and losing the role undoes both.
void TuxBar::SetIsMainMenu(bool Value) {
    if (isMainMenu_ == Value) return;
    BarUpdateLock lock(*manager_);
    TuxBars& bars = Bars();
    if (Value && bars.MainMenuBar != nullptr && bars.MainMenuBar != this) bars.MainMenuBar->SetIsMainMenu(false);
    // Must be set before SetMultiLine(false) below, which refuses to act while the bar is the main
    // menu.
    isMainMenu_ = Value;
    if (Value) {
        bars.MainMenuBar = this;
        SetWholeRow(true);
        SetMultiLine(true);
    } else {
        if (bars.MainMenuBar == this) bars.MainMenuBar = nullptr;
        SetMultiLine(false);
        SetWholeRow(false);
    }
    if (!manager_->IsLoading()) {
        if (window_ && window_->DockingStyle != dsNone) window_->Rebuild();
        RefreshInCustomizing();
    }
}

void TuxBar::SetMultiLine(bool Value) {
    if (multiLine_ == Value || (!Value && isMainMenu_)) return;
    multiLine_ = Value;
    if (window_ && window_->DockingStyle != dsNone) window_->Rebuild();
}

void TuxBar::SetRotateWhenVertical(bool Value) {
    if (rotateWhenVertical_ == Value) return;
    rotateWhenVertical_ = Value;
    if (window_) window_->FontChanged();
}

void TuxBar::SetShowMark(bool Value) {
    if (showMark_ == Value) return;
    showMark_ = Value;
    if (window_) window_->Rebuild();
}

void TuxBar::SetSizeGrip(bool Value) {
    if (sizeGrip_ == Value) return;
    sizeGrip_ = Value;
    if (IsBottomBar() && window_) window_->RecalcFrame();
}

// Has no test for an unchanged value, so the links' copy of the setting is renewed and the window
// rebuilt on each call.
void TuxBar::SetUseRecentItems(bool Value) {
    useRecentItems_ = Value;
    itemLinks_->UseRecentItems = Value;
    if (window_) window_->Rebuild();
}

void TuxBar::SetUseRestSpace(bool Value) {
    if (useRestSpace_ == Value) return;
    useRestSpace_ = Value;
    if (window_) window_->Rebuild();
}

void TuxBar::SetWholeRow(bool Value) {
    if (wholeRow_ == Value) return;
    wholeRow_ = Value;
    // Hiding and showing takes the bar out of its site and inserts it again under the new setting.
    // The visibility event is raised for both steps.
    if (window_ && window_->DockingStyle != dsNone) {
        SetVisible(false);
        SetVisible(true);
    }
}

void TuxBar::SetLockUpdate(bool Value) {
    if (lockUpdate_ == Value) return;
    lockUpdate_ = Value;
    // While locked, changes may pile up; one rebuild on release brings the window up to date.
    if (!Value && window_) window_->Rebuild();
}

// The central switch for the window's life. A bar can't be shown while the manager is being
// destroyed, but it can still be hidden. While loading, only the wish is kept, and the last one
// counts.
void TuxBar::SetVisible(bool Value) {
    TuxBarManager& m = *manager_;
    if (Value && m.IsDestroying()) return;
    if (m.IsLoading()) {
        autoHidden_ = false;
        pendingVisible_ = Value;
        hasPendingVisible_ = true;
        return;
    }
    if (Value == visible_) return;
    autoHidden_ = false;
    // The window holds the current place, so it must be read before HideWindowAndFree destroys it.
    if (!Value) StorePosition();
    visible_ = Value;
    if (Value)
        ShowWindow();
    else
        HideWindowAndFree();
    RefreshInCustomizing();
    if (!m.IsDestroying() && Bars().OnBarVisibleChange) Bars().OnBarVisibleChange(*this);
    if (!Bars().Loading) m.DesignerModified();
}

// Makes the window and places it at the stored docked or floating position. Without a maker, or
// when it returns none, the bar has no window although visible_ stays true, which is why other
// methods test window_.
void TuxBar::ShowWindow() {
    TuxBars& bars = Bars();
    if (!bars.WindowMaker) return;
    window_ = bars.WindowMaker(*this);
    if (!window_) return;
    TuxBarWindow& w = *window_;
    const TuxBarDockingStyle style = DockingStyle();
    if (style != dsNone) {
        TuxDockControl* site = RealDockControl();
        {
            BarWindowUpdateLock lock(w);
            w.MoveToDockSite(style, site);
            // The docked position is relative to the site, but insertion expects a screen point,
            // so it is converted. A null dockControl_ lets InsertBarControl pick the edge for the
            // style.
            bars.InsertBarControl(style, dockControl_, site->ClientToScreen({dockedLeft_, dockedTop_}), w);
        }
        // The place the site gave it (a row number beyond the site's rows becomes the row after
        // the last), not the one asked for, is what a stored layout keeps.
        if (!bars.Loading) StorePosition();
        w.ShowNoActivate();
        return;
    }
    {
        BarWindowUpdateLock lock(w);
        w.MoveToDockSite(dsNone, nullptr);
    }
    const BarSize size = w.CalcSizeForDockingStyle(dsNone);
    // The stored position gives the corner and the calculated size the rest: left 100 and width
    // 200 give right 300.
    w.Bounds = {floatLeft_, floatTop_, floatLeft_ + size.Width, floatTop_ + size.Height};
    w.ApplyBounds();
    // The window is made and placed in any case, but appears only with the owner form, and with
    // HideFloatingBarsWhenInactive only if that form is active or the bars are being customized or
    // designed.
    if (bars.OwnerFormVisible &&
        (!manager_->HideFloatingBarsWhenInactive || bars.OwnerFormActive || manager_->IsCustomizingOrDesigning()))
        w.ShowNoActivate();
}

void TuxBar::HideWindowAndFree() {
    if (!window_) return;
    TuxBarWindow& w = *window_;
    // The site and the drag state hold plain pointers to the window, so both are released before
    // it is destroyed.
    if (w.DockSite != nullptr) w.DockSite->RemoveBar(w, true);
    w.HideWindow();
    if (Bars().DraggedWindow == &w) Bars().DraggedWindow = nullptr;
    window_.reset();
}

// Copies the window's place into the bar, so that it survives the window. Floating and docked
// places have separate fields and one does not overwrite the other. Without a window the stored
// values stay.
void TuxBar::StorePosition() {
    if (!window_) return;
    const TuxBarWindow& w = *window_;
    if (w.DockingStyle == dsNone) {
        floatLeft_ = w.Bounds.Left;
        floatTop_ = w.Bounds.Top;
        // Only the client part is kept. With a frame of 4 in the flat style, an outer width of 208
        // is stored as 200.
        floatClientWidth_ = w.Bounds.Right - w.Bounds.Left - NonClientWidth(dsNone);
        floatClientHeight_ = w.Bounds.Bottom - w.Bounds.Top - NonClientHeight(dsNone);
        return;
    }
    everDocked_ = true;
    dockedDockingStyle_ = w.DockingStyle;
    // An edge site is remembered through the style alone; the pointer is kept only for other
    // sites.
    dockedDockControl_ = w.DockSite != nullptr && !w.DockSite->IsEdgeSite() ? w.DockSite : nullptr;
    if (w.DockSite != nullptr) {
        const TuxDockControl::Place p = w.DockSite->Find(w);
        // When the site does not know the window, the former row and OneOnRow remain.
        if (p.Row >= 0) {
            row_ = p.Row;
            OneOnRow = w.DockSite->Rows(p.Row).Columns.size() == 1;
        }
    }
    dockedLeft_ = std::max(w.Bounds.Left, 0);
    dockedTop_ = std::max(w.Bounds.Top, 0);
}

void TuxBar::RefreshInCustomizing() {
    if (manager_->IsCustomizing && !manager_->Designing && Bars().OnRefreshBarInCustomizing)
        Bars().OnRefreshBarInCustomizing(*this);
}

// Applies what the setters parked. It must run once the manager has stopped loading, or they would
// park the values again. Visibility comes last, so the window is made when the place is already
// settled.
void TuxBar::ApplyPendingValues() {
    if (hasPendingDockControl_) {
        hasPendingDockControl_ = false;
        SetDockControl(pendingDockControl_);
    }
    if (hasPendingDockingStyle_) {
        hasPendingDockingStyle_ = false;
        // A control already determines the style, and setting another one would drop it again.
        if (dockControl_ == nullptr) SetDockingStyle(pendingDockingStyle_);
    }
    if (hasPendingVisible_) {
        hasPendingVisible_ = false;
        SetVisible(pendingVisible_);
    }
}

TuxDockControl* TuxBar::RealDockControl() const {
    if (dockControl_ != nullptr) return dockControl_;
    const TuxBarDockingStyle s = DockingStyle();
    // dsNone needs its own test, because EdgeSite would answer it with the top edge.
    return s == dsNone ? nullptr : &Bars().EdgeSite(s);
}

bool TuxBar::CanClose() const {
    return allowClose_ && !isMainMenu_ && (window_ == nullptr || window_->PermitsClose());
}

bool TuxBar::HasSizeGrip() const {
    if (!IsBottomBar() || !sizeGrip_ || Bars().OwnerFormMaximized) return false;
    // Without a window there is no alignment to check, so the settings alone decide.
    return window_ == nullptr || window_->BottomChainAligned();
}

int TuxBar::NonClientWidth(TuxBarDockingStyle Style) const {
    const BarSystemMetrics& mt = Bars().Metrics;
    // Frame on both sides plus 8 outside the flat style: a frame of 4 gives 16, or 8 when flat.
    if (Style == dsNone) return 2 * mt.CxFrame + (manager_->Style() == bmsFlat ? 0 : 8);
    if (borderStyle_ == bbsSingle)
        return 4 + (Style == dsTop || Style == dsBottom ? manager_->GripAreaWidth() : 0);
    // The status-bar kind is judged for the style asked, not the one the bar has now.
    return Style == dsBottom && HasSizeGrip() ? mt.CxHScroll : 0;
}

int TuxBar::NonClientHeight(TuxBarDockingStyle Style) const {
    const BarSystemMetrics& mt = Bars().Metrics;
    // With a frame of 4 and a small caption of 17 this gives 28, or 25 in the flat style.
    if (Style == dsNone) return 2 * mt.CyFrame + mt.CySmCaption + (manager_->Style() == bmsFlat ? 0 : 3);
    // The grip lies along the row: it adds height on vertical edges, and width on horizontal ones
    // in NonClientWidth.
    if (borderStyle_ == bbsSingle)
        return 4 + (Style == dsLeft || Style == dsRight ? manager_->GripAreaWidth() : 0);
    return Style == dsBottom ? 2 : 0;  // the status-bar kind in the style asked
}

// Picks the setter that really moves the bar. From a site with style dsTop to the top edge the
// style stays equal and SetDockingStyle would do nothing, so the control is cleared instead. An
// edge site is treated as no site.
void TuxBar::ChangeDockingStyle(TuxBarDockingStyle Style, TuxDockControl* Site) {
    if (Site != nullptr && Site->IsEdgeSite()) Site = nullptr;
    if (Style == DockingStyle() || (Site != nullptr && Site != dockControl_))
        SetDockControl(Site);
    else
        SetDockingStyle(Style);
}

// Copies another bar's settings, but not its Name; a caption in use elsewhere or a site of another
// manager is refused by the setters. The order matters: SetIsMainMenu changes WholeRow, so that is
// copied later, and visibility comes last.
void TuxBar::Assign(const TuxBar& Source) {
    SetAllowClose(Source.allowClose_);
    AllowCustomizing = Source.AllowCustomizing;
    SetAllowQuickCustomizing(Source.allowQuickCustomizing_);
    AllowReset = Source.AllowReset;
    SetCaption(Source.caption_);
    SetDockedDockControl(Source.dockedDockControl_);
    dockedDockingStyle_ = Source.dockedDockingStyle_;
    SetDockedLeft(Source.dockedLeft_);
    SetDockedTop(Source.dockedTop_);
    SetFloatLeft(Source.floatLeft_);
    SetFloatTop(Source.floatTop_);
    SetFloatClientWidth(Source.floatClientWidth_);
    SetFloatClientHeight(Source.floatClientHeight_);
    SetHidden(Source.hidden_);
    SetIsMainMenu(Source.isMainMenu_);
    itemLinks_->Assign(Source.ItemLinks());
    NotDocking = Source.NotDocking;
    OneOnRow = Source.OneOnRow;
    SetRotateWhenVertical(Source.rotateWhenVertical_);
    SetRow(Source.row_);
    SetWholeRow(Source.wholeRow_);
    ChangeDockingStyle(Source.DockingStyle(), Source.dockControl_);
    SetUseRecentItems(Source.useRecentItems_);
    SetUseRestSpace(Source.useRestSpace_);
    SetFont(Source.font_);
    // Must follow SetFont, which turns the flag on. If the source has no font of its own, this
    // puts this manager's font back.
    SetUseOwnFont(Source.useOwnFont_);
    SetVisible(Source.visible_);
}

void TuxBar::Reset() {
    TuxBars& bars = Bars();
    if (!bars.ReadOriginalBars) return;
    // The designed manager is temporary and lives until this call returns. If it can't be read,
    // the bar stays as it is.
    const std::unique_ptr<TuxBarManager> designed = bars.ReadOriginalBars();
    if (designed) Reset(*designed);
}

// Finds the designed bar by position, not by name. A bar beyond the designed count is left alone
// and raises no events.
void TuxBar::Reset(const TuxBarManager& Designed) {
    TuxBars& bars = Bars();
    const int index = Index();
    if (index < 0 || index >= Designed.BarCount()) return;
    const TuxBar& source = Designed.Bar(index);
    if (bars.OnBarBeforeReset) bars.OnBarBeforeReset(*this);
    {
        // Puts the former flag back on leaving, also after an exception, so a reset inside another
        // reset doesn't end the outer one's state.
        struct Resetting {
            TuxBarManager& m;
            bool saved;
            ~Resetting() { m.Resetting = saved; }
        } resetting{*manager_, manager_->Resetting};
        manager_->Resetting = true;
        if (manager_->UseFullReset) {
            BarUpdateLock lock(*manager_);
            const bool visible = visible_;
            // Hidden first, because StorePosition would otherwise write the old window's place
            // over the copied one as soon as Assign moves the bar. The user's visibility is put
            // back afterwards.
            SetVisible(false);
            Assign(source);
            SetVisible(visible);
        } else {
            const bool saved = lockUpdate_;
            // Only the links are replaced here, and the lock holds back the rebuild until Restore
            // releases it.
            SetLockUpdate(true);
            struct Restore {
                TuxBar& b;
                bool saved;
                ~Restore() { b.SetLockUpdate(saved); }
            } restore{*this, saved};
            itemLinks_->Assign(source.ItemLinks());
        }
        itemLinks_->CopyMostRecentlyUsed(source.ItemLinks());
        ResetSubItemLinks(*itemLinks_, Designed, 0);
    }
    if (bars.OnBarAfterReset) bars.OnBarAfterReset(*this);
}

// Walks the sub-menus reachable from Links and refills each from the designed item of the same
// name. Other items, and sub-menus without a designed counterpart, are skipped.
void TuxBar::ResetSubItemLinks(const TuxBarItemLinks& Links, const TuxBarManager& Designed, int Depth) {
    // Sub-menus never contain themselves; the depth limit only guards against a damaged model.
    if (Depth > 64) return;
    for (int i = 0; i < Links.Count(); ++i) {
        auto* sub = dynamic_cast<TCustomuxBarSubItem*>(Links[i]->Item());
        if (sub == nullptr) continue;
        auto* source = dynamic_cast<TCustomuxBarSubItem*>(Designed.FindItemByName(sub->Name));
        if (source == nullptr) continue;
        // Assigned before the recursion, which therefore walks the restored links and not the old
        // ones.
        sub->ItemLinks().Assign(source->ItemLinks());
        sub->ItemLinks().CopyMostRecentlyUsed(source->ItemLinks());
        ResetSubItemLinks(sub->ItemLinks(), Designed, Depth + 1);
    }
}

void TuxBar::ResetWithConfirmation() {
    std::string text = ResText(Res::BarResetConfirm);
    // Only the first "%s" is replaced, and the caption is inserted as plain text, so a percent
    // sign in it has no effect.
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, caption_);
    Message msg;
    msg.kind = MsgKind::Warning;
    msg.text = std::move(text);
    msg.buttons = mbOK | mbCancel;
    msg.defaultButton = mbOK;
    if (GetNotifier().Ask(msg) == mbOK) Reset();
}

void TuxBar::ToggleDocking() {
    TuxBars& bars = Bars();
    if (DockingStyle() != dsNone) {
        // Asked before anything changes, so a refusal leaves the bar untouched.
        if (!bars.CanDocking(*this, dsNone, nullptr)) return;
        everDocked_ = true;
        // These values serve a hidden bar, for which StorePosition returns without storing
        // anything.
        dockedDockingStyle_ = DockingStyle();
        dockedDockControl_ = dockControl_;
        StorePosition();
        // A bar that never floated floats where it stood, not at the screen's corner (over the
        // main window's menus).
        if (floatClientWidth_ == 0 && floatLeft_ == 0 && floatTop_ == 0 && window_ && window_->DockSite != nullptr) {
            // Docked bounds are relative to the site, while floating ones are screen positions.
            const BarPoint p = window_->DockSite->ClientToScreen({window_->Bounds.Left, window_->Bounds.Top});
            floatLeft_ = p.X;
            floatTop_ = p.Y;
        }
        ChangeDockingStyle(dsNone, nullptr);
        return;
    }
    // A bar read from a stored layout was docked before when its docked place is not the
    // untouched one (the run-time mark is not stored).
    const bool docked = everDocked_ || dockedDockControl_ != nullptr || DockedDockingStyle() != dsTop || row_ > 0 ||
                        dockedLeft_ > 0 || dockedTop_ > 0;
    // A bar that was never docked goes to the top edge.
    const TuxBarDockingStyle style = docked ? DockedDockingStyle() : dsTop;
    TuxDockControl* site = docked ? dockedDockControl_ : nullptr;
    if (!bars.CanDocking(*this, style, site != nullptr ? site : &bars.EdgeSite(style))) return;
    if (!docked) {
        // Asks for a new row: with rows 0 and 1 present, the count 2 names the row after them. Set
        // only after permission was given.
        row_ = bars.EdgeSite(style).RowCount();
        OneOnRow = true;
    }
    if (site != nullptr)
        SetDockControl(site);
    else
        SetDockingStyle(style);
}

void TuxBar::CloseButtonReleased(bool Over) {
    // The button was released with the pointer elsewhere, which cancels the close.
    if (!Over) return;
    SetVisible(false);
    Bars().DoBarClose(*this);
}

// Each item is listed once, so a single removal is enough.
void TuxBar::AddDetachingItem(TCustomuxBarSubItem& Item) {
    if (std::find(detaching_.begin(), detaching_.end(), &Item) == detaching_.end()) detaching_.push_back(&Item);
}

void TuxBar::RemoveDetachingItem(TCustomuxBarSubItem& Item) { std::erase(detaching_, &Item); }

// ---------------------------------------------------------------- TuxBars

TuxBars::TuxBars(TuxBarManager& Manager) : manager_(&Manager) {
    // The order fixes the indexes 0 to 3 that EdgeSite relies on. edgeSites_ owns these four;
    // sites_ only points to them and to the sites registered later.
    for (TuxBarDockingStyle s : {dsLeft, dsTop, dsRight, dsBottom}) {
        edgeSites_.push_back(std::make_unique<TuxDockControl>(*this, s));
        sites_.push_back(edgeSites_.back().get());
    }
}

TuxBars::~TuxBars() = default;

int TuxBars::Count() const { return manager_->BarCount(); }

TuxBar& TuxBars::Items(int Index) const { return manager_->Bar(Index); }

TuxBar& TuxBars::Add() { return manager_->AddBar({}); }

// Tries 1, 2, 3 and so on until no bar has the name: with "Bar1" and "Bar3" present, "Bar" gives
// "Bar2". A number is added even if the bare text is free.
std::string TuxBars::MakeUniqueName(std::string_view Text) const {
    for (long long n = 1;; ++n) {
        std::string name = std::string(Text) + std::to_string(n);
        bool taken = false;
        for (int i = 0; i < Count() && !taken; ++i) taken = Items(i).Name == name;
        if (!taken) return name;
    }
}

TuxDockControl& TuxBars::EdgeSite(TuxBarDockingStyle Style) const {
    switch (Style) {
        case dsLeft:
            return *edgeSites_[0];
        case dsRight:
            return *edgeSites_[2];
        case dsBottom:
            return *edgeSites_[3];
        default:
            return *edgeSites_[1];
    }
}

void TuxBars::RegisterDockControl(TuxDockControl& Site) {
    if (std::find(sites_.begin(), sites_.end(), &Site) == sites_.end()) sites_.push_back(&Site);
}

void TuxBars::UnregisterDockControl(TuxDockControl& Site) {
    // Bars that name the site lose it; bars sitting on it are hidden.
    for (int i = 0; i < Count(); ++i) {
        TuxBar& b = Items(i);
        // Hiding comes first, while the site can still give the place and release the window. It
        // may store the site as the docked one, so that pointer is checked only afterwards.
        if (b.RealDockControl() == &Site) b.SetVisible(false);
        if (b.DockedDockControl() == &Site) b.SetDockedDockControl(nullptr);
        // The bar keeps its style and falls back to the edge site for it.
        if (b.DockControl() == &Site) b.SetDockControl(nullptr);
    }
    std::erase(sites_, &Site);
}

std::string TuxBars::DockControlPath(const TuxDockControl* Site) const {
    // Edge sites and unnamed ones have no path; the empty text leads FindDockControl back to null.
    if (Site == nullptr || Site->IsEdgeSite() || Site->Name.empty()) return {};
    return OwnerFormName.empty() ? Site->Name : OwnerFormName + "." + Site->Name;
}

TuxDockControl* TuxBars::FindDockControl(std::string_view Path) const {
    if (Path.empty()) return nullptr;
    std::string_view form = OwnerFormName, name = Path;
    // Split at the first dot, so a site name may itself contain dots. A path without one is looked
    // up in this form.
    if (const auto dot = Path.find('.'); dot != std::string_view::npos) {
        form = Path.substr(0, dot);
        name = Path.substr(dot + 1);
    }
    // Only this manager's form is searched: a site of another manager is never taken.
    if (form != OwnerFormName) return nullptr;
    for (TuxDockControl* s : sites_)
        if (!s->IsEdgeSite() && s->Name == name) return s;
    return nullptr;
}

void TuxBars::InsertBarControl(TuxBarDockingStyle Style, TuxDockControl* Site, BarPoint ScreenPoint,
                               TuxBarWindow& Window) {
    // No site means the edge for the style; a floating style has none, so nothing is inserted.
    if (Site == nullptr) {
        if (Style == dsNone) return;
        Site = &EdgeSite(Style);
    }
    Site->InsertBar(Window, ScreenPoint, true);
}

void TuxBars::RemoveBarControl(TuxBarDockingStyle Style, TuxDockControl* Site, TuxBarWindow& Window) {
    if (Site == nullptr) {
        if (Style == dsNone) return;
        Site = &EdgeSite(Style);
    }
    Site->RemoveBar(Window, true);
}

// The bar's own exclusions come first. After that, edges follow the collection's exclusions, and
// other sites decide for themselves. The event also runs after a refusal and receives the answer
// found so far.
bool TuxBars::CanDocking(const TuxBar& Bar, TuxBarDockingStyle Style, const TuxDockControl* Site) const {
    bool can;
    if ((Bar.NotDocking & DockingStyleBit(Style)) != 0)
        can = false;
    else if (Site == nullptr || Site->IsEdgeSite())
        can = (NotDocking & DockingStyleBit(Style)) == 0;
    else
        can = Site->CanDock(Bar);
    if (OnDocking) OnDocking(const_cast<TuxBar&>(Bar), Style, Site, can);
    return can;
}

void TuxBars::Loaded() {
    {
        BarsLoadingScope loading(*this);
        // Done for all bars before the first one is applied, since applying can make windows and
        // raise events.
        for (int i = 0; i < Count(); ++i) Items(i).SetPredefined(true);
        for (int i = 0; i < Count(); ++i) Items(i).ApplyPendingValues();
    }
    // The sites are laid out once, when all bars have their places.
    for (TuxDockControl* s : sites_) s->UpdateDock();
}

}  // namespace qv

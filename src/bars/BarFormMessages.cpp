/*
 * Carries the events of a manager's owner window over to its floating bars, colours and fonts.
 * Activation, deactivation, MDI switches and hiding go through SetFormActive, which stores the new
 * state and then calls UpdateFloatingBars; window commands skip that path and show or hide the bar
 * windows directly. UpdateFloatingBars lets FloatingBarsOnActivation choose between showing,
 * hiding and keeping.
 */
#include "bars/BarFormMessages.h"

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"

namespace qv {

void TuxBarManager::SetSystemColours(BarRgb Face, BarRgb Highlight, BarRgb Window, BarRgb Shadow) {
    flatColours_ = FlatBarColours(Face, Highlight, Window, Shadow);
}

void BarFormHandler::Activate(bool Active, OtherWindowKind Other, bool InFavourOfOwnBar) {
    if (!Active && InFavourOfOwnBar) return;
    SetFormActive(Active, false, Other);
}

void BarFormHandler::ApplicationDeactivated() {
    SetFormActive(false, false, OtherWindowKind::None);
    windows_->ClearSelection();
}

void BarFormHandler::Hiding() { SetFormActive(false, true, OtherWindowKind::None); }

void BarFormHandler::VisibilityChanged(bool Shown) {
    manager_->Bars().OwnerFormVisible = Shown;
    if (manager_->IsCustomizing) windows_->FollowOwnerVisibility(Shown);
}

void BarFormHandler::Command(OwnerWindowCommand Command) {
    const bool hide = Command == OwnerWindowCommand::Minimize || Command == OwnerWindowCommand::Close;
    if (hide) {
        windows_->ShowFloatingBars(false);
    } else {
        windows_->ShowFloatingBars(true);
        windows_->RefreshFloatingFrames();
    }
}

void BarFormHandler::MdiActivate(bool Active) { SetFormActive(Active, false, OtherWindowKind::None); }

void BarFormHandler::SystemColoursChanged(BarRgb Face, BarRgb Highlight, BarRgb Window, BarRgb Shadow) {
    manager_->SetSystemColours(Face, Highlight, Window, Shadow);
}

void BarFormHandler::SystemFontChanged() { manager_->ApplySystemFont(); }

void BarFormHandler::Destroying() {
    // SaveLayout is empty until it is assigned, and calling an empty std::function throws, so it
    // is tested first.
    if (manager_->Designing || !SaveLayout) return;
    if (manager_->StoreInRegistry || manager_->StoreInIniFile) SaveLayout(*manager_);
}

void BarFormHandler::SetFormActive(bool Active, bool Force, OtherWindowKind Other) {
    manager_->FormActive = Active;
    // A bar shown from now on floats visibly only while its owner is active (unless the manager
    // keeps floating bars shown).
    manager_->Bars().OwnerFormActive = Active;
    UpdateFloatingBars(Active, Force, Other);
}

void BarFormHandler::UpdateFloatingBars(bool Show, bool Force, OtherWindowKind Other) {
    // A nested call is dropped while an update runs. SetFormActive has stored the new state by
    // then, so only the window update is skipped.
    if (inFloatingUpdate_) return;
    inFloatingUpdate_ = true;
    // Clears the flag on every way out, the early return below and exceptions included.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inFloatingUpdate_};
    const bool hideWhenInactive = manager_->HideFloatingBarsWhenInactive;
    if (!hideWhenInactive && !Force) windows_->RefreshFloatingFrames();
    if (!Show) {
        // When floating bars stay shown without activation, an unforced deactivation ends here;
        // the captions were redrawn above.
        if (!hideWhenInactive && !Force) return;
        // The menus of this manager close whenever its window loses the activation.
        BarLibrary& lib = manager_->Library();
        // The active bar window may belong to another manager, whose menus must stay open.
        if (BarWindowPort* active = lib.GetActiveBarWindow(); active != nullptr && &active->Manager() == manager_)
            active->CloseChain();
    }
    switch (FloatingBarsOnActivation(Show, Force, hideWhenInactive, windows_->OwnerMinimized(), Other,
                                     manager_->IsCustomizing)) {
        case FloatingBarsChange::Show: windows_->ShowFloatingBars(true); break;
        case FloatingBarsChange::Hide:
            windows_->ShowFloatingBars(false);
            windows_->ShowOwnerInactive();
            break;
        case FloatingBarsChange::Keep: break;
    }
}

void BarFormHandler::KeepFloatingBarsOnScreen() {
    const TRect area = windows_->OwnerWorkArea();
    const std::vector<TRect> bounds = windows_->FloatingBarBounds();
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        const TRect moved = KeepOnScreen(bounds[i], area);
        // Only a changed rectangle is written back. The index is the bar's place in the list
        // fetched before the loop, so moving one bar must not change the order of the others.
        if (!(moved == bounds[i])) windows_->SetFloatingBarBounds(static_cast<int>(i), moved);
    }
}

}  // namespace qv

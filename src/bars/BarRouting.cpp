/*
 * Decides which bar, menu or manager gets a key press, a mouse event or a help request. Key offers
 * a keystroke to the active bar window first, then to the focused popup, the main menu and the
 * shortcuts of the manager chosen for the keystroke, while Claims makes a similar test without
 * running anything. Mouse closes open menus on clicks outside them before a right-button release
 * may open a popup. The router remembers the forwarded key, a lone Alt press and a running Mouse
 * call between events, so key events must arrive in their real order. The free functions decide
 * from their arguments alone.
 */
#include "bars/BarRouting.h"

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"

namespace qv {

// An MDI frame hands the decision to its active child, if there is one. A child without its own
// manager or main menu window uses MainManager, which may be null. Another window without a
// manager borrows MainManager only if that manager allows it and the main window is enabled; an
// MDI frame never borrows.
TuxBarManager* ManagerForKeystroke(const KeystrokeWindow& Active, const KeystrokeWindow* ActiveChild,
                                   TuxBarManager* MainManager, bool MainWindowEnabled) {
    if (!Active.IsForm || Active.Designing) return nullptr;
    const KeystrokeWindow& w = (Active.IsMdiFrame && ActiveChild != nullptr) ? *ActiveChild : Active;
    if (w.IsMdiChild) {
        if (w.Manager == nullptr || !w.HasMainMenuWindow) return MainManager;
        return w.Manager;
    }
    if (w.Manager != nullptr) return w.Manager;
    if (!w.IsMdiFrame && MainManager != nullptr && MainManager->AllowCallFromAnotherForm && MainWindowEnabled)
        return MainManager;
    return nullptr;
}

bool BarInputRouter::Key(int VirtualKey, bool Up) {
    if (SwallowKeys) return true;
    if (VirtualKey == vkProcessKey) return false;
    if (forwardedKeyDown_ && VirtualKey == forwardedKey_ && Up) {
        // The key that closed a menu is released: its release never reaches the window.
        forwardedKeyDown_ = false;
        return true;
    }
    if (BarWindowPort* active = library_->GetActiveBarWindow();
        active != nullptr && !active->Manager().IsTearingOffMenu) {
        if (!active->Manager().IsCustomizingOrDesigning()) {
            if (!active->SelectedIsEditing()) {
                if (!Up) {
                    // Recorded before KeyToMenu, because that call may close the menu and the
                    // key's release would then find no active bar window.
                    forwardedKeyDown_ = true;
                    forwardedKey_ = VirtualKey;
                }
                active->KeyToMenu(!Up, VirtualKey);  // may close and free `active`
                // The mark survives only if no bar window is left and the key is still held. If
                // Escape closes the last menu, its release is swallowed at the top of Key; if a
                // menu is still open, the release goes to that menu instead.
                if (library_->GetActiveBarWindow() != nullptr || !env_->IsKeyDown(VirtualKey))
                    forwardedKeyDown_ = false;
                return true;
            }
        } else if (VirtualKey == vkEscape && active->HasMouseCapture()) {
            active->ReleaseMouseCapture();
            return true;
        }
    }
    if (env_->SomeWindowHasCapture()) return false;
    if ((VirtualKey == vkApps && Up) ||
        (VirtualKey == vkF10 && !Up && env_->ShiftDown() && !env_->CtrlDown() && !env_->AltDown())) {
        if (env_->FocusedPopupAtKeyboard()) return true;
    }
    TuxBarManager* m = env_->KeystrokeManager();
    if (m == nullptr || m->IsCustomizingOrDesigning() || library_->GetActiveBarWindow() != nullptr) return false;
    if (Up) {
        BarWindowPort* mainMenu = env_->MainMenuWindow(*m);
        // Alt opens the main menu on release, and only if no other key press reached the end of
        // Key since Alt went down. Alt+F clears the flag at F, so releasing Alt afterwards does
        // nothing here.
        const bool altAlone = VirtualKey == vkMenu && altPressedAlone_ && !env_->AnyKeyDown();
        const bool f10 = m->UseF10ForMenu && VirtualKey == vkF10 && !env_->ShiftDown() && !env_->CtrlDown() &&
                         !env_->AltDown();
        altPressedAlone_ = false;
        if (mainMenu != nullptr && (altAlone || f10)) {
            mainMenu->EnterMenuMode();
            return true;
        }
        return false;
    }
    if (VirtualKey == vkMenu) {
        altPressedAlone_ = true;
        // The Alt press is only remembered and still goes on to the window.
        return false;
    }
    altPressedAlone_ = false;
    return DispatchShortCut(*m, VirtualKey);
}

int BarInputRouter::ShortCutOf(int VirtualKey) const {
    int shortCut = VirtualKey;
    if (env_->ShiftDown()) shortCut |= scShift;
    if (env_->CtrlDown()) shortCut |= scCtrl;
    if (env_->AltDown()) shortCut |= scAlt;
    return shortCut;
}

bool BarInputRouter::Claims(int VirtualKey) {
    if (SwallowKeys) return true;
    if (BarWindowPort* active = library_->GetActiveBarWindow())
        return !active->Manager().IsCustomizingOrDesigning() && !active->Manager().IsTearingOffMenu;
    if (VirtualKey == vkMenu || VirtualKey == 0) return false;
    TuxBarManager* m = env_->KeystrokeManager();
    if (m == nullptr || m->IsCustomizingOrDesigning()) return false;
    if (library_->AnyItemHasShortCut(ShortCutOf(VirtualKey))) return true;
    // The accelerator test narrows the key code to a char, so codes above 0xFF are refused first.
    // Letter keys have the code of their capital letter: Alt+F gives 0x46, which is 'F'.
    if (!env_->AltDown() || VirtualKey > 0xFF) return false;
    const char letter = static_cast<char>(VirtualKey);
    for (BarLinksPort* b : env_->Bars(*m)) {
        if (!b->IsMainMenu() && !b->Visible()) continue;
        for (int i = 0; i < b->LinkCount(); ++i)
            if (b->LinkItem(i).Enabled() && AcceleratorOf(b->LinkItem(i).Caption()) == letter) return true;
    }
    return false;
}

bool BarInputRouter::DispatchShortCut(TuxBarManager& Manager, int VirtualKey) {
    const int shortCut = ShortCutOf(VirtualKey);
    // The focused popup comes before the bars and before the early return below, so its shortcuts
    // work even if AnyItemHasShortCut finds nothing.
    if (env_->FocusedPopupShortCut(shortCut)) return true;
    // Most keys are typing: no item anywhere holds them and no Alt asks for an accelerator.
    const bool alt = env_->AltDown();
    if (!alt && !library_->AnyItemHasShortCut(shortCut)) return false;

    // The main menu bar first, then the visible toolbars in collection order.
    std::vector<BarLinksPort*> order;
    const auto bars = env_->Bars(Manager);
    for (BarLinksPort* b : bars)
        if (b->IsMainMenu()) order.push_back(b);
    for (BarLinksPort* b : bars)
        if (!b->IsMainMenu() && b->Visible()) order.push_back(b);
    for (BarLinksPort* b : order)
        if (b->RunShortCut(shortCut)) return true;

    if (!alt || VirtualKey > 0xFF) return false;
    const char letter = static_cast<char>(VirtualKey);
    for (BarLinksPort* b : order)
        if (Accelerator(*b, letter)) return true;
    return false;
}

// Selects the next enabled link with this letter and clicks it only if no other link shares the
// letter. With a shared letter each press just moves the selection.
bool BarInputRouter::Accelerator(BarLinksPort& Bar, char Letter) {
    const int n = Bar.LinkCount();
    const int selected = Bar.SelectedLink();
    auto matches = [&](int i) { return AcceleratorOf(Bar.LinkItem(i).Caption()) == Letter; };
    // Search after the selected link, so that links sharing a letter are selected in turn.
    int found = -1;
    for (int k = 1; k <= n && found < 0; ++k) {
        // The search wraps around and tries the selected link last. With n = 4 and selected = 2
        // the order is 3, 0, 1, 2; with selected = -1 it starts at 0. An empty bar skips the loop,
        // so there is no division by zero.
        const int i = (selected + k + n) % n;
        if (matches(i) && Bar.LinkItem(i).Enabled()) found = i;
    }
    if (found < 0) return false;
    bool unique = true;
    // Disabled links count here too, so a disabled link with the same letter also prevents the
    // click.
    for (int i = 0; i < n && unique; ++i)
        if (i != found && matches(i)) unique = false;
    if (Bar.SelectedLink() != found || !unique) Bar.SelectLink(found);
    if (unique) Bar.ClickLink(found, Bar.IsSubItemLink(found));
    return true;
}

bool BarInputRouter::Mouse(MouseButtonEvent Event, BarPoint P) {
    using E = MouseButtonEvent;
    // inMouse_ keeps a nested call, made while menus are closing, from starting to close them
    // again.
    if (!inMouse_ && library_->GetActiveBarWindow() != nullptr) {
        inMouse_ = true;
        // A right or middle release outside the open menus is consumed and closes nothing; the
        // press is what closes them.
        if ((Event == E::RightUp || Event == E::MiddleUp) && !env_->OverItemControl(P) && env_->OutsideOpenMenus(P)) {
            inMouse_ = false;
            return true;
        }
        BarWindowPort* active = library_->GetActiveBarWindow();
        if (!active->Manager().IsDragging) {
            // The active window is fetched again on each pass, since closing one chain can free it
            // and make another window active. The loop ends when the event falls inside an open
            // menu or is not one that closes menus.
            while ((active = library_->GetActiveBarWindow()) != nullptr) {
                bool test = false;
                if (Event == E::LeftUp) {
                    test = !env_->OverItemControl(P) && !env_->SubMenuOpening() &&
                           !active->Manager().IsCustomizingOrDesigning() &&
                           (active->IsToolbar() || active->HasParentMenu());
                } else {
                    test = Event == E::LeftDown || Event == E::RightDown || Event == E::MiddleDown ||
                           Event == E::DoubleClick;
                }
                if (!test || !env_->OutsideOpenMenus(P)) break;
                active->CloseChain();  // may free `active`
                // Only the address is compared, as the object may be gone. If the same window is
                // still active, closing had no effect and another pass would loop forever.
                if (library_->GetActiveBarWindow() == active) break;
            }
        }
        inMouse_ = false;
        if (Event != E::Move && env_->WindowUnderMouseHidden(P)) return true;
    }
    if (Event == E::RightUp && env_->PopupAtMouse(P)) return true;
    return false;
}

// One customizing manager anywhere in the library is enough to hold back input for every window
// that has a manager. Windows without one keep their input, and bar windows still receive the
// mouse.
BarInputRouter::CustomizingInput BarInputRouter::WhileCustomizing(const void* Form, bool InBarWindow,
                                                                   bool IsMouse) const {
    bool customizing = false;
    for (const TuxBarManager* m : library_->Managers()) customizing = customizing || m->IsCustomizing;
    if (!customizing || Form == nullptr || library_->BarManagerByForm(Form) == nullptr)
        return CustomizingInput::Pass;
    return IsMouse && InBarWindow ? CustomizingInput::ToBarWindow : CustomizingInput::Swallow;
}

// Force overrides only the setting that keeps bars visible; a program dialog still leaves them as
// they are. Showing is skipped while the owner is minimized.
FloatingBarsChange FloatingBarsOnActivation(bool Show, bool Force, bool HideFloatingBarsWhenInactive,
                                            bool OwnerMinimized, OtherWindowKind Other, bool Customizing) {
    if (Show) return OwnerMinimized ? FloatingBarsChange::Keep : FloatingBarsChange::Show;
    if (!HideFloatingBarsWhenInactive && !Force) return FloatingBarsChange::Keep;
    switch (Other) {
        case OtherWindowKind::ProgramDialog: return FloatingBarsChange::Keep;
        case OtherWindowKind::CustomizingDialog:
            return Customizing ? FloatingBarsChange::Keep : FloatingBarsChange::Hide;
        default: return FloatingBarsChange::Hide;
    }
}

// Right and bottom are corrected before left and top, so a rectangle larger than the work area
// keeps its top left corner visible. In a work area from 0 to 100, a span of 50 to 200 moves to
// -50 to 100 and then to 0 to 150.
TRect KeepOnScreen(const TRect& Bounds, const TRect& WorkArea) {
    TRect r = Bounds;
    auto shift = [&r](int dx, int dy) {
        r.Left += dx;
        r.Right += dx;
        r.Top += dy;
        r.Bottom += dy;
    };
    if (r.Bottom > WorkArea.Bottom) shift(0, WorkArea.Bottom - r.Bottom);
    if (r.Top < WorkArea.Top) shift(0, WorkArea.Top - r.Top);
    if (r.Right > WorkArea.Right) shift(WorkArea.Right - r.Right, 0);
    if (r.Left < WorkArea.Left) shift(WorkArea.Left - r.Left, 0);
    return r;
}

// The first item in Chain order with a nonzero help context wins; null entries and zero contexts
// are skipped. The last value returned is true only when the top bar's context is used instead,
// even if that is zero.
BarHelpRequest HelpInMenus(const std::vector<const TuxBarItem*>& Chain, int TopBarHelpContext,
                           bool WindowHasHelpButton) {
    for (const TuxBarItem* item : Chain)
        if (item != nullptr && item->HelpContext != 0) return {item->HelpContext, WindowHasHelpButton, false};
    return {TopBarHelpContext, WindowHasHelpButton, true};
}

}  // namespace qv

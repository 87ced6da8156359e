#pragma once
// Keyboard and mouse routing of the bar managers as rules over plain inputs. Menus and toolbars
// never take the keyboard focus, so the Qt layer's one application event filter hands every key
// and mouse button here first: Alt and F10 enter the main menu, shortcuts and Alt accelerators
// run on the bars, keys go to an open menu, clicks elsewhere close the menus. The bar windows are
// reached through the small ports below; tests use recording fakes.
#include <vector>

#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

class BarLibrary;
class TuxBarManager;
class TuxBarItem;

// A bar window (toolbar, menu bar or open menu).
class BarWindowPort {
public:
    virtual ~BarWindowPort() = default;
    virtual TuxBarManager& Manager() const = 0;
    // A key while this window has the keyboard in menu mode; may close (and free) windows.
    virtual void KeyToMenu(bool Down, int Key) = 0;
    // The selected control is an in-bar edit that is editing: keys go to it, not to the menu.
    virtual bool SelectedIsEditing() const = 0;
    virtual bool HasMouseCapture() const = 0;
    virtual void ReleaseMouseCapture() = 0;
    // Keyboard (menu) mode with the first item selected (the main menu bar).
    virtual void EnterMenuMode() = 0;
    // Closes this window and every menu it opened; the window it was opened from becomes active.
    virtual void CloseChain() = 0;
    virtual bool IsToolbar() const = 0;
    virtual bool HasParentMenu() const = 0;
};

// The links of one bar as the shortcut and accelerator dispatch sees them.
class BarLinksPort {
public:
    virtual ~BarLinksPort() = default;
    virtual bool IsMainMenu() const = 0;
    virtual bool Visible() const = 0;
    // Runs the item with this shortcut; true when one ran.
    virtual bool RunShortCut(int ShortCut) = 0;
    virtual int LinkCount() const = 0;
    virtual const TuxBarItem& LinkItem(int Index) const = 0;
    virtual bool IsSubItemLink(int Index) const = 0;
    virtual int SelectedLink() const = 0;  // -1 for none
    // Selects the link's control in its bar window, in menu mode.
    virtual void SelectLink(int Index) = 0;
    // Clicks the control: a sub-item opens its menu (SelectFirst: with its first item selected),
    // a button runs its command.
    virtual void ClickLink(int Index, bool SelectFirst) = 0;
};

// What the routing asks of the windows, the focus and the keyboard.
class BarInputEnvironment {
public:
    virtual ~BarInputEnvironment() = default;
    // The manager a keystroke in the active window belongs to (ManagerForKeystroke), or nullptr.
    virtual TuxBarManager* KeystrokeManager() = 0;
    // The bars of Manager in collection order.
    virtual std::vector<BarLinksPort*> Bars(TuxBarManager& Manager) = 0;
    // The main menu bar's window of Manager, nullptr when it has none.
    virtual BarWindowPort* MainMenuWindow(TuxBarManager& Manager) = 0;
    // Popup-menu links of the focused control: run the item with ShortCut; pop the menu up at the
    // keyboard position. True when handled.
    virtual bool FocusedPopupShortCut(int ShortCut) = 0;
    virtual bool FocusedPopupAtKeyboard() = 0;
    // Popup-menu links of the control under a right-button release; true when a menu popped up.
    virtual bool PopupAtMouse(BarPoint ScreenPoint) = 0;
    virtual bool AnyKeyDown() const = 0;
    virtual bool IsKeyDown(int Key) const = 0;
    virtual bool ShiftDown() const = 0;
    virtual bool CtrlDown() const = 0;
    virtual bool AltDown() const = 0;
    virtual bool SomeWindowHasCapture() const = 0;
    // Mouse geometry against the open menus of the active bar window.
    virtual bool OutsideOpenMenus(BarPoint ScreenPoint) const = 0;
    virtual bool OverItemControl(BarPoint ScreenPoint) const = 0;
    virtual bool SubMenuOpening() const = 0;
    // The window under the mouse became invisible (the click closed the menu under it).
    virtual bool WindowUnderMouseHidden(BarPoint ScreenPoint) const = 0;
};

// The window a keystroke arrives in, as far as finding its manager goes.
struct KeystrokeWindow {
    bool IsForm = true;
    bool Designing = false;
    bool IsMdiFrame = false;
    bool IsMdiChild = false;
    TuxBarManager* Manager = nullptr;
    bool HasMainMenuWindow = false;  // its manager's main menu bar has a window
};

// The manager that handles a keystroke in Active: an MDI frame's keys go to its active child
// (ActiveChild); a child without a manager or main menu bar uses the main window's manager; a
// plain window without one uses it only with AllowCallFromAnotherForm and the main window enabled.
TuxBarManager* ManagerForKeystroke(const KeystrokeWindow& Active, const KeystrokeWindow* ActiveChild,
                                   TuxBarManager* MainManager, bool MainWindowEnabled);

enum class MouseButtonEvent { Move, LeftDown, LeftUp, RightDown, RightUp, MiddleDown, MiddleUp, DoubleClick };

class BarInputRouter {
public:
    BarInputRouter(BarLibrary& Library, BarInputEnvironment& Environment)
        : library_(&Library), env_(&Environment) {}

    // A key going down or up; true when the key is eaten (the window never sees it).
    bool Key(int VirtualKey, bool Up);
    // A mouse button or move at a screen point; true when eaten.
    bool Mouse(MouseButtonEvent Event, BarPoint ScreenPoint);

    // Set by a bar window while a caption button is held: every key is swallowed meanwhile.
    bool SwallowKeys = false;
    bool AltPressedAlone() const { return altPressedAlone_; }

    // The routing will take this key press (modifiers as held now): an open menu takes every
    // key; otherwise a shortcut of an item or, with Alt, an accelerator on the bars of the
    // keystroke's manager. Asked before the press, so that nothing else acts on the same key.
    bool Claims(int VirtualKey);

    // The shortcut and accelerator dispatch of a key going down with no menu open.
    bool DispatchShortCut(TuxBarManager& Manager, int VirtualKey);

    // Input while a manager customises (its customising dialog is open). The managers' windows
    // stay enabled, so their input is sorted here instead: Form is the window the input is aimed
    // at (the managed window it lies in), InBarWindow whether it lands in one of its bar windows.
    // Windows without a manager (the dialog itself) keep their input; a managed window's bar
    // windows take the mouse (the customising drags and popups); everything else there is eaten.
    enum class CustomizingInput { Pass, Swallow, ToBarWindow };
    CustomizingInput WhileCustomizing(const void* Form, bool InBarWindow, bool IsMouse) const;

private:
    bool Accelerator(BarLinksPort& Bar, char Letter);
    int ShortCutOf(int VirtualKey) const;

    BarLibrary* library_;
    BarInputEnvironment* env_;
    bool forwardedKeyDown_ = false;
    int forwardedKey_ = 0;
    bool altPressedAlone_ = false;
    bool inMouse_ = false;
};

// Floating bars when the owner window's activation changes.
enum class FloatingBarsChange { Show, Hide, Keep };
enum class OtherWindowKind {
    None,                  // no window of this program (another program became active)
    ApplicationWindow,
    ProgramDialog,         // a window of this program made outside the window library (a dialog)
    ProgramForm,           // another form of this program
    CustomizingDialog,
};
FloatingBarsChange FloatingBarsOnActivation(bool Show, bool Force, bool HideFloatingBarsWhenInactive,
                                            bool OwnerMinimized, OtherWindowKind Other, bool Customizing);

// The bounds of a floating bar moved into the work area: up when its bottom is below it, down
// when its top is above it, left when its right side is beyond it, right when its left side is
// before it, in that order, so that the top-left corner wins for a bar larger than the area.
TRect KeepOnScreen(const TRect& Bounds, const TRect& WorkArea);

// F1 in an open menu: the help of the selected item, else of the nearest menu item up the chain
// of open menus that has a help context, else of the topmost bar window itself (then the menus
// are closed before the help shows). Chain: the selected item, then the item that opened each
// menu, innermost first (nullptr where there is none). Popup: as a context popup, for a window
// with a help button in its caption. HelpContext 0: no help.
struct BarHelpRequest {
    int HelpContext = 0;
    bool Popup = false;
    bool FromBarWindow = false;  // the bar window's own context: all menus closed first
    bool operator==(const BarHelpRequest&) const = default;
};
BarHelpRequest HelpInMenus(const std::vector<const TuxBarItem*>& Chain, int TopBarHelpContext,
                           bool WindowHasHelpButton);

}  // namespace qv

#pragma once
// When a sub-item's link opens and closes its menu. On toolbars (the main menu bar too) a click
// or a key opens it at once; inside a menu the mouse must rest on the link for 400 ms, moving on
// to another sub-item restarts the wait, and leaving an open one closes its menu 400 ms later
// unless the mouse goes into that menu. One wait runs at a time for the whole program; it runs on
// the injected timer source.
#include "bars/BarTypes.h"

namespace qv {

class BarTimerSource;
class TCustomuxBarSubItem;
class SubItemControlRules;

inline constexpr int kSubMenuHoverDelay = 400;

// The window side of one sub-item link's control.
class SubItemWindowPort {
public:
    virtual ~SubItemWindowPort() = default;
    virtual bool InPopupMenu() const = 0;
    // A toolbar opens menus only while it is customising or in menu mode (a menu is open from it).
    virtual bool ToolbarInMenuMode() const = 0;
    virtual bool SubMenuOpen() const = 0;
    // Creates, places and shows the sub-menu; false when no window resulted.
    virtual bool OpenSubMenu(bool SelectFirst) = 0;
    virtual void CloseSubMenu() = 0;
    // The control's bar window still exists and is not being destroyed.
    virtual bool BarAlive() const { return true; }
    // The item's open menu is held by another link's control: that control closes at once.
    virtual bool OtherLinkHoldsMenu() const { return false; }
    virtual void DeactivateOtherNow() {}
};

// The one pending control of the program and its timer.
class SubMenuHoverTimer {
public:
    explicit SubMenuHoverTimer(BarTimerSource& Timers) : timers_(&Timers) {}
    ~SubMenuHoverTimer() { Cancel(); }
    SubMenuHoverTimer(const SubMenuHoverTimer&) = delete;
    SubMenuHoverTimer& operator=(const SubMenuHoverTimer&) = delete;
    SubItemControlRules* Pending() const { return pending_; }
    bool Running() const { return timer_ != 0; }
    bool PendingOpens() const { return opens_; }

private:
    friend class SubItemControlRules;
    void Start(SubItemControlRules& Control, bool Opens);
    void Cancel();
    void CancelFor(const SubItemControlRules& Control);

    BarTimerSource* timers_;
    SubItemControlRules* pending_ = nullptr;
    int timer_ = 0;
    bool opens_ = false;
};

class SubItemControlRules {
public:
    // Window: the bar window the link is shown in; ParentWindow: the window that opened it (the
    // menu a pending control there may belong to).
    SubItemControlRules(SubMenuHoverTimer& Hover, TCustomuxBarSubItem& Item, SubItemWindowPort& Port,
                        const void* Window, const void* ParentWindow);
    // A pending wait of this control ends; an open menu closes unless the item itself goes.
    ~SubItemControlRules();
    SubItemControlRules(const SubItemControlRules&) = delete;
    SubItemControlRules& operator=(const SubItemControlRules&) = delete;

    bool Active() const { return active_; }
    // Set when the control was entered by keyboard: the opened menu selects its first link.
    bool SelectFirst = false;
    bool ItemGoing = false;

    // Opens the menu: at once (Immediately, a toolbar) or after the hover wait inside a menu.
    void Activate(bool Immediately);
    // Closes the menu: inside a menu after the hover wait, else at once.
    void Deactivate(bool Immediately);
    // A click (ByMouse) or Enter: a second click closes an open menu only in the standard style
    // or while customising.
    void ControlEnter(bool ByMouse);
    // Right opens the menu with its first link selected; true when taken.
    bool KeyDown(int Key);

private:
    friend class SubMenuHoverTimer;
    bool Customizing() const;
    SubMenuHoverTimer* hover_;
    TCustomuxBarSubItem* item_;
    SubItemWindowPort* port_;
    const void* window_;
    const void* parentWindow_;
    bool active_ = false;
};

}  // namespace qv

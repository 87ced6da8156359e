#pragma once
// The items that open a menu instead of running a command: sub-menus with their own links, and
// the container items whose links are generated when their menu opens (a list of strings, one
// generated button each, or copies of the container's own links). Also the two owners of link
// collections besides sub-menus that these need: the toolbar and the bar popup menu, as far as
// items and links use them (the toolbar itself is in bars/Bars.h).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarItem.h"
#include "bars/BarItemLinks.h"
#include "bars/Bars.h"

namespace qv {

class TuxBar;
class BarLibrary;

class TCustomuxBarSubItem : public TuxBarItem {
public:
    explicit TCustomuxBarSubItem(TuxBarManager& Manager, std::string ClassName);
    ~TCustomuxBarSubItem() override;
    bool IsSubItem() const override { return true; }
    bool CanClick() const override { return false; }

    int BarSize() const { return barSize_; }
    void SetBarSize(int Value) { barSize_ = Value < 0 ? 0 : Value; }
    // Paints the side band of BarSize pixels of the item's menu (nothing when unset).
    std::function<void(TCustomuxBarSubItem&, const TRect& Band)> OnPaintBar;
    bool Detachable = false;
    // The toolbar a torn-off sub-menu becomes, as its index among the manager's bars; -1: none.
    int DetachingBar() const;
    void SetDetachingBar(int Value);
    TuxBarItemLinks& ItemLinks() { return *itemLinks_; }
    const TuxBarItemLinks& ItemLinks() const { return *itemLinks_; }
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    virtual bool CanCustomizeLinks() const { return true; }
    void BarNotification(bool Removed, const void* Bar) override;

    std::function<void(TuxBarItem&)> OnCloseUp, OnDetaching, OnPopup;
    void DoCloseUp() {
        if (OnCloseUp) OnCloseUp(*this);
    }
    void DoDetaching() {
        if (OnDetaching) OnDetaching(*this);
    }
    void DoPopup() {
        if (OnPopup) OnPopup(*this);
    }

private:
    int barSize_ = 0;
    TuxBar* detachingBar_ = nullptr;
    bool showCaption_ = true;
    std::unique_ptr<TuxBarItemLinks> itemLinks_;
};

class TuxBarSubItem : public TCustomuxBarSubItem {
public:
    explicit TuxBarSubItem(TuxBarManager& Manager) : TCustomuxBarSubItem(Manager, "TuxBarSubItem") {}
    bool AllowCustomizing = true;
};

// Whether a link to Item may be put into the collection owned by Target: a sub-item never into
// itself or any menu below it, a button never into its own drop-down menu.
bool CanContainItem(const TuxBarItem& Target, const TuxBarItem& Item);

class TCustomuxBarContainerItem : public TCustomuxBarSubItem {
public:
    using TCustomuxBarSubItem::TCustomuxBarSubItem;
    ~TCustomuxBarContainerItem() override;
    bool ClearPending = false;
    std::function<void(TuxBarItem&)> OnGetData;
    // Puts the generated links into Links from position Index (GetData: fire OnGetData first).
    virtual void AddListedItemLinks(TuxBarItemLinks& Links, int Index, bool GetData, TuxBarItemLink* OwnerLink);
    virtual void DeleteListedItemLinks(TuxBarItemLinks&, int) {}
    virtual void ClearListedItems() { ClearPending = false; }
    // Inside popup menus the container's own link is replaced by its generated links.
    virtual bool ExpandsInPlace() const { return true; }

protected:
    // Runs in the destructor of the most derived class (generated items go first).
    void ClearOnDestroy();
};

// One generated button per string; "-" makes the next one begin a group.
class TuxBarListItem : public TCustomuxBarContainerItem {
public:
    explicit TuxBarListItem(TuxBarManager& Manager, std::string ClassName = "TuxBarListItem")
        : TCustomuxBarContainerItem(Manager, std::move(ClassName)) {}
    ~TuxBarListItem() override;
    int ItemIndex = -1;  // an index into Items, separator lines included
    std::vector<std::string> Items;
    bool ShowCheck = false;
    bool ShowNumbers = true;
    // The position of ItemIndex among the strings that are not separators.
    int DataIndex() const;
    void SetDataIndex(int Value);
    virtual void GetDisplayText(const std::string& S, std::string& Text) const { Text = S; }
    void AddListedItemLinks(TuxBarItemLinks& Links, int Index, bool GetData, TuxBarItemLink* OwnerLink) override;
    // Deletes the links this list generated from Index on, however many strings the list has now
    // (a click may have removed one, the owner may have added one).
    void DeleteListedItemLinks(TuxBarItemLinks& Links, int Index) override;
    void ClearListedItems() override;
    // Not while the item's own sub-menu is open from a toolbar link.
    void DoClick() override;
    int GeneratedCount() const { return static_cast<int>(generated_.size()); }
    TuxBarButton* Generated(int Index) const { return generated_.at(static_cast<std::size_t>(Index)); }

private:
    std::vector<TuxBarButton*> generated_;  // owned by the manager, internal items
};

// Copies of its own links.
class TuxBarContainerItem : public TCustomuxBarContainerItem {
public:
    explicit TuxBarContainerItem(TuxBarManager& Manager, std::string ClassName = "TuxBarContainerItem")
        : TCustomuxBarContainerItem(Manager, std::move(ClassName)) {}
    ~TuxBarContainerItem() override { ClearOnDestroy(); }
    void AddListedItemLinks(TuxBarItemLinks& Links, int Index, bool GetData, TuxBarItemLink* OwnerLink) override;
    void DeleteListedItemLinks(TuxBarItemLinks& Links, int Index) override;
};

// A popup menu of the bar library: a link collection that opens as a menu (also as a button's
// drop-down menu).
class TuxBarPopupMenu {
public:
    explicit TuxBarPopupMenu(TuxBarManager& Manager);
    ~TuxBarPopupMenu();
    TuxBarManager& Manager() const { return *manager_; }
    std::string Name;
    TuxBarItemLinks& ItemLinks() { return *itemLinks_; }
    const TuxBarItemLinks& ItemLinks() const { return *itemLinks_; }
    // While the menu opens as a button's drop-down: that button (its use counts for the button).
    TuxBarButton* OpenedByButton = nullptr;
    // Buttons whose drop-down menu this is (they drop it when it goes away).
    std::vector<TuxBarButton*> DropDownOwners;

    // ---- The menu as a component (bars/BarPopupMenu.cpp)
    // A new menu of the manager of Form, else of the program's first manager; without any
    // manager "There are no TuxBarManagers available" goes to the notifier and nullptr comes back.
    static TuxBarPopupMenu* Create(BarLibrary& Library, const void* Form, std::string Name = {});
    // The width of the side band painted by OnPaintBar; negative values store 0.
    int BarSize() const { return barSize_; }
    void SetBarSize(int Value) { barSize_ = Value < 0 ? 0 : Value; }
    bool UseOwnFont = false;
    // The menu's own font changed: it is used from now on.
    void FontChanged() { UseOwnFont = true; }
    bool UseRecentItems() const { return useRecentItems_; }
    // Also switches the links' own recently-used ordering.
    void SetUseRecentItems(bool Value);
    std::function<void(TuxBarPopupMenu&)> OnCloseUp, OnPopup;
    std::function<void(TuxBarPopupMenu&, const TRect& Band)> OnPaintBar;
    // The window's notifications: open (after it showed) and closed.
    void DoPopup();
    void DoCloseUp();
    void DoPaintBar(const TRect& Band) {
        if (OnPaintBar) OnPaintBar(*this, Band);
    }
    bool PoppedUp() const { return poppedUp_; }
    // The menu's window while it is open.
    TuxBarLinksWindow* SubMenuControl() const { return itemLinks_->BarControl(); }
    // Opens the menu at the screen point; nothing while it is open. Returns once the menu has
    // closed, unless it opens as a button's drop-down (the window loop that runs goes on).
    void Popup(int X, int Y);
    // Opens it beside the link that opened it (ExcludeRect: that link on the screen).
    void PopupFromLink(int X, int Y, const TRect& ExcludeRect, bool Animate, int LinkHeight, int LinkWidth);
    bool IsShortCut(int ShortCut) { return itemLinks_->IsShortCut(ShortCut); }
    // Set while the menu opens as a button's drop-down: no loop of its own.
    bool NoModalLoop = false;

private:
    TuxBarManager* manager_;
    std::unique_ptr<TuxBarItemLinks> itemLinks_;
    int barSize_ = 0;
    bool useRecentItems_ = false;
    bool poppedUp_ = false;
    std::optional<TRect> excludeRect_;
    int linkWidth_ = 0, linkHeight_ = 0;
    bool animate_ = true;
};

// How a bar popup menu asks for its window.
struct PopupMenuOpening {
    BarPoint At;
    std::optional<TRect> ExcludeRect;  // the opening link on the screen
    int OwnerWidth = 0, OwnerHeight = 0;
    bool Animate = true;
    bool ModalLoop = true;  // return only once the menu closed
};
// Made by the popup windows: shows the menu's window (which calls DoPopup and DoCloseUp, and sets
// the links' bar control while it is open).
class BarPopupMenuWindows {
public:
    virtual ~BarPopupMenuWindows() = default;
    virtual void ShowPopupMenu(TuxBarPopupMenu& Menu, const PopupMenuOpening& Opening) = 0;
    // The menu goes away while its window is open (its window or manager is freed meanwhile):
    // the window closes and a loop waiting for it ends without touching the menu again.
    virtual void PopupMenuGoing(TuxBarPopupMenu& Menu) = 0;
};

}  // namespace qv

#pragma once
// The items that open a menu instead of running a command: sub-menus with their own links, and
// the container items whose links are generated when their menu opens (a list of strings, one
// generated button each, or copies of the container's own links). Also the two owners of link
// collections besides sub-menus that these need: the toolbar and the bar popup menu, as far as
// items and links use them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarItem.h"
#include "bars/BarItemLinks.h"

namespace qv {

class TuxBar;

class TCustomuxBarSubItem : public TuxBarItem {
public:
    explicit TCustomuxBarSubItem(TuxBarManager& Manager, std::string ClassName);
    ~TCustomuxBarSubItem() override;
    bool IsSubItem() const override { return true; }
    bool CanClick() const override { return false; }

    int BarSize() const { return barSize_; }
    void SetBarSize(int Value) { barSize_ = Value < 0 ? 0 : Value; }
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

private:
    TuxBarManager* manager_;
    std::unique_ptr<TuxBarItemLinks> itemLinks_;
};

// A toolbar as the items and links see it: its name and caption, its links, whether it is the
// main menu bar, and the sub-items that tear off into it.
class TuxBar {
public:
    TuxBar(TuxBarManager& Manager, std::string Name);
    ~TuxBar();
    TuxBarManager& Manager() const { return *manager_; }
    std::string Name;
    std::string Caption;
    bool IsMainMenu = false;
    bool Visible = true;
    TuxBarItemLinks& ItemLinks() { return *itemLinks_; }
    const TuxBarItemLinks& ItemLinks() const { return *itemLinks_; }
    bool UseRecentItems() const { return itemLinks_->UseRecentItems; }
    void SetUseRecentItems(bool Value) { itemLinks_->UseRecentItems = Value; }
    void AddDetachingItem(TCustomuxBarSubItem& Item);
    void RemoveDetachingItem(TCustomuxBarSubItem& Item);
    const std::vector<TCustomuxBarSubItem*>& DetachingItems() const { return detaching_; }

private:
    TuxBarManager* manager_;
    std::unique_ptr<TuxBarItemLinks> itemLinks_;
    std::vector<TCustomuxBarSubItem*> detaching_;
};

}  // namespace qv

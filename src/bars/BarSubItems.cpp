/*
 * Gives menu-opening items their link collections and fills a menu with generated links while it
 * is listed. AddListedItemLinks puts links into a target collection from a given position, and
 * DeleteListedItemLinks takes them out from that same position. A list item also owns the lifetime
 * of generated buttons, which outlast their links until ClearListedItems finds them no longer
 * shown. Sub-items, toolbars, popup menus and drop-down buttons point at each other, so the
 * destructors here undo those ties before the links are freed.
 */
#include "bars/BarSubItems.h"

#include <algorithm>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"

namespace qv {

// ---------------------------------------------------------------- sub-items

TCustomuxBarSubItem::TCustomuxBarSubItem(TuxBarManager& Manager, std::string ClassName)
    : TuxBarItem(Manager, std::move(ClassName)),
      itemLinks_(std::make_unique<TuxBarItemLinks>(Manager, TuxBarLinksOwner::SubItem, this)) {}

TCustomuxBarSubItem::~TCustomuxBarSubItem() {
    SetDetachingBar(-1);
    itemLinks_.reset();
}

int TCustomuxBarSubItem::DetachingBar() const { return Manager().IndexOfBar(detachingBar_); }

void TCustomuxBarSubItem::SetDetachingBar(int Value) {
    TuxBarManager& m = Manager();
    // An index outside the bars means none: with three bars, both 3 and -2 become -1.
    if (Value < -1 || Value > m.BarCount() - 1) Value = -1;
    if (Value == DetachingBar()) return;
    if (detachingBar_ != nullptr) detachingBar_->RemoveDetachingItem(*this);
    detachingBar_ = Value < 0 ? nullptr : &m.Bar(Value);
    if (detachingBar_ != nullptr) detachingBar_->AddDetachingItem(*this);
}

void TCustomuxBarSubItem::SetShowCaption(bool Value) {
    if (Value == showCaption_) return;
    showCaption_ = Value;
    if (!Loading()) LayoutChanged();
}

void TCustomuxBarSubItem::BarNotification(bool Removed, const void* Bar) {
    // Bar is only compared by address. The null test keeps a null Bar from matching an unset
    // detachingBar_.
    if (Removed && Bar == detachingBar_ && detachingBar_ != nullptr) {
        detachingBar_->RemoveDetachingItem(*this);
        detachingBar_ = nullptr;
    }
}

namespace {

// Whether Links, or a sub-menu below them, hold a link to Target.
bool Reaches(const TuxBarItemLinks& Links, const TuxBarItem& Target) { return Links.HasItem(Target); }

}  // namespace

// Refuses links that would close a loop of menus. If A's menu holds B, putting A into B is
// refused, because A's links already reach B.
bool CanContainItem(const TuxBarItem& Target, const TuxBarItem& Item) {
    if (const auto* sub = dynamic_cast<const TCustomuxBarSubItem*>(&Item))
        if (&Target == &Item || Reaches(sub->ItemLinks(), Target)) return false;
    if (const auto* button = dynamic_cast<const TuxBarButton*>(&Item))
        if (button->DropDownMenu() != nullptr && Reaches(button->DropDownMenu()->ItemLinks(), Target)) return false;
    return true;
}

// ---------------------------------------------------------------- containers

TCustomuxBarContainerItem::~TCustomuxBarContainerItem() = default;

void TCustomuxBarContainerItem::ClearOnDestroy() {
    if (ClearPending) ClearListedItems();
}

void TCustomuxBarContainerItem::AddListedItemLinks(TuxBarItemLinks&, int, bool GetData, TuxBarItemLink*) {
    // A postponed clear runs before OnGetData, and the handler runs before a derived class reads
    // its data, so strings it changes are listed at once.
    if (ClearPending) ClearListedItems();
    if (GetData && OnGetData) OnGetData(*this);
}

TuxBarListItem::~TuxBarListItem() {
    ClearPending = true;
    ClearListedItems();
    // Buttons still shown somewhere go with the item now.
    while (!generated_.empty()) {
        // Taken out of the vector before deletion, because the button's OnDestroy handler erases
        // it from generated_ too.
        TuxBarButton* b = generated_.back();
        generated_.pop_back();
        Manager().DeleteItem(*b);
    }
}

// Counts the non-separators up to and including ItemIndex, less one. With "A", "-", "B", ItemIndex
// 2 gives 1; ItemIndex 1, the separator, gives 0, the string before it.
int TuxBarListItem::DataIndex() const {
    if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Items.size())) return -1;
    int n = 0;
    for (int i = 0; i <= ItemIndex; ++i)
        if (Items[static_cast<std::size_t>(i)] != "-") ++n;
    return n - 1;
}

void TuxBarListItem::SetDataIndex(int Value) {
    if (Items.empty()) {
        ItemIndex = -1;
        return;
    }
    // The reverse count: in "A", "-", "B", Value 1 is first reached at index 2. A Value beyond the
    // last string leaves ItemIndex at Items.size(), which DataIndex reports as -1.
    int n = -1;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (Items[i] != "-") ++n;
        if (n == Value) {
            ItemIndex = static_cast<int>(i);
            return;
        }
    }
    ItemIndex = static_cast<int>(Items.size());
}

void TuxBarListItem::AddListedItemLinks(TuxBarItemLinks& Links, int Index, bool GetData, TuxBarItemLink* OwnerLink) {
    TCustomuxBarContainerItem::AddListedItemLinks(Links, Index, GetData, OwnerLink);
    // Buttons left from an earlier listing are reused with their old captions and check state; new
    // ones are made only when none are left.
    const bool create = generated_.empty();
    int n = 0;
    bool groupNext = false;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const std::string& s = Items[i];
        if (s == "-") {
            groupNext = true;
            continue;
        }
        if (create) {
            auto& b = Manager().Add<TuxBarButton>({}, -1);
            if (ShowCheck && static_cast<int>(i) == ItemIndex) {
                b.SetButtonStyle(bsChecked);
                b.SetDown(true);
            }
            std::string caption;
            // The first nine buttons get 1 to 9, then letters follow: n = 9 gives 56 + 9 = 65,
            // which is "A".
            if (ShowNumbers) caption = "&" + std::string(1, static_cast<char>(n < 9 ? '1' + n : 56 + n)) + " ";
            std::string text;
            GetDisplayText(s, text);
            b.WriteCaption(caption + text);
            // The tag counts separators, as ItemIndex does, so a click can store it unchanged.
            const int tag = static_cast<int>(i);
            b.OnClick = {[this, tag](void*) {
                             ItemIndex = tag;
                             DoClick();
                         },
                         this};
            b.SetEnabled(Enabled());
            // A button freed elsewhere (its form goes away) leaves the list.
            b.OnDestroy = [this](TuxBarItem& gone) { std::erase(generated_, &gone); };
            generated_.push_back(&b);
        }
        // Reused buttons can be fewer than the strings; the surplus strings get no link.
        if (n < static_cast<int>(generated_.size())) {
            TuxBarItemLink& link = Links.Add();
            link.OwnerLink = OwnerLink;
            link.SetIndex(Index + n);
            link.SetItem(generated_[static_cast<std::size_t>(n)]);
            // The first link begins a group even without a separator before it. Several separators
            // in a row make one group, and a trailing one has no effect.
            link.SetBeginGroup(n == 0 || groupNext);
            if (OwnerLink != nullptr) link.CopyUsage(*OwnerLink);
        }
        groupNext = false;
        ++n;
    }
}

void TuxBarListItem::DeleteListedItemLinks(TuxBarItemLinks& Links, int Index) {
    // The strings may have changed since the links were listed (the owner refills the list while the
    // menu is open, or reused buttons were fewer than the strings): take away exactly the links that
    // show this list's buttons, never a neighbour.
    auto generatedHere = [this](const TuxBarItem* Item) {
        return std::find(generated_.begin(), generated_.end(), Item) != generated_.end();
    };
    while (Index >= 0 && Index < Links.Count() && generatedHere(Links[Index]->Item())) Links.Delete(Index);
}

void TuxBarListItem::ClearListedItems() {
    // The first button answers for all, since a listing that links any button links the first.
    // While it is shown the buttons stay, yet ClearPending is still reset below.
    if (!generated_.empty() && generated_.front()->ShownLinkCount == 0) {
        while (!generated_.empty()) {
            TuxBarButton* b = generated_.back();
            generated_.pop_back();
            Manager().DeleteItem(*b);
        }
    }
    TCustomuxBarContainerItem::ClearListedItems();
}

void TuxBarListItem::DoClick() {
    // Generated buttons end up here after setting ItemIndex, so the selection changes even when
    // the click is not passed on.
    if (CurrentItemLink() == nullptr) TuxBarItem::DoClick();
}

void TuxBarContainerItem::AddListedItemLinks(TuxBarItemLinks& Links, int Index, bool GetData, TuxBarItemLink* OwnerLink) {
    TCustomuxBarContainerItem::AddListedItemLinks(Links, Index, GetData, OwnerLink);
    // Listing the container into its own collection would add to the links being counted, and the
    // loop would never end.
    if (&Links == &ItemLinks()) return;
    for (int i = 0; i < ItemLinks().Count(); ++i) {
        TuxBarItemLink& link = Links.Add();
        link.OwnerLink = OwnerLink;
        link.Assign(*ItemLinks()[i]);
        link.SetIndex(Index + i);
        if (i == 0 && ExpandsInPlace()) link.SetBeginGroup(true);
        if (OwnerLink != nullptr) link.CopyUsage(*OwnerLink);
    }
}

void TuxBarContainerItem::DeleteListedItemLinks(TuxBarItemLinks& Links, int Index) {
    if (&Links == &ItemLinks()) return;
    // Each deletion moves the next link down to Index, so the position stays fixed. The container
    // must still have as many links as when it was listed.
    for (int i = 0; i < ItemLinks().Count(); ++i) Links.Delete(Index);
}

// ---------------------------------------------------------------- popup menus and bars

TuxBarPopupMenu::TuxBarPopupMenu(TuxBarManager& Manager)
    : manager_(&Manager), itemLinks_(std::make_unique<TuxBarItemLinks>(Manager, TuxBarLinksOwner::PopupMenu, this)) {
    itemLinks_->UseRecentItems = false;
}

TuxBarPopupMenu::~TuxBarPopupMenu() {
    // The window is told first, while the links and the menu's state still exist.
    if (SubMenuControl() != nullptr || poppedUp_)
        if (BarPopupMenuWindows* w = manager_->Library().PopupMenuWindows) w->PopupMenuGoing(*this);
    // Buttons whose drop-down this was drop it (the free notification).
    const auto owners = DropDownOwners;
    // The loop runs over a copy, so it holds even if SetDropDownMenu alters DropDownOwners.
    for (TuxBarButton* b : owners) b->SetDropDownMenu(nullptr);
    itemLinks_.reset();
}

}  // namespace qv

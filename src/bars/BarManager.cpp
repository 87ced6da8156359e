/*
 * Ties together the items, bars, popup menus, groups and categories of one manager, and the style,
 * size, font and image settings its bars share. Items name their category by index, so every
 * category operation renumbers items along with the names. Setters store a value, derive what
 * depends on it and then tell the bar windows, dock sites or font listeners. Changes that touch
 * many items run under a BarUpdateLock, so the dock sites place their rows when the outermost lock
 * ends. While loading, category visibilities are held back; EndLoading applies them before the
 * items' and links' own stored data.
 */
#include "bars/BarManager.h"

#include <algorithm>
#include <cctype>

#include "bars/BarImages.h"
#include "bars/BarLibrary.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/DockSites.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts to unsigned char are needed since std::tolower is undefined for negative values other than
// EOF.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Locks nest: an inner lock saves true and puts true back, which SetLockUpdate ignores as no
// change. Only the lock that found the flag clear makes the dock sites place their rows.
BarUpdateLock::BarUpdateLock(TuxBarManager& Manager) : manager_(Manager), saved_(Manager.LockUpdate()) {
    Manager.SetLockUpdate(true);
}

BarUpdateLock::~BarUpdateLock() { manager_.SetLockUpdate(saved_); }

// ---------------------------------------------------------------- groups

void TuxBarGroup::Add(BarGroupMember Member) {
    // The variant may hold either kind of pointer, so the null test visits whichever one is there.
    const bool nil = std::visit([](auto* p) { return p == nullptr; }, Member);
    if (nil || IndexOf(Member) >= 0) return;
    // Keeps the groups free of cycles: with B already inside A, adding A to B fails here.
    // Contains, SetEnabled and SetVisible recurse without a depth check and rely on this to come
    // to an end.
    if (auto* const* g = std::get_if<TuxBarGroup*>(&Member))
        if (*g == this || (*g)->Contains(*this)) Fail(ResText(Res::BarGroupRecursive));
    members_.push_back(Member);
}

// Two members are equal when both the kind and the pointer match; -1 means not a member.
int TuxBarGroup::IndexOf(BarGroupMember Member) const {
    auto it = std::find(members_.begin(), members_.end(), Member);
    return it == members_.end() ? -1 : static_cast<int>(it - members_.begin());
}

void TuxBarGroup::Remove(BarGroupMember Member) { std::erase(members_, Member); }

// To is the member's index in the finished list. Moving 0 to 2 in a, b, c first leaves b, c and
// then inserts at 2, giving b, c, a. Indexes out of range change nothing.
void TuxBarGroup::MoveMember(int From, int To) {
    const int n = Count();
    if (From < 0 || From >= n || To < 0 || To >= n || From == To) return;
    BarGroupMember m = members_[static_cast<std::size_t>(From)];
    members_.erase(members_.begin() + From);
    members_.insert(members_.begin() + To, m);
}

bool TuxBarGroup::Contains(const TuxBarGroup& Group) const {
    for (const auto& m : members_)
        if (auto* const* g = std::get_if<TuxBarGroup*>(&m))
            if (*g == &Group || (*g)->Contains(Group)) return true;
    return false;
}

void TuxBarGroup::SetEnabled(bool Value) {
    enabled_ = Value;
    // Nested groups take their own lock inside this one, so the dock sites are not told before the
    // whole tree of members has changed.
    BarUpdateLock lock(*manager_);
    for (auto& m : members_) {
        if (auto* item = std::get_if<TuxBarItem*>(&m)) (*item)->SetEnabled(Value);
        else std::get<TuxBarGroup*>(m)->SetEnabled(Value);
    }
}

void TuxBarGroup::SetVisible(TuxBarItemVisible Value) {
    visible_ = Value;
    BarUpdateLock lock(*manager_);
    for (auto& m : members_) {
        if (auto* item = std::get_if<TuxBarItem*>(&m)) (*item)->SetVisible(Value);
        else std::get<TuxBarGroup*>(m)->SetVisible(Value);
    }
}

// ---------------------------------------------------------------- categories

TuxBarManagerCategories::TuxBarManagerCategories(TuxBarManager& Manager) : manager_(&Manager) {
    // names_ and records_ run in parallel and must always change together. An empty record stands
    // for the defaults: the category is visible and its items are ivAlways.
    names_.push_back(ResText(Res::BarCategoryDefault));
    records_.emplace_back();
}

int TuxBarManagerCategories::IndexOf(std::string_view Name) const {
    for (int i = 0; i < Count(); ++i)
        if (EqualsIgnoringCase(names_[static_cast<std::size_t>(i)], Name)) return i;
    return -1;
}

void TuxBarManagerCategories::Insert(int Index, std::string Name) {
    if (Index < 0 || Index > Count()) return;
    // Works from the last category down, so that no two categories merge. Inserting at 1 among
    // three moves 2 to 3 and then 1 to 2; the other way round, the items of 1 would reach 2 and be
    // carried on to 3.
    for (int i = Count() - 1; i >= Index; --i) manager_->ChangeItemsCategory(i, i + 1);
    names_.insert(names_.begin() + Index, std::move(Name));
    // The new category starts without a record, that is with the defaults.
    records_.insert(records_.begin() + Index, std::nullopt);
    manager_->MarkModified();
}

void TuxBarManagerCategories::Delete(int Index) {
    if (Index < 0 || Index >= Count()) return;
    for (TuxBarItem* item : manager_->GetItemsByCategory(Index)) manager_->DeleteItem(*item);
    // Runs upwards, into the index just emptied: after deleting 1 of four categories, 2 becomes 1
    // and then 3 becomes 2. The names are erased afterwards because ChangeItemsCategory checks
    // From against the old count.
    for (int i = Index + 1; i < Count(); ++i) manager_->ChangeItemsCategory(i, i - 1);
    names_.erase(names_.begin() + Index);
    records_.erase(records_.begin() + Index);
    // The list is never left empty, so category 0, the default of AddItem, always exists.
    if (names_.empty()) {
        names_.push_back(ResText(Res::BarCategoryDefault));
        records_.emplace_back();
    }
    manager_->MarkModified();
}

void TuxBarManagerCategories::Exchange(int A, int B) {
    if (A < 0 || A >= Count() || B < 0 || B >= Count()) return;
    // Both lists are collected before any item changes; otherwise the items just moved from A to B
    // would be found again as B's and sent back.
    const auto itemsA = manager_->GetItemsByCategory(A);
    const auto itemsB = manager_->GetItemsByCategory(B);
    for (TuxBarItem* item : itemsA) item->Category = B;
    for (TuxBarItem* item : itemsB) item->Category = A;
    std::swap(names_[static_cast<std::size_t>(A)], names_[static_cast<std::size_t>(B)]);
    std::swap(records_[static_cast<std::size_t>(A)], records_[static_cast<std::size_t>(B)]);
    manager_->MarkModified();
}

void TuxBarManagerCategories::Move(int From, int To) {
    if (From < 0 || From >= Count() || To < 0 || To >= Count() || From == To) return;
    const auto parked = manager_->GetItemsByCategory(From);
    // The moved items wait under an index no category can have, so the shifts below cannot pick
    // them up. Move(0, 2) parks 0, turns 1 into 0 and 2 into 1, and then gives the parked items 2.
    for (TuxBarItem* item : parked) item->Category = -1000;
    if (From < To)
        for (int i = From; i < To; ++i) manager_->ChangeItemsCategory(i + 1, i);
    else
        for (int i = From; i > To; --i) manager_->ChangeItemsCategory(i - 1, i);
    for (TuxBarItem* item : parked) item->Category = To;
    std::string name = std::move(names_[static_cast<std::size_t>(From)]);
    auto record = records_[static_cast<std::size_t>(From)];
    // As the entry is erased before it is inserted, To is the index in the finished list and needs
    // no correction when moving up.
    names_.erase(names_.begin() + From);
    records_.erase(records_.begin() + From);
    names_.insert(names_.begin() + To, std::move(name));
    records_.insert(records_.begin() + To, record);
    manager_->MarkModified();
}

// ---------------------------------------------------------------- manager

TuxBarManager::TuxBarManager(BarLibrary& Library, const void* Owner)
    : library_(&Library), categories_(*this), barsCollection_(std::make_unique<TuxBars>(*this)) {
    if (Owner == nullptr) Owner = Library.MainForm;
    if (Owner == nullptr) Fail(ResText(Res::BarManagerOwnerNotForm));
    // All checks come before AddManager, so a refused manager is not entered in the library.
    if (Library.BarManagerByForm(Owner) != nullptr) Fail(ResText(Res::BarManagerSingle));
    owner_ = Owner;
    createFailed_ = false;
    Library.AddManager(*this, owner_);
    SetMostRecentItemsPercents(95);
    ComputeSizeMetrics();
    // Differs from the initial bmsStandard, so the style metrics are worked out here. No bar
    // exists yet, and UpdateBarWindows finds none to update.
    SetStyle(bmsEnhanced);
    // UseSystemFont starts on: the system menu font.
    ApplySystemFont();
    // Comes last, so that nothing done during construction counts as a change.
    Modified = false;
}

TuxBarManager::~TuxBarManager() {
    if (createFailed_) return;
    // Set before anything is freed: from here on MarkModified, SetLockUpdate, UpdateBarWindows and
    // the glyph refreshes do nothing on the sites, windows and items being taken apart.
    destroying_ = true;
    if (library_->Hints != nullptr) library_->Hints->ManagerGoing(*this);
    IsCustomizing = false;
    for (TuxBarImageList* list : {images_, hotImages_, largeImages_})
        if (list != nullptr) list->RemoveWatcher(*this);
    // Runs here and not in the member destructors, because DeleteItem and DeleteBar still need the
    // library and the other lists.
    ClearModel();
    library_->RemoveManager(*this);
}

void TuxBarManager::MarkModified() {
    if (!loading_ && !destroying_) Modified = true;
}

void TuxBarManager::SetButtonArrowWidth(int Value) {
    if (Value < 2) return;
    buttonArrowWidth_ = Value;
    ComputeSizeMetrics();
    UpdateBarWindows(true);
}

void TuxBarManager::SetLargeButtonArrowWidth(int Value) {
    if (Value < 2) return;
    // No ComputeSizeMetrics is needed, as LargeArrowWidth derives its value from this field at
    // each call.
    largeButtonArrowWidth_ = Value;
    UpdateBarWindows(true);
}

void TuxBarManager::SetLargeIcons(bool Value) {
    if (largeIcons_ == Value) return;
    largeIcons_ = Value;
    ComputeSizeMetrics();
    MarkModified();
    // The shown bars take the new button size at once, not only the bars shown later.
    UpdateBarWindows(true);
}

void TuxBarManager::SetMostRecentItemsPercents(int Value) {
    mostRecentItemsPercents_ = std::clamp(Value, 0, 100);
    // recentThreshold_ is derived from the percentage and must be set with it, after the clamp to
    // 0..100.
    recentThreshold_ = RecentThresholdFor(mostRecentItemsPercents_);
}

void TuxBarManager::SetStyle(TuxBarManagerStyle Value) {
    // gripAreaWidth_ is 0 only until ApplyStyleMetrics has run once, so the first call works out
    // the metrics even if the style equals the initial one.
    if (style_ == Value && gripAreaWidth_ != 0) return;
    style_ = Value;
    ApplyStyleMetrics();
    ComputeSizeMetrics();
    UpdateBarWindows();
}

void TuxBarManager::UpdateBarWindows(bool NewSizes) {
    // While loading nothing is laid out.
    if (loading_ || destroying_ || !barsCollection_) return;
    // Every shown bar takes the new frame and lays its links out again; the dock sites wait
    // until all of them have, then place their rows once with the new sizes.
    bool shown = false;
    {
        // The inner block ends the lock before the sites are updated below; while it is set they
        // do not place their rows.
        const BarUpdateLock lock(*this);
        for (const auto& bar : bars_)
            if (TuxBarWindow* w = bar->Control()) {
                if (NewSizes) w->SizesChanged();
                else w->RecalcFrame();
                shown = true;
            }
    }
    if (!shown) return;
    for (TuxDockControl* site : barsCollection_->DockControls()) site->UpdateDock();
}

void TuxBarManager::SetWaitForDockingTime(int Value) {
    if (Value >= 0) waitForDockingTime_ = Value;
}

void TuxBarManager::SetDockColor(BarRgb Value) {
    dockColor_ = Value;
    // Cleared directly and not through SetAutoDockColor, so the sites are told once, with both
    // values already in place.
    autoDockColor_ = false;
    for (TuxDockControl* site : barsCollection_->DockControls()) site->UpdateColor();
}

void TuxBarManager::SetAutoDockColor(bool Value) {
    if (autoDockColor_ == Value) return;
    autoDockColor_ = Value;
    for (TuxDockControl* site : barsCollection_->DockControls()) site->UpdateColor();
}

void TuxBarManager::SetSunkenBorder(bool Value) {
    if (sunkenBorder_ == Value) return;
    sunkenBorder_ = Value;
    for (TuxDockControl* site : barsCollection_->DockControls())
        if (!site->UseOwnSunkenBorder()) site->RecalcFrame();
}

void TuxBarManager::SetLockUpdate(bool Value) {
    // An unchanged value ends here, which keeps nested locks from causing layouts of their own.
    if (lockUpdate_ == Value) return;
    // Stored before the sites are told, since they hold back their rows while the flag is set.
    lockUpdate_ = Value;
    // The sites skipped their layouts meanwhile (a bar hidden or shown, a window rebuilt).
    if (!Value && !loading_ && !destroying_ && barsCollection_ && !barsCollection_->Loading)
        for (TuxDockControl* site : barsCollection_->DockControls()) site->UpdateDock();
}

void TuxBarManager::ApplyStyleMetrics() {
    if (style_ == bmsStandard) {
        gripOffset_ = 2;
        gripAreaWidth_ = 9;
        menuSeparatorIndent_ = 2;
    } else {
        gripOffset_ = 1;
        gripAreaWidth_ = 6;
        menuSeparatorIndent_ = style_ == bmsFlat ? 8 : 12;
    }
}

void TuxBarManager::ComputeSizeMetrics() {
    // With the initial arrow width of 11, small icons give a glyph of 16, a button of 23 by 22 and
    // an arrow of 11. Large icons give 32, 39 by 38, and an arrow of 22 raised to 23.
    const int k = largeIcons_ ? 2 : 1;
    glyphSize_ = 16 * k;
    defaultButtonWidth_ = 16 * k + 7;
    defaultButtonHeight_ = 16 * k + 6;
    arrowWidth_ = k * buttonArrowWidth_;
    // The width is made odd first and the flat style then takes one off, so a flat arrow is always
    // even: 11 becomes 10, and 23 becomes 22. Keep the order of the two steps.
    if (arrowWidth_ % 2 == 0) ++arrowWidth_;
    if (style_ == bmsFlat) --arrowWidth_;
}

TuxBarItem& TuxBarManager::AddItem(std::string Name, int Category, std::string ClassName) {
    auto item = std::make_unique<TuxBarItem>(*this, std::move(ClassName));
    // The reference stays valid after the move, because only the pointer changes hands and the
    // item keeps its place in memory.
    TuxBarItem& ref = *item;
    ref.Name = std::move(Name);
    ref.Category = Category;
    AdoptItem(std::move(item));
    return ref;
}

// The manager owns the item from here on; both AddItem and the Add template end here, after they
// have set the name and category.
void TuxBarManager::AdoptItem(std::unique_ptr<TuxBarItem> Item) {
    items_.push_back(std::move(Item));
    MarkModified();
}

void TuxBarManager::DeleteItem(TuxBarItem& Item) {
    // Groups, library and hints hold references to the item, so they let go while it is still
    // alive.
    for (auto& g : groups_) g->Remove(&Item);
    library_->ForgetItem(Item);
    if (library_->Hints != nullptr) library_->Hints->ItemGoing(Item);
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == &Item; });
    if (it == items_.end()) return;
    // Out of the list first: the item's destructor may free further items (a list item's
    // generated buttons), which changes the list again.
    std::unique_ptr<TuxBarItem> going = std::move(*it);
    items_.erase(it);
    going.reset();
    MarkModified();
}

TuxBar& TuxBarManager::AddBar(std::string Name) {
    bars_.push_back(std::make_unique<TuxBar>(*this, std::move(Name)));
    MarkModified();
    // The event comes when the bar is already in the list, so a handler can find it there; while
    // loading there is none.
    if (!loading_ && barsCollection_->OnBarAdd) barsCollection_->OnBarAdd(*bars_.back());
    return *bars_.back();
}

void TuxBarManager::DeleteBar(TuxBar& Bar) {
    auto it = std::find_if(bars_.begin(), bars_.end(), [&](const auto& p) { return p.get() == &Bar; });
    if (it == bars_.end()) return;
    // The sub-items that tear off into the bar let go of it, last first.
    const auto detaching = Bar.DetachingItems();
    for (auto d = detaching.rbegin(); d != detaching.rend(); ++d) (*d)->BarNotification(true, &Bar);
    // Taken out of the list before it is destroyed, as in DeleteItem: during the bar's destructor
    // IndexOfBar already answers -1 for it.
    std::unique_ptr<TuxBar> going = std::move(*it);
    bars_.erase(it);
    going.reset();
    MarkModified();
}

int TuxBarManager::IndexOfBar(const TuxBar* Bar) const {
    for (std::size_t i = 0; i < bars_.size(); ++i)
        if (bars_[i].get() == Bar) return static_cast<int>(i);
    return -1;
}

TuxBar* TuxBarManager::FindBar(std::string_view Name) const {
    // Names of bars are compared exactly, as captions are (another bar's name in other letters
    // is another bar).
    for (const auto& b : bars_)
        if (b->Name == Name) return b.get();
    return nullptr;
}

TuxBarPopupMenu& TuxBarManager::AddPopupMenu(std::string Name) {
    popupMenus_.push_back(std::make_unique<TuxBarPopupMenu>(*this));
    popupMenus_.back()->Name = std::move(Name);
    return *popupMenus_.back();
}

void TuxBarManager::ClearModel() {
    // Links go before the items they show, collections before the links' items.
    while (!bars_.empty()) DeleteBar(*bars_.back());
    while (!popupMenus_.empty()) {
        // The menu leaves the list first and is destroyed at the end of each pass.
        std::unique_ptr<TuxBarPopupMenu> going = std::move(popupMenus_.back());
        popupMenus_.pop_back();
    }
    // Groups only point at items, so clearing them frees no item and spares DeleteItem the search
    // through them. The categories and their records are not touched. The loop below tests for
    // empty instead of counting, since one deletion may free several items.
    groups_.clear();
    while (!items_.empty()) DeleteItem(*items_.back());
}

TuxBarItem* TuxBarManager::FindItemByName(std::string_view Name) const {
    for (const auto& item : items_)
        if (EqualsIgnoringCase(item->Name, Name)) return item.get();
    return nullptr;
}

std::vector<TuxBarItem*> TuxBarManager::GetItemsByCategory(int Category) const {
    std::vector<TuxBarItem*> out;
    // An index out of range gives an empty list. The result is a snapshot, so callers may change
    // the category of its items while walking it.
    if (Category < 0 || Category >= categories_.Count()) return out;
    for (const auto& item : items_)
        if (item->Category == Category) out.push_back(item.get());
    return out;
}

std::vector<TuxBarItem*> TuxBarManager::GetVisibleItemsByCategory(int Category) const {
    auto out = GetItemsByCategory(Category);
    if (!Designing) std::erase_if(out, [](const TuxBarItem* i) { return i->Visible() == ivNever; });
    return out;
}

void TuxBarManager::MoveItem(int From, int To) {
    const int n = ItemCount();
    if (From < 0 || From >= n || To < 0 || To >= n) return;
    // To is the index in the finished list, as in TuxBarGroup::MoveMember, but here an equal From
    // and To still marks the manager modified.
    auto item = std::move(items_[static_cast<std::size_t>(From)]);
    items_.erase(items_.begin() + From);
    items_.insert(items_.begin() + To, std::move(item));
    MarkModified();
}

void TuxBarManager::ExchangeItems(int A, int B) {
    const int n = ItemCount();
    if (A < 0 || A >= n || B < 0 || B >= n) return;
    std::swap(items_[static_cast<std::size_t>(A)], items_[static_cast<std::size_t>(B)]);
    MarkModified();
}

TuxBarItemVisible TuxBarManager::GetCategoryItemsVisible(int Index) const {
    // An unknown category reports ivNever, while a known one without a record reports ivAlways.
    if (Index < 0 || Index >= categories_.Count()) return ivNever;
    const auto& r = categories_.records_[static_cast<std::size_t>(Index)];
    return r ? r->ItemsVisible : ivAlways;
}

void TuxBarManager::SetCategoryItemsVisible(int Index, TuxBarItemVisible Value) {
    if (Index < 0 || Index >= categories_.Count()) return;
    // Read before the record changes: the items that still have this value are the ones that
    // follow the category.
    const TuxBarItemVisible old = GetCategoryItemsVisible(Index);
    auto& r = categories_.records_[static_cast<std::size_t>(Index)];
    if (!r) r.emplace();
    // While loading the value only waits in the record. ItemsVisible keeps the old value, which
    // EndLoading needs to tell the following items from those set apart.
    if (loading_) {
        r->PendingItemsVisible = Value;
        return;
    }
    r->ItemsVisible = Value;
    const bool autoHide = !Designing && autoHideEmptyBars_;
    // The bars that have no available link before the change.
    std::vector<const TuxBar*> emptyBefore;
    if (autoHide)
        for (const auto& b : bars_) {
            // The link lists are rebuilt before counting, so that the count reflects the items'
            // current visibility.
            b->ItemLinks().RebuildLists();
            if (b->ItemLinks().GetAvailableCount() == 0) emptyBefore.push_back(b.get());
        }
    {
        BarUpdateLock lock(*this);
        // After the items (also when one failed): bars emptied by hiding the category hide, bars
        // hidden so come back when it shows again; a bar the user hid stays hidden.
        auto hideOrShowBars = [&] {
            // Visibility values other than ivNever and ivAlways leave the bars as they are.
            if (!autoHide || (Value != ivNever && Value != ivAlways)) return;
            for (const auto& b : bars_) {
                b->ItemLinks().RebuildLists();
                const bool empty = b->ItemLinks().GetAvailableCount() == 0;
                const bool wasEmpty = std::find(emptyBefore.begin(), emptyBefore.end(), b.get()) != emptyBefore.end();
                // A bar whose only button is in this category counts 1 before and 0 after ivNever,
                // so it hides and is marked. Setting ivAlways later counts 1 again, and the mark
                // brings it back. A bar that was empty before the change is not marked.
                if (Value == ivNever && empty && !wasEmpty && b->Visible()) {
                    b->SetVisible(false);
                    b->SetAutoHidden(true);
                } else if (Value == ivAlways && !empty && b->AutoHidden()) {
                    b->SetVisible(true);  // clears the mark
                }
            }
        };
        try {
            // Only the items that followed the category take the new value; an item set apart
            // by hand keeps its own.
            for (TuxBarItem* item : GetItemsByCategory(Index))
                if (item->Visible() == old) item->SetVisible(Value);
        } catch (...) {  // clean-up: the bars follow the items that did change, then the error goes on
            hideOrShowBars();
            throw;
        }
        hideOrShowBars();
    }
    if (Value != old) MarkModified();
}

void TuxBarManager::SetFlatCloseButton(bool Value) {
    if (flatCloseButton_ == Value) return;
    flatCloseButton_ = Value;
    RebuildMainMenuBar();
}

void TuxBarManager::SetShowCloseButton(bool Value) {
    if (showCloseButton_ == Value) return;
    showCloseButton_ = Value;
    RebuildMainMenuBar();
}

void TuxBarManager::RebuildMainMenuBar() {
    // A main menu bar without a window at the moment is passed over.
    for (const auto& b : bars_)
        if (b->IsMainMenu() && b->Control() != nullptr) {
            b->Control()->DropSelection();
            b->Control()->Rebuild();
        }
}

void TuxBarManager::SetHelpButtonGlyph(BarGlyph Value) {
    // Stored before the callback, so a listener reads the new picture through HelpButtonGlyph.
    // There is no test for equality: setting the same picture also calls it.
    helpButtonGlyph_ = std::move(Value);
    if (OnHelpButtonGlyphChanged) OnHelpButtonGlyphChanged();
}

void TuxBarManager::SetAutoHideEmptyBars(bool Value) {
    autoHideEmptyBars_ = Value;
    // Without its mark a bar hidden for being empty is not brought back by a later ivAlways, even
    // if the option is switched on again.
    if (!Value)
        for (const auto& b : bars_) b->SetAutoHidden(false);
}

bool TuxBarManager::GetCategoryVisible(int Index) const {
    if (Index < 0 || Index >= categories_.Count()) return false;
    const auto& r = categories_.records_[static_cast<std::size_t>(Index)];
    // This switch concerns the category itself and is separate from ItemsVisible; changing it does
    // not touch the items.
    return !r || r->Visible;
}

void TuxBarManager::SetCategoryVisible(int Index, bool Value) {
    if (Index < 0 || Index >= categories_.Count() || GetCategoryVisible(Index) == Value) return;
    auto& r = categories_.records_[static_cast<std::size_t>(Index)];
    if (!r) r.emplace();
    r->Visible = Value;
    MarkModified();
}

int TuxBarManager::CategoryIndexOfVisible(int N) const {
    // When Designing, N is returned as it is, without a range check. Otherwise N counts down over
    // the visible categories only: with visible, hidden, visible and N = 1, index 0 lowers N to 0,
    // index 1 is skipped and 2 is the answer. Too large or negative an N gives -1.
    if (Designing) return N;
    for (int i = 0; i < categories_.Count(); ++i)
        if (GetCategoryVisible(i) && N-- == 0) return i;
    return -1;
}

void TuxBarManager::ChangeItemsCategory(int From, int To) {
    // To has no upper check because Insert shifts the last category to Count() before the new name
    // is in. The check on From keeps the items parked by Move out of reach. The callers mark the
    // manager modified.
    if (From < 0 || From >= categories_.Count() || To < 0) return;
    for (const auto& item : items_)
        if (item->Category == From) item->Category = To;
}

void TuxBarManager::EndLoading() {
    // Cleared first, or SetCategoryItemsVisible would only store the pending values again.
    loading_ = false;
    for (int i = 0; i < categories_.Count(); ++i)
        if (auto& r = categories_.records_[static_cast<std::size_t>(i)]; r && r->PendingItemsVisible) {
            const TuxBarItemVisible pending = *r->PendingItemsVisible;
            r->PendingItemsVisible.reset();
            // Categories go before the items, so an item's own stored Visible is applied last and
            // is not overwritten by its category's.
            SetCategoryItemsVisible(i, pending);
        }
    // Items take the Visible read for them and their actions' defaults; every link collection
    // applies the usage data read for it.
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->EndLoading();
    for (const auto& b : bars_) b->ItemLinks().ApplyLoadedData(false);
    for (const auto& p : popupMenus_) p->ItemLinks().ApplyLoadedData(false);
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (auto* sub = dynamic_cast<TCustomuxBarSubItem*>(items_[i].get())) sub->ItemLinks().ApplyLoadedData(false);
    // Bars become predefined and take the place and visibility given while loading.
    barsCollection_->Loaded();
}

TuxBarGroup& TuxBarManager::AddGroup(std::string Name) {
    groups_.push_back(std::make_unique<TuxBarGroup>(*this));
    groups_.back()->Name = std::move(Name);
    return *groups_.back();
}

void TuxBarManager::DeleteGroup(TuxBarGroup& Group) {
    // Other groups may hold this one by plain pointer, so it leaves them before it is freed. Its
    // members live on.
    for (auto& g : groups_) g->Remove(&Group);
    std::erase_if(groups_, [&](const auto& p) { return p.get() == &Group; });
}

// ---------------------------------------------------------------- the manager's fonts

void TuxBarManager::SetFont(const BarFont& Value) {
    font_ = Value;
    FontChanged();
}

void TuxBarManager::FontChanged() {
    // A font from outside ends the use of the system font; the flag is set by the callers that
    // must keep UseSystemFont as it is.
    if (!settingSystemFont_) UseSystemFont = false;
    const BarSystemFonts& system = SystemFontsOr(library_->SystemFonts);
    // Comes before the bar font is built, which uses the final height. With Scaled, the height of
    // a font passed to SetFont is therefore replaced by the menu font's.
    if (Scaled) font_.Height = system.MenuFont().Height;
    barFont_ = BuildBarFont(font_, Scaled, system.IconTitleFont());
    // A listener may remove itself (or another) while it is told.
    const auto listeners = fontListeners_;
    for (const auto& entry : listeners) {
        const int id = entry.first;
        if (std::any_of(fontListeners_.begin(), fontListeners_.end(), [id](const auto& l) { return l.first == id; }))
            entry.second();
    }
}

void TuxBarManager::SetUseSystemFont(bool Value) {
    // Switching off only stores the flag and leaves the current font in place.
    const bool switchedOn = Value && !UseSystemFont;
    UseSystemFont = Value;
    if (switchedOn) ApplySystemFont();
}

void TuxBarManager::SetScaled(bool Value) {
    const bool switchedOn = Value && !Scaled;
    Scaled = Value;
    if (switchedOn && !UseSystemFont) {
        ApplySystemFont();
    } else {
        // The bar font follows at once: scaled to the system's font, or a plain copy again.
        settingSystemFont_ = true;
        FontChanged();
        settingSystemFont_ = false;
    }
}

void TuxBarManager::ApplySystemFont() {
    const BarFont menu = SystemFontsOr(library_->SystemFonts).MenuFont();
    if (UseSystemFont) {
        // Without the flag, FontChanged would clear UseSystemFont and later changes of the system
        // font would no longer be followed.
        settingSystemFont_ = true;
        SetFont(menu);
        settingSystemFont_ = false;
    } else if (Scaled) {
        // Only the height follows the system here; the rest of the font stays as given. With
        // neither UseSystemFont nor Scaled, nothing happens.
        BarFont f = font_;
        f.Height = menu.Height;
        SetFont(f);
    }
}

int TuxBarManager::AddFontListener(std::function<void()> Listener) {
    // Ids start at 1 and are not reused, so an old id cannot remove a newer listener.
    fontListeners_.emplace_back(++lastFontListener_, std::move(Listener));
    return lastFontListener_;
}

void TuxBarManager::RemoveFontListener(int Id) {
    std::erase_if(fontListeners_, [Id](const auto& l) { return l.first == Id; });
}

// ---------------------------------------------------------------- the image lists

void TuxBarManager::SetImageList(TuxBarImageList*& Slot, TuxBarImageList* Value) {
    if (Slot == Value) return;
    TuxBarImageList* old = Slot;
    // Slot refers to one of the three list fields, so it must be set before the test below looks
    // at them. A list in both images_ and hotImages_ stays watched when the first is cleared and
    // is released with the second.
    Slot = Value;
    // A list may sit in more than one slot: watch it while any slot holds it.
    if (old != nullptr && old != images_ && old != hotImages_ && old != largeImages_) old->RemoveWatcher(*this);
    if (Value != nullptr) Value->AddWatcher(*this);
}

void TuxBarManager::SetImages(TuxBarImageList* Value) {
    if (Value == images_) return;
    SetImageList(images_, Value);
    RefreshImages();
}

void TuxBarManager::SetHotImages(TuxBarImageList* Value) {
    if (Value == hotImages_) return;
    SetImageList(hotImages_, Value);
    RefreshHotImages();
}

void TuxBarManager::SetLargeImages(TuxBarImageList* Value) {
    if (Value == largeImages_) return;
    SetImageList(largeImages_, Value);
    RefreshLargeImages();
}

void TuxBarManager::RefreshItemGlyphs() {
    if (IsLoading() || IsDestroying()) return;
    BarUpdateLock lock(*this);
    // A refresh may change the item list (an item's control rebuilt): walk a copy.
    std::vector<TuxBarItem*> items;
    for (const auto& item : items_) items.push_back(item.get());
    for (TuxBarItem* item : items)
        if (item->ImageIndex() >= 0) item->RefreshGlyph();
}

// Hot and large pictures are taken by the same image index as the plain ones.
void TuxBarManager::RefreshImages() { RefreshItemGlyphs(); }
void TuxBarManager::RefreshHotImages() { RefreshItemGlyphs(); }
void TuxBarManager::RefreshLargeImages() { RefreshItemGlyphs(); }

void TuxBarManager::ImageListChanged(TuxBarImageList& List) {
    // Separate tests, not an else chain, because one list may sit in several slots.
    if (&List == images_) RefreshImages();
    if (&List == hotImages_) RefreshHotImages();
    if (&List == largeImages_) RefreshLargeImages();
}

void TuxBarManager::ImageListGoing(TuxBarImageList& List) {
    // Going through the setters clears the slot and also refreshes the glyphs, so items stop using
    // the list's pictures.
    if (&List == images_) SetImages(nullptr);
    if (&List == hotImages_) SetHotImages(nullptr);
    if (&List == largeImages_) SetLargeImages(nullptr);
    List.RemoveWatcher(*this);
}

}  // namespace qv

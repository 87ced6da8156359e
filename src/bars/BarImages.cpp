#include "bars/BarImages.h"

#include <algorithm>

#include "bars/BarItem.h"
#include "bars/BarManager.h"

namespace qv {

TuxBarImageList::~TuxBarImageList() {
    // Each manager drops the list through its property (which unregisters it here).
    while (!watchers_.empty()) watchers_.back()->ImageListGoing(*this);
    const auto listeners = std::move(listeners_);
    for (const auto& l : listeners) l.second(true);
}

const std::string& TuxBarImageList::Key(int Index) const {
    static const std::string none;
    return Index >= 0 && Index < Count() ? keys_[static_cast<std::size_t>(Index)] : none;
}

int TuxBarImageList::IndexOf(std::string_view Key) const {
    auto it = std::find(keys_.begin(), keys_.end(), Key);
    return it == keys_.end() ? -1 : static_cast<int>(it - keys_.begin());
}

int TuxBarImageList::Add(std::string Key) {
    keys_.push_back(std::move(Key));
    Changed();
    return Count() - 1;
}

void TuxBarImageList::Replace(int Index, std::string Key) {
    if (Index < 0 || Index >= Count()) return;
    keys_[static_cast<std::size_t>(Index)] = std::move(Key);
    Changed();
}

void TuxBarImageList::Clear() {
    keys_.clear();
    Changed();
}

void TuxBarImageList::AddWatcher(TuxBarManager& Manager) {
    if (std::find(watchers_.begin(), watchers_.end(), &Manager) == watchers_.end()) watchers_.push_back(&Manager);
}

void TuxBarImageList::RemoveWatcher(TuxBarManager& Manager) { std::erase(watchers_, &Manager); }

int TuxBarImageList::AddListener(std::function<void(bool Going)> Listener) {
    listeners_.emplace_back(++lastListener_, std::move(Listener));
    return lastListener_;
}

void TuxBarImageList::RemoveListener(int Id) {
    std::erase_if(listeners_, [Id](const auto& l) { return l.first == Id; });
}

void TuxBarImageList::Changed() {
    const auto watchers = watchers_;
    for (TuxBarManager* m : watchers) m->ImageListChanged(*this);
    const auto listeners = listeners_;
    for (const auto& l : listeners) l.second(false);
}

// ---------------------------------------------------------------- items and the manager

bool TuxBarItem::HasImage() const {
    const TuxBarImageList* images = Manager().Images();
    return images != nullptr && ImageIndex() >= 0 && ImageIndex() < images->Count();
}

void TuxBarManager::SetImageList(TuxBarImageList*& Slot, TuxBarImageList* Value) {
    if (Slot == Value) return;
    TuxBarImageList* old = Slot;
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
    if (&List == images_) RefreshImages();
    if (&List == hotImages_) RefreshHotImages();
    if (&List == largeImages_) RefreshLargeImages();
}

void TuxBarManager::ImageListGoing(TuxBarImageList& List) {
    if (&List == images_) SetImages(nullptr);
    if (&List == hotImages_) SetHotImages(nullptr);
    if (&List == largeImages_) SetLargeImages(nullptr);
    List.RemoveWatcher(*this);
}

}  // namespace qv

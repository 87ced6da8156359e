/*
 * Keeps an ordered list of image keys and tells interested parties when it changes. Add, Replace
 * and Clear alter the keys and then call Changed, which calls the watchers first and the listeners
 * second, each group from a copy so that a callback may register or unregister. Destruction keeps
 * the same order.
 */
#include "bars/BarImages.h"

#include <algorithm>


namespace qv {

TuxBarImageList::~TuxBarImageList() {
    // Each manager drops the list through its property (which unregisters it here).
    while (!watchers_.empty()) watchers_.back()->ImageListGoing(*this);
    // Moved to a local, so a listener that calls RemoveListener while it is being told does not
    // alter the vector being walked.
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

void TuxBarImageList::AddWatcher(BarImageListWatcher& Watcher) {
    // A watcher already in the list is not added twice, so one RemoveWatcher is enough.
    if (std::find(watchers_.begin(), watchers_.end(), &Watcher) == watchers_.end()) watchers_.push_back(&Watcher);
}

void TuxBarImageList::RemoveWatcher(BarImageListWatcher& Watcher) { std::erase(watchers_, &Watcher); }

int TuxBarImageList::AddListener(std::function<void(bool Going)> Listener) {
    listeners_.emplace_back(++lastListener_, std::move(Listener));
    return lastListener_;
}

void TuxBarImageList::RemoveListener(int Id) {
    std::erase_if(listeners_, [Id](const auto& l) { return l.first == Id; });
}

void TuxBarImageList::Changed() {
    const auto watchers = watchers_;
    for (BarImageListWatcher* w : watchers) w->ImageListChanged(*this);
    const auto listeners = listeners_;
    for (const auto& l : listeners) l.second(false);
}

}  // namespace qv

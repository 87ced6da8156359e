#pragma once
// A registry of classes by key, the form shared by the registries of parameter-set collection
// classes, parameter dialog classes and treatment classes. A class registers under its own class
// name (or the name of the collection it edits); at start-up each entry is bound once to the
// main-window action that names it, and from then on it is found under the action's name.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/StringUtil.h"
#include "params/ActionDescriptor.h"

namespace qv {

// Ref is the class reference the registry hands out (a pointer to a class object); a
// value-initialised Ref means "none".
template <class Ref>
class ClassRegistry {
public:
    // Adds an entry; a key that is already registered (compared without regard to case) changes
    // nothing.
    void Register(std::string_view key, Ref cls) {
        if (IndexOfKey(key) >= 0) return;
        entries_.push_back({std::string(key), cls, false});
    }
    // The class registered under `key` (compared without regard to case); none when there is none.
    Ref Find(std::string_view key) const {
        const int i = IndexOfKey(key);
        return i < 0 ? Ref{} : entries_[static_cast<std::size_t>(i)].cls;
    }
    // The class of entry `index` in registration order; none outside 0 .. Count() - 1.
    Ref Get(int index) const {
        if (index < 0 || index >= Count()) return Ref{};
        return entries_[static_cast<std::size_t>(index)].cls;
    }
    int Count() const { return static_cast<int>(entries_.size()); }
    // The key under which `cls` is registered; empty when it is not.
    std::string KeyOf(Ref cls) const {
        for (const Entry& e : entries_)
            if (e.cls == cls) return e.key;
        return {};
    }
    // Binds the first entry, in registration order, whose key equals `key` exactly (case counts)
    // and that is not bound yet: its key becomes `newKey`. False when no entry matched.
    bool Bind(std::string_view key, std::string_view newKey) {
        if (key.empty()) return false;
        for (Entry& e : entries_) {
            if (e.bound || e.key != key) continue;
            e.key = std::string(newKey);
            e.bound = true;
            return true;
        }
        return false;
    }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::string key;
        Ref cls;
        bool bound;
    };
    int IndexOfKey(std::string_view key) const {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (SameText(entries_[i].key, key)) return static_cast<int>(i);
        return -1;
    }
    std::vector<Entry> entries_;
};

// The treatments' start-up binding: each treatment class registered under an action's
// TreatmentName is re-keyed to the action's Name. An action that starts a treatment and finds
// none fails the assertion "ConnectSubClassesToActions: <Name> has no treatment connected!!".
template <class Ref>
void ConnectTreatmentClassesToActions(ClassRegistry<Ref>& registry, std::span<const ActionDescriptor> actions) {
    for (const ActionDescriptor& action : actions) {
        const bool bound = registry.Bind(action.TreatmentName, action.Name);
        QV_ASSERT(bound || !action.IsTreatment,
                  "ConnectSubClassesToActions: " + action.Name + " has no treatment connected!!");
    }
}

}  // namespace qv

/*
 * Copies a manager's category switches and a group's member names into plain lists and back.
 * Categories are matched by position, so writing and reading walk Categories() in the same order.
 * Group members are matched by name, so the items and groups named must already be in the manager
 * when a group is read.
 */
#include "bars/BarDesignStreams.h"

#include <algorithm>

#include "bars/BarManager.h"
#include "core/Errors.h"
#include "core/Notifier.h"

namespace qv {

BarCategoryStream WriteCategoryStream(const TuxBarManager& Manager) {
    BarCategoryStream s;
    for (int i = 0; i < Manager.Categories().Count(); ++i) {
        s.ItemsVisibles.push_back(Manager.GetCategoryItemsVisible(i));
        s.Visibles.push_back(Manager.GetCategoryVisible(i));
    }
    return s;
}

void ReadCategoryStream(TuxBarManager& Manager, const BarCategoryStream& Stream) {
    const int n = Manager.Categories().Count();
    for (int i = 0; i < n && i < static_cast<int>(Stream.ItemsVisibles.size()); ++i) {
        const int v = Stream.ItemsVisibles[static_cast<std::size_t>(i)];
        // The range is tested before the cast, so a stored number outside ivNever..ivAlways leaves
        // its category as it is. The entry still uses up its position, and later entries keep
        // their categories.
        if (v >= ivNever && v <= ivAlways) Manager.SetCategoryItemsVisible(i, static_cast<TuxBarItemVisible>(v));
    }
    for (int i = 0; i < n && i < static_cast<int>(Stream.Visibles.size()); ++i)
        Manager.SetCategoryVisible(i, Stream.Visibles[static_cast<std::size_t>(i)]);
}

std::vector<std::string> WriteGroupItems(const TuxBarGroup& Group) {
    std::vector<std::string> names;
    for (int i = 0; i < Group.Count(); ++i)
        names.push_back(std::visit([](auto* p) { return p->Name; }, Group.Member(i)));
    return names;
}

void ReadGroupItems(TuxBarGroup& Group, const std::vector<std::string>& Names) {
    TuxBarManager& m = Group.Manager();
    for (const std::string& name : Names) {
        if (name.empty()) continue;
        // A name that matches neither an item nor a group leaves this null item pointer in place,
        // and Add receives it.
        BarGroupMember member = static_cast<TuxBarItem*>(nullptr);
        if (TuxBarItem* item = m.FindItemByName(name)) {
            member = item;
        } else {
            // Groups are searched only when no item has the name; the first group that matches
            // wins.
            for (int g = 0; g < m.GroupCount(); ++g)
                if (m.GroupByIndex(g).Name == name) {
                    member = &m.GroupByIndex(g);
                    break;
                }
        }
        try {
            Group.Add(member);
        } catch (const Exception& e) {
            // A stored definition that would nest a group in itself loses that member; the user
            // is told which.
            ShowError(e.what());
        }
    }
}

}  // namespace qv

#pragma once
// What a manager's stored definition holds of its categories and groups besides their names:
// per category the visibility its items take ("ItemsVisibles") and whether it is shown
// ("Visibles"), and per group the names of its members ("Items", written only when the group
// has members). Reading them back while the manager loads leaves the category switches pending
// until loading ends; group members are looked up by name among the manager's items and groups,
// and names that are not found are dropped.
#include <string>
#include <vector>

#include "bars/BarTypes.h"

namespace qv {

class TuxBarManager;
class TuxBarGroup;

struct BarCategoryStream {
    std::vector<int> ItemsVisibles;
    std::vector<bool> Visibles;
    bool operator==(const BarCategoryStream&) const = default;
};

BarCategoryStream WriteCategoryStream(const TuxBarManager& Manager);
// Each list is read up to its end or the last category, whichever comes first; a value that is
// no TuxBarItemVisible is skipped.
void ReadCategoryStream(TuxBarManager& Manager, const BarCategoryStream& Stream);

std::vector<std::string> WriteGroupItems(const TuxBarGroup& Group);
// Adds the members named (items first, then groups, of that name); a member that would make the
// groups recursive is left out.
void ReadGroupItems(TuxBarGroup& Group, const std::vector<std::string>& Names);

}  // namespace qv

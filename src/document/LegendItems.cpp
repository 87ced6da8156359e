/*
 * Turns a legend's stored columns into an ordered check list and back. Show builds Entries for one
 * of the two views and remembers which; the move, check and drop methods then rearrange that list
 * around Selected, and Ok writes the checked names back as enumeration values. Show has to run
 * before Ok, since Ok picks the array to overwrite by the view remembered there.
 */
#include "document/LegendItems.h"

#include <algorithm>

#include "core/EnumTables.h"
#include "core/SetTexts.h"

namespace qv {

void TLegendItemsRules::Show(const TOptional& Options, bool PatternView) {
    patternView_ = PatternView;
    Entries.clear();
    std::vector<std::string> chosen, all;
    if (PatternView) {
        // Values beyond the name table are dropped as well, so a stored legend with an unknown
        // column still loads.
        for (EnmPatternListEntry e : Options.PATVIEWTEXTS)
            if (e != leVisible && static_cast<int>(e) < kPatternListEntryCount) chosen.push_back(PatternListEntryName(e));
        for (int e = 0; e < kPatternListEntryCount; ++e)
            if (e != leVisible) all.push_back(PatternListEntryName(static_cast<EnmPatternListEntry>(e)));
    } else {
        for (EnmScanListEntry e : Options.SCANVIEWTEXTS)
            if (e != seVisible && static_cast<int>(e) < kScanListEntryCount) chosen.push_back(ScanListEntryName(e));
        for (int e = 0; e < kScanListEntryCount; ++e)
            if (e != seVisible) all.push_back(ScanListEntryName(static_cast<EnmScanListEntry>(e)));
    }
    // A column stored twice is listed once, at its first place.
    for (const std::string& name : chosen)
        if (std::none_of(Entries.begin(), Entries.end(), [&](const Entry& x) { return x.Name == name; }))
            Entries.push_back({name, true});
    for (const std::string& name : all)
        if (std::find(chosen.begin(), chosen.end(), name) == chosen.end()) Entries.push_back({name, false});
    Selected = Entries.empty() ? -1 : 0;
}

void TLegendItemsRules::MoveUp() {
    if (!CanMoveUp()) return;
    std::swap(Entries[static_cast<std::size_t>(Selected)], Entries[static_cast<std::size_t>(Selected - 1)]);
    --Selected;
}

void TLegendItemsRules::MoveDown() {
    if (!CanMoveDown()) return;
    std::swap(Entries[static_cast<std::size_t>(Selected)], Entries[static_cast<std::size_t>(Selected + 1)]);
    ++Selected;
}

void TLegendItemsRules::SetChecked(bool Checked) {
    if (Valid()) Entries[static_cast<std::size_t>(Selected)].Checked = Checked;
}

void TLegendItemsRules::Drop(int Target) {
    if (!Valid()) return;
    const int target = std::clamp(Target, 0, Count());
    const Entry moved = Entries[static_cast<std::size_t>(Selected)];
    Entries.insert(Entries.begin() + target, moved);
    // The insertion moved the original one place down if it happened at or before it. In A B C D
    // with A selected and Target 3, the list becomes A B C A D, index 0 is erased, and A stays
    // selected at index 2 of B C A D.
    Entries.erase(Entries.begin() + (target <= Selected ? Selected + 1 : Selected));
    Selected = target <= Selected ? target : target - 1;
}

void TLegendItemsRules::Ok(TOptional& Options) const {
    if (patternView_) {
        Options.PATVIEWTEXTS.clear();
        for (const Entry& e : Entries)
            if (e.Checked) Options.PATVIEWTEXTS.push_back(StrToPatternListEntry(e.Name));
    } else {
        Options.SCANVIEWTEXTS.clear();
        for (const Entry& e : Entries)
            if (e.Checked) Options.SCANVIEWTEXTS.push_back(StrToScanListEntry(e.Name));
    }
}

}  // namespace qv

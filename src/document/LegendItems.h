#pragma once
// The rules of the two legend dialogs ("Set Legend Items Pattern View", "Set Legend Items Scan
// View"): a check list of the list-column names in which the checked entries, in list order,
// become the legend of the pattern view or of the scan views. The chosen items come first,
// checked, in their order, then every other name in enumeration order; "Visible" is never offered.
#include <cstdint>
#include <string>
#include <vector>

#include "core/DocumentOptions.h"

namespace qv {

class TLegendItemsRules {
public:
    struct Entry {
        std::string Name;
        bool Checked = false;
    };

    // The list of the pattern view's legend (PatternView) or of the scan views' for Options.
    void Show(const TOptional& Options, bool PatternView);

    std::vector<Entry> Entries;
    int Selected = -1;  // -1: none

    // The buttons' enabled states for the selection.
    bool CanMoveUp() const { return Selected > 0 && Selected < Count(); }
    bool CanMoveDown() const { return Selected >= 0 && Selected < Count() - 1; }
    bool CanShow() const { return Valid() && !Entries[static_cast<std::size_t>(Selected)].Checked; }
    bool CanHide() const { return Valid() && Entries[static_cast<std::size_t>(Selected)].Checked; }

    void MoveUp();
    void MoveDown();
    void SetChecked(bool Checked);  // "Show" / "Hide" on the selected entry
    // Dropping the selected entry at index Target (limited to the entry count): the entry moves
    // there and stays selected.
    void Drop(int Target);
    // OK: the legend array of Options receives the checked entries in list order.
    void Ok(TOptional& Options) const;

private:
    int Count() const { return static_cast<int>(Entries.size()); }
    bool Valid() const { return Selected >= 0 && Selected < Count(); }
    bool patternView_ = true;
};

}  // namespace qv

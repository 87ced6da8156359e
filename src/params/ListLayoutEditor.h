#pragma once
// The model behind the five list-layout dialogs, free of any window: the column list (every
// column kind once, visible ones checked and first), the rule that keeps one column visible, the
// enable rules of Hide, Show, Move Up and Move Down, moving and dropping lines, and the set built
// from the list and the other controls.
#include <memory>
#include <string>
#include <vector>

#include "core/SetTexts.h"
#include "params/ListLayouts.h"

namespace qv {

struct LayoutLine {
    std::string Text;  // the column's stored name
    bool Checked = false;
    bool Enabled = true;
    bool operator==(const LayoutLine&) const = default;
};

struct LayoutButtons {
    bool Hide = false, Show = false, MoveUp = false, MoveDown = false;
};

// The column list. Line indexes are 0-based; -1 means no line selected.
class LayoutLines {
public:
    const std::vector<LayoutLine>& Lines() const { return lines_; }
    int Count() const { return static_cast<int>(lines_.size()); }
    int Selected() const { return selected_; }
    void Select(int index) { selected_ = (index >= 0 && index < Count()) ? index : -1; }
    // The first line with the text; -1 when none.
    int IndexOf(const std::string& text) const;

    void Clear() { lines_.clear(), selected_ = -1; }
    void Append(std::string text, bool checked) { lines_.push_back({std::move(text), checked, true}); }
    // Exactly one checked line is disabled (it can be neither unchecked nor hidden); with two or
    // more checked lines every line is enabled; with none nothing is disabled.
    void KeepOneVisible();
    // Enables by the selected line, after KeepOneVisible.
    LayoutButtons Buttons();

    // Check or uncheck the selected line (an enabled one).
    void SetChecked(int index, bool checked);
    void MoveUp();
    void MoveDown();
    // A dragged line dropped on row `target` (at most the number of lines): the line moves there
    // and stays selected.
    void Drop(int from, int target);

private:
    std::vector<LayoutLine> lines_;
    int selected_ = -1;
};

// Fills and reads the column list of one layout kind.
template <class SetT>
struct LayoutEditor {
    using Layout = typename SetT::LayoutType;
    using Entry = typename SetT::Entry;

    // One checked line per column of the set in its order, then one unchecked line for every
    // other column kind in the enumeration's order; the first line selected.
    static void Fill(LayoutLines& lines, const SetT& set) {
        lines.Clear();
        for (int i = 0; i < set.GetItemCount(); ++i) {
            const std::string name = Layout::EntryName(set.GetItem(i).Entry);
            if (lines.IndexOf(name) < 0) lines.Append(name, true);
        }
        for (int e = 0; e < Layout::kEntryCount; ++e) {
            const std::string name = Layout::EntryName(static_cast<Entry>(e));
            if (lines.IndexOf(name) < 0) lines.Append(name, false);
        }
        lines.Select(0);
        lines.KeepOneVisible();
    }

    // The columns of the checked lines, top to bottom: each keeps its width in `source` (the
    // current set) when that has the column (its last occurrence), else the default width.
    static void StoreColumns(const LayoutLines& lines, const SetT& source, SetT& target) {
        target.SetItemCount(0);
        for (const LayoutLine& line : lines.Lines()) {
            if (!line.Checked) continue;
            const Entry entry = ToEntry(line.Text);
            const int at = source.IndexOfEntry(entry);
            const std::int32_t width = at >= 0 ? source.GetItem(at).Width : Layout::kDefaultWidths[entry];
            const int n = target.GetItemCount();
            target.SetItemCount(n + 1);
            target.SetItem(n, typename SetT::Item{width, entry});
        }
    }

    static Entry ToEntry(const std::string& name) {
        if constexpr (std::is_same_v<Entry, EnmPeakListEntry>) return StrToPeakListEntry(name);
        else if constexpr (std::is_same_v<Entry, EnmScanListEntry>) return StrToScanListEntry(name);
        else if constexpr (std::is_same_v<Entry, EnmPatternListEntry>) return StrToPatternListEntry(name);
        else if constexpr (std::is_same_v<Entry, EnmAnchorListEntry>) return StrToAnchorScanListEntry(name);
        else return StrToCandidateListEntry(name);
    }
};

}  // namespace qv

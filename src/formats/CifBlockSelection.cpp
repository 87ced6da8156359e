/*
 * Keeps one row per data block and serves them by grid row, where row 0 is the header and block n
 * has index n - 1. Marks are read back through the cell text when counting and clicking. Adding a
 * block leaves the stored count alone, so CheckPhaseCount must run before MarkedCount is current.
 */
#include "formats/CifBlockSelection.h"

#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"

namespace qv {

CifBlockSelection::CifBlockSelection(std::uint8_t Taken) : running_(Taken) {}

void CifBlockSelection::AddBlock(const std::string& Name, const std::string& Formula, const std::string& SpaceGroup) {
    // Counting up before the test makes the limit inclusive: with 5 taken, the first two blocks
    // get 6 and 7 and are marked, the third gets 8 and is not.
    ++running_;
    rows_.push_back(Row{Name, Formula, SpaceGroup, running_ <= kMaxStructures});
}

std::int32_t CifBlockSelection::RowCount() const {
    return rows_.empty() ? 2 : static_cast<std::int32_t>(rows_.size()) + 1;
}

std::string CifBlockSelection::Cell(std::int32_t Column, std::int32_t Row) const {
    if (Row == 0) {
        switch (Column) {
            case 0: return ResText(Res::CifColumnNo);
            case 1: return ResText(Res::CifColumnUse);
            case 2: return ResText(Res::CifColumnName);
            case 3: return ResText(Res::CifColumnFormula);
            case 4: return ResText(Res::CifColumnSpaceGroup);
            default: return {};
        }
    }
    if (Row < 1 || Row > static_cast<std::int32_t>(rows_.size())) return {};
    const auto& r = rows_[static_cast<std::size_t>(Row - 1)];
    switch (Column) {
        case 0: return IntToStr(Row);
        case 1: return r.Use ? "X" : "";
        case 2: return r.Name;
        case 3: return r.Formula;
        case 4: return r.SpaceGroup;
        default: return {};
    }
}

bool CifBlockSelection::IsMarked(std::int32_t Row) const { return Cell(1, Row) == "X"; }

std::string CifBlockSelection::BlockName(std::int32_t Row) const { return Row >= 1 ? Cell(2, Row) : std::string(); }

std::int32_t CifBlockSelection::CheckPhaseCount() {
    marked_ = 0;
    // Without blocks, row 1 is still visited, but its empty cell counts as unmarked.
    for (std::int32_t row = 1; row < RowCount(); ++row)
        if (IsMarked(row)) ++marked_;
    return marked_;
}

void CifBlockSelection::Click(std::int32_t Row) {
    CheckPhaseCount();
    // A marked row passes even at the limit, so it can still be cleared.
    if (marked_ >= kMaxStructures && Row >= 1 && !IsMarked(Row)) {
        ShowWarning(ResText(Res::CifMaximumStructures));
        return;
    }
    if (Row < 1 || Row > static_cast<std::int32_t>(rows_.size())) return;
    auto& row = rows_[static_cast<std::size_t>(Row - 1)];
    row.Use = !row.Use;
    // The toggle made the count taken above stale.
    CheckPhaseCount();
}

std::string CifBlockSelection::Caption() const {
    const std::string& caption = ResText(Res::CifSelectCaption);
    return fileName_.empty() ? caption : caption + " - " + fileName_;
}

}  // namespace qv

#include "params/UserBatchEditor.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/ResourceTexts.h"

namespace qv {

std::string BatchTreeCollectionAction(std::string_view actionName) {
    if (actionName == "actSubtractBackground") return "actCorrectBackground";
    if (actionName == "actBatchWordReport" || actionName == "actBatchRichTextReport") return "actReportSettings";
    return std::string(actionName);
}

void BatchGridModel::ShowBatch(const TPSUserBatch& batch, const std::vector<ActionDescriptor>& actions) {
    rows_.clear();
    for (int i = 0; i < batch.GetItemCount(); ++i) {
        const TBatchItem item = batch.GetBatchItem(i);
        std::string caption = item.ActionName;
        for (const ActionDescriptor& a : actions)
            if (a.Name == item.ActionName) {
                caption = a.Caption;
                break;
            }
        rows_.push_back({caption, item.ParameterSetName});
    }
    empty_ = rows_.empty();
    current_ = 1;
}

void BatchGridModel::StoreInto(TPSUserBatch& batch, const std::vector<ActionDescriptor>& actions) const {
    batch.SetItemCount(StepCount());
    for (int r = 0; r < StepCount(); ++r) {
        const Row& row = rows_[static_cast<std::size_t>(r)];
        TBatchItem item;
        item.ActionName = row.Action;
        for (const ActionDescriptor& a : actions)
            if (a.Caption == row.Action) {
                item.ActionName = a.Name;
                break;
            }
        item.ParameterSetName = row.ParameterSet;
        batch.SetItem(r, item);
    }
}

BatchGridModel::Row BatchGridModel::RowAt(int r) const {
    QV_ASSERT(r >= 1 && r <= RowCount(), "BatchGridEmpty: grdBatchAction.RowCount < 2 not Allowed.");
    return empty_ ? Row{} : rows_[static_cast<std::size_t>(r - 1)];
}

void BatchGridModel::SetCurrentRow(int r) { current_ = std::clamp(r, 1, RowCount()); }

void BatchGridModel::Insert(const std::string& actionCaption, const std::string& setName) {
    if (empty_) {
        rows_ = {{actionCaption, setName}};
        empty_ = false;
        current_ = 1;
        return;
    }
    rows_.insert(rows_.begin() + current_, Row{actionCaption, setName});
    ++current_;
}

void BatchGridModel::DeleteRows(std::vector<int> rows) {
    if (empty_) return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 1 || *it > static_cast<int>(rows_.size())) continue;
        if (rows_.size() == 1) {
            rows_.clear();
            empty_ = true;
            break;
        }
        rows_.erase(rows_.begin() + (*it - 1));
    }
    current_ = std::clamp(current_, 1, RowCount());
}

void BatchGridModel::MoveUp() {
    if (empty_ || current_ <= 1) return;
    std::swap(rows_[static_cast<std::size_t>(current_ - 1)], rows_[static_cast<std::size_t>(current_ - 2)]);
    --current_;
}

void BatchGridModel::MoveDown() {
    if (empty_ || current_ >= RowCount()) return;
    std::swap(rows_[static_cast<std::size_t>(current_ - 1)], rows_[static_cast<std::size_t>(current_)]);
    ++current_;
}

void BatchGridModel::MoveRow(int from, int to) {
    if (empty_ || from < 1 || to < 1 || from > RowCount() || to > RowCount() || from == to) return;
    const Row moved = rows_[static_cast<std::size_t>(from - 1)];
    rows_.erase(rows_.begin() + (from - 1));
    rows_.insert(rows_.begin() + (to - 1), moved);
    current_ = to;
}

BatchEditorButtons BatchButtons(const std::string& currentBatch, const BatchGridModel& grid, bool setNodeSelected) {
    BatchEditorButtons b;
    if (currentBatch == "Default") return b;
    b.DeleteBatch = true;
    b.Insert = setNodeSelected;
    b.DescriptionEditable = true;
    b.MoveUp = !grid.Empty() && grid.CurrentRow() > 1;
    b.MoveDown = !grid.Empty() && grid.CurrentRow() < grid.RowCount();
    b.DeleteRow = !grid.Empty();
    b.GridEnabled = true;
    return b;
}

Description DescribeBatch(std::string_view windowCaption, std::string_view batchName, std::string_view description,
                          const BatchGridModel& grid) {
    Description d{{""},
                  {ResText(Res::PsdParameterSetType) + ": " + std::string(windowCaption) + ", " + ResText(Res::PsdName) +
                       ": " + std::string(batchName),
                   true},
                  {""}};
    d.push_back({"- " + ResText(Res::ParameterSetDescription) + ": " +
                 (description.empty() ? std::string("-") : std::string(description))});
    for (int r = 1; r <= grid.RowCount(); ++r) {
        const BatchGridModel::Row row = grid.RowAt(r);
        d.push_back({"- " + ResText(Res::PsdAction) + " " + std::to_string(r) + ": " + row.Action + " - " +
                     ResText(Res::PsdParameterSet) + ": " + row.ParameterSet});
    }
    d.push_back({""});
    return d;
}

}  // namespace qv

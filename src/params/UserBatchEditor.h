#pragma once
// The model behind the user-batch editor, free of any window: the grid of the current batch's
// steps (row r = step r, with the action's caption and the set name; a batch without steps shows
// one empty row, the empty grid), the step commands, the enable rules of the buttons, the
// collection whose sets the action tree shows for an action, and the description of a batch.
#include <string>
#include <string_view>
#include <vector>

#include "core/StringUtil.h"
#include "params/ActionDescriptor.h"
#include "params/ParameterDialogRules.h"
#include "params/UserBatch.h"

namespace qv {

// The action whose collection holds the sets of a batch-capable action: "actSubtractBackground"
// shows the sets of "actCorrectBackground", the two batch reports those of "actReportSettings".
std::string BatchTreeCollectionAction(std::string_view actionName);

class BatchGridModel {
public:
    struct Row {
        std::string Action;        // the caption of the step's action
        std::string ParameterSet;  // the step's set name
        bool operator==(const Row&) const = default;
    };

    // Fills the grid from a batch; the caption of a step's action is that of the first action
    // of the list with its name, and a step whose action is not in the list shows the action's
    // name, so that it is kept when the batch is stored again.
    void ShowBatch(const TPSUserBatch& batch, const std::vector<ActionDescriptor>& actions);
    // The batch the grid describes (the steps only): each caption maps back to the first action
    // of the list with that caption, a caption no action has is kept as the action name.
    void StoreInto(TPSUserBatch& batch, const std::vector<ActionDescriptor>& actions) const;

    // Number of step rows shown (1 for the empty grid).
    int RowCount() const { return empty_ ? 1 : static_cast<int>(rows_.size()); }
    bool Empty() const { return empty_; }
    int StepCount() const { return empty_ ? 0 : static_cast<int>(rows_.size()); }
    // Row r of 1 .. RowCount(); the empty grid's row 1 is blank.
    Row RowAt(int r) const;
    int CurrentRow() const { return current_; }
    void SetCurrentRow(int r);

    // Inserts a step directly after the current row, which moves to it; the empty grid takes it
    // in row 1.
    void Insert(const std::string& actionCaption, const std::string& setName);
    // Deletes the rows (1-based) of the selection; deleting the only step leaves the empty grid.
    void DeleteRows(std::vector<int> rows);
    // Exchanges the current row with the one above or below and follows it.
    void MoveUp();
    void MoveDown();
    // A dragged row dropped at another place.
    void MoveRow(int from, int to);

private:
    std::vector<Row> rows_;
    bool empty_ = true;
    int current_ = 1;
};

// Which buttons of the user-batch editor are enabled.
struct BatchEditorButtons {
    bool DeleteBatch = false, DeleteRow = false, MoveUp = false, MoveDown = false, Insert = false;
    bool DescriptionEditable = false, GridEnabled = false;
};
// The default batch ("Default", exact) cannot be changed; otherwise Insert needs a selected set
// node, Move Up a current row below row 1, Move Down a current row above the last, Delete Row a
// grid with a step.
BatchEditorButtons BatchButtons(const std::string& currentBatch, const BatchGridModel& grid, bool setNodeSelected);

// The description of a batch: title "Parameter set type: <caption>, Name: <batch>", "- Description:
// <text>" ("-" when empty), "- Action <r>: <action> - Parameter set: <set>" per row, "".
Description DescribeBatch(std::string_view windowCaption, std::string_view batchName, std::string_view description,
                          const BatchGridModel& grid);

}  // namespace qv

#pragma once
// The rules behind the report-definition window and the save-as window, free of any window: the
// item grid (numbers, captions, parameter sets, bookmarks) with its insert, delete and move
// commands, the bookmark proposal and check, the tree of report items, the character filters of
// the edits and the choice of the save-as set after its editor closed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DocumentRecords.h"
#include "params/ActionDescriptor.h"
#include "params/ParameterDialogRules.h"
#include "params/ReportSettingsSet.h"

namespace qv {

// One data row of the item grid: number, action caption, parameter-set name, bookmark name.
struct ReportGridRow {
    std::string Number;
    std::string Caption;
    std::string SetName;
    std::string Bookmark;
    bool operator==(const ReportGridRow&) const = default;
};

// The item grid of a report definition. It always holds at least one data row; a grid whose only
// row has no number is empty and stands for a definition without items. Rows are indexed from 0
// (the window's row 1).
class ReportItemGrid {
public:
    ReportItemGrid() : rows_(1) {}

    const std::vector<ReportGridRow>& Rows() const { return rows_; }
    int Count() const { return static_cast<int>(rows_.size()); }
    bool IsEmpty() const { return rows_.size() == 1 && rows_[0].Number.empty(); }

    // The rows of a definition: the caption of each item's action (CaptionOf; empty when the
    // action is unknown), trimmed, numbered only when the caption is not empty.
    void Fill(const TPSReportSettings& Set, const std::function<std::string(const std::string&)>& CaptionOf);

    // "Bookmark" + n: n = 1 in an empty grid, else the window's row count (header included),
    // raised while a row holds that bookmark (without regard to case).
    std::string ProposedBookmark() const;
    // The trimmed answer when it is not empty, holds no blank and names no bookmark of the grid
    // (without regard to case); nothing otherwise.
    std::optional<std::string> AcceptedBookmark(std::string_view Answer) const;

    // Inserts an item below row Current: into the only row of an empty grid, else appended and
    // moved up to just below Current (the numbers stay where they are). Returns the new row.
    int Insert(int Current, const std::string& Caption, const std::string& SetName, const std::string& Bookmark);
    // Deletes Count rows from First: the rows below move up; the last row goes, or the only row
    // is cleared.
    void DeleteRows(int First, int Count);
    // Swap the row's contents with its neighbour; the row the contents went to.
    int MoveUp(int Row);
    int MoveDown(int Row);
    // A row dragged from From to To; the numbers are written anew from 1.
    void DragRow(int From, int To);

    bool CanMoveUp(int Row) const { return Row > 0; }
    bool CanMoveDown(int Row) const { return Row < Count() - 1; }
    bool CanDelete() const { return !IsEmpty(); }

    // One item per row: the action whose caption is the row's caption (ActionOf; empty when none
    // has it), the set name and the bookmark.
    TReportItems Items(const std::function<std::string(const std::string&)>& ActionOf) const;

private:
    std::vector<ReportGridRow> rows_;
};

// The tree of report items: one node per report item kind whose action the main window has, with
// the action's caption; an action that names a parameter-set collection lists the names of its
// sets. Sorted by text, children included.
struct ReportTreeNode {
    std::string Caption;
    std::string ActionName;
    bool HasSets = false;  // the action names a collection (its sets are the children)
    std::vector<std::string> Sets;
};
// SetNamesOf gives the names of the stored sets of an action's collection.
std::vector<ReportTreeNode> BuildReportItemTree(
    const std::vector<ActionDescriptor>& Actions,
    const std::function<TDynamicStringarray(const ActionDescriptor&)>& SetNamesOf);
// The names of all sets of the collection class registered under the action's name (else under
// its collection name), as stored in Store; none when no class is registered.
TDynamicStringarray StoredSetNamesOf(const SettingsStore& Store, const TUserSettings& Settings, const ActionDescriptor& Action);

// The row an Insert adds for a tree node: a set node (Parent given) gives the parent's caption
// and the set's name; a top-level node its caption and "Default" when it has sets.
struct InsertedItem {
    std::string Caption;
    std::string SetName;
};
InsertedItem ItemOfNode(const ReportTreeNode& Node, const std::string* SetName);

// The save-as sets the combo offers: every stored name but "Untitled", sorted; and the one to
// select for Wanted ("Default" when the list lacks it).
TDynamicStringarray SaveAsComboNames(const TDynamicStringarray& Names);
std::string SaveAsComboChoice(const TDynamicStringarray& ComboNames, const std::string& Wanted);

// The edit filters: the description (printable ASCII without * / : ; < = > ? \ | `), the
// template path and the save folder (without * ; < = > ? \ | `: "/" separates folders here and
// stays), the save-as file name (without * / ; < = > ? | `). A removal takes the caret back one.
CleanedText CleanReportDescription(std::string_view Text, int Caret);
CleanedText CleanReportPath(std::string_view Text, int Caret);
CleanedText CleanReportFileName(std::string_view Text, int Caret);

// The filter of the template chooser: the four kinds of template the word-processor report reads.
std::string WordTemplateFilter();

}  // namespace qv

#pragma once
// The rules behind the windows that fetch reference patterns from the database and find them in
// the pattern and candidate lists: typed reference codes (the delete dialog and the
// retrieve-by-code grid), the search kinds of the text search, and the row search of the find
// window. Warnings go through the Notifier.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ListExport.h"

namespace qv {

class TReferenceDatabase;

// ---- Typed reference codes -----------------------------------------------------------------------

// The outcome of checking a typed code: the normalised "00-002-0318" form, or the warning.
struct TypedCode {
    bool Valid = false;
    std::string Code;
    std::string Warning;
};

// The delete dialog's rules: groups of 1-2, 1-3 and 1-4 characters between two "-", or nine
// characters without "-". A text with a single "-" is refused as no valid reference code.
TypedCode CheckDeleteEntry(std::string_view Text);
// The retrieve-by-code rules: also old PDF numbers of six characters, or with one "-"
// ("5-490" and "050490" give "00-005-0490").
TypedCode CheckTypedReferenceCode(std::string_view Text);

// "Delete User Pattern from Database...": the code checked, confirmed and deleted.
class TfrmDeleteReferencePatternModel {
public:
    enum class Outcome { StayOpen, Cancelled, Closed };
    // The normalised code of the last valid text; empty after a refusal.
    std::string ReferenceCode;
    // Checks Text; a refusal is shown as a warning.
    bool ValidateReferenceCode(std::string_view Text);
    // OK: validates, asks, deletes (the database switched writable for it and back, also after
    // an error, which is shown). StayOpen: the text was refused.
    Outcome Delete(TReferenceDatabase& Database, std::string_view Text);
    // Only digits, "-", tab and backspace are typed into the code edit.
    static bool AcceptsKey(char Key);
};

// "Retrieve Patterns by Reference Code": one code per row (rows from 1), the current row, and
// the list of codes of the last successful check of all rows.
class TfrmSearchByNumberModel {
public:
    TfrmSearchByNumberModel() { Reset(); }

    // Rows 1 and 2, both empty; current row 1; no codes.
    void Reset();
    std::int32_t RowCount() const { return static_cast<std::int32_t>(cells_.size()); }
    const std::string& Cell(std::int32_t Row) const { return cells_.at(static_cast<std::size_t>(Row - 1)); }
    void SetCell(std::int32_t Row, std::string Text);
    std::int32_t CurrentRow() const { return currentRow_; }
    void SetCurrentRow(std::int32_t Row) { currentRow_ = Row; }
    const std::vector<std::string>& Codes() const { return codes_; }

    // Checks Text; valid: its normalised code is written into the current row. A refusal is
    // shown as a warning.
    bool IsValidNumber(std::string_view Text);
    // Every non-empty row checked (each refusal shown, the first refused row becomes current);
    // when all pass, the code list is rebuilt from them in row order.
    bool ValidateAll();
    // Appends an empty row unless two or more rows are already empty; true when appended.
    bool AppendRowIfNeeded();
    std::int32_t EmptyRows() const;
    // Tab, Up or Down on the current row: an empty row passes; a code is checked, and when valid
    // a row may be appended. False: the key is swallowed.
    bool LeaveCurrentCell();
    // The key filter: digits, "-", tab and backspace; once a cell holds more than 10 characters
    // only tab and backspace.
    static bool AcceptsKey(char Key, std::string_view CellText);

private:
    std::vector<std::string> cells_;
    std::int32_t currentRow_ = 1;
    std::vector<std::string> codes_;
};

// ---- Text search -----------------------------------------------------------------------------------

// The fields of the text search, in the order of the window's radio buttons.
enum class TextField { Color, CompoundName, MineralName, Formula, Author, Journal };

// The search kinds 0..11: 0/1 colour, 2/3 compound name, 4/5 mineral name, 6/7 formula,
// 8/10 author, 9/11 journal (whole strings / part of them).
std::int32_t TextSearchKind(TextField Field, bool WholeStrings);
TextField TextSearchField(std::int32_t Kind);
bool TextSearchWhole(std::int32_t Kind);
// Every code the kind finds for Text (the first match, then FindNext), sorted, no duplicates.
// Errors of the database reach the caller.
std::vector<std::string> FindCodesByText(TReferenceDatabase& Database, std::int32_t Kind, const std::string& Text);

class TfrmFreeTextSearchModel {
public:
    std::int32_t Kind() const { return kind_; }
    const std::string& SearchText() const { return text_; }
    const std::vector<std::string>& History() const { return history_; }
    // A radio button: its field with the check box's choice.
    void SelectField(TextField Field, bool WholeStrings) { kind_ = TextSearchKind(Field, WholeStrings); }
    // The check box swaps the kind between the whole and the part search of its field.
    void SetWholeStrings(bool WholeStrings) { kind_ = TextSearchKind(TextSearchField(kind_), WholeStrings); }
    // Load and Save as Subset are enabled while the text is not blank.
    static bool ButtonsEnabled(std::string_view Text);
    // Load or Save as Subset: the search text becomes the trimmed text, added to the history once.
    void Commit(std::string_view Text);

private:
    std::int32_t kind_ = 5;  // mineral name, part of it
    std::string text_;
    std::vector<std::string> history_;
};

// ---- Find text in a list -----------------------------------------------------------------------------

// The list grid searched: row 0 the header, rows 1.. the items; column 0 is not searched.
class FindTextModel {
public:
    enum class Origin { FromTop = 0, FromSelectedRow = 1 };
    // The grid's cells, its current row (the selected row) and the selection of a hit.
    std::function<ListGrid()> Cells;
    std::function<std::int32_t()> CurrentRow;
    std::function<void(std::int32_t)> SelectRow;

    // Whether row Row of Grid holds Text in a column 1.. (see the find window): an old PDF number
    // is rewritten into the end of a reference code for the reference-code columns.
    static bool RowMatches(const ListGrid& Grid, std::int32_t Row, std::string_view Text, bool CaseSensitive);

    void SetText(std::string Text);
    void SetOrigin(Origin Value);
    void SetCaseSensitive(bool Value);
    const std::string& Text() const { return text_; }
    Origin GetOrigin() const { return origin_; }
    bool CaseSensitive() const { return caseSensitive_; }
    const std::vector<std::string>& History() const { return history_; }
    bool Busy() const { return busy_; }

    // Show: the search position is the origin row.
    void Shown();
    // A click in the grid: the search continues from the clicked row.
    void FindFromCurrentRow();
    // The hit row, or 0 ("not found" shown).
    std::int32_t FindNext();
    std::int32_t FindPrevious();
    bool FindNextEnabled() const;
    bool FindPreviousEnabled() const;

private:
    std::int32_t OriginRow() const;
    std::int32_t Search(bool Forward);

    std::string text_;
    Origin origin_ = Origin::FromTop;
    bool caseSensitive_ = false;
    bool changed_ = true;
    bool busy_ = false;
    bool positionFresh_ = true;  // the position was just set from the origin
    std::int32_t position_ = 1;
    std::int32_t lastHit_ = 0;
    std::vector<std::string> history_;
};

}  // namespace qv

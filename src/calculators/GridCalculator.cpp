/*
 * Runs a calculator table whose columns can be shown, hidden and moved, together with the anode
 * wavelengths it calculates with. Each column has a kind: 0 is the fixed first column, 1 the
 * d-spacings, called the base column, and 2 upwards the optional ones. ColumnKinds, ColWidths and
 * the grid's columns run in parallel and have to change together. Typed text goes straight into
 * the grid through CellEdited and is pending until a key release or mouse press commits it; the
 * commit checks the row with ProcessRow and then recalculates. The last row is the blank entry
 * row, and a successful commit there appends the next one. FormCreate sets up the layout and the
 * cursor before any of this.
 */
#include "calculators/GridCalculator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "calculators/ElementData.h"
#include "controls/NumericText.h"
#include "core/Anodes.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"

namespace qv {

// The order of the texts is that of the anode index, the same as AnodeIndexOfElement uses: 0
// copper to 8 gold, then 9 for the rest. An index outside the list gives an empty text.
std::string CalcAnodeText(int index) {
    static constexpr Res kTexts[] = {Res::CalcAnodeCopper,   Res::CalcAnodeMolybdenum, Res::CalcAnodeCobalt,
                                     Res::CalcAnodeSilver,   Res::CalcAnodeChromium,   Res::CalcAnodeIron,
                                     Res::CalcAnodeNickel,   Res::CalcAnodeTungsten,   Res::CalcAnodeGold,
                                     Res::CalcAnodeOther};
    return index >= 0 && index < kCalcAnodeCount ? ResText(kTexts[index]) : std::string();
}

// Mean of the two lines with K-alpha1 weighted 1 and K-alpha2 weighted ratio. With ratio 0.5,
// 1.5444 and 1.5406 give (0.7722 + 1.5406) / 1.5, about 1.5419. The ratio must not be -1.
float WeightedKAlpha(float ratio, float kAlpha2, float kAlpha1) { return (ratio * kAlpha2 + kAlpha1) / (ratio + 1.0f); }

bool CalculatorKeyPasses(char key, std::string_view cellText, std::string_view selectedText, char decimalSeparator) {
    if (key == '\b') return true;
    // The cast matters: isdigit is undefined for negative values, which 8-bit characters can have
    // as plain char.
    if (std::isdigit(static_cast<unsigned char>(key))) return true;
    if (key != decimalSeparator) return false;
    const auto count = [&](std::string_view t) { return std::count(t.begin(), t.end(), decimalSeparator); };
    // A separator passes only if none would remain beside it, as the selected text is about to be
    // replaced. In "1.54" it is refused, but with ".5" selected the counts are 1 - 1 = 0 and it
    // passes.
    return count(cellText) - count(selectedText) == 0;
}

// Leaves value untouched whenever it returns false, so a caller can keep its old number.
bool ReadCellFloat(std::string_view text, float& value) {
    long double v = 0;
    if (!TryStrToFloat(text, DisplayDecimalSeparator(), v)) return false;
    const float f = static_cast<float>(v);
    // A number that fits long double can still exceed the range of float, and is refused here
    // instead of entering the table as infinity.
    if (!std::isfinite(f)) return false;
    value = f;
    return true;
}

std::string FormatCell(std::string_view format, long double value) {
    return FormatNumber(format, value, DisplayDecimalSeparator());
}

std::string CalcLineName(TCalcLine line) {
    switch (line) {
    case TCalcLine::KAlpha1: return ResText(Res::CalcLineKAlpha1);
    case TCalcLine::KAlpha2: return ResText(Res::CalcLineKAlpha2);
    case TCalcLine::KAlpha: return ResText(Res::CalcLineKAlpha);
    case TCalcLine::KBeta: return ResText(Res::CalcLineKBeta);
    }
    return {};
}

TGridCalculator::TGridCalculator(GridData& grid) : Grid(grid) {
    Grid.SortOptions.SortStyle = ssNumeric;
    Grid.SortOptions.SortDirection = sdNone;
}

int TGridCalculator::KindOfColumn(int col) const {
    // Outside the known columns the kind is -1, for which FitWidth gives 0, so the two can be
    // chained without a further check.
    return col >= 0 && col < static_cast<int>(ColumnKinds.size()) ? ColumnKinds[static_cast<std::size_t>(col)] : -1;
}

int TGridCalculator::DefaultWidth(int kind) const { return std::max(KindWidth(kind), FitWidth(kind)); }

int TGridCalculator::FitWidth(int kind) const {
    return kind >= 0 && kind < static_cast<int>(FitWidths.size()) ? FitWidths[static_cast<std::size_t>(kind)] : 0;
}

void TGridCalculator::SetFitWidths(std::vector<int> widths) {
    FitWidths = std::move(widths);
    // Columns only grow here: with a fit width of 60, a column of 40 becomes 60 and one of 80
    // stays.
    for (std::size_t c = 0; c < ColWidths.size(); ++c)
        ColWidths[c] = std::max(ColWidths[c], FitWidth(KindOfColumn(static_cast<int>(c))));
}

int TGridCalculator::GetBaseColumn() const {
    // Looks for the header text in the grid and not for kind 1 in ColumnKinds, so the headers must
    // be written, and moved or deleted with their columns, before this is called. Without a match
    // it falls back to column 1, the factory place.
    const std::string header = KindHeader(1);
    for (int c = 0; c < Grid.ColCount(); ++c)
        if (Grid.Cell(c, 0) == header) return c;
    return 1;
}

// ---- Layout -------------------------------------------------------------------------------------

bool TGridCalculator::ValidLayout(const TDynamicIntegerarray& kinds) const {
    // Kind 0 first (the fixed column) and kind 1 present; every kind known and shown once.
    if (kinds.size() < 2 || kinds[0] != 0) return false;
    // One flag per kind finds repeats: with four kinds, {0, 2, 1} is accepted, while {0, 2, 2} and
    // {0, 1, 4} are not.
    std::vector<bool> seen(static_cast<std::size_t>(KindCount()), false);
    for (const std::int32_t k : kinds) {
        if (k < 0 || k >= KindCount() || seen[static_cast<std::size_t>(k)]) return false;
        seen[static_cast<std::size_t>(k)] = true;
    }
    // Reading entry 1 is in range: at least two different kinds passed the loop, so there are at
    // least two flags.
    return seen[1];
}

// Expects kinds that ValidLayout accepts, since they index VisibleItems unchecked. Only headers
// are written; the cells below keep their texts, so a caller that changes the order has to move or
// recalculate them. The list of widths may be shorter than that of the kinds.
void TGridCalculator::SetColumnKinds(const TDynamicIntegerarray& kinds, const std::vector<int>& widths) {
    ColumnKinds = kinds;
    Grid.SetColCount(static_cast<int>(kinds.size()));
    ColWidths.assign(kinds.size(), 0);
    for (std::size_t c = 0; c < kinds.size(); ++c) {
        // A stored width keeps the user's choice, but never hides part of the column's texts.
        const bool stored = c < widths.size() && widths[c] > 0 && widths[c] <= kMaxCalculatorColumnWidth;
        ColWidths[c] = stored ? std::max(widths[c], FitWidth(kinds[c])) : DefaultWidth(kinds[c]);
        Grid.SetCell(static_cast<int>(c), 0, KindHeader(kinds[c]));
    }
    // Items count from the first optional kind, so kind k is item k - 2. Kinds 0 and 1 have no
    // item and cannot be switched off.
    VisibleItems.assign(static_cast<std::size_t>(std::max(0, KindCount() - 2)), false);
    for (const std::int32_t k : kinds)
        if (k >= 2) VisibleItems[static_cast<std::size_t>(k - 2)] = true;
}

void TGridCalculator::LoadColumnLayout() {
    TDynamicIntegerarray kinds = StoredKinds();
    const TDynamicIntegerarray stored = StoredWidths();
    std::vector<int> widths(stored.begin(), stored.end());
    // A damaged stored layout (unknown or repeated kinds, no d-spacing) gives the factory layout.
    if (!ValidLayout(kinds)) {
        kinds.clear();
        // The widths belong to the rejected columns by position, so they go with them.
        widths.clear();
        for (int k = 0; k < KindCount(); ++k) kinds.push_back(k);
    }
    if (widths.size() > kinds.size()) widths.resize(kinds.size());
    SetColumnKinds(kinds, widths);
}

void TGridCalculator::SaveColumnLayout() const {
    StoreLayout(ColumnKinds, TDynamicIntegerarray(ColWidths.begin(), ColWidths.end()));
}

void TGridCalculator::FormCreate() {
    LoadColumnLayout();
    // Needs the headers that LoadColumnLayout has just written.
    Grid.SortOptions.SortCol = GetBaseColumn();
    CurCol = EditCol = 1;
    CurRow = EditRow = 1;
    Grid.SortOptions.SortDirection = sdNone;
}

void TGridCalculator::AddColumn(int kind) {
    if (kind < 2 || kind >= KindCount()) return;
    const int col = Grid.ColCount();
    Grid.SetColCount(col + 1);
    // Blanks the new column's data cells before the recalculation fills them. Row 0 is left to the
    // header below.
    for (int r = 1; r < Grid.RowCount(); ++r) Grid.SetCell(col, r, "");
    Grid.SetCell(col, 0, KindHeader(kind));
    ColumnKinds.push_back(kind);
    ColWidths.push_back(DefaultWidth(kind));
    VisibleItems[static_cast<std::size_t>(kind - 2)] = true;
    // Column 0 and row 0 are never an edited cell, so this recalculates without naming one.
    CalculateRows(0, 0);
}

void TGridCalculator::RemoveColumn(int kind) {
    const auto it = std::find(ColumnKinds.begin(), ColumnKinds.end(), kind);
    if (it == ColumnKinds.end() || kind < 2) return;
    // The position is taken before the erase below, which invalidates the iterator, and serves the
    // grid, the kinds and the widths alike.
    const int col = static_cast<int>(it - ColumnKinds.begin());
    Grid.DeleteColumn(col);
    CloseEdit();
    ColumnKinds.erase(it);
    ColWidths.erase(ColWidths.begin() + col);
    VisibleItems[static_cast<std::size_t>(kind - 2)] = false;
    // The cursor may have stood in the last column: with five columns and the cursor in 4, the
    // removal leaves 3 as the highest index.
    CurCol = std::min(CurCol, Grid.ColCount() - 1);
    EditCol = std::min(EditCol, Grid.ColCount() - 1);
    // Removing a column to the left of the base column shifts it: without kind 2, the layout {0,
    // 2, 1} has its base in column 1 instead of 2.
    Grid.SortOptions.SortCol = GetBaseColumn();
}

void TGridCalculator::SetItemVisible(int item, bool visible) {
    if (visible) AddColumn(item + 2);
    else RemoveColumn(item + 2);
}

void TGridCalculator::ResetColumns() {
    // The d-spacings go to column 1, where the factory layout has them.
    const int base = GetBaseColumn();
    // Copies the header as well, and must come before the clearing below, because the base column
    // may be one of those cleared.
    for (int r = 0; r < Grid.RowCount(); ++r) Grid.SetCell(1, r, Grid.Cell(base, r));
    TDynamicIntegerarray kinds;
    for (int k = 0; k < KindCount(); ++k) kinds.push_back(k);
    // Columns other than the base lose their texts: the recalculation fills them again.
    Grid.SetColCount(KindCount());
    for (int c = 2; c < KindCount(); ++c)
        for (int r = 1; r < Grid.RowCount(); ++r) Grid.SetCell(c, r, "");
    SetColumnKinds(kinds, {});
    CloseEdit();
    // Looked up only after SetColumnKinds has rewritten the headers.
    Grid.SortOptions.SortCol = GetBaseColumn();
    CalculateRows(0, 0);
}

void TGridCalculator::FactoryDefault() {
    ResetColumns();
    VisibleItems.assign(VisibleItems.size(), true);
    Grid.SortOptions.SortDirection = sdNone;
    CurRow = Grid.RowCount() - 1;
    CurCol = 1;
}

// ---- Anode panel ----------------------------------------------------------------------------------

void TGridCalculator::SetAnodeMaterial(int code) { AnodeIndex = std::clamp(code - 1, 0, kCalcAnodeCount - 1); }

// The mean exists only if both lines do. Otherwise Value keeps its last number, so readers have to
// test Available first.
void TGridCalculator::UpdateKAlpha() {
    KAlpha.Available = KAlpha1.Available && KAlpha2.Available;
    if (KAlpha.Available) KAlpha.Value = WeightedKAlpha(Ratio, KAlpha2.Value, KAlpha1.Value);
}

void TGridCalculator::ApplyAnode() {
    if (AnodeIndex == kCalcAnodeOther) {
        // For "Other" the lines stay as typed or picked and are open to editing. Any other anode
        // overwrites them from the table and locks them.
        WavelengthsReadOnly = false;
    } else {
        WavelengthsReadOnly = true;
        const AnodeLines& lines = kAnodeTable[static_cast<std::size_t>(AnodeIndex)];
        KAlpha1 = {true, lines.KAlpha1};
        KAlpha2 = {true, lines.KAlpha2};
        KBeta = {true, lines.KBeta};
    }
    // Comes last in both cases, as the mean is formed from the two lines set above.
    UpdateKAlpha();
}

void TGridCalculator::AnodeChanged() {
    ApplyAnode();
    WavelengthsChanged();
}

void TGridCalculator::WavelengthLeft(bool kBeta) {
    // K-beta has no part in the mean, so leaving its field changes nothing there.
    if (!kBeta) UpdateKAlpha();
    WavelengthsChanged();
}

void TGridCalculator::PeriodicTablePicked(bool confirmed, int atomicNumber, float kAlpha1, float kAlpha2, float kBeta) {
    if (confirmed) {
        const auto line = [](float value) {
            // Markers for a missing line, such as 0 or -1, become "not available" when they lie
            // outside the permitted range. A NaN fails both comparisons and ends up the same way.
            return value >= kMinWavelength && value <= kMaxWavelength ? TWavelength{true, value} : TWavelength{false, 0};
        };
        KAlpha1 = line(kAlpha1);
        KAlpha2 = line(kAlpha2);
        KBeta = line(kBeta);
        // For an element in the anode list, AnodeChanged then replaces the picked wavelengths by
        // those of the table. They last only when the index is "Other".
        AnodeIndex = AnodeIndexOfElement(atomicNumber);
    }
    AnodeChanged();
}

const TWavelength& TGridCalculator::Line(TCalcLine line) const {
    switch (line) {
    case TCalcLine::KAlpha1: return KAlpha1;
    case TCalcLine::KAlpha2: return KAlpha2;
    case TCalcLine::KAlpha: return KAlpha;
    case TCalcLine::KBeta: break;
    }
    return KBeta;
}

// ---- Grid editing ---------------------------------------------------------------------------------

void TGridCalculator::AppendEmptyRow() {
    // The old row count is the index of the new row.
    const int row = Grid.RowCount();
    Grid.SetRowCount(row + 1);
    for (int c = 0; c < Grid.ColCount(); ++c) Grid.SetCell(c, row, "");
}

// Takes the cell's present content as the text before the edit, so it must be called before the
// grid holds the new text.
void TGridCalculator::CellEdited(const std::string& text) { CellEdited(text, Grid.Cell(CurCol, CurRow)); }

void TGridCalculator::CellEdited(const std::string& text, const std::string& before) {
    // The first change after a commit makes the current cell the edited one (the grid may have
    // moved there by a key that committed nothing).
    if (!EditPending) {
        EditCol = CurCol;
        EditRow = CurRow;
    }
    // Remembers the original only at the first change in a cell. Typing "2.51" and then "2.513"
    // over "2.5" keeps "2.5", which AbandonEdit puts back.
    if (!editOpen_ || editOpenCol_ != CurCol || editOpenRow_ != CurRow) {
        editOpen_ = true;
        editOpenCol_ = CurCol;
        editOpenRow_ = CurRow;
        editOriginal_ = before;
    }
    Grid.SetCell(CurCol, CurRow, text);
    EditPending = true;
}

void TGridCalculator::KeyReleased(TGridKey key) {
    // Left and Right within the edited cell move the caret.
    if ((key == TGridKey::Left || key == TGridKey::Right) && CurCol == EditCol) return;
    if (!EditPending) return;
    // The committed value may break the sorted order, so the table no longer counts as sorted.
    Grid.SortOptions.SortDirection = sdNone;
    const bool down = key == TGridKey::Enter || key == TGridKey::PageDown || key == TGridKey::End ||
                      key == TGridKey::Right || key == TGridKey::Down;
    // The cursor may already have moved by now; the commit works on EditCol and EditRow, not on
    // the current cell. The flag for moving down matters only in the entry row.
    CommitEditedCell(down);
    EditPending = false;
}

// Commits the edited cell in one of three ways: nothing to commit, a new entry in the last row, or
// a change in an earlier row. When ProcessRow refuses the text, the cursor returns to the cell and
// CloseEdit is not called, so AbandonEdit can still restore the old text.
void TGridCalculator::CommitEditedCell(bool moveDown) {
    // The header row, the fixed column and cells that no longer exist cannot be committed; the
    // edit position just follows the cursor.
    if (EditRow < 1 || EditRow >= Grid.RowCount() || EditCol < 1 || EditCol >= Grid.ColCount()) {
        EditCol = CurCol;
        EditRow = CurRow;
        return;
    }
    const std::string text = Grid.Cell(EditCol, EditRow);
    // A lone minus sign is not a number yet, so it is neither processed nor refused.
    if (text == "-") {
        CloseEdit();
        EditCol = CurCol;
        EditRow = CurRow;
        return;
    }
    if (IsLastRow(EditRow)) {
        // Leaving the entry row blank is normal and adds no row. In an earlier row an empty text
        // goes on to ProcessRow instead.
        if (text.empty()) {
            CloseEdit();
            EditCol = CurCol;
            EditRow = CurRow;
            return;
        }
        if (!ProcessRow(EditCol, EditRow)) {
            CurCol = EditCol;
            CurRow = EditRow;
            return;
        }
        CloseEdit();
        committingEntry_ = true;
        // Clears the flag on every way out of this branch, including the early return below and an
        // exception from the recalculation.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{committingEntry_};
        CalculateRows(EditCol, EditRow);
        // A value that gave the row no d-spacing (typed into a column whose wavelength is not
        // available) leaves the entry row empty: no further row.
        if (Grid.Cell(GetBaseColumn(), EditRow).empty()) {
            for (int c = 0; c < Grid.ColCount(); ++c) Grid.SetCell(c, EditRow, "");
            EditCol = CurCol;
            EditRow = CurRow;
            return;
        }
        AppendEmptyRow();
        EditCol = CurCol;
        // After an entry in row 3 the new blank row is 4, and the cursor goes there for the next
        // value. Otherwise it stays where the user put it.
        if (moveDown) CurRow = EditRow + 1;
        EditRow = CurRow;
        return;
    }
    if (ProcessRow(EditCol, EditRow)) {
        CloseEdit();
        CalculateRows(EditCol, EditRow);
        EditCol = CurCol;
        EditRow = CurRow;
    } else {
        CurCol = EditCol;
        CurRow = EditRow;
    }
}

void TGridCalculator::AbandonEdit() {
    // The position was stored when the edit began, so it is checked against the grid's present
    // size before the old text is written back.
    if (editOpen_ && editOpenRow_ >= 1 && editOpenRow_ < Grid.RowCount() && editOpenCol_ >= 1 &&
        editOpenCol_ < Grid.ColCount()) {
        Grid.SetCell(editOpenCol_, editOpenRow_, editOriginal_);
        CurCol = EditCol = editOpenCol_;
        CurRow = EditRow = editOpenRow_;
    }
    CloseEdit();
    EditPending = false;
}

void TGridCalculator::MousePressed(int row) {
    TSortDirection& direction = Grid.SortOptions.SortDirection;
    if (row >= 1) {
        direction = sdNone;
    } else {
        // A text in the first column of row 2 means at least two filled rows. With fewer there is
        // nothing to sort, and a click on the header leaves the direction at none.
        const bool secondRow = Grid.RowCount() > 2 && !Grid.Cell(0, 2).empty();
        if (!secondRow) direction = sdNone;
        else if (direction == sdNone) direction = sdDescending;
    }
    CommitEditedCell(false);
    EditPending = false;
}

void TGridCalculator::BeforeSort() {
    CloseEdit();
    // Takes the blank entry row out so that it is not sorted among the values. With two values the
    // grid goes from four rows to three.
    if (Grid.RowCount() > 2 && !Grid.Cell(0, 2).empty()) Grid.DeleteRow(Grid.RowCount() - 1);
}

void TGridCalculator::AfterSort() {
    if (!(Grid.RowCount() > 2 && !Grid.Cell(0, 2).empty())) return;
    // The row numbers were sorted along with their rows, so they are written anew from 1.
    // AfterSort tests the same condition as BeforeSort, which still holds without the entry row,
    // and so restores the row exactly when it was removed.
    for (int r = 1; r < Grid.RowCount(); ++r) Grid.SetCell(0, r, std::to_string(r));
    AppendEmptyRow();
    CurRow = EditRow = Grid.RowCount() - 1;
    EditCol = CurCol;
}

void TGridCalculator::ColumnMoved(int from, int to) {
    const int n = static_cast<int>(ColumnKinds.size());
    if (from < 0 || to < 0 || from >= n || to >= n) return;
    // Moving 1 to 3 turns {0, 1, 2, 3} into {0, 2, 3, 1}. The target counts in the list after the
    // removal, where n - 1 is its end and still a valid place to insert.
    const auto move = [&](auto& v) {
        auto value = v[static_cast<std::size_t>(from)];
        v.erase(v.begin() + from);
        v.insert(v.begin() + to, value);
    };
    move(ColumnKinds);
    move(ColWidths);
    CloseEdit();
    CurCol = EditCol = to;
    CurRow = EditRow = Grid.RowCount() - 1;
    Grid.SortOptions.SortDirection = sdNone;
    // Only the two lists are moved here, not the cells, so the grid must already show the new
    // order for the base column to be found.
    Grid.SortOptions.SortCol = GetBaseColumn();
}

// Cells are parted by tabs and each row, the last included, ends with CR LF. Row 0 is the header,
// so it is part of the text.
std::string GridRowsText(const GridData& grid, int rowCount, int colCount) {
    std::string text;
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < colCount; ++c) {
            if (c > 0) text += '\t';
            text += grid.Cell(c, r);
        }
        text += "\r\n";
    }
    return text;
}

// One row less than the grid has: the entry row at the end is not copied.
std::string TGridCalculator::CopyText() const { return GridRowsText(Grid, Grid.RowCount() - 1, Grid.ColCount()); }

void TGridCalculator::ClearTable() {
    // Two rows are the smallest table, the header and one entry row. The columns and their widths
    // stay as they are.
    Grid.SetRowCount(2);
    for (int c = 0; c < Grid.ColCount(); ++c) Grid.SetCell(c, 1, "");
    CloseEdit();
    CurCol = EditCol = 1;
    CurRow = EditRow = 1;
    EditPending = false;
    Grid.SortOptions.SortDirection = sdNone;
}

}  // namespace qv

#pragma once
// The rules of the grid calculators (Bragg, alpha/beta), free of any window: the anode panel with
// its wavelengths, the grid of reflections (row 0 the headers, one row per reflection, an empty
// entry row at the bottom), the commit protocol of an edited cell, the column kinds and their
// layout in the user settings, copy and clearing. Each calculator names its column kinds and
// turns a typed value into the row's d-spacing and back.
//
// A column kind is the meaning of a grid column: kind 0 the row number, kind 1 the d-spacing (the
// base value), kinds 2 and up the result columns that the visibility list offers (item i is
// kind i + 2). Numbers in the grid use the display decimal separator.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/GridData.h"
#include "core/DynamicArrays.h"

namespace qv {

// The widest column a calculator's layout may hold, in pixels: a stored width beyond it is no width
// the calculator stored (and would overflow the window's width).
inline constexpr int kMaxCalculatorColumnWidth = 32767;

// The anode lists of the calculators: "Copper (Cu)" .. "Gold (Au)" (anode code - 1), "Other".
inline constexpr int kCalcAnodeCount = 10;
inline constexpr int kCalcAnodeOther = 9;
std::string CalcAnodeText(int index);

// (ratio * kAlpha2 + kAlpha1) / (ratio + 1) in 32-bit floats.
float WeightedKAlpha(float ratio, float kAlpha2, float kAlpha1);

// Whether a typed character reaches a calculator cell: digits, the decimal separator (unless the
// cell keeps one outside the selection it replaces) and Backspace.
bool CalculatorKeyPasses(char key, std::string_view cellText, std::string_view selectedText, char decimalSeparator);

// Cell texts in the display format; false for a text that is no number.
bool ReadCellFloat(std::string_view text, float& value);
std::string FormatCell(std::string_view format, long double value);

// The valid range of a wavelength edit (angstrom).
inline constexpr float kMinWavelength = 0.05f;
inline constexpr float kMaxWavelength = 240.0f;

// A wavelength edit: a value, or "-" when the wavelength is not available.
struct TWavelength {
    bool Available = true;
    float Value = 0;
};

// The wavelength lines of the anode panel, in the order of the "Positions based on" list.
enum class TCalcLine { KAlpha1, KAlpha2, KAlpha, KBeta };
std::string CalcLineName(TCalcLine line);

// The cells of rows 0 .. rowCount-1 and columns 0 .. colCount-1, tab-separated, CR LF after each row:
// the calculators' clipboard text.
std::string GridRowsText(const GridData& grid, int rowCount, int colCount);

// The keys whose release may commit the edited cell.
enum class TGridKey { Tab, Enter, PageUp, PageDown, End, Home, Left, Right, Up, Down };

class TGridCalculator {
public:
    explicit TGridCalculator(GridData& Grid);
    virtual ~TGridCalculator() = default;
    TGridCalculator(const TGridCalculator&) = delete;
    TGridCalculator& operator=(const TGridCalculator&) = delete;

    GridData& Grid;
    // The grid's current cell (column >= 1, row >= 1).
    int CurCol = 1, CurRow = 1;
    bool EditPending = false;
    int EditCol = 1, EditRow = 1;
    TDynamicIntegerarray ColumnKinds;
    std::vector<int> ColWidths;       // per grid column
    std::vector<bool> VisibleItems;   // the ticks of the visibility list
    bool GridEnabled = true;
    // Per kind, the width that shows its whole header and its widest value in the window's fonts
    // (measured by the window; none yet: 0). No column is laid out narrower.
    std::vector<int> FitWidths;

    // The anode panel.
    int AnodeIndex = 0;
    TWavelength KAlpha1, KAlpha2, KBeta, KAlpha;
    float Ratio = 0.5f;
    bool WavelengthsReadOnly = true;

    // ---- The calculator's columns ---------------------------------------------------------
    virtual int KindCount() const = 0;
    virtual std::string KindHeader(int kind) const = 0;
    virtual int KindWidth(int kind) const = 0;
    // The widest text a cell of the kind shows (its largest value in the display format).
    virtual std::string KindWidestText(int kind) const = 0;
    // The stored layout and where it goes.
    virtual TDynamicIntegerarray StoredKinds() const = 0;
    virtual TDynamicIntegerarray StoredWidths() const = 0;
    virtual void StoreLayout(const TDynamicIntegerarray& kinds, const TDynamicIntegerarray& widths) const = 0;
    // Checks the edited cell and writes the row's base value; false after the range message.
    virtual bool ProcessRow(int col, int row) = 0;
    // Fills every row from its base value; the cell (col, row) keeps its text.
    virtual void CalculateRows(int col, int row) = 0;
    // Runs after the anode panel changed (the calculator's own recalculation).
    virtual void WavelengthsChanged() = 0;

    // The width a new column of the kind gets: its table width, or wider where its texts need it.
    int DefaultWidth(int kind) const;
    // New fit widths (another font): every column narrower than its kind's fit width widens to it.
    void SetFitWidths(std::vector<int> widths);

    // The grid column of kind 1, found by its header; 1 when there is none.
    int GetBaseColumn() const;
    int KindOfColumn(int col) const;

    // ---- Creation, layout -----------------------------------------------------------------
    // Column layout from the settings, base column as sort column, edit cell (1, 1), no sort.
    void FormCreate();
    void LoadColumnLayout();
    void AddColumn(int kind);
    void RemoveColumn(int kind);
    // "Columns to Default".
    void ResetColumns();
    void FactoryDefault();
    // Writes the kinds and the widths to the settings (the end of the program).
    void SaveColumnLayout() const;
    // A visibility-list item ticked or unticked.
    void SetItemVisible(int item, bool visible);

    // ---- Anode panel ----------------------------------------------------------------------
    void SetAnodeMaterial(int code);  // 1..10
    // The anode list's choice applied (the base rule), then the calculator's recalculation.
    void AnodeChanged();
    // K-Alpha1, K-Alpha2, the ratio (kBeta false) or K-Beta (true) left after editing.
    void WavelengthLeft(bool kBeta);
    // The periodic table's answer: nothing for a cancelled table (the anode is applied anyway).
    void PeriodicTablePicked(bool confirmed, int atomicNumber, float kAlpha1, float kAlpha2, float kBeta);
    const TWavelength& Line(TCalcLine line) const;

    // ---- The grid -------------------------------------------------------------------------
    bool IsLastRow(int row) const { return row == Grid.RowCount() - 1; }
    void AppendEmptyRow();
    // The text of the current cell as typed; sets EditPending. Before: what the cell held before
    // this change (by default what the grid holds now).
    void CellEdited(const std::string& text);
    void CellEdited(const std::string& text, const std::string& before);
    // A key released after the grid moved its current cell.
    void KeyReleased(TGridKey key);
    void CommitEditedCell(bool moveDown);
    // The window closed: a typed value that no commit accepted is dropped, and the cell shows again
    // what it held before the typing (the entry row is empty again).
    void AbandonEdit();
    // A mouse press on a row (0: the header row), after the current cell moved to it.
    void MousePressed(int row);
    // The header click's sort: before and after.
    void BeforeSort();
    void AfterSort();
    void ColumnMoved(int from, int to);
    // Rows from the header to the row above the entry row, tab-separated, CR LF after each.
    std::string CopyText() const;
    void ClearTable();

protected:
    // The base rule of the anode choice: the wavelengths of a known anode, K-Alpha.
    void ApplyAnode();
    void UpdateKAlpha();
    void SetColumnKinds(const TDynamicIntegerarray& kinds, const std::vector<int>& widths);
    bool ValidLayout(const TDynamicIntegerarray& kinds) const;
    int FitWidth(int kind) const;
    // Whether a recalculation fills the row: the entry row holds only what is being typed, and
    // becomes a row only when its commit is accepted.
    bool RowComputed(int row) const { return !IsLastRow(row) || committingEntry_; }
    // The typed cell, and what it held before the typing, until a commit accepts the value.
    void CloseEdit() { editOpen_ = false; }

private:
    bool committingEntry_ = false;
    bool editOpen_ = false;
    int editOpenCol_ = 0, editOpenRow_ = 0;
    std::string editOriginal_;
};

}  // namespace qv

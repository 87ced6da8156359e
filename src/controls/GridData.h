#pragma once
// The data and rules of the sortable grid, free of any window: the cells (row 0 the titles, data
// rows 1 .. RowCount - 1), the row and column operations, sorting by a column with secondary key
// columns and detected style, the row marks of the multi-row selection, the row filter, and the
// pagination of a printout in pages and column strips.
//
// Every grid keeps its own state: the sort options its comparison reads, the value an update
// bracket saves and the count of rows its filter hides.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

namespace qv {

enum TSortStyle : std::uint8_t { ssAutomatic, ssNormal, ssNumeric, ssExtended, ssDateTime, ssTime };
enum TSortDirection : std::uint8_t { sdAscending, sdDescending, sdNone };

struct TSortOptions {
    TSortStyle SortStyle = ssExtended;
    bool SortCaseSensitive = false;
    std::int32_t SortCol = 0;
    TSortDirection SortDirection = sdNone;
};

struct TSearchOptions {
    std::int32_t SearchCol = -1;  // -1: every column
    std::string SearchText;
    bool CaseSensitive = false;
};

// The cell conversions of the sort styles: a number, a date and time, a time of day, in the
// forms a user types them ("1.5", "1,5"; "31.12.2008 13:05", "2008-12-31", "12/31/2008 1:05 PM";
// "13:05:10"). A day number since 1899-12-30 (with the fraction of the day) is the value of a
// date-time; the fraction of a day that of a time.
bool TryCellToNumber(std::string_view text, double& value);
bool TryCellToDateTime(std::string_view text, double& value);
bool TryCellToTime(std::string_view text, double& value);

class GridData {
public:
    GridData(int colCount = 5, int rowCount = 2);

    int RowCount() const { return rowCount_; }
    int ColCount() const { return colCount_; }
    // Rows beyond a smaller RowCount keep their cells, so that growing it shows them again.
    void SetRowCount(int rows);
    void SetColCount(int cols);

    // A reference from Cell or Row of a row made on demand (SetRowSource) stays valid until a
    // later call of Cell or Row.
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);
    const std::vector<std::string>& Row(int row) const;

    // Data rows made on demand: rows 1 .. Rows hold Source(row) (one text per column), formatted
    // only when a row is read, and only a few thousand of them are kept at a time; the title row
    // stays as set. A list of a million points then costs what its visible rows cost. A cell set
    // afterwards is kept as set. Every operation that rearranges rows (sorting, filtering, moving,
    // inserting or deleting rows or columns, changing the counts) first makes all rows as stored
    // ones; ClearRowSource drops the source with the rows it made, leaving the title row and one empty
    // row (a refill replaces them).
    using RowSource = std::function<std::vector<std::string>(int row)>;
    // With the source, Widest(col) may name the rows whose texts in column col are the longest
    // (by character count), found without making the rows: what autosizing measures besides the
    // rows in view.
    using WidestRows = std::function<std::vector<int>(int col)>;
    void SetRowSource(int Rows, RowSource Source, WidestRows Widest = {});
    void ClearRowSource();
    bool HasRowSource() const { return static_cast<bool>(source_); }
    // The rows Widest names for col (those within the data rows), none without a source or hint.
    std::vector<int> WidestRowCandidates(int col) const;

    // The row (column) moves from `from` to `to`; the rows between shift by one.
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);
    // A < B: MoveRow(B, A) then MoveRow(A + 1, B); equal indexes do nothing.
    void SwapRows(int a, int b);
    void SwapColumns(int a, int b);
    // RowCount grows by one, the new last row moves to I and is emptied.
    void InsertRow(int i);
    void InsertColumn(int i);
    void DeleteRow(int r);
    void DeleteColumn(int c);
    // One empty data row.
    void Clear();

    TSortOptions SortOptions;
    // Comma-separated column numbers that order rows whose sort-column texts compare equal.
    std::string SecondaryIndex;
    bool UpdateOnSizeChange = false;

    // Sorts the data rows by column C, then by the secondary columns (see the .cpp); a column left
    // of fixedCols does nothing. onPass is called after each key column's pass. An item of
    // SecondaryIndex that is not a whole number raises ConvertError.
    void SortByColumn(int col, int fixedCols = 0, const std::function<void(int)>& onPass = {});
    // ssNumeric when every data cell is a number, else ssDateTime, else ssTime, else ssNormal; an
    // empty cell is none of them; ssNumeric without data rows.
    TSortStyle DetectSortStyle(int col) const;

    // The update bracket: the outermost BeginUpdate saves UpdateOnSizeChange and clears it, the
    // matching EndUpdate restores it. Brackets nest (a sort inside the filter, the grid's bracket
    // around a sort), each grid with its own saved value.
    void BeginUpdate();
    void EndUpdate();
    // Sets UpdateOnSizeChange as it is to stand after the open brackets close (at once when none
    // is open).
    void SetUpdateOnSizeChangeAfterUpdate(bool value);

    // The filter: matches (the search text in the searched column, or in any cell) gather at the
    // top, the last match first; the other rows are hidden below RowCount. No match hides every
    // data row behind one empty row. Removing the filter shows them again. Both end with a sort by
    // SortCol. The hidden count belongs to this grid.
    void SetFiltered(bool filtered, const TSearchOptions& options);
    bool Filtered() const { return filtered_; }
    int HiddenCount() const { return hidden_; }

private:
    void Resize(std::size_t rows);
    // Every row made by the source becomes a stored row, and the source is dropped.
    void Materialize();
    const std::vector<std::string>& SourceRow(int row) const;
    int rowCount_;
    int colCount_;
    std::vector<std::vector<std::string>> rows_;  // capacity rows (>= rowCount_)
    bool savedUpdateOnSizeChange_ = false;
    int updateDepth_ = 0;
    bool filtered_ = false;
    int hidden_ = 0;
    RowSource source_;
    WidestRows widest_;
    mutable std::unordered_map<int, std::vector<std::string>> made_;  // rows the source made lately
    std::unordered_map<int, std::vector<std::string>> set_;           // rows with a cell set since
};

// The sort direction after a title click on `clickedCol`: descending when the click repeats an
// ascending sort of SortCol or uses the right button, else ascending. sdNone stays (no sorting).
TSortDirection NextSortDirection(const TSortOptions& options, int clickedCol, bool rightButton);
// The sort column after a column moved from `from` to `to`; -1 when the sort column is untouched.
int SortColAfterMove(int sortCol, int from, int to);
// A title shortened to fit `available` pixels: ending in "..", never shorter than three characters.
std::string FitTitle(std::string title, int available, const std::function<int(const std::string&)>& width);

// The row marks of the multi-row selection ("Y"/"N" per row) with the anchor row.
class RowMarks {
public:
    explicit RowMarks(int rows = 2);
    // Brought to the row count: more marks than rows are all discarded and made anew unmarked,
    // fewer get unmarked ones appended.
    void Fit(int rows);
    bool Get(int row) const;
    void Set(int row, bool marked);
    int Count() const;
    void ClearAll();
    int Anchor() const { return anchor_; }
    void SetAnchor(int row) { anchor_ = row; }
    // Marks every row from a to b inclusive.
    void MarkRange(int a, int b);
    // A plain left click: only the row, which becomes the anchor. Ctrl: toggles, a newly marked
    // row becomes the anchor. Shift: only the range from the anchor to the row.
    void Click(int row);
    void CtrlClick(int row);
    void ShiftClick(int row);

private:
    std::vector<bool> marks_;
    int anchor_ = 1;
};

// ---- Printing ---------------------------------------------------------------------------------------

// The whole factor from screen to printer: printer dpi / screen dpi, truncated (600 / 96 = 6).
int PrintScale(int printerDpi, int screenDpi);
// The first column of each strip: a strip holds its first column and every further one while the
// running sum of scale * (width + 1) stays within the page width.
std::vector<int> ColumnStrips(const std::vector<int>& colWidths, int pageWidth, int scale);
// The data rows of each page: the first row at scale * 20 + the title row's height; a row fits
// while the position after it is at most pageHeight - scale * 20.
std::vector<std::vector<int>> PageRows(const std::vector<int>& rowHeights, int fromRow, int toRow, int pageHeight,
                                       int scale);
// "Page 2", or "Page 2-1" when the columns need more than one strip.
std::string PageText(int page, int strip, int stripCount);

}  // namespace qv

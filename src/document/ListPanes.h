#pragma once
// The contents of the five list panes of a document window (peaks, scans, accepted patterns,
// candidates, anchor-scan points), computed without any widget: header texts and hints, column
// widths and grid lines from the list's current layout, the cell texts, the format of every cell
// (alignment, background, check box), the enabled state of the popup menus' items, storing a
// rearranged layout as the set "Untitled", and saving a list as text or HTML. The Qt panes only
// copy what these functions give into their grids.
//
// Grid coordinates: column 0 holds the 1-based row number, column k+1 shows layout column k; row
// 0 is the header row, row r shows item r-1. A list with nothing to show has one empty row.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "core/ListCells.h"
#include "core/ListExport.h"
#include "document/Document.h"
#include "params/ListLayouts.h"

namespace qv {

enum class ListKind : std::uint8_t { Peak, Scan, Pattern, Candidate, Anchor };

// "Peak List", "Scan List", "Pattern List", "Candidate List", "Anchor Scan Data".
std::string ListName(ListKind Kind);

// The help context of a list's grid: context help on it leads to the list's page.
int ListHelpContext(ListKind Kind);

// The list panes of a document's window as the document reaches them (the Qt panes implement
// it; without panes nothing happens).
class DocumentListsView {
public:
    virtual ~DocumentListsView() = default;
    // Refill the pattern, candidate and peak lists and what shows the accepted patterns
    // (the document's summary, the "Reference Pattern Peaks" window).
    virtual void SearchMatchListsChanged() {}
    // The "Peak List" or "Pattern List" page of the panes becomes the active one when its tab
    // is visible.
    virtual void ShowPeakListPage() {}
    virtual void ShowPatternListPage() {}
};

// ---- Headers -------------------------------------------------------------------------------------

// The header of a data column; axis-dependent headers take the unit of ScanAxis (empty for axis
// 12). StepAxis is the working scan's step-axis code (seStepAxisValue only).
std::string PeakListHeader(EnmPeakListEntry Entry, std::uint8_t ScanAxis);
std::string ScanListHeader(EnmScanListEntry Entry, std::uint8_t ScanAxis, std::uint8_t StepAxis);
std::string PatternListHeader(EnmPatternListEntry Entry);
std::string CandidateListHeader(EnmCandidateListEntry Entry);
std::string AnchorListHeader(EnmAnchorListEntry Entry, std::uint8_t ScanAxis);

// ---- Filling -------------------------------------------------------------------------------------

// One filled list. Cells[0] is the header row (column 0 "No."), then the data rows; every row has
// Widths.size() cells. Hints[c] is the hint over header c (empty for column 0). Widths[0] is the
// row-number column's, which the layout does not hold (-1: keep the grid's).
template <class Entry>
struct ListFill {
    std::vector<Entry> Columns;  // the entry of grid column k+1
    ListGrid Cells;
    std::vector<std::string> Hints;
    std::vector<std::int32_t> Widths;
    bool HorzGridLines = true;
    bool VertGridLines = true;
    bool Empty = true;  // nothing to show: one empty data row
    // A list of many rows leaves them out of Cells (which then holds the header row only): data
    // row r (1 ..) is RowText(r), made when the grid shows it. Empty: every row is in Cells.
    std::function<std::vector<std::string>(int Row)> RowText;
    int DataRows = 0;  // with RowText
    // With RowText: the rows whose texts in grid column c are the longest, found without making
    // the rows (GridData::WidestRows).
    std::function<std::vector<int>(int Col)> WidestRows;
    int RowCount() const { return RowText ? DataRows + 1 : static_cast<int>(Cells.size()); }
    // The texts of grid row r, wherever they are kept.
    std::vector<std::string> RowCells(int Row) const {
        return RowText && Row >= 1 ? RowText(Row) : Cells[static_cast<std::size_t>(Row)];
    }
};

using PeakListFill = ListFill<EnmPeakListEntry>;
using ScanListFill = ListFill<EnmScanListEntry>;
using PatternListFill = ListFill<EnmPatternListEntry>;
using AnchorListFill = ListFill<EnmAnchorListEntry>;

struct CandidateListFill : ListFill<EnmCandidateListEntry> {
    std::vector<std::int32_t> CandidateIndex;  // raw candidate index of data row r at [r-1]
    int SelectedRow = 1;                       // the row of the selected candidate, else 1
};

// The mean wavelength of the d-spacing column: (l1 + r*l2) / (1 + r) of the options.
float MeanWavelength(const TOptional& Options);

// The peak list. First raises the peak table's PEAKHEIGHTMAX to the largest peak height (never
// lowers it). SearchMatch answers "Matched by"; may be null.
PeakListFill FillPeakList(Document& Doc, const TColPSPeakList& Layout, const PeakRefPatternSource* SearchMatch);
// The scan list: nothing to show while the working scan has fewer than two observed points.
ScanListFill FillScanList(const Document& Doc, const TColPSScanList& Layout);
PatternListFill FillPatternList(const Document& Doc, const TColPSPatternList& Layout);
// The visible candidates in the list's sort order (visible index 0..); hidden ones and those whose score status is 5 "Already
// Accepted" or 6 "Candidate Hidden" take no row. ceNewMatchedPeaks shows "-" unless AutoResidue.
// SelectedCandidate: reference-code number of the selected candidate, -1 none; its row is its
// visible index (QuasiIndexOf) + 1, row 1 when absent.
CandidateListFill FillCandidateList(const Document& Doc, const TColPSCandidateList& Layout, bool AutoResidue,
                                    std::int32_t SelectedCandidate);
// The header text of the candidate column that carries the sort glyph: when wider than
// ColumnWidth - GlyphWidth - 1 its last two characters become "..", then characters before the
// ".." are dropped while it is still too wide and longer than three characters.
std::string SortHeaderText(std::string Text, int ColumnWidth, int GlyphWidth,
                           const std::function<int(const std::string&)>& TextWidth);
// One row per observed point of the working scan; nothing to show when the displayed window
// holds no point. The rows are made as they are asked for (RowText, reading Doc's working scan
// then): a scan of a million points formats only the rows a grid shows.
AnchorListFill FillAnchorScanList(const Document& Doc, const TColPSAnchorScanList& Layout);

// ---- Cell format ----------------------------------------------------------------------------------

enum class CellAlign : std::uint8_t { Left, Center, Right };
enum class CellBackground : std::uint8_t { Default, Green, Light3D, Color };
enum class CellCheck : std::uint8_t { None, Unchecked, Checked, CheckedInactive };

struct CellFormat {
    CellAlign Align = CellAlign::Left;
    CellBackground Background = CellBackground::Default;
    std::int32_t Color = 0;  // 0x00BBGGRR, with CellBackground::Color
    CellCheck Check = CellCheck::None;
};

// CurrentRow: the grid's current row (the peak list colours a current Ka2 row differently);
// MainView: the document's main view mode (the scan list's check box of the working scan).
CellFormat PeakCellFormat(const Document& Doc, const std::vector<EnmPeakListEntry>& Columns, int Col, int Row,
                          int CurrentRow);
CellFormat ScanCellFormat(const Document& Doc, const std::vector<EnmScanListEntry>& Columns, int Col, int Row);
CellFormat PatternCellFormat(const Document& Doc, const std::vector<EnmPatternListEntry>& Columns, int Col, int Row);
CellFormat CandidateCellFormat(const std::vector<EnmCandidateListEntry>& Columns, int Col, int Row);
CellFormat AnchorCellFormat(int Col, int Row);

// ---- Popup menus ------------------------------------------------------------------------------------

// What the enable rules of a list popup look at besides the document.
struct ListPopupState {
    int CurrentRow = 1;
    int SelectionTop = 1;
    int SelectionBottom = 1;
    bool PrinterInstalled = true;
    bool AllowDatabaseModification = false;  // user setting "Allow database modification"
    bool Single() const { return SelectionTop == CurrentRow && SelectionBottom == CurrentRow; }
};

struct PopupItemRule {
    std::string Caption;  // the item's caption, its key
    std::function<bool(const Document&, const ListPopupState&)> Enabled;
};

// Whether the popup menus of the lists open: not while an operation runs on the document (it is
// busy), so that none of their commands can act on it then.
bool PopupOpens(const Document& Doc);

const std::vector<PopupItemRule>& PopupRules(ListKind Kind);
// The rule of Caption in the list's table; raises when the table has no such item.
bool PopupItemEnabled(ListKind Kind, const std::string& Caption, const Document& Doc, const ListPopupState& State);

// The items of the "Cop&y To" submenu: "New Document" first, then the other documents' captions;
// each with its hint.
struct CopyToItem {
    std::string Caption;
    std::string Hint;
};
std::vector<CopyToItem> CopyToItems(const std::vector<std::string>& OtherDocumentCaptions);

// ---- Columns ------------------------------------------------------------------------------------------

// A grid column moved from From to To (both >= 1, the grid already moved it): the entry at From-1
// is taken out and inserted at To-1. False (nothing changed) when From = To or out of range.
template <class Entry>
bool MoveColumnEntry(std::vector<Entry>& Columns, int From, int To) {
    const int n = static_cast<int>(Columns.size());
    if (From == To || From < 1 || To < 1 || From > n || To > n) return false;
    const Entry moved = Columns[static_cast<std::size_t>(From - 1)];
    Columns.erase(Columns.begin() + (From - 1));
    Columns.insert(Columns.begin() + (To - 1), moved);
    return true;
}

// Stores the grid's arrangement as the set "Untitled" of Collection (a copy of the current set,
// keeping its other settings) and makes it current, stamped with the user of Settings. Widths[k] is
// the width of grid column k+1.
template <class Collection, class Entry>
void StoreListLayout(Collection& Layouts, const std::vector<Entry>& Columns, const std::vector<std::int32_t>& Widths,
                     const TUserSettings& Settings) {
    auto set = Layouts.CopyCurrentAs("Untitled");
    set->Name = "Untitled";
    const int n = static_cast<int>(std::min(Columns.size(), Widths.size()));
    set->SetItemCount(n);
    for (int k = 0; k < n; ++k)
        set->SetItem(k, {Widths[static_cast<std::size_t>(k)], Columns[static_cast<std::size_t>(k)]});
    Layouts.StoreParameterSet(std::move(set), Settings);
}

// ---- Saving --------------------------------------------------------------------------------------------

struct SaveListType {
    std::string Filter;     // "Text with tabs (*.TXT)" ...
    std::string Extension;  // ".TXT" ...
    std::string Separator;  // tab, ",", " "; empty for HTML
};
// The four types by 1-based filter index 1..4; another index gives the first.
const SaveListType& SaveListTypeOf(int FilterIndex);
// FileName with its extension replaced by that of FilterIndex (the folder kept).
std::string SaveListFileName(const std::string& FileName, int FilterIndex);
// The file a list is written to, and its type: a name that ends in the extension of one of the
// four types (in any case) is kept as typed and written in that type, whichever type is chosen;
// any other name takes the extension of the chosen type FilterIndex.
struct SaveListTarget {
    std::string FileName;
    int FilterIndex = 1;
};
SaveListTarget SaveListTargetOf(const std::string& FileName, int FilterIndex);
// Writes the grid (header row and row-number column included) to the file SaveListTargetOf names
// in its type: text with the type's separator, or an HTML page titled Title. A blank name does
// nothing. A file that cannot be written shows the I/O error text; false then.
bool SaveListAs(const ListGrid& Grid, const std::string& FileName, int FilterIndex, const std::string& Title);
// The rows of a list one at a time: Rows(r, cells) fills the cells of row r (0 the header row).
using ListRowSource = std::function<void(std::size_t Row, std::vector<std::string>& Cells)>;
// The same for RowCount rows made one at a time (a list of a million points): the file is written
// in pieces into a temporary file beside it and renamed into place at the end; progress shows
// after half a second and the user may stop it (Cancel, Escape): a stopped save leaves no file
// (an older file of that name untouched), says so in the info panel, and returns false.
bool SaveListAs(const ListRowSource& Rows, std::size_t RowCount, const std::string& FileName, int FilterIndex,
                const std::string& Title);

}  // namespace qv

#pragma once
// The five list panes of a document window (peaks, scans, accepted patterns, candidates,
// anchor-scan points), each a TSortGrid. The view holds the four pages (peak, scan and anchor-scan
// grids, and the pattern page with the accepted patterns above the candidates); the document
// window's dock site places them. What they show comes from document/ListPanes.h: the
// panes copy headers, cells, widths and formats into their grids, draw the visibility check
// boxes, show the header hints, build their popup menus from the enable rules, store a moved or
// resized column arrangement as the layout "Untitled", fit, print and save the lists.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFileDialog>
#include <QList>
#include <QWidget>

#include <array>

#include "document/DocumentController.h"
#include "document/ListPanes.h"

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QPrinter;
class QSplitter;

namespace qv {

class TColorButton;
class TRealSpinEdit;
class TReferencePattern;
class TSortGrid;
class TSearchMatch;

// The "Save list" dialog: its four file types, and the replacement question asked for the file
// the list is written to (SaveListTargetOf).
class SaveListFileDialog : public QFileDialog {
public:
    explicit SaveListFileDialog(QWidget* parent = nullptr);
    void accept() override;
};

class ListPanesView : public QWidget, public DocumentListsView {
    Q_OBJECT
public:
    ListPanesView(DocumentController& Controller, QWidget* parent = nullptr);

    // --- DocumentListsView: the document refreshes its lists here ------------------------------
    // The pattern, candidate and peak lists refilled; then SearchMatchListsRefilled.
    void SearchMatchListsChanged() override;
    void ShowPeakListPage() override;
    void ShowPatternListPage() override;
    // Brings the page of a list to the front where the panes are placed (the dock site); unset:
    // nothing.
    std::function<void(ListKind)> ShowPage;

    void FillPeakList();
    void FillScanList();
    void FillPatternList();
    void FillCandidateList();
    void FillAnchorScanList();
    void FillAll();

    TSortGrid& Grid(ListKind Kind) const;
    // The page of a list pane: Peak, Scan, Pattern (accepted patterns and candidates) or Anchor;
    // null for Candidate.
    QWidget* Page(ListKind Kind) const;
    // The height of the accepted-patterns part of the pattern page.
    int AcceptedPanelHeight() const;
    void SetAcceptedPanelHeight(int Height);
    // The height the pattern list's page needs to show the accepted-patterns part at its height
    // and, below the splitter, the candidates' title and header with CandidateRows rows (and a
    // horizontal scroll bar).
    int PatternPaneRoom(int CandidateRows) const;
    // The document's search-match driver, read by the peak list's "Matched by" column (null:
    // the column stays empty). The driver must outlive the panes or be reset here first.
    void SetSearchMatch(TSearchMatch* Driver);
    // The entries of the grid columns 1.. of a list, as the last fill and the moves left them.
    const std::vector<EnmPeakListEntry>& PeakColumns() const { return peakColumns_; }

    // The popup menu of a list with its items enabled for the current selection (the caller
    // owns it).
    QMenu* CreatePopup(ListKind Kind);
    // "Hide Candidate" (the candidate of the current row) and "Unhide All Candidates": both are
    // logged and refill the pattern and candidate lists.
    void HideCandidate();
    void UnhideAllCandidates();
    // The candidate of the current candidate row (index into the document's list; -1 none) and
    // the selected pattern rows.
    std::int32_t CurrentCandidateIndex() const;
    std::vector<std::int32_t> SelectedPatternRows() const;
    // The accepted pattern of the current pattern row (0-based; -1 none), and whether the pattern
    // list, not the candidate list, was the last of the two to have the focus (at first the
    // candidate list): the compare graph shows the selected pattern or candidate by it.
    std::int32_t CurrentPatternIndex() const;
    bool PatternListFocusedLast() const { return patternListFocusedLast_; }
    // "Autosize Columns", "Print &List", "Save List As..." of a list.
    void AutoSizeColumns(ListKind Kind);
    void PrintList(ListKind Kind);
    void SaveList(ListKind Kind);
    // The grid of a list as plain text cells.
    ListGrid GridCells(ListKind Kind) const;
    // The first grid row shown in the peak list (1 = first peak).
    int PeakListTopRow() const;
    // Scrolls the peak list so that grid row Row is at its top, unless it already is (rows outside
    // the list are ignored).
    void SetPeakListTopRow(int Row);
    // The first grid row shown in the anchor-scan list (1 = first point) and scrolling it there.
    int AnchorListTopRow() const;
    void SetAnchorListTopRow(int Row);
    // While a data point is dragged in the graphics: its row (1-based) shows Value in the last
    // observed-counts column (none shown: nothing).
    void ShowAnchorObservedCount(int Row, std::int32_t Value);
    // The peak list's selection back to the first row, columns 1 to 15.
    void ResetPeakListSelection();
    // The first and last selected row of a list (the current row without a selection), >= 1.
    std::pair<int, int> SelectedRowRange(ListKind Kind) const;
    // Runs a command of the peak or anchor-scan list: its popup items by caption ("Delete Peak",
    // "Set Peak(s) > Invert", "Delete > Excluded Peaks", "Edit Anchor Scan Data..."), and the
    // keys and double clicks that stand for them. Unset: those items do nothing.
    std::function<void(ListKind, const std::string&)> RunListItem;

    // The save dialog: the chosen name and filter index; nullopt when cancelled. Tests replace it.
    std::function<std::optional<std::pair<std::string, int>>(const std::string& title)> ChooseSaveListFile;
    // The captions of the other open document windows (the "Cop&y To" submenu).
    std::function<std::vector<std::string>()> OtherDocuments;
    // A printer is installed (the "Print &List" items).
    bool PrinterInstalled = true;
    // The main window's "Configure ... List..." command of a list, linked into its popup (none
    // when unset or null).
    std::function<QAction*(ListKind)> ConfigureAction;
    // The printer of "Print &List"; unset: the system printer (without one, a PDF file the user
    // names).
    std::function<std::unique_ptr<QPrinter>()> PrinterSource;

    // ---- Candidates and accepted patterns (ListPanesPatterns.cpp) ----------------------------------
    // Shows a pattern's card; unset: the reference-pattern viewer, modal, with the document's
    // K-alpha1 wavelength and the window's caption. Tests replace it.
    std::function<void(const TReferencePattern&)> ShowPatternCard;
    // "Show Pattern..." of the candidate popup: the card of the selected visible candidate.
    void ShowCandidatePattern();
    // Double click, Enter and "Show Pattern..." on the pattern grid: the selected pattern's card.
    void ShowSelectedPattern();
    // Double click on a candidate: its card or, with the setting "Show pattern" off, accepting it.
    void CandidateDoubleClick();
    // Dragging a row from one grid to the other: the data of a drag from Source and whether Target
    // takes it (a candidate onto the pattern grid accepts it; a pattern that came from the
    // candidate list back onto the candidate grid unaccepts it).
    QMimeData* CreateDragData(ListKind Source) const;
    bool CanDrop(ListKind Target, const QMimeData* Data) const;
    bool Drop(ListKind Target, const QMimeData* Data);
    // The accepted-pattern panel: colour button, "Ref. Pattern:" label and scale-factor edit of
    // the selected pattern.
    void UpdateSelectedPatternControls();
    TColorButton& PatternColorButton() const { return *clbSelPattern_; }
    TRealSpinEdit& PatternScaleEdit() const { return *speSelPatternScaleFactor_; }
    QLabel& PatternLabel() const { return *lblSelPattern_; }

signals:
    // The search-match lists were refilled (what else shows the accepted patterns follows).
    void SearchMatchListsRefilled();
    // Another candidate row became the current one (the graphics show the selected candidate).
    void SelectedCandidateChanged();
    // Another pattern row became the current one, or the focus moved between the pattern and the
    // candidate list.
    void CompareReferenceChanged();
    // The rows selected in the scan list changed.
    void SelectedScansChanged();
    // The rows selected in the list of accepted patterns changed (the pattern views mark them).
    void SelectedPatternsChanged();
    // "Cop&y To": Target is "New Document" or another window's caption; ScanIndex the scan.
    void SendScanRequested(const QString& Target, int ScanIndex);
    // "Copy Peaks to new Document".
    void CopyPeaksRequested();
    // "S&how Temperature Profile..." of the scan list.
    void TemperatureProfileRequested();
    // "&Edit Scan Parameters...", Enter or a double click in the scan list: scan ScanIndex.
    void EditScanParametersRequested(int ScanIndex);
    // The scan list's "Combine with Anchor Scan...".
    void CombineWithAnchorRequested();
    // The visible flag of a scan or pattern changed: the graphics must be redrawn.
    void VisibilityChanged();
    // The anchor-scan list was scrolled (by the user or by SetAnchorListTopRow).
    void AnchorTopRowChanged(int Row);
    // A popup item of the pattern or candidate list that opens a reference-pattern window
    // ("Find...", "Analyze Pattern Lines...", "Modify RIR...", "Simulate Scan from Pattern",
    // "Save as Subset...").
    void PatternCommandRequested(qv::ListKind Kind, const QString& Caption);

private:
    TSortGrid* AddGrid(ListKind Kind, const QString& Title);
    template <class Fill>
    void Apply(TSortGrid& grid, const Fill& fill, int selectTop, int selectBottom);
    void ColumnMoved(ListKind Kind, int From, int To);
    void StoreLayout(ListKind Kind);
    ListPopupState PopupState(ListKind Kind) const;
    void GridPressed(ListKind Kind, int Col, int Row);
    void ToggleSelectedScans();
    // The scan list's popup commands after "Toggle visible"; its Enter and Delete keys (true when
    // the key was one of them); the current scan's parameters (not while busy, nor without counts).
    void AddScanCommands(QMenu& Menu, const ListPopupState& State);
    bool ScanListKey(int Key);
    // The peak list's "Simulate Scan from Peaks" submenu.
    void AddSimulateFromPeaks(QMenu& Menu, const ListPopupState& State);
    void EditCurrentScan();
    void CandidateHeaderReleased(int X);
    void PaintCandidateSortHeader(QWidget& Viewport);
    CellFormat FormatOf(ListKind Kind, int Col, int Row) const;
    QWidget* CreatePatternPanel(QWidget* Parent);
    void SetUpPatternPanes();
    bool PatternPaneEvent(QObject* Watched, QEvent* Event);
    void StartRowDrag(ListKind Source);
    void OpenPatternCard(const TReferencePattern& Pattern);
    void StoreSelectedScaleFactor();

    DocumentController& controller_;
    std::vector<TSortGrid*> grids_;
    std::array<std::pair<bool, bool>, 5> gridLines_{};  // horizontal and vertical lines of each list
    std::array<QWidget*, 5> pages_{};
    // The sizes of the accepted part and the candidates on a pattern page of Total pixels.
    QList<int> PatternPaneSizes(int Total) const;
    QSplitter* patternPane_ = nullptr;
    QWidget* candidatesTitle_ = nullptr;
    int acceptedHeight_ = 92;
    bool acceptedPending_ = false;
    std::vector<std::vector<std::string>> hints_;
    std::vector<EnmPeakListEntry> peakColumns_;
    std::vector<EnmScanListEntry> scanColumns_;
    std::vector<EnmPatternListEntry> patternColumns_;
    std::vector<EnmCandidateListEntry> candidateColumns_;
    std::vector<EnmAnchorListEntry> anchorColumns_;
    std::vector<std::int32_t> candidateIndex_;
    std::int32_t selectedCandidate_ = -1;
    bool filling_ = false;
    bool fillingAnchor_ = false;  // the anchor-scan list's own scrolling while it is filled moves no window
    bool candidateColumnMoved_ = false;  // the next header mouse-up of the candidates must not sort
    bool inCandidateHeader_ = false;
    std::unique_ptr<PeakRefPatternSource> peakRefs_;
    TColorButton* clbSelPattern_ = nullptr;
    TRealSpinEdit* speSelPatternScaleFactor_ = nullptr;
    QLabel* lblSelPattern_ = nullptr;
    bool updatingPanel_ = false;
    bool candidateDblClicked_ = false;  // the next press on a grid starts no drag
    bool patternDblClicked_ = false;
    bool dragArmed_ = false;
    bool patternListFocusedLast_ = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qv

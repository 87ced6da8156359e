// The widget-free contents of the document's list panes and the transfer of scans between
// documents.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "DocumentFixture.h"
#include "core/Anodes.h"
#include "core/Cp1252.h"
#include "core/GraphicsCoordinates.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "document/ListPanes.h"
#include "document/ScanTransfer.h"

namespace qv::test {
namespace {

// Binary mode keeps line ends and bytes above 0x7F as they are on disk, so the save tests can
// compare whole files byte for byte. A file that cannot be opened gives an empty string instead of
// an error, which is why some callers check separately that a file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// GoogleTest builds a new fixture for each test, so every test starts with its own document from
// NewDocument(). That document already holds one scan entry: tests fill Scans[0] by assignment and
// use push_back for the second scan.
class ListPanes : public DocumentTest {
protected:
    ListPanes() : doc_(NewDocument()) {}
    Document& D() { return doc_->Doc(); }

    // Peaks are stored from index 1: the count is raised first and then used as the index, so the
    // first peak lands in slot 1, matching its grid row. PEAKHEIGHTMAX is not updated here; a test
    // that depends on it sets it itself.
    void AddPeak(float pos, float height, int ka, bool included) {
        TPeakTable& p = *D().PeakTable;
        const int i = ++p.NOOFPEAKS;
        p.TWOTHETA[i] = pos, p.PEAKHEIGHT[i] = height, p.ALPHA2[i] = ka, p.INCLUDED[i] = included;
        p.FWHM[i] = 0.1f;
    }
    // The score also carries state: the tests use -5 for a candidate already accepted and -6 for
    // one that is hidden, apart from the Hidden flag. The caller hands the returned object over to
    // Candidates.Add.
    static std::unique_ptr<TCandidate> Candidate(std::int32_t number, double score, bool hidden, int nml) {
        auto c = std::make_unique<TCandidate>();
        c->PDFNumber = number, c->Score = score, c->Hidden = hidden, c->NewMatchedPeaks = nml;
        return c;
    }

    std::unique_ptr<DocumentController> doc_;
};

// The unit in a header depends on the axis number, so one column gives different texts: peAngle
// reads 2Th for axes 0 and 11, Omega for 3, and nothing for 12. Columns that have no angle in
// their unit, such as peBackgrCTS, keep their header even for axis 12.
TEST_F(ListPanes, HeadersFollowTheWorkingScansAxis) {
    struct Case {
        std::string got, want;
    };
    // The degree sign is the single Windows-1252 byte 0xB0. The literal is split before "2Th" and
    // "C]" because a hex escape takes in every hex digit that follows it; "\xB0Omega" needs no
    // split. For scans, seStartAngle follows the second argument and seStepAxisValue the third.
    const Case cases[] = {
        {PeakListHeader(peAngle, 0), "Pos. [\xB0" "2Th.]"},
        {PeakListHeader(peAngle, 11), "Pos. [\xB0" "2Th.]"},
        {PeakListHeader(peAngle, 3), "Pos. [\xB0Omega]"},
        {PeakListHeader(peAngle, 12), ""},
        {PeakListHeader(peAreaCPS, 0), "Area [cps*\xB0" "2Th.]"},
        {PeakListHeader(peTipWidth, 8), "Tip width [mm X]"},
        {PeakListHeader(peFwhm, 12), ""},
        {PeakListHeader(peBackgrCTS, 12), "Backgr.[cts]"},
        {PeakListHeader(peKA2KA1Ratio, 0), "K-A2 / K-A1 Ratio"},
        {ScanListHeader(seStartAngle, 7, 12), "Start pos. [rlu Q]"},
        {ScanListHeader(seStepSize, 0, 12), "Step [\xB0" "2Th.]"},
        {ScanListHeader(seStepAxisValue, 0, 4), "Step Axis Value [\xB0Omega]"},
        {ScanListHeader(seTemperature, 0, 12), "Temperature [\xB0" "C]"},
        {PatternListHeader(leMatchedPeaks), "ML"},
        {PatternListHeader(leSemiQuant), "SemiQuant [%]"},
        {CandidateListHeader(ceNewMatchedPeaks), "NML"},
        {CandidateListHeader(ceRefCode), "Ref. Code"},
        {AnchorListHeader(aeAngle, 4), "Pos. [\xB0Omega]"},
        {AnchorListHeader(aeIbackCPS, 4), "Iback [cps]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// An empty table still yields a grid the pane can show: row 0 is the header and row 1 is blank,
// hence two rows. Callers must look at Empty, not at the row count, to tell it from a table with
// one peak.
TEST_F(ListPanes, EmptyPeakTableGivesHeaderAndOneEmptyRow) {
    auto layout = TColPSPeakList::Create(UserRegistry());
    const PeakListFill fill = FillPeakList(D(), *layout, nullptr);
    ASSERT_EQ(fill.RowCount(), 2);
    EXPECT_TRUE(fill.Empty);
    EXPECT_EQ(fill.Cells[0][0], "No.");
    EXPECT_EQ(fill.Cells[0][1], "Pos. [\xB0" "2Th.]");
    EXPECT_EQ(fill.Hints[1], "Peak Position [scan axis]");
    EXPECT_EQ(fill.Hints[0], "");
    for (const std::string& cell : fill.Cells[1]) EXPECT_EQ(cell, "");
    // Grid column 0 is the row number and is not part of Columns. Widths has an entry for it (-1)
    // and so is one longer than Columns; Columns[k] belongs to grid column k + 1.
    EXPECT_EQ(fill.Widths, (std::vector<std::int32_t>{-1, 100, 100, 100, 100, 100}));
    EXPECT_EQ(fill.Columns, (std::vector<EnmPeakListEntry>{peAngle, peHeightCTS, peFwhm, peDSpacing, peRelIntensity}));
}

TEST_F(ListPanes, PeakRowsAreNumberedAndRelativeIntensityUsesTheRaisedMaximum) {
    AddPeak(20.0f, 50, 1, true);
    AddPeak(30.0f, 200, 2, false);
    D().PeakTable->PEAKHEIGHTMAX = 100;  // below the largest height: raised
    auto layout = TColPSPeakList::Create(UserRegistry());
    // Filling the list is not read-only: it raises PEAKHEIGHTMAX in the document's table when a
    // peak is higher. The stored 100 becomes 200 here, and the relative intensities are based on
    // that.
    PeakListFill fill = FillPeakList(D(), *layout, nullptr);
    ASSERT_EQ(fill.RowCount(), 3);
    EXPECT_EQ(fill.Cells[1][0], "1");
    EXPECT_EQ(fill.Cells[2][0], "2");
    EXPECT_EQ(D().PeakTable->PEAKHEIGHTMAX, 200);
    // Grid column 5 is peRelIntensity, the fifth entry of the default columns. Peak 1 has height
    // 50 against the raised maximum of 200, which gives 25 %; with the old maximum of 100 it would
    // have been 50 %.
    EXPECT_EQ(fill.Cells[1][5], PeakListCellText(*D().PeakTable, 1, peRelIntensity, 0, 0, 0, 1, 1, nullptr));
    EXPECT_NE(fill.Cells[1][5].find("25"), std::string::npos);
    // A larger stored maximum is kept.
    D().PeakTable->PEAKHEIGHTMAX = 400;
    // The highest peak is 200, below the stored 400, so a second fill must leave the maximum
    // alone. The fill only raises the value and does not recompute it from the peaks present.
    FillPeakList(D(), *layout, nullptr);
    EXPECT_EQ(D().PeakTable->PEAKHEIGHTMAX, 400);
}

TEST_F(ListPanes, ScanListNeedsTwoObservedPointsAndShowsEveryScan) {
    auto layout = TColPSScanList::Create(UserRegistry());
    D().Scans[0] = MakeScan("/data/one.xy", 10, 0.02f, 1);
    // The last argument of MakeScan is the number of points. With a single point the list counts
    // as empty although the document has a scan entry; the same scan with five points is listed.
    EXPECT_TRUE(FillScanList(D(), *layout).Empty);
    D().Scans[0] = MakeScan("/data/one.xy", 10, 0.02f, 5);
    D().Scans.push_back(MakeScan("/data/two.xy", 10, 0.02f, 5));
    const ScanListFill fill = FillScanList(D(), *layout);
    ASSERT_EQ(fill.RowCount(), 3);
    // The name column shows the file name without folder and extension, so "/data/two.xy" becomes
    // "two". Row 2 is the second scan because row 0 is the header.
    EXPECT_EQ(fill.Cells[2][2], "two");
    EXPECT_EQ(fill.Cells[0][3], "Start pos. [\xB0" "2Th.]");
}

// Rows are numbered over the candidates that are shown, so a grid row and a position in Candidates
// differ as soon as one is left out. CandidateIndex is the way back from one to the other.
TEST_F(ListPanes, CandidatesHiddenOrAcceptedTakeNoRowAndNewMatchedNeedsAutoResidue) {
    auto layout = TColPSCandidateList::Create(UserRegistry());
    EXPECT_TRUE(FillCandidateList(D(), *layout, false, -1).Empty);
    D().Candidates.Add(Candidate(101, 0.5, false, 7));
    D().Candidates.Add(Candidate(102, 0.4, true, 7));   // hidden
    D().Candidates.Add(Candidate(103, -5, false, 7));   // already accepted
    D().Candidates.Add(Candidate(104, -6, false, 7));   // candidate hidden
    D().Candidates.Add(Candidate(105, 0.3, false, 8));
    // The default layout shows NML in grid column 8.
    CandidateListFill off = FillCandidateList(D(), *layout, false, 105);
    ASSERT_EQ(off.RowCount(), 3);
    // Of the five candidates, 102 drops out by its flag and 103 and 104 by their negative scores.
    // Data rows 1 and 2 therefore stand for positions 0 and 4, and candidate 105, asked for by its
    // number, is selected in row 2.
    EXPECT_EQ(off.CandidateIndex, (std::vector<std::int32_t>{0, 4}));
    EXPECT_EQ(off.Cells[2][0], "2");
    EXPECT_EQ(off.SelectedRow, 2);
    EXPECT_EQ(off.Cells[1][8], "-");
    // With the auto residue flag set, the same cell shows the count 8 where it showed a dash
    // before. No candidate has the number 999, so the selection falls back to the first data row.
    CandidateListFill on = FillCandidateList(D(), *layout, true, 999);
    EXPECT_EQ(on.Cells[2][8], "8");
    EXPECT_EQ(on.SelectedRow, 1);
    // Only filtered candidates: the empty row.
    D().Candidates.Clear();
    D().Candidates.Add(Candidate(103, -5, false, 7));
    // Candidates is not empty here, but its one entry is already accepted. Empty depends on the
    // rows that remain after filtering, not on the number of candidates.
    EXPECT_TRUE(FillCandidateList(D(), *layout, true, -1).Empty);
}

TEST_F(ListPanes, CandidateRowsFollowTheSortOrderAndTheSelectionFollowsItsCandidate) {
    auto layout = TColPSCandidateList::Create(UserRegistry());
    D().Candidates.Add(Candidate(101, 0.5, false, 7));
    D().Candidates.Add(Candidate(102, 0.4, true, 7));  // hidden
    D().Candidates.Add(Candidate(105, 0.3, false, 8));
    D().Candidates.Add(Candidate(107, 0.9, false, 8));
    // Translates the shown rows back to PDF numbers through CandidateIndex, so the expectations
    // describe the order the user sees and do not depend on where a candidate is stored.
    const auto numbers = [this](const CandidateListFill& fill) {
        std::vector<std::int32_t> n;
        for (const std::int32_t i : fill.CandidateIndex) n.push_back(D().Candidates.Items(i).PDFNumber);
        return n;
    };
    // The sort direction is remembered between calls: the first sort by a column is ascending, and
    // repeating the same column reverses it. The two sorts in this test must therefore stay in
    // this order.
    SortCandidatesByColumn(D().Candidates, ceScore);  // a new column: ascending
    CandidateListFill up = FillCandidateList(D(), *layout, true, 101);
    EXPECT_EQ(numbers(up), (std::vector<std::int32_t>{105, 101, 107}));
    EXPECT_EQ(up.Cells[1][0], "1");
    // The shown scores are 0.3, 0.5 and 0.9, so candidate 101 is in the middle both ways and its
    // row stays 2. The later check with 107, which moves from the last row to the first, is what
    // shows the selection following the candidate.
    EXPECT_EQ(up.SelectedRow, 2);
    SortCandidatesByColumn(D().Candidates, ceScore);  // the same column again: descending
    CandidateListFill down = FillCandidateList(D(), *layout, true, 101);
    EXPECT_EQ(numbers(down), (std::vector<std::int32_t>{107, 101, 105}));
    EXPECT_EQ(down.SelectedRow, 2);
    EXPECT_EQ(FillCandidateList(D(), *layout, true, 107).SelectedRow, 1);
}

// Room is the width less 11, at one unit per character. "Score" needs 5, so width 16 leaves it
// whole; width 15 leaves 4, giving two letters and two dots. Below a room of 3 the result stays at
// "S..", even for width 0. "ab" is too short to keep a letter beside the dots and becomes the dots
// alone.
TEST(ListPaneHeaders, SortHeaderTextEndsInTwoDotsAndKeepsThreeCharacters) {
    // Stands in for a font measurement, which keeps the test free of any window: each character is
    // one unit wide.
    const auto chars = [](const std::string& t) { return static_cast<int>(t.size()); };
    struct Case {
        const char* text;
        int width;
        const char* expected;
    };
    // Glyph width 10: the text has width - 11 characters of room.
    for (const Case& c : {Case{"Score", 16, "Score"}, Case{"Score", 15, "Sc.."}, Case{"Score", 14, "S.."},
                          Case{"Score", 12, "S.."}, Case{"Score", 0, "S.."}, Case{"ab", 5, ".."}}) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        EXPECT_EQ(SortHeaderText(c.text, c.width, 10, chars), c.expected);
    }
}

TEST_F(ListPanes, AnchorListHasOneRowPerPointAndEmptyColumnsForMissingData) {
    auto layout = TColPSAnchorScanList::Create(UserRegistry());
    D().Scans[0] = MakeScan("a.xy", 10, 0.5f, 4);
    // Unlike the other lists, this fill holds only the header in Cells. Data rows come from
    // RowCells(row), which reads the scan at the moment of the call, so an edit to the scan shows
    // without a new fill.
    const AnchorListFill fill = FillAnchorScanList(D(), *layout);
    ASSERT_EQ(fill.RowCount(), 5);
    EXPECT_EQ(fill.RowCells(4)[0], "4");
    EXPECT_EQ(fill.RowCells(4)[2], "103");  // Iobs
    EXPECT_EQ(fill.RowCells(4)[3], "");     // no calculated profile
    // The rows are made when asked for, from the scan as it is then.
    EXPECT_EQ(fill.Cells.size(), 1u);
    D().Scans[0].IOBS[3] = 7;
    EXPECT_EQ(fill.RowCells(4)[2], "7");
    D().Scans[0].IOBS.resize(2);
    // The scan now has two points while the fill still counts four. Row 4 must come back as blank
    // cells, one per column plus the row number, and must not read past the end of the shortened
    // data.
    EXPECT_EQ(fill.RowCells(4), std::vector<std::string>(fill.Columns.size() + 1));
    D().Scans[0].NOOFDATAPOINTS = 0;     // nothing in the displayed window
    EXPECT_TRUE(FillAnchorScanList(D(), *layout).Empty);
}

TEST_F(ListPanes, PatternListFillsRowsAndShowsVisibleFlag) {
    auto layout = TColPSPatternList::Create(UserRegistry());
    EXPECT_TRUE(FillPatternList(D(), *layout).Empty);
    TAcceptedPattern p;
    p.VISIBLE = true;
    p.LINECOLOR = 0x123456;
    D().SearchParameter.Patterns.push_back(std::move(p));
    const PatternListFill fill = FillPatternList(D(), *layout);
    ASSERT_EQ(fill.RowCount(), 2);
    EXPECT_EQ(fill.Cells[0][1], "Visible");
    // The arguments are column first, then row. The format is worked out from the document and the
    // column list, not from the cell texts, so the flag and line colour come straight from the
    // accepted pattern.
    const CellFormat check = PatternCellFormat(D(), fill.Columns, 1, 1);
    EXPECT_EQ(check.Check, CellCheck::Checked);
    // Column 0, the row number, serves as the colour key: its background is the pattern's own
    // LINECOLOR.
    const CellFormat number = PatternCellFormat(D(), fill.Columns, 0, 1);
    EXPECT_EQ(number.Background, CellBackground::Color);
    EXPECT_EQ(number.Color, 0x123456);
    EXPECT_EQ(PatternCellFormat(D(), fill.Columns, 3, 1).Align, CellAlign::Right);  // score
    EXPECT_EQ(PatternCellFormat(D(), fill.Columns, 4, 1).Align, CellAlign::Left);   // compound name
}

TEST_F(ListPanes, PeakCellFormatMarksKa2RowsAndColoursTheRowNumberByStatus) {
    AddPeak(20.0f, 50, 1, true);
    AddPeak(20.1f, 25, 2, false);
    D().Options.INPEAKSCOLOR = 0x00FF00;
    D().Options.EXPEAKSCOLOR = 0x0000FF;
    const std::vector<EnmPeakListEntry> cols{peAngle, peKAlphaStatus};
    // Row 0 is the header and is centred; below it, the position is aligned right and the K-alpha
    // status left.
    EXPECT_EQ(PeakCellFormat(D(), cols, 1, 0, 1).Align, CellAlign::Center);
    EXPECT_EQ(PeakCellFormat(D(), cols, 1, 1, 1).Align, CellAlign::Right);
    EXPECT_EQ(PeakCellFormat(D(), cols, 2, 1, 1).Align, CellAlign::Left);
    EXPECT_EQ(PeakCellFormat(D(), cols, 1, 1, 1).Background, CellBackground::Default);
    // Peak 2 is the K-alpha2 peak, so its row is marked: Green when the last argument names that
    // row, Light3D when it names another. Peak 1 stays Default even when the last argument points
    // at it.
    EXPECT_EQ(PeakCellFormat(D(), cols, 1, 2, 2).Background, CellBackground::Green);
    EXPECT_EQ(PeakCellFormat(D(), cols, 1, 2, 1).Background, CellBackground::Light3D);
    // The row number column shows whether a peak is used: peak 1 is included and takes
    // INPEAKSCOLOR, peak 2 is excluded and takes EXPEAKSCOLOR.
    EXPECT_EQ(PeakCellFormat(D(), cols, 0, 1, 1).Color, 0x00FF00);
    EXPECT_EQ(PeakCellFormat(D(), cols, 0, 2, 1).Color, 0x0000FF);
    // The empty row of an empty table has no colour.
    D().PeakTable->NOOFPEAKS = 0;
    // Only the count was reset; the arrays still hold peak 1 as included. The row has to be
    // checked against NOOFPEAKS, or the blank row would show the colour of a peak that is gone.
    EXPECT_EQ(PeakCellFormat(D(), cols, 0, 1, 1).Background, CellBackground::Default);
}

// Row 1 is the working scan, Scans[0]. In the Analyze view its box is ticked and inactive whatever
// SCANVISIBLE says, while row 2 follows its own flag. In the 2D view row 1 follows its flag as
// well.
TEST_F(ListPanes, WorkingScanCheckBoxIsInactiveInTheAnalyzeView) {
    D().Scans[0] = MakeScan("a.xy", 10, 0.5f, 4);
    D().Scans.push_back(MakeScan("b.xy", 10, 0.5f, 4));
    D().Scans[0].SCANVISIBLE = false;
    D().Scans[1].SCANVISIBLE = false;
    const std::vector<EnmScanListEntry> cols{seVisible};
    D().Views.MainView = kViewAnalyze;
    EXPECT_EQ(ScanCellFormat(D(), cols, 1, 1).Check, CellCheck::CheckedInactive);
    EXPECT_EQ(ScanCellFormat(D(), cols, 1, 2).Check, CellCheck::Unchecked);
    D().Views.MainView = kView2D;
    EXPECT_EQ(ScanCellFormat(D(), cols, 1, 1).Check, CellCheck::Unchecked);
}

TEST_F(ListPanes, PopupItemsEnableByTheirRules) {
    D().Scans[0] = MakeScan("a.xy", 10, 0.5f, 4);
    D().Scans.push_back(MakeScan("b.xy", 10, 0.5f, 4));
    struct Case {
        ListKind kind;
        std::string item;
        int current, top, bottom;
        bool busy, want;
    };
    // The three numbers are grid rows: the current one and the top and bottom of the selection,
    // equal when one row is selected. Row 1 is the working scan, which is why Remove Scan and Take
    // as Background are refused there and allowed for row 2.
    const Case cases[] = {
        {ListKind::Scan, "&Remove Scan", 2, 2, 2, false, true},
        {ListKind::Scan, "&Remove Scan", 2, 2, 2, true, false},
        {ListKind::Scan, "&Remove Scan", 1, 1, 2, false, false},
        {ListKind::Scan, "&Remove Scan", 2, 2, 3, false, true},  // a range may be removed
        {ListKind::Scan, "&Take as Anchor Scan", 2, 2, 3, false, false},  // not single
        {ListKind::Scan, "Take as &Background", 2, 2, 2, false, true},
        {ListKind::Scan, "Take as &Background", 1, 1, 1, false, false},
        {ListKind::Scan, "Convert calc. &Profile to Scan", 1, 1, 1, false, false},  // no profile
        {ListKind::Scan, "Reverse &Order", 1, 1, 1, false, true},
        {ListKind::Peak, "Add Peak...", 1, 1, 1, false, true},
        {ListKind::Peak, "Delete Peak", 1, 1, 1, false, false},  // no peaks
        {ListKind::Pattern, "Show Pattern...", 1, 1, 1, false, false},
        {ListKind::Candidate, "Unhide All Candidates", 1, 1, 1, false, false},
        {ListKind::Anchor, "Edit Anchor Scan Data...", 1, 1, 1, false, true},
        {ListKind::Anchor, "Edit Anchor Scan Data...", 1, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        // The activity is set or ended anew for each case, so a busy case does not affect the one
        // after it. End is also called when nothing was begun, as in the first case.
        if (c.busy) D().Begin(DocumentActivity::Treatment);
        else D().End(DocumentActivity::Treatment);
        ListPopupState s{c.current, c.top, c.bottom};
        EXPECT_EQ(PopupItemEnabled(c.kind, c.item, D(), s), c.want) << c.item << " row " << c.current;
    }
    // The last case leaves the document busy. Without this call the checks below would run during
    // a treatment, which disables items on its own account.
    D().End(DocumentActivity::Treatment);
    // A caption that is not in the menu throws instead of counting as disabled, so a mistyped or
    // renamed item shows up at once. The captions must match exactly, including the ampersands.
    EXPECT_THROW(PopupItemEnabled(ListKind::Peak, "No such item", D(), {}), Exception);

    // Peak rules that look at the statuses, and the printer.
    AddPeak(20, 10, 1, true);
    // The table holds one included K-alpha1 peak, so neither command has anything to delete. The
    // next peak is both K-alpha2 and excluded, and that one addition enables both.
    EXPECT_FALSE(PopupItemEnabled(ListKind::Peak, "Delete all K-Alpha2 Peaks", D(), {}));
    EXPECT_FALSE(PopupItemEnabled(ListKind::Peak, "Delete > Excluded Peaks", D(), {}));
    AddPeak(20.1f, 5, 2, false);
    EXPECT_TRUE(PopupItemEnabled(ListKind::Peak, "Delete all K-Alpha2 Peaks", D(), {}));
    EXPECT_TRUE(PopupItemEnabled(ListKind::Peak, "Delete > Excluded Peaks", D(), {}));
    ListPopupState noPrinter;
    noPrinter.PrinterInstalled = false;
    EXPECT_FALSE(PopupItemEnabled(ListKind::Peak, "Print &List", D(), noPrinter));
    // Candidates: visible and hidden ones.
    D().Candidates.Add(Candidate(1, 0.5, true, 0));
    // The only candidate is hidden: there is none to accept, but there is one to bring back.
    EXPECT_FALSE(PopupItemEnabled(ListKind::Candidate, "Accept Candidate", D(), {}));
    EXPECT_TRUE(PopupItemEnabled(ListKind::Candidate, "Unhide All Candidates", D(), {}));
}

TEST_F(ListPanes, CopyToItemsStartWithNewDocument) {
    const auto items = CopyToItems({"B.CAF"});
    // The entry for a new document is put in front of the names passed in, so one name gives two
    // items and "B.CAF" is at index 1, not 0.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Caption, "New Document");
    EXPECT_EQ(items[0].Hint, "Insert scan into a new document");
    EXPECT_EQ(items[1].Hint, "Insert scan into a new document: B.CAF");
}

TEST_F(ListPanes, MovingAPeakColumnStoresAnUntitledLayoutThatIsCurrent) {
    auto layout = TColPSPeakList::Create(UserRegistry());
    PeakListFill fill = FillPeakList(D(), *layout, nullptr);
    std::vector<EnmPeakListEntry> cols = fill.Columns;
    // Both positions are grid columns, counted from 1. Moving a column onto itself changes nothing
    // and returns false, and column 0, the row number, cannot be moved.
    EXPECT_FALSE(MoveColumnEntry(cols, 2, 2));
    EXPECT_FALSE(MoveColumnEntry(cols, 0, 2));
    // Column 3 is peFwhm; it goes to column 1 and the two before it shift right by one.
    ASSERT_TRUE(MoveColumnEntry(cols, 3, 1));
    EXPECT_EQ(cols, (std::vector<EnmPeakListEntry>{peFwhm, peAngle, peHeightCTS, peDSpacing, peRelIntensity}));
    // Widths pair with the columns by position and have no entry for the row number, unlike the
    // Widths of a fill: peFwhm gets 40 and peRelIntensity gets 80.
    StoreListLayout(*layout, cols, {40, 50, 60, 70, 80}, TUserSettings());
    EXPECT_EQ(layout->GetCurrentName(), "Untitled");
    ASSERT_EQ(layout->GetItemCount(), 5);
    EXPECT_EQ(layout->GetItem(0).Entry, peFwhm);
    EXPECT_EQ(layout->GetItem(0).Width, 40);
    EXPECT_EQ(layout->GetItem(4).Width, 80);
    // Another window fills the list in the new order.
    EXPECT_EQ(FillPeakList(D(), *layout, nullptr).Cells[0][1], "FWHM [\xB0" "2Th.]");
    // A second store replaces the first "Untitled".
    const int sets = layout->Count();
    StoreListLayout(*layout, cols, {1, 2, 3, 4, 5}, TUserSettings());
    EXPECT_EQ(layout->Count(), sets);
}

// A list of many rows is written one row at a time (each row made once, never the whole list in
// memory) in pieces; stopped by the user it leaves no file, not even a part, and an older file
// of that name as it was.
TEST_F(ListPanes, ALongSaveStreamsItsRowsAndAStoppedOneLeavesNoFile) {
    // Counts the header too, so there are 60000 data rows. It has to be large enough for the
    // writer to look for a cancel request several times before it is done.
    constexpr std::size_t kRows = 60001;
    ListGrid grid{{"No.", "Pos.", "Counts"}};
    for (std::size_t r = 1; r < kRows; ++r) grid.push_back({std::to_string(r), std::to_string(5 + r), std::to_string(r % 97)});
    std::size_t made = 0;
    // Counts each request for a row, which lets the test see both that no row is made twice and
    // that a stopped save does not go on to the end.
    const ListRowSource rows = [&](std::size_t Row, std::vector<std::string>& Cells) {
        ++made;
        Cells = grid[Row];
    };
    for (const int filter : {1, 4}) {
        SCOPED_TRACE(filter);
        made = 0;
        ASSERT_TRUE(SaveListAs(rows, kRows, Out("long"), filter, "Anchor Scan Data"));
        EXPECT_EQ(made, kRows);
        const std::string name = SaveListFileName(Out("long"), filter);
        // The overload that takes the whole grid serves as the reference: the streamed file must
        // match it byte for byte, so the joins between pieces leave no trace.
        ASSERT_TRUE(SaveListAs(grid, Out("whole"), filter, "Anchor Scan Data"));
        EXPECT_EQ(ReadAll(name), ReadAll(SaveListFileName(Out("whole"), filter))) << "the same bytes as at once";
    }

    // Stopped at the third look: false, no file, no temporary file, the older file kept.
    const std::string older = SaveListFileName(Out("long"), 1);
    const std::string before = ReadAll(older);
    notifier_.SetCancelRequested(true, 2);
    made = 0;
    // This save goes to a name that already holds a complete file. The row count below the total
    // shows that it stopped midway, and the unchanged bytes show that the old file is not touched
    // before the new one is complete.
    EXPECT_FALSE(SaveListAs(rows, kRows, Out("long"), 1, "Anchor Scan Data"));
    notifier_.SetCancelRequested(false);
    EXPECT_LT(made, kRows);
    EXPECT_EQ(ReadAll(older), before);
    notifier_.SetCancelRequested(true);
    EXPECT_FALSE(SaveListAs(rows, kRows, Out("stopped"), 2, "Anchor Scan Data"));
    notifier_.SetCancelRequested(false);
    EXPECT_FALSE(Exists(SaveListFileName(Out("stopped"), 2)));
    std::vector<std::string> left;
    // Listing the whole folder also finds a leftover temporary file, whatever its name. The
    // entries are sorted because the order of a directory iterator is not defined.
    for (const auto& entry : std::filesystem::directory_iterator(Out("")))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"long.HTM", "long.TXT", "whole.HTM", "whole.TXT"}));
    std::vector<std::string> infos;
    for (const auto& e : notifier_.Events())
        if (e.kind == RecordingNotifier::Kind::Info) infos.push_back(e.text);
    // Exactly two notes, one for each stopped save; the four completed saves add none.
    EXPECT_EQ(infos, (std::vector<std::string>(2, "Cancelled; the list was not saved.")));
}

// Autosizing measures a sample of a long anchor list: the rows the list names as the widest of
// each column are those of its largest and smallest values (positions: the ends).
TEST_F(ListPanes, TheAnchorListNamesItsWidestRowsWithoutMakingThem) {
    TMeasurementParameter& scan = D().Scans[0];
    // Row 2 has the largest count, 70000, and row 4 the smallest, -12. The smallest matters
    // because a minus sign can make a text wider than its size suggests. In the background the
    // largest is in row 3, and of the equal ones the first, row 1, is named.
    scan.IOBS = {5, 70000, 3, -12, 8};
    scan.IBACKGR = {1, 1, 900, 1, 1};
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 5;
    scan.STARTPOSITION = scan.STARTPOSITIONORG = 5;
    scan.STEP = 1;
    auto layout = TColPSAnchorScanList::Create(UserRegistry());
    const AnchorListFill fill = FillAnchorScanList(D(), *layout);
    ASSERT_TRUE(fill.WidestRows);
    // The switch skips columns it does not know, so a layout without these columns would pass
    // unchecked. The flags make sure each kind was really met.
    bool counts = false, background = false, angle = false;
    for (std::size_t k = 0; k < fill.Columns.size(); ++k) {
        // WidestRows takes a grid column, hence k + 1, and the result is sorted because the order
        // of the rows it names does not matter.
        std::vector<int> rows = fill.WidestRows(static_cast<int>(k) + 1);
        std::sort(rows.begin(), rows.end());
        switch (fill.Columns[k]) {
            case aeIobsCTS:
            case aeIobsCPS:
                EXPECT_EQ(rows, (std::vector<int>{2, 4}));
                counts = true;
                break;
            case aeIbackCTS:
            case aeIbackCPS:
                EXPECT_EQ(rows, (std::vector<int>{1, 3}));
                background = true;
                break;
            case aeAngle:
                EXPECT_EQ(rows, (std::vector<int>{1, 5}));
                angle = true;
                break;
            default: break;
        }
    }
    EXPECT_TRUE(counts && background && angle) << "the default layout shows positions, counts and background";
    EXPECT_EQ(fill.WidestRows(0), std::vector<int>{5}) << "the row numbers: the last";
}

TEST_F(ListPanes, SaveListWritesEachFormatWithItsExtension) {
    const ListGrid grid{{"No.", "A", "B"}, {"1", "x,y", "2"}, {"2", "", "<3>"}};
    EXPECT_EQ(SaveListFileName("/tmp/list.txt", 2), "/tmp/list.CSV");
    // Only a dot in the file name counts as the start of an extension. The one in the folder
    // "v1.0" must not, or the path would be cut there.
    EXPECT_EQ(SaveListFileName("/tmp/v1.0/list", 1), "/tmp/v1.0/list.TXT");
    EXPECT_EQ(SaveListTypeOf(2).Filter, "Text with separators (*.CSV)");

    // A name with the extension of a listed type keeps it and its type; another gets the chosen one.
    EXPECT_EQ(SaveListTargetOf("/tmp/list.txt", 2).FileName, "/tmp/list.txt");
    // Type 2 was chosen, but the name ends in .txt, so the index returned is 1: the extension
    // decides the format that is written.
    EXPECT_EQ(SaveListTargetOf("/tmp/list.txt", 2).FilterIndex, 1);
    EXPECT_EQ(SaveListTargetOf("/tmp/v1.0/list", 3).FileName, "/tmp/v1.0/list.PRN");
    ASSERT_TRUE(SaveListAs(grid, Out("peaks"), 2, "Peak List"));
    // A cell holding the separator or a quote is quoted: every row keeps its columns.
    EXPECT_EQ(ReadAll(Out("peaks.CSV")), "\xEF\xBB\xBFNo.,A,B\n1,\"x,y\",2\n2,,<3>\n");
    ASSERT_TRUE(SaveListAs(grid, Out("peaks"), 1, "Peak List"));
    EXPECT_EQ(ReadAll(Out("peaks.TXT")), "No.\tA\tB\n1\tx,y\t2\n2\t\t<3>\n");
    ASSERT_TRUE(SaveListAs(grid, Out("peaks"), 3, "Peak List"));
    // This format joins cells with one space and neither pads nor quotes them. The empty cell in
    // the last row therefore shows as two spaces in a row.
    EXPECT_EQ(ReadAll(Out("peaks.PRN")), "No. A B\n1 x,y 2\n2  <3>\n");
    ASSERT_TRUE(SaveListAs(grid, Out("peaks"), 4, "Peak List"));
    const std::string html = ReadAll(Out("peaks.HTM"));
    EXPECT_NE(html.find("<TITLE>Peak List</TITLE>"), std::string::npos);
    // Cell text is escaped for the page; "<3>" would otherwise be read as a tag and vanish from
    // the table.
    EXPECT_NE(html.find("&lt;3&gt;"), std::string::npos);

    // Editors, spreadsheets and browsers here read UTF-8: the record cells ("\xB0", "\xC5" in
    // Windows-1252) are converted, a scan name from a file name (UTF-8, even beyond the code
    // page) is kept; CSV starts with the byte-order mark, the page declares its charset.
    const ListGrid names{{"Pos. [\xB0" "2Th.]", "d-spacing [\xC5]", "Scan Name"},
                         {"1", "2", "Pr\xC3\xB8" "be \"A\" \xE8\xA9\xA6\xE6\x96\x99"}};
    // The expected UTF-8 forms: 0xB0 becomes C2 B0 and 0xC5 becomes C3 85, while the scan name
    // stays as it is. The two kinds can be told apart by their bytes, since a lone 0xB0, or 0xC5
    // before a bracket, is not valid UTF-8 and the name is.
    const std::string header = "Pos. [\xC2\xB0" "2Th.]", dSpacing = "d-spacing [\xC3\x85]",
                      name = "Pr\xC3\xB8" "be \"A\" \xE8\xA9\xA6\xE6\x96\x99";
    ASSERT_TRUE(SaveListAs(names, Out("names"), 1, "Scan List"));
    EXPECT_EQ(ReadAll(Out("names.TXT")), header + "\t" + dSpacing + "\tScan Name\n1\t2\t" + name + "\n");
    ASSERT_TRUE(SaveListAs(names, Out("names"), 3, "Scan List"));
    EXPECT_EQ(ReadAll(Out("names.PRN")), header + " " + dSpacing + " Scan Name\n1 2 " + name + "\n");
    ASSERT_TRUE(SaveListAs(names, Out("names"), 2, "Scan List"));
    // The name contains quotes, so in CSV the cell is enclosed in quotes and each inner one is
    // doubled. The text and PRN files above write the same quotes unchanged.
    EXPECT_EQ(ReadAll(Out("names.CSV")), "\xEF\xBB\xBF" + header + "," + dSpacing +
                                             ",Scan Name\n1,2,\"Pr\xC3\xB8" "be \"\"A\"\" \xE8\xA9\xA6\xE6\x96\x99\"\n");
    ASSERT_TRUE(SaveListAs(names, Out("names"), 4, "Scan List \xC5"));
    const std::string page = ReadAll(Out("names.HTM"));
    EXPECT_NE(page.find("charset=utf-8"), std::string::npos);
    EXPECT_NE(page.find("<TITLE>Scan List \xC3\x85</TITLE>"), std::string::npos);
    // The quotes in the scan name are expected as plain characters in the page, not as entities.
    for (const std::string& cell : {header, dSpacing, std::string("Pr\xC3\xB8" "be \"A\" \xE8\xA9\xA6\xE6\x96\x99")})
        EXPECT_NE(page.find(cell), std::string::npos) << cell;
    // Read back as UTF-8 by a UTF-8 reader, every file shows the degree and Ångström signs.
    for (const char* file : {"names.TXT", "names.PRN", "names.CSV", "names.HTM"}) {
        const std::string bytes = ReadAll(Out(file));
        // A single byte left in Windows-1252 makes the whole file malformed, so this also catches
        // a cell that missed the conversion.
        EXPECT_TRUE(IsWellFormedUtf8(bytes)) << file;
        EXPECT_NE(bytes.find("\xC2\xB0"), std::string::npos) << file;
        EXPECT_NE(bytes.find("\xC3\x85"), std::string::npos) << file;
    }

    // The empty list: header and one line of empty cells.
    ASSERT_TRUE(SaveListAs({{"No.", "A"}, {"", ""}}, Out("empty"), 2, "Peak List"));
    // Two empty cells make a line with just the separator, so the blank row keeps the same number
    // of columns as the header.
    EXPECT_EQ(ReadAll(Out("empty.CSV")), "\xEF\xBB\xBFNo.,A\n,\n");

    // A blank name does nothing; an unwritable one shows the I/O error.
    EXPECT_FALSE(SaveListAs(grid, "  ", 2, "Peak List"));
    // The notifier has recorded since the start of the test, so this also shows that none of the
    // successful saves above raised a message.
    EXPECT_TRUE(notifier_.Empty());
    EXPECT_FALSE(SaveListAs(grid, Out("missing/dir/list"), 2, "Peak List"));
    ASSERT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
    // The message names the file that was to be written, with its extension, not the name passed
    // in.
    EXPECT_EQ(notifier_.Messages(MsgKind::Error)[0].text, FileErrorMessage(2, Out("missing/dir/list.CSV")));
}

TEST_F(ListPanes, AppendScanRefusesAnotherAxisAndLeavesTheDocument) {
    D().Scans[0] = MakeScan("/d/work.xy", 10, 0.02f, 50);
    TMeasurementParameter omega = MakeScan("/d/omega.xy", 10, 0.02f, 50);
    omega.SCANAXIS = 4;
    // The count is taken beforehand because the log may already have lines. Together with Modified
    // it shows that the axis is checked before anything in the document changes.
    const std::size_t logLines = D().FileInfo.PROCESSLOG.size();
    EXPECT_FALSE(AppendScan(*doc_, omega));
    EXPECT_EQ(notifier_.MessageTexts(), (std::vector<std::string>{"Scans have different scan axes, insertion impossible."}));
    EXPECT_EQ(D().Scans.size(), 1u);
    EXPECT_EQ(D().FileInfo.PROCESSLOG.size(), logLines);
    EXPECT_FALSE(D().Modified);
}

TEST_F(ListPanes, AppendScanToAnEmptyDocumentMakesTheWorkingScan) {
    // The empty document holds the radiation of its template: Cu with a Kα2 line.
    D().Options.RADIATIONTYPE = 1;
    GetAnodeWavelengths(1, TInstrumentDefaults{}, D().Options.RADIATION, D().Options.KALPHA2, D().Options.KBETA);
    D().Options.MONOCHROM = false;
    D().Options.KA2KA1RATIO = 0.5f;
    TMeasurementParameter scan = MakeScan("/d/first.xy", 10, 0.02f, 50);
    scan.ANODEMATERIAL = 2;  // no conversion into an empty document
    scan.PRIMMONOCHROM = true;
    ASSERT_TRUE(AppendScan(*doc_, scan));
    // The scan goes into the entry the new document already has, so the size stays 1 and the scan
    // becomes the working scan, with no additional scans counted.
    ASSERT_EQ(D().Scans.size(), 1u);
    EXPECT_EQ(D().Scans[0].IOBS.size(), 50u);
    EXPECT_EQ(D().Scans[0].ANODEMATERIAL, 2);
    // The document takes the scan's radiation: its angles are the scan's.
    float ka1 = 0, ka2 = 0, kb = 0;
    GetAnodeWavelengths(2, TInstrumentDefaults{}, ka1, ka2, kb);
    EXPECT_EQ(D().Options.RADIATIONTYPE, 2);
    EXPECT_FLOAT_EQ(D().Options.RADIATION, ka1);
    EXPECT_FLOAT_EQ(D().Options.KBETA, kb);
    EXPECT_TRUE(D().Options.MONOCHROM);
    // The ratio was set to 0.5 above so that a change would show. A scan measured with a primary
    // monochromator has no K-alpha2 part, so it must drop to 0.
    EXPECT_FLOAT_EQ(D().Options.KA2KA1RATIO, 0);
    EXPECT_EQ(D().Scans[0].NOOFADDITIONALSCANS, 0);
    ASSERT_FALSE(D().FileInfo.PROCESSHISTORY.empty());
    // rfind with position 0 can match only at the start, so a result of 0 means the entry begins
    // with this text. The history puts the scan name in quotes; the process log does not.
    EXPECT_EQ(D().FileInfo.PROCESSHISTORY.back().rfind("Insert Measurement;Scan name = \"first.xy\";", 0), 0u);
    EXPECT_TRUE(D().Modified);
}

// A sent scan carries its own document's colours; here it takes this document's wheel colours,
// as an inserted file does, and the peaks' new document shows its scan in the first colour.
TEST_F(ListPanes, AppendedScansTakeTheDocumentsWheelColours) {
    const TUserSettings& settings = doc_->Settings();
    TMeasurementParameter sent = MakeScan("/d/sent.xy", 10, 0.02f, 50);
    sent.MPLINECOLOR = 0x123456;
    sent.FILLCOLOR = 0x654321;
    D().Options.D3FILLCOLOR = 0x00ABCD;
    // The peaks passed in are the document's own, so the colours of the adopted scan are what this
    // call tests.
    ASSERT_TRUE(AdoptPeaksAndScan(*doc_, *D().PeakTable, sent));
    EXPECT_EQ(D().Scans[0].MPLINECOLOR, settings.GetWheelColor(0));
    EXPECT_EQ(D().Scans[0].FILLCOLOR, 0x00ABCD);
    // The same object is appended twice, and n is the index the new scan gets. Each colour follows
    // from the scan before it, not from the number of scans.
    for (std::size_t n = 1; n <= 2; ++n) {
        ASSERT_TRUE(AppendScan(*doc_, sent));
        ASSERT_EQ(D().Scans.size(), n + 1);
        EXPECT_EQ(D().Scans[n].MPLINECOLOR, NextWheelColor(D().Scans[n - 1].MPLINECOLOR, settings));
        // Without this, the check above would also pass if the wheel kept returning the same
        // colour.
        EXPECT_NE(D().Scans[n].MPLINECOLOR, D().Scans[n - 1].MPLINECOLOR);
        EXPECT_EQ(D().Scans[n].FILLCOLOR, 0x00ABCD);
    }
}

TEST_F(ListPanes, AppendingAMoScanToACuDocumentConvertsAndLogsIt) {
    D().Scans[0] = MakeScan("/d/work.xy", 10, 0.02f, 500);
    D().Scans[0].ANODEMATERIAL = 1;
    float a1 = 0, a2 = 0, b = 0;
    GetAnodeWavelengths(1, TInstrumentDefaults{}, a1, a2, b);
    D().Options.RADIATION = a1;
    TMeasurementParameter mo = MakeScan("/d/mo.xy", 5, 0.01f, 1000);
    mo.ANODEMATERIAL = 2;
    ASSERT_TRUE(AppendScan(*doc_, mo));
    ASSERT_EQ(D().Scans.size(), 2u);
    // The count of additional scans is kept on the working scan and must grow with each append;
    // here it goes from 0 to 1.
    EXPECT_EQ(D().Scans[0].NOOFADDITIONALSCANS, 1);
    const TMeasurementParameter& added = D().Scans[1];
    EXPECT_EQ(added.ANODEMATERIAL, 1);
    // By Bragg's law the sine of half the angle grows with the wavelength: sin 2.5° = 0.0436,
    // times 1.5406 / 0.7093, is 0.0947, which is the sine of 5.44°, so the scan starts near 10.9°.
    EXPECT_GT(added.STARTPOSITIONORG, 10.0f);  // Mo 5 degrees lies near 11 degrees with Cu
    EXPECT_EQ(added.CREATEPARAMS.rfind("Wavelength conversion;Mo to Cu;", 0), 0u);
    const auto& log = D().FileInfo.PROCESSLOG;
    // Appending writes two entries in a fixed order, the conversion and then the insertion, so the
    // conversion is the last but one.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].rfind("Wavelength conversion;", 0), 0u);
    EXPECT_EQ(log.back().rfind("Insert Measurement;Scan name = mo.xy;", 0), 0u);
}

TEST_F(ListPanes, AScanThatCannotBeConvertedOntoTheWorkingScansStepIsRefusedInPlainWords) {
    // The working scan's step is 0.0005 and the scan to add has 0.02, forty times coarser. The
    // different anodes force a conversion, and that is where the append fails.
    D().Scans[0] = MakeScan("/d/fine.xy", 20, 0.0005f, 2000);
    D().Scans[0].ANODEMATERIAL = 3;  // Co
    float a2 = 0, b = 0;
    GetAnodeWavelengths(3, TInstrumentDefaults{}, D().Options.RADIATION, a2, b);
    TMeasurementParameter cu = MakeScan("/d/cu.xy", 10, 0.02f, 500);
    cu.ANODEMATERIAL = 1;
    const std::size_t logLines = D().FileInfo.PROCESSLOG.size();
    EXPECT_FALSE(AppendScan(*doc_, cu));
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Stepsize to small to interpolate."});
    EXPECT_EQ(D().Scans.size(), 1u);
    // Not even the conversion is logged: a refused scan leaves no entry, while an accepted one
    // leaves two.
    EXPECT_EQ(D().FileInfo.PROCESSLOG.size(), logLines);
}

TEST_F(ListPanes, AdoptPeaksAndScanCopiesThePeakTable) {
    // A copy, so the changes below do not reach the document until the table is adopted. Slot 1 is
    // the first peak.
    TPeakTable peaks = *D().PeakTable;
    peaks.NOOFPEAKS = 1;
    peaks.TWOTHETA[1] = 33;
    ASSERT_TRUE(AdoptPeaksAndScan(*doc_, peaks, MakeScan("/d/s.xy", 10, 0.02f, 50)));
    EXPECT_EQ(D().PeakTable->NOOFPEAKS, 1);
    EXPECT_EQ(D().PeakTable->TWOTHETA[1], 33);
}

// The first argument is the scan axis, the others the display settings for the two captions. The
// settings apply to axis 0; axis 4 shows Omega although 5 selects d-spacing for axis 0, and axis
// 12 gives an empty second caption.
TEST_F(ListPanes, PositionCaptionsFollowTheAngleDisplaySettings) {
    // The theta captions use byte 0xBA, not the degree sign 0xB0 of the 2Th captions. They look
    // alike on screen, but a comparison tells them apart.
    EXPECT_EQ(PositionCaptions(0, 2, 4), std::make_pair(std::string("Pos. [\xB0" "2Th.]"), std::string("Pos. [Sin2(\xBATh.)]")));
    EXPECT_EQ(PositionCaptions(0, 5, 1).first, "d-spacing [\xC5]");
    EXPECT_EQ(PositionCaptions(0, 5, 1).second, "Pos. [\xBATh.]");
    EXPECT_EQ(PositionCaptions(4, 5, 3).first, "Pos. [\xB0Omega]");
    EXPECT_EQ(PositionCaptions(12, 5, 3).second, "");
}

}  // namespace
}  // namespace qv::test

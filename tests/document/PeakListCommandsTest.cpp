// The hand edits of the peak list: deleting, adding, status and Ka2 ranges, and taking the
// results of the peak-status, peak-parameter and anchor-scan dialogs.
#include <algorithm>
#include <cmath>

#include "DocumentFixture.h"
#include "core/UserSettings.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "document/AnchorScanEdit.h"
#include "document/PeakListCommands.h"

namespace qv::test {
namespace {

// One row of a test peak list. The defaults give an included peak with assignment code 1, so a
// test names only what it depends on.
struct PeakInput {
    float position;
    float height;
    bool included = true;
    // Goes to ALPHA2. Code 2 marks a Ka2 peak and 3 a mixed one; the Ka2 commands treat them
    // differently.
    std::int32_t ka = 1;
};

// Adds prepared peak lists and readers for positions and history to DocumentTest, which supplies
// the document and the notifier.
class PeakListCommandsTest : public DocumentTest {
protected:
    // A scan 10..50 in steps of 0.02 and the given peaks (FWHM 0.1, area = height / 10).
    std::unique_ptr<DocumentController> WithPeaks(const std::vector<PeakInput>& inputs) {
        auto c = NewDocument();
        Document& d = c->Doc();
        // 2001 points in steps of 0.02 from 10 end at 10 + 2000 x 0.02 = 50.
        d.Scans[0] = MakeScan("sample.rd", 10, 0.02f, 2001);
        TPeakTable& t = *d.PeakTable;
        // Clears the table first, so the count starts at 0 and the loop fills it from slot 1.
        InitPeakTable(t, GetUserSettings());
        for (const PeakInput& s : inputs) {
            const std::int32_t i = ++t.NOOFPEAKS;
            t.TWOTHETA[i] = s.position;
            t.PEAKHEIGHT[i] = s.height;
            t.FWHM[i] = 0.1f;
            t.TIPWIDTH[i] = 0.1f;
            t.AREA[i] = s.height / 10;
            t.INCLUDED[i] = s.included;
            t.ALPHA2[i] = s.ka;
            // The stored maximum has to match the strongest peak, since relative intensities refer
            // to it and several tests check how the commands update it.
            t.PEAKHEIGHTMAX = std::max(t.PEAKHEIGHTMAX, s.height);
        }
        return c;
    }
    // Lists the positions in table order, so one comparison covers count, order and survivors.
    static std::vector<float> Positions(const Document& d) {
        std::vector<float> p;
        for (std::int32_t i = 1; i <= d.PeakTable->NOOFPEAKS; ++i) p.push_back(d.PeakTable->TWOTHETA[i]);
        return p;
    }
    static bool HistoryStartsWith(const Document& d, const std::string& text) {
        // rfind with start 0 can only match at the very beginning, which makes it a prefix test.
        // Only the newest entry is looked at.
        return !d.FileInfo.PROCESSHISTORY.empty() && d.FileInfo.PROCESSHISTORY.back().rfind(text, 0) == 0;
    }
    static std::string LastHistory(const Document& d) {
        // Guards back(), which is undefined on an empty vector, because this runs while a failure
        // message is being built.
        return d.FileInfo.PROCESSHISTORY.empty() ? std::string() : d.FileInfo.PROCESSHISTORY.back();
    }
};

// Peak 2 is the strongest and peak 5 the next, so deleting peak 2 must lower the stored maximum
// from 1000 to 400.
const std::vector<PeakInput> kFive = {{12, 100}, {20, 1000}, {25.5f, 300}, {30, 50}, {40, 400}};

TEST_F(PeakListCommandsTest, DeletingRowsRenumbersTheRestAndLowersTheStoredMaximum) {
    auto c = WithPeaks(kFive);
    Document& d = c->Doc();
    // The rows are given in descending order; the history must still name the lower position as
    // the start and the higher one as the end.
    PeakListCommands(*c).DeletePeakRows({3, 2});
    EXPECT_EQ(Positions(d), (std::vector<float>{12, 30, 40}));
    EXPECT_EQ(d.UndoStack[0].Caption, "Delete Peak(s)");
    EXPECT_TRUE(HistoryStartsWith(d, "Delete Peak(s);Start position = \"20.0000\";End position = \"25.5000\";"))
        << LastHistory(d);
    EXPECT_EQ(d.FileInfo.PROCESSLOG.back().rfind("Delete Peak(s);", 0), 0u);
    // The strongest peak is gone: relative intensities refer to the strongest one left.
    EXPECT_FLOAT_EQ(d.PeakTable->PEAKHEIGHTMAX, 400);
    // The calculated curve is present with one value per observed point as long as peaks remain,
    // and is emptied below once the last one goes.
    EXPECT_EQ(d.Scans[0].ICALC.size(), d.Scans[0].IOBS.size());
    EXPECT_TRUE(d.Modified);

    // Row numbers refer to the renumbered table: 1, 2, 3 are now the peaks at 12, 30 and 40.
    PeakListCommands(*c).DeletePeakRows({1, 2, 3});
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 0);
    EXPECT_TRUE(d.Scans[0].ICALC.empty());
    EXPECT_FLOAT_EQ(d.PeakTable->PEAKHEIGHTMAX, 0);
}

TEST_F(PeakListCommandsTest, CompactingKeepsEveryFieldOfTheRemainingPeaksInOrder) {
    TPeakTable t;
    InitPeakTable(t, GetUserSettings());
    t.NOOFPEAKS = 6;
    // H and MATCHED are derived from the peak number, so a field that failed to move along with
    // its position would show.
    for (std::int32_t i = 1; i <= 6; ++i) t.TWOTHETA[i] = static_cast<float>(i), t.H[i] = i * 10, t.MATCHED[i] = i % 2 == 0;
    // The marks count from 0 and the peaks from 1, so marks 0, 2 and 3 remove peaks 1, 3 and 4.
    // Peaks 2, 5 and 6 close up, and the return value is the number removed.
    EXPECT_EQ(CompactPeakTable(t, {true, false, true, true, false}), 3);  // entry 6 lies beyond the marks: kept
    ASSERT_EQ(t.NOOFPEAKS, 3);
    EXPECT_EQ((std::vector<float>{t.TWOTHETA[1], t.TWOTHETA[2], t.TWOTHETA[3]}), (std::vector<float>{2, 5, 6}));
    EXPECT_EQ((std::vector<std::int32_t>{t.H[1], t.H[2], t.H[3]}), (std::vector<std::int32_t>{20, 50, 60}));
    EXPECT_TRUE(t.MATCHED[1] && !t.MATCHED[2] && t.MATCHED[3]);
    EXPECT_EQ(CompactPeakTable(t, {false, false, false}), 0);
    EXPECT_EQ(t.NOOFPEAKS, 3);
}

TEST_F(PeakListCommandsTest, DeletingByStatusRemovesNeighbouringMatchesAndKeepsMixedKa) {
    {
        // Peaks 1 and 2 are both excluded: a removal that stepped on after closing the gap would
        // skip the second.
        auto c = WithPeaks({{12, 100, false}, {20, 1000, false}, {25, 300}, {30, 50, false}});
        PeakListCommands(*c).DeleteSpecialPeaks(false);
        EXPECT_EQ(Positions(c->Doc()), (std::vector<float>{25}));
        EXPECT_TRUE(HistoryStartsWith(c->Doc(), "Delete Excluded Peaks;"));
    }
    {
        // The two peaks with code 2 go; the mixed one with code 3 and the one with code 1 stay.
        auto c = WithPeaks({{12, 100, true, 2}, {20, 1000, true, 3}, {25, 300, true, 2}, {30, 50, true, 1}});
        PeakListCommands(*c).DeleteAllKAlpha2Peaks();
        EXPECT_EQ(Positions(c->Doc()), (std::vector<float>{20, 30}));
        EXPECT_EQ(c->Doc().UndoStack[0].Caption, "Delete All K-Alpha2 Peaks");
        EXPECT_FLOAT_EQ(c->Doc().PeakTable->PEAKHEIGHTMAX, 1000);
    }
}

TEST_F(PeakListCommandsTest, RangesFromTheListIncludeTheSelectedPeaksExactly) {
    auto c = WithPeaks(kFive);
    Document& d = c->Doc();
    const auto range = RangeFromPeakRows(*d.PeakTable, 2, 3);
    ASSERT_TRUE(range);
    // The range reaches 0.001 beyond the first and last peak, so their own positions fall inside
    // whatever the float rounding.
    EXPECT_FLOAT_EQ(range->Start, 20 - 0.001f);
    EXPECT_FLOAT_EQ(range->End, 25.5f + 0.001f);
    PeakListCommands(*c).PhaseAssignement(PeakAction::Exclude, range);
    EXPECT_EQ((std::vector<bool>{d.PeakTable->INCLUDED[1], d.PeakTable->INCLUDED[2], d.PeakTable->INCLUDED[3],
                                 d.PeakTable->INCLUDED[4]}),
              (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(d.UndoStack[0].Caption, "Set Peaks Excluded");

    // The same range is still valid, because changing the status or the assignment moves no peak.
    PeakListCommands(*c).KAlpha2Peak(true, range);
    EXPECT_EQ(d.PeakTable->ALPHA2[2], 2);
    EXPECT_EQ(d.PeakTable->ALPHA2[3], 2);
    EXPECT_EQ(d.PeakTable->ALPHA2[4], 1);
    EXPECT_EQ(d.UndoStack[0].Caption, "Change K-Alpha2 Status");
    // Switching Ka2 off sets code 1; it does not bring back an earlier code.
    PeakListCommands(*c).KAlpha2Peak(false, range);
    EXPECT_EQ(d.PeakTable->ALPHA2[2], 1);

    PeakListCommands(*c).PhaseAssignement(PeakAction::Delete, range);
    EXPECT_EQ(Positions(d), (std::vector<float>{12, 30, 40}));
    // Rows that the table does not have give no range, and the commands take that as nothing
    // selected.
    EXPECT_FALSE(RangeFromPeakRows(TPeakTable{}, 1, 1));
}

TEST_F(PeakListCommandsTest, TheKAlpha2ItemFollowsTheMarkedPeaks) {
    auto c = WithPeaks({{12, 1, true, 1}, {20, 1, true, 3}, {25, 1, true, 2}, {30, 1, true, 2}, {40, 1, true, 0}});
    const TPeakTable& t = *c->Doc().PeakTable;
    struct Case {
        int first, last;
        bool enabled, checked;
    };
    // The peaks carry the codes 1, 3, 2, 2, 0. Rows 1 to 2 hold no Ka2 peak, so the item is
    // enabled and unticked; 3 to 4 are all Ka2 and tick it. Mixing 3 with 2, or a peak with code
    // 0, disables it. Rows 7 to 8 lie past the five peaks and leave it enabled and unticked.
    for (const Case& k : {Case{1, 2, true, false}, Case{3, 4, true, true}, Case{2, 3, false, false},
                          Case{5, 5, false, false}, Case{7, 8, true, false}}) {
        const KAlpha2ItemState s = KAlpha2PeakItemState(t, k.first, k.last);
        EXPECT_EQ(s.Enabled, k.enabled) << k.first << ".." << k.last;
        EXPECT_EQ(s.Checked, k.checked) << k.first << ".." << k.last;
    }
}

TEST_F(PeakListCommandsTest, NoRangeSelectedChangesNothingButRefreshes) {
    auto c = WithPeaks(kFive);
    // Taken before the commands, so the comparison below does not depend on what a new document
    // records.
    const std::size_t history = c->Doc().FileInfo.PROCESSHISTORY.size();
    PeakListCommands(*c).PhaseAssignement(PeakAction::Invert, std::nullopt);
    PeakListCommands(*c).KAlpha2Peak(true, std::nullopt);
    EXPECT_EQ(c->Doc().FileInfo.PROCESSHISTORY.size(), history);
    EXPECT_FALSE(c->Doc().CanUndo());
    EXPECT_TRUE(c->Doc().PeakTable->INCLUDED[1]);
}

TEST_F(PeakListCommandsTest, DragPixelsBecomePositionsInAscendingOrder) {
    // Width 910: offset 100, extent 910 / 1.185 = 767.93.
    const PeakRange r = RangeFromDragPixels(500, 100, 910, 10, 50);
    // The drag runs from pixel 500 back to 100, and the ends are swapped so that Start is the
    // lower one. Pixel 100 is the left edge of the plot and maps to the first position, 10.
    EXPECT_NEAR(r.Start, 10, 1e-4);
    EXPECT_NEAR(r.End, 10 + 400 * 40 / (910 / 1.185), 1e-4);
    // The Ka2 form goes through the point index: k = round(400 / 767.93 * 2001) = 1042.
    const PeakRange k = Ka2RangeFromDragPixels(500, 100, 910, 2001, 10, 0.02f);
    EXPECT_NEAR(k.Start, 10, 1e-4);
    // Rounding to a whole point makes this end 30.84, where the direct conversion above gives
    // about 30.835.
    EXPECT_NEAR(k.End, 10 + 1042 * 0.02, 1e-4);
}

TEST_F(PeakListCommandsTest, SetListPeaksActsOnTheRowsAndLogsTheirPositions) {
    auto c = WithPeaks(kFive);
    Document& d = c->Doc();
    // Rows 4 and 5 are both part of the range, and peak 3 next to it must keep its status.
    PeakListCommands(*c).SetListPeaks(4, 5, PeakAction::Invert);
    EXPECT_FALSE(d.PeakTable->INCLUDED[4]);
    EXPECT_FALSE(d.PeakTable->INCLUDED[5]);
    EXPECT_TRUE(d.PeakTable->INCLUDED[3]);
    EXPECT_TRUE(HistoryStartsWith(d, "Invert Peak Status;Start position = \"30.0000\";End position = \"40.0000\";"))
        << LastHistory(d);
}

TEST_F(PeakListCommandsTest, AddingAPeakToAnEmptyDocumentMakesAFlatScanFirst) {
    auto c = NewDocument();
    Document& d = c->Doc();
    PeakListCommands commands(*c);
    // Adding takes two steps: ProposeAddPeak offers a table with the new peak in place, the dialog
    // edits a copy, and AddPeak takes the proposal together with that copy.
    auto proposal = commands.ProposeAddPeak();
    ASSERT_TRUE(proposal);
    EXPECT_EQ(proposal->PeakNumber, 1);
    EXPECT_FLOAT_EQ(proposal->RangeStart, 5);
    // The offered position is one degree above the start of the range.
    EXPECT_FLOAT_EQ(proposal->Peaks.TWOTHETA[1], 6);
    EXPECT_FLOAT_EQ(proposal->Peaks.PEAKHEIGHT[1], 1000);  // area 100 / FWHM 0.1
    TPeakTable dialog = proposal->Peaks;
    dialog.TWOTHETA[1] = 33;
    ASSERT_TRUE(commands.AddPeak(*proposal, dialog));
    const TMeasurementParameter& scan = d.Scans[0];
    // The scan covers 5 to 70 in steps of 0.02, which is 65 / 0.02 + 1 = 3251 points.
    EXPECT_EQ(scan.IOBS.size(), 3251u);
    EXPECT_EQ(scan.RAWDATAORG, 32);
    EXPECT_FLOAT_EQ(scan.STARTPOSITIONORG, 5);
    EXPECT_NEAR(scan.ENDPOSITIONORG, 70, 1e-3);
    EXPECT_TRUE(std::all_of(scan.IOBS.begin(), scan.IOBS.end(), [](std::int32_t v) { return v == 600; }));
    EXPECT_FLOAT_EQ(scan.AVERAGE, 600);
    ASSERT_EQ(d.PeakTable->NOOFPEAKS, 1);
    EXPECT_FLOAT_EQ(d.PeakTable->TWOTHETA[1], 33);
    // The entry gets source code 5, the same as in the test of a reused slot further down.
    EXPECT_EQ(d.PeakTable->SOURCE[1], 5);
    EXPECT_EQ(scan.ICALC.size(), 3251u);
    EXPECT_EQ(d.UndoStack[0].Caption, "Add Peak");
    EXPECT_TRUE(HistoryStartsWith(d, "Add Peak;Peak position [\xB0" "2Th.] = \"33.0000\";")) << LastHistory(d);
}

TEST_F(PeakListCommandsTest, AnAddedPeakOutsideTheScanIsDropped) {
    auto c = WithPeaks(kFive);
    PeakListCommands commands(*c);
    // 50.01 lies just past the last point. 10.5 is refused although the scan begins at 10, so the
    // lower limit sits above the first point.
    for (float position : {10.5f, 50.01f}) {
        auto proposal = commands.ProposeAddPeak();
        ASSERT_TRUE(proposal);
        EXPECT_EQ(proposal->PeakNumber, 6);
        EXPECT_FLOAT_EQ(proposal->Peaks.PEAKHEIGHTMAX, 1000);
        TPeakTable dialog = proposal->Peaks;
        dialog.TWOTHETA[6] = position;
        EXPECT_FALSE(commands.AddPeak(*proposal, dialog)) << position;
    }
    EXPECT_EQ(c->Doc().PeakTable->NOOFPEAKS, 5);
    // A refused peak leaves no undo step, so the user has nothing to take back.
    EXPECT_FALSE(c->Doc().CanUndo());

    auto proposal = commands.ProposeAddPeak();
    TPeakTable dialog = proposal->Peaks;
    dialog.TWOTHETA[6] = 22;
    dialog.PEAKHEIGHT[6] = 5000;
    ASSERT_TRUE(commands.AddPeak(*proposal, dialog));
    // The peak was edited in slot 6 but is sorted in by position, so slot numbers from the
    // proposal are not valid after AddPeak.
    EXPECT_EQ(Positions(c->Doc()), (std::vector<float>{12, 20, 22, 25.5f, 30, 40}));
    EXPECT_FLOAT_EQ(c->Doc().PeakTable->PEAKHEIGHTMAX, 5000);
}

TEST_F(PeakListCommandsTest, ANewPeakTakesNothingFromTheDeletedPeakOfItsSlot) {
    auto c = WithPeaks(kFive);
    Document& d = c->Doc();
    d.Options.MONOCHROM = false;
    // A reference to the document's own table, read again after the commands have run to see what
    // the reused slot contains.
    TPeakTable& t = *d.PeakTable;
    // The last peak: a matched, indexed Kalpha2 line from a profile fit.
    t.ALPHA2[5] = 2, t.MATCHED[5] = true, t.H[5] = 1, t.K[5] = 0, t.L[5] = 4;
    t.SIGNIFICANCE[5] = 7, t.SHAPE[5] = 0.9f, t.ASYM[5] = 0.3f, t.PROFILEETA[5] = 0.2f, t.ESD[5] = 3;
    PeakListCommands commands(*c);
    // Removing the last peak only lowers the count; the next proposal uses slot 5 again, where the
    // old values could still stand.
    commands.DeletePeakRows({5});

    auto proposal = commands.ProposeAddPeak();
    ASSERT_TRUE(proposal);
    ASSERT_EQ(proposal->PeakNumber, 5);
    const TPeakTable& offered = proposal->Peaks;
    EXPECT_EQ(offered.ALPHA2[5], 3);  // the document's radiation is not monochromatic
    EXPECT_FLOAT_EQ(offered.SIGNIFICANCE[5], 0);
    // The shape comes from the user settings and not from the 0.9 of the deleted peak.
    EXPECT_FLOAT_EQ(offered.SHAPE[5], c->Settings().EtaParameter);
    EXPECT_FLOAT_EQ(offered.ASYM[5], 0);

    TPeakTable dialog = proposal->Peaks;
    dialog.TWOTHETA[5] = 45;
    ASSERT_TRUE(commands.AddPeak(*proposal, dialog));
    ASSERT_EQ(t.NOOFPEAKS, 5);
    ASSERT_FLOAT_EQ(t.TWOTHETA[5], 45);
    EXPECT_FALSE(t.MATCHED[5]);
    // A slot without an index reads 100, 100, 100 and not zeros.
    EXPECT_EQ((std::vector<std::int32_t>{t.H[5], t.K[5], t.L[5]}), (std::vector<std::int32_t>{100, 100, 100}));
    EXPECT_FLOAT_EQ(t.PROFILEETA[5], 0);
    EXPECT_FLOAT_EQ(t.ESD[5], 0);
    EXPECT_EQ(t.SOURCE[5], 5);

    d.Options.MONOCHROM = true;
    // Deleting row 5 again frees the same slot, so only the radiation differs from the first
    // proposal, and the code becomes 1.
    commands.DeletePeakRows({5});
    EXPECT_EQ(commands.ProposeAddPeak()->Peaks.ALPHA2[5], 1);
}

TEST_F(PeakListCommandsTest, SettingsThatMakeNoScanAreRefusedAndAZeroWidthIsNeverDividedBy) {
    struct Case {
        float start, step, end;
        bool refused;
    };
    // Refused are a step of zero, a negative step, an end below the start, and a step so small
    // that 65 / 1e-7 would need some 650 million points.
    for (const Case& k : {Case{5, 0, 70, true}, Case{5, -0.02f, 70, true}, Case{70, 0.02f, 5, true},
                          Case{5, 1e-7f, 70, true}, Case{5, 0.02f, 70, false}}) {
        TUserSettings& s = GetUserSettings();
        s.Start2Theta = k.start, s.Step2Theta = k.step, s.End2Theta = k.end;
        // The offered height is the area divided by the width, so a width setting of 0 has to be
        // replaced before the division.
        s.HwbParameter = 0;
        auto c = NewDocument();
        // Messages add up over the cases, so each case compares with the count it started from.
        const std::size_t messages = notifier_.MessageTexts().size();
        const auto proposal = PeakListCommands(*c).ProposeAddPeak();
        EXPECT_EQ(!proposal, k.refused) << k.start << " " << k.step << " " << k.end;
        if (k.refused) {
            ASSERT_EQ(notifier_.MessageTexts().size(), messages + 1);
            EXPECT_EQ(notifier_.MessageTexts().back(), ResText(Res::DsmSimulationRangeInvalid));
        } else {
            EXPECT_TRUE(std::isfinite(proposal->Peaks.PEAKHEIGHT[1]));
            EXPECT_GT(proposal->Peaks.FWHM[1], 0);
        }
    }
}

TEST_F(PeakListCommandsTest, SetPeakStatusTakesTheTableEvenWithoutPeaks) {
    auto c = NewDocument();
    // The table is taken over and an undo step recorded even with no peaks, unlike EditPeak, which
    // does nothing when its description is empty.
    PeakListCommands(*c).SetPeakStatus(*c->Doc().PeakTable, "Set Peak Status;Complete evaluation = \"Yes\";");
    EXPECT_EQ(c->Doc().UndoStack[0].Caption, "Set Peak Status");
    EXPECT_TRUE(HistoryStartsWith(c->Doc(), "Set Peak Status;Complete evaluation = \"Yes\";"));
}

TEST_F(PeakListCommandsTest, EditingAPeakSortsTheTableOnlyWhenSomethingChanged) {
    auto c = WithPeaks(kFive);
    Document& d = c->Doc();
    TPeakTable edited = *d.PeakTable;
    edited.TWOTHETA[1] = 35;
    // The description decides, not the table: the edited table differs, but with an empty text it
    // is not taken over.
    PeakListCommands(*c).EditPeak(edited, "");
    EXPECT_FALSE(d.CanUndo());
    PeakListCommands(*c).EditPeak(edited, "Peak number = 1;Position changed;");
    // The peak moved from 12 to 35 goes from first to fourth place.
    EXPECT_EQ(Positions(d), (std::vector<float>{20, 25.5f, 30, 35, 40}));
    EXPECT_TRUE(HistoryStartsWith(d, "Edit Peak Parameters;Peak number = \"1\";Position changed;")) << LastHistory(d);
}

// ---- Anchor-scan points ------------------------------------------------------------------------

TEST_F(PeakListCommandsTest, OnePointIsWrittenThoughItsBoxesAreDisabled) {
    auto c = WithPeaks({});
    TMeasurementParameter& scan = c->Doc().Scans[0];
    // The deviations need one entry per point, so that the edit has a value to update next to the
    // count.
    scan.IOBSESD.assign(scan.IOBS.size(), 1.0f);
    TAnchorScanEditRules rules;
    rules.Fill(scan, 118, 118, 118);  // 10 + 117 * 0.02 = 12.34
    EXPECT_EQ(rules.PositionText, "12.3400");
    // The test scan's counts rise by 1 per point from 100, so point 118 holds 100 + 117 = 217 and
    // the last one 2100.
    EXPECT_EQ(rules.EditText[aiObserved], "217");
    // For a single point the box is ticked and locked: there is nothing to choose, yet the value
    // must still be written.
    EXPECT_FALSE(rules.ApplyEnabled[aiObserved]);
    EXPECT_TRUE(rules.ApplyChecked[aiObserved]);
    EXPECT_FALSE(rules.EditEnabled[aiBackground]);  // no background counts
    EXPECT_EQ(rules.BackgroundCtsText, "");
    EXPECT_EQ(rules.NetCtsText, "");
    rules.Edited(aiObserved, "400");
    PeakListCommands(*c).EditAnchorScan(rules.Ok(), 118, 118);
    // Points count from 1 in the dialog and from 0 in the arrays, so point 118 is element 117.
    EXPECT_EQ(scan.IOBS[117], 400);
    // The deviation is recomputed as the square root of the new count: 20 for 400.
    EXPECT_FLOAT_EQ(scan.IOBSESD[117], 20);
    // 400 stays below the 2100 of the last point, so the recomputed maximum does not change.
    EXPECT_EQ(scan.IMAXORG, 2100);
    EXPECT_EQ(c->Doc().UndoStack[0].Caption, "Edit Anchor Scan");
    EXPECT_TRUE(HistoryStartsWith(c->Doc(), "Edit Anchor Scan;Position [\xB0" "2Theta] = \"12.3400\";Intensity observed changed;"))
        << LastHistory(c->Doc());

    // A negative count is written as typed; its deviation is 0.
    rules.Fill(scan, 5, 5, 5);
    rules.Edited(aiObserved, "-7");
    PeakListCommands(*c).EditAnchorScan(rules.Ok(), 5, 5);
    EXPECT_EQ(scan.IOBS[4], -7);
    EXPECT_EQ(scan.IOBSESD[4], 0);
    EXPECT_EQ(scan.IMINORG, -7);
}

TEST_F(PeakListCommandsTest, ARangeWritesOnlyTheValuesThatAreAppliedAndListsOnlyThose) {
    auto c = WithPeaks({});
    TMeasurementParameter& scan = c->Doc().Scans[0];
    scan.IBACKGR.assign(scan.IOBS.size(), 50);
    TAnchorScanEditRules rules;
    rules.Fill(scan, 3, 5, 3);
    EXPECT_EQ(rules.PositionText, "10.0400 - 10.0800");
    // A range has no single observed value to show, so its box starts empty.
    EXPECT_EQ(rules.EditText[aiObserved], "");
    EXPECT_TRUE(rules.ApplyEnabled[aiBackground]);
    EXPECT_FALSE(rules.EditEnabled[aiCalculated]);
    // The sum covers the whole scan and not the chosen points: 2001 x 50.
    EXPECT_EQ(rules.BackgroundCtsText, "100050.00");

    // Nothing typed: nothing written, nothing recorded.
    PeakListCommands(*c).EditAnchorScan(rules.Ok(), 3, 5);
    EXPECT_FALSE(c->Doc().CanUndo());

    rules.Edited(aiObserved, "900");
    rules.Edited(aiBackground, "7");
    // Unticking after typing leaves the text in the box but takes the value out of both the result
    // and its description.
    rules.ApplyClicked(aiObserved, false);
    const AnchorScanEditResult result = rules.Ok();
    EXPECT_EQ(result.Description, "Position [\xB0" "2Theta] = 10.0400 - 10.0800;Intensity background changed;");
    PeakListCommands(*c).EditAnchorScan(result, 3, 5);
    EXPECT_EQ(scan.IOBS[2], 102);
    // Points 3 to 5 are elements 2 to 4, so the elements 1 and 5 on either side must keep 50.
    EXPECT_EQ((std::vector<std::int32_t>{scan.IBACKGR[1], scan.IBACKGR[2], scan.IBACKGR[4], scan.IBACKGR[5]}),
              (std::vector<std::int32_t>{50, 7, 7, 50}));

    // Unticking the only typed value leaves nothing to write: no undo step.
    rules.Fill(scan, 3, 5, 3);
    rules.Edited(aiObserved, "900");
    rules.ApplyClicked(aiObserved, false);
    // Ok returns an empty description when no applied value is left, as it does when nothing was
    // typed.
    EXPECT_EQ(rules.Ok().Description, "");
}

}  // namespace
}  // namespace qv::test

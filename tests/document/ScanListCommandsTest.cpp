// The scan list's commands on a document: the one insert path, removing, reordering, taking a
// scan as anchor or background, new scans from the working scan, and the scan parameters and
// file properties commands with the rules of their dialogs.
#include <algorithm>
#include <cmath>
#include <functional>

#include "../common/WorkContexts.h"
#include "DocumentFixture.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/Anodes.h"
#include "core/GraphicsCoordinates.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "document/FileOpener.h"
#include "document/FileProperties.h"
#include "document/ScanListCommands.h"
#include "document/ScanParameters.h"
#include "formats/OpenFile.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"
#include "refdb/ReferencePattern.h"

namespace qv::test {
namespace {

// Builds the path of a real scan file on disk. The macro has to expand to a string literal, and
// wrapping it in std::string first is what makes the following + operators join text.
std::string SharedScan(const std::string& name) { return std::string(QV_SHARED_TESTDATA_DIR) + "/scans/" + name; }

// Fixture shared by the tests below. A test builds a document with Controller(), runs a command
// through ScanList(), then reads the result from the document and from the inherited notifier_ and
// view_ recorders. The recorders outlive a single controller, so tests that loop over cases clear
// them or take a snapshot first.
class ScanListCommands : public DocumentTest {
protected:
    // Stands in for the application window when files are opened. It hands the opener the document
    // under test and offers no new window, so an insert has nowhere else to go.
    struct Host : OpenFileHost {
        // Not owned. It has to point at the living controller whose document should receive the
        // files, so it is set again whenever a test builds another one.
        DocumentController* active = nullptr;
        DocumentController* ActiveDocument() override { return active; }
        DocumentController* NewDocumentWindow() override { return nullptr; }
    };

    // Builds a document with scan1.rd, scan2.rd and so on, each with 50 points from 10.00 to 10.98
    // degrees whose counts start at 100 and reach 149. Many expected numbers below rest on these
    // values. Scans must be at least 1, because the first entry is written to after the loop.
    std::unique_ptr<DocumentController> Controller(int Scans) {
        auto c = NewDocument();
        host_.active = c.get();
        Document& d = c->Doc();
        d.Scans.clear();
        for (int i = 0; i < Scans; ++i) {
            d.Scans.push_back(MakeScan("/data/scan" + std::to_string(i + 1) + ".rd", 10.0f, 0.02f, 50));
            d.Scans.back().MPLINECOLOR = GetUserSettings().GetWheelColor(i);
        }
        // The first entry is the working scan and carries the number of the others, so four scans
        // give 3. Commands that add, remove or reorder scans have to keep this count on whichever
        // scan is first.
        d.Scans[0].NOOFADDITIONALSCANS = Scans - 1;
        return c;
    }
    // Drops the folder from each name, so a test can compare the order of the scans as a short
    // list.
    static std::vector<std::string> Names(const Document& d) {
        std::vector<std::string> names;
        for (const TMeasurementParameter& s : d.Scans) names.push_back(FileNameOnly(s.SCANNAME.str()));
        return names;
    }
    // Appends to the peaks already in the table. All peaks get the same width, area and height, so
    // differences in a simulated scan come from position and inclusion alone.
    static void AddPeaks(Document& d, std::initializer_list<std::pair<float, bool>> Peaks) {
        TPeakTable& p = *d.PeakTable;
        for (const auto& [position, included] : Peaks) {
            // The count is raised before it is used as the index, so entries run from 1 to
            // NOOFPEAKS and the first peak of an empty table lands at index 1. Setting NOOFPEAKS
            // to 0 makes the next call start there again.
            const std::int32_t n = ++p.NOOFPEAKS;
            p.TWOTHETA[n] = position;
            p.FWHM[n] = 0.1f;
            p.AREA[n] = 100.0f;
            p.PEAKHEIGHT[n] = 1000.0f;
            p.INCLUDED[n] = included;
        }
    }
    // Gives the document one candidate that counts as visible, which is what makes an edit ask
    // before dropping the list. ASSERT_EQ needs a function returning void, and on failure it
    // leaves this helper but not the calling test.
    static void AddVisibleCandidate(Document& d) {
        auto candidate = std::make_unique<TCandidate>();
        candidate->PDFNumber = 50490;
        candidate->Pattern = NewReferencePattern();
        candidate->Pattern->SetReferenceCode("000050490");
        d.Candidates.Add(std::move(candidate));
        ASSERT_EQ(d.Candidates.GetNoOfVisibleCandidates(), 1);
    }
    // Replaces the file dialog with a fixed answer. The file list is copied into the returned
    // function, but Multiple is kept as a bare pointer, so the caller's vector must still exist
    // when the command runs. It records whether the command asked for a dialog with multiple
    // selection.
    static InsertFileChooser Choosing(std::vector<std::string> Files, std::vector<bool>* Multiple = nullptr) {
        return [Files, Multiple](bool multiple, int, const std::string&) -> std::optional<InsertFileChoice> {
            if (Multiple) Multiple->push_back(multiple);
            // The 2 is the chosen filter, which the insert test later finds again in
            // LastMeasurementFilter.
            return InsertFileChoice{Files, 2};
        };
    }

    Host host_;
    // Takes host_ in its constructor, so it must stay declared after it: members are built in the
    // order of declaration.
    FileOpener opener_{host_, MainDatabaseReferences(), test::ProgramContext()};
};

// ---- Inserting ------------------------------------------------------------------------------------

TEST_F(ScanListCommands, InsertingRefusesDocumentsAppendsTheRestLastToFirstInOneUndoStepAndShows2D) {
    auto c = Controller(1);
    Document& d = c->Doc();
    // The refused document sits between the two scans in the selection, which shows that a refusal
    // skips that one file and does not end the insert.
    const std::string first = SharedScan("CORUNDUM.RD"), second = SharedScan("Sample2.rd");
    c->ScanList().InsertMeasurements(opener_, Choosing({first, Path("doc.CAF"), second}));
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"Peak files, combined files or Template files are not allowed for inserting."});
    ASSERT_EQ(d.Scans.size(), 3u);
    // The files were chosen as CORUNDUM, then Sample2, and arrive in the opposite order behind the
    // scan that was already there.
    EXPECT_EQ(Names(d), (std::vector<std::string>{"scan1.rd", "Sample2.rd", "CORUNDUM.RD"}));
    EXPECT_EQ(d.Scans[0].NOOFADDITIONALSCANS, 2);
    // The newest undo step is at index 0. The empty caption behind it proves that both files share
    // one step, so a single undo takes back the whole insert.
    EXPECT_EQ(d.UndoStack[0].Caption, "Insert Measurement");
    EXPECT_TRUE(d.UndoStack[1].Caption.empty());
    // Each new scan takes the wheel colour that follows the scan before it, so the chain depends
    // on the order in which the scans were appended.
    EXPECT_EQ(d.Scans[1].MPLINECOLOR, NextWheelColor(d.Scans[0].MPLINECOLOR, GetUserSettings()));
    EXPECT_EQ(d.Scans[2].MPLINECOLOR, NextWheelColor(d.Scans[1].MPLINECOLOR, GetUserSettings()));
    for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(d.Scans[i].FILLCOLOR, d.Options.D3FILLCOLOR);
    EXPECT_EQ(d.Views.MainView, kView2D);
    EXPECT_EQ(view_.switches.back(), kView2D);
    EXPECT_EQ(GetUserSettings().LastMeasurementFilter, 2);
    EXPECT_TRUE(d.Modified);
}

TEST_F(ScanListCommands, AnEmptyDocumentAdoptsOneFileAndKeepsItsOwnLabels) {
    auto c = NewDocument();
    host_.active = c.get();
    Document& d = c->Doc();
    // One label is placed beforehand. Adopting a file into an empty document must fill in the scan
    // without replacing the lettering that the document already has.
    d.Lettering.Lines.resize(1);
    std::vector<bool> multiple;
    c->ScanList().InsertMeasurements(opener_, Choosing({SharedScan("CORUNDUM.RD")}, &multiple));
    EXPECT_EQ(multiple, std::vector<bool>{false});  // a single-file dialog
    ASSERT_TRUE(d.HasScanData());
    EXPECT_EQ(d.Scans.size(), 1u);  // adopted, not appended after the empty scan
    EXPECT_EQ(d.Lettering.Lines.size(), 1u);
    EXPECT_EQ(d.Scans[0].MPLINECOLOR, GetUserSettings().GetWheelColor(0));
    EXPECT_EQ(d.Scans[0].FILLCOLOR, d.Options.D3FILLCOLOR);
    EXPECT_EQ(d.UndoStack[0].Caption, "Insert Measurement");

    // A refused type is not adopted.
    auto empty = NewDocument();
    // The opener asks the host for the target, so without this line it would still be given the
    // first document.
    host_.active = empty.get();
    notifier_.Clear();
    empty->ScanList().InsertMeasurements(opener_, Choosing({Path("x.clt")}));
    EXPECT_FALSE(empty->Doc().HasScanData());
    EXPECT_EQ(notifier_.MessageTexts().size(), 1u);
}

TEST_F(ScanListCommands, CommandLineInsertTakesAnUndoStepAndShows2D) {
    auto c = Controller(1);
    ASSERT_TRUE(c->ScanList().InsertOrOpenFile(opener_, SharedScan("CORUNDUM.RD")));
    EXPECT_EQ(c->Doc().Scans.size(), 2u);
    EXPECT_EQ(c->Doc().UndoStack[0].Caption, "Insert Measurement");
    EXPECT_EQ(c->Doc().Views.MainView, kView2D);
    // A scan along another axis is refused.
    notifier_.Clear();
    // Both scans are moved to another axis, so the document agrees with itself and the file is the
    // one that differs. The file inserted earlier was accepted, so the refusal can come from the
    // axis alone.
    c->Doc().Scans[0].SCANAXIS = 5;
    c->Doc().Scans[1].SCANAXIS = 5;
    EXPECT_FALSE(c->ScanList().InsertOrOpenFile(opener_, SharedScan("CORUNDUM.RD")));
    EXPECT_EQ(c->Doc().Scans.size(), 2u);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Scans have different scan axes, insertion impossible."});
}

TEST_F(ScanListCommands, AScanThatCannotBeConvertedOntoTheWorkingScansStepIsRefusedInPlainWords) {
    // A Cu scan into a Co document whose scan has a step of 0.0005: the wavelength conversion
    // would need a grid of that step. Inserted from the dialog and from the command line.
    for (const bool commandLine : {false, true}) {
        auto c = Controller(1);
        Document& d = c->Doc();
        d.Scans[0] = MakeScan("/data/fine.rd", 20.0f, 0.0005f, 2000);
        d.Scans[0].ANODEMATERIAL = 3;
        float ka2 = 0, kb = 0;
        // Sets the document's radiation to match the anode given to the scan. The other two
        // wavelengths have to be received by the call but are not needed here.
        GetAnodeWavelengths(3, TInstrumentDefaults{}, d.Options.RADIATION, ka2, kb);
        // Remembered so that the test can tell that a refused insert writes nothing to the process
        // log.
        const std::size_t logLines = d.FileInfo.PROCESSLOG.size();
        notifier_.Clear();
        // The command line path reports the refusal by its return value as well. The dialog path
        // returns nothing, so there the message and the unchanged document are the evidence.
        if (commandLine) EXPECT_FALSE(c->ScanList().InsertOrOpenFile(opener_, SharedScan("CORUNDUM.RD")));
        else c->ScanList().InsertMeasurements(opener_, Choosing({SharedScan("CORUNDUM.RD")}));
        EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Stepsize to small to interpolate."});
        EXPECT_EQ(d.Scans.size(), 1u);
        EXPECT_EQ(d.FileInfo.PROCESSLOG.size(), logLines);
    }
}

// ---- Removing and reordering ----------------------------------------------------------------------

TEST_F(ScanListCommands, RemoveScanSkipsASelectionWithTheWorkingScanAndLogsEachRemovedScan) {
    // Rows count from 1 and both ends belong to the selection. Rows 1 to 3 include the working
    // scan, so nothing is removed. Rows 2 to 3 leave scan1 and scan4. Rows 4 to 9 reach past the
    // end of the list and remove just scan4.
    struct Case {
        int top, bottom;
        std::vector<std::string> left;
    };
    for (const Case& k : {Case{1, 3, {"scan1.rd", "scan2.rd", "scan3.rd", "scan4.rd"}},
                          Case{2, 3, {"scan1.rd", "scan4.rd"}}, Case{4, 9, {"scan1.rd", "scan2.rd", "scan3.rd"}}}) {
        auto c = Controller(4);
        c->ScanList().RemoveScans(k.top, k.bottom);
        EXPECT_EQ(Names(c->Doc()), k.left) << k.top;
        EXPECT_EQ(c->Doc().Scans[0].NOOFADDITIONALSCANS, static_cast<int>(k.left.size()) - 1);
        // A selection that starts at row 1 is turned away before an undo step is taken.
        EXPECT_EQ(c->Doc().CanUndo(), k.top > 1);
    }
    auto c = Controller(4);
    c->ScanList().RemoveScans(2, 3);
    const auto& log = c->Doc().FileInfo.PROCESSLOG;
    ASSERT_GE(log.size(), 2u);
    // rfind with position 0 tests for a prefix, so the rest of the log line may vary. The entry
    // for scan3 comes before the one for scan2 because removal runs from the bottom row up, which
    // keeps the indexes of the rows still to be removed valid.
    EXPECT_EQ(log[log.size() - 2].rfind("Remove Scan;Scan name = scan3;", 0), 0u) << log[log.size() - 2];
    EXPECT_EQ(log.back().rfind("Remove Scan;Scan name = scan2;", 0), 0u) << log.back();
}

TEST_F(ScanListCommands, TakeAsAnchorSwapsTheScansDropsPeaksAndHistoryAndFollowsTheNewAnode) {
    auto c = Controller(3);
    Document& d = c->Doc();
    AddPeaks(d, {{12.0f, true}});
    // An older entry is put in so that the test can see it go. Afterwards the history holds a
    // single line, the one written by this command.
    d.FileInfo.PROCESSHISTORY = {"Older;"};
    d.Scans[2].ANODEMATERIAL = 2;  // molybdenum
    d.Scans[2].PRIMMONOCHROM = true;
    // The peak added above makes the command ask first, so the answer has to be waiting before the
    // call.
    notifier_.Answer(mbYes);
    c->ScanList().TakeAsAnchorScan(3);
    EXPECT_EQ(Names(d), (std::vector<std::string>{"scan3.rd", "scan2.rd", "scan1.rd"}));
    EXPECT_EQ(d.Scans[0].NOOFADDITIONALSCANS, 2);
    EXPECT_TRUE(d.Scans[0].SCANVISIBLE);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 0);
    ASSERT_EQ(d.FileInfo.PROCESSHISTORY.size(), 1u);
    EXPECT_EQ(d.FileInfo.PROCESSHISTORY[0].rfind("Take As Anchor Scan;Scan name = \"scan3.rd\";", 0), 0u);
    EXPECT_EQ(d.UndoStack[0].Caption, "Take As Anchor Scan");
    // The radiation now follows the anode of the scan that came first, and its primary
    // monochromator sets the ratio of the two K alpha lines to 0.
    EXPECT_NEAR(d.Options.RADIATION, 0.7093, 0.001);
    EXPECT_EQ(d.Options.RADIATIONTYPE, 2);  // the anode shown in the document settings too
    EXPECT_TRUE(d.Options.MONOCHROM);
    EXPECT_EQ(d.Options.KA2KA1RATIO, 0.0f);

    // The working scan itself: nothing.
    c->ScanList().TakeAsAnchorScan(1);
    EXPECT_EQ(Names(d)[0], "scan3.rd");
}

TEST_F(ScanListCommands, TakeAsAnchorRefusesAConvertedScanAndStopsWhenTheUserKeepsThePeaks) {
    auto c = Controller(2);
    Document& d = c->Doc();
    // This text is what marks the scan as converted. Clearing it further down lifts the refusal,
    // and the same call then gets as far as the question about the peaks.
    d.Scans[1].CREATEPARAMS = "Wavelength conversion;Copper (Cu) to Cobalt (Co);";
    c->ScanList().TakeAsAnchorScan(2);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Wavelength converted scans are not valid as anchor scan."});
    EXPECT_EQ(Names(d)[0], "scan1.rd");

    d.Scans[1].CREATEPARAMS.clear();
    AddPeaks(d, {{12.0f, true}});
    notifier_.Clear();
    notifier_.Answer(mbCancel);
    c->ScanList().TakeAsAnchorScan(2);
    EXPECT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(Names(d)[0], "scan1.rd");
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 1);
    // The question comes before any change, so cancelling leaves no undo step behind.
    EXPECT_FALSE(d.CanUndo());
    notifier_.Answer(mbCancel);
    // Reversing would also change the working scan, so it stops on the same answer and keeps both
    // the order and the peak.
    c->ScanList().ReverseOrder();
    EXPECT_EQ(Names(d)[0], "scan1.rd");
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 1);
}

TEST_F(ScanListCommands, ReverseOrderSwapsFromBothEndsAndMovedRowsKeepTheWorkingScan) {
    auto three = Controller(3);
    three->ScanList().ReverseOrder();
    EXPECT_EQ(Names(three->Doc()), (std::vector<std::string>{"scan3.rd", "scan2.rd", "scan1.rd"}));
    auto four = Controller(4);
    // The recorder has already counted changes from the first document, so the test compares with
    // this snapshot and not with zero.
    const int changes = view_.changes;
    four->ScanList().ReverseOrder();
    EXPECT_EQ(Names(four->Doc()), (std::vector<std::string>{"scan4.rd", "scan3.rd", "scan2.rd", "scan1.rd"}));
    // The count belongs to the first position and not to a particular scan, so it has to end up on
    // scan4 after the swap.
    EXPECT_EQ(four->Doc().Scans[0].NOOFADDITIONALSCANS, 3);
    EXPECT_GT(view_.changes, changes);  // the lists, the anchor-scan list too, are refilled
    EXPECT_EQ(four->Doc().UndoStack[0].Caption, "Reverse Order");

    // Rows count from 1. A move from or to row 1 is ignored, since it would replace the working
    // scan. In the other moves the row is taken out and put in again: 2 to 4 sends scan2 to the
    // end and shifts scan3 and scan4 up by one.
    struct Move {
        int from, to;
        std::vector<std::string> order;
    };
    for (const Move& m : {Move{1, 3, {"scan1.rd", "scan2.rd", "scan3.rd", "scan4.rd"}},
                          Move{3, 1, {"scan1.rd", "scan2.rd", "scan3.rd", "scan4.rd"}},
                          Move{2, 4, {"scan1.rd", "scan3.rd", "scan4.rd", "scan2.rd"}},
                          Move{4, 2, {"scan1.rd", "scan4.rd", "scan2.rd", "scan3.rd"}}}) {
        auto c = Controller(4);
        c->ScanList().MoveScanRow(m.from, m.to);
        EXPECT_EQ(Names(c->Doc()), m.order) << m.from << " -> " << m.to;
    }
}

TEST_F(ScanListCommands, ToggleVisibleRebuildsTheIsolinesChartInItsView) {
    auto c = Controller(3);
    Document& d = c->Doc();
    d.Views.MainView = kViewIsolines;
    // The starting values are read and not assumed, because the test checks that each flag is
    // turned round and not that it has a certain value.
    const bool second = d.Scans[1].SCANVISIBLE, third = d.Scans[2].SCANVISIBLE;
    c->ScanList().ToggleVisible(2, 3);
    EXPECT_EQ(d.Scans[1].SCANVISIBLE, !second);
    EXPECT_EQ(d.Scans[2].SCANVISIBLE, !third);
    // Calling back() on an empty vector is undefined, so the test has to stop here if no switch
    // was recorded.
    ASSERT_FALSE(view_.switches.empty());
    EXPECT_EQ(view_.switches.back(), kViewIsolines);
    EXPECT_TRUE(d.Modified);
}

TEST_F(ScanListCommands, DuplicatingRemovingOrEditingScansRebuildsTheIsolinesChartInItsView) {
    for (const bool isolines : {true, false}) {
        auto c = Controller(3);
        Document& d = c->Doc();
        d.Views.MainView = isolines ? kViewIsolines : kView2D;
        // Cleared before each command, so the comparison counts the switches of that command
        // alone: exactly one in the isolines view and none in the 2D view.
        view_.switches.clear();
        c->ScanList().DuplicateScan(2);
        ASSERT_EQ(d.Scans.size(), 4u);
        EXPECT_EQ(view_.switches, isolines ? std::vector<std::uint8_t>{kViewIsolines} : std::vector<std::uint8_t>{});
        view_.switches.clear();
        // Rows 3 and 4 are the last two of the four scans that exist after the duplication, which
        // leaves scans 1 and 2.
        c->ScanList().RemoveScans(3, 4);
        ASSERT_EQ(d.Scans.size(), 2u);
        EXPECT_EQ(view_.switches, isolines ? std::vector<std::uint8_t>{kViewIsolines} : std::vector<std::uint8_t>{});
        // A scan moved to another start lies elsewhere on the grid.
        view_.switches.clear();
        // Here the scan is given by its index from 0, unlike the row numbers above that start at
        // 1, so 1 means the second scan.
        c->ScanList().EditScanParameters(1, [](ScanParametersForm& f) {
            f.Edits.Start2Theta = 10.5f;
            f.SetChanged(ScanChange::Start);
            return f.Accept();
        });
        ASSERT_NEAR(d.Scans[1].STARTPOSITIONORG, 10.5f, 1e-4);
        EXPECT_EQ(view_.switches, isolines ? std::vector<std::uint8_t>{kViewIsolines} : std::vector<std::uint8_t>{});
    }
}

// The noise of Edit Scan Parameters comes from the document's random source (the workspace's):
// the same seed gives the same counts, and no process-wide source is drawn from.
TEST_F(ScanListCommands, NoiseDrawsFromTheDocumentsRandomSource) {
    const auto noisy = [this] {
        // Seeding again on each call makes two runs comparable. Without it the second run would go
        // on from where the first one stopped.
        random_.Seed(99);
        auto c = Controller(1);
        c->ScanList().EditScanParameters(0, [](ScanParametersForm& f) {
            f.CheckNoise(true);
            f.Edits.NoiseLevel = 1;
            return f.Accept();
        });
        return c->Doc().Scans[0].IOBS;
    };
    // The first draw after this seed is kept, the same seed is set again, and the noise runs
    // before the next draw. If the command had taken even one number from the process-wide source,
    // that draw would differ from the kept one.
    SeedRandom(5);
    const double untouched = RandomUniform();
    SeedRandom(5);
    const TDynamicIntegerarray first = noisy();
    EXPECT_EQ(RandomUniform(), untouched);
    // Without this check, two runs that added no noise at all would also compare as equal.
    EXPECT_NE(first, MakeScan("/data/scan1.rd", 10.0f, 0.02f, 50).IOBS) << "the noise was added";
    EXPECT_EQ(noisy(), first);
}

TEST_F(ScanListCommands, TakeAsBackgroundCutsOrPadsAndRefusesAnotherGrid) {
    auto c = Controller(3);
    Document& d = c->Doc();
    // Scan 2 grows to 60 points with ten values of 7 at its end, and scan 3 shrinks to 40. The
    // background always takes the 50 points of the working scan, so the sevens are cut off and the
    // last value is 149.
    d.Scans[1].IOBS.resize(60, 7);
    d.Scans[2].IOBS.resize(40);
    c->ScanList().TakeAsBackground(2);
    ASSERT_EQ(d.Scans[0].IBACKGR.size(), 50u);
    EXPECT_EQ(d.Scans[0].IBACKGR[49], 149);
    c->ScanList().TakeAsBackground(3);
    ASSERT_EQ(d.Scans[0].IBACKGR.size(), 50u);
    EXPECT_EQ(d.Scans[0].IBACKGR[39], 139);
    // Points 40 to 49 have no counterpart in the shorter scan and become 0. The earlier background
    // held other values there, so this also shows that it is replaced as a whole.
    EXPECT_EQ(d.Scans[0].IBACKGR[40], 0);
    EXPECT_TRUE(notifier_.MessageTexts().empty());

    d.Scans[1].STEP = 0.03f;
    d.Scans[2].STARTPOSITIONORG = 11.0f;
    c->ScanList().TakeAsBackground(2);
    c->ScanList().TakeAsBackground(3);
    EXPECT_EQ(notifier_.MessageTexts(),
              (std::vector<std::string>{"Scans must have same step size.", "Scans must have same start angle."}));
}

// ---- New scans ------------------------------------------------------------------------------------

TEST_F(ScanListCommands, DuplicateAndConvertedCurvesBecomeNamedScans) {
    auto c = Controller(1);
    Document& d = c->Doc();
    c->ScanList().DuplicateScan(1);
    // A duplicate keeps the folder in front of its new name, while the scans made from curves
    // below are named without one.
    EXPECT_EQ(d.Scans.back().SCANNAME.str(), "/data/Dupl_scan1.rd");
    d.Scans[0].ICALC.assign(50, 90);
    d.Scans[0].ICALC[0] = 500;
    c->ScanList().ConvertDifferenceToScan();
    ASSERT_EQ(d.Scans.size(), 3u);
    EXPECT_EQ(d.Scans[2].SCANNAME.str(), "Differences_scan1.rd");
    // Differences below zero are kept as they are, here -400, and are not raised to 0.
    EXPECT_EQ(d.Scans[2].IOBS[0], 100 - 500);
    EXPECT_EQ(d.Scans[2].IOBS[1], 101 - 90);
    EXPECT_EQ(d.Scans[2].RAWDATAORG, 16);
    EXPECT_TRUE(d.Scans[2].ICALC.empty());
    c->ScanList().ConvertProfileToScan();
    EXPECT_EQ(d.Scans.back().SCANNAME.str(), "Calculated_Profile_scan1.rd");
    EXPECT_EQ(d.Scans.back().RAWDATAORG, 29);
    EXPECT_EQ(d.Scans[0].NOOFADDITIONALSCANS, 3);

    // With a calculated curve of 1000, every difference is negative, from -900 at the first point
    // up to -851. The command then refuses with the message about zero values and adds no scan.
    d.Scans[0].ICALC.assign(50, 1000);
    c->ScanList().ConvertDifferenceToScan();
    EXPECT_EQ(d.Scans.size(), 4u);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"All data points have the value zero."});
}

TEST_F(ScanListCommands, SimulatedScanFromPeaksScalesToMaxCountsAboveTheBackground) {
    auto c = Controller(1);
    Document& d = c->Doc();
    // The peak at 80 degrees lies outside the grid of 5 to 70 and must not disturb the others. The
    // one at 30 degrees is excluded, which matters for the second simulation.
    AddPeaks(d, {{20.0f, true}, {30.0f, false}, {80.0f, true}});
    c->ScanList().SimulateScanFromPeaks(SimulatedPeaks::All);
    ASSERT_EQ(d.Scans.size(), 2u);
    // Appending a scan may move the others in memory, so this reference is used up before the next
    // simulation.
    const TMeasurementParameter& s = d.Scans[1];
    // From 5 to 70 degrees in steps of 0.02 there are 65 / 0.02 = 3250 steps, and both ends count,
    // so there are 3251 points.
    EXPECT_EQ(s.IOBS.size(), 3251u);
    EXPECT_FLOAT_EQ(s.STARTPOSITIONORG, 5.0f);
    EXPECT_NEAR(s.ENDPOSITIONORG, 70.0f, 1e-4);
    EXPECT_EQ(s.SCANNAME.str(), "All_Peaks_.CAF");
    EXPECT_EQ(s.RAWDATAORG, 30);
    // The highest point is the background of 600 plus 20000 counts for the strongest peak. The
    // lowest stays at 600, so the scaling applies to the part above the background.
    EXPECT_EQ(*std::max_element(s.IOBS.begin(), s.IOBS.end()), 20600);
    EXPECT_EQ(*std::min_element(s.IOBS.begin(), s.IOBS.end()), 600);
    // The index follows from the start and the step: (20 - 5) / 0.02 = 750, and in the same way
    // 1250 for 30 degrees.
    EXPECT_EQ(s.IOBS[750], 20600);   // 20 degrees
    EXPECT_EQ(s.IOBS[1250], 20600);  // 30 degrees: same area, same height
    EXPECT_EQ(s.ICALC, s.IOBS);
    EXPECT_EQ(s.IBACKGR, TDynamicIntegerarray(3251, 600));
    EXPECT_FALSE(d.CanUndo());
    EXPECT_EQ(d.Views.MainView, kView2D);

    c->ScanList().SimulateScanFromPeaks(SimulatedPeaks::Included);
    EXPECT_EQ(d.Scans[2].SCANNAME.str(), "Included_Peaks_.CAF");
    EXPECT_EQ(d.Scans[2].IOBS[1250], 600);  // the excluded peak is left out

    // Every chosen peak outside the grid: the background level only.
    d.PeakTable->NOOFPEAKS = 0;
    AddPeaks(d, {{90.0f, false}});
    c->ScanList().SimulateScanFromPeaks(SimulatedPeaks::Excluded);
    EXPECT_EQ(d.Scans[3].IOBS, TDynamicIntegerarray(3251, 600));
}

// The two positions where the line crosses half its height above the background, each
// interpolated between the points around it.
static std::pair<double, double> HalfHeightCrossings(const TMeasurementParameter& s, std::int32_t background) {
    const auto top = std::max_element(s.IOBS.begin(), s.IOBS.end());
    // For a top of 20600 over a background of 600 this gives 10600.
    const double half = (*top - background) / 2.0 + background;
    std::size_t l = static_cast<std::size_t>(top - s.IOBS.begin()), r = l;
    while (l > 0 && s.IOBS[l] > half) --l;
    while (r + 1 < s.IOBS.size() && s.IOBS[r] > half) ++r;
    // The first argument is the point at or below half height, the second its neighbour towards
    // the top. With counts of 10000 and 11000 around 10600, the crossing lies 0.6 of a step from
    // the lower point. On the right side the neighbour has the smaller index, so from point 100
    // the result is 99.4. The indexes are unsigned, which is why they become double before they
    // are subtracted.
    const auto cross = [&](std::size_t below, std::size_t above) {
        const double at = below + (half - s.IOBS[below]) / double(s.IOBS[above] - s.IOBS[below]) *
                                      (double(above) - double(below));
        return s.STARTPOSITIONORG + at * s.STEP;
    };
    return {cross(l, l + 1), cross(r, r - 1)};
}

TEST_F(ScanListCommands, SimulatedPeaksHaveTheWidthAndPositionOfThePeakTable) {
    struct Case {
        // The cases go from 8 steps across the width (0.08 / 0.01) to 250 (0.5 / 0.002), so the
        // width has to hold on coarse and on fine grids alike.
        float step, fwhm, eta;
    };
    for (const Case& k : {Case{0.02f, 0.2f, 0.6f}, Case{0.02f, 0.2f, 0.0f}, Case{0.01f, 0.08f, 0.3f},
                          Case{0.001f, 0.1f, 0.6f}, Case{0.002f, 0.5f, 0.0f}}) {
        auto c = Controller(1);
        Document& d = c->Doc();
        AddPeaks(d, {{30.0f, true}});
        d.PeakTable->FWHM[1] = k.fwhm;
        TUserSettings& settings = GetUserSettings();
        // The peak at 30 sits in the middle of this range, which leaves 5 degrees on each side for
        // the line to fall to half height.
        settings.Start2Theta = 25, settings.Step2Theta = k.step, settings.End2Theta = 35;
        settings.EtaParameter = k.eta;
        c->ScanList().SimulateScanFromPeaks(SimulatedPeaks::All);
        ASSERT_EQ(d.Scans.size(), 2u);
        const auto [left, right] = HalfHeightCrossings(d.Scans[1], settings.BackgroundCounts);
        // The centre may be off by half a step. The width may be off by 3 percent, which is 0.006
        // degrees for a width of 0.2.
        EXPECT_NEAR((left + right) / 2, 30.0, k.step / 2) << "step " << k.step << " eta " << k.eta;
        EXPECT_NEAR(right - left, k.fwhm, k.fwhm * 0.03) << "step " << k.step << " eta " << k.eta;
    }
}

TEST_F(ScanListCommands, SimulatedScanRefusesAGridWithoutPoints) {
    // The grids have a zero step, a negative step, an end before the start and an end equal to the
    // start. The last one is well ordered but would need about 170 million points.
    struct Grid {
        float start, step, end;
    };
    for (const Grid& g : {Grid{5, 0, 70}, Grid{5, -0.02f, 70}, Grid{70, 0.02f, 5}, Grid{5, 0.02f, 5},
                          Grid{0, 1e-6f, 170}}) {
        auto c = Controller(1);
        AddPeaks(c->Doc(), {{20.0f, true}});
        TUserSettings& settings = GetUserSettings();
        settings.Start2Theta = g.start, settings.Step2Theta = g.step, settings.End2Theta = g.end;
        notifier_.Clear();
        c->ScanList().SimulateScanFromPeaks(SimulatedPeaks::All);
        EXPECT_EQ(c->Doc().Scans.size(), 1u) << g.start << " " << g.step << " " << g.end;
        EXPECT_EQ(notifier_.MessageTexts().size(), 1u);
    }
}

// ---- Scan parameters ------------------------------------------------------------------------------

// "Scale intensity by" scales what the counts were counted in with them: the time per step, the
// mean, sigma and the limits follow the factor, so the counts per second stay as they were.
TEST_F(ScanListCommands, ScalingTheIntensityScalesTheTimePerStepWithTheCounts) {
    auto c = Controller(1);
    Document& d = c->Doc();
    StagingDocument real;
    ASSERT_EQ(OpenFile(SharedScan("Sample2.rd"), real, GetUserSettings()), 0);
    // A measured scan replaces the small artificial one, so the statistics are checked on
    // realistic counts.
    d.Scans[0] = real.Scans[0];
    TMeasurementParameter& scan = d.Scans[0];
    scan.SCANSTEPTIME = 3;
    // The mean, sigma and limits have to fit the counts before the copy below is taken, since they
    // are the baseline for the comparison.
    CalculateScanStatistics(scan);
    UpdateIntensityLimits(scan);
    const TMeasurementParameter before = scan;
    for (const float factor : {2.0f, 0.5f}) {
        SCOPED_TRACE(factor);
        // Restores the baseline for each factor. Otherwise 0.5 would follow on 2 and bring the
        // scan back to where it began.
        scan = before;
        c->ScanList().EditScanParameters(0, [factor](ScanParametersForm& f) {
            f.CheckScale(true);
            f.Edits.IntensityScaleFactor = factor;
            return f.Accept();
        });
        EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 3 * factor);
        // Counts are rounded to whole numbers after scaling, so the mean and sigma can only be
        // compared within a tolerance.
        EXPECT_NEAR(scan.AVERAGE, before.AVERAGE * factor, 1.0);
        EXPECT_NEAR(scan.SIGMA, before.SIGMA * factor, 1.0);
        EXPECT_EQ(scan.IMAXORG, std::lrint(before.IMAXORG * factor));
        EXPECT_EQ(scan.IMINORG, std::lrint(before.IMINORG * factor));
        EXPECT_EQ(scan.IOBS[0], std::lrint(before.IOBS[0] * factor));
        // The counts per second of the strongest point.
        EXPECT_NEAR(scan.IMAXORG / scan.SCANSTEPTIME, before.IMAXORG / before.SCANSTEPTIME, 0.5);
    }
}

TEST_F(ScanListCommands, ScanParametersListTheChangesInOrderAndWriteHistoryForTheWorkingScan) {
    auto c = Controller(2);
    Document& d = c->Doc();
    // Kept for the second half, where a monochromator change on another scan must leave the
    // document's ratio alone.
    const float ratio = d.Options.KA2KA1RATIO;
    c->ScanList().EditScanParameters(0, [](ScanParametersForm& f) {
        EXPECT_TRUE(f.FIsWorkingScan);
        // An edit has two parts: the new value goes into Values, and SetChanged flags it. Accept()
        // carries over flagged values, so a value without its flag has no effect.
        f.Values.SCANSTEPTIME = 2.5f;
        f.SetChanged(ScanChange::TimePerStep);
        f.Values.MPLINECOLOR = 0x123456;
        f.SetChanged(ScanChange::LineColor);
        f.Values.OFFSET = 9;  // not flagged: not written
        f.CheckScale(true);
        f.Edits.IntensityScaleFactor = 2;
        return f.Accept();
    });
    EXPECT_EQ(d.FileInfo.PROCESSHISTORY.back().rfind(
                  "Edit Scan Parameters;Scan step time changed;Line color changed;Intensity scaled;", 0),
              0u)
        << d.FileInfo.PROCESSHISTORY.back();
    EXPECT_EQ(d.UndoStack[0].Caption, "Edit Scan Parameters");
    // The new time of 2.5 is written first and then scaled by 2 together with the counts, which
    // gives 5.0.
    EXPECT_FLOAT_EQ(d.Scans[0].SCANSTEPTIME, 5.0f);  // the new time, scaled with the counts
    EXPECT_EQ(d.Scans[0].MPLINECOLOR, 0x123456);
    EXPECT_EQ(d.Scans[0].OFFSET, 0.0f);
    EXPECT_EQ(d.Scans[0].IOBS[0], 200);

    // Another scan: no history line, no question, options and peaks untouched, its own crop.
    AddPeaks(d, {{10.1f, true}, {10.9f, true}});
    AddVisibleCandidate(d);
    const std::size_t history = d.FileInfo.PROCESSHISTORY.size();
    notifier_.Clear();
    c->ScanList().EditScanParameters(1, [](ScanParametersForm& f) {
        EXPECT_FALSE(f.FIsWorkingScan);
        f.Values.PRIMMONOCHROM = true;
        f.SetChanged(ScanChange::Monochromator);
        f.Edits.Start2Theta = 10.5f;
        f.SetChanged(ScanChange::Start);
        return f.Accept();
    });
    EXPECT_TRUE(notifier_.MessageTexts().empty());
    EXPECT_EQ(d.FileInfo.PROCESSHISTORY.size(), history);
    EXPECT_TRUE(d.Scans[1].PRIMMONOCHROM);
    EXPECT_NEAR(d.Scans[1].STARTPOSITIONORG, 10.5f, 1e-4);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 2);
    EXPECT_EQ(d.Options.KA2KA1RATIO, ratio);
    EXPECT_EQ(d.Candidates.GetNoOfVisibleCandidates(), 1);
}

TEST_F(ScanListCommands, ScanParametersKeepTheDocumentsOwnRadiationUnlessTheAnodeOrMonochromatorChanges) {
    auto c = Controller(1);
    Document& d = c->Doc();
    // A synchrotron scan: a user-defined wavelength and a ratio the user chose.
    d.Scans[0].ANODEMATERIAL = 10;
    d.Options.RADIATIONTYPE = 10;
    d.Options.RADIATION = d.Options.KALPHA2 = 0.826f;
    d.Options.KBETA = 0.75f;
    d.Options.MONOCHROM = false;
    d.Options.KA2KA1RATIO = d.Options.STARTA2A1 = 0.47f;
    // Runs one edit of the working scan and accepts it, so the cases below state just what they
    // change.
    const auto edit = [&](const std::function<void(ScanParametersForm&)>& Change) {
        c->ScanList().EditScanParameters(0, [&](ScanParametersForm& f) {
            Change(f);
            return f.Accept();
        });
    };
    edit([](ScanParametersForm& f) {
        f.Values.TITEL = {"measured at the beamline"};
        f.SetChanged(ScanChange::Comment);
    });
    ASSERT_EQ(d.Scans[0].TITEL, std::vector<std::string>{"measured at the beamline"});
    // The comment was the one flagged change, so the wavelengths and ratios must not be filled in
    // again from the anode.
    EXPECT_FLOAT_EQ(d.Options.RADIATION, 0.826f);
    EXPECT_FLOAT_EQ(d.Options.KALPHA2, 0.826f);
    EXPECT_FLOAT_EQ(d.Options.KBETA, 0.75f);
    EXPECT_FLOAT_EQ(d.Options.KA2KA1RATIO, 0.47f);
    EXPECT_FLOAT_EQ(d.Options.STARTA2A1, 0.47f);

    // The monochromator on and off again: the ratios follow it.
    edit([](ScanParametersForm& f) {
        f.Values.PRIMMONOCHROM = true;
        f.SetChanged(ScanChange::Monochromator);
    });
    EXPECT_TRUE(d.Options.MONOCHROM);
    EXPECT_EQ(d.Options.KA2KA1RATIO, 0.0f);
    edit([](ScanParametersForm& f) {
        f.Values.PRIMMONOCHROM = false;
        f.SetChanged(ScanChange::Monochromator);
    });
    EXPECT_FALSE(d.Options.MONOCHROM);
    // Switching the monochromator off brings back the default ratio of the instrument settings,
    // not the 0.47 set at the start.
    EXPECT_FLOAT_EQ(d.Options.KA2KA1RATIO, c->Settings().InstrumentDefaults.KAlpha2KAlpha1Ratio);

    // Another anode brings its own wavelengths.
    edit([](ScanParametersForm& f) {
        f.Values.ANODEMATERIAL = 2;
        f.SetChanged(ScanChange::Anode);
    });
    EXPECT_EQ(d.Options.RADIATIONTYPE, 2);
    EXPECT_FLOAT_EQ(d.Options.RADIATION, FindAnodeLines(2)->KAlpha1);
    EXPECT_FLOAT_EQ(d.Options.KBETA, FindAnodeLines(2)->KBeta);
}

TEST_F(ScanListCommands, ScanParametersAskBeforeDroppingListsAndCancelChangesNothing) {
    auto c = Controller(1);
    Document& d = c->Doc();
    AddPeaks(d, {{12.0f, true}});
    AddVisibleCandidate(d);
    // Flips the value and does not set it, so the same edit can be tried twice: once cancelled and
    // once accepted.
    const auto monochromator = [](ScanParametersForm& f) {
        f.Values.PRIMMONOCHROM = !f.Values.PRIMMONOCHROM;
        f.SetChanged(ScanChange::Monochromator);
        return f.Accept();
    };
    notifier_.Answer(mbCancel);
    c->ScanList().EditScanParameters(0, monochromator);
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"This edit action will delete the Candidate List and the Peak List."});
    // Cancelling leaves the peak and takes no undo step, so the question is asked before anything
    // is written.
    EXPECT_FALSE(d.CanUndo());
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 1);

    notifier_.Clear();
    notifier_.Answer(mbOK);
    c->ScanList().EditScanParameters(0, monochromator);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 0);
    // The second flip ends at true, which also shows that the cancelled one was not kept. Two
    // flips would have ended at false.
    EXPECT_TRUE(d.Scans[0].PRIMMONOCHROM);
    EXPECT_TRUE(d.Options.MONOCHROM);

    // A shift with candidates only asks about the candidates.
    AddPeaks(d, {{12.0f, true}});
    notifier_.Clear();
    notifier_.Answer(mbCancel);
    c->ScanList().EditScanParameters(0, [](ScanParametersForm& f) {
        f.CheckShift(true);
        f.Edits.AngleShift = 0.1f;
        return f.Accept();
    });
    // The peak list holds an entry again but is not named in the question, so a shift does not
    // cost the user the peaks.
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"This edit action will delete the Candidate List."});
}

TEST_F(ScanListCommands, ScanParametersFormRules) {
    TMeasurementParameter scan = MakeScan("a.rd", 10, 0.02f, 50);
    ScanParametersForm f(scan, true);
    // The literal is split after \xB0 on purpose. A hex escape takes in all hex digits that
    // follow, so the 2 would otherwise become part of it.
    EXPECT_EQ(f.StartCaption(), "Start pos. [\xB0" "2Th.]");
    EXPECT_EQ(f.ShiftCaption(), "S&hift position by [\xB0" "2Th.]:");
    // End before start: refused with the captions as they read.
    f.Edits.End2Theta = f.Edits.Start2Theta;
    EXPECT_FALSE(f.Accept());
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"Start pos. [\xB0" "2Th.] must be less than End pos. [\xB0" "2Th.]"});
    // Add unchecks Scale and resets its factor; unchecking Maximum resets to the scan's own.
    f.CheckScale(true);
    f.Edits.IntensityScaleFactor = 3;
    f.CheckAddCounts(true);
    EXPECT_FALSE(f.Edits.ScaleIntensityChecked);
    EXPECT_EQ(f.Edits.IntensityScaleFactor, 1.0f);
    f.CheckMaximum(true);
    f.Edits.MaximumCounts = 5;
    f.CheckMaximum(false);
    // 149 is the highest count of the scan, so the 5 typed before is forgotten.
    EXPECT_EQ(f.Edits.MaximumCounts, 149);
    // A step axis "None" disables its value.
    f.Values.SECONDSCANAXIS = 12;
    EXPECT_FALSE(f.StepAxisValueEnabled());
    // A value changed and changed back still counts; texts are trimmed and cut to 79.
    ScanParametersForm g(scan, true);
    // The flag alone decides: the offset itself is not altered here, and the description still
    // lists it.
    g.SetChanged(ScanChange::Offset);
    // The text has 81 characters. It is cut to 79 first, which keeps the two spaces and 77
    // letters, and trimming then leaves 77. Trimming first would have kept all 79 letters.
    g.Values.OPERATOR = "  " + std::string(79, 'x');
    g.SetChanged(ScanChange::Operator);
    ASSERT_TRUE(g.Accept());
    // The offset was flagged first but is listed last, so the description follows a fixed order
    // and not the order of the edits.
    EXPECT_EQ(g.FDescription, "Operator changed;Offset changed;");
    EXPECT_EQ(g.FScanRecord.OPERATOR.str(), std::string(77, 'x'));

    EXPECT_EQ(SplitParameterText("A;b;c"), (std::vector<std::string>{"A", "b", "c"}));
    // A closing semicolon does not add an empty last part.
    EXPECT_EQ(SplitParameterText("A;b;c;"), (std::vector<std::string>{"A", "b", "c"}));
}

TEST_F(ScanListCommands, ScanParametersRefuseACropThatLeavesASinglePoint) {
    const TMeasurementParameter scan = MakeScan("a.rd", 10, 0.02f, 50);  // 10 .. 10.98
    struct Case {
        float start, end;
        bool accepted;
    };
    // With points every 0.02 degrees, 10.5 to 10.505 holds just the point at 10.50, and 10.97 to
    // 11.5 just the one at 10.98. From 10.5 to 10.52 there are two, the smallest range that is
    // accepted. A start of 9, before the first point, is fine because the range still covers the
    // data.
    for (const Case& c : {Case{10.5f, 10.505f, false}, Case{10.97f, 11.5f, false}, Case{10.5f, 10.52f, true},
                          Case{9, 10.98f, true}}) {
        notifier_.Clear();
        ScanParametersForm f(scan, true);
        f.Edits.Start2Theta = c.start, f.Edits.End2Theta = c.end;
        EXPECT_EQ(f.Accept(), c.accepted) << c.start << " " << c.end;
        EXPECT_EQ(notifier_.MessageTexts(),
                  c.accepted ? std::vector<std::string>{}
                             : std::vector<std::string>{"The new range must hold at least two data points."})
            << c.start << " " << c.end;
    }
}

TEST_F(ScanListCommands, IntensityDistributionAndItsChart) {
    // With a maximum of 399, each count goes into the bin one above it: 0 into bin 1, 200 into bin
    // 201 and 399 into bin 400.
    const auto bins = CountingStatistics({0, 399, 399, 200, 800}, 399);
    EXPECT_EQ(bins[1], 1);
    EXPECT_EQ(bins[400], 2);
    EXPECT_EQ(bins[201], 1);  // 800 lies beyond bin 400
    // A maximum of 0 gives no scale to sort the counts by, so all bins stay empty and the chart
    // below has neither ticks nor marks.
    const auto none = CountingStatistics({0, 5}, 0);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::int32_t b) { return b == 0; }));
    const CountingChart empty = CountingChartLayout(455, 480, none, 0, 1);
    EXPECT_TRUE(empty.PopulationTicks.empty());
    EXPECT_TRUE(empty.Marks.empty());
    const CountingChart chart = CountingChartLayout(455, 480, bins, 399, 1);
    EXPECT_EQ(chart.Left, 50);
    EXPECT_EQ(chart.Bottom, 410);
    EXPECT_EQ(chart.CountTicks.size(), 4u);  // 0, 100, 200, 300
    EXPECT_EQ(chart.CountTicks[1].Label, "100");
    EXPECT_EQ(chart.PopulationMaximum, 1);  // bin 400 lies beyond the drawn bins 1..399
    EXPECT_EQ(chart.Marks.size(), 399u);
    // The pairs stand on both sides of a change of step: a limit of 4 still has ticks at every
    // count, while 5 has one at every second. In the same way 599 uses 100 and 600 already uses
    // 500.
    for (const auto& [limit, step] : std::vector<std::pair<int, int>>{{4, 1}, {5, 2}, {599, 100}, {600, 500}, {500000, 100000}})
        EXPECT_EQ(CountRateTickStep(limit), step) << limit;
}

// ---- File properties ------------------------------------------------------------------------------

TEST_F(ScanListCommands, FilePropertiesTextsAndTheCommand) {
    // The size text below contains a decimal number, so the separator is fixed for the comparison.
    SetDisplayDecimalSeparator('.');
    // A kilobyte counts as 1024 bytes here: 1536 / 1024 = 1.5.
    EXPECT_EQ(PropertiesFileSize(1536), "1.5KB (1536 bytes)");
    EXPECT_EQ(PropertiesEditingTime(1), "1 minute");
    EXPECT_EQ(PropertiesEditingTime(0), "0 minutes");
    EXPECT_EQ(PropertiesFileType("a.caf"), "Velkor Quorvanta Document");
    // The extension is shown as written in the name, with its capitals kept.
    EXPECT_EQ(PropertiesFileType("a.Rd"), ".Rd File");
    // The first part of an entry becomes a heading with a blank line before it, and the remaining
    // parts become its list. An entry without further parts is a heading alone.
    EXPECT_EQ(PropertiesHistory("me", {"Edit Scan Parameters;Scan axis changed;Offset changed;", "Plain"}),
              (std::vector<std::string>{"File creator: me", "", "Edit Scan Parameters:", "- Scan axis changed",
                                        "- Offset changed", "", "Plain:"}));
    EXPECT_EQ(PropertiesLines({"--- Start batch: X ---;"}, true), std::vector<std::string>{"--- Start batch: X ---"});

    auto c = Controller(3);
    Document& d = c->Doc();
    // A scan with creation parameters counts as derived. Of the three scans, the first is the
    // measurement, the second is additional and the third is derived, while the statistics count
    // all three.
    d.Scans[2].CREATEPARAMS = "Simulated;";
    EXPECT_EQ(PropertiesContents(d), (std::vector<std::string>{"Measurement data", "1 derived scan(s)",
                                                                "1 additional scan(s)"}));
    EXPECT_EQ(PropertiesStatistics(d)[1], (std::pair<std::string, std::string>{"Number of scans:", "3"}));

    // The callback plays the dialog, and its return value says whether to accept. On false the
    // changed title must not reach the document, and no undo step is taken.
    EditFileProperties(*c, [](TFileInfo& info) {
        PropertiesSummary s = SummaryOf(info);
        s.Title = "Title";
        ApplySummary(s, info);
        return false;
    });
    EXPECT_FALSE(d.CanUndo());
    EXPECT_TRUE(d.FileInfo.TITLE.str().empty());
    EditFileProperties(*c, [](TFileInfo& info) {
        PropertiesSummary s = SummaryOf(info);
        s.Title = "Title";
        ApplySummary(s, info);
        return true;
    });
    EXPECT_EQ(d.UndoStack[0].Caption, "Edit File Properties");
    EXPECT_EQ(d.FileInfo.TITLE.str(), "Title");
    EXPECT_TRUE(d.Modified);
}

}  // namespace
}  // namespace qv::test

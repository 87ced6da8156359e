/*
 * Follows a document through its controller: creation, opening from a staging record, templates
 * and settings, history lines, and the questions asked on closing. The fixture tests make a
 * controller with NewDocument, change its Doc() or fill a StagingDocument, call one operation, and
 * then read the document and what the fakes recorded. Replies for the notifier and the chooser
 * have to be in place before the call that asks for them. The DocumentExtent and DocumentRecord
 * tests work on a bare Document without a controller and check its angular extent, intensity
 * ranges, grid size, view tabs and backups.
 */
#include <filesystem>
#include <fstream>

#include "DocumentFixture.h"
#include "core/UserSettings.h"
#include "core/Anodes.h"
#include "core/SettingsStore.h"
#include "formats/StagingDocument.h"
#include "formats/TemplateFile.h"
#include "refdb/ReferencePattern.h"
#include "refdb/SearchMatchParameters.h"

namespace qv {
namespace {

using test::DocumentTest;
using test::MakeScan;

class DocumentLifeCycle : public DocumentTest {};

TEST_F(DocumentLifeCycle, NewDocumentsAreNumberedPerSessionAndStartEmpty) {
    auto first = NewDocument();
    EXPECT_EQ(first->Doc().Caption, "Untitled1.CAF");
    EXPECT_EQ(view_.caption, "Untitled1.CAF");
    // Destroys the controller, so the undo captions checked next are those the main window is left
    // with once the document is gone.
    first.reset();  // closing the first does not free its number
    EXPECT_EQ(mainWindow_.undoCaption, "Can't Undo");
    EXPECT_EQ(mainWindow_.redoCaption, "Can't Redo");

    auto second = NewDocument();
    const Document& d = second->Doc();
    EXPECT_EQ(d.Caption, "Untitled2.CAF");
    // An empty document still holds one scan record, which keeps Scans[0] valid; whether there are
    // points is a separate matter that HasScanData answers below.
    EXPECT_EQ(d.Scans.size(), 1u);
    EXPECT_EQ(d.Scans[0].SCANNAME, "Untitled2.CAF");
    EXPECT_EQ(d.Scans[0].FILECREATOR, "tester");
    EXPECT_EQ(d.Scans[0].FILECREATETIME, "2023-03-15 12:00:00");
    EXPECT_EQ(d.FileInfo.AUTHOR, "tester");
    EXPECT_EQ(DocumentSummaryText(d), "1 scan(s), 0 point(s) in the working scan, 0 peak(s), 0 accepted pattern(s)");
    EXPECT_FALSE(d.HasScanData());
    EXPECT_FALSE(d.HasPeaks());
    EXPECT_FALSE(d.HasAcceptedPatterns());
    EXPECT_FALSE(d.CandidateListNotEmpty());
    EXPECT_FALSE(d.CanUndo());
    EXPECT_FALSE(d.CanRedo());
    EXPECT_FALSE(d.Modified);
    EXPECT_EQ(d.Views.MainView, kViewAnalyze);
    EXPECT_EQ(d.Views.SecondaryView, 5);
}

TEST_F(DocumentLifeCycle, MissingNormalTemplateIsWrittenAndItsValuesReachTheNextDocument) {
    const std::string normal = NormalTemplateFileName(GetUserSettings());
    // Guards the premise: the template folder lies in the fixture's temporary folder, so the file
    // can only appear through the NewDocument call below.
    ASSERT_FALSE(Exists(normal));
    TOptional defaults;
    InitOptional(defaults, GetUserSettings());
    auto first = NewDocument();
    ASSERT_TRUE(Exists(normal));
    EXPECT_EQ(first->Doc().Options.BACKCOLOR, defaults.BACKCOLOR);

    TOptional changed;
    InitOptional(changed, GetUserSettings());
    changed.BACKCOLOR = 0x123456;
    // Starts at -1 so that the 0 checked after the export must have been written by the call.
    std::int32_t status = -1;
    ExportCLT(normal, changed, status);
    ASSERT_EQ(status, 0);
    // The second document reads the file just overwritten, which shows that an existing template
    // is used and not replaced by the defaults again.
    EXPECT_EQ(NewDocument()->Doc().Options.BACKCOLOR, 0x123456);
}

TEST_F(DocumentLifeCycle, HistoryAndLogLinesAreQuotedAndStampedOnce) {
    auto c = NewDocument();
    const std::string stamp = "Modification time = \"2023-03-15 12:00:00\";Modification editor = \"tester\";";
    struct Case {
        std::string text, history;
    } cases[] = {
        {"Clip Range;Old/New start = 5.0000/10.0000;", "Clip Range;Old/New start = \"5.0000/10.0000\";" + stamp},
        // Quoted already: not quoted again.
        {"Smooth;Points = \"5\";", "Smooth;Points = \"5\";" + stamp},
        // An old stamp gives way to a fresh one.
        {"Smooth;Points = 5;Modification time = \"old\";Modification editor = \"someone\";",
         "Smooth;Points = \"5\";" + stamp},
    };
    // One controller takes all the cases, so the history grows and only its last line belongs to
    // the current case.
    for (const Case& c1 : cases) {
        c->AddHistoryLine(c1.text);
        EXPECT_EQ(c->Doc().FileInfo.PROCESSHISTORY.back(), c1.history) << c1.text;
    }
    // The process log gets the same two stamp fields but without quotes, and here too a stamp
    // already in the text is replaced: the x gives way to the time of the fixed clock.
    c->AddProcessLogLine("Batch;Step = 1;Modification time = x;");
    EXPECT_EQ(c->Doc().FileInfo.PROCESSLOG.back(),
              "Batch;Step = 1;Modification time = 2023-03-15 12:00:00;Modification editor = tester;");
}

// A staged scan file with three peaks out of order and a second scan.
StagingDocument StagedScanFile() {
    StagingDocument staged;
    // 51 points in steps of 0.02 cover 10 to 11, and the second scan covers 12 to 13. The gap
    // between them lets the tests tell the joint range, 10 to 13, from that of either scan.
    staged.Scans[0] = MakeScan("/data/sample.RD", 10, 0.02f, 51);
    staged.Scans[0].NOOFADDITIONALSCANS = 5;  // more than the staging holds
    staged.Scans[0].AVERAGE = 12345;          // stored statistics
    staged.Scans.push_back(MakeScan("/data/second.RD", 12, 0.02f, 51));
    TPeakTable& peaks = *staged.PeakTable;
    peaks.NOOFPEAKS = 3;
    // Peaks are numbered from 1, so with NOOFPEAKS at 3 the entries in use are 1 to 3.
    peaks.TWOTHETA[1] = 30;
    peaks.TWOTHETA[2] = 20;
    peaks.TWOTHETA[3] = 25;
    staged.LabelPeaksSet = std::make_unique<TPSLabelPeaks>();
    return staged;
}

// Opening takes every record of the staging over, leaves the staging as a new content for the
// next open, and keeps the document's peak table where a search-match driver refers to it.
TEST_F(DocumentLifeCycle, OpeningTakesTheWholeContentOverAndKeepsThePeakTablesPlace) {
    auto c = NewDocument();
    const Document& d = c->Doc();
    // The address is noted before opening, since the open has to fill the existing table;
    // replacing the object would leave a driver's reference dangling.
    const TPeakTable* table = d.PeakTable.get();
    StagingDocument staged = StagedScanFile();
    staged.Options.BACKCOLOR = 0x123456;
    staged.FileInfo.AUTHOR = "author";
    staged.Lettering.Lines.emplace_back();
    staged.Lettering.Lines.back().Text = "note";
    staged.Views.SecondaryView = 3;
    staged.SearchParameter.TMAX = 77;
    staged.SearchMatchSwitches.TWOTHETASHIFT = 0.25;
    auto candidate = std::make_unique<TCandidate>();
    candidate->PDFNumber = 42;
    staged.Candidates.Add(std::move(candidate));
    // The opposite rule holds for the label set: its ownership moves, so the document must end up
    // with this very object and the staging with none.
    const TPSLabelPeaks* labels = staged.LabelPeaksSet.get();

    c->OpenDocument(staged, ".CAF");
    EXPECT_EQ(d.PeakTable.get(), table);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 3);
    EXPECT_EQ(d.Scans.size(), 2u);
    EXPECT_EQ(d.Options.BACKCOLOR, 0x123456);
    EXPECT_EQ(d.FileInfo.AUTHOR, "author");
    ASSERT_EQ(d.Lettering.Lines.size(), 1u);
    EXPECT_EQ(d.Lettering.Lines[0].Text, "note");
    EXPECT_EQ(d.Views.SecondaryView, 3);
    EXPECT_EQ(d.SearchParameter.TMAX, 77);
    EXPECT_EQ(d.SearchMatchSwitches.TWOTHETASHIFT, 0.25);
    ASSERT_EQ(d.Candidates.GetNoOfCandidates(), 1);
    EXPECT_EQ(d.Candidates.Items(0).PDFNumber, 42);
    EXPECT_EQ(d.LabelPeaksSet.get(), labels);

    // The staging must be usable again at once, so it goes back to defaults and not to a
    // moved-from state: one scan without counts, an empty peak table, TMAX at 90 instead of 77.
    ASSERT_EQ(staged.Scans.size(), 1u);
    EXPECT_TRUE(staged.Scans[0].IOBS.empty());
    EXPECT_EQ(staged.PeakTable->NOOFPEAKS, 0);
    EXPECT_TRUE(staged.FileInfo.AUTHOR.empty());
    EXPECT_TRUE(staged.Lettering.Lines.empty());
    EXPECT_EQ(staged.SearchParameter.TMAX, 90);
    EXPECT_EQ(staged.Candidates.GetNoOfCandidates(), 0);
    EXPECT_FALSE(staged.LabelPeaksSet);
}

TEST_F(DocumentLifeCycle, AdoptingAScanFileSortsItsPeaksAndADocumentKeepsTheirOrder) {
    auto c = NewDocument();
    StagingDocument staged = StagedScanFile();
    // Set before opening to show that the open clears the flag and reports it by a message, both
    // checked at the end.
    c->Doc().StepNotExecuted = true;
    // The extension selects the treatment. A scan file is adopted: its peaks 30, 20, 25 become 20,
    // 25, 30, its statistics are computed anew and its scan count is corrected. A .CAF document
    // keeps what it stored, as the second half shows.
    c->OpenDocument(staged, ".RD");
    const Document& d = c->Doc();
    EXPECT_EQ(d.PeakTable->TWOTHETA[1], 20);
    EXPECT_EQ(d.PeakTable->TWOTHETA[3], 30);
    EXPECT_NE(d.Scans[0].AVERAGE, 12345);  // recomputed
    ASSERT_EQ(d.Scans.size(), 2u);  // only the further scan the staging holds
    // The staged value claimed 5 further scans; it is brought down to the one that exists, so code
    // that counts by this field stays within the list.
    EXPECT_EQ(d.Scans[0].NOOFADDITIONALSCANS, 1);
    EXPECT_EQ(d.Caption, "/data/sample.RD");
    EXPECT_EQ(view_.caption, "/data/sample.RD");
    ASSERT_TRUE(d.LabelPeaksSet);
    EXPECT_FALSE(staged.LabelPeaksSet);  // ownership moved
    // The scans moved too: the staging is left with one default scan for the next open.
    ASSERT_EQ(staged.Scans.size(), 1u);
    EXPECT_TRUE(staged.Scans[0].IOBS.empty());
    EXPECT_EQ(d.Scans[1].SCANNAME, "/data/second.RD");
    EXPECT_FLOAT_EQ(d.MultiXFullStart, 10);
    EXPECT_FLOAT_EQ(d.MultiXFullEnd, 13);
    // The offset is counted in steps from the joint start: (10 - 12) / 0.02 = -100.
    EXPECT_EQ(d.Scans[1].ADDON3D, -100);
    // The grid covers the joint range with both ends: (13 - 10) / 0.02 + 1 = 151.
    EXPECT_EQ(d.MultiGridPoints, 151);
    EXPECT_FALSE(d.StepNotExecuted);
    ASSERT_FALSE(notifier_.Events().empty());
    bool told = false;
    // Searches all events, as opening may report other things before or after this message.
    for (const auto& e : notifier_.Events())
        told |= e.kind == RecordingNotifier::Kind::Info && e.text == "Automatic processing step not executed.";
    EXPECT_TRUE(told);

    // The same content opened as a document: the peaks stay unsorted, with 30 first, and the
    // stored average of 12345 survives.
    auto other = NewDocument();
    StagingDocument document = StagedScanFile();
    other->OpenDocument(document, ".CAF");
    EXPECT_EQ(other->Doc().PeakTable->TWOTHETA[1], 30);
    EXPECT_EQ(other->Doc().Scans[0].AVERAGE, 12345);
}

TEST_F(DocumentLifeCycle, AStoredViewWithoutAPainterOpensAsTheAnalyzeView) {
    // Values that are not among the view modes 1 to 6, below and above that range. A file can hold
    // any byte here, so the open must not pass it on unchecked.
    for (std::uint8_t stored : {0, 7, 200}) {
        auto c = NewDocument();
        StagingDocument document = StagedScanFile();
        document.Views.MainView = stored;
        c->OpenDocument(document, ".CAF");
        EXPECT_EQ(c->Doc().Views.MainView, kViewAnalyze) << int(stored);
    }
    auto c = NewDocument();
    StagingDocument document = StagedScanFile();
    document.Views.MainView = kView3D;
    c->OpenDocument(document, ".CAF");
    EXPECT_EQ(c->Doc().Views.MainView, kView3D);
    EXPECT_TRUE(view_.switches.empty());  // a painted view is drawn by the redraw
}

TEST_F(DocumentLifeCycle, TheIsolinesChartIsLoadedWhenItsDocumentOpensAndItsSettingsChange) {
    auto c = NewDocument();
    StagingDocument document = StagedScanFile();
    document.Views.MainView = kViewIsolines;
    c->OpenDocument(document, ".CAF");
    EXPECT_EQ(c->Doc().Views.MainView, kViewIsolines);
    // Opening loads the chart with a single switch; a second entry would mean it was loaded twice.
    EXPECT_EQ(view_.switches, std::vector<std::uint8_t>{kViewIsolines});
    // New document settings (mesh, zones, colours) reload it; in a painted view the redraw shows them.
    TOptional options = c->Doc().Options;
    // Flipped so that the settings applied really differ from those in use.
    options.ISOMESHED = !options.ISOMESHED;
    c->ApplyDocumentSettings(options, false);
    EXPECT_EQ(view_.switches, (std::vector<std::uint8_t>{kViewIsolines, kViewIsolines}));
    // Written straight into the record, which tells the view nothing, so the count of 2 below also
    // proves that applying settings in this mode adds no switch.
    c->Doc().Views.MainView = kView2D;
    c->ApplyDocumentSettings(options, false);
    EXPECT_EQ(view_.switches.size(), 2u);
}

TEST_F(DocumentLifeCycle, ClosingAModifiedNewDocumentAsksAndCancelKeepsItOpen) {
    auto c = NewDocument();
    c->Doc().Modified = true;
    // Queues the reply for the next question only; each CloseQuery below that asks needs one of
    // its own.
    notifier_.Answer(mbCancel);
    EXPECT_FALSE(c->CloseQuery());
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0], "Do you want to save the changes you made to Untitled1.CAF?");
    EXPECT_TRUE(c->Doc().Closing);

    // Yes leads to Save As; cancelling it keeps the window and the changes.
    notifier_.Answer(mbYes);
    EXPECT_FALSE(c->CloseQuery());
    // The chooser has no answer queued and so cancels, but the call is logged all the same. The
    // entry reads name, filter index and folder, with the folder empty here.
    ASSERT_EQ(chooser_.saveAsCalls.size(), 1u);
    EXPECT_EQ(chooser_.saveAsCalls[0], "Untitled1.CAF|1|");

    notifier_.Answer(mbNo);
    // No lets the window close with the changes dropped, without another Save As dialog.
    EXPECT_TRUE(c->CloseQuery());
}

TEST_F(DocumentLifeCycle, ClosingAnUntitledDocumentSavedBeforeSavesItDirectly) {
    auto c = NewDocument();
    c->Doc().Scans[0].SCANNAME = Out("Untitled9.CAF");
    // The version marks the document as saved before. Despite the Untitled name, Yes then writes
    // straight to the path in SCANNAME, and that save raises the version from 2 to 3.
    c->Doc().FileInfo.VERSION = 2;
    c->Doc().Modified = true;
    notifier_.Answer(mbYes);
    EXPECT_TRUE(c->CloseQuery());
    EXPECT_TRUE(chooser_.saveAsCalls.empty());
    EXPECT_TRUE(Exists(Out("Untitled9.CAF")));
    EXPECT_EQ(c->Doc().FileInfo.VERSION, 3);
}

TEST_F(DocumentLifeCycle, ClosingAScanFileAsksAboutItsDocumentNameButKeepsItsOwnWhenItStays) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan(Out("sample.RD"), 10, 0.02f, 5);
    d.Modified = true;
    // An earlier document of the same sample lies beside the scan file.
    { std::ofstream(Out("sample.CAF")) << "earlier analysis"; }
    notifier_.Answer(mbCancel);
    EXPECT_FALSE(c->CloseQuery());
    // The question shows the .CAF name the document would be saved under, while SCANNAME has to be
    // the .RD file again once the call returns. If the .CAF name stayed, a later save would take
    // it for the document's own file and overwrite the earlier analysis.
    EXPECT_EQ(notifier_.MessageTexts().back(), "Do you want to save the changes you made to " + Out("sample.CAF") + "?");
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("sample.RD"));
    // Yes with the Save As dialog cancelled: the window stays under its own name as well.
    notifier_.Answer(mbYes);
    EXPECT_FALSE(c->CloseQuery());
    EXPECT_EQ(chooser_.saveAsCalls.size(), 1u);
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("sample.RD"));

    // So Save and the next close question go through the Save As dialog, never straight over
    // the earlier document.
    EXPECT_FALSE(c->SaveDocument());
    notifier_.Answer(mbYes);
    EXPECT_FALSE(c->CloseQuery());
    // One dialog from the Yes above, one from SaveDocument and one from this second Yes: none of
    // the three saved without asking.
    EXPECT_EQ(chooser_.saveAsCalls.size(), 3u);
    std::ifstream earlier(Out("sample.CAF"));
    std::string text;
    // The first line still being the old text shows that the file beside the scan was not written
    // to by any of the attempts.
    std::getline(earlier, text);
    EXPECT_EQ(text, "earlier analysis");
    EXPECT_TRUE(d.Modified);

    // The same when the save on closing fails by an error (the XML measurement needs a scan
    // mode).
    d.Scans[0].SCANTYPE = "";
    // This time the dialog is confirmed, so the failure comes from the writing itself and not from
    // a cancel.
    chooser_.saveAs.push_back(SaveAsChoice{Out("sample.XRDML"), 1});
    notifier_.Answer(mbYes);
    // The error leaves CloseQuery as an exception, so the scan's own name has to be restored on
    // that way out too, and the document has to stay modified.
    EXPECT_THROW(c->CloseQuery(), Exception);
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("sample.RD"));
    EXPECT_TRUE(d.Modified);
}

TEST_F(DocumentLifeCycle, ClosingIsRefusedWithoutQuestionWhileAToolRuns) {
    auto c = NewDocument();
    c->Doc().Modified = true;
    // While this activity is open CloseQuery returns false before it asks, so no reply is queued
    // although the document is modified.
    c->Doc().Begin(DocumentActivity::Treatment);
    EXPECT_FALSE(c->CloseQuery());
    EXPECT_TRUE(notifier_.MessageTexts().empty());
    // Each Begin is paired with its End; with Treatment still open the batch case below would be
    // refused for the wrong reason.
    c->Doc().End(DocumentActivity::Treatment);
    // With nothing to save no question comes up, and the result depends on the running batch
    // alone.
    c->Doc().Modified = false;
    c->Doc().Begin(DocumentActivity::Batch);  // a batch alone does not hold the window
    EXPECT_TRUE(c->CloseQuery());
}

TEST_F(DocumentLifeCycle, ApplyingATemplateKeepsTheRadiationOfAScan) {
    TOptional options;
    InitOptional(options, GetUserSettings());
    options.RADIATION = 2.2897f;
    options.RADIATIONTYPE = 3;
    options.BACKCOLOR = 0x00FF00;
    std::int32_t status = -1;
    ExportCLT(Path("other.CLT"), options, status);
    ASSERT_EQ(status, 0);
    // The chooser gives this file to each ApplyTemplate call until the field is changed.
    chooser_.templateFile = Path("other.CLT");

    auto empty = NewDocument();
    empty->ApplyTemplate();
    EXPECT_FLOAT_EQ(empty->Doc().Options.RADIATION, 2.2897f);
    EXPECT_EQ(empty->Doc().Options.BACKCOLOR, 0x00FF00);
    EXPECT_TRUE(empty->Doc().Modified);
    // Applying a template also makes its folder the last used directory.
    EXPECT_EQ(GetUserSettings().LastDirectory, config_.Folder());

    auto withScan = NewDocument();
    withScan->Doc().Scans[0] = MakeScan("a.RD", 10, 0.02f, 5);
    // Noted before the template is applied. A document with scan data keeps this wavelength, since
    // it belongs to the measurement, while settings such as the background colour are still taken
    // over.
    const float radiation = withScan->Doc().Options.RADIATION;
    withScan->ApplyTemplate();
    EXPECT_FLOAT_EQ(withScan->Doc().Options.RADIATION, radiation);
    EXPECT_EQ(withScan->Doc().Options.BACKCOLOR, 0x00FF00);
    // In the isolines view the chart is loaded again with the template's settings.
    EXPECT_TRUE(view_.switches.empty());
    // Set directly on the record, so the single switch found afterwards comes from ApplyTemplate.
    withScan->Doc().Views.MainView = kViewIsolines;
    withScan->ApplyTemplate();
    EXPECT_EQ(view_.switches, std::vector<std::uint8_t>{kViewIsolines});

    // Anything but an existing .CLT file does nothing.
    std::filesystem::copy_file(Path("other.CLT"), Path("other.TXT"));
    auto untouched = NewDocument();
    // The .TXT file is a copy of the valid template, so only its extension can be the reason it is
    // ignored; the other name has the right extension but no file.
    for (const std::string& name : {Path("missing.CLT"), Path("other.TXT")}) {
        chooser_.templateFile = name;
        untouched->ApplyTemplate();
        EXPECT_FALSE(untouched->Doc().Modified) << name;
    }
}

TEST_F(DocumentLifeCycle, NewDocumentsTakeTheSwitchesOfTheLastUsedSearchMatchSet) {
    // Nothing stored: the built-in set.
    const TSearchMatchScoreParameters builtIn = NewDocument()->Doc().SearchMatchSwitches;
    EXPECT_FALSE(builtIn.ALLOWPATTERNSHIFT);
    EXPECT_TRUE(builtIn.AUTORESIDUE);
    EXPECT_EQ(builtIn.DATASOURCE, 2);
    EXPECT_TRUE(builtIn.DEMOTEUNMATCHEDSTRONG);
    EXPECT_TRUE(builtIn.FOMMULTIPHASE);
    EXPECT_TRUE(builtIn.MATCHINTENSITY);
    EXPECT_DOUBLE_EQ(builtIn.TWOTHETASHIFT, 0);

    // Each switch is set to something other than the built-in value checked above, so one that is
    // not carried over shows up.
    TPSSearchMatch set;
    set.Name = "Minerals";
    set.AllowPatternShift = true;
    set.AutoResidue = false;
    set.DataSource = dsPeakList;
    set.DemoteUnmatchedStrong = false;
    set.MultiPhase = false;
    set.MatchIntensity = false;
    set.TwoThetaShift = -0.025;
    UserRegistry().WriteString("TColPSSearchMatch", "Minerals", set.GetParameterValues());
    // Two entries are needed: the set's values under its own name, and here the name under which
    // to look them up.
    UserRegistry().WriteString("TColPSSearchMatch", "Last Used", "Minerals");
    const TSearchMatchScoreParameters stored = NewDocument()->Doc().SearchMatchSwitches;
    EXPECT_TRUE(stored.ALLOWPATTERNSHIFT);
    EXPECT_FALSE(stored.AUTORESIDUE);
    EXPECT_EQ(stored.DATASOURCE, 1);
    EXPECT_FALSE(stored.DEMOTEUNMATCHEDSTRONG);
    EXPECT_FALSE(stored.FOMMULTIPHASE);
    EXPECT_FALSE(stored.MATCHINTENSITY);
    EXPECT_DOUBLE_EQ(stored.TWOTHETASHIFT, -0.025);
    EXPECT_FALSE(stored.TRACKRANGE);
}

TEST(DocumentExtent, PeaksAndVisiblePatternsWidenTheAngularExtent) {
    Document d(1, GetUserSettings());
    d.Options.RADIATION = 1.5406f;
    d.PeakTable->NOOFPEAKS = 2;
    d.PeakTable->TWOTHETA[1] = 30;
    d.PeakTable->TWOTHETA[2] = 40;
    // Adds an accepted pattern with one line per d value; an empty list gives a pattern without
    // lines.
    const auto accept = [&](std::vector<float> ds, bool visible) {
        TAcceptedPattern entry;
        entry.Pattern = NewReferencePattern();
        for (float dValue : ds) entry.Pattern->AddLine(dValue, 100, 1, 0, 0);
        entry.VISIBLE = visible;
        d.SearchParameter.Patterns.push_back(std::move(entry));
    };
    // With peaks alone the extent is the first and last peak with one degree added on either side:
    // 30 - 1 and 40 + 1.
    d.GetSPTMaxOrg();
    EXPECT_FLOAT_EQ(d.SearchParameter.TMAXORG, 41);
    EXPECT_FLOAT_EQ(d.SearchParameter.TMINORG, 29);

    accept({1.0f, 5.0f}, true);  // 2-theta 100.75 and 17.72 at this wavelength
    // Its lines lie at about 148.7 and 4.4 degrees, outside those of the visible pattern, so
    // counting a hidden pattern would widen both limits.
    accept({0.8f, 20.0f}, false);
    accept({}, true);  // no lines: no extent
    d.GetSPTMaxOrg();
    // The margin of one degree applies to pattern lines too, giving about 101.75 and 16.72.
    EXPECT_NEAR(d.SearchParameter.TMAXORG, DToTwoTheta(1.0f, 1.5406f) + 1, 1e-4);
    EXPECT_NEAR(d.SearchParameter.TMINORG, DToTwoTheta(5.0f, 1.5406f) - 1, 1e-4);

    // The limits hold.
    accept({0.77f, 50.0f}, true);
    d.GetSPTMaxOrg();
    EXPECT_FLOAT_EQ(d.SearchParameter.TMAXORG, 179);
    EXPECT_FLOAT_EQ(d.SearchParameter.TMINORG, 1);
}

TEST(DocumentExtent, MultiScanIntensityRangesCoverOnlyTheCommonWindow) {
    Document d(1, GetUserSettings());
    d.Scans[0] = MakeScan("a", 10, 1, 5);  // 10..14, counts 100..104
    d.Scans.push_back(MakeScan("b", 12, 1, 5));  // 12..16
    d.Scans[1].IOBS = {7, 3, 9, 1, 5};
    d.Scans.push_back(MakeScan("c", 12, 1, 3));
    d.Scans[2].IOBS.clear();  // no counts: falls back to its stored limits
    d.Scans[2].IMINORG = 11;
    d.Scans[2].IMAXORG = 22;
    d.Rescale3D();
    // Scan b starts two steps of 1 after the joint start: (10 - 12) / 1 = -2.
    EXPECT_EQ(d.Scans[1].ADDON3D, -2);
    EXPECT_EQ(d.Scans[0].IMIN3D, 100);
    EXPECT_EQ(d.Scans[0].IMAX3D, 104);
    // The lowest and highest of the counts 7, 3, 9, 1, 5; both the working pair and the
    // whole-range copies start from them.
    EXPECT_EQ(d.Scans[1].IMIN3D, 1);
    EXPECT_EQ(d.Scans[1].IMAX3D, 9);
    EXPECT_EQ(d.Scans[1].IMAX3DORG, 9);
    EXPECT_EQ(d.Scans[2].IMIN3D, 11);
    EXPECT_EQ(d.Scans[2].IMAX3DORG, 22);

    // Only the visible scans, and the whole-range copies stay.
    d.Scans[1].NOOFDATA3D = 4;
    d.Scans[1].ADDON3D = 0;  // points 0..3 only
    // This count is raised in a scan that is then hidden, so its maximum staying at 104 proves
    // that hidden scans are passed over.
    d.Scans[0].IOBS[0] = 1000;
    d.Scans[1].IOBS[2] = 50;
    d.Scans[0].SCANVISIBLE = false;
    d.Scans[1].SCANVISIBLE = true;
    // The window now takes in 7, 3, 50, 1, hence a minimum of 1 and a maximum of 50. With false
    // the copy IMAX3DORG keeps the 9 from the rescale.
    d.UpdateScanIntensityRanges(false);
    EXPECT_EQ(d.Scans[0].IMAX3D, 104);
    EXPECT_EQ(d.Scans[1].IMAX3D, 50);
    EXPECT_EQ(d.Scans[1].IMIN3D, 1);
    EXPECT_EQ(d.Scans[1].IMAX3DORG, 9);
}

TEST(DocumentExtent, GridOfATinyStepUnderAWideScanStopsAtTheLargestPointCount) {
    Document d(1, GetUserSettings());
    d.Scans[0] = MakeScan("tiny", 4.98f, 1e-7f, 876);
    d.Scans.push_back(MakeScan("wide", 4.98f, 130, 876));  // up to 113755 degrees
    // The joint range of about 113750 degrees in steps of 1e-7 would need over 10^12 points.
    // Converting such a number to a 32-bit integer is undefined in C++, so the limit has to be
    // applied before the conversion.
    d.Rescale3D();
    EXPECT_EQ(d.Scans[0].NOOFDATA3D, INT32_MAX);
    EXPECT_EQ(d.Scans[0].NOOFDATA3DORG, INT32_MAX);
    EXPECT_EQ(d.Scans[0].ADDON3D, 0);
    // Each scan is counted by its own step: 875 steps of 130 and the first point make 876, well
    // inside the limit.
    EXPECT_EQ(d.Scans[1].NOOFDATA3D, 876);
    EXPECT_EQ(d.MultiGridPoints, INT32_MAX);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(DocumentRecord, ViewTabsAndBackups) {
    // Pairs of view mode and tab index. The tabs follow another order than the modes, and mode 0
    // falls to tab 4, the tab of mode 1.
    const std::pair<std::uint8_t, int> tabs[] = {{1, 4}, {2, 2}, {3, 1}, {4, 5}, {5, 0}, {6, 3}, {0, 4}};
    for (const auto& [mode, tab] : tabs) EXPECT_EQ(ViewTabIndex(mode), tab) << int(mode);

    test::TempConfig config;
    Document d(1, GetUserSettings());
    d.Scans.push_back(MakeScan("b.RD", 10, 0.02f, 3));
    d.Views.MainView = kView3D;
    // The backup takes the scans and the view modes together; the two scans are the default one
    // and the one added above.
    d.BackupDocument();
    EXPECT_EQ(d.ScansBackup.size(), 2u);
    EXPECT_EQ(d.ScansBackup[1].SCANNAME, "b.RD");
    EXPECT_EQ(d.ViewModesBackup.MainView, kView3D);
    d.ClearScansBackup(GetUserSettings());
    // Clearing leaves one default scan without counts and not an empty list, so the backup has the
    // same shape as a new document's scans.
    ASSERT_EQ(d.ScansBackup.size(), 1u);
    EXPECT_TRUE(d.ScansBackup[0].IOBS.empty());
}

}  // namespace
}  // namespace qv

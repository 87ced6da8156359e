// The command table as a table: what is enabled, checked and captioned in given application
// states, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "commands/Commands.h"
#include "core/UserSettings.h"
#include "document/Document.h"
#include "document/PaneDocking.h"
#include "treatments/SorvelActions.h"

namespace qv {
namespace {

// An idle document with a working scan in the analyze view, angle axis.
DocumentCommandState ScanDocument() {
    // The common starting point of the rule tests. It meets the usual conditions, and the tests
    // then change a field or two, so a changed result can be traced to that field. Peaks,
    // patterns, candidates and undo captions are left at their defaults, and a test that needs
    // them sets them itself.
    DocumentCommandState d;
    d.HasScanData = true;
    d.MainView = 1;
    d.ScanAxis = 1;
    return d;
}

// Database and printer are present, but ModifiableDatabase stays at its default, so tests of user
// patterns have to set it. The tests call this again after each change to their document state.
CommandState WithDocument(const DocumentCommandState& d, int windows = 1) {
    CommandState s;
    s.Active = d;
    s.DocumentWindows = windows;
    s.Database = true;
    s.Printer = true;
    s.PrinterName = "Office";
    return s;
}

// Returns the raw update, in which an unset field means that the rule had nothing to say about it.
// EXPECT is used because the fatal ASSERT macros work only in functions returning void. The empty
// update keeps the test running after an unknown name.
CommandUpdate Eval(std::string_view name, const CommandState& s) {
    const Command* c = FindCommand(name);
    EXPECT_NE(c, nullptr) << name;
    return c ? EvaluateCommand(*c, s) : CommandUpdate{};
}

// Enabled as the action shows it after an update from its initial state.
bool Enabled(std::string_view name, const CommandState& s) {
    const Command* c = FindCommand(name);
    EXPECT_NE(c, nullptr) << name;
    if (!c) return false;
    // An update without an Enabled value leaves the action as it is, so the initial state decides.
    // This is the case for commands that have no enable rule.
    return EvaluateCommand(*c, s).Enabled.value_or(c->InitiallyEnabled);
}

TEST(CommandTable, HoldsEveryCommandOnceWithItsKindAndDescriptor) {
    const auto commands = MainCommands();
    ASSERT_EQ(commands.size(), 174u);
    std::set<std::string_view> names;
    int sorvel = 0, standard = 0;
    for (const Command& c : commands) {
        // The insert reports false when the name is already in the set, which is how a duplicate
        // row is found and named.
        EXPECT_TRUE(names.insert(c.Name).second) << "twice: " << c.Name;
        EXPECT_FALSE(c.Category.empty()) << c.Name;
        sorvel += c.Kind == CommandKind::Sorvel;
        standard += c.Kind == CommandKind::Standard;
        // Only the descriptors of the parameter-set actions bind anything.
        const ActionDescriptor d = DescriptorOf(c);
        EXPECT_EQ(d.Name, c.Name);
        // The check works both ways: a command marked Sorvel must be known to FindSorvelAction,
        // and a name known there must be marked Sorvel. Adding an action to one table only fails
        // here.
        EXPECT_EQ(c.Kind == CommandKind::Sorvel, FindSorvelAction(c.Name) != nullptr) << c.Name;
        if (c.Kind != CommandKind::Sorvel) {
            EXPECT_TRUE(d.ColPSName.empty() && !d.IsTreatment) << c.Name;
        }
    }
    // With the 7 standard commands this leaves 140 of the 174 rows for the remaining kinds. A new
    // row changes the total, and one of these counts too if it is of either kind.
    EXPECT_EQ(sorvel, 27);
    EXPECT_EQ(standard, 7);
    const ActionDescriptor peaks = DescriptorOf(*FindCommand("actSearchPeaks"));
    EXPECT_EQ(peaks.ColPSName, "TColPSPeakSearch");
    EXPECT_EQ(peaks.TreatmentName, "TPeakSearch");
    EXPECT_TRUE(peaks.IsTreatment && peaks.UseInBatch);
    // An unknown name gives null and not a default row, and the helpers above rely on this.
    EXPECT_EQ(FindCommand("actNoSuchCommand"), nullptr);
}

TEST(CommandTable, ShortcutsBelongToExactlyTheListedCommands) {
    const std::map<std::string_view, std::string_view> expected = {
        {"actCreateNewDoc", "Ctrl+N"}, {"actOpenDoc", "Ctrl+O"},  {"actInsertMeasurement", "Ctrl+I"},
        {"actSaveDoc", "Ctrl+S"},      {"actPrintGraphics", "Ctrl+P"}, {"actUndo", "Ctrl+Z"},
        {"actRedo", "Ctrl+Y"},         {"actCut", "Ctrl+X"},      {"actCopy", "Ctrl+C"},
        {"actPaste", "Ctrl+V"},        {"actSelectAll", "Ctrl+A"}, {"actZoomOut", "Ctrl+F"},
        {"actShowHelp", "F1"}};
    // Collects just the rows that have a shortcut. Comparing whole maps then finds a lost
    // shortcut, a changed one and one given to a command that is not listed.
    std::map<std::string_view, std::string_view> found;
    for (const Command& c : MainCommands())
        if (!c.ShortCut.empty()) found[c.Name] = c.ShortCut;
    EXPECT_EQ(found, expected);
}

TEST(CommandTable, CaptionsHintsAndHelpContextsOfSampleRows) {
    struct Row {
        std::string_view name, caption, hint;
        int help;
    };
    // The rows cover the different forms of text: a hint that repeats the caption, a hint of its
    // own, a caption that is just the command's name, an empty hint, and commands with help
    // context 0.
    const Row rows[] = {
        {"actInsertMeasurement", "&Insert...", "Insert a Measurement", 10030},
        {"actSaveDoc", "Save Document", "Save Document", 10050},
        {"actCombineWithAnchor", "Add / Su&btract Scans...", "Combine other Scans with Anchor Scan", 16130},
        {"actSpectralLines", "&Spectral Lines", "Display Spectral Lines", 24010},
        {"actSetIsoRotateZMode", "actSetIsoRotateZMode", "Switch to Rotate Along Z Axis Mode in Isolines View", 0},
        {"actBatchRichTextReport", "Rich Text Report", "", 0},
        {"actCloseAllExit", "Exit", "Close all Documents and Exit Velkor Quorvanta", 10140},
        {"actShowAbout", "About Velkor Quorvanta...", "About Velkor Quorvanta", 30060},
    };
    for (const Row& r : rows) {
        const Command* c = FindCommand(r.name);
        // ASSERT ends the test here, as the lines below read through the pointer.
        ASSERT_NE(c, nullptr) << r.name;
        EXPECT_EQ(c->Caption, r.caption) << r.name;
        EXPECT_EQ(c->Hint, r.hint) << r.name;
        EXPECT_EQ(c->HelpContext, r.help) << r.name;
    }
    // A "same" hint never keeps the accelerator or the trailing dots.
    for (const Command& c : MainCommands()) {
        // An empty hint passes both checks. The second one lets a single text through, "Save
        // Document As...", which keeps its dots.
        EXPECT_EQ(c.Hint.find('&'), std::string_view::npos) << c.Name;
        EXPECT_FALSE(c.Hint.ends_with("..") && c.Hint != "Save Document As...") << c.Name;
    }
}

TEST(CommandRules, WithoutDocumentOnlyTheApplicationCommandsStayEnabled) {
    // Database, its modifiable flag and printer are all set, so a command that is disabled in the
    // first part is disabled for lack of a document and not for lack of one of these.
    CommandState s;
    s.Database = true;
    s.ModifiableDatabase = true;
    s.Printer = true;
    std::set<std::string_view> enabled, leftAlone;
    for (const Command& c : MainCommands()) {
        const CommandUpdate u = EvaluateCommand(c, s);
        EXPECT_FALSE(u.Checked.has_value()) << c.Name << ": checked state changes without a document";
        // Sorts each command by what its rule says. One that has an enable rule but gets no answer
        // from it goes to leftAlone. The others go to enabled if the rule, or without a rule the
        // initial state, says so. Disabled commands are in neither set.
        if (c.Enabled && !u.Enabled) leftAlone.insert(c.Name);
        else if (u.Enabled.value_or(c.InitiallyEnabled)) enabled.insert(c.Name);
    }
    const std::set<std::string_view> expected = {
        "actCreateNewDoc", "actOpenDoc", "actOpenRecentFile", "actLoadRefPatByNumber", "actLoadRefPatByString",
        "actRestrictions", "actLoadSubsetToPatList", "actDeleteUserPatFromDB", "actBraggCalculator",
        "actAlphaBetaCalculator", "actMACCalculator", "actScherrerCalculator", "actPeriodicTable", "actShowHelp",
        "actUsingHelp", "actVudWeb", "actSendFeedback", "actReleaseNotes", "actShowAbout", "actSetOptions",
        "actReportSettings", "actSetHeaderFooter", "actSetupPage", "actSetupPrint", "actSetupPageReport",
        "actSetupPrinterReport", "actCloseAllExit",
        // The program's own settings and sets: nothing is busy without a document window.
        "actSetDefaults", "actImportUserSettings", "actExportUserSettings", "actImportParameters",
        "actEditParameterSets", "actSetUserBatches",
        // Commands without an update rule: pop-up list configuration (refills every window),
        // batch and report step names, the slit conversions reached by name, the word report.
        "actConfigureScanList", "actConfigurePeakList", "actConfigurePatternList", "actConfigureAnchorScanList",
        "actConfigureCandidateList", "actSubtractBackground", "actBatchWordReport", "actBatchRichTextReport",
        "actReportHistory", "actReportMeasParameters", "actConvertFDSToADS", "actConvertADSToFDS",
        "actCreateWordReport"};
    EXPECT_EQ(enabled, expected);
    // An empty set means that every enable rule gives a definite answer even without a document. A
    // rule that gave none would leave the action in the state of the document just closed.
    EXPECT_EQ(leftAlone, std::set<std::string_view>{});
    // With a document they follow its busy state, and closing it enables them again.
    DocumentCommandState busy = ScanDocument();
    busy.Busy = true;
    // Three states for each command: a busy document refuses it, an idle one allows it, and no
    // document at all allows it as well. "No document" must therefore not be treated like "not
    // idle".
    for (std::string_view name : {"actSetDefaults", "actImportUserSettings", "actExportUserSettings",
                                  "actImportParameters", "actEditParameterSets", "actSetUserBatches"}) {
        EXPECT_FALSE(Enabled(name, WithDocument(busy))) << name;
        EXPECT_TRUE(Enabled(name, WithDocument(ScanDocument()))) << name;
        EXPECT_TRUE(Enabled(name, s)) << name;
    }

    // Without a complete database, its commands go too; the setups stay (prints go to PDF).
    CommandState bare;
    // The default state has neither database nor printer, so the same state shows both halves: the
    // database commands go, the setup commands stay.
    for (std::string_view name : {"actLoadRefPatByNumber", "actLoadSubsetToPatList", "actDeleteUserPatFromDB"})
        EXPECT_FALSE(Enabled(name, bare)) << name;
    for (std::string_view name : {"actSetupPage", "actSetupPrint", "actSetupPageReport", "actSetupPrinterReport"})
        EXPECT_TRUE(Enabled(name, bare)) << name;
}

TEST(CommandRules, PrinterCommandsAndPrintHint) {
    CommandState s = WithDocument(ScanDocument());
    // The name comes from WithDocument. Below, only the Printer flag is cleared while the name
    // stays "Office", so the flag and not the name decides which hint appears.
    EXPECT_EQ(Eval("actPrintGraphics", s).Hint, "Print graphics on Office");
    s.Printer = false;
    EXPECT_EQ(Eval("actPrintGraphics", s).Hint, "No printer installed.");
    // The hint function can be called without a command or a document and gives the same text as
    // the update.
    EXPECT_EQ(PrintGraphicsHint(CommandState{}), "No printer installed.");
    // Without a printer the prints go to PDF files: the commands stay enabled.
    for (std::string_view name : {"actPrintGraphics", "actPrintPreview", "actSetupPage", "actSetupPrint",
                                  "actSetupPageReport", "actSetupPrinterReport"})
        EXPECT_TRUE(Enabled(name, s)) << name;
}

TEST(CommandRules, DeleteAllTextNeedsTextAndAnIdleDocument) {
    DocumentCommandState d = ScanDocument();
    EXPECT_FALSE(Enabled("actDeleteAllText", WithDocument(d)));
    // Text is added first and the document made busy after that, so the last refusal comes from
    // the busy state while the text is still there.
    d.HasLettering = true;
    EXPECT_TRUE(Enabled("actDeleteAllText", WithDocument(d)));
    d.Busy = true;
    EXPECT_FALSE(Enabled("actDeleteAllText", WithDocument(d)));
}

TEST(CommandRules, WindowArrangementNeedsTwoDocumentWindows) {
    for (std::string_view name :
         {"actCascadeWindows", "actTileWindowsHorizontal", "actTileWindowsVertical", "actArrangeIcons"}) {
        // The same document is used with one and then two windows, so the window count alone makes
        // the difference.
        EXPECT_FALSE(Enabled(name, WithDocument(ScanDocument(), 1))) << name;
        EXPECT_TRUE(Enabled(name, WithDocument(ScanDocument(), 2))) << name;
    }
}

TEST(CommandRules, RetrievalWithoutDocumentAndWithBusyOrNonAngleDocument) {
    CommandState none;
    none.Database = true;
    DocumentCommandState busy = ScanDocument();
    busy.Busy = true;
    DocumentCommandState psi = ScanDocument();
    psi.ScanAxis = 5;  // not an angle axis
    for (std::string_view name : {"actLoadRefPatByNumber", "actLoadRefPatByString", "actRestrictions"}) {
        // Without a document a database is enough. Once there is a document it adds conditions: it
        // must be idle and its scan must have an angle axis. So opening a document can disable
        // these commands.
        EXPECT_TRUE(Enabled(name, none)) << name;
        EXPECT_TRUE(Enabled(name, WithDocument(ScanDocument()))) << name;
        EXPECT_FALSE(Enabled(name, WithDocument(busy))) << name;
        EXPECT_FALSE(Enabled(name, WithDocument(psi))) << name;
    }
    // Load Subset does not care about the axis.
    EXPECT_TRUE(Enabled("actLoadSubsetToPatList", WithDocument(psi)));
    EXPECT_FALSE(Enabled("actLoadSubsetToPatList", WithDocument(busy)));
}

TEST(CommandRules, AngleAxisAndSlitConversionChoice) {
    // Axes 0, 1, 2, 11 and 12 are angle axes, and 3 to 10 are not.
    for (int axis = 0; axis <= 12; ++axis) EXPECT_EQ(IsAngleAxis(axis), axis < 3 || axis > 10) << axis;
    EXPECT_EQ(DivergenceSlitTreatment(true), "actConvertADSToFDS");
    EXPECT_EQ(DivergenceSlitTreatment(false), "actConvertFDSToADS");
    // Beam overflow needs a fixed slit and one of the axes 1 to 4 or 12; the slit conversion only
    // the axis.
    for (int axis : {0, 1, 4, 5, 11, 12}) {
        DocumentCommandState d = ScanDocument();
        d.ScanAxis = static_cast<std::uint8_t>(axis);
        // The slit axes are not the angle axes: 4 is a slit axis but no angle axis, while 0 and 11
        // are angle axes but no slit axes. The loop includes these values so that using the wrong
        // one of the two rules would be noticed.
        const bool slitAxis = (axis >= 1 && axis <= 4) || axis == 12;
        EXPECT_EQ(Enabled("actConvertDivergenceSlit", WithDocument(d)), slitAxis) << axis;
        EXPECT_EQ(Enabled("actCorrectBeamOverflow", WithDocument(d)), slitAxis) << axis;
        d.AutomaticSlitScan = true;
        EXPECT_FALSE(Enabled("actCorrectBeamOverflow", WithDocument(d))) << axis;
    }
}

TEST(CommandRules, UserPatternNeedsModifiableDatabase) {
    DocumentCommandState d = ScanDocument();
    // Adding a pattern needs peaks in the scan as well, so they are set from the start and the
    // database flags alone decide below.
    d.HasPeaks = true;
    CommandState s = WithDocument(d);
    EXPECT_FALSE(Enabled("actAddUserPattern", s));
    EXPECT_FALSE(Enabled("actDeleteUserPatFromDB", s));
    s.ModifiableDatabase = true;
    EXPECT_TRUE(Enabled("actAddUserPattern", s));
    EXPECT_TRUE(Enabled("actDeleteUserPatFromDB", s));
    // ModifiableDatabase is still true here. It does not help without a database: both flags are
    // needed.
    s.Database = false;
    EXPECT_FALSE(Enabled("actAddUserPattern", s));
    EXPECT_FALSE(Enabled("actDeleteUserPatFromDB", s));
}

TEST(CommandRules, UndoAndRedoCaptionFollowTheNewestEntry) {
    DocumentCommandState d = ScanDocument();
    // Empty captions mean that there is nothing to undo or redo. Caption and hint then say so and
    // the command is disabled.
    CommandUpdate u = Eval("actUndo", WithDocument(d));
    EXPECT_EQ(u.Caption, "Can't Undo");
    EXPECT_EQ(u.Hint, "Can't Undo");
    // The comparison is with an optional value, so an update that left Enabled unset would fail.
    // The rule has to say false itself.
    EXPECT_EQ(u.Enabled, false);
    d.UndoCaption = "Smoothing";
    d.RedoCaption = "Peak Search";
    u = Eval("actUndo", WithDocument(d));
    EXPECT_EQ(u.Caption, "Undo Smoothing");
    EXPECT_EQ(u.Enabled, true);
    EXPECT_EQ(Eval("actRedo", WithDocument(d)).Caption, "Redo Peak Search");
    // A busy document disables the command but does not change its text, so the menu still names
    // the step that can be undone afterwards.
    d.Busy = true;
    EXPECT_EQ(Eval("actUndo", WithDocument(d)).Enabled, false);
    EXPECT_EQ(Eval("actUndo", WithDocument(d)).Caption, "Undo Smoothing");
    // A step named after a batch holding "&": the menu entry quotes it, the hint shows it as it is.
    d.UndoCaption = "Batch A&B";
    d.RedoCaption = "Batch R&D";
    EXPECT_EQ(Eval("actUndo", WithDocument(d)).Caption, "Undo Batch A&&B");
    EXPECT_EQ(Eval("actUndo", WithDocument(d)).Hint, "Undo Batch A&B");
    EXPECT_EQ(Eval("actRedo", WithDocument(d)).Caption, "Redo Batch R&&D");
    // The last document closed: its entries no longer show.
    CommandState none;
    // The update must carry the text even without a document. If it left the caption unset, the
    // menu would keep the last one, such as "Undo Batch A&&B".
    EXPECT_EQ(Eval("actUndo", none).Caption, "Can't Undo");
    EXPECT_EQ(Eval("actRedo", none).Hint, "Can't Redo");
}

TEST(CommandRules, SearchMatchSwitches) {
    // The first line holds the document's state, the second the expected result for each of the
    // three groups of switches.
    struct Case {
        bool scan, busy, patterns, candidates, included;
        bool plain, shift, autoResidue;  // Match Intensity and the like; Allow Pattern Shift; Auto Residue
    };
    // The plain switches need scan data, an idle document, and patterns or candidates. Pattern
    // shift also needs an included peak: the second row has patterns but no such peak and gives
    // true, false. Auto Residue needs candidates, so the third row, with patterns only, refuses it
    // and the fourth allows it.
    const Case cases[] = {
        {true, false, false, false, true, false, false, false},  // nothing to score
        {true, false, true, false, false, true, false, false},   // patterns, no included peak
        {true, false, true, false, true, true, true, false},
        {true, false, false, true, true, true, true, true},      // candidates
        {false, false, true, true, true, false, false, false},   // no scan data
        {true, true, true, true, true, false, false, false},     // busy
    };
    for (const Case& c : cases) {
        DocumentCommandState d = ScanDocument();
        d.HasScanData = c.scan, d.Busy = c.busy, d.HasPatterns = c.patterns, d.HasCandidates = c.candidates;
        d.HasIncludedPeaks = c.included;
        const CommandState s = WithDocument(d);
        for (std::string_view name : {"actMatchIntensity", "actMultiPhase", "actSinglePhase", "actDataSourceBoth",
                                      "actTogglePhase", "actDemoteUnmatchedStrong", "actTrackRange"})
            EXPECT_EQ(Enabled(name, s), c.plain) << name;
        EXPECT_EQ(Enabled("actPatternShift", s), c.shift);
        // Toggling the data source follows the stricter rule of the pattern shift, although
        // choosing "both" directly follows the plain one.
        EXPECT_EQ(Enabled("actToggleDataSource", s), c.shift);
        EXPECT_EQ(Enabled("actAutoResidue", s), c.autoResidue);
    }
}

TEST(CommandRules, SwitchesCheckedStateAndImagesFollowTheDocument) {
    DocumentCommandState d = ScanDocument();
    // DATASOURCE 2 stands for both sources and 1 for the peak list, as the checked states and
    // images below show. The value must differ from 0 and 1 here, so that the choice for "both" is
    // the one checked.
    d.Switches.DATASOURCE = 2;
    d.Switches.FOMMULTIPHASE = true;
    const CommandState s = WithDocument(d);
    EXPECT_EQ(Eval("actDataSourceBoth", s).Checked, true);
    EXPECT_EQ(Eval("actDataSourceProfile", s).Checked, false);
    EXPECT_EQ(Eval("actMultiPhase", s).Checked, true);
    EXPECT_EQ(Eval("actSinglePhase", s).Checked, false);
    // A toggle borrows the picture of the choice now in force. The update gives the name of that
    // command, not an image key.
    EXPECT_EQ(Eval("actToggleDataSource", s).ImageOf, "actDataSourceBoth");
    EXPECT_EQ(Eval("actTogglePhase", s).ImageOf, "actMultiPhase");
    d.Switches.DATASOURCE = 1;
    d.Switches.FOMMULTIPHASE = false;
    EXPECT_EQ(Eval("actToggleDataSource", WithDocument(d)).ImageOf, "actDataSourcePeakList");
    EXPECT_EQ(Eval("actTogglePhase", WithDocument(d)).ImageOf, "actSinglePhase");
}

TEST(CommandRules, PaneCommands) {
    DocumentCommandState d = ScanDocument();
    // With the pages pane hidden, a list docked in its tabs has no place to appear, so its command
    // is disabled. Docked elsewhere it can be shown.
    d.PagesPaneVisible = false;
    d.ListPaneDockedOutsidePages[DocumentCommandState::ScanPane] = false;
    EXPECT_FALSE(Enabled("actShowScansPane", WithDocument(d)));
    d.ListPaneDockedOutsidePages[DocumentCommandState::ScanPane] = true;
    EXPECT_TRUE(Enabled("actShowScansPane", WithDocument(d)));
    // The docking flags are kept for each list: moving the scan list out does nothing for the peak
    // list, which is still in the hidden pages.
    EXPECT_FALSE(Enabled("actShowPeaksPane", WithDocument(d)));
    EXPECT_TRUE(Enabled("actShowPagesPane", WithDocument(d)));
    d.MainGraphMaximized = true;
    for (std::string_view name : {"actLockPanes", "actSetPanesToDefault", "actShowDiffPane", "actShowPagesPane",
                                  "actShowScansPane", "actShowPeaksPane", "actShowPatternPane",
                                  "actShowAnchorScanDataPane"})
        EXPECT_FALSE(Enabled(name, WithDocument(d))) << name;
    // While the main graph is maximized the other pane commands are refused, but this one must
    // stay enabled, as it is the way back. Its check mark shows the state.
    EXPECT_TRUE(Enabled("actMaximizeMainGraph", WithDocument(d)));
    EXPECT_EQ(Eval("actMaximizeMainGraph", WithDocument(d)).Checked, true);
    // Nothing beside the main graph: it cannot be maximized.
    d = ScanDocument();
    d.DiffPaneVisible = d.PagesPaneVisible = false;
    EXPECT_FALSE(Enabled("actMaximizeMainGraph", WithDocument(d)));
    // One list docked outside the pages is enough to give the main graph something to be maximized
    // over.
    d.ListPaneDockedOutsidePages[DocumentCommandState::PeakPane] = true;
    EXPECT_TRUE(Enabled("actMaximizeMainGraph", WithDocument(d)));
}

TEST(CommandRules, IsolinesPatternViewAndFitting) {
    DocumentCommandState iso = ScanDocument();
    iso.MainView = 5;
    // Zoom and patterns are set so that these cannot be the reason for a refusal. Zoom Previous,
    // for example, has a step to go back to and is refused because of the view.
    iso.Zoomed = iso.CanZoomPrevious = true;
    iso.HasPatterns = true;
    for (std::string_view name : {"actSetZoomMode", "actSetSelectMode", "actSetCPS", "actSpectralLines",
                                  "actSetManualRanges", "actZoomPrevious", "actSetTextMode", "actSetEraserMode",
                                  "actSetXAxis"})
        EXPECT_FALSE(Enabled(name, WithDocument(iso))) << name;
    EXPECT_TRUE(Enabled("actSetIsoZoomMode", WithDocument(iso)));
    // Zooming works in any isolines display, but moving needs the meshed or shaded one.
    EXPECT_FALSE(Enabled("actSetIsoMoveMode", WithDocument(iso)));
    iso.IsoMeshedOrShaded = true;
    EXPECT_TRUE(Enabled("actSetIsoMoveMode", WithDocument(iso)));

    // Starts from an empty state and not from ScanDocument: the pattern view's axis and zoom
    // commands must work without scan data.
    DocumentCommandState pattern;
    pattern.MainView = 4;
    pattern.Zoomed = pattern.CanZoomPrevious = true;
    for (std::string_view name : {"actSetXAxis", "actSetYAxis", "actSetThetaXAxis", "actSetShowCross",
                                  "actZoomPrevious", "actZoomOut"})
        EXPECT_TRUE(Enabled(name, WithDocument(pattern))) << name;
    // Manual ranges need something to apply to, here a visible pattern, although the axes can be
    // changed without one.
    EXPECT_FALSE(Enabled("actSetManualRanges", WithDocument(pattern)));
    pattern.HasVisiblePatterns = true;
    EXPECT_TRUE(Enabled("actSetManualRanges", WithDocument(pattern)));

    DocumentCommandState fitting = ScanDocument();
    fitting.HasPeaks = true;
    fitting.Zoomed = fitting.CanZoomPrevious = true;
    EXPECT_TRUE(Enabled("actZoomOut", WithDocument(fitting)));
    // A running fit also makes the document busy, so both flags are set together. Zoom Out was
    // enabled just before, which shows that the fit is what disables it.
    fitting.Fitting = fitting.Busy = true;
    for (std::string_view name : {"actZoomPrevious", "actZoomOut", "actSetManualRanges", "actSearchPeaks"})
        EXPECT_FALSE(Enabled(name, WithDocument(fitting))) << name;
    // The running fit can be stopped through its own command.
    EXPECT_TRUE(Enabled("actFitProfile", WithDocument(fitting)));
    EXPECT_EQ(Eval("actFitProfile", WithDocument(fitting)).Checked, true);
}

TEST(CommandRules, TreatmentsNeedAnIdleAnalyzedScan) {
    DocumentCommandState d = ScanDocument();
    // Stripping K alpha 2 has a condition of its own. It is set here so that this command can
    // share the loops with the other treatments and is cleared on its own further down.
    d.CanStripKAlpha2 = true;
    const char* treatments[] = {"actCorrectBackground", "actSearchPeaks", "actStripKAlpha2", "actSmoothing",
                                "actInterpolatePSDStepSize", "actCorrectDisplacement", "actCorrectSystematicErrors",
                                "actCorrectOutliers", "actCorrectTempPress"};
    for (const char* name : treatments) EXPECT_TRUE(Enabled(name, WithDocument(d))) << name;
    // The plus sign turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not stand in one list.
    for (auto change : {+[](DocumentCommandState& x) { x.Busy = true; },
                        +[](DocumentCommandState& x) { x.HasScanData = false; },
                        +[](DocumentCommandState& x) { x.MainView = 2; }}) {
        // Each change is made to a fresh copy, so just one condition is broken at a time.
        DocumentCommandState e = d;
        change(e);
        for (const char* name : treatments) EXPECT_FALSE(Enabled(name, WithDocument(e))) << name;
    }
    d.CanStripKAlpha2 = false;
    EXPECT_FALSE(Enabled("actStripKAlpha2", WithDocument(d)));
    // The anchor tools need a second scan; Clip Range a zoomed view.
    EXPECT_FALSE(Enabled("actCombineWithAnchor", WithDocument(d)));
    // The index counts from 0, so 1 means that there are two scans, the least an anchor tool can
    // work with.
    d.LastScanIndex = 1;
    EXPECT_TRUE(Enabled("actCombineWithAnchor", WithDocument(d)));
    EXPECT_TRUE(Enabled("actAdjustToAnchor", WithDocument(d)));
    d.MainView = 4;
    EXPECT_FALSE(Enabled("actAdjustToAnchor", WithDocument(d)));
    EXPECT_FALSE(Enabled("actFixRange", WithDocument(ScanDocument())));
    DocumentCommandState zoomed = ScanDocument();
    zoomed.Zoomed = true;
    EXPECT_TRUE(Enabled("actFixRange", WithDocument(zoomed)));
}

TEST(CommandRules, ChoicesCheckTheStoredOption) {
    // Each option holds a number that picks one command of its group. ANGLESCALE 5 checks the
    // d-spacing axis and so leaves 2Theta unchecked.
    DocumentCommandState d = ScanDocument();
    d.Options.ANGLESCALE = 5;
    d.Options.INTENSCALE = 3;
    d.Options.PEAKDISPLAY = 2;
    d.Options.RESIDUEDISPLAY = 0;
    d.Options.LINE = true;
    d.Options.HIDEPROF = true;
    const CommandState s = WithDocument(d);
    EXPECT_EQ(Eval("actSetDSpacingXAxis", s).Checked, true);
    EXPECT_EQ(Eval("actSet2ThetaXAxis", s).Checked, false);
    EXPECT_EQ(Eval("actSetLogYAxis", s).Checked, true);
    EXPECT_EQ(Eval("actShowPeaksOutside", s).Checked, true);
    EXPECT_EQ(Eval("actNoResidueDisplay", s).Checked, true);
    EXPECT_EQ(Eval("actSetLineType", s).Checked, false);     // data points: LINE off
    EXPECT_EQ(Eval("actShowCalcProfile", s).Checked, false);  // HIDEPROF on
    // Not every command has a checked state. Here the value must be unset, which is different from
    // false, so the update leaves the check mark alone.
    EXPECT_EQ(Eval("actSetShowPeaks", s).Checked, std::nullopt);
}

TEST(CommandRules, DisplayStepsWrapAndOutOfRangeGoesToZero) {
    std::uint8_t v = 0;
    // Four steps from 0 go through 1, 2 and 3 and back to 0.
    for (int i = 0; i < 4; ++i) v = NextDisplayStep(v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(NextDisplayStep(2), 3);
    EXPECT_EQ(NextDisplayStep(3), 0);
    // A stored value outside 0 to 3 gives 0 and not 201, so one step brings a bad setting back
    // into range.
    EXPECT_EQ(NextDisplayStep(200), 0);
}

TEST(PerDefinitionActions, NamesAndRules) {
    // The number is appended as it is, without padding, and counting from 0 is allowed.
    EXPECT_EQ(RichTextReportActionName(3), "actRTFReport3");
    EXPECT_EQ(WordReportActionName(0), "actWordReport0");
    EXPECT_EQ(UserBatchActionName(12), "actUserBatch12");
    DocumentCommandState d;
    // Patterns without scan data are enough for a report but not for a batch, which needs the
    // scan. The two rules have the busy check in common.
    d.HasPatterns = true;
    EXPECT_TRUE(ReportActionEnabled(WithDocument(d)));
    EXPECT_FALSE(BatchActionEnabled(WithDocument(d)));
    d.HasScanData = true;
    EXPECT_TRUE(BatchActionEnabled(WithDocument(d)));
    d.Busy = true;
    EXPECT_FALSE(ReportActionEnabled(WithDocument(d)));
    EXPECT_FALSE(BatchActionEnabled(WithDocument(d)));
    EXPECT_FALSE(ReportActionEnabled(CommandState{}));
}

TEST(CommandStateOfDocument, ReadsTheDocumentsQueries) {
    Document doc(1, GetUserSettings());
    doc.Views.MainView = kViewAnalyze;
    // A null view is accepted. The document already has its first scan, but without intensities it
    // does not count as scan data, so the analyze view is not offered.
    DocumentCommandState s = CommandStateOf(doc, nullptr);
    EXPECT_FALSE(s.HasScanData);
    EXPECT_FALSE(s.CanShowView[kViewAnalyze]);
    EXPECT_EQ(s.UndoCaption, "");
    // Each setting feeds one field read below: the intensities give HasScanData, slit type 1 gives
    // AutomaticSlitScan, and the activity begun gives Busy.
    doc.Scans[0].IOBS = {10, 20, 30};
    doc.Scans[0].SCANAXIS = 1;
    doc.Scans[0].DIVSLITTYPE = 1;
    doc.Begin(DocumentActivity::Treatment);
    GraphicsViewState view;
    view.IsoMouseMode = kIsoRotate;
    s = CommandStateOf(doc, &view);
    EXPECT_TRUE(s.HasScanData && s.Busy && s.AutomaticSlitScan);
    EXPECT_EQ(s.ScanAxis, 1);
    EXPECT_EQ(s.IsoMouseMode, kIsoRotate);
    // With a single scan the last index is 0, which is why the rules for two scans test for 1.
    EXPECT_EQ(s.LastScanIndex, 0);
    // Busy: the multi-scan views are not offered.
    EXPECT_FALSE(s.CanShowView[kView2D]);
}

TEST(CommandStateOfDocument, PaneFieldsFollowTheDocumentWindowsPanes) {
    PaneDocking panes(1, 1000, 700);
    DocumentCommandState s;
    FillPaneState(s, panes);
    // The designed layout: every pane shown, the lists in the page control's tabs.
    EXPECT_TRUE(s.DiffPaneVisible && s.PagesPaneVisible);
    EXPECT_FALSE(s.PanesLocked || s.MainGraphMaximized);
    for (int list = 0; list < 4; ++list) {
        EXPECT_TRUE(s.ListPaneVisible[list]) << list;
        EXPECT_FALSE(s.ListPaneDockedOutsidePages[list]) << list;
    }

    // The checks below depend on the list really floating, so a refusal ends the test.
    ASSERT_TRUE(panes.Float(PaneId::ScanList, TRect{10, 10, 300, 200}));
    panes.SetVisible(PaneId::SecondaryGraphics, false);
    panes.SetVisible(PaneId::PeakList, false);
    panes.ToggleLock();
    // The same state is filled again, so values from the first call must be overwritten. A field
    // that was only ever set to true would keep the old layout.
    FillPaneState(s, panes);
    EXPECT_TRUE(s.PanesLocked);
    EXPECT_FALSE(s.DiffPaneVisible);
    EXPECT_TRUE(s.PagesPaneVisible);
    EXPECT_FALSE(s.ListPaneVisible[DocumentCommandState::PeakPane]);
    EXPECT_TRUE(s.ListPaneVisible[DocumentCommandState::ScanPane]);
    // Floating counts as being outside the pages, so this list can be shown even when the pages
    // pane is hidden. The pattern list was not moved and stays inside.
    EXPECT_TRUE(s.ListPaneDockedOutsidePages[DocumentCommandState::ScanPane]);
    EXPECT_FALSE(s.ListPaneDockedOutsidePages[DocumentCommandState::PatternPane]);
}

TEST(ImageHandOvers, TargetsShowTheirSourcesImage) {
    struct Case {
        const char* target;
        const char* key;
    };
    // Targets without an image of their own, one with its own ("batch" stays "batch" through its
    // source), and the toggles whose image the idle update changes later.
    for (const Case& c : {Case{"actSetIsoZoomMode", "zoom"}, Case{"actConfigurePeakList", "configurelist"},
                          Case{"actConfigureCandidateList", "configurelist"}, Case{"actConvertADSToFDS", "divslit"},
                          Case{"actConvertFDSToADS", "divslit"}, Case{"actReportMeasParameters", "scanparams"},
                          Case{"actSetupPrinterReport", "printsetup"}, Case{"actSubtractBackground", "background"},
                          Case{"actExecuteUserBatch", "batch"}, Case{"actToggleDataSource", "sourceprofile"},
                          Case{"actTogglePhase", "multiphase"}}) {
        const Command* cmd = FindCommand(c.target);
        ASSERT_NE(cmd, nullptr) << c.target;
        EXPECT_EQ(ImageKeyOf(*cmd), c.key) << c.target;
    }
    // Every step a user batch can hold shows an image in the batch editor; the report steps
    // show the pictures of the report commands.
    for (const TSorvelAction& a : SorvelActions()) {
        // Actions that no batch can hold are passed over, as they need no picture in the batch
        // editor.
        if (!a.UseInBatch) continue;
        const Command* cmd = FindCommand(a.Name);
        ASSERT_NE(cmd, nullptr) << a.Name;
        EXPECT_NE(ImageKeyOf(*cmd), "") << a.Name;
    }
    EXPECT_EQ(ImageKeyOf(*FindCommand("actBatchWordReport")), "wordreport");
    EXPECT_EQ(ImageKeyOf(*FindCommand("actBatchRichTextReport")), "rtfreport");
    // A command without a hand-over keeps its own image, or none.
    EXPECT_EQ(ImageKeyOf(*FindCommand("actSetZoomMode")), "zoom");
    // An empty key means that the command has no image. It is a normal result and not an error.
    EXPECT_EQ(ImageKeyOf(*FindCommand("actSaveDocAs")), "");
    // The report submenus are named by the lists they hold.
    EXPECT_EQ(HandedOverImageKey(SubmenuOfList("RTFReports")), "rtfreport");
    EXPECT_EQ(HandedOverImageKey(SubmenuOfList("WordReports")), "wordreport");
    // A list without a submenu of its own gives an empty name.
    EXPECT_EQ(SubmenuOfList("Batches"), "");
    // Every target is a command or one of those submenus, and every source has an image.
    for (const ImageHandOver& h : ImageHandOvers()) {
        // A submenu is no command and would not be found in the table, so these two names are
        // allowed separately. A misspelt target fails here, and a source without an image fails
        // the check after it.
        const bool submenu = h.Target == SubmenuOfList("RTFReports") || h.Target == SubmenuOfList("WordReports");
        EXPECT_TRUE(submenu || FindCommand(h.Target)) << h.Target;
        EXPECT_NE(HandedOverImageKey(h.Target), "") << h.Target << " from " << h.Source;
    }
}

}  // namespace
}  // namespace qv

/*
 * Holds the constant table of commands and works out, for a given state snapshot, whether a
 * command is enabled or checked and which caption, hint or image it shows. Each row may point to
 * an enable rule and a check rule, plain functions of the state that EvaluateCommand runs before
 * it adds the texts that change at run time. The command name is the key that joins the parts:
 * lookups, handed-over images, treatment descriptors and run-time captions all compare the same
 * strings, so renaming a row means changing those places too. DescriptorOf turns rows into action
 * descriptors, and ConnectSubClassesToActions passes descriptors on to the parameter collections,
 * forms and treatments.
 */
#include "commands/Commands.h"

#include <algorithm>

#include "bars/BarTypes.h"
#include "core/ResourceTexts.h"
#include "params/ColParameterSet.h"
#include "params/FormClassRegistry.h"
#include "treatments/Treatment.h"
#include "treatments/SorvelActions.h"

namespace qv {

// True for codes 0, 1 and 2 and for 11 and above, false for 3 to 10. This is a different set from
// SlitAxis: codes 3 and 4 pass there but not here, code 0 passes here but not there, and 12 passes
// both. A rule that needs both properties has to ask both.
bool IsAngleAxis(std::uint8_t ScanAxis) { return ScanAxis < 3 || ScanAxis > 10; }

namespace {

using S = CommandState;
using D = DocumentCommandState;

// ---- Terms -------------------------------------------------------------------------------------
// Each rule is evaluated left to right and stops at the first false term, so the document is
// only asked when one is active.
const D* Doc(const S& s) { return s.Active ? &*s.Active : nullptr; }
// Looks at the Busy flag alone. A running profile fit has its own flag, Fitting, and rules that
// care about it name it separately.
bool Idle(const D& d) { return !d.Busy; }
// Without an active document nothing is busy, so this is true in an empty program. That keeps
// commands such as actCreateNewDoc and actOpenDoc enabled when no window is open, where a rule
// made with WithDoc would disable them.
bool NoBusy(const S& s) { return !s.Active || !s.Active->Busy; }
// The view codes are written as plain numbers: 1 Analyze, 3 3D, 4 pattern, 5 isolines, with 2 for
// 2D and 6 for compare in the check rules below. They are the same codes that index CanShowView,
// so a renumbering has to reach all of these places.
bool Analyze(const D& d) { return d.MainView == 1; }
bool PatternView(const D& d) { return d.MainView == 4; }
bool View3D(const D& d) { return d.MainView == 3; }
bool IsoView(const D& d) { return d.MainView == 5; }
// One of the two lists is enough. The search-match switches can therefore be set as soon as
// candidates exist, before a pattern has been accepted.
bool PatternsOrCandidates(const D& d) { return d.HasPatterns || d.HasCandidates; }
// Scan-axis codes 1 to 4 or 12 (the slit conversions and the beam-overflow correction).
bool SlitAxis(const D& d) { return (d.ScanAxis >= 1 && d.ScanAxis <= 4) || d.ScanAxis == 12; }

// Turns a test on a document into a rule on the whole state. The test is a template argument
// rather than a stored value, so each one yields its own ordinary function, whose address fits the
// constant command table. With no active document the answer is false, not an empty value, so the
// command is disabled explicitly, and the test can rely on a valid reference.
template <bool (*Test)(const D&)>
std::optional<bool> WithDoc(const S& s) {
    const D* d = Doc(s);
    return d && Test(*d);
}

// ---- Enable rules ------------------------------------------------------------------------------
std::optional<bool> Never(const S&) { return false; }
// Wraps the plain test in the optional result that the table expects of an enable rule. The same
// holds for the other rules here: they give a definite yes or no each time, and only a row without
// a rule leaves the question open.
std::optional<bool> NoBusyDocument(const S& s) { return NoBusy(s); }
// A PDF file can always be printed: the printer term of these rules always holds (the print
// hint still tells a machine without a printer).
std::optional<bool> PrinterOnly(const S&) { return true; }
// Needs an idle active document and nothing else; the Printer flag is not asked. The RTF report
// uses this rule as well as the graphics printout and its preview.
std::optional<bool> PrinterDocIdle(const S& s) { return Doc(s) && Idle(*Doc(s)); }
// Counts windows and does not look at what they hold or whether they are busy: one window gives
// false, two give true.
std::optional<bool> SeveralWindows(const S& s) { return s.DocumentWindows > 1; }
// No document is required. With a database chosen and no window open the rule holds, so a subset
// can be loaded from an empty program.
std::optional<bool> DatabaseNoBusy(const S& s) { return s.Database && NoBusy(s); }
// The scan axis matters only if a document is active. With a database and no window the rule
// holds; with an idle document whose axis code is 5 it fails, because IsAngleAxis rejects 3 to 10.
// The null test has to stay in front of the axis test, which reads through Active.
std::optional<bool> RetrievePatterns(const S& s) {
    return s.Database && NoBusy(s) && (!s.Active || IsAngleAxis(s.Active->ScanAxis));
}
// Permission to modify alone is not enough, since a database must also be chosen. An open document
// is not needed, but an active one must not be busy.
std::optional<bool> DeleteUserPattern(const S& s) { return s.ModifiableDatabase && NoBusy(s) && s.Database; }
// Enabled unless the active document is busy; without a document window nothing is busy (the
// state is set every time, so closing the last window never leaves a disabled command behind).
std::optional<bool> IdleIfDocument(const S& s) { return !s.Active || Idle(*s.Active); }
// Unlike PatternsIdle, which the subset export uses, this also asks for a database. HasPatterns
// refers to the accepted patterns, so a document with candidates only does not qualify.
std::optional<bool> PatternsIdleDatabase(const S& s) {
    const D* d = Doc(s);
    return d && d->HasPatterns && Idle(*d) && s.Database;
}
// Stricter than RetrievePatterns: it needs an active document with measured points, shown in the
// Analyze view, on an angle axis. Peaks are not among the conditions, so a scan without a peak
// list still qualifies.
std::optional<bool> SearchMatch(const S& s) {
    const D* d = Doc(s);
    return d && d->HasScanData && Analyze(*d) && IsAngleAxis(d->ScanAxis) && Idle(*d) && s.Database;
}
// Asks for both scan data and peaks, and for a database that is chosen and may be changed. Neither
// the main view nor the scan axis plays a part.
std::optional<bool> AddUserPattern(const S& s) {
    const D* d = Doc(s);
    return d && d->HasScanData && d->HasPeaks && Idle(*d) && s.Database && s.ModifiableDatabase;
}

// Asks only whether a document is active. The busy state is left out on purpose of the rule's
// users: display switches such as actSetCutPeakTops stay enabled during a treatment, while
// commands that need quiet use DocIdle instead.
std::optional<bool> DocRule(const S& s) { return Doc(s) != nullptr; }
// Defines two names at once: the test NameTest, in which the expression sees the document as d,
// and the constant Name that goes into the table. A comma in the expression must stand inside
// parentheses, or the preprocessor takes it for a further argument.
#define QV_DOC_RULE(Name, Expr) \
    bool Name##Test(const D& d) { return Expr; } \
    constexpr EnableRule Name = WithDoc<Name##Test>;
// A rule without Idle(d) stays true while a treatment runs, so the term has to be left out or put
// in deliberately. The zoom rules show a middle way: they ignore Busy but fail while a fit is
// running. FitProfile goes the other way and accepts a busy document if Fitting is set, so the
// command stays enabled during its own fit, when the check rule Fitting marks it.
QV_DOC_RULE(DocIdle, Idle(d))
QV_DOC_RULE(DocNoCutIntensity, !d.Options.CUTINTENSITY)
// The main graph can be maximized while some pane shows beside it outside the lists pages, and
// restored while it is maximized.
bool PaneBesideMainGraph(const D& d) {
    // Either of these panes settles the question. A list docked inside the lists pane needs no
    // test of its own, since it can only show while that pane does.
    if (d.DiffPaneVisible || d.PagesPaneVisible) return true;
    // Runs over the four ListPane slots that FillPaneState fills. Both flags are needed: a list
    // docked elsewhere but hidden takes no room beside the main graph.
    for (int p = 0; p < 4; ++p)
        if (d.ListPaneVisible[p] && d.ListPaneDockedOutsidePages[p]) return true;
    // Only the main graph shows, so there is nothing to hide. The rule below then depends on
    // MainGraphMaximized alone.
    return false;
}
// The first term keeps the command enabled as the way back once the graph is maximized, whatever
// the pane flags say then. Otherwise one visible pane decides: with the lists pane and the
// additional graphics both hidden, a peak list floating outside is enough. Among the rules that
// follow, DivergenceSlit and BeamOverflow share the slit axes, but the second also refuses scans
// taken with an automatic slit. StripKAlpha2 asks for an angle axis as well as for
// CanStripKAlpha2.
QV_DOC_RULE(DocCanMaximize, d.MainGraphMaximized || PaneBesideMainGraph(d))
QV_DOC_RULE(DocLettering, d.HasLettering && Idle(d))
QV_DOC_RULE(MultiScanIdle, d.LastScanIndex > 0 && Idle(d))
QV_DOC_RULE(MultiScanNotPatternIdle, d.LastScanIndex > 0 && !PatternView(d) && Idle(d))
QV_DOC_RULE(XAxisCycle, ((d.HasScanData && IsAngleAxis(d.ScanAxis)) || PatternView(d)) && !IsoView(d))
QV_DOC_RULE(ZoomPrevious, (d.HasScanData || PatternView(d)) && !IsoView(d) && !d.Fitting && d.CanZoomPrevious)
QV_DOC_RULE(ZoomOut, (d.HasScanData || PatternView(d)) && d.Zoomed && !d.Fitting)
QV_DOC_RULE(View3DIdle, View3D(d) && Idle(d))
QV_DOC_RULE(CanUndo, d.UndoCaption.size() > 0 && Idle(d))
QV_DOC_RULE(CanRedo, d.RedoCaption.size() > 0 && Idle(d))
QV_DOC_RULE(AnalyzePeaksIdle, Analyze(d) && d.HasPeaks && Idle(d))
QV_DOC_RULE(IsoMeshedIdle, IsoView(d) && d.IsoMeshedOrShaded && Idle(d))
QV_DOC_RULE(IsoIdle, IsoView(d) && Idle(d))
QV_DOC_RULE(NotIso, !IsoView(d))
QV_DOC_RULE(ManualRanges,
            !IsoView(d) && (d.HasScanData || (PatternView(d) && d.HasVisiblePatterns)) && !d.Fitting)
QV_DOC_RULE(NotIsoIdle, !IsoView(d) && Idle(d))
QV_DOC_RULE(NotMaximized, !d.MainGraphMaximized)
QV_DOC_RULE(PatternsIdle, d.HasPatterns && Idle(d))
QV_DOC_RULE(PeaksIdle, d.HasPeaks && Idle(d))
QV_DOC_RULE(ScanIdle, d.HasScanData && Idle(d))
QV_DOC_RULE(ScanOrPatternView, d.HasScanData || PatternView(d))
QV_DOC_RULE(TextModes, (d.HasScanData || d.HasPatterns) && !IsoView(d) && Idle(d))
QV_DOC_RULE(HasBackgroundIdle, d.HasScanData && d.HasBackground && Idle(d))
QV_DOC_RULE(HasCalcProfileIdle, d.HasScanData && d.HasCalcProfile && Idle(d))
QV_DOC_RULE(AnalyzeScanIdle, d.HasScanData && Analyze(d) && Idle(d))
QV_DOC_RULE(StripKAlpha2, d.HasScanData && Analyze(d) && d.CanStripKAlpha2 && IsAngleAxis(d.ScanAxis) && Idle(d))
QV_DOC_RULE(AnalyzeAngleIdle, d.HasScanData && Analyze(d) && IsAngleAxis(d.ScanAxis) && Idle(d))
QV_DOC_RULE(BeamOverflow, d.HasScanData && Analyze(d) && !d.AutomaticSlitScan && SlitAxis(d) && Idle(d))
QV_DOC_RULE(DivergenceSlit, d.HasScanData && Analyze(d) && SlitAxis(d) && Idle(d))
QV_DOC_RULE(SpectralLines, d.HasScanData && IsAngleAxis(d.ScanAxis) && !View3D(d) && !IsoView(d))
QV_DOC_RULE(Switch, d.HasScanData && Idle(d) && PatternsOrCandidates(d))
QV_DOC_RULE(SwitchIncluded, d.HasScanData && Idle(d) && PatternsOrCandidates(d) && d.HasIncludedPeaks)
QV_DOC_RULE(SwitchCandidates, d.HasScanData && Idle(d) && d.HasCandidates)
QV_DOC_RULE(ScanNotIso, d.HasScanData && !IsoView(d))
QV_DOC_RULE(FitProfile, d.HasScanData && d.HasPeaks && Analyze(d) && (Idle(d) || d.Fitting))
QV_DOC_RULE(ClipRange, d.HasScanData && d.Zoomed && Analyze(d) && Idle(d))
QV_DOC_RULE(AnalyzeViewShowable, d.CanShowView[1])
QV_DOC_RULE(View2DShowable, d.CanShowView[2])
QV_DOC_RULE(View3DShowable, d.CanShowView[3])
QV_DOC_RULE(PatternViewShowable, d.CanShowView[4])
QV_DOC_RULE(IsoViewShowable, d.CanShowView[5])
QV_DOC_RULE(CompareViewShowable, d.CanShowView[6])
QV_DOC_RULE(CanShowSecondDifferences, d.CanShowSecondGraph[kSecondDifferences] && Idle(d))
QV_DOC_RULE(CanShowSecondFWHM, d.CanShowSecondGraph[kSecondFWHM] && Idle(d))
QV_DOC_RULE(CanShowSecondSeparate, d.CanShowSecondGraph[kSecondSeparate] && Idle(d))
QV_DOC_RULE(CanShowSecondAllInOne, d.CanShowSecondGraph[kSecondAllInOne] && Idle(d))
QV_DOC_RULE(CanShowSecondCompare, d.CanShowSecondGraph[kSecondCompare] && Idle(d))
QV_DOC_RULE(CanShowSecondOverview, d.CanShowSecondGraph[kSecondOverview] && Idle(d))
QV_DOC_RULE(CanShowSecondPattern, d.CanShowSecondGraph[kSecondPattern] && Idle(d))
// A list pane can be shown or hidden while it is docked outside the lists pane or the lists pane
// is visible; no pane command works while the main graph is maximized.
template <int Pane>
bool ListPaneToggleTest(const D& d) {
    // While the main graph is maximized the first term disables all four toggles. Otherwise a list
    // docked in the lists pane depends on that pane: with it hidden the toggle is disabled, with
    // it visible enabled. A list docked outside can be toggled in both cases.
    return !d.MainGraphMaximized && (d.ListPaneDockedOutsidePages[Pane] || d.PagesPaneVisible);
}
// The slot is fixed at compile time, which gives each list pane a rule function of its own with
// the signature the table needs. A new list pane needs a slot in ListPane, an entry in
// FillPaneState, a wider loop in PaneBesideMainGraph and a line here.
constexpr EnableRule ScanPaneToggle = WithDoc<ListPaneToggleTest<D::ScanPane>>;
constexpr EnableRule PeakPaneToggle = WithDoc<ListPaneToggleTest<D::PeakPane>>;
constexpr EnableRule PatternPaneToggle = WithDoc<ListPaneToggleTest<D::PatternPane>>;
constexpr EnableRule AnchorPaneToggle = WithDoc<ListPaneToggleTest<D::AnchorPane>>;
#undef QV_DOC_RULE

// ---- Check rules -------------------------------------------------------------------------------
#define QV_CHECK(Name, Expr) \
    bool Name(const D& d) { return Expr; }
// Check rules return a plain bool and take the document directly, so they may be called only when
// one is active. Some show the opposite of the stored option: ProfileShown is true while HIDEPROF
// is off, and DataPoints while LINE is off. Groups compare one field with different values, so at
// most one member is marked: ANGLESCALE 2 marks 2Theta alone, and a value outside 1 to 5 marks
// none. SinglePhase and MultiPhase read the same flag in opposite ways, so one of them is always
// marked.
QV_CHECK(Is2DView, d.MainView == 2)
QV_CHECK(Is3DView, d.MainView == 3)
QV_CHECK(IsAnalyzeView, d.MainView == 1)
QV_CHECK(IsPatternView, d.MainView == 4)
QV_CHECK(IsIsoView, d.MainView == 5)
QV_CHECK(IsCompareView, d.MainView == 6)
QV_CHECK(Is3DMoveXY, d.Move3DXYMode)
QV_CHECK(Is3DMoveZ, d.Move3DZMode)
QV_CHECK(Solid3D, d.Options.D3SOLID)
QV_CHECK(Cross, d.Options.CROSS)
QV_CHECK(CutIntensity, d.Options.CUTINTENSITY)
QV_CHECK(FillMatchedScan, d.Options.FILLMATCHEDSCAN)
QV_CHECK(ProfileShown, !d.Options.HIDEPROF)
QV_CHECK(CountsPerSecond, d.Options.INTENUNITS)
QV_CHECK(DataPoints, !d.Options.LINE)
QV_CHECK(AutoScale, d.Options.SCALE)
QV_CHECK(ShowMatches, d.Options.SHOWMATCHES)
QV_CHECK(ShowResidual, d.Options.SHOWRESIDUAL)
QV_CHECK(ShowSelCandidate, d.Options.SHOWSELCANDIDATE)
QV_CHECK(PatternShift, d.Switches.ALLOWPATTERNSHIFT)
QV_CHECK(AutoResidue, d.Switches.AUTORESIDUE)
QV_CHECK(DemoteUnmatched, d.Switches.DEMOTEUNMATCHEDSTRONG)
QV_CHECK(MatchIntensity, d.Switches.MATCHINTENSITY)
QV_CHECK(MultiPhase, d.Switches.FOMMULTIPHASE)
QV_CHECK(SinglePhase, !d.Switches.FOMMULTIPHASE)
QV_CHECK(TrackRange, d.Switches.TRACKRANGE)
QV_CHECK(DataSource0, d.Switches.DATASOURCE == 0)
QV_CHECK(DataSource1, d.Switches.DATASOURCE == 1)
QV_CHECK(DataSource2, d.Switches.DATASOURCE == 2)
// The chart keeps its mouse mode while another view is shown; a mode is marked only while it is
// the one the mouse works in, so a cursor-mode bar never shows two modes pressed.
QV_CHECK(IsoMove, IsoView(d) && d.IsoMouseMode == kIsoMove)
QV_CHECK(IsoRotate, IsoView(d) && d.IsoMouseMode == kIsoRotate)
QV_CHECK(IsoRotateZ, IsoView(d) && d.IsoMouseMode == kIsoRotateZ)
QV_CHECK(IsoScale, IsoView(d) && d.IsoMouseMode == kIsoScale)
QV_CHECK(IsoZoom, IsoView(d) && d.IsoMouseMode == kIsoZoom)
QV_CHECK(SecondDifferences, d.SecondaryView == kSecondDifferences)
QV_CHECK(SecondFWHM, d.SecondaryView == kSecondFWHM)
QV_CHECK(SecondSeparate, d.SecondaryView == kSecondSeparate)
QV_CHECK(SecondAllInOne, d.SecondaryView == kSecondAllInOne)
QV_CHECK(SecondCompare, d.SecondaryView == kSecondCompare)
QV_CHECK(SecondPattern, d.SecondaryView == kSecondPattern)
QV_CHECK(ZoomOverviewShown, d.ZoomOverviewShown)
QV_CHECK(EraserMode, d.EraserMode)
QV_CHECK(TextMode, d.TextMode)
QV_CHECK(Fitting, d.Fitting)
QV_CHECK(InsertPeakMode, d.InsertPeakMode)
QV_CHECK(SpectralLinesMode, d.SpectralLinesMode)
QV_CHECK(Maximized, d.MainGraphMaximized)
QV_CHECK(PanesLocked, d.PanesLocked)
QV_CHECK(TabsetVisible, d.TabsetVisible)
QV_CHECK(ZoomMode, !IsoView(d) && d.ZoomMode)
QV_CHECK(SelectMode, !IsoView(d) && !d.ZoomMode)
QV_CHECK(DiffPaneVisible, d.DiffPaneVisible)
QV_CHECK(PagesPaneVisible, d.PagesPaneVisible)
QV_CHECK(ScanPaneVisible, d.ListPaneVisible[D::ScanPane])
QV_CHECK(PeakPaneVisible, d.ListPaneVisible[D::PeakPane])
QV_CHECK(PatternPaneVisible, d.ListPaneVisible[D::PatternPane])
QV_CHECK(AnchorPaneVisible, d.ListPaneVisible[D::AnchorPane])
QV_CHECK(AngleScale1, d.Options.ANGLESCALE == 1)
QV_CHECK(AngleScale2, d.Options.ANGLESCALE == 2)
QV_CHECK(AngleScale3, d.Options.ANGLESCALE == 3)
QV_CHECK(AngleScale4, d.Options.ANGLESCALE == 4)
QV_CHECK(AngleScale5, d.Options.ANGLESCALE == 5)
QV_CHECK(IntenScale1, d.Options.INTENSCALE == 1)
QV_CHECK(IntenScale2, d.Options.INTENSCALE == 2)
QV_CHECK(IntenScale3, d.Options.INTENSCALE == 3)
QV_CHECK(PeakDisplay0, d.Options.PEAKDISPLAY == 0)
QV_CHECK(PeakDisplay1, d.Options.PEAKDISPLAY == 1)
QV_CHECK(PeakDisplay2, d.Options.PEAKDISPLAY == 2)
QV_CHECK(PeakDisplay3, d.Options.PEAKDISPLAY == 3)
QV_CHECK(ResidueDisplay0, d.Options.RESIDUEDISPLAY == 0)
QV_CHECK(ResidueDisplay1, d.Options.RESIDUEDISPLAY == 1)
QV_CHECK(ResidueDisplay2, d.Options.RESIDUEDISPLAY == 2)
QV_CHECK(ResidueDisplay3, d.Options.RESIDUEDISPLAY == 3)
#undef QV_CHECK

// Name, category, caption, hint, shortcut, help context, image, kind, initially enabled, enable
// rule, check rule.
constexpr Command kCommands[] = {
    {"actCreateNewDoc", "File", "New", "Create a New Document", "Ctrl+N", 10010, "new", CommandKind::Plain, true, NoBusyDocument, nullptr},
    {"actOpenDoc", "File", "Open...", "Open a Data File", "Ctrl+O", 10020, "open", CommandKind::Plain, true, NoBusyDocument, nullptr},
    {"actInsertMeasurement", "File", "&Insert...", "Insert a Measurement", "Ctrl+I", 10030, "insert", CommandKind::Plain, true, DocIdle, nullptr},
    {"actCloseDoc", "File", "Close", "Close Document", "", 10040, "close", CommandKind::Plain, true, DocIdle, nullptr},
    {"actSaveDoc", "File", "Save Document", "Save Document", "Ctrl+S", 10050, "save", CommandKind::Sorvel, true, DocIdle, nullptr},
    {"actSaveDocAs", "File", "Save As...", "Save Document As...", "", 10060, "", CommandKind::Plain, true, DocIdle, nullptr},
    {"actSetupPage", "File", "Graphic Page Setup...", "Setup Graphic Page", "", 10070, "", CommandKind::Plain, true, PrinterOnly, nullptr},
    {"actPrintGraphics", "File", "Print Graphics...", "Print Graphics", "Ctrl+P", 10090, "print", CommandKind::Sorvel, true, PrinterDocIdle, nullptr},
    {"actPrintPreview", "File", "Print Preview", "Display Print Preview", "", 10080, "preview", CommandKind::Plain, true, PrinterDocIdle, nullptr},
    {"actSetupPrint", "File", "Graphic Print Setup...", "Setup Graphics Printer", "", 10100, "printsetup", CommandKind::Plain, true, PrinterOnly, nullptr},
    {"actSetProperties", "File", "Properties...", "Show Document Properties", "", 10120, "", CommandKind::Plain, true, DocIdle, nullptr},
    {"actOpenRecentFile", "File", "Recent Files List", "", "", 10130, "", CommandKind::Plain, true, NoBusyDocument, nullptr},
    {"actCloseAllExit", "File", "Exit", "Close all Documents and Exit Velkor Quorvanta", "", 10140, "exit", CommandKind::Plain, true, nullptr, nullptr},
    {"actUndo", "Edit", "Can't Undo", "Can't Undo", "Ctrl+Z", 12010, "undo", CommandKind::Plain, true, CanUndo, nullptr},
    {"actRedo", "Edit", "Can't Redo", "Can't Redo", "Ctrl+Y", 12020, "redo", CommandKind::Plain, true, CanRedo, nullptr},
    {"actCut", "Edit", "Cut", "Cut", "Ctrl+X", 12030, "cut", CommandKind::Plain, false, Never, nullptr},
    {"actCopy", "Edit", "Copy", "Copy", "Ctrl+C", 12040, "copy", CommandKind::Plain, true, DocIdle, nullptr},
    {"actPaste", "Edit", "Paste", "Paste", "Ctrl+V", 12050, "paste", CommandKind::Plain, false, Never, nullptr},
    {"actDelete", "Edit", "Delete", "Delete", "", 0, "", CommandKind::Plain, false, Never, nullptr},
    {"actSelectAll", "Edit", "Select All", "Select All", "Ctrl+A", 12070, "", CommandKind::Plain, false, Never, nullptr},
    {"actCascadeWindows", "Window", "Cascade", "Cascade", "", 28000, "", CommandKind::Standard, true, SeveralWindows, nullptr},
    {"actTileWindowsHorizontal", "Window", "Tile Horizontally", "Tile Horizontally", "", 28010, "", CommandKind::Standard, true, SeveralWindows, nullptr},
    {"actTileWindowsVertical", "Window", "Tile Vertically", "Tile Vertically", "", 28020, "", CommandKind::Standard, true, SeveralWindows, nullptr},
    {"actArrangeIcons", "Window", "Arrange Icons", "Arrange Icons at the Bottom of the Window", "", 28030, "", CommandKind::Standard, true, SeveralWindows, nullptr},
    {"actCorrectBackground", "Treatment", "Determine Background...", "Determine Background", "", 16010, "background", CommandKind::Sorvel, true, AnalyzeScanIdle, nullptr},
    {"actSubtractBackground", "Treatment", "Subtract Background", "Subtract Background", "", 0, "", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actDeleteBackground", "Treatment", "Delete Background", "Delete Background Intensities", "", 16020, "", CommandKind::Plain, true, HasBackgroundIdle, nullptr},
    {"actSearchPeaks", "Treatment", "Search Peaks...", "Search Peaks", "", 16030, "searchpeaks", CommandKind::Sorvel, true, AnalyzeScanIdle, nullptr},
    {"actDeleteCalcProfile", "Treatment", "Delete Calculated Profile", "Delete Calculated Profile", "", 16050, "", CommandKind::Plain, true, HasCalcProfileIdle, nullptr},
    {"actFitProfile", "Treatment", "Fit Profile", "Fit a Profile", "", 16040, "fit", CommandKind::Plain, true, FitProfile, Fitting},
    {"actStripKAlpha2", "Treatment", "Strip K-Alpha2...", "Strip K-Alpha2", "", 16060, "strip", CommandKind::Sorvel, true, StripKAlpha2, nullptr},
    {"actSmoothing", "Treatment", "Smooth...", "Smooth", "", 16070, "smooth", CommandKind::Sorvel, true, AnalyzeScanIdle, nullptr},
    {"actFixRange", "Treatment", "Clip Range", "Clip Anchor to Visible Range", "", 16090, "cliprange", CommandKind::Plain, true, ClipRange, nullptr},
    {"actInsertReflection", "Treatment", "Insert Peak", "Insert Peaks Graphically", "", 16100, "insertpeak", CommandKind::Plain, true, AnalyzeScanIdle, InsertPeakMode},
    {"actEditScanParameters", "Treatment", "Edit Scan Parameters...", "Edit Scan Parameters", "", 16110, "scanparams", CommandKind::Plain, true, ScanIdle, nullptr},
    {"actAdjustToAnchor", "Treatment", "Adjust to Anchor...", "Adjust to Anchor Scan", "", 16120, "", CommandKind::Plain, true, MultiScanNotPatternIdle, nullptr},
    {"actCombineWithAnchor", "Treatment", "Add / Su&btract Scans...", "Combine other Scans with Anchor Scan", "", 16130, "", CommandKind::Plain, true, MultiScanIdle, nullptr},
    {"actConvertDivergenceSlit", "Corrections", "Convert Divergence Slit...", "Convert Divergence Slit", "", 16150, "divslit", CommandKind::Plain, true, DivergenceSlit, nullptr},
    {"actConvertFDSToADS", "Corrections", "Convert FDS to ADS...", "Convert FDS to ADS", "", 16150, "", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actConvertADSToFDS", "Corrections", "Convert ADS to FDS...", "Convert ADS to FDS", "", 16150, "", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actInterpolatePSDStepSize", "Corrections", "Interpolate Step Size...", "Change the Step Size by Interpolation", "", 16160, "stepsize", CommandKind::Sorvel, true, AnalyzeScanIdle, nullptr},
    {"actCorrectDisplacement", "Corrections", "Correct Displacement...", "Correct for a Sample Displacement", "", 16170, "displacement", CommandKind::Sorvel, true, AnalyzeAngleIdle, nullptr},
    {"actCorrectSystematicErrors", "Corrections", "Correct Systematic Error...", "Correct Systematic Errors", "", 16180, "syserrors", CommandKind::Sorvel, true, AnalyzeAngleIdle, nullptr},
    {"actCorrectOutliers", "Corrections", "Correct Outliers...", "Correct for Outliers", "", 16190, "outliers", CommandKind::Sorvel, true, AnalyzeScanIdle, nullptr},
    {"actCorrectTempPress", "Corrections", "Correct Temperature/Pressure...", "Correct for Temperature/Pressure", "", 16200, "temppress", CommandKind::Sorvel, true, AnalyzeAngleIdle, nullptr},
    {"actCorrectBeamOverflow", "Corrections", "Correct Beam Overflow...", "Correct for a Beam Overflow", "", 16210, "overflow", CommandKind::Sorvel, true, BeamOverflow, nullptr},
    {"actSearchMatch", "Analysis", "Search-Match...", "Search and Match Reference Patterns", "", 20010, "searchmatch", CommandKind::Sorvel, true, SearchMatch, nullptr},
    {"actMatchIntensity", "Analysis", "Match Intensity", "Match Intensity", "", 0, "matchintensity", CommandKind::Plain, true, Switch, MatchIntensity},
    {"actMultiPhase", "Analysis", "Multi Phase", "Multi Phase", "", 0, "multiphase", CommandKind::Plain, true, Switch, MultiPhase},
    {"actPatternShift", "Analysis", "Allow Pattern Shift", "Allow Pattern Shift", "", 0, "patternshift", CommandKind::Plain, true, SwitchIncluded, PatternShift},
    {"actAutoResidue", "Analysis", "Auto Residue", "Auto Residue", "", 0, "autoresidue", CommandKind::Plain, true, SwitchCandidates, AutoResidue},
    {"actDemoteUnmatchedStrong", "Analysis", "Demote Unmatched Strong", "Demote Unmatched Strong", "", 0, "demote", CommandKind::Plain, true, Switch, DemoteUnmatched},
    {"actSinglePhase", "Analysis", "Single Phase", "Single Phase", "", 0, "singlephase", CommandKind::Plain, true, Switch, SinglePhase},
    {"actDataSourcePeakList", "Analysis", "Peak List", "Data Source Peak List", "", 0, "sourcepeaks", CommandKind::Plain, true, Switch, DataSource1},
    {"actDataSourceProfile", "Analysis", "Profile", "Data Source Profile", "", 0, "sourceprofile", CommandKind::Plain, true, Switch, DataSource0},
    {"actDataSourceBoth", "Analysis", "Both", "Data Source Both", "", 0, "sourceboth", CommandKind::Plain, true, Switch, DataSource2},
    {"actToggleDataSource", "Analysis", "Select Data Source", "Select Data Source", "", 0, "", CommandKind::Plain, true, SwitchIncluded, nullptr},
    {"actTogglePhase", "Analysis", "Select Scoring Scheme", "Select Scoring Scheme", "", 0, "", CommandKind::Plain, true, Switch, nullptr},
    {"actTrackRange", "Analysis", "Track Graph", "Track Graphics Range", "", 20020, "trackgraph", CommandKind::Plain, true, Switch, TrackRange},
    {"actLoadRefPatByNumber", "ReferencePatterns", "Reference Code...", "Retrieve Patterns by Reference Code", "", 18070, "refcode", CommandKind::Plain, true, RetrievePatterns, nullptr},
    {"actRestrictions", "ReferencePatterns", "Restrictions...", "Retrieve Patterns by Restrictions", "", 18090, "restrictions", CommandKind::Sorvel, true, RetrievePatterns, nullptr},
    {"actLoadRefPatByString", "ReferencePatterns", "Text Search...", "Retrieve Patterns by Text Search", "", 18080, "textsearch", CommandKind::Plain, true, RetrievePatterns, nullptr},
    {"actRemoveAllPat", "ReferencePatterns", "Remove All Patterns", "Remove All Patterns", "", 18060, "", CommandKind::Plain, true, PatternsIdleDatabase, nullptr},
    {"actAddUserPattern", "ReferencePatterns", "Add User Pattern to Database...", "Add User Pattern to Database", "", 18020, "", CommandKind::Plain, true, AddUserPattern, nullptr},
    {"actDeleteUserPatFromDB", "ReferencePatterns", "Delete User Pattern from Database...", "Delete User Pattern from Database", "", 18030, "", CommandKind::Plain, true, DeleteUserPattern, nullptr},
    {"actSavePatListAsSubset", "ReferencePatterns", "Save Pattern List as Subset...", "Save Pattern List as Subset", "", 18040, "", CommandKind::Plain, true, PatternsIdle, nullptr},
    {"actLoadSubsetToPatList", "ReferencePatterns", "Load Subset to Pattern List...", "Load Subset to Pattern List", "", 18050, "", CommandKind::Plain, true, DatabaseNoBusy, nullptr},
    {"actConfigureScanList", "PopupMenuLists", "Configure Scan List...", "Configure Scan List", "", 40200, "configurelist", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actConfigurePeakList", "PopupMenuLists", "Configure Peak List...", "Configure Peak List", "", 40380, "", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actConfigurePatternList", "PopupMenuLists", "Configure Pattern List...", "Configure Pattern List", "", 40520, "", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actConfigureAnchorScanList", "PopupMenuLists", "Configure Anchor Scan Data...", "Configure Anchor Scan List", "", 40720, "", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actConfigureCandidateList", "PopupMenuLists", "Configure Candidate List...", "Configure Candidate List", "", 40650, "", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actDeleteAllText", "PopupMenuGraphics", "Delete All Text", "Delete All Text", "", 40005, "", CommandKind::Plain, true, DocLettering, nullptr},
    {"actLockPanes", "View", "Lock Pane Positions", "Lock Pane Positions", "", 14010, "", CommandKind::Plain, true, NotMaximized, PanesLocked},
    {"actSetPanesToDefault", "View", "Panes Default Setting", "Set Panes to Default", "", 14020, "", CommandKind::Plain, true, NotMaximized, nullptr},
    {"actShowDiffPane", "View", "Additional Graphics Pane", "Show Additional Graphics Pane", "", 14030, "", CommandKind::Plain, true, NotMaximized, DiffPaneVisible},
    {"actShowPagesPane", "View", "Lists Pane", "Show Lists Pane", "", 14040, "", CommandKind::Plain, true, NotMaximized, PagesPaneVisible},
    {"actShowScansPane", "View", "Scan List Pane", "Show Scan List Pane", "", 14050, "", CommandKind::Plain, true, ScanPaneToggle, ScanPaneVisible},
    {"actShowPeaksPane", "View", "Peak List Pane", "Show Peak List Pane", "", 14060, "", CommandKind::Plain, true, PeakPaneToggle, PeakPaneVisible},
    {"actShowPatternPane", "View", "Pattern List Pane", "Show Pattern List Pane", "", 14070, "", CommandKind::Plain, true, PatternPaneToggle, PatternPaneVisible},
    {"actShowAnchorScanDataPane", "View", "Anchor Scan Data Pane", "Show Anchor Scan Data Pane", "", 14080, "", CommandKind::Plain, true, AnchorPaneToggle, AnchorPaneVisible},
    {"actSetManualRanges", "View", "Set Manual Ranges...", "Set Manual Ranges", "", 14150, "manualranges", CommandKind::Plain, true, ManualRanges, nullptr},
    {"actZoomPrevious", "View", "Zoom Previous", "Zoom Previous", "", 14160, "zoomprevious", CommandKind::Plain, true, ZoomPrevious, nullptr},
    {"actZoomOut", "View", "Zoom Out", "Zoom Out", "Ctrl+F", 14170, "zoomout", CommandKind::Plain, true, ZoomOut, nullptr},
    {"actMaximizeMainGraph", "View", "Maximize Main Graphics On/Off", "Maximize Main Graphics On/Off", "", 14180, "maximizegraph", CommandKind::Plain, true, DocCanMaximize, Maximized},
    {"actNoResidueDisplay", "View", "None", "No Residue Display at All", "", 14515, "residuenone", CommandKind::Plain, true, DocRule, ResidueDisplay0},
    {"actResidueInMainGraphics", "View", "Analyze View", "Show Residue in Analyze View only", "", 14515, "residuemain", CommandKind::Plain, true, DocRule, ResidueDisplay1},
    {"actResidueInSecondGraphics", "View", "Additional Graphics", "Show Residue in Additional Graphics", "", 14515, "residuesecond", CommandKind::Plain, true, DocRule, ResidueDisplay2},
    {"actResidueInBothGraphics", "View", "Both", "Show Residue in Both Graphics", "", 14515, "residueboth", CommandKind::Plain, true, DocRule, ResidueDisplay3},
    {"actViewTabset", "View", "View Tabset", "Show/Hide View Tabset", "", 14090, "", CommandKind::Plain, true, DocRule, TabsetVisible},
    {"actSetAnalyzeView", "MainGraphics", "Analyze View", "Switch to Analyze View", "", 14520, "analyzeview", CommandKind::Plain, true, AnalyzeViewShowable, IsAnalyzeView},
    {"actSetCompareView", "MainGraphics", "Compare View", "Switch to Compare View", "", 14530, "compareview", CommandKind::Plain, true, CompareViewShowable, IsCompareView},
    {"actSetPatternView", "MainGraphics", "SMI View", "Switch to Pattern View", "", 14540, "patternview", CommandKind::Plain, true, PatternViewShowable, IsPatternView},
    {"actSet2DView", "MainGraphics", "2D View", "Switch to 2D View", "", 14550, "view2d", CommandKind::Plain, true, View2DShowable, Is2DView},
    {"actSet3DView", "MainGraphics", "3D View", "Switch to 3D View", "", 14560, "view3d", CommandKind::Plain, true, View3DShowable, Is3DView},
    {"actSetIsoView", "MainGraphics", "Isolines View", "Switch to Isolines View", "", 14570, "isoview", CommandKind::Plain, true, IsoViewShowable, IsIsoView},
    {"actSetSecondGraphDifferences", "AdditionalGraphics", "Difference Plot", "Show Difference Plot", "", 14590, "graphdiff", CommandKind::Plain, true, CanShowSecondDifferences, SecondDifferences},
    {"actSetSecondGraphFWHM", "AdditionalGraphics", "FWHM Statistics", "Show FWHM Statistics", "", 14600, "graphfwhm", CommandKind::Plain, true, CanShowSecondFWHM, SecondFWHM},
    {"actSetSecondGraphSeparate", "AdditionalGraphics", "Separate Patterns", "Show Patterns Separate", "", 14610, "graphseparate", CommandKind::Plain, true, CanShowSecondSeparate, SecondSeparate},
    {"actSetSecondGraphAllInOne", "AdditionalGraphics", "All in One", "Show All Patterns in One Box", "", 14620, "graphallinone", CommandKind::Plain, true, CanShowSecondAllInOne, SecondAllInOne},
    {"actSetSecondGraphCompare", "AdditionalGraphics", "Compare Mode", "Compare Selected Pattern with Peak List", "", 14630, "graphcompare", CommandKind::Plain, true, CanShowSecondCompare, SecondCompare},
    {"actSetSecondGraphOverview", "AdditionalGraphics", "Zoom Overview", "Show Zoom Overview", "", 14640, "graphoverview", CommandKind::Plain, true, CanShowSecondOverview, ZoomOverviewShown},
    {"actSetSecondGraphPattern", "AdditionalGraphics", "Pattern View", "Show Pattern View", "", 14650, "graphpattern", CommandKind::Plain, true, CanShowSecondPattern, SecondPattern},
    {"actSetZoomMode", "CursorMode", "Zoom Mode", "Switch to Zoom Mode", "", 14280, "zoom", CommandKind::Plain, true, NotIso, ZoomMode},
    {"actSetSelectMode", "CursorMode", "Select Mode", "Switch to Select Mode", "", 14290, "select", CommandKind::Plain, true, NotIsoIdle, SelectMode},
    {"actSetTextMode", "CursorMode", "Write Text Mode", "Switch to Write Text Mode", "", 14300, "text", CommandKind::Plain, true, TextModes, TextMode},
    {"actSetEraserMode", "CursorMode", "Eraser Text Mode", "Switch to Erase Text Mode", "", 14310, "eraser", CommandKind::Plain, true, TextModes, EraserMode},
    {"actSet3DMoveXY", "CursorMode", "3D Adjust Angle Mode", "Adjust Angle Mode in 3D View", "", 14320, "move3dxy", CommandKind::Plain, true, View3DIdle, Is3DMoveXY},
    {"actSet3DMoveZ", "CursorMode", "3D Adjust Depth Mode", "Adjust Depth Mode in 3D View", "", 14330, "move3dz", CommandKind::Plain, true, View3DIdle, Is3DMoveZ},
    {"actSetIsoMoveMode", "CursorMode", "Iso View Move Mode", "Switch to Move Mode in Isolines View", "", 14340, "isomove", CommandKind::Plain, true, IsoMeshedIdle, IsoMove},
    {"actSetIsoRotateMode", "CursorMode", "Iso View Rotate Mode", "Switch to Rotate Mode in Isolines View", "", 14350, "isorotate", CommandKind::Plain, true, IsoMeshedIdle, IsoRotate},
    {"actSetIsoScaleMode", "CursorMode", "Iso View Scale Mode", "Switch to Scale Mode in Isolines View", "", 14360, "isoscale", CommandKind::Plain, true, IsoMeshedIdle, IsoScale},
    {"actSetIsoZoomMode", "CursorMode", "Iso View Zoom Mode", "Switch to Zoom Mode in Isolines View", "", 14370, "", CommandKind::Plain, true, IsoIdle, IsoZoom},
    {"actSetIsoRotateZMode", "CursorMode", "actSetIsoRotateZMode", "Switch to Rotate Along Z Axis Mode in Isolines View", "", 0, "", CommandKind::Plain, true, IsoMeshedIdle, IsoRotateZ},
    {"actSetXAxis", "DisplayMode", "X-Axis", "Set X-axis Scale", "", 14390, "xaxis", CommandKind::Plain, true, XAxisCycle, nullptr},
    {"actSetThetaXAxis", "DisplayMode", "Theta", "Set X-axis Scale to Theta", "", 14400, "theta", CommandKind::Plain, true, ScanOrPatternView, AngleScale1},
    {"actSet2ThetaXAxis", "DisplayMode", "2Theta", "Set X-axis Scale to 2Theta", "", 14400, "twotheta", CommandKind::Plain, true, ScanOrPatternView, AngleScale2},
    {"actSet4ThetaXAxis", "DisplayMode", "4Theta", "Set X-axis Scale to 4Theta", "", 14400, "fourtheta", CommandKind::Plain, true, ScanOrPatternView, AngleScale3},
    {"actSetSinSqThetaXAxis", "DisplayMode", "Sine Square Theta", "Set X-axis Scale to Sine Square Theta", "", 14400, "sinsqtheta", CommandKind::Plain, true, ScanOrPatternView, AngleScale4},
    {"actSetDSpacingXAxis", "DisplayMode", "d-spacing", "Set X-axis Scale to d-spacing", "", 14400, "dspacing", CommandKind::Plain, true, ScanOrPatternView, AngleScale5},
    {"actSetYAxis", "DisplayMode", "Y-Axis", "Set Y-axis Scale", "", 14410, "yaxis", CommandKind::Plain, true, ScanOrPatternView, nullptr},
    {"actSetLinearYAxis", "DisplayMode", "Linear Y Axis", "Set Y-axis Scale to Linear", "", 14420, "ylinear", CommandKind::Plain, true, ScanOrPatternView, IntenScale1},
    {"actSetSquareRootYAxis", "DisplayMode", "Square Root Y Axis", "Set Y-axis Scale to Square Root", "", 14420, "ysqrt", CommandKind::Plain, true, ScanOrPatternView, IntenScale2},
    {"actSetLogYAxis", "DisplayMode", "Logarithmic Y Axis", "Set Y-axis Scale to Logarithmic", "", 14420, "ylog", CommandKind::Plain, true, ScanOrPatternView, IntenScale3},
    {"actSetCPS", "DisplayMode", "Counts/second On/Off", "Switch Counts per Second On/Off", "", 14430, "cps", CommandKind::Plain, true, ScanNotIso, CountsPerSecond},
    {"actSetMaximumScale", "DisplayMode", "Automatic Scale On/Off", "Automatic Scale On/Off", "", 14440, "autoscale", CommandKind::Plain, true, DocNoCutIntensity, AutoScale},
    {"actSetCutPeakTops", "DisplayMode", "Zoom Intensity On/Off", "Zoom Intensity On/Off", "", 14450, "cutpeaktops", CommandKind::Plain, true, DocRule, CutIntensity},
    {"actSetShowPeaks", "DisplayMode", "Peaks in Main Graphics", "Set Display of Peaks", "", 14460, "peaks", CommandKind::Plain, true, DocRule, nullptr},
    {"actShowPeaksInsideAndOutside", "DisplayMode", "Show Peaks Inside and Outside", "Show Peaks Inside and Outside", "", 14470, "peaksboth", CommandKind::Plain, true, DocRule, PeakDisplay0},
    {"actShowPeaksInside", "DisplayMode", "Show Peaks Inside", "Show Peaks Inside", "", 0, "peaksinside", CommandKind::Plain, true, DocRule, PeakDisplay1},
    {"actShowPeaksOutside", "DisplayMode", "Show Peaks Outside", "Show Peaks Outside", "", 14470, "peaksoutside", CommandKind::Plain, true, DocRule, PeakDisplay2},
    {"actHidePeaks", "DisplayMode", "Hide Peaks", "Hide Peaks", "", 14470, "peakshide", CommandKind::Plain, true, DocRule, PeakDisplay3},
    {"actSetLineType", "DisplayMode", "Display Data Points On/Off", "Display Data Points On/Off", "", 14480, "datapoints", CommandKind::Plain, true, DocRule, DataPoints},
    {"actSetShowCross", "DisplayMode", "Hairline Cursor", "Show Hairline Cursor", "", 14490, "cross", CommandKind::Plain, true, ScanOrPatternView, Cross},
    {"actSet3DTransparent", "DisplayMode", "3D Solid On/Off", "Solid/Transparent Colors in 3D View", "", 14500, "solid3d", CommandKind::Plain, true, View3DIdle, Solid3D},
    {"actShowResidual", "DisplayMode", "Show Residue", "Show Residue", "", 14515, "residue", CommandKind::Plain, true, DocRule, ShowResidual},
    {"actShowCalcProfile", "DisplayMode", "Show Calculated Profile On/Off", "Show calculated Profile in Analyze View On/Off", "", 0, "calcprofile", CommandKind::Plain, true, DocRule, ProfileShown},
    {"actShowMatchedScan", "DisplayMode", "Show Explained Features On/Off", "Show Explained Features On/Off", "", 14510, "explained", CommandKind::Plain, true, DocRule, FillMatchedScan},
    {"actShowRefPatterns", "DisplayMode", "Show Reference Patterns On/Off", "Show Reference Patterns On/Off", "", 0, "refpatterns", CommandKind::Plain, true, DocRule, ShowMatches},
    {"actShowSelectedCandidate", "DisplayMode", "Show Selected Candidate On/Off", "Show selected Candidate On/Off", "", 0, "candidate", CommandKind::Plain, true, DocRule, ShowSelCandidate},
    {"actSpectralLines", "Tools", "&Spectral Lines", "Display Spectral Lines", "", 24010, "", CommandKind::Plain, true, SpectralLines, SpectralLinesMode},
    {"actLabelPeaks", "Tools", "Label Peaks...", "Label Peaks", "", 24020, "labelpeaks", CommandKind::Sorvel, true, AnalyzePeaksIdle, nullptr},
    {"actSetPeakStatus", "Tools", "Set Peak Status...", "Set Status of Peak Dependent on Peak Property", "", 24030, "", CommandKind::Plain, true, PeaksIdle, nullptr},
    {"actBraggCalculator", "Tools", "Bragg Calculator...", "Bragg Calculator", "", 24040, "", CommandKind::Plain, true, nullptr, nullptr},
    {"actAlphaBetaCalculator", "Tools", "Alpha/Beta Calculator...", "Alpha/Beta Calculator", "", 24050, "", CommandKind::Plain, true, nullptr, nullptr},
    {"actMACCalculator", "Tools", "MAC Calculator...", "Mass Absorption + Penetration Depth Calculator", "", 24060, "", CommandKind::Plain, true, nullptr, nullptr},
    {"actScherrerCalculator", "Tools", "Scherrer Calculator...", "Scherrer Calculator", "", 24070, "", CommandKind::Plain, true, nullptr, nullptr},
    {"actPeriodicTable", "Tools", "Periodic Table...", "Display Periodic Table", "", 24080, "table", CommandKind::Plain, true, nullptr, nullptr},
    {"actApplyTemplate", "Tools", "Apply Template...", "Load and Apply a Template", "", 26020, "", CommandKind::Plain, true, DocRule, nullptr},
    {"actExecuteUserBatch", "Tools", "Execute User Batch", "Execute User Batch", "", 24090, "batch", CommandKind::Plain, true, ScanIdle, nullptr},
    {"actSetDocumentSettings", "Customize", "Document Settings...", "Edit Document Settings", "", 26010, "docsettings", CommandKind::Plain, true, DocIdle, nullptr},
    {"actSetOptions", "Customize", "Program Settings...", "Edit Program Settings", "", 26030, "settings", CommandKind::Plain, true, nullptr, nullptr},
    {"actSetDefaults", "Customize", "Instrument Defaults...", "Edit Instrument Defaults", "", 26040, "", CommandKind::Plain, true, IdleIfDocument, nullptr},
    {"actImportUserSettings", "Customize", "Import User Settings...", "Import User Settings", "", 26050, "", CommandKind::Plain, true, IdleIfDocument, nullptr},
    {"actExportUserSettings", "Customize", "Export User Settings...", "Export User Settings", "", 26060, "", CommandKind::Plain, true, IdleIfDocument, nullptr},
    {"actImportParameters", "Customize", "Import Parameters...", "Import Parameters", "", 26070, "", CommandKind::Plain, true, IdleIfDocument, nullptr},
    {"actSetHeaderFooter", "Customize", "Edit Header/Footer...", "Edit Header and Footer for Printout", "", 26080, "", CommandKind::Plain, true, nullptr, nullptr},
    {"actEditParameterSets", "Customize", "Edit Parameter Sets...", "Edit Parameter Sets", "", 26090, "", CommandKind::Plain, true, IdleIfDocument, nullptr},
    {"actSetUserBatches", "Customize", "Edit User Batches...", "Edit User Batch", "", 26100, "batch", CommandKind::Sorvel, true, IdleIfDocument, nullptr},
    {"actCreateRTFReport", "Report", "RTF Report...", "Create a Report in RTF Format", "", 22030, "rtfreport", CommandKind::Plain, true, PrinterDocIdle, nullptr},
    {"actCreateWordReport", "Report", "Word Report...", "Create a Report in MS-Word", "", 22040, "wordreport", CommandKind::Plain, true, nullptr, nullptr},
    {"actReportSettings", "Report", "Edit Report Definition...", "Edit Report Definition", "", 22050, "report", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actBatchWordReport", "Treatment", "MS Word Report", "MS Word Report", "", 0, "", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actBatchRichTextReport", "Treatment", "Rich Text Report", "", "", 0, "", CommandKind::Sorvel, true, nullptr, nullptr},
    {"actReportHistory", "Report", "History", "Report History", "", 0, "", CommandKind::Plain, true, nullptr, nullptr},
    {"actReportMeasParameters", "Report", "Anchor Scan Parameters", "Report Anchor Scan Parameters", "", 0, "", CommandKind::Plain, true, nullptr, nullptr},
    {"actSetupPageReport", "Report", "Report Page Setup...", "Report Page Setup", "", 22020, "", CommandKind::Plain, true, PrinterOnly, nullptr},
    {"actSetupPrinterReport", "Report", "Report/List Print Setup...", "Report/List Print Setup", "", 22010, "", CommandKind::Plain, true, PrinterOnly, nullptr},
    {"actShowHelp", "Help", "Show Help", "Show Help", "F1", 30010, "help", CommandKind::Standard, true, nullptr, nullptr},
    {"actReleaseNotes", "Help", "Release Notes", "Release Notes", "", 30020, "", CommandKind::Standard, true, nullptr, nullptr},
    {"actUsingHelp", "Help", "Using Help", "Using Help", "", 30030, "", CommandKind::Standard, true, nullptr, nullptr},
    {"actVudWeb", "Help", "Dravonetics on the Web", "Dravonetics on the Web", "", 30040, "", CommandKind::Plain, true, nullptr, nullptr},
    {"actSendFeedback", "Help", "Send Feedback", "Send Feedback", "", 30050, "", CommandKind::Plain, true, nullptr, nullptr},
    {"actShowAbout", "Help", "About Velkor Quorvanta...", "About Velkor Quorvanta", "", 30060, "about", CommandKind::Plain, true, nullptr, nullptr},
};

// An empty entry stands for "no step" and gives the second text alone. Otherwise the first text, a
// blank and the entry are joined, so the entry "Smooth" ends up after the word for undo or redo.
std::string UndoRedoCaption(Res word, Res none, const std::string& entry) {
    return entry.empty() ? ResText(none) : ResText(word) + " " + entry;
}

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run and its order
// is the order of the rows.
std::span<const Command> MainCommands() { return kCommands; }

// Compares the names exactly, upper and lower case included, and returns a pointer into the
// constant table that nobody has to free. The result is null for names that are not rows, such as
// the submenu "uxBarSubItemRTFReport" or a numbered report action, so callers have to test it.
const Command* FindCommand(std::string_view Name) {
    for (const Command& c : kCommands)
        if (c.Name == Name) return &c;
    return nullptr;
}

// Begins with the descriptor of the treatment action of the same name, if there is one, and
// otherwise with a default one. The remaining fields thus come from the action, while name and
// caption always come from the table.
ActionDescriptor DescriptorOf(const Command& Cmd) {
    ActionDescriptor d;
    // Must run before the two assignments below, because it replaces the whole descriptor and
    // would wipe out the table's name and caption.
    if (const TSorvelAction* sorvel = FindSorvelAction(Cmd.Name)) d = sorvel->Descriptor();
    d.Name = std::string(Cmd.Name);
    d.Caption = std::string(Cmd.Caption);
    return d;
}

// Gives one descriptor for each row, in table order, treatments or not. The element type is the
// one ConnectSubClassesToActions takes, so the list can be passed there as it is.
std::vector<ActionDescriptor> MainActionDescriptors() {
    std::vector<ActionDescriptor> list;
    // The final length is known, so the vector takes its memory once instead of growing as the
    // rows are added.
    list.reserve(std::size(kCommands));
    for (const Command& c : kCommands) list.push_back(DescriptorOf(c));
    return list;
}

// The printer decides the hint only, not whether the command is enabled. Without one the name is
// ignored; with one the name follows the text after a blank.
std::string PrintGraphicsHint(const CommandState& State) {
    if (!State.Printer) return ResText(Res::CmdNoPrinter);
    return ResText(Res::CmdPrintGraphicsOn) + " " + State.PrinterName;
}

// The direction follows from how the scan was measured: an automatic slit leads to the fixed one
// and any other to the automatic one. Both names are rows without an enable rule of their own; the
// test of the slit axis sits in the rule of actConvertDivergenceSlit.
std::string_view DivergenceSlitTreatment(bool AutomaticSlitScan) {
    return AutomaticSlitScan ? "actConvertADSToFDS" : "actConvertFDSToADS";
}

// Steps through 0, 1, 2, 3 and back to 0, the four values that the peak and residue display checks
// know. Anything above 3 also returns to 0, so an odd stored value such as 9 rejoins the cycle at
// the next step. The cast is needed because the addition is done in int.
std::uint8_t NextDisplayStep(std::uint8_t Value) { return Value > 2 ? 0 : static_cast<std::uint8_t>(Value + 1); }

// Changes nothing itself; it returns what should be shown and leaves applying it to the caller. A
// field that no rule or branch below sets keeps its default, which sets "no answer" apart from a
// definite one. Captions and hints are produced only for the few commands whose texts depend on
// the state.
CommandUpdate EvaluateCommand(const Command& Cmd, const CommandState& State) {
    CommandUpdate u;
    // Rows such as actShowAbout have no rule; for them the field stays as it was made.
    if (Cmd.Enabled) u.Enabled = Cmd.Enabled(State);
    // Points into State, so it may be used only while State exists, which holds for the length of
    // this call.
    const DocumentCommandState* d = State.Active ? &*State.Active : nullptr;
    // Check rules take a document by reference, hence the test of d. Without a document the mark
    // keeps its default rather than that of the last document.
    if (Cmd.Checked && d) u.Checked = Cmd.Checked(*d);
    // Run-time captions, hints and images.
    // Without a document there is nothing to undo: the captions of the last closed one go.
    // A step's caption may hold "&" (a batch's name): the menu entry shows it as itself.
    if (Cmd.Name == "actUndo") {
        // The hint takes the step's caption unchanged, since only the menu caption goes through
        // QuoteAccelerators. With no document the empty string selects the "can't undo" text, the
        // same as an empty stack does.
        u.Hint = UndoRedoCaption(Res::DocUndo, Res::DocCantUndo, d ? d->UndoCaption : std::string());
        u.Caption =
            UndoRedoCaption(Res::DocUndo, Res::DocCantUndo, d ? QuoteAccelerators(d->UndoCaption) : std::string());
    } else if (Cmd.Name == "actRedo") {
        // Mirrors the undo branch with the caption of the redo stack. While the document is busy
        // the text still names the step, although CanRedo disables the command, so text and
        // enabled state have to be read separately.
        u.Hint = UndoRedoCaption(Res::DocRedo, Res::DocCantRedo, d ? d->RedoCaption : std::string());
        u.Caption =
            UndoRedoCaption(Res::DocRedo, Res::DocCantRedo, d ? QuoteAccelerators(d->RedoCaption) : std::string());
    } else if (Cmd.Name == "actPrintGraphics") {
        // Set with or without a document, because the hint depends on the printer alone.
        u.Hint = PrintGraphicsHint(State);
    } else if (Cmd.Name == "actToggleDataSource" && d) {
        // The order has to follow the codes of DATASOURCE as the checks DataSource0 to DataSource2
        // read them: 0 profile, 1 peak list, 2 both.
        static constexpr const char* kSources[] = {"actDataSourceProfile", "actDataSourcePeakList", "actDataSourceBoth"};
        // Values above 2 are brought down to the last entry, which keeps the index inside the
        // array: 1 gives the peak list, 5 gives "both". ImageOf receives the name of an action,
        // not an image key.
        u.ImageOf = kSources[std::min<int>(d->Switches.DATASOURCE, 2)];
    } else if (Cmd.Name == "actTogglePhase" && d) {
        // The button shows the scheme in force, not the one a click would switch to: with the flag
        // set it takes the image of actMultiPhase.
        u.ImageOf = d->Switches.FOMMULTIPHASE ? "actMultiPhase" : "actSinglePhase";
    }
    return u;
}

// Each pair names a target and the command whose image it takes over. The list has static storage,
// so the returned span stays valid. Targets may be submenus that are not commands, but a source
// has to be a row of the table, as its image is found through FindCommand.
std::span<const ImageHandOver> ImageHandOvers() {
    static constexpr ImageHandOver kHandOvers[] = {
        {"actSetIsoZoomMode", "actSetZoomMode"},
        {"actConfigurePeakList", "actConfigureScanList"},
        {"actConfigureAnchorScanList", "actConfigureScanList"},
        {"actConfigurePatternList", "actConfigureScanList"},
        {"actConfigureCandidateList", "actConfigureScanList"},
        {"actConvertADSToFDS", "actConvertDivergenceSlit"},
        {"actConvertFDSToADS", "actConvertDivergenceSlit"},
        {"actReportMeasParameters", "actEditScanParameters"},
        {"actSetupPrinterReport", "actSetupPrint"},
        {"actSubtractBackground", "actCorrectBackground"},
        {"actExecuteUserBatch", "actSetUserBatches"},
        {"uxBarSubItemRTFReport", "actCreateRTFReport"},
        {"uxBarSubItemWordReport", "actCreateWordReport"},
        {"actBatchRichTextReport", "actCreateRTFReport"},
        {"actBatchWordReport", "actCreateWordReport"},
        {"actToggleDataSource", "actDataSourceProfile"},
        {"actTogglePhase", "actMultiPhase"},
    };
    return kHandOvers;
}

// Goes from the target to its source and reads the image key in the source's row:
// "actSetupPrinterReport" leads to actSetupPrint and so to "printsetup". The first pair for a
// target wins.
std::string_view HandedOverImageKey(std::string_view Target) {
    for (const ImageHandOver& h : ImageHandOvers())
        if (h.Target == Target) {
            // Only the key in the source's own row is read. Hand-overs are not followed further,
            // so a source that is itself a target would contribute its own table key, not the
            // image handed over to it.
            const Command* source = FindCommand(h.Source);
            // A source that is not in the table gives an empty key, the same answer as for a
            // target that is not listed, so callers need just one test for emptiness.
            return source ? source->Image : std::string_view();
        }
    return {};
}

// A handed-over image takes precedence over the key in the row, which is used only if the
// hand-over yields nothing. For actTogglePhase, whose own key is empty, this gives "multiphase";
// for actUndo, which is not a target, it gives "undo". The result can still be empty for commands
// without any image.
std::string_view ImageKeyOf(const Command& Cmd) {
    const std::string_view handedOver = HandedOverImageKey(Cmd.Name);
    return handedOver.empty() ? Cmd.Image : handedOver;
}

// The returned names are the same strings that serve as targets in the hand-over list, which is
// how these submenus get their images. The two places have to change together. An unknown list
// gives an empty name.
std::string_view SubmenuOfList(std::string_view List) {
    if (List == "RTFReports") return "uxBarSubItemRTFReport";
    if (List == "WordReports") return "uxBarSubItemWordReport";
    return {};
}

// With an empty span the filter in ConnectSubClassesToActions holds nothing back. An entry added
// here would take its action out of the forms, and out of the collections too if its Collection
// flag is set.
std::span<const PendingBinding> PendingBindings() {
    // Every dialog a collection needs is part of the program now.
    return {};
}

// Hands the descriptors to three registries: parameter collections first, then forms, then
// treatments. The first two get lists from which pending actions are removed, while the treatments
// get the whole span. As long as PendingBindings is empty, all three see the same actions in the
// same order.
void ConnectSubClassesToActions(std::span<const ActionDescriptor> Actions) {
    // For collections only a binding with the Collection flag counts; for forms any binding of the
    // action does. An action with a flagged binding is thus kept from both lists, and one with an
    // unflagged binding from the forms alone.
    const auto pending = [](const ActionDescriptor& a, bool collection) {
        for (const PendingBinding& p : PendingBindings())
            if (p.Action == a.Name && (collection ? p.Collection : true)) return true;
        return false;
    };
    // These vectors hold copies and end with this call, so a registry that needs a descriptor
    // later has to keep its own copy.
    std::vector<ActionDescriptor> collections, forms;
    for (const ActionDescriptor& a : Actions) {
        // Two separate tests rather than one with an else, because an action may belong in both
        // lists, in one or in neither.
        if (!pending(a, true)) collections.push_back(a);
        if (!pending(a, false)) forms.push_back(a);
    }
    TColParameterSet::ConnectSubClassesToActions(collections);
    FormClassRegistry::ConnectSubClassesToActions(forms);
    // Gets the unfiltered span: a pending dialog affects collections and forms but does not keep a
    // treatment from being connected.
    TTreatment::ConnectSubClassesToActions(Actions);
}

// Accepted patterns are enough here even without measured points, since a report can be made from
// either. A missing document gives a plain false, not an empty answer as a row without a rule
// would.
bool ReportActionEnabled(const CommandState& State) {
    const DocumentCommandState* d = State.Active ? &*State.Active : nullptr;
    return d && (d->HasScanData || d->HasPatterns) && !d->Busy;
}

// Stricter than the test for reports: a document that holds patterns but no scan data passes there
// and fails here. The conditions equal those of the rule ScanIdle on actExecuteUserBatch, so the
// two should be changed together.
bool BatchActionEnabled(const CommandState& State) {
    const DocumentCommandState* d = State.Active ? &*State.Active : nullptr;
    return d && d->HasScanData && !d->Busy;
}

// The number is appended in plain decimal without padding, so 3 gives "actRTFReport3". The
// resulting names are not rows of the table, so FindCommand does not know them, and their enabled
// state is not covered by EvaluateCommand.
std::string RichTextReportActionName(int Number) { return "actRTFReport" + std::to_string(Number); }
std::string WordReportActionName(int Number) { return "actWordReport" + std::to_string(Number); }
// Follows the same pattern, so 12 gives "actUserBatch12". Code that compares or takes apart such
// names depends on the exact prefix.
std::string UserBatchActionName(int Number) { return "actUserBatch" + std::to_string(Number); }

}  // namespace qv

/*
 * Builds the menu and toolbar tables as trees of entries, from short helpers that each make one
 * kind of entry and from fragments that a menu and a toolbar can share. Cs turns a run of command
 * names into entries and Join strings such runs together with submenus, lists and drop-downs. The
 * three public tables are built on their first call and handed out by reference after that. The
 * bar model walks them to create buttons and links, and CommandsOf flattens any entry list to its
 * command names.
 */
#include "commands/CommandBars.h"

namespace qv {

namespace {

// The braces follow the member order of BarEntry: Kind, Name, Caption, Entries. Reordering those
// members would silently swap names and captions here, as both are strings.
BarEntry C(std::string name) { return {BarEntryKind::Command, std::move(name), {}, {}}; }
// The bar model makes no item for a separator: it marks the next linked item as the start of a
// group. One at the end of a list, before the first item, or directly after another therefore adds
// nothing.
BarEntry Sep() { return {BarEntryKind::Separator, {}, {}, {}}; }
// A submenu has no Name; the bar model derives the item's name from the letters and digits of the
// caption, so "C&ursor Mode" becomes "mniCursorMode". Two submenus whose captions reduce to the
// same name would share the first one's item. The tear-off table compares the whole caption,
// ampersand included.
BarEntry Sub(std::string caption, std::vector<BarEntry> entries) {
    return {BarEntryKind::Submenu, {}, std::move(caption), std::move(entries)};
}
// The name selects the item in the bar model; a name it has no item for is skipped when the links
// are filled, and a separator waiting before it passes to the next item.
BarEntry List(std::string name, std::string caption = {}) {
    return {BarEntryKind::List, std::move(name), std::move(caption), {}};
}
// The bar model names the popup menu after Name without its first three characters ("actSetXAxis"
// gives "pmSetXAxis"), so Name needs at least three. A command has one button and one popup,
// filled from the first drop-down met; later uses share it, and a different choice list there
// would have no effect.
BarEntry Drop(std::string name, std::vector<std::string> choices) {
    BarEntry e{BarEntryKind::DropDown, std::move(name), {}, {}};
    for (std::string& c : choices) e.Entries.push_back(C(std::move(c)));
    return e;
}
// Only the first character is tested, so any string that starts with "|" becomes a separator.
// {"actUndo", "|", "actCut"} gives three entries: command, separator, command. The names must not
// be null.
std::vector<BarEntry> Cs(std::initializer_list<const char*> names) {
    std::vector<BarEntry> entries;
    for (const char* n : names) entries.push_back(n[0] == '|' ? Sep() : C(n));
    return entries;
}
// Keeps the order of the parts and puts nothing between them, so a separator at a seam has to be
// the last entry of one part or the first of the next.
std::vector<BarEntry> Join(std::initializer_list<std::vector<BarEntry>> parts) {
    std::vector<BarEntry> all;
    // The elements of an initializer list are const, so the entries are copied with their nested
    // entries, not moved.
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Menus that also appear as floating toolbars.
std::vector<BarEntry> CursorModeEntries() {
    // Shared by the View submenu and the floating "Cursor Mode" bar, so an edit here changes both.
    return Cs({"actSetZoomMode", "actSetSelectMode", "|", "actSetTextMode", "actSetEraserMode", "|",
               "actSet3DMoveXY", "actSet3DMoveZ", "|", "actSetIsoMoveMode", "actSetIsoRotateMode",
               "actSetIsoScaleMode", "actSetIsoZoomMode"});
}
// The choices repeat one of the lists in ExclusiveGroups, as do those of the Y axis, peaks,
// residue and data source drop-downs. A choice added here needs adding there too, or its button
// gets no group index.
BarEntry XAxisDrop() {
    return Drop("actSetXAxis", {"actSetThetaXAxis", "actSet2ThetaXAxis", "actSet4ThetaXAxis", "actSetSinSqThetaXAxis",
                                "actSetDSpacingXAxis"});
}
BarEntry YAxisDrop() { return Drop("actSetYAxis", {"actSetLinearYAxis", "actSetSquareRootYAxis", "actSetLogYAxis"}); }
BarEntry PeaksDrop() {
    return Drop("actSetShowPeaks",
                {"actShowPeaksInsideAndOutside", "actShowPeaksInside", "actShowPeaksOutside", "actHidePeaks"});
}
BarEntry ResidueDrop() {
    return Drop("actShowResidual", {"actNoResidueDisplay", "actResidueInMainGraphics", "actResidueInSecondGraphics",
                                    "actResidueInBothGraphics"});
}
BarEntry DataSourceDrop() {
    return Drop("actToggleDataSource", {"actDataSourceProfile", "actDataSourcePeakList", "actDataSourceBoth"});
}
BarEntry PhaseDrop() { return Drop("actTogglePhase", {"actMultiPhase", "actSinglePhase"}); }
std::vector<BarEntry> DisplayModeEntries() {
    // The separators at the ends of the Cs runs divide them from the drop-downs: the "|" after
    // "actSetLineType" makes the peaks button start a group.
    return Join({{XAxisDrop(), YAxisDrop()},
                 Cs({"actSetCPS", "|", "actSetMaximumScale", "actSetCutPeakTops", "actSetLineType", "|"}),
                 {PeaksDrop()},
                 Cs({"actShowCalcProfile", "actShowRefPatterns", "actShowMatchedScan", "actShowSelectedCandidate", "|"}),
                 {ResidueDrop()},
                 Cs({"|", "actSetShowCross", "|", "actSet3DTransparent"})});
}
// Used three times: in the View submenu, in the floating "Main Graphics" bar and at the start of
// the "Navigation Toolbar". The six views also form one exclusive group.
std::vector<BarEntry> MainGraphicsEntries() {
    return Cs({"actSetAnalyzeView", "actSetCompareView", "actSetPatternView", "actSet2DView", "actSet3DView",
               "actSetIsoView"});
}
std::vector<BarEntry> AdditionalGraphicsEntries() {
    return Cs({"actSetSecondGraphDifferences", "actSetSecondGraphFWHM", "actSetSecondGraphSeparate",
               "actSetSecondGraphAllInOne", "actSetSecondGraphCompare", "actSetSecondGraphOverview",
               "actSetSecondGraphPattern"});
}
std::vector<BarEntry> CorrectionEntries() {
    return Cs({"actConvertDivergenceSlit", "actInterpolatePSDStepSize", "actCorrectDisplacement",
               "actCorrectSystematicErrors", "actCorrectOutliers", "actCorrectTempPress", "actCorrectBeamOverflow"});
}
// The "Pattern Toolbar" lists the same three commands itself, in another order, so a change here
// does not reach it.
std::vector<BarEntry> RetrieveEntries() { return Cs({"actLoadRefPatByNumber", "actLoadRefPatByString", "actRestrictions"}); }

}  // namespace

// The bar model takes Name, Caption and Entries from each menu, but not Side or Visible. The name
// "mnuFile" gives that menu its side bar, and the captions of submenus that tear off must match
// the model's table exactly.
const std::vector<BarDefinition>& MainMenuBar() {
    // A local static is built once, on the first call, and lives until the program ends, so
    // callers may keep references into it.
    static const std::vector<BarDefinition> menus = {
        {"mnuFile", "&File", DockSide::Top, true,
         Join({Cs({"actCreateNewDoc", "actOpenDoc", "actInsertMeasurement", "actCloseDoc", "|", "actSaveDoc",
                   "actSaveDocAs", "|", "actSetupPage", "actPrintGraphics", "actPrintPreview", "actSetupPrint", "|"}),
               {{BarEntryKind::Inert, {}, "Sen&d To...", {}}},
               Cs({"actSetProperties", "|"}),
               {List("RecentFiles"), Sep()},
               Cs({"actCloseAllExit"})})},
        {"mnuEdit", "&Edit", DockSide::Top, true,
         Cs({"actUndo", "actRedo", "|", "actCut", "actCopy", "actPaste", "actDelete", "|", "actSelectAll"})},
        {"mnuView", "&View", DockSide::Top, true,
         Join({Cs({"actLockPanes", "actSetPanesToDefault", "actShowDiffPane", "actShowPagesPane", "|",
                   "actShowScansPane", "actShowPeaksPane", "actShowPatternPane", "actShowAnchorScanDataPane", "|",
                   "actViewTabset"}),
               {Sub("&Toolbars", {List("Toolbars")}), Sub("C&ursor Mode", CursorModeEntries()),
                Sub("Display &Mode", DisplayModeEntries()), Sub("Main Grap&hics", MainGraphicsEntries()),
                Sub("A&dditional Graphics", AdditionalGraphicsEntries())},
               Cs({"|", "actSetManualRanges", "actZoomPrevious", "actZoomOut", "actMaximizeMainGraph"})})},
        {"mnuTreatment", "Treat&ment", DockSide::Top, true,
         Join({Cs({"actCorrectBackground", "actDeleteBackground", "actSearchPeaks", "actFitProfile",
                   "actDeleteCalcProfile", "actStripKAlpha2", "actSmoothing", "|"}),
               {Sub("C&orrections", CorrectionEntries())},
               Cs({"|", "actFixRange", "actInsertReflection", "actEditScanParameters", "|", "actAdjustToAnchor",
                   "actCombineWithAnchor"})})},
        {"mnuReferencePatterns", "Reference &Patterns", DockSide::Top, true,
         Join({{Sub("&Retrieve Pattern by", RetrieveEntries())},
               Cs({"|", "actAddUserPattern", "actDeleteUserPatFromDB", "|", "actSavePatListAsSubset",
                   "actLoadSubsetToPatList", "|", "actRemoveAllPat"})})},
        {"mnuAnalysis", "&Analysis", DockSide::Top, true,
         Join({Cs({"actSearchMatch", "|"}), {DataSourceDrop(), PhaseDrop()},
               Cs({"actAutoResidue", "actPatternShift", "actMatchIntensity", "actDemoteUnmatchedStrong",
                   "actTrackRange"})})},
        {"mnuReports", "&Reports", DockSide::Top, true,
         Join({Cs({"actSetupPrinterReport", "actSetupPageReport", "|"}),
               {Sub("Create &RTF Report", {List("RTFReports")}), Sub("Create &Word Report", {List("WordReports")})},
               Cs({"|", "actReportSettings"})})},
        {"mnuTools", "&Tools", DockSide::Top, true,
         Join({Cs({"actSpectralLines", "actLabelPeaks", "actSetPeakStatus", "|", "actBraggCalculator",
                   "actAlphaBetaCalculator", "actMACCalculator", "actScherrerCalculator", "actPeriodicTable"}),
               {List("Batches")}})},
        {"mnuCustomize", "&Customize", DockSide::Top, true,
         Cs({"actSetDocumentSettings", "actApplyTemplate", "|", "actSetOptions", "actSetDefaults", "|",
             "actImportUserSettings", "actExportUserSettings", "actImportParameters", "|", "actSetHeaderFooter",
             "actEditParameterSets", "actSetUserBatches"})},
        {"mnuWindow", "&Window", DockSide::Top, true,
         Join({Cs({"actCascadeWindows", "actTileWindowsHorizontal", "actTileWindowsVertical", "actArrangeIcons", "|"}),
               {List("Windows", "List of current Windows")}})},
        {"mnuHelp", "&Help", DockSide::Top, true,
         Cs({"actShowHelp", "|", "actUsingHelp", "actVudWeb", "actSendFeedback", "|", "actReleaseNotes", "|",
             "actShowAbout"})},
    };
    return menus;
}

// Order, Side and Visible decide the starting rows. At the top, the main menu has row 0, "Standard
// Toolbar" row 1 and "Display Toolbar" row 2; the hidden "XRD Toolbox" gets row 3, after the shown
// ones, although it is listed second. Names are keys as well: the tear-off table and the list of
// bars reset for a new version look bars up by them, so rename them together.
const std::vector<BarDefinition>& MainToolbars() {
    static const std::vector<BarDefinition> bars = {
        {"Standard Toolbar", "Standard Toolbar", DockSide::Top, true,
         Join({Cs({"actCreateNewDoc", "actOpenDoc", "actSaveDoc", "actInsertMeasurement", "actPrintGraphics",
                   "actPrintPreview", "actSetupPrint", "actCut", "actCopy", "actPaste"}),
               {List("UndoDropDown"), List("RedoDropDown")},
               Cs({"actCloseAllExit"})})},
        {"XRD Toolbox", "XRD Toolbox", DockSide::Top, false,
         Cs({"actFitProfile", "actSearchPeaks", "actInsertReflection", "actCorrectBackground", "actStripKAlpha2",
             "actSmoothing", "actCorrectOutliers", "actFixRange", "actLabelPeaks", "actEditScanParameters",
             "actSetOptions", "actReportSettings", "actPeriodicTable"})},
        {"Tool Palette", "Tool Palette", DockSide::Left, true,
         Join({Cs({"actZoomPrevious", "actZoomOut", "actSetManualRanges", "actSetZoomMode", "actSetSelectMode",
                   "actMaximizeMainGraph", "actSetShowCross"}),
               {YAxisDrop(), XAxisDrop()},
               Cs({"actSetMaximumScale", "actSetCutPeakTops", "actSetLineType"}),
               {PeaksDrop()},
               Cs({"actShowCalcProfile", "actShowRefPatterns", "actShowMatchedScan", "actShowSelectedCandidate"}),
               {ResidueDrop()},
               Cs({"actSetCPS", "actSetDocumentSettings", "actSetTextMode", "actSetEraserMode"})})},
        {"Navigation Toolbar", "Navigation Toolbar", DockSide::Right, false,
         Join({MainGraphicsEntries(),
               Cs({"actSetZoomMode", "actSet3DMoveXY", "actSet3DMoveZ", "actSet3DTransparent", "actSetIsoMoveMode",
                   "actSetIsoRotateMode", "actSetIsoScaleMode", "actSetIsoZoomMode"})})},
        {"Batches Toolbar", "Batches Toolbar", DockSide::Bottom, true, {List("Batches")}},
        {"Display Toolbar", "Display Toolbar", DockSide::Top, true, {List("Readouts")}},
        {"Pattern Toolbar", "Pattern Toolbar", DockSide::Bottom, true,
         Join({Cs({"actRestrictions", "actLoadRefPatByNumber", "actLoadRefPatByString", "actSearchMatch"}),
               {DataSourceDrop(), PhaseDrop()},
               Cs({"actAutoResidue", "actPatternShift", "actMatchIntensity", "actDemoteUnmatchedStrong",
                   "actTrackRange"})})},
        {"Additional Graphics", "Additional Graphics", DockSide::Floating, false, AdditionalGraphicsEntries()},
        {"Main Graphics", "Main Graphics", DockSide::Floating, false, MainGraphicsEntries()},
        {"Display Mode", "Display Mode", DockSide::Floating, false, DisplayModeEntries()},
        {"Cursor Mode", "Cursor Mode", DockSide::Floating, false, CursorModeEntries()},
        {"Corrections", "Corrections", DockSide::Floating, false, CorrectionEntries()},
        {"Retrieve Patterns", "Retrieve Patterns", DockSide::Floating, false, RetrieveEntries()},
    };
    return bars;
}

// The bar model numbers the groups from 1 by position, so "actSetLogYAxis" in the sixth list gets
// group index 6. A command can belong to one group only: if it were listed twice, the later index
// would replace the earlier.
const std::vector<std::vector<std::string>>& ExclusiveGroups() {
    static const std::vector<std::vector<std::string>> groups = {
        {"actSetZoomMode", "actSetSelectMode"},
        {"actSet3DMoveXY", "actSet3DMoveZ"},
        {"actSetIsoMoveMode", "actSetIsoRotateMode", "actSetIsoScaleMode", "actSetIsoZoomMode"},
        {"actSetAnalyzeView", "actSetCompareView", "actSetPatternView", "actSet2DView", "actSet3DView",
         "actSetIsoView"},
        {"actSetThetaXAxis", "actSet2ThetaXAxis", "actSet4ThetaXAxis", "actSetSinSqThetaXAxis", "actSetDSpacingXAxis"},
        {"actSetLinearYAxis", "actSetSquareRootYAxis", "actSetLogYAxis"},
        {"actShowPeaksInsideAndOutside", "actShowPeaksInside", "actShowPeaksOutside", "actHidePeaks"},
        {"actNoResidueDisplay", "actResidueInMainGraphics", "actResidueInSecondGraphics", "actResidueInBothGraphics"},
        {"actDataSourceProfile", "actDataSourcePeakList", "actDataSourceBoth"},
    };
    return groups;
}

// Walks the tree depth first and puts a drop-down's own command before its choices: the phase
// drop-down gives "actTogglePhase", "actMultiPhase", "actSinglePhase". A command used in several
// places is returned once for each use.
std::vector<std::string> CommandsOf(const std::vector<BarEntry>& Entries) {
    std::vector<std::string> names;
    for (const BarEntry& e : Entries) {
        // Lists have a Name too, but it names a run-time list and not a command, so it is left
        // out.
        if (e.Kind == BarEntryKind::Command || e.Kind == BarEntryKind::DropDown) names.push_back(e.Name);
        // Runs for every kind of entry, so a submenu adds its contents though not itself. An entry
        // without children yields an empty result, which ends the recursion.
        for (std::string& n : CommandsOf(e.Entries)) names.push_back(std::move(n));
    }
    return names;
}

}  // namespace qv

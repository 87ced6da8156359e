/*
 * Takes the snapshot of a document that the command rules work on, so that they never touch the
 * document itself. CommandStateOf copies the document's side and FillPaneState adds what only the
 * window's pane layout knows. The pane step belongs after the document step, since it overwrites
 * MainGraphMaximized and fills fields the first one leaves at their defaults.
 */
#include "commands/Commands.h"

#include <utility>

#include "document/PaneDocking.h"

namespace qv {

// View may be null; the only thing taken from it is the mouse mode of the isolines chart, and a
// default-made view state stands in for it then.
DocumentCommandState CommandStateOf(const Document& Doc, const GraphicsViewState* View) {
    static const GraphicsViewState kNewWindow{};
    const GraphicsViewState& view = View ? *View : kNewWindow;
    DocumentCommandState s;
    s.Busy = Doc.Busy();
    s.HasScanData = Doc.HasScanData();
    s.HasPeaks = Doc.HasPeaks();
    s.HasIncludedPeaks = Doc.HasIncludedPeaks();
    s.HasPatterns = Doc.PatternListNotEmpty();
    s.HasVisiblePatterns = Doc.HasVisiblePatterns();
    s.HasCandidates = Doc.CandidateListNotEmpty();
    s.HasLettering = Doc.HasLettering();
    s.HasBackground = HasBackground(Doc);
    s.HasCalcProfile = HasCalcProfile(Doc);
    s.LastScanIndex = Doc.LastScanIndex();
    s.MainView = Doc.Views.MainView;
    s.SecondaryView = Doc.Views.SecondaryView;
    s.ScanAxis = Doc.GetScanAxis();
    s.Zoomed = IsZoomed(Doc);
    s.Fitting = Doc.ProfileFitting();
    s.MainGraphMaximized = Doc.MainGraphMaximized;
    s.CanZoomPrevious = CanZoomPrevious(Doc);
    s.CanStripKAlpha2 = CanStripKAlpha2(Doc);
    s.AutomaticSlitScan = IsAutomaticSlitScan(Doc);
    // The captions are those at index 0 of each stack. CanUndo and CanRedo take an empty caption
    // to mean that there is no step.
    s.UndoCaption = Doc.UndoStack[0].Caption.str();
    s.RedoCaption = Doc.RedoStack[0].Caption.str();
    s.ZoomMode = Doc.ZoomMode;
    s.InsertPeakMode = Doc.InsertReflectionMode;
    s.TextMode = Doc.TextMode();
    s.EraserMode = Doc.EraserMode();
    s.Move3DXYMode = Doc.Adjust3DAngle();
    s.Move3DZMode = Doc.Adjust3DDepth();
    s.SpectralLinesMode = Doc.SpectralLinesOn;
    s.IsoMeshedOrShaded = Doc.IsoViewMeshedOrShaded();
    s.IsoMouseMode = view.IsoMouseMode;
    // Slots are addressed by view constant, while the rules in the command table read them by the
    // numbers 1 to 6, so both must stay in step. The Analyze and pattern views also depend on
    // whether a modeless dialog is open.
    s.CanShowView[kViewAnalyze] = CanShowAnalyzeView(Doc, Doc.ModelessDialogOpen());
    s.CanShowView[kView2D] = CanShow2DView(Doc);
    s.CanShowView[kView3D] = CanShow3DView(Doc);
    s.CanShowView[kViewPattern] = CanShowPatternView(Doc, Doc.ModelessDialogOpen());
    s.CanShowView[kViewIsolines] = CanShowIsolinesView(Doc);
    s.CanShowView[kViewCompare] = CanShowCompareView(Doc);
    s.CanShowSecondGraph[kSecondDifferences] = CanShowDifferencePlot(Doc);
    s.CanShowSecondGraph[kSecondFWHM] = CanShowFWHMStatistics(Doc);
    s.CanShowSecondGraph[kSecondSeparate] = CanShowSeparatePatterns(Doc);
    s.CanShowSecondGraph[kSecondAllInOne] = CanShowAllInOne(Doc);
    s.CanShowSecondGraph[kSecondCompare] = CanShowCompareMode(Doc);
    s.CanShowSecondGraph[kSecondOverview] = CanShowZoomOverview(Doc);
    s.CanShowSecondGraph[kSecondPattern] = CanShowSecondPatternView(Doc);
    s.ZoomOverviewShown = IsZoomOverviewShown(Doc);
    s.Options = Doc.Options;
    s.Switches = Doc.SearchMatchSwitches;
    return s;
}

// Changes the state in place and leaves all document facts except MainGraphMaximized as they were.
void FillPaneState(DocumentCommandState& State, const PaneDocking& Panes) {
    State.MainGraphMaximized = Panes.MainGraphMaximized();
    State.PanesLocked = Panes.Locked();
    State.DiffPaneVisible = Panes.Visible(PaneId::SecondaryGraphics);
    State.PagesPaneVisible = Panes.Visible(PaneId::PageControl);
    // Ties each slot of the list pane arrays to its pane, so the two enumerations need not share
    // an order.
    const std::pair<DocumentCommandState::ListPane, PaneId> lists[] = {
        {DocumentCommandState::ScanPane, PaneId::ScanList},
        {DocumentCommandState::PeakPane, PaneId::PeakList},
        {DocumentCommandState::PatternPane, PaneId::PatternList},
        {DocumentCommandState::AnchorPane, PaneId::AnchorScanData},
    };
    for (const auto& [slot, pane] : lists) {
        State.ListPaneVisible[slot] = Panes.Visible(pane);
        // Any place other than Tab counts as outside the lists pane. The toggle rules use this to
        // keep such a list switchable while the lists pane is hidden.
        State.ListPaneDockedOutsidePages[slot] = Panes.Place(pane) != PanePlace::Tab;
    }
}

}  // namespace qv

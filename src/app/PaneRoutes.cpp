// The routes of the pane commands of the View menu: lock, default layout, the six show-pane
// commands and the maximized main graphics; and the pane state their rules read.
#include "app/PaneRoutes.h"

#include "app/ActionListMain.h"
#include "core/SettingsStore.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentWindow.h"

namespace qv {

void FillPaneState(DocumentCommandState& State, const DocumentWindow& Window) {
    const PaneDocking& panes = Window.Docking().Model();
    State.MainGraphMaximized = panes.MainGraphMaximized();
    State.PanesLocked = panes.Locked();
    State.DiffPaneVisible = panes.Visible(PaneId::SecondaryGraphics);
    State.PagesPaneVisible = panes.Visible(PaneId::PageControl);
    const std::pair<DocumentCommandState::ListPane, PaneId> lists[] = {
        {DocumentCommandState::ScanPane, PaneId::ScanList},
        {DocumentCommandState::PeakPane, PaneId::PeakList},
        {DocumentCommandState::PatternPane, PaneId::PatternList},
        {DocumentCommandState::AnchorPane, PaneId::AnchorScanData},
    };
    for (const auto& [slot, pane] : lists) {
        State.ListPaneVisible[slot] = panes.Visible(pane);
        State.ListPaneDockedOutsidePages[slot] = panes.Place(pane) != PanePlace::Tab;
    }
}

void ActionListMain::CreatePaneRoutes() {
    RouteDocument("actLockPanes", [](DocumentWindow& w) { w.Docking().ToggleLock(); });
    RouteDocument("actSetPanesToDefault", [](DocumentWindow& w) { w.Docking().SetPanesToDefault(); });
    const std::pair<const char*, PaneId> shows[] = {
        {"actShowDiffPane", PaneId::SecondaryGraphics}, {"actShowPagesPane", PaneId::PageControl},
        {"actShowScansPane", PaneId::ScanList},         {"actShowPeaksPane", PaneId::PeakList},
        {"actShowPatternPane", PaneId::PatternList},    {"actShowAnchorScanDataPane", PaneId::AnchorScanData},
    };
    for (const auto& [name, pane] : shows)
        RouteDocument(name, [pane](DocumentWindow& w) { w.Docking().TogglePane(pane); });
    RouteDocument("actMaximizeMainGraph", [](DocumentWindow& w) {
        w.Docking().ToggleMaximizeMainGraph(UserRegistry());
        w.Controller().Doc().MainGraphMaximized = w.Docking().Model().MainGraphMaximized();
    });
}

}  // namespace qv

// The routes of the pane commands of the View menu: lock, default layout, the six show-pane
// commands and the maximized main graphics.
#include "app/ActionListMain.h"
#include "core/SettingsStore.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentWindow.h"

namespace qv {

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

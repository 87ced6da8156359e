// The document window's panes: the dock site, its stored layout, and the layout in the exported
// user settings.
#include <filesystem>

#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/SecondGraphicsView.h"

namespace qv {

// Needs graphics_ and panes_ to exist already: the dock site is put together from their widgets,
// and the handlers link the list panes and the dock site in both directions.
void DocumentWindow::CreateDockSite() {
    DockSite::Contents contents;
    contents.MainGraphics = graphics_->MainPanel();
    contents.SecondaryGraphics = graphics_->Second();
    contents.PatternList = panes_->Page(ListKind::Pattern);
    contents.ScanList = panes_->Page(ListKind::Scan);
    contents.PeakList = panes_->Page(ListKind::Peak);
    contents.AnchorScanData = panes_->Page(ListKind::Anchor);
    dockSite_ = new DockSite(controller_->Doc().WindowNumber, contents, this);
    dockSite_->AcceptedPanelHeight = [this] { return panes_->AcceptedPanelHeight(); };
    dockSite_->SetAcceptedPanelHeight = [this](int Height) { panes_->SetAcceptedPanelHeight(Height); };
    // The default layout shows three rows of candidates below the accepted patterns.
    dockSite_->PatternPaneRoom = [this] { return panes_->PatternPaneRoom(3); };
    panes_->ShowPage = [this](ListKind Kind) { dockSite_->ShowListPage(PaneOfList(Kind)); };
    // Restored only after the handlers are set, so that the stored or default layout can already
    // ask the lists for their heights.
    dockSite_->RestoreAtCreation(GetUserSettings(), controller_->Store());
    dockSite_->SetMultiLineTabs(GetUserSettings().ShowMultiLine);
}

// Does nothing when the window closes without a dock site.
void DocumentWindow::SavePanesAtClosing() {
    if (dockSite_) dockSite_->SaveAtClosing(GetUserSettings(), controller_->Store());
}

void DocumentWindow::ExportPaneLayout(const std::string& FileName) {
    // With the main graph maximized no file is written. Unlike SavePanesAtClosing, the export
    // expects the dock site to exist.
    if (dockSite_->Model().MainGraphMaximized()) return;
    SettingsStore file(FileName);
    dockSite_->ExportPaneLayout(GetUserSettings(), file);
    file.Save();
}

void DocumentWindow::ImportPaneLayout(const std::string& FileName) {
    // The error code keeps is_regular_file from throwing; a path that cannot be examined counts as
    // missing and the layout stays as it is.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) return;
    const SettingsStore file(FileName);
    dockSite_->ImportPaneLayout(GetUserSettings(), file);
}

}  // namespace qv

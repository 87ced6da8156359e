// The focus of a document window's peak list.
#include "ui/document/DocumentWindow.h"

#include <QTabWidget>

#include "graphics/CursorModes.h"
#include "graphics/SecondaryMouse.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DockSite.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/GraphicsView.h"

namespace qv {

void DocumentWindow::FocusPeakList() {
    if (!panes_) return;
    TSortGrid& grid = panes_->Grid(ListKind::Peak);
    PeakListPlace place;
    place.PanelVisible = !grid.isHidden();
    // The peak list's pane as the dock site shows it: a tab of the lists pane, or a pane of its own.
    QTabWidget* pages = dockSite_ != nullptr ? dockSite_->Pages() : nullptr;
    QWidget* frame = dockSite_ != nullptr ? dockSite_->Frame(PaneId::PeakList) : nullptr;
    const int page = pages != nullptr && frame != nullptr ? pages->indexOf(frame) : -1;
    place.TabShown = page < 0 || pages->isTabVisible(page);
    place.PageActive = page < 0 || pages->currentIndex() == page;
    place.PagesVisible = page < 0 ? dockSite_ != nullptr && dockSite_->PaneShown(PaneId::PeakList) : pages->isVisible();
    if (!PeakListMayTakeFocus(place, controller_->Doc().Busy())) return;
    if (!grid.hasFocus()) grid.setFocus();
}

}  // namespace qv

#pragma once
// The mouse of a document window's secondary graphics ("Additional Graphics"): thin handlers that
// hand the presses, moves and releases of the area to the SecondaryMouse state machine and show
// what it returns (cursors, feedback, read-outs, redraws, picks); the area's popup menu with the
// peak commands on the picked peaks and the additional-graph commands of the main window; and the
// peak list's click, which marks its selected peaks in the graph.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include <QObject>

#include "graphics/SecondaryMouse.h"

class QAction;
class QMenu;

namespace qv {

class DocumentController;
class GraphicsView;
class ListPanesView;
class MainWindowServices;
class SecondGraphicsView;

// What the mouse takes of its document window (the window fills it).
struct SecondMouseWindow {
    DocumentController* Controller = nullptr;
    MainWindowServices* Main = nullptr;
    ListPanesView* Panes = nullptr;
    std::function<GraphicsView*()> Graphics;
    // Both graphics painted again; the anchor-scan list's top row set by the program; the peak
    // list focused where the user can see it.
    std::function<void()> RedrawGraphics;
    std::function<void(std::int32_t)> SyncAnchorList;
    std::function<void()> FocusPeakList;
    // The window's lookup of the main window's command actions for the popup (unset: none),
    // which the main window may set after the mouse is made.
    const std::function<QAction*(std::string_view)>* LinkedAction = nullptr;
};

class SecondGraphicsMouse : public QObject {
    Q_OBJECT
public:
    SecondGraphicsMouse(SecondMouseWindow Window, SecondGraphicsView& View);

    SecondaryMouse& Machine() { return mouse_; }
    // The popup menu of the area as it opens now (the caller owns it): "Delete  Peak",
    // "Set Peak(s)" with "Included", "Excluded", "Invert", "K-Alpha2 Peak", then the main
    // window's additional-graph, zoom and spectral-lines commands.
    QMenu* CreatePopup();
    // A click in the peak list: in the difference plot and the FWHM statistics its selected peaks
    // are marked in the graph and become the pick of the popup's peak commands.
    void PeakListClicked();
    // The state of "K-Alpha2 Peak" left by the last pick.
    const KAlpha2ItemState& KAlpha2Item() const { return kAlpha2_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    SecondMouseSizes Sizes() const;
    bool MenuBarActive() const;
    void Apply(const SecondMouseResult& Result);
    void ShowPick(const SecondGraphPick& Pick, bool FromList);
    void RunPeakCommand(const char* Item);

    SecondMouseWindow window_;
    SecondGraphicsView& view_;
    SecondaryMouse mouse_;
    KAlpha2ItemState kAlpha2_{false, false};
    // The pick was made in the peak list (its range is that of the selected rows), and the band
    // pixels of a pick made in the graph.
    bool pickFromList_ = false;
    std::int32_t pickX1_ = 0, pickX2_ = 0;
    std::int32_t pickFirstRow_ = 0, pickLastRow_ = 0;
};

}  // namespace qv

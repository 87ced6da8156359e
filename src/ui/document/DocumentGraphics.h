#pragma once
// The graphics of a document window: the main graphics with their scroll bars and the view tabs
// under them, the secondary graphics ("Additional Graphics") and the isolines chart, which covers
// the main graphics in that view. They are the document's graphics view: redraws, the view
// switch, zoom and scrolling, the cursors of the mouse modes, the closing animation. The rules
// (which view can be shown, what a zoom step does, which anchor-list row goes with the window)
// live in graphics/ and document/; this class applies them to the widgets.
#include <cstdint>
#include <functional>

#include <QObject>

#include "document/DocumentServices.h"

class QWidget;

namespace qv {

class DocumentController;
class DocumentGraphicsSources;
class GraphicsView;
class IsoChartWidget;
class ListPanesView;
class MainGraphicsPanel;
class SecondGraphicsView;
class ViewTabBar;
struct NavigationResult;

class DocumentGraphics final : public QObject, public DocumentGraphicsView {
    Q_OBJECT

public:
    // The widgets are made as children of Window (the main panel, for the window to place, and
    // the secondary graphics); the panes and Sources give what is drawn besides the document.
    DocumentGraphics(QWidget& Window, DocumentController& Controller, MainWindowServices& MainWindow,
                     ListPanesView& Panes, DocumentGraphicsSources& Sources);

    // The main panel (the main graphics over the view tabs), the main graphics and their panel,
    // the secondary graphics, the view tabs and the isolines chart.
    QWidget* MainPanel() const { return mainPanel_; }
    GraphicsView* Main() const { return main_; }
    MainGraphicsPanel* Panel() const { return panel_; }
    SecondGraphicsView* Second() const { return second_; }
    ViewTabBar* Tabs() const { return tabs_; }
    IsoChartWidget* IsoChart() const { return isoChart_; }

    // --- DocumentGraphicsView -----------------------------------------------------------------
    // Both graphics areas painted again, the main one first.
    void Redraw() override;
    void RedrawSecondary() override;
    void RemoveCursorOverlay() override;
    // The widgets follow the view the document was switched to (tab, cursors), and it is drawn.
    void SwitchMainView(std::uint8_t Mode) override;
    // Closing animation: both graphics darken one step, or fifteen when the window closes.
    void FadeOut(bool Closing) override;
    // Starting a treatment leaves the text and eraser modes.
    void LeaveCursorEditModes() override;

    // --- Views, zoom and scrolling ------------------------------------------------------------
    // Switches the main view with the window carried over (the view commands and tabs); the
    // isolines view is shown by ShowIsoView.
    void SetView(std::uint8_t Mode);
    // The view tabs repaint when what can be shown has changed (the idle update calls it).
    void RefreshViewTabs();
    void ZoomOut();
    // After a step of the view navigation (zoom previous, scroll): the anchor-scan list follows
    // the window and the graphics redraw, as the step asks.
    void ApplyNavigation(const NavigationResult& Step);
    // "View Tabset": the tab set under the main graphics shown or hidden.
    bool TabsVisible() const;
    // The cursors of both graphics for the view and mouse mode.
    void UpdateCursors();
    // "Zoom Intensity On/Off".
    void ToggleCutPeakTops();
    // The Manual Ranges dialog for the current view, shown modally; every apply sets the view's
    // windows (ApplyManualRanges) and redraws.
    void SetManualRanges();
    // The intensity scale (1 linear, 2 square root, 3 logarithmic): the isolines view is
    // rebuilt, any other redrawn.
    void SetIntensityScale(std::uint8_t Scale);
    // The anchor-scan list's top row set by the program (its own handler ignores the change).
    void SyncAnchorList(std::int32_t Row);
    // Enters or rebuilds the isolines view (the view switch runs it for that view): true when the
    // chart is shown; otherwise a warning was shown or the analyze view took over.
    std::function<bool()> ShowIsoView;

private:
    void AnchorListScrolled(int Row);
    bool EnterIsoView();

    QWidget& window_;
    DocumentController& controller_;
    MainWindowServices& mainWindow_;
    ListPanesView& panes_;
    QWidget* mainPanel_ = nullptr;
    MainGraphicsPanel* panel_ = nullptr;
    GraphicsView* main_ = nullptr;
    SecondGraphicsView* second_ = nullptr;
    ViewTabBar* tabs_ = nullptr;
    IsoChartWidget* isoChart_ = nullptr;
    bool anchorSyncing_ = false;
};

}  // namespace qv

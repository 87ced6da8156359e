#pragma once
// The document window: one Document shown in a QMdiSubWindow. The window keeps only widget code;
// every operation goes to its DocumentController, and the controller reaches the window back
// through the DocumentView interface. The client area shows the main graphics under a one-line
// summary of the document, and the five list panes below them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <QPointer>
#include <QWidget>

#include "document/DocumentController.h"
#include "document/ListPanes.h"
#include "document/Workspace.h"
#include "graphics/DocumentGraphicsSources.h"
#include "graphics/PeakLabels.h"
#include "graphics/AnalyzeView.h"
#include "graphics/MainGraphicsMouse.h"
#include "graphics/SecondaryGraphs.h"
#include "ui/treatments/QtCompletionDispatcher.h"

class QAction;
class QLabel;
class QMenu;
class QPoint;
class QSplitter;
class QMdiArea;
class QMdiSubWindow;

namespace qv {

class DockSite;
class ListPanesView;
class GraphicsView;
class IsoChartWidget;
class MainGraphicsPanel;
class SecondGraphicsView;
class SecondGraphicsMouse;
class MainGraphicsWindowMouse;
class ViewTabBar;
struct GraphicsMetafiles;
struct NavigationResult;
class RValuesWindow;
class ReferencePatternCommands;
class TfrmSearchMatch;

class DocumentWindow : public QWidget, public DocumentView {
    Q_OBJECT

public:
    // The controller (and with it the search-match driver over the program's one reference
    // database) comes from the workspace.
    DocumentWindow(Workspace& workspace, MainWindowServices& mainWindow, DocumentFileChooser& chooser,
                   QWidget* parent = nullptr);
    ~DocumentWindow() override;

    DocumentController& Controller() { return *controller_; }
    // "Search-Match...": the window opens its search-match dialog (made on first use) on the
    // document's driver; the dialog's Search and close go to the driver.
    void OpenSearchMatchDialog();
    TfrmSearchMatch* SearchMatchDialog() const { return searchMatchDialog_.get(); }
    const Document& Doc() const { return controller_->Doc(); }

    // A new sub-window of Area holding Window (which it owns and deletes when it closes).
    static QMdiSubWindow* AddToArea(QMdiArea& Area, DocumentWindow* Window);

    // --- DocumentView -------------------------------------------------------------------------
    void SetCaption(const std::string& Caption) override;
    void DocumentChanged() override;
    void Redraw() override;
    void ShowPeakListPage() override;
    void SearchMatchListsChanged() override;
    void RedrawSecondary() override;
    void ShowPatternListPage() override;
    void RemoveCursorOverlay() override;
    // The widgets follow the view the document was switched to (tab, cursors), and it is drawn.
    void SwitchMainView(std::uint8_t Mode) override;
    // Closing animation: both graphics darken one step, or fifteen when the window closes.
    void FadeOut(bool Closing) override;

    // --- Views, zoom and scrolling ----------------------------------------------------------------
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
    bool ViewTabsVisible() const;
    ViewTabBar* ViewTabs() const { return tabs_; }
    // The cursors of both graphics for the view and mouse mode.
    void UpdateCursors();
    // Starting a treatment leaves the text and eraser modes.
    void LeaveCursorEditModes() override;
    // The peak list takes the focus where the user can see it (not while the document is busy).
    void FocusPeakList();
    // The main window's action of a command, linked into the popup menus; unset: none.
    std::function<QAction*(std::string_view)> LinkedAction;
    // The mouse of the secondary graphics.
    SecondGraphicsMouse* SecondMouse() const { return secondMouse_; }

    // --- Peak labelling, anchor tools, profile fitting ------------------------------------------
    void AttachLabelPeaksView(TfrmLabelPeaks& Form) override;
    void AttachAdjustToAnchorView(TfrmAdjustToAnchor& Form) override;
    void AttachCombineWithAnchorView(TfrmCombineWithAnchor& Form) override;
    void ShowRValues(const RValueSeries* Samples) override;
    // The R-values window of the running fit (null when none is shown).
    RValuesWindow* RValuesChart() const;

    // The summary text shown in the client area.
    QString SummaryText() const;
    // The main graphics.
    GraphicsView* Graphics() const { return graphics_; }
    MainGraphicsPanel* GraphicsPanel() const { return graphicsPanel_; }
    // The secondary graphics ("Additional Graphics").
    SecondGraphicsView* SecondGraphics() const { return second_; }
    // Both graphics areas painted again, the main one first (RedrawGraphics).
    void RedrawGraphics();
    // "Zoom Intensity On/Off".
    void ToggleCutPeakTops();
    // The Manual Ranges dialog for the current view, shown modally; every apply sets the view's
    // windows (ApplyManualRanges) and redraws.
    void SetManualRanges();
    // The graphics for the print preview and printing (Share: the main graphics' part of the page).
    void PaintPreviewPage(float Share, GraphicsMetafiles& Metafiles);
    // What the secondary graphs show besides the document (the preview colour and the selected
    // candidate), the same on screen and in every output.
    SecondGraphRequest SecondGraphSelection() const;
    // The peak-label settings of the document's label-peaks set, as the graphics draw them.
    const TPSLabelPeaks* CurrentPeakLabels() { return sources_->PeakLabels(); }
    // What the graphics draw besides the document (labels, base points, explained points).
    DocumentGraphicsSources& GraphicsSources() { return *sources_; }

    // --- Isolines view -------------------------------------------------------------------------------
    // Enters or rebuilds the isolines view (the view switch runs it for that view): true when the
    // chart is shown; otherwise a warning was shown or the analyze view took over.
    std::function<bool()> ShowIsoView;
    // The chart over the main graphics panel; hidden in every other view.
    IsoChartWidget* IsoChartView() const { return isoChart_; }
    // The intensity scale (1 linear, 2 square root, 3 logarithmic): the isolines view is
    // rebuilt, any other redrawn.
    void SetIntensityScale(std::uint8_t Scale);

    ListPanesView& Panes() { return *panes_; }

    // --- Panes (DocumentPanes.cpp) ----------------------------------------------------------------
    // The dock site of the seven panes.
    DockSite& Docking() { return *dockSite_; }
    const DockSite& Docking() const { return *dockSite_; }
    // The pane layout into and from a user-settings file (the settings' export and import).
    void ExportPaneLayout(const std::string& FileName);
    void ImportPaneLayout(const std::string& FileName);
    // The windows of the reference-pattern commands of this document.
    ReferencePatternCommands& PatternCommands() { return *patternCommands_; }
    // Appends a copy of Scan (the insertion and sending paths) and refills the lists.
    bool AppendScan(const TMeasurementParameter& Scan);
    // A new document's content from another's peaks and working scan.
    bool AdoptPeaksAndScan(const TPeakTable& Peaks, const TMeasurementParameter& Scan);
    // "Cop&y To": scan ScanIndex of this document into the window captioned Target of the same
    // area, or into a new document window for "New Document".
    void SendScan(const QString& Target, int ScanIndex);
    // "Copy Peaks to new Document": a new window with this document's peaks and working scan.
    DocumentWindow* CopyPeaksToNewDocument();
    // "Edit Scan Parameters..." (the working scan, 0) and the scan list's editing of any scan:
    // the Scan Parameters dialog, modal. "Properties...": the file properties dialog, modal.
    void EditScanParameters(int ScanIndex);
    void EditFileProperties();

    // --- Graphics output: clipboard, printer, preview, reports, pictures (DocumentGraphicsOutput.cpp)
    bool SecondaryGraphicsVisible() const override;
    // A picture file of the main or the secondary graphics: SVG, PDF, BMP or JPG.
    void SavePicture(const std::string& FileName, bool Secondary, PictureType Type) override;
    // The print step of a user batch: prints with the named print-graphics set; a print that
    // fails is logged and the step counts as not executed (false).
    bool BatchPrintGraphics(const std::string& SetName, std::string& Reason) override;
    // "Copy": one clipboard entry with the graphics as image and SVG and the focused list as text.
    void CopyGraphicsToClipboard();
    // "Print Graphics...": Direct skips the print dialog.
    void PrintGraphics(bool Direct);
    // Fills the print preview with this document's graphics (or clears GraphicsReady).
    void PreviewMetafile();
    // The same as SVG documents for the report generators.
    ReportPictures ReportGraphics(const std::string& SetName) override;
    // Renders the main graphics with share Share and, below 1 and when wanted, the secondary
    // graphics, black on white when BlackOnWhite.
    void RenderGraphicsOutput(float Share, bool Secondary, bool BlackOnWhite, GraphicsMetafiles& Pictures);

    // --- The mouse in the main graphics (MainGraphicsWindowMouse) --------------------------------
    // The main window's command actions by name, for the graphics' pop-up menu (set once by the
    // main window; none: the menu stays empty).
    inline static std::function<QAction*(std::string_view)> CommandActionLookup;
    // The pop-up menu of the main graphics as it opens now (deleted when it closes).
    QMenu* CreateMainGraphicsPopup();
    // The label editor instead of the modal dialog (tests): answers with the editor's result.
    std::function<bool(class TfrmEditText&)> RunEditTextDialog;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMdiArea* Area() const;
    // The anchor-scan list's top row set by the program (its own handler ignores the change).
    void SyncAnchorList(std::int32_t Row);
    void AnchorListScrolled(int Row);
    // The page of the list Kind becomes the active one when its tab is visible.
    void ShowListPage(ListKind Kind);
    DocumentWindow* NewSibling();
    // The dock site over the main graphics panel, the additional graphics and the list pages,
    // with the stored layout; and storing it when the window closes.
    void CreateDockSite(QWidget* MainPanel);
    void SavePanesAtClosing();

    Workspace& workspace_;
    MainWindowServices& mainWindow_;
    DocumentFileChooser& chooser_;
    // Treatments and batches of the document end on the window's event loop; declared before the
    // controller so that it outlives the controller's treatment.
    QtCompletionDispatcher dispatcher_;
    QLabel* summary_ = nullptr;
    ListPanesView* panes_ = nullptr;
    DockSite* dockSite_ = nullptr;
    GraphicsView* graphics_ = nullptr;
    MainGraphicsPanel* graphicsPanel_ = nullptr;
    SecondGraphicsView* second_ = nullptr;
    SecondGraphicsMouse* secondMouse_ = nullptr;
    ViewTabBar* tabs_ = nullptr;
    bool anchorSyncing_ = false;
    // The document's controller, owned by the workspace; the window's hold closes it there.
    Workspace::DocumentHandle controller_;
    std::optional<DocumentGraphicsSources> sources_;  // made with the controller
    QPointer<RValuesWindow> rValues_;
    IsoChartWidget* isoChart_ = nullptr;
    bool EnterIsoView();
    MainGraphicsWindowMouse* mainMouse_ = nullptr;  // owned by the main graphics
    // Declared after the controller: its windows go first.
    std::unique_ptr<ReferencePatternCommands> patternCommands_;
    std::unique_ptr<TfrmSearchMatch> searchMatchDialog_;
};

}  // namespace qv

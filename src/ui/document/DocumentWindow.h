#pragma once
// The document window: one Document shown in a QMdiSubWindow. The window keeps only widget code;
// every operation goes to its DocumentController, and the controller reaches the window back
// through the small views of document/DocumentServices.h, each implemented by the part that owns
// what it refreshes: the window (caption, summary), its graphics, the graphics' output, the list
// panes and the tool windows. The client area shows the main graphics under a one-line
// summary of the document, and the five list panes below them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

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
class DocumentGraphics;
class DocumentGraphicsOutput;
class DocumentToolWindows;
class ListPanesView;
class SecondGraphicsMouse;
class MainGraphicsWindowMouse;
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

    // The peak list takes the focus where the user can see it (not while the document is busy).
    void FocusPeakList();
    // The main window's action of a command, linked into the popup menus; unset: none.
    std::function<QAction*(std::string_view)> LinkedAction;
    // The mouse of the secondary graphics.
    SecondGraphicsMouse* SecondMouse() const { return secondMouse_; }

    // The graphics: main and secondary graphics, view tabs, isolines chart; views, zoom, cursors.
    DocumentGraphics& Graphics() { return *graphics_; }
    // The windows of peak labelling, the anchor tools and profile fitting.
    DocumentToolWindows& ToolWindows() { return *toolWindows_; }
    // The graphics outside the screen: clipboard, printer, preview, reports, picture files.
    DocumentGraphicsOutput& Output() { return *output_; }

    // The peak-label settings of the document's label-peaks set, as the graphics draw them.
    const TPSLabelPeaks* CurrentPeakLabels() { return sources_->PeakLabels(); }
    // What the graphics draw besides the document (labels, base points, explained points).
    DocumentGraphicsSources& GraphicsSources() { return *sources_; }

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
    DocumentWindow* NewSibling();
    // The dock site over the main graphics panel, the additional graphics and the list pages,
    // with the stored layout; and storing it when the window closes.
    void CreateDockSite();
    void SavePanesAtClosing();

    Workspace& workspace_;
    MainWindowServices& mainWindow_;
    DocumentFileChooser& chooser_;
    // Treatments and batches of the document end on the window's event loop; declared before the
    // controller so that it outlives the controller's treatment.
    QtCompletionDispatcher dispatcher_;
    // The views the controller reaches besides the window; declared before the controller so
    // that they outlive it.
    std::unique_ptr<DocumentToolWindows> toolWindows_;
    std::unique_ptr<DocumentGraphicsOutput> output_;
    QLabel* summary_ = nullptr;
    ListPanesView* panes_ = nullptr;
    DockSite* dockSite_ = nullptr;
    DocumentGraphics* graphics_ = nullptr;
    SecondGraphicsMouse* secondMouse_ = nullptr;
    // The document's controller, owned by the workspace; the window's hold closes it there.
    Workspace::DocumentHandle controller_;
    std::optional<DocumentGraphicsSources> sources_;  // made with the controller
    MainGraphicsWindowMouse* mainMouse_ = nullptr;  // owned by the main graphics
    // Declared after the controller: its windows go first.
    std::unique_ptr<ReferencePatternCommands> patternCommands_;
    std::unique_ptr<TfrmSearchMatch> searchMatchDialog_;
};

}  // namespace qv

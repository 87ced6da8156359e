#include "ui/document/DocumentWindow.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Cp1252.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "document/FileOpener.h"
#include "document/FileProperties.h"
#include "document/ScanListCommands.h"
#include "ui/document/FilePropertiesDialog.h"
#include "ui/document/ScanParametersDialog.h"
#include "document/ListPanes.h"
#include "document/ScanTransfer.h"
#include "document/ViewSwitch.h"
#include "graphics/ViewModel.h"
#include "graphics/ViewNavigation.h"
#include "graphics/CursorModes.h"
#include "document/Workspace.h"
#include "graphics/IsoView.h"
#include "graphics/ManualRanges.h"
#include "treatments/CorrectBackground.h"
#include "ui/document/FitChartWindows.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentGraphicsOutput.h"
#include "ui/document/DocumentToolWindows.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/ReferencePatternCommands.h"
#include "ui/document/MainGraphicsWindowMouse.h"
#include "ui/document/ManualRangesDialog.h"
#include "ui/document/PeakListActions.h"
#include "ui/document/SecondGraphicsMouse.h"
#include "ui/controls/Guarded.h"
#include "ui/treatments/AnchorDialogs.h"
#include "ui/treatments/LabelPeaksDialog.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/IsoChartWidget.h"
#include "ui/graphics/PreviewPage.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/graphics/ViewTabBar.h"
#include "ui/refdb/SearchMatchDialog.h"
#include "ui/common/QtText.h"

namespace qv {

DocumentWindow::DocumentWindow(Workspace& workspace, MainWindowServices& mainWindow, DocumentFileChooser& chooser,
                               QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      mainWindow_(mainWindow),
      chooser_(chooser),
      toolWindows_(std::make_unique<DocumentToolWindows>(*this)) {
    // The window's own small floor stands in for the sum of its panes' minimum sizes: a maximized
    // document then always fills the main window's area and its panes shrink, rather than the
    // area scrolling a document that is taller or wider than itself.
    setMinimumSize(100, 80);
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(summary_);
    // A missing reference database only refuses the searches.
    controller_ = workspace.NewDocument(mainWindow, chooser, *this);
    sources_.emplace(*controller_);
    controller_->Views().Attach(static_cast<DocumentToolViews&>(*toolWindows_));
    controller_->SetCompletionDispatcher(&dispatcher_);
    // The lists pane, the main graphics and the additional graphics, placed by the dock site.
    panes_ = new ListPanesView(*controller_, this);
    panes_->SetSearchMatch(controller_->SearchMatch());
    controller_->Views().Attach(static_cast<DocumentListsView&>(*panes_));
    connect(panes_, &ListPanesView::SearchMatchListsRefilled, this, [this] { summary_->setText(Q(DocumentSummaryText(controller_->Doc()))); });
    graphics_ = new DocumentGraphics(*this, *controller_, mainWindow_, *panes_, *sources_);
    controller_->Views().Attach(static_cast<DocumentGraphicsView&>(*graphics_));
    output_ = std::make_unique<DocumentGraphicsOutput>(*this, *controller_, mainWindow_, *panes_, *sources_, *graphics_);
    controller_->Views().Attach(static_cast<DocumentPictureView&>(*output_));
    CreateDockSite();
    // The secondary pattern graphs show the selected candidate too.
    graphics_->Second()->RequestSource = [this] { return output_->SecondGraphSelection(); };
    // The mouse of the secondary graphics, and the peak list's click marking peaks there.
    SecondMouseWindow mouseWindow;
    mouseWindow.Controller = controller_.get();
    mouseWindow.Main = &mainWindow_;
    mouseWindow.Panes = panes_;
    mouseWindow.Graphics = [this] { return graphics_->Main(); };
    mouseWindow.RedrawGraphics = [this] { graphics_->Redraw(); };
    mouseWindow.SyncAnchorList = [this](std::int32_t Row) { graphics_->SyncAnchorList(Row); };
    mouseWindow.FocusPeakList = [this] { FocusPeakList(); };
    mouseWindow.LinkedAction = &LinkedAction;
    secondMouse_ = new SecondGraphicsMouse(std::move(mouseWindow), *graphics_->Second());
    connect(&panes_->Grid(ListKind::Peak), &QAbstractItemView::clicked, this, [this] { secondMouse_->PeakListClicked(); });
    // The mouse of the main graphics: feedback, label editor and pop-up menu.
    MainMouseWindow mainMouseWindow;
    mainMouseWindow.Window = this;
    mainMouseWindow.Controller = controller_.get();
    mainMouseWindow.Main = &mainWindow_;
    mainMouseWindow.Panes = panes_;
    mainMouseWindow.Graphics = graphics_->Main();
    mainMouseWindow.Second = graphics_->Second();
    mainMouseWindow.DocumentChanged = [this] { DocumentChanged(); };
    mainMouseWindow.RedrawGraphics = [this] { graphics_->Redraw(); };
    mainMouseWindow.FocusPeakList = [this] { FocusPeakList(); };
    mainMouseWindow.SyncAnchorList = [this](std::int32_t Row) { graphics_->SyncAnchorList(Row); };
    mainMouseWindow.CommandActionLookup = &CommandActionLookup;
    mainMouseWindow.RunEditTextDialog = &RunEditTextDialog;
    mainMouse_ = new MainGraphicsWindowMouse(std::move(mainMouseWindow));
    layout->addWidget(dockSite_, 1);
    panes_->OtherDocuments = [this] {
        std::vector<std::string> captions;
        if (QMdiArea* area = Area())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (auto* other = qobject_cast<DocumentWindow*>(sub->widget()); other && other != this)
                    captions.push_back(other->windowTitle().toStdString());  // shown as it is (Q)
        return captions;
    };
    connect(panes_, &ListPanesView::SendScanRequested, this, &DocumentWindow::SendScan);
    connect(panes_, &ListPanesView::CopyPeaksRequested, this, [this] { CopyPeaksToNewDocument(); });
    panes_->RunListItem = [this](ListKind Kind, const std::string& Caption) { RunPeakListItem(*this, Kind, Caption); };
    // "S&how Temperature Profile..." of the scan list: the modal chart of the scans' temperatures.
    connect(panes_, &ListPanesView::TemperatureProfileRequested, this, [this] {
        TemperatureProfileWindow window(controller_->Toolbox().TemperatureProfile(), windowTitle());
        window.exec();
    });
    patternCommands_ = std::make_unique<ReferencePatternCommands>(*this, *graphics_, *controller_, *panes_, workspace_.Database());
    connect(panes_, &ListPanesView::PatternCommandRequested, this,
            [this](ListKind Kind, const QString& Caption) { patternCommands_->PopupCommand(Kind, Caption.toStdString()); });
    connect(panes_, &ListPanesView::CombineWithAnchorRequested, this, [this] { controller_->Toolbox().StartCombineWithAnchor(); });
    connect(panes_, &ListPanesView::EditScanParametersRequested, this, &DocumentWindow::EditScanParameters);

    DocumentChanged();
}

DocumentWindow::~DocumentWindow() {
    // The secondary graphics' mouse reaches back into this window: it goes first.
    delete secondMouse_;
    // No search-match dialog outlives its document window.
    searchMatchDialog_.reset();
}

QMdiSubWindow* DocumentWindow::AddToArea(QMdiArea& Area, DocumentWindow* Window) {
    QMdiSubWindow* sub = Area.addSubWindow(Window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(Window->windowTitle());
    // Opened maximised, the window still needs a normal size for Restore: three quarters of the
    // work area (not the few pixels its frame starts with, where the panes collapse).
    const QSize area = Area.viewport() != nullptr ? Area.viewport()->size() : Area.size();
    sub->resize(std::max(640, area.width() * 3 / 4), std::max(480, area.height() * 3 / 4));
    return sub;
}

void DocumentWindow::SetCaption(const std::string& Caption) {
    const QString title = Q(Caption);
    setWindowTitle(title);
    if (QWidget* frame = parentWidget(); frame && qobject_cast<QMdiSubWindow*>(frame)) frame->setWindowTitle(title);
}

void DocumentWindow::DocumentChanged() {
    if (summary_ && controller_) summary_->setText(Q(DocumentSummaryText(controller_->Doc())));
    if (panes_) panes_->FillAll();
    if (!graphics_) return update();
    // Undo, redo and opening may bring another view.
    graphics_->Tabs()->SelectView(controller_->Doc().Views.MainView);
    graphics_->UpdateCursors();
    graphics_->Redraw();
}

void DocumentWindow::OpenSearchMatchDialog() {
    if (!searchMatchDialog_) searchMatchDialog_ = NewSearchMatchDialog(controller_->Context());
    // The dialog opens from the menu item's rectangle.
    const TRect from = mainWindow_.ActionMenuRect(ResText(Res::DocSearchMatch) + "...");
    controller_->Matching().StartSearchMatch([this, from](TSearchMatch& Driver) { searchMatchDialog_->Open(from, Driver); });
}

bool DocumentWindow::AppendScan(const TMeasurementParameter& Scan) {
    if (!qv::AppendScan(*controller_, Scan)) return false;
    DocumentChanged();
    return true;
}

bool DocumentWindow::AdoptPeaksAndScan(const TPeakTable& Peaks, const TMeasurementParameter& Scan) {
    const bool appended = qv::AdoptPeaksAndScan(*controller_, Peaks, Scan);
    DocumentChanged();
    return appended;
}

QMenu* DocumentWindow::CreateMainGraphicsPopup() { return mainMouse_->CreatePopup(); }

QMdiArea* DocumentWindow::Area() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QMdiArea*>(w)) return area;
    return nullptr;
}

DocumentWindow* DocumentWindow::NewSibling() {
    QMdiArea* area = Area();
    if (!area) return nullptr;
    auto* window = new DocumentWindow(workspace_, mainWindow_, chooser_);
    AddToArea(*area, window)->showMaximized();
    return window;
}

void DocumentWindow::SendScan(const QString& Target, int ScanIndex) {
    const Document& doc = controller_->Doc();
    if (ScanIndex < 0 || ScanIndex >= static_cast<int>(doc.Scans.size())) return;
    const TMeasurementParameter& scan = doc.Scans[static_cast<std::size_t>(ScanIndex)];
    DocumentWindow* target = nullptr;
    if (Target == QString::fromStdString(Cp1252ToUtf8(ResText(Res::NewDocument)))) {
        target = NewSibling();
    } else if (QMdiArea* area = Area()) {
        for (QMdiSubWindow* sub : area->subWindowList())
            if (auto* other = qobject_cast<DocumentWindow*>(sub->widget()); other && other != this && other->windowTitle() == Target)
                target = other;
    }
    if (target) target->AppendScan(scan);
}

DocumentWindow* DocumentWindow::CopyPeaksToNewDocument() {
    // The new document gets the peaks and the profile simulated from them, not the measured scan.
    auto peaks = std::make_unique<TPeakTable>(*controller_->Doc().PeakTable);
    TMeasurementParameter scan;
    {
        Hourglass wait(mainWindow_);
        scan = ScanSimulatedFromPeaks(*peaks, controller_->Doc().Scans[0], ResText(Res::NewDocument),
                                      controller_->Settings());
    }
    DocumentWindow* window = NewSibling();
    if (window) window->AdoptPeaksAndScan(*peaks, scan);
    return window;
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    // An open search-match dialog is cancelled first; during its run the window stays.
    if (searchMatchDialog_) {
        bool closed = false;
        RunGuarded([&] { closed = searchMatchDialog_->CloseAsCancel(); });
        if (!closed) {
            event->ignore();
            return;
        }
    }
    // A save on closing that fails by an error (a writer that cannot write its file) keeps the
    // window open with its changes; the event would otherwise stay accepted and close it.
    bool canClose = false;
    try {
        canClose = controller_->CloseQuery();
    } catch (const Exception& e) {
        event->ignore();
        ShowError(e.what());
        return;
    } catch (...) {
        event->ignore();
        throw;
    }
    if (canClose) {
        SavePanesAtClosing();
        // The next window shows its tab set as this one was left.
        GetUserSettings().ShowViewTabset = graphics_->TabsVisible();
        // The status bar keeps no position or counts of a document that is gone.
        for (int readout = 0; readout < 3; ++readout) mainWindow_.SetMouseReadout(readout, "");
        event->accept();
    } else {
        event->ignore();
    }
}

void DocumentWindow::EditScanParameters(int ScanIndex) {
    controller_->ScanList().EditScanParameters(ScanIndex, [this](ScanParametersForm& Form) {
        TfrmEditScanParameters dialog(Form, this);
        return dialog.exec() == QDialog::Accepted;
    });
}

void DocumentWindow::EditFileProperties() {
    qv::EditFileProperties(*controller_, [this](TFileInfo& Info) {
        TfrmFileProperties dialog(controller_->Doc(), Info, this);
        return dialog.exec() == QDialog::Accepted;
    });
}

}  // namespace qv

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
    : QWidget(parent), workspace_(workspace), mainWindow_(mainWindow), chooser_(chooser) {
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
    controller_->SetCompletionDispatcher(&dispatcher_);
    // The main graphics, the additional graphics and the lists pane, placed by the dock site.
    auto* mainPanel = new QWidget(this);
    auto* mainLayout = new QVBoxLayout(mainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    graphicsPanel_ = new MainGraphicsPanel(controller_->Doc(), mainPanel);
    graphics_ = &graphicsPanel_->View();
    tabs_ = new ViewTabBar(mainPanel);
    mainLayout->addWidget(graphicsPanel_, 1);
    mainLayout->addWidget(tabs_, 0, Qt::AlignLeft);
    second_ = new SecondGraphicsView(controller_->Doc(), graphics_->State(), this);
    panes_ = new ListPanesView(*controller_, this);
    panes_->SetSearchMatch(controller_->SearchMatch());
    CreateDockSite(mainPanel);
    graphics_->SetExtrasSource([this] {
        MainGraphicsExtras extras;
        extras.Labels = sources_->PeakLabels();
        extras.BasePoints = sources_->RunningBasePoints();
        extras.ExplainedPoint = sources_->ExplainedPoints();
        extras.PeakRefPatterns = sources_->PeakRefPatterns();
        extras.SelectedCandidate = panes_->CurrentCandidateIndex();
        std::tie(extras.SelectedScanFirst, extras.SelectedScanLast) = panes_->SelectedRowRange(ListKind::Scan);
        std::tie(extras.SelectedPatternFirst, extras.SelectedPatternLast) = panes_->SelectedRowRange(ListKind::Pattern);
        return extras;
    });
    // The secondary pattern graphs show the selected candidate too.
    second_->RequestSource = [this] { return SecondGraphSelection(); };
    connect(panes_, &ListPanesView::SelectedCandidateChanged, this, [this] {
        if (controller_->Doc().Options.SHOWSELCANDIDATE || controller_->Doc().Views.SecondaryView == kSecondCompare)
            RedrawGraphics();
    });
    // The compare graph shows the selected pattern or candidate below its mid line.
    // The pattern views mark the strips of the selected pattern rows.
    connect(panes_, &ListPanesView::CompareReferenceChanged, this, [this] {
        const ViewModes& v = controller_->Doc().Views;
        if (v.SecondaryView == kSecondCompare || v.SecondaryView == kSecondPattern || v.MainView == kViewPattern)
            RedrawGraphics();
    });
    // The 2D and 3D views mark the scans selected in the scan list.
    connect(panes_, &ListPanesView::SelectedScansChanged, this, [this] {
        const std::uint8_t view = controller_->Doc().Views.MainView;
        if (view == kView3D || view == kView2D) RedrawGraphics();
    });
    graphics_->AfterPaint = [this] {
        // The peak list scrolled so that the first peak inside the displayed window is its top row.
        const Document& doc = controller_->Doc();
        if (panes_ && doc.Views.MainView == kViewAnalyze && doc.HasScanData() && doc.HasPeaks())
            panes_->SetPeakListTopRow(PeakListTopRow(doc));
        // Range tracking: a new visible range is searched once the paint is over.
        if (controller_->Matching().VisibleRangeNeedsSearch())
            QTimer::singleShot(0, this, [this] {
                if (controller_->Matching().VisibleRangeNeedsSearch()) controller_->Matching().FillSearchMatchLists(true);
            });
    };
    second_->ResetPeakListSelection = [this] { panes_->ResetPeakListSelection(); };
    // The mouse of the secondary graphics, and the peak list's click marking peaks there.
    SecondMouseWindow mouseWindow;
    mouseWindow.Controller = controller_.get();
    mouseWindow.View = this;
    mouseWindow.Main = &mainWindow_;
    mouseWindow.Panes = panes_;
    mouseWindow.Graphics = [this] { return graphics_; };
    mouseWindow.RedrawGraphics = [this] { RedrawGraphics(); };
    mouseWindow.SyncAnchorList = [this](std::int32_t Row) { SyncAnchorList(Row); };
    mouseWindow.FocusPeakList = [this] { FocusPeakList(); };
    mouseWindow.LinkedAction = &LinkedAction;
    secondMouse_ = new SecondGraphicsMouse(std::move(mouseWindow), *second_);
    connect(&panes_->Grid(ListKind::Peak), &QAbstractItemView::clicked, this, [this] { secondMouse_->PeakListClicked(); });
    // The mouse of the main graphics: feedback, label editor and pop-up menu.
    MainMouseWindow mainMouseWindow;
    mainMouseWindow.Window = this;
    mainMouseWindow.Controller = controller_.get();
    mainMouseWindow.Main = &mainWindow_;
    mainMouseWindow.Panes = panes_;
    mainMouseWindow.Graphics = graphics_;
    mainMouseWindow.Second = second_;
    mainMouseWindow.DocumentChanged = [this] { DocumentChanged(); };
    mainMouseWindow.RedrawGraphics = [this] { RedrawGraphics(); };
    mainMouseWindow.FocusPeakList = [this] { FocusPeakList(); };
    mainMouseWindow.SyncAnchorList = [this](std::int32_t Row) { SyncAnchorList(Row); };
    mainMouseWindow.CommandActionLookup = &CommandActionLookup;
    mainMouseWindow.RunEditTextDialog = &RunEditTextDialog;
    mainMouse_ = new MainGraphicsWindowMouse(std::move(mainMouseWindow));
    connect(graphicsPanel_, &MainGraphicsPanel::RedrawRequested, this, [this] { RedrawGraphics(); });
    // The views: tabs, double clicks, the anchor-scan list following the window both ways.
    tabs_->TabEnabled = [this](int index) {
        const Document& doc = controller_->Doc();
        switch (ViewTabBar::ModeOfTab(index)) {
            case kViewIsolines: return CanShowIsolinesView(doc);
            case kView3D: return CanShow3DView(doc);
            case kView2D: return CanShow2DView(doc);
            case kViewCompare: return CanShowCompareView(doc);
            case kViewAnalyze: return CanShowAnalyzeView(doc, doc.ModelessDialogOpen());
            default: return CanShowPatternView(doc, doc.ModelessDialogOpen());
        }
    };
    tabs_->ChangeAllowed = [this](int index) { return ViewTabSwitchAllowed(controller_->Doc(), ViewTabBar::ModeOfTab(index)); };
    connect(tabs_, &ViewTabBar::ViewRequested, this, [this](std::uint8_t mode) { SetView(mode); });
    graphics_->DoubleClicked = [this] { ZoomOut(); };
    second_->DoubleClicked = [this] { ZoomOut(); };
    graphics_->ViewFellBack = [this] {
        // The view could not be shown: the tab and cursors follow once the paint is over.
        QTimer::singleShot(0, this, [this] {
            tabs_->SelectView(controller_->Doc().Views.MainView);
            UpdateCursors();
            if (second_) second_->Redraw();
        });
    };
    connect(graphicsPanel_, &MainGraphicsPanel::WindowScrolled, this,
            [this] { SyncAnchorList(AnchorRowOfWindow(controller_->Doc())); });
    connect(panes_, &ListPanesView::AnchorTopRowChanged, this, &DocumentWindow::AnchorListScrolled);
    tabs_->SelectView(controller_->Doc().Views.MainView);
    tabs_->setVisible(GetUserSettings().ShowViewTabset);
    UpdateCursors();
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
    connect(panes_, &ListPanesView::VisibilityChanged, this, [this] { Redraw(); });
    // "S&how Temperature Profile..." of the scan list: the modal chart of the scans' temperatures.
    connect(panes_, &ListPanesView::TemperatureProfileRequested, this, [this] {
        TemperatureProfileWindow window(controller_->Toolbox().TemperatureProfile(), windowTitle());
        window.exec();
    });
    patternCommands_ = std::make_unique<ReferencePatternCommands>(*this, *this, *controller_, *panes_, workspace_.Database());
    connect(panes_, &ListPanesView::PatternCommandRequested, this,
            [this](ListKind Kind, const QString& Caption) { patternCommands_->PopupCommand(Kind, Caption.toStdString()); });
    connect(panes_, &ListPanesView::CombineWithAnchorRequested, this, [this] { controller_->Toolbox().StartCombineWithAnchor(); });
    connect(panes_, &ListPanesView::EditScanParametersRequested, this, &DocumentWindow::EditScanParameters);

    // ---- Isolines view: our chart covers the main graphics panel while that view is shown. ----
    isoChart_ = new IsoChartWidget(graphicsPanel_);
    isoChart_->hide();
    connect(isoChart_, &IsoChartWidget::DoubleClicked, this, [this] { ZoomOut(); });
    // A right click opens the main graphics' pop-up menu.
    connect(isoChart_, &IsoChartWidget::ContextMenuRequested, this, [this](QPoint globalPos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, graphics_->mapFromGlobal(globalPos), globalPos);
        QCoreApplication::sendEvent(graphics_, &event);
    });
    ShowIsoView = [this] { return EnterIsoView(); };
    // ---- end of the isolines view ----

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

QString DocumentWindow::SummaryText() const {
    const Document& d = controller_->Doc();
    return QStringLiteral("%1 scan(s), %2 point(s) in the working scan, %3 peak(s), %4 accepted pattern(s)")
        .arg(d.Scans.size())
        .arg(d.Scans[0].IOBS.size())
        .arg(d.PeakTable->NOOFPEAKS)
        .arg(d.SearchParameter.Patterns.size());
}

void DocumentWindow::DocumentChanged() {
    if (summary_ && controller_) summary_->setText(SummaryText());
    // Undo, redo and opening may bring another view.
    if (tabs_ && controller_) {
        tabs_->SelectView(controller_->Doc().Views.MainView);
        UpdateCursors();
    }
    if (panes_) panes_->FillAll();
    Redraw();
}

void DocumentWindow::Redraw() { RedrawGraphics(); }

void DocumentWindow::RedrawGraphics() {
    update();
    if (tabs_) {
        tabs_->update();  // which views can be shown may have changed
        const TOptional& o = controller_->Doc().Options;
        tabs_->SetDocumentColours(o.BACKCOLOR, o.BFONTCOLOR);
    }
    if (!graphics_) return;
    // The isolines chart shows only in its own view.
    if (isoChart_ && !IsIsoView(controller_->Doc())) isoChart_->hide();
    graphics_->State().PeaksPickedInList = false;
    graphics_->ShowStoredPicture = false;
    if (second_) second_->ShowStoredPicture = false;
    // Queued paints run in the order of the widgets: the main graphics first, which sets the
    // automatic intensity range that the secondary graph reads.
    graphics_->update();
    if (second_) second_->Redraw();
}

void DocumentWindow::ToggleCutPeakTops() {
    Document& doc = controller_->Doc();
    if (qv::ToggleCutPeakTops(doc)) {
        // Switched off: one redraw with the automatic range taken inside the shown window.
        ScopedForcedScale scale(doc);
        graphics_->State().PeaksPickedInList = false;
        graphics_->repaint();
        second_->repaint();
    } else if (doc.Views.SecondaryView == kSecondOverview) {
        second_->repaint();
    }
}

void DocumentWindow::SetManualRanges() {
    Document& doc = controller_->Doc();
    GraphicsViewState& state = graphics_->State();
    ManualRangesForm form = ManualRangesFromDocument(doc, state);
    form.OnApply = [this, &doc, &state](ManualRangesForm& f) {
        ApplyManualRanges(doc, state, f.ResultStart, f.ResultEnd, f.ResultMin, f.ResultMax);
        RedrawGraphics();
    };
    ManualRangesDialog dialog(form, this);
    dialog.exec();
}

void DocumentWindow::PaintPreviewPage(float Share, GraphicsMetafiles& Metafiles) {
    MainGraphicsExtras extras;
    extras.Labels = sources_->PeakLabels();
    extras.ExplainedPoint = sources_->ExplainedPoints();
    extras.PeakRefPatterns = sources_->PeakRefPatterns();
    extras.SelectedCandidate = panes_ ? panes_->CurrentCandidateIndex() : -1;
    const QSize screenSize = screen() ? screen()->size() : QSize(1024, 768);
    qv::PaintPreviewPage(controller_->Doc(), Share, screenSize, Metafiles, extras, SecondGraphSelection());
}

SecondGraphRequest DocumentWindow::SecondGraphSelection() const {
    SecondGraphRequest request;
    request.PreviewColor = GetUserSettings().IPreviewColor;
    request.SelectedCandidate = panes_ ? panes_->CurrentCandidateIndex() : -1;
    request.SelectedPattern = panes_ ? panes_->CurrentPatternIndex() : -1;
    request.PatternListFocused = panes_ && panes_->PatternListFocusedLast();
    if (panes_) std::tie(request.SelectedPatternFirst, request.SelectedPatternLast) = panes_->SelectedRowRange(ListKind::Pattern);
    return request;
}

void DocumentWindow::OpenSearchMatchDialog() {
    if (!searchMatchDialog_) searchMatchDialog_ = NewSearchMatchDialog(controller_->Settings());
    // The dialog opens from the menu item's rectangle.
    const TRect from = mainWindow_.ActionMenuRect(ResText(Res::DocSearchMatch) + "...");
    controller_->Matching().StartSearchMatch([this, from](TSearchMatch& Driver) { searchMatchDialog_->Open(from, Driver); });
}

void DocumentWindow::SearchMatchListsChanged() {
    if (summary_ && controller_) summary_->setText(SummaryText());
    if (!panes_) return;
    panes_->FillPatternList();
    panes_->FillCandidateList();
    panes_->FillPeakList();
    if (patternCommands_) patternCommands_->RefreshPatternPeaksForm();
}

void DocumentWindow::RedrawSecondary() {
    if (second_) second_->repaint();
}

void DocumentWindow::ShowPatternListPage() { ShowListPage(ListKind::Pattern); }

void DocumentWindow::RemoveCursorOverlay() {
    if (graphics_) graphics_->update();
}

void DocumentWindow::ShowPeakListPage() { ShowListPage(ListKind::Peak); }

// ---- Views, zoom and scrolling -------------------------------------------------------------------

void DocumentWindow::SetView(std::uint8_t Mode) {
    Document& doc = controller_->Doc();
    if (Mode == kViewIsolines) {
        if (ShowIsoView) ShowIsoView();
        tabs_->SelectView(doc.Views.MainView);
        return;
    }
    if (isoChart_) isoChart_->hide();
    const ViewSwitchResult r = SwitchView(doc, Mode);
    tabs_->SelectView(doc.Views.MainView);
    if (!r.Changed && !r.Redraw) return;
    UpdateCursors();
    if (r.AnchorTopRow > 0) SyncAnchorList(r.AnchorTopRow);
    if (r.Redraw) RedrawGraphics();
    if (r.Changed && panes_) panes_->Grid(ListKind::Scan).viewport()->update();
}

void DocumentWindow::RefreshViewTabs() {
    if (tabs_ && tabs_->isVisible()) tabs_->RefreshStates();
}

void DocumentWindow::SwitchMainView(std::uint8_t Mode) {
    // Undo, redo and opening a document saved in the isolines view show the chart again.
    if (Mode == kViewIsolines && ShowIsoView) {
        ShowIsoView();
        tabs_->SelectView(controller_->Doc().Views.MainView);
        return;
    }
    if (isoChart_) isoChart_->hide();
    tabs_->SelectView(controller_->Doc().Views.MainView);
    UpdateCursors();
    RedrawGraphics();
}

void DocumentWindow::UpdateCursors() {
    if (!graphics_ || !second_) return;
    const Document& doc = controller_->Doc();
    static constexpr GraphicsCursor kCursors[] = {GraphicsCursor::Zoom, GraphicsCursor::Select, GraphicsCursor::Text,
                                                  GraphicsCursor::Erase, GraphicsCursor::MoveXY, GraphicsCursor::MoveZ};
    graphics_->setCursor(MakeGraphicsCursor(kCursors[static_cast<int>(MainGraphicsCursorOf(doc))]));
    second_->setCursor(MakeGraphicsCursor(doc.ZoomMode ? GraphicsCursor::Zoom : GraphicsCursor::Select));
}

void DocumentWindow::ZoomOut() {
    // In the isolines view zooming out is the chart's own reset.
    if (IsIsoView(controller_->Doc())) {
        isoChart_->CallAction(kIsoActReset, 0, 0);
        return;
    }
    const NavigationResult r = qv::ZoomOut(controller_->Doc());
    if (!r.Redraw) return;
    UpdateCursors();
    RedrawGraphics();
    if (r.AnchorTopRow > 0) SyncAnchorList(r.AnchorTopRow);
}

void DocumentWindow::ApplyNavigation(const NavigationResult& Step) {
    if (Step.AnchorTopRow > 0) SyncAnchorList(Step.AnchorTopRow);
    if (Step.Redraw) RedrawGraphics();
}

bool DocumentWindow::ViewTabsVisible() const { return tabs_ && !tabs_->isHidden(); }

void DocumentWindow::SyncAnchorList(std::int32_t Row) {
    if (!panes_) return;
    anchorSyncing_ = true;
    panes_->SetAnchorListTopRow(std::max(Row, 1));
    anchorSyncing_ = false;
}

void DocumentWindow::AnchorListScrolled(int Row) {
    if (!graphics_) return;
    if (AnchorScanGridTopRowChanged(controller_->Doc(), Row, anchorSyncing_, graphics_->State().ScrollEventsEnabled))
        RedrawGraphics();
}

void DocumentWindow::FadeOut(bool Closing) {
    if (!graphics_ || !second_) return;
    for (int i = 0; i < (Closing ? 15 : 1); ++i) {
        graphics_->FadeOut();
        second_->FadeOut();
    }
}

void DocumentWindow::ShowListPage(ListKind Kind) {
    if (dockSite_) dockSite_->ShowListPage(PaneOfList(Kind));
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

// ---- Isolines view ------------------------------------------------------------------------------

bool DocumentWindow::EnterIsoView() {
    struct Host : IsoViewHost {
        DocumentWindow& w;
        explicit Host(DocumentWindow& window) : w(window) {}
        void HideScrollBars() override {
            w.graphicsPanel_->HorizontalBar().hide();
            w.graphicsPanel_->VerticalBar().hide();
        }
        void SetWaitCursor(bool On) override { w.mainWindow_.SetWaitCursor(On); }
        void ShowAnalyzeView() override { w.SetView(kViewAnalyze); }
        void ShowChart() override {
            w.isoChart_->setGeometry(w.graphicsPanel_->rect());
            w.isoChart_->show();
            w.isoChart_->raise();
        }
        void RepaintSecondGraphics() override { w.second_->Redraw(); }
        void ClearPositionReadouts() override { w.mainWindow_.ClearPositionReadouts(); }
    } host(*this);
    const IsoViewOutcome outcome = SetIsoView(controller_->Doc(), graphics_->State(), *isoChart_, host,
                                              ProgramFolder() + "Contour.sty");
    if (outcome != IsoViewOutcome::Shown) isoChart_->hide();
    return outcome == IsoViewOutcome::Shown;
}

void DocumentWindow::SetIntensityScale(std::uint8_t Scale) {
    SetYAxisScale(controller_->Doc(), Scale);
    if (IsIsoView(controller_->Doc())) EnterIsoView();
    else RedrawGraphics();
}

// ---- Peak labelling, anchor tools, profile fitting ---------------------------------------------

void DocumentWindow::AttachLabelPeaksView(TfrmLabelPeaks& Form) { AttachLabelPeaksDialog(Form); }

void DocumentWindow::AttachAdjustToAnchorView(TfrmAdjustToAnchor& Form) {
    Form.View = std::make_unique<AdjustToAnchorDialog>(Form);
}

void DocumentWindow::AttachCombineWithAnchorView(TfrmCombineWithAnchor& Form) {
    Form.View = std::make_unique<CombineWithAnchorDialog>(Form);
}

void DocumentWindow::ShowRValues(const RValueSeries* Samples) {
    if (!Samples) {
        if (rValues_) {
            rValues_->close();
            rValues_->deleteLater();
        }
        rValues_ = nullptr;
        return;
    }
    if (!rValues_) {
        rValues_ = new RValuesWindow(this);
        rValues_->SetSamples(Samples);
        rValues_->show();
        return;
    }
    // A window the user closed stays closed until the next fit.
    if (rValues_->isVisible()) rValues_->SetSamples(Samples);
}

RValuesWindow* DocumentWindow::RValuesChart() const { return rValues_.data(); }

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
        GetUserSettings().ShowViewTabset = ViewTabsVisible();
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

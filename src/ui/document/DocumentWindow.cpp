#include "ui/document/DocumentWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Cp1252.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "document/FileOpener.h"
#include "document/ListPanes.h"
#include "document/ScanTransfer.h"
#include "document/Workspace.h"
#include "graphics/ManualRanges.h"
#include "treatments/CorrectBackground.h"
#include "ui/document/FitChartWindows.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/ManualRangesDialog.h"
#include "ui/controls/Guarded.h"
#include "ui/treatments/AnchorDialogs.h"
#include "ui/treatments/LabelPeaksDialog.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/PreviewPage.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/refdb/SearchMatchDialog.h"

namespace qv {

DocumentWindow::DocumentWindow(Workspace& workspace, MainWindowServices& mainWindow, DocumentFileChooser& chooser,
                               QWidget* parent)
    : QWidget(parent), workspace_(workspace), mainWindow_(mainWindow), chooser_(chooser) {
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(summary_);
    // A missing reference database only refuses the searches.
    controller_ = workspace.NewDocument(mainWindow, chooser, *this);
    controller_->SetCompletionDispatcher(&dispatcher_);
    // The main graphics, the additional graphics below them, and the list panes.
    auto* split = new QSplitter(Qt::Vertical, this);
    graphicsPanel_ = new MainGraphicsPanel(controller_->Doc(), split);
    graphics_ = &graphicsPanel_->View();
    auto* secondPanel = new QWidget(split);
    auto* secondLayout = new QVBoxLayout(secondPanel);
    secondLayout->setContentsMargins(0, 0, 0, 0);
    secondLayout->setSpacing(0);
    secondLayout->addWidget(new QLabel(QStringLiteral("Additional Graphics"), secondPanel));
    second_ = new SecondGraphicsView(controller_->Doc(), graphics_->State(), secondPanel);
    secondLayout->addWidget(second_, 1);
    panes_ = new ListPanesView(*controller_, split);
    panes_->SetSearchMatch(controller_->SearchMatch());
    // The driver shows the search-match dialog of this window.
    if (TSearchMatch* driver = controller_->SearchMatch()) driver->DialogFactory = [] { return NewSearchMatchDialog(); };
    split->addWidget(graphicsPanel_);
    split->addWidget(secondPanel);
    split->addWidget(panes_);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 2);
    // The same proportions from the start: otherwise the list panes' size hint wins and the
    // graphics open squeezed above a mostly empty table.
    split->setSizes({400, 130, 200});
    graphics_->SetExtrasSource([this] {
        MainGraphicsExtras extras;
        extras.Labels = CurrentPeakLabels();
        extras.BasePoints = RunningBasePoints();
        extras.ExplainedPoint = ExplainedPoints();
        extras.PeakRefPatterns = PeakRefPatterns();
        return extras;
    });
    graphics_->AfterPaint = [this] {
        SyncPeakListTopRow();
        // Range tracking: a new visible range is searched once the paint is over.
        if (controller_->VisibleRangeNeedsSearch())
            QTimer::singleShot(0, this, [this] {
                if (controller_->VisibleRangeNeedsSearch()) controller_->FillSearchMatchLists(true);
            });
    };
    second_->ResetPeakListSelection = [this] { panes_->ResetPeakListSelection(); };
    connect(graphicsPanel_, &MainGraphicsPanel::RedrawRequested, this, [this] { RedrawGraphics(); });
    layout->addWidget(split, 1);
    panes_->OtherDocuments = [this] {
        std::vector<std::string> captions;
        if (QMdiArea* area = Area())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (auto* other = qobject_cast<DocumentWindow*>(sub->widget()); other && other != this)
                    captions.push_back(Utf8ToCp1252(other->windowTitle().toStdString()));
        return captions;
    };
    connect(panes_, &ListPanesView::SendScanRequested, this, &DocumentWindow::SendScan);
    connect(panes_, &ListPanesView::CopyPeaksRequested, this, [this] { CopyPeaksToNewDocument(); });
    connect(panes_, &ListPanesView::VisibilityChanged, this, [this] { Redraw(); });
    connect(panes_, &ListPanesView::TemperatureProfileRequested, this, &DocumentWindow::ShowTemperatureProfile);
    DocumentChanged();
}

DocumentWindow::~DocumentWindow() {
    // No search-match dialog outlives its document window.
    if (TSearchMatch* driver = controller_ ? controller_->SearchMatch() : nullptr) driver->Dialog.reset();
}

QMdiSubWindow* DocumentWindow::AddToArea(QMdiArea& Area, DocumentWindow* Window) {
    QMdiSubWindow* sub = Area.addSubWindow(Window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(Window->windowTitle());
    return sub;
}

void DocumentWindow::SetCaption(const std::string& Caption) {
    const QString title = QString::fromStdString(Cp1252ToUtf8(Caption));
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
    if (panes_) panes_->FillAll();
    Redraw();
}

void DocumentWindow::Redraw() { RedrawGraphics(); }

void DocumentWindow::RedrawGraphics() {
    update();
    if (!graphics_) return;
    graphics_->State().PeaksPickedInList = false;
    // Queued paints run in the order of the widgets: the main graphics first, which sets the
    // automatic intensity range that the secondary graph reads.
    graphics_->update();
    if (second_) second_->update();
}

const PeakLabelSettings* DocumentWindow::CurrentPeakLabels() {
    const Document& doc = controller_->Doc();
    if (!doc.LabelPeaksSet) return nullptr;
    labels_ = PeakLabelSettingsFromSet(*doc.LabelPeaksSet);
    return &labels_;
}

void DocumentWindow::SyncPeakListTopRow() {
    const Document& doc = controller_->Doc();
    if (!panes_ || doc.Views.MainView != kViewAnalyze || !doc.HasScanData() || !doc.HasPeaks()) return;
    panes_->SetPeakListTopRow(PeakListTopRow(doc));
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
    extras.Labels = CurrentPeakLabels();
    extras.ExplainedPoint = ExplainedPoints();
    extras.PeakRefPatterns = PeakRefPatterns();
    const QSize screenSize = screen() ? screen()->size() : QSize(1024, 768);
    qv::PaintPreviewPage(controller_->Doc(), Share, screenSize, Metafiles, extras);
}

std::function<bool(std::int32_t)> DocumentWindow::ExplainedPoints() {
    TSearchMatch* driver = controller_ ? controller_->SearchMatch() : nullptr;
    if (!driver || !controller_->Doc().HasAcceptedPatterns()) return {};
    const TMeasurementParameter& scan = controller_->Doc().Scans[0];
    return [driver, &scan](std::int32_t Point) {
        return driver->GetExplainedDataPoint(scan.STARTPOSITIONORG + static_cast<float>(Point) * scan.STEP);
    };
}

std::function<std::vector<std::int32_t>(std::int32_t)> DocumentWindow::PeakRefPatterns() {
    TSearchMatch* driver = controller_ ? controller_->SearchMatch() : nullptr;
    if (!driver || !controller_->Doc().HasAcceptedPatterns()) return {};
    return [driver](std::int32_t Peak) { return driver->GetPeakRefPatterns(Peak); };
}

void DocumentWindow::SearchMatchListsChanged() {
    if (summary_ && controller_) summary_->setText(SummaryText());
    if (!panes_) return;
    panes_->FillPatternList();
    panes_->FillCandidateList();
    panes_->FillPeakList();
}

void DocumentWindow::RedrawSecondary() {
    if (second_) second_->repaint();
}

void DocumentWindow::ShowPatternListPage() { ShowListPage(ListKind::Pattern); }

void DocumentWindow::RemoveCursorOverlay() {
    if (graphics_) graphics_->update();
}

void DocumentWindow::ShowPeakListPage() { ShowListPage(ListKind::Peak); }

void DocumentWindow::ShowListPage(ListKind Kind) {
    if (!panes_) return;
    const QString title = QString::fromStdString(Cp1252ToUtf8(ListName(Kind)));
    for (int i = 0; i < panes_->count(); ++i)
        if (panes_->tabText(i) == title && panes_->isTabVisible(i)) panes_->setCurrentIndex(i);
}

const BackgroundBasePoints* DocumentWindow::RunningBasePoints() {
    const auto* background = dynamic_cast<const TCorrectBackground*>(controller_ ? controller_->RunningTreatment() : nullptr);
    if (!background) return nullptr;
    basePoints_.Indices = background->GetBasePointIndices();
    basePoints_.Intensities = background->GetBasePointIntensities();
    basePoints_.Manual = background->FBasePointsMethod == 1;
    return &basePoints_;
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
        struct Hourglass {
            MainWindowServices& main;
            explicit Hourglass(MainWindowServices& m) : main(m) { main.SetWaitCursor(true); }
            ~Hourglass() { main.SetWaitCursor(false); }
        } wait(mainWindow_);
        scan = ScanSimulatedFromPeaks(*peaks, controller_->Doc().Scans[0], ResText(Res::NewDocument));
    }
    DocumentWindow* window = NewSibling();
    if (window) window->AdoptPeaksAndScan(*peaks, scan);
    return window;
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

void DocumentWindow::ShowTemperatureProfile() {
    TemperatureProfileWindow window(controller_->TemperatureProfile(), windowTitle());
    window.exec();
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    // An open search-match dialog is cancelled first; during its run the window stays.
    if (TSearchMatch* driver = controller_->SearchMatch(); driver && driver->Dialog) {
        bool closed = false;
        RunGuarded([&] { closed = driver->Dialog->CloseAsCancel(); });
        if (!closed) {
            event->ignore();
            return;
        }
    }
    if (controller_->CloseQuery()) event->accept();
    else event->ignore();
}

}  // namespace qv

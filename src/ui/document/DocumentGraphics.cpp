/*
 * Builds the widgets that draw a document, connects them to each other and to the list panes, and
 * turns view, zoom and scroll requests into document changes followed by repaints. Many handlers
 * let a free function change the document's view state and then act on its result: tab, cursors,
 * anchor list, Redraw. The isolines view takes its own path, in which ShowIsoView runs
 * EnterIsoView and a chart is laid over the main panel. The tab is always selected from the
 * document's MainView after a switch, so it follows the view really reached, not the one asked
 * for.
 */
#include "ui/document/DocumentGraphics.h"

#include <algorithm>
#include <tuple>

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Paths.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "document/ViewSwitch.h"
#include "graphics/CursorModes.h"
#include "graphics/DocumentGraphicsSources.h"
#include "graphics/IsoView.h"
#include "graphics/ManualRanges.h"
#include "graphics/ViewModel.h"
#include "graphics/ViewNavigation.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/ListPanesView.h"
#include "ui/document/ManualRangesDialog.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/IsoChartWidget.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/graphics/ViewTabBar.h"

namespace qv {

DocumentGraphics::DocumentGraphics(QWidget& Window, DocumentController& Controller, MainWindowServices& MainWindow,
                                   ListPanesView& Panes, DocumentGraphicsSources& Sources)
    : QObject(&Window), window_(Window), controller_(Controller), mainWindow_(MainWindow), panes_(Panes) {
    // Qt parents own these widgets, so the class keeps plain pointers and deletes nothing. The
    // object itself is a child of Window too and goes with it.
    mainPanel_ = new QWidget(&Window);
    auto* mainLayout = new QVBoxLayout(mainPanel_);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    panel_ = new MainGraphicsPanel(controller_.Doc(), mainPanel_);
    main_ = &panel_->View();
    tabs_ = new ViewTabBar(mainPanel_);
    mainLayout->addWidget(panel_, 1);
    mainLayout->addWidget(tabs_, 0, Qt::AlignLeft);
    // Needs main_ to exist already, because the secondary graphics are constructed with the main
    // graphics' State().
    second_ = new SecondGraphicsView(controller_.Doc(), main_->State(), &Window);
    // The extras are collected each time the callback runs, so they carry the selections of that
    // moment. Sources is captured by reference and must live as long as the main graphics can call
    // this.
    main_->SetExtrasSource([this, &Sources] {
        MainGraphicsExtras extras;
        extras.Labels = Sources.PeakLabels();
        extras.BasePoints = Sources.RunningBasePoints();
        extras.ExplainedPoint = Sources.ExplainedPoints();
        extras.PeakRefPatterns = Sources.PeakRefPatterns();
        extras.SelectedCandidate = panes_.CurrentCandidateIndex();
        std::tie(extras.SelectedScanFirst, extras.SelectedScanLast) = panes_.SelectedRowRange(ListKind::Scan);
        std::tie(extras.SelectedPatternFirst, extras.SelectedPatternLast) = panes_.SelectedRowRange(ListKind::Pattern);
        return extras;
    });
    connect(&panes_, &ListPanesView::SelectedCandidateChanged, this, [this] {
        if (controller_.Doc().Options.SHOWSELCANDIDATE || controller_.Doc().Views.SecondaryView == kSecondCompare)
            Redraw();
    });
    // The compare graph shows the selected pattern or candidate below its mid line.
    // The pattern views mark the strips of the selected pattern rows.
    connect(&panes_, &ListPanesView::CompareReferenceChanged, this, [this] {
        const ViewModes& v = controller_.Doc().Views;
        if (v.SecondaryView == kSecondCompare || v.SecondaryView == kSecondPattern || v.MainView == kViewPattern)
            Redraw();
    });
    connect(&panes_, &ListPanesView::SelectedPatternsChanged, this, [this] {
        const ViewModes& v = controller_.Doc().Views;
        if (v.SecondaryView == kSecondPattern || v.MainView == kViewPattern) Redraw();
    });
    // The 2D and 3D views mark the scans selected in the scan list.
    connect(&panes_, &ListPanesView::SelectedScansChanged, this, [this] {
        const std::uint8_t view = controller_.Doc().Views.MainView;
        if (view == kView3D || view == kView2D) Redraw();
    });
    connect(&panes_, &ListPanesView::VisibilityChanged, this, [this] { Redraw(); });
    main_->AfterPaint = [this] {
        // The peak list scrolled so that the first peak inside the displayed window is its top row.
        const Document& doc = controller_.Doc();
        if (doc.Views.MainView == kViewAnalyze && doc.HasScanData() && doc.HasPeaks())
            panes_.SetPeakListTopRow(PeakListTopRow(doc));
        // Range tracking: a new visible range is searched once the paint is over.
        if (controller_.Matching().VisibleRangeNeedsSearch())
            QTimer::singleShot(0, this, [this] {
                // Tested a second time because several paints can queue this call before the first
                // one runs, and the need may be gone by then.
                if (controller_.Matching().VisibleRangeNeedsSearch()) controller_.Matching().FillSearchMatchLists(true);
            });
    };
    second_->ResetPeakListSelection = [this] { panes_.ResetPeakListSelection(); };
    connect(panel_, &MainGraphicsPanel::RedrawRequested, this, [this] { Redraw(); });
    // The views: tabs, double clicks, the anchor-scan list following the window both ways.
    tabs_->TabEnabled = [this](int index) {
        const Document& doc = controller_.Doc();
        switch (ViewTabBar::ModeOfTab(index)) {
            case kViewIsolines: return CanShowIsolinesView(doc);
            case kView3D: return CanShow3DView(doc);
            case kView2D: return CanShow2DView(doc);
            case kViewCompare: return CanShowCompareView(doc);
            case kViewAnalyze: return CanShowAnalyzeView(doc, doc.ModelessDialogOpen());
            // Any mode not named above is judged by the rule of the pattern view.
            default: return CanShowPatternView(doc, doc.ModelessDialogOpen());
        }
    };
    tabs_->ChangeAllowed = [this](int index) { return ViewTabSwitchAllowed(controller_.Doc(), ViewTabBar::ModeOfTab(index)); };
    connect(tabs_, &ViewTabBar::ViewRequested, this, [this](std::uint8_t mode) { SetView(mode); });
    main_->DoubleClicked = [this] { ZoomOut(); };
    second_->DoubleClicked = [this] { ZoomOut(); };
    main_->ViewFellBack = [this] {
        // The view could not be shown: the tab and cursors follow once the paint is over.
        QTimer::singleShot(0, this, [this] {
            tabs_->SelectView(controller_.Doc().Views.MainView);
            UpdateCursors();
            if (second_) second_->Redraw();
        });
    };
    // One half of a two-way link: scrolling the window moves the anchor list here, and scrolling
    // the list comes back through AnchorListScrolled. The anchorSyncing_ flag keeps the two from
    // driving each other in a loop.
    connect(panel_, &MainGraphicsPanel::WindowScrolled, this, [this] { SyncAnchorList(AnchorRowOfWindow(controller_.Doc())); });
    connect(&panes_, &ListPanesView::AnchorTopRowChanged, this, &DocumentGraphics::AnchorListScrolled);
    tabs_->SelectView(controller_.Doc().Views.MainView);
    tabs_->setVisible(GetUserSettings().ShowViewTabset);
    UpdateCursors();

    // The isolines view: our chart covers the main graphics panel while that view is shown.
    isoChart_ = new IsoChartWidget(panel_);
    // Redraw, SetView and SwitchMainView use isoChart_ without a null test, so none of them may
    // run before the chart has been made.
    isoChart_->hide();
    connect(isoChart_, &IsoChartWidget::DoubleClicked, this, [this] { ZoomOut(); });
    // A right click opens the main graphics' pop-up menu.
    connect(isoChart_, &IsoChartWidget::ContextMenuRequested, this, [this](QPoint globalPos) {
        // The event needs the position in the main graphics' own coordinates as well as the global
        // one. sendEvent delivers before it returns, so an event on the stack is enough.
        QContextMenuEvent event(QContextMenuEvent::Mouse, main_->mapFromGlobal(globalPos), globalPos);
        QCoreApplication::sendEvent(main_, &event);
    });
    ShowIsoView = [this] { return EnterIsoView(); };
}

void DocumentGraphics::Redraw() {
    window_.update();
    const TOptional& o = controller_.Doc().Options;
    tabs_->update();  // which views can be shown may have changed
    tabs_->SetDocumentColours(o.BACKCOLOR, o.BFONTCOLOR);
    // The isolines chart shows only in its own view.
    if (!IsIsoView(controller_.Doc())) isoChart_->hide();
    main_->State().PeaksPickedInList = false;
    main_->ShowStoredPicture = false;
    second_->ShowStoredPicture = false;
    // Queued paints run in the order of the widgets: the main graphics first, which sets the
    // automatic intensity range that the secondary graph reads.
    main_->update();
    second_->Redraw();
}

// Paints at once, whereas Redraw only queues its paints.
void DocumentGraphics::RedrawSecondary() { second_->repaint(); }

// Queues a paint of the main graphics alone and, unlike Redraw, leaves ShowStoredPicture and
// PeaksPickedInList as they are.
void DocumentGraphics::RemoveCursorOverlay() { main_->update(); }

// Apart from the isolines case, the document must already be in the new view: Mode is only
// compared with kViewIsolines, and the tab and cursors are read from the document. SetView is the
// method that performs the switch itself.
void DocumentGraphics::SwitchMainView(std::uint8_t Mode) {
    // Undo, redo and opening a document saved in the isolines view show the chart again.
    if (Mode == kViewIsolines && ShowIsoView) {
        ShowIsoView();
        tabs_->SelectView(controller_.Doc().Views.MainView);
        return;
    }
    isoChart_->hide();
    tabs_->SelectView(controller_.Doc().Views.MainView);
    UpdateCursors();
    Redraw();
}

void DocumentGraphics::FadeOut(bool Closing) {
    for (int i = 0; i < (Closing ? 15 : 1); ++i) {
        // The two calls alternate so that both pictures darken in step instead of one after the
        // other.
        main_->FadeOut();
        second_->FadeOut();
    }
}

void DocumentGraphics::LeaveCursorEditModes() {
    Document& doc = controller_.Doc();
    // The calls are toggles, so each is made only when its mode is on; otherwise it would switch
    // the mode on.
    if (doc.TextMode()) qv::ToggleTextMode(doc);
    if (doc.EraserMode()) qv::ToggleEraserMode(doc);
    UpdateCursors();
}

// ---- Views, zoom and scrolling -------------------------------------------------------------------

void DocumentGraphics::SetView(std::uint8_t Mode) {
    Document& doc = controller_.Doc();
    if (Mode == kViewIsolines) {
        if (ShowIsoView) ShowIsoView();
        tabs_->SelectView(doc.Views.MainView);
        return;
    }
    isoChart_->hide();
    const ViewSwitchResult r = SwitchView(doc, Mode);
    // Done before the early return so that a switch that changed nothing still puts the tab back
    // on the view the document has.
    tabs_->SelectView(doc.Views.MainView);
    if (!r.Changed && !r.Redraw) return;
    UpdateCursors();
    // A row of 0 or less means that the list needs no move.
    if (r.AnchorTopRow > 0) SyncAnchorList(r.AnchorTopRow);
    if (r.Redraw) Redraw();
    if (r.Changed) panes_.Grid(ListKind::Scan).viewport()->update();
}

void DocumentGraphics::RefreshViewTabs() {
    if (tabs_->isVisible()) tabs_->RefreshStates();
}

void DocumentGraphics::UpdateCursors() {
    const Document& doc = controller_.Doc();
    // Indexed by the value MainGraphicsCursorOf returns, so the order must match that enumeration:
    // value 0 gives Zoom and value 4 gives MoveXY. A new value there needs an entry here, or the
    // lookup runs past the end.
    static constexpr GraphicsCursor kCursors[] = {GraphicsCursor::Zoom, GraphicsCursor::Select, GraphicsCursor::Text,
                                                  GraphicsCursor::Erase, GraphicsCursor::MoveXY, GraphicsCursor::MoveZ};
    main_->setCursor(MakeGraphicsCursor(kCursors[static_cast<int>(MainGraphicsCursorOf(doc))]));
    second_->setCursor(MakeGraphicsCursor(doc.ZoomMode ? GraphicsCursor::Zoom : GraphicsCursor::Select));
}

void DocumentGraphics::ZoomOut() {
    // In the isolines view zooming out is the chart's own reset.
    if (IsIsoView(controller_.Doc())) {
        isoChart_->CallAction(kIsoActReset, 0, 0);
        return;
    }
    // The qv:: prefix is required, since the plain name would find this member function instead of
    // the free one.
    const NavigationResult r = qv::ZoomOut(controller_.Doc());
    if (!r.Redraw) return;
    UpdateCursors();
    Redraw();
    if (r.AnchorTopRow > 0) SyncAnchorList(r.AnchorTopRow);
}

// Unlike in ZoomOut, the anchor list is moved even when the step asks for no redraw, and the
// cursors are not touched.
void DocumentGraphics::ApplyNavigation(const NavigationResult& Step) {
    if (Step.AnchorTopRow > 0) SyncAnchorList(Step.AnchorTopRow);
    if (Step.Redraw) Redraw();
}

// isHidden reports only whether the tab set itself was hidden. isVisible would also be false while
// the window around it is not shown.
bool DocumentGraphics::TabsVisible() const { return !tabs_->isHidden(); }

void DocumentGraphics::SyncAnchorList(std::int32_t Row) {
    // The list's change signal arrives during the call below, and AnchorListScrolled passes this
    // flag on so that the change is not taken for the user's scrolling. The flag is a plain bool,
    // not a counter, so a nested call would clear it too early.
    anchorSyncing_ = true;
    // Rows start at 1 here, so a Row of 0 or below becomes 1.
    panes_.SetAnchorListTopRow(std::max(Row, 1));
    anchorSyncing_ = false;
}

void DocumentGraphics::AnchorListScrolled(int Row) {
    if (AnchorScanGridTopRowChanged(controller_.Doc(), Row, anchorSyncing_, main_->State().ScrollEventsEnabled)) Redraw();
}

void DocumentGraphics::ToggleCutPeakTops() {
    Document& doc = controller_.Doc();
    if (qv::ToggleCutPeakTops(doc)) {
        // Switched off: one redraw with the automatic range taken inside the shown window.
        ScopedForcedScale scale(doc);
        main_->State().PeaksPickedInList = false;
        // Both paints must happen at once, while the forced scale is in force; a queued paint
        // would run after the scope has ended. The main graphics go first because they set the
        // intensity range that the secondary graph reads.
        main_->repaint();
        second_->repaint();
    } else if (doc.Views.SecondaryView == kSecondOverview) {
        second_->repaint();
    }
}

void DocumentGraphics::SetManualRanges() {
    Document& doc = controller_.Doc();
    GraphicsViewState& state = main_->State();
    ManualRangesForm form = ManualRangesFromDocument(doc, state);
    // Can run several times while the dialog is open. The results are read from the form handed
    // in, f, not from the local one, and the captured references point to the document and view
    // state, which outlive the dialog.
    form.OnApply = [this, &doc, &state](ManualRangesForm& f) {
        ApplyManualRanges(doc, state, f.ResultStart, f.ResultEnd, f.ResultMin, f.ResultMax);
        Redraw();
    };
    ManualRangesDialog dialog(form, &window_);
    dialog.exec();
}

// ---- Isolines view ------------------------------------------------------------------------------

bool DocumentGraphics::EnterIsoView() {
    // Lets SetIsoView act on the widgets without knowing them. The object lives on the stack, so
    // it is valid only until SetIsoView returns.
    struct Host : IsoViewHost {
        DocumentGraphics& g;
        explicit Host(DocumentGraphics& graphics) : g(graphics) {}
        void HideScrollBars() override {
            g.panel_->HorizontalBar().hide();
            g.panel_->VerticalBar().hide();
        }
        void SetWaitCursor(bool On) override { g.mainWindow_.SetWaitCursor(On); }
        // SetView hides the chart and switches the document, and with this mode it cannot lead
        // back into EnterIsoView.
        void ShowAnalyzeView() override { g.SetView(kViewAnalyze); }
        void ShowChart() override {
            // The chart is a child of the panel, so the panel's own rectangle covers it fully;
            // raise then puts the chart above the sibling widgets there.
            g.isoChart_->setGeometry(g.panel_->rect());
            g.isoChart_->show();
            g.isoChart_->raise();
        }
        void RepaintSecondGraphics() override { g.second_->Redraw(); }
        void ClearPositionReadouts() override { g.mainWindow_.ClearPositionReadouts(); }
    } host(*this);
    const IsoViewOutcome outcome = SetIsoView(controller_.Doc(), main_->State(), *isoChart_, host,
                                              ProgramFolder() + "Contour.sty");
    if (outcome != IsoViewOutcome::Shown) isoChart_->hide();
    return outcome == IsoViewOutcome::Shown;
}

void DocumentGraphics::SetIntensityScale(std::uint8_t Scale) {
    SetYAxisScale(controller_.Doc(), Scale);
    // Redraw does not rebuild the chart's contents, so in the isolines view the new scale shows
    // only after entering the view again. The result can be ignored because EnterIsoView hides the
    // chart itself when it is not shown.
    if (IsIsoView(controller_.Doc())) EnterIsoView();
    else Redraw();
}

}  // namespace qv

#include "ui/document/SecondGraphicsMouse.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include <utility>

#include "document/PeakListCommands.h"
#include "graphics/ViewModel.h"
#include "ui/common/ContextMenu.h"
#include "ui/controls/SortGrid.h"
#include "document/DocumentController.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/graphics/ViewTabBar.h"

namespace qv {

namespace {

SecondMouseEvent EventOf(const QMouseEvent& e) {
    SecondMouseEvent out;
    switch (e.button()) {
        case Qt::LeftButton: out.Button = SecondMouseEvent::Key::Left; break;
        case Qt::RightButton: out.Button = SecondMouseEvent::Key::Right; break;
        case Qt::MiddleButton: out.Button = SecondMouseEvent::Key::Middle; break;
        default: break;
    }
    out.Shift = e.modifiers().testFlag(Qt::ShiftModifier);
    out.Alt = e.modifiers().testFlag(Qt::AltModifier);
    out.Ctrl = e.modifiers().testFlag(Qt::ControlModifier);
    out.LeftHeld = e.buttons().testFlag(Qt::LeftButton);
    const QPoint p = e.position().toPoint();
    out.X = p.x(), out.Y = p.y();
    return out;
}

QCursor CursorOf(SecondCursor c) {
    switch (c) {
        case SecondCursor::Zoom: return MakeGraphicsCursor(GraphicsCursor::Zoom);
        case SecondCursor::Select: return MakeGraphicsCursor(GraphicsCursor::Select);
        case SecondCursor::Drag: return Qt::SizeAllCursor;
        case SecondCursor::SizeHorizontal: return Qt::SizeHorCursor;
        case SecondCursor::SizeVertical: return Qt::SizeVerCursor;
        case SecondCursor::SizeDiagonalDown: return Qt::SizeFDiagCursor;
        case SecondCursor::SizeDiagonalUp: return Qt::SizeBDiagCursor;
        default: return Qt::ArrowCursor;
    }
}

}  // namespace

SecondGraphicsMouse::SecondGraphicsMouse(SecondMouseWindow Window, SecondGraphicsView& View)
    : QObject(&View), window_(std::move(Window)), view_(View) {
    view_.setMouseTracking(true);
    view_.installEventFilter(this);
}

SecondMouseSizes SecondGraphicsMouse::Sizes() const {
    SecondMouseSizes s;
    s.W2 = view_.width(), s.H2 = view_.height();
    const GraphicsView* main = window_.Graphics();
    s.W = main ? main->width() : s.W2;
    s.H = main ? main->height() : s.H2;
    return s;
}

bool SecondGraphicsMouse::MenuBarActive() const {
    // The main window's menus in use (its "menuBarActive" property).
    return view_.window()->property("menuBarActive").toBool();
}

bool SecondGraphicsMouse::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != &view_) return false;
    switch (Event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* e = static_cast<QMouseEvent*>(Event);
            Apply(mouse_.Press(window_.Controller->Doc(), EventOf(*e), Sizes(), view_.OverviewFrame(), MenuBarActive()));
            return false;
        }
        case QEvent::MouseMove: {
            const auto* e = static_cast<QMouseEvent*>(Event);
            Apply(mouse_.Move(window_.Controller->Doc(), EventOf(*e), Sizes(), view_.OverviewFrame()));
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(Event);
            Apply(mouse_.Release(window_.Controller->Doc(), EventOf(*e), Sizes()));
            return false;
        }
        case QEvent::ContextMenu: {
            const auto* e = static_cast<QContextMenuEvent*>(Event);
            RunContextMenu(CreatePopup(), e->globalPos());
            return true;
        }
        default: return false;
    }
}

void SecondGraphicsMouse::Apply(const SecondMouseResult& r) {
    if (r.Cursor != SecondCursor::Unchanged) view_.setCursor(CursorOf(r.Cursor));
    MainWindowServices& main = *window_.Main;
    if (r.StatusText) main.SetStatusText(*r.StatusText);
    if (r.PositionText) main.SetPositionText(*r.PositionText);
    if (r.Position2Text) main.SetPosition2Text(*r.Position2Text);
    if (r.IntensityText) main.SetIntensityText(*r.IntensityText);
    if (r.Redraw || r.RepaintMain) {
        window_.RedrawGraphics();
        // Painted now, so that a pick's marks go over the new picture.
        view_.repaint();
        if (r.AnchorTopRow > 0) window_.SyncAnchorList(r.AnchorTopRow);
        if (r.Pick) ShowPick(*r.Pick, false);
        return;
    }
    if (r.AnchorTopRow > 0) window_.SyncAnchorList(r.AnchorTopRow);
    bool feedback = false;
    if (r.ClearFeedback && (view_.Band() || view_.Hairline())) {
        view_.SetBand(std::nullopt);
        view_.SetHairline(std::nullopt);
        feedback = true;
    }
    if (r.Band) view_.SetBand(r.Band), feedback = true;
    // The main graphics show the hairline at the same place (before this graph's own feedback,
    // which the main graph's feedback handler would otherwise wipe).
    if (GraphicsView* main = window_.Graphics(); main != nullptr && (r.MainHairline || r.ClearFeedback)) {
        MouseFeedback mainLine;
        mainLine.Overlay = true;
        if (r.MainHairline)
            mainLine.Lines.push_back({r.MainHairline->X, r.MainHairline->Top, r.MainHairline->X, r.MainHairline->Bottom,
                                      kFeedbackBlack});
        if (r.MainHairline || !main->Overlay().Empty()) main->ApplyFeedback(mainLine);
    }
    if (r.SecondHairline) view_.SetHairline(r.SecondHairline), feedback = true;
    if (feedback) view_.ShowFeedback();
}

void SecondGraphicsMouse::ShowPick(const SecondGraphPick& Pick, bool FromList) {
    GraphicsViewState& state = window_.Graphics()->State();
    if (Pick.Any()) {
        state.PeaksPicked = true;
        state.PeaksPickedInList = FromList;
        pickFromList_ = FromList;
        pickFirstRow_ = Pick.FirstRow, pickLastRow_ = Pick.LastRow;
        if (!FromList) pickX1_ = mouse_.DragStartX(), pickX2_ = mouse_.DragEndX();
        kAlpha2_ = Pick.KAlpha2;
        view_.SetPickMarks(Pick.Marks);
        view_.ShowFeedback();
    }
    if (FromList || !Pick.Any()) return;
    // The picked peaks become the selection of the peak list, which takes the focus.
    TSortGrid& grid = window_.Panes->Grid(ListKind::Peak);
    const int lastCol = grid.ColCount() - 1;
    if (grid.RowCount() > Pick.LastRow && lastCol >= 1) {
        const QModelIndex first = grid.model()->index(Pick.FirstRow - 1, 1);
        const QModelIndex last = grid.model()->index(Pick.LastRow - 1, lastCol);
        grid.setCurrentIndex(first);
        grid.selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    window_.FocusPeakList();
}

void SecondGraphicsMouse::PeakListClicked() {
    Document& doc = window_.Controller->Doc();
    if (doc.Views.SecondaryView > kSecondFWHM) return;
    ListPanesView& panes = (*window_.Panes);
    const int current = panes.Grid(ListKind::Peak).Row();
    const auto [first, last] = panes.SelectedRowRange(ListKind::Peak);
    // The graph is painted again first; the list keeps the selection just clicked (a pick made
    // in the graph would otherwise put it back to the first row).
    window_.Graphics()->State().PeaksPickedInList = true;
    view_.repaint();
    const std::optional<SecondGraphPick> pick = PeakListPick(doc, current, first, last, view_.width(), view_.height());
    if (pick) ShowPick(*pick, true);
}

QMenu* SecondGraphicsMouse::CreatePopup() {
    const Document& doc = window_.Controller->Doc();
    const GraphicsViewState& state = window_.Graphics()->State();
    auto* menu = new QMenu(&view_);
    const bool picked = state.PeaksPicked && !doc.Busy();
    QAction* del = menu->addAction(QStringLiteral("Delete  Peak"), this, [this] { RunPeakCommand("Delete"); });
    del->setEnabled(picked);
    QMenu* set = menu->addMenu(QStringLiteral("Set Peak(s)"));
    set->setEnabled(SetPeaksEnabled(doc, state.PeaksPicked));
    set->addAction(QStringLiteral("Included"), this, [this] { RunPeakCommand("Included"); });
    set->addAction(QStringLiteral("Excluded"), this, [this] { RunPeakCommand("Excluded"); });
    set->addAction(QStringLiteral("Invert"), this, [this] { RunPeakCommand("Invert"); });
    QAction* ka2 = menu->addAction(QStringLiteral("K-Alpha2 Peak"), this, [this] { RunPeakCommand("KAlpha2"); });
    ka2->setCheckable(true);
    ka2->setEnabled(picked && kAlpha2_.Enabled);
    ka2->setChecked(state.PeaksPicked && kAlpha2_.Checked);
    if (window_.LinkedAction != nullptr && *window_.LinkedAction) {
        menu->addSeparator();
        for (const char* name : {"actSetSecondGraphDifferences", "actSetSecondGraphFWHM", "actSetSecondGraphSeparate",
                                 "actSetSecondGraphAllInOne", "actSetSecondGraphCompare", "actSetSecondGraphOverview",
                                 "actSetSecondGraphPattern"})
            if (QAction* a = (*window_.LinkedAction)(name)) menu->addAction(a);
        menu->addSeparator();
        for (const char* name : {"actZoomOut", "actZoomPrevious", "actSetManualRanges", "actSpectralLines"})
            if (QAction* a = (*window_.LinkedAction)(name)) menu->addAction(a);
    }
    return menu;
}

void SecondGraphicsMouse::RunPeakCommand(const char* Item) {
    Document& doc = window_.Controller->Doc();
    GraphicsViewState& state = window_.Graphics()->State();
    if (doc.Busy()) return;
    const std::string item = Item;
    PeakListCommands commands(*window_.Controller);
    const TMeasurementParameter& s = doc.Scans[0];
    std::optional<PeakRange> range;
    if (state.PeaksPicked) {
        if (pickFromList_) range = RangeFromPeakRows(*doc.PeakTable, pickFirstRow_, pickLastRow_);
        else if (item == "KAlpha2") range = Ka2RangeFromDragPixels(pickX1_, pickX2_, view_.width(), s.NOOFDATAPOINTS, s.STARTPOSITION, s.STEP);
        else range = RangeFromDragPixels(pickX1_, pickX2_, view_.width(), s.STARTPOSITION, s.ENDPOSITION);
    }
    if (item == "KAlpha2") {
        // The item's check mark is inverted by the choice.
        const bool checked = !kAlpha2_.Checked;
        if (range) kAlpha2_.Checked = checked;
        commands.KAlpha2Peak(checked, range);
    } else {
        const PeakAction action = item == "Delete"     ? PeakAction::Delete
                                  : item == "Included" ? PeakAction::Include
                                  : item == "Excluded" ? PeakAction::Exclude
                                                       : PeakAction::Invert;
        commands.PhaseAssignement(action, range);
    }
}

}  // namespace qv

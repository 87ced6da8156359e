#include "ui/document/MainGraphicsWindowMouse.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QToolTip>

#include <cmath>
#include <optional>
#include <utility>

#include "core/Cp1252.h"
#include "document/DocumentController.h"
#include "document/DocumentProcessing.h"
#include "document/DocumentServices.h"
#include "ui/common/ContextMenu.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/EditTextDialog.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/AnnotationFonts.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/graphics/ViewTabBar.h"

namespace qv {
namespace {

// The main window's commands in the main graphics' pop-up menu; "|" separates groups.
constexpr std::string_view kMainGraphicsPopup[] = {
    "actZoomOut", "actZoomPrevious", "actSetManualRanges", "|",
    "actInsertReflection", "actSpectralLines", "actLabelPeaks", "actDeleteAllText", "|",
    "actCorrectBackground", "actSearchPeaks", "actStripKAlpha2", "actSmoothing", "actFixRange", "actFitProfile", "|",
    "actSearchMatch", "actCombineWithAnchor", "|",
    "actSetSecondGraphDifferences", "actSetSecondGraphFWHM", "actSetSecondGraphSeparate", "actSetSecondGraphAllInOne",
    "actSetSecondGraphCompare", "actSetSecondGraphOverview", "actSetSecondGraphPattern", "|",
    "actSetDocumentSettings",
};

TTextLine LineOfFont(const LabelFont& Font) {
    TTextLine line;
    line.FontName = Font.Name, line.FontHeight = Font.Height;
    line.Weight = Font.Weight, line.Italic = Font.Italic, line.Underline = Font.Underline, line.StrikeOut = Font.StrikeOut;
    return line;
}

void SelectGridRow(TSortGrid& Grid, int Row) {
    if (Row < 1 || Row > Grid.model()->rowCount() || Grid.model()->columnCount() < 2) return;
    const QModelIndex first = Grid.model()->index(Row - 1, 1);
    const QModelIndex last = Grid.model()->index(Row - 1, Grid.model()->columnCount() - 1);
    Grid.setCurrentIndex(first);
    Grid.selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

}  // namespace

MainGraphicsWindowMouse::MainGraphicsWindowMouse(MainMouseWindow Window)
    : QObject(Window.Graphics), window_(std::move(Window)) {
    GraphicsView* graphics = window_.Graphics;
    MainGraphicsContext context;
    context.Measure = AnnotationMeasurer(graphics);
    context.LineHeight = [graphics](const LabelFont& Font) {
        return QFontMetrics(AnnotationFont(LineOfFont(Font)), graphics).boundingRect(QStringLiteral("Vadivid")).height();
    };
    context.BasePoints = [this]() -> BasePointTarget* {
        return runningBasePoints_.Bind(*window_.Controller) ? &runningBasePoints_ : nullptr;
    };
    // The main window's menus in use (its "menuBarActive" property).
    context.MenuBarActive = [graphics] { return graphics->window()->property("menuBarActive").toBool(); };
    graphics->SetMouse(std::make_unique<MainGraphicsMouse>(*window_.Controller, std::move(context)));
    graphics->MouseFeedbackHandler = [this](const MouseFeedback& Feedback) { ApplyFeedback(Feedback); };
    graphics->PopupRequested = [this](const QPoint& Global) { RunContextMenu(CreatePopup(), Global); };
}

void MainGraphicsWindowMouse::ApplyFeedback(const MouseFeedback& Feedback) {
    SecondGraphicsView* second = window_.Second;
    GraphicsView* graphics = window_.Graphics;
    ListPanesView* panes = window_.Panes;
    MainWindowServices& main = *window_.Main;
    // The secondary graph shows the main graph's hairline at the same place, over its picture.
    if (Feedback.Overlay && second != nullptr && (Feedback.SecondHairline || second->Hairline())) {
        std::optional<VerticalMark> mark;
        if (Feedback.SecondHairline) {
            const int w2 = second->width(), h2 = second->height();
            mark = VerticalMark{static_cast<std::int32_t>(std::lround(*Feedback.SecondHairline * w2)),
                                static_cast<std::int32_t>(std::lround(h2 / 9.6)),
                                static_cast<std::int32_t>(std::lround(h2 / 1.12)), kFeedbackBlack, false};
        }
        second->SetHairline(mark);
        second->ShowFeedback();
    }
    if (Feedback.Status0) main.SetMouseStatusText(0, *Feedback.Status0);
    if (Feedback.Status1) main.SetMouseStatusText(1, *Feedback.Status1);
    if (Feedback.Position) main.SetMouseReadout(0, *Feedback.Position);
    if (Feedback.Position2) main.SetMouseReadout(1, *Feedback.Position2);
    if (Feedback.Intensity) main.SetMouseReadout(2, *Feedback.Intensity);
    switch (Feedback.Cursor) {
        case MouseCursor::Unchanged: break;
        case MouseCursor::HandPoint: graphics->setCursor(Qt::PointingHandCursor); break;
        case MouseCursor::Zoom: graphics->setCursor(MakeGraphicsCursor(GraphicsCursor::Zoom)); break;
        case MouseCursor::Select: graphics->setCursor(MakeGraphicsCursor(GraphicsCursor::Select)); break;
        case MouseCursor::MoveXY: graphics->setCursor(MakeGraphicsCursor(GraphicsCursor::MoveXY)); break;
        case MouseCursor::MoveZ: graphics->setCursor(MakeGraphicsCursor(GraphicsCursor::MoveZ)); break;
        case MouseCursor::Text: graphics->setCursor(MakeGraphicsCursor(GraphicsCursor::Text)); break;
        case MouseCursor::Erase: graphics->setCursor(MakeGraphicsCursor(GraphicsCursor::Erase)); break;
    }
    if (Feedback.AnchorTopRow > 0) window_.SyncAnchorList(Feedback.AnchorTopRow);
    if (panes && Feedback.AnchorLiveRow > 0) panes->ShowAnchorObservedCount(Feedback.AnchorLiveRow, Feedback.AnchorLiveValue);
    if (panes && Feedback.AnchorSelectRow > 0) SelectGridRow(panes->Grid(ListKind::Anchor), Feedback.AnchorSelectRow);
    if (Feedback.DocumentChanged) window_.DocumentChanged();
    else if (Feedback.Redraw) window_.RedrawGraphics();
    if (panes && Feedback.PeakRow > 0) SelectGridRow(panes->Grid(ListKind::Peak), Feedback.PeakRow);
    if (Feedback.FocusPeakList) window_.FocusPeakList();
    if (Feedback.Hint)
        QToolTip::showText(graphics->mapToGlobal(QPoint(Feedback.Hint->X, Feedback.Hint->Y)),
                           QString::fromStdString(Cp1252ToUtf8(Feedback.Hint->Text)), graphics);
    if (Feedback.OpenLabelEditor) EditLabelText();
}

void MainGraphicsWindowMouse::EditLabelText() {
    MainGraphicsMouse* mouse = window_.Graphics->Mouse();
    if (!mouse) return;
    TfrmEditText dialog(window_.Window);
    dialog.Fill(mouse->Editor());
    const std::function<bool(TfrmEditText&)>* run = window_.RunEditTextDialog;
    const bool ok = run != nullptr && *run ? (*run)(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok || dialog.Cancelled()) return;
    ApplyEditedText(dialog.Text(), dialog.Font(), dialog.Vertical());
}

void MainGraphicsWindowMouse::ApplyEditedText(const QString& Text, const LabelFont& Font, bool Vertical) {
    MainGraphicsMouse* mouse = window_.Graphics->Mouse();
    if (!mouse) return;
    mouse->SetSize(window_.Graphics->width(), window_.Graphics->height());
    mouse->ApplyEditedText(Utf8ToCp1252(Text.toStdString()), Font, Vertical);
    window_.RedrawGraphics();
}

QMenu* MainGraphicsWindowMouse::CreatePopup() {
    auto* menu = new QMenu(window_.Window);
    bool separator = false;
    for (const std::string_view name : kMainGraphicsPopup) {
        if (name == "|") {
            separator = !menu->isEmpty();
            continue;
        }
        const std::function<QAction*(std::string_view)>* lookup = window_.CommandActionLookup;
        QAction* action = lookup != nullptr && *lookup ? (*lookup)(name) : nullptr;
        if (!action) continue;
        if (separator) menu->addSeparator(), separator = false;
        menu->addAction(action);
    }
    return menu;
}

}  // namespace qv

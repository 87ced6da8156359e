// The document window's side of the main graphics' mouse: the gestures' feedback carried out in
// the status bar, the cursor, the reflection hint and the lists; the label editor; the pop-up
// menu of the main graphics.
#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QToolTip>

#include <cmath>
#include <optional>

#include "core/Cp1252.h"
#include "document/DocumentProcessing.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentWindow.h"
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

// Carries only the font fields over; the rest of the text line keeps its defaults, which is enough
// for AnnotationFont as it is used here.
TTextLine LineOfFont(const LabelFont& Font) {
    TTextLine line;
    line.FontName = Font.Name, line.FontHeight = Font.Height;
    line.Weight = Font.Weight, line.Italic = Font.Italic, line.Underline = Font.Underline, line.StrikeOut = Font.StrikeOut;
    return line;
}

// Row counts from 1 and the model from 0, so Row 3 selects model row 2. Column 0 stays out of the
// selection, which is why a grid of fewer than two columns is left alone. A row outside 1 to
// rowCount leaves the present selection untouched.
void SelectGridRow(TSortGrid& Grid, int Row) {
    if (Row < 1 || Row > Grid.model()->rowCount() || Grid.model()->columnCount() < 2) return;
    const QModelIndex first = Grid.model()->index(Row - 1, 1);
    const QModelIndex last = Grid.model()->index(Row - 1, Grid.model()->columnCount() - 1);
    // The current cell goes first, since setting it applies the view's own selection rule;
    // ClearAndSelect then replaces that with column 1 to the last.
    Grid.setCurrentIndex(first);
    Grid.selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

}  // namespace

// Gives the mouse its callbacks into this window, hands it over to the graphics view, and connects
// the ways back: what a gesture wants shown arrives in ApplyMouseFeedback, a menu request in
// ShowMainGraphicsPopup.
void DocumentWindow::SetUpMouse() {
    MainGraphicsContext context;
    context.Measure = AnnotationMeasurer(graphics_);
    // Passing graphics_ as the paint device makes the font metrics follow that widget's
    // resolution.
    context.LineHeight = [this](const LabelFont& Font) {
        return QFontMetrics(AnnotationFont(LineOfFont(Font)), graphics_).boundingRect(QStringLiteral("Vadivid")).height();
    };
    // Bind runs at each request, so the answer fits the document's state at that moment; null
    // tells the mouse that there are no base points to work on.
    context.BasePoints = [this]() -> BasePointTarget* {
        return runningBasePoints_.Bind(*controller_) ? &runningBasePoints_ : nullptr;
    };
    // The main window's menus in use (its "menuBarActive" property).
    context.MenuBarActive = [this] { return window()->property("menuBarActive").toBool(); };
    // The context is moved into the mouse here and must not be used afterwards.
    graphics_->SetMouse(std::make_unique<MainGraphicsMouse>(*controller_, std::move(context)));
    graphics_->MouseFeedbackHandler = [this](const MouseFeedback& Feedback) { ApplyMouseFeedback(Feedback); };
    graphics_->PopupRequested = [this](const QPoint& Global) { ShowMainGraphicsPopup(Global); };
}

// Carries out only what the feedback asks for: an empty optional, a row of 0 or a false flag means
// no change. The order matters where one step builds on the display left by another.
void DocumentWindow::ApplyMouseFeedback(const MouseFeedback& Feedback) {
    // The secondary graph shows the main graph's hairline at the same place, over its picture.
    if (Feedback.Overlay && second_ != nullptr && (Feedback.SecondHairline || second_->Hairline())) {
        // Stays empty when the feedback has no hairline but the secondary view still shows one;
        // setting the empty mark then takes the old line away.
        std::optional<VerticalMark> mark;
        if (Feedback.SecondHairline) {
            const int w2 = second_->width(), h2 = second_->height();
            // The hairline comes as a fraction of the width, so it fits a view of another size:
            // 0.25 on 800 pixels gives x = 200. At a height of 480 the two vertical values are 480
            // / 9.6 = 50 and 480 / 1.12 = 429.
            mark = VerticalMark{static_cast<std::int32_t>(std::lround(*Feedback.SecondHairline * w2)),
                                static_cast<std::int32_t>(std::lround(h2 / 9.6)),
                                static_cast<std::int32_t>(std::lround(h2 / 1.12)), kFeedbackBlack, false};
        }
        second_->SetHairline(mark);
        second_->ShowFeedback();
    }
    if (Feedback.Status0) mainWindow_.SetMouseStatusText(0, *Feedback.Status0);
    if (Feedback.Status1) mainWindow_.SetMouseStatusText(1, *Feedback.Status1);
    if (Feedback.Position) mainWindow_.SetMouseReadout(0, *Feedback.Position);
    if (Feedback.Position2) mainWindow_.SetMouseReadout(1, *Feedback.Position2);
    if (Feedback.Intensity) mainWindow_.SetMouseReadout(2, *Feedback.Intensity);
    // Unchanged keeps the cursor set last, so a gesture has to send another shape to get rid of
    // its own.
    switch (Feedback.Cursor) {
        case MouseCursor::Unchanged: break;
        case MouseCursor::HandPoint: graphics_->setCursor(Qt::PointingHandCursor); break;
        case MouseCursor::Zoom: graphics_->setCursor(MakeGraphicsCursor(GraphicsCursor::Zoom)); break;
        case MouseCursor::Select: graphics_->setCursor(MakeGraphicsCursor(GraphicsCursor::Select)); break;
        case MouseCursor::MoveXY: graphics_->setCursor(MakeGraphicsCursor(GraphicsCursor::MoveXY)); break;
        case MouseCursor::MoveZ: graphics_->setCursor(MakeGraphicsCursor(GraphicsCursor::MoveZ)); break;
        case MouseCursor::Text: graphics_->setCursor(MakeGraphicsCursor(GraphicsCursor::Text)); break;
        case MouseCursor::Erase: graphics_->setCursor(MakeGraphicsCursor(GraphicsCursor::Erase)); break;
    }
    if (Feedback.AnchorTopRow > 0) SyncAnchorList(Feedback.AnchorTopRow);
    if (panes_ && Feedback.AnchorLiveRow > 0) panes_->ShowAnchorObservedCount(Feedback.AnchorLiveRow, Feedback.AnchorLiveValue);
    if (panes_ && Feedback.AnchorSelectRow > 0) SelectGridRow(panes_->Grid(ListKind::Anchor), Feedback.AnchorSelectRow);
    // A document change takes the place of the plain redraw; with both flags set only
    // DocumentChanged is called here.
    if (Feedback.DocumentChanged) DocumentChanged();
    else if (Feedback.Redraw) RedrawGraphics();
    // Comes after the change or redraw, so that the row is looked up in the peak list as it then
    // stands.
    if (panes_ && Feedback.PeakRow > 0) SelectGridRow(panes_->Grid(ListKind::Peak), Feedback.PeakRow);
    if (Feedback.FocusPeakList) FocusPeakList();
    if (Feedback.Hint)
        QToolTip::showText(graphics_->mapToGlobal(QPoint(Feedback.Hint->X, Feedback.Hint->Y)),
                           QString::fromStdString(Cp1252ToUtf8(Feedback.Hint->Text)), graphics_);
    // Stays last: the editor can run a modal dialog, and the steps above are then already visible
    // behind it.
    if (Feedback.OpenLabelEditor) EditLabelText();
}

// Fills the dialog from the mouse's editor state and passes an accepted result on to
// ApplyEditedText. RunEditTextDialog, when set, stands in for the modal exec and decides whether
// the result counts.
void DocumentWindow::EditLabelText() {
    MainGraphicsMouse* mouse = graphics_->Mouse();
    if (!mouse) return;
    TfrmEditText dialog(this);
    dialog.Fill(mouse->Editor());
    const bool ok = RunEditTextDialog ? RunEditTextDialog(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok || dialog.Cancelled()) return;
    ApplyEditedText(dialog.Text(), dialog.Font(), dialog.Vertical());
}

void DocumentWindow::ApplyEditedText(const QString& Text, const LabelFont& Font, bool Vertical) {
    MainGraphicsMouse* mouse = graphics_->Mouse();
    if (!mouse) return;
    // The mouse gets the view's present size before the text is applied, so that it does not work
    // with an earlier one.
    mouse->SetSize(graphics_->width(), graphics_->height());
    mouse->ApplyEditedText(Utf8ToCp1252(Text.toStdString()), Font, Vertical);
    RedrawGraphics();
}

// Builds a new menu for each call from the actions that CommandActionLookup finds. The menu
// deletes itself on closing, so a caller must not keep the pointer beyond that; the actions are
// not owned by it.
QMenu* DocumentWindow::CreateMainGraphicsPopup() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    bool separator = false;
    for (const std::string_view name : kMainGraphicsPopup) {
        if (name == "|") {
            // A separator is only noted here and added with the next action found. So none stands
            // first or last, and a group without actions does not leave two lines in a row.
            separator = !menu->isEmpty();
            continue;
        }
        QAction* action = CommandActionLookup ? CommandActionLookup(name) : nullptr;
        if (!action) continue;
        if (separator) menu->addSeparator(), separator = false;
        menu->addAction(action);
    }
    return menu;
}

// popup returns at once, which is why the menu lives on the heap and not in this function.
void DocumentWindow::ShowMainGraphicsPopup(const QPoint& Global) { CreateMainGraphicsPopup()->popup(Global); }

}  // namespace qv

/*
 * Two list widgets and their delegates: one lists toolbars with a check box, the other lists
 * commands as samples of how they look on a bar. Each row stores a raw pointer to its bar or item
 * under Qt::UserRole, and the delegates read the live object through it at paint time, so the
 * lists must be refilled before a listed object is freed. Mouse and key handlers of the toolbar
 * list lead to Toggle, which changes the bar through ToggleToolbar and then repaints and signals.
 * The command list turns a left press and enough movement into one OnStartDrag call.
 */
#include "ui/bars/CustomizeLists.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include "bars/BarButtons.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "ui/bars/BarDrawing.h"
#include "bars/Customizing.h"
#include "bars/CustomizingDialogModel.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

QString Text(const std::string& S) { return Q(S); }

// The void* carries no type, so the cast back must name exactly the type SetBars stored. A null
// row, which item() returns for an index out of range, gives a null bar.
TuxBar* BarOf(const QListWidgetItem* Row) {
    return Row == nullptr ? nullptr : static_cast<TuxBar*>(Row->data(Qt::UserRole).value<void*>());
}
TuxBarItem* ItemOf(const QListWidgetItem* Row) {
    return Row == nullptr ? nullptr : static_cast<TuxBarItem*>(Row->data(Qt::UserRole).value<void*>());
}

}  // namespace

// ---------------------------------------------------------------- toolbar list

class ToolbarRowDelegate : public QStyledItemDelegate {
public:
    ToolbarRowDelegate(ToolbarListWidget& List) : QStyledItemDelegate(&List), list_(&List) {}
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        const TuxBar* bar = list_->BarAt(Index.row());
        const QRect r = Option.rect;
        // The check box column is as wide as the row is high, and the highlight covers only the
        // text to its right.
        const int side = r.height();
        const bool selected = (Option.state & QStyle::State_Selected) != 0;
        const QPalette& pal = Option.palette;
        const QRect text(r.left() + side, r.top(), r.width() - side, r.height());
        P->fillRect(r, pal.base());
        if (selected) P->fillRect(text, pal.highlight());
        P->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        P->drawText(text.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    Index.data(Qt::DisplayRole).toString());
        if (bar == nullptr) return;
        QStyleOptionButton box;
        // These insets must agree with CheckSquare, which decides whether a press hits the box.
        box.rect = QRect(r.left() + 1, r.top() + 1, side - 2, side - 2);
        box.state = bar->Visible() ? QStyle::State_On : QStyle::State_Off;
        // A bar that CanClose refuses gets a greyed box: the style reads the missing enabled
        // state, and the palette group is switched to match.
        if (list_->bars_->CanClose(*bar)) box.state |= QStyle::State_Enabled;
        box.palette = pal;
        if (!list_->bars_->CanClose(*bar)) box.palette.setCurrentColorGroup(QPalette::Disabled);
        list_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, P, list_);
    }
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const override {
        // With a font 16 high the row is 18 high, which leaves a 16 by 16 check box.
        return {100, Option.fontMetrics.height() + 2};
    }

private:
    ToolbarListWidget* list_;
};

ToolbarListWidget::ToolbarListWidget(CustomizingBars& Bars, QWidget* Parent) : QListWidget(Parent), bars_(&Bars) {
    setItemDelegate(new ToolbarRowDelegate(*this));
    // The view measures one row and uses that size for the rest, which holds because the size hint
    // depends on the font alone.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    OnBeep = [] { QApplication::beep(); };
}

// Captions are copied into the rows, so a renamed bar shows its old name until the list is
// refilled, while visibility is read afresh on every paint.
void ToolbarListWidget::SetBars(const std::vector<TuxBar*>& Bars) {
    clear();
    for (TuxBar* bar : Bars) {
        auto* row = new QListWidgetItem(Text(bar->Caption()), this);
        row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(bar)));
    }
}

TuxBar* ToolbarListWidget::BarAt(int Row) const { return BarOf(item(Row)); }

QRect ToolbarListWidget::CheckSquare(int Row) const {
    const QRect r = visualItemRect(item(Row));
    return {r.left() + 1, r.top() + 1, r.height() - 2, r.height() - 2};
}

// When ToggleToolbar refuses, the user hears the beep and no signal goes out. On success,
// repainting the row is enough, since the delegate takes the check state from the bar itself.
void ToolbarListWidget::Toggle(int Row) {
    TuxBar* bar = BarAt(Row);
    if (bar == nullptr) return;
    if (!ToggleToolbar(*bar, *bars_)) {
        if (OnBeep) OnBeep();
        return;
    }
    viewport()->update(visualItemRect(item(Row)));
    emit toggled(Row);
}

void ToolbarListWidget::mousePressEvent(QMouseEvent* Event) {
    // The base class runs first so that the pressed row is already current when listeners receive
    // toggled.
    QListWidget::mousePressEvent(Event);
    if (Event->button() != Qt::LeftButton) return;
    const int row = indexAt(Event->position().toPoint()).row();
    if (row >= 0 && CheckSquare(row).contains(Event->position().toPoint())) Toggle(row);
}

void ToolbarListWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
    // A double click anywhere on a row toggles it; on the square it is the second press there.
    QListWidget::mouseDoubleClickEvent(Event);
    if (Event->button() != Qt::LeftButton) return;
    const int row = indexAt(Event->position().toPoint()).row();
    if (row >= 0) Toggle(row);
}

void ToolbarListWidget::keyPressEvent(QKeyEvent* Event) {
    // Space is consumed here, so the base class doesn't also act on it; other keys keep their
    // normal list navigation.
    if (Event->key() == Qt::Key_Space && currentRow() >= 0) {
        Toggle(currentRow());
        return;
    }
    QListWidget::keyPressEvent(Event);
}

// ---------------------------------------------------------------- command list

class CommandRowDelegate : public QStyledItemDelegate {
public:
    CommandRowDelegate(CommandListWidget& List) : QStyledItemDelegate(&List), list_(&List) {}

    // Edit items take the first branch, with a sample box, and return early; other items are built
    // up from glyph cell, caption, drop-down part, arrow and frame, later steps painting over
    // earlier ones. Both exits must restore the painter saved before the branch.
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        const TuxBarItem* item = list_->CommandAt(Index.row());
        if (item == nullptr) return;
        const bool flat = list_->manager_->IsFlat();
        const bool selected = (Option.state & QStyle::State_Selected) != 0;
        const QPalette& pal = list_->palette();
        const QRect r = Option.rect;
        const QColor face = pal.color(QPalette::Button);
        const QColor window = pal.color(QPalette::Base);
        const QColor unselected = flat ? window : face;
        // The flat selection: the manager's blend of face, highlight and window.
        const BarDrawColours colours = BarDrawColours::FromPalette(pal, flat);
        const QColor flatSelection = colours.FlatSelected;
        const QColor selectionBack = flat ? flatSelection : pal.color(QPalette::Highlight);
        const QColor textColour =
            selected && !flat ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText);
        const QColor back = selected ? selectionBack : unselected;
        const QString caption = Text(CommandListText(*item));
        P->save();

        if (const auto* edit = dynamic_cast<const TuxBarEdit*>(item)) {
            // Caption, then a sample edit box to the row's end (a combo gets its button).
            P->fillRect(r, back);
            P->setPen(textColour);
            // For a caption 40 wide in a row starting at 0, the flat box starts at 5 + 40 + 11 =
            // 56. Otherwise it starts at 2 + 40 + 3 = 45, moved to 49 by the strip that ends the
            // highlight before the box.
            const int x = r.left() + (flat ? 5 : 2);
            const int w = P->fontMetrics().horizontalAdvance(caption);
            P->drawText(QRect(x, r.top(), w + 1, r.height()), Qt::AlignVCenter | Qt::TextSingleLine, caption);
            int boxLeft = x + w + (flat ? 11 : 3);
            if (!flat) {
                P->fillRect(QRect(boxLeft, r.top(), 4, r.height()), unselected);
                boxLeft += 4;
            }
            // drawRect paints one pixel beyond the rectangle's width, so the frame lands exactly
            // on the row's last column.
            const QRect box(boxLeft, r.top() + 1, r.right() - boxLeft, r.height() - 3);
            P->fillRect(box, window);
            P->setPen(selected ? pal.color(QPalette::Dark) : pal.color(QPalette::Mid));
            P->drawRect(box);
            if (dynamic_cast<const TCustomuxBarCombo*>(edit) != nullptr) {
                const QRect button(box.right() - 12, box.top() + 1, 12, box.height() - 1);
                P->fillRect(button, selected && flat ? flatSelection : unselected);
                P->setPen(pal.color(QPalette::Mid));
                P->drawLine(button.topLeft(), button.bottomLeft());
                DrawTriangle(*P, {button.center().x() - 3, button.center().y() - 1}, true, pal.color(QPalette::ButtonText));
            }
            P->restore();
            return;
        }

        // Glyph cell.
        const int cell = flat ? r.height() : 23;
        const QRect glyphCell(r.left(), r.top(), cell, r.height());
        const QPixmap glyph = list_->GlyphOf ? list_->GlyphOf(*item) : QPixmap();
        P->fillRect(r, flat ? (selected ? selectionBack : face) : unselected);
        // Without a glyph the highlight fills the cell too; with one, the cell keeps the plain
        // colour and gets a raised edge instead.
        if (!flat && selected && glyph.isNull()) P->fillRect(glyphCell, selectionBack);
        if (!glyph.isNull()) {
            if (!flat && selected) {
                P->setPen(pal.color(QPalette::Light));
                P->drawLine(glyphCell.topLeft(), glyphCell.topRight());
                P->drawLine(glyphCell.topLeft(), glyphCell.bottomLeft());
                P->setPen(pal.color(QPalette::Dark));
                P->drawLine(glyphCell.bottomLeft(), glyphCell.bottomRight());
                P->drawLine(glyphCell.topRight(), glyphCell.bottomRight());
            }
            // Centred in the cell, drawn as the bars draw glyphs (grown by a pixel in the flat
            // style, whose selected glyph stands raised).
            const QSize g = glyph.deviceIndependentSize().toSize();
            const QRect at(glyphCell.left() + (cell - g.width()) / 2, r.top() + (r.height() - g.height()) / 2, g.width(),
                           g.height());
            BarGlyphLook look;
            look.Selected = selected;
            const QColor cellBack = flat ? (selected ? selectionBack : face) : unselected;
            DrawBarGlyph(*P, cellBack, flat ? at.adjusted(-1, -1, 1, 1) : at, at, glyph.toImage(), false, look, colours);
        }
        // Caption area.
        const auto* button = dynamic_cast<const TuxBarButton*>(item);
        const bool dropDown = button != nullptr && button->ButtonStyle() == bsDropDown;
        // This edge is exclusive: in a row 200 wide starting at 0 it is 200, or 187 with a
        // drop-down part, which then covers 187 to 199.
        const int right = r.right() + 1 - (dropDown ? 13 : 0);
        const int textLeft = flat ? r.left() + r.height() + 10 : r.left() + 24;
        P->fillRect(QRect(flat ? r.left() + cell : textLeft, r.top(), right - (flat ? r.left() + cell : textLeft), r.height()),
                    back);
        P->setPen(textColour);
        P->drawText(QRect(textLeft + (flat ? 0 : 2), r.top(), right - textLeft, r.height()),
                    Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, caption);
        if (dropDown) {
            // Painted after the caption, which is drawn unclipped, so the part covers any text
            // that runs into it.
            const QRect part(right, r.top(), 13, r.height());
            P->fillRect(part, selected && flat ? flatSelection : unselected);
            P->setPen(pal.color(QPalette::Mid));
            P->drawLine(part.topLeft(), part.bottomLeft());
            DrawTriangle(*P, {part.left() + 4, part.center().y() - 3}, false, pal.color(QPalette::ButtonText));
        }
        const auto* container = dynamic_cast<const TCustomuxBarContainerItem*>(item);
        // A container that expands in place gets no arrow; a sub item of another kind does.
        if (item->IsSubItem() && (container == nullptr || !container->ExpandsInPlace())) {
            P->setPen(Qt::NoPen);
            P->setBrush(textColour);
            const int rr = r.right() + 1;
            // The vertical offsets are fixed and don't follow the row height, so they need
            // adjusting together with kRowHeight.
            const QPoint tri[3] = {{rr - 9, r.top() + 7}, {rr - 9, r.top() + 13}, {rr - 6, r.top() + 10}};
            P->drawPolygon(tri, 3);
        }
        if (flat && selected) {
            P->setPen(pal.color(QPalette::Highlight));
            // The arrow code above leaves a solid brush set; without this reset the frame would
            // fill the whole row.
            P->setBrush(Qt::NoBrush);
            P->drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (!flat && (Option.state & QStyle::State_HasFocus) != 0) {
            P->setPen(QPen(textColour, 1, Qt::DotLine));
            P->setBrush(Qt::NoBrush);
            P->drawRect(r.adjusted(2, 2, -3, -3));
        }
        P->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {100, CommandListWidget::kRowHeight};
    }

private:
    // A small filled triangle pointing down or right, its corner at At.
    static void DrawTriangle(QPainter& P, QPoint At, bool Down, const QColor& Colour) {
        // Pen and brush stay changed on return, so callers must set their own before drawing
        // further.
        P.setPen(Qt::NoPen);
        P.setBrush(Colour);
        if (Down) {
            const QPoint t[3] = {At, {At.x() + 6, At.y()}, {At.x() + 3, At.y() + 3}};
            P.drawPolygon(t, 3);
        } else {
            const QPoint t[3] = {At, {At.x(), At.y() + 6}, {At.x() + 3, At.y() + 3}};
            P.drawPolygon(t, 3);
        }
    }
    CommandListWidget* list_;
};

CommandListWidget::CommandListWidget(TuxBarManager& Manager, QWidget* Parent)
    : QListWidget(Parent), manager_(&Manager) {
    setItemDelegate(new CommandRowDelegate(*this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own item dragging stays off, because mouseMoveEvent starts the drag through
    // OnStartDrag.
    setDragEnabled(false);
}

void CommandListWidget::SetCommands(const std::vector<TuxBarItem*>& Items) {
    clear();
    for (TuxBarItem* i : Items) {
        // The delegate paints CommandListText instead of this caption, which still serves as the
        // row's text for the view's type-ahead search.
        auto* row = new QListWidgetItem(Text(i->Caption()), this);
        row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(i)));
        row->setSizeHint({100, kRowHeight});
    }
}

TuxBarItem* CommandListWidget::CommandAt(int Row) const { return ItemOf(item(Row)); }

TuxBarItem* CommandListWidget::SelectedCommand() const { return currentRow() >= 0 ? CommandAt(currentRow()) : nullptr; }

void CommandListWidget::mousePressEvent(QMouseEvent* Event) {
    // A right press selects the row under the cursor, or none over empty space.
    if (Event->button() == Qt::RightButton) {
        // Gaining focus can select row 0 through focusInEvent, so it must come before the row is
        // set; the other way round, a press over empty space could end with the first row
        // selected.
        setFocus();
        setCurrentRow(indexAt(Event->position().toPoint()).row());
        return;
    }
    QListWidget::mousePressEvent(Event);
    // SelectedCommand depends on the current row, which the base call above may have just moved.
    pressed_ = Event->button() == Qt::LeftButton && SelectedCommand() != nullptr;
    pressAt_ = Event->position().toPoint();
}

void CommandListWidget::mouseMoveEvent(QMouseEvent* Event) {
    if (!pressed_ || (Event->buttons() & Qt::LeftButton) == 0) return;
    // With a start distance of 10, a move of 6 across and 4 down is just enough.
    if ((Event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Disarmed before the hook runs, so further moves during or after it can't start a second drag
    // from the same press.
    pressed_ = false;
    if (TuxBarItem* item = SelectedCommand(); item != nullptr && OnStartDrag) OnStartDrag(*item);
}

void CommandListWidget::mouseReleaseEvent(QMouseEvent* Event) {
    pressed_ = false;
    QListWidget::mouseReleaseEvent(Event);
}

void CommandListWidget::focusInEvent(QFocusEvent* Event) {
    QListWidget::focusInEvent(Event);
    // Keyboard users get a starting row; an existing choice is kept, and an empty list is left
    // alone.
    if (currentRow() < 0 && count() > 0) setCurrentRow(0);
}

}  // namespace qv

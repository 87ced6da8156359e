/*
 * Shows a combo's items in a frameless window that never takes the focus, and turns mouse, wheel
 * and navigation keys into a selection. The selection itself lives in rules_; this class maps
 * points to rows, scrolls and paints. top_ is the first row shown, and the scroll bar and
 * SetTopRow keep each other in step through it. Init has to run before the list is shown, since it
 * sets the size and the scroll range. A mouse release on a row lets the rules finish the choice,
 * which closes the list.
 */
#include "ui/bars/DropDownList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "bars/BarButtons.h"
#include "ui/bars/BarDrawing.h"
#include "ui/bars/BarWindowMark.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// The width of the border on each side; paintEvent fills it with two one-pixel rings.
constexpr int kFrame = 2;
// Every list that exists, shown or not, entered by the constructor and taken out by the
// destructor; IsOpenListAt therefore also checks visibility.
std::vector<BarDropDownList*>& OpenLists() {
    static std::vector<BarDropDownList*> lists;
    return lists;
}

}  // namespace

BarDropDownList::BarDropDownList(TuxBarCustomCombo& Combo, BarListComboSession* Control, bool Flat)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      combo_(&Combo), rules_(Combo, Control), flat_(Flat) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking Qt reports moves only while a button is held, and the selection could not
    // follow a free pointer.
    setMouseTracking(true);
    // Clicks on the list belong to the menus it drops from.
    MarkAsBarWindow(*this);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->hide();
    // Dragging the bar lands here. SetTopRow also ends up here through setValue, but has stored
    // the same row already, so the two do not chase each other.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
        top_ = v;
        update();
    });
    OpenLists().push_back(this);
}

BarDropDownList::~BarDropDownList() { std::erase(OpenLists(), this); }

bool BarDropDownList::IsOpenListAt(QPoint Global) {
    for (const BarDropDownList* l : OpenLists())
        if (l->isVisible() && l->geometry().contains(Global)) return true;
    return false;
}

int BarDropDownList::ScrollBarWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

int BarDropDownList::RowCount() const { return static_cast<int>(combo_->Items().size()); }

bool BarDropDownList::HasScrollBar() const { return RowCount() > combo_->DropDownCount; }

// A DropDownCount of 0 or less still shows one row, while a combo without items has none.
int BarDropDownList::VisibleRows() const { return std::min(RowCount(), std::max(combo_->DropDownCount, 1)); }

QRect BarDropDownList::Client() const { return rect().adjusted(kFrame, kFrame, -kFrame, -kFrame); }

void BarDropDownList::Init(int Width) {
    // The rows' heights of the first DropDownCount rows, inside the 2-pixel frame.
    setFixedSize(Width, combo_->DropDownHeight());
    if (HasScrollBar()) {
        // The range holds the possible first rows: with 20 items and 8 visible it is 0 to 12, and
        // at 12 the last item is the bottom row.
        scroll_->setRange(0, RowCount() - VisibleRows());
        scroll_->setPageStep(VisibleRows());
        scroll_->show();
    } else {
        scroll_->hide();
    }
    // Set directly as well, because setValue gives no signal when the bar already stands at 0.
    top_ = 0;
    scroll_->setValue(0);
}

void BarDropDownList::resizeEvent(QResizeEvent*) {
    const QRect c = Client();
    // QRect::right() is the last pixel inside, hence the 1. In a list 100 wide the client spans 2
    // to 97, and a bar of 16 starts at 98 - 16 = 82.
    scroll_->setGeometry(c.right() + 1 - ScrollBarWidth(), c.top(), ScrollBarWidth(), c.height());
}

// Rows can differ in height, so the position is the sum of the heights from top_ on. A row above
// top_ gives an empty rectangle; Row must be below RowCount, as its height is asked for without a
// test.
QRect BarDropDownList::RowRect(int Row) const {
    const QRect c = Client();
    if (Row < top_) return {};
    int y = c.top();
    for (int i = top_; i < Row; ++i) y += combo_->MeasureItem(i);
    const int right = HasScrollBar() ? c.right() - ScrollBarWidth() : c.right();
    return QRect(QPoint(c.left(), y), QPoint(right, y + combo_->MeasureItem(Row) - 1));
}

// Answers -1 for a point on the frame or outside, and for the empty space below the last row.
int BarDropDownList::RowAt(QPoint P) const {
    const QRect c = Client();
    if (!c.contains(P)) return -1;
    int y = c.top();
    for (int i = top_; i < RowCount() && y <= c.bottom(); ++i) {
        const int h = combo_->MeasureItem(i);
        if (P.y() >= y && P.y() < y + h) return i;
        y += h;
    }
    return -1;
}

void BarDropDownList::SetTopRow(int Row) {
    const int maxTop = std::max(RowCount() - VisibleRows(), 0);
    top_ = std::clamp(Row, 0, maxTop);
    scroll_->setValue(top_);
    update();
}

// Scrolls no further than needed: with top_ at 0 and 8 visible rows, row 10 gives 10 - 8 + 1 = 3,
// which makes it the bottom row. A negative row, meaning no selection, leaves the list where it
// is.
void BarDropDownList::EnsureVisible(int Row) {
    if (Row < 0) return;
    if (Row < top_) SetTopRow(Row);
    else if (Row >= top_ + VisibleRows()) SetTopRow(Row - VisibleRows() + 1);
}

void BarDropDownList::SelectRow(int Row) {
    rules_.ShowSelection(Row);
    EnsureVisible(Row);
    update();
}

// Clears the selection and brings Row to the top, or as near to it as the end of the list allows.
void BarDropDownList::ScrollToTop(int Row) {
    rules_.ShowSelection(-1);
    if (Row >= 0) SetTopRow(Row);
    update();
}

void BarDropDownList::NavigationKey(int Key) {
    rules_.KeyDown(Key, top_, VisibleRows());
    EnsureVisible(rules_.Selected());
    update();
}

// Cuts the ties to the control and its callbacks before the window goes. deleteLater is needed
// because this can be reached from the list's own mouse handler, which must still be able to
// return.
void BarDropDownList::Detach() {
    rules_.DetachControl();
    DrawRow = nullptr;
    SelectionChanged = nullptr;
    if (QWidget::mouseGrabber() == this) releaseMouse();
    hide();
    deleteLater();
}

void BarDropDownList::DroppedWithButtonHeld() {
    rules_.DroppedWithButtonHeld();
    // The button was pressed in another window, so only a grab brings the drag and its release to
    // this list.
    grabMouse();
}

void BarDropDownList::Track(QPoint P) {
    // The scroll bar lies within the client area, so its part has to be excluded, or moving over
    // it would select the rows at that height.
    const bool inClient = Client().contains(P) && !(HasScrollBar() && scroll_->geometry().contains(P));
    const int before = rules_.Selected();
    rules_.MouseMove(inClient, inClient ? RowAt(P) : -1);
    if (rules_.Selected() == before) return;
    update();
    // Called only when the mouse changes the selection; SelectRow, ScrollToTop and NavigationKey
    // do not report theirs.
    if (SelectionChanged) SelectionChanged();
}

void BarDropDownList::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    Track(Event->position().toPoint());
}

void BarDropDownList::mouseMoveEvent(QMouseEvent* Event) { Track(Event->position().toPoint()); }

void BarDropDownList::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    const QPoint p = Event->position().toPoint();
    const bool grabbing = QWidget::mouseGrabber() == this;
    const bool inClient = rect().contains(p) && Client().contains(p);
    if (!inClient && rules_.MouseDownPending()) {
        // Released before the list was entered: only the capture goes.
        rules_.ButtonUp(false, -1);
        if (grabbing) releaseMouse();
        return;
    }
    // The grab is given up before ButtonUp, since that call closes the list. Nothing of this
    // object is used after it.
    if (grabbing) releaseMouse();
    if (!inClient) return;
    // The rules close the menus (and with them this list) and set the combo's ItemIndex.
    rules_.ButtonUp(true, RowAt(p));
}

void BarDropDownList::wheelEvent(QWheelEvent* Event) {
    // One row per wheel event, however large the angle; SetTopRow stops it at both ends.
    SetTopRow(top_ + (Event->angleDelta().y() > 0 ? -1 : 1));
    Event->accept();
}

void BarDropDownList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const BarDrawColours colours = BarDrawColours::FromPalette(pal, flat_);
    const QRect r = rect();
    // The border: flat a button-shadow frame with a window-colour frame inside; else a raised edge.
    if (flat_) {
        FrameRect(p, r, colours.Shadow);
        FrameRect(p, r.adjusted(1, 1, -1, -1), colours.Window);
    } else {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), colours.Face);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), colours.Face);
        p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, 1), colours.Light);
        p.fillRect(QRect(r.left() + 1, r.top() + 1, 1, r.height() - 2), colours.Light);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), pal.color(QPalette::Shadow));
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), pal.color(QPalette::Shadow));
        p.fillRect(QRect(r.left() + 1, r.bottom() - 1, r.width() - 2, 1), colours.Shadow);
        p.fillRect(QRect(r.right() - 1, r.top() + 1, 1, r.height() - 2), colours.Shadow);
    }
    const QRect c = Client();
    p.fillRect(c, colours.Window);
    // Heights vary, so the last row may reach past the client area once the list is scrolled; the
    // clip keeps it off the frame.
    p.setClipRect(c);
    for (int i = top_; i < RowCount(); ++i) {
        const QRect row = RowRect(i);
        if (row.top() > c.bottom()) break;
        const bool selected = i == rules_.Selected();
        if (DrawRow) {
            // A DrawRow callback takes over the whole row, its background and selection colour
            // included.
            DrawRow(p, i, row, selected);
        } else {
            p.fillRect(row, selected ? colours.Highlight : colours.Window);
            p.setPen(selected ? colours.HighlightText : pal.color(QPalette::WindowText));
            p.drawText(row.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       Q(combo_->Items()[static_cast<std::size_t>(i)]));
        }
    }
}

}  // namespace qv

/*
 * Frames a content widget, places the window beside an editor's screen rectangle, and lets the
 * user resize or close it with the mouse. Relayout asks DropDownNCCalcSize for the client area and
 * the grip corner, while FrameLayout asks DropDownNCPaint for the rectangles that painting and
 * hit-testing share, so what is drawn and what reacts agree. Changes of size, metrics or
 * sizability run Relayout, which renews corner_ before the next paint. A left press starts either
 * a resize or a close-button press, and the moves and the release that follow act on the flags it
 * set.
 */
#include "ui/bars/DropDownWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "bars/BarRect.h"
#include "ui/bars/QtBarConversions.h"

namespace qv {

namespace {

// Right and Bottom are exclusive: a rectangle from 0 to 10 holds 9 but not 10, so two rectangles
// that touch never both claim a point.
bool Inside(const TRect& R, const QPoint& P) {
    return P.x() >= R.Left && P.x() < R.Right && P.y() >= R.Top && P.y() < R.Bottom;
}

// An extent of zero or less leaves the default metrics in place. An extent of 17 sets both the
// height of a horizontal bar and the width of a vertical one to 17.
DropDownMetrics StyleMetrics(const QStyle* S) {
    DropDownMetrics m;
    const int scroll = S->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (scroll > 0) m.HScrollHeight = m.VScrollWidth = scroll;
    return m;
}

}  // namespace

BarDropDownWindow::BarDropDownWindow(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves arrive only while a button is held, and neither the close button's
    // highlight nor the grip's cursor would follow the mouse.
    setMouseTracking(true);
    metrics_ = StyleMetrics(style());
}

// Hidden windows are skipped because the close button only hides the window, which keeps its
// geometry and stays among the top-level widgets.
bool BarDropDownWindow::IsOpenAt(const QPoint& Global) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<BarDropDownWindow*>(w); d != nullptr && d->isVisible() && d->geometry().contains(Global))
            return true;
    return false;
}

// The content replaced goes with deleteLater, so it may still be handling an event of its own;
// setting the same widget again keeps it. A null Content leaves the frame empty.
void BarDropDownWindow::SetContent(QWidget* Content) {
    if (content_ != nullptr && content_ != Content) content_->deleteLater();
    content_ = Content;
    if (content_ != nullptr) {
        content_->setParent(this);
        content_->setFocusPolicy(Qt::NoFocus);
        // Changing a widget's parent hides it, so it has to be shown again.
        content_->show();
    }
    Relayout();
}

void BarDropDownWindow::SetSizable(bool Value) {
    if (Value == sizable_) return;
    sizable_ = Value;
    Relayout();
}

void BarDropDownWindow::SetFlat(bool Value) {
    if (Value == flat_) return;
    flat_ = Value;
    // The style changes only colours and edges, and the layout does not depend on it, so a repaint
    // is enough.
    update();
}

void BarDropDownWindow::SetMetrics(const DropDownMetrics& Value) {
    metrics_ = Value;
    Relayout();
}

void BarDropDownWindow::DropDownUnder(const QRect& Editor, const QSize& ContentSize) {
    editor_ = Editor;
    hasEditor_ = true;
    // The 2 is one frame pixel at each side: a content of 200 by 100 gives a window of 202 by 102,
    // plus the height of the grip bar when sizable.
    const int extra = 2 + (sizable_ ? DropDownGripBarHeight(metrics_) : 0);
    QSize size(ContentSize.width() + 2, ContentSize.height() + extra);
    const QScreen* screen = QGuiApplication::screenAt(Editor.center());
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    QPoint at(Editor.left(), Editor.bottom() + 1);
    // The window goes above only if it does not fit below and there is more room above. On a work
    // area 1080 high, an editor from 900 to 919 and a window 202 high would end at 1122; there are
    // 900 pixels above against 160 below, so the window starts at 698.
    if (at.y() + size.height() > work.bottom() + 1 && Editor.top() - work.top() > work.bottom() - Editor.bottom())
        at.setY(Editor.top() - size.height());
    // A window too far right is pushed left, but never past the left edge of the work area.
    if (at.x() + size.width() > work.right() + 1) at.setX(std::max(work.left(), work.right() + 1 - size.width()));
    setGeometry(QRect(at, size));
    // A move without a change of size sends no resize event, so the corner and the client area are
    // worked out here explicitly, after the new geometry is set.
    Relayout();
}

DropDownFrameLayout BarDropDownWindow::FrameLayout() const {
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    return DropDownNCPaint(width(), height(), sizable_, corner_, {origin.x(), origin.y()}, closePressed_,
                           mouseAboveClose_, HasHScroll, HasVScroll, metrics_);
}

// The grip rectangle is in screen coordinates, like the point. An empty one never matches, and the
// code returned depends on the corner the grip is in.
int BarDropDownWindow::HitTest(const QPoint& Global) const {
    const DropDownFrameLayout f = FrameLayout();
    if (!RectEmpty(f.GripRect) && Inside(f.GripRect, Global)) return GripCornerHitTest(corner_);
    return 0;
}

void BarDropDownWindow::Relayout() {
    // Editor and window both on the screen.
    const DropDownClientArea a =
        DropDownNCCalcSize(width(), height(), sizable_, hasEditor_, ToTRect(editor_), ToTRect(geometry()), metrics_);
    // When the layout names no corner, the one found earlier stays.
    if (a.CornerSet) corner_ = a.Corner;
    if (content_ != nullptr) content_->setGeometry(ToQRect(a.Client));
    update();
}

void BarDropDownWindow::resizeEvent(QResizeEvent*) { Relayout(); }

void BarDropDownWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const DropDownFrameLayout f = FrameLayout();
    p.setBrush(Qt::NoBrush);
    if (SunkenBorder && !flat_) {
        const QRect r(0, 0, width() - 1, height() - 1);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    } else {
        p.setPen(flat_ ? pal.color(QPalette::Dark) : pal.color(QPalette::WindowText));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the 1
        // taken off puts the line on the last row and column.
        p.drawRect(QRect(0, 0, width() - 1, height() - 1));
    }
    if (!sizable_) return;
    p.fillRect(ToQRect(f.Bar), pal.color(QPalette::Button));
    p.fillRect(ToQRect(f.Separator), flat_ ? pal.color(QPalette::Dark) : pal.color(QPalette::WindowText));
    PaintSizeGrip(p, f.SizeGrip);
    PaintCloseButton(p, f.CloseButton, f.CloseHighlighted, f.ClosePressed);
    if (!RectEmpty(f.ScrollCorner)) p.fillRect(ToQRect(f.ScrollCorner), pal.color(QPalette::Button));
}

void BarDropDownWindow::PaintSizeGrip(QPainter& P, const SizeGripLayout& G) {
    P.fillRect(ToQRect(G.VerticalBand), palette().color(QPalette::Button));
    P.fillRect(ToQRect(G.HorizontalBand), palette().color(QPalette::Button));
    // The style's grip points into the bottom-right corner; mirrored into the named one.
    const QRect r = ToQRect(G.Grip);
    P.save();
    // With the origin in the middle of the grip, a scale of -1 flips it in place; the restore
    // below undoes the transform for later painting.
    P.translate(r.center() + QPointF(0.5, 0.5));
    P.scale(G.MirrorX ? -1 : 1, G.MirrorY ? -1 : 1);
    QStyleOptionSizeGrip o;
    o.initFrom(this);
    o.rect = QRect(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    o.corner = Qt::BottomRightCorner;
    style()->drawControl(QStyle::CE_SizeGrip, &o, &P, this);
    P.restore();
}

void BarDropDownWindow::PaintCloseButton(QPainter& P, const DropDownCloseButtonLayout& B, bool Highlighted,
                                         bool Pressed) {
    const QPalette& pal = palette();
    const QRect r = ToQRect(B.Square);
    const QColor face = pal.color(QPalette::Button);
    auto frame = [&P](const QRect& R, const QColor& TopLeft, const QColor& BottomRight) {
        P.setPen(TopLeft);
        P.drawLine(R.topLeft(), R.topRight());
        P.drawLine(R.topLeft(), R.bottomLeft());
        P.setPen(BottomRight);
        P.drawLine(R.bottomLeft(), R.bottomRight());
        P.drawLine(R.topRight(), R.bottomRight());
    };
    // Drawing the frame in the face colour makes it invisible, so the button looks raised or
    // sunken only under the mouse and outside the flat style.
    if (!Highlighted || flat_) frame(r, face, face);
    else if (Pressed) frame(r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    else frame(r, pal.color(QPalette::Light), pal.color(QPalette::Dark));
    frame(ToQRect(B.InnerFrame), face, face);
    P.save();
    P.setClipRect(ToQRect(B.Clip));
    P.fillRect(ToQRect(B.Clip), face);
    QRect g = ToQRect(B.Glyph);
    if (Pressed && !flat_) g.translate(1, 1);
    // The close glyph: a cross two pixels thick.
    const int s = std::max(2, std::min(g.width(), g.height()) / 2 - 2);
    const QPoint c = g.center();
    P.setPen(pal.color(QPalette::ButtonText));
    // Two passes one pixel apart make the thickness. A glyph of 16 by 14 gives s = 5: the first
    // falling stroke runs from (-5,-5) to (4,4) around the centre, the second from (-4,-5) to
    // (5,4).
    for (int dx = 0; dx < 2; ++dx) {
        P.drawLine(c + QPoint(-s + dx, -s), c + QPoint(s + dx - 1, s - 1));
        P.drawLine(c + QPoint(-s + dx, s - 1), c + QPoint(s + dx - 1, -s));
    }
    P.restore();
}

void BarDropDownWindow::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton || !sizable_) return;
    const QPoint global = Event->globalPosition().toPoint();
    const DropDownFrameLayout f = FrameLayout();
    if (HitTest(global) != 0) {
        sizing_ = true;
        sizeStart_ = global;
        // Sizing works from the geometry at the press and the whole distance moved since, so
        // clamped steps do not add up to a drift between mouse and edge.
        geometryStart_ = geometry();
    } else if (Inside(f.CloseRect, global)) {
        closePressed_ = mouseAboveClose_ = true;
        update();
    }
}

void BarDropDownWindow::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint global = Event->globalPosition().toPoint();
    if (sizing_) {
        const QPoint d = global - sizeStart_;
        QRect g = geometryStart_;
        const int minW = 2 * (metrics_.VScrollWidth + metrics_.CaptionButtonWidth) + 2;
        const int minH = DropDownGripBarHeight(metrics_) + 2 + 8;
        // The edges away from the grip stay fixed and the size is clamped at the moving ones.
        // QRect's right edge is inclusive: with left at 100 and a minimum width of 72, right stops
        // at 171.
        if (GripAtRight(corner_)) g.setRight(std::max(g.left() + minW - 1, g.right() + d.x()));
        else g.setLeft(std::min(g.right() - minW + 1, g.left() + d.x()));
        if (GripAtTop(corner_)) g.setTop(std::min(g.bottom() - minH + 1, g.top() + d.y()));
        else g.setBottom(std::max(g.top() + minH - 1, g.bottom() + d.y()));
        setGeometry(g);
        return;
    }
    if (!sizable_) return;
    const bool above = Inside(FrameLayout().CloseRect, global);
    if (above != mouseAboveClose_) {
        mouseAboveClose_ = above;
        update();
    }
    if (HitTest(global) != 0) {
        const bool falling = corner_ == gcTopLeft || corner_ == gcBottomRight;
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else {
        unsetCursor();
    }
}

void BarDropDownWindow::mouseReleaseEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    if (sizing_) {
        sizing_ = false;
        return;
    }
    if (!closePressed_) return;
    // Only a release over the button closes the window; dragging off it before letting go cancels
    // the press.
    const bool over = Inside(FrameLayout().CloseRect, Event->globalPosition().toPoint());
    closePressed_ = false;
    update();
    if (!over) return;
    hide();
    // The callback comes last, after the flags are reset and the window hidden, so no member is
    // used once it has run.
    if (OnCloseButton) OnCloseButton();
}

void BarDropDownWindow::leaveEvent(QEvent*) {
    // While the button is held the window still gets the moves, and mouseMoveEvent keeps the flag
    // up to date.
    if (mouseAboveClose_ && !closePressed_) {
        mouseAboveClose_ = false;
        update();
    }
}

}  // namespace qv

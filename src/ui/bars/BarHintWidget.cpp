/*
 * Sizes, places and paints a hint. ShowAt stores the text and sets the font before it measures,
 * since the window's size follows from both; paintEvent later draws from that stored text and font
 * within the same margins.
 */
#include "ui/bars/BarHintWidget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include "bars/BarManager.h"
#include "core/Rect.h"
#include "ui/bars/QtBarFonts.h"
#include "ui/common/QtText.h"

namespace qv {

BarHintWidget::BarHintWidget()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setPalette(QToolTip::palette());
    setAutoFillBackground(true);
    setObjectName("uxBarHintWindow");
}

void BarHintWidget::ShowAt(BarPoint Point, const std::string& Text, const TuxBarManager& Manager) {
    text_ = Q(Text);
    // The system's status font (the tool tips' one) with the manager's UseSystemFont, else the
    // manager's own font.
    setFont(Manager.UseSystemFont ? QToolTip::font() : ToQFont(Manager.Font()));
    const QPoint p(Point.X, Point.Y);
    QScreen* screen = QGuiApplication::screenAt(p);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect avail = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The text wraps at the usable width of the screen that holds the point, so a short hint keeps
    // its own width.
    const QRect measured = fontMetrics().boundingRect(QRect(0, 0, avail.width(), avail.height()),
                                                      Qt::TextWordWrap, text_);
    // paintEvent starts the text at 3, 3 and leaves one pixel at the right and bottom: text of 100
    // by 14 gives a window of 106 by 20 and a text area of 102 by 16, enough to wrap as measured.
    const int w = measured.width() + 6, h = measured.height() + 6;
    // QRect's right() is the last pixel inside: 1920 pixels from 0 give 1919, hence the 1 added.
    const TRect area{avail.left(), avail.top(), avail.right() + 1, avail.bottom() + 1};
    const BarPoint at = HintPlacement(Point, w, h, area);
    setGeometry(at.X, at.Y, w, h);
    // A new text of the same size changes no geometry, so a window already showing needs this
    // repaint request.
    update();
    show();
    raise();
}

void BarHintWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    // A raised outer edge: light at the top and left, dark at the bottom and right.
    const QPalette system = QApplication::palette();
    p.setPen(system.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(system.color(QPalette::Shadow));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(r.adjusted(3, 3, -1, -1), Qt::TextWordWrap, text_);
}

}  // namespace qv

#include "ui/graphics/ViewTabBar.h"

#include <algorithm>

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionTab>

#include "document/Document.h"
#include "ui/common/Drawing.h"

namespace qv {
namespace {

constexpr const char* kTabTexts[] = {"Isolines View", "3D View", "2D View", "Compare View", "Analyze View", "Pattern View"};
constexpr const char* kCaptions[] = {"Isolines", "3D", "2D", "Compare", "Analyze", "Pattern"};
constexpr std::uint8_t kModes[] = {kViewIsolines, kView3D, kView2D, kViewCompare, kViewAnalyze, kViewPattern};
constexpr int kImageSpace = 19;

}  // namespace

ViewTabBar::ViewTabBar(QWidget* parent) : QTabBar(parent) {
    setShape(QTabBar::RoundedSouth);
    setFocusPolicy(Qt::NoFocus);
    setDrawBase(false);
    setExpanding(false);
    for (const char* text : kTabTexts) addTab(QString::fromLatin1(text));
    SelectView(kViewAnalyze);
}

std::uint8_t ViewTabBar::ModeOfTab(int Index) { return Index >= 0 && Index < 6 ? kModes[Index] : static_cast<std::uint8_t>(kViewAnalyze); }

void ViewTabBar::SelectView(std::uint8_t Mode) {
    const QSignalBlocker block(this);
    setCurrentIndex(ViewTabIndex(Mode));
    update();
}

QSize ViewTabBar::tabSizeHint(int index) const {
    const QString caption = QString::fromLatin1(kCaptions[std::clamp(index, 0, 5)]);
    return {fontMetrics().horizontalAdvance(caption) + kImageSpace + 8, fontMetrics().height() + 8};
}

unsigned ViewTabBar::StatesNow() const {
    unsigned states = 0;
    for (int i = 0; i < count(); ++i)
        if (!TabEnabled || TabEnabled(i)) states |= 1u << i;
    return states;
}

void ViewTabBar::RefreshStates() {
    if (StatesNow() != drawnStates_) update();
}

void ViewTabBar::paintEvent(QPaintEvent*) {
    drawnStates_ = StatesNow();
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool current = i == currentIndex();
        p.fillRect(r, current ? palette().base() : palette().button());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const bool enabled = !TabEnabled || TabEnabled(i);
        const QString caption = QString::fromLatin1(kCaptions[i]);
        const int y = r.top() + 2 + (r.height() - 4 - fontMetrics().height()) / 2;
        if (enabled) {
            p.setPen(Qt::black);
            p.drawText(QRect(r.left() + kImageSpace, y, r.width() - kImageSpace, fontMetrics().height()),
                       Qt::AlignLeft | Qt::AlignTop, caption);
        } else {
            DrawEngravedText(p, caption, r.left() + kImageSpace, y);
        }
        // A small mark in place of the action's image: filled when the view can be shown.
        const QRect mark(r.left() + 5, r.top() + r.height() / 2 - 4, 9, 9);
        p.setPen(enabled ? palette().color(QPalette::Dark) : palette().color(QPalette::Mid));
        p.setBrush(enabled ? palette().color(current ? QPalette::Highlight : QPalette::Dark) : Qt::transparent);
        p.drawRect(mark);
        p.setBrush(Qt::NoBrush);
    }
}

void ViewTabBar::mousePressEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || index < 0 || index == currentIndex()) return;
    if (ChangeAllowed && !ChangeAllowed(index)) return;
    emit ViewRequested(ModeOfTab(index));
}

QCursor MakeGraphicsCursor(GraphicsCursor Kind) {
    QPixmap image(32, 32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto outlined = [&](const auto& draw) {
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        draw();
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
        draw();
    };
    int hotX = 16, hotY = 16;
    switch (Kind) {
        case GraphicsCursor::MoveXY:
            outlined([&] {
                p.drawLine(4, 16, 28, 16), p.drawLine(16, 4, 16, 28);
                p.drawLine(4, 16, 8, 12), p.drawLine(4, 16, 8, 20), p.drawLine(28, 16, 24, 12), p.drawLine(28, 16, 24, 20);
                p.drawLine(16, 4, 12, 8), p.drawLine(16, 4, 20, 8), p.drawLine(16, 28, 12, 24), p.drawLine(16, 28, 20, 24);
            });
            break;
        case GraphicsCursor::MoveZ:
            outlined([&] {
                p.drawLine(6, 26, 26, 6), p.drawLine(26, 6, 19, 7), p.drawLine(26, 6, 25, 13);
                p.drawLine(6, 26, 7, 19), p.drawLine(6, 26, 13, 25);
            });
            break;
        case GraphicsCursor::Zoom:
            outlined([&] { p.drawEllipse(QPoint(13, 13), 8, 8), p.drawLine(19, 19, 28, 28), p.drawLine(9, 13, 17, 13), p.drawLine(13, 9, 13, 17); });
            hotX = 13, hotY = 13;
            break;
        case GraphicsCursor::Select:
            outlined([&] { p.drawLine(16, 2, 16, 30), p.drawLine(2, 16, 30, 16); });
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.drawRect(19, 19, 10, 10);
            break;
        case GraphicsCursor::Text:
            outlined([&] { p.drawLine(16, 4, 16, 28), p.drawLine(11, 4, 21, 4), p.drawLine(11, 28, 21, 28); });
            break;
        case GraphicsCursor::Erase:
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(Qt::white);
            p.drawPolygon(QPolygon({QPoint(4, 20), QPoint(16, 8), QPoint(28, 20), QPoint(16, 32)}));
            hotX = 4, hotY = 20;
            break;
    }
    return QCursor(image, hotX, hotY);
}

}  // namespace qv

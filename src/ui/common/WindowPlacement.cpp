#include "ui/common/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace qv {

namespace {

std::int64_t OverlapArea(const QRect& a, const QRect& b) {
    const QRect i = a.intersected(b);
    return i.isEmpty() ? 0 : static_cast<std::int64_t>(i.width()) * i.height();
}

// Squared distance from a point to the nearest point of a rectangle (0 inside).
std::int64_t DistanceSquared(const QPoint& p, const QRect& r) {
    const std::int64_t dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const std::int64_t dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

const QRect* OwnerWorkArea(const QRect& owner, const std::vector<QRect>& areas) {
    if (areas.empty()) return nullptr;
    if (!owner.isValid()) return &areas.front();
    const QPoint centre = owner.center();
    for (const QRect& a : areas)
        if (a.contains(centre)) return &a;
    const QRect* best = nullptr;
    std::int64_t bestOverlap = 0;
    for (const QRect& a : areas)
        if (const std::int64_t o = OverlapArea(owner, a); o > bestOverlap) best = &a, bestOverlap = o;
    if (best) return best;
    return &*std::min_element(areas.begin(), areas.end(), [&](const QRect& a, const QRect& b) {
        return DistanceSquared(centre, a) < DistanceSquared(centre, b);
    });
}

// The start of a span of Length centred on [start, start + extent), kept in [areaStart, areaStart + areaExtent).
int Place(int length, int start, int extent, int areaStart, int areaExtent) {
    const int centred = start + (extent - length) / 2;
    return std::max(areaStart, std::min(centred, areaStart + areaExtent - length));
}

// What the window manager adds around a shown top-level window of the program (its title bar
// and border), the largest such; none while no window is framed.
QMargins FrameOfShownWindow(const QWidget& Except, bool SkipMaximised = false) {
    QMargins frame;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &Except || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
        if (SkipMaximised && (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) continue;
        const QRect outer = w->frameGeometry(), inner = w->geometry();
        if (!outer.contains(inner)) continue;
        frame.setLeft(std::max(frame.left(), inner.left() - outer.left()));
        frame.setTop(std::max(frame.top(), inner.top() - outer.top()));
        frame.setRight(std::max(frame.right(), outer.right() - inner.right()));
        frame.setBottom(std::max(frame.bottom(), outer.bottom() - inner.bottom()));
    }
    return frame;
}

// The frame a window placed by its frame's corner was last seen with (PlaceWindowFrame).
std::optional<QMargins> lastPlacedFrame;

}  // namespace

QPoint CentredWindowPosition(QSize FrameSize, QRect Owner, const std::vector<QRect>& WorkAreas, CentreOn On) {
    const QRect* area = OwnerWorkArea(Owner, WorkAreas);
    const QRect target = On == CentreOn::Owner && Owner.isValid() ? Owner : area ? *area : Owner;
    if (!target.isValid()) return {};
    if (!area) return {target.x() + (target.width() - FrameSize.width()) / 2, target.y() + (target.height() - FrameSize.height()) / 2};
    return {Place(FrameSize.width(), target.x(), target.width(), area->x(), area->width()),
            Place(FrameSize.height(), target.y(), target.height(), area->y(), area->height())};
}

void CentreWindow(QWidget& Window, CentreOn On) {
    if (!Window.testAttribute(Qt::WA_Resized) && !Window.isVisible()) Window.adjustSize();
    QRect owner;
    if (const QWidget* parent = Window.parentWidget())
        if (const QWidget* w = parent->window(); w && w->isVisible()) owner = w->frameGeometry();
    std::vector<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) areas.push_back(primary->availableGeometry());
    for (const QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen()) areas.push_back(s->availableGeometry());
    // Before the window manager framed the window its frame is not known: the frame of another
    // shown window of the program stands for its title bar and border.
    const bool framed = Window.frameGeometry() != Window.geometry();
    const QMargins frame = framed ? QMargins() : FrameOfShownWindow(Window);
    const QSize frameSize = Window.frameGeometry().size().expandedTo(Window.size()).grownBy(frame);
    const QPoint at = CentredWindowPosition(frameSize, owner, areas, On);
    // A window not made yet takes the position for its frame; one made but not framed yet (being
    // shown) takes it for its inside.
    const bool insideMoves = !framed && Window.testAttribute(Qt::WA_WState_Created);
    Window.move(insideMoves ? at + QPoint(frame.left(), frame.top()) : at);
}

void PlaceWindowFrame(QWidget& Window, QPoint FrameTopLeft) {
    const bool framed = Window.frameGeometry() != Window.geometry();
    if (framed || !Window.testAttribute(Qt::WA_WState_Created)) {
        Window.move(FrameTopLeft);
        return;
    }
    if (QWindow* handle = Window.windowHandle(); handle != nullptr && !handle->isVisible()) {
        // Made but not on the screen yet (being shown, or hidden): the window manager is told that
        // the place is its frame's, as for a window not made yet, and frames it there whatever
        // frame it puts around it. The widget holds the same place until the window manager
        // reports the inside's.
        Window.move(FrameTopLeft);
        handle->resize(Window.size());
        handle->setFramePosition(FrameTopLeft);
        return;
    }
    // The inside's place is given as such: a move would subtract a frame the toolkit does not
    // know yet. The frame is the one a window placed so was last seen with, else that of another
    // shown window (not a maximised one: the window manager takes the border off those).
    const QMargins frame = lastPlacedFrame.value_or(FrameOfShownWindow(Window, true));
    Window.setGeometry(QRect(FrameTopLeft + QPoint(frame.left(), frame.top()), Window.size()));
}

QPoint FrameTopLeft(const QWidget& Window) {
    const QRect outer = Window.frameGeometry(), inner = Window.geometry();
    if (Window.isVisible() && outer != inner && outer.contains(inner))
        lastPlacedFrame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                                   outer.bottom() - inner.bottom());
    return outer.topLeft();
}

int TitleFittingWidth(const QWidget& Window) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Four squares of the title bar's height (icon, minimise, maximise, close) and the margins
    // around the title and the frame's borders.
    const int button = metrics.height() + 8;
    return metrics.horizontalAdvance(Window.windowTitle()) + 4 * button + 32;
}

}  // namespace qv

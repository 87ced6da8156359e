#include "ui/bars/BarDockSiteWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

#include "bars/BarManager.h"

namespace qv {

BarDockSiteWidget::BarDockSiteWidget(TuxDockControl& Site, QWidget* Parent) : QWidget(Parent), site_(&Site) {
    setAutoFillBackground(true);
    if (Site.IsHorizontal()) setFixedHeight(0);
    else setFixedWidth(0);
    Site.OnBoundsChanged = [this]() { FollowSite(); };
    if (Parent != nullptr) Parent->window()->installEventFilter(this);
}

BarDockSiteWidget::~BarDockSiteWidget() { site_->OnBoundsChanged = nullptr; }

void BarDockSiteWidget::UpdateBounds() {
    if (following_) return;
    // Whichever event sees the new size first (the widget's own, or its window's when the window
    // is resized) lays the rows out for the new length.
    const int oldLength = site_->ClientLength();
    const QPoint g = mapToGlobal(QPoint(0, 0));
    site_->Bounds = {g.x(), g.y(), g.x() + width(), g.y() + height()};
    if (site_->ClientLength() != oldLength) site_->UpdateDock();
}

void BarDockSiteWidget::FollowSite() {
    // The site's thickness becomes the widget's; its length stays the layout's.
    following_ = true;
    const TRect b = site_->Bounds;
    if (site_->IsHorizontal()) setFixedHeight(b.Bottom - b.Top);
    else setFixedWidth(b.Right - b.Left);
    following_ = false;
    UpdateBounds();
}

void BarDockSiteWidget::moveEvent(QMoveEvent* Event) {
    QWidget::moveEvent(Event);
    UpdateBounds();
    ScheduleBottomBarCheck();
}

void BarDockSiteWidget::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    UpdateBounds();
    ScheduleBottomBarCheck();
}

void BarDockSiteWidget::ScheduleBottomBarCheck() {
    // A site that takes a new thickness is placed by its parent's layout only afterwards: the
    // grips are judged once the moves and sizes of this turn and the layouts they ask for have
    // settled, so that the states in between (a grown site not yet moved up) rebuild nothing.
    if (checkPending_ || site_->DockingStyle() != dsBottom) return;
    checkPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            checkPending_ = false;
            // The layouts still asked for place the site first.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            RecalcBottomBarFrames();
        },
        Qt::QueuedConnection);
}

void BarDockSiteWidget::RecalcBottomBarFrames() {
    // A bottom site that moved or changed its size may have left the window's bottom edge or
    // come back to it: its status bars show or drop their size grips. Only a status bar that came
    // into the site or whose grip changed recalculates its frame (which builds its links anew);
    // a move or a new thickness that changes neither leaves them alone, so they do not flicker
    // on every layout. The manager's update lock keeps the frames from laying the site out again
    // meanwhile.
    if (site_->DockingStyle() != dsBottom) return;
    TuxBarManager& m = site_->Bars().Manager();
    if (m.IsDestroying()) return;
    std::vector<StatusBarGrip> now;
    for (int r = 0; r < site_->RowCount(); ++r)
        for (const auto& column : site_->Rows(r).Columns)
            if (column->Window != nullptr && column->Window->Bar().IsBottomBar())
                now.push_back({column->Window, column->Window->Bar().HasSizeGrip()});
    if (now == statusBars_) return;
    std::vector<TuxBarWindow*> changed;
    for (const StatusBarGrip& s : now)
        if (std::find(statusBars_.begin(), statusBars_.end(), s) == statusBars_.end()) changed.push_back(s.Window);
    statusBars_ = std::move(now);
    const BarUpdateLock lock(m);
    for (TuxBarWindow* w : changed) w->RecalcFrame();
}

void BarDockSiteWidget::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    UpdateBounds();
}

void BarDockSiteWidget::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::RightButton && OnRightClick) {
        OnRightClick(*this, Event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(Event);
}

void BarDockSiteWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton && OnDoubleClick) {
        OnDoubleClick(*this, Event->globalPosition().toPoint());
        return;
    }
    QWidget::mouseDoubleClickEvent(Event);
}

bool BarDockSiteWidget::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Move || Event->type() == QEvent::Resize) UpdateBounds();
    return QWidget::eventFilter(Watched, Event);
}

}  // namespace qv

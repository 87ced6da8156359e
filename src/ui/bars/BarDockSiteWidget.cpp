#include "ui/bars/BarDockSiteWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "bars/BarManager.h"
#include "ui/bars/BarDrawing.h"
#include "ui/bars/ToolbarWindow.h"

namespace qv {

BarDockSiteWidget::BarDockSiteWidget(TuxDockControl& Site, QWidget* Parent) : QWidget(Parent), site_(&Site) {
    // The site paints its own background (the dock colour) and border.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (Site.IsHorizontal()) setFixedHeight(0);
    else setFixedWidth(0);
    Site.OnBoundsChanged = [this]() { FollowSite(); };
    // A new colour or border shows at once; a new alignment turns the widget.
    horizontal_ = Site.IsHorizontal();
    Site.OnRepaint = [this]() {
        if (site_->IsHorizontal() != horizontal_) Turn();
        update();
    };
    Site.ParentWindowColour = [this] {
        const QColor c = ParentWindowColour();
        return BarRgb{c.red(), c.green(), c.blue()};
    };
    Site.LiesInside = [this](const TuxBarWindow& W) {
        const auto* q = dynamic_cast<const TuxBarQtWindow*>(&W);
        return q != nullptr && q->Frame() != nullptr && q->Frame()->isAncestorOf(this);
    };
    if (Parent != nullptr) {
        Parent->window()->installEventFilter(this);
        if (Parent != Parent->window()) Parent->installEventFilter(this);
    }
}

namespace {

// Whether a layout of its parent places W.
bool PlacedByLayout(const QWidget& W) {
    const QWidget* parent = W.parentWidget();
    return parent != nullptr && parent->layout() != nullptr && parent->layout()->indexOf(&W) >= 0;
}

// The sites that no layout places align to their edges of Parent, as docked controls do: the top
// and bottom sites across the whole width, the left and right ones between them.
void AlignUnplacedSites(QWidget& Parent) {
    std::vector<BarDockSiteWidget*> sites;
    for (QObject* o : Parent.children())
        if (auto* s = qobject_cast<BarDockSiteWidget*>(o); s != nullptr && !s->isHidden() && !PlacedByLayout(*s))
            sites.push_back(s);
    QRect free = Parent.contentsRect();
    for (TuxBarDockingStyle side : {dsTop, dsBottom, dsLeft, dsRight})
        for (BarDockSiteWidget* s : sites) {
            if (s->Site().DockingStyle() != side) continue;
            const int t = s->Site().IsHorizontal() ? s->height() : s->width();
            switch (side) {
                case dsTop: s->setGeometry(free.left(), free.top(), free.width(), t); free.setTop(free.top() + t); break;
                case dsBottom:
                    s->setGeometry(free.left(), free.bottom() + 1 - t, free.width(), t);
                    free.setBottom(free.bottom() - t);
                    break;
                case dsLeft: s->setGeometry(free.left(), free.top(), t, free.height()); free.setLeft(free.left() + t); break;
                default:
                    s->setGeometry(free.right() + 1 - t, free.top(), t, free.height());
                    free.setRight(free.right() - t);
                    break;
            }
        }
}

}  // namespace

BarDockSiteWidget::~BarDockSiteWidget() {
    site_->OnBoundsChanged = nullptr;
    site_->OnRepaint = nullptr;
    site_->LiesInside = nullptr;
    site_->ParentWindowColour = nullptr;
}

void BarDockSiteWidget::Turn() {
    // Across the other way: the thickness the rows need is fixed, the length is free.
    horizontal_ = site_->IsHorizontal();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    FollowSite();
}

QColor BarDockSiteWidget::ParentWindowColour() const {
    const QWidget* parent = parentWidget();
    return (parent != nullptr ? parent->palette() : palette()).color(QPalette::Window);
}

QColor BarDockSiteWidget::BackgroundColour() const {
    const QColor owner = ParentWindowColour();
    const BarRgb c = site_->Colour({owner.red(), owner.green(), owner.blue()});
    return QColor(c.R, c.G, c.B);
}

void BarDockSiteWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), BackgroundColour());
    if (!site_->GetSunkenBorder() || width() < 2 || height() < 2) return;
    // A sunken outer edge around the whole site.
    DrawThinSunkenEdge(p, rect(), BarDrawColours::FromPalette(palette(), false));
}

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
    if (parentWidget() != nullptr && !PlacedByLayout(*this)) AlignUnplacedSites(*parentWidget());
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
    // A placed site without bars keeps its empty size, whatever size it was given.
    if (!following_) site_->SizeChanged();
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
    if (parentWidget() != nullptr && !PlacedByLayout(*this)) AlignUnplacedSites(*parentWidget());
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
    // A site that no layout places follows its parent's size itself.
    if (Event->type() == QEvent::Resize && Watched == parentWidget() && !PlacedByLayout(*this))
        AlignUnplacedSites(*parentWidget());
    if (Event->type() == QEvent::Move || Event->type() == QEvent::Resize) UpdateBounds();
    return QWidget::eventFilter(Watched, Event);
}

}  // namespace qv

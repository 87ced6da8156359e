#include "ui/document/DockSite.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Cp1252.h"
#include "core/Paths.h"
#include "document/DockStrip.h"
#include "ui/document/ListsTabBar.h"

namespace qv {

namespace {

std::size_t Slot(PaneId pane) { return static_cast<std::size_t>(pane); }

QString CaptionOf(PaneId pane) { return QString::fromStdString(Cp1252ToUtf8(PaneCaption(pane))); }

TRect ToTRect(const QRect& r) { return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

}  // namespace

PaneId PaneOfList(ListKind kind) {
    switch (kind) {
        case ListKind::Peak: return PaneId::PeakList;
        case ListKind::Scan: return PaneId::ScanList;
        case ListKind::Anchor: return PaneId::AnchorScanData;
        case ListKind::Pattern:
        case ListKind::Candidate: break;
    }
    return PaneId::PatternList;
}

// The 12-pixel strip above a pane: caption bar, grabber lines and close glyph, and the mouse.
class DockStripBar : public QWidget {
public:
    DockStripBar(DockSite& site, PaneId pane, QWidget* frame) : QWidget(frame), site_(site), pane_(pane), frame_(frame) {
        setFixedHeight(kDockStripSize);
        setToolTip(CaptionOf(pane));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(9);
        p.setFont(bold);
        const QString caption = CaptionOf(pane_);
        DockFrameInput input;
        input.CaptionTextWidth = QFontMetrics(bold).horizontalAdvance(caption);
        const QWidget* focus = QApplication::focusWidget();
        input.FocusInside = focus && frame_->isAncestorOf(focus);
        input.ShowGrabber = !site_.Model().Locked();
        const DockFrame frame = PaintDockFrame(TRect{0, 0, width(), height()}, input);
        if (!frame.Painted) return;
        if (frame.CaptionBar) {
            const QRect bar = ToQRect(*frame.CaptionBar);
            const QColor from = frame.CaptionActive ? palette().color(QPalette::Active, QPalette::Highlight)
                                                    : palette().color(QPalette::Mid);
            QLinearGradient gradient(bar.topLeft(), bar.topRight());
            gradient.setColorAt(0, from);
            gradient.setColorAt(1, frame.CaptionActive ? from.lighter(160) : palette().color(QPalette::Midlight));
            p.fillRect(bar, gradient);
            p.setPen(frame.CaptionActive ? palette().color(QPalette::Active, QPalette::HighlightedText)
                                         : palette().color(QPalette::ButtonText));
            p.drawText(bar.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
        }
        for (const DockFrameStroke& s : frame.Grabber) {
            p.setPen(palette().color(s.Highlight ? QPalette::Light : QPalette::Dark));
            p.drawLine(s.X1, s.Y1, s.X2, s.Y2);
        }
        // The close glyph: a small raised button with a cross.
        const QRect glyph = ToQRect(frame.CloseGlyph).adjusted(0, 0, -1, -1);
        p.fillRect(glyph, palette().button());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(glyph.topLeft(), glyph.topRight());
        p.drawLine(glyph.topLeft(), glyph.bottomLeft());
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(glyph.bottomLeft(), glyph.bottomRight());
        p.drawLine(glyph.topRight(), glyph.bottomRight());
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawLine(glyph.left() + 3, glyph.top() + 3, glyph.right() - 3, glyph.bottom() - 3);
        p.drawLine(glyph.left() + 3, glyph.bottom() - 3, glyph.right() - 3, glyph.top() + 3);
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        pressPos_ = e->position().toPoint();
        onClose_ = Hit(pressPos_) == DockStripHit::CloseGlyph;
        site_.FocusPane(pane_);
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint global = e->globalPosition().toPoint();
        if (site_.DragActive()) {
            site_.DragMove(global);
            return;
        }
        if (!(e->buttons() & Qt::LeftButton) || onClose_) return;
        if ((e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
        if (!site_.CanDrag(pane_)) return;
        site_.BeginDrag(pane_, pressPos_);
        site_.DragMove(global);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        site_.ButtonReleased();
        if (site_.DragActive()) {
            site_.EndDrag(e->globalPosition().toPoint());
            return;
        }
        const bool close = onClose_ && Hit(e->position().toPoint()) == DockStripHit::CloseGlyph;
        onClose_ = false;
        if (close) site_.ClosePane(pane_);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && Hit(e->position().toPoint()) == DockStripHit::Strip)
            site_.StripDoubleClicked(pane_);
    }

private:
    DockStripHit Hit(QPoint at) const {
        return HitDockStrip(TRect{0, 0, width(), frame_->height()}, at.x(), at.y(), false, false);
    }

    DockSite& site_;
    PaneId pane_;
    QWidget* frame_;
    QPoint pressPos_;
    bool onClose_ = false;
};

// A pane: its strip (none for the main graphics, hidden on a tab) above its content.
class DockPaneFrame : public QWidget {
public:
    DockPaneFrame(DockSite& site, PaneId pane, QWidget* content, QWidget* parent) : QWidget(parent), pane_(pane) {
        setObjectName(QString::fromLatin1(PaneComponentName(pane)));
        // A floor of our own rather than the sum of the content's minimum sizes: in a low window
        // (tiled documents, a small main window) every pane gives up room in proportion, instead
        // of the lists pane keeping its full height and the graphics shrinking to nothing.
        setMinimumSize(1, 1);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (pane != PaneId::MainGraphics) {
            strip_ = new DockStripBar(site, pane, this);
            layout->addWidget(strip_);
        }
        if (content) {
            content->setParent(this);
            layout->addWidget(content, 1);
            content->show();
        }
    }
    QWidget* Strip() const { return strip_; }
    void SetStripShown(bool shown) {
        if (strip_) strip_->setVisible(shown);
    }

private:
    PaneId pane_;
    DockStripBar* strip_ = nullptr;
};

// The small window a floating pane lives in.
class FloatingPaneWindow : public QWidget {
public:
    FloatingPaneWindow(DockSite& site, PaneId pane)
        : QWidget(&site, Qt::Tool), site_(site), pane_(pane) {
        setWindowTitle(CaptionOf(pane));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    void Take(QWidget* frame) {
        layout()->addWidget(frame);
        frame->show();
    }

protected:
    void moveEvent(QMoveEvent*) override { site_.FloatingWindowMoved(pane_, geometry()); }
    void resizeEvent(QResizeEvent*) override { site_.FloatingWindowMoved(pane_, geometry()); }
    // Closing the window only hides the pane.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        site_.ClosePane(pane_);
    }

private:
    DockSite& site_;
    PaneId pane_;
};

DockSite::DockSite(int windowNumber, const Contents& contents, QWidget* parent)
    : QWidget(parent), LayoutFolder(ProgramFolder()), panes_(windowNumber) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pages_ = new ListsPages(this);
    pages_->setObjectName(QStringLiteral("pctPagesPane"));
    pages_->tabBar()->setExpanding(false);
    pages_->tabBar()->installEventFilter(this);
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (!rebuilding_) panes_.SetActiveTab(index);
    });
    const std::array<QWidget*, kDockPaneCount> content{contents.MainGraphics, contents.SecondaryGraphics, pages_,
                                                       contents.PatternList,  contents.ScanList,
                                                       contents.PeakList,     contents.AnchorScanData};
    for (PaneId pane : kAllPanes) {
        frames_[Slot(pane)] = new DockPaneFrame(*this, pane, content[Slot(pane)], this);
        frames_[Slot(pane)]->hide();
    }
    // The caption bars follow the focus.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        for (DockPaneFrame* frame : frames_)
            if (QWidget* strip = frame->Strip(); strip && strip->isVisible()) strip->update();
    });
    Rebuild();
}

QTabWidget* DockSite::Pages() const { return pages_; }

void DockSite::SetMultiLineTabs(bool Value) { pages_->Tabs()->SetMultiRow(Value); }

ListsTabBar* DockSite::PagesTabs() const { return pages_->Tabs(); }

DockSite::~DockSite() {
    // The panes go with the site's children, and a floating one hiding moves the focus: the
    // caption bars no longer follow it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    CancelDrag();
    if (preview_) delete preview_.data();
}

QWidget* DockSite::Frame(PaneId pane) const { return frames_[Slot(pane)]; }
QWidget* DockSite::Strip(PaneId pane) const { return frames_[Slot(pane)]->Strip(); }
QWidget* DockSite::FloatingWindow(PaneId pane) const { return floating_[Slot(pane)].data(); }

bool DockSite::PaneShown(PaneId pane) const {
    if (!panes_.Visible(pane)) return false;
    if (panes_.Place(pane) == PanePlace::Tab) return PaneShown(PaneId::PageControl);
    return true;
}

ScreenSet DockSite::CurrentScreens() const {
    if (Screens) return Screens();
    ScreenSet set;
    for (const QScreen* s : QGuiApplication::screens()) set.Screens.push_back(ToTRect(s->availableGeometry()));
    const QScreen* own = screen() ? screen() : QGuiApplication::primaryScreen();
    if (own) set.WindowScreen = ToTRect(own->availableGeometry());
    return set;
}

int DockSite::CurrentScreenHeight() const {
    if (ScreenHeight) return ScreenHeight();
    const QScreen* own = screen() ? screen() : QGuiApplication::primaryScreen();
    return own ? own->geometry().height() : 768;
}

bool DockSite::ZoneShows(const DockZone& zone) const {
    if (zone.Children.empty()) {
        const auto pane = PaneByComponentName(zone.Control);
        return pane && panes_.Visible(*pane);
    }
    return std::any_of(zone.Children.begin(), zone.Children.end(), [this](const DockZone& c) { return ZoneShows(c); });
}

QWidget* DockSite::BuildZone(const DockZone& zone, std::vector<std::size_t>& path) {
    if (zone.Children.empty() && !zone.Control.empty()) {
        if (const auto pane = PaneByComponentName(zone.Control)) return frames_[Slot(*pane)];
    }
    auto* splitter = new QSplitter(zone.Orientation == ZoneOrientation::Vertical ? Qt::Horizontal : Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(4);
    // Each visible child shows the room of the hidden ones the model gives it.
    const bool across = zone.Orientation == ZoneOrientation::Vertical;
    std::vector<int> extent;
    std::vector<bool> shows;
    for (std::size_t i = 0; i < zone.Children.size(); ++i) {
        path.push_back(i);
        QWidget* child = BuildZone(zone.Children[i], path);
        splitter->addWidget(child);
        shows.push_back(ZoneShows(zone.Children[i]));
        child->setVisible(shows.back());
        const TRect r = panes_.ZoneRect(path).value_or(TRect{});
        extent.push_back(std::max(across ? r.Right - r.Left : r.Bottom - r.Top, 0));
        path.pop_back();
    }
    std::vector<int> shown = extent;
    for (std::size_t i = 0; i < shows.size(); ++i) {
        if (shows[i]) continue;
        std::optional<std::size_t> to;
        for (std::size_t j = i + 1; j < shows.size() && !to; ++j)
            if (shows[j]) to = j;
        for (std::size_t j = i; j-- > 0 && !to;)
            if (shows[j]) to = j;
        if (to) shown[*to] += extent[i];
    }
    QList<int> sizes;
    for (int size : shown) sizes << std::max(size, 1);
    splitter->setSizes(sizes);
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        defaultLayout_ = false;  // the sizes are the user's now
        SyncFromWidgets();
    });
    return splitter;
}

void DockSite::SyncZone(QWidget* widget, const DockZone& zone, std::vector<std::size_t>& path) {
    auto* splitter = qobject_cast<QSplitter*>(widget);
    if (!splitter || zone.Children.empty() || splitter->count() != static_cast<int>(zone.Children.size())) return;
    const QList<int> sizes = splitter->sizes();
    std::vector<int> room;
    for (int i = 0; i < splitter->count(); ++i) room.push_back(splitter->widget(i)->isHidden() ? -1 : sizes[i]);
    panes_.SetZoneSizes(path, room);
    const DockZone* now = &panes_.SiteTree();
    for (std::size_t i : path) now = &now->Children[i];
    for (int i = 0; i < splitter->count(); ++i) {
        path.push_back(static_cast<std::size_t>(i));
        SyncZone(splitter->widget(i), now->Children[static_cast<std::size_t>(i)], path);
        path.pop_back();
    }
}

void DockSite::SyncFromWidgets() {
    // Sizes of a site that is not laid out yet say nothing.
    if (rebuilding_ || !root_ || !isVisible() || width() < 20 || height() < 20) return;
    panes_.SetSiteSize(width(), height());
    std::vector<std::size_t> path;
    SyncZone(root_, panes_.SiteTree(), path);
}

void DockSite::Rebuild() {
    rebuilding_ = true;
    // Every pane leaves where it was shown.
    while (pages_->count() > 0) pages_->removeTab(0);
    for (DockPaneFrame* frame : frames_) {
        frame->hide();
        frame->setParent(this);
    }
    if (root_) {
        layout()->removeWidget(root_);
        root_->hide();
        root_->deleteLater();
    }
    std::vector<std::size_t> path;
    root_ = BuildZone(panes_.SiteTree(), path);
    if (PaneByComponentName(panes_.SiteTree().Control)) {
        // A top zone that is a pane itself: inside a splitter of its own, so that it can be
        // replaced without touching the frame.
        auto* splitter = new QSplitter(Qt::Vertical);
        splitter->addWidget(root_);
        root_ = splitter;
    }
    layout()->addWidget(root_);
    root_->show();
    for (PaneId pane : kAllPanes)
        if (panes_.Place(pane) == PanePlace::Site) frames_[Slot(pane)]->setVisible(panes_.Visible(pane));

    const auto& tabs = panes_.Tabs();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        DockPaneFrame* frame = frames_[Slot(tabs[i])];
        // The tab widget shows its current page only.
        const int index = pages_->addTab(frame, QString::fromStdString(Cp1252ToUtf8(panes_.TabCaption(static_cast<int>(i)))));
        pages_->setTabVisible(index, panes_.Visible(tabs[i]));
    }
    if (panes_.ActiveTab() >= 0) pages_->setCurrentIndex(panes_.ActiveTab());
    // A page that showed before it became a tab stays hidden behind the current one.
    for (int i = 0; i < pages_->count(); ++i) pages_->widget(i)->setVisible(i == pages_->currentIndex());
    rebuilding_ = false;

    for (PaneId pane : kAllPanes) {
        QPointer<FloatingPaneWindow>& window = floating_[Slot(pane)];
        DockPaneFrame* frame = frames_[Slot(pane)];
        frame->SetStripShown(pane != PaneId::MainGraphics && panes_.Place(pane) != PanePlace::Tab);
        if (panes_.Place(pane) != PanePlace::Floating) {
            if (window) {
                window->hide();
                window->deleteLater();
                window = nullptr;
            }
            continue;
        }
        rebuilding_ = true;
        if (!window) window = new FloatingPaneWindow(*this, pane);
        window->Take(frame);
        window->setGeometry(ToQRect(panes_.FloatRect(pane)));
        window->setVisible(panes_.Visible(pane));
        rebuilding_ = false;
    }
    for (DockPaneFrame* frame : frames_)
        if (QWidget* strip = frame->Strip()) strip->update();
    // Laid out at once, so that the panes are where the next mouse event looks for them.
    layout()->activate();
}

void DockSite::Changed() { emit PanesChanged(); }

// --- Restoring and storing ------------------------------------------------------------------------

void DockSite::RestoreAtCreation(const TUserSettings& settings, const SettingsStore& store) {
    defaultLayout_ = RestorePanesAtCreation(panes_, settings, store, CurrentScreens(), CurrentScreenHeight(), LayoutFolder);
    if (SetAcceptedPanelHeight) SetAcceptedPanelHeight(panes_.IdentifiedPatternsPanelHeight);
    Rebuild();
    GiveDefaultRoom();
    Changed();
}

void DockSite::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    GiveDefaultRoom();
}

void DockSite::showEvent(QShowEvent* event) {
    // A site sized while hidden (a window shown maximised) has its size when it shows.
    QWidget::showEvent(event);
    GiveDefaultRoom();
}

void DockSite::GiveDefaultRoom() {
    if (!defaultLayout_ || !PatternPaneRoom || rebuilding_ || panes_.MainGraphMaximized() || !isVisible()) return;
    // The default layout stacks its panes in the site's splitter.
    auto* stack = qobject_cast<QSplitter*>(root_);
    DockPaneFrame* lists = frames_[Slot(PaneId::PageControl)];
    if (!stack || stack->orientation() != Qt::Vertical || !lists->isVisible()) return;
    const int listsIndex = stack->indexOf(lists), mainIndex = stack->indexOf(frames_[Slot(PaneId::MainGraphics)]);
    if (listsIndex < 0 || mainIndex < 0) return;
    // The lists pane's strip, tab bar and the tabs' frame lie above and around the page; before
    // the pane is laid out they are taken from their size hints.
    const QWidget* page = pages_->currentWidget();
    int around = lists->height() - (page ? page->height() : 0);
    if (!page || page->height() <= 0 || around <= 0) {
        const QWidget* strip = lists->Strip();
        around = (strip && strip->isVisibleTo(lists) ? strip->sizeHint().height() : 0) + pages_->tabBar()->sizeHint().height() +
                 2 * pages_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pages_);
    }
    const QList<int> sizes = stack->sizes();
    const std::vector<int> extents(sizes.begin(), sizes.end());
    const std::vector<int> given = GiveListsPaneRoom(extents, static_cast<std::size_t>(listsIndex),
                                                     static_cast<std::size_t>(mainIndex), around + PatternPaneRoom());
    if (given == extents) return;
    stack->setSizes(QList<int>(given.begin(), given.end()));
    SyncFromWidgets();
}

void DockSite::SaveAtClosing(TUserSettings& settings, SettingsStore& store) {
    // The sizes the user set are in the model already (each splitter move is taken at once);
    // read back from the splitters they would come without their handles and be rounded anew,
    // so that a pane would change its height by a pixel or so on every restart. Only the site's
    // own size is taken.
    if (!rebuilding_ && root_ && isVisible() && width() >= 20 && height() >= 20) panes_.SetSiteSize(width(), height());
    if (AcceptedPanelHeight) panes_.IdentifiedPatternsPanelHeight = AcceptedPanelHeight();
    SavePanesAtClosing(panes_, settings, store);
}

void DockSite::ExportPaneLayout(TUserSettings& settings, SettingsStore& file) {
    SyncFromWidgets();
    if (AcceptedPanelHeight) panes_.IdentifiedPatternsPanelHeight = AcceptedPanelHeight();
    qv::ExportPaneLayout(panes_, settings, file);
}

bool DockSite::ImportPaneLayout(const TUserSettings& settings, const SettingsStore& file) {
    SyncFromWidgets();
    const bool imported = qv::ImportPaneLayout(panes_, settings, file, CurrentScreens());
    if (!imported) return false;
    defaultLayout_ = false;
    if (SetAcceptedPanelHeight) SetAcceptedPanelHeight(panes_.IdentifiedPatternsPanelHeight);
    Rebuild();
    Changed();
    return true;
}

// --- Commands -------------------------------------------------------------------------------------

void DockSite::ToggleLock() {
    panes_.ToggleLock();
    for (DockPaneFrame* frame : frames_)
        if (QWidget* strip = frame->Strip()) strip->update();
    Changed();
}

void DockSite::SetPanesToDefault() {
    SyncFromWidgets();
    qv::SetPanesToDefault(panes_, CurrentScreenHeight(), LayoutFolder);
    Rebuild();
    defaultLayout_ = true;
    GiveDefaultRoom();
    Changed();
}

void DockSite::TogglePane(PaneId pane) {
    SyncFromWidgets();
    panes_.SetVisible(pane, !panes_.Visible(pane));
    defaultLayout_ = false;
    Rebuild();
    Changed();
}

void DockSite::ToggleMaximizeMainGraph(SettingsStore& store) {
    SyncFromWidgets();
    panes_.ToggleMaximizeMainGraph(store);
    Rebuild();
    Changed();
}

void DockSite::ShowListPage(PaneId pane) {
    const auto& tabs = panes_.Tabs();
    const auto it = std::find(tabs.begin(), tabs.end(), pane);
    if (it == tabs.end() || !panes_.Visible(pane)) return;
    const int index = static_cast<int>(it - tabs.begin());
    panes_.SetActiveTab(index);
    pages_->setCurrentIndex(index);
}

// --- Mouse ------------------------------------------------------------------------------------------

bool DockSite::CanDrag(PaneId pane) const {
    return pane != PaneId::MainGraphics && !panes_.Locked() && !dragPane_ && !escaped_;
}

void DockSite::FocusPane(PaneId pane) {
    DockPaneFrame* frame = frames_[Slot(pane)];
    for (QWidget* w : frame->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::ClickFocus) && w->isEnabled() && w->isVisibleTo(frame)) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
    }
}

void DockSite::BeginDrag(PaneId pane, QPoint grabOffset) {
    if (!CanDrag(pane)) return;
    SyncFromWidgets();
    dragPane_ = pane;
    grabOffset_ = grabOffset;
    if (!preview_) preview_ = new QRubberBand(QRubberBand::Rectangle);
    // Escape cancels the drag wherever the focus is.
    qApp->installEventFilter(this);
}

DockSite::Drop DockSite::DropAt(QPoint globalPos) const {
    Drop drop;
    if (!dragPane_) return drop;
    const PaneId pane = *dragPane_;
    DragSource source;
    source.WindowNumber = panes_.WindowNumber();
    source.Pane = pane;
    source.Caption = PaneCaption(pane);
    // Onto the lists pane's tabs.
    if (PaneShown(PaneId::PageControl) && pages_->isVisible()) {
        const QRect pages(pages_->mapToGlobal(QPoint(0, 0)), pages_->size());
        if (pages.contains(globalPos) && PagesPaneGetSiteInfo(panes_, source)) {
            drop.Where = Drop::Kind::Pages;
            drop.Preview = pages;
            return drop;
        }
    }
    // Into the main site, beside the pane under the mouse.
    const QPoint local = mapFromGlobal(globalPos);
    if (isVisible() && rect().contains(local) && DockSiteGetSiteInfo(panes_, source, local.x(), local.y())) {
        const auto inside = [&](const TRect& r) {
            return r.Left <= local.x() && local.x() < r.Right && r.Top <= local.y() && local.y() < r.Bottom;
        };
        // The panes as they show in the site.
        const auto shownRect = [this](PaneId p) -> std::optional<TRect> {
            QWidget* frame = frames_[Slot(p)];
            if (panes_.Place(p) != PanePlace::Site || !frame->isVisible()) return std::nullopt;
            return ToTRect(QRect(frame->mapTo(this, QPoint(0, 0)), frame->size()));
        };
        if (const auto own = shownRect(pane); own && inside(*own)) return drop;  // stays where it is
        for (PaneId other : kAllPanes) {
            const auto r = other == pane ? std::nullopt : shownRect(other);
            if (!r || !inside(*r)) continue;
            // The side of the edge nearest to the mouse.
            const int toLeft = local.x() - r->Left, toRight = r->Right - local.x();
            const int toTop = local.y() - r->Top, toBottom = r->Bottom - local.y();
            const int nearest = std::min({toLeft, toRight, toTop, toBottom});
            QRect half = ToQRect(*r);
            if (nearest == toTop) {
                drop.Side = ZoneSide::Top;
                half.setHeight(half.height() / 2);
            } else if (nearest == toBottom) {
                drop.Side = ZoneSide::Bottom;
                half.setTop(half.top() + half.height() / 2);
            } else if (nearest == toLeft) {
                drop.Side = ZoneSide::Left;
                half.setWidth(half.width() / 2);
            } else {
                drop.Side = ZoneSide::Right;
                half.setLeft(half.left() + half.width() / 2);
            }
            drop.Where = Drop::Kind::Site;
            drop.Target = other;
            drop.Preview = QRect(mapToGlobal(half.topLeft()), half.size());
            return drop;
        }
        drop.Where = Drop::Kind::Site;
        drop.Side = ZoneSide::Bottom;
        drop.Preview = QRect(mapToGlobal(QPoint(0, 0)), size());
        return drop;
    }
    // Anywhere else: a window of its own there.
    // The pane's size, but no larger than half the site (a list pane had the lists pane's size).
    QSize size = frames_[Slot(pane)]->size().boundedTo(QSize(std::max(width() / 2, 300), std::max(height() / 2, 200)));
    if (size.width() < 120 || size.height() < 80) size = QSize(300, 200);
    drop.Where = Drop::Kind::Float;
    drop.Preview = QRect(globalPos - grabOffset_, size);
    return drop;
}

void DockSite::DragMove(QPoint globalPos) {
    if (!dragPane_ || !preview_) return;
    const Drop drop = DropAt(globalPos);
    if (drop.Where == Drop::Kind::None) {
        preview_->hide();
        return;
    }
    preview_->setGeometry(drop.Preview);
    preview_->show();
}

void DockSite::CancelDrag() {
    if (dragPane_) qApp->removeEventFilter(this);
    dragPane_.reset();
    if (preview_) preview_->hide();
}

void DockSite::EndDrag(QPoint globalPos) {
    if (!dragPane_) return;
    const Drop drop = DropAt(globalPos);
    const PaneId pane = *dragPane_;
    CancelDrag();
    bool moved = false;
    switch (drop.Where) {
        case Drop::Kind::None: return;
        case Drop::Kind::Pages:
            moved = panes_.DockIntoPages(pane);
            if (moved)
                if (const auto caption = PaneEndDockCaption(pane, true)) panes_.SetTabCaption(panes_.ActiveTab(), *caption);
            break;
        case Drop::Kind::Site:
            if (!DockSiteUnDock(panes_, pane)) return;
            moved = panes_.DockIntoSite(pane, drop.Side, drop.Target);
            break;
        case Drop::Kind::Float: moved = panes_.Float(pane, ToTRect(drop.Preview)); break;
    }
    if (!moved) return;
    defaultLayout_ = false;
    Rebuild();
    Changed();
}

void DockSite::ClosePane(PaneId pane) {
    if (!panes_.Visible(pane)) return;
    SyncFromWidgets();
    panes_.SetVisible(pane, false);
    defaultLayout_ = false;
    Rebuild();
    Changed();
}

void DockSite::StripDoubleClicked(PaneId pane) {
    if (panes_.Locked() || pane == PaneId::MainGraphics) return;
    SyncFromWidgets();
    bool moved = false;
    if (panes_.Place(pane) == PanePlace::Floating) {
        if (IsListPane(pane)) {
            moved = panes_.DockIntoPages(pane);
            if (moved)
                if (const auto caption = PaneEndDockCaption(pane, true)) panes_.SetTabCaption(panes_.ActiveTab(), *caption);
        } else {
            moved = panes_.DockIntoSite(pane);
        }
    } else {
        QWidget* frame = frames_[Slot(pane)];
        moved = panes_.Float(pane, ToTRect(QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size())));
    }
    if (!moved) return;
    defaultLayout_ = false;
    Rebuild();
    Changed();
}

void DockSite::FloatingWindowMoved(PaneId pane, QRect geometry) {
    if (rebuilding_ || panes_.Place(pane) != PanePlace::Floating) return;
    panes_.Float(pane, ToTRect(geometry));
}

bool DockSite::eventFilter(QObject* watched, QEvent* event) {
    if (dragPane_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelDrag();
        escaped_ = true;
        return true;
    }
    if (watched != pages_->tabBar()) return QWidget::eventFilter(watched, event);
    // A list pane is dragged off the lists pane by its tab.
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) {
                tabPressed_ = pages_->Tabs()->TabAt(e->position().toPoint());
                tabPressPos_ = e->position().toPoint();
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint global = e->globalPosition().toPoint();
            if (dragPane_) {
                DragMove(global);
                return true;
            }
            const auto& tabs = panes_.Tabs();
            if (tabPressed_ >= 0 && tabPressed_ < static_cast<int>(tabs.size()) && (e->buttons() & Qt::LeftButton) &&
                (e->position().toPoint() - tabPressPos_).manhattanLength() >= QApplication::startDragDistance() &&
                CanDrag(tabs[static_cast<std::size_t>(tabPressed_)])) {
                BeginDrag(tabs[static_cast<std::size_t>(tabPressed_)], QPoint(20, 6));
                DragMove(global);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            tabPressed_ = -1;
            ButtonReleased();
            if (dragPane_) {
                EndDrag(e->globalPosition().toPoint());
                return true;
            }
            break;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv

#include "ui/bars/MdiMergeWatcher.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QPainter>
#include <QTimer>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "ui/bars/QtBarCanvas.h"
#include "ui/bars/SubItemControl.h"
#include "ui/bars/SubMenuControl.h"

namespace qv {

std::vector<SystemMenuEntry> SystemMenuEntriesOf(const QMenu& Menu) {
    std::vector<SystemMenuEntry> out;
    const QList<QAction*> actions = Menu.actions();
    int last = -1;
    for (int i = 0; i < actions.size(); ++i) {
        const QAction* a = actions[i];
        SystemMenuEntry e;
        e.Separator = a->isSeparator();
        e.Id = i;
        if (!e.Separator) {
            std::string text = a->text().toStdString();
            if (!a->shortcut().isEmpty()) text += "\t" + a->shortcut().toString(QKeySequence::PortableText).toStdString();
            e.Text = std::move(text);
            e.Checked = a->isChecked();
            e.Disabled = !a->isEnabled();
            e.Default = a == Menu.defaultAction();
            if (a->menu() != nullptr) e.SubMenu = SystemMenuEntriesOf(*a->menu());
            last = static_cast<int>(out.size());
        }
        out.push_back(std::move(e));
    }
    if (Menu.defaultAction() == nullptr && last >= 0) out[static_cast<std::size_t>(last)].Default = true;
    return out;
}

void RunSystemCommand(QMdiSubWindow& Window, int Id) {
    QMenu* menu = Window.systemMenu();
    if (menu == nullptr || Id < 0 || Id >= menu->actions().size()) return;
    // Closing frees the window: the command runs on the event loop, after the caller is done.
    QPointer<QAction> action = menu->actions()[Id];
    QTimer::singleShot(0, &Window, [action] {
        if (action != nullptr && action->isEnabled()) action->trigger();
    });
}

namespace {

constexpr int kSmallIcon = 16;
constexpr int kIconMargin = 2;

// The system-menu entry: the window's small icon; its menu is built anew whenever it opens.
class TSystemMenuSubItemControl : public TuxBarSubItemControl {
public:
    using TuxBarSubItemControl::TuxBarSubItemControl;
    TSystemMenuSubItem* SystemItem() const { return dynamic_cast<TSystemMenuSubItem*>(Item()); }

    // Not one of the manager's own links: no drop position, not customisable.
    bool IsOwnManagerLink() const override { return false; }
    bool CanSelect() const override {
        const TuxBarManager* m = BarManager();
        return m != nullptr && !m->IsCustomizingOrDesigning() && TuxBarSubItemControl::CanSelect();
    }
    int GetWidth() const override { return kSmallIcon + 2 * kIconMargin; }
    int GetHeight() const override { return kSmallIcon + 2 * kIconMargin; }
    void CreateSubMenu() override {
        if (GetSubMenu() != nullptr) return;
        if (TSystemMenuSubItem* item = SystemItem(); item != nullptr && item->OnBuildMenu) item->OnBuildMenu(*item);
        TuxBarSubItemControl::CreateSubMenu();
    }
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override {
        if (RectEmpty(R)) return;
        Canvas.Fill(R, BarBrush::Bar);
        const TSystemMenuSubItem* item = SystemItem();
        auto* qt = dynamic_cast<QtBarCanvas*>(&Canvas);
        if (item == nullptr || qt == nullptr || item->Icon.Empty()) return;
        const QImage image(reinterpret_cast<const uchar*>(item->Icon.Pixels.data()), item->Icon.Width,
                           item->Icon.Height, item->Icon.Width * 4, QImage::Format_ARGB32);
        const QRect target(R.Left + (RectWidth(R) - kSmallIcon) / 2, R.Top + (RectHeight(R) - kSmallIcon) / 2,
                           kSmallIcon, kSmallIcon);
        qt->Painter().drawImage(target, image);
        (void)PaintType;
    }
    bool WantsDblClick() const override { return true; }
    bool TakesEveryDblClick() const override { return true; }
    void DblClick() override {
        TuxBarSubItemControl::DblClick();
        TSystemMenuSubItem* item = SystemItem();
        std::function<void()> run = item != nullptr ? item->OnDefaultCommand : nullptr;
        if (Parent != nullptr) Parent->HideAll();
        if (run) run();
    }
};

BarGlyph SmallIconGlyph(const QIcon& Icon) {
    BarGlyph g;
    if (Icon.isNull()) return g;
    const QImage image =
        Icon.pixmap(kSmallIcon, kSmallIcon).toImage().scaled(kSmallIcon, kSmallIcon).convertToFormat(QImage::Format_ARGB32);
    g.Width = image.width();
    g.Height = image.height();
    g.Pixels.reserve(static_cast<std::size_t>(g.Width * g.Height));
    for (int y = 0; y < g.Height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        g.Pixels.insert(g.Pixels.end(), line, line + g.Width);
    }
    return g;
}

// A maximised child shows no title bar nor frame: its system menu and buttons are the main menu bar's.
// (Qt moves them into a QMainWindow's QMenuBar only, and makes one where there is none.)
class NoTitleBarWhenMaximized : public QProxyStyle {
public:
    NoTitleBarWhenMaximized() : QProxyStyle(QApplication::style()->name()) {}
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override {
        if ((Metric == PM_TitleBarHeight || Metric == PM_MdiSubWindowFrameWidth) && Widget != nullptr &&
            Widget->isMaximized())
            return 0;
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
};

}  // namespace

MdiMergeWatcher::MdiMergeWatcher(QMdiArea& Area, TuxBarManager& Frame,
                                 std::function<MergeMenuBarPort*(TuxBarManager&)> MainMenuBars)
    : QObject(&Area), area_(&Area), mainMenuBars_(std::move(MainMenuBars)), merger_(Frame, *this) {
    merger_.OnSystemMenuItem = [this](TSystemMenuSubItem& Item) { PrepareSystemMenuItem(Item); };
    for (QMdiSubWindow* w : Area.subWindowList()) Watch(w);
    connect(&Area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (w != nullptr) Watch(w);
        merger_.CheckMDIMerging();
    });
}

void MdiMergeWatcher::Watch(QMdiSubWindow* Window) {
    if (Window->property("qvMergeWatched").toBool()) return;
    Window->setProperty("qvMergeWatched", true);
    Window->installEventFilter(this);
    auto* style = new NoTitleBarWhenMaximized;
    style->setParent(Window);
    Window->setStyle(style);
    connect(Window, &QMdiSubWindow::windowStateChanged, this, [this] { merger_.CheckMDIMerging(); });
    // A document's system menu ends with Close (its default) followed by Next, as the
    // main menu's entry shows it.
    if (QMenu* menu = Window->systemMenu(); menu != nullptr && !menu->actions().isEmpty()) {
        if (menu->defaultAction() == nullptr) {
            QAction* close = menu->actions().constLast();
            menu->setDefaultAction(close);
            close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
        }
        QAction* next = menu->addAction(tr("Nex&t"));
        next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
        // Ctrl+F6 works wherever the keyboard is in the document (its graph, its lists), not
        // only in its system menu, which is never shown with the focus: the document's own
        // action, so that the documents' actions never compete for the key.
        next->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Window->addAction(next);
        connect(next, &QAction::triggered, this, [this] {
            if (area_ != nullptr) area_->activateNextSubWindow();
        });
    }
}

bool MdiMergeWatcher::eventFilter(QObject*, QEvent* Event) {
    // A child going away: checked once it has left the area's list.
    if (Event->type() == QEvent::Close || Event->type() == QEvent::Hide)
        QTimer::singleShot(0, this, [this] { merger_.CheckMDIMerging(); });
    return false;
}

void MdiMergeWatcher::PrepareSystemMenuItem(TSystemMenuSubItem& Item) {
    const QPointer<QMdiSubWindow> window(ChildOf(Item.MenuWindow));
    if (window == nullptr) return;
    Item.Icon = SmallIconGlyph(window->windowIcon());
    Item.OnBuildMenu = [window](TSystemMenuSubItem& It) {
        // The items of the previous opening go before the new ones are made.
        It.ItemLinks().Clear();
        It.Manager().Library().FreeUnusedTemporaryItems();
        if (window == nullptr || window->systemMenu() == nullptr) return;
        const auto nodes = BuildSystemMenu(It.Manager(), SystemMenuEntriesOf(*window->systemMenu()));
        FillSystemMenu(It.ItemLinks(), nodes, [window](int Id) {
            if (window != nullptr) RunSystemCommand(*window, Id);
        });
    };
    Item.OnDefaultCommand = [window] {
        if (window == nullptr || window->systemMenu() == nullptr) return;
        if (const auto id = SystemMenuDefaultCommand(SystemMenuEntriesOf(*window->systemMenu())))
            RunSystemCommand(*window, *id);
    };
}

void RegisterSystemMenuControl(BarLibrary& Library) {
    Library.RegisterControlMaker("TSystemMenuSubItemControl", [](TuxBarItemLink& Link) {
        return std::make_unique<TSystemMenuSubItemControl>(Link);
    });
}

QMdiSubWindow* MdiMergeWatcher::ChildOf(const void* Child) const {
    if (area_ == nullptr) return nullptr;
    for (QMdiSubWindow* w : area_->subWindowList())
        if (w == Child || w->widget() == Child) return w;
    return nullptr;
}

const void* MdiMergeWatcher::ActiveChild() const {
    // The child window is the widget the sub-window frames (a child's manager belongs to it).
    QMdiSubWindow* w = area_ != nullptr ? area_->activeSubWindow() : nullptr;
    return w != nullptr ? static_cast<const void*>(w->widget()) : nullptr;
}

bool MdiMergeWatcher::IsMaximized(const void* Child) const {
    QMdiSubWindow* w = ChildOf(Child);
    return w != nullptr && w->isMaximized();
}

bool MdiMergeWatcher::HasSystemMenu(const void* Child) const {
    QMdiSubWindow* w = ChildOf(Child);
    return w != nullptr && w->systemMenu() != nullptr;
}

}  // namespace qv

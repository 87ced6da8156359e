#include "ui/bars/MdiMergeWatcher.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QTimer>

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
}

bool MdiMergeWatcher::eventFilter(QObject*, QEvent* Event) {
    // A child going away: checked once it has left the area's list.
    if (Event->type() == QEvent::Close || Event->type() == QEvent::Hide)
        QTimer::singleShot(0, this, [this] { merger_.CheckMDIMerging(); });
    return false;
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

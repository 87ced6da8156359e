#pragma once
// Menu merging on a QMdiArea: the frame's merger re-checks whenever a child window is activated,
// changes its state or goes away; the children's system menus become menu entries.
#include <QObject>
#include <QPointer>
#include <functional>

#include "bars/MdiMerging.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace qv {

// The entries of a child window's system menu: caption and shortcut ("&Close\tCtrl+F4"),
// command id = position, checked, disabled; the default entry is the menu's default action,
// else its last command (Close in Qt's system menu).
std::vector<SystemMenuEntry> SystemMenuEntriesOf(const QMenu& Menu);
// Runs the command of a system-menu entry (its position) in Window's system menu.
void RunSystemCommand(QMdiSubWindow& Window, int Id);

class BarLibrary;
// Registers the control of the system-menu entry (the child's icon opening its system menu).
void RegisterSystemMenuControl(BarLibrary& Library);

class MdiMergeWatcher : public QObject, public MdiMergeEnvironment {
    Q_OBJECT
public:
    // MainMenuBars answers the main menu bar of a manager (the bar windows' business).
    MdiMergeWatcher(QMdiArea& Area, TuxBarManager& Frame,
                    std::function<MergeMenuBarPort*(TuxBarManager&)> MainMenuBars);
    MdiMerger& Merger() { return merger_; }

    const void* ActiveChild() const override;
    bool IsMaximized(const void* Child) const override;
    bool HasSystemMenu(const void* Child) const override;
    MergeMenuBarPort* MainMenuBar(TuxBarManager& Manager) override { return mainMenuBars_(Manager); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Watch(QMdiSubWindow* Window);
    void PrepareSystemMenuItem(TSystemMenuSubItem& Item);
    QMdiSubWindow* ChildOf(const void* Child) const;

    QPointer<QMdiArea> area_;
    std::function<MergeMenuBarPort*(TuxBarManager&)> mainMenuBars_;
    MdiMerger merger_;
};

}  // namespace qv

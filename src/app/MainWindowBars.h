#pragma once
// The main window's toolbars on the bar framework: the bar manager "uxBarManager" of frmMain with
// the program's bar model (one button per command, bound to the command's action), the four edge
// dock sites around the MDI area in a layout of their own, the toolbar windows, the stored layout
// (read after building, written at exit), the look from the program settings, the per-batch
// buttons on the "Batches Toolbar" and the three read-outs of the "Display Toolbar".
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

#include "app/ActionBars.h"
#include "app/UndoListMenu.h"
#include "bars/BarHelp.h"
#include "bars/BarHints.h"
#include "bars/BarRouting.h"
#include "bars/BarTypes.h"
#include "bars/Bars.h"
#include "bars/StandardPopupMenuButton.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/MdiMergeWatcher.h"
#include "document/UndoDropDown.h"

class QAction;
class QMenu;
class QRect;
class QWidget;

namespace qv {

class ActionListMain;
class BarDockSiteWidget;
class BarMenuWindows;
class BarProcess;
class QtBarAction;
class SettingsStore;
class MainWindowHost;
class TuxBar;
class TuxBarButton;
class TuxBarManager;
class TuxBarStatic;
class TCustomuxBarControl;
class TuxBarControl;
class FloatingBarsOwner;

class MainWindowBars : public ActionBars, public BarInputEnvironment, public BarHintEnvironment, public BarHelpWindows {
public:
    // Builds the model over the commands' actions and the dock sites around Centre (the MDI area,
    // re-parented into Frame()); the windows come with ShowWindows.
    MainWindowBars(MainWindowHost& Main, ActionListMain& Commands, QWidget& Centre);
    ~MainWindowBars() override;
    MainWindowBars(const MainWindowBars&) = delete;
    MainWindowBars& operator=(const MainWindowBars&) = delete;

    TuxBarManager& Manager() const { return *manager_; }
    BarProcess& Process() const { return *process_; }
    // The widget that holds the dock sites and the MDI area (the main window's central widget).
    QWidget* Frame() const { return frame_; }
    // The widget of an edge dock site (dsLeft, dsTop, dsRight, dsBottom).
    BarDockSiteWidget* Site(TuxBarDockingStyle Side) const;
    // A bar of the model by name, nullptr when there is none (ActionBars).
    TuxBar* Bar(std::string_view Name) const override;

    // Makes the windows of the visible bars once, at the main window's first show (after the
    // stored layout and the settings are in, and once the dock sites have their length).
    void ShowWindows();

    // The stored layout: read from / written to the settings store's "Toolbars" section.
    void LoadLayout(const SettingsStore& Store);
    void SaveLayout(SettingsStore& Store);
    // The layout of an exported settings file (its ini form); a maximised document's system
    // menu and buttons stay on the main menu bar, which the reading builds anew.
    void LoadLayoutFromIniFile(const std::string& FileName);
    // Look and the designed layout of four bars for settings of another program version (only
    // where LoadLayout found a stored layout: without one the bars are the designed ones).
    void ApplySettings();
    // The "Toolbar draw style" of the program settings, on the running bars (OK and Apply of
    // Program Settings, an import of user settings).
    void ApplyDrawStyle();

    // The toolbars of View ▸ Toolbars: every bar but the main menu bar, in collection order.
    std::vector<TuxBar*> Toolbars() const;

    // The run-time buttons of the user batches and report definitions (ActionBars).
    void SetBatchButtons(const std::vector<QAction*>& Actions) override;
    void SetReportButtons(const std::vector<QAction*>& Actions) override;
    // The three read-outs of the "Display Toolbar", each "<caption>: <value>" (record text). The
    // positions' captions are "Position" until the active document's scan axis names them.
    enum class Readout { Position, Position2, Intensity };
    void SetReadout(Readout Which, const std::string& Value);
    void SetReadoutCaption(Readout Which, const std::string& Caption);
    QString ShownReadout(Readout Which) const;

    // The arrow of Undo or Redo was pressed (its request, posted to this window): the list of the
    // active document's steps (the last one's when no document is active) opens at the drop
    // point; the row chosen undoes or redoes that many steps; then the arrow comes up again.
    void UndoRedoDropDown(const StandardPopupRequest& Request);
    // The list while it is open.
    UndoListMenu* OpenUndoList() const { return undoList_; }
    TStandardPopupMenu& UndoPopup() { return pomUndo_; }
    TStandardPopupMenu& RedoPopup() { return pomRedo_; }

    // A bar window of the main window is in menu mode (a menu open, or the main menu bar
    // selected by the keys).
    bool MenuModeActive() const;

    // Where an action's button is, and whether a click on a toolbar runs it (ActionBars).
    bool ButtonScreenRect(const QAction& Action, QRect& Rect) const override;
    bool ClickedOnToolbar(const QAction& Action) const override;

    // ---- BarInputEnvironment (MainWindowMenus.cpp): the main window's keys go to its bars.
    TuxBarManager* KeystrokeManager() override;
    std::vector<BarLinksPort*> Bars(TuxBarManager& Manager) override;
    BarWindowPort* MainMenuWindow(TuxBarManager& Manager) override;
    bool FocusedPopupShortCut(int) override { return false; }
    bool FocusedPopupAtKeyboard() override { return false; }
    bool PopupAtMouse(BarPoint) override { return false; }
    bool AnyKeyDown() const override { return false; }
    bool IsKeyDown(int) const override { return false; }
    bool ShiftDown() const override { return false; }
    bool CtrlDown() const override { return false; }
    bool AltDown() const override { return false; }
    bool SomeWindowHasCapture() const override { return false; }
    bool OutsideOpenMenus(BarPoint P) const override;
    bool OverItemControl(BarPoint P) const override;
    bool SubMenuOpening() const override;
    bool WindowUnderMouseHidden(BarPoint P) const override;

    // ---- BarHelpWindows (MainWindowMenus.cpp): F1 in an open menu or over a bar item.
    std::vector<Target> OpenMenuChain() const override;
    int TopBarHelpContext() const override { return 0; }
    Target ItemAt(BarPoint ScreenPoint) const override;
    bool HasHelpButton(const TuxBarManager&) const override { return false; }

    // ---- BarHintEnvironment
    Selected SelectedItemControl(const TuxBarManager& Manager) const override;
    BarPoint CursorPos() const override;

private:
    // The window of a bar's links; nullptr while the bar has no window.
    static TuxBarControl* ControlOf(const TuxBar& Bar);
    class BarPort;
    QtBarAction& AdapterOf(QAction& Action);
    // The File menu's side band and the run-time lists of the menus (MainWindowMenus.cpp).
    void BuildMenus();
    // Whole-row bars (the main menu bar) follow their site's length.
    void FollowSiteLengths();
    // The windows of the open menus' chain: the bar that opened them, then each menu.
    std::vector<TCustomuxBarControl*> OpenMenuWindows() const;
    void BuildSites(QWidget& Centre);
    void InstallWindowMaker();
    void BuildReadouts();
    // The read-outs on the "Display Toolbar" (those it lacks are added at its end).
    void LinkReadouts();
    void ShowReadouts();

    MainWindowHost& main_;
    ActionListMain& commands_;
    std::unique_ptr<BarProcess> process_;
    BarTimers menuTimers_;
    // The popup-menu windows of the bars (sub-menus, drop-downs).
    std::unique_ptr<BarMenuWindows> menuWindows_;
    std::vector<std::unique_ptr<BarLinksPort>> ports_;
    std::vector<std::unique_ptr<QtBarAction>> adapters_;
    std::unique_ptr<TuxBarManager> manager_;
    QWidget* frame_ = nullptr;
    std::array<BarDockSiteWidget*, 5> sites_{};
    // The image keys of the commands' pictures, indexed by the actions' "imageIndex".
    std::vector<std::string> images_;
    std::vector<TuxBarButton*> batchButtons_, reportButtons_;
    std::vector<std::unique_ptr<QtBarAction>> batchAdapters_, reportAdapters_;
    std::array<TuxBarStatic*, 3> readouts_{};
    std::array<std::string, 3> readoutCaptions_, readoutValues_;
    bool windowsShown_ = false;
    // LoadLayout found a stored layout.
    bool layoutStored_ = false;
    // The plain popup menus of Undo and Redo, with the entries they showed last.
    TStandardPopupMenu pomUndo_{"pomUndo", kUndoListTag};
    TStandardPopupMenu pomRedo_{"pomRedo", kRedoListTag};
    std::vector<UndoMenuItem> undoEntries_, redoEntries_;
    QPointer<UndoListMenu> undoList_;
    // The floating bars hide while the main window is inactive.
    std::unique_ptr<FloatingBarsOwner> floatingOwner_;
    // A maximised document's system-menu item and buttons on the main menu bar.
    std::unique_ptr<TuxBarMergePort> mergePort_;
    QPointer<MdiMergeWatcher> mergeWatcher_;
    // Requests posted to the window are dropped once this object has gone.
    std::unique_ptr<QObject> guard_ = std::make_unique<QObject>();
};

}  // namespace qv

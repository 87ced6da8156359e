#pragma once
// The main window's actions, made from the command table: one CommandAction per command (holding
// its action descriptor), which the main window's bars (menus and toolbars) show, the idle update once per pass of the event loop, and the routing of every
// command to the active document window or to the main window.
#include <QAction>
#include <QObject>
#include <QPointer>
#include <QElapsedTimer>
#include <QRect>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/CommandBars.h"
#include "commands/CommandHelp.h"
#include "commands/Commands.h"
#include "ui/bars/QtBarAction.h"
#include "core/Rect.h"


namespace qv {

class ActionBars;
class DocumentWindow;
class MainWindowHost;
class THelpSystem;
class TuxBar;

// A main-window action: a QAction that carries its row of the command table and the descriptor
// through which the class registries are bound to it.
class CommandAction : public QAction, public BarActionValues {
    Q_OBJECT
public:
    CommandAction(const Command& Cmd, QObject* parent);
    const Command& Cmd() const { return cmd_; }
    const ActionDescriptor& Descriptor() const { return descriptor_; }
    // Whether something runs the command today.
    bool Routed() const { return routed_; }
    void SetRouted(bool Routed) { routed_ = Routed; }
    // The picture the bars show: an index into the bars' image list (-1: none).
    std::int32_t BarImageIndex() const override { return imageIndex_; }
    void SetBarImageIndex(std::int32_t Index) { imageIndex_ = Index; }
    std::int32_t BarHelpContext() const override { return CommandHelpContext(cmd_); }
    // The command whose picture the action shows for now (empty: its own).
    const std::string& ImageOf() const { return imageOf_; }
    void SetImageOf(std::string Name) { imageOf_ = std::move(Name); }

private:
    const Command& cmd_;
    ActionDescriptor descriptor_;
    bool routed_ = false;
    std::int32_t imageIndex_ = -1;
    std::string imageOf_;
};

class ActionListMain : public QObject {
    Q_OBJECT
public:
    explicit ActionListMain(MainWindowHost& Main);
    ~ActionListMain() override;

    // The action of a command; nullptr for an unknown name.
    CommandAction* Action(std::string_view Name) const;
    const std::vector<CommandAction*>& Actions() const { return actions_; }
    // The descriptors of the actions in list order (bound to the registries at start-up); each
    // action's ImageIndex is its position in the list, which indexes ActionImages().
    std::vector<ActionDescriptor> Descriptors() const;
    // The actions' icons in list order (a null icon for an action without one).
    std::vector<QIcon> ActionImages() const;
    // A toolbar of the main window's bar manager by name; nullptr when there is none.
    TuxBar* Toolbar(std::string_view Name) const;
    // The main window's bars take the drop-down menus and, from now on, the per-batch buttons.
    void ConnectBars(ActionBars& Bars);

    // The application state the rules read, from the main window and its active document.
    CommandState CurrentState() const;
    // One idle pass: the title, the busy interlock of the document windows, one queued command
    // line, then every action's update.
    void UpdateAll();
    // Runs a command as its action's trigger does.
    void Execute(std::string_view Name);
    // Runs the work of a command: a refusal (an error of ours) shows its message; a broken
    // invariant or any other failure goes to the program's error handler.
    void RunCommandWork(const std::function<void()>& Work);

    // The files chosen in the open dialog, each into a new document window in the dialog's order;
    // a name that is blank after trimming is skipped.
    void OpenChosenFiles(const std::vector<std::string>& Files);
    // "&Insert..." with Files as the dialog's choice: each scan file into the window's document,
    // the last first; documents, templates and peak files are refused with a warning, the others
    // still inserted (one undo step). A document without counts adopts the first file instead.
    void InsertFiles(DocumentWindow& Window, const std::vector<std::string>& Files);

    // Opens the recent file at Index (from 0) as the recent-files list does.
    void OpenRecentFileAt(int Index);

    // The caption of the action of that name; empty when there is none.
    std::string GetActionCaption(std::string_view Name) const;
    // The screen rectangle of an action's button: 20 pixels square from the top-left corner of
    // its item on a shown bar or open menu; Rect is left as it is when no such item is shown.
    void GetBarButtonScreenRect(const QAction& Action, QRect& Rect) const;
    // True while a click on a toolbar button of the action of that name runs it.
    bool ClickedOnToolbar(std::string_view Name) const;
    // The rectangle from which the dialog of a treatment or dialog action opens: that of its
    // main-menu item, else (and for every other name) an empty rectangle at the main window's
    // bottom-right corner.
    QRect GetActionMenuRect(std::string_view Name) const;
    // The same as the rectangle the dialogs below the GUI line take.
    TRect MenuRect(std::string_view Name) const;

    // The run-time actions: one per stored user batch (Tools menu and Batches Toolbar) and two per
    // stored report definition (the two Create Report submenus). Each does its work only when its
    // flag is set, and clears it.
    void RebuildBatchActions();
    void RebuildReportActions();
    void SetBatchActionsChanged() { batchActionsChanged_ = true; }
    void SetReportActionsChanged() { reportActionsChanged_ = true; }
    const std::vector<QAction*>& BatchActions() const { return batchActions_; }
    const std::vector<QAction*>& ReportActions() const { return reportActions_; }

    // One tick of the editing-time clock: every document's editing time grows by a minute.
    void EditingTimeTick();

    // The application title: "Velkor Quorvanta - " and the file-name part of the active
    // document's caption, or the product title alone.
    void UpdateApplicationTitle();
    // The title set last. A maximized document window adds its own caption to the main window's
    // title on screen.
    const QString& ApplicationTitle() const { return title_; }

protected:
    // Shift, Ctrl and Alt held on a wheel turn over the main window without a document.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    using Handler = std::function<void()>;
    void CreateActions();
    void Route(std::string_view Name, Handler H);
    void RouteDocument(std::string_view Name, std::function<void(DocumentWindow&)> H);
    void CreateRoutes();
    // Copy, printing, the preview, both graphics setups and the header and footer
    // (GraphicsOutputRoutes.cpp).
    void CreateGraphicsOutputRoutes();
    // Program Settings, Instrument Defaults, the import and export of the user settings
    // (SettingsRoutes.cpp).
    void CreateSettingsRoutes();
    void ImportUserSettings();
    void ExportUserSettings();
    // The cursor modes, the hairline, axis units, counts per second, the peak and residue
    // displays and the spectral lines (ViewCommandRoutes.cpp).
    void CreateViewCommandRoutes();
    // Show Help, Using Help, Release Notes and the web pages, and context help for every window
    // (HelpRoutes.cpp).
    void CreateHelpRoutes();
    // "Edit Report Definition..." (ReportEditorRoutes.cpp).
    void CreateReportEditorRoutes();
    // Lock, default layout, show-pane and maximize commands (PaneRoutes.cpp).
    void CreatePaneRoutes();
    // The main graphics' pop-up menu takes its entries from these actions (MainGraphicsRoutes.cpp).
    void CreateMainGraphicsRoutes();
    // Every command action's state after its rule in State.
    void ApplyStates(const CommandState& State);
    void ApplyUpdate(CommandAction& Action, const CommandUpdate& Update);
    void ApplyImage(CommandAction& Action, std::string_view Image);

    // Handlers of the commands that do more than forward.
    void OpenDocuments();
    void InsertMeasurements(DocumentWindow& Window);
    void OpenRecentFile(int Index);
    void ConfigureList(std::string_view ActionName);
    void EditParameterSets();
    void EditUserBatches();
    void EditDocumentSettings(DocumentWindow& Window);
    void ImportParameters();
    void TileWindows(Qt::Orientation Orientation);
    void ArrangeIcons();
    void SetSwitch(DocumentWindow& Window, const std::function<void()>& Change);

    MainWindowHost& main_;
    // The help of the main window (made with the Help routes).
    THelpSystem* help_ = nullptr;
    std::vector<CommandAction*> actions_;
    std::map<std::string, CommandAction*, std::less<>> byName_;
    std::map<std::string, Handler, std::less<>> handlers_;
    ActionBars* bars_ = nullptr;
    QTimer editingTime_;
    mutable QElapsedTimer printersAsked_;
    mutable std::optional<std::string> printerName_;
    // The database folder last looked at, whether it held a database, and when it was looked at.
    mutable std::string databaseFolder_;
    mutable bool databaseExists_ = false;
    mutable QElapsedTimer databaseAsked_;
    QString title_;
    bool updating_ = false;
    // Both lists are built at the first idle pass.
    bool batchActionsChanged_ = true;
    bool reportActionsChanged_ = true;
    std::vector<QAction*> batchActions_;
    std::vector<QAction*> reportActions_;
};

}  // namespace qv

#pragma once
// The main window: the document windows in a QMdiArea, the status bar (MainStatusBar), the three
// read-outs of the display bar (MainWindowBars), and the way files become documents (FileOpener:
// opening, dropped files, forwarded command lines). Its menus and toolbars are built from the
// command table elsewhere.
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindowHost.h"
#include "app/NormalPlace.h"
#include "app/QtNotifier.h"
#include "document/CommandLine.h"
#include "document/DocumentServices.h"
#include "document/FileOpener.h"
#include "document/ShellRules.h"
#include "document/Workspace.h"
#include "ui/document/DocumentDialogs.h"

class QMimeData;
class QMdiArea;
class QPrinter;

namespace qv {

class ActionListMain;
class DocumentWindow;
class MainWindowBars;
class MainWindowCustomizing;
class MainStatusBar;
struct ConversionServices;

class TfrmMain : public MainWindowHost, public OpenFileHost, public MainWindowServices {
    Q_OBJECT
    // The menus are in use (a menu open, or the menu bar selected by the keys): the document
    // windows' mice read it without knowing the bars.
    Q_PROPERTY(bool menuBarActive READ MenuBarActive)
public:
    // Arguments: the command-line arguments without the program (they decide the splash and
    // are run at the first show). Space: the program's workspace, which gives every document
    // window its controller, opens the files (its document windows adopt them while this window
    // lives) and holds the one reference database; without one the window makes its own over
    // the current user settings.
    explicit TfrmMain(const std::vector<std::string>& Arguments = {}, Workspace* Space = nullptr,
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    // --- Opening files ------------------------------------------------------------------------
    void OpenFile(const std::string& FileName, OpenMode Mode = OpenMode::NewWindow) override;
    Workspace& ProgramWorkspace() override { return *workspace_; }
    QMdiArea& MdiArea() override { return *mdi_; }
    DocumentWindow* ActiveDocumentWindow() const override;
    std::vector<DocumentWindow*> DocumentWindows() const override;

    // A text handed over by a second start: run at once, or queued while the active document is
    // busy or another command line runs, and run by the idle check in arrival order. Folder: the
    // working folder of the start that forwarded it, against which relative file names are taken.
    void ReceiveForwardedText(const std::string& Text, const std::string& Folder = {});
    // Whether a drop of Data opens anything: local files, while the active document is not busy.
    bool DropAccepted(const QMimeData& Data) const;

    // --- Status bar and read-outs -------------------------------------------------------------
    // The status bar: the panels and the progress bar the notifier shows.
    MainStatusBar& Status() { return *status_; }
    void SetStatusText(const std::string& Text) override;  // panel 0, repainted at once
    // What the conversion controls and windows work with: the program's database, the product
    // registry of the settings folder, this status bar (DatabaseConversion.cpp).
    ConversionServices& DatabaseConversionServices();
    std::string StatusPanelText() const override;
    void SetHintText(const std::string& Text) override;
    void SetDocumentHintText(const DocumentController& Document, const std::string& Text) override;
    // The read-outs of the display bar.
    void SetPositionText(const std::string& Value) override;
    void SetPosition2Text(const std::string& Value) override;
    void SetIntensityText(const std::string& Value) override;

    // --- Commands -----------------------------------------------------------------------------
    // The action list of every command, with the menus and toolbars made from it.
    ActionListMain& Commands() { return *commands_; }
    // The toolbars on the bar framework: manager, dock sites, toolbar windows, stored layout.
    MainWindowBars& Bars() override { return *bars_; }
    // Customising the bars: the "Customize" dialog, the drags and the framework's popups.
    MainWindowCustomizing* Customizing() { return customizing_.get(); }

    // --- Splash ---------------------------------------------------------------------------------
    QWidget* Splash() const { return splash_.data(); }
    bool FirstShowPending() const { return firstShowPending_; }
    // What the first paint does not need (the splash, the printer, the window icon, then the
    // first show) has run: it waits until the window is on the screen.
    bool StartUpDone() const override { return startUpDone_; }
    bool MenuBarActive() const;
    void IdleCheck() override;

signals:
    // The start is over: the first show (recovery, the command line's start) has run.
    void StartUpFinished();

public:

    // --- OpenFileHost and MainWindowServices --------------------------------------------------
    DocumentController* ActiveDocument() override;
    DocumentController* NewDocumentWindow() override;
    void SetWaitCursor(bool On) override;
    void ClearPositionReadouts() override;
    void SetMouseStatusText(int Panel, const std::string& Text) override;
    void SetMouseReadout(int Which, const std::string& Text) override;
    void RecentFilesChanged() override {}
    std::vector<std::pair<std::string, DocumentController*>> DocumentWindowList() override;
    void ActivateDocument(DocumentController& Document) override;
    std::int32_t NextWindowNumber() override { return ++documentSerial_; }
    std::int32_t DocumentWindowCount() const override;
    void AddRecentFile(const std::string& FileName) override;
    bool DocumentFileOpenElsewhere(const std::string& FileName, const DocumentController& Asking) const override;
    TRect ActionMenuRect(const std::string& ActionName) const override;

    // --- Life cycle (MainWindowLifeCycle.cpp) -------------------------------------------------
    // The first show: recovery of autosaved documents (skipped by a quiet command line, which
    // leaves them to the next start), then the command line is queued.
    void FirstShow();
    // The warning about a database of the older format, at the first show (DatabaseConversion.cpp).
    // Quiet: nobody answers (a quiet command line, no screen), the warning stays unseen.
    void CheckOlderDatabase(bool Quiet);
    // "Program Settings" shown modally, with the database conversion on its "Reference Patterns"
    // page (opened on that page when asked).
    void ExecProgramSettings(bool ReferencePatternsPage = false) override;
    // The program's own command line and a forwarded one (LinesWaiting: more forwarded lines
    // wait in ReceivedCommandLines).
    void ProcessCommandLineOptions();
    void ProcessReceivedCmdLineOptions(const std::string& Text, const std::string& Folder);
    bool QuietMode() const { return cmdLine_.QuietMode; }
    // The exit code the program ends with (a failed quiet command line).
    int ExitCode() const { return exitCode_; }
    // Without a screen (the offscreen and minimal platforms) nobody can answer a save question
    // or pick a file: a command line that ends the program ends it as a quiet job does, leaving
    // what was not saved (a recovered document in the temporary folder) where it is.
    void SetWithoutScreen(bool Value) { withoutScreen_ = Value; }
    // Applies the program settings of the user settings: read-out captions, autosave timer.
    void ApplyProgramSettings() override;
    // The captions of the status-bar position read-outs for the active document's scan axis (also
    // when a document window becomes the active one).
    void UpdatePositionCaptions() override;
    void RestorePlacement() override;
    // Asks the print system, so it runs once the window is on the screen.
    void RestorePrinter() override;
    void SavePrinterAndPlacement() override;
    // The printer of graphics and reports, kept in the user settings across runs.
    QPrinter& Printer();
    QTimer& AutoSaveTimer() { return timAutoSave; }
    void timAutoSaveTimer();
    // The handler of unhandled errors: the report, and the defect copy of the active document.
    void ApplicationException(QObject* Sender, const std::exception& E);
    // The session's end: the autosave timer and the error handler stop, the placement, printer
    // and toolbar layout go into the user settings. The program runs it once its event loop has
    // ended, before the settings are written and the windows go; the destructor runs it when
    // nobody did (once only).
    void EndLifeCycle();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The rest of the start once the window is on the screen (or, should it never be exposed,
    // minimised or on a platform without exposure, from the event loop after the show).
    void ScheduleStartUp();
    void StartUpAfterExposure();

    std::vector<std::string> arguments_;
    std::unique_ptr<Workspace> ownedWorkspace_;
    Workspace* workspace_ = nullptr;
    QMdiArea* mdi_ = nullptr;
    QtDocumentFileChooser chooser_;
    MainStatusBar* status_ = nullptr;
    // The document whose cursor the position and intensity read-outs show (compared, never used:
    // it may be gone); another document made active clears them.
    const void* readoutDocument_ = nullptr;
    QStringList receivedFolders_;  // the working folder of each queued line
    ActionListMain* commands_ = nullptr;
    std::unique_ptr<MainWindowBars> bars_;
    std::unique_ptr<MainWindowCustomizing> customizing_;
    QPointer<QWidget> splash_;
    int waitDepth_ = 0;
    std::int32_t documentSerial_ = 0;
    bool firstShowPending_ = true;
    // A command line runs (or the program's own waits to run from the event loop): a forwarded
    // line that arrives meanwhile waits until it has ended. A line may run the event loop (an
    // open, a batch, a message box), and a second line run there would take over its actions.
    bool commandLineRunning_ = false;
    // The product registry and the services of the conversions (DatabaseConversion.cpp).
    struct ConversionParts;
    std::shared_ptr<ConversionParts> conversion_;
    bool startUpScheduled_ = false;
    bool startUpQueued_ = false;
    bool startUpDone_ = false;

    // Life cycle: the error handler, placement, printer and autosave timer at creation.
    void StartLifeCycle();
    class CommandLineWindowHost;
    // Frees the host where its class is known (MainWindowLifeCycle.cpp).
    struct CommandLineHostDeleter {
        void operator()(CommandLineWindowHost* Host) const;
    };
    std::unique_ptr<CommandLineWindowHost, CommandLineHostDeleter> cmdLineHost_;
    CommandLineState cmdLine_;
    int exitCode_ = 0;
    bool ending_ = false;
    bool lifeCycleEnded_ = false;
    bool withoutScreen_ = false;
    QTimer timAutoSave;
    std::unique_ptr<QPrinter> printer_;
    // Where the window returns to when it is neither maximised nor minimised.
    NormalPlace normalPlace_{*this};
};

}  // namespace qv

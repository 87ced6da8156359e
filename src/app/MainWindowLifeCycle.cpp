// The main window's life cycle: the first show with the recovery of autosaved documents and the
// command line, the program settings, the printer and the window placement kept in the user
// settings, the autosave timer, the close of the main window and the handler of unhandled errors.
#include <QApplication>
#include <QCloseEvent>
#include <QWindowStateChangeEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMargins>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/ErrorHandler.h"
#include "app/MainWindow.h"
#include "app/MainWindowLifeCycle.h"
#include "app/MainStatusBar.h"
#include "app/MainWindowBars.h"
#include "core/SettingsStore.h"
#include "app/QtNotifier.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "document/Recovery.h"
#include "document/ScanTransfer.h"
#include "document/ShellRules.h"
#include "ui/controls/TextPrinting.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentWindow.h"

namespace qv {

namespace {

// The program file's name without its folder.
std::string ProgramBaseName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
}

// Diagnostics of the command lines (QT_LOGGING_RULES="quorvanta.commandline.info=true"): each
// line when it starts, and the documents the window holds when it has ended.
Q_LOGGING_CATEGORY(lcCommandLine, "quorvanta.commandline", QtWarningMsg)

// Marks a command line as running for as long as it runs, also when an error leaves it, and
// says what it left.
class CommandLineRun {
public:
    CommandLineRun(bool& Running, const TfrmMain& Main, std::string Text)
        : running_(Running), main_(Main), text_(std::move(Text)) {
        running_ = true;
        qCInfo(lcCommandLine, "Running \"%s\"", text_.c_str());
    }
    ~CommandLineRun() {
        running_ = false;
        if (!lcCommandLine().isInfoEnabled()) return;
        std::string documents;
        for (const DocumentWindow* w : main_.DocumentWindows()) documents += " \"" + w->Doc().Caption + "\"";
        qCInfo(lcCommandLine, "Ran \"%s\"; documents:%s", text_.c_str(), documents.c_str());
    }
    CommandLineRun(const CommandLineRun&) = delete;
    CommandLineRun& operator=(const CommandLineRun&) = delete;

private:
    bool& running_;
    const TfrmMain& main_;
    std::string text_;
};

}  // namespace

// ---- Creation and destruction --------------------------------------------------------------------

void TfrmMain::StartLifeCycle() {
    // Unhandled errors are reported here, with the defect copy of the active document.
    QuorvantaApplication::SetExceptionHandler(
        [this](QObject* Sender, const std::exception& E) { ApplicationException(Sender, E); });
    RestorePlacement();
    connect(&timAutoSave, &QTimer::timeout, this, &TfrmMain::timAutoSaveTimer);
    ApplyProgramSettings();
}

void TfrmMain::EndLifeCycle() {
    if (lifeCycleEnded_) return;
    lifeCycleEnded_ = true;
    timAutoSave.stop();
    QuorvantaApplication::SetExceptionHandler(nullptr);
    SavePrinterAndPlacement();
    // The toolbar layout, unless a quiet command line ran (its layout is not the user's).
    if (bars_ && !cmdLine_.QuietMode) {
        try {
            bars_->SaveLayout(UserRegistry());
        } catch (const Exception& e) {
            ShowError(e.what());
        }
    }
}

// ---- First show and command line ---------------------------------------------------------------

void TfrmMain::FirstShow() {
    if (!firstShowPending_) return;
    // A quiet line (/Q, a script) must not wait for an answer, and the documents it would
    // recover would be closed unseen when it ends: it skips the recovery and leaves the
    // autosaved documents to the next start. Its messages are answered quietly from here on. A
    // line that does not parse is never quiet.
    bool quiet = false;
    if (!arguments_.empty()) {
        if (!cmdLineHost_) cmdLineHost_.reset(new CommandLineWindowHost(*this));
        std::vector<TCmdLineAction> actions;
        quiet = ParseCommandLine(arguments_, CommandLineSource::Program, *cmdLineHost_, actions,
                                 QDir::currentPath().toStdString()) &&
                IsQuietMode(actions);
        if (quiet) cmdLineHost_->AnswerQuietly();
    }
    // A copy beside the running one (a quiet line while the program is open) leaves the
    // autosaved documents to that copy, whose they are, whether its line parses or not.
    const bool besideRunningCopy = RunsBesideRunningCopy();
    if (quiet && !besideRunningCopy)
        GetUserSettings().KeepAutoSave(UserRegistry());
    else if (!besideRunningCopy)
        RecoverAutoSavedDocuments(GetUserSettings(), UserRegistry(), [this](const std::string& FileName) {
            // The user's folder stays the one the dialogs start in, not the temporary folder.
            const std::string lastDirectory = GetUserSettings().LastDirectory;
            const std::size_t before = DocumentWindows().size();
            OpenFile(FileName, OpenMode::NewWindow);
            GetUserSettings().LastDirectory = lastDirectory;
            // A recovered document holds work that was never saved where the user keeps it: it
            // counts as modified, so that closing it asks where to save it instead of leaving
            // it in the temporary folder, where the next recovery replaces it.
            const std::vector<DocumentWindow*> windows = DocumentWindows();
            if (windows.size() > before) windows.back()->Controller().Doc().Modified = true;
        });
    {
        // Nobody answers a display-less run either.
        const QString platform = QGuiApplication::platformName();
        CheckOlderDatabase(quiet || withoutScreen_ || platform == QLatin1String("offscreen") ||
                           platform == QLatin1String("minimal"));
    }
    // The command line runs from the event loop, after the window has been shown and painted;
    // a line handed over meanwhile waits for it.
    if (!arguments_.empty()) {
        commandLineRunning_ = true;
        QTimer::singleShot(0, this, [this] { ProcessCommandLineOptions(); });
    }
    firstShowPending_ = false;
}

void TfrmMain::ProcessCommandLineOptions() {
    if (!cmdLineHost_) cmdLineHost_.reset(new CommandLineWindowHost(*this));
    const CommandLineRun run(commandLineRunning_, *this, ForwardedCommandLine(arguments_));
    // Relative names are taken in the working folder, so that the documents carry whole paths.
    try {
        qv::ProcessCommandLineOptions(cmdLine_, *cmdLineHost_, arguments_, ProgramBaseName(),
                                      QDir::currentPath().toStdString());
    } catch (...) {  // boundary: a quiet run ends here with its code; any other run passes the error on
        // (Quiet from the switch on: the run marks its switch done once it starts.)
        if (!IsQuietMode(cmdLine_.CmdLineActions) && !cmdLine_.QuietMode) throw;
        // A quiet run (a script) has nobody who could go on with the program, nor answer a box:
        // the error (a defect too) is written out and the program ends with the code of a line
        // that is not correct.
        LoggingNotifier written(std::cerr);
        const ScopedThreadNotifier writeOut(written);
        QuorvantaApplication::HandleException(this, std::current_exception());
        cmdLineHost_->EndProgram(kExitNotCorrect);
    }
}

void TfrmMain::ProcessReceivedCmdLineOptions(const std::string& Text, const std::string& Folder) {
    if (!cmdLineHost_) cmdLineHost_.reset(new CommandLineWindowHost(*this));
    const CommandLineRun run(commandLineRunning_, *this, Text);
    qv::ProcessReceivedCmdLineOptions(cmdLine_, *cmdLineHost_, Text, Folder, !receivedCommandLines_.isEmpty(),
                                      ProgramBaseName());
}

// The user batch on the active document window, returning when it has ended; false when it could
// not run or failed (a step raised an error or was not executed).
void TfrmMain::CommandLineHostDeleter::operator()(CommandLineWindowHost* Host) const { delete Host; }

bool TfrmMain::CommandLineWindowHost::ExecuteUserBatch(const std::string& BatchName) {
    DocumentWindow* w = main_.ActiveDocumentWindow();
    if (!w) return false;
    struct Outcome {
        bool finished = false;
        bool ok = false;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    QPointer<DocumentWindow> window(w);
    // The batch may run one step per event-loop turn; the command line goes on when it ended.
    QEventLoop wait;
    QPointer<QEventLoop> waiting(&wait);
    const bool started = main_.workspace_->StartBatch(
        w->Controller(), BatchName, [outcome, waiting](const BatchOutcome& Result, std::exception_ptr Error) {
            outcome->finished = true;
            outcome->ok = Result.Ok;
            outcome->error = Error;
            if (waiting) waiting->quit();
        });
    if (!started) return false;  // the document is busy
    // A window that goes away while its batch runs ends the wait too.
    const QMetaObject::Connection gone = connect(w, &QObject::destroyed, &wait, &QEventLoop::quit);
    if (!outcome->finished && window) wait.exec();
    disconnect(gone);
    // A batch whose window went away while it ran cannot have done its work.
    const bool ok = window && outcome->finished && !outcome->error && outcome->ok;
    if (window) window->DocumentChanged();
    // A failed step is reported like any unhandled error, and the command line goes on, so that
    // a quiet run still ends.
    if (outcome->error) QuorvantaApplication::HandleException(window.data(), outcome->error);
    return ok;
}

// ---- Program settings, printer and placement ---------------------------------------------------

void TfrmMain::ApplyProgramSettings() {
    const TUserSettings& settings = GetUserSettings();
    // The one reference database follows "Database path".
    workspace_->SettingsChanged();
    ClearPositionReadouts();
    using Readout = MainWindowBars::Readout;
    if (auto caption = AngleDisplayCaption(settings.AngleDisplay))
        bars_->SetReadoutCaption(Readout::Position, *caption);
    if (auto caption = AngleDisplayCaption(settings.AngleDisplay2))
        bars_->SetReadoutCaption(Readout::Position2, *caption);
    UpdatePositionCaptions();
    if (bars_) bars_->ApplyDrawStyle();
    // The lists pane of every open document wraps its tabs, or not, at once.
    for (DocumentWindow* w : DocumentWindows()) w->Docking().SetMultiLineTabs(settings.ShowMultiLine);
    const int interval = AutoSaveInterval(settings.AutoSave, settings.AutoSaveTime);
    if (interval > 0) timAutoSave.start(interval);
    else timAutoSave.stop();
}

void TfrmMain::UpdatePositionCaptions() {
    const TUserSettings& settings = GetUserSettings();
    if (const DocumentWindow* w = ActiveDocumentWindow()) {
        const auto [first, second] = PositionCaptions(w->Doc().GetScanAxis(), settings.AngleDisplay,
                                                      settings.AngleDisplay2);
        bars_->SetReadoutCaption(MainWindowBars::Readout::Position, first);
        bars_->SetReadoutCaption(MainWindowBars::Readout::Position2, second);
    }
}

QPrinter& TfrmMain::Printer() {
    if (!printer_) printer_ = CreateSystemPrinter();
    return *printer_;
}

void TfrmMain::RestorePrinter() {
    const TUserSettings& settings = GetUserSettings();
    if (!PrinterInstalled()) return;
    QPrinter& printer = Printer();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.printerName() == QString::fromStdString(settings.GraphicsPrinter)) {
            printer.setPrinterName(info.printerName());
            break;
        }
    printer.setPageOrientation(settings.MainPrinterOrientation ? QPageLayout::Portrait : QPageLayout::Landscape);
}

// The normal place is held in one meaning in every state: the top-left corner of the frame and
// the size of the window without it (what pos() and size() give a window shown normal).
void TfrmMain::RestorePlacement() {
    const TUserSettings& settings = GetUserSettings();
    // A placement never stored (or stored empty) keeps the default size, and a place that no
    // screen shows any more keeps the default place.
    const bool sized = settings.MainWindowWidth > 0 && settings.MainWindowHeight > 0;
    const QPoint topLeft(settings.MainWindowLeft, settings.MainWindowTop);
    const bool placed = QGuiApplication::screenAt(topLeft + QPoint(20, 20)) != nullptr;
    const int state = settings.WindowState;
    if (!isVisible()) {
        if (sized) resize(settings.MainWindowWidth, settings.MainWindowHeight);
        if (placed) move(topLeft);
    }
    if (!isVisible() || IsNormalWindowState(windowState())) {
        const QRect place(placed ? topLeft : pos(),
                          sized ? QSize(settings.MainWindowWidth, settings.MainWindowHeight) : size());
        if (isVisible() && place != QRect(pos(), size())) {
            normalPlace_.Set(place, false);
            normalPlace_.Take();
        }
        // A window that starts (or turns) maximised or minimised goes to the place when it is
        // first restored.
        normalPlace_.Set(place, state == 1 || state == 2);
        switch (state) {
            case 0: setWindowState(Qt::WindowNoState); break;
            case 1: setWindowState(Qt::WindowMinimized); break;
            case 2: setWindowState(Qt::WindowMaximized); break;
            default: break;
        }
        return;
    }
    // A window on the screen that is maximised or minimised keeps its size and what it shows:
    // the place is where it returns to, taken when it is restored.
    QRect place = normalPlace_.Place().isValid() ? normalPlace_.Place() : normalGeometry();
    if (sized) place.setSize(QSize(settings.MainWindowWidth, settings.MainWindowHeight));
    if (placed) place.moveTopLeft(topLeft);
    normalPlace_.Set(place, true);
    const Qt::WindowStates now = windowState();
    switch (state) {
        case 0: setWindowState(now & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)); break;
        case 1:
            if (!now.testFlag(Qt::WindowMinimized)) setWindowState(now | Qt::WindowMinimized);
            break;
        case 2:
            if (!now.testFlag(Qt::WindowMaximized)) setWindowState((now & ~Qt::WindowMinimized) | Qt::WindowMaximized);
            break;
        default: break;
    }
}

void TfrmMain::SavePrinterAndPlacement() {
    TUserSettings& settings = GetUserSettings();
    if (printer_ && PrinterInstalled()) {
        settings.GraphicsPrinter = printer_->printerName().toStdString();
        settings.MainPrinterOrientation = printer_->pageLayout().orientation() == QPageLayout::Portrait;
    }
    // A quiet command line has minimised the window: the placement of the last normal run stays.
    if (cmdLine_.QuietMode) return;
    const Qt::WindowStates state = windowState();
    settings.WindowState = state.testFlag(Qt::WindowMinimized) ? 1 : state.testFlag(Qt::WindowMaximized) ? 2 : 0;
    // A maximised or minimised window keeps the place it returns to.
    if (IsNormalWindowState(state) && !normalPlace_.Pending()) normalPlace_.Set(QRect(pos(), size()), false);
    const QRect normal = normalPlace_.Place().isValid() ? normalPlace_.Place() : QRect(pos(), size());
    settings.MainWindowHeight = normal.height();
    settings.MainWindowWidth = normal.width();
    settings.MainWindowTop = normal.top();
    settings.MainWindowLeft = normal.left();
}

// ---- Autosave ------------------------------------------------------------------------------------

void TfrmMain::timAutoSaveTimer() {
    if (!GetUserSettings().AutoSave) return;
    const QString before = status_->StatusText();
    std::vector<DocumentController*> windows;
    for (DocumentWindow* w : DocumentWindows()) windows.push_back(&w->Controller());
    DocumentController::AutoSaveDocuments(windows);
    SetStatusText(ToRecordText(before));
}

// ---- Close and errors ----------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The document windows close first, each with its save question; one that stays open keeps
    // the program running.
    closingDocuments_ = true;
    for (DocumentWindow* w : DocumentWindows()) {
        QMdiSubWindow* sub = nullptr;
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (s->widget() == w) sub = s;
        if (!sub || sub->close()) continue;
        closingDocuments_ = false;
        ending_ = false;
        exitCode_ = 0;
        event->ignore();
        return;
    }
    closingDocuments_ = false;
    // A file handed over while the documents closed (a second start during a save question) is
    // not dropped: the program stays and opens it, as the second start would have.
    if (!receivedCommandLines_.isEmpty() && !ending_) {
        event->ignore();
        QTimer::singleShot(0, this, [this] { IdleCheck(); });
        return;
    }
    event->accept();
    QMainWindow::closeEvent(event);
    if (ending_) QCoreApplication::exit(exitCode_);
}

void TfrmMain::ApplicationException(QObject* Sender, const std::exception& E) {
    // Only a named object is worth naming (unnamed ones are Qt's own helpers, such as timers).
    const std::string sender = Sender ? Sender->objectName().toStdString() : std::string();
    DocumentWindow* active = ActiveDocumentWindow();
    const UnhandledErrorOutcome outcome = ReportUnhandledError(E, sender, active ? &active->Controller() : nullptr);
    // The window goes on under the name of its defect copy.
    if (active && !outcome.DefectFileName.empty()) {
        active->Controller().Doc().Caption = outcome.DefectFileName;
        active->SetCaption(outcome.DefectFileName);
    }
    if (outcome.EndApplication) {
        exitCode_ = 0;
        ending_ = true;
        close();
    }
}

}  // namespace qv

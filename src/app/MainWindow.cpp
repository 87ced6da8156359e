#include "app/MainWindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPrinter>
#include <QStatusTipEvent>
#include <QUrl>
#include <QWindow>

#include <exception>

#include "app/AboutWindows.h"
#include "app/ActionListMain.h"
#include "app/MainWindowBars.h"
#include "app/MainWindowCustomizing.h"
#include "app/MainStatusBar.h"
#include "app/QtNotifier.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/SettingsStore.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "params/ColParameterSet.h"
#include "treatments/StandardSets.h"
#include "ui/common/QtText.h"
#include "ui/reports/PrintPreview.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"

// The program's resources (the window icon) live in this static library.
static void InitialiseAppResources() { Q_INIT_RESOURCE(app); }

namespace qv {

namespace {

// How long the rest of the start waits for the window's exposure at most.
constexpr int kLongestExposureWaitMs = 500;

// The factory data the work needs from the first start on: the soft defaults beside the program
// go into the settings, and so do the predefined calibration sets when fewer are stored (the
// systematic-error correction's "Default" set names one of them, and a batch may run it before
// its dialog was ever shown). A failure is shown and the start goes on.
void StoreFactoryDataShowingErrors(Workspace& Space) {
    try {
        ImportSoftDefaults(ProgramFolder(), Space.Store(), Space.Settings());
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    try {
        WritePredefinedCalibrationSets(Space.Store());
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

}  // namespace

TfrmMain::TfrmMain(const std::vector<std::string>& Arguments, Workspace* Space, QWidget* parent)
    : MainWindowHost(parent),
      arguments_(Arguments),
      ownedWorkspace_(Space ? nullptr : std::make_unique<Workspace>(GetUserSettings(), UserRegistry())),
      workspace_(Space ? Space : ownedWorkspace_.get()),
      chooser_(this) {
    InitialiseAppResources();
    setObjectName("frmMain");
    setWindowTitle(QString::fromLatin1(kProductTitle));
    resize(1024, 768);
    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The one print preview of the run, made when first used: every graphics print goes
    // through it.
    TfrmPrintPreview::SetOwnerWindow(this);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub && sub->isVisible()) UpdatePositionCaptions();
        // The read-outs show the position and counts of the active document only: a new or
        // another document shows nothing of the one left until the cursor moves over it.
        if (sub != nullptr && bars_ && readoutDocument_ != ActiveDocument()) {
            for (const auto which : {MainWindowBars::Readout::Position, MainWindowBars::Readout::Position2,
                                     MainWindowBars::Readout::Intensity})
                bars_->SetReadout(which, "");
            readoutDocument_ = ActiveDocument();
        }
        // The hint panel shows the read-out of the document that is active now (a fit's R-values
        // are their document's), and nothing once no document is open.
        DocumentWindow* active = ActiveDocumentWindow();
        if (status_ != nullptr) SetHintText(active != nullptr ? active->Controller().HintText() : std::string());
    });

    // The actions of every command, the menus and the toolbars; their idle update also runs the
    // forwarded command lines that wait while the active document is busy. Made before the
    // status bar, which measures text at once: the fonts load meanwhile (FontWarmUp.h).
    commands_ = new ActionListMain(*this);
    // The toolbars on the bar framework around the MDI area: built, then the stored layout and
    // the program settings, then the windows of the bars that are visible.
    bars_ = std::make_unique<MainWindowBars>(*this, *commands_, *mdi_);
    setCentralWidget(bars_->Frame());
    commands_->ConnectBars(*bars_);
    // A stored layout that cannot be read is shown and the designed one kept; a broken
    // invariant is a defect and goes on to the error handling.
    try {
        bars_->LoadLayout(UserRegistry());
    } catch (const Exception& e) {
        ShowError(e.what());
    }
    bars_->ApplySettings();
    customizing_ = std::make_unique<MainWindowCustomizing>(*this, *bars_);

    // Status bar: the text panel, the hint panel and the progress bar with its Cancel button.
    status_ = new MainStatusBar(this);
    setStatusBar(status_);

    StoreFactoryDataShowingErrors(ProgramWorkspace());
    setAcceptDrops(true);
    TUserSettings& settings = GetUserSettings();
    // Autosave, defect copies and undo files find the temporary folder in the settings.
    settings.TempFolder = RunningCopyTempFolder();
    // The files the workspace opens become document windows here.
    workspace_->SetWindowHost(this);
    StartLifeCycle();
}

TfrmMain::~TfrmMain() {
    TfrmPrintPreview::SetOwnerWindow(nullptr);
    workspace_->SetWindowHost(nullptr);
    EndLifeCycle();
    // The document windows go first: their controllers refer to this window. A window closed
    // but not yet deleted (its deletion waits for the event loop) is no longer listed by the
    // area, so every sub-window child is taken.
    for (QMdiSubWindow* sub : mdi_->findChildren<QMdiSubWindow*>()) delete sub;
    // The bars' windows go before the widgets of their dock sites.
    customizing_.reset();
    bars_.reset();
}

// ---- Documents ---------------------------------------------------------------------------------

DocumentWindow* TfrmMain::ActiveDocumentWindow() const {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    return sub ? qobject_cast<DocumentWindow*>(sub->widget()) : nullptr;
}

std::vector<DocumentWindow*> TfrmMain::DocumentWindows() const {
    std::vector<DocumentWindow*> windows;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (auto* w = qobject_cast<DocumentWindow*>(sub->widget())) windows.push_back(w);
    return windows;
}

std::vector<std::pair<std::string, DocumentController*>> TfrmMain::DocumentWindowList() {
    std::vector<std::pair<std::string, DocumentController*>> list;
    for (DocumentWindow* w : DocumentWindows()) list.emplace_back(w->Doc().Caption, &w->Controller());
    return list;
}

void TfrmMain::ActivateDocument(DocumentController& Document) {
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        auto* w = qobject_cast<DocumentWindow*>(sub->widget());
        if (!w || &w->Controller() != &Document) continue;
        if (sub->isMinimized()) sub->showNormal();
        mdi_->setActiveSubWindow(sub);
        return;
    }
}

DocumentController* TfrmMain::ActiveDocument() {
    DocumentWindow* w = ActiveDocumentWindow();
    return w ? &w->Controller() : nullptr;
}

DocumentController* TfrmMain::NewDocumentWindow() {
    auto* window = new DocumentWindow(*workspace_, *this, chooser_);
    window->Panes().ConfigureAction = [this](ListKind Kind) -> QAction* {
        static constexpr const char* kNames[] = {"actConfigurePeakList", "actConfigureScanList", "actConfigurePatternList",
                                                 "actConfigureCandidateList", "actConfigureAnchorScanList"};
        return commands_->Action(kNames[static_cast<int>(Kind)]);
    };
    window->LinkedAction = [this](std::string_view Name) -> QAction* { return commands_->Action(Name); };
    QMdiSubWindow* sub = DocumentWindow::AddToArea(*mdi_, window);
    // Document windows are shown maximized in the main window's work area.
    sub->showMaximized();
    mdi_->setActiveSubWindow(sub);
    return &window->Controller();
}

std::int32_t TfrmMain::DocumentWindowCount() const { return static_cast<std::int32_t>(mdi_->subWindowList().size()); }

void TfrmMain::SetWaitCursor(bool On) {
    if (On) {
        if (waitDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitDepth_ > 0 && --waitDepth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

TRect TfrmMain::ActionMenuRect(const std::string& ActionName) const { return commands_->MenuRect(ActionName); }

bool TfrmMain::MenuBarActive() const { return bars_ && bars_->MenuModeActive(); }

void TfrmMain::AddRecentFile(const std::string& FileName) { qv::AddRecentFile(GetUserSettings(), FileName); }

bool TfrmMain::DocumentFileOpenElsewhere(const std::string& FileName, const DocumentController& Asking) const {
    for (DocumentWindow* w : DocumentWindows())
        if (&w->Controller() != &Asking && ShowsDocumentFile(w->Controller(), w->Doc().Caption, FileName)) return true;
    return false;
}

void TfrmMain::OpenFile(const std::string& FileName, OpenMode Mode) {
    try {
        Opener().OpenFile(FileName, Mode);
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmMain::ReceiveForwardedText(const std::string& Text, const std::string& Folder) {
    // Decided before the window comes to the front, whose first show starts the start-up: before
    // the first show the program's own command line has not run, and the text waits for it;
    // while the active document is busy it waits too, and while another line runs (it may have
    // handed this one over from inside an open or a batch that runs the event loop); and behind
    // a text that waits, every later one waits, so that the texts run in the order they arrived.
    const DocumentWindow* active = ActiveDocumentWindow();
    const bool waits = !Text.empty() && (firstShowPending_ || commandLineRunning_ || closingDocuments_ ||
                                         !receivedCommandLines_.isEmpty() || (active && active->Doc().Busy()));
    if (waits) {
        receivedCommandLines_.append(QString::fromStdString(Text));
        receivedFolders_.append(QString::fromStdString(Folder));
    }
    // A minimised window comes back as it was before (maximised stays maximised).
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (Text.empty() || waits) return;
    ProcessReceivedCmdLineOptions(Text, Folder);
}

void TfrmMain::IdleCheck() {
    // Also called from the event loop that a running line runs (an open, a batch, a box).
    if (receivedCommandLines_.isEmpty() || firstShowPending_ || commandLineRunning_ || closingDocuments_) return;
    for (const DocumentWindow* w : DocumentWindows())
        if (w->Doc().Busy()) return;
    const std::string text = receivedCommandLines_.takeFirst().toStdString();
    const std::string folder = receivedFolders_.takeFirst().toStdString();
    ProcessReceivedCmdLineOptions(text, folder);
}

void TfrmMain::showEvent(QShowEvent* event) {
    // The toolbar windows come with the first show, when the dock sites have their length.
    if (bars_) bars_->ShowWindows();
    QMainWindow::showEvent(event);
    if (!firstShowPending_ || startUpScheduled_) return;
    startUpScheduled_ = true;
    // The rest of the start follows once the window has been exposed and painted. A window that
    // is not exposed soon (minimised, on a hidden desktop, a platform without exposure) does
    // not hold it up.
    QWindow* handle = windowHandle();
    const QString platform = QGuiApplication::platformName();
    if (!handle || handle->isExposed() || isMinimized() || platform == QLatin1String("minimal")) {
        ScheduleStartUp();
        return;
    }
    handle->installEventFilter(this);
    QTimer::singleShot(kLongestExposureWaitMs, this, &TfrmMain::ScheduleStartUp);
}

void TfrmMain::ScheduleStartUp() {
    if (startUpQueued_) return;
    startUpQueued_ = true;
    if (QWindow* handle = windowHandle()) handle->removeEventFilter(this);
    // Queued: the exposure's paint comes first.
    QTimer::singleShot(0, this, &TfrmMain::StartUpAfterExposure);
}

void TfrmMain::StartUpAfterExposure() {
    if (startUpDone_) return;
    startUpDone_ = true;
    // Loading the picture reads the icon plug-in.
    const QIcon icon(QStringLiteral(":/quorvanta/quorvanta.svg"));
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    // The splash comes up above the main window.
    if (!SplashSuppressed(arguments_)) {
        auto* splash = new TfrmSplash(QString::fromLatin1(kProductTitle), QString::fromLatin1(kProgramVersion),
                                      QString::fromLatin1(kProgramReleaseDate),
                                      ProgramPicture(QStringLiteral("SPLASH"), QSize(450, 425)));
        splash_ = splash;
        splash->show();
        splash->repaint();
    }
    RestorePrinter();
    // Recovery, then the command line.
    FirstShow();
    emit StartUpFinished();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (DropAccepted(*event->mimeData())) event->acceptProposedAction();
}

bool TfrmMain::DropAccepted(const QMimeData& Data) const {
    // Files open as the Open command opens them: not while the active document is busy.
    const DocumentWindow* active = ActiveDocumentWindow();
    if (active && active->Doc().Busy()) return false;
    for (const QUrl& url : Data.urls())
        if (url.isLocalFile()) return true;
    return false;
}

void TfrmMain::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    // Each local file opens into a new document window, in order.
    const QMimeData& data = *event->mimeData();
    if (!DropAccepted(data)) return;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) OpenFile(FileNameOf(url.toLocalFile()), OpenMode::NewWindow);
}

bool TfrmMain::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange) {
        const bool handled = QMainWindow::event(event);
        normalPlace_.Follow(event);
        return handled;
    }
    // The application's hints go to panel 1 when "Show Hints" is on.
    if (event->type() == QEvent::StatusTip) {
        if (GetUserSettings().ShowHints) status_->ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// ---- Status bar ----------------------------------------------------------------------------------

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        ScheduleStartUp();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::SetStatusText(const std::string& Text) { status_->SetStatusText(Text); }
std::string TfrmMain::StatusPanelText() const { return ToRecordText(status_->StatusText()); }
void TfrmMain::SetHintText(const std::string& Text) { status_->SetHintText(Text); }

// A document's read-out (a fit's R-values) is its own: it shows while its window is the active
// one (the window that becomes active shows its own).
void TfrmMain::SetDocumentHintText(const DocumentController& Document, const std::string& Text) {
    if (ActiveDocument() == &Document) SetHintText(Text);
}

void TfrmMain::SetPositionText(const std::string& Value) {
    if (!bars_) return;
    if (!Value.empty()) readoutDocument_ = ActiveDocument();
    bars_->SetReadout(MainWindowBars::Readout::Position, Value);
}
void TfrmMain::SetPosition2Text(const std::string& Value) {
    if (!bars_) return;
    if (!Value.empty()) readoutDocument_ = ActiveDocument();
    bars_->SetReadout(MainWindowBars::Readout::Position2, Value);
}
void TfrmMain::SetIntensityText(const std::string& Value) {
    if (!bars_) return;
    if (!Value.empty()) readoutDocument_ = ActiveDocument();
    bars_->SetReadout(MainWindowBars::Readout::Intensity, Value);
}

void TfrmMain::ClearPositionReadouts() {
    SetPositionText("");
    SetPosition2Text("");
    SetIntensityText("");
}
void TfrmMain::SetMouseStatusText(int Panel, const std::string& Text) {
    if (Panel == 0) SetStatusText(Text);
    else SetHintText(Text);
}
void TfrmMain::SetMouseReadout(int Which, const std::string& Text) {
    if (Which == 0) SetPositionText(Text);
    else if (Which == 1) SetPosition2Text(Text);
    else SetIntensityText(Text);
}

}  // namespace qv

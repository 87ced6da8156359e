#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>
#include <iostream>
#include <memory>

#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "app/QtNotifier.h"
#include "app/RegistryBinding.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "commands/Commands.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ProcessNotifier.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/RunFiles.h"
#include "core/UserSettings.h"
#include "app/ErrorHandler.h"
#include "app/FontWarmUp.h"
#include "app/LazyIcons.h"
#include "app/MemoryWarmUp.h"
#include "app/PlatformMessages.h"
#include "app/SessionBusWarmUp.h"
#include "commands/CommandBars.h"
#include "ui/common/CommandIcons.h"

namespace {

// Start-up diagnostics (QT_LOGGING_RULES="quorvanta.startup.info=true"): one line when the main
// window is first exposed. The start-up benchmark waits for it.
Q_LOGGING_CATEGORY(lcStartup, "quorvanta.startup", QtWarningMsg)

class FirstExposure : public QObject {
public:
    static void Watch(QWidget& Window) {
        if (!lcStartup().isInfoEnabled()) return;
        QWindow* handle = Window.windowHandle();
        if (!handle || handle->isExposed()) Report();
        else handle->installEventFilter(new FirstExposure(handle));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            Report();
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    explicit FirstExposure(QObject* parent) : QObject(parent) {}
    static void Report() { qCInfo(lcStartup, "Main window exposed"); }
};

// The image keys of the buttons on the toolbars shown at the start, bar by bar (the warm-up
// renders a key listed twice once).
std::vector<std::string> StartToolbarImageKeys() {
    std::vector<std::string> keys;
    for (const qv::BarDefinition& bar : qv::MainToolbars()) {
        if (!bar.Visible) continue;
        for (const qv::BarEntry& entry : bar.Entries) {
            if (entry.Kind != qv::BarEntryKind::Command && entry.Kind != qv::BarEntryKind::DropDown) continue;
            const qv::Command* command = qv::FindCommand(entry.Name);
            if (!command) continue;
            if (std::string key(qv::ImageKeyOf(*command)); !key.empty()) keys.push_back(std::move(key));
        }
    }
    return keys;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The run's lock in the user's temporary folder tells later starts that it is alive; it goes
    // last, with the folder when nothing else is left in it (RunFiles.h).
    qv::HoldRunLock(qv::TempFolder());
    const struct RunLockEndsLast {
        ~RunLockEndsLast() { qv::ReleaseRunLock(); }
    } runLockEndsLast;
    // Without XDG_RUNTIME_DIR the toolkit makes a runtime folder of its own in the temporary
    // folder: one this run made, and left empty, goes at its end.
    const struct ToolkitRuntimeFolder {
        std::string name = qv::ToolkitRuntimeFallbackFolder();
        bool madeByThisRun = !name.empty() && !std::filesystem::exists(std::filesystem::symlink_status(name));
        ~ToolkitRuntimeFolder() {
            std::error_code ignored;  // a folder that is not empty, or gone, stays as it is
            if (madeByThisRun && std::filesystem::is_empty(name, ignored)) std::filesystem::remove(name, ignored);
        }
    } toolkitRuntimeFolder;
    // The toolkit's own warnings go to the trace log from the start, so that the error output
    // holds the program's messages only; a log of nothing else goes at the end.
    qv::RouteToolkitMessagesToTraceLog();
    const struct ToolkitRoutingEndsLast {
        ~ToolkitRoutingEndsLast() { qv::EndToolkitMessageRouting(); }
    } toolkitRoutingEndsLast;
    // The heap and the code the start touches are faulted in beside it (MemoryWarmUp.h).
    qv::MemoryWarmUp memory;
    // The font configuration loads while the application object and the settings are made.
    qv::FontConfigWarmUp fonts;
    qv::QuorvantaApplication app(argc, argv);
    // The warm-up ends before the application object goes on every way out (a second start
    // returns at once): Qt's font database must not be torn down under a load still running.
    const struct FontsEndFirst {
        qv::FontConfigWarmUp& Fonts;
        ~FontsEndFirst() { Fonts.Wait(); }
    } fontsEndFirst{fonts};
    // The toolbars' extension buttons make their pictures when first drawn, not at the start.
    QApplication::setStyle(new qv::LazyIconStyle(QApplication::style()->name()));
    QApplication::setOrganizationName(QString::fromLatin1(qv::kCompanyFolder));
    QApplication::setApplicationName(QString::fromLatin1(qv::kProductFolder));
    // No application display name: the platform would append it to every window's title, and
    // the main window's title already begins with the product's name ("Velkor Quorvanta -
    // CORUNDUM.RD — Velkor Quorvanta"); every window carries its own caption.
    // The window icon is set once the main window is on the screen (its picture loads a plug-in).

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

    // Before anything reads or writes the user's files: a second start hands its arguments to
    // the running copy and ends at once. Loading the settings would erase the running copy's
    // autosave record from the settings file, and the finalisation would write the settings.
    // A quiet line (/Q, a script) is never handed over: it runs in a process of its own and
    // ends with its own exit code, beside a window that may be open on the same settings.
    const bool quiet = std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) {
        return a.size() == 2 && a[0] == '/' && (a[1] == 'Q' || a[1] == 'q');
    });
    qv::SingleInstance instance;
    if (quiet) {
        if (instance.RunningCopyAnswers()) qv::RunBesideRunningCopy();
    } else if (instance.HandOverToRunningInstance(arguments)) {
        return 0;
    }
    // This copy runs: Qt's list of the installed fonts is filled beside the start, too, and the
    // menus' font (the bars measure with it first) is matched there.
    fonts.FillFontDatabase(QApplication::font("QMenu"));
    // ... and the session bus is connected, which the first show would otherwise wait for. The
    // attempt ends before the application object goes.
    qv::SessionBusWarmUp sessionBus;
    // ... and the pictures of the toolbars shown at the start are rendered there, ready for the
    // first paint. The thread ends before the application object goes.
    const QScreen* screen = QGuiApplication::primaryScreen();
    qv::CommandIconWarmUp icons(StartToolbarImageKeys(), qv::CommandGlyphSize(false),
                                screen ? screen->devicePixelRatio() : 1.0);

    // Messages of start-up and finalisation (a damaged settings file, a failed save) show as
    // windows too, so the notifier is installed around both.
    // They are the process's: a worker thread (a conversion rebuilding the database's indexes)
    // reports to them too, whatever the window's thread has installed for itself meanwhile.
    qv::QtNotifier notifier;
    qv::ProcessNotifier installNotifier(notifier);
    // Without a screen (offscreen or minimal platform) nobody can answer a message box: every
    // message is written to the error output and answered with its default button.
    std::unique_ptr<qv::LoggingNotifier> headless;
    std::unique_ptr<qv::ProcessNotifier> installHeadless;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        headless = std::make_unique<qv::LoggingNotifier>(std::cerr);
        installHeadless = std::make_unique<qv::ProcessNotifier>(*headless);
    }
    {
        // A quiet start (/Q) has nobody to answer either: what the start-up says (a settings file
        // that cannot be read, a database folder that holds no database) is written out too.
        std::unique_ptr<qv::LoggingNotifier> quietStart;
        std::unique_ptr<qv::ScopedThreadNotifier> installQuietStart;
        if (quiet && !headless) {
            quietStart = std::make_unique<qv::LoggingNotifier>(std::cerr);
            installQuietStart = std::make_unique<qv::ScopedThreadNotifier>(*quietStart);
        }
        qv::InitialiseProgram();
    }
    // What runs that ended without cleaning up left behind goes, except what the recovery offers
    // and the defect copies.
    qv::NameRunFolder(qv::GetUserSettings().TempFolder);
    qv::RemoveFilesOfEndedRuns(qv::TempFolder(), qv::GetUserSettings().TempFolder, qv::GetUserSettings().AutoSaveCount);
    // A run ended by a signal leaves no empty folder of its own and no log of the toolkit's
    // lines behind.
    {
        const std::string own = qv::WithoutTrailingSeparator(qv::GetUserSettings().TempFolder);
        qv::CleanUpOnEndSignals(qv::FileNameOnly(own).starts_with(qv::RunningCopyIdentity()) ? own : std::string());
    }
    // A copy that later starts cannot find would not hand their files over: the user is told
    // once, at the start, why.
    if (!instance.NotListeningReason().empty())
        qv::ShowWarning(qv::ResText(qv::Res::SingleInstanceNotSetUp) + "\n" + instance.NotListeningReason());

    int result = 0;
    {
        qv::TfrmMain mainWindow(arguments, &qv::ProgramWorkspace());
        notifier.SetOwner(&mainWindow);
        mainWindow.SetWithoutScreen(headless != nullptr);
        // The start's heap reserve goes back to the heap's normal trimming once the start is over.
        QObject::connect(&mainWindow, &qv::TfrmMain::StartUpFinished, &mainWindow,
                         [&memory] { memory.ReleaseReserve(); });
        // The registries of collections, dialogs and treatments are bound to the actions; an
        // action whose class is missing fails the binding's check and stops start-up.
        const auto stopStart = [&](const char* Text) {
            qv::ShowError(Text);
            notifier.SetOwner(nullptr);
            qv::FinaliseProgram();
            return 1;
        };
        try {
            qv::BindRegistriesToActions(mainWindow.Commands().Descriptors());
        } catch (const qv::AssertionFailure& e) {
            return stopStart(e.what());
        } catch (const std::exception& e) {
            return stopStart(e.what());
        }
        instance.SetReceiver([&mainWindow](const std::string& text, const std::string& folder) {
            mainWindow.ReceiveForwardedText(text, folder);
        });
        mainWindow.show();
        FirstExposure::Watch(mainWindow);
        result = QApplication::exec();
        // A quiet command line that failed its validation ends with its exit code.
        // The system keeps the low 8 bits of an exit status; the whole code goes to the error
        // output, where scripts find it.
        if (mainWindow.ExitCode() != 0) {
            result = mainWindow.ExitCode();
            std::cerr << "Exit code " << result << std::endl;
        }
        instance.SetReceiver(nullptr);
        // What the session changed is written before the windows are torn down: a fault while
        // they go cannot lose it.
        mainWindow.EndLifeCycle();
        qv::SaveProgramSettings();
        notifier.SetOwner(nullptr);
    }
    fonts.Wait();
    qv::FinaliseProgram();
    return result;
}

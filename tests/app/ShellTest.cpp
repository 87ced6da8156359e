#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../common/EventLoopWait.h"
#include "../common/TestData.h"
#include "ShellFixture.h"
#include "app/AboutWindows.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "app/QtNotifier.h"
#include "app/SingleInstance.h"
#include "app/MainWindowBars.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"
#include "document/ShellRules.h"
#include "ui/document/DocumentWindow.h"
#include "ui/common/QtText.h"
#include "ui/reports/PrintPreview.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

using ShellTest = ShellFixture;

// The environment of a program start of the test's own: its settings in Config, its temporary
// folder Temp, no session bus, offscreen, with the logging rules given.
QProcessEnvironment ShellProgramEnvironment(const std::string& Config, const std::string& Temp,
                                            const QString& LoggingRules = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANTA_CONFIG_DIR", QString::fromStdString(Config));
    env.insert("TMPDIR", QString::fromStdString(Temp));
    env.insert("XDG_RUNTIME_DIR", "");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!LoggingRules.isEmpty()) env.insert("QT_LOGGING_RULES", LoggingRules);
    return env;
}

// Data dragged from a file manager onto the main window and dropped there: the drop reaches the
// window only when it took the drag on entering.
void DropOnWindow(QWidget& Window, QMimeData& Data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Window, &drop);
}

// Every instrument file of the shared test data opens into its own document window without a
// message box (the scans are complete and consistent).
TEST_F(ShellTest, EverySharedScanOpensIntoADocumentWindowWithoutAMessage) {
    TfrmMain main({"/Q"});
    int expected = 0;
    for (const std::string& name : test::SharedScanNames()) {
        const fs::directory_entry entry(test::SharedScan(name));
        main.OpenFile(entry.path().string());
        ++expected;
        EXPECT_EQ(main.Opener().StagedStatus, 0) << entry.path();
        ASSERT_NE(main.ActiveDocumentWindow(), nullptr);
        EXPECT_TRUE(main.ActiveDocumentWindow()->Doc().HasScanData()) << entry.path();
        EXPECT_EQ(main.ActiveDocumentWindow()->windowTitle().toStdString(), entry.path().string());
    }
    EXPECT_EQ(static_cast<int>(main.DocumentWindows().size()), expected);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(main.Status().StatusText(), QString());
}

TEST_F(ShellTest, PanelZeroNamesTheFileWhileItOpensAndUnsupportedFilesOpenNothing) {
    TfrmMain main({"/Q"});
    QtNotifier shown(&main);
    // The status texts of the open reach panel 0; record what it showed while the file was read.
    struct Spy : RecordingNotifier {
        TfrmMain* main = nullptr;
        std::vector<QString> seen;
        void Status(const std::string& text) override {
            main->SetStatusText(text);
            seen.push_back(main->Status().StatusText());
        }
    } spy;
    spy.main = &main;
    ScopedThreadNotifier scoped(spy);
    main.OpenFile(Scan("sample2.raw"));
    ASSERT_FALSE(spy.seen.empty());
    EXPECT_EQ(spy.seen.front(), QString("Import of sample2.raw in progress..."));
    EXPECT_EQ(main.Status().StatusText(), QString());

    const std::string unknown = config_.Path("scan.xyz");
    WriteFileBytes(unknown, "1 2\n");
    main.OpenFile(unknown);
    // The refusal's text, then the file it is about.
    EXPECT_EQ(spy.MessageTexts(), std::vector<std::string>{"File format not supported.\r" + unknown});
    EXPECT_EQ(main.DocumentWindows().size(), 1u);
    EXPECT_EQ(RecentFiles(GetUserSettings()).size(), 1u);
}

// The notice that opening resampled a scan (a detector's step, interpolated by the automatic
// processing) stays in panel 0 after the open, whole: the panel widens for it beside the hints,
// and takes its 250 pixels again for the next short text.
TEST_F(ShellTest, TheNoticeThatOpeningResampledAScanIsReadableWhole) {
    TfrmMain main({"/Q"});
    main.resize(1000, 700);
    main.layout()->activate();  // the status bar takes its width
    struct Spy : RecordingNotifier {
        TfrmMain* main = nullptr;
        void Status(const std::string& text) override { main->SetStatusText(text); }
    } spy;
    spy.main = &main;
    ScopedThreadNotifier scoped(spy);
    main.OpenFile(Scan("BT86.raw"));
    const QString notice = main.Status().StatusText();
    ASSERT_EQ(notice, QString("Automatic step-size interpolation changed the number of points of BT86.raw from 2374 "
                              "to 2313."));
    auto* panel = main.Status().findChild<QWidget*>(QStringLiteral("StatusPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(panel->fontMetrics().horizontalAdvance(notice), 250);
    EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(notice) + 4);
    EXPECT_LE(panel->width() + 50, main.Status().width());
    EXPECT_TRUE(panel->toolTip().isEmpty());
    main.SetStatusText("Ready");
    EXPECT_EQ(panel->width(), 250);
}

// A notice longer than the window is wide (a file with a long name) never widens the window: the
// panel ends it in "..." with the whole text as its tool tip, and the window narrows as asked,
// its minimum width what it was without the notice.
TEST_F(ShellTest, ALongNoticeNeverWidensTheWindow) {
    const auto main = ShownMainWindow(1200);
    const int minimumBefore = main->minimumSizeHint().width();
    ASSERT_LT(minimumBefore, 800);
    const std::string longName = config_.Path(std::string(200, 'b') + "_scan.raw");
    fs::copy_file(Scan("BT86.raw"), longName);
    struct Spy : RecordingNotifier {
        TfrmMain* main = nullptr;
        void Status(const std::string& text) override { main->SetStatusText(text); }
    } spy;
    spy.main = main.get();
    ScopedThreadNotifier scoped(spy);
    main->OpenFile(longName);
    ASSERT_EQ(main->DocumentWindows().size(), 1u);
    const QString notice = main->Status().StatusText();
    ASSERT_TRUE(notice.startsWith("Automatic step-size interpolation")) << notice.toStdString();
    auto* panel = main->Status().findChild<QWidget*>(QStringLiteral("StatusPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_GT(panel->fontMetrics().horizontalAdvance(notice), 1200);

    for (const int width : {1000, 800, 1100, 700}) {
        main->resize(width, 800);
        ASSERT_TRUE(RunEventLoopUntil([&] { return main->width() == width; }))
            << "asked for " << width << ", has " << main->width();
        main->layout()->activate();
        EXPECT_EQ(main->minimumSizeHint().width(), minimumBefore);
        EXPECT_LE(panel->width() + 50, main->Status().width()) << width;
        EXPECT_EQ(panel->toolTip(), notice) << width;
    }
    main->SetStatusText("Ready");
    EXPECT_EQ(panel->width(), 250);
    EXPECT_TRUE(panel->toolTip().isEmpty());
}

TEST_F(ShellTest, DroppedFilesOpenInDropOrder) {
    TfrmMain main({"/Q"});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Scan("CORUNDUM.RD"))),
                  QUrl::fromLocalFile(QString::fromStdString(Scan("sample2.udf"))),
                  QUrl::fromLocalFile(QString::fromStdString(Scan("BT86.raw")))});
    EXPECT_TRUE(main.acceptDrops());
    DropOnWindow(main, data);
    const auto windows = main.DocumentWindows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_TRUE(windows[0]->windowTitle().endsWith("CORUNDUM.RD"));
    EXPECT_TRUE(windows[2]->windowTitle().endsWith("BT86.raw"));
    // The recent list holds the newest first.
    EXPECT_EQ(RecentFiles(GetUserSettings()).front(), Scan("BT86.raw"));

    // While the active document is busy a drop opens nothing, as the Open command is disabled
    // then; nor does a drop of no local file.
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(QString::fromStdString(Scan("sample2.raw")))});
    windows[2]->Controller().Doc().Begin(DocumentActivity::Treatment);
    EXPECT_FALSE(main.DropAccepted(one));
    DropOnWindow(main, one);
    EXPECT_EQ(main.DocumentWindows().size(), 3u);
    windows[2]->Controller().Doc().End(DocumentActivity::Treatment);
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/scan.raw"))});
    EXPECT_FALSE(main.DropAccepted(remote));
    EXPECT_TRUE(main.DropAccepted(one));
    DropOnWindow(main, one);
    EXPECT_EQ(main.DocumentWindows().size(), 4u);
}

// A file in a folder whose name holds characters beyond ASCII, with blanks, opens under its own
// name: the window's caption and the recent list show it as the system names it.
TEST_F(ShellTest, DroppedFileOfANonAsciiPathOpensUnderItsName) {
    const QString folder = QString::fromStdString(config_.Folder()) + QString::fromUtf8("/Ünïcødé 試料");
    const QString file = folder + QString::fromUtf8("/Probe Ä 2.raw");
    fs::create_directories(QFile::encodeName(folder).toStdString());
    fs::copy_file(Scan("sample2.raw"), QFile::encodeName(file).toStdString());
    GetUserSettings().PutInRecentFiles = 0;
    TfrmMain main({"/Q"});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    DropOnWindow(main, data);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{});
    const auto windows = main.DocumentWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->windowTitle(), file);
    EXPECT_EQ(windows[0]->Controller().Doc().Scans[0].IOBS.size(), 876u);
    EXPECT_EQ(RecentFiles(GetUserSettings()).front(), QFile::encodeName(file).toStdString());
    // The Window menu lists the window under the same name.
    auto* windowList = dynamic_cast<TuxBarListItem*>(main.Bars().Manager().FindItemByName("mniWindowList"));
    ASSERT_NE(windowList, nullptr);
    windowList->OnGetData(*windowList);
    ASSERT_EQ(windowList->Items.size(), 1u);
    EXPECT_EQ(Q(windowList->Items[0]), file);
}

// A file handed over while the program closes (its save question on the screen) is not dropped
// with the program: the documents close as answered, the program stays and opens the file.
TEST_F(ShellTest, AFileHandedOverWhileTheProgramClosesKeepsItRunningAndOpens) {
    struct HandOverDuringQuestion : RecordingNotifier {
        std::function<void()> During;
        MsgButton Ask(const Message& message) override {
            if (During) std::exchange(During, nullptr)();
            return RecordingNotifier::Ask(message);
        }
    } question;
    TfrmMain main;
    main.show();
    main.OpenFile(Scan("CORUNDUM.RD"));
    ASSERT_EQ(main.DocumentWindows().size(), 1u);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !main.FirstShowPending(); }));
    main.ActiveDocumentWindow()->Controller().Doc().Modified = true;
    question.Answer(mbNo);
    question.During = [&] { main.ReceiveForwardedText(Scan("BT86.raw") + ";"); };
    {
        const ScopedThreadNotifier asked(question);
        EXPECT_FALSE(main.close());
    }
    EXPECT_FALSE(question.MessageTexts().empty());  // the save question was asked
    EXPECT_TRUE(main.isVisible());
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return main.ReceivedCommandLines().isEmpty() && main.DocumentWindows().size() == 1u &&
               main.DocumentWindows()[0]->windowTitle().endsWith("BT86.raw");
    })) << main.DocumentWindows().size() << " windows";
}

TEST_F(ShellTest, ForwardedLinesWaitWhileTheActiveDocumentIsBusy) {
    TfrmMain main;
    main.show();
    main.OpenFile(Scan("CORUNDUM.RD"));
    DocumentWindow* first = main.ActiveDocumentWindow();
    ASSERT_NE(first, nullptr);
    first->Controller().Doc().Begin(DocumentActivity::Treatment);
    main.ReceiveForwardedText(Scan("sample2.udf") + ";/Q;");
    // A relative name is taken in the folder of the start that forwarded it.
    main.ReceiveForwardedText("BT86.raw;", std::string(QV_SHARED_TESTDATA_DIR) + "/scans");
    EXPECT_EQ(main.ReceivedCommandLines().size(), 2);
    EXPECT_EQ(main.DocumentWindows().size(), 1u);
    first->Controller().Doc().End(DocumentActivity::Treatment);
    // A line that arrives once the document is free, before the idle check has run the waiting
    // ones, waits behind them.
    main.ReceiveForwardedText(Scan("sample2.uxd") + ";");
    EXPECT_EQ(main.ReceivedCommandLines().size(), 3);
    // The idle check runs the queued lines one by one, in arrival order.
    ASSERT_TRUE(RunEventLoopUntil([&] { return main.ReceivedCommandLines().isEmpty() && main.DocumentWindows().size() == 4u; }))
        << main.ReceivedCommandLines().size() << " lines wait, " << main.DocumentWindows().size() << " windows";
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{});
    ASSERT_EQ(main.DocumentWindows().size(), 4u);
    EXPECT_TRUE(main.DocumentWindows()[1]->windowTitle().endsWith("sample2.udf"));
    EXPECT_TRUE(main.DocumentWindows()[2]->windowTitle().endsWith("BT86.raw"));
    EXPECT_TRUE(main.DocumentWindows()[3]->windowTitle().endsWith("sample2.uxd"));
    EXPECT_TRUE(main.ReceivedCommandLines().isEmpty());
}

// A later start that hands its line over before the running copy can take it (a message box
// of the start-up, the window not yet up) is not lost: the lines wait, in order, for the
// receiver; and lines that reach the window before its first show wait for the program's own
// command line and then run in the order they arrived. (The window's first show comes with the
// first line, so the start-up may already have taken a line once the receiver has both.)
TEST_F(ShellTest, AnEarlyHandOverWaitsForTheReceiverAndTheFirstShow) {
    SingleInstance first;
    ASSERT_FALSE(first.HandOverToRunningInstance({}));
    EXPECT_EQ(first.NotListeningReason(), "");
    const std::string folder = std::string(QV_SHARED_TESTDATA_DIR) + "/scans";
    const std::string here = QDir::currentPath().toStdString();
    QDir::setCurrent(QString::fromStdString(folder));
    for (const char* file : {"CORUNDUM.RD", "BT86.raw"}) {
        SingleInstance later;
        EXPECT_TRUE(later.HandOverToRunningInstance({file}));
    }
    QDir::setCurrent(QString::fromStdString(here));
    ASSERT_TRUE(RunEventLoopUntil([&] { return first.WaitingTexts() == 2u; }));

    TfrmMain main;
    first.SetReceiver([&main](const std::string& Text, const std::string& Folder) { main.ReceiveForwardedText(Text, Folder); });
    ASSERT_TRUE(RunEventLoopUntil([&] { return first.WaitingTexts() == 0u; }));
    ASSERT_TRUE(RunEventLoopUntil([&] { return main.DocumentWindows().size() == 2u; }));
    EXPECT_TRUE(main.DocumentWindows()[0]->windowTitle().endsWith("CORUNDUM.RD"));
    EXPECT_TRUE(main.DocumentWindows()[1]->windowTitle().endsWith("BT86.raw"));
    EXPECT_TRUE(main.ReceivedCommandLines().isEmpty());
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{});
    first.SetReceiver(nullptr);
}

// A later start brings a minimised window back as it was: a maximised window stays maximised.
TEST_F(ShellTest, AHandOverRestoresAMinimisedWindowAsItWas) {
    TfrmMain main;
    main.showMaximized();
    main.setWindowState(main.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(main.isMinimized());
    main.ReceiveForwardedText("", "");
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isMaximized());
}

// Before its first show the window runs no forwarded line: each waits for the program's own
// command line, whatever showing the window for the first of them started.
TEST_F(ShellTest, LinesForwardedBeforeTheFirstShowWaitForIt) {
    TfrmMain main;
    const std::string folder = std::string(QV_SHARED_TESTDATA_DIR) + "/scans";
    main.ReceiveForwardedText("CORUNDUM.RD;", folder);
    main.ReceiveForwardedText("BT86.raw;", folder);
    EXPECT_EQ(main.ReceivedCommandLines(), (QStringList{"CORUNDUM.RD;", "BT86.raw;"}));
    EXPECT_TRUE(main.DocumentWindows().empty());
    ASSERT_TRUE(RunEventLoopUntil([&] { return main.DocumentWindows().size() == 2u; }));
    EXPECT_TRUE(main.DocumentWindows()[0]->windowTitle().endsWith("CORUNDUM.RD"));
    EXPECT_TRUE(main.DocumentWindows()[1]->windowTitle().endsWith("BT86.raw"));
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{});
}

// Once the first show has queued the program's own command line, a line handed over before
// that line has run waits for it: the program's own file opens first.
TEST_F(ShellTest, ALineHandedOverBeforeTheProgramsOwnLineHasRunWaitsForIt) {
    TfrmMain main({Scan("CORUNDUM.RD")});
    main.FirstShow();
    ASSERT_FALSE(main.FirstShowPending());
    main.ReceiveForwardedText("BT86.raw;", std::string(QV_SHARED_TESTDATA_DIR) + "/scans");
    EXPECT_EQ(main.ReceivedCommandLines(), QStringList{"BT86.raw;"});
    ASSERT_TRUE(RunEventLoopUntil([&] { return main.DocumentWindows().size() == 2u; }));
    EXPECT_TRUE(main.DocumentWindows()[0]->windowTitle().endsWith("CORUNDUM.RD"));
    EXPECT_TRUE(main.DocumentWindows()[1]->windowTitle().endsWith("BT86.raw"));
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{});
}

// The hand-over's name does not lie in the temporary folder: a temporary folder with a long
// name (longer than a socket file's name may be) still makes one running copy, and a later
// start of the program hands its line over to it.
TEST_F(ShellTest, ALaterStartIsHandedOverWhateverTheLengthOfTheTemporaryFolder) {
    std::string deep = config_.Path("t");
    while (deep.size() < 150) deep += "/deeper-folder";
    fs::create_directories(deep);
    const QProcessEnvironment env = ShellProgramEnvironment(config_.Folder(), deep, "quorvanta.instance.info=true");
    const QString program = QString::fromStdString(fs::canonical(QV_PROGRAM).string());
    QProcess running;
    running.setProcessEnvironment(env);
    running.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray log;
    QObject::connect(&running, &QProcess::readyRead, [&] { log += running.readAll(); });
    running.start(program, {});
    ASSERT_TRUE(RunEventLoopUntil([&] { return log.contains("Listening as") || running.state() == QProcess::NotRunning; },
                                  60000))
        << log.toStdString();
    ASSERT_TRUE(log.contains("Listening as")) << log.toStdString();
    EXPECT_FALSE(log.contains("Cannot listen")) << log.toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(program, {"x.rd"});
    ASSERT_TRUE(RunEventLoopUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(RunEventLoopUntil([&] { return log.contains("Received \"x.rd;\""); }, 60000)) << log.toStdString();
    running.kill();
    running.waitForFinished();
}

// A child process that runs Work as another user (nobody) and then waits, keeping what Work
// made, until the child is ended (at the latest by the destructor). Needs root.
class OtherUserChild {
public:
    explicit OtherUserChild(const std::function<bool()>& Work) {
        const uid_t other = 65534;  // nobody
        int ready[2], hold[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(hold) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            // Only system calls here: the parent may hold locks of the allocator or of Qt.
            ::close(ready[0]);
            ::close(hold[1]);
            const char ok = (::setgid(other) == 0 && ::setuid(other) == 0 && Work()) ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            char byte;
            (void)!::read(hold[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        char ok = '0';
        worked_ = child_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
        hold_ = hold[1];
    }
    ~OtherUserChild() { End(); }
    OtherUserChild(const OtherUserChild&) = delete;
    OtherUserChild& operator=(const OtherUserChild&) = delete;
    // True when Work returned true as the other user.
    bool Worked() const { return worked_; }
    void End() {
        if (hold_ >= 0) ::close(hold_);
        hold_ = -1;
        if (child_ > 0) {
            int status = 0;
            ::waitpid(child_, &status, 0);
        }
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int hold_ = -1;
    bool worked_ = false;
};

// The address of a name in the abstract namespace, as another program would bind it.
struct AbstractAddress {
    explicit AbstractAddress(const std::string& Name) {
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, Name.data(), std::min(Name.size(), sizeof address.sun_path - 1));
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + Name.size());
    }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address); }
    sockaddr_un address{};
    socklen_t length = 0;
};

// A private runtime folder (the user's own, mode 0700) whose name leaves room for the single
// instance's socket file: Preferred (in the test's own temporary folder) where it fits, else a
// fresh folder in /tmp (TMPDIR may name a long folder), removed at the end. Folder() is empty
// where neither can be made.
class ShortRuntimeFolder {
public:
    explicit ShortRuntimeFolder(const std::string& Preferred) {
        const std::size_t name = SingleInstance::ServerName().toUtf8().size();
        std::error_code error;
        if (Preferred.size() + 1 + name + 1 <= sizeof(sockaddr_un::sun_path) && fs::create_directory(Preferred, error)) {
            folder_ = Preferred;
        } else {
            std::string pattern = "/tmp/qv-run-XXXXXX";
            if (::mkdtemp(pattern.data())) folder_ = made_ = pattern;
        }
        if (!folder_.empty()) fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    ~ShortRuntimeFolder() {
        std::error_code error;
        if (!made_.empty()) fs::remove_all(made_, error);
    }
    ShortRuntimeFolder(const ShortRuntimeFolder&) = delete;
    ShortRuntimeFolder& operator=(const ShortRuntimeFolder&) = delete;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string made_;
};

// Every process can reach a name in the abstract namespace, which serves where there is no
// private runtime folder: the running copy reads nothing a process of another user sends, and a
// start hands nothing to a server of another user; it then runs on its own and says why later
// starts will not find it.
TEST_F(ShellTest, NoLineCrossesToOrFromAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user in a child process";
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", "");
    ASSERT_EQ(SingleInstance::SocketFile(), "");
    // Made before any child starts: a child of this process only makes system calls.
    const AbstractAddress address(SingleInstance::ServerAddress());
    const std::string payload = std::string("/tmp") + '\0' + "evil.rd;";
    {
        // The running copy is ours; another user connects and sends a line.
        SingleInstance running;
        ASSERT_FALSE(running.HandOverToRunningInstance({}));
        OtherUserChild sender([&] {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(s, address.Get(), address.length) != 0) return false;
            (void)!::send(s, payload.data(), payload.size(), MSG_NOSIGNAL);
            ::close(s);
            return true;
        });
        ASSERT_TRUE(sender.Worked());
        // A line of our own after it arrives; the other user's never does.
        {
            SingleInstance later;
            EXPECT_TRUE(later.HandOverToRunningInstance({"own.rd"}));
        }
        ASSERT_TRUE(RunEventLoopUntil([&] { return running.WaitingTexts() >= 1u; }));
        std::vector<std::string> received;
        running.SetReceiver([&](const std::string& Text, const std::string&) { received.push_back(Text); });
        ASSERT_TRUE(RunEventLoopUntil([&] { return !received.empty(); }));
        EXPECT_EQ(received, std::vector<std::string>{"own.rd;"});
        running.SetReceiver(nullptr);
    }
    {
        // Another user's server holds the name: nothing is handed to it, and this start says so.
        int server = -1;
        OtherUserChild squatter([&] {
            server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            return ::bind(server, address.Get(), address.length) == 0 && ::listen(server, 8) == 0;
        });
        ASSERT_TRUE(squatter.Worked());
        SingleInstance start;
        EXPECT_FALSE(start.HandOverToRunningInstance({"secret.rd"}));
        EXPECT_EQ(start.NotListeningReason(), ResText(Res::SingleInstanceNameTaken));
        EXPECT_FALSE(start.RunningCopyAnswers());
    }
}

// With a private runtime folder the copies meet at a socket file in it, which no other user can
// reach: another user's program that takes the abstract name first (listening there, or only
// bound, which made every start ask again for a second) neither turns the single instance off
// nor stands in the way of a start.
TEST_F(ShellTest, AnotherUsersProgramOnTheNameCannotTurnTheSingleInstanceOff) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user in a child process";
    const ShortRuntimeFolder runtime(config_.Path("run"));
    if (runtime.Folder().empty()) GTEST_SKIP() << "no folder with a short name can be made";
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.Folder());
    ASSERT_NE(SingleInstance::SocketFile(), "");
    const AbstractAddress address(SingleInstance::ServerAddress());
    for (const bool listens : {true, false}) {
        SCOPED_TRACE(listens ? "the other user listens" : "the other user only binds");
        int server = -1;
        OtherUserChild squatter([&] {
            server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            return ::bind(server, address.Get(), address.length) == 0 && (!listens || ::listen(server, 8) == 0);
        });
        ASSERT_TRUE(squatter.Worked());
        SingleInstance first;
        ASSERT_FALSE(first.HandOverToRunningInstance({}));
        EXPECT_EQ(first.NotListeningReason(), "");
        {
            SingleInstance later;
            EXPECT_TRUE(later.HandOverToRunningInstance({"a.rd"}));
            EXPECT_EQ(later.NotListeningReason(), "");
        }
        EXPECT_TRUE(SingleInstance().RunningCopyAnswers());
        ASSERT_TRUE(RunEventLoopUntil([&] { return first.WaitingTexts() == 1u; }));
    }
}

// The socket file of a copy that crashed stands in nobody's way: the next start takes its place,
// later starts find that one, and a copy that ends takes its file with it. Anything else at the
// name (not a socket) is left alone, and the abstract name serves.
TEST_F(ShellTest, ASocketFileLeftByACrashedCopyIsTakenOver) {
    const ShortRuntimeFolder runtime(config_.Path("run"));
    if (runtime.Folder().empty()) GTEST_SKIP() << "no folder with a short name can be made";
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.Folder());
    const std::string file = SingleInstance::SocketFile();
    ASSERT_NE(file, "");
    {
        // Bound, then closed without removing its file: what a crash leaves.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, file.data(), file.size());
        const int crashed = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(crashed, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(crashed, 8), 0);
        ::close(crashed);
    }
    ASSERT_TRUE(fs::is_socket(file));
    const auto startTwice = [](const std::string& Text) {
        SingleInstance first;
        ASSERT_FALSE(first.HandOverToRunningInstance({}));
        EXPECT_EQ(first.NotListeningReason(), "");
        {
            SingleInstance later;
            EXPECT_TRUE(later.HandOverToRunningInstance({Text}));
        }
        ASSERT_TRUE(RunEventLoopUntil([&] { return first.WaitingTexts() == 1u; }));
    };
    startTwice("a.rd");
    EXPECT_FALSE(fs::exists(file));

    fs::create_directory(file);
    startTwice("b.rd");
    EXPECT_TRUE(fs::is_directory(file));
}

// Without a private runtime folder in which the socket file's name fits, the copies meet at the
// abstract name: no runtime folder, one with a name too long for a socket's, one others may enter.
TEST_F(ShellTest, WithoutAUsablePrivateRuntimeFolderTheAbstractNameServes) {
    std::string deep = config_.Path("long");
    while (deep.size() < 120) deep += "/deeper-folder";
    fs::create_directories(deep);
    fs::permissions(deep, fs::perms::owner_all, fs::perm_options::replace);
    const std::string shared = config_.Path("shared");
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec, fs::perm_options::replace);
    for (const std::string& folder : {std::string(), deep, shared}) {
        SCOPED_TRACE(folder);
        ScopedEnv runtimeDir("XDG_RUNTIME_DIR", folder);
        EXPECT_EQ(SingleInstance::SocketFile(), "");
        SingleInstance first;
        ASSERT_FALSE(first.HandOverToRunningInstance({}));
        EXPECT_EQ(first.NotListeningReason(), "");
        {
            SingleInstance later;
            EXPECT_TRUE(later.HandOverToRunningInstance({"a.rd"}));
        }
        ASSERT_TRUE(RunEventLoopUntil([&] { return first.WaitingTexts() == 1u; }));
    }
    EXPECT_EQ(fs::directory_iterator(deep), fs::directory_iterator());
}

// Where the usual temporary folder cannot be used, each run works in a fresh one of its own; a
// later start still finds the running copy, whose server lies in the user's runtime folder.
TEST_F(ShellTest, ALaterStartFindsTheRunningCopyWhenTheTemporaryFolderIsRefused) {
    const std::string usual = SystemTempFolder() + "quorvanta-" + std::to_string(::geteuid());
    fs::create_directories(usual);
    fs::permissions(usual, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const std::string runtime = config_.Path("run");
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime);

    SingleInstance first;
    ASSERT_FALSE(first.HandOverToRunningInstance({}));
    const std::string firstTemp = TempFolder();
    ASSERT_NE(firstTemp, usual + "/");
    // The next run has its own fresh temporary folder.
    RemoveFreshTempFolder();
    ASSERT_NE(TempFolder(), firstTemp);
    {
        SingleInstance later;
        EXPECT_TRUE(later.HandOverToRunningInstance({"a.rd"}));
    }
    ASSERT_TRUE(RunEventLoopUntil([&] { return first.WaitingTexts() == 1u; }));
    RemoveFreshTempFolder();
}

TEST_F(ShellTest, StatusBarReadoutsAndProgress) {
    GetUserSettings().WindowState = 0;  // not maximised, so that it can be narrowed below
    TfrmMain main;
    EXPECT_EQ(main.Bars().ShownReadout(MainWindowBars::Readout::Intensity), QString("Counts: "));
    main.SetPositionText("12.345");
    main.Bars().SetReadoutCaption(MainWindowBars::Readout::Position, "Pos. [\xB0" "2Th.]");
    EXPECT_EQ(main.Bars().ShownReadout(MainWindowBars::Readout::Position), QString::fromUtf8("Pos. [°2Th.]: 12.345"));

    main.Status().StartProgress("Exporting", 2);
    EXPECT_EQ(main.Status().StatusText(), QString("Exporting"));
    for (int k = 0; k < 3; ++k) main.Status().StepProgress();
    EXPECT_EQ(main.Status().ProgressBar().value(), 2);
    main.Status().EndProgress();
    EXPECT_EQ(main.Status().StatusText(), QString());
    EXPECT_EQ(main.Status().ProgressBar().value(), 0);
    EXPECT_FALSE(main.Status().ProgressRunning());

    // The notifier's progress drives the same bar: position 0 starts it, later positions move
    // it, maximum 0 ends it.
    QtNotifier shown(&main);
    Notifier& notifier = shown;
    notifier.Progress("Report", 0, 3);
    EXPECT_TRUE(main.Status().ProgressRunning());
    EXPECT_EQ(main.Status().ProgressBar().maximum(), 3);
    notifier.Progress("Report", 2, 3);
    EXPECT_EQ(main.Status().ProgressBar().value(), 2);
    notifier.Progress("Report", 0, 0);
    EXPECT_FALSE(main.Status().ProgressRunning());

    // Hints reach panel 1 only while "Show Hints" is on.
    GetUserSettings().ShowHints = false;
    QStatusTipEvent off("Opens a document");
    QApplication::sendEvent(&main, &off);
    EXPECT_EQ(main.Status().HintText(), QString());
    GetUserSettings().ShowHints = true;
    QStatusTipEvent on("Opens a document");
    QApplication::sendEvent(&main, &on);
    EXPECT_EQ(main.Status().HintText(), QString("Opens a document"));

    // A narrow status bar shrinks the bar so that it and the Cancel button beside it end 22
    // pixels before the edge.
    main.resize(400, 300);
    main.show();
    QApplication::processEvents();
    const int barWidth = main.statusBar()->width();
    const QPushButton& cancel = *main.statusBar()->findChild<QPushButton*>(QStringLiteral("StatusCancelButton"));
    ASSERT_LT(barWidth, 250 + 200 + 22);
    EXPECT_EQ(main.Status().ProgressBar().width(), barWidth - 250 - 22 - cancel.width() - 4);
    EXPECT_EQ(cancel.geometry().right() + 1 - main.Status().ProgressBar().x(), barWidth - 250 - 22);  // the bar's room
    EXPECT_EQ(cancel.x(), main.Status().ProgressBar().geometry().right() + 1 + 4);
    main.close();
}

// The splash, the printer and the first show wait until the main window is on the screen.
TEST_F(ShellTest, SplashOnlyWithoutSlashQAndAboutShowsVersionAndDate) {
    {
        TfrmMain quiet({"/Q"});
        quiet.show();
        ASSERT_TRUE(RunEventLoopUntil([&] { return quiet.StartUpDone(); }));
        EXPECT_EQ(quiet.Splash(), nullptr);
    }
    TfrmMain main({"/q"});
    EXPECT_EQ(main.Splash(), nullptr);
    EXPECT_FALSE(main.StartUpDone());
    main.show();
    ASSERT_TRUE(RunEventLoopUntil([&] { return main.StartUpDone(); }));
    EXPECT_FALSE(main.FirstShowPending());
    ASSERT_NE(main.Splash(), nullptr);
    auto* splash = static_cast<TfrmSplash*>(main.Splash());
    EXPECT_EQ(splash->VersionText(), QString("1.0d"));
    EXPECT_TRUE(splash->ShowTimer().isActive());
    EXPECT_EQ(splash->ShowTimer().interval(), 3000);
    splash->close();

    TfrmAbout about("1.0d", "31-Mar-2003", ProgramPicture("ABOUT", QSize(64, 249)));
    EXPECT_EQ(about.windowTitle(), QString("About Velkor Quorvanta"));
    EXPECT_EQ(about.size(), QSize(364, 307));
    EXPECT_EQ(about.DateText(), QString("31-Mar-2003"));
}

// The print preview is not built with the main window: it is made when first used, as the main
// window's child, and goes with it.
TEST_F(ShellTest, PrintPreviewIsMadeOnFirstUseAsAChildOfTheMainWindow) {
    TfrmPrintPreview::ReleaseInstance();
    {
        TfrmMain main({"/Q"});
        EXPECT_EQ(main.findChild<TfrmPrintPreview*>(), nullptr);
        TfrmPrintPreview& preview = TfrmPrintPreview::Instance();
        EXPECT_EQ(preview.parent(), &main);
        EXPECT_EQ(&TfrmPrintPreview::Instance(), &preview);
    }
    // Without a main window the preview is a window of its own.
    EXPECT_EQ(TfrmPrintPreview::Instance().parent(), nullptr);
    TfrmPrintPreview::ReleaseInstance();
}

// Two real processes on one settings folder: the second hands "a.rd;/I=a.rd;" to the first and
// ends with exit code 0 without a window of its own; they meet at the socket file in the private
// runtime folder. (A quiet line is never handed over: the command-line test runs one beside a
// window.)
TEST_F(ShellTest, SecondStartHandsItsArgumentsToTheFirstAndEnds) {
    const QString program = QStringLiteral(QV_PROGRAM);
    const QString folder = QString::fromStdString(config_.Folder());
    fs::copy_file(Scan("CORUNDUM.RD"), config_.Path("a.rd"));
    const ShortRuntimeFolder runtime(config_.Path("run"));
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.Folder());
    const std::string socketFile = SingleInstance::SocketFileOf(fs::canonical(QV_PROGRAM).string());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Folder()));
    env.insert("QUORVANTA_CONFIG_DIR", folder);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "quorvanta.instance.info=true");
    QProcess first;
    first.setProcessEnvironment(env);
    // The first copy runs in another folder than the second.
    first.setWorkingDirectory(QDir::rootPath());
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(60000));
    QByteArray log;
    while (!log.contains("Listening as") && first.waitForReadyRead(60000)) log += first.readAll();
    ASSERT_TRUE(log.contains("Listening as")) << log.toStdString();
    if (!runtime.Folder().empty()) {
        EXPECT_NE(socketFile, "");
        EXPECT_TRUE(log.contains(QByteArray::fromStdString("Listening as " + socketFile + "\n"))) << log.toStdString();
    }

    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(folder);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(program, {"a.rd", "/I=a.rd"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The second start made no window of its own: it never listened.
    EXPECT_FALSE(second.readAll().contains("Listening as"));
    while (!log.contains("Received") && first.waitForReadyRead(60000)) log += first.readAll();
    EXPECT_TRUE(log.contains("Received \"a.rd;/I=a.rd;\" from " + QDir(folder).absolutePath().toUtf8()))
        << log.toStdString();
    first.kill();
    first.waitForFinished(60000);
}

// The file names (without folder) in the quoted texts of a log line after Marker, each text
// closed by ";" where it is a forwarded line.
std::vector<std::string> QuotedFileNames(const QByteArray& Line, const QByteArray& Marker) {
    std::vector<std::string> names;
    qsizetype at = Line.indexOf(Marker);
    if (at < 0) return names;
    at += Marker.size();
    for (;;) {
        const qsizetype open = Line.indexOf('"', at);
        const qsizetype close = open < 0 ? -1 : Line.indexOf('"', open + 1);
        if (close < 0) return names;
        std::string text = Line.mid(open + 1, close - open - 1).toStdString();
        if (!text.empty() && text.back() == ';') text.pop_back();
        names.push_back(fs::path(text).filename().string());
        at = close + 1;
    }
}

// Several starts at the same moment, each with one file (a file manager opening a selection:
// the menu entry hands each file to a start of its own), against a running copy of the program:
// every file opens once, in the order its start reached the running copy; two at once, then
// three. A line that reaches the copy while another runs (an open, which runs the event loop)
// waits for it. So that the lines meet every time, the running copy is held still while the
// starts hand their lines over: it then finds them all waiting at once.
TEST_F(ShellTest, FilesHandedOverAtOnceEachOpenOnceInTheOrderTheyArrived) {
    const QProcessEnvironment env = ShellProgramEnvironment(
        config_.Folder(), config_.Folder(), "quorvanta.instance.info=true;quorvanta.commandline.info=true");
    const QString program = QString::fromStdString(fs::canonical(QV_PROGRAM).string());
    QProcess running;
    running.setProcessEnvironment(env);
    running.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray log;
    QObject::connect(&running, &QProcess::readyRead, [&] { log += running.readAll(); });
    const auto lines = [&](const QByteArray& Marker) {
        std::vector<QByteArray> found;
        for (const QByteArray& line : log.split('\n'))
            if (line.contains(Marker)) found.push_back(line);
        return found;
    };
    const QByteArray ran = "commandline: Ran \"";
    // The copy's own line runs first (lines handed over before it has run wait for it anyway).
    running.start(program, {QString::fromStdString(Scan("CORUNDUM.RD"))});
    ASSERT_TRUE(RunEventLoopUntil([&] { return !lines(ran).empty() || running.state() == QProcess::NotRunning; }))
        << log.toStdString();
    ASSERT_EQ(lines(ran).size(), 1u) << log.toStdString();

    std::vector<std::string> expected{"CORUNDUM.RD"};
    std::size_t received = 0;
    for (const std::vector<std::string>& files : std::vector<std::vector<std::string>>{
             {"sample2.udf", "BT86.raw"}, {"sample2.uxd", "Sample2.rd", "XRD-918-16_10.xrdml"}}) {
        std::vector<std::unique_ptr<QProcess>> starts;
        while (starts.size() < files.size()) {
            starts.push_back(std::make_unique<QProcess>());
            starts.back()->setProcessEnvironment(env);
            starts.back()->setProcessChannelMode(QProcess::MergedChannels);
        }
        ASSERT_EQ(::kill(static_cast<pid_t>(running.processId()), SIGSTOP), 0);
        for (std::size_t i = 0; i < files.size(); ++i)
            starts[i]->start(program, {QString::fromStdString(Scan(files[i]))});
        const bool handedOver = RunEventLoopUntil([&] {
            return std::all_of(starts.begin(), starts.end(),
                               [](const auto& p) { return p->state() == QProcess::NotRunning; });
        });
        ASSERT_EQ(::kill(static_cast<pid_t>(running.processId()), SIGCONT), 0);
        ASSERT_TRUE(handedOver);
        const std::size_t lineCount = expected.size() + files.size();
        ASSERT_TRUE(RunEventLoopUntil([&] {
            return running.state() == QProcess::NotRunning || lines(ran).size() == lineCount;
        })) << log.toStdString();
        for (const auto& start : starts) {
            EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(start->exitCode(), 0) << start->readAll().toStdString();
        }
        // The files in the order their starts reached the running copy.
        const std::vector<QByteArray> receivedLines = lines("Received \"");
        ASSERT_EQ(receivedLines.size(), received + files.size()) << log.toStdString();
        for (std::size_t i = received; i < receivedLines.size(); ++i)
            expected.push_back(QuotedFileNames(receivedLines[i], "Received ").at(0));
        received = receivedLines.size();
        std::vector<std::string> sortedNew(expected.end() - files.size(), expected.end());
        std::vector<std::string> sortedFiles = files;
        std::sort(sortedNew.begin(), sortedNew.end());
        std::sort(sortedFiles.begin(), sortedFiles.end());
        ASSERT_EQ(sortedNew, sortedFiles) << log.toStdString();
        // The documents the window holds once the last line has run: each file once, in order.
        EXPECT_EQ(QuotedFileNames(lines(ran).back(), "documents:"), expected) << log.toStdString();
    }
    running.kill();
    running.waitForFinished();
}

// A running copy (faked here by a server under its name) keeps the record of its autosaved
// documents in the settings file. A second start hands its arguments over and ends without
// writing anything: the settings file, the autosaved document and the folder stay as they were.
TEST_F(ShellTest, SecondStartLeavesTheRunningCopysAutosaveRecordAlone) {
    const fs::path program = fs::canonical(QV_PROGRAM);
    const std::string settings = "[Quorvanta]\r\nVersion=1.0d\r\n[Recent File List]\r\nFile1=/data/x.rd\r\n"
                                 "[AutoSave]\r\nNumber Temp Files=1\r\nCLTempFile#1=/data/x.rd\r\n";
    WriteFileBytes(UserSettingsFileName(), settings);
    WriteFileBytes(TempFolder() + "CLTempFile#1.CAF", "autosaved");
    const auto listing = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(config_.Folder()))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), config_.Folder()).string()] = ReadFileBytes(entry.path().string());
        return files;
    };
    const std::map<std::string, std::string> before = listing();

    // Without a private runtime folder the running copy's server has its name in the abstract
    // namespace.
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", "");
    QLocalServer running;
    running.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    ASSERT_TRUE(running.listen(QString::fromStdString(SingleInstance::ServerAddressOf(program.string()))))
        << running.errorString().toStdString();
    QByteArray received;
    bool disconnected = false;
    QObject::connect(&running, &QLocalServer::newConnection, [&] {
        QLocalSocket* socket = running.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, [&, socket] { received += socket->readAll(); });
        QObject::connect(socket, &QLocalSocket::disconnected, [&, socket] {
            received += socket->readAll();
            disconnected = true;
        });
    });

    const QProcessEnvironment env = ShellProgramEnvironment(config_.Folder(), config_.Folder());
    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QString::fromStdString(program.string()), {"x.rd"});
    ASSERT_TRUE(RunEventLoopUntil([&] { return disconnected && second.state() == QProcess::NotRunning; }))
        << second.readAll().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(received.endsWith(QByteArray("\0x.rd;", 6))) << received.toStdString();
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(ReadFileBytes(UserSettingsFileName()), settings);
}

}  // namespace
}  // namespace qv::test

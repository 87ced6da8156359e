// The help window on a real display with a window manager (Xvfb and openbox): F1 in a stay-on-top
// calculator, in a modal editor and in a dialog lying over a toolbar opens the help above the
// window that asked, belonging to it, with the keyboard, which goes back when the help closes.
// The outer test starts a display of its own and runs the inner one in a copy of this program
// there; without Xvfb, openbox or xprop it is skipped.
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MenuCommands.h"
#include "ShellFixture.h"
#include "app/HelpSystem.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "app/WhatsThis.h"
#include "bars/BarItemLinks.h"
#include "bars/BarItem.h"
#include "bars/Bars.h"
#include "common/EventLoopWait.h"
#include "ui/bars/ToolbarWindow.h"
#include "ui/calculators/GridCalculatorWindows.h"
#include "ui/common/QtText.h"
#include "ui/treatments/TreatmentDialog.h"

namespace qv::test {
namespace {

constexpr const char* kInnerVariable = "QV_HELP_DISPLAY";
// How long a program of the test's own is given to end once asked to.
constexpr int kEndMs = 60000;

// Everything here waits for what the display and its window manager bring (a start, a frame, a
// window made active, a stacking) without a bound of its own: a loaded machine only makes it come
// later, and CTest's timeout ends a wait for what never comes.

// ---- The inner test: in the display the outer test made ---------------------------------------

// xprop's answer for a window (or the root with Id 0), "" when it fails.
QString XProp(unsigned long long Id, const QString& Property) {
    QProcess p;
    QStringList args;
    if (Id == 0) args << "-root";
    else args << "-id" << QString::number(Id);
    args << Property;
    p.start(QStringLiteral("xprop"), args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The window ids an xprop answer lists, in its order.
std::vector<unsigned long long> WindowIds(const QString& Answer) {
    std::vector<unsigned long long> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(Answer); it.hasNext();) ids.push_back(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

unsigned long long Xid(const QWidget& W) { return static_cast<unsigned long long>(W.winId()); }

// The window manager stacks Upper above Lower (its client list, bottom to top).
bool StackedAbove(const QWidget& Upper, const QWidget& Lower) {
    const std::vector<unsigned long long> order = WindowIds(XProp(0, "_NET_CLIENT_LIST_STACKING"));
    int upper = -1, lower = -1;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
        if (order[i] == Xid(Upper)) upper = i;
        if (order[i] == Xid(Lower)) lower = i;
    }
    return upper >= 0 && lower >= 0 && upper > lower;
}

// The window the window manager knows as Help's owner.
unsigned long long TransientFor(const QWidget& Help) {
    const std::vector<unsigned long long> ids = WindowIds(XProp(Xid(Help), "WM_TRANSIENT_FOR"));
    return ids.empty() ? 0 : ids.front();
}

// Waits in the running event loop (a modal dialog's too) until Done holds.
template <typename F>
bool WaitFor(F Done) {
    while (!Done()) QTest::qWait(5);
    return true;
}

// F1 in Asker's focused control: the help window opens above Asker, belongs to it, takes the
// keyboard, works while Asker is modal, and gives the keyboard back when closed.
void ExpectHelpAbove(QWidget& Asker, THelpSystem& Help, const QString& ShotName) {
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &Asker; })) << R(Asker.windowTitle());
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &Asker;
    QTest::keyClick(focus, Qt::Key_F1);
    THelpWindow* help = HelpWindowOf(Help);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(WaitFor([&] { return help->isVisible() && QApplication::activeWindow() == help; }))
        << "the help window does not take the keyboard";
    ASSERT_NE(help->windowHandle(), nullptr);
    EXPECT_EQ(help->windowHandle()->transientParent(), Asker.windowHandle());
    EXPECT_TRUE(WaitFor([&] { return TransientFor(*help) == Xid(Asker); }))
        << "WM_TRANSIENT_FOR: " << R(XProp(Xid(*help), "WM_TRANSIENT_FOR"));
    EXPECT_TRUE(WaitFor([&] { return StackedAbove(*help, Asker); }))
        << "stacking: " << R(XProp(0, "_NET_CLIENT_LIST_STACKING")) << " help " << Xid(*help) << " asker " << Xid(Asker);
    Shot(help, ShotName);
    if (const char* out = std::getenv("QV_SHOT_DIR")) {
        QProcess::execute(QStringLiteral("import"), {"-window", "root", QString("%1/%2-screen.png").arg(out, ShotName)});
    }
    // The help window's own controls answer, a modal asker or not.
    QTabWidget& tabs = help->Tabs();
    const int other = tabs.currentIndex() == 1 ? 2 : 1;
    QTabBar* tabBar = tabs.findChild<QTabBar*>();
    ASSERT_NE(tabBar, nullptr);
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(other).center());
    EXPECT_TRUE(WaitFor([&] { return tabs.currentIndex() == other; })) << "the help window's controls are blocked";
    // Closed, it gives the keyboard back to the window that asked. The user's hand goes to the
    // help window first (out of it and in again), as to its close button.
    const QPoint outside = help->screen()->geometry().bottomRight() - QPoint(5, 5);
    QCursor::setPos(outside);
    ASSERT_TRUE(WaitFor([&] { return !help->underMouse(); }));
    QCursor::setPos(help->geometry().center());
    ASSERT_TRUE(WaitFor([&] { return help->underMouse(); }));
    help->close();
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &Asker; }))
        << R(Asker.windowTitle()) << " does not get the keyboard back; active: "
        << (QApplication::activeWindow() != nullptr ? R(QApplication::activeWindow()->windowTitle()) : std::string("none"));
}

class HelpInTheDisplay : public ShellFixture {};

TEST_F(HelpInTheDisplay, AskedFromACalculatorAnEditorAndADialog) {
    if (qgetenv(kInnerVariable).isEmpty())
        GTEST_SKIP() << "runs in the display that HelpOnTheDisplay.HelpOpensAboveTheWindowThatAsked starts";
    QStandardPaths::setTestModeEnabled(true);
    TfrmMain main;
    main.setWindowState(Qt::WindowNoState);
    main.setGeometry(40, 40, 1200, 800);
    main.show();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &main; }));
    auto* help = main.findChild<THelpSystem*>();
    ASSERT_NE(help, nullptr);

    // Tools > Bragg Calculator stays on top of the program's windows.
    main.Commands().Execute("actBraggCalculator");
    const auto calculators = main.findChildren<TfrmBraggCalculator*>();
    ASSERT_EQ(calculators.size(), 1);
    TfrmBraggCalculator* calculator = calculators.front();
    ASSERT_TRUE(calculator->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    calculator->activateWindow();
    ExpectHelpAbove(*calculator, *help, QStringLiteral("help-above-calculator"));
    calculator->close();

    // Report > Edit Report Definition... is modal.
    main.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &main; }));
    bool asked = false;
    OnNextModal([&](QWidget* editor) {
        asked = true;
        ExpectHelpAbove(*editor, *help, QStringLiteral("help-above-modal-editor"));
        if (auto* d = qobject_cast<QDialog*>(editor)) d->reject();
        else editor->close();
    });
    main.Commands().Execute("actReportSettings");
    EXPECT_TRUE(asked);

    // Treatment > Search Peaks... lying over the Standard Toolbar: F1 in its "Minimum
    // significance" with the cursor resting where the toolbar's Redo button lies behind it asks
    // for the dialog's help.
    main.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &main; }));
    main.OpenFile(ShellFixture::Scan("CORUNDUM.RD"));
    ASSERT_NE(main.ActiveDocumentWindow(), nullptr);
    main.Commands().UpdateAll();
    TuxBar* standard = main.Bars().Bar("Standard Toolbar");
    ASSERT_NE(standard, nullptr);
    TuxBarItemLink* redo = nullptr;
    for (int i = 0; i < standard->ItemLinks().Count(); ++i)
        if (standard->ItemLinks()[i]->Item()->Name == "uxRedo") redo = standard->ItemLinks()[i];
    ASSERT_NE(redo, nullptr);
    TuxBarQtWindow* bar = ToolbarWindowOf(*standard);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->Control(), nullptr);
    QWidget& barControl = *bar->Control();
    const TRect r = redo->ItemRect;
    const QPoint redoPoint = barControl.mapToGlobal(QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));

    // F1 with the pointer on the button, in the main window, is the button's help.
    const int redoContext = redo->Item()->HelpContext;
    ASSERT_NE(redoContext, 0);
    main.activateWindow();
    ASSERT_TRUE(RunEventLoopUntil([&] { return QApplication::activeWindow() == &main; }, kUntilDone));
    QCursor::setPos(redoPoint);
    ASSERT_TRUE(RunEventLoopUntil([&] { return QCursor::pos() == redoPoint; }, kUntilDone));
    ExpectHelpAbove(main, *help, QStringLiteral("help-of-the-redo-button"));
    ASSERT_NE(HelpWindowOf(*help), nullptr);
    EXPECT_TRUE(HelpWindowOf(*help)->CurrentPage().toString().endsWith(QString("/context_%1.htm").arg(redoContext)))
        << R(HelpWindowOf(*help)->CurrentPage().toString());

    Trigger(main, "actSearchPeaks");
    TreatmentDialog* search = nullptr;
    ASSERT_TRUE(RunEventLoopUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TreatmentDialog*>(top); d && d->isVisible()) search = d;
            return search != nullptr;
        },
        kUntilDone));
    auto* significance = search->findChild<QWidget*>(QStringLiteral("redMinSignificance"));
    ASSERT_NE(significance, nullptr);
    // The dialog covers the button, its field away from it.
    search->move(redoPoint - QPoint(search->width() - 30, 20));
    ASSERT_TRUE(RunEventLoopUntil([&] { return search->frameGeometry().contains(redoPoint); }, kUntilDone));
    search->activateWindow();
    ASSERT_TRUE(RunEventLoopUntil([&] { return QApplication::activeWindow() == search; }, kUntilDone));
    significance->setFocus();
    QCursor::setPos(redoPoint);
    ASSERT_TRUE(RunEventLoopUntil([&] { return QCursor::pos() == redoPoint; }, kUntilDone));
    ASSERT_TRUE(RunEventLoopUntil([&] { return QApplication::topLevelAt(redoPoint) == search; }, kUntilDone));
    const int dialogContext = help->WhatsThis().ContextOf(significance);
    ASSERT_NE(dialogContext, redoContext);
    ExpectHelpAbove(*search, *help, QStringLiteral("help-above-search-peaks"));
    THelpWindow* window = HelpWindowOf(*help);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->CurrentPage().toString().endsWith(QString("/context_%1.htm").arg(dialogContext)))
        << R(window->CurrentPage().toString()) << " (the page of " << dialogContext << ")";
    search->close();
}

// ---- The outer test: a display of its own ----------------------------------------------------

// A program of the test's own, ended with the test.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    ~Child() {
        if (process->state() == QProcess::NotRunning) return;
        process->terminate();
        if (!process->waitForFinished(kEndMs)) process->kill();
        process->waitForFinished(kEndMs);
    }
};

// Starts Xvfb on a display number nobody uses; returns the number, or -1. The numbers are taken
// from a range of their own, starting at one that depends on the process, so that tests running
// side by side do not meet; a number taken between the look and the start makes Xvfb fail, and
// the next is tried.
int StartDisplay(Child& Server) {
    const int first = 200 + static_cast<int>(QCoreApplication::applicationPid() % 500);
    for (int n = first; n < first + 100; ++n) {
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(n)) || QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        Server.process = std::make_unique<QProcess>();
        // Xvfb writes the number to its output once it takes connections.
        Server.process->start(QStringLiteral("Xvfb"), {QString(":%1").arg(n), "-displayfd", "1", "-screen", "0",
                                                       "1600x1000x24", "-nolisten", "tcp"});
        if (!Server.process->waitForStarted(-1)) return -1;
        QByteArray said;
        while (!said.contains('\n') && Server.process->state() == QProcess::Running) {
            Server.process->waitForReadyRead(100);
            said += Server.process->readAllStandardOutput();
        }
        if (said.trimmed() == QByteArray::number(n)) return n;
        Server.process->kill();
        Server.process->waitForFinished(kEndMs);
    }
    return -1;
}

TEST(HelpOnTheDisplay, HelpOpensAboveTheWindowThatAsked) {
    if (!qgetenv(kInnerVariable).isEmpty()) GTEST_SKIP() << "the inner run";
    for (const char* tool : {"Xvfb", "openbox", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed: the help window cannot be looked at on a display";
    Child server, manager, inner;
    const int display = StartDisplay(server);
    ASSERT_GE(display, 0) << "no display could be started";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString(":%1").arg(display));
    // The window manager manages the screen once it runs its startup command: it owns the
    // screen's window-manager selection (WM_S0) and has taken over the windows there by then.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString managing = work.filePath(QStringLiteral("managing"));
    QProcessEnvironment managerEnv = env;
    managerEnv.insert("QV_WM_MANAGING", managing);
    manager.process->setProcessEnvironment(managerEnv);
    manager.process->setProcessChannelMode(QProcess::MergedChannels);
    manager.process->start(QStringLiteral("openbox"), {"--sm-disable", "--startup", R"(sh -c ": >\"$QV_WM_MANAGING\"")"});
    ASSERT_TRUE(manager.process->waitForStarted(-1));
    while (!QFile::exists(managing) && manager.process->state() == QProcess::Running)
        manager.process->waitForFinished(100);
    ASSERT_TRUE(QFile::exists(managing)) << "openbox did not start: " << manager.process->readAll().toStdString();

    env.insert("QT_QPA_PLATFORM", "xcb");
    // On a display Qt talks to the session bus through libdbus, which keeps a buffer to the end of
    // the process: not a leak of the program.
    QTemporaryFile suppressions;
    ASSERT_TRUE(suppressions.open());
    suppressions.write("leak:libdbus-1.so\n");
    suppressions.flush();
    const QString lsan = env.value("LSAN_OPTIONS");
    env.insert("LSAN_OPTIONS", (lsan.isEmpty() ? QString() : lsan + ":") + "suppressions=" + suppressions.fileName());
    env.insert(kInnerVariable, "1");
    inner.process->setProcessEnvironment(env);
    inner.process->setProcessChannelMode(QProcess::MergedChannels);
    inner.process->start(QCoreApplication::applicationFilePath(),
                         {"--gtest_filter=HelpInTheDisplay.*", "--gtest_brief=0"});
    ASSERT_TRUE(inner.process->waitForStarted(-1));
    // What the run says is passed on as it comes, so that a run that CTest's timeout ends still
    // shows how far it got.
    QString output;
    const auto passOn = [&] {
        const QByteArray said = inner.process->readAll();
        std::fwrite(said.constData(), 1, static_cast<std::size_t>(said.size()), stdout);
        std::fflush(stdout);
        output += QString::fromLocal8Bit(said);
    };
    while (inner.process->state() != QProcess::NotRunning && !inner.process->waitForFinished(100)) passOn();
    passOn();
    EXPECT_EQ(inner.process->exitStatus(), QProcess::NormalExit) << R(output);
    EXPECT_EQ(inner.process->exitCode(), 0) << R(output);
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << R(output);
}

}  // namespace
}  // namespace qv::test

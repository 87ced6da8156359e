#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/ErrorHandler.h"
#include "app/InfoPanel.h"
#include "app/LocaleFormats.h"
#include "app/MainWindow.h"
#include "app/QtNotifier.h"
#include "ShellFixture.h"
#include "ui/document/WarningsListDialog.h"
#include "core/Clock.h"
#include "core/NumberText.h"
#include "core/UserStamps.h"

#include <utility>

namespace {

// The main window on the registries bound as at start-up, with settings of its own.
class MainWindow : public qv::test::ShellFixture {};

TEST_F(MainWindow, OpensWithProductTitleAndClosesCleanly) {
    qv::TfrmMain window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QString("Velkor Quorvanta"));
    QTimer::singleShot(0, &window, &QWidget::close);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}

TEST(QtNotifier, RecordTextsConvertAsWindows1252) {
    // 0x80 is the euro sign and 0xB0 the degree sign in Windows-1252.
    const std::string record = std::string("Temp.[") + char(0xB0) + "C] " + char(0x80);
    const QString shown = qv::FromRecordText(record);
    EXPECT_EQ(shown, QString::fromUtf8("Temp.[°C] €"));
    EXPECT_EQ(qv::ToRecordText(shown), record);
    EXPECT_EQ(qv::ToRecordText(QString::fromUtf8("Ω")), "?");
    // Explanations break their lines at CR (the missing-pattern list), CR LF and LF alike.
    EXPECT_EQ(qv::FromRecordLines("not found in database: \r/db\r\nA\nB"), QString("not found in database: \n/db\nA\nB"));
}

// Records the texts of the info panels as they are shown: on a slow machine a panel's time may
// be over (and the panel hidden again) before the call that showed it returns.
class ShownInfoPanels : public QObject {
public:
    ShownInfoPanels() { qApp->installEventFilter(this); }
    ~ShownInfoPanels() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* panel = qobject_cast<qv::TfrmInfoPanel*>(watched)) texts << panel->Text();
        return false;
    }
};

// The bounds (on Clock) of the moment an active timer runs out, from one reading of its remaining
// time (the reading and the clock are each rounded to milliseconds).
std::pair<qint64, qint64> TimeoutBounds(const QElapsedTimer& Clock, const QTimer& Timer) {
    const qint64 before = Clock.elapsed();
    const int remaining = Timer.remainingTime();
    const qint64 after = Clock.elapsed();
    return {before + remaining - 2, after + remaining + 2};
}

TEST(QtNotifier, InfoPanelShowsItsTextForTheGivenTimeAndRestartsOnASecondCall) {
    qv::QtNotifier notifier;
    EXPECT_EQ(notifier.InfoPanel(), nullptr);
    ShownInfoPanels shown;
    static_cast<qv::Notifier&>(notifier).ShowInfo("Intensities scaled down to 1000 [cts]!");
    qv::TfrmInfoPanel* panel = notifier.InfoPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(shown.texts, QStringList{"Intensities scaled down to 1000 [cts]!"});
    EXPECT_TRUE(panel->Timer().isSingleShot());
    EXPECT_EQ(panel->Timer().interval(), 2000);
    EXPECT_EQ(panel->isVisible(), panel->Timer().isActive());

    // A second call replaces the text and restarts the time with its own interval: the panel
    // then hides later than the first time would have let it, however long the call takes (on a
    // slow machine its time may even be over when the call returns: the timeout tells when).
    QElapsedTimer clock;
    clock.start();
    // A time that is over already counts as running out now.
    const qint64 firstLatest =
        panel->Timer().isActive() ? TimeoutBounds(clock, panel->Timer()).second : clock.elapsed();
    qint64 timedOutAt = -1;
    QObject context;
    QObject::connect(&panel->Timer(), &QTimer::timeout, &context, [&] {
        if (timedOutAt < 0) timedOutAt = clock.elapsed();
    });
    notifier.ShowInfo(std::string("Temp.[") + char(0xB0) + "C]", 5);
    EXPECT_EQ(notifier.InfoPanel(), panel);
    EXPECT_EQ(panel->Text(), QString::fromUtf8("Temp.[°C]"));
    EXPECT_EQ(panel->Timer().interval(), 5000);
    EXPECT_EQ(panel->isVisible(), panel->Timer().isActive());
    const qint64 secondEarliest =
        panel->Timer().isActive() ? TimeoutBounds(clock, panel->Timer()).first : timedOutAt;
    EXPECT_GT(secondEarliest, firstLatest);

    // The panel hides itself when its time is over.
    panel->Timer1Timer();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->Timer().isActive());
}

TEST(QtNotifier, WarningsShowInTheWarningsList) {
    qv::QtNotifier notifier;
    QString explanation, items;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<qv::TfrmWarningsList*>(w); list && list->isVisible()) {
                explanation = list->ExplanationText();
                items = list->ItemsText();
                list->accept();
            }
    });
    static_cast<qv::Notifier&>(notifier).ShowWarnings("Not found: \rdb", {"01-070-1234", "00-046-1045"});
    EXPECT_EQ(explanation, QString("Not found: \ndb"));
    EXPECT_EQ(items, QString("01-070-1234\n00-046-1045"));
}

// Escape pressed while an operation runs reaches it (once) through the notifier; a click meanwhile
// is dropped, not run inside the operation.
TEST(QtNotifier, EscapeDuringAnOperationAsksItToStopAndOtherInputWaits) {
    qv::QtNotifier notifier;
    QWidget window;
    window.show();
    int clicks = 0;
    struct Clicks : QObject {
        int& n;
        explicit Clicks(int& count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress) ++n;
            return false;
        }
    } watch(clicks);
    window.installEventFilter(&watch);
    EXPECT_FALSE(notifier.CancelRequested());
    QCoreApplication::postEvent(&window, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QElapsedTimer waited;
    waited.start();
    bool stop = false;
    while (!stop && waited.elapsed() < 5000) stop = notifier.CancelRequested();
    EXPECT_TRUE(stop);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(notifier.CancelRequested());  // told once
}

TEST(LocaleFormats, DateAndTimeFollowTheLocaleWithoutATimeZone) {
    const qv::DateTimeValue value = qv::EncodeDateTime({2026, 12, 3, 17, 20, 5, 0});
    EXPECT_EQ(qv::LocaleDateTimeText(QLocale(QLocale::German, QLocale::Germany), value), "03.12.26 17:20:05");
    const std::string us = qv::LocaleDateTimeText(QLocale(QLocale::English, QLocale::UnitedStates), value);
    EXPECT_EQ(us, "12/3/26 5:20:05 PM");

    // Installed, it gives stamps the locale's form; stored texts keep theirs.
    qv::ScopedDisplayDateTimeFormatter keep({});
    const char separator = qv::DisplayDecimalSeparator();
    qv::InstallLocaleFormats(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(qv::StampDateTimeText(value), "03.12.26 17:20:05");
    EXPECT_EQ(qv::DateTimeToText(value), "2026-12-03 17:20:05");
    EXPECT_EQ(qv::DisplayDecimalSeparator(), ',');
    qv::SetDisplayDecimalSeparator(separator);
}

}  // namespace

// The application object must outlive every test and die before static destruction.
int main(int argc, char** argv) {
    qv::QuorvantaApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

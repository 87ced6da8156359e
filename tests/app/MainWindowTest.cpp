#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/ErrorHandler.h"
#include "app/InfoPanel.h"
#include "app/LocaleFormats.h"
#include "app/MainWindow.h"
#include "app/QtNotifier.h"
#include "ui/document/WarningsListDialog.h"
#include "core/Clock.h"
#include "core/NumberText.h"
#include "core/UserStamps.h"

namespace {

TEST(MainWindow, OpensWithProductTitleAndClosesCleanly) {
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

TEST(QtNotifier, InfoPanelShowsItsTextForTheGivenTimeAndRestartsOnASecondCall) {
    qv::QtNotifier notifier;
    EXPECT_EQ(notifier.InfoPanel(), nullptr);
    static_cast<qv::Notifier&>(notifier).ShowInfo("Intensities scaled down to 1000 [cts]!");
    qv::TfrmInfoPanel* panel = notifier.InfoPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Text(), QString("Intensities scaled down to 1000 [cts]!"));
    EXPECT_TRUE(panel->Timer().isActive());
    EXPECT_EQ(panel->Timer().interval(), 2000);

    // A second call replaces the text and restarts the time with its own interval.
    notifier.ShowInfo(std::string("Temp.[") + char(0xB0) + "C]", 5);
    EXPECT_EQ(notifier.InfoPanel(), panel);
    EXPECT_EQ(panel->Text(), QString::fromUtf8("Temp.[°C]"));
    EXPECT_EQ(panel->Timer().interval(), 5000);
    EXPECT_GT(panel->Timer().remainingTime(), 2000);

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

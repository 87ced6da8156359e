#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/QtNotifier.h"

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
}

}  // namespace

// The application object must outlive every test and die before static destruction.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

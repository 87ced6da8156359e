// The "Cancel" button of the status bar's progress display, clicked with the mouse while a long
// operation of a document runs in the program's main window with its real notifier.
#include <QApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <string>

#include "../common/EventLoopWait.h"
#include "ShellFixture.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "app/QtNotifier.h"
#include "core/LongOperation.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "document/Document.h"
#include "document/DocumentController.h"
#include "document/DocumentProcessing.h"
#include "treatments/Treatment.h"
#include "ui/document/DocumentWindow.h"

namespace qv::test {
namespace {

class ProgressCancel : public ShellFixture {};

// A two-column scan of Points points from 5 degrees in steps of 0.0001: a sloping background
// with a few sharp peaks, so that a peak search over it runs well beyond half a second.
void WriteLongScan(const std::string& file, int points) {
    std::string text;
    char buffer[64];
    for (int i = 0; i < points; ++i) {
        const double x = 5.0 + 0.0001 * i;
        double y = 200.0 + 300.0 / x;
        for (const double peak : {12.5, 25.58, 35.15, 43.36, 52.55})
            if (const double d = (x - peak) / 0.03; d * d < 1600) y += 5000.0 / (1 + d * d);
        char* end = std::to_chars(buffer, buffer + 32, x, std::chars_format::fixed, 4).ptr;
        *end++ = ' ';
        end = std::to_chars(end, buffer + 64, static_cast<int>(y) + static_cast<int>((static_cast<long>(i) * 7919) % 23) - 11).ptr;
        text.append(buffer, end).append("\r\n");
    }
    std::ofstream(file, std::ios::binary) << text;
}

// The search is started with the dialog's own button; the Cancel button appears with the
// progress after half a second and is clicked with the mouse then: the search stops inside its
// pass, the document is as it was, and the dialog has nothing to accept. A fast build searches the
// scan in less than the delay: while the button is not shown yet, each look of the search at the
// window's events moves the operations' clock on by the delay, so that its next look shows the
// progress however fast the machine is.
TEST_F(ProgressCancel, TheCancelButtonStopsAPeakSearchAndLeavesTheDocumentAsItWas) {
    GetUserSettings().StepSizeInterpolation = false;
    const std::string file = config_.Path("long.ASC");
    constexpr int kPoints = 400001;
    WriteLongScan(file, kPoints);
    const auto main = ShownMainWindow();
    QtNotifier notifier(main.get());
    ScopedThreadNotifier use(notifier);
    main->OpenFile(file);
    DocumentWindow* window = main->ActiveDocumentWindow();
    ASSERT_NE(window, nullptr);
    DocumentController& c = window->Controller();
    Document& d = c.Doc();
    ASSERT_EQ(d.Scans[0].IOBS.size(), static_cast<std::size_t>(kPoints));
    const TDynamicIntegerarray counts = d.Scans[0].IOBS;
    const TDynamicIntegerarray background = d.Scans[0].IBACKGR;
    const bool modified = d.Modified;
    const bool couldUndo = d.CanUndo();

    QPushButton* cancelButton = main->statusBar()->findChild<QPushButton*>(QStringLiteral("StatusCancelButton"));
    ASSERT_NE(cancelButton, nullptr);
    QPushButton& cancel = *cancelButton;
    EXPECT_FALSE(cancel.isVisible());
    double skipped = 0;
    const ScopedOperationClock clock([&skipped] { return LongOperation::SteadySeconds() + skipped; });
    int clicks = 0;
    bool searching = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!searching || clicks > 0) return;
        if (!cancel.isVisible()) {
            skipped += kProgressDelaySeconds;
            return;
        }
        ++clicks;
        EXPECT_EQ(cancel.text(), QString("Cancel"));
        // Through the window, as the window system delivers a click.
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, cancel.mapTo(main.get(), cancel.rect().center()));
    });
    watch.start();

    c.Processing().StartTreatment("actSearchPeaks");
    TTreatment* search = c.Processing().RunningTreatment();
    ASSERT_NE(search, nullptr);
    TfrmTreatment& form = *search->FobjTreatmentForm;
    auto* dialog = dynamic_cast<QWidget*>(form.View.get());
    ASSERT_NE(dialog, nullptr);
    auto* action = dialog->findChild<QPushButton*>("cmdAction");
    ASSERT_NE(action, nullptr);
    searching = true;
    QTest::mouseClick(action, Qt::LeftButton);  // returns when the search has stopped
    searching = false;
    watch.stop();

    EXPECT_EQ(clicks, 1) << "the progress showed its Cancel button while the search ran";
    EXPECT_FALSE(cancel.isVisible());
    EXPECT_FALSE(main->Status().ProgressRunning());
    EXPECT_FALSE(form.AcceptEnabled);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 0);
    EXPECT_EQ(d.Scans[0].IOBS, counts);
    EXPECT_EQ(d.Scans[0].IBACKGR, background);

    auto* close = dialog->findChild<QPushButton*>("cmdClose");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(RunEventLoopUntil([&] { return c.Processing().RunningTreatment() == nullptr; }));
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 0);
    EXPECT_EQ(d.Scans[0].IOBS, counts);
    EXPECT_EQ(d.Scans[0].IBACKGR, background);
    EXPECT_EQ(d.Modified, modified);
    EXPECT_EQ(d.CanUndo(), couldUndo);
    d.Modified = false;
}

}  // namespace
}  // namespace qv::test

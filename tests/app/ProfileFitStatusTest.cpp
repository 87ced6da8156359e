// Treatment > Fit Profile on CORUNDUM.RD in the program's main window with its real notifier: what
// the status bar shows when the fit has ended, and when other documents are opened, active or closed.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include "../common/EventLoopWait.h"
#include "MenuCommands.h"
#include "ShellFixture.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "app/QtNotifier.h"
#include "core/Notifier.h"
#include "document/Document.h"
#include "document/DocumentController.h"
#include "document/DocumentProcessing.h"
#include "treatments/Treatment.h"
#include "ui/document/DocumentWindow.h"

namespace qv::test {
namespace {

class ProfileFitStatus : public ShellFixture {
protected:
    // The main window shown with the program's notifier and the hints on, CORUNDUM.RD opened
    // and fitted from the menu: the peaks searched with the dialog's own buttons, the view zoomed
    // to 24-45 degrees, Fit Profile; the question about the weak peaks the fit let go is answered
    // Yes. The document is left active, its window in Fitted.
    void ShowAndFitCorundum() {
        GetUserSettings().ShowHints = true;
        Main = ShownMainWindow();
        programNotifier_ = std::make_unique<QtNotifier>(Main.get());
        useProgramNotifier_ = std::make_unique<ScopedThreadNotifier>(*programNotifier_);
        FitCorundum(*Main);
    }

    std::unique_ptr<TfrmMain> Main;
    DocumentWindow* Fitted = nullptr;

private:
    void FitCorundum(TfrmMain& main) {
        main.OpenFile(Scan("CORUNDUM.RD"));
        DocumentWindow* window = main.ActiveDocumentWindow();
        ASSERT_NE(window, nullptr);
        DocumentController& c = window->Controller();
        Document& d = c.Doc();
        ASSERT_NE(c.SearchMatch(), nullptr) << "the document scores against the reference database";

        c.Processing().StartTreatment("actSearchPeaks");
        TTreatment* search = c.Processing().RunningTreatment();
        ASSERT_NE(search, nullptr);
        auto* dialog = dynamic_cast<QWidget*>(search->FobjTreatmentForm->View.get());
        ASSERT_NE(dialog, nullptr);
        auto* run = dialog->findChild<QPushButton*>("cmdAction");
        auto* accept = dialog->findChild<QPushButton*>("cmdAccept");
        ASSERT_TRUE(run && accept);
        QTest::mouseClick(run, Qt::LeftButton);
        ASSERT_TRUE(RunEventLoopUntil([&] { return accept->isEnabled(); }));
        QTest::mouseClick(accept, Qt::LeftButton);
        ASSERT_TRUE(RunEventLoopUntil([&] { return !d.Busy() && c.Processing().RunningTreatment() == nullptr; }));
        ASSERT_GT(d.PeakTable->NOOFPEAKS, 20);

        TMeasurementParameter& scan = d.Scans[0];
        scan.STARTPOSITION = 24;
        scan.ENDPOSITION = 45;
        scan.ADDON = 950;
        scan.NOOFDATAPOINTS = 1051;

        // Yes to every question while the fit runs (the one that names the peaks it let go).
        int questions = 0;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            ++questions;
            Shot(box, "fit-question");
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            if (yes != nullptr) yes->click();
            else box->reject();
        });
        answer.start();
        Trigger(main, "actFitProfile");
        ASSERT_TRUE(d.ProfileFitting());
        ASSERT_TRUE(RunEventLoopUntil([&] { return !d.Busy(); }));
        answer.stop();
        EXPECT_LE(questions, 1);
        ASSERT_FALSE(d.FileInfo.PROCESSLOG.empty());
        ASSERT_EQ(d.FileInfo.PROCESSLOG.back().rfind("Profile fitting;", 0), 0u) << "the fit has a result";
        Fitted = window;
    }

    std::unique_ptr<QtNotifier> programNotifier_;
    std::unique_ptr<ScopedThreadNotifier> useProgramNotifier_;
};

// The R-values and chi-square of the fit stay in the status bar after the fit's end, which
// rescores the document's candidates with a progress of its own; the hint of a menu entry covers
// them only while the entry is selected.
TEST_F(ProfileFitStatus, TheRValuesOfAFinishedFitStayInTheStatusBar) {
    ASSERT_NO_FATAL_FAILURE(ShowAndFitCorundum());
    TfrmMain* main = Main.get();
    Document& d = Fitted->Controller().Doc();

    MainStatusBar& status = main->Status();
    const QString shown = status.HintText();
    EXPECT_TRUE(shown.startsWith("Rp: ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(" Rwp: ") && shown.contains(" Rexp: ") && shown.contains("Chi square: "))
        << shown.toStdString();
    Shot(main, "fit-status-bar");

    // A menu entry's hint covers them while it is selected; they come back when it is left.
    QStatusTipEvent over("Open a Data File");
    QApplication::sendEvent(main, &over);
    EXPECT_EQ(status.HintText(), "Open a Data File");
    QStatusTipEvent left{QString()};
    QApplication::sendEvent(main, &left);
    EXPECT_EQ(status.HintText(), shown);
    d.Modified = false;
}

// The R-values are the fitted document's: another document opened beside it shows its own (none),
// and so do the menu hints and progresses that cover the panel there; the fitted document shows
// them again when it is active again, and they go with it when it closes.
TEST_F(ProfileFitStatus, TheRValuesBelongToTheFittedDocument) {
    ASSERT_NO_FATAL_FAILURE(ShowAndFitCorundum());
    TfrmMain* main = Main.get();
    DocumentController& fitted = Fitted->Controller();
    MainStatusBar& status = main->Status();
    const QString rValues = status.HintText();
    ASSERT_TRUE(rValues.startsWith("Rp: ")) << rValues.toStdString();

    // What covers the hint panel and then leaves it: a menu entry's hint, a progress.
    const auto coverAndLeave = [&] {
        QStatusTipEvent over("Open a Data File");
        QApplication::sendEvent(main, &over);
        QStatusTipEvent left{QString()};
        QApplication::sendEvent(main, &left);
        status.StartProgress("Working", 2);
        status.EndProgress();
    };

    main->OpenFile(Scan("BT86.raw"));
    ASSERT_EQ(main->DocumentWindows().size(), 2u);
    ASSERT_NE(main->ActiveDocumentWindow(), Fitted);
    EXPECT_EQ(status.HintText().toStdString(), "");
    coverAndLeave();
    EXPECT_EQ(status.HintText().toStdString(), "");
    Shot(main, "fit-other-document");

    main->ActivateDocument(fitted);
    EXPECT_EQ(status.HintText().toStdString(), rValues.toStdString());
    coverAndLeave();
    EXPECT_EQ(status.HintText().toStdString(), rValues.toStdString());

    fitted.Doc().Modified = false;
    Trigger(*main, "actCloseDoc");
    ASSERT_EQ(main->DocumentWindows().size(), 1u);
    EXPECT_EQ(status.HintText().toStdString(), "");
    coverAndLeave();
    EXPECT_EQ(status.HintText().toStdString(), "");

    main->ActiveDocumentWindow()->Controller().Doc().Modified = false;
    Trigger(*main, "actCloseDoc");
    ASSERT_TRUE(main->DocumentWindows().empty());
    coverAndLeave();
    EXPECT_EQ(status.HintText().toStdString(), "");
}

// Edit > Undo of the fit takes its R-values out of the status bar with the fitted peaks; the
// other document's read-out (none) and the menu hints stay as they were.
TEST_F(ProfileFitStatus, UndoOfTheFitTakesItsRValuesAway) {
    ASSERT_NO_FATAL_FAILURE(ShowAndFitCorundum());
    TfrmMain* main = Main.get();
    DocumentController& fitted = Fitted->Controller();
    MainStatusBar& status = main->Status();
    ASSERT_TRUE(status.HintText().startsWith("Rp: ")) << status.HintText().toStdString();
    ASSERT_EQ(fitted.Doc().UndoStack[0].Caption, "Profile fitting");
    Trigger(*main, "actUndo");
    EXPECT_NE(fitted.Doc().UndoStack[0].Caption, "Profile fitting");
    EXPECT_EQ(status.HintText().toStdString(), "");
    EXPECT_EQ(fitted.HintText(), "");
    Shot(main, "fit-undone-status-bar");
    // Activated again, the document has no read-out to bring back.
    main->OpenFile(Scan("BT86.raw"));
    main->ActivateDocument(fitted);
    EXPECT_EQ(status.HintText().toStdString(), "");
    for (DocumentWindow* w : main->DocumentWindows()) w->Controller().Doc().Modified = false;
}

}  // namespace
}  // namespace qv::test

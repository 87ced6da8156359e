#include <QApplication>
#include <QMdiSubWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "../common/EventLoopWait.h"
#include "../common/TempConfig.h"
#include "app/ErrorHandler.h"
#include "app/MainWindow.h"
#include "app/QtNotifier.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "ui/document/DocumentWindow.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class LifeCycleTest : public ::testing::Test {
protected:
    LifeCycleTest() {
        TUserSettings::Load(true);
        TUserSettings& settings = GetUserSettings();
        settings.TempFolder = config_.Folder();
        settings.TemplateDirectory = config_.Path("templates/");
        fs::create_directories(config_.Path("templates"));
    }
    static std::string Scan(const std::string& name) { return std::string(QV_SHARED_TESTDATA_DIR) + "/scans/" + name; }
    // Runs the event loop until Done (with a generous deadline).
    template <typename F>
    static void SpinUntil(F Done) {
        RunEventLoopUntil(Done);
    }

    TempConfig config_;
    RecordingNotifier notifier_;
    ScopedNotifier scoped_{notifier_};
};

TEST_F(LifeCycleTest, FirstShowRecoversTheAutosavedDocumentsUnderTheirNewNames) {
    // Two documents autosaved by a run that ended abnormally.
    {
        TfrmMain previous;
        previous.OpenFile(Scan("CORUNDUM.RD"));
        previous.OpenFile(Scan("BT86.raw"));
        int k = 0;
        for (DocumentWindow* w : previous.DocumentWindows()) {
            w->Controller().Doc().Modified = true;
            w->Controller().SaveTempFile(++k);
        }
    }
    GetUserSettings().AutoSaveCount = 2;
    notifier_.Answer(mbYes);
    TfrmMain main;
    main.show();
    SpinUntil([&] { return !main.FirstShowPending(); });
    EXPECT_EQ(notifier_.Messages(MsgKind::Confirmation).size(), 1u);
    const auto windows = main.DocumentWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_TRUE(windows[0]->windowTitle().endsWith("CLTempFile#1Recovered.CAF")) << windows[0]->windowTitle().toStdString();
    EXPECT_TRUE(windows[1]->windowTitle().endsWith("CLTempFile#2Recovered.CAF"));
    EXPECT_TRUE(windows[1]->Doc().HasScanData());
    EXPECT_EQ(GetUserSettings().AutoSaveCount, 0);
}

TEST_F(LifeCycleTest, AQuietCommandLineNeverWaitsForTheRecoveryQuestion) {
    // A document autosaved by a run that ended abnormally, and a script's quiet command line:
    // the question is answered with its default button without being shown, so the run goes on.
    {
        TfrmMain previous;
        previous.OpenFile(Scan("CORUNDUM.RD"));
        DocumentWindow* w = previous.ActiveDocumentWindow();
        ASSERT_NE(w, nullptr);
        w->Controller().Doc().Modified = true;
        w->Controller().SaveTempFile(1);
    }
    GetUserSettings().AutoSaveCount = 1;
    TfrmMain main({Scan("BT86.raw"), "/Q"});
    main.show();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !main.FirstShowPending(); }));
    EXPECT_TRUE(notifier_.Messages(MsgKind::Confirmation).empty());
    EXPECT_TRUE(fs::exists(config_.Path("CLTempFile#1Recovered.CAF")));
    EXPECT_EQ(GetUserSettings().AutoSaveCount, 0);
}

TEST_F(LifeCycleTest, AnErrorInAnEventHandlerSavesTheDefectCopyAndTheProgramGoesOn) {
    TfrmMain main;
    main.OpenFile(Scan("CORUNDUM.RD"));
    ASSERT_NE(main.ActiveDocumentWindow(), nullptr);
    QObject sender;
    sender.setObjectName("actSearchPeaks");
    QTimer::singleShot(0, &sender, [] { throw std::runtime_error("Division by zero"); });
    const std::string copy = config_.Path("CORUNDUM_Defect.CAF");
    ASSERT_TRUE(RunEventLoopUntil([&] { return !notifier_.MessageTexts().empty(); }));
    EXPECT_TRUE(fs::exists(copy));
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0].rfind("Velkor Quorvanta detected an error.\rDivision by zero\rSender: "
                                                "actSearchPeaks\rYour document was renamed and saved as: " + copy + "\r",
                                                0),
              0u);
    EXPECT_TRUE(main.ActiveDocumentWindow()->windowTitle().endsWith("CORUNDUM_Defect.CAF"));
}

TEST_F(LifeCycleTest, PlacementAndAutosaveComeFromTheSettings) {
    TUserSettings& settings = GetUserSettings();
    settings.MainWindowWidth = 900;
    settings.MainWindowHeight = 640;
    settings.WindowState = 0;
    settings.AutoSave = true;
    settings.AutoSaveTime = 3;
    settings.AngleDisplay = 5;
    {
        TfrmMain main;
        EXPECT_EQ(main.size(), QSize(900, 640));
        EXPECT_TRUE(main.AutoSaveTimer().isActive());
        EXPECT_EQ(main.AutoSaveTimer().interval(), 180000);
        EXPECT_EQ(main.PositionReadout(), QString::fromUtf8("d-spacing [Å]: "));

        // A tick saves the modified documents and puts the status text back.
        main.OpenFile(Scan("CORUNDUM.RD"));
        main.ActiveDocumentWindow()->Controller().Doc().Modified = true;
        main.SetStatusText("Ready");
        {
            // The status texts of the save reach panel 0.
            QtNotifier shown(&main);
            ScopedNotifier scoped(shown);
            main.timAutoSaveTimer();
        }
        EXPECT_TRUE(fs::exists(config_.Path("CLTempFile#1.CAF")));
        EXPECT_EQ(main.StatusText(), QString("Ready"));

        settings.AutoSave = false;
        main.ApplyProgramSettings();
        EXPECT_FALSE(main.AutoSaveTimer().isActive());
        fs::remove(config_.Path("CLTempFile#1.CAF"));
        main.timAutoSaveTimer();
        EXPECT_FALSE(fs::exists(config_.Path("CLTempFile#1.CAF")));
        main.resize(700, 500);
    }
    EXPECT_EQ(settings.MainWindowWidth, 700);
    EXPECT_EQ(settings.MainWindowHeight, 500);
    EXPECT_EQ(settings.WindowState, 0);

    // After a quiet command line the placement of the last normal run stays.
    {
        TfrmMain quiet({"/Q"});
        quiet.show();
        SpinUntil([&] { return quiet.QuietMode() && !quiet.isVisible(); });
        EXPECT_TRUE(quiet.QuietMode());
    }
    EXPECT_EQ(settings.MainWindowWidth, 700);
    EXPECT_EQ(settings.WindowState, 0);
}

TEST_F(LifeCycleTest, ClosingTheMainWindowAsksEachModifiedDocumentAndCancelKeepsItOpen) {
    TfrmMain main;
    main.show();
    main.OpenFile(Scan("CORUNDUM.RD"));
    main.ActiveDocumentWindow()->Controller().Doc().Modified = true;
    notifier_.Answer(mbCancel);
    EXPECT_FALSE(main.close());
    EXPECT_EQ(main.DocumentWindows().size(), 1u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);

    notifier_.Answer(mbNo);
    EXPECT_TRUE(main.close());
    SpinUntil([&] { return main.DocumentWindows().empty(); });
    EXPECT_TRUE(main.DocumentWindows().empty());
}

}  // namespace
}  // namespace qv::test

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "../common/EventLoopWait.h"
#include "../common/TempConfig.h"
#include "app/ActionListMain.h"
#include "app/ErrorHandler.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "app/QtNotifier.h"
#include "ShellFixture.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/Recovery.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Takes what is written to the error output (where a quiet run logs its messages).
class ErrorOutputCapture {
public:
    explicit ErrorOutputCapture(std::ostream& To) : old_(std::cerr.rdbuf(To.rdbuf())) {}
    ~ErrorOutputCapture() { std::cerr.rdbuf(old_); }
    ErrorOutputCapture(const ErrorOutputCapture&) = delete;
    ErrorOutputCapture& operator=(const ErrorOutputCapture&) = delete;

private:
    std::streambuf* old_;
};

// The running copy's folder of temporary files (autosaved and defect documents).
std::string CopyFolder() { return InstanceTempFolder(RunningCopyIdentity()); }

class LifeCycleTest : public ::testing::Test {
protected:
    LifeCycleTest() {
        BindRegistriesAsAtStartUp();
        TUserSettings::Load(UserRegistry());
        TUserSettings& settings = GetUserSettings();
        settings.TempFolder = config_.Folder();
        settings.TemplateDirectory = config_.Path("templates/");
        fs::create_directories(config_.Path("templates"));
    }
    static std::string Scan(const std::string& name) { return std::string(QV_SHARED_TESTDATA_DIR) + "/scans/" + name; }
    // A run of the program as far as the user settings go: loaded from the store at its start,
    // saved (with the autosave clean-up) at its end.
    void StartRun() {
        ReleaseUserRegistry();
        FreeUserSettings();
        InitialiseUserSettings(UserRegistry());
        GetUserSettings().TemplateDirectory = config_.Path("templates/");
    }
    static void EndRun() {
        FinaliseUserSettings(UserRegistry());
        ReleaseUserRegistry();
    }
    // Runs the event loop until Done (with a generous deadline).
    template <typename F>
    static void SpinUntil(F Done) {
        RunEventLoopUntil(Done);
    }

    TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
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
    GetUserSettings().LastDirectory = config_.Path("work/");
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
    // Unsaved work: closing asks, and the recovered file is not left behind unasked.
    EXPECT_TRUE(windows[0]->Doc().Modified);
    EXPECT_TRUE(windows[1]->Doc().Modified);
    EXPECT_EQ(GetUserSettings().LastDirectory, config_.Path("work/"));
    notifier_.Answer(mbCancel);
    EXPECT_FALSE(main.close());
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    notifier_.Answer(mbNo);
    notifier_.Answer(mbNo);
    EXPECT_TRUE(main.close());
}

TEST_F(LifeCycleTest, AQuietCommandLineNeverWaitsForTheRecoveryQuestion) {
    // A run that ended abnormally left one autosaved document: its record in the settings file
    // and its file in the temporary folder.
    const std::string autosaved = CopyFolder() + "CLTempFile#1.CAF";
    const std::string recovered = CopyFolder() + "CLTempFile#1Recovered.CAF";
    {
        TfrmMain previous;
        previous.OpenFile(Scan("CORUNDUM.RD"));
        DocumentWindow* w = previous.ActiveDocumentWindow();
        ASSERT_NE(w, nullptr);
        w->Controller().Doc().Modified = true;
        w->Controller().SaveTempFile(1);
    }
    const std::string document = ReadFileBytes(autosaved);
    ASSERT_FALSE(document.empty());
    const auto record = SettingsStore(UserSettingsFileName()).ReadSectionValues("AutoSave");
    ASSERT_FALSE(record.empty());

    // The next start is a script's quiet command line: it asks nothing (a box would wait for
    // nobody), recovers nothing (its documents would be closed unseen) and runs to its end. Its
    // own autosave does not write over the kept document.
    StartRun();
    ASSERT_EQ(GetUserSettings().AutoSaveCount, 1);
    std::ostringstream log;
    {
        ErrorOutputCapture capture(log);
        TfrmMain quiet({Scan("BT86.raw"), "/Q"});
        quiet.FirstShow();  // as at the show; its command line waits for the event loop
        quiet.OpenFile(Scan("BT86.raw"));
        ASSERT_NE(quiet.ActiveDocumentWindow(), nullptr);
        quiet.ActiveDocumentWindow()->Controller().Doc().Modified = true;
        GetUserSettings().AutoSave = true;
        quiet.timAutoSaveTimer();
        ASSERT_TRUE(RunEventLoopUntil([&] { return quiet.QuietMode() && !quiet.isVisible(); }));
        EXPECT_EQ(quiet.ExitCode(), 0);
    }
    EndRun();
    EXPECT_TRUE(notifier_.Messages(MsgKind::Confirmation).empty());
    EXPECT_EQ(log.str().find(RecoveryQuestion().substr(0, 30)), std::string::npos) << log.str();
    EXPECT_TRUE(ReadFileBytes(autosaved) == document) << "the autosaved document was changed";
    EXPECT_FALSE(fs::exists(recovered));
    EXPECT_EQ(SettingsStore(UserSettingsFileName()).ReadSectionValues("AutoSave"), record);

    // The next normal start asks as usual and recovers the document.
    StartRun();
    notifier_.Answer(mbYes);
    TfrmMain main;
    main.show();
    ASSERT_TRUE(RunEventLoopUntil([&] { return !main.FirstShowPending(); }));
    EXPECT_EQ(notifier_.Messages(MsgKind::Confirmation).size(), 1u);
    ASSERT_EQ(main.DocumentWindows().size(), 1u);
    EXPECT_TRUE(main.DocumentWindows()[0]->windowTitle().endsWith("CLTempFile#1Recovered.CAF"));
    EXPECT_TRUE(main.DocumentWindows()[0]->Doc().HasScanData());
    EXPECT_FALSE(fs::exists(autosaved));
}

TEST_F(LifeCycleTest, AnErrorInAnEventHandlerSavesTheDefectCopyAndTheProgramGoesOn) {
    TfrmMain main;
    main.OpenFile(Scan("CORUNDUM.RD"));
    ASSERT_NE(main.ActiveDocumentWindow(), nullptr);
    QObject sender;
    sender.setObjectName("actSearchPeaks");
    QTimer::singleShot(0, &sender, [] { throw std::runtime_error("Division by zero"); });
    const std::string copy = CopyFolder() + "CORUNDUM_Defect.CAF";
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
        EXPECT_EQ(main.Bars().ShownReadout(MainWindowBars::Readout::Position), QString::fromUtf8("d-spacing [Å]: "));

        // A tick saves the modified documents and puts the status text back.
        main.OpenFile(Scan("CORUNDUM.RD"));
        main.ActiveDocumentWindow()->Controller().Doc().Modified = true;
        main.SetStatusText("Ready");
        {
            // The status texts of the save reach panel 0.
            QtNotifier shown(&main);
            ScopedThreadNotifier scoped(shown);
            main.timAutoSaveTimer();
        }
        EXPECT_TRUE(fs::exists((CopyFolder() + "CLTempFile#1.CAF")));
        EXPECT_EQ(main.Status().StatusText(), QString("Ready"));

        settings.AutoSave = false;
        main.ApplyProgramSettings();
        EXPECT_FALSE(main.AutoSaveTimer().isActive());
        fs::remove((CopyFolder() + "CLTempFile#1.CAF"));
        main.timAutoSaveTimer();
        EXPECT_FALSE(fs::exists((CopyFolder() + "CLTempFile#1.CAF")));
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

TEST_F(LifeCycleTest, CancelOnOneOfSeveralDocumentsEndsTheExitWithoutAskingTheRest) {
    TfrmMain main;
    main.show();
    for (int i = 0; i < 3; ++i) {
        main.OpenFile(Scan("CORUNDUM.RD"));
        main.ActiveDocumentWindow()->Controller().Doc().Modified = true;
    }
    ASSERT_EQ(main.DocumentWindows().size(), 3u);
    notifier_.Answer(mbNo);      // the first is closed unsaved
    notifier_.Answer(mbCancel);  // the second stops the exit
    notifier_.Answer(mbNo);      // would close the third if it were asked
    EXPECT_FALSE(main.close());
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 2u);
    SpinUntil([&] { return main.DocumentWindows().size() == 2u; });
    EXPECT_EQ(main.DocumentWindows().size(), 2u);

    notifier_.Answer(mbNo);
    EXPECT_TRUE(main.close());
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 4u);
}


// "View Tabset" hidden in a window is kept when the window closes: the next window, and the next
// run of the program, show their documents without the tab set until it is shown again.
TEST_F(LifeCycleTest, TheViewTabSetIsLeftAsTheLastClosedWindowHadIt) {
    // The scan opened in a new window of Main, which shows the tab set or not.
    const auto opened = [this](TfrmMain& Main) -> DocumentWindow* {
        Main.OpenFile(Scan("CORUNDUM.RD"));
        DocumentWindow* w = Main.ActiveDocumentWindow();
        if (w) w->Controller().Doc().Modified = false;
        return w;
    };
    StartRun();
    ASSERT_TRUE(GetUserSettings().ShowViewTabset);
    {
        TfrmMain main;
        main.show();
        DocumentWindow* w = opened(main);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->Graphics().TabsVisible());
        main.Commands().UpdateAll();
        main.Commands().Action("actViewTabset")->trigger();
        EXPECT_FALSE(w->Graphics().TabsVisible());
        main.MdiArea().closeAllSubWindows();
        SpinUntil([&] { return main.DocumentWindows().empty(); });
        w = opened(main);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->Graphics().TabsVisible());
        EXPECT_TRUE(main.close());
    }
    EndRun();
    StartRun();
    EXPECT_FALSE(GetUserSettings().ShowViewTabset);
    {
        TfrmMain main;
        main.show();
        DocumentWindow* w = opened(main);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->Graphics().TabsVisible());
        EXPECT_TRUE(main.close());
    }
    EndRun();
}

}  // namespace
}  // namespace qv::test

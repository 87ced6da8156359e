// The pane commands of the View menu on a real document window: show and hide, lock, default,
// maximize with their enable and check rules; the layout a closing window stores for the next
// one; export and import of the layout with the user settings.
#include <filesystem>

#include <QApplication>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "core/SettingsStore.h"
#include "document/PaneLayoutStream.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"

namespace qv::test {
namespace {

class PaneCommandsTest : public ShellFixture {
protected:
    static DocumentWindow* Open(TfrmMain& main) {
        main.show();
        main.OpenFile(Scan("CORUNDUM.RD"));
        main.Commands().UpdateAll();
        return main.ActiveDocumentWindow();
    }
    static void Run(TfrmMain& main, std::string_view name) {
        main.Commands().Execute(name);
        main.Commands().UpdateAll();
    }
    static bool Enabled(TfrmMain& main, std::string_view name) { return main.Commands().Action(name)->isEnabled(); }
    static bool Checked(TfrmMain& main, std::string_view name) { return main.Commands().Action(name)->isChecked(); }
};

const std::pair<const char*, PaneId> kShowCommands[] = {
    {"actShowDiffPane", PaneId::SecondaryGraphics}, {"actShowPagesPane", PaneId::PageControl},
    {"actShowScansPane", PaneId::ScanList},         {"actShowPeaksPane", PaneId::PeakList},
    {"actShowPatternPane", PaneId::PatternList},    {"actShowAnchorScanDataPane", PaneId::AnchorScanData},
};

TEST_F(PaneCommandsTest, ViewCommandsActOnTheActiveDocumentsPanes) {
    TfrmMain main({"/Q"});
    DocumentWindow* window = Open(main);
    ASSERT_NE(window, nullptr);
    DockSite& site = window->Docking();
    // "Lock panes" is stored as true until the user changes it.
    EXPECT_TRUE(site.Model().Locked());
    EXPECT_TRUE(Checked(main, "actLockPanes"));
    for (const auto& [name, pane] : kShowCommands) {
        EXPECT_TRUE(Enabled(main, name)) << name;
        EXPECT_TRUE(Checked(main, name)) << name;
        Run(main, name);
        EXPECT_FALSE(site.Model().Visible(pane)) << name;
        EXPECT_FALSE(site.PaneShown(pane)) << name;
        EXPECT_FALSE(Checked(main, name)) << name;
        Run(main, name);
        EXPECT_TRUE(site.PaneShown(pane)) << name;
    }
    Run(main, "actLockPanes");
    EXPECT_FALSE(site.Model().Locked());
    EXPECT_FALSE(Checked(main, "actLockPanes"));

    // "Scan List Pane" waits while the scan list is a tab of the hidden lists pane, and acts
    // again once it floats.
    Run(main, "actShowPagesPane");
    EXPECT_FALSE(Enabled(main, "actShowScansPane"));
    QTabWidget* pages = site.Pages();
    ASSERT_TRUE(site.Model().Float(PaneId::ScanList, TRect{40, 40, 340, 240}));
    site.Rebuild();
    main.Commands().UpdateAll();
    EXPECT_TRUE(Enabled(main, "actShowScansPane"));
    EXPECT_TRUE(site.FloatingWindow(PaneId::ScanList)->isVisible());

    // With the additional graphics and the lists pane hidden and every list on a tab there is
    // nothing to maximize over; the default layout brings every pane back.
    Run(main, "actSetPanesToDefault");
    EXPECT_EQ(site.Model().Place(PaneId::ScanList), PanePlace::Tab);
    EXPECT_EQ(pages->count(), 4);
    Run(main, "actShowDiffPane");
    Run(main, "actShowPagesPane");
    EXPECT_FALSE(Enabled(main, "actMaximizeMainGraph"));
    Run(main, "actSetPanesToDefault");
    for (PaneId pane : kAllPanes) EXPECT_TRUE(site.PaneShown(pane));
    EXPECT_FALSE(site.Model().Locked());

    // Maximized: the main graphics alone, the lock and show commands wait; back as before.
    Run(main, "actLockPanes");
    ASSERT_TRUE(Enabled(main, "actMaximizeMainGraph"));
    Run(main, "actMaximizeMainGraph");
    EXPECT_TRUE(Checked(main, "actMaximizeMainGraph"));
    EXPECT_FALSE(Enabled(main, "actLockPanes"));
    for (const auto& [name, pane] : kShowCommands) EXPECT_FALSE(Enabled(main, name)) << name;
    for (PaneId pane : kAllPanes) EXPECT_EQ(site.PaneShown(pane), pane == PaneId::MainGraphics);
    Run(main, "actMaximizeMainGraph");
    EXPECT_FALSE(Checked(main, "actMaximizeMainGraph"));
    EXPECT_TRUE(Checked(main, "actLockPanes"));
    for (PaneId pane : kAllPanes) EXPECT_TRUE(site.PaneShown(pane));
}

TEST_F(PaneCommandsTest, LayoutStoredAtClosingOpensTheNextDocument) {
    {
        TfrmMain main({"/Q"});
        DocumentWindow* window = Open(main);
        DockSite& site = window->Docking();
        Run(main, "actLockPanes");
        // A double click on the additional graphics' strip floats it.
        QWidget* strip = site.Strip(PaneId::SecondaryGraphics);
        QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, 5));
        ASSERT_EQ(site.Model().Place(PaneId::SecondaryGraphics), PanePlace::Floating);
        Run(main, "actShowPeaksPane");
        Run(main, "actLockPanes");
        EXPECT_EQ(window->Panes().AcceptedPanelHeight(), 110);  // "Identified patterns panel height"
        window->Panes().SetAcceptedPanelHeight(140);
        Run(main, "actCloseAllExit");
        ASSERT_TRUE(main.MdiArea().subWindowList().isEmpty());
    }
    EXPECT_TRUE(UserRegistry().ReadBinary(kDockableWindowsSection, kDockDataStreamKey).has_value());
    EXPECT_EQ(GetUserSettings().IdentifiedPatternsPanelHeight, 140);
    TfrmMain main({"/Q"});
    DocumentWindow* window = Open(main);
    DockSite& site = window->Docking();
    EXPECT_EQ(window->Panes().AcceptedPanelHeight(), 140);
    EXPECT_TRUE(site.Model().Locked());
    EXPECT_EQ(site.Model().Place(PaneId::SecondaryGraphics), PanePlace::Floating);
    EXPECT_TRUE(site.FloatingWindow(PaneId::SecondaryGraphics)->isVisible());
    EXPECT_FALSE(site.Model().Visible(PaneId::PeakList));
    EXPECT_TRUE(site.Model().Visible(PaneId::ScanList));
}

// A document opened and closed again and again without touching the panes stores the same
// layout every time: the stream and the pane records (no pane's height drifts).
TEST_F(PaneCommandsTest, ClosingUntouchedPanesStoresTheSameLayoutEveryTime) {
    auto stored = [] {
        SettingsStore records;
        GetUserSettings().WriteTo(records);
        std::string text;
        for (const auto& [key, value] : records.ReadSectionValues(kDockableWindowsSection)) text += key + "=" + value + "\n";
        const auto stream = UserRegistry().ReadBinary(kDockableWindowsSection, kDockDataStreamKey);
        return text + "stream=" + (stream ? std::string(stream->begin(), stream->end()) : std::string());
    };
    std::string first;
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        {
            TfrmMain main({"/Q"});
            main.resize(1231, 917);
            ASSERT_NE(Open(main), nullptr);
            QApplication::processEvents();
            Run(main, "actCloseAllExit");
            ASSERT_TRUE(main.MdiArea().subWindowList().isEmpty());
        }
        if (run == 0) first = stored();
        else EXPECT_EQ(stored(), first);
    }
}

TEST_F(PaneCommandsTest, ExportAndImportWithTheUserSettingsFile) {
    TfrmMain main({"/Q"});
    DocumentWindow* window = Open(main);
    DockSite& site = window->Docking();
    const std::string file = config_.Path("exported.ini");
    const std::string empty = config_.Path("no-layout.ini");
    SettingsStore(empty).Save();

    // Nothing while maximized.
    Run(main, "actMaximizeMainGraph");
    window->ExportPaneLayout(file);
    EXPECT_FALSE(std::filesystem::exists(file));
    Run(main, "actMaximizeMainGraph");

    Run(main, "actShowDiffPane");
    window->ExportPaneLayout(file);
    EXPECT_TRUE(site.Model().Locked());  // locked again after the write
    const SettingsStore exported(file);
    EXPECT_EQ(exported.ReadString(kDockableWindowsSection, kDockDataStreamKey, "").rfind("hex:", 0), 0u);
    EXPECT_TRUE(GetUserSettings().LockPanes);

    // A file without the stream changes nothing; the exported one brings the hidden pane back
    // hidden and the panes unlocked when its "Lock panes" says so.
    Run(main, "actShowDiffPane");
    window->ImportPaneLayout(empty);
    EXPECT_TRUE(site.Model().Visible(PaneId::SecondaryGraphics));
    GetUserSettings().LockPanes = false;
    window->ImportPaneLayout(file);
    EXPECT_FALSE(site.Model().Visible(PaneId::SecondaryGraphics));
    EXPECT_FALSE(site.Model().Locked());
    for (PaneId pane : {PaneId::MainGraphics, PaneId::SecondaryGraphics, PaneId::PageControl})
        EXPECT_EQ(site.Model().Place(pane), PanePlace::Site);
    EXPECT_EQ(site.Pages()->count(), 4);
}

}  // namespace
}  // namespace qv::test

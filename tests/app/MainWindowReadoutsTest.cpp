// The read-outs of the "Display Toolbar" on the real main window, offscreen: static cells of a
// fixed width with a bump border, set through the main window's read-out setters; and the
// toolbars list of View > Toolbars showing and hiding the real toolbars.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../common/EventLoopWait.h"
#include "ShellFixture.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/graphics/GraphicsView.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "app/MainWindowCustomizing.h"
#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarListItems.h"
#include "bars/BarItemLinks.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "bars/ExtItemControls.h"
#include "commands/BarModel.h"
#include "ui/bars/ToolbarWindow.h"
#include "bars/BarControlHost.h"
#include "document/ScanTransfer.h"

namespace qv::test {
namespace {

class MainWindowReadoutsTest : public ShellFixture {};

TEST_F(MainWindowReadoutsTest, TheDisplayToolbarShowsTheReadOutsAsFixedStaticCells) {
    GetUserSettings().WindowState = 0;
    TfrmMain main;
    main.setGeometry(20, 20, 1200, 800);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TuxBar* display = main.Bars().Bar("Display Toolbar");
    ASSERT_NE(display, nullptr);
    display->SetVisible(true);

    struct Expected {
        const char* Name;
        int Width;
    };
    const Expected expected[] = {{"uxBarStaticPosition", 160}, {"uxBarStaticPosition2", 160}, {"uxBarStaticIntensity", 130}};
    TuxBarStatic* statics[3] = {};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(expected[k].Name);
        auto* s = dynamic_cast<TuxBarStatic*>(main.Bars().Manager().FindItemByName(expected[k].Name));
        ASSERT_NE(s, nullptr);
        statics[k] = s;
        // At least the designed width; wider where the longest text needs it.
        EXPECT_GE(s->Width(), expected[k].Width);
        EXPECT_EQ(s->Alignment(), taLeftJustify);
        EXPECT_EQ(s->BorderStyle(), sbsBump);
        EXPECT_EQ(s->Category, 18);
        EXPECT_EQ(s->Visible(), ivAlways);
        ASSERT_EQ(s->LinkCount(), 1);
        TuxBarItemLink* link = s->Links(0);
        EXPECT_EQ(&link->Collection(), &display->ItemLinks());
        ASSERT_NE(dynamic_cast<TuxBarStaticControl*>(link->Control()), nullptr);
        EXPECT_EQ(link->ItemRect.Right - link->ItemRect.Left, s->Width());
    }

    // Caption + ": " + value, whatever the length, in the same cell.
    main.SetPositionText("12.345");
    main.Bars().SetReadoutCaption(MainWindowBars::Readout::Position, "Pos. [\xB0" "2Th.]");
    EXPECT_EQ(statics[0]->Caption(), "Pos. [\xB0" "2Th.]: 12.345");
    EXPECT_EQ(main.Bars().ShownReadout(MainWindowBars::Readout::Position), QString::fromUtf8("Pos. [°2Th.]: 12.345"));
    main.SetIntensityText("123456.5");
    EXPECT_EQ(statics[2]->Caption(), "Counts: 123456.5");
    const TRect r = statics[0]->Links(0)->ItemRect;
    EXPECT_EQ(r.Right - r.Left, statics[0]->Width());

    // Every caption a position read-out shows, with the widest value, fits inside its cell's
    // border and does not run into the next cell; so does the intensity.
    const int border = 2 * StaticBorderWidth(sbsBump);
    const auto fits = [&](int k, const std::string& text) {
        const TRect cell = statics[k]->Links(0)->ItemRect;
        const BarControlHost* host = statics[k]->Links(0)->Control()->Parent;
        return host != nullptr && host->TextWidth(text) + border < cell.Right - cell.Left;
    };
    std::vector<std::string> captions = PositionReadoutCaptions();
    ASSERT_NE(std::find(captions.begin(), captions.end(), std::string("Pos. [Sin2(\xBATh.)]")), captions.end());
    for (const std::string& caption : captions)
        for (const char* value : {"0.11706", "179.999", "883.0000", kWidestPositionValue})
            for (int k : {0, 1}) EXPECT_TRUE(fits(k, caption + ": " + value)) << caption << ": " << value;
    EXPECT_TRUE(fits(2, "Counts: " + std::string(kWidestIntensityValue)));
    const TRect first = statics[0]->Links(0)->ItemRect, second = statics[1]->Links(0)->ItemRect;
    EXPECT_LE(first.Right, second.Left);
}

// The read-outs show the cursor of the active document only: Ctrl+N after the cursor went over a
// scan shows empty read-outs in the new document, and so does the scan's window made active again
// until the cursor moves over it.
TEST_F(MainWindowReadoutsTest, ANewDocumentShowsNothingOfTheOthersReadOuts) {
    auto main = ShownMainWindow();
    main->OpenFile(Scan("CORUNDUM.RD"));
    DocumentWindow* scan = main->ActiveDocumentWindow();
    ASSERT_NE(scan, nullptr);
    GraphicsView& graph = *scan->Graphics().Main();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
    const auto shown = [&](MainWindowBars::Readout which) { return main->Bars().ShownReadout(which).toStdString(); };
    const auto value = [&](MainWindowBars::Readout which) {
        const std::string text = shown(which);
        return text.substr(text.find(": ") + 2);
    };
    for (const int x : {2, 3}) QTest::mouseMove(&graph, QPoint(graph.width() * x / 5, graph.height() / 2));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !value(MainWindowBars::Readout::Position).empty(); }));
    ASSERT_FALSE(value(MainWindowBars::Readout::Intensity).empty());

    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : main.get(), Qt::Key_N,
                    Qt::ControlModifier);
    ASSERT_EQ(main->DocumentWindows().size(), 2u);
    ASSERT_NE(main->ActiveDocumentWindow(), scan);
    for (const auto which : {MainWindowBars::Readout::Position, MainWindowBars::Readout::Position2,
                             MainWindowBars::Readout::Intensity}) {
        EXPECT_EQ(value(which), "") << shown(which);
        EXPECT_EQ(shown(which).substr(shown(which).size() - 2), ": ");
    }
    main->MdiArea().setActiveSubWindow(qobject_cast<QMdiSubWindow*>(scan->parentWidget()));
    ASSERT_EQ(main->ActiveDocumentWindow(), scan);
    EXPECT_EQ(value(MainWindowBars::Readout::Position), "");
}

TEST_F(MainWindowReadoutsTest, TheToolbarsListShowsAndHidesTheMainWindowsToolbars) {
    GetUserSettings().WindowState = 0;
    TfrmMain main;
    main.setGeometry(20, 20, 1200, 800);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    TuxBarManager& m = main.Bars().Manager();
    auto* list = dynamic_cast<TuxBarToolbarsListItem*>(m.FindItemByName(kToolbarsListItemName));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Caption(), "&Toolbars");

    list->BuildToolbarList();
    TuxBarItemLinks& links = list->ItemLinks();
    TuxBar* hidden = nullptr;
    TuxBarItem* entry = nullptr;
    for (int i = 0; i < links.Count() && hidden == nullptr; ++i) {
        const int tag = list->TagOf(*links[i]->Item());
        if (tag < 0 || tag >= m.BarCount() || m.Bar(tag).Visible()) continue;
        hidden = &m.Bar(tag);
        entry = links[i]->Item();
    }
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(entry->Caption(), hidden->Caption());
    EXPECT_FALSE(dynamic_cast<TuxBarButton*>(entry)->Down());
    EXPECT_EQ(ToolbarWindowOf(*hidden), nullptr);

    // A click shows the bar in a window of its own; opened again, the list has it down, and a
    // second click hides it.
    entry->Click();
    EXPECT_TRUE(hidden->Visible());
    EXPECT_NE(ToolbarWindowOf(*hidden), nullptr);
    list->BuildToolbarList();
    TuxBarButton* again = nullptr;
    for (int i = 0; i < links.Count(); ++i)
        if (links[i]->Caption() == hidden->Caption()) again = dynamic_cast<TuxBarButton*>(links[i]->Item());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Down());
    again->Click();
    EXPECT_FALSE(hidden->Visible());

    // Its last entry, "&Customize...", opens the customising dialog of the main window.
    list->BuildToolbarList();
    ASSERT_GT(links.Count(), 0);
    TuxBarItem* customize = links[links.Count() - 1]->Item();
    EXPECT_EQ(customize->Caption(), "&Customize...");
    ASSERT_NE(main.Customizing(), nullptr);
    EXPECT_FALSE(main.Customizing()->DialogOpen());
    customize->Click();
    EXPECT_TRUE(main.Customizing()->DialogOpen());
    EXPECT_TRUE(m.IsCustomizing);
    main.Customizing()->Customizing().SetCustomizing(m, false);
}

}  // namespace
}  // namespace qv::test

// The read-outs of the "Display Toolbar" on the real main window, offscreen: static cells of a
// fixed width with a bump border, set through the main window's read-out setters.
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "ShellFixture.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "bars/BarExtItems.h"
#include "bars/BarItemLinks.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "bars/ExtItemControls.h"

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
        EXPECT_EQ(s->Width(), expected[k].Width);
        EXPECT_EQ(s->Alignment(), taLeftJustify);
        EXPECT_EQ(s->BorderStyle(), sbsBump);
        EXPECT_EQ(s->Category, 18);
        EXPECT_EQ(s->Visible(), ivAlways);
        ASSERT_EQ(s->LinkCount(), 1);
        TuxBarItemLink* link = s->Links(0);
        EXPECT_EQ(&link->Collection(), &display->ItemLinks());
        ASSERT_NE(dynamic_cast<TuxBarStaticControl*>(link->Control()), nullptr);
        EXPECT_EQ(link->ItemRect.Right - link->ItemRect.Left, expected[k].Width);
    }

    // Caption + ": " + value, whatever the length, in the same cell.
    main.SetPositionText("12.345");
    main.SetPositionCaption("Pos. [\xB0" "2Th.]");
    EXPECT_EQ(statics[0]->Caption(), "Pos. [\xB0" "2Th.]: 12.345");
    EXPECT_EQ(main.PositionReadout(), QString::fromUtf8("Pos. [°2Th.]: 12.345"));
    main.SetIntensityText("123456.5");
    EXPECT_EQ(statics[2]->Caption(), "Counts: 123456.5");
    const TRect r = statics[0]->Links(0)->ItemRect;
    EXPECT_EQ(r.Right - r.Left, 160);
}

}  // namespace
}  // namespace qv::test

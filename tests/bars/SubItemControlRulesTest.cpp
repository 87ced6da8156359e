/*
 * Drives the sub-menu rules through fake windows and a clock advanced by hand, checking when menus
 * open or close and which events fire. The controls share one hover timer, so a wait begun by one
 * can be restarted, dropped or settled early by another. Tests move the selection with Activate
 * and Deactivate, advance the clock, then read the window flags and the event log.
 */
#include "bars/SubItemControlRules.h"

#include <gtest/gtest.h>

#include <memory>

#include "FakeTimers.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"

namespace qv {
namespace {

struct FakeSubWindow : SubItemWindowPort {
    // Tests set these flags directly to pose a situation; opened counts calls, so it still shows
    // an opening after the menu has closed again.
    bool inMenu = true, menuMode = false, open = false;
    int opened = 0;
    bool selectFirst = false;
    bool InPopupMenu() const override { return inMenu; }
    bool ToolbarInMenuMode() const override { return menuMode; }
    bool SubMenuOpen() const override { return open; }
    bool OpenSubMenu(bool SelectFirst) override {
        open = true;
        ++opened;
        selectFirst = SelectFirst;
        return true;
    }
    void CloseSubMenu() override { open = false; }
};

const char subItemForm = 0;
// Only the addresses matter: they act as identities for menus and parents, so the zero values are
// never read.
const char menuM = 0, parentP = 0, menuOfA = 0;

struct SubItemFixture : ::testing::Test {
    BarLibrary lib;
    TuxBarManager m{lib, &subItemForm};
    test::FakeTimers timers;
    // Members are destroyed in reverse order, so the timer must stay declared above the controls
    // that refer to it.
    SubMenuHoverTimer hover{timers};
    std::vector<std::string> events;
    TuxBarSubItem& Item(const std::string& name) {
        auto& s = m.Add<TuxBarSubItem>(name, 0);
        s.OnPopup = [this, name](TuxBarItem&) { events.push_back(name + ".OnPopup"); };
        s.OnClick = {[this, name](void*) { events.push_back(name + ".OnClick"); }, nullptr};
        s.OnCloseUp = [this, name](TuxBarItem&) { events.push_back(name + ".OnCloseUp"); };
        return s;
    }
    // Item uses m and its handlers write to events, so both must be declared before these
    // references.
    TuxBarSubItem& a = Item("A");
    TuxBarSubItem& b = Item("B");
    TuxBarSubItem& c = Item("C");
    FakeSubWindow wa, wb, wc;
    SubItemControlRules ca{hover, a, wa, &menuM, &parentP};
    SubItemControlRules cb{hover, b, wb, &menuM, &parentP};
    SubItemControlRules cc{hover, c, wc, &menuOfA, &menuM};  // in A's sub-menu
    void SetUp() override {
        m.OnClickItem = [this](TuxBarItem& i) { events.push_back("manager.OnClickItem(" + i.Name + ")"); };
    }
};

TEST_F(SubItemFixture, HoveringOpensAfter400MsAndEachOpeningFiresThreeEvents) {
    ca.Activate(false);
    timers.Advance(399);
    EXPECT_FALSE(wa.open);
    // The item counts as active during the wait; only the opening is delayed.
    EXPECT_TRUE(ca.Active());
    timers.Advance(1);
    EXPECT_TRUE(wa.open);
    EXPECT_EQ(events, (std::vector<std::string>{"A.OnPopup", "manager.OnClickItem(A)", "A.OnClick"}));
}

TEST_F(SubItemFixture, AnotherSubItemWithinTheWaitRestartsIt) {
    ca.Activate(false);
    timers.Advance(300);
    ca.Deactivate(false);  // the selection moves on
    cb.Activate(false);
    // B's wait began at 300 ms, so at 600 ms it has run for 300 of its 400 and ends at 700.
    timers.Advance(300);
    EXPECT_FALSE(wb.open);
    timers.Advance(100);
    EXPECT_TRUE(wb.open);
    EXPECT_EQ(wa.opened, 0);
}

TEST_F(SubItemFixture, LeavingAnOpenSubItemClosesItsMenuUnlessTheMouseEntersIt) {
    ca.Activate(true);
    ca.Deactivate(false);
    timers.Advance(399);
    EXPECT_TRUE(wa.open);
    timers.Advance(1);
    EXPECT_FALSE(wa.open);
    EXPECT_EQ(events.back(), "A.OnCloseUp");

    // Again, but the mouse goes into A's menu: the menu keeps A selected and a sub-item there
    // starts its own wait without closing A.
    ca.Activate(true);
    // This starts a 400 ms wait to close A. Activating A again after 200 ms drops it, leaving the
    // timer free for C's wait.
    ca.Deactivate(false);
    timers.Advance(200);
    ca.Activate(false);  // the parent hot-tracks the item that opened the menu
    cc.Activate(false);
    timers.Advance(1000);
    EXPECT_TRUE(wa.open);
    EXPECT_TRUE(wc.open);
}

TEST_F(SubItemFixture, APendingControlInTheSameMenuClosesAtOnce) {
    ca.Activate(true);
    ca.Deactivate(false);
    cb.Activate(false);  // B in the same menu as A
    // The clock has not moved: B's activation carries out A's pending close at once instead of
    // cancelling it.
    EXPECT_FALSE(wa.open);
    timers.Advance(400);
    EXPECT_TRUE(wb.open);
}

TEST_F(SubItemFixture, OnToolbarsMenusOpenAtOnceOnlyInMenuMode) {
    wa.inMenu = false;
    ca.Activate(false);
    // Even far beyond 400 ms, hovering opens nothing while the toolbar is outside menu mode.
    timers.Advance(1000);
    EXPECT_FALSE(wa.open);
    wa.menuMode = true;
    ca.ControlEnter(true);
    EXPECT_TRUE(wa.open);
    EXPECT_FALSE(wa.selectFirst);
    // A second click leaves it open in the enhanced style, closes it in the standard one.
    ca.ControlEnter(true);
    EXPECT_TRUE(wa.open);
    m.SetStyle(bmsStandard);
    ca.ControlEnter(true);
    EXPECT_FALSE(wa.open);
}

TEST_F(SubItemFixture, RightOpensTheMenuWithItsFirstItemSelected) {
    EXPECT_FALSE(ca.KeyDown(0x25));
    EXPECT_TRUE(ca.KeyDown(vkRight));
    EXPECT_TRUE(wa.open);
    EXPECT_TRUE(wa.selectFirst);
}

TEST_F(SubItemFixture, ADisabledItemDoesNotOpen) {
    a.SetEnabled(false);
    ca.Activate(true);
    EXPECT_FALSE(wa.open);
    // The log stays empty because a refused opening must not fire OnPopup either.
    EXPECT_TRUE(events.empty());
}

TEST_F(SubItemFixture, AControlThatGoesEndsItsWait) {
    // The window is declared before the control and so outlives it; hover, a fixture member,
    // outlives both and must drop its pending entry when the control goes.
    FakeSubWindow w;
    auto control = std::make_unique<SubItemControlRules>(hover, a, w, &menuM, &parentP);
    control->Activate(false);
    control.reset();
    timers.Advance(400);  // the timer must not reach the freed control
    EXPECT_EQ(w.opened, 0);
    EXPECT_EQ(hover.Pending(), nullptr);
}

}  // namespace
}  // namespace qv

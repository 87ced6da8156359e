/*
 * Drives BarHints with a fake clock, a recording window and a scripted selection, so its delays
 * can be stepped by the millisecond and no display is needed. A test puts an item into the
 * scripted environment, calls UpdateHint, advances the timers and then reads what the window
 * recorded. The manager is held by pointer, because one test destroys it while a hint is showing.
 * HintPlacement is a plain function and is checked on its own with fixed rectangles.
 */
#include "bars/BarHints.h"

#include <gtest/gtest.h>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/FakeTimers.h"

namespace qv {
namespace {

struct RecordingHintWindow : BarHintWindow {
    bool visible = false;
    std::string text;
    BarPoint at;
    // Hide does not touch this count, so a count of zero proves that no hint came up even for a
    // moment, which visible alone could not show.
    int shows = 0;
    void ShowAt(BarPoint Point, const std::string& Text, const TuxBarManager&) override {
        visible = true;
        text = Text;
        at = Point;
        ++shows;
    }
    void Hide() override { visible = false; }
    bool IsVisible() const override { return visible; }
};

struct ScriptedEnvironment : BarHintEnvironment {
    Selected selected;
    BarPoint cursor{100, 200};
    Selected SelectedItemControl(const TuxBarManager&) const override { return selected; }
    BarPoint CursorPos() const override { return cursor; }
};

int form;

struct HintFixture : ::testing::Test {
    BarLibrary lib;
    test::FakeTimers timers;
    RecordingHintWindow window;
    ScriptedEnvironment env;
    BarHints hints{lib, timers, window, env};
    // Declared after hints, so it is destroyed before it: a manager that goes away still finds the
    // hints alive to stop its timers. The references below point to items of this manager and
    // dangle once it is reset.
    std::unique_ptr<TuxBarManager> m = std::make_unique<TuxBarManager>(lib, &form);
    TuxBarItem& open = m->AddItem("Open");
    TuxBarItem& save = m->AddItem("Save");

    void SetUp() override {
        open.Hint = "Open|Opens a document";
        open.SetShortCut(scCtrl | 'O');
        save.Hint = "Save";
    }
    // The mouse comes to rest on Item (nullptr: leaves the items).
    void Hover(TuxBarItem* Item) {
        // The last flag is true only with an item; a later test sets it to false beside a real
        // item and expects no hint.
        env.selected = {Item, false, Item != nullptr};
        hints.UpdateHint(*m, true);
    }
};

TEST_F(HintFixture, ShowsAfterASecondOfRestAndGoesAfterTen) {
    Hover(&open);
    timers.Advance(999);
    EXPECT_FALSE(window.visible);
    timers.Advance(1);
    ASSERT_TRUE(window.visible);
    EXPECT_EQ(window.text, "Open");
    // The cursor stands at (100, 200) and the hint is asked for 20 px lower, 200 + 20 = 220.
    EXPECT_EQ(window.at, (BarPoint{100, 220}));
    // The ten seconds count from the moment of showing: 9999 ms later the hint still stands, and
    // one more millisecond takes it away.
    timers.Advance(9999);
    EXPECT_TRUE(window.visible);
    timers.Advance(1);
    EXPECT_FALSE(window.visible);
    // Timed out: no grace time, the next item waits its second again.
    EXPECT_FALSE(hints.JustHidden());
    Hover(&save);
    EXPECT_FALSE(window.visible);
    timers.Advance(1000);
    EXPECT_EQ(window.text, "Save");
}

TEST_F(HintFixture, FollowsTheMouseAtOnceWhileShownAndWithinTheGraceTime) {
    Hover(&open);
    timers.Advance(1000);
    Hover(&save);  // shown: replaced at once
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.text, "Save");

    Hover(nullptr);  // off the items: hidden, grace time runs
    EXPECT_FALSE(window.visible);
    EXPECT_TRUE(hints.JustHidden());
    // One millisecond before the grace time of 400 ms ends, so the next hover shows at once;
    // further down the full 400 ms pass and the wait starts anew.
    timers.Advance(399);
    Hover(&open);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.text, "Open");

    Hover(nullptr);
    timers.Advance(400);
    EXPECT_FALSE(hints.JustHidden());
    Hover(&save);
    EXPECT_FALSE(window.visible);
    timers.Advance(1000);
    EXPECT_TRUE(window.visible);
}

TEST_F(HintFixture, CancelledWhileWaitingShowsNothing) {
    Hover(&open);
    timers.Advance(500);
    env.selected = {};
    hints.UpdateHint(*m, false);
    timers.Advance(5000);
    EXPECT_EQ(window.shows, 0);
    EXPECT_EQ(timers.Running(), 0u);
}

TEST_F(HintFixture, WhatTheHintSays) {
    struct Case {
        bool enabled, showForDisabled, withShortCut;
        TuxBarItem* item;
        const char* text;  // nullptr: no hint
    };
    const Case cases[] = {
        {true, true, true, &open, "Open (Ctrl+O)"}, {true, true, true, &save, "Save"},
        {true, true, false, &open, "Open"},         {false, true, false, &open, "Open"},
        {false, false, false, &open, nullptr},
    };
    for (const auto& c : cases) {
        // Assigned in place, because hints holds on to this very window object; a replaced object
        // would no longer be the one it shows.
        window = {};
        c.item->SetEnabled(c.enabled);
        m->ShowHintForDisabledItems = c.showForDisabled;
        m->ShowShortCutInHint = c.withShortCut;
        Hover(c.item);
        timers.Advance(1000);
        if (c.text == nullptr) {
            EXPECT_FALSE(window.visible) << c.item->Name;
        } else {
            EXPECT_TRUE(window.visible);
            EXPECT_EQ(window.text, c.text);
        }
        // Leaving the item and letting the 400 ms run out makes the next case start with a full
        // wait instead of inheriting the grace time.
        Hover(nullptr);
        timers.Advance(400);
    }
}

TEST_F(HintFixture, NoHintInOpenMenusWhileCustomisingOrSwitchedOff) {
    env.selected = {&open, true, true};  // an open menu in keyboard mode
    hints.UpdateHint(*m, true);
    timers.Advance(2000);
    EXPECT_EQ(window.shows, 0);

    m->IsCustomizing = true;
    Hover(&open);
    m->IsCustomizing = false;
    m->ShowHint = false;
    Hover(&open);
    timers.Advance(2000);
    EXPECT_EQ(window.shows, 0);

    // The item control under the cursor is another one: nothing.
    m->ShowHint = true;
    env.selected = {&open, false, false};
    hints.UpdateHint(*m, true);
    timers.Advance(1000);
    EXPECT_EQ(window.shows, 0);

    // An explicit text needs no item.
    env.selected = {};
    hints.UpdateHint(*m, true, "Explicit");
    timers.Advance(1000);
    EXPECT_EQ(window.text, "Explicit");
}

TEST_F(HintFixture, AManagerGoingStopsItsTimers) {
    Hover(&open);
    timers.Advance(1000);
    ASSERT_TRUE(window.visible);
    m.reset();
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(timers.Running(), 0u);
    timers.Advance(20000);  // nothing fires into the freed manager
}

TEST(HintPlacement, StaysInsideTheWorkArea) {
    const TRect area{0, 0, 1600, 1000};
    // Worked rows: 1580 + 80 = 1660 passes the right edge 1600, so the left becomes 1600 - 80 =
    // 1520. 990 + 20 = 1010 passes the bottom 1000, so the top becomes 990 - 50 = 940. With a
    // height of 2000 the same step gives 30 - 50 = -20, which is then held at the top edge 0.
    const struct {
        BarPoint point;
        int w, h;
        BarPoint at;
    } cases[] = {
        {{100, 220}, 80, 20, {100, 220}},    // below the cursor
        {{1580, 220}, 80, 20, {1520, 220}},  // ends at the right edge
        {{100, 990}, 80, 20, {100, 940}},    // near the bottom: 50 px higher
        {{-30, -40}, 80, 20, {0, 0}},        // never left of or above the area
        {{100, 30}, 80, 2000, {100, 0}},     // taller than the area below: top edge
    };
    for (const auto& c : cases) EXPECT_EQ(HintPlacement(c.point, c.w, c.h, area), c.at);
}

}  // namespace
}  // namespace qv

/*
 * Exercises the editing of edit and combo items, the rules of the drop-down list and the layout of
 * the edit controls, all without a real window. EditFixture builds a manager with one bar and logs
 * the items' handlers as strings in events, so a test can check both what fired and in which
 * order. A session stands between item and editor: typed text stays in the session until Enter,
 * Tab or, with AlwaysSaveText, a loss of focus stores it in the item. ListFixture puts the list
 * rules on top of a focused combo session whose list is already open. Sessions need
 * SetFocused(true) before typing, and again after a key has closed the editor.
 */
#include "bars/EditControlRules.h"

#include <gtest/gtest.h>

#include "bars/BarControlHost.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"

namespace qv {
namespace {

constexpr int vkA = 0x41;

// Only the address matters: it tells the manager which form it belongs to.
const char editForm = 0;

// Member order counts here. The manager needs lib, the bar comes from the manager, and edit and
// editLink are made by Item and LinkTo, which use m, bar and events, so those must be declared
// first.
struct EditFixture : ::testing::Test {
    BarLibrary lib;
    TuxBarManager m{lib, &editForm};
    TuxBar& bar = m.AddBar("Bar");
    std::vector<std::string> events;
    template <class T>
    T& Item(const std::string& name) {
        T& e = m.Add<T>(name, 0);
        // Logs the item's text as it is when the event fires, so "OnChange:new" also shows that
        // the text was stored before the handler ran. The cast is unchecked, so T must derive from
        // TuxBarWindowItem.
        e.OnChange = [this](TuxBarItem& i) {
            events.push_back("OnChange:" + static_cast<TuxBarWindowItem&>(i).Text());
        };
        e.OnCurChange = [this](TuxBarItem&) { events.push_back("OnCurChange"); };
        // Key comes by reference and is left as it is, so logging does not stop the key from
        // having its usual effect.
        e.OnKeyDown = [this](TuxBarItem&, int& Key, std::uint8_t) { events.push_back("OnKeyDown:" + std::to_string(Key)); };
        return e;
    }
    TuxBarItemLink& LinkTo(TuxBarItem& item) {
        TuxBarItemLink& l = bar.ItemLinks().Add();
        l.SetItem(&item);
        return l;
    }
    TuxBarEdit& edit = Item<TuxBarEdit>("Edit");
    TuxBarItemLink& editLink = LinkTo(edit);
};

// The log gives the order: the text is stored first, then the key is reported. A single OnChange
// shows that closing the editor afterwards does not store again, even with AlwaysSaveText on.
TEST_F(EditFixture, EnterAndTabStoreTheTextOnceBeforeOnKeyDownHearsTheKey) {
    struct Case {
        int key;
        BarEditKeyOutcome outcome;
    };
    // Fields not named keep their defaults, so the comparison also proves that Enter does not move
    // on to the next item and Tab does not close the chain.
    const Case cases[] = {
        {vkReturn, {.Swallowed = true, .EditorClosed = true, .ChainClosed = true}},
        {vkTab, {.Swallowed = true, .EditorClosed = true, .MoveToNext = true}},
    };
    for (const Case& c : cases) {
        for (bool always : {false, true}) {
            m.AlwaysSaveText = always;
            // The previous round left "new" in the item. Without going back to "old", storing
            // "new" would be no change to observe; clearing events afterwards drops whatever this
            // call logged.
            edit.SetText("old");
            events.clear();
            BarEditSession s(edit, editLink);
            s.SetFocused(true);
            s.Type("new");
            EXPECT_EQ(s.KeyDown(c.key, 0), c.outcome);
            EXPECT_EQ(edit.Text(), "new");
            EXPECT_EQ(events, (std::vector<std::string>{"OnCurChange", "OnChange:new", "OnKeyDown:" + std::to_string(c.key)}))
                << c.key << " " << always;
            EXPECT_FALSE(s.Focused());
        }
    }
    EXPECT_GT(editLink.UseCount, 0);  // Enter counts as a use of the link
}

TEST_F(EditFixture, EscapeKeepsTheTextAClickElsewhereSavesOnlyWithAlwaysSaveText) {
    for (bool always : {false, true}) {
        m.AlwaysSaveText = always;
        edit.SetText("old");
        BarEditSession s(edit, editLink);
        s.SetFocused(true);
        s.Type("typed");
        // Escape closes the editor too, yet must not be taken for a loss of focus: the old text
        // has to survive even when AlwaysSaveText is on.
        const BarEditKeyOutcome out = s.KeyDown(vkEscape, 0);
        EXPECT_TRUE(out.EditorClosed && out.Reselected);
        EXPECT_EQ(edit.Text(), "old") << always;

        s.SetFocused(true);
        s.Type("typed");
        s.SetFocused(false);  // the focus went elsewhere
        EXPECT_EQ(edit.Text(), always ? "typed" : "old");
    }
}

TEST_F(EditFixture, OnCurChangeFiresOnlyForTyping) {
    edit.SetText("start");
    BarEditSession s(edit, editLink);
    events.clear();
    s.SetFocused(true);
    EXPECT_EQ(s.GetEditText(), "start");
    // Setting the editor's text from code is silent; only Type counts as the user's change.
    s.SetEditText("by the program");
    EXPECT_TRUE(events.empty());
    s.Type("by the user");
    s.Type("by the user");  // no change
    EXPECT_EQ(events, (std::vector<std::string>{"OnCurChange"}));
}

TEST_F(EditFixture, TheWholeTextIsReadAndMaxLengthLimitsTyping) {
    BarEditSession s(edit, editLink);
    s.SetFocused(true);
    const std::string longText(300, 'x');
    s.Type(longText);
    EXPECT_EQ(s.GetEditText(), longText);  // MaxLength 0: no limit, also for reading
    s.KeyDown(vkReturn, 0);
    EXPECT_EQ(edit.Text(), longText);
    // The limit acts on typing in the same session: of the 300 characters only the first 10
    // arrive. ReadOnly, set while the editor has the focus, then makes Type leave the text alone.
    edit.SetMaxLength(10);
    s.SetFocused(true);
    s.Type(longText);
    EXPECT_EQ(s.GetEditText(), std::string(10, 'x'));
    edit.ReadOnly = true;
    s.Type("changed");
    EXPECT_EQ(s.GetEditText(), std::string(10, 'x'));
}

TEST_F(EditFixture, AKeyDownHandlerThatClearsTheKeySwallowsIt) {
    edit.OnKeyDown = [](TuxBarItem&, int& Key, std::uint8_t) {
        // A handler that sets Key to 0 cancels the key's own action. For Escape this means the
        // handler runs before the editor would close, so the outcome has Swallowed alone and the
        // focus stays.
        if (Key == vkEscape || Key == vkA) Key = 0;
    };
    BarEditSession s(edit, editLink);
    s.SetFocused(true);
    EXPECT_EQ(s.KeyDown(vkA, 0), (BarEditKeyOutcome{.Swallowed = true}));
    EXPECT_EQ(s.KeyDown(vkEscape, 0), (BarEditKeyOutcome{.Swallowed = true}));
    EXPECT_TRUE(s.Focused());
    edit.OnKeyDown = nullptr;
    EXPECT_EQ(s.KeyDown(vkA, 0), BarEditKeyOutcome{});  // into the edit window
}

// ---- Combos

TEST_F(EditFixture, F4AndAltDownOpenAndCloseTheListWithoutReachingOnKeyDown) {
    auto& combo = Item<TuxBarCombo>("Combo");
    combo.SetItems({"a", "b"});
    TuxBarItemLink& link = LinkTo(combo);
    // Declared before the session, so the counter outlives it and the handler's reference stays
    // valid while the session is destroyed.
    int closeUps = 0;
    combo.OnCloseUp = [&](TuxBarItem&) { ++closeUps; };
    BarListComboSession s(combo, link);
    s.SetFocused(true);
    events.clear();
    EXPECT_TRUE(s.KeyDown(vkF4, 0).Swallowed);
    EXPECT_TRUE(s.DroppedDown());
    EXPECT_TRUE(combo.DropDownOpen);
    EXPECT_TRUE(s.KeyDown(vkF4, 0).Swallowed);
    EXPECT_FALSE(s.DroppedDown());
    EXPECT_EQ(closeUps, 1);
    s.KeyDown(vkDown, ssAlt);
    EXPECT_TRUE(s.DroppedDown());
    // The open list takes the arrows.
    EXPECT_TRUE(s.KeyDown(vkDown, 0).ToDropDown);
    s.KeyDown(vkUp, ssAlt);
    EXPECT_FALSE(s.DroppedDown());
    // None of the keys that opened, closed or moved in the list was logged, neither as a key nor
    // as a text change.
    EXPECT_TRUE(events.empty());
    combo.ReadOnly = true;
    s.KeyDown(vkF4, 0);
    EXPECT_FALSE(s.DroppedDown());  // a read-only combo never drops down
}

TEST_F(EditFixture, UpAndDownStepWithoutTheListEnterTakesTheStep) {
    auto& combo = Item<TuxBarCombo>("Combo");
    combo.SetItems({"one", "two", "three"});
    TuxBarItemLink& link = LinkTo(combo);
    BarListComboSession s(combo, link);
    s.SetFocused(true);
    events.clear();
    // From no selection (-1) the four Downs give 0, 1, 2 and 2 again, as stepping stops at the
    // last string; Up then gives 1, "two".
    const int steps[] = {vkDown, vkDown, vkDown, vkDown, vkUp};
    for (int k : steps) EXPECT_TRUE(s.KeyDown(k, 0).Swallowed);
    EXPECT_FALSE(s.DroppedDown());
    EXPECT_EQ(s.CurItemIndex(), 1);
    EXPECT_EQ(s.GetEditText(), "two");
    EXPECT_EQ(combo.ItemIndex(), -1);  // not yet taken
    s.KeyDown(vkReturn, 0);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), "two");
    // The steps log nothing. Enter stores the stepped-to string with one OnChange and then reports
    // itself, 13 being vkReturn.
    EXPECT_EQ(events, (std::vector<std::string>{"OnChange:two", "OnKeyDown:13"}));
    // Up does not step above the first string.
    s.SetFocused(true);
    EXPECT_EQ(s.CurItemIndex(), 1);
    s.KeyDown(vkUp, 0);
    s.KeyDown(vkUp, 0);
    EXPECT_EQ(s.CurItemIndex(), 0);
}

// The release belonging to the opening press must leave the list open. With the list open, it is
// the release of the next click on the button that closes it, not the press.
TEST_F(EditFixture, TheClickThatOpenedTheListDoesNotCloseIt) {
    auto& combo = Item<TuxBarCombo>("Combo");
    BarComboSession s(combo, LinkTo(combo));
    s.MousePress(false);
    EXPECT_FALSE(s.DroppedDown());  // on the text, not the button
    s.MousePress(true);
    s.MouseRelease(true);
    EXPECT_TRUE(s.DroppedDown());
    s.MousePress(true);
    EXPECT_TRUE(s.DroppedDown());
    s.MouseRelease(true);
    EXPECT_FALSE(s.DroppedDown());
    // For a rectangle with left 10, top 5, right 110 and bottom 27, the first form gives the
    // bottom edge, moved right by the 30: 10 + 30 = 40. The second gives the top right corner and
    // leaves the 30 out.
    EXPECT_EQ(ComboDropDownAnchor({10, 5, 110, 27}, false, 30), (BarPoint{40, 27}));
    EXPECT_EQ(ComboDropDownAnchor({10, 5, 110, 27}, true, 30), (BarPoint{110, 5}));
}

// ---- The drop-down list

struct ListFixture : EditFixture {
    TuxBarCombo& combo = Item<TuxBarCombo>("Combo");
    TuxBarItemLink& link = LinkTo(combo);
    BarListComboSession session{combo, link};
    BarDropDownListRules list{combo, &session};
    int closed = 0;
    // Runs after the members exist. The session takes the focus before the list drops, as in real
    // use.
    void SetUp() override {
        combo.SetItems({"a", "b", "c", "d", "e", "f"});
        list.CloseMenus = [this] { ++closed; };
        session.SetFocused(true);
        session.SetDroppedDown(true);
    }
};

TEST_F(ListFixture, PressOnTheComboDragIntoTheListReleaseOverARow) {
    list.DroppedWithButtonHeld();
    // Row -1 outside the list leaves the press pending; it ends when the mouse first comes inside.
    list.MouseMove(false, -1);
    EXPECT_TRUE(list.MouseDownPending());
    list.MouseMove(true, 1);
    EXPECT_FALSE(list.MouseDownPending());
    list.MouseMove(true, 2);
    EXPECT_EQ(session.GetEditText(), "c");  // the editor shows the row under the mouse
    EXPECT_TRUE(list.ButtonUp(true, 2));
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(closed, 1);
    EXPECT_GT(link.UseCount, 0);
}

TEST_F(ListFixture, ReleasingBeforeEnteringTheListOnlyReleasesTheCapture) {
    list.DroppedWithButtonHeld();
    // False means no row was taken: the list stays up, the menus are not closed and the item keeps
    // index -1.
    EXPECT_FALSE(list.ButtonUp(false, -1));
    EXPECT_FALSE(list.HasCapture());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(BarDropDownListRules::ClientRect({0, 0, 100, 80}), (TRect{2, 2, 98, 78}));
}

TEST_F(ListFixture, TheFirstArrowSelectsTheTopVisibleRowBeforeMoving) {
    // With nothing selected the given top row 3 is the start, and Down goes on to 4. Later calls
    // pass 0, which has no effect once a row is selected: 4 goes to 5, the last of six rows.
    list.KeyDown(vkDown, 3);
    EXPECT_EQ(list.Selected(), 4);
    list.KeyDown(vkDown, 0);
    list.KeyDown(vkDown, 0);
    EXPECT_EQ(list.Selected(), 5);  // not past the last row
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(ListFixture, PageKeysMoveAPageAndStopAtTheEnds) {
    // With a page of 4: 0 + 4 = 4, then 8 is cut to 5, 5 - 4 = 1, and -3 is cut to 0.
    list.KeyDown(vkNext, 0, 4);
    EXPECT_EQ(list.Selected(), 4);  // the top row first, then a page
    list.KeyDown(vkNext, 0, 4);
    EXPECT_EQ(list.Selected(), 5);
    list.KeyDown(vkPrior, 0, 4);
    EXPECT_EQ(list.Selected(), 1);
    list.KeyDown(vkPrior, 0, 4);
    EXPECT_EQ(list.Selected(), 0);
}

TEST_F(EditFixture, TheListFollowsTheTypedTextWithoutChangingIt) {
    auto& combo = Item<TuxBarCombo>("Fruit");
    combo.SetItems({"Apple", "Abacus", "About"});
    BarListComboSession s{combo, LinkTo(combo)};
    s.SetFocused(true);
    struct Case {
        const char* typed;
        int index;
        bool select;
    };
    // Matching ignores case and takes the first string that begins with the typed text: "ab" skips
    // Apple and finds Abacus at 1. Select is set only when the whole string was typed; without a
    // match the index is -1.
    for (const Case c : {Case{"ab", 1, false}, Case{"ABACUS", 1, true}, Case{"abo", 2, false}, Case{"x", -1, false},
                         Case{"apple", 0, true}}) {
        SCOPED_TRACE(c.typed);
        s.Type(c.typed);
        const auto f = s.FollowText();
        EXPECT_EQ(f.Index, c.index);
        EXPECT_EQ(f.Select, c.select);
        EXPECT_EQ(s.CurItemIndex(), c.index);
        EXPECT_EQ(s.GetEditText(), c.typed);
    }
}

TEST(EditLayout, CaptionFrameAndButtonParts) {
    // Caption part: text width + 11 (flat) or + 6; nothing without a caption.
    EXPECT_EQ(EditCaptionPart(true, 40, true), 51);
    EXPECT_EQ(EditCaptionPart(true, 40, false), 46);
    EXPECT_EQ(EditCaptionPart(false, 40, false), 0);
    // The minimum is the caption part plus 20: 46 + 20 = 66.
    EXPECT_EQ(EditControlMinWidth(46), 66);
    EXPECT_EQ(EditControlHeight(19, 22, true), 22);
    EXPECT_EQ(EditControlHeight(19, 22, false), 19);

    // Standard: caption area text + 2, a 4-pixel gap, two frames; the combo's button at the end.
    const EditControlRects s = EditControlLayout({0, 0, 200, 20}, 40, false, 14);
    EXPECT_EQ(s.CaptionArea, (TRect{0, 0, 42, 20}));
    EXPECT_EQ(s.Gap, (TRect{42, 0, 46, 20}));
    EXPECT_EQ(s.EditPart, (TRect{46, 0, 200, 20}));
    // The button ends 2 pixels before the right edge, 198, and is 14 wide, so it starts at 184,
    // where Inside ends.
    EXPECT_EQ(s.Button, (TRect{184, 2, 198, 18}));
    EXPECT_EQ(s.Inside, (TRect{48, 2, 184, 18}));
    // Flat without caption: one frame, no gap.
    const EditControlRects f = EditControlLayout({10, 0, 110, 20}, -1, true, 0);
    EXPECT_TRUE(RectEmpty(f.CaptionArea) && RectEmpty(f.Gap) && RectEmpty(f.Button));
    EXPECT_EQ(f.Inside, (TRect{11, 1, 109, 19}));
}

}  // namespace
}  // namespace qv

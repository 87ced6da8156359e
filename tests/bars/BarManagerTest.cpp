/*
 * Exercises the bar manager and the helpers around it: window ownership, size metrics, item
 * categories, groups, the item class registry, menu texts, and the colour and font calculations. A
 * BarLibrary is created first and managers are attached to it, so the library has to outlive them.
 * The category tests share a fixture and reach items and toolbars through the category list,
 * because one change there has to renumber, hide or free many items. Tests build their own library
 * and manager, so no settings carry over from one to the next.
 */
#include "bars/BarManager.h"

#include <gtest/gtest.h>

#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/Bars.h"
#include "common/ExpectRaises.h"

namespace qv {
namespace {

// Counts the calls instead of installing anything, which lets a test tell one installation shared
// by several managers from one per manager.
struct CountingHooks : BarHookHost {
    int installed = 0, removed = 0;
    void InstallHooks() override { ++installed; }
    void RemoveHooks() override { ++removed; }
};

// Only the addresses are used, as the identities of two different windows; the values are never
// read.
int formA, formB;

TEST(BarManager, OneManagerPerWindowAndHooksFollowTheFirstAndLast) {
    // Declared before the library, which keeps the pointer, so the hooks are still alive when the
    // managers and the library go.
    CountingHooks hooks;
    BarLibrary lib(&hooks);
    // The same null owner is accepted further down, once MainForm names a window to fall back on.
    // A refused manager must leave the hooks uninstalled.
    test::ExpectRaises([&] { TuxBarManager m(lib, nullptr); },
                       "TuxBarManager should have as its Owner - TForm (TCustomForm)");
    EXPECT_EQ(hooks.installed, 0);
    {
        // Held by pointer so that the first manager can go while the second still lives.
        auto a = std::make_unique<TuxBarManager>(lib, &formA);
        // The refused manager must not disturb the one already registered for formA or touch the
        // hooks: below, installed is 1 and removed is still 0.
        test::ExpectRaises([&] { TuxBarManager m(lib, &formA); }, "A Form should contain only a single TuxBarManager");
        lib.MainForm = &formB;
        auto b = std::make_unique<TuxBarManager>(lib, nullptr);  // belongs to the main window
        EXPECT_EQ(b->OwnerForm(), &formB);
        EXPECT_EQ(lib.BarManagerByForm(&formB), b.get());
        EXPECT_EQ(hooks.installed, 1);
        // One manager is left, so the hooks have to stay. They are removed when b goes at the end
        // of the scope.
        a.reset();
        EXPECT_EQ(hooks.removed, 0);
        EXPECT_EQ(lib.Managers().size(), 1u);
    }
    EXPECT_EQ(hooks.installed, 1);
    EXPECT_EQ(hooks.removed, 1);
    EXPECT_TRUE(lib.Managers().empty());
}

TEST(BarManager, RecentThresholdFromPercents) {
    BarLibrary lib;
    TuxBarManager m(lib, &formA);
    EXPECT_EQ(m.MostRecentItemsPercents(), 95);
    EXPECT_EQ(m.RecentThreshold(), 20);
    // The threshold is 100 / (100 - percents), rounded up: 95 gives 100 / 5 = 20, and 67 gives 100
    // / 33, about 3.03, so 4. At 100 the divisor would be zero and the result is 0 instead; 150 is
    // first cut to 100 and so ends the same way.
    const struct {
        int percents, stored, threshold;
    } cases[] = {{100, 100, 0}, {95, 95, 20}, {50, 50, 2}, {150, 100, 0}, {99, 99, 100}, {0, 0, 1}, {67, 67, 4}};
    for (const auto& c : cases) {
        m.SetMostRecentItemsPercents(c.percents);
        EXPECT_EQ(m.MostRecentItemsPercents(), c.stored) << c.percents;
        EXPECT_EQ(m.RecentThreshold(), c.threshold) << c.percents;
    }
}

TEST(BarManager, StyleAndSizeMetrics) {
    BarLibrary lib;
    TuxBarManager m(lib, &formA);
    struct Case {
        TuxBarManagerStyle style;
        bool large;
        int glyph, width, height, arrow, gripOffset, gripArea, indent;
    };
    // Width is the glyph size plus 7 and height is the glyph size plus 6, so 16 gives 23 by 22 and
    // 32 gives 39 by 38. The flat style has an arrow one pixel narrower than the other two: 10
    // against 11, and 22 against 23. Grip sizes and the separator indent follow the style alone
    // and do not grow with large icons.
    const Case cases[] = {
        {bmsEnhanced, false, 16, 23, 22, 11, 1, 6, 12}, {bmsFlat, false, 16, 23, 22, 10, 1, 6, 8},
        {bmsStandard, false, 16, 23, 22, 11, 2, 9, 2},  {bmsEnhanced, true, 32, 39, 38, 23, 1, 6, 12},
        {bmsFlat, true, 32, 39, 38, 22, 1, 6, 8},       {bmsStandard, true, 32, 39, 38, 23, 2, 9, 2},
    };
    EXPECT_EQ(m.Style(), bmsEnhanced);
    for (const auto& c : cases) {
        m.SetStyle(c.style);
        m.SetLargeIcons(c.large);
        EXPECT_EQ(m.GlyphSize(), c.glyph);
        EXPECT_EQ(m.DefaultButtonWidth(), c.width);
        EXPECT_EQ(m.DefaultButtonHeight(), c.height);
        EXPECT_EQ(m.ArrowWidth(), c.arrow) << c.style << c.large;
        EXPECT_EQ(m.GripOffset(), c.gripOffset);
        EXPECT_EQ(m.GripAreaWidth(), c.gripArea);
        EXPECT_EQ(m.MenuSeparatorIndent(), c.indent);
    }
    // Out-of-range values are ignored; an even width is made odd.
    m.SetStyle(bmsEnhanced);
    // The loop ends with large icons on, and ArrowWidth() depends on that switch, so it is turned
    // off before the small width is read.
    m.SetLargeIcons(false);
    m.SetButtonArrowWidth(1);
    EXPECT_EQ(m.ArrowWidth(), 11);
    m.SetButtonArrowWidth(12);
    EXPECT_EQ(m.ArrowWidth(), 13);
    m.SetLargeButtonArrowWidth(0);
    EXPECT_EQ(m.LargeArrowWidth(), 13);
    // The flat style's one pixel reduction applies to the large width too: 13 reads as 12.
    m.SetStyle(bmsFlat);
    EXPECT_EQ(m.LargeArrowWidth(), 12);
    m.SetWaitForDockingTime(-1);
    EXPECT_EQ(m.WaitForDockingTime(), 21);
}

TEST(BarManager, DockColourSwitchesAutomaticColourOff) {
    BarLibrary lib;
    TuxBarManager m(lib, &formA);
    // The argument is the automatic colour, returned while no colour has been set. Once
    // SetDockColor has run, the stored colour wins over the one passed in.
    EXPECT_EQ(m.DockColor({1, 2, 3}), (BarRgb{1, 2, 3}));
    m.SetDockColor({9, 9, 9});
    EXPECT_FALSE(m.AutoDockColor());
    EXPECT_EQ(m.DockColor({1, 2, 3}), (BarRgb{9, 9, 9}));
}

TEST(BarColours, FlatBrushesFromSystemColours) {
    // The first argument is the face colour and the second the highlight. This highlight has only
    // a blue part, so in the blends, entries 2 to 4, red and green come out equal and blue stands
    // apart.
    const auto c = FlatBarColours({192, 192, 192}, {0, 0, 128}, {255, 255, 255}, {128, 128, 128});
    EXPECT_EQ(c[0], (BarRgb{102, 102, 102}));
    EXPECT_EQ(c[1], (BarRgb{202, 202, 202}));
    EXPECT_EQ(c[2], (BarRgb{207, 207, 219}));
    EXPECT_EQ(c[3], (BarRgb{129, 129, 185}));
    EXPECT_EQ(c[4], (BarRgb{180, 180, 218}));
    // A black or white face gives the highlight colour for the three blends; a blend never
    // leaves 0..255.
    const auto w = FlatBarColours({255, 255, 255}, {10, 20, 30}, {255, 255, 255}, {0, 0, 0});
    EXPECT_EQ(w[2], (BarRgb{10, 20, 30}));
    EXPECT_EQ(w[4], (BarRgb{10, 20, 30}));
    // One step below white, 254 escapes the special case above, so the blend is really calculated
    // and can overshoot.
    const auto hi = FlatBarColours({254, 254, 254}, {255, 255, 255}, {255, 255, 255}, {0, 0, 0});
    EXPECT_EQ(hi[4].R, 255);  // 256 before clamping
    // Pure red is neither black nor white, so this blend is calculated too, and its red part falls
    // below zero.
    const auto lo = FlatBarColours({255, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(lo[4].R, 0);  // -5 before clamping
}

TEST(BarFonts, ScaledBarFontIsAtLeastElevenPixels) {
    // Heights are negative, so larger text has the lower number. -8 and -10 are raised to 11
    // pixels, while -13 is already larger and passes unchanged.
    EXPECT_EQ(ScaledBarFontHeight(-8), -11);
    EXPECT_EQ(ScaledBarFontHeight(-10), -11);
    EXPECT_EQ(ScaledBarFontHeight(-13), -13);
}

// Three categories with two items each: items are named after their category and position.
struct CategoryFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the library comes first: the manager has to leave
    // the library's list while that list still exists.
    BarLibrary lib;
    TuxBarManager m{lib, &formA};
    void SetUp() override {
        // A new manager already has Default at index 0, so One becomes 1 and Two becomes 2. The
        // first digit of an item's name is its category at creation, and it stays as a record of
        // where the item started when categories move.
        m.Categories().Add("One");
        m.Categories().Add("Two");
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 2; ++i) m.AddItem("c" + std::to_string(c) + std::to_string(i), c);
    }
    // The name must belong to a living item, since the lookup gives null otherwise.
    int CategoryOf(const char* name) { return m.FindItemByName(name)->Category; }
};

TEST_F(CategoryFixture, DeletingFreesItemsAndRenumbersLaterCategories) {
    EXPECT_EQ(m.Categories()[0], "Default");
    // c10 and c11 go with their category, and Two drops from index 2 to 1. Items store the index
    // itself, so c20 has to be rewritten to 1, while c00 lies before the gap and keeps 0.
    m.Categories().Delete(1);
    EXPECT_EQ(m.FindItemByName("c10"), nullptr);
    EXPECT_EQ(m.FindItemByName("C11"), nullptr);
    EXPECT_EQ(CategoryOf("c20"), 1);
    EXPECT_EQ(CategoryOf("c00"), 0);
    EXPECT_EQ(m.Categories()[1], "Two");
    // Index 1 is Two by now, and index 0 is then the last category. Even after that the list holds
    // one category named Default, so index 0 stays valid although its items are gone.
    m.Categories().Delete(1);
    m.Categories().Delete(0);
    ASSERT_EQ(m.Categories().Count(), 1);
    EXPECT_EQ(m.Categories()[0], "Default");
    EXPECT_EQ(m.ItemCount(), 0);
    m.Categories().Delete(5);  // outside: ignored
    EXPECT_EQ(m.Categories().Count(), 1);
}

TEST_F(CategoryFixture, MoveInsertAndExchangeKeepItemsWithTheirCategory) {
    // Default goes from 0 to 2, which shifts One from 1 to 0 and Two from 2 to 1. The stored index
    // of the items has to follow in all three categories, not just the moved one.
    m.Categories().Move(0, 2);
    EXPECT_EQ(CategoryOf("c00"), 2);
    EXPECT_EQ(CategoryOf("c01"), 2);
    EXPECT_EQ(CategoryOf("c10"), 0);
    EXPECT_EQ(CategoryOf("c20"), 1);
    EXPECT_EQ(m.Categories()[2], "Default");
    m.Categories().Move(2, 0);
    EXPECT_EQ(CategoryOf("c00"), 0);
    EXPECT_EQ(CategoryOf("c10"), 1);
    EXPECT_EQ(CategoryOf("c20"), 2);
    // Inserting at 1 pushes One to 2 and Two to 3. The new category starts empty, so no item may
    // be left behind at index 1.
    m.Categories().Insert(1, "New");
    EXPECT_EQ(CategoryOf("c00"), 0);
    EXPECT_EQ(CategoryOf("c10"), 2);
    EXPECT_EQ(CategoryOf("c20"), 3);
    EXPECT_TRUE(m.GetItemsByCategory(1).empty());
    // Default and Two swap places, and their items must swap 0 and 3 with them.
    m.Categories().Exchange(0, 3);
    EXPECT_EQ(CategoryOf("c00"), 3);
    EXPECT_EQ(CategoryOf("c20"), 0);
    EXPECT_EQ(m.Categories()[0], "Two");
}

TEST_F(CategoryFixture, CategoryVisibilityLeavesItemsSetApartAlone) {
    // c01 now differs from its category's setting, so the category switch below must pass it by.
    m.FindItemByName("c01")->SetVisible(ivInCustomizing);
    // Cleared so that the check below sees the effect of the category switch alone.
    m.Modified = false;
    m.SetCategoryItemsVisible(0, ivNever);
    EXPECT_EQ(m.FindItemByName("c00")->Visible(), ivNever);
    EXPECT_EQ(m.FindItemByName("c01")->Visible(), ivInCustomizing);
    EXPECT_EQ(m.FindItemByName("c10")->Visible(), ivAlways);
    EXPECT_TRUE(m.Modified);
    EXPECT_EQ(m.GetCategoryItemsVisible(0), ivNever);
    EXPECT_EQ(m.GetCategoryItemsVisible(1), ivAlways);
    // An index outside the list answers as hidden instead of failing, and GetCategoryVisible(-1)
    // below does the same.
    EXPECT_EQ(m.GetCategoryItemsVisible(7), ivNever);
    // ivInCustomizing still counts as visible here: c01 is the one item found, c00 being ivNever.
    EXPECT_EQ(m.GetVisibleItemsByCategory(0).size(), 1u);

    m.SetCategoryVisible(1, false);
    EXPECT_FALSE(m.GetCategoryVisible(1));
    EXPECT_FALSE(m.GetCategoryVisible(-1));
    // With One hidden, the visible categories are 0 and 2. Position 1 among them is therefore
    // index 2, and position 2 does not exist, which gives -1.
    EXPECT_EQ(m.CategoryIndexOfVisible(0), 0);
    EXPECT_EQ(m.CategoryIndexOfVisible(1), 2);
    EXPECT_EQ(m.CategoryIndexOfVisible(2), -1);
    // The switches travel with their category.
    m.Categories().Move(0, 2);
    EXPECT_EQ(m.GetCategoryItemsVisible(2), ivNever);
    EXPECT_FALSE(m.GetCategoryVisible(0));
}

// With AutoHideEmptyBars, a toolbar left without commands by its category hides and comes back
// with it; one the user hid stays hidden; switched off, the marks go.
TEST_F(CategoryFixture, EmptiedBarsHideAndComeBackWithTheirCategory) {
    // The three bars cover the cases: only1 depends wholly on category 1, mixed also has a command
    // from category 2, and userHidden uses category 1 but is already hidden when the category
    // goes.
    TuxBar& only1 = m.AddBar("Only1");
    only1.ItemLinks().Add().SetItem(m.FindItemByName("c10"));
    only1.ItemLinks().Add().SetItem(m.FindItemByName("c11"));
    TuxBar& mixed = m.AddBar("Mixed");
    mixed.ItemLinks().Add().SetItem(m.FindItemByName("c10"));
    mixed.ItemLinks().Add().SetItem(m.FindItemByName("c20"));
    TuxBar& userHidden = m.AddBar("UserHidden");
    userHidden.ItemLinks().Add().SetItem(m.FindItemByName("c11"));
    for (TuxBar* b : {&only1, &mixed, &userHidden}) b->SetVisible(true);
    userHidden.SetVisible(false);

    // Off (the default): nothing hides.
    m.SetCategoryItemsVisible(1, ivNever);
    EXPECT_TRUE(only1.Visible());
    // Put back first, so that the next part tests a change made after the option is on.
    m.SetCategoryItemsVisible(1, ivAlways);

    m.SetAutoHideEmptyBars(true);
    // Both commands of only1 vanish, while mixed still has c20. The AutoHidden mark is set only on
    // a bar that this change hid, and that mark decides which bars come back.
    m.SetCategoryItemsVisible(1, ivNever);
    EXPECT_FALSE(only1.Visible());
    EXPECT_TRUE(only1.AutoHidden());
    EXPECT_TRUE(mixed.Visible());
    EXPECT_FALSE(userHidden.AutoHidden());
    m.SetCategoryItemsVisible(1, ivAlways);
    EXPECT_TRUE(only1.Visible());
    EXPECT_FALSE(only1.AutoHidden());
    EXPECT_FALSE(userHidden.Visible());

    m.SetCategoryItemsVisible(1, ivNever);
    ASSERT_TRUE(only1.AutoHidden());
    // Dropping the mark does not show the bar again. Without it, the returning category no longer
    // knows the bar as its own, so only1 stays hidden.
    m.SetAutoHideEmptyBars(false);
    EXPECT_FALSE(only1.AutoHidden());
    m.SetCategoryItemsVisible(1, ivAlways);
    EXPECT_FALSE(only1.Visible());
}

TEST_F(CategoryFixture, BarsAreFoundByTheirExactName) {
    TuxBar& bar = m.AddBar("Standard");
    EXPECT_EQ(m.FindBar("Standard"), &bar);
    // Case counts in bar names.
    EXPECT_EQ(m.FindBar("standard"), nullptr);
}

TEST_F(CategoryFixture, VisibilityReadWhileLoadingIsAppliedAtTheEnd) {
    m.BeginLoading();
    // Between BeginLoading and EndLoading the value is only kept, so c20 still reads ivAlways;
    // EndLoading passes it on to the items.
    m.SetCategoryItemsVisible(2, ivInCustomizing);
    // This hides the category itself and says nothing about its items, so EndLoading must leave
    // them at ivAlways.
    m.SetCategoryVisible(1, false);  // a record without a stored visibility for its items
    EXPECT_EQ(m.FindItemByName("c20")->Visible(), ivAlways);
    m.EndLoading();
    EXPECT_EQ(m.FindItemByName("c20")->Visible(), ivInCustomizing);
    EXPECT_EQ(m.FindItemByName("c10")->Visible(), ivAlways);
    EXPECT_EQ(m.GetCategoryItemsVisible(1), ivAlways);
}

TEST(BarGroups, RecursionIsRefusedAtAnyDepth) {
    BarLibrary lib;
    TuxBarManager m(lib, &formA);
    TuxBarGroup& a = m.AddGroup("a");
    TuxBarGroup& b = m.AddGroup("b");
    TuxBarGroup& c = m.AddGroup("c");
    a.Add(&b);
    b.Add(&c);
    // The chain runs from a to b to c, so adding any of the three to c would close a loop: a from
    // two levels up, b from one, and c directly. Each refusal must leave c empty.
    for (TuxBarGroup* g : {&a, &b, &c}) {
        test::ExpectRaises([&] { c.Add(g); }, "You cannot create recursive groups");
        EXPECT_EQ(c.Count(), 0);
    }
    a.Add(&b);  // already a member: nothing
    // A null pointer is ignored too, so b remains the only member.
    a.Add(static_cast<TuxBarItem*>(nullptr));
    EXPECT_EQ(a.Count(), 1);
}

TEST(BarGroups, SwitchingAGroupSwitchesNestedGroupsAndFreedItemsLeave) {
    BarLibrary lib;
    TuxBarManager m(lib, &formA);
    TuxBarItem& i1 = m.AddItem("i1");
    TuxBarItem& i2 = m.AddItem("i2");
    TuxBarItem& i3 = m.AddItem("i3");
    TuxBarGroup& outer = m.AddGroup();
    TuxBarGroup& inner = m.AddGroup();
    // outer holds i1 and inner, and inner holds i2, so i2 can only be reached through the nested
    // group. i3 is in no group and must stay untouched.
    outer.Add(&i1);
    outer.Add(&inner);
    inner.Add(&i2);
    outer.SetEnabled(false);
    EXPECT_FALSE(i1.Enabled());
    EXPECT_FALSE(i2.Enabled());
    EXPECT_TRUE(i3.Enabled());
    EXPECT_FALSE(inner.Enabled());
    EXPECT_FALSE(m.LockUpdate());  // restored after the change
    outer.SetVisible(ivInCustomizing);
    EXPECT_EQ(i2.Visible(), ivInCustomizing);

    // Deleting through the manager has to take the pointer out of the groups as well: i2 leaves
    // inner, then inner leaves outer, and i1 is the only member left to switch.
    m.DeleteItem(i2);
    EXPECT_EQ(inner.Count(), 0);
    m.DeleteGroup(inner);
    EXPECT_EQ(outer.Count(), 1);
    outer.SetEnabled(true);  // no member left dangling
    EXPECT_TRUE(i1.Enabled());
}

TEST(BarRegistry, ItemClassesAndTemporaryItems) {
    BarLibrary lib;
    // A new library comes with seven public classes at positions 0 to 6; a position outside gives
    // an empty string.
    EXPECT_EQ(lib.PublicItemClassCount(), 7);
    EXPECT_EQ(lib.PublicItemClass(0), "TuxBarButton");
    EXPECT_EQ(lib.PublicItemClass(6), "TuxBarContainerItem");
    EXPECT_EQ(lib.PublicItemClass(7), "");
    EXPECT_EQ(lib.PublicItemClass(-1), "");
    EXPECT_EQ(lib.ControlClassFor("TSystemMenuSubItem"), "TSystemMenuSubItemControl");
    EXPECT_EQ(lib.ControlClassFor("TMyButton"), "");  // no registration of its own: no control
    // Registering a name twice adds two entries, taking the count from 7 to 9. Unregistering
    // removes one, the older, so B answers afterwards; an unknown name changes nothing and the
    // count stays 8.
    lib.RegisterBarItem("TMyButton", "A", true);
    lib.RegisterBarItem("TMyButton", "B", true);
    EXPECT_EQ(lib.PublicItemClassCount(), 9);
    lib.UnregisterBarItem("TMyButton");
    EXPECT_EQ(lib.ControlClassFor("TMyButton"), "B");
    lib.UnregisterBarItem("TNothing");
    EXPECT_EQ(lib.PublicItemClassCount(), 8);

    TuxBarManager m(lib, &formA);
    TuxBarItem& shown = m.AddItem("shown");
    TuxBarItem& unused = m.AddItem("unused");
    TuxBarGroup& g = m.AddGroup();
    g.Add(&unused);
    // A shown link keeps a temporary item alive, but membership of a group does not: unused is
    // freed although g holds it, and g must drop it.
    shown.ShownLinkCount = 1;
    lib.AddTemporaryItem(shown);
    lib.AddTemporaryItem(unused);
    lib.FreeUnusedTemporaryItems();
    EXPECT_EQ(m.FindItemByName("unused"), nullptr);
    EXPECT_EQ(g.Count(), 0);
    ASSERT_EQ(lib.TemporaryItems().size(), 1u);
    EXPECT_EQ(lib.TemporaryItems()[0], &shown);
    // The library's list has to lose the item too, or the next clean-up would touch freed memory.
    m.DeleteItem(shown);
    EXPECT_TRUE(lib.TemporaryItems().empty());
}

TEST(BarText, AcceleratorsShortcutsAndMenuTexts) {
    // A double ampersand stands for one literal ampersand, and a single one marks the next
    // character as the accelerator, reported in upper case. "&&&x" is read from the left: the pair
    // gives &, the third marks x, so the text is "&x" and the key X. An ampersand at the very end
    // has nothing to mark and stays in the text.
    const struct {
        const char* in;
        const char* stripped;
        char accel;
    } cases[] = {{"&File", "File", 'F'},   {"A&&B", "A&B", 0},   {"Text&", "Text&", 0}, {"&&&x", "&x", 'X'},
                 {"Sa&ve", "Save", 'V'},   {"", "", 0},          {"&", "&", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(StripAccelerators(c.in), c.stripped) << c.in;
        EXPECT_EQ(AcceleratorOf(c.in), c.accel) << c.in;
    }
    EXPECT_EQ(ShortCutToText(scCtrl | 'O'), "Ctrl+O");
    EXPECT_EQ(ShortCutToText(scShift | vkF10), "Shift+F10");
    EXPECT_EQ(ShortCutToText(0), "");
    const auto parts = SplitMenuText("Caption\tCtrl+F4");
    EXPECT_EQ(parts.Caption, "Caption");
    // Function keys are numbered in sequence, so F4 is vkF1 + 3.
    EXPECT_EQ(TextToShortCut(parts.ShortCutText), scCtrl | (vkF1 + 3));
    EXPECT_EQ(SplitMenuText("Close").ShortCutText, "");
    EXPECT_EQ(TextToShortCut(""), 0);
    // A modifier without a key is no shortcut and gives 0, the same as empty text.
    EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
    EXPECT_EQ(VisibleFromBoolean(false), ivNever);
}

}  // namespace
}  // namespace qv

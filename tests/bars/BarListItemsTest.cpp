// The MRU list with its path shortening, and the in-place sub-item expanding in an open menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarListItems.h"
#include "bars/BarManager.h"
#include "bars/Customizing.h"

namespace qv {
namespace {

// Stands in for a real font, so every expected string can be counted by hand: 43 characters would
// already measure 301 and miss a 300 pixel limit.
int SevenPerChar(std::string_view s) { return 7 * static_cast<int>(s.size()); }

TEST(ShortenPathTest, TheMiddleOfALongPathGivesWayToAnEllipsis) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // 300 pixels at 7 a character: 42 characters.
    const Case cases[] = {
        {"C:\\Data\\scan.raw", "C:\\Data\\scan.raw"},
        {"C:\\Program Files\\Quorvanta\\Data\\Scans\\2026\\measurement-0001.raw",
         "C:\\Program Files\\Q...\\measurement-0001.raw"},
        {"/home/operator/measurements/2026/december/quartz-standard.xy",
         "/home/operator/measu.../quartz-standard.xy"},
        // The file name alone is too long: the root stays and the name loses its end.
        {"C:\\a\\an-extremely-long-file-name-that-never-ends-at-all.raw",
         "C:\\...\\an-extremely-long-file-name-that..."},
        // No folders: the end of the text gives way.
        {"an-extremely-long-file-name-that-never-ends-at-all.raw", "an-extremely-long-file-name-that-never-..."},
    };
    // Each shortened result is exactly 42 characters long, ellipsis included. For the Program
    // Files path that is 18 kept at the start, 3 dots, and 21 for the backslash and file name. An
    // off-by-one in the fitting therefore changes the text, while the separate width check names
    // the limit itself.
    for (const Case& c : cases) {
        const std::string s = ShortenPath(c.path, 300, SevenPerChar);
        EXPECT_EQ(s, c.expected) << c.path;
        EXPECT_LE(SevenPerChar(s), 300) << c.path;
    }
}

TEST(ShortenPathTest, AnUncPathKeepsItsShareAndAnyLengthIsShortened) {
    const std::string unc = "\\\\labserver\\diffraction\\archive\\2026\\december\\week-51\\run-0815.raw";
    const std::string s = ShortenPath(unc, 300, SevenPerChar);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with server and share.
    EXPECT_EQ(s.rfind("\\\\labserver\\diffraction\\", 0), 0u) << s;
    // The 13 characters are the file name and the backslash before it, which must both survive the
    // cut.
    EXPECT_EQ(s.substr(s.size() - 13), "\\run-0815.raw");
    EXPECT_NE(s.find("..."), std::string::npos);
    EXPECT_LE(SevenPerChar(s), 300);

    // Far beyond any fixed buffer: still shortened, start and file name kept.
    const std::string deep = "D:\\" + std::string(5000, 'x') + "\\result.cpf";
    const std::string d = ShortenPath(deep, 300, SevenPerChar);
    // The root is followed by as many of the 5000 letters as fit, so the folder is cut inside its
    // name rather than dropped whole.
    EXPECT_EQ(d.rfind("D:\\xxx", 0), 0u);
    EXPECT_EQ(d.substr(d.size() - 14), "...\\result.cpf");
    EXPECT_EQ(SevenPerChar(d), 294);  // as much as fits in whole characters
    // Measured as whole strings: a wide character counts as it is drawn.
    auto wideW = [](std::string_view t) {
        int w = 0;
        for (char ch : t) w += ch == 'W' ? 20 : 7;
        return w;
    };
    // The fixed parts take 21 for the root, 21 for the dots and 42 for the file name, 84 in all.
    // The remaining 216 pixels hold ten W at 20 each, giving 284.
    const std::string w = ShortenPath("C:\\" + std::string(30, 'W') + "\\f.raw", 300, wideW);
    EXPECT_LE(wideW(w), 300);
    // One more W would make 304, so this proves that the shortening does not stop earlier than it
    // has to.
    EXPECT_GT(wideW(w) + 20, 300);
}

// The member order matters: the manager is built from the library and the address of form, and the
// popup menu comes from the manager. Members are constructed in this order and destroyed in
// reverse, so the library outlives the manager.
struct ListItemsTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    TuxBarPopupMenu& pm = m.AddPopupMenu("pm");

    // Add appends a link that gets its item only in the second step. The returned reference lets a
    // test go on to set the link up, for example with SetBeginGroup.
    TuxBarItemLink& Link(TuxBarItemLinks& links, TuxBarItem& item) {
        TuxBarItemLink& l = links.Add();
        l.SetItem(&item);
        return l;
    }
    // Flattens links to text so that one comparison checks order, captions and separators
    // together. A leading "|" marks a link that begins a group.
    static std::vector<std::string> Captions(const TuxBarItemLinks& links) {
        std::vector<std::string> out;
        for (int i = 0; i < links.Count(); ++i) {
            const TuxBarItemLink* l = links[i];
            out.push_back((l->RawBeginGroup() ? "|" : "") + l->Caption());
        }
        return out;
    }
};

TEST_F(ListItemsTest, AnMruListKeepsAtMostMaxItemCountEntries) {
    auto& mru = m.Add<TuxBarMRUListItem>("mru", 0);
    EXPECT_EQ(mru.ClassName(), "TuxBarMRUListItem");
    EXPECT_EQ(mru.MaxItemCount(), 5);
    mru.Items = {"a", "b", "c", "d", "e"};
    // Lowering the limit trims at once and from the end, so the entries at the front survive. A
    // negative limit, as in the next step, is stored as 0.
    mru.SetMaxItemCount(3);
    EXPECT_EQ(mru.Items, (std::vector<std::string>{"a", "b", "c"}));
    mru.SetMaxItemCount(-2);
    EXPECT_EQ(mru.MaxItemCount(), 0);
    mru.Items = {"1", "2", "3", "4", "5", "6", "7", "8"};
    // Assigning Items directly does not go through the limit, so trimming is asked for explicitly
    // here to show that 0 keeps all eight entries.
    mru.TrimItems();
    EXPECT_EQ(mru.Items.size(), 8u);  // 0: no limit

    mru.RemoveItem("x");  // not there: nothing happens
    EXPECT_EQ(mru.Items.size(), 8u);
    mru.Items = {"C:\\A.RAW", "c:\\b.raw"};
    // The comparison ignores case: the lower-case argument removes "C:\\A.RAW", and the entry that
    // stays keeps its own spelling.
    mru.RemoveItem("c:\\a.raw");
    EXPECT_EQ(mru.Items, std::vector<std::string>{"c:\\b.raw"});
}

TEST_F(ListItemsTest, ChoosingAnEntryFiresOnClickAndThenRemovesItWhenAsked) {
    auto& mru = m.Add<TuxBarMRUListItem>("mru", 0);
    mru.SetCaption("mru");
    mru.Items = {"C:\\first.raw", "C:\\Program Files\\Quorvanta\\Data\\Scans\\2026\\measurement-0001.raw",
                 "C:\\third.raw"};
    mru.RemoveItemOnClick = true;
    std::vector<int> clickedIndex;
    std::vector<std::size_t> countAtClick;
    // Records the index and the list length while the event runs. A length of 3 at that moment,
    // against 2 afterwards, is what shows that the entry is removed only after the handler has
    // returned.
    mru.OnClick = {[&](void*) {
                       clickedIndex.push_back(mru.ItemIndex);
                       countAtClick.push_back(mru.Items.size());
                   },
                   nullptr};
    TuxBarItemLink& own = Link(pm.ItemLinks(), mru);
    // The listed links go in at index 1, directly behind the item's own link at index 0. The same
    // index has to be passed when they are deleted.
    mru.AddListedItemLinks(pm.ItemLinks(), 1, true, &own);
    // The second path is cut to the same 42 characters as in the ShortenPath test, so the "&2 " in
    // front is not counted against the width. Only the caption is shortened.
    EXPECT_EQ(Captions(pm.ItemLinks()), (std::vector<std::string>{"mru", "|&1 C:\\first.raw",
                                                                   "&2 C:\\Program Files\\Q...\\measurement-0001.raw",
                                                                   "&3 C:\\third.raw"}));

    // Generated counts from 0 like Items, so 1 is the entry shown as "&2". ItemIndex holds that
    // number during the click and is back at -1 afterwards.
    mru.Generated(1)->DoClick();
    EXPECT_EQ(clickedIndex, std::vector<int>{1});
    EXPECT_EQ(countAtClick, std::vector<std::size_t>{3});
    EXPECT_EQ(mru.Items, (std::vector<std::string>{"C:\\first.raw", "C:\\third.raw"}));
    EXPECT_EQ(mru.ItemIndex, -1);

    // The menu closing takes away exactly the links it listed, though the list has shrunk.
    mru.DeleteListedItemLinks(pm.ItemLinks(), 1);
    EXPECT_EQ(Captions(pm.ItemLinks()), std::vector<std::string>{"mru"});
    // Opening again lists the entries that are left.
    mru.AddListedItemLinks(pm.ItemLinks(), 1, true, &own);
    EXPECT_EQ(Captions(pm.ItemLinks()), (std::vector<std::string>{"mru", "|&1 C:\\first.raw", "&2 C:\\third.raw"}));
    mru.DeleteListedItemLinks(pm.ItemLinks(), 1);

    // While customising, or without RemoveItemOnClick, the entry stays.
    TuxBarButton& after = m.Add<TuxBarButton>("after", 0);
    after.SetCaption("After");
    // This link follows the listed ones, so a deletion that took one link too many would remove it
    // and show up in the last check.
    Link(pm.ItemLinks(), after);
    mru.Items.insert(mru.Items.begin(), "C:\\new.raw");  // the owner adds while the menu is shut
    mru.ClearPending = true;
    mru.AddListedItemLinks(pm.ItemLinks(), 1, true, &own);
    // RemoveItemOnClick is still true for this click, so customising alone must protect the entry.
    // The second click reverses the two conditions. OnClick fires both times, which with the
    // earlier click makes three records.
    m.IsCustomizing = true;
    mru.Generated(0)->DoClick();
    m.IsCustomizing = false;
    mru.RemoveItemOnClick = false;
    mru.Generated(0)->DoClick();
    EXPECT_EQ(mru.Items.size(), 3u);
    EXPECT_EQ(clickedIndex.size(), 3u);
    mru.DeleteListedItemLinks(pm.ItemLinks(), 1);
    EXPECT_EQ(Captions(pm.ItemLinks()), (std::vector<std::string>{"mru", "After"}));
}

// A popup menu that rebuilds the way the menu window does: every container item of the menu
// deletes and adds its listed links after its own link.
struct RebuildingMenu : TuxBarLinksWindow, BarInPlaceMenu {
    // Not owned, and must be set before the first RebuildMenu, which uses it without a check.
    TuxBarItemLinks* links = nullptr;
    int rebuilds = 0;
    // A test sets this by hand to play the user's selection. SelectLinkAt only records its
    // argument and leaves this value alone.
    int selected = -1;
    std::vector<int> selections;
    bool IsToolbar() const override { return false; }
    bool IsDockedToolbar() const override { return false; }
    bool IsVisible() const override { return true; }
    void Relayout() override {}
    void PostRelayout() override {}
    TRect ClientRect() const override { return {0, 0, 200, 400}; }
    void RebuildMenu() override {
        ++rebuilds;
        for (int i = 0; i < links->Count(); ++i) {
            TuxBarItemLink* l = (*links)[i];
            // A link with an OwnerLink was put there by a container, which removes and adds it
            // itself, so it is not treated as an entry of its own.
            if (l->OwnerLink != nullptr) continue;
            if (auto* c = dynamic_cast<TCustomuxBarContainerItem*>(l->Item())) {
                // Deleting before adding is what lets a rebuild run any number of times without
                // listing the links twice. The count is taken between the two steps so that it
                // measures only what was added.
                c->DeleteListedItemLinks(*links, i + 1);
                const int before = links->Count();
                c->AddListedItemLinks(*links, i + 1, false, l);
                // Skips the links just added. With "Options" at 0 and two links listed, the count
                // goes from 2 to 4, i becomes 2, and the loop goes on at 3 with "Next".
                i += links->Count() - before;
            }
        }
    }
    int SelectedLinkIndex() const override { return selected; }
    void SelectLinkAt(int Index) override { selections.push_back(Index); }
};

// Sets up one menu holding "Options" and "Next", with "One" and "Two" inside the sub-item. The
// menu is registered as the control of its links, so SetExpanded reaches RebuildMenu without a
// real window.
struct InPlaceTest : ListItemsTest {
    TuxBarInPlaceSubItem& sub = m.Add<TuxBarInPlaceSubItem>("sub", 0);
    RebuildingMenu menu;
    std::vector<std::string> log;

    InPlaceTest() {
        sub.SetCaption("Options");
        TuxBarButton& one = Button("One");
        TuxBarButton& two = Button("Two");
        Link(sub.ItemLinks(), one).SetBeginGroup(true);  // the first listed link still begins no group
        Link(sub.ItemLinks(), two);
        Link(pm.ItemLinks(), sub);
        Link(pm.ItemLinks(), Button("Next"));
        menu.links = &pm.ItemLinks();
        pm.ItemLinks().SetBarControl(&menu);
        // Both handlers log the length of the menu at the time of the event. "after 4" shows that
        // the two links are already in, and "before 4" that they have not been taken out yet.
        sub.OnAfterExpand = [&](TuxBarInPlaceSubItem&, TuxBarItemLink& l) {
            log.push_back("after " + std::to_string(l.Collection().Count()));
        };
        sub.OnBeforeCollapse = [&](TuxBarInPlaceSubItem&, TuxBarItemLink& l) {
            log.push_back("before " + std::to_string(l.Collection().Count()));
        };
    }
    // The menu belongs to this derived fixture and is destroyed before the manager in the base, so
    // the links must let go of it first.
    ~InPlaceTest() override { pm.ItemLinks().SetBarControl(nullptr); }
    TuxBarButton& Button(const std::string& caption) {
        auto& b = m.Add<TuxBarButton>(caption, 0);
        b.SetCaption(caption);
        return b;
    }
};

TEST_F(InPlaceTest, ExpandingInsertsTheLinksBelowTheHeaderAndCollapsingTakesThemAway) {
    sub.SetExpanded(true);
    EXPECT_EQ(Captions(pm.ItemLinks()), (std::vector<std::string>{"Options", "One", "Two", "Next"}));
    EXPECT_EQ(log, std::vector<std::string>{"after 4"});
    EXPECT_EQ(menu.rebuilds, 1);
    sub.SetExpanded(true);  // unchanged: nothing
    EXPECT_EQ(menu.rebuilds, 1);

    // Another rebuild of the open menu (outside SetExpanded) lists the links once, not twice.
    menu.RebuildMenu();
    EXPECT_EQ(pm.ItemLinks().Count(), 4);

    sub.SetExpanded(false);
    EXPECT_EQ(Captions(pm.ItemLinks()), (std::vector<std::string>{"Options", "Next"}));
    EXPECT_EQ(log, (std::vector<std::string>{"after 4", "before 4"}));
    menu.RebuildMenu();
    EXPECT_EQ(pm.ItemLinks().Count(), 2);

    // Loading only stores the value.
    sub.BeginLoading();
    sub.SetExpanded(true);
    EXPECT_EQ(pm.ItemLinks().Count(), 2);
    EXPECT_TRUE(sub.Expanded());
}

TEST_F(InPlaceTest, KeepBeginGroupPutsASeparatorAfterTheExpandedLinksUntilTheyGo) {
    sub.KeepBeginGroupWhileExpanded = true;
    sub.SetExpanded(true);
    EXPECT_EQ(Captions(pm.ItemLinks()), (std::vector<std::string>{"Options", "One", "Two", "|Next"}));
    sub.SetExpanded(false);
    EXPECT_EQ(Captions(pm.ItemLinks()), (std::vector<std::string>{"Options", "Next"}));

    // While designing the link right after the header is meant.
    m.Designing = true;
    sub.UpdateBeginGroup(*pm.ItemLinks()[0], true);
    EXPECT_TRUE(pm.ItemLinks()[1]->RawBeginGroup());
    m.Designing = false;
    // The last link has nothing after it; on a toolbar nothing changes.
    sub.UpdateBeginGroup(*pm.ItemLinks()[1], false);
    TuxBar& bar = m.AddBar("bar");
    Link(bar.ItemLinks(), sub);
    Link(bar.ItemLinks(), Button("Other"));
    sub.UpdateBeginGroup(*bar.ItemLinks()[0], true);
    EXPECT_TRUE(pm.ItemLinks()[1]->RawBeginGroup());
    EXPECT_FALSE(bar.ItemLinks()[1]->RawBeginGroup());
}

TEST_F(InPlaceTest, EachMenuShowingTheItemIsRebuiltOnceAndEachLinkGetsItsEvents) {
    TuxBarPopupMenu& other = m.AddPopupMenu("other");
    Link(other.ItemLinks(), sub);
    RebuildingMenu otherMenu;
    otherMenu.links = &other.ItemLinks();
    other.ItemLinks().SetBarControl(&otherMenu);
    sub.SetExpanded(true);
    EXPECT_EQ(menu.rebuilds, 1);
    EXPECT_EQ(otherMenu.rebuilds, 1);
    // The first menu counts the header, two expanded links and "Next". The other one has no "Next"
    // and counts 3.
    EXPECT_EQ(log, (std::vector<std::string>{"after 4", "after 3"}));
    sub.SetExpanded(false);
    EXPECT_EQ(log, (std::vector<std::string>{"after 4", "after 3", "before 4", "before 3"}));
    EXPECT_EQ(other.ItemLinks().Count(), 1);
    // The local menu window dies at the end of this test, before the fixture's manager, so it is
    // detached here.
    other.ItemLinks().SetBarControl(nullptr);
}

TEST_F(InPlaceTest, TheHeaderTogglesOnClickAndArrowKeysAndKeepsItsSelection) {
    std::vector<bool> expandedAtClick;
    // Logs the state seen by the handler. The value false on the first click shows that OnClick
    // fires before the header toggles.
    sub.OnClick = {[&](void*) { expandedAtClick.push_back(sub.Expanded()); }, nullptr};
    TuxBarItemLink& header = *pm.ItemLinks()[0];
    // Index 0 is the header itself. Expanding rebuilds the menu, so the header has to be selected
    // again, which SelectLinkAt records.
    menu.selected = 0;
    sub.HeaderClick(header);
    EXPECT_TRUE(sub.Expanded());
    EXPECT_EQ(expandedAtClick, std::vector<bool>{false});
    EXPECT_EQ(menu.selections, std::vector<int>{0});
    menu.selected = 2;  // another link is selected: the selection is left alone
    sub.HeaderClick(header);
    EXPECT_FALSE(sub.Expanded());
    EXPECT_EQ(menu.selections, std::vector<int>{0});

    constexpr int left = 0x25, right = 0x27, down = 0x28;
    // The answer depends on the current state: right counts only while collapsed, left only while
    // expanded. Asking does not toggle anything, which is why SetExpanded is called before the
    // second group.
    EXPECT_TRUE(sub.TogglesOnKey(right));
    EXPECT_FALSE(sub.TogglesOnKey(left));
    sub.SetExpanded(true);
    EXPECT_TRUE(sub.TogglesOnKey(left));
    EXPECT_FALSE(sub.TogglesOnKey(right));
    EXPECT_FALSE(sub.TogglesOnKey(down));
}

TEST(InPlaceHeaderTest, TheHeaderIsOneRowTallerAndLeavesRoomForItsArrow) {
    EXPECT_EQ(InPlaceHeaderThickness(20), 21);
    EXPECT_EQ(InPlaceHeaderLength(40, 18), 63);
    InPlaceHeaderPaint p = InPlaceHeaderLayout({0, 0, 120, 21}, 18, 4, false, false, true);
    // The extra pixel row lies at the bottom, from 20 to 21, and the fill stops above it.
    EXPECT_EQ(p.BottomRow, (TRect{0, 20, 120, 21}));
    EXPECT_EQ(p.Fill, (TRect{0, 0, 120, 20}));
    EXPECT_EQ(p.Caption.Left, 5);
    EXPECT_EQ(p.ArrowLeft, 120 - 18 + 4);
    p = InPlaceHeaderLayout({0, 0, 120, 21}, 18, 4, true, true, false);
    EXPECT_EQ(p.Frame, (TRect{0, 0, 120, 20}));
    // With a frame the fill shrinks by one pixel on each side, and the arrow position is taken
    // from its right edge at 119 instead of 120. ArrowLeft is still worked out when no arrow is to
    // be drawn.
    EXPECT_EQ(p.Fill, (TRect{1, 1, 119, 19}));
    EXPECT_EQ(p.ArrowLeft, 119 - 18);
    EXPECT_FALSE(p.Arrow);
}

TEST_F(ListItemsTest, TheToolbarsListIsBuiltAfreshFromTheClosableBarsAndItsCustomizeEntryEntersCustomising) {
    TuxBar& mainMenu = m.AddBar("Main Menu");
    mainMenu.SetIsMainMenu(true);
    TuxBar& standard = m.AddBar("Standard");
    standard.SetCaption("Standard");
    standard.SetVisible(true);
    TuxBar& graph = m.AddBar("Graph");
    graph.SetCaption("Graph");
    TuxBar& fixed = m.AddBar("Fixed");
    fixed.SetCaption("Fixed");
    CustomizingBarTable table;
    // Takes this bar out of the list. The main menu is left out as well, although nothing is set
    // for it in the table.
    table.Of(fixed).AllowClose = false;
    auto& list = m.Add<TuxBarToolbarsListItem>("uxBarToolbarsListItem", 3);
    list.Bars = &table;
    CustomizingHost host;
    BarCustomizing customizing(lib, host);
    list.Customizing = &customizing;
    std::vector<std::string> shownAtEvent;
    list.OnShowToolbarsPopup = [&](TuxBarToolbarsListItem&, TuxBarItemLinks& Links) { shownAtEvent = Captions(Links); };

    list.BuildToolbarList();
    EXPECT_EQ(Captions(list.ItemLinks()), (std::vector<std::string>{"Standard", "Graph", "|&Customize..."}));
    // The event saw only the two bars, so it fires after they are listed and before the customize
    // entry is appended.
    EXPECT_EQ(shownAtEvent, (std::vector<std::string>{"Standard", "Graph"}));
    // Graph stands at position 1 in the list but was added to the manager after two other bars, so
    // the tag has to hold the bar's index and not the list position.
    EXPECT_EQ(list.TagOf(*list.ItemLinks()[1]->Item()), m.IndexOfBar(&graph));

    // A click toggles the bar; the next build shows its new state and frees the buttons no
    // control shows any more.
    const int items = m.ItemCount();
    list.ItemLinks()[1]->Item()->Click();
    EXPECT_TRUE(graph.Visible());
    list.BuildToolbarList();
    EXPECT_EQ(m.ItemCount(), items);
    EXPECT_TRUE(dynamic_cast<TuxBarButton*>(list.ItemLinks()[1]->Item())->Down());

    // "&Customize..." enters customising mode; meanwhile no list is built.
    list.ItemLinks()[2]->Item()->Click();
    EXPECT_TRUE(m.IsCustomizing);
    EXPECT_TRUE(customizing.DialogExists());
    // Emptied first so that the count of 0 below proves that the build added nothing, rather than
    // that it left an old list standing.
    list.ItemLinks().Clear();
    list.BuildToolbarList();
    EXPECT_EQ(list.ItemLinks().Count(), 0);
    customizing.SetCustomizing(m, false);
    // With the dialog gone the entry is enabled; with CanCustomize off it is left out.
    list.BuildToolbarList();
    EXPECT_TRUE(list.ItemLinks()[2]->Item()->Enabled());
    m.CanCustomize = false;
    list.BuildToolbarList();
    EXPECT_EQ(Captions(list.ItemLinks()), (std::vector<std::string>{"Standard", "Graph"}));
}

}  // namespace
}  // namespace qv

// Bar items, their actions, their links and the program's bar model, without a display.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "core/Errors.h"

namespace qv {
namespace {

// A bar window that records what it is told, and controls that can be opened (Active).
struct ItemsFakeControl : TuxBarItemControl {
    // GiveControls sets edit from the type of the link's item, while active stays false until a
    // test sets it to play an opened control.
    bool active = false, edit = false;
    int presses = 0;
    bool Active() const override { return active; }
    bool IsEditControl() const override { return edit; }
    void Press() override { ++presses; }
};

struct ItemsFakeWindow : TuxBarLinksWindow {
    bool toolbar = true;
    int relayouts = 0, posted = 0;
    bool visible = true;
    TuxBarItemControl* keyboardSelected = nullptr;
    void EnterKeyboardMode(TuxBarItemControl& c) override { keyboardSelected = &c; }
    bool IsToolbar() const override { return toolbar; }
    bool IsDockedToolbar() const override { return toolbar; }
    bool IsVisible() const override { return visible; }
    void Relayout() override { ++relayouts; }
    void PostRelayout() override { ++posted; }
    TRect ClientRect() const override { return {0, 0, 1000, 30}; }
};

struct BarItemsTest : ::testing::Test {
    // Only the address matters: it is the identity of the owning form, by which the library looks
    // up a manager.
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    TuxBar& bar = m.AddBar("Bar");

    TuxBarButton& Button(const std::string& name, int shortCut = 0) {
        auto& b = m.Add<TuxBarButton>(name, 0);
        b.SetCaption("&" + name);
        b.SetShortCut(shortCut);
        return b;
    }
    // The link joins the collection empty and gets its item afterwards, so SetItem already knows
    // where the link stands. Tests keep several of these references at once, so a link must not
    // move in memory when others are added.
    TuxBarItemLink& Link(TuxBarItemLinks& links, TuxBarItem& item, bool group = false) {
        TuxBarItemLink& l = links.Add();
        l.SetItem(&item);
        l.SetBeginGroup(group);
        return l;
    }
    // The makers are looked up in the library by class name, so they have to be registered before
    // the loop asks the links for their controls. The window comes first, since the links belong
    // to it.
    void GiveControls(TuxBarItemLinks& links, ItemsFakeWindow& w) {
        links.SetBarControl(&w);
        for (const char* cls : {"TuxBarButtonControl", "TuxBarSubItemControl", "TuxBarContainerItemControl",
                                "TuxBarEditControl"})
            lib.RegisterControlMaker(cls, [](TuxBarItemLink& l) {
                auto c = std::make_unique<ItemsFakeControl>();
                c->edit = dynamic_cast<TuxBarEdit*>(l.Item()) != nullptr;
                return c;
            });
        for (int i = 0; i < links.Count(); ++i) links[i]->CreateControl();
    }
};

TEST_F(BarItemsTest, TheShortHintFollowsTheCaptionUntilSomebodyGivesItAnotherText) {
    struct Step {
        std::string from, hintBefore, caption, hintAfter;
    };
    // The old hint is compared with the text made from the old caption. From "&Open..." that text
    // is "Open", so a hint "Open" or "Open|Opens a file" follows to "Save" and keeps what stands
    // after the bar, while "Load" differs and stays. A doubled ampersand becomes a single one, and
    // only dots at the end are dropped: "&Save... as..." gives "Save as...".
    const Step steps[] = {
        {"", "", "&Open...", "Open"},
        {"&Open...", "Open", "&Save...", "Save"},
        {"&Open...", "Open|Opens a file", "&Save...", "Save|Opens a file"},
        {"&Open...", "Load", "&Save...", "Load"},
        {"", "", "A&&B", "A&B"},
        {"", "", "&Save... as...", "Save as..."},
    };
    for (const Step& s : steps) {
        TuxBarButton b(m);
        b.WriteCaption(s.from);
        // Set after the caption, so that the row's starting state holds whatever writing the
        // caption did to the hint.
        b.Hint = s.hintBefore;
        b.SetCaption(s.caption);
        EXPECT_EQ(b.Hint, s.hintAfter) << s.hintBefore << " / " << s.caption;
    }
    TuxBarSubItem sub(m);
    sub.SetCaption("&File");
    // A sub-menu item gets no hint from its caption.
    EXPECT_EQ(sub.Hint, "");
}

TEST_F(BarItemsTest, AnItemFollowsItsActionOnlyWhileItShowsTheActionsValue) {
    TuxBarBasicAction a;
    a.SetCaption("&Open");
    a.SetVisible(false);
    int executed = 0;
    static const char code = 0;
    a.SetOnExecute({[&](void*) { ++executed; }, &code});
    auto& b = Button("b");
    // The style has to be set before the action is bound: a button that is not a checked one
    // refuses to go down, so the action's Checked could not reach it.
    b.SetButtonStyle(bsChecked);
    b.SetAction(&a);
    EXPECT_EQ(b.Caption(), "&Open");
    // The action knows only visible or not, which maps to ivNever and ivAlways; the item's third
    // value, ivInCustomizing, has no counterpart there.
    EXPECT_EQ(b.Visible(), ivNever);
    a.SetVisible(true);
    EXPECT_EQ(b.Visible(), ivAlways);
    a.SetChecked(true);
    EXPECT_TRUE(b.Down());
    // OnClick equals the action's OnExecute: a click runs the action's own path.
    b.SetEnabled(true);
    b.SetButtonStyle(bsDefault);
    b.Click();
    EXPECT_EQ(a.ExecuteCount, 1);
    EXPECT_EQ(executed, 1);

    // The item now differs from the action's last value, ivAlways, so the action's next change
    // passes it by.
    b.SetVisible(ivInCustomizing);
    a.SetVisible(false);
    EXPECT_EQ(b.Visible(), ivInCustomizing);

    // Read from a form: the stored caption stays; Enabled, image and OnClick come from the action.
    a.SetEnabled(false);
    a.SetImageIndex(7);
    auto& loaded = m.Add<TuxBarButton>("loaded", 0);
    loaded.BeginLoading();
    loaded.SetCaption("Own");
    loaded.SetAction(&a);  // the action binding runs again at the end of loading
    // Written again after the action, so that the form's own text is the last one stored when
    // EndLoading binds the action once more and has to leave it alone.
    loaded.SetCaption("Own");
    loaded.EndLoading();
    EXPECT_EQ(loaded.Caption(), "Own");
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_EQ(loaded.ImageIndex(), 7);
}

TEST_F(BarItemsTest, AnItemOfAFormWithoutManagerJoinsTheFirstManager) {
    const char other = 0;
    EXPECT_EQ(lib.ManagerForNewItem(&form), &m);
    // A form unknown to the library gets the first manager; only a library without managers
    // answers with null.
    EXPECT_EQ(lib.ManagerForNewItem(&other), &m);
    BarLibrary empty;
    EXPECT_EQ(empty.ManagerForNewItem(&other), nullptr);
}

TEST_F(BarItemsTest, AClickNeverLetsAnErrorReachTheBarsAndDisabledItemsDoNothing) {
    std::vector<std::string> errors;
    // The error arrives as an exception_ptr, so its type and text are known only after throwing it
    // again.
    m.OnClickError = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            errors.push_back(x.what());
        }
    };
    int clicks = 0;
    auto& b = Button("b");
    b.OnClick = {[&](void*) {
                     ++clicks;
                     throw std::runtime_error("broken");
                 },
                 nullptr};
    b.DoClick();
    // The second click shows that an error leaves the item usable: the handler runs again and the
    // error is reported again.
    b.DoClick();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(errors, (std::vector<std::string>{"broken", "broken"}));
    b.SetEnabled(false);
    b.DoClick();
    EXPECT_EQ(clicks, 2);
    m.IsCustomizing = true;  // every listed command can be dragged while customising
    EXPECT_TRUE(b.Enabled());
    m.IsCustomizing = false;
}

TEST_F(BarItemsTest, SeparatorsOfHiddenLinksMoveOnAndTheFirstShownLinkHasNone) {
    auto& a = Button("a");
    auto& b = Button("b");
    auto& c = Button("c");
    TuxBarItemLink& la = Link(bar.ItemLinks(), a, true);
    TuxBarItemLink& lb = Link(bar.ItemLinks(), b, true);
    TuxBarItemLink& lc = Link(bar.ItemLinks(), c);
    // The raw flag was set to true, yet a separator before the first shown link would divide
    // nothing, so the answer is false.
    EXPECT_FALSE(la.BeginGroup());
    EXPECT_TRUE(lb.BeginGroup());
    lb.SetVisible(false);
    // The flag of this link was never set: it takes over the separator of the hidden link before
    // it.
    EXPECT_TRUE(lc.BeginGroup());
    EXPECT_TRUE(lb.BeginGroup());  // not shown: its raw flag

    // The dragged first link of a group takes its separator away: the next inverts its flag.
    lb.SetVisible(true);
    lc.SetBeginGroup(false);
    // This must be set before Delete, which only then treats the removal as a drag. The next
    // link's flag is false at this point, so inverting it gives true. The pointer is cleared right
    // after, since the link it names has been deleted.
    m.DraggingLink = &lb;
    bar.ItemLinks().Delete(lb.Index());
    m.DraggingLink = nullptr;
    EXPECT_TRUE(lc.RawBeginGroup());
}

TEST_F(BarItemsTest, UsageCountsAndTheRecentSelectionOfAReducedMenu) {
    // The threshold below rests on this value: 100 - 95 = 5 percent of the span between the
    // highest and lowest count is added to the lowest.
    ASSERT_EQ(m.MostRecentItemsPercents(), 95);
    TuxBarSubItem& menu = m.Add<TuxBarSubItem>("menu", 0);
    std::vector<TuxBarItemLink*> links;
    for (const char* n : {"w", "x", "y", "z"}) links.push_back(&Link(menu.ItemLinks(), Button(n)));
    EXPECT_EQ(links[0]->UseCount, 20);
    // Each use adds one, 20 + 5 = 25, and moves the link to the front of the recent list.
    for (int i = 0; i < 5; ++i) links[3]->MarkUsed(true);
    EXPECT_EQ(links[3]->UseCount, 25);
    EXPECT_EQ(menu.ItemLinks().RecentItems(0), links[3]);

    // Recent order 40, 25, 20, 20: threshold 20 + MulDiv(20, 5, 100) = 21, two links shown.
    links[0]->UseCount = 40;
    // Writing UseCount directly does not reorder the recent list, so the link is put in front by
    // hand. The counts 40 and 25 reach the threshold of 21, the two of 20 do not.
    links[0]->SetRecentIndex(0);
    EXPECT_EQ(menu.ItemLinks().CalcRecentItemCount(), 2);
    menu.ItemLinks().SetRecentItemCount(2);
    ASSERT_EQ(menu.ItemLinks().ShownCount(), 2);
    EXPECT_EQ(menu.ItemLinks().ShownItems(0), links[0]);
    EXPECT_EQ(menu.ItemLinks().ShownItems(1), links[3]);
    // Lifts the reduction to two links again, so the style checks start from the full menu.
    menu.ItemLinks().RestoreRecentItemCount();

    m.SetStyle(bmsStandard);
    // The standard style has no reduced menus, and -1 says that no limit applies.
    EXPECT_EQ(menu.ItemLinks().CalcRecentItemCount(), -1);
    m.SetStyle(bmsEnhanced);

    // A use inside a sub-menu also counts for the sub-menu's own link in its parent.
    ItemsFakeWindow w;
    TuxBarItemLink& menuLink = Link(bar.ItemLinks(), menu);
    GiveControls(bar.ItemLinks(), w);
    // An active control plays the opened sub-menu. Through it a use inside the menu finds the link
    // in the parent bar and counts there too.
    static_cast<ItemsFakeControl*>(menuLink.Control())->active = true;
    const int before = menuLink.UseCount;
    links[1]->MarkUsed(true);
    EXPECT_EQ(menuLink.UseCount, before + 1);
}

TEST_F(BarItemsTest, PerLinkValuesAndTheirSetByte) {
    auto& e = m.Add<TuxBarEdit>("edit", 0);
    TuxBarItemLink& l = Link(bar.ItemLinks(), e);
    // Widths below 20 are raised to 20, for the link here and for the item itself further down.
    l.SetUserWidth(5);
    EXPECT_EQ(l.UserWidth(), 20);
    l.SetUserCaption("Mine");
    EXPECT_EQ(l.UserDefine(), udCaption | udWidth);
    // The number itself is checked because the layout store writes this byte as it is: 9 is 1 + 8,
    // one bit for each value set. Other bit values would misread layouts already stored.
    EXPECT_EQ(static_cast<int>(l.UserDefine()), 9);
    // Taking the caption bit away also empties the user's text, so the link shows the item's
    // caption again.
    l.SetUserDefine(udWidth);
    EXPECT_EQ(l.UserCaption(), "");
    EXPECT_EQ(l.Caption(), e.Caption());
    e.SetWidth(5);
    EXPECT_EQ(e.Width(), 20);

    // Focusing the edit opens the editor of its first link on a visible toolbar.
    ItemsFakeWindow hidden, shown;
    // The edit's first link sits on this window, so the search has to pass over it and go on to
    // the link on the second bar.
    hidden.visible = false;
    TuxBar& other = m.AddBar("Other");
    Link(other.ItemLinks(), e);
    GiveControls(bar.ItemLinks(), hidden);
    GiveControls(other.ItemLinks(), shown);
    e.FocusEdit(true);
    EXPECT_EQ(hidden.keyboardSelected, nullptr);
    ASSERT_EQ(shown.keyboardSelected, other.ItemLinks()[0]->Control());
    EXPECT_EQ(static_cast<ItemsFakeControl*>(shown.keyboardSelected)->presses, 1);
    e.SetMaxLength(-3);
    EXPECT_EQ(e.MaxLength(), 0);
}

TEST_F(BarItemsTest, RecursiveSubMenusAndDropDownsAreRefusedAndTheLinkKeepsNoItem) {
    auto& outer = m.Add<TuxBarSubItem>("outer", 0);
    auto& inner = m.Add<TuxBarSubItem>("inner", 0);
    Link(outer.ItemLinks(), inner);
    // The link is read again after the throw, so a refused item must leave the link alive and
    // empty; giving it nullptr on purpose would remove it from its collection.
    auto expectRefused = [&](TuxBarItemLinks& into, TuxBarItem& item) {
        TuxBarItemLink& l = into.Add();
        try {
            l.SetItem(&item);
            ADD_FAILURE() << item.Name << " was accepted";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "You cannot create recursive subitems");
        }
        EXPECT_EQ(l.Item(), nullptr);
    };
    expectRefused(outer.ItemLinks(), outer);
    // The inner menu already hangs in the outer one, so the circle is closed over one step and not
    // by the item itself.
    expectRefused(inner.ItemLinks(), outer);
    auto& drop = Button("drop");
    drop.SetButtonStyle(bsDropDown);
    TuxBarPopupMenu& pm = m.AddPopupMenu("pm");
    drop.SetDropDownMenu(&pm);
    Link(pm.ItemLinks(), inner);
    // Here the circle runs through a drop-down menu: drop opens pm, pm holds inner, and inner
    // would hold drop. The check therefore has to follow drop-down menus as well as sub-menus.
    expectRefused(inner.ItemLinks(), drop);
}

TEST_F(BarItemsTest, AcceleratorsAndTheShortcutSearch) {
    struct Case {
        const char* caption;
        int key;
        BarShiftState shift;
        bool match;
    };
    // In "&&Save &As" the doubled ampersand is plain text, so A is the key and S is not. Shift is
    // ignored for letters but not for digits, where it types another character. Alt is accepted
    // with a letter, Ctrl is refused with the digit.
    const Case cases[] = {
        {"&&Save &As", 'A', 0, true},       {"&&Save &As", 'S', 0, false},  {"&&Save &As", 'A', ssShift, true},
        {"&save", 'S', ssShift, true},      {"&1 File", '1', 0, true},      {"&1 File", '1', ssShift, false},
        {"&1 File", '1', ssCtrl, false},    {"&Open", 'O', ssAlt, true},    {"No accel", 'N', 0, false},
    };
    for (const Case& c : cases) {
        auto& b = m.Add<TuxBarButton>("x", 0);
        TuxBarItemLink& l = Link(bar.ItemLinks(), b);
        // The caption is given to the link and not to the item, so IsAccel has to read what the
        // link shows.
        l.SetUserCaption(c.caption);
        EXPECT_EQ(l.IsAccel(c.key, c.shift), c.match) << c.caption << " " << c.key << " " << int(c.shift);
        m.DeleteItem(b);
    }

    int ran = 0;
    auto& menu = m.Add<TuxBarSubItem>("menu", 0);
    auto& cmd = Button("cmd", scCtrl | 'N');
    cmd.OnClick = {[&](void*) { ++ran; }, nullptr};
    Link(menu.ItemLinks(), cmd);
    Link(bar.ItemLinks(), menu);
    // Zero is the value of an item without a shortcut, such as the menu here, so it must not count
    // as a match.
    EXPECT_FALSE(bar.ItemLinks().IsShortCut(0));
    // The search also runs the command it finds, down inside the sub-menu, hence the one execution
    // below. Calling it just to ask would have that effect too.
    EXPECT_TRUE(bar.ItemLinks().IsShortCut(scCtrl | 'N'));
    EXPECT_EQ(ran, 1);
    // A disabled sub-menu shuts off the commands below it, although the command itself is still
    // enabled.
    menu.SetEnabled(false);
    EXPECT_FALSE(bar.ItemLinks().IsShortCut(scCtrl | 'N'));
    EXPECT_EQ(ran, 1);
}

TEST_F(BarItemsTest, CheckedButtonsOfAGroupKeepOneDown) {
    auto& a = Button("a");
    auto& b = Button("b");
    for (TuxBarButton* x : {&a, &b}) {
        // The style comes before the group: a plain button keeps group 0, as the check further
        // down shows.
        x->SetButtonStyle(bsChecked);
        x->SetGroupIndex(300);
    }
    a.SetDown(true);
    b.SetDown(true);
    EXPECT_FALSE(a.Down());
    EXPECT_TRUE(b.Down());
    b.SetDown(false);  // the only down one stays down
    EXPECT_TRUE(b.Down());
    // The setting belongs to the whole group, so setting it on one button changes the other, and
    // after that the last one down may come up.
    a.SetAllowAllUp(true);
    EXPECT_TRUE(b.AllowAllUp());
    b.SetDown(false);
    EXPECT_FALSE(b.Down());

    auto& plain = Button("plain");
    plain.SetGroupIndex(300);
    EXPECT_EQ(plain.GroupIndex(), 0);
    plain.SetDown(true);
    EXPECT_FALSE(plain.Down());

    // Read from a form exactly as stored, without touching the others of the group.
    a.SetDown(true);
    auto& loaded = m.Add<TuxBarButton>("loaded", 0);
    loaded.BeginLoading();
    loaded.SetButtonStyle(bsChecked);
    loaded.SetGroupIndex(300);
    loaded.SetDown(true);
    loaded.EndLoading();
    EXPECT_TRUE(loaded.Down());
    EXPECT_TRUE(a.Down());
    EXPECT_EQ(loaded.GroupIndex(), 300);
}

TEST_F(BarItemsTest, ComboTextIndexAndList) {
    auto& c = m.Add<TuxBarCombo>("combo", 0);
    int changes = 0;
    c.OnChange = [&](TuxBarItem&) { ++changes; };
    c.SetItems({"A", "B", "C"});
    c.SetItemIndex(1);
    EXPECT_EQ(c.Text(), "B");
    c.SetText("C");
    EXPECT_EQ(c.ItemIndex(), 2);
    // A text that is not in the list is kept as free text, and the index says so with -1.
    c.SetText("X");
    EXPECT_EQ(c.ItemIndex(), -1);
    c.SetItemIndex(0);
    // Reset here so that only the change made by clearing the list is counted.
    changes = 0;
    c.ClearItems();
    EXPECT_EQ(c.ItemIndex(), -1);
    EXPECT_EQ(changes, 1);

    c.SetItems({"Apple", "Abacus", "About"});
    // The search takes the first string beginning with the typed text, ignoring case: "ab" stops
    // at "Abacus", and "abo" goes on to "About".
    EXPECT_EQ(c.IncrementalSearch("ab"), 1);
    EXPECT_EQ(c.IncrementalSearch("abo"), 2);
    EXPECT_EQ(c.IncrementalSearch("q"), -1);

    std::vector<std::string> twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back("item");
    c.SetItems(twenty);
    // At most 8 rows show at once: 8 * 16 + 4 = 132 px for twenty strings.
    EXPECT_EQ(c.DropDownHeight(), 4 + 8 * 16);
    // 100 - 17 + 4 + 17 = 104, the same width the list of one string gets below.
    EXPECT_EQ(c.GetDropDownWidth(100, 17), 100 - 17 + 4 + 17);
    c.SetItems({"item"});
    EXPECT_EQ(c.GetDropDownWidth(100, 17), 104);
    EXPECT_TRUE(c.CheckKeyForDropDownWindow(0x28, 0));
    EXPECT_FALSE(c.CheckKeyForDropDownWindow('A', 0));
}

TEST_F(BarItemsTest, ASortedComboOrdersItsStringsIgnoringCaseAsItFindsThem) {
    auto& c = m.Add<TuxBarCombo>("sorted", 0);
    c.SetItems({"beta", "Banana", "apple", "Alpha"});
    c.SetText("apple");
    c.SetSorted(true);
    EXPECT_EQ(c.Items(), (std::vector<std::string>{"Alpha", "apple", "Banana", "beta"}));
    // Sorting moves "apple" from place 2 to place 1, and the index follows the text.
    EXPECT_EQ(c.ItemIndex(), 1);
    EXPECT_EQ(c.IncrementalSearch("b"), 2);
    EXPECT_EQ(c.IncrementalSearch("BE"), 3);
    // Adding keeps the order; strings equal but for case stay in the order they came.
    c.AddItem("APPLE");
    c.AddItem("alpha");
    EXPECT_EQ(c.Items(), (std::vector<std::string>{"Alpha", "alpha", "apple", "APPLE", "Banana", "beta"}));
    c.SetText("BANANA");
    // The text is matched ignoring case, and the two added strings have pushed "Banana" from place
    // 2 to place 4.
    EXPECT_EQ(c.ItemIndex(), 4);
}

TEST_F(BarItemsTest, AListItemGeneratesNumberedButtonsAndTracksTheChosenString) {
    auto& list = m.Add<TuxBarListItem>("list", 0);
    int clicks = 0;
    list.OnClick = {[&](void*) { ++clicks; }, nullptr};
    // The "-" makes no button; it only starts a group at the next string. Two ways of counting
    // follow: ItemIndex counts all four strings, DataIndex and Generated only the three real ones.
    // ItemIndex 2 is thus "B", or Generated(1).
    list.Items = {"A", "-", "B", "C"};
    list.ShowCheck = true;
    list.ItemIndex = 2;
    TuxBarPopupMenu& pm = m.AddPopupMenu("pm");
    TuxBarItemLink& own = Link(pm.ItemLinks(), list);
    list.AddListedItemLinks(pm.ItemLinks(), own.Index() + 1, true, &own);
    // The item's own link plus three generated ones.
    ASSERT_EQ(pm.ItemLinks().Count(), 4);
    std::vector<std::string> captions;
    for (int i = 1; i < 4; ++i) captions.push_back(pm.ItemLinks()[i]->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"&1 A", "&2 B", "&3 C"}));
    EXPECT_TRUE(pm.ItemLinks()[2]->RawBeginGroup());
    EXPECT_FALSE(pm.ItemLinks()[3]->RawBeginGroup());
    EXPECT_TRUE(list.Generated(1)->Down());
    list.Generated(2)->DoClick();
    // The third button stands for "C", which is place 3 among the strings and 2 without the
    // separator.
    EXPECT_EQ(list.ItemIndex, 3);
    EXPECT_EQ(list.DataIndex(), 2);
    EXPECT_EQ(clicks, 1);
    list.DeleteListedItemLinks(pm.ItemLinks(), own.Index() + 1);
    EXPECT_EQ(pm.ItemLinks().Count(), 1);

    list.SetDataIndex(1);
    EXPECT_EQ(list.ItemIndex, 2);
    // An index past the last real string ends at the number of strings, 4, which names none of
    // them.
    list.SetDataIndex(5);
    EXPECT_EQ(list.ItemIndex, 4);

    list.ClearListedItems();
    // After 9 the numbering goes on with letters, so the eleventh entry gets B.
    list.Items.assign(11, "f");
    list.AddListedItemLinks(pm.ItemLinks(), 1, false, &own);
    EXPECT_EQ(pm.ItemLinks()[11]->Caption(), "&B f");
}

TEST_F(BarItemsTest, AListItemTakesAwayExactlyTheLinksItListedWhateverItsStringsBecame) {
    struct Case {
        std::vector<std::string> listed;  // the strings when the menu opened
        std::vector<std::string> now;     // the strings when it closes
    };
    const Case cases[] = {
        {{"A", "B"}, {"A", "B", "C"}},  // the owner added a string while the menu was open
        {{"A", "B", "C"}, {"A"}},       // a click removed strings
        {{"A", "B"}, {"A", "-", "B"}},  // a separator line came in
    };
    for (const Case& c : cases) {
        auto& list = m.Add<TuxBarListItem>("", 0);
        TuxBarPopupMenu& pm = m.AddPopupMenu("");
        TuxBarItemLink& own = Link(pm.ItemLinks(), list);
        TuxBarButton& after = Button("after");
        Link(pm.ItemLinks(), after);
        list.Items = c.listed;
        list.AddListedItemLinks(pm.ItemLinks(), 1, true, &own);
        ASSERT_EQ(pm.ItemLinks().Count(), 2 + static_cast<int>(c.listed.size()));
        // Changed between listing and removal, so the number of strings no longer tells how many
        // links to take away; the item has to remember what it listed.
        list.Items = c.now;
        list.DeleteListedItemLinks(pm.ItemLinks(), 1);
        ASSERT_EQ(pm.ItemLinks().Count(), 2) << c.now.size();
        // The neighbour is the witness: one link too many removed would take it away, one too few
        // would leave a generated button in its place.
        EXPECT_EQ(pm.ItemLinks()[1]->Item(), &after);

        // Reopening with buttons still standing lists no more links than there are buttons, and
        // closing again takes away just those.
        list.AddListedItemLinks(pm.ItemLinks(), 1, true, &own);
        list.DeleteListedItemLinks(pm.ItemLinks(), 1);
        ASSERT_EQ(pm.ItemLinks().Count(), 2);
        EXPECT_EQ(pm.ItemLinks()[1]->Item(), &after);
    }
}

TEST_F(BarItemsTest, ALinkGivenNoItemLeavesItsCollectionAndAHiddenItemLosesItsControls) {
    auto& a = Button("a");
    TuxBarItemLink& l = Link(bar.ItemLinks(), a);
    Link(bar.ItemLinks(), Button("b"));
    ItemsFakeWindow w;
    GiveControls(bar.ItemLinks(), w);
    EXPECT_EQ(a.ShownLinkCount, 1);
    // Hiding the item destroys the control of its link at once and takes the link out of the shown
    // ones; showing it again makes a new control through the registered maker.
    a.SetVisible(ivNever);
    EXPECT_EQ(l.Control(), nullptr);
    EXPECT_EQ(bar.ItemLinks().ShownCount(), 1);
    a.SetVisible(ivAlways);
    EXPECT_NE(l.Control(), nullptr);
    l.SetItem(nullptr);  // the link is gone now
    EXPECT_EQ(bar.ItemLinks().Count(), 1);
    EXPECT_EQ(a.LinkCount(), 0);
    EXPECT_EQ(a.ShownLinkCount, 0);

    // The bar a sub-menu tears off into goes away: the sub-menu no longer names it.
    auto& sub = m.Add<TuxBarSubItem>("sub", 0);
    TuxBar& floating = m.AddBar("Floating");
    sub.SetDetachingBar(m.IndexOfBar(&floating));
    // The fixture's own bar has index 0, so the new one is 1. An index without a bar, such as 9,
    // is stored as -1.
    EXPECT_EQ(sub.DetachingBar(), 1);
    sub.SetDetachingBar(9);
    EXPECT_EQ(sub.DetachingBar(), -1);
    sub.SetDetachingBar(1);
    m.DeleteBar(floating);
    EXPECT_EQ(sub.DetachingBar(), -1);
}

}  // namespace
}  // namespace qv

/*
 * Checks how an active MDI child's menu bar is merged into the frame's menu bar and taken out
 * again. Most tests use a fixture that is also the merger's environment: a test sets the active
 * window and its maximised state, CheckMDIMerging reads both back through the environment, and the
 * captions left on the fake frame bar are compared. The fake bars record links, visibility, the
 * update lock and relayouts. The remaining tests build a system menu from plain entries, repeat
 * the merge on real bars through TuxBarMergePort, and click the buttons of a filled system menu.
 */
#include "bars/MdiMerging.h"

#include <map>

#include <gtest/gtest.h>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"

namespace qv {
namespace {

// A menu bar reduced to a list of links. InsertLink and DeleteLink keep ShownLinkCount on the item
// in step with that list, because temporary items are freed by whether they are still shown.
// Changing the list around these two methods would leave the count wrong.
struct FakeMenuBar : MergeMenuBarPort {
    std::vector<TuxBarItem*> links;
    bool visible = true, lock = false;
    int relayouts = 0;
    int LinkCount() const override { return static_cast<int>(links.size()); }
    TuxBarItem& LinkItem(int i) const override { return *links.at(static_cast<std::size_t>(i)); }
    // Passes on the item but none of the source link's own settings, such as a user caption or a
    // group start. The test on real bars covers those.
    void AddLinkFrom(const MergeMenuBarPort& Source, int i) override { InsertLink(LinkCount(), Source.LinkItem(i)); }
    void InsertLink(int i, TuxBarItem& Item) override {
        ++Item.ShownLinkCount;
        links.insert(links.begin() + i, &Item);
    }
    void DeleteLink(int i) override {
        // The count has to drop while the link is still in the list. For an index out of range
        // at() throws here, before erase could receive a bad iterator.
        --links.at(static_cast<std::size_t>(i))->ShownLinkCount;
        links.erase(links.begin() + i);
    }
    bool Visible() const override { return visible; }
    void SetVisible(bool v) override { visible = v; }
    bool LockUpdate() const override { return lock; }
    void SetLockUpdate(bool v) override { lock = v; }
    void Relayout() override { ++relayouts; }
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        // The system-menu entry is recognised by its class and written as a marker, so the
        // expected lists do not depend on its caption.
        for (auto* i : links) out.push_back(i->ClassName() == "TSystemMenuSubItem" ? "[sys]" : i->Caption());
        return out;
    }
};

// Windows are passed around as const void*, so distinct addresses are enough to tell them apart
// and the values are not used. No manager is created for bareChild.
int frameForm, childA, childB, bareChild;

// Member order matters. The library must exist before the managers, and the merger comes last
// because it reaches the frame, the bars and the window state through *this. Destruction runs the
// other way, so the merger goes while everything it refers to is still alive.
struct MergeFixture : ::testing::Test, MdiMergeEnvironment {
    BarLibrary lib;
    TuxBarManager frame{lib, &frameForm};
    TuxBarManager a{lib, &childA};
    TuxBarManager b{lib, &childB};
    std::map<const TuxBarManager*, FakeMenuBar> bars;
    const void* active = nullptr;
    std::map<const void*, bool> maximized;
    MdiMerger merger{frame, *this};

    const void* ActiveChild() const override { return active; }
    // A window that was not activated yet has no entry and counts as not maximised.
    bool IsMaximized(const void* c) const override {
        auto it = maximized.find(c);
        return it != maximized.end() && it->second;
    }
    bool HasSystemMenu(const void*) const override { return true; }
    // operator[] creates an empty, visible bar on the first request for a manager, so the result
    // is not null here. Map nodes do not move, so a pointer handed out earlier stays valid when
    // further bars are added.
    MergeMenuBarPort* MainMenuBar(TuxBarManager& m) override { return &bars[&m]; }

    void SetUp() override {
        for (auto [m, names] : {std::pair{&frame, "File Window Help"}, {&a, "Edit View"}, {&b, "Tools"}}) {
            std::string s = names;
            for (std::size_t p = 0; p < s.size();) {
                // The end of the word is the next space or the end of the string. In "File Window
                // Help" the ends are 4, 11 and 16: for the last word find returns npos, min turns
                // it into 16, and p becomes 17, which ends the loop.
                const std::size_t e = std::min(s.find(' ', p), s.size());
                TuxBarItem& it = m->AddItem(s.substr(p, e - p));
                it.SetCaption(it.Name);
                bars[m].InsertLink(bars[m].LinkCount(), it);
                p = e + 1;
            }
        }
    }
    // The state has to be set before the check, since the merger learns of the change by asking
    // ActiveChild and IsMaximized. Entries of other windows keep their old value, so after a
    // switch from A to B both may be marked maximised.
    void Activate(const void* c, bool max) {
        active = c;
        maximized[c] = max;
        merger.CheckMDIMerging();
    }
    std::vector<std::string> FrameMenu() { return bars[&frame].Captions(); }
};

using Names = std::vector<std::string>;

TEST_F(MergeFixture, MergedOnlyWhileMaximised) {
    Activate(&childA, false);
    EXPECT_EQ(FrameMenu(), (Names{"File", "Window", "Help"}));
    Activate(&childA, true);
    EXPECT_EQ(FrameMenu(), (Names{"[sys]", "File", "Window", "Help", "Edit", "View"}));
    EXPECT_FALSE(bars[&a].visible);
    EXPECT_EQ(merger.SystemMenuWindow(), &childA);
    // One relayout for the whole merge of three new links, and none from the earlier check that
    // changed nothing.
    EXPECT_EQ(bars[&frame].relayouts, 1);
    EXPECT_FALSE(bars[&frame].lock);  // the lock is given back

    Activate(&childA, false);  // restored: links, system-menu item go, the child's bar comes back
    EXPECT_EQ(FrameMenu(), (Names{"File", "Window", "Help"}));
    EXPECT_TRUE(bars[&a].visible);
    EXPECT_EQ(merger.SystemMenuWindow(), nullptr);
    EXPECT_TRUE(lib.TemporaryItems().empty());

    // Maximised children hand over to each other.
    Activate(&childA, true);
    // There is no restored state in between, so this one check has to take out A's links and
    // system-menu entry, show A's bar again and then merge B. The single temporary item at the end
    // proves that A's entry was freed.
    Activate(&childB, true);
    EXPECT_EQ(FrameMenu(), (Names{"[sys]", "File", "Window", "Help", "Tools"}));
    EXPECT_TRUE(bars[&a].visible);
    EXPECT_FALSE(bars[&b].visible);
    EXPECT_EQ(lib.TemporaryItems().size(), 1u);
}

TEST_F(MergeFixture, AChildsOwnHiddenBarStaysHidden) {
    bars[&b].visible = false;  // the user hid B's menu bar
    Activate(&childA, true);
    Activate(&childA, false);
    Activate(&childB, false);
    Activate(&childA, false);  // B was never merged: its bar keeps the user's choice
    EXPECT_FALSE(bars[&b].visible);
    // B is really merged now, with its bar already hidden. Unmerging must put back the visibility
    // found at the merge rather than simply show the bar.
    Activate(&childB, true);
    Activate(&childB, false);
    EXPECT_FALSE(bars[&b].visible);
}

TEST_F(MergeFixture, AlwaysMergeMergesRestoredChildrenTooAndMaximisingOnlyAddsTheSystemMenu) {
    frame.AlwaysMerge = true;
    Activate(&childA, false);
    EXPECT_EQ(FrameMenu(), (Names{"File", "Window", "Help", "Edit", "View"}));
    // The child's links are in place already, so maximising may add the system-menu entry but must
    // not append Edit and View a second time.
    Activate(&childA, true);
    EXPECT_EQ(FrameMenu(), (Names{"[sys]", "File", "Window", "Help", "Edit", "View"}));
    Activate(&childA, false);
    EXPECT_EQ(FrameMenu(), (Names{"File", "Window", "Help", "Edit", "View"}));
    Activate(&childB, false);
    EXPECT_EQ(FrameMenu(), (Names{"File", "Window", "Help", "Tools"}));
    // A window without a manager (a document window) only gets the system-menu entry.
    Activate(&bareChild, true);
    // Tools disappears with the switch even though the new window brings no links to replace it.
    EXPECT_EQ(FrameMenu(), (Names{"[sys]", "File", "Window", "Help"}));
}

// The frame's menu bar read anew from a stored layout holds only its own links: the maximised
// child is merged again, its system-menu entry in front, and a restored child stays unmerged.
TEST_F(MergeFixture, AMenuBarReadAnewIsMergedAgain) {
    FakeMenuBar& menu = bars[&frame];
    // Empties and refills the frame's bar behind the merger's back, as loading a layout would. The
    // merger still believes the child is merged, while its links and the system-menu entry are
    // gone from the bar.
    const auto reload = [&] {
        while (menu.LinkCount() > 0) menu.DeleteLink(0);
        for (const char* name : {"File", "Window", "Help"}) menu.InsertLink(menu.LinkCount(), *frame.FindItemByName(name));
    };
    Activate(&childA, true);
    reload();
    // Remembered after the reload so that the later comparison counts just the relayouts caused by
    // MenuBarRebuilt.
    const int relayouts = menu.relayouts;
    merger.MenuBarRebuilt();
    EXPECT_EQ(FrameMenu(), (Names{"[sys]", "File", "Window", "Help", "Edit", "View"}));
    EXPECT_EQ(merger.SystemMenuWindow(), &childA);
    EXPECT_FALSE(bars[&a].visible);
    EXPECT_EQ(lib.TemporaryItems().size(), 1u) << "the old entry is freed";
    EXPECT_GT(menu.relayouts, relayouts);
    EXPECT_FALSE(menu.lock);
    // Read again while the merge is still in place: nothing doubles.
    merger.MenuBarRebuilt();
    EXPECT_EQ(FrameMenu(), (Names{"[sys]", "File", "Window", "Help", "Edit", "View"}));

    Activate(&childA, false);
    // This time nothing is merged when the bar is rebuilt, so MenuBarRebuilt must not bring the
    // child's links back.
    reload();
    merger.MenuBarRebuilt();
    EXPECT_EQ(FrameMenu(), (Names{"File", "Window", "Help"}));
    EXPECT_TRUE(bars[&a].visible);
    // Restoring and maximising afterwards still works from the new state.
    Activate(&childA, true);
    EXPECT_EQ(FrameMenu(), (Names{"[sys]", "File", "Window", "Help", "Edit", "View"}));
    Activate(&childA, false);
    EXPECT_EQ(FrameMenu(), (Names{"File", "Window", "Help"}));
}

TEST_F(MergeFixture, MergeHandlerCopiesNothingButUnmergingStillRemovesTheChildsLinks) {
    std::vector<std::string> calls;
    // With a handler set, the merger leaves the copying of the links to it. The handler adds View
    // alone and does nothing on removal, yet the link must still go when the child is restored, so
    // unmerging cannot rely on the handler.
    merger.OnMenuMerge = [&](TuxBarManager&, TuxBarManager& child, bool add) {
        calls.push_back(child.OwnerForm() == &childA ? (add ? "add A" : "remove A") : "other");
        if (add) bars[&frame].AddLinkFrom(bars[&a], 1);  // the handler picks one link itself
    };
    Activate(&childA, true);
    EXPECT_EQ(FrameMenu(), (Names{"[sys]", "File", "Window", "Help", "View"}));
    Activate(&childA, false);
    EXPECT_EQ(FrameMenu(), (Names{"File", "Window", "Help"}));
    EXPECT_EQ(calls, (Names{"add A", "remove A"}));
}

TEST(SystemMenu, EntriesBecomeItems) {
    BarLibrary lib;
    int form;
    TuxBarManager m(lib, &form);
    // The four flags after the command id stand for separator, checked, disabled and default, in
    // that order, as the expectations below bear out. The last field holds the entries of a
    // sub-menu.
    const std::vector<SystemMenuEntry> entries = {
        {"&Restore", 0xF120, false, false, true, false, {}},
        {"", 0, true, false, false, false, {}},
        {"Size", 0, false, false, false, false, {{"Big", 7, false, true, false, false, {}}}},
        {"&Close\tCtrl+F4", 0xF060, false, false, false, true, {}},
    };
    const auto nodes = BuildSystemMenu(m, entries);
    // Four entries give three nodes: the separator gets no node of its own and becomes BeginGroup
    // on the node after it.
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].Item->Caption(), "&Restore");
    EXPECT_FALSE(nodes[0].Item->Enabled());
    EXPECT_EQ(nodes[0].Item->ShortCut(), 0);
    EXPECT_FALSE(nodes[0].BeginGroup);
    EXPECT_TRUE(nodes[1].BeginGroup);
    EXPECT_EQ(nodes[1].Item->ClassName(), "TuxBarSubItem");
    ASSERT_EQ(nodes[1].Links.size(), 1u);
    EXPECT_TRUE(nodes[1].Links[0].Checked);
    EXPECT_EQ(nodes[1].Links[0].Tag, 7);
    EXPECT_EQ(nodes[2].Item->Caption(), "&Close");
    // The text after the tab is cut from the caption and read as a shortcut; vkF1 + 3 is the key
    // code of F4.
    EXPECT_EQ(nodes[2].Item->ShortCut(), scCtrl | (vkF1 + 3));
    EXPECT_EQ(nodes[2].Tag, 0xF060);
    EXPECT_FALSE(nodes[2].BeginGroup);
    // Restore, Size, Big and Close make four items; the nested one counts and the separator does
    // not. The call below frees them, so the Item pointers in nodes must not be used after it.
    EXPECT_EQ(lib.TemporaryItems().size(), 4u);
    lib.FreeUnusedTemporaryItems();  // none shown: all go
    EXPECT_EQ(m.ItemCount(), 0);
    EXPECT_EQ(SystemMenuDefaultCommand(entries), 0xF060);
    // Without a default entry the answer is nullopt and not 0, which could be mistaken for a
    // command id.
    EXPECT_EQ(SystemMenuDefaultCommand({}), std::nullopt);
}

// Merging edits real main menu bars: the child's links arrive with their own settings, and the
// system-menu entry is a sub-item naming its window.
TEST(MdiMergeOnBars, MergesRealMainMenuBarsWithTheirLinkSettings) {
    // The active window is fixed and the tests switch only max. ports.at throws for a manager
    // without a port, so both ports have to be registered before the first check.
    struct Env : MdiMergeEnvironment {
        std::map<const TuxBarManager*, std::unique_ptr<TuxBarMergePort>> ports;
        bool max = false;
        const void* ActiveChild() const override { return &childA; }
        bool IsMaximized(const void*) const override { return max; }
        bool HasSystemMenu(const void*) const override { return true; }
        MergeMenuBarPort* MainMenuBar(TuxBarManager& m) override { return ports.at(&m).get(); }
    } env;
    BarLibrary lib;
    TuxBarManager frame{lib, &frameForm};
    TuxBarManager child{lib, &childA};
    TuxBar& frameBar = frame.AddBar("Main Menu");
    TuxBar& childBar = child.AddBar("Child Menu");
    childBar.SetVisible(true);
    frameBar.ItemLinks().Add().SetItem(&frame.AddItem("File"));
    // The child's first menu begins a group: first on its own bar that shows no separator, but the
    // merged copy follows the frame's menus and keeps it.
    TuxBarItemLink& edit = childBar.ItemLinks().Add();
    edit.SetItem(&child.AddItem("Edit"));
    edit.SetBeginGroup(true);
    TuxBarItemLink& tools = childBar.ItemLinks().Add();
    tools.SetItem(&child.AddItem("Tools"));
    tools.SetUserCaption("&My tools");
    tools.SetBeginGroup(true);
    env.ports[&frame] = std::make_unique<TuxBarMergePort>(frameBar);
    env.ports[&child] = std::make_unique<TuxBarMergePort>(childBar);
    MdiMerger merger(frame, env);

    merger.CheckMDIMerging();  // active, not maximised: nothing
    EXPECT_EQ(frameBar.ItemLinks().Count(), 1);
    env.max = true;
    merger.CheckMDIMerging();
    // The system-menu entry, File, Edit and Tools. The child's links therefore start at index 2,
    // behind the frame's own.
    ASSERT_EQ(frameBar.ItemLinks().Count(), 4);
    auto* sys = dynamic_cast<TSystemMenuSubItem*>(frameBar.ItemLinks()[0]->Item());
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->MenuWindow, &childA);
    EXPECT_EQ(frameBar.ItemLinks()[2]->Item()->Name, "Edit");
    EXPECT_TRUE(frameBar.ItemLinks()[2]->BeginGroup());
    const TuxBarItemLink& merged = *frameBar.ItemLinks()[3];
    EXPECT_EQ(merged.Item()->Name, "Tools");
    EXPECT_EQ(merged.UserCaption(), "&My tools");
    EXPECT_TRUE(merged.BeginGroup());
    EXPECT_FALSE(childBar.Visible());

    env.max = false;
    merger.CheckMDIMerging();
    ASSERT_EQ(frameBar.ItemLinks().Count(), 1);
    EXPECT_EQ(frameBar.ItemLinks()[0]->Item()->Name, "File");
    EXPECT_TRUE(childBar.Visible());
    EXPECT_TRUE(lib.TemporaryItems().empty());
}

TEST(MdiMergeOnBars, FillsASystemMenuWhoseButtonsRunTheirCommands) {
    BarLibrary lib;
    TuxBarManager m{lib, &frameForm};
    auto& root = m.Add<TSystemMenuSubItem>({}, 0);
    const std::vector<SystemMenuEntry> entries = {
        {"&Restore", 3, false, true, false, false, {}},
        {"", 0, true, false, false, false, {}},
        {"&More", 0, false, false, false, false, {{"&Inner\tCtrl+F6", 7, false, false, false, false, {}}}},
    };
    std::vector<int> run;
    // The callback must reach the nested levels too. Clicking the inner button first and Restore
    // second has to give 7 and then 3, which shows that each button carries its own id.
    FillSystemMenu(root.ItemLinks(), BuildSystemMenu(m, entries), [&](int id) { run.push_back(id); });
    ASSERT_EQ(root.ItemLinks().Count(), 2);
    auto* restore = dynamic_cast<TuxBarButton*>(root.ItemLinks()[0]->Item());
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(restore->Down());
    auto* more = dynamic_cast<TCustomuxBarSubItem*>(root.ItemLinks()[1]->Item());
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(root.ItemLinks()[1]->BeginGroup());
    ASSERT_EQ(more->ItemLinks().Count(), 1);
    more->ItemLinks()[0]->Item()->Click();
    restore->Click();
    EXPECT_EQ(run, (std::vector<int>{7, 3}));
}

}  // namespace
}  // namespace qv

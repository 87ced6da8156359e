#include "bars/BarRouting.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"

namespace qv {
namespace {

// A bar window that records what the routing asks of it. Closing makes the window it was opened
// from active again.
struct FakeWindow : BarWindowPort {
    FakeWindow(BarLibrary& lib, TuxBarManager& m, FakeWindow* parent = nullptr) : lib(lib), m(m), parent(parent) {
        lib.AddBarControl(this);
    }
    ~FakeWindow() override { lib.RemoveBarControl(this); }
    TuxBarManager& Manager() const override { return m; }
    void KeyToMenu(bool Down, int Key) override {
        keys.push_back((Down ? "down " : "up ") + std::to_string(Key));
        if (onKey) onKey(Down, Key);
    }
    bool SelectedIsEditing() const override { return editing; }
    bool HasMouseCapture() const override { return capture; }
    void ReleaseMouseCapture() override { capture = false; }
    void EnterMenuMode() override {
        ++menuMode;
        lib.ActiveBarWindow = this;
    }
    void CloseChain() override {
        ++closed;
        lib.ActiveBarWindow = parent;
        if (onClose) onClose();
    }
    bool IsToolbar() const override { return toolbar; }
    bool HasParentMenu() const override { return parent != nullptr; }

    BarLibrary& lib;
    TuxBarManager& m;
    FakeWindow* parent;
    std::vector<std::string> keys;
    std::function<void(bool, int)> onKey;
    std::function<void()> onClose;
    bool editing = false, capture = false, toolbar = false;
    int menuMode = 0, closed = 0;
};

// A bar with links to items; records selections, clicks and the shortcuts it ran.
struct FakeBar : BarLinksPort {
    FakeBar(bool mainMenu, std::vector<TuxBarItem*> items) : mainMenu(mainMenu), items(std::move(items)) {}
    bool IsMainMenu() const override { return mainMenu; }
    bool Visible() const override { return visible; }
    bool RunShortCut(int ShortCut) override {
        for (TuxBarItem* i : items)
            if (i->ShortCut() == ShortCut && i->Enabled()) {
                ran.push_back(i->Name);
                return true;
            }
        return false;
    }
    int LinkCount() const override { return static_cast<int>(items.size()); }
    const TuxBarItem& LinkItem(int Index) const override { return *items.at(static_cast<std::size_t>(Index)); }
    bool IsSubItemLink(int Index) const override { return subItems.count(Index) > 0; }
    int SelectedLink() const override { return selected; }
    void SelectLink(int Index) override {
        selected = Index;
        log.push_back("select " + items[static_cast<std::size_t>(Index)]->Name);
    }
    void ClickLink(int Index, bool SelectFirst) override {
        log.push_back("click " + items[static_cast<std::size_t>(Index)]->Name + (SelectFirst ? " first" : ""));
    }
    bool mainMenu, visible = true;
    std::vector<TuxBarItem*> items;
    std::set<int> subItems;
    int selected = -1;
    std::vector<std::string> ran, log;
};

struct FakeEnvironment : BarInputEnvironment {
    TuxBarManager* manager = nullptr;
    std::vector<BarLinksPort*> bars;
    BarWindowPort* mainMenu = nullptr;
    int popupShortCut = 0;  // the focused control's popup menu has an item with this shortcut
    bool popupAtKeyboard = false, popupAtMouse = false;
    std::vector<std::string> popups;
    std::set<int> held;
    bool capture = false, outside = true, overItem = false, opening = false, underMouseHidden = false;

    TuxBarManager* KeystrokeManager() override { return manager; }
    std::vector<BarLinksPort*> Bars(TuxBarManager&) override { return bars; }
    BarWindowPort* MainMenuWindow(TuxBarManager&) override { return mainMenu; }
    bool FocusedPopupShortCut(int ShortCut) override {
        if (ShortCut != popupShortCut) return false;
        popups.push_back("shortcut");
        return true;
    }
    bool FocusedPopupAtKeyboard() override {
        if (popupAtKeyboard) popups.push_back("keyboard");
        return popupAtKeyboard;
    }
    bool PopupAtMouse(BarPoint) override {
        if (popupAtMouse) popups.push_back("mouse");
        return popupAtMouse;
    }
    bool AnyKeyDown() const override { return !held.empty(); }
    bool IsKeyDown(int Key) const override { return held.count(Key) > 0; }
    bool ShiftDown() const override { return held.count(0x10) > 0; }
    bool CtrlDown() const override { return held.count(0x11) > 0; }
    bool AltDown() const override { return held.count(vkMenu) > 0; }
    bool SomeWindowHasCapture() const override { return capture; }
    bool OutsideOpenMenus(BarPoint) const override { return outside; }
    bool OverItemControl(BarPoint) const override { return overItem; }
    bool SubMenuOpening() const override { return opening; }
    bool WindowUnderMouseHidden(BarPoint) const override { return underMouseHidden; }
};

int routingForm;
constexpr int vkShift = 0x10, vkCtrl = 0x11;

struct RoutingFixture : ::testing::Test {
    BarLibrary lib;
    TuxBarManager m{lib, &routingForm};
    FakeEnvironment env;
    BarInputRouter router{lib, env};
    FakeWindow mainMenuWindow{lib, m};
    TuxBarItem& file = m.AddItem("File");
    TuxBarItem& format = m.AddItem("Format");
    TuxBarItem& open = m.AddItem("Open");
    TuxBarItem& save = m.AddItem("Save");
    TuxBarItem& print = m.AddItem("Print");
    FakeBar menuBar{true, {&file, &format}};
    FakeBar standard{false, {&open, &save}};
    FakeBar extra{false, {&print}};

    void SetUp() override {
        file.SetCaption("&File");
        format.SetCaption("&Format");
        open.SetCaption("&Open");
        open.SetShortCut(scCtrl | 'O');
        save.SetCaption("&Save");
        save.SetShortCut(scCtrl | 'S');
        print.SetShortCut(scCtrl | 'S');
        env.manager = &m;
        env.bars = {&standard, &menuBar, &extra};  // the main menu bar is asked first wherever it stands
        env.mainMenu = &mainMenuWindow;
    }
    // Presses a key (held until Release), answering whether the window sees it.
    bool Press(int key) {
        env.held.insert(key);
        return !router.Key(key, false);
    }
    bool Release(int key) {
        env.held.erase(key);
        return !router.Key(key, true);
    }
};

TEST_F(RoutingFixture, AltAloneEntersTheMainMenuAltWithAnotherKeyDoesNot) {
    EXPECT_TRUE(Press(vkMenu));
    EXPECT_FALSE(Release(vkMenu));
    EXPECT_EQ(mainMenuWindow.menuMode, 1);
    lib.ActiveBarWindow = nullptr;

    Press(vkMenu);
    Press(vkShift);
    Release(vkShift);
    EXPECT_TRUE(Release(vkMenu));
    EXPECT_EQ(mainMenuWindow.menuMode, 1);

    // F10 too, but not with Shift held (that is the context-menu key) and not when switched off.
    Press(vkF10);
    EXPECT_FALSE(Release(vkF10));
    EXPECT_EQ(mainMenuWindow.menuMode, 2);
    lib.ActiveBarWindow = nullptr;
    m.UseF10ForMenu = false;
    Press(vkF10);
    EXPECT_TRUE(Release(vkF10));
    EXPECT_EQ(mainMenuWindow.menuMode, 2);

    // No main menu bar window: Alt reaches the window.
    env.mainMenu = nullptr;
    Press(vkMenu);
    EXPECT_TRUE(Release(vkMenu));
}

TEST_F(RoutingFixture, ShortcutsRunOnceInDispatchOrder) {
    Press(vkCtrl);
    EXPECT_FALSE(Press('S'));  // on two toolbars: the first visible one in order runs it
    Release('S');
    EXPECT_EQ(standard.ran, std::vector<std::string>{"Save"});
    EXPECT_TRUE(extra.ran.empty());

    standard.visible = false;
    Press('S');
    Release('S');
    EXPECT_EQ(extra.ran, std::vector<std::string>{"Print"});
    EXPECT_EQ(standard.ran.size(), 1u);

    // The focused control's popup menu wins over every bar.
    standard.visible = true;
    env.popupShortCut = scCtrl | 'O';
    EXPECT_FALSE(Press('O'));
    EXPECT_EQ(env.popups, std::vector<std::string>{"shortcut"});
    EXPECT_TRUE(standard.ran.size() == 1);
    Release('O');

    // A key that no bar knows reaches the window.
    EXPECT_TRUE(Press('Q'));
    Release('Q');
    env.popupShortCut = 0;

    // A merged child's item on the main menu bar runs with the frame's keys; a shortcut taken
    // off an item no longer runs.
    int childForm;
    TuxBarManager child(lib, &childForm);
    TuxBarItem& merged = child.AddItem("Merged");
    merged.SetShortCut(scCtrl | 'M');
    menuBar.items.push_back(&merged);
    EXPECT_FALSE(Press('M'));
    Release('M');
    EXPECT_EQ(menuBar.ran, std::vector<std::string>{"Merged"});
    merged.SetShortCut(0);
    print.SetShortCut(0);
    save.SetShortCut(scCtrl | 'T');
    EXPECT_TRUE(Press('M'));
    Release('M');
    EXPECT_TRUE(Press('S'));
    Release('S');
    EXPECT_FALSE(Press('T'));
    EXPECT_EQ(standard.ran.back(), "Save");
    menuBar.items.pop_back();
}

TEST_F(RoutingFixture, SharedAcceleratorsSelectInTurnUniqueOnesRun) {
    Press(vkMenu);
    Press('F');  // File and Format share F: selected in turn, never clicked
    Release('F');
    Press('F');
    Release('F');
    Press('F');
    EXPECT_EQ(menuBar.log, (std::vector<std::string>{"select File", "select Format", "select File"}));
    Release('F');

    menuBar.log.clear();
    format.SetEnabled(false);  // a disabled link is not found, but still makes F ambiguous
    Press('F');
    Release('F');
    EXPECT_EQ(menuBar.log, (std::vector<std::string>{"select File"}));

    // Unique on a toolbar: selected and clicked; a sub-item opens with its first item selected.
    standard.subItems = {0};
    EXPECT_FALSE(Press('O'));
    Release('O');
    EXPECT_EQ(standard.log, (std::vector<std::string>{"select Open", "click Open first"}));
    EXPECT_FALSE(Press('S'));
    EXPECT_EQ(standard.log.back(), "click Save");
    Release('S');
    EXPECT_TRUE(Press('Z'));
    Release('Z');
    Release(vkMenu);
    EXPECT_EQ(mainMenuWindow.menuMode, 0);  // Alt was not alone
}

TEST_F(RoutingFixture, ClaimsOnlyTheKeysTheBarsWillTake) {
    // Asked before the press: what the bars take, nothing else acts on.
    const struct {
        std::vector<int> held;
        int key;
        bool claimed;
    } cases[] = {
        {{vkCtrl}, 'S', true},   // an item's shortcut
        {{}, 'Q', false},        // typing
        {{vkMenu}, 'F', true},   // an accelerator of the main menu bar
        {{vkMenu}, 'O', true},   // of a visible toolbar
        {{vkMenu}, 'Z', false},  // no accelerator: a dialog's own Alt+Z keeps working
        {{}, vkMenu, false},
    };
    for (const auto& c : cases) {
        env.held = {c.held.begin(), c.held.end()};
        EXPECT_EQ(router.Claims(c.key), c.claimed) << c.key;
    }
    env.held = {vkMenu};
    standard.visible = false;
    EXPECT_FALSE(router.Claims('O'));
    env.held = {vkCtrl};
    env.manager = nullptr;  // a window without a manager: its own shortcuts
    EXPECT_FALSE(router.Claims('S'));
    env.manager = &m;
    m.IsCustomizing = true;
    EXPECT_FALSE(router.Claims('S'));
    m.IsCustomizing = false;
    lib.ActiveBarWindow = &mainMenuWindow;  // an open menu takes every key
    env.held.clear();
    EXPECT_TRUE(router.Claims('Q'));
}

TEST_F(RoutingFixture, KeysGoToTheOpenMenuAndTheReleaseOfAClosingKeyIsSwallowed) {
    FakeWindow menu(lib, m, &mainMenuWindow);
    lib.ActiveBarWindow = &menu;
    EXPECT_FALSE(Press(0x28));
    EXPECT_FALSE(Release(0x28));
    EXPECT_EQ(menu.keys, (std::vector<std::string>{"down 40", "up 40"}));

    // Esc closes every menu while it is still held: its release never reaches the window.
    menu.onKey = [&](bool down, int) {
        if (down) lib.ActiveBarWindow = nullptr;
    };
    EXPECT_FALSE(Press(vkEscape));
    EXPECT_FALSE(Release(vkEscape));
    EXPECT_EQ(menu.keys.size(), 3u);
    EXPECT_TRUE(Press('Q'));
    EXPECT_TRUE(Release('Q'));

    // In-bar edits that are editing get their keys themselves.
    lib.ActiveBarWindow = &menu;
    menu.editing = true;
    EXPECT_TRUE(Press('A'));
    EXPECT_EQ(menu.keys.size(), 3u);
}

TEST_F(RoutingFixture, AWindowFreedByItsOwnKeyIsNotTouchedAgain) {
    auto* menu = new FakeWindow(lib, m, &mainMenuWindow);
    lib.ActiveBarWindow = menu;
    menu->onKey = [&](bool, int) {
        lib.ActiveBarWindow = nullptr;
        delete menu;  // the menu runs a command that frees its own window
    };
    env.held.insert(0x0D);
    EXPECT_TRUE(router.Key(0x0D, false));
    EXPECT_FALSE(lib.IsBarControlAlive(menu));
    env.held.erase(0x0D);
    EXPECT_TRUE(router.Key(0x0D, true));  // swallowed, and nothing reaches the freed window
}

TEST_F(RoutingFixture, ContextMenuKeyOpensTheFocusedControlsPopup) {
    env.popupAtKeyboard = true;
    Press(vkShift);
    EXPECT_FALSE(Press(vkF10));
    Release(vkF10);
    Release(vkShift);
    EXPECT_TRUE(Press(vkApps));  // on its release
    EXPECT_FALSE(Release(vkApps));
    EXPECT_EQ(env.popups, (std::vector<std::string>{"keyboard", "keyboard"}));
    EXPECT_EQ(mainMenuWindow.menuMode, 0);
}

TEST_F(RoutingFixture, NoRoutingWhileCustomisingOrWithoutManager) {
    m.IsCustomizing = true;
    Press(vkCtrl);
    EXPECT_TRUE(Press('S'));
    Release('S');
    m.IsCustomizing = false;
    env.manager = nullptr;
    EXPECT_TRUE(Press('S'));
    Release('S');
    EXPECT_TRUE(standard.ran.empty());

    // Customising: Esc only releases a menu's mouse capture.
    env.manager = &m;
    FakeWindow menu(lib, m);
    lib.ActiveBarWindow = &menu;
    m.IsCustomizing = true;
    menu.capture = true;
    EXPECT_FALSE(Press(vkEscape));
    EXPECT_FALSE(menu.capture);
    EXPECT_TRUE(menu.keys.empty());
    router.SwallowKeys = true;
    EXPECT_FALSE(Press('A'));
}

TEST_F(RoutingFixture, ClicksOutsideTheMenus) {
    FakeWindow sub(lib, m, &mainMenuWindow);
    FakeWindow subsub(lib, m, &sub);
    lib.ActiveBarWindow = &subsub;

    // A right or middle release outside the menus is swallowed and closes nothing.
    EXPECT_TRUE(router.Mouse(MouseButtonEvent::RightUp, {5, 5}));
    EXPECT_TRUE(router.Mouse(MouseButtonEvent::MiddleUp, {5, 5}));
    EXPECT_EQ(subsub.closed, 0);

    // Inside the open menus nothing closes.
    env.outside = false;
    EXPECT_FALSE(router.Mouse(MouseButtonEvent::LeftDown, {5, 5}));
    EXPECT_EQ(subsub.closed, 0);
    EXPECT_FALSE(router.Mouse(MouseButtonEvent::Move, {5, 5}));

    // A left press outside closes the whole chain.
    env.outside = true;
    EXPECT_FALSE(router.Mouse(MouseButtonEvent::LeftDown, {5, 5}));
    EXPECT_EQ(subsub.closed, 1);
    EXPECT_EQ(sub.closed, 1);
    EXPECT_EQ(mainMenuWindow.closed, 1);
    EXPECT_EQ(lib.GetActiveBarWindow(), nullptr);

    // A left release closes only a toolbar or a menu opened from a menu, not the main menu bar
    // in keyboard mode.
    lib.ActiveBarWindow = &mainMenuWindow;
    router.Mouse(MouseButtonEvent::LeftUp, {5, 5});
    EXPECT_EQ(mainMenuWindow.closed, 1);
    lib.ActiveBarWindow = &sub;
    router.Mouse(MouseButtonEvent::LeftUp, {5, 5});
    EXPECT_EQ(sub.closed, 2);
    lib.ActiveBarWindow = nullptr;

    // The click closed the menu under the mouse: eaten.
    lib.ActiveBarWindow = &sub;
    env.underMouseHidden = true;
    EXPECT_TRUE(router.Mouse(MouseButtonEvent::LeftDown, {5, 5}));
}

TEST_F(RoutingFixture, AMenuFreedWhileClosingIsNotTouchedAgain) {
    auto* sub = new FakeWindow(lib, m, &mainMenuWindow);
    lib.ActiveBarWindow = sub;
    sub->onClose = [&] { delete sub; };
    EXPECT_FALSE(router.Mouse(MouseButtonEvent::RightDown, {1, 1}));
    EXPECT_EQ(mainMenuWindow.closed, 1);
}

TEST_F(RoutingFixture, RightReleaseOverAControlWithAPopupLink) {
    EXPECT_FALSE(router.Mouse(MouseButtonEvent::RightUp, {3, 4}));
    env.popupAtMouse = true;
    EXPECT_TRUE(router.Mouse(MouseButtonEvent::RightUp, {3, 4}));
    EXPECT_FALSE(router.Mouse(MouseButtonEvent::RightDown, {3, 4}));
    EXPECT_EQ(env.popups, std::vector<std::string>{"mouse"});
}

TEST(KeystrokeManager, WhichManagerHandlesAKey) {
    BarLibrary lib;
    int f1, f2, f3;
    TuxBarManager mainManager(lib, &f1), childManager(lib, &f2), other(lib, &f3);
    const KeystrokeWindow frame{true, false, true, false, &mainManager, true};
    const KeystrokeWindow childWithMenu{true, false, false, true, &childManager, true};
    const KeystrokeWindow childWithoutMenu{true, false, false, true, &childManager, false};
    const KeystrokeWindow bareChild{true, false, false, true, nullptr, false};
    const KeystrokeWindow dialog{true, false, false, false, nullptr, false};
    const KeystrokeWindow otherForm{true, false, false, false, &other, true};
    const KeystrokeWindow notForm{false, false, false, false, nullptr, false};
    EXPECT_EQ(ManagerForKeystroke(frame, nullptr, &mainManager, true), &mainManager);
    EXPECT_EQ(ManagerForKeystroke(frame, &childWithMenu, &mainManager, true), &childManager);
    EXPECT_EQ(ManagerForKeystroke(frame, &childWithoutMenu, &mainManager, true), &mainManager);
    EXPECT_EQ(ManagerForKeystroke(frame, &bareChild, &mainManager, true), &mainManager);
    EXPECT_EQ(ManagerForKeystroke(otherForm, nullptr, &mainManager, true), &other);
    EXPECT_EQ(ManagerForKeystroke(notForm, nullptr, &mainManager, true), nullptr);
    EXPECT_EQ(ManagerForKeystroke(dialog, nullptr, &mainManager, true), nullptr);
    mainManager.AllowCallFromAnotherForm = true;
    EXPECT_EQ(ManagerForKeystroke(dialog, nullptr, &mainManager, true), &mainManager);
    EXPECT_EQ(ManagerForKeystroke(dialog, nullptr, &mainManager, false), nullptr);
}

TEST(FloatingBars, FollowTheOwnerWindow) {
    using C = FloatingBarsChange;
    using O = OtherWindowKind;
    const struct {
        bool show, force, hideWhenInactive, minimized;
        O other;
        bool customizing;
        C expected;
    } cases[] = {
        {true, false, true, false, O::None, false, C::Show},
        {true, false, true, true, O::None, false, C::Keep},              // minimised owner
        {false, true, false, false, O::None, false, C::Hide},            // owner hidden: always
        {false, false, false, false, O::None, false, C::Keep},           // switched off
        {false, false, true, false, O::None, false, C::Hide},            // another program
        {false, false, true, false, O::ProgramDialog, false, C::Keep},   // a dialog of this program
        {false, false, true, false, O::ProgramForm, false, C::Hide},
        {false, false, true, false, O::ApplicationWindow, false, C::Hide},
        {false, false, true, false, O::CustomizingDialog, true, C::Keep},
        {false, false, true, false, O::CustomizingDialog, false, C::Hide},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatingBarsOnActivation(c.show, c.force, c.hideWhenInactive, c.minimized, c.other, c.customizing),
                  c.expected)
            << c.show << c.force << c.hideWhenInactive << static_cast<int>(c.other);
}

TEST(FloatingBars, KeptInsideTheWorkArea) {
    const TRect area{0, 0, 1000, 800};
    const struct {
        TRect in, out;
    } cases[] = {
        {{10, 10, 110, 60}, {10, 10, 110, 60}},
        {{950, 780, 1050, 830}, {900, 750, 1000, 800}},   // beyond the right and bottom edges
        {{-40, -20, 60, 30}, {0, 0, 100, 50}},            // before the left and top edges
        {{-50, -50, 1100, 900}, {0, 0, 1150, 950}},       // larger than the area: top-left wins
    };
    for (const auto& c : cases) EXPECT_EQ(KeepOnScreen(c.in, area), c.out);
}

TEST(BarHelp, TheNearestHelpContextUpTheOpenMenus) {
    BarLibrary lib;
    TuxBarManager m(lib, &routingForm);
    TuxBarItem& none = m.AddItem("none");
    TuxBarItem& sub = m.AddItem("sub");
    sub.HelpContext = 42;
    TuxBarItem& selected = m.AddItem("selected");
    selected.HelpContext = 7;
    EXPECT_EQ(HelpInMenus({&selected, &sub}, 3, false), (BarHelpRequest{7, false, false}));
    EXPECT_EQ(HelpInMenus({&none, nullptr, &sub}, 3, true), (BarHelpRequest{42, true, false}));
    EXPECT_EQ(HelpInMenus({&none}, 3, false), (BarHelpRequest{3, false, true}));
    EXPECT_EQ(HelpInMenus({}, 0, false).HelpContext, 0);
}

}  // namespace
}  // namespace qv

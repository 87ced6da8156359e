// The owner window's messages and help from the bars, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bars/BarFormMessages.h"
#include "bars/BarHelp.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "core/HelpRouter.h"

namespace qv {
namespace {

// Floating bar windows that record what they are told.
struct FloatingBars : BarFormWindows {
    bool shown = true, minimized = false;
    int frames = 0, inactiveCaptions = 0, selectionsCleared = 0;
    std::vector<TRect> bounds;
    TRect area{0, 0, 1000, 700};
    void ShowFloatingBars(bool Show) override { shown = Show; }
    void RefreshFloatingFrames() override { ++frames; }
    void ShowOwnerInactive() override { ++inactiveCaptions; }
    void ClearSelection() override { ++selectionsCleared; }
    std::vector<TRect> FloatingBarBounds() const override { return bounds; }
    // at() throws on a wrong index, so a handler that addresses a bar that isn't there fails the
    // test instead of writing past the vector.
    void SetFloatingBarBounds(int i, const TRect& b) override { bounds.at(static_cast<std::size_t>(i)) = b; }
    TRect OwnerWorkArea() const override { return area; }
    bool OwnerMinimized() const override { return minimized; }
};

// An open menu (or toolbar in menu mode) of a manager.
struct OpenMenu : BarWindowPort {
    BarLibrary* lib;
    TuxBarManager* manager;
    int closed = 0;
    // Registers itself for its whole lifetime and unregisters in the destructor, so the library is
    // not left with a pointer to a dead menu. The library and the manager must therefore outlive
    // it.
    OpenMenu(BarLibrary& l, TuxBarManager& m) : lib(&l), manager(&m) { lib->AddBarControl(this); }
    ~OpenMenu() override { lib->RemoveBarControl(this); }
    TuxBarManager& Manager() const override { return *manager; }
    void KeyToMenu(bool, int) override {}
    bool SelectedIsEditing() const override { return false; }
    bool HasMouseCapture() const override { return false; }
    void ReleaseMouseCapture() override {}
    // Being the library's active bar window is what makes this menu count as open. CloseChain
    // undoes it and counts the call, so a test can reopen the same object.
    void EnterMenuMode() override { lib->ActiveBarWindow = this; }
    void CloseChain() override {
        ++closed;
        lib->ActiveBarWindow = nullptr;
    }
    bool IsToolbar() const override { return false; }
    bool HasParentMenu() const override { return false; }
};

struct FormMessagesTest : ::testing::Test {
    // Two distinct addresses stand for two owner windows.
    const char form = 0, otherForm = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    FloatingBars bars;
    BarFormHandler handler{m, bars};
};

TEST_F(FormMessagesTest, DeactivationHidesTheFloatingBarsOnlyForAnotherProgramOrForm) {
    using O = OtherWindowKind;
    struct Case {
        bool hideWhenInactive;
        O other;
        bool shown;
    };
    // With hiding switched on, only a dialog of the program leaves the bars visible. With it off,
    // they stay whatever takes the activation.
    const Case cases[] = {
        {true, O::None, false},          {true, O::ProgramForm, false},     {true, O::ProgramDialog, true},
        {true, O::ApplicationWindow, false}, {false, O::None, true},        {false, O::ProgramForm, true},
    };
    for (const Case& c : cases) {
        m.HideFloatingBarsWhenInactive = c.hideWhenInactive;
        // Activating first shows the bars again, so a case can't pass on the state left by the one
        // before.
        handler.Activate(true, O::None);
        EXPECT_TRUE(m.FormActive);
        handler.Activate(false, c.other);
        EXPECT_FALSE(m.FormActive);
        EXPECT_EQ(bars.shown, c.shown) << c.hideWhenInactive << static_cast<int>(c.other);
    }
    // A bar window of the manager taking the activation changes nothing.
    m.HideFloatingBarsWhenInactive = true;
    handler.Activate(true, O::None);
    // The third argument says that the activation went to one of the manager's own bar windows.
    // The form then still counts as active, so the bars don't vanish when the user clicks one.
    handler.Activate(false, O::None, true);
    EXPECT_TRUE(m.FormActive);
    EXPECT_TRUE(bars.shown);
    // A minimised owner shows none.
    handler.Activate(false, O::None);
    bars.minimized = true;
    handler.Activate(true, O::None);
    EXPECT_FALSE(bars.shown);
}

TEST_F(FormMessagesTest, HidingTheOwnerHidesItsBarsAndClosesItsMenusEvenWhenTheyStayOnDeactivation) {
    m.HideFloatingBarsWhenInactive = false;
    OpenMenu menu(lib, m);
    menu.EnterMenuMode();
    handler.Activate(false, OtherWindowKind::None);
    EXPECT_TRUE(bars.shown);
    // Losing the activation alone leaves the menu open; only hiding the owner closes it.
    EXPECT_EQ(menu.closed, 0);
    EXPECT_EQ(bars.frames, 1);  // the captions show inactive

    handler.Hiding();
    // Hiding overrides HideFloatingBarsWhenInactive, which is still false here.
    EXPECT_FALSE(bars.shown);
    EXPECT_EQ(menu.closed, 1);
    EXPECT_EQ(bars.inactiveCaptions, 1);
    EXPECT_FALSE(m.FormActive);

    // Another manager's open menu stays.
    TuxBarManager other(lib, &otherForm);
    OpenMenu foreign(lib, other);
    // Both managers share one library, so this menu is now the active bar window. Hiding must look
    // at whose menu it is before closing it.
    foreign.EnterMenuMode();
    handler.Hiding();
    EXPECT_EQ(foreign.closed, 0);
}

TEST_F(FormMessagesTest, WindowCommandsTheProgramAndTheSystemReachTheBars) {
    handler.Command(OwnerWindowCommand::Minimize);
    EXPECT_FALSE(bars.shown);
    handler.Command(OwnerWindowCommand::Restore);
    EXPECT_TRUE(bars.shown);
    handler.Command(OwnerWindowCommand::Close);
    EXPECT_FALSE(bars.shown);
    handler.Command(OwnerWindowCommand::Maximize);
    EXPECT_TRUE(bars.shown);

    handler.ApplicationDeactivated();
    EXPECT_FALSE(bars.shown);
    EXPECT_EQ(bars.selectionsCleared, 1);

    handler.SystemColoursChanged({192, 192, 192}, {0, 0, 128}, {255, 255, 255}, {128, 128, 128});
    const std::array<BarRgb, 5> classic = m.FlatColours();
    // This entry equals none of the four colours passed in: the flat colours are worked out from
    // them, and again on each change, as the second call shows.
    EXPECT_EQ(classic[4], (BarRgb{180, 180, 218}));
    handler.SystemColoursChanged({255, 255, 255}, {0, 0, 128}, {255, 255, 255}, {128, 128, 128});
    EXPECT_EQ(m.FlatColours()[2], (BarRgb{0, 0, 128}));  // a white face: the highlight itself

    // The layout is saved when the owner window goes, when the manager stores one.
    int saved = 0;
    handler.SaveLayout = [&](TuxBarManager&) { ++saved; };
    handler.Destroying();
    // StoreInIniFile is still off, so the callback is not called although it is set.
    EXPECT_EQ(saved, 0);
    m.StoreInIniFile = true;
    handler.Destroying();
    EXPECT_EQ(saved, 1);
}

TEST_F(FormMessagesTest, AWorkAreaChangeMovesFloatingBarsBackOntoTheScreen) {
    bars.bounds = {{990, 690, 1090, 740}, {-50, 10, 50, 60}, {100, 100, 200, 150}, {-10, -10, 1200, 800}};
    handler.WorkAreaChanged();
    // The bar is 100 by 50 and sticks out by 90 at the right and 40 at the bottom, so it moves to
    // 900, 650 with its size kept. Being partly outside is enough to be moved here, whereas
    // KeepInWorkArea leaves such a bar where it is.
    EXPECT_EQ(bars.bounds[0], (TRect{900, 650, 1000, 700}));
    EXPECT_EQ(bars.bounds[1], (TRect{0, 10, 100, 60}));
    EXPECT_EQ(bars.bounds[2], (TRect{100, 100, 200, 150}));
    EXPECT_EQ(bars.bounds[3], (TRect{0, 0, 1210, 810}));  // larger than the area: top-left wins
}

// ---------------------------------------------------------------- help

struct HelpWindows : BarHelpWindows {
    // Ordered from the innermost menu outwards; the first item with a help context wins.
    std::vector<Target> chain;
    int top = 0;
    Target under;
    bool helpButton = false;
    std::vector<Target> OpenMenuChain() const override { return chain; }
    int TopBarHelpContext() const override { return top; }
    Target ItemAt(BarPoint) const override { return under; }
    bool HasHelpButton(const TuxBarManager&) const override { return helpButton; }
};

struct BarHelpTest : FormMessagesTest {
    HelpWindows windows;
    HelpCommandList sent;
    void SetUp() override {
        // Records the commands in the order they are sent, instead of starting a help viewer.
        lib.HelpCommand = [this](int c, std::int64_t d) { sent.emplace_back(c, d); };
    }
};

TEST_F(BarHelpTest, F1InOpenMenusTakesTheNearestContextAndClosesTheMenusFirst) {
    TuxBarItem& file = m.AddItem("File");
    TuxBarItem& open = m.AddItem("Open");
    file.HelpContext = 100;
    OpenMenu menu(lib, m);
    menu.EnterMenuMode();
    // Open has no context yet, so the search goes on to File and finds 100. The 7 of the topmost
    // window is a last resort and not used here.
    windows.chain = {{&open, {50, 70}}, {&file, {20, 30}}};
    windows.top = 7;
    ASSERT_TRUE(RequestBarHelp(lib, windows, {5, 5}));
    EXPECT_EQ(menu.closed, 1);
    EXPECT_EQ(sent, (HelpCommandList{{HELP_CONTEXT, 100}}));

    // With a help button in the owner's caption: a popup at the link's point.
    open.HelpContext = 120;
    windows.helpButton = true;
    // The request before closed the menu, so it has to be opened again.
    menu.EnterMenuMode();
    sent.clear();
    RequestBarHelp(lib, windows, {5, 5});
    // The position has to be sent first, as the popup command that follows uses it. It is the
    // point stored with Open, 50, 70, and not the 5, 5 passed in.
    EXPECT_EQ(sent, (HelpCommandList{{HELP_SETPOPUP_POS, PackHelpPoint(50, 70)}, {HELP_CONTEXTPOPUP, 120}}));

    // No item with a context: the topmost bar window's own, or nothing for 0 (F1 still taken).
    open.HelpContext = file.HelpContext = 0;
    windows.helpButton = false;
    for (const int top : {7, 0}) {
        windows.top = top;
        menu.EnterMenuMode();
        sent.clear();
        // True even when nothing is sent: with a menu open, the bars keep F1 and close the menu,
        // so the window behind doesn't answer it as well.
        EXPECT_TRUE(RequestBarHelp(lib, windows, {5, 5}));
        const HelpCommandList expected = top == 0 ? HelpCommandList{} : HelpCommandList{{HELP_CONTEXT, 7}};
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(lib.GetActiveBarWindow(), nullptr);
    }
}

TEST_F(BarHelpTest, F1OverAnItemWithoutOpenMenusAsksForThatItemElseLeavesF1ToTheWindow) {
    TuxBarItem& save = m.AddItem("Save");
    save.HelpContext = 300;
    windows.under = {&save, {40, 22}};
    EXPECT_TRUE(BarsTakeHelp(lib, windows, {40, 10}));
    EXPECT_TRUE(RequestBarHelp(lib, windows, {40, 10}));
    // A single command after both calls: BarsTakeHelp only answers whether the bars would take F1,
    // while RequestBarHelp sends.
    EXPECT_EQ(sent, (HelpCommandList{{HELP_CONTEXT, 300}}));

    save.HelpContext = 0;
    sent.clear();
    // Without an open menu, an item with context 0 does not take F1, unlike the open menu case,
    // where the key is kept.
    EXPECT_FALSE(BarsTakeHelp(lib, windows, {40, 10}));
    EXPECT_FALSE(RequestBarHelp(lib, windows, {40, 10}));
    // An empty target stands for a point with no item under it.
    windows.under = {};
    EXPECT_FALSE(RequestBarHelp(lib, windows, {40, 10}));
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace qv

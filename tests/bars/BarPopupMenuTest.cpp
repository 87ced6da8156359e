/*
 * Exercises popup menus and the standard drop-down button without real windows. FakeWindows takes
 * the place of the window layer: opening a menu records the request, attaches a stub window to the
 * menu's links and fires the popup event, and a modal opening is closed again before the call
 * returns. Tests then compare the recorded openings, events and posted requests. A menu left open
 * on purpose must be closed through the fake before it can open again.
 */
#include <gtest/gtest.h>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/StandardPopupMenuButton.h"
#include "core/Notifier.h"

namespace qv {
namespace {

// Nothing is laid out or drawn here. The tests need its address, which a menu reports as
// SubMenuControl while it is open.
struct MenuWindow : TuxBarLinksWindow {
    bool IsToolbar() const override { return false; }
    bool IsDockedToolbar() const override { return false; }
    bool IsVisible() const override { return true; }
    void Relayout() override {}
    void PostRelayout() override {}
    TRect ClientRect() const override { return {0, 0, 120, 200}; }
};

// Opens a window for the menu and, for a modal opening, runs until CloseWhileOpen closes it.
struct FakeWindows : BarPopupMenuWindows {
    MenuWindow window;
    std::vector<PopupMenuOpening> openings;
    // When false, Popup returns with the menu still open, so a test can open it twice or free it
    // in that state.
    bool closeWhileOpen = true;
    bool openDuringPopup = false;
    void ShowPopupMenu(TuxBarPopupMenu& Menu, const PopupMenuOpening& Opening) override {
        openings.push_back(Opening);
        // The window is attached before DoPopup, and Close detaches it before DoCloseUp. The event
        // test relies on this order: OnPopup must find the menu open and OnCloseUp must find it
        // closed.
        Menu.ItemLinks().SetBarControl(&window);
        Menu.DoPopup();
        if (Opening.ModalLoop && closeWhileOpen) Close(Menu);
    }
    std::vector<TuxBarPopupMenu*> going;
    // Keeps the bare address of a menu that is being freed, so entries may be compared but not
    // dereferenced later.
    void PopupMenuGoing(TuxBarPopupMenu& Menu) override { going.push_back(&Menu); }
    void Close(TuxBarPopupMenu& Menu) {
        // Sampled before the window is detached, because afterwards the menu no longer counts as
        // open.
        openDuringPopup = Menu.PoppedUp();
        Menu.ItemLinks().SetBarControl(nullptr);
        Menu.DoCloseUp();
    }
};

// Only the addresses matter: each variable stands for a distinct owner window.
const char popupMenuForm = 0, popupMenuOtherForm = 0;

TEST(BarPopupMenuCreation, WithoutAnyManagerTheNotifierSaysSoAndNoMenuIsMade) {
    RecordingNotifier notifier;
    // Declared after the notifier, so it is destroyed first, while the notifier it refers to still
    // exists.
    ScopedThreadNotifier scoped(notifier);
    BarLibrary lib;
    EXPECT_EQ(TuxBarPopupMenu::Create(lib, &popupMenuForm), nullptr);
    ASSERT_EQ(notifier.Events().size(), 1u);
    EXPECT_EQ(notifier.Events()[0].message.text, "There are no TuxBarManagers available");
    EXPECT_EQ(notifier.Events()[0].message.kind, MsgKind::Error);
}

TEST(BarPopupMenuCreation, AMenuOnAWindowWithoutManagerJoinsTheFirstManager) {
    BarLibrary lib;
    TuxBarManager first{lib, &popupMenuForm};
    const char third = 0;
    TuxBarManager second{lib, &third};
    // No manager was created for this key, so the menu falls back to the first one. The key
    // `third` below has its own manager and gets that one instead.
    TuxBarPopupMenu* menu = TuxBarPopupMenu::Create(lib, &popupMenuOtherForm, "pm");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(&menu->Manager(), &first);
    EXPECT_EQ(&TuxBarPopupMenu::Create(lib, &third)->Manager(), &second);
    // Negative sizes are clamped: -5 reads back as 0, while 21 is kept.
    menu->SetBarSize(-5);
    EXPECT_EQ(menu->BarSize(), 0);
    menu->SetBarSize(21);
    EXPECT_EQ(menu->BarSize(), 21);
    menu->SetUseRecentItems(true);
    EXPECT_TRUE(menu->ItemLinks().UseRecentItems);
}

struct BarPopupMenuFixture : ::testing::Test {
    FakeWindows windows;  // outlives the menus
    BarLibrary lib;
    TuxBarManager m{lib, &popupMenuForm};
    TuxBarPopupMenu& menu = m.AddPopupMenu("pm");
    std::vector<std::string> events;
    void SetUp() override {
        lib.PopupMenuWindows = &windows;
        menu.OnPopup = [this](TuxBarPopupMenu& s) { events.push_back(s.PoppedUp() ? "popup(open)" : "popup"); };
        menu.OnCloseUp = [this](TuxBarPopupMenu& s) { events.push_back(s.PoppedUp() ? "closeup(open)" : "closeup"); };
    }
};

TEST_F(BarPopupMenuFixture, PopupReturnsOnceTheMenuClosedAndFiresItsEvents) {
    menu.Popup(300, 200);
    ASSERT_EQ(windows.openings.size(), 1u);
    EXPECT_EQ(windows.openings[0].At, (BarPoint{300, 200}));
    EXPECT_TRUE(windows.openings[0].ModalLoop);
    EXPECT_FALSE(windows.openings[0].ExcludeRect.has_value());
    EXPECT_TRUE(windows.openDuringPopup);
    EXPECT_FALSE(menu.PoppedUp());
    EXPECT_EQ(menu.SubMenuControl(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"popup(open)", "closeup"}));
}

TEST_F(BarPopupMenuFixture, AnOpenMenuDoesNotOpenAgain) {
    windows.closeWhileOpen = false;
    menu.Popup(10, 10);
    // Ignored while the menu is open, so the count stays at 1. The same call after Close raises it
    // to 2.
    menu.Popup(20, 20);
    EXPECT_EQ(windows.openings.size(), 1u);
    EXPECT_EQ(menu.SubMenuControl(), &windows.window);
    windows.Close(menu);
    menu.Popup(20, 20);
    EXPECT_EQ(windows.openings.size(), 2u);
}

TEST(BarPopupMenuLife, AMenuFreedWhileOpenTellsItsWindowSoTheLoopEnds) {
    BarLibrary lib;
    FakeWindows windows;
    lib.PopupMenuWindows = &windows;
    windows.closeWhileOpen = false;
    TuxBarManager m{lib, &popupMenuForm};
    TuxBarPopupMenu& closed = m.AddPopupMenu("closed");
    TuxBarPopupMenu& open = m.AddPopupMenu("open");
    open.Popup(1, 1);
    // Taken before ClearModel, which frees the menu and leaves the reference dangling. Only the
    // address is compared afterwards.
    const TuxBarPopupMenu* openAddress = &open;
    m.ClearModel();  // the window's model is rebuilt while the menu is open
    EXPECT_EQ(windows.going, (std::vector<TuxBarPopupMenu*>{const_cast<TuxBarPopupMenu*>(openAddress)}));
    (void)closed;  // a closed menu going tells nobody
}

TEST_F(BarPopupMenuFixture, FromALinkTheMenuKnowsTheLinkOnlyForThatOpening) {
    menu.NoModalLoop = true;
    windows.closeWhileOpen = false;
    // The rectangle arrives as ExcludeRect, false as Animate and 22 as OwnerHeight. The point
    // (100, 40) is the rectangle's bottom-left corner, so the menu drops below its link.
    menu.PopupFromLink(100, 40, {100, 18, 123, 40}, false, 22, 0);
    // This reference points into the vector, and another opening may reallocate it. The checks
    // after the second Popup therefore call back() afresh.
    const PopupMenuOpening& o = windows.openings.back();
    EXPECT_FALSE(o.ModalLoop);
    EXPECT_EQ(o.ExcludeRect, (TRect{100, 18, 123, 40}));
    EXPECT_EQ(o.OwnerHeight, 22);
    EXPECT_FALSE(o.Animate);
    windows.Close(menu);
    menu.NoModalLoop = false;
    menu.Popup(5, 5);
    EXPECT_FALSE(windows.openings.back().ExcludeRect.has_value());
    EXPECT_EQ(windows.openings.back().OwnerHeight, 0);
    EXPECT_TRUE(windows.openings.back().Animate);
}

// ---- The standard popup-menu button

struct StandardButtonFixture : ::testing::Test {
    BarLibrary lib;
    TuxBarManager m{lib, &popupMenuForm};
    // Declared after the manager, so it is destroyed first, while the button still refers to it.
    TStandardPopupMenu pomUndo{"pomUndo", 10};
    TuxStandardPopupMenuBarButton& uxUndo = m.Add<TuxStandardPopupMenuBarButton>("uxUndo", 2);
    std::vector<StandardPopupRequest> posted;
    void SetUp() override {
        uxUndo.SetButtonStyle(bsDropDown);
        // The button also gets a bar menu, so the tests can show that the arrow does not open it,
        // with or without a standard menu.
        uxUndo.SetDropDownMenu(&m.AddPopupMenu("Undo"));
        uxUndo.SetStandardDropDownMenu(&pomUndo);
        uxUndo.PostToOwner = [this](const StandardPopupRequest& r) { posted.push_back(r); };
    }
};

TEST_F(StandardButtonFixture, TheArrowPostsTheMenusTagWithTheDropPointAndWorksAgain) {
    bool barMenuOpened = false;
    uxUndo.ShowDropDownMenu = [&](TuxBarPopupMenu&, const TuxBarButton::DropDownRequest&) { barMenuOpened = true; };
    uxUndo.DropDown({500, 300, true, {}, 0, 22});
    // One request is expected, carrying the menu's tag 10 and the drop point (500, 300).
    EXPECT_EQ(posted, (std::vector<StandardPopupRequest>{{10, {500, 300}}}));
    EXPECT_FALSE(barMenuOpened);
    ReleaseStandardDropDown(uxUndo);
    EXPECT_EQ(uxUndo.ButtonStyle(), bsDropDown);
    uxUndo.DropDown({500, 300, true, {}, 0, 22});
    EXPECT_EQ(posted.size(), 2u);
}

TEST_F(StandardButtonFixture, WithoutAStandardMenuTheArrowDoesNothing) {
    bool barMenuOpened = false;
    uxUndo.ShowDropDownMenu = [&](TuxBarPopupMenu&, const TuxBarButton::DropDownRequest&) { barMenuOpened = true; };
    uxUndo.SetStandardDropDownMenu(nullptr);
    uxUndo.DropDown({500, 300, true, {}, 0, 22});
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(barMenuOpened);
    // A freed menu is forgotten.
    {
        // Destroyed at the end of this block while still assigned to the button, which must then
        // report no menu and post nothing.
        TStandardPopupMenu gone("pomRedo", 20);
        uxUndo.SetStandardDropDownMenu(&gone);
    }
    EXPECT_EQ(uxUndo.StandardDropDownMenu(), nullptr);
    uxUndo.DropDown({1, 2, true, {}, 0, 22});
    EXPECT_TRUE(posted.empty());
}

TEST(StandardButtonClass, RegistersOncePublicly) {
    BarLibrary lib;
    // Counted relative to the start, so classes already registered in the library do not matter.
    const int before = lib.PublicItemClassCount();
    RegisterStandardPopupMenuBarButton(lib);
    RegisterStandardPopupMenuBarButton(lib);
    EXPECT_EQ(lib.PublicItemClassCount(), before + 1);
    EXPECT_EQ(lib.ControlClassFor("TuxStandardPopupMenuBarButton"), "TuxStandardPopupMenuBarButtonControl");
    // A single call undoes both registrations, so they are not counted in pairs.
    UnregisterStandardPopupMenuBarButton(lib);
    EXPECT_EQ(lib.ControlClassFor("TuxStandardPopupMenuBarButton"), "");
}

}  // namespace
}  // namespace qv

// Tearing a detachable sub-menu off the main menu: the drag floats the item's detaching toolbar
// under the cursor once the cursor leaves the detach bar by more than 15 pixels, a release leaves
// it floating, Escape hides it and reopens the menu.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/ButtonControl.h"
#include "bars/FakeTimers.h"
#include "ui/bars/MenuControls.h"
#include "ui/bars/MenuTearOff.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/ToolbarWindow.h"

namespace qv {
namespace {

// Builds a main menu with one detachable sub-item, Tools, whose detaching bar is the
// floating-style palette. A test opens the menu and presses its detach bar through PressDetachBar,
// drives the drag with MoveTo, then reads the outcome from Menu(), palette and
// MenuTearOffDrag::Current().
struct TearOffQtTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    test::FakeTimers timers;
    std::unique_ptr<BarMenuWindows> windows;
    std::unique_ptr<TuxBarManager> m;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<PlainBarControl> mainMenu;
    TuxBar* palette = nullptr;
    TuxBarSubItem* tools = nullptr;
    // Taken by PressDetachBar between the move and the press, so that a test can still check the
    // hover look once the drag has begun.
    bool hotBeforePress = false;

    TearOffQtTest() {
        RegisterItemControls(lib);
        RegisterMenuControls(lib);
        windows = std::make_unique<BarMenuWindows>(lib, timers);
        // A fixed work area keeps the menu's placement independent of the screen the tests run on.
        windows->WorkAreaAt = [](BarPoint) { return TRect{0, 0, 1600, 1000}; };
        m = std::make_unique<TuxBarManager>(lib, &form);
        m->SetStyle(bmsStandard);
        // Fixed numbers instead of the platform's, so that exact places can be expected: the 8 the
        // tests take off y is half of 16.
        m->Bars().Metrics = {4, 4, 16, 16};
        owner = std::make_unique<QWidget>();
        owner->setGeometry(0, 0, 800, 600);
        owner->show();
        // The lookup answers null for every dock control, as these tests only float the toolbar.
        // The owner goes in as a raw pointer, so it has to stay until the manager has gone.
        InstallToolbarWindows(*m, [](TuxDockControl*) -> QWidget* { return nullptr; }, owner.get());

        TuxBar& menuBar = m->AddBar("Main Menu");
        menuBar.SetIsMainMenu(true);
        palette = &m->AddBar("Tool Palette");
        palette->SetCaption("Tool Palette");
        auto& pick = m->Add<TuxBarButton>("Pick", 0);
        pick.SetCaption("Pick");
        pick.SetPaintStyle(psCaption);
        palette->ItemLinks().Add().SetItem(&pick);
        palette->SetDockingStyle(dsNone);

        tools = &m->Add<TuxBarSubItem>("Tools", 0);
        tools->SetCaption("&Tools");
        tools->Detachable = true;
        // The detaching bar is given by its index in the manager, so the palette has to be added
        // before this.
        tools->SetDetachingBar(m->IndexOfBar(palette));
        menuBar.ItemLinks().Add().SetItem(tools);
        auto& one = m->Add<TuxBarButton>("One", 0);
        one.SetCaption("One");
        tools->ItemLinks().Add().SetItem(&one);

        mainMenu = std::make_unique<PlainBarControl>(*m, menuBar.ItemLinks());
        mainMenu->DockingStyle = BarDock::Top;
        mainMenu->AdjustBarSize();
        mainMenu->move(10, 10);
        mainMenu->show();
    }
    ~TearOffQtTest() override {
        // The control is built on the manager's links and goes first, the owner window last.
        // Deletions Qt has deferred are then run here, while lib, timers and windows still exist.
        mainMenu.reset();
        m.reset();
        owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null while the menu is closed. Ask again after each step of a drag instead of keeping the
    // pointer, since detaching closes the menu and coming back opens one again.
    TuxBarSubMenuControl* Menu() const { return dynamic_cast<TuxBarSubMenuControl*>(tools->ItemLinks().BarControl()); }
    // Opens the Tools menu and presses its detach bar; answers the bar's middle on the screen.
    QPoint PressDetachBar() {
        const TRect item = mainMenu->ItemLinks()[0]->ItemRect;
        QTest::mouseClick(mainMenu.get(), Qt::LeftButton, {}, QPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2));
        TuxBarSubMenuControl* menu = Menu();
        // Without a menu the answer is the point (0, 0); the tests notice through their later
        // assertions.
        if (menu == nullptr) return {};
        const TRect d = menu->DetachBar();
        const QPoint local((d.Left + d.Right) / 2, (d.Top + d.Bottom) / 2);
        // The move has to come before the press: it is what lights the bar and sets the cursor
        // sampled on the next line.
        QTest::mouseMove(menu, local);
        hotBeforePress = menu->DetachHot && menu->cursor().shape() == Qt::SizeAllCursor;
        QTest::mousePress(menu, Qt::LeftButton, {}, local);
        return menu->mapToGlobal(local);
    }
    // The drag holds the mouse on the main menu: the events go there.
    void MoveTo(QPoint global) { QTest::mouseMove(mainMenu.get(), mainMenu->mapFromGlobal(global)); }
    QWidget* FloatingWindow() const {
        // Null until the palette has a window with a control in it. window() climbs to the
        // top-level widget, whose position is the one the drag sets.
        TuxBarQtWindow* w = ToolbarWindowOf(*palette);
        return w != nullptr && w->Control() != nullptr ? w->Control()->window() : nullptr;
    }
};

TEST_F(TearOffQtTest, LeavingTheDetachBarFloatsTheToolbarAndReleasingKeepsIt) {
    const QPoint start = PressDetachBar();
    ASSERT_NE(Menu(), nullptr);
    ASSERT_TRUE(Menu()->Detachable());
    EXPECT_TRUE(hotBeforePress) << "the detach bar lights up under the mouse with the size-all cursor";
    ASSERT_NE(MenuTearOffDrag::Current(), nullptr);
    EXPECT_TRUE(m->IsTearingOffMenu);
    const TRect d = Menu()->DetachBar();
    // The distance counts from the bar's edge, not from the pressed point, so the bottom edge is
    // taken now, while the menu is open: 14 below it is still within the 15 pixels, 40 is beyond.
    const int below = Menu()->mapToGlobal(QPoint(0, d.Bottom)).y();

    // Within 15 pixels of the detach bar nothing happens.
    MoveTo(QPoint(start.x() + 3, below + 14));
    EXPECT_FALSE(MenuTearOffDrag::Current()->Detached());
    EXPECT_FALSE(palette->Visible());
    EXPECT_NE(Menu(), nullptr);

    // Beyond it the menu closes and the toolbar floats at (x - 100, y - 16 / 2).
    const QPoint out(start.x() + 3, below + 40);
    MoveTo(out);
    ASSERT_NE(MenuTearOffDrag::Current(), nullptr);
    EXPECT_TRUE(MenuTearOffDrag::Current()->Detached());
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_TRUE(palette->Visible());
    EXPECT_EQ(palette->DockingStyle(), dsNone);
    // With the cursor at (400, 300), say, the toolbar is first placed at (300, 292).
    EXPECT_EQ(palette->FloatLeft(), out.x() - 100);
    EXPECT_EQ(palette->FloatTop(), out.y() - 8);
    QWidget* floating = FloatingWindow();
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isVisible());
    EXPECT_EQ(floating->pos(), QPoint(out.x() - 100, out.y() - 8));
    // While detached the toolbar follows the cursor, its caption's middle under it.
    const QPoint further(out.x() + 50, out.y() + 30);
    MoveTo(further);
    // From the second move on, half the window's width replaces the fixed 100: a window 120 wide
    // under a cursor at x = 400 stands at 340.
    EXPECT_EQ(floating->pos(), QPoint(further.x() - floating->width() / 2, further.y() - 8));

    // The release leaves it floating and ends the menus.
    QTest::mouseRelease(mainMenu.get(), Qt::LeftButton, {}, mainMenu->mapFromGlobal(further));
    EXPECT_EQ(MenuTearOffDrag::Current(), nullptr);
    EXPECT_FALSE(m->IsTearingOffMenu);
    EXPECT_TRUE(palette->Visible());
    EXPECT_EQ(lib.ActiveBarWindow, nullptr);
    // A grab left behind would keep sending the mouse to the main menu after the drag.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(TearOffQtTest, EscapeHidesTheFloatingToolbarAndReopensTheMenu) {
    const QPoint start = PressDetachBar();
    ASSERT_NE(MenuTearOffDrag::Current(), nullptr);
    // 200 pixels down from the bar's middle is well past the 15, so this single move detaches.
    MoveTo(QPoint(start.x(), start.y() + 200));
    ASSERT_TRUE(palette->Visible());
    // The key goes to the main menu, which holds the input during the drag; the Tools menu is
    // closed by now.
    QTest::keyClick(mainMenu.get(), Qt::Key_Escape);
    EXPECT_EQ(MenuTearOffDrag::Current(), nullptr);
    EXPECT_FALSE(palette->Visible());
    ASSERT_NE(Menu(), nullptr) << "the menu opens again";
    EXPECT_TRUE(Menu()->isVisible());
    EXPECT_NE(lib.ActiveBarWindow, nullptr);
}

TEST_F(TearOffQtTest, ComingBackOverTheDetachBarReopensTheMenu) {
    const QPoint start = PressDetachBar();
    MoveTo(QPoint(start.x(), start.y() + 200));
    ASSERT_TRUE(palette->Visible());
    // The pressed point lies on the detach bar, whose place still counts although its menu has
    // closed. No release is sent: the move alone ends the drag.
    MoveTo(start);
    EXPECT_EQ(MenuTearOffDrag::Current(), nullptr);
    EXPECT_FALSE(palette->Visible());
    EXPECT_NE(Menu(), nullptr);
}

TEST_F(TearOffQtTest, TheRootToolbarIsNotTornOffItsOwnMenu) {
    // Makes the main menu, the very bar that holds Tools, the detaching bar. The press then starts
    // no drag at all, so there is neither a current drag nor the manager's flag.
    tools->SetDetachingBar(m->IndexOfBar(mainMenu->ItemLinks().OwnerBar()));
    PressDetachBar();
    EXPECT_EQ(MenuTearOffDrag::Current(), nullptr);
    EXPECT_FALSE(m->IsTearingOffMenu);
}

}  // namespace
}  // namespace qv

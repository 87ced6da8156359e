// The popup menu window on the screen: placement beside its item, the cascade of sub-menus from
// the keyboard and by resting the mouse, scrolling of a tall menu, the expand button's timers,
// the opening animation, and a bar popup menu's Popup that returns once the menu closed.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "bars/FakeTimers.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/MenuControls.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/QtBarConversions.h"
#include "ui/bars/SubItemControl.h"
#include "ui/bars/SubMenuControl.h"
#include "ui_bars/BarQtTestSupport.h"

namespace qv {
namespace {

struct SubMenuQtTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    test::FakeTimers timers;
    std::unique_ptr<BarMenuWindows> windows;
    std::unique_ptr<TuxBarManager> m;
    TRect work{0, 0, 1600, 1000};
    std::unique_ptr<PlainBarControl> mainMenu;

    SubMenuQtTest() {
        RegisterItemControls(lib);
        RegisterMenuControls(lib);
        windows = std::make_unique<BarMenuWindows>(lib, timers);
        windows->WorkAreaAt = [this](BarPoint) { return work; };
        m = std::make_unique<TuxBarManager>(lib, &form);
        m->SetStyle(bmsStandard);
    }
    ~SubMenuQtTest() override {
        mainMenu.reset();
        m.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TuxBarButton& Button(TuxBarItemLinks& links, const std::string& caption, int* clicks = nullptr) {
        auto& b = m->Add<TuxBarButton>(caption, 0);
        b.SetCaption(caption);
        if (clicks != nullptr) b.OnClick = {[clicks](void*) { ++*clicks; }, nullptr};
        links.Add().SetItem(&b);
        return b;
    }
    TuxBarSubItem& Sub(TuxBarItemLinks& links, const std::string& caption) {
        auto& s = m->Add<TuxBarSubItem>(caption, 0);
        s.SetCaption(caption);
        links.Add().SetItem(&s);
        return s;
    }
    TuxBarPopupMenu& Menu(const std::string& name) { return m->AddPopupMenu(name); }

    // A menu opened from code at a point, without its own loop.
    TuxBarSubMenuControl* Open(TuxBarPopupMenu& menu, int x, int y) {
        menu.NoModalLoop = true;
        menu.Popup(x, y);
        return WindowOf(menu.ItemLinks());
    }
    static TuxBarSubMenuControl* WindowOf(TuxBarItemLinks& links) {
        return dynamic_cast<TuxBarSubMenuControl*>(links.BarControl());
    }
    QWidget* ActiveWindow() const { return dynamic_cast<QWidget*>(lib.ActiveBarWindow); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = ActiveWindow();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, key, mods);
    }
    static TRect RectOf(TuxBarItemLinks& links, int index) { return links[index]->ItemRect; }
    static std::string Selected(TuxBarSubMenuControl* w) {
        TuxBarItemControl* c = w != nullptr ? w->SelectedControl() : nullptr;
        return c != nullptr && c->Item() != nullptr ? c->Item()->Caption() : std::string();
    }
};

TEST_F(SubMenuQtTest, ASubMenuNearTheRightEdgeOpensLeftOfItsItem) {
    TuxBarPopupMenu& menu = Menu("Context");
    TuxBarSubItem& more = Sub(menu.ItemLinks(), "More");
    Button(more.ItemLinks(), "A rather long entry of the sub-menu");
    // A point popup at the right edge moves left to end at the work area's edge.
    TuxBarSubMenuControl* w = Open(menu, 1590, 100);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry().right() + 1, 1600);
    EXPECT_EQ(w->geometry().top(), 100);
    EXPECT_TRUE(w->isVisible());

    // Right on the sub-item opens its menu with its first entry selected; there is more room
    // to the left of the item, so it opens there, its right edge at the item's left.
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    TuxBarSubMenuControl* sub = WindowOf(more.ItemLinks());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->Geometry().Placement.FlippedH);
    const QPoint itemLeft = w->mapToGlobal(QPoint(RectOf(menu.ItemLinks(), 0).Left, 0));
    EXPECT_EQ(sub->geometry().right() + 1, itemLeft.x());
    EXPECT_EQ(Selected(sub), "A rather long entry of the sub-menu");
    EXPECT_EQ(sub->ParentBarControl, w);

    // The same item with room on the right opens right of it.
    Key(Qt::Key_Escape);
    EXPECT_EQ(WindowOf(more.ItemLinks()), nullptr);
    Key(Qt::Key_Escape);
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr);
    w = Open(menu, 100, 100);
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    sub = WindowOf(more.ItemLinks());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->Geometry().Placement.FlippedH);
    EXPECT_EQ(sub->geometry().left(), w->mapToGlobal(QPoint(RectOf(menu.ItemLinks(), 0).Right, 0)).x());
}

TEST_F(SubMenuQtTest, TheKeyboardCascadesThroughTheMainMenu) {
    TuxBar& bar = m->AddBar("Main Menu");
    bar.SetIsMainMenu(true);
    TuxBarSubItem& file = Sub(bar.ItemLinks(), "&File");
    TuxBarSubItem& edit = Sub(bar.ItemLinks(), "&Edit");
    int opened = 0;
    Button(file.ItemLinks(), "&Open", &opened);
    TuxBarSubItem& recent = Sub(file.ItemLinks(), "&Recent");
    Button(recent.ItemLinks(), "One");
    Button(recent.ItemLinks(), "Two");
    Button(edit.ItemLinks(), "Cu&t");
    int popups = 0, clicks = 0;
    recent.OnPopup = [&](TuxBarItem&) { ++popups; };
    recent.OnClick = {[&](void*) { ++clicks; }, nullptr};
    mainMenu = std::make_unique<PlainBarControl>(*m, bar.ItemLinks());
    mainMenu->DockingStyle = BarDock::Top;
    mainMenu->AdjustBarSize();
    mainMenu->move(0, 0);
    mainMenu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainMenu.get()));

    // A click on File opens its menu at once below the item.
    QTest::mouseClick(mainMenu.get(), Qt::LeftButton, {}, Centre(RectOf(bar.ItemLinks(), 0)));
    TuxBarSubMenuControl* fileMenu = WindowOf(file.ItemLinks());
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(fileMenu->geometry().top(), mainMenu->mapToGlobal(QPoint(0, RectOf(bar.ItemLinks(), 0).Bottom)).y());
    // In menu mode the mouse on the next item switches menus at once, and back.
    QTest::mouseMove(mainMenu.get(), Centre(RectOf(bar.ItemLinks(), 1)));
    EXPECT_EQ(WindowOf(file.ItemLinks()), nullptr);
    EXPECT_NE(WindowOf(edit.ItemLinks()), nullptr);
    QTest::mouseMove(mainMenu.get(), Centre(RectOf(bar.ItemLinks(), 0)));
    EXPECT_EQ(WindowOf(edit.ItemLinks()), nullptr);
    fileMenu = WindowOf(file.ItemLinks());
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(timers.Running(), 0u);

    // Down to Recent, Right opens it with its first link selected; OnPopup and OnClick fire.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    ASSERT_EQ(Selected(fileMenu), "&Recent");
    Key(Qt::Key_Right);
    TuxBarSubMenuControl* recentMenu = WindowOf(recent.ItemLinks());
    ASSERT_NE(recentMenu, nullptr);
    EXPECT_EQ(Selected(recentMenu), "One");
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(clicks, 1);

    // Escape closes only the sub-menu; the File menu stays with Recent selected.
    Key(Qt::Key_Escape);
    EXPECT_EQ(WindowOf(recent.ItemLinks()), nullptr);
    ASSERT_EQ(WindowOf(file.ItemLinks()), fileMenu);
    EXPECT_EQ(ActiveWindow(), fileMenu);
    EXPECT_EQ(Selected(fileMenu), "&Recent");

    // On a plain entry, Right in the first-level menu moves to Edit and opens its menu, Left
    // comes back.
    Key(Qt::Key_Up);
    Key(Qt::Key_Right);
    EXPECT_EQ(WindowOf(file.ItemLinks()), nullptr);
    TuxBarSubMenuControl* editMenu = WindowOf(edit.ItemLinks());
    ASSERT_NE(editMenu, nullptr);
    EXPECT_EQ(Selected(editMenu), "Cu&t");
    Key(Qt::Key_Left);
    EXPECT_EQ(WindowOf(edit.ItemLinks()), nullptr);
    ASSERT_NE(WindowOf(file.ItemLinks()), nullptr);

    // Escape in the first-level menu closes it and keeps the main menu in menu mode.
    Key(Qt::Key_Escape);
    EXPECT_EQ(WindowOf(file.ItemLinks()), nullptr);
    EXPECT_TRUE(mainMenu->Active());
    EXPECT_EQ(mainMenu->SelectedControl(), bar.ItemLinks()[0]->Control());

    // Down and Up on the main menu open the selected menu as Enter does.
    for (const Qt::Key opening : {Qt::Key_Down, Qt::Key_Up}) {
        Key(opening);
        fileMenu = WindowOf(file.ItemLinks());
        ASSERT_NE(fileMenu, nullptr) << opening;
        EXPECT_EQ(Selected(fileMenu), "&Open") << opening;
        Key(Qt::Key_Escape);
        ASSERT_EQ(WindowOf(file.ItemLinks()), nullptr);
    }

    // Enter opens File again with its first entry selected; Enter there runs it and ends the
    // chain.
    Key(Qt::Key_Return);
    fileMenu = WindowOf(file.ItemLinks());
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(Selected(fileMenu), "&Open");
    Key(Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(WindowOf(file.ItemLinks()), nullptr);
    EXPECT_EQ(lib.ActiveBarWindow, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SubMenuQtTest, SubMenusOpenAndCloseAfterTheMouseRestedFor400ms) {
    TuxBarPopupMenu& menu = Menu("Context");
    TuxBarSubItem& a = Sub(menu.ItemLinks(), "A");
    TuxBarSubItem& b = Sub(menu.ItemLinks(), "B");
    Button(menu.ItemLinks(), "Plain");
    Button(a.ItemLinks(), "A1");
    Button(b.ItemLinks(), "B1");
    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QPoint pa = Centre(RectOf(menu.ItemLinks(), 0)), pb = Centre(RectOf(menu.ItemLinks(), 1)),
                 plain = Centre(RectOf(menu.ItemLinks(), 2));

    QTest::mouseMove(w, pa);
    timers.Advance(399);
    EXPECT_EQ(WindowOf(a.ItemLinks()), nullptr);
    // Moving on to B within the wait starts it again for B; A never opens.
    QTest::mouseMove(w, pb);
    timers.Advance(399);
    EXPECT_EQ(WindowOf(b.ItemLinks()), nullptr);
    timers.Advance(1);
    EXPECT_EQ(WindowOf(a.ItemLinks()), nullptr);
    TuxBarSubMenuControl* bMenu = WindowOf(b.ItemLinks());
    ASSERT_NE(bMenu, nullptr);

    // Leaving the open B for a plain entry closes B's menu 400 ms later ...
    QTest::mouseMove(w, plain);
    timers.Advance(399);
    EXPECT_NE(WindowOf(b.ItemLinks()), nullptr);
    timers.Advance(1);
    EXPECT_EQ(WindowOf(b.ItemLinks()), nullptr);

    // ... unless the mouse goes into that menu meanwhile.
    QTest::mouseMove(w, pb);
    timers.Advance(400);
    bMenu = WindowOf(b.ItemLinks());
    ASSERT_NE(bMenu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bMenu));
    QTest::mouseMove(w, plain);
    timers.Advance(200);
    QTest::mouseMove(bMenu, Centre(RectOf(b.ItemLinks(), 0)));
    timers.Advance(1000);
    EXPECT_EQ(WindowOf(b.ItemLinks()), bMenu);
    EXPECT_EQ(Selected(w), "B");
    w->ClosePopup();
    EXPECT_EQ(WindowOf(b.ItemLinks()), nullptr);
    EXPECT_EQ(timers.Running(), 0u);
}

TEST_F(SubMenuQtTest, ATallMenuIsCutAndScrollsUnderItsArrows) {
    work = {0, 0, 1600, 300};
    TuxBarPopupMenu& menu = Menu("Tall");
    for (int i = 0; i < 40; ++i) Button(menu.ItemLinks(), "Entry " + std::to_string(i));
    TuxBarSubMenuControl* w = Open(menu, 100, 10);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(w->Geometry().Placement.Cut);
    EXPECT_LE(w->geometry().bottom() + 1, 300);
    const PopupLayout& lay = w->Geometry().Layout;
    ASSERT_TRUE(lay.DownArrow);
    EXPECT_FALSE(lay.UpArrow);
    const int downRow = lay.PlacedEnd - 1;
    // The row under the down arrow is not shown.
    EXPECT_TRUE(RectEmpty(RectOf(menu.ItemLinks(), downRow)));
    EXPECT_FALSE(RectEmpty(RectOf(menu.ItemLinks(), downRow - 1)));

    // Resting on the down arrow scrolls one row every 80 ms; the up arrow then shows.
    const TRect arrow = w->Geometry().Layout.Rows[static_cast<std::size_t>(downRow)].Rect;
    QTest::mouseMove(w, Centre(arrow) + QPoint(w->Geometry().Client.Left, w->Geometry().Client.Top));
    EXPECT_EQ(w->TopIndex(), 0);
    timers.Advance(80);
    EXPECT_EQ(w->TopIndex(), 1);
    EXPECT_TRUE(w->Geometry().Layout.UpArrow);
    EXPECT_TRUE(RectEmpty(RectOf(menu.ItemLinks(), 0)));
    timers.Advance(160);
    EXPECT_EQ(w->TopIndex(), 3);

    // The keyboard's End scrolls the last entry into view above no arrow.
    QTest::mouseMove(w, QPoint(w->width() / 2, w->height() / 2));
    Key(Qt::Key_End);
    EXPECT_EQ(Selected(w), "Entry 39");
    EXPECT_FALSE(RectEmpty(RectOf(menu.ItemLinks(), 39)));
    EXPECT_FALSE(w->Geometry().Layout.DownArrow);
    // Home scrolls back to the top.
    Key(Qt::Key_Home);
    EXPECT_EQ(w->TopIndex(), 0);
    EXPECT_FALSE(RectEmpty(RectOf(menu.ItemLinks(), 0)));
}

TEST_F(SubMenuQtTest, ARecentlyUsedMenuExpandsAfterFourSecondsOrWithCtrlDown) {
    m->SetStyle(bmsEnhanced);
    TuxBarPopupMenu& menu = Menu("Recent");
    menu.SetUseRecentItems(true);
    for (int i = 0; i < 6; ++i) Button(menu.ItemLinks(), "b" + std::to_string(i));
    for (int i : {4, 1})
        for (int n = 0; n < 10; ++n) menu.ItemLinks()[i]->MarkUsed(true);

    enum class How { LeftAlone, CtrlDown, RestOnButton };
    for (const How how : {How::LeftAlone, How::CtrlDown, How::RestOnButton}) {
        TuxBarSubMenuControl* w = Open(menu, 100, 100);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_EQ(w->RowLinks().size(), 2u);
        EXPECT_TRUE(w->MarkExists());
        const int shortHeight = w->height();
        if (how == How::CtrlDown) {
            Key(Qt::Key_Down, Qt::ControlModifier);
        } else if (how == How::LeftAlone) {
            timers.Advance(3999);
            EXPECT_EQ(w->RowLinks().size(), 2u);
            timers.Advance(1);
        } else {
            const TRect e = w->Geometry().Layout.ExpandButton;
            QTest::mouseMove(w, Centre(e) + QPoint(w->Geometry().Client.Left, w->Geometry().Client.Top));
            EXPECT_EQ(w->MarkState, 1);
            timers.Advance(999);
            EXPECT_EQ(w->RowLinks().size(), 2u);
            timers.Advance(1);
        }
        EXPECT_EQ(w->RowLinks().size(), 6u);
        EXPECT_FALSE(w->MarkExists());
        EXPECT_GT(w->height(), shortHeight);
        // The runs of links not recently used are marked.
        EXPECT_TRUE(menu.ItemLinks()[0]->Control()->NotRecent);
        EXPECT_FALSE(menu.ItemLinks()[1]->Control()->NotRecent);
        Key(Qt::Key_Escape);
        ASSERT_EQ(WindowOf(menu.ItemLinks()), nullptr);
    }
}

// Moving through a menu of recent entries starts its wait again: the expand button lights up four
// seconds after the last move and the menu keeps its rows (and the sub-menu open from one of them);
// only a menu left alone since it opened expands by itself.
TEST_F(SubMenuQtTest, ARecentlyUsedMenuInUseLightsItsButtonAndKeepsAnOpenSubMenu) {
    m->SetStyle(bmsEnhanced);
    TuxBarPopupMenu& menu = Menu("Recent");
    menu.SetUseRecentItems(true);
    TuxBarSubItem& more = Sub(menu.ItemLinks(), "More");
    Button(more.ItemLinks(), "More 1");
    for (int i = 0; i < 5; ++i) Button(menu.ItemLinks(), "b" + std::to_string(i));
    for (int i : {0, 2})
        for (int n = 0; n < 10; ++n) menu.ItemLinks()[i]->MarkUsed(true);
    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_EQ(w->RowLinks().size(), 2u);
    const QPoint onMore = Centre(RectOf(menu.ItemLinks(), 0)), onPlain = Centre(RectOf(menu.ItemLinks(), 2));

    // Two seconds after the opening the mouse rests on the sub-menu's entry, which opens it.
    timers.Advance(2000);
    QTest::mouseMove(w, onMore);
    timers.Advance(400);
    TuxBarSubMenuControl* sub = WindowOf(more.ItemLinks());
    ASSERT_NE(sub, nullptr);
    // Past the four seconds of the opening, and long after: the rows and the sub-menu stay.
    for (const int wait : {1600, 4000}) {
        timers.Advance(wait);
        EXPECT_EQ(w->RowLinks().size(), 2u) << wait;
        EXPECT_EQ(WindowOf(more.ItemLinks()), sub) << wait;
        EXPECT_EQ(w->MarkState, 0) << wait;
    }

    // On a plain entry (its sub-menu closes) the button lights up four seconds after the move.
    QTest::mouseMove(w, onPlain);
    timers.Advance(400);
    EXPECT_EQ(WindowOf(more.ItemLinks()), nullptr);
    timers.Advance(3599);
    EXPECT_EQ(w->MarkState, 0);
    timers.Advance(1);
    EXPECT_EQ(w->MarkState, 1);
    EXPECT_EQ(w->RowLinks().size(), 2u);
    // The cursor resting on the lit button for a second expands the menu.
    const TRect e = w->Geometry().Layout.ExpandButton;
    QTest::mouseMove(w, Centre(e) + QPoint(w->Geometry().Client.Left, w->Geometry().Client.Top));
    timers.Advance(999);
    EXPECT_EQ(w->RowLinks().size(), 2u);
    timers.Advance(1);
    EXPECT_EQ(w->RowLinks().size(), 6u);
    Key(Qt::Key_Escape);
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr);
}

TEST_F(SubMenuQtTest, AKeyCompletesTheOpeningAnimationBeforeItIsHandled) {
    m->MenuAnimations = maSlide;
    TuxBarPopupMenu& menu = Menu("Animated");
    for (int i = 0; i < 10; ++i) Button(menu.ItemLinks(), "Entry " + std::to_string(i));
    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    const QRect final = ToQRect(w->Geometry().Placement.Bounds);
    ASSERT_TRUE(w->AnimationRunning());
    EXPECT_EQ(w->AnimationFrames(), final.height() / 17);
    EXPECT_LT(w->height(), final.height());
    EXPECT_EQ(w->geometry().top(), final.top());  // slides out of its top edge
    Key(Qt::Key_Down);
    EXPECT_FALSE(w->AnimationRunning());
    EXPECT_EQ(w->geometry(), final);
    EXPECT_EQ(Selected(w), "Entry 0");
    w->ClosePopup();

    // Left alone, the animation ends by itself at the final bounds.
    w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    QTRY_VERIFY(!w->AnimationRunning());
    EXPECT_EQ(w->geometry(), final);
    w->ClosePopup();

    // Without animation the menu shows at once.
    m->MenuAnimations = maNone;
    w = Open(menu, 100, 100);
    EXPECT_FALSE(w->AnimationRunning());
    EXPECT_EQ(w->geometry(), final);
}

TEST_F(SubMenuQtTest, PopupReturnsOnceTheMenuClosed) {
    TuxBarPopupMenu& menu = Menu("Context");
    int clicks = 0, closeUps = 0, popups = 0;
    Button(menu.ItemLinks(), "Run", &clicks);
    menu.OnPopup = [&](TuxBarPopupMenu&) { ++popups; };
    menu.OnCloseUp = [&](TuxBarPopupMenu&) { ++closeUps; };

    // Escape while the loop runs.
    bool sawOpen = false;
    QTimer::singleShot(0, [&] {
        sawOpen = menu.PoppedUp() && WindowOf(menu.ItemLinks()) != nullptr;
        Key(Qt::Key_Escape);
    });
    menu.Popup(200, 200);
    EXPECT_TRUE(sawOpen);
    EXPECT_FALSE(menu.PoppedUp());
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(closeUps, 1);
    EXPECT_EQ(clicks, 0);

    // A click on an entry runs it; Popup returns after it.
    QTimer::singleShot(0, [&] {
        TuxBarSubMenuControl* w = WindowOf(menu.ItemLinks());
        ASSERT_NE(w, nullptr);
        const QPoint p = Centre(RectOf(menu.ItemLinks(), 0));
        QTest::mouseMove(w, p);
        QTest::mouseClick(w, Qt::LeftButton, {}, p);
    });
    menu.Popup(200, 200);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(closeUps, 2);
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr);
}

// A window manager may report a menu window just shown at its frame's first place for a while,
// so that the place Qt holds for it is not where it is on the screen. A click the window system
// delivers inside the menu is still a click in the menu: it runs the entry, the menu does not
// close as for a click outside.
TEST_F(SubMenuQtTest, AClickDeliveredInsideAMenuRunsItsEntryWhereverQtHoldsTheMenu) {
    TuxBarPopupMenu& menu = Menu("Treatment");
    int clicks = 0;
    Button(menu.ItemLinks(), "Search Peaks", &clicks);
    TuxBarSubMenuControl* w = Open(menu, 200, 200);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    test::OneBarInput bars;
    bars.bar = w;
    BarEventFilter filter(lib, bars);
    const QPoint p = Centre(RectOf(menu.ItemLinks(), 0));
    const QPoint onScreen = w->mapToGlobal(p);
    w->move(0, 0);  // what Qt holds; the window system still delivers at its place on the screen
    ASSERT_TRUE(bars.OutsideOpenMenus({onScreen.x(), onScreen.y()}));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, p, onScreen, Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr) << "the entry closed its menu as it ran";
}

TEST_F(SubMenuQtTest, PopupReturnsWhenItsMenuGoesAwayMeanwhile) {
    auto menu = std::make_unique<TuxBarPopupMenu>(*m);
    Button(menu->ItemLinks(), "Run");
    int closeUps = 0;
    menu->OnCloseUp = [&](TuxBarPopupMenu&) { ++closeUps; };
    QPointer<QWidget> window;
    QTimer::singleShot(0, [&] {
        window = WindowOf(menu->ItemLinks());
        menu.reset();
    });
    TuxBarPopupMenu* raw = menu.get();
    raw->Popup(200, 200);
    EXPECT_EQ(menu, nullptr);
    EXPECT_EQ(closeUps, 0);  // not told: it has gone
    EXPECT_EQ(lib.ActiveBarWindow, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(SubMenuQtTest, AListItemsEntriesStandInItsPlaceWhileTheMenuIsOpen) {
    TuxBarPopupMenu& menu = Menu("File");
    Button(menu.ItemLinks(), "Open");
    auto& recent = m->Add<TuxBarListItem>("Recent", 0);
    recent.Items = {"a.xrd", "b.xrd"};
    menu.ItemLinks().Add().SetItem(&recent);
    Button(menu.ItemLinks(), "Exit");
    int bandPaints = 0;
    TRect band;
    menu.SetBarSize(20);
    menu.OnPaintBar = [&](TuxBarPopupMenu&, const TRect& r) {
        ++bandPaints;
        band = r;
        EXPECT_NE(TuxBarSubMenuControl::BandPainter(), nullptr);
    };
    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> rows;
    for (TuxBarItemLink* l : w->RowLinks()) rows.push_back(l->Caption());
    EXPECT_EQ(rows, (std::vector<std::string>{"Open", "&1 a.xrd", "&2 b.xrd", "Exit"}));
    // The rows start right of the side band the owner paints.
    EXPECT_EQ(RectOf(menu.ItemLinks(), 0).Left, 1 + 20 + 2);
    QImage image(w->size(), QImage::Format_RGB32);
    w->render(&image);
    EXPECT_GT(bandPaints, 0);
    EXPECT_EQ(band.Right - band.Left, 20);
    EXPECT_EQ(band.Bottom - band.Top, w->height() - 2);
    w->ClosePopup();
    ASSERT_EQ(menu.ItemLinks().Count(), 3);
    EXPECT_EQ(menu.ItemLinks()[1]->Item(), &recent);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Closes the open menus on a press, before the window under the mouse sees it (the routing of
// the manager's event filter does this in the program).
struct CloseChainOnPress : QObject {
    BarLibrary* lib;
    explicit CloseChainOnPress(BarLibrary& l) : lib(&l) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && lib->ActiveBarWindow != nullptr) lib->ActiveBarWindow->CloseChain();
        return false;
    }
};

TEST_F(SubMenuQtTest, ClickingTheButtonAgainClosesItsDropDownWithoutReopeningIt) {
    TuxBar& bar = m->AddBar("Tools");
    TuxBarPopupMenu& menu = Menu("Drop");
    Button(menu.ItemLinks(), "First");
    TuxBarButton& b = Button(bar.ItemLinks(), "Undo");
    b.SetButtonStyle(bsDropDown);
    b.SetDropDownMenu(&menu);
    b.SetPaintStyle(psCaption);
    windows->ConnectDropDown(b);
    int popups = 0;
    menu.OnPopup = [&](TuxBarPopupMenu&) { ++popups; };
    mainMenu = std::make_unique<PlainBarControl>(*m, bar.ItemLinks());
    mainMenu->DockingStyle = BarDock::Top;
    mainMenu->AdjustBarSize();
    mainMenu->move(50, 50);
    mainMenu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainMenu.get()));
    CloseChainOnPress closer(lib);
    mainMenu->installEventFilter(&closer);
    auto* control = dynamic_cast<TuxBarButtonControl*>(bar.ItemLinks()[0]->Control());
    ASSERT_NE(control, nullptr);
    const TRect arrow = control->ArrowPart(control->ItemRect());
    const QPoint at = Centre(arrow);

    QCursor::setPos(mainMenu->mapToGlobal(at));
    QTest::mousePress(mainMenu.get(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(mainMenu.get(), Qt::LeftButton, {}, at);
    TuxBarSubMenuControl* w = WindowOf(menu.ItemLinks());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OwnerButtonControl, control);
    EXPECT_EQ(w->geometry().top(), mainMenu->mapToGlobal(QPoint(0, control->ItemRect().Bottom)).y());
    EXPECT_TRUE(control->DroppedDown);

    // The second click closes it and stays closed.
    QTest::mousePress(mainMenu.get(), Qt::LeftButton, {}, at);
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr);
    EXPECT_FALSE(control->DroppedDown);
    QTest::mouseRelease(mainMenu.get(), Qt::LeftButton, {}, at);
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr);
    EXPECT_EQ(popups, 1);

    // A third click opens it again.
    QTest::mousePress(mainMenu.get(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(mainMenu.get(), Qt::LeftButton, {}, at);
    EXPECT_NE(WindowOf(menu.ItemLinks()), nullptr);
    EXPECT_EQ(popups, 2);
    mainMenu->removeEventFilter(&closer);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(SubMenuQtTest, TheRightButtonPicksInAMenuOpenedAtAPointAndItsCascades) {
    TuxBarPopupMenu& menu = Menu("Context");
    int runs = 0, deep = 0;
    Button(menu.ItemLinks(), "Run", &runs);
    TuxBarSubItem& more = Sub(menu.ItemLinks(), "More");
    Button(more.ItemLinks(), "Deep", &deep);
    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    // Into the sub-menu first: its entry is picked by the right button too.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    TuxBarSubMenuControl* sub = WindowOf(more.ItemLinks());
    ASSERT_NE(sub, nullptr);
    const QPoint d = Centre(RectOf(more.ItemLinks(), 0));
    QTest::mouseMove(sub, d);
    QTest::mouseClick(sub, Qt::RightButton, {}, d);
    EXPECT_EQ(deep, 1);
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr);

    w = Open(menu, 100, 100);
    const QPoint p = Centre(RectOf(menu.ItemLinks(), 0));
    QTest::mouseMove(w, p);
    QTest::mouseClick(w, Qt::RightButton, {}, p);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr);

    // Opened beside a link (a drop-down), the right button does nothing.
    menu.NoModalLoop = true;
    menu.PopupFromLink(100, 100, TRect{60, 80, 100, 100}, false, 20, 40);
    w = WindowOf(menu.ItemLinks());
    ASSERT_NE(w, nullptr);
    QTest::mouseMove(w, Centre(RectOf(menu.ItemLinks(), 0)));
    QTest::mouseClick(w, Qt::RightButton, {}, Centre(RectOf(menu.ItemLinks(), 0)));
    EXPECT_EQ(runs, 1);
    EXPECT_NE(WindowOf(menu.ItemLinks()), nullptr);
}

}  // namespace
}  // namespace qv

// The bar window base on a plain toolbar: selection, keyboard, accelerators, mouse presses and
// moves, customising gestures, the queued rebuild and windows closed from their own click.
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "common/EventLoopWait.h"
#include "bars/BarHints.h"
#include "ui/bars/BarControl.h"
#include "ui/bars/BarHintWidget.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/PlainBarControl.h"

namespace qv {
namespace {

struct CountingBar : PlainBarControl {
    using PlainBarControl::PlainBarControl;
    // Direct calls to Rebuild count as well as queued ones, so tests compare with a value taken
    // just before.
    int rebuilds = 0;
    void Rebuild() override {
        ++rebuilds;
        PlainBarControl::Rebuild();
    }
};

struct BarControlQtTest : ::testing::Test {
    // The fixture never reads the value; the address alone is handed to the manager as its owner.
    const char form = 0;
    BarLibrary lib;
    // Declaration order matters: the manager needs the library, the bar reference comes from the
    // manager, and the window uses both. Destruction runs backwards, so the window goes first.
    TuxBarManager m{lib, &form};
    TuxBar& bar = m.AddBar("Tools");
    std::unique_ptr<CountingBar> w;

    BarControlQtTest() {
        RegisterItemControls(lib);
        m.SetStyle(bmsStandard);
    }
    ~BarControlQtTest() override { w.reset(); }

    // A button showing its caption (keyboard navigation stops on it).
    TuxBarButton& Add(const std::string& caption, int* clicks = nullptr, bool group = false) {
        // The counter behind clicks is captured as a pointer and has to outlive the last click on
        // the button. Links are later addressed by index, in the order of these calls.
        auto& b = m.Add<TuxBarButton>(caption, 0);
        b.SetCaption(caption);
        b.SetPaintStyle(psCaption);
        if (clicks != nullptr) b.OnClick = {[clicks](void*) { ++*clicks; }, nullptr};
        TuxBarItemLink& l = bar.ItemLinks().Add();
        l.SetItem(&b);
        l.SetBeginGroup(group);
        return b;
    }
    // Call this after adding the items. The ASSERT inside returns from this helper alone, so a
    // window that was not exposed marks the test as failed but does not stop it.
    void Open(BarDock dock = BarDock::Top) {
        w = std::make_unique<CountingBar>(m, bar.ItemLinks());
        w->DockingStyle = dock;
        w->AdjustBarSize();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    TuxBarItemControl* ControlOf(int index) const { return bar.ItemLinks()[index]->Control(); }
    // ItemRect is in the window's own coordinates with right and bottom exclusive, so the middle
    // can go straight to QTest: {23, 0, 46, 22} gives (34, 11).
    QPoint Centre(int index) const {
        const TRect r = bar.ItemLinks()[index]->ItemRect;
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // The keys are sent to the bar window directly because it does not take the keyboard focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w.get(), key, mods); }
};

TEST(BarDrawingConsts, FollowTheSizeOfZeroInTheFonts) {
    const BarDrawingConsts c = CalcDrawingConstsFrom(7, 13, 13, false);
    EXPECT_EQ(c.ItemTextHeight, 19);
    // 19 div 5 is 3, which is below the smallest arrow size, so 4 applies. The larger font at the
    // end yields 6 because its text height is at least 30.
    EXPECT_EQ(c.ArrowSize, 4);
    EXPECT_EQ(c.ComboButtonWidth, 13);
    EXPECT_EQ(c.EditHeight, 19);
    EXPECT_EQ(CalcDrawingConstsFrom(7, 13, 13, true).EditHeight, 20);
    EXPECT_EQ(CalcDrawingConstsFrom(9, 24, 24, false).ArrowSize, 6) << "ItemTextHeight div 5 above 4";
}

TEST_F(BarControlQtTest, SeparatorsAreSixPixelsAndFiveInTheFlatStyle) {
    Open();
    EXPECT_EQ(w->GetSeparatorSize(), 6);
    // The size is asked from the manager's style at the time of the call; the open bar needs no
    // rebuild for it.
    m.SetStyle(bmsFlat);
    EXPECT_EQ(w->GetSeparatorSize(), 5);
}

TEST(OwnerJoint, TheSegmentFacesTheItemOnThePopupsEdge) {
    // A popup below its item: the popup's first row, inside both rectangles less one pixel.
    const TRect item{100, 50, 150, 72}, below{100, 72, 300, 200};
    // The horizontal overlap runs from 100 to 150; one pixel less at both ends gives 101 to 149.
    // With the third argument false the result is relative to the popup's corner, here 1 to 49 in
    // row 0.
    EXPECT_EQ(GetOwnerJointRect(item, below, false, false), (TRect{1, 0, 49, 1}));
    // With true the same stretch comes in the common coordinates of both rectangles and lies on
    // the item's side of the border, in its last row, 71.
    EXPECT_EQ(GetOwnerJointRect(item, below, true, false), (TRect{101, 71, 149, 72}));
    // A popup above its item: its last row.
    const TRect above{80, 0, 200, 50};
    // The popup starts at 80, so 101 and 149 become 21 and 69, and its last row is 49.
    EXPECT_EQ(GetOwnerJointRect(item, above, false, false), (TRect{21, 49, 69, 50}));
    // A popup right of its item (the shadow runs vertically): its first column.
    const TRect side{150, 40, 250, 140};
    // Now the rows overlap, from 50 to 72, which shrinks to 51 to 71. Less the popup's top of 40
    // that is 11 to 31, in column 0.
    EXPECT_EQ(GetOwnerJointRect(item, side, false, true), (TRect{0, 11, 1, 31}));
    EXPECT_EQ(GetOwnerJointRect(item, side, true, true), (TRect{149, 51, 150, 71}));
    // Not touching: no joint.
    EXPECT_EQ(GetOwnerJointRect(item, TRect{100, 80, 300, 200}, false, false), TRect{});
}

TEST_F(BarControlQtTest, LinksAreLaidOutByTheRowEngine) {
    for (const char* key : {"open", "save", "print"}) {
        auto& b = m.Add<TuxBarButton>(key, 0);
        // The count is taken before the link is added, so the buttons get the images 0, 1 and 2 in
        // the order of the Images list below.
        b.SetImageIndex(static_cast<int>(bar.ItemLinks().Count()));
        bar.ItemLinks().Add().SetItem(&b);
    }
    bar.ItemLinks()[2]->SetBeginGroup(true);
    w = std::make_unique<CountingBar>(m, bar.ItemLinks());
    // The images are assigned before AdjustBarSize so that the buttons are measured with them. The
    // layout does not need a visible window.
    w->Images = {"open", "save", "print"};
    w->AdjustBarSize();
    // Three buttons of 23 pixels and one separator of 6 make 75. The third button therefore starts
    // at 46 + 6 = 52, and the gap from 46 to 52 belongs to it as its BeginGroupRect.
    EXPECT_EQ(w->size(), QSize(23 * 3 + 6, 22));
    EXPECT_EQ(bar.ItemLinks()[0]->ItemRect, (TRect{0, 0, 23, 22}));
    EXPECT_EQ(bar.ItemLinks()[1]->ItemRect, (TRect{23, 0, 46, 22}));
    EXPECT_EQ(bar.ItemLinks()[2]->ItemRect, (TRect{52, 0, 75, 22}));
    EXPECT_EQ(ControlOf(2)->BeginGroupRect, (TRect{46, 0, 52, 22}));
    EXPECT_TRUE(ControlOf(2)->LastInRow);

    // Without links the bar measures the manager's empty bar.
    TuxBar& empty = m.AddBar("Empty");
    PlainBarControl none(m, empty.ItemLinks());
    none.AdjustBarSize();
    EXPECT_EQ(none.size(), QSize(23, 22));
}

TEST_F(BarControlQtTest, TabWrapsAndHomeEndGoToTheEnds) {
    Add("&One");
    Add("&Two");
    Add("T&hree");
    Open();
    // Entering menu mode selects the first control, the starting point of the key presses that
    // follow.
    w->EnterMenuMode();
    ASSERT_EQ(w->SelectedControl(), ControlOf(0));
    Key(Qt::Key_Tab);
    EXPECT_EQ(w->SelectedControl(), ControlOf(1));
    Key(Qt::Key_End);
    EXPECT_EQ(w->SelectedControl(), ControlOf(2));
    Key(Qt::Key_Tab);
    EXPECT_EQ(w->SelectedControl(), ControlOf(0)) << "Tab from the last wraps to the first";
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(w->SelectedControl(), ControlOf(2)) << "Shift+Tab from the first wraps to the last";
    Key(Qt::Key_Home);
    EXPECT_EQ(w->SelectedControl(), ControlOf(0));
}

// An edit link's control that counts its presses (the edit control itself comes later).
struct PressCountingEdit : TuxBarButtonControl {
    using TuxBarButtonControl::TuxBarButtonControl;
    // The count is static because the library creates the control through its maker and the test
    // holds no typed pointer to it.
    static inline int presses = 0;
    bool IsEditControl() const override { return true; }
    bool CanSelect() const override { return true; }
    // The base method is not called, so a press is counted without starting anything else.
    void Press() override { ++presses; }
};

TEST_F(BarControlQtTest, TabOntoAnEditEntersItAndArrowKeysOnlySelectIt) {
    // The maker is registered under the name of the control class before the window is opened, so
    // that the edit link receives the counting control.
    lib.RegisterControlMaker("TuxBarEditControl",
                             [](TuxBarItemLink& l) { return std::make_unique<PressCountingEdit>(l); });
    Add("&One");
    auto& edit = m.Add<TuxBarEdit>("Find", 0);
    bar.ItemLinks().Add().SetItem(&edit);
    Open();
    // A static count survives from one run of the test to the next, so it starts from zero here.
    PressCountingEdit::presses = 0;
    w->EnterMenuMode();
    Key(Qt::Key_Right);
    EXPECT_EQ(w->SelectedControl(), ControlOf(1));
    EXPECT_EQ(PressCountingEdit::presses, 0);
    // Back to the first link, so that Tab reaches the same edit that Right reached before; the two
    // keys then differ just in the press.
    Key(Qt::Key_Home);
    Key(Qt::Key_Tab);
    EXPECT_EQ(w->SelectedControl(), ControlOf(1));
    EXPECT_EQ(PressCountingEdit::presses, 1);
}

TEST_F(BarControlQtTest, ArrowKeysTurnInABarDockedAtTheLeft) {
    Add("&One");
    Add("&Two");
    Open(BarDock::Left);
    w->EnterMenuMode();
    // In a bar docked at the left the links stand below one another, so Down and Up do the work
    // that Right and Left do in a horizontal bar.
    Key(Qt::Key_Down);
    EXPECT_EQ(w->SelectedControl(), ControlOf(1));
    Key(Qt::Key_Up);
    EXPECT_EQ(w->SelectedControl(), ControlOf(0));
    Key(Qt::Key_Right);
    EXPECT_EQ(w->SelectedControl(), ControlOf(0)) << "Right is Down there: nothing for a toolbar";
}

TEST_F(BarControlQtTest, ASharedAcceleratorSelectsTheNextMatchAndAUniqueOneRunsOnce) {
    int beta = 0, big = 0, cut = 0;
    Add("&Alpha");
    Add("&Beta", &beta);
    Add("&Bold", &big);
    Add("&Cut", &cut);
    Open();
    w->EnterMenuMode();
    Key(Qt::Key_B);
    EXPECT_EQ(w->SelectedControl(), ControlOf(1));
    // The search goes on behind the current selection: from "Beta" at 1 to "Bold" at 2, then past
    // "Cut" and "Alpha" back to 1.
    Key(Qt::Key_B);
    EXPECT_EQ(w->SelectedControl(), ControlOf(2));
    Key(Qt::Key_B);
    EXPECT_EQ(w->SelectedControl(), ControlOf(1)) << "wraps round";
    // An accelerator with several matches moves the selection and runs none of them, however often
    // it is pressed.
    EXPECT_EQ(beta + big, 0);
    Key(Qt::Key_C);
    EXPECT_EQ(cut, 1);
    EXPECT_FALSE(w->Active()) << "the command closed the chain";
    EXPECT_EQ(lib.ActiveBarWindow, nullptr);
}

TEST_F(BarControlQtTest, F10ClosesTheChainOnlyWhenTheManagerUsesIt) {
    Add("&One");
    Open();
    w->EnterMenuMode();
    m.UseF10ForMenu = false;
    Key(Qt::Key_F10);
    EXPECT_TRUE(w->Active());
    m.UseF10ForMenu = true;
    Key(Qt::Key_F10);
    EXPECT_FALSE(w->Active());
}

TEST_F(BarControlQtTest, AClickRunsTheCommandOnceWithoutActivatingTheBarOrTakingTheFocus) {
    int clicks = 0;
    Add("&Run", &clicks);
    Open();
    // This local window hides the fixture member of the same name. It stands for the application's
    // form that must stay active while the bar is clicked.
    QWidget form;
    auto* edit = new QLineEdit(&form);
    form.show();
    form.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::mousePress(w.get(), Qt::LeftButton, {}, Centre(0));
    // Active() is the bar's own state of having an open chain. It says nothing about the window
    // system, where the form remains the active window, as checked below.
    EXPECT_TRUE(w->Active());
    EXPECT_EQ(w->PressedControl, ControlOf(0));
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, Centre(0));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(w->Active());
    EXPECT_EQ(QApplication::activeWindow(), &form);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(BarControlQtTest, ReleasingAfterLeavingThePressedButtonDoesNotClickIt) {
    int clicks = 0;
    Add("&Run", &clicks);
    Add("&Other");
    Open();
    QTest::mousePress(w.get(), Qt::LeftButton, {}, Centre(0));
    QTest::mouseMove(w.get(), Centre(1));
    // The press stays bound to the first button while the mouse is elsewhere; it has merely gone
    // cold, and a release in that state ends the chain without a click.
    EXPECT_FALSE(w->PressedControlHot);
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, Centre(1));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(w->Active());
}

TEST_F(BarControlQtTest, PressesOnDisabledOrInvisibleLinksAreIgnored) {
    int clicks = 0;
    TuxBarButton& b = Add("&Off", &clicks);
    b.SetEnabled(false);
    Open();
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, Centre(0));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(w->SelectedControl(), nullptr);
    // Enabled again before it is hidden, so that visibility is the one reason left to ignore the
    // second press.
    b.SetEnabled(true);
    b.SetVisible(ivNever);
    // A fixed point where the button stood is used, since the rectangle of a hidden link is
    // nothing to rely on.
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(w->Active());
}

TEST_F(BarControlQtTest, HotTrackingFollowsTheMouseIgnoresTheSamePositionAndEndsOnLeave) {
    Add("&One");
    Add("&Two");
    Open();
    QTest::mouseMove(w.get(), Centre(0));
    ASSERT_EQ(w->SelectedControl(), ControlOf(0));
    EXPECT_TRUE(ControlOf(0)->MouseSelected);
    // The selection is moved away by code while the mouse stays put, as the keyboard would do. A
    // repeated move event at the old position must not take it back.
    w->SelectControl(ControlOf(1));
    QTest::mouseMove(w.get(), Centre(0));
    EXPECT_EQ(w->SelectedControl(), ControlOf(1)) << "a move to the last position changes nothing";
    QTest::mouseMove(w.get(), Centre(0) + QPoint(1, 0));
    EXPECT_EQ(w->SelectedControl(), ControlOf(0));
    // The leave event is sent by hand, so the test does not depend on where the real pointer is.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.get(), &leave);
    EXPECT_EQ(w->SelectedControl(), nullptr);
}

TEST_F(BarControlQtTest, ACustomisingPressStartsADragOnlyWhenTheMouseLeavesTheDragBox) {
    Add("&One");
    Add("&Two");
    Open();
    int drags = 0;
    TuxBarItemLink* dragged = nullptr;
    w->OnStartDrag = [&](TuxBarItemLink& l) {
        ++drags;
        dragged = &l;
    };
    m.IsCustomizing = true;
    const QPoint p = Centre(0);
    QTest::mousePress(w.get(), Qt::LeftButton, {}, p);
    EXPECT_TRUE(w->DragPending);
    // The customising selection is a static of the bar class and not a property of this window, so
    // it has to be cleared when the control it points to goes away.
    EXPECT_EQ(TCustomuxBarControl::CustomizingSelection.Get(), ControlOf(0));
    // The box reaches from -2 to +1 in both directions, its far edge being exclusive. These four
    // offsets are its corners; the move by (2, 0) below is the first step outside.
    for (const QPoint d : {QPoint(1, 1), QPoint(-2, -2), QPoint(1, -2), QPoint(-2, 1)}) {
        QTest::mouseMove(w.get(), p + d);
        EXPECT_EQ(drags, 0) << d.x() << "," << d.y();
    }
    QTest::mouseMove(w.get(), p + QPoint(2, 0));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(dragged, bar.ItemLinks()[0]);
    // The pending state ends as soon as the drag starts, so further moves of the same press do not
    // start another one.
    EXPECT_FALSE(w->DragPending);
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, p + QPoint(2, 0));

    // The right button opens the customising popup for the link under it.
    TuxBarItemLink* popupFor = nullptr;
    w->OnCustomizingPopup = [&](TuxBarItemLink* l, BarPoint) { popupFor = l; };
    QTest::mousePress(w.get(), Qt::RightButton, {}, Centre(1));
    EXPECT_EQ(popupFor, bar.ItemLinks()[1]);
    EXPECT_EQ(w->SelectedControl(), ControlOf(1));

    // The selected control is framed twice in the window-text colour.
    QImage image(w->size(), QImage::Format_RGB32);
    w->render(&image);
    const TRect r = bar.ItemLinks()[1]->ItemRect;
    const QColor text = w->palette().color(QPalette::WindowText);
    EXPECT_EQ(image.pixelColor(r.Left, r.Top), text);
    EXPECT_EQ(image.pixelColor(r.Left + 1, r.Top + 1), text);
    EXPECT_EQ(image.pixelColor(r.Right - 1, r.Bottom - 1), text);
    // The two pixels at the corner belong to the frames; the third from the left edge, at half
    // height, must not, which limits the frame to two pixels.
    EXPECT_NE(image.pixelColor(r.Left + 2, (r.Top + r.Bottom) / 2), text);

    // A rebuild keeps the selection on its link; freeing the controls ends it.
    w->Rebuild();
    // ControlOf(1) is asked again after the rebuild, so the selection is compared with the control
    // the link has now, not with a pointer from before.
    EXPECT_EQ(TCustomuxBarControl::CustomizingSelection.Get(), ControlOf(1));
    w->DestroyControls();
    EXPECT_EQ(TCustomuxBarControl::CustomizingSelection.Get(), nullptr);
    m.IsCustomizing = false;
}

TEST_F(BarControlQtTest, PostedRebuildsRunOnceOnTheNextTurnOfTheEventLoop) {
    Add("&One");
    Open();
    const int before = w->rebuilds;
    w->PostRelayout();
    w->PostRelayout();
    w->PostRelayout();
    EXPECT_EQ(w->rebuilds, before);
    // The wait ends at the first rebuild. The extra processEvents gives a second one still in the
    // queue the chance to run and be caught by the exact count.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return w->rebuilds > before; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->rebuilds, before + 1);
}

TEST_F(BarControlQtTest, ACommandThatClosesItsOwnBarFromItsClickLeavesNothingBehind) {
    TuxBarButton& b = Add("&Close");
    b.UnclickAfterDoing = true;
    Add("&Other");
    Open();
    int clicks = 0;
    b.OnClick = {[&](void*) {
                     ++clicks;
                     // The window is destroyed while KeyToMenu, or later its mouse release
                     // handler, is still on the stack. Neither may touch a member of the window
                     // after the command returns.
                     w.reset();  // the command closes the bar it was clicked in
                 },
                 nullptr};
    w->EnterMenuMode();
    // Kept because w is empty after the command. From then on raw dangles and serves purely as an
    // address to ask the library about.
    TCustomuxBarControl* raw = w.get();
    raw->KeyToMenu(true, barkey::Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w, nullptr);
    EXPECT_FALSE(lib.IsBarControlAlive(raw));
    EXPECT_EQ(lib.ActiveBarWindow, nullptr);
    EXPECT_EQ(bar.ItemLinks()[0]->Control(), nullptr);
    // The button outlives the bar. With UnclickAfterDoing set, its reference to the clicked link
    // has to be cleared even though the window that ran the click is gone.
    EXPECT_EQ(b.ClickItemLink, nullptr);

    // The same from a mouse click: the window goes inside its own button release.
    Open();
    raw = w.get();
    QTest::mousePress(raw, Qt::LeftButton, {}, Centre(0));
    ASSERT_EQ(raw->PressedControl, ControlOf(0));
    QTest::mouseRelease(raw, Qt::LeftButton, {}, Centre(0));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(lib.ActiveBarWindow, nullptr);
}

TEST_F(BarControlQtTest, ABarWithoutLinksIsAllBackgroundAndButtonsPaintTheirPictures) {
    TuxBar& empty = m.AddBar("Empty");
    PlainBarControl none(m, empty.ItemLinks());
    none.AdjustBarSize();
    QImage image(none.size(), QImage::Format_RGB32);
    // Black beforehand, so that a pixel the bar failed to paint stands out from the face colour.
    image.fill(Qt::black);
    none.render(&image);
    const QColor face = none.GetBkBrush().color();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixelColor(x, y), face) << x << "," << y;

    auto& open = m.Add<TuxBarButton>("open", 0);
    open.SetImageIndex(0);
    bar.ItemLinks().Add().SetItem(&open);
    w = std::make_unique<CountingBar>(m, bar.ItemLinks());
    w->Images = {"open"};
    w->AdjustBarSize();
    QImage drawn(w->size(), QImage::Format_RGB32);
    w->render(&drawn);
    int picture = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) picture += drawn.pixelColor(x, y) != face ? 1 : 0;
    // A loose bound: it shows that a picture was drawn without tying the test to its exact shape
    // or colours.
    EXPECT_GT(picture, 20);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(BarControlQtTest, HidingTheItemOfTheHeldButtonLeavesNoSelectionBehind) {
    TuxBarButton& one = Add("&One");
    Add("&Two");
    Open();
    QTest::mousePress(w.get(), Qt::LeftButton, {}, Centre(0));
    ASSERT_EQ(w->PressedControl, ControlOf(0));
    one.SetVisible(ivNever);  // its control goes while it is selected and held
    EXPECT_EQ(w->SelectedControl(), nullptr);
    EXPECT_EQ(w->PressedControl, nullptr);
    // The held button's control no longer exists. The move, the release and the painting below
    // have no expectations of their own; they would reach a freed control if a pointer to it had
    // been left.
    QTest::mouseMove(w.get(), Centre(1));
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, Centre(1));
    QImage image(w->size(), QImage::Format_RGB32);
    w->render(&image);
}

TEST_F(BarControlQtTest, WhileAChainIsOpenOtherBarsIgnoreTheMouse) {
    int clicks = 0;
    Add("&One");
    Open();
    TuxBar& other = m.AddBar("Other");
    auto& run = m.Add<TuxBarButton>("Run", 0);
    run.SetCaption("&Run");
    run.SetPaintStyle(psCaption);
    run.OnClick = {[&](void*) { ++clicks; }, nullptr};
    other.ItemLinks().Add().SetItem(&run);
    PlainBarControl second(m, other.ItemLinks());
    second.AdjustBarSize();
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    // Menu mode opens the chain in the first bar. From here until HideAll the second bar must
    // neither select nor click, although the mouse is over it.
    w->EnterMenuMode();
    QTest::mouseMove(&second, QPoint(5, 5));
    QTest::mouseClick(&second, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(second.SelectedControl(), nullptr);
    EXPECT_TRUE(w->Active());
    w->HideAll();
    QTest::mouseClick(&second, Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_EQ(clicks, 1);
}

struct SelectedEnvironment : BarHintEnvironment {
    const TCustomuxBarControl* window = nullptr;
    Selected SelectedItemControl(const TuxBarManager&) const override {
        // Without a window, or with nothing selected, the environment reports no item, so no hint
        // can start for it.
        TuxBarItemControl* c = window != nullptr ? window->SelectedControl() : nullptr;
        return {c != nullptr ? c->Item() : nullptr, false, true};
    }
    BarPoint CursorPos() const override { return {}; }
};

TEST_F(BarControlQtTest, HotTrackingStartsTheHintAndLeavingMenuModeStopsIt) {
    TuxBarButton& b = Add("&One");
    // The text before the bar is the short hint and the text behind it the long one; the long part
    // is what the window shows in HintText.
    b.Hint = "One|Does the first thing";
    Open();
    BarTimers timers;
    BarHintWidget window;
    SelectedEnvironment env;
    env.window = w.get();
    // The hints work with references to the three objects above, which are therefore declared
    // first and destroyed last.
    BarHints hints(lib, timers, window, env);
    lib.Hints = &hints;
    QTest::mouseMove(w.get(), Centre(0));
    EXPECT_TRUE(hints.Waiting());
    EXPECT_EQ(w->HintText, "Does the first thing");
    // Switching on and off again goes through the end of menu mode, which has to cancel a hint
    // still waiting for its timer.
    w->SetActive(true);
    w->SetActive(false);
    EXPECT_FALSE(hints.Waiting());
    // The library is a member of the fixture and outlives the local hints, so the pointer is taken
    // back before they are destroyed; the window is closed later and could still reach them
    // through it.
    lib.Hints = nullptr;
}

TEST_F(BarControlQtTest, ADropGoesBeforeOrAfterTheControlUnderThePoint) {
    Add("&One");
    // The second button begins a group, which puts a separator to the left of its rectangle for
    // the third drop point.
    Add("&Two", nullptr, true);
    Open();
    const TRect r = bar.ItemLinks()[1]->ItemRect;
    auto at = w->GetInsertionControl({r.Left + 1, r.Top + 2});
    EXPECT_EQ(at.Control, ControlOf(1));
    EXPECT_TRUE(at.Before);
    EXPECT_FALSE(at.InSeparator);
    EXPECT_FALSE(at.Vertical);
    // One pixel from the right edge lies in the far half of the control, so the drop goes behind
    // it.
    at = w->GetInsertionControl({r.Right - 1, r.Top + 2});
    EXPECT_FALSE(at.Before);
    // Two pixels left of the button lie within the separator. The point still counts for the
    // control that begins the group, not for the one before the gap.
    at = w->GetInsertionControl({r.Left - 2, r.Top + 2});
    EXPECT_EQ(at.Control, ControlOf(1));
    EXPECT_TRUE(at.InSeparator);
    EXPECT_EQ(w->GetInsertionControl({r.Right + 50, r.Top + 2}).Control, nullptr);
}

}  // namespace
}  // namespace qv

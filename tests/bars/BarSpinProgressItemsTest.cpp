// The spin edit, the progress item and the control container item: values, clamping, the spin
// buttons' repeat on a virtual clock, the geometry of their controls, and the container's rule
// that one widget belongs to one item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeTimers.h"
#include "ToolbarLinks.h"
#include "bars/BarControlHost.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSpinProgressItems.h"
#include "bars/Bars.h"
#include "bars/CustomizingDialogModel.h"
#include "core/Errors.h"

namespace qv {
namespace {

// A control that records what it is told; as an edit control it holds an editor text.
struct Recorder : TuxBarItemControl, TuxBarProgressControlEvents {
    // Notifications in the order they arrive. The tests compare counts per kind, so each override
    // must push its own distinct word.
    std::vector<std::string> events;
    // Set by a test to make the link count as being edited. The item then works on the editor text
    // as well as on its own.
    bool active = false;
    std::string editor;
    void Repaint() override { events.push_back("repaint"); }
    void Relayout() override { events.push_back("relayout"); }
    void InvalidateBar() override { events.push_back("bar"); }
    bool Active() const override { return active; }
    // True for every recorder, including those that stand for progress and container controls,
    // because one class serves all three item kinds.
    bool IsEditControl() const override { return true; }
    std::string EditorText() const override { return editor; }
    void SetEditorText(const std::string& Text) override { editor = Text; }
    int Count(const std::string& What) const { return static_cast<int>(std::count(events.begin(), events.end(), What)); }
};

// Declaration order matters here: the manager is built from the library and the address of form,
// and bar refers to an object made by the manager, so each must exist before the next.
struct SpinProgressTest : ::testing::Test {
    // Serves only as an address that is handed to the manager. Its value is not read here.
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    TuxBar& bar = m.AddBar("Tools");
    test::DockedToolbarWindow window;

    SpinProgressTest() {
        // Show hands its control back as a Recorder, so each control class used by these items
        // needs a maker that builds one. The maker ignores the link it is given.
        for (const char* c : {"TuxBarSpinEditControl", "TuxBarProgressControl", "TuxBarControlContainerControl"})
            lib.RegisterControlMaker(c, [](TuxBarItemLink&) { return std::make_unique<Recorder>(); });
        lib.RegisterBarItem("TuxBarSpinEdit", "TuxBarSpinEditControl", true);
        lib.RegisterBarItem("TuxBarProgressItem", "TuxBarProgressControl", true);
        lib.RegisterBarItem("TuxBarControlContainerItem", "TuxBarControlContainerControl", true);
        // The links need a host window before a test shows an item in them.
        bar.ItemLinks().SetBarControl(&window);
    }
    // Gives the item a link on the bar and returns its control, so a test can set the editing
    // state and count the notifications.
    Recorder& Show(TuxBarItem& Item) { return test::ShowLink<Recorder>(bar.ItemLinks(), Item); }
};

// ---------------------------------------------------------------- spin edit values

TEST_F(SpinProgressTest, SpinButtonsStepWithinTheLimitsAndIntegersTruncate) {
    auto& s = m.Add<TuxBarSpinEdit>("Spin", 0);
    EXPECT_EQ(s.Text(), "0");
    // The minimum goes first: 0..0 becomes -10..0, and the next line widens that to -10..10, so
    // the value 8 fits when it is set.
    s.SetMinValue(-10);
    s.SetMaxValue(10);
    s.SetValue(8);
    s.SetIncrement(5);
    s.DoButtonClick(sbUp);
    EXPECT_EQ(s.Text(), "10") << "8 + 5 is clamped to the maximum";
    // Four steps down from 10 go 5, 0, -5, -10, which lands exactly on the minimum.
    s.DoButtonClick(sbDown);
    s.DoButtonClick(sbDown);
    s.DoButtonClick(sbDown);
    s.DoButtonClick(sbDown);
    EXPECT_EQ(s.Text(), "-10");

    // Truncating 0.5 gives 0, a step that would never move the value, so it is raised to 1. Below,
    // 2.9 simply loses its fraction.
    s.SetIncrement(0.5);
    EXPECT_EQ(s.Increment(), 1) << "an integer step below 1 is 1";
    s.SetIncrement(2.9);
    EXPECT_EQ(s.Increment(), 2);
    // Limits and values are truncated like the step: 7.9 is stored as 7 and 3.99 is shown as 3.
    s.SetMaxValue(7.9);
    EXPECT_EQ(s.MaxValue(), 7);
    s.SetValue(3.99);
    EXPECT_EQ(s.Text(), "3");
}

TEST_F(SpinProgressTest, BothLimitsZeroLeaveTheValueUnbounded) {
    auto& s = m.Add<TuxBarSpinEdit>("Spin", 0);
    s.SetValue(-123456);
    EXPECT_EQ(s.Text(), "-123456");
    // 3000000000 is above 2147483647, so neither the stored value nor the conversions to and from
    // text may pass through a 32-bit signed integer.
    s.SetValue(3e9L);
    EXPECT_EQ(s.Text(), "3000000000");
    EXPECT_EQ(s.Value(), 3e9L) << "every integer shown reads back";
    s.SetValue(-123456);
    // One limit other than 0 is enough to switch the range on. The maximum is still 0, so -123456
    // now lies below -5..0 and is raised to -5.
    s.SetMinValue(-5);  // now -5..0
    EXPECT_EQ(s.Text(), "-5");
}

TEST_F(SpinProgressTest, MovingALimitPastTheOtherMovesItAndClampsTextAndEditor) {
    auto& s = m.Add<TuxBarSpinEdit>("Spin", 0);
    s.SetMaxValue(10);
    s.SetValue(8);
    Recorder& c = Show(s);
    c.active = true;  // the link is being edited
    // The editor differs from the item's own 8, so the checks can tell that both texts are clamped
    // and not just one.
    c.editor = "9";
    // The new maximum lies below the minimum 0 and drags it along. The range becomes -5..-5, which
    // leaves -5 as the one possible value for both the 8 and the 9.
    s.SetMaxValue(-5);
    EXPECT_EQ(s.MinValue(), -5);
    EXPECT_EQ(s.Text(), "-5");
    EXPECT_EQ(c.editor, "-5") << "the open editor is clamped too";
    // The same rule upward: 20 lies above the maximum -5, so the maximum is pushed to 20 and the
    // value follows.
    s.SetMinValue(20);
    EXPECT_EQ(s.MaxValue(), 20);
    EXPECT_EQ(s.Text(), "20");
}

TEST_F(SpinProgressTest, PrefixIsShownAndReadBackAndBadTextIsRefused) {
    auto& s = m.Add<TuxBarSpinEdit>("Spin", 0);
    s.SetValue(5);
    // Until the place is changed, the prefix stands after the number. Its leading space is part of
    // it and is kept as given.
    s.SetPrefix(" mm");
    EXPECT_EQ(s.Text(), "5 mm") << "the text is rewritten with the new prefix";
    // Reading strips the prefix before the conversion, so a text in the displayed form yields 12
    // and is then written back with a single prefix.
    s.SetText("12 mm");
    EXPECT_EQ(s.Value(), 12);
    EXPECT_EQ(s.Text(), "12 mm");
    s.SetText("abc");
    EXPECT_EQ(s.Text(), "12 mm") << "a text that does not convert is ignored";
    // Only the place changes. The number 12 is kept and the text is composed again, with the space
    // of the prefix now at the very start.
    s.SetPrefixPlace(ppStart);
    EXPECT_EQ(s.Text(), " mm12");
    // No limit was set in this test, so the minimum returned for the unreadable text is 0.
    EXPECT_EQ(s.TextToValue("x"), s.MinValue()) << "unreadable text counts as MinValue";
}

TEST_F(SpinProgressTest, SwitchingToIntegerTruncatesStepLimitsAndValue) {
    auto& s = m.Add<TuxBarSpinEdit>("Spin", 0);
    // The type must change before the numbers are set. As an integer item it would cut 0.25, -2.5,
    // 9.75 and 2.75 on the way in.
    s.SetValueType(svtFloat);
    s.SetIncrement(0.25);
    s.SetMinValue(-2.5);
    s.SetMaxValue(9.75);
    s.SetValue(2.75);
    EXPECT_EQ(s.Text(), "2.75");
    // 2.75 + 0.25 is a whole number, and the general form shows it without a separator or trailing
    // zeros.
    s.DoButtonClick(sbUp);
    EXPECT_EQ(s.Text(), "3");
    s.SetIncrement(-1);
    EXPECT_EQ(s.Increment(), 1) << "a float step not above 0 is 1";
    s.SetIncrement(2.5);
    s.SetValue(2.75);
    // The switch cuts the stored numbers toward zero: the step 2.5 becomes 2, the minimum -2.5
    // becomes -2 and not -3, and the maximum 9.75 becomes 9.
    s.SetValueType(svtInteger);
    EXPECT_EQ(s.Increment(), 2);
    EXPECT_EQ(s.MinValue(), -2);
    EXPECT_EQ(s.MaxValue(), 9);
    EXPECT_EQ(s.Text(), "2") << "the old value, truncated";
}

TEST_F(SpinProgressTest, FloatTextsUseTheDecimalSeparatorAndTheGeneralForm) {
    auto& s = m.Add<TuxBarSpinEdit>("Spin", 0);
    s.SetValueType(svtFloat);
    // One character serves both directions: it is written into the text and is expected when a
    // text is read back.
    s.DecimalSeparator = ',';
    s.SetValue(1.5);
    EXPECT_EQ(s.Text(), "1,5");
    s.SetText("2,25");
    EXPECT_EQ(s.Value(), 2.25L);
    s.SetText("3.5");
    EXPECT_EQ(s.Text(), "2,25") << "the other separator is refused";
    // A large float value changes to exponent form, written with a capital E and without a plus
    // sign.
    s.SetValue(1e20L);
    EXPECT_EQ(s.Text(), "1E20");
}

TEST_F(SpinProgressTest, TheEditorLetsOnlyNumberCharactersThrough) {
    auto& s = m.Add<TuxBarSpinEdit>("Spin", 0);
    // Expected answers for one character in two set-ups: an integer item limited to 0..10, and a
    // float item limited to -1..10.
    struct Case {
        char c;
        bool integerNonNegative, floatSigned;
    };
    // The backspace must pass in both set-ups or the user could not delete. The comma fails in the
    // float column because the item still has the point as its separator.
    for (const Case& k : {Case{'7', true, true}, Case{'\b', true, true}, Case{'a', false, false},
                          Case{'-', false, true}, Case{'.', false, true}, Case{',', false, false}}) {
        // Each pass has to restore the integer type and the limits, since the pass before ended as
        // a float item with a minimum of -1.
        s.SetValueType(svtInteger);
        s.SetMaxValue(10);
        s.SetMinValue(0);
        EXPECT_EQ(s.AcceptsChar(k.c), k.integerNonNegative) << k.c;
        s.SetValueType(svtFloat);
        // A minimum below 0 is what lets the minus sign through. The maximum of 10 stays.
        s.SetMinValue(-1);
        EXPECT_EQ(s.AcceptsChar(k.c), k.floatSigned) << k.c;
    }
}

TEST_F(SpinProgressTest, WithoutLimitsANegativeValueCanBeTyped) {
    auto& s = m.Add<TuxBarSpinEdit>("Spin", 0);
    // MinValue = MaxValue = 0: no limits, so every value is taken, and the minus sign is typed.
    s.SetValueType(svtInteger);
    EXPECT_TRUE(s.AcceptsChar('-'));
    s.SetText("-12");
    EXPECT_EQ(s.Value(), -12);
    // Limits from 0 upward refuse it.
    s.SetMaxValue(5);
    EXPECT_FALSE(s.AcceptsChar('-'));
}

// ---------------------------------------------------------------- spin buttons

TEST(SpinEditLayoutTest, ButtonsAtTheRightSizedFromTheHeight) {
    // The buttons take 19 pixels from the right: a background column, 17 pixels of button and
    // another column. So the edit part ends at 100 - 19 = 81, and the height 22 is split at 11.
    SpinEditLayout l = SpinEditControlLayout({0, 0, 100, 22}, false);
    ASSERT_TRUE(l.HasButtons);
    EXPECT_EQ(l.S, 4);
    EXPECT_EQ(l.Edit, (TRect{0, 0, 81, 22}));
    EXPECT_EQ(l.BackColumns[0], (TRect{81, 0, 82, 22}));
    EXPECT_EQ(l.BackColumns[1], (TRect{99, 0, 100, 22}));
    EXPECT_EQ(l.Up, (TRect{82, 0, 99, 11}));
    EXPECT_EQ(l.Down, (TRect{82, 11, 99, 22}));
    // The flat flag moves the bottom of the upper button from 11 to 12.
    EXPECT_EQ(SpinEditControlLayout({0, 0, 100, 22}, true).Up.Bottom, 12) << "one row more in the flat style";
    EXPECT_FALSE(SpinEditControlLayout({0, 0, 38, 22}, false).HasButtons) << "19 is half of 38: a plain edit";
    // Here half the width is 20, which is more than the 19 the buttons need, so they appear.
    EXPECT_TRUE(SpinEditControlLayout({0, 0, 40, 22}, false).HasButtons);

    // The arrow is 7 wide with 3 rows from base to tip. The tip lies above the base for the upper
    // button and below it for the lower one.
    const SpinArrow up = SpinEditArrow(l.Up, 4, true, false, false);
    EXPECT_EQ(up.Left, 86);
    EXPECT_EQ(up.Width, 7);
    EXPECT_EQ(up.BaseY, 6);
    EXPECT_EQ(up.ApexY, 3);
    const SpinArrow down = SpinEditArrow(l.Down, 4, false, true, false);
    EXPECT_EQ(down.Left, 87) << "a button shown down moves its arrow by (1, 1)";
    EXPECT_EQ(down.BaseY, 15);
    EXPECT_EQ(down.ApexY, 18);
    EXPECT_EQ(SpinEditArrow(l.Down, 4, false, true, true).Left, 86) << "not in the flat style";
}

// Adds a repeater that runs on a virtual clock, so the tests state times to the millisecond
// without waiting. The 500 is the double-click time from which the first delay is derived.
struct SpinRepeatTest : SpinProgressTest {
    test::FakeTimers timers;
    TuxBarSpinEdit& s = m.Add<TuxBarSpinEdit>("Spin", 0);
    // Declared after the timers and the item it works on, so that it is destroyed before either of
    // them.
    BarSpinEditRepeat repeat{s, timers, 500};
    int clicks = 0;
    SpinRepeatTest() {
        // Hits are judged against this rectangle: x from 82 up to but not including 99, and the
        // halves meeting at y = 11.
        repeat.Buttons = {82, 0, 99, 22};
        // Counts each step, so a test can compare the number of clicks with the change in value.
        s.OnButtonClick = [this](TuxBarSpinEdit&, TuxBarSpinEditButton) { ++clicks; };
    }
};

TEST_F(SpinRepeatTest, HeldButtonStepsAtOnceThenAfterTheDoubleClickTimeLess100ThenEvery100) {
    EXPECT_TRUE(repeat.MouseDown({90, 3})) << "the editor captures the mouse";
    EXPECT_EQ(repeat.Pressed(), sbUp);
    EXPECT_EQ(s.Text(), "1");
    // Stops one millisecond short of the first delay of 400, to pin the exact moment of the second
    // step.
    timers.Advance(399);
    EXPECT_EQ(s.Text(), "1");
    timers.Advance(1);
    EXPECT_EQ(s.Text(), "2") << "after 500 - 100 ms";
    timers.Advance(99);
    EXPECT_EQ(s.Text(), "2");
    timers.Advance(1);
    EXPECT_EQ(s.Text(), "3");
    // Two more periods of 100 ms take the value from 3 to 5, so the interval does not change again
    // after the first repeat.
    timers.Advance(200);
    EXPECT_EQ(s.Text(), "5");

    repeat.MouseMove({10, 3});  // off the button: paused, not released
    EXPECT_FALSE(repeat.ShownDown());
    timers.Advance(300);
    EXPECT_EQ(s.Text(), "5");
    // The point lies in the lower half while the upper button is the pressed one. The press stays
    // tied to its button, so nothing steps down.
    repeat.MouseMove({90, 15});  // on the other button: still paused
    timers.Advance(100);
    EXPECT_EQ(s.Text(), "5");
    // Four periods passed during the pause. Back on the button, one period gives one step, from 5
    // to 6, so the missed steps are not made up.
    repeat.MouseMove({90, 3});
    timers.Advance(100);
    EXPECT_EQ(s.Text(), "6");

    repeat.StopSpinning();
    EXPECT_EQ(repeat.Pressed(), sbNone);
    EXPECT_EQ(timers.Running(), 0u);
    timers.Advance(1000);
    EXPECT_EQ(s.Text(), "6");
    // One click for the press and five from the timer match the value 6. The paused periods raised
    // no click.
    EXPECT_EQ(clicks, 6);
}

TEST_F(SpinRepeatTest, PressesBesideTheButtonsOrOnAReadOnlyItemDoNothing) {
    EXPECT_FALSE(repeat.MouseDown({10, 3}));
    EXPECT_EQ(timers.Running(), 0u) << "no repeat for a press in the text";
    EXPECT_EQ(clicks, 0);
    // A read-only item reports no button at any point, and the press fails for that reason without
    // reaching the step.
    s.ReadOnly = true;
    EXPECT_EQ(repeat.ButtonAtPoint({90, 3}), sbNone);
    EXPECT_FALSE(repeat.MouseDown({90, 3}));
    EXPECT_EQ(s.Text(), "0");
    s.ReadOnly = false;
    // Row 10 is the last of the upper half and row 11 the first of the lower, the same split that
    // the layout gives for a height of 22.
    EXPECT_EQ(repeat.ButtonAtPoint({90, 10}), sbUp);
    EXPECT_EQ(repeat.ButtonAtPoint({90, 11}), sbDown);
}

TEST_F(SpinRepeatTest, ArrowKeysStepOnlyWhileEditing) {
    Recorder& c = Show(s);
    // The link is shown but not active. Both the flag and the active state turn true for the
    // second half of the test.
    EXPECT_FALSE(repeat.KeyDown(barkey::Up, false));
    EXPECT_EQ(s.Text(), "0");
    c.active = true;
    // The step starts from the number in the editor, so the editor needs a readable one: 0 goes to
    // 1 and then to 2.
    c.editor = "0";
    EXPECT_TRUE(repeat.KeyDown(barkey::Up, true));
    EXPECT_TRUE(repeat.KeyDown(barkey::Up, true));  // auto-repeat of the held key
    EXPECT_EQ(c.editor, "2") << "the editor's text steps; Text waits for Enter";
    EXPECT_EQ(s.Text(), "0");
    EXPECT_EQ(repeat.Pressed(), sbUp);
    repeat.KeyUp(barkey::Up, true);
    EXPECT_EQ(repeat.Pressed(), sbNone);
    // Keys other than the arrows that step the value are reported as not handled.
    EXPECT_FALSE(repeat.KeyDown(barkey::Left, true));
}

TEST_F(SpinRepeatTest, StoppingInsideTheClickHandlerStartsNoRepeat) {
    // A repeater of its own, apart from the one in the fixture, so that it can be destroyed before
    // the clock runs on.
    auto repeater = std::make_unique<BarSpinEditRepeat>(s, timers, 500);
    repeater->Buttons = {82, 0, 99, 22};
    // The handler runs inside MouseDown, during the immediate step. MouseDown must therefore check
    // that the button is still pressed before it starts the timer.
    s.OnButtonClick = [&](TuxBarSpinEdit&, TuxBarSpinEditButton) { repeater->StopSpinning(); };
    repeater->MouseDown({90, 3});
    EXPECT_EQ(timers.Running(), 0u);
    repeater.reset();
    // A timer left behind would now call into the destroyed repeater.
    timers.Advance(1000);
}

// ---------------------------------------------------------------- progress item

TEST_F(SpinProgressTest, ProgressPositionStaysInTheRangeAndRepaintsOnlyTheBar) {
    auto& p = m.Add<TuxBarProgressItem>("Progress", 0);
    EXPECT_EQ(p.BorderStyle(), sbsLowered);
    Recorder& c = Show(p);
    // The range starts as 0..100, so 150 is cut to 100. The change is reported as one bar repaint,
    // because the item's size does not depend on the position.
    p.SetPosition(150);
    EXPECT_EQ(p.Position(), 100);
    EXPECT_EQ(c.Count("bar"), 1);
    EXPECT_EQ(c.Count("relayout"), 0);
    p.SetPosition(100);
    EXPECT_EQ(c.Count("bar"), 1) << "no change, no repaint";
    // The minimum passes the maximum 100 and pushes it to 120, and the position has to follow into
    // 120..120.
    p.SetMin(120);
    EXPECT_EQ(p.Max(), 120);
    EXPECT_EQ(p.Position(), 120);
    p.SetMax(50);
    EXPECT_EQ(p.Min(), 50);
    EXPECT_EQ(p.Position(), 50);
    p.SetSmooth(true);
    // One repaint each for the first position, the minimum, the maximum and the smooth flag.
    // Moving the other limit and the position along adds none.
    EXPECT_EQ(c.Count("bar"), 4);
}

TEST_F(SpinProgressTest, ARangeReadWhileLoadingIsCheckedOnceLoaded) {
    auto& p = m.Add<TuxBarProgressItem>("Progress", 0);
    Recorder& c = Show(p);
    // While loading, values are stored as they come, without clamping or repainting, because they
    // may arrive in an order that is not yet consistent.
    p.BeginLoading();
    p.SetPosition(150);  // read before Max
    p.SetRange(0, 200);
    EXPECT_EQ(c.Count("bar"), 0);
    p.Loaded();
    EXPECT_EQ(p.Position(), 150) << "a position read before its range is not cut to the default range";
    p.BeginLoading();
    // The limits are crossed. Once loaded, the minimum gives way to the maximum 10, and the
    // position, still 150, is cut to 10.
    p.SetRange(50, 10);
    p.Loaded();
    EXPECT_EQ(p.Min(), 10);
    EXPECT_EQ(p.Position(), 10);
}

TEST_F(SpinProgressTest, ProgressBarGeometry) {
    auto& p = m.Add<TuxBarProgressItem>("Progress", 0);
    BarItemPlace place;  // 7 pixels a character, ItemTextHeight 18
    p.SetShowCaption(false);
    EXPECT_EQ(ProgressLength(p, place), 2 + 150 + 4) << "border and margins round 150 pixels of bar";
    p.SetShowCaption(true);
    p.SetCaption("Load");
    // Four characters at 7 pixels make 28, and the total is 191, the item length used for the bar
    // rectangles further down.
    EXPECT_EQ(ProgressLength(p, place), 28 + 9 + 2 + 150 + 2);
    // Spare room does not stretch the bar here. With iaClient it takes what 500 leaves after 39
    // pixels before it and 2 after it, which is 459.
    EXPECT_EQ(ProgressBarLength(p, place, 500), 150);
    p.SetAlign(iaClient);
    EXPECT_EQ(ProgressBarLength(p, place, 500), 500 - 39 - 2);
    // 20 - 41 would be negative, so the length stops at 0.
    EXPECT_EQ(ProgressBarLength(p, place, 20), 0);
    p.SetAlign(iaLeft);
    // A width set by hand replaces the computed length, and the bar gets what remains: 300 - 41 =
    // 259.
    p.SetWidth(300);
    EXPECT_EQ(ProgressLength(p, place), 300);
    EXPECT_EQ(ProgressBarLength(p, place, 300), 300 - 39 - 2);

    EXPECT_EQ(ProgressCaptionRect(p, {1, 1, 190, 21}, place), (TRect{1 + 4, 1, 190, 21}))
        << "the caption keeps to the left, a margin in, though the item is centred";
    p.SetAlignment(taRightJustify);
    EXPECT_EQ(ProgressCaptionRect(p, {1, 1, 190, 21}, place).Left, 5);
    // Either height leaves 8 pixels over, 22 - 14 and 21 - 13, so the bar has 4 free rows on each
    // side.
    EXPECT_EQ(ProgressBarThickness(22, 1), 14) << "13, one more to centre it";
    EXPECT_EQ(ProgressBarThickness(21, 1), 13);
    const TRect bar = ProgressBarRect(p, {0, 0, 191, 22}, false, 150, 14);
    EXPECT_EQ(bar, (TRect{38, 4, 188, 18}));
    // On a vertical bar the two axes change places and the numbers stay the same.
    EXPECT_EQ(ProgressBarRect(p, {0, 0, 22, 191}, true, 150, 14), (TRect{4, 38, 18, 188}));
}

TEST_F(SpinProgressTest, ProgressFillInBlocksCutAtTheFilledLength) {
    auto& p = m.Add<TuxBarProgressItem>("Progress", 0);
    p.SetPosition(50);
    const TRect bar{38, 4, 188, 18};
    // A block and its gap repeat every 11 pixels. Half of 150 is 75, which is exactly 7 blocks and
    // 6 gaps (63 + 12), so the seventh block ends at 38 + 75 = 113 uncut.
    ProgressFill f = ProgressBarFill(p, bar, false);
    EXPECT_EQ(f.FilledLength, 75);
    ASSERT_EQ(f.Blocks.size(), 7u);  // 9 long, 2-pixel gaps
    EXPECT_EQ(f.Blocks[1], (TRect{49, 4, 58, 18}));
    EXPECT_EQ(f.Blocks.back(), (TRect{104, 4, 113, 18}));
    EXPECT_EQ(f.Gaps.size(), 6u);
    EXPECT_EQ(f.Rest, (TRect{113, 4, 188, 18}));
    // A range of 150 over 150 pixels makes one unit one pixel, so the positions below are filled
    // lengths.
    p.SetRange(0, 150);
    p.SetPosition(76);
    f = ProgressBarFill(p, bar, false);
    EXPECT_EQ(f.Gaps.back(), (TRect{113, 4, 114, 18})) << "the last gap is cut at 76";
    EXPECT_EQ(f.Blocks.size(), 7u);
    // The fill ends at 38 + 78 = 116. The gap takes 113 to 115 in full, which leaves one pixel for
    // an eighth block.
    p.SetPosition(78);
    f = ProgressBarFill(p, bar, false);
    EXPECT_EQ(f.Blocks.back(), (TRect{115, 4, 116, 18})) << "and so is the last block at 78";

    p.SetSmooth(true);
    f = ProgressBarFill(p, bar, false);
    ASSERT_EQ(f.Blocks.size(), 1u);
    EXPECT_EQ(f.Blocks[0], (TRect{38, 4, 116, 18}));
    EXPECT_EQ(f.Rest, (TRect{116, 4, 188, 18}));
    // A range without length gives no ratio to scale by, so it yields no blocks and the rest
    // covers the whole bar.
    p.SetRange(0, 0);
    f = ProgressBarFill(p, bar, false);
    EXPECT_TRUE(f.Blocks.empty()) << "an empty range draws an empty bar";
    EXPECT_EQ(f.Rest, bar);
}

// ---------------------------------------------------------------- control container

struct FakeWidget : BarHostedControl {
    std::string name;
    // The starting size. The container tests expect these numbers when the item takes its size
    // from the widget.
    int w = 120, h = 21;
    // The item last passed to Hook. Null means that the widget is free.
    TuxBarControlContainerItem* hooked = nullptr;
    // Counted apart from the hook, since a widget can be let go without being detached.
    int detached = 0;
    bool dying = false;
    explicit FakeWidget(std::string Name) : name(std::move(Name)) {}
    std::string Name() const override { return name; }
    int Width() const override { return w; }
    int Height() const override { return h; }
    void Hook(TuxBarControlContainerItem* Item) override { hooked = Item; }
    void Detach() override { ++detached; }
    bool BeingDestroyed() const override { return dying; }
};

TEST_F(SpinProgressTest, OneWidgetBelongsToOneContainerItem) {
    auto& a = m.Add<TuxBarControlContainerItem>("HostA", 0);
    auto& b = m.Add<TuxBarControlContainerItem>("HostB", 0);
    FakeWidget slider("TrackBar1"), edit("Edit1");
    a.SetControl(&slider);
    EXPECT_EQ(slider.hooked, &a);
    try {
        b.SetControl(&slider);
        FAIL() << "the second item must be refused";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "You cannot assign the same control to more than one TuxBarControlContainerItem.");
    }
    // The refusal must come before anything is changed: the second item stays empty and the widget
    // keeps its first owner.
    EXPECT_EQ(b.Control(), nullptr);
    EXPECT_EQ(slider.hooked, &a);

    Recorder& c = Show(a);
    a.SetControl(&slider);
    EXPECT_EQ(c.Count("relayout"), 0) << "the same control again changes nothing";
    a.SetControl(&edit);
    EXPECT_EQ(slider.hooked, nullptr) << "the old widget is unhooked";
    EXPECT_EQ(slider.detached, 1);
    EXPECT_EQ(c.Count("relayout"), 1);
    b.SetControl(&slider);
    EXPECT_EQ(b.Control(), &slider) << "a released widget is free for another item";

    m.Designing = true;
    b.SetControl(nullptr);
    EXPECT_EQ(slider.detached, 1) << "the designer keeps the widget where it is";
    m.Designing = false;
    // The widget must already report its destruction when the item is told. The item then forgets
    // it without calling Detach on it.
    edit.dying = true;
    a.ControlDestroyed();
    EXPECT_EQ(a.Control(), nullptr);
    EXPECT_EQ(edit.detached, 0);
}

TEST_F(SpinProgressTest, ANewSizeOfTheWidgetReLaysOutUnlessItIsBeingPlaced) {
    auto& a = m.Add<TuxBarControlContainerItem>("Host", 0);
    FakeWidget w("Edit1");
    a.SetControl(&w);
    Recorder& c = Show(a);
    // This is the size the item already knows from the assignment, so there is nothing to lay out.
    a.ControlResized(120, 21);
    EXPECT_EQ(c.Count("relayout"), 0);
    a.ControlResized(150, 21);
    EXPECT_EQ(c.Count("relayout"), 1);
    // While Placing is not 0 the reported size is ignored altogether. The known width stays 150,
    // and placing the widget does not set off another layout.
    a.Placing = 1;
    a.ControlResized(160, 30);
    EXPECT_EQ(c.Count("relayout"), 1);
    EXPECT_EQ(a.KnownWidth(), 150);
    a.Placing = 0;
    a.Rename("Other");
    EXPECT_EQ(c.Count("relayout"), 1) << "the name shows only in the placeholder";
    // Removing the widget brings the placeholder back and lays out once. From then on the name is
    // visible, so the next rename lays out again, which makes 3.
    a.SetControl(nullptr);
    a.Rename("Third");
    EXPECT_EQ(c.Count("relayout"), 3);
}

TEST_F(SpinProgressTest, ContainerSizesPlaceholderAndCommandList) {
    auto& a = m.Add<TuxBarControlContainerItem>("Host", 0);
    // An ordinary command, so that the list of commands checked below has something to contain.
    auto& button = m.Add<TuxBarButton>("Open", 0);
    ContainerPlace place;
    place.IsToolbarWindow = true;
    place.FontSize = 8;
    EXPECT_EQ(ContainerHeight(a, place), 22) << "ItemTextHeight 18 raised to the button height";
    // Without a widget the width comes from the placeholder: the four characters of the name at 7
    // pixels, plus 8.
    EXPECT_EQ(ContainerWidth(a, place), 28 + 8);
    place.InMenu = true;
    place.IsToolbarWindow = false;
    EXPECT_EQ(ContainerHeight(a, place), 18);
    EXPECT_EQ(ContainerWidth(a, place), 28 + 36 + 6);
    place.Flat = true;
    EXPECT_EQ(ContainerWidth(a, place), 28 + 36 + 9);
    EXPECT_EQ(ContainerPlaceholderText(a), "The place for Host");

    FakeWidget w("Edit1");
    // With a widget its own size counts, and the menu and flat settings made above no longer
    // matter.
    a.SetControl(&w);
    EXPECT_EQ(ContainerWidth(a, place), 120);
    EXPECT_EQ(ContainerHeight(a, place), 21);
    EXPECT_EQ(ContainerPlaceholderText(a), "The place for Edit1");
    EXPECT_TRUE(ContainerIsHosting(a, place));
    place.QuickList = true;
    // The quick list shows the caption instead of the widget. The ampersand is not measured, so
    // four characters give 28 + 8.
    a.SetCaption("&Find");
    EXPECT_FALSE(ContainerIsHosting(a, place));
    EXPECT_EQ(ContainerWidth(a, place), 28 + 8);
    EXPECT_EQ(ContainerHeight(a, place), 18);

    EXPECT_FALSE(a.CanClick());
    const std::vector<TuxBarItem*> listed = ListedCommands(m, 0);
    EXPECT_EQ(listed, std::vector<TuxBarItem*>{&button}) << "a container is no command";
    // The widget is a local and ends before the item, which lives in the fixture's manager, so it
    // is taken off here.
    a.SetControl(nullptr);
}

TEST_F(SpinProgressTest, PlacingFollowsTheLinkRectangle) {
    auto& a = m.Add<TuxBarControlContainerItem>("Host", 0);
    // A rectangle that is not empty is enough for all three actions, even though the item has no
    // link yet.
    ContainerPlacing p = PlanContainerPlacing(a, {10, 2, 130, 24}, false);
    EXPECT_TRUE(p.ParentToBar && p.SetHostBounds && p.ShowControl);
    p = PlanContainerPlacing(a, {}, false);
    EXPECT_FALSE(p.ParentToBar || p.SetHostBounds || p.ShowControl) << "no link: the host stays where it is";
    Show(a);
    p = PlanContainerPlacing(a, {}, false);
    EXPECT_TRUE(p.ParentToBar) << "the only link takes the host even before it is placed";
    EXPECT_FALSE(p.ShowControl);
    // After a second Show, and with true as the last argument, the host is not moved to the bar
    // although its bounds are still set.
    Show(a);
    p = PlanContainerPlacing(a, {}, true);
    EXPECT_FALSE(p.ParentToBar);
    EXPECT_TRUE(p.SetHostBounds);
}

}  // namespace
}  // namespace qv

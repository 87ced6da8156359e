// The calendar items without a display: date arithmetic, date texts in two locales, the
// calendar page, its keys and mouse, the month list, the date combo and its dialog's rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bars/BarCalendar.h"
#include "bars/BarExtItems.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "bars/FakeTimers.h"
#include "bars/ToolbarLinks.h"

namespace qv {
namespace {

// Checks the calendar items from the bottom up: date functions first, then the calendar page and
// its month list, then the date combo and its dialog rules, comparing results with literal dates,
// texts and pixel rectangles. Keys and mouse calls go straight into the navigator, which moves its
// selection and its page. A finished choice is reported through a callback, and the combo turns it
// into its text. Fixed clocks, hand-advanced timers and font sizes given as numbers keep the
// results independent of the machine and the day. The layout must be set from the font before
// rectangles are read or points are clicked.
BarDate D(int Y, int M, int Day) { return MakeBarDate(Y, M, Day); }

// Gives the date as unpadded year-month-day, so 3 May 2026 is "2026-5-3" and a failed comparison
// can be read. NullDate is tested first, since it stands for no date and must not be split into
// parts.
std::string Ymd(BarDate Date) {
    if (Date == NullDate) return "null";
    return std::to_string(DatePart(1, Date)) + "-" + std::to_string(DatePart(2, Date)) + "-" +
           std::to_string(DatePart(3, Date));
}

// Replaces just the short format and the names; the first day of the week keeps its default. Day
// names start at Sunday, as DayOfWeek does. The names are single-byte text: the escape \xE4 ends
// at the "r" because that is not a hex digit, whereas a following a to f would be swallowed into
// it.
BarDateLocale German() {
    BarDateLocale l;
    l.ShortDateFormat = "dd.MM.yyyy";
    l.ShortDayNames = {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."};
    l.LongMonthNames = {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni",
                        "Juli", "August", "September", "Oktober", "November", "Dezember"};
    l.ShortMonthNames = {"Jan.", "Feb.", "M\xE4r.", "Apr.", "Mai", "Jun.", "Jul.", "Aug.", "Sep.", "Okt.", "Nov.", "Dez."};
    return l;
}

TEST(BarDates, MonthArithmeticAndTheLeapYearRule) {
    EXPECT_FALSE(LeapYear(1900));
    EXPECT_TRUE(LeapYear(2000));
    EXPECT_TRUE(LeapYear(2024));
    EXPECT_FALSE(LeapYear(2026));
    // The shifts go further than one year, so the year must be carried properly. May 2026 less 17
    // months: 5 months back reach December 2025, 12 more reach December 2024.
    struct Case {
        int y, m, n;
        BarYearMonth want;
    } shifts[] = {{2026, 1, -1, {2025, 12}}, {2026, 12, 1, {2027, 1}},  {2026, 5, -17, {2024, 12}},
                  {2026, 5, 25, {2028, 6}},  {2026, 1, -12, {2025, 1}}, {2026, 11, 14, {2028, 1}}};
    for (const Case& c : shifts) EXPECT_EQ(ShiftMonth(c.y, c.m, c.n), c.want) << c.y << "/" << c.m << " " << c.n;
    EXPECT_EQ(PrevMonth(2026, 1), (BarYearMonth{2025, 12}));
    EXPECT_EQ(NextMonth(2026, 12), (BarYearMonth{2027, 1}));
    EXPECT_EQ(MonthDays(2024, 2), 29);
    EXPECT_EQ(MonthDays(2100, 2), 28);
    EXPECT_EQ(ClampDay(2026, 2, 31), 28);
    EXPECT_EQ(ClampDay(2026, 2, 0), 1);
    // Parts 1 to 3 are year, month and day; another part number gives -1 instead of a plausible
    // value.
    EXPECT_EQ(DatePart(4, D(2026, 5, 3)), -1);
    // The fraction of a date is the time of day. A time a hair before midnight counts as the next
    // day, while 0.75, six in the evening, drops back to its own day.
    EXPECT_EQ(DateOnly(D(2026, 5, 3) + 0.999999999999), D(2026, 5, 4));
    EXPECT_EQ(DateOnly(D(2026, 5, 3) + 0.75), D(2026, 5, 3));
    // Weekdays are numbered from Sunday as 1, so Friday is 6 and Saturday 7.
    EXPECT_EQ(DayOfWeek(D(2026, 5, 1)), 6);  // a Friday
    EXPECT_EQ(DayOfWeek(D(1899, 12, 30)), 7);
    // Before day 0 the day numbers are negative: still whole days, still the right weekday.
    EXPECT_EQ(DayOfWeek(D(1899, 12, 24)), 1);
    EXPECT_EQ(DateOnly(D(1899, 12, 24)), D(1899, 12, 24));
    EXPECT_EQ(DatePart(3, D(1850, 3, 1)), 1);
}

// The locale value counts from Monday as 0, the calendar from Sunday as 0, so Monday becomes 1 and
// 6 wraps to 0. Values out of range fall back to Sunday and are not wrapped: 9 would otherwise
// come out as 3.
TEST(BarDates, FirstDayOfTheWeekComesFromTheLocaleValueOrIsSunday) {
    EXPECT_EQ(FirstDayFromLocaleValue(0), 1);  // Monday
    EXPECT_EQ(FirstDayFromLocaleValue(6), 0);  // Sunday
    EXPECT_EQ(FirstDayFromLocaleValue(-1), 0);
    EXPECT_EQ(FirstDayFromLocaleValue(9), 0);
}

TEST(BarDates, TextsFollowTheLocaleFormat) {
    const BarDateLocale us;
    EXPECT_EQ(DateToText(D(2026, 2, 1), us), "2/1/2026");
    EXPECT_EQ(DateToText(D(2026, 2, 1), German()), "01.02.2026");
    BarDateLocale odd;
    // Quoted text is copied without its quotes, MMM takes the short month name and yy the last two
    // digits of the year.
    odd.ShortDateFormat = "yyyy-MM-dd 'of' MMM yy";
    EXPECT_EQ(DateToText(D(2026, 2, 1), odd), "2026-02-01 of Feb 26");
    EXPECT_EQ(DateToText(NullDate, us), "");
    EXPECT_EQ(DateComboDateToText(D(2026, 2, 1), us), "Sun 2/1/2026");
    EXPECT_EQ(DateComboDateToText(D(2026, 2, 1), German()), "So. 01.02.2026");
    // Without a date the weekday is left out too, so the combo's text is truly empty.
    EXPECT_EQ(DateComboDateToText(NullDate, us), "");
    EXPECT_EQ(MonthTitle(D(2026, 3, 9), German()), "M\xE4rz 2026");
}

// Each text is read under both locales, which differ in the order of day and month and in the
// month names. The separator does not choose the order: "1.2.2026" is still 2 January for the US
// locale. A text that yields no valid date gives NullDate.
TEST(BarDates, ReadingATextTakesDayMonthAndYearInTheLocaleOrder) {
    const BarDateLocale us;
    const BarDateLocale de = German();
    // A text without a year takes its year from this date, so "1/2" falls in 2026 whatever the
    // real day is.
    const BarDate today = D(2026, 7, 15);
    // Names are looked up in the given locale alone, hence "May" fails in German and "Mai" in
    // English. "31/2/2026" fails in both orders: 31 is no month, and February has no day 31. A
    // missing day becomes the first, as in "2 2026".
    struct Case {
        const char* text;
        std::string us, de;
    } cases[] = {
        {"1.2.2026", "2026-1-2", "2026-2-1"},
        {"1/2/2026", "2026-1-2", "2026-2-1"},
        {"13/1/2026", "2026-1-13", "2026-1-13"},  // no 13th month: day and month change places
        {"2026-05-03", "2026-5-3", "2026-5-3"},   // a year first
        {"1/2", "2026-1-2", "2026-2-1"},          // this year
        {"1/2/29", "2029-1-2", "2029-2-1"},       // two-digit years up to 29 are this century
        {"1/2/30", "1930-1-2", "1930-2-1"},
        {"2 2026", "2026-2-1", "2026-2-1"},       // month and year
        {"3 May 2026", "2026-5-3", "null"},
        {"May 2026", "2026-5-1", "null"},
        {"3 Mai 2026", "null", "2026-5-3"},
        {"31/2/2026", "null", "null"},
        {"word", "null", "null"},
        {"", "null", "null"},
        {"1 2 3 4", "null", "null"},
        {"123456/1/2", "null", "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ymd(TextToDate(c.text, us, today)), c.us) << c.text;
        EXPECT_EQ(Ymd(TextToDate(c.text, de, today)), c.de) << c.text;
    }
}

// The first word has to be recognised as a weekday before it is removed. Dropping it blindly would
// turn "1 2 2026" into "2 2026", which reads as 1 February where the US locale must give 2
// January. The round trip steps by 397 days, 56 weeks and 5 days, so the weekday changes from one
// date to the next.
TEST(BarDates, TheComboDropsAFirstWordOnlyWhenItIsAWeekday) {
    const BarDateLocale us;
    const BarDate today = D(2026, 7, 15);
    EXPECT_EQ(Ymd(DateComboTextToDate("Sun 2/1/2026", us, today)), "2026-2-1");
    EXPECT_EQ(Ymd(DateComboTextToDate("sun 2/1/2026", us, today)), "2026-2-1");
    // "1 2 2026" keeps its "1": day, month and year, not a weekday followed by month and year.
    EXPECT_EQ(Ymd(DateComboTextToDate("1 2 2026", us, today)), "2026-1-2");
    EXPECT_EQ(Ymd(DateComboTextToDate("1 2 2026", German(), today)), "2026-2-1");
    // "Foo" is no weekday, so it stays in the text and makes the whole text unreadable, although
    // the rest is a valid date.
    EXPECT_EQ(Ymd(DateComboTextToDate("Foo 2/1/2026", us, today)), "null");
    EXPECT_EQ(Ymd(DateComboTextToDate("Mo. 02.02.2026", German(), today)), "2026-2-2");
    // What the combo writes, it reads back, across the years.
    for (const BarDateLocale& l : {us, German()})
        for (BarDate d = D(1930, 1, 1); d < D(2100, 1, 1); d += 397)
            EXPECT_EQ(DateComboTextToDate(DateComboDateToText(d, l), l, today), d) << DateComboDateToText(d, l);
}

// ---------------------------------------------------------------- the calendar

struct CalendarTest : ::testing::Test {
    // The members are built in this order and destroyed in reverse: the clock has to be in force
    // before anything asks for today, and the locale and timers must outlive the navigator that
    // uses them.
    FixedClock clock{MakeBarDate(2026, 5, 13)};
    ScopedClock useClock{clock};
    BarDateLocale locale;  // Sunday first
    test::FakeTimers timers;
    // The second argument gives the drop-down role, in which the calendar handles keys itself;
    // with false it leaves them alone.
    TuxBarDateNavigator nav{nullptr, true, locale, &timers};
    // Counts finished choices, so a test can tell a moved selection from a chosen date.
    int selected = 0;
    CalendarTest() {
        nav.OnDateSelected = [this](TuxBarCustomCalendar&) { ++selected; };
        // "0" 7 x 13, "Today" 35, "Clear" 32, 8 points: columns 21, margins 14, rows 15,
        // header 18, weekday row 16, buttons 20 high in a strip of 30.
        nav.FontChanged({7, 13, 35, 32, 8});
    }
    // Turns to the month first, so that the date selected next is already in view and the page
    // need not scroll. Any day of the month will do for the page, and neither call counts as a
    // choice.
    void Show(int Y, int M, int Day) {
        nav.SetFirstDate(D(Y, M, Day));
        nav.SelectDate(D(Y, M, Day));
    }
    // The middle of the grid cell at row R, column C.
    BarPoint Cell(int R, int C) const {
        // Rows and columns count from 0. The steps 21 and 15 and the half-cell offsets 10 and 7
        // belong to the font set in the constructor; another font needs other numbers.
        const TRect g = nav.GridRect();
        return {g.Left + C * 21 + 10, g.Top + R * 15 + 7};
    }
    static BarPoint Mid(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
};

// A page is six weeks of seven days, whatever the length of the month. Counting from 26 April,
// cell 5 is 1 May, cell 7 is 3 May and cell 17 is 13 May, the fixed clock's today.
TEST_F(CalendarTest, APageRunsFromTheWeekBeforeTheMonthToItsFortySecondDay) {
    Show(2026, 5, 3);
    EXPECT_EQ(Ymd(nav.GetFirstVisibleDate()), "2026-4-26");
    EXPECT_EQ(Ymd(nav.GetLastVisibleDate()), "2026-6-6");
    const std::vector<BarCalendarCell> cells = nav.PageCells();
    ASSERT_EQ(cells.size(), 42u);
    EXPECT_EQ(Ymd(cells.front().Date), "2026-4-26");
    EXPECT_EQ(Ymd(cells.back().Date), "2026-6-6");
    EXPECT_TRUE(cells[0].Grayed);
    EXPECT_FALSE(cells[5].Grayed);  // 1 May
    EXPECT_TRUE(cells[7].Selected);  // 3 May
    EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const BarCalendarCell& c) { return c.Selected; }), 1);
    EXPECT_TRUE(cells[17].Today);  // 13 May
    // Cell 8 is row 1, column 1: left 14 + 21 = 35, top 18 + 16 + 15 = 49.
    EXPECT_EQ(cells[8].Rect, (TRect{35, 49, 56, 64}));

    // Day 1 on the first day of the week: the whole week before leads, day 1 is in row 2.
    Show(2026, 2, 1);  // a Sunday
    EXPECT_EQ(Ymd(nav.GetFirstVisibleDate()), "2026-1-25");
    EXPECT_EQ(Ymd(nav.GetLastVisibleDate()), "2026-3-7");
    EXPECT_EQ(Ymd(nav.DateAtPoint(Cell(1, 0))), "2026-2-1");

    // Weeks from Monday.
    locale.FirstDayOfWeek = 1;
    // The navigator reads the fixture's own locale, so the change above takes effect without a new
    // navigator. 1 May is a Friday, and the Monday before it is 27 April.
    Show(2026, 5, 3);
    EXPECT_EQ(Ymd(nav.GetFirstVisibleDate()), "2026-4-27");
    EXPECT_EQ(Ymd(nav.GetLastVisibleDate()), "2026-6-7");
    EXPECT_EQ(nav.DayOfWeekLetter(0), "M");
    EXPECT_EQ(nav.DayOfWeekLetter(6), "S");
}

TEST_F(CalendarTest, SizesAndButtonsFollowTheFont) {
    EXPECT_EQ(nav.ClientWidth, 175);          // 2 x 14 + 7 x 21
    EXPECT_EQ(nav.ClientHeight, 155);         // 18 + 16 + 6 x 15 + 1 + 30
    // Today alone is centred.
    EXPECT_EQ(nav.TodayButtonRect(), (TRect{59, 129, 115, 149}));
    nav.ShowClearButton = true;  // gap (175 - 56 - 53) div 3 = 22
    // Today takes 22 to 78, a second gap leads to Clear at 100 to 153, and the last 22 pixels
    // remain on the right. The rectangles follow the switch at once.
    EXPECT_EQ(nav.TodayButtonRect(), (TRect{22, 129, 78, 149}));
    EXPECT_EQ(nav.ClearButtonRect(), (TRect{100, 129, 153, 149}));
    nav.ShowTodayButton = nav.ShowClearButton = false;
    // The layout is worked out again after both switches are off; without the button strip the
    // height is 155 - 30 = 125.
    nav.FontChanged({7, 13, 35, 32, 8});
    EXPECT_EQ(nav.ClientHeight, 125);
    nav.SetStyle(0);  // three-dimensional: a header one lower and one more row on top
    // No FontChanged follows the change of style, so SetStyle has to renew the metrics itself. The
    // row added on top makes up for the lower header, and the total height stays the same.
    EXPECT_EQ(nav.Metrics().HeaderHeight, 17);
    EXPECT_EQ(nav.ClientHeight, 125);
    // Outside the grid there is no date.
    EXPECT_EQ(nav.DateAtPoint({5, 60}), NullDate);
    // This point is over a column, but y 10 is in the header, above the grid's top at 18 + 16 =
    // 34.
    EXPECT_EQ(nav.DateAtPoint({30, 10}), NullDate);
}

// Month steps keep the day where they can and otherwise take the last day of the target month: 31
// January goes to 28 February, or to the 29th in 2024. Home and End work on the week, and with
// Ctrl on the month.
TEST_F(CalendarTest, KeysMoveTheSelectionAndKeepItInView) {
    struct Case {
        BarDate from;
        int key;
        BarShiftState shift;
        const char* to;
    } cases[] = {
        {D(2026, 1, 31), vkNext, 0, "2026-2-28"},
        {D(2024, 1, 31), vkNext, 0, "2024-2-29"},
        {D(2026, 3, 31), vkPrior, 0, "2026-2-28"},
        {D(2026, 5, 6), vkHome, 0, "2026-5-3"},  // Wednesday -> Sunday
        {D(2026, 5, 6), vkEnd, 0, "2026-5-9"},
        {D(2026, 5, 6), vkHome, ssCtrl, "2026-5-1"},
        {D(2026, 5, 6), vkEnd, ssCtrl, "2026-5-31"},
        {D(2026, 5, 31), vkRight, 0, "2026-6-1"},
        {D(2026, 5, 1), vkLeft, 0, "2026-4-30"},
        {D(2026, 5, 28), vkDown, 0, "2026-6-4"},
        {D(2026, 5, 3), vkUp, 0, "2026-4-26"},
    };
    for (const Case& c : cases) {
        nav.SetFirstDate(c.from);
        nav.SelectDate(c.from);
        EXPECT_TRUE(nav.KeyDown(c.key, c.shift));
        EXPECT_EQ(Ymd(nav.GetSelStart()), c.to) << Ymd(c.from) << " key " << c.key;
        // Whatever the key did, the selected date must still be on the page; the page has to
        // follow when the date leaves it.
        EXPECT_LE(nav.GetFirstVisibleDate(), nav.GetSelStart());
        EXPECT_GE(nav.GetLastVisibleDate(), nav.GetSelStart());
    }
    // Page Up from 3 May: 3 April lies before the page, which moves to March; the March page
    // ends on 4 April, so 3 April shows greyed.
    Show(2026, 5, 3);
    nav.KeyDown(vkPrior, 0);
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-4-3");
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-3-1");
    // 1 March 2026 is a Sunday, so a whole week leads and the page starts on 22 February; 41 days
    // later is 4 April.
    EXPECT_EQ(Ymd(nav.GetLastVisibleDate()), "2026-4-4");

    // All the moves so far changed the selection without choosing; Enter is what reports the date.
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(nav.KeyDown(vkReturn, 0));
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(nav.KeyDown('A', 0));
    // In the dialog role the same Page Down is refused, so its caller can pass it on.
    TuxBarDateNavigator dialogRole(nullptr, false, locale);
    EXPECT_FALSE(dialogRole.KeyDown(vkNext, 0));
}

TEST_F(CalendarTest, TheTodayAndClearButtonsChooseOnlyWhenReleasedOnThem) {
    nav.ShowTodayButton = nav.ShowClearButton = true;
    nav.FontChanged({7, 13, 35, 32, 8});
    Show(2026, 8, 20);
    // Pressed, dragged away and released: nothing, and the drop-down stays.
    nav.MouseDown(Mid(nav.TodayButtonRect()));
    // Pressed means that the button is held and the pointer is on it; tracking lasts from the
    // press to the release, wherever the pointer goes.
    EXPECT_TRUE(nav.TodayPressed());
    nav.MouseMove({5, 5}, true, true, true);
    EXPECT_FALSE(nav.TodayPressed());
    nav.MouseUp({5, 5}, true);
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-8-20");
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(nav.TodayTracking());
    // Released on it: today, chosen.
    nav.MouseDown(Mid(nav.TodayButtonRect()));
    nav.MouseUp(Mid(nav.TodayButtonRect()), true);
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-5-13");
    EXPECT_EQ(selected, 1);
    // Clear chooses no date; the page stays on its month.
    nav.MouseDown(Mid(nav.ClearButtonRect()));
    nav.MouseUp(Mid(nav.ClearButtonRect()), true);
    EXPECT_EQ(nav.GetSelStart(), NullDate);
    // Choosing Today had already turned the page from August to May, and Clear leaves it there.
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-5-1");
    EXPECT_EQ(selected, 2);
    // Keys after Clear move from today.
    nav.KeyDown(vkRight, 0);
    // With no selection to start from, the key starts at the clock's 13 May and goes one day on.
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-5-14");
    // A press on a date released over a button chooses that date.
    nav.MouseDown(Cell(3, 2));
    // The press decides what is tracked. Row 3, column 2 is 23 days after 26 April, 19 May, and
    // moving on to Clear neither presses that button nor loses the date.
    nav.MouseMove(Mid(nav.ClearButtonRect()), true, true, true);
    nav.MouseUp(Mid(nav.ClearButtonRect()), true);
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-5-19");
    // Today, Clear and the date make three choices; the arrow key in between adds none.
    EXPECT_EQ(selected, 3);
}

// The selection follows the pointer while the button is held, but the date from before the press
// is kept until the release. Leaving the calendar brings that date back, and a release outside
// chooses nothing.
TEST_F(CalendarTest, PressingADateSelectsItAndDraggingOutsideReturnsToTheFormerDate) {
    Show(2026, 5, 3);
    nav.MouseDown(Cell(2, 3));  // 13 May
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-5-13");
    nav.MouseMove(Cell(3, 0), true, true, true);
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-5-17");
    // The flag after the point says whether the pointer is inside the calendar; here it has left.
    nav.MouseMove({-10, -10}, false, true, true);
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-5-3");
    nav.MouseUp({-10, -10}, false);
    EXPECT_EQ(selected, 0);
    nav.MouseDown(Cell(2, 3));
    nav.MouseUp(Cell(2, 3), true);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-5-13");
    // A cancel after the click finished has nothing to undo.
    nav.CancelTracking();
    // If the former date were still kept after the release, the cancel would bring back 3 May.
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-5-13");
}

TEST_F(CalendarTest, HoldingAnArrowRepeatsEvery170MillisecondsWhileThePointerStaysOnIt) {
    Show(2026, 5, 3);
    const BarPoint right = Mid(nav.RightArrowArea());
    // The press itself takes the first step, from May to June; the timer adds the later ones.
    nav.MouseDown(right);
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-6-1");
    timers.Advance(169);
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-6-1");
    timers.Advance(1);
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-7-1");
    nav.MouseMove(Cell(0, 0), true, true, true);  // off the arrow: no steps, no selection
    // Two ticks pass without a step, yet the timer keeps running: that is why one more period is
    // enough once the pointer is back on the arrow.
    timers.Advance(340);
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-7-1");
    nav.MouseMove(right, true, true, true);
    timers.Advance(170);
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-8-1");
    nav.MouseUp(right, true);
    // A release has to stop the timer, or the months would go on turning by themselves.
    // CancelTracking must do the same.
    EXPECT_EQ(timers.Running(), 0u);
    EXPECT_EQ(selected, 0);
    nav.MouseDown(Mid(nav.LeftArrowArea()));
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-7-1");
    nav.CancelTracking();
    EXPECT_EQ(timers.Running(), 0u);
}

TEST_F(CalendarTest, TheMonthListOpensOnTheTitleCentredOnThePagesMonthAndPicksOnRelease) {
    Show(2026, 5, 3);
    TAMonthListBox* shown = nullptr;
    // The callback gets the list when it opens and null when it closes, so the pointer is not used
    // after the list has gone.
    nav.MonthListChanged = [&](TAMonthListBox* l) { shown = l; };
    nav.MouseDown(Mid(nav.TitleRect()));
    ASSERT_NE(nav.MonthList(), nullptr);
    EXPECT_EQ(shown, nav.MonthList());
    // Seven rows are shown and the page's month belongs in the middle, row 3 counted from 0: May
    // less three months is February.
    EXPECT_EQ(Ymd(nav.MonthList()->TopDate), "2026-2-1");
    EXPECT_EQ(nav.MonthList()->RowText(3), "May 2026");
    EXPECT_EQ(nav.MonthList()->RowHeight, 16);
    // Read while the list is open; the later points are measured from this copy.
    const TRect r = nav.MonthListRect();
    // Six columns wide and seven rows high, plus one pixel of border on each side.
    EXPECT_EQ(r.Right - r.Left, 2 + 6 * 21);
    EXPECT_EQ(r.Bottom - r.Top, 2 + 7 * 16);
    // Adding left and right gives twice the centre, so a tolerance of 1 allows half a pixel of
    // rounding.
    EXPECT_NEAR(r.Left + r.Right, nav.TitleRect().Left + nav.TitleRect().Right, 1);
    // Over the sixth row, released: July.
    nav.MouseMove({r.Left + 20, r.Top + 5 * 16 + 4}, true, true, true);
    // The pointer is 84 pixels below the list's top; less the border, 83 div 16 is row 5, and
    // February plus five months is July.
    EXPECT_EQ(nav.MonthList()->ItemIndex, 5);
    nav.MouseUp({r.Left + 20, r.Top + 5 * 16 + 4}, true);
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-7-1");
    // Picking a month turns the page but chooses no date.
    EXPECT_EQ(selected, 0);
}

// The sign of the step is the direction and its size sets the speed, limited to 4 however far the
// pointer goes. The interval depends on the size alone, and the change from step 1 to step 2 lies
// between 11 and 12 pixels.
TEST(MonthList, OutsideItScrollsFasterTheFurtherAwayThePointerIs) {
    struct Case {
        int d, step, interval;
    } cases[] = {{5, 1, 500}, {20, 2, 250}, {30, 3, 100}, {40, 4, 50}, {200, 4, 50},
                 {-5, -1, 500}, {-20, -2, 250}, {-30, -3, 100}, {-40, -4, 50}, {11, 1, 500}, {12, 2, 250}};
    for (const Case& c : cases) {
        EXPECT_EQ(MonthListScrollStep(c.d), c.step) << c.d;
        EXPECT_EQ(MonthListScrollInterval(MonthListScrollStep(c.d)), c.interval) << c.d;
    }
    const BarDateLocale locale;
    test::FakeTimers timers;
    TAMonthListBox list(locale, &timers);
    BarCalendarMetrics m;
    m.HeaderHeight = 18;
    m.ColWidth = 21;
    list.FontChanged(m);
    list.TopDate = MakeBarDate(2026, 2, 1);
    list.MouseMove(list.Height + 4, false);  // 5 pixels below
    // The expected timer id is the step plus 5: 1 + 5 = 6 here, and -4 + 5 = 1 for the fast upward
    // scroll below.
    EXPECT_EQ(list.ScrollTimerId(), 6);
    timers.Advance(499);
    EXPECT_EQ(Ymd(list.TopDate), "2026-2-1");
    timers.Advance(1);
    EXPECT_EQ(Ymd(list.TopDate), "2026-3-1");
    list.MouseMove(list.Height + 4, false);  // same step: the timer runs on
    timers.Advance(500);
    EXPECT_EQ(Ymd(list.TopDate), "2026-4-1");
    list.MouseMove(-40, false);  // far above: up every 50 ms
    EXPECT_EQ(list.ScrollTimerId(), 1);
    // Two ticks of 50 ms go back two months, from April to February.
    timers.Advance(100);
    EXPECT_EQ(Ymd(list.TopDate), "2026-2-1");
    EXPECT_EQ(list.SelectedMonth(), NullDate);
    // Back inside, scrolling stops and the row under the pointer counts again: y 20 is in the
    // second row, one month after February.
    list.MouseMove(20, true);
    EXPECT_EQ(timers.Running(), 0u);
    EXPECT_EQ(Ymd(list.SelectedMonth()), "2026-3-1");
}

// ---------------------------------------------------------------- the combo

struct EditingControl : TuxBarItemControl {
    bool active = false;
    bool Active() const override { return active; }
    bool IsEditControl() const override { return true; }
};

// Answers in place of the user. The date handed in is recorded first, so the number of seeds is
// the number of openings; the date is overwritten just when the dialog is confirmed, as a
// cancelled one must leave it alone.
struct ScriptedDateDialog : BarDateDialogs {
    bool confirm = true;
    BarDate answer = NullDate;
    std::vector<BarDate> seeds;
    bool ExecuteDateDialog(TuxBarDateCombo&, BarDate& Date) override {
        seeds.push_back(Date);
        if (confirm) Date = answer;
        return confirm;
    }
};

// The library comes before the manager and the units that refer to it, because members are built
// from the top down and destroyed from the bottom up.
struct DateComboTest : ::testing::Test {
    FixedClock clock{MakeBarDate(2026, 5, 13)};
    ScopedClock useClock{clock};
    // The manager is given just the address of this byte as its form; no real window is needed.
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    BarExtItemsUnit ext{lib};
    BarCalendarUnit unit{lib};
    ScriptedDateDialog dialog;
    DateComboTest() {
        ext.Start();
        unit.Start(BarDateLocale{}, 6);  // the locale's Sunday
        unit.Dialogs = &dialog;
    }
};

TEST_F(DateComboTest, TheUnitRegistersTheComboAndSharesLocaleAndCaptions) {
    EXPECT_EQ(lib.ControlClassFor("TuxBarDateCombo"), "TuxBarDateComboControl");
    EXPECT_EQ(lib.Calendar, &unit);
    EXPECT_EQ(unit.Locale().FirstDayOfWeek, 0);
    EXPECT_EQ(unit.TodayCaption, "Today");
    EXPECT_EQ(unit.ClearCaption, "Clear");
    BarDateLocale monday;
    // Starts are counted: the second one keeps the locale of the first, and the library loses its
    // calendar at the last of the two Stops. A Start after that counts as a first one and takes
    // the new locale.
    unit.Start(monday, 0);  // nested: nothing changes
    EXPECT_EQ(unit.Locale().FirstDayOfWeek, 0);
    unit.Stop();
    EXPECT_EQ(lib.Calendar, &unit);
    unit.Stop();
    EXPECT_EQ(lib.Calendar, nullptr);
    unit.Start(monday, 0);
    EXPECT_EQ(unit.Locale().FirstDayOfWeek, 1);
}

// SetText reads the text as a date and writes it back in the standard form. Spaces in front, lower
// case and a missing weekday do not matter; a text that is no date leaves the combo empty.
TEST_F(DateComboTest, TextIsAlwaysTheStandardFormOfItsDateOrEmpty) {
    auto& c = m.Add<TuxBarDateCombo>("date", 0);
    EXPECT_EQ(c.Text(), "Wed 5/13/2026");  // today at creation
    int changes = 0;
    c.OnChange = [&](TuxBarItem&) { ++changes; };
    struct Case {
        const char* typed;
        const char* text;
    } cases[] = {{"1.2.2026", "Fri 1/2/2026"},   {"1 2 2026", "Fri 1/2/2026"}, {"Sun 2/1/2026", "Sun 2/1/2026"},
                 {"  feb 1 2026", "Sun 2/1/2026"}, {"word", ""},                 {"", ""}};
    for (const Case& k : cases) {
        c.SetText(k.typed);
        EXPECT_EQ(c.Text(), k.text) << k.typed;
    }
    EXPECT_GT(changes, 0);
    EXPECT_EQ(c.Date(), NullDate);
    c.SetDate(D(2026, 2, 28));
    EXPECT_EQ(c.Text(), "Sat 2/28/2026");
    EXPECT_TRUE(c.CheckKeyForDropDownWindow(vkReturn, 0));
    EXPECT_FALSE(c.CheckKeyForDropDownWindow(0x09, 0));
}

// The step works on the editor's text passed in, not on the combo's own. Both signs are consumed
// even in an empty editor, so they do not end up in the text; a digit is left to normal typing.
TEST_F(DateComboTest, PlusAndMinusStepTheEditorsDateAndAreAlwaysConsumed) {
    auto& c = m.Add<TuxBarDateCombo>("date", 0);
    std::string editor = "Sat 2/28/2026";
    EXPECT_TRUE(c.EditorChar('+', editor));
    EXPECT_EQ(editor, "Sun 3/1/2026");
    EXPECT_TRUE(c.EditorChar('-', editor));
    EXPECT_TRUE(c.EditorChar('-', editor));
    EXPECT_EQ(editor, "Fri 2/27/2026");
    editor.clear();
    EXPECT_TRUE(c.EditorChar('+', editor));
    EXPECT_EQ(editor, "");
    EXPECT_FALSE(c.EditorChar('1', editor));
}

TEST_F(DateComboTest, TheDropDownShowsTheTextsDateAndItsChoiceBecomesTheText) {
    auto& c = m.Add<TuxBarDateCombo>("date", 0);
    c.ShowClearButton = false;
    c.SetDate(D(2026, 8, 20));
    // Hands the text's date and the combo's button switches to the navigator, so it has to run
    // after they are set and before the calendar is looked at.
    c.PrepareDropDown();
    TuxBarDateNavigator& nav = c.Navigator();
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-8-20");
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-8-1");
    EXPECT_TRUE(nav.ShowTodayButton);
    EXPECT_FALSE(nav.ShowClearButton);
    EXPECT_TRUE(nav.IsDropDown());
    EXPECT_EQ(nav.GetEffectiveStyle(), 1);
    m.SetStyle(bmsFlat);
    // The navigator has no style of its own here and follows a change made at the manager.
    EXPECT_EQ(nav.GetEffectiveStyle(), 2);

    // Chosen while a link is edited: the link counts as used and the menus close.
    TuxBar& bar = m.AddBar("Dates");
    test::DockedToolbarWindow window;
    bar.ItemLinks().SetBarControl(&window);
    // The maker has to be registered before CreateControl, which builds the control for the
    // combo's class by this name.
    lib.RegisterControlMaker("TuxBarDateComboControl", [](TuxBarItemLink&) { return std::make_unique<EditingControl>(); });
    TuxBarItemLink& link = bar.ItemLinks().Add();
    link.SetItem(&c);
    link.CreateControl();
    static_cast<EditingControl*>(link.Control())->active = true;
    int closed = 0;
    c.CloseActiveChain = [&] { ++closed; };
    // Page Down moves from 20 August to 20 September without touching the text; Enter then passes
    // the date to the combo and closes the menus once.
    nav.KeyDown(vkNext, 0);
    nav.KeyDown(vkReturn, 0);
    EXPECT_EQ(c.Text(), "Sun 9/20/2026");
    EXPECT_EQ(closed, 1);

    // Without a date the drop-down starts on today; Clear empties the text.
    c.SetText("");
    c.PrepareDropDown();
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-5-13");
    // SelectDate alone tells nobody, so DateSelected follows to report the empty choice.
    nav.SelectDate(NullDate);
    nav.DateSelected();
    EXPECT_EQ(c.Text(), "");
    c.CloseUp();
    EXPECT_FALSE(c.DropDownOpen);
}

TEST_F(DateComboTest, ClickingOpensTheDialogUnlessHandledOrReadOnly) {
    auto& c = m.Add<TuxBarDateCombo>("date", 0);
    c.SetDate(D(2026, 2, 1));
    dialog.answer = D(2026, 3, 4);
    c.DoClick();
    ASSERT_EQ(dialog.seeds.size(), 1u);
    EXPECT_EQ(Ymd(dialog.seeds[0]), "2026-2-1");
    EXPECT_EQ(c.Text(), "Wed 3/4/2026");
    dialog.confirm = false;
    c.DoClick();
    EXPECT_EQ(c.Text(), "Wed 3/4/2026");
    c.ReadOnly = true;
    c.DoClick();
    // Still two openings: the click on the read-only combo did not reach the dialog.
    EXPECT_EQ(dialog.seeds.size(), 2u);
    c.ReadOnly = false;
    int clicks = 0;
    // A click handler takes the place of the dialog, so the click is counted here and the number
    // of seeds stays the same.
    c.OnClick = BarHandler{[&](void*) { ++clicks; }, nullptr};
    c.DoClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dialog.seeds.size(), 2u);
}

// Changes go both ways. A readable text moves the calendar, an unreadable one leaves it alone, and
// an empty text clears it, since empty means no date and not a typing error.
TEST_F(DateComboTest, TheDialogKeepsEditAndCalendarInStep) {
    TuxBarDateNavigator nav(nullptr, false, unit.Locale());
    nav.SetStyle(0);
    BarDateDialogRules rules(nav, D(2026, 2, 1));
    EXPECT_EQ(rules.EditText(), "Sun 2/1/2026");
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-2-1");
    rules.EditChanged("3/9/2026");
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-3-9");
    EXPECT_EQ(Ymd(nav.FirstDate()), "2026-3-1");
    rules.EditChanged("3/9/20x");  // no date: the calendar keeps its choice
    EXPECT_EQ(Ymd(nav.GetSelStart()), "2026-3-9");
    rules.EditChanged("");
    EXPECT_EQ(nav.GetSelStart(), NullDate);
    EXPECT_EQ(rules.Result(), NullDate);
    nav.SelectDate(D(2026, 3, 12));
    // The selection does not reach the edit by itself; this call carries it over.
    rules.NavigatorDateSelected();
    EXPECT_EQ(rules.EditText(), "Thu 3/12/2026");
    // Today and Clear reach the edit as well, so OK takes what the calendar shows.
    rules.Today();
    EXPECT_EQ(rules.EditText(), "Wed 5/13/2026");
    EXPECT_EQ(Ymd(rules.Result()), "2026-5-13");
    rules.Clear();
    EXPECT_EQ(rules.EditText(), "");
    EXPECT_EQ(rules.Result(), NullDate);

    // m = 20 div 4 = 5, w = 56 x 3/2 = 84, h = 20 x 7/6 = 23.
    nav.FontChanged({7, 13, 35, 32, 8});
    const BarDateDialogLayout l = DateDialogLayout(nav.Metrics(), 175, 125, 21, true, true);
    // The margin 5 separates everything: the edit ends at 5 + 21 = 26, the calendar starts at 31,
    // and the buttons start at 180 + 5 = 185 and end 84 further on.
    EXPECT_EQ(l.Edit, (TRect{5, 5, 180, 26}));
    EXPECT_EQ(l.Navigator, (TRect{5, 31, 180, 156}));
    EXPECT_EQ(l.Ok, (TRect{185, 5, 269, 28}));
    EXPECT_EQ(l.Cancel, (TRect{185, 33, 269, 56}));
    EXPECT_EQ(l.ClientWidth, 274);
    EXPECT_EQ(l.ClientHeight, 161);
    // Today and Clear are placed from the bottom up: Clear ends level with the calendar at 156 and
    // starts at 133, and Today ends 5 above that, at 128.
    EXPECT_EQ(l.Today, (TRect{185, 105, 269, 128}));
    EXPECT_EQ(l.Clear, (TRect{185, 133, 269, 156}));
    // A button that is not shown gets an empty rectangle.
    EXPECT_EQ(DateDialogLayout(nav.Metrics(), 175, 125, 21, false, false).Today, TRect{});
}

}  // namespace
}  // namespace qv

#pragma once
// The calendar items of the bar library: the date routines (day numbers since 1899-12-30, the
// stored convention), the texts of dates in the user's locale, the one-month calendar that drops
// down under a date combo (its layout, selection, keyboard and mouse rules), the month list
// shown while the mouse is held on the calendar's title, the date combo item and the rules of
// its "Select the date" dialog.
//
// The windows (ui/bars) paint what these compute and feed mouse, keys and timer ticks in; the
// locale's names and short date format come in as a BarDateLocale that the Qt layer fills from
// QLocale.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarTypes.h"
#include "core/Clock.h"
#include "core/Rect.h"

namespace qv {

class BarLibrary;
class BarTimerSource;
class TuxBarDateCombo;

// ---------------------------------------------------------------- dates

using BarDate = DateTimeValue;
// No date at all.
inline constexpr BarDate NullDate = -700000;

struct BarYearMonth {
    int Year = 0, Month = 0;
    bool operator==(const BarYearMonth&) const = default;
};
BarYearMonth PrevMonth(int Year, int Month);
BarYearMonth NextMonth(int Year, int Month);
// Year += N div 12, Month += N mod 12 (both toward zero), then the month is brought into 1..12.
BarYearMonth ShiftMonth(int Year, int Month, int N);
bool LeapYear(int Year);
int MonthDays(int Year, int Month);
int ClampDay(int Year, int Month, int Day);
// Year (1), month (2) or day (3) of a date; -1 for any other selector.
int DatePart(int Selector, BarDate Date);
// The whole-day part (a hair away from zero, so 0.99999999999 of a day counts as the next day;
// before 1899-12-30 the day number is negative and the hair goes the other way).
BarDate DateOnly(BarDate Date);
BarDate MakeBarDate(int Year, int Month, int Day);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(BarDate Date);
// Today from the installed clock.
BarDate BarToday();

// What the user's locale says about dates.
struct BarDateLocale {
    // 0 = Sunday ... 6 = Saturday.
    int FirstDayOfWeek = 0;
    // The short date format: d, dd, M, MM, MMM, MMMM, yy, yyyy; other characters are literal,
    // text in single quotes too.
    std::string ShortDateFormat = "M/d/yyyy";
    std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 12> LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                  "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};
// The stored first day of the week from the locale's value (0 = Monday ... 6 = Sunday); Sunday
// when the locale has no valid value.
int FirstDayFromLocaleValue(int LocaleValue);

// "" for NullDate, else the short date text.
std::string DateToText(BarDate Date, const BarDateLocale& Locale);
// Every "." counts as a blank; numbers, separators and month names are read as the locale orders
// day, month and year. NullDate when the text is no date. Today gives the year where the text
// names none.
BarDate TextToDate(std::string_view Text, const BarDateLocale& Locale, BarDate Today);
// The combo's texts: the weekday abbreviation, a blank and the short date; reading drops a first
// word only when it is a weekday abbreviation.
std::string DateComboDateToText(BarDate Date, const BarDateLocale& Locale);
BarDate DateComboTextToDate(std::string_view Text, const BarDateLocale& Locale, BarDate Today);
// "Jan 2026": the long month name, a blank and the year (the calendar title, the month list).
std::string MonthTitle(BarDate Date, const BarDateLocale& Locale);

// ---------------------------------------------------------------- the calendar

// What the calendar reads from its font.
struct BarCalendarFont {
    int ZeroWidth = 7, ZeroHeight = 13;  // text extent of "0"
    int TodayWidth = 35, ClearWidth = 32;  // text widths of the button captions
    int Size = 8;                          // the font size in points
};

struct BarCalendarMetrics {
    int ColWidth = 0, SideWidth = 0, RowHeight = 0, HeaderHeight = 0, DaysOfWeekHeight = 0;
    int TodayButtonWidth = 0, ClearButtonWidth = 0;
    int ButtonsOffset = 0, ButtonsHeight = 0, ButtonsRegionHeight = 0;
};

// The base calendar: a displayed month and a selection from an anchor to an end.
class TuxBarCustomCalendar {
public:
    TuxBarCustomCalendar();
    virtual ~TuxBarCustomCalendar() = default;
    TuxBarCustomCalendar(const TuxBarCustomCalendar&) = delete;
    TuxBarCustomCalendar& operator=(const TuxBarCustomCalendar&) = delete;

    // 0 three-dimensional, 1 drop-down, 2 flat drop-down.
    int Style() const { return style_; }
    void SetStyle(int Value);
    BarDate FirstDate() const { return firstDate_; }
    BarDate Anchor() const { return anchor_; }
    BarDate SelEnd() const { return end_; }
    BarDate DragDate = NullDate;
    std::function<void(TuxBarCustomCalendar&)> OnDateSelected;
    // The window repaints (the Qt layer sets it).
    std::function<void()> Invalidate;

    virtual int GetEffectiveStyle() const { return style_; }
    virtual BarDate GetFirstVisibleDate() const { return firstDate_; }
    virtual BarDate GetLastVisibleDate() const { return GetLastMonthDate(); }
    virtual BarDate GetLastMonthDate() const = 0;
    virtual BarDate GetSelStart() const;
    virtual BarDate GetSelFinish() const;
    virtual void SetFirstDate(BarDate Value) { firstDate_ = Value; }
    virtual void SelectDate(BarDate Value);
    virtual void SetSelFinish(BarDate Value);
    virtual void MakeSelectionVisible() = 0;
    virtual BarDate DateAtPoint(BarPoint P) const = 0;
    // Ends any mouse tracking (the capture went elsewhere, or the system cancelled the mode).
    virtual void CancelTracking();
    virtual void DateSelected();
    // Back to the date remembered at the press, when it is one and is not selected already.
    void RestoreDragDate();

protected:
    virtual void StyleChanged() {}
    void Repaint() {
        if (Invalidate) Invalidate();
    }
    void StoreSelection(BarDate Anchor, BarDate End) {
        anchor_ = Anchor;
        end_ = End;
    }
    BarDate firstDate_;

private:
    BarDate anchor_, end_;
    int style_ = 1;
};

// The month list under the mouse while it is held on the calendar's title: seven months, the
// highlighted one chosen on release; outside the list it scrolls, faster the further away.
class TAMonthListBox {
public:
    TAMonthListBox(const BarDateLocale& Locale, BarTimerSource* Timers);
    ~TAMonthListBox();
    TAMonthListBox(const TAMonthListBox&) = delete;
    TAMonthListBox& operator=(const TAMonthListBox&) = delete;

    BarDate TopDate = NullDate;
    int ItemIndex = -1;  // the highlighted row, -1 for none
    int RowHeight = 0;
    int Width = 0, Height = 0;
    // Sizes from the calendar: rows of the header height - 2, 6 columns wide, 1-pixel borders.
    void FontChanged(const BarCalendarMetrics& M, int BorderX = 1, int BorderY = 1);
    // The month of row Row and its text.
    BarDate RowMonth(int Row) const;
    std::string RowText(int Row) const;
    // Y in the list's coordinates; Inside: the point lies in the list.
    void MouseMove(int Y, bool Inside);
    // The first day of the highlighted month; NullDate when none.
    BarDate SelectedMonth() const;
    // The running scroll timer's identifier (step + 5), 0 when none.
    int ScrollTimerId() const { return timerId_; }
    std::function<void()> Invalidate;

private:
    void StopScroll();
    void ScrollTick(int Id);
    const BarDateLocale* locale_;
    BarTimerSource* timers_;
    int timerId_ = 0;
    int timerHandle_ = 0;
};
// The scroll step at a distance D outside the list (negative above, counted from 1 below):
// sign(D) + D div 12, within -4..4; and its interval in milliseconds.
int MonthListScrollStep(int D);
int MonthListScrollInterval(int Step);

// One cell of the day grid as the window paints it.
struct BarCalendarCell {
    BarDate Date = NullDate;
    TRect Rect;
    bool Selected = false;
    bool Today = false;
    bool Grayed = false;   // before or after the page's month
    int Day = 0;
};

// The one-month calendar, as a combo's drop-down or in the date dialog.
class TuxBarDateNavigator : public TuxBarCustomCalendar {
public:
    // Timers: the arrow repeat and the month list's scroll (nullptr: no repeat).
    TuxBarDateNavigator(TuxBarDateCombo* Combo, bool DropDownRole, const BarDateLocale& Locale,
                        BarTimerSource* Timers = nullptr);
    ~TuxBarDateNavigator() override;

    TuxBarDateCombo* Combo() const { return combo_; }
    bool IsDropDown() const { return dropDown_; }
    bool ShowTodayButton = true;
    bool ShowClearButton = false;
    // The combo's locale and timers when it serves one.
    const BarDateLocale& Locale() const;
    BarTimerSource* Timers() const;

    // ---- Layout
    void FontChanged(const BarCalendarFont& Font);
    const BarCalendarMetrics& Metrics() const { return m_; }
    // The client size the window takes (its frame comes on top).
    int ClientWidthWanted() const;
    int ClientHeightWanted() const;
    // The window's client size (set by the window; FontChanged sets the wanted one).
    int ClientWidth = 20, ClientHeight = 20;
    bool ButtonsShown() const { return dropDown_ && (ShowTodayButton || ShowClearButton); }
    TRect HeaderRect() const;
    TRect LeftArrowArea() const;
    TRect RightArrowArea() const;
    TRect TitleRect() const;
    // The weekday captions' row (between the side margins, weekday row height - 2 high).
    TRect DaysOfWeekRect() const;
    TRect GridRect() const;
    // The two arrow triangles (tip first).
    std::array<BarPoint, 3> ArrowTriangle(bool Left) const;
    TRect TodayButtonRect() const;  // empty when not shown
    TRect ClearButtonRect() const;
    TRect ButtonsRegion() const;    // empty without buttons
    // The weekday letters, starting at the locale's first day.
    std::string DayOfWeekLetter(int Column) const;
    std::vector<BarCalendarCell> PageCells() const;

    // ---- Dates
    int WeekdayIndex(BarDate Date) const;
    BarDate GetFirstVisibleDate() const override;
    BarDate GetLastVisibleDate() const override;
    BarDate GetLastMonthDate() const override;
    void SetFirstDate(BarDate Value) override;
    void SetSelFinish(BarDate Value) override;
    void MakeSelectionVisible() override;
    BarDate DateAtPoint(BarPoint P) const override;
    int GetEffectiveStyle() const override;

    // ---- Input (points in client coordinates). Inside: the point lies in the window.
    void MouseDown(BarPoint P);
    void MouseMove(BarPoint P, bool Inside, bool LeftHeld, bool HasCapture);
    void MouseUp(BarPoint P, bool Inside);
    // Keys of the drop-down role; True when the key was used.
    bool KeyDown(int Key, BarShiftState Shift);
    void CancelTracking() override;
    void CloseMonthList();

    TAMonthListBox* MonthList() const { return monthList_.get(); }
    // Where the month list opens, centred on the title (client coordinates).
    TRect MonthListRect() const;
    // The window shows or hides the month list.
    std::function<void(TAMonthListBox*)> MonthListChanged;
    int ArrowTimer() const { return arrowTimer_; }
    bool TodayTracking() const { return todayTracking_; }
    bool TodayPressed() const { return todayPressed_; }
    bool ClearTracking() const { return clearTracking_; }
    bool ClearPressed() const { return clearPressed_; }

    static constexpr int ArrowRepeatInterval = 170;

protected:
    void StyleChanged() override;

private:
    void StartArrow(int Id);
    void StopArrow();
    void ArrowTick();
    BarDate PageFirstCell() const;
    TuxBarDateCombo* combo_;
    bool dropDown_;
    const BarDateLocale* locale_;
    BarTimerSource* timers_;
    BarCalendarMetrics m_;
    BarCalendarFont font_;
    std::unique_ptr<TAMonthListBox> monthList_;
    int arrowTimer_ = 0;   // 1 left, 2 right, 0 none
    int arrowHandle_ = 0;
    BarPoint lastPoint_;
    bool todayTracking_ = false, todayPressed_ = false;
    bool clearTracking_ = false, clearPressed_ = false;
};

// ---------------------------------------------------------------- the date combo

// The dialog a date combo opens when clicked; the Qt layer shows it (tests script it).
class BarDateDialogs {
public:
    virtual ~BarDateDialogs() = default;
    // True when the dialog ended with OK; Date is the combo's date on entry, the chosen one after.
    virtual bool ExecuteDateDialog(TuxBarDateCombo& Combo, BarDate& Date) = 0;
};

class TuxBarDateCombo : public TCustomuxBarCombo {
public:
    explicit TuxBarDateCombo(TuxBarManager& Manager, std::string ClassName = "TuxBarDateCombo");
    ~TuxBarDateCombo() override;

    bool ShowTodayButton = true;
    bool ShowClearButton = true;
    // The locale the texts follow: the calendar unit's while it is started, else the default.
    const BarDateLocale& Locale() const;
    BarTimerSource* Timers() const;
    BarDate Date() const;
    void SetDate(BarDate Value);
    // Any text becomes the standard form of its date, or empty when it is none.
    void SetText(const std::string& Value) override;
    // Enter goes to the open calendar as well.
    bool CheckKeyForDropDownWindow(int Key, BarShiftState Shift) override;
    TuxBarDateNavigator& Navigator() const { return *navigator_; }
    // Before the drop-down opens: the calendar shows and selects the date of the text (today
    // without one), reports its choice to the combo and takes the button settings.
    void PrepareDropDown();
    void CloseUp() override;
    // The calendar chose a date: while a link is edited, the link counts as used and the menus
    // close; then the date is the calendar's selection (Clear: no date, empty text).
    void NavigatorDateSelected();
    // Closes the active menu chain (the windows set it; nothing without).
    std::function<void()> CloseActiveChain;
    // "+" and "-" typed into the editor: one day on or back; True when the key is consumed.
    bool EditorChar(char C, std::string& EditorText) const;
    // The inherited click, then (no OnClick, not ReadOnly) the date dialog.
    void DoClick() override;

private:
    std::unique_ptr<TuxBarDateNavigator> navigator_;
};

// ---------------------------------------------------------------- the date dialog

// Where the parts of the "Select the date" dialog lie.
struct BarDateDialogLayout {
    TRect Edit, Navigator, Ok, Cancel, Today, Clear;  // Today and Clear empty when not shown
    int ClientWidth = 0, ClientHeight = 0;
};
BarDateDialogLayout DateDialogLayout(const BarCalendarMetrics& M, int NavigatorWidth, int NavigatorHeight,
                                     int EditHeight, bool ShowToday, bool ShowClear);

// Keeps the dialog's edit and calendar in step.
class BarDateDialogRules {
public:
    BarDateDialogRules(TuxBarDateNavigator& Navigator, BarDate Date);
    const std::string& EditText() const { return edit_; }
    // The user typed: a date selects it, an empty text selects no date, anything else nothing.
    void EditChanged(const std::string& Text);
    // The calendar chose a date with the mouse: the edit shows it.
    void NavigatorDateSelected();
    void Today();
    void Clear();
    // The date the combo takes on OK.
    BarDate Result() const;

private:
    TuxBarDateNavigator* nav_;
    std::string edit_;
    bool writing_ = false;
};

// ---------------------------------------------------------------- start-up

// What the calendar items share while started: the locale, the captions of the Today and Clear
// buttons and the dialogs. Starts nest like the other units'.
class BarCalendarUnit {
public:
    explicit BarCalendarUnit(BarLibrary& Library) : library_(&Library) {}
    ~BarCalendarUnit();
    BarCalendarUnit(const BarCalendarUnit&) = delete;
    BarCalendarUnit& operator=(const BarCalendarUnit&) = delete;
    // Locale: as the Qt layer reads it; FirstDayOfWeek given as the locale value (0 = Monday),
    // -1 when there is none.
    void Start(const BarDateLocale& Locale, int LocaleFirstDay);
    void Stop();
    int Starts() const { return starts_; }
    const BarDateLocale& Locale() const { return locale_; }
    std::string TodayCaption, ClearCaption;
    BarDateDialogs* Dialogs = nullptr;
    BarTimerSource* Timers = nullptr;

private:
    BarLibrary* library_;
    BarDateLocale locale_;
    int starts_ = 0;
};

}  // namespace qv

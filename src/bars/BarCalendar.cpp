/*
 * Date arithmetic, date parsing and the calendar logic behind a date combo, its drop-down month
 * page and the date dialog. Dates are day numbers, with NullDate for no date. Mouse press, move
 * and release reach the navigator in that order; it changes the selection, turns the page when the
 * day is not on it, and reports a finished choice through DateSelected. The combo keeps its date
 * as text, parsed on reading and rewritten with a weekday in front. Locale and timers come from
 * the calendar unit registered in the library; without one the combo uses a default locale and has
 * no timers.
 */
#include "bars/BarCalendar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "bars/BarHints.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarRect.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {

namespace {

struct Ymd {
    int Y = 0, M = 0, D = 0;
};

// Goes through DateOnly, so a time of day is dropped and a value a hair below a whole day counts
// as that day.
Ymd Decode(BarDate Date) {
    const DateTimeParts p = DecodeDateTime(DateOnly(Date));
    return {p.year, p.month, p.day};
}

// Used while no calendar unit is registered. The object is static because callers get a reference
// that must stay valid.
const BarDateLocale& DefaultLocale() {
    static const BarDateLocale locale;
    return locale;
}

std::string TwoDigits(int V) {
    std::string s = std::to_string(V);
    return s.size() < 2 ? "0" + s : s;
}

}  // namespace

// ---------------------------------------------------------------- dates

BarYearMonth PrevMonth(int Year, int Month) { return Month - 1 < 1 ? BarYearMonth{Year - 1, 12} : BarYearMonth{Year, Month - 1}; }

BarYearMonth NextMonth(int Year, int Month) { return Month + 1 > 12 ? BarYearMonth{Year + 1, 1} : BarYearMonth{Year, Month + 1}; }

// Division and remainder both round toward zero, so Month ends up at most 11 off in either
// direction and one correction is enough. Month 2 of 2026 shifted by -3 gives -1, which becomes
// month 11 of 2025.
BarYearMonth ShiftMonth(int Year, int Month, int N) {
    Year += N / 12;
    Month += N % 12;
    if (Month <= 0) {
        Month += 12;
        --Year;
    } else if (Month > 12) {
        Month -= 12;
        ++Year;
    }
    return {Year, Month};
}

bool LeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

// A month outside 1 to 12 has 0 days instead of reading past the table.
int MonthDays(int Year, int Month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12) return 0;
    return kDays[Month - 1] + (Month == 2 && LeapYear(Year) ? 1 : 0);
}

// Keeps a day usable when the month under it changes: day 31 taken to February 2026 becomes 28.
int ClampDay(int Year, int Month, int Day) {
    if (Day <= 0) return 1;
    return std::min(Day, MonthDays(Year, Month));
}

int DatePart(int Selector, BarDate Date) {
    const Ymd d = Decode(Date);
    switch (Selector) {
        case 1: return d.Y;
        case 2: return d.M;
        case 3: return d.D;
        default: return -1;
    }
}

// Before day 0 the fraction counts from the date as well, so the hair goes the other way.
BarDate DateOnly(BarDate Date) { return std::trunc(Date < 0 ? Date - 1e-11 : Date + 1e-11); }

BarDate MakeBarDate(int Year, int Month, int Day) { return EncodeDateTime({Year, Month, Day}); }

// Returns 1 for Sunday to 7 for Saturday, so the value less 1 indexes ShortDayNames. Day 0 gives 6
// + 1 = 7, a Saturday.
int DayOfWeek(BarDate Date) {
    // Day 0 (1899-12-30) was a Saturday.
    long long d = static_cast<long long>(DateOnly(Date));
    // The remainder of a negative number is negative in C++, so dates before day 0 need the
    // correction below. Day -8 gives -2, then 5, then 6, a Friday.
    long long r = (d + 6) % 7;
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

BarDate BarToday() { return DateOnly(GetClock().Now()); }

// Turns a week start counted from Monday = 0 into one counted from Sunday = 0, as the day names
// are: 0 becomes 1 and 6 becomes 0. Values out of range fall back to Sunday.
int FirstDayFromLocaleValue(int LocaleValue) {
    if (LocaleValue < 0 || LocaleValue > 6) return 0;
    return (LocaleValue + 1) % 7;
}

// ---------------------------------------------------------------- date texts

std::string DateToText(BarDate Date, const BarDateLocale& Locale) {
    if (Date == NullDate) return {};
    const Ymd d = Decode(Date);
    const std::string& f = Locale.ShortDateFormat;
    std::string out;
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        // Quoted text is copied as it stands, so letters in it are not read as date fields. An
        // empty pair of quotes writes one quote, and a missing closing quote takes the rest of the
        // format as text.
        if (c == '\'') {
            const std::size_t end = f.find('\'', i + 1);
            if (end == i + 1) out += '\'';
            else out.append(f, i + 1, (end == std::string::npos ? f.size() : end) - i - 1);
            i = end == std::string::npos ? f.size() : end + 1;
            continue;
        }
        // The length of a run of equal letters picks the form. For 5 March, "d" gives 5, "dd"
        // gives 05 and "ddd" or longer the short weekday; "MMM" gives the short month name and a
        // longer run the long one.
        std::size_t n = 1;
        while (i + n < f.size() && f[i + n] == c) ++n;
        if (c == 'd') {
            if (n == 1) out += std::to_string(d.D);
            else if (n == 2) out += TwoDigits(d.D);
            else out += Locale.ShortDayNames[static_cast<std::size_t>(DayOfWeek(Date) - 1)];
        } else if (c == 'M') {
            if (n == 1) out += std::to_string(d.M);
            else if (n == 2) out += TwoDigits(d.M);
            else if (n == 3) out += Locale.ShortMonthNames[static_cast<std::size_t>(d.M - 1)];
            else out += Locale.LongMonthNames[static_cast<std::size_t>(d.M - 1)];
        } else if (c == 'y') {
            if (n <= 2) out += TwoDigits(d.Y % 100);
            else out += std::to_string(d.Y);
        } else {
            out.append(n, c);
        }
        i += n;
    }
    return out;
}

namespace {

// The numeric values matter: FieldOrder casts its indexes 0, 1 and 2 straight to this type.
enum class Field : std::uint8_t { Day, Month, Year };

// The order of day, month and year in the short date format.
std::array<Field, 3> FieldOrder(const std::string& Format) {
    std::array<Field, 3> order{};
    int n = 0;
    // The first run of each letter outside quotes fixes its place, and later ones are ignored.
    // "dd.MM.yyyy" gives day, month, year; a format that lacks one of the three falls back to
    // month, day, year.
    bool seen[3] = {false, false, false};
    bool quoted = false;
    for (char c : Format) {
        if (c == '\'') quoted = !quoted;
        if (quoted) continue;
        int f = c == 'd' ? 0 : c == 'M' ? 1 : c == 'y' ? 2 : -1;
        if (f < 0 || seen[f] || n == 3) continue;
        seen[f] = true;
        order[static_cast<std::size_t>(n++)] = static_cast<Field>(f);
    }
    if (n != 3) return {Field::Month, Field::Day, Field::Year};
    return order;
}

// The digit count is kept beside the value because it helps to tell a year from a day or month.
// "2026" and "45" can only be years, while "26" may also be a day and is judged by its position.
struct Number {
    int Value = 0;
    int Digits = 0;
    bool YearLike() const { return Digits >= 3 || Value > 31; }
};

// Two-digit years fall into 1930 to 2029: "29" is 2029 and "30" is 1930. Longer numbers are taken
// literally.
int FullYear(const Number& N) {
    if (N.Digits <= 2) return N.Value < 30 ? 2000 + N.Value : 1900 + N.Value;
    return N.Value;
}

// Checked before MakeBarDate so that impossible dates end as NullDate. The lower limit also
// rejects a year such as "0026", which FullYear leaves at 26.
bool Valid(int Y, int M, int D) { return Y >= 100 && IsValidDate(Y, M, D); }

// A month name (long or short), or the first three or more letters of a long name.
int MonthOfWord(std::string_view Word, const BarDateLocale& Locale) {
    for (int m = 0; m < 12; ++m) {
        const std::string& longName = Locale.LongMonthNames[static_cast<std::size_t>(m)];
        std::string shortName = Locale.ShortMonthNames[static_cast<std::size_t>(m)];
        // The parser treats a dot as a separator and hands over letters only, so a short name
        // stored with a dot would otherwise not match.
        if (!shortName.empty() && shortName.back() == '.') shortName.pop_back();
        if (SameText(Word, longName) || SameText(Word, shortName)) return m + 1;
        // Months are tried in calendar order, so a beginning shared by two long names gives the
        // earlier month.
        if (Word.size() >= 3 && Word.size() <= longName.size() && SameText(Word, longName.substr(0, Word.size())))
            return m + 1;
    }
    return 0;
}

}  // namespace

// Collects the numbers and at most one month name, then decides by their count and order which
// number is what. Today supplies the year when the text has none. Empty text, an unknown word, a
// second month name, too many numbers or an impossible date all give NullDate.
BarDate TextToDate(std::string_view Text, const BarDateLocale& Locale, BarDate Today) {
    std::vector<Number> numbers;
    int month = 0;
    for (std::size_t i = 0; i < Text.size();) {
        const auto c = static_cast<unsigned char>(Text[i]);
        if (c >= '0' && c <= '9') {
            Number n;
            while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9') {
                // Stops at the fifth digit, which also keeps Value from overflowing.
                if (++n.Digits > 4) return NullDate;
                n.Value = n.Value * 10 + (Text[i] - '0');
                ++i;
            }
            numbers.push_back(n);
        } else if (std::isalpha(c) || c >= 0x80) {
            std::size_t j = i;
            while (j < Text.size() && (std::isalpha(static_cast<unsigned char>(Text[j])) ||
                                       static_cast<unsigned char>(Text[j]) >= 0x80))
                ++j;
            const int m = MonthOfWord(Text.substr(i, j - i), Locale);
            if (m == 0 || month != 0) return NullDate;
            month = m;
            i = j;
        } else {
            ++i;  // a separator (".", "/", "-", ",", blanks)
        }
    }
    const int thisYear = DatePart(1, Today);
    const std::array<Field, 3> order = FieldOrder(Locale.ShortDateFormat);
    const bool dayFirst = std::find(order.begin(), order.end(), Field::Day) <
                          std::find(order.begin(), order.end(), Field::Month);
    int y = 0, m = 0, d = 0;
    if (month != 0) {
        m = month;
        // Beside a month name a single number is either a year or a day: "May 2026" means 1 May
        // 2026, while "May 5" means that day in the current year.
        if (numbers.size() == 1) {
            if (numbers[0].YearLike()) {
                y = FullYear(numbers[0]);
                d = 1;
            } else {
                d = numbers[0].Value;
                y = thisYear;
            }
        } else if (numbers.size() == 2) {
            // The year stands second unless the first number can only be a year: "5 May 26" gives
            // 5 May 2026, and so does "2026 May 5".
            const bool yearFirst = numbers[0].YearLike();
            y = FullYear(numbers[yearFirst ? 0 : 1]);
            d = numbers[yearFirst ? 1 : 0].Value;
        } else {
            return NullDate;
        }
        return Valid(y, m, d) ? MakeBarDate(y, m, d) : NullDate;
    }
    if (numbers.size() == 3) {
        const Number a = numbers[0], b = numbers[1], c = numbers[2];
        // A leading year fixes the order as year, month, day, whatever the locale says. Otherwise
        // the year is the last number and the locale only decides between day and month.
        if (a.YearLike() || order[0] == Field::Year) {
            y = FullYear(a);
            m = b.Value;
            d = c.Value;
        } else {
            y = FullYear(c);
            d = dayFirst ? a.Value : b.Value;
            m = dayFirst ? b.Value : a.Value;
            if (!Valid(y, m, d)) std::swap(d, m);  // 13/1/2026 in a month-first locale
        }
    } else if (numbers.size() == 2) {
        const Number a = numbers[0], b = numbers[1];
        // With two numbers, one that can only be a year makes the other a month, and the day
        // becomes 1: "5/2026" is 1 May 2026. "5/26" has no such number, so a month-first locale
        // reads 26 May of the current year.
        if (a.YearLike()) {
            y = FullYear(a);
            m = b.Value;
            d = 1;
        } else if (b.YearLike()) {
            y = FullYear(b);
            m = a.Value;
            d = 1;
        } else {
            y = thisYear;
            d = dayFirst ? a.Value : b.Value;
            m = dayFirst ? b.Value : a.Value;
            if (!Valid(y, m, d)) std::swap(d, m);
        }
    } else {
        return NullDate;
    }
    return Valid(y, m, d) ? MakeBarDate(y, m, d) : NullDate;
}

std::string DateComboDateToText(BarDate Date, const BarDateLocale& Locale) {
    if (Date == NullDate) return {};
    return Locale.ShortDayNames[static_cast<std::size_t>(DayOfWeek(Date) - 1)] + " " + DateToText(Date, Locale);
}

// Undoes the weekday that DateComboDateToText puts in front. TextToDate would refuse it as a word
// that names no month.
BarDate DateComboTextToDate(std::string_view Text, const BarDateLocale& Locale, BarDate Today) {
    const std::size_t blank = Text.find(' ');
    if (blank != std::string_view::npos) {
        // Dots are stripped on both sides, so "Mon" and "Mon." match whichever form the locale
        // uses.
        auto bare = [](std::string_view s) {
            while (!s.empty() && s.back() == '.') s.remove_suffix(1);
            return s;
        };
        const std::string_view word = bare(Text.substr(0, blank));
        const bool weekday = !word.empty() && std::any_of(Locale.ShortDayNames.begin(), Locale.ShortDayNames.end(),
                                                          [&](const std::string& n) { return SameText(word, bare(n)); });
        // Only a real weekday name is cut off; in "May 5" the first word stays, because it is part
        // of the date.
        if (weekday) Text.remove_prefix(blank + 1);
    }
    return TextToDate(Text, Locale, Today);
}

std::string MonthTitle(BarDate Date, const BarDateLocale& Locale) {
    const Ymd d = Decode(Date);
    return Locale.LongMonthNames[static_cast<std::size_t>(d.M - 1)] + " " + std::to_string(d.Y);
}

// ---------------------------------------------------------------- base calendar

TuxBarCustomCalendar::TuxBarCustomCalendar() : firstDate_(BarToday()), anchor_(firstDate_), end_(firstDate_) {}

void TuxBarCustomCalendar::SetStyle(int Value) {
    if (Value == style_) return;
    style_ = Value;
    StyleChanged();
    Repaint();
}

// Anchor and free end are stored unsorted, since a drag may run backwards; this and GetSelFinish
// put them in order. A null end means only the anchor counts, and a null result means nothing is
// selected.
BarDate TuxBarCustomCalendar::GetSelStart() const {
    if (end_ == NullDate) return anchor_;
    return std::min(anchor_, end_);
}

BarDate TuxBarCustomCalendar::GetSelFinish() const {
    if (end_ == NullDate) return anchor_;
    return std::max(anchor_, end_);
}

void TuxBarCustomCalendar::SelectDate(BarDate Value) {
    anchor_ = Value;
    // Clearing the end first keeps SetSelFinish from returning early. With a range from 3 to 5,
    // selecting 5 would otherwise find the end unchanged and skip the repaint although the anchor
    // has moved. Selecting NullDate leaves both ends null and the page where it is.
    end_ = NullDate;
    SetSelFinish(Value);
}

void TuxBarCustomCalendar::SetSelFinish(BarDate Value) {
    if (end_ == Value) return;
    MakeSelectionVisible();
    end_ = Value;
    MakeSelectionVisible();
    Repaint();
}

// Puts back the date held when the button went down, for a pointer that leaves the calendar. A
// null DragDate means there is nothing to restore.
void TuxBarCustomCalendar::RestoreDragDate() {
    if (DragDate == NullDate || DragDate == GetSelFinish()) return;
    const BarDate before = end_;
    SetSelFinish(DragDate);
    // SetSelFinish does nothing when the end already has this value, so the repaint has to come
    // from here.
    if (end_ == before) Repaint();
}

void TuxBarCustomCalendar::CancelTracking() {}

void TuxBarCustomCalendar::DateSelected() {
    if (OnDateSelected) OnDateSelected(*this);
}

// ---------------------------------------------------------------- month list

int MonthListScrollStep(int D) {
    if (D == 0) return 0;
    const int step = (D > 0 ? 1 : -1) + D / 12;
    return std::clamp(step, -4, 4);
}

// Milliseconds between two scroll steps; a step moves one month at any speed, so only the pace
// changes.
int MonthListScrollInterval(int Step) {
    switch (std::abs(Step)) {
        case 1: return 500;
        case 2: return 250;
        case 3: return 100;
        default: return 50;
    }
}

TAMonthListBox::TAMonthListBox(const BarDateLocale& Locale, BarTimerSource* Timers) : locale_(&Locale), timers_(Timers) {}

// The timer callback holds this object's address, so it must be stopped before the list goes away.
TAMonthListBox::~TAMonthListBox() { StopScroll(); }

void TAMonthListBox::FontChanged(const BarCalendarMetrics& M, int BorderX, int BorderY) {
    RowHeight = M.HeaderHeight - 2;
    Width = 2 * BorderX + 6 * M.ColWidth;
    Height = 2 * BorderY + 7 * RowHeight;
}

BarDate TAMonthListBox::RowMonth(int Row) const {
    const Ymd top = Decode(TopDate);
    const BarYearMonth ym = ShiftMonth(top.Y, top.M, Row);
    return MakeBarDate(ym.Year, ym.Month, 1);
}

std::string TAMonthListBox::RowText(int Row) const { return MonthTitle(RowMonth(Row), *locale_); }

// Y counts from the top of the list. Inside, the row under the pointer is highlighted; outside, no
// row is, and the list scrolls while the pointer is above or below it. Beside the list the
// distance is 0, which stops the scrolling.
void TAMonthListBox::MouseMove(int Y, bool Inside) {
    if (Inside) {
        StopScroll();
        const int row = RowHeight > 0 ? std::clamp(Y / RowHeight, 0, 6) : -1;
        if (row != ItemIndex) {
            ItemIndex = row;
            if (Invalidate) Invalidate();
        }
        return;
    }
    if (ItemIndex != -1) {
        ItemIndex = -1;
        if (Invalidate) Invalidate();
    }
    const int d = Y < 0 ? Y : Y >= Height ? Y - Height + 1 : 0;
    const int step = MonthListScrollStep(d);
    if (step == 0) {
        StopScroll();
        return;
    }
    // Gives 1 to 4 for scrolling up and 6 to 9 for down. Step 0 has already returned, and 0 stays
    // free to mean that no timer runs.
    const int id = step + 5;
    // A timer of the same speed is left alone; restarting it on each mouse move would put off its
    // tick for as long as the pointer keeps moving.
    if (id == timerId_) return;
    StopScroll();
    timerId_ = id;
    if (timers_ != nullptr) timerHandle_ = timers_->StartTimer(MonthListScrollInterval(step), [this, id] { ScrollTick(id); });
}

void TAMonthListBox::ScrollTick(int Id) {
    // The timer is handled as one-shot: its handle is dropped here and the next tick is ordered
    // below.
    timerHandle_ = 0;
    const Ymd top = Decode(TopDate);
    const BarYearMonth ym = Id < 6 ? PrevMonth(top.Y, top.M) : NextMonth(top.Y, top.M);
    TopDate = MakeBarDate(ym.Year, ym.Month, 1);
    if (Invalidate) Invalidate();
    // Invalidate may run code that stops the scrolling or changes its speed, so the next tick is
    // started only if this id is still current.
    if (timers_ != nullptr && timerId_ == Id)
        timerHandle_ = timers_->StartTimer(MonthListScrollInterval(Id - 5), [this, Id] { ScrollTick(Id); });
}

void TAMonthListBox::StopScroll() {
    if (timerHandle_ != 0 && timers_ != nullptr) timers_->StopTimer(timerHandle_);
    timerHandle_ = 0;
    timerId_ = 0;
}

// The month under the pointer, or NullDate when no row is highlighted, which callers take as no
// choice.
BarDate TAMonthListBox::SelectedMonth() const { return ItemIndex < 0 ? NullDate : RowMonth(ItemIndex); }

// ---------------------------------------------------------------- navigator

TuxBarDateNavigator::TuxBarDateNavigator(TuxBarDateCombo* Combo, bool DropDownRole, const BarDateLocale& Locale,
                                         BarTimerSource* Timers)
    : combo_(Combo), dropDown_(DropDownRole), locale_(&Locale), timers_(Timers) {
    SetFirstDate(BarToday());
    FontChanged({});
}

// Looked up through the combo on each call, so a calendar unit that starts or stops later is
// noticed. A navigator without a combo uses what its constructor was given.
const BarDateLocale& TuxBarDateNavigator::Locale() const { return combo_ != nullptr ? combo_->Locale() : *locale_; }

BarTimerSource* TuxBarDateNavigator::Timers() const { return combo_ != nullptr ? combo_->Timers() : timers_; }

void TuxBarDateNavigator::StyleChanged() { FontChanged(font_); }

TuxBarDateNavigator::~TuxBarDateNavigator() { StopArrow(); }

// Derives the sizes from the font, and the order matters: the wanted client size reads the
// metrics, and most rectangles read the client size. Columns are 3 digits wide and each side
// margin 2, so the width is 25 digits; a digit of 7 pixels gives 28 + 147 = 175.
void TuxBarDateNavigator::FontChanged(const BarCalendarFont& F) {
    font_ = F;
    m_.ColWidth = 3 * F.ZeroWidth;
    m_.SideWidth = 2 * F.ZeroWidth;
    m_.RowHeight = F.ZeroHeight + 2;
    m_.HeaderHeight = F.ZeroHeight + 4 + (Style() != 0 ? 1 : 0);
    m_.DaysOfWeekHeight = m_.RowHeight + 1;
    m_.TodayButtonWidth = F.TodayWidth + m_.ColWidth;
    m_.ClearButtonWidth = F.ClearWidth + m_.ColWidth;
    m_.ButtonsOffset = F.Size / 2;
    m_.ButtonsHeight = MulDiv(F.Size, 5, 2);
    m_.ButtonsRegionHeight = F.Size * 3 / 4 + m_.ButtonsHeight + m_.ButtonsOffset;
    ClientWidth = ClientWidthWanted();
    ClientHeight = ClientHeightWanted();
    if (monthList_) monthList_->FontChanged(m_);
}

int TuxBarDateNavigator::ClientWidthWanted() const { return 2 * m_.SideWidth + 7 * m_.ColWidth; }

int TuxBarDateNavigator::ClientHeightWanted() const {
    return (Style() == 0 ? 1 : 0) + m_.HeaderHeight + m_.DaysOfWeekHeight + 6 * m_.RowHeight + 1 +
           (ButtonsShown() ? m_.ButtonsRegionHeight : 0);
}

TRect TuxBarDateNavigator::HeaderRect() const { return {0, 0, ClientWidth, m_.HeaderHeight}; }

TRect TuxBarDateNavigator::LeftArrowArea() const { return {0, 0, m_.ColWidth, m_.HeaderHeight}; }

TRect TuxBarDateNavigator::RightArrowArea() const {
    return {ClientWidth - m_.ColWidth, 0, ClientWidth, m_.HeaderHeight};
}

TRect TuxBarDateNavigator::TitleRect() const { return {m_.ColWidth, 0, ClientWidth - m_.ColWidth, m_.HeaderHeight}; }

TRect TuxBarDateNavigator::DaysOfWeekRect() const {
    return {m_.SideWidth, m_.HeaderHeight, ClientWidth - m_.SideWidth, m_.HeaderHeight + m_.DaysOfWeekHeight - 2};
}

TRect TuxBarDateNavigator::GridRect() const {
    const int top = m_.HeaderHeight + m_.DaysOfWeekHeight;
    return {m_.SideWidth, top, m_.SideWidth + 7 * m_.ColWidth, top + 6 * m_.RowHeight};
}

std::array<BarPoint, 3> TuxBarDateNavigator::ArrowTriangle(bool Left) const {
    const int cy = m_.HeaderHeight / 2;
    const int a = std::max(2, (m_.HeaderHeight - 4) / 3);
    if (Left) {
        const int x = m_.SideWidth / 2 + 1;
        return {BarPoint{x, cy}, BarPoint{x + a, cy - a}, BarPoint{x + a, cy + a}};
    }
    const int x = ClientWidth - m_.SideWidth / 2 - 2;
    return {BarPoint{x, cy}, BarPoint{x - a, cy - a}, BarPoint{x - a, cy + a}};
}

TRect TuxBarDateNavigator::ButtonsRegion() const {
    if (!ButtonsShown()) return {};
    return {0, ClientHeight - m_.ButtonsRegionHeight, ClientWidth, ClientHeight};
}

TRect TuxBarDateNavigator::TodayButtonRect() const {
    if (!dropDown_ || !ShowTodayButton) return {};
    const int top = ClientHeight + m_.ButtonsOffset - m_.ButtonsRegionHeight;
    // Two buttons share the free width in three equal gaps, and a single one is centred. With a
    // width of 175 and buttons of 60 each the gap is 55 / 3 = 18, so Today spans 18 to 78 and
    // Clear 97 to 157.
    const int gap = ShowClearButton ? (ClientWidth - m_.TodayButtonWidth - m_.ClearButtonWidth) / 3
                                    : (ClientWidth - m_.TodayButtonWidth) / 2;
    return {gap, top, gap + m_.TodayButtonWidth, top + m_.ButtonsHeight};
}

TRect TuxBarDateNavigator::ClearButtonRect() const {
    if (!dropDown_ || !ShowClearButton) return {};
    const int top = ClientHeight + m_.ButtonsOffset - m_.ButtonsRegionHeight;
    int left;
    if (ShowTodayButton) {
        const int gap = (ClientWidth - m_.TodayButtonWidth - m_.ClearButtonWidth) / 3;
        left = ClientWidth - m_.ClearButtonWidth - gap;
    } else {
        left = (ClientWidth - m_.ClearButtonWidth) / 2;
    }
    return {left, top, left + m_.ClearButtonWidth, top + m_.ButtonsHeight};
}

std::string TuxBarDateNavigator::DayOfWeekLetter(int Column) const {
    const std::string& name = Locale().ShortDayNames[static_cast<std::size_t>((Locale().FirstDayOfWeek + Column) % 7)];
    return name.empty() ? std::string() : name.substr(0, 1);
}

// The column of a date, 0 to 6, counted from the locale's first day. With Monday first (1), Monday
// is 2 - 1 = 1 and lands in column 0, while Sunday is 1 - 1 = 0 and lands in column 6.
int TuxBarDateNavigator::WeekdayIndex(BarDate Date) const {
    const int diff = DayOfWeek(Date) - Locale().FirstDayOfWeek;
    return diff > 0 ? diff - 1 : diff + 6;
}

BarDate TuxBarDateNavigator::PageFirstCell() const {
    const int index = WeekdayIndex(firstDate_);
    // A month that starts in the first column gets a whole week of the previous month above it, so
    // some earlier days are on every page. February 2026 starts on a Sunday; with Sunday first its
    // page begins on 25 January.
    return firstDate_ - index - (index == 0 ? 7 : 0);
}

BarDate TuxBarDateNavigator::GetFirstVisibleDate() const { return PageFirstCell(); }

BarDate TuxBarDateNavigator::GetLastMonthDate() const {
    const Ymd d = Decode(firstDate_);
    return MakeBarDate(d.Y, d.M, MonthDays(d.Y, d.M));
}

BarDate TuxBarDateNavigator::GetLastVisibleDate() const {
    const Ymd d = Decode(firstDate_);
    const int index = WeekdayIndex(firstDate_);
    // The last of the 42 cells. For February 2026 with Sunday first it is 28 February + 42 - 28 -
    // 0 - 7, that is 7 March.
    return GetLastMonthDate() + 42 - MonthDays(d.Y, d.M) - index - (index == 0 ? 7 : 0);
}

// Accepts any day and keeps the first of its month. The page arithmetic relies on firstDate_ being
// a first of the month.
void TuxBarDateNavigator::SetFirstDate(BarDate Value) {
    const BarDate day = DateOnly(Value);
    firstDate_ = day - DatePart(3, day) + 1;
}

// Stores the same day as both ends, so dragging moves a single selected day instead of stretching
// a range.
void TuxBarDateNavigator::SetSelFinish(BarDate Value) {
    if (SelEnd() == Value) return;
    MakeSelectionVisible();
    StoreSelection(Value, Value);
    MakeSelectionVisible();
    Repaint();
}

void TuxBarDateNavigator::MakeSelectionVisible() {
    const BarDate sel = GetSelStart();
    // No date selected (Clear): the page stays where it is.
    if (sel == NullDate) return;
    const Ymd s = Decode(sel);
    // A day before the page first turns to the month before its own, and the next check moves on
    // to its own month if the day is not visible there. From March 2026 with Sunday first, 3
    // February stays on the January page, which ends on 7 February, while 10 February turns to
    // February.
    if (GetFirstVisibleDate() > sel) {
        const BarYearMonth prev = PrevMonth(s.Y, s.M);
        SetFirstDate(MakeBarDate(prev.Year, prev.Month, ClampDay(prev.Year, prev.Month, s.D)));
    }
    if (GetLastVisibleDate() < sel) SetFirstDate(sel);
}

// Greyed days of the neighbouring months are hit as well; a point outside the grid gives NullDate.
BarDate TuxBarDateNavigator::DateAtPoint(BarPoint P) const {
    const TRect grid = GridRect();
    if (!RectContains(grid, P) || m_.ColWidth <= 0 || m_.RowHeight <= 0) return NullDate;
    const int col = (P.X - grid.Left) / m_.ColWidth;
    const int row = (P.Y - grid.Top) / m_.RowHeight;
    return PageFirstCell() + 7 * row + col;
}

int TuxBarDateNavigator::GetEffectiveStyle() const {
    if (Style() == 1 && combo_ != nullptr && combo_->Manager().IsFlat()) return 2;
    return Style();
}

std::vector<BarCalendarCell> TuxBarDateNavigator::PageCells() const {
    std::vector<BarCalendarCell> cells;
    cells.reserve(42);
    const TRect grid = GridRect();
    const BarDate first = PageFirstCell();
    const Ymd page = Decode(firstDate_);
    const BarDate today = BarToday();
    const BarDate selStart = GetSelStart(), selFinish = GetSelFinish();
    for (int i = 0; i < 42; ++i) {
        BarCalendarCell c;
        c.Date = first + i;
        const int row = i / 7, col = i % 7;
        c.Rect = {grid.Left + col * m_.ColWidth, grid.Top + row * m_.RowHeight, grid.Left + (col + 1) * m_.ColWidth,
                  grid.Top + (row + 1) * m_.RowHeight};
        const Ymd d = Decode(c.Date);
        c.Day = d.D;
        // One page is both the first and the last: the days around its month show greyed.
        c.Grayed = d.Y != page.Y || d.M != page.M;
        c.Today = c.Date == today;
        // Without the null test an empty selection would be compared as if NullDate were a day.
        c.Selected = selStart != NullDate && c.Date >= selStart && c.Date <= selFinish;
        cells.push_back(c);
    }
    return cells;
}

TRect TuxBarDateNavigator::MonthListRect() const {
    // A temporary list without timers is used only to measure the size.
    TAMonthListBox probe(Locale(), nullptr);
    probe.FontChanged(m_);
    const TRect t = TitleRect();
    // Centring on the title puts the middle of the seven rows over it. MouseDown opens the list
    // three months before the page, so the month now shown lies under the title the user pressed.
    const int x = (t.Left + t.Right - probe.Width) / 2;
    const int y = (t.Top + t.Bottom - probe.Height) / 2;
    return {x, y, x + probe.Width, y + probe.Height};
}

// Id is 1 for the left arrow and 2 for the right. A running timer is stopped first, so that two
// never run side by side.
void TuxBarDateNavigator::StartArrow(int Id) {
    StopArrow();
    arrowTimer_ = Id;
    if (Timers() != nullptr) arrowHandle_ = Timers()->StartTimer(ArrowRepeatInterval, [this] { ArrowTick(); });
}

void TuxBarDateNavigator::StopArrow() {
    if (arrowHandle_ != 0 && Timers() != nullptr) Timers()->StopTimer(arrowHandle_);
    arrowHandle_ = 0;
    arrowTimer_ = 0;
}

void TuxBarDateNavigator::ArrowTick() {
    arrowHandle_ = 0;
    const TRect area = arrowTimer_ == 1 ? LeftArrowArea() : RightArrowArea();
    // Off the arrow the page rests but the timer goes on, so paging resumes when the pointer comes
    // back.
    if (RectContains(area, lastPoint_)) {
        const Ymd d = Decode(firstDate_);
        const BarYearMonth ym = arrowTimer_ == 1 ? PrevMonth(d.Y, d.M) : NextMonth(d.Y, d.M);
        SetFirstDate(MakeBarDate(ym.Year, ym.Month, 1));
        Repaint();
    }
    // Repaint may have led to StopArrow, which sets the id to 0; then no new tick is ordered.
    if (arrowTimer_ != 0 && Timers() != nullptr)
        arrowHandle_ = Timers()->StartTimer(ArrowRepeatInterval, [this] { ArrowTick(); });
}

void TuxBarDateNavigator::MouseDown(BarPoint P) {
    lastPoint_ = P;
    // A press in the button strip never reaches the grid or header, even between the buttons. The
    // button acts only on release.
    if (ButtonsShown() && RectContains(ButtonsRegion(), P)) {
        if (RectContains(TodayButtonRect(), P)) {
            todayTracking_ = todayPressed_ = true;
            Repaint();
        } else if (RectContains(ClearButtonRect(), P)) {
            clearTracking_ = clearPressed_ = true;
            Repaint();
        }
        return;
    }
    // Remembered before SelectDate changes the selection, so that leaving the calendar can bring
    // the old date back.
    DragDate = GetSelStart();
    const BarDate d = DateAtPoint(P);
    // The pressed day is on the page already, so selecting a greyed one does not turn the page
    // under the pointer.
    if (d != NullDate) SelectDate(d);
    if (RectContains(LeftArrowArea(), P) || RectContains(RightArrowArea(), P)) {
        const bool left = RectContains(LeftArrowArea(), P);
        const Ymd page = Decode(firstDate_);
        const BarYearMonth ym = left ? PrevMonth(page.Y, page.M) : NextMonth(page.Y, page.M);
        SetFirstDate(MakeBarDate(ym.Year, ym.Month, 1));
        Repaint();
        StartArrow(left ? 1 : 2);
    } else if (RectContains(TitleRect(), P)) {
        // The navigator owns the list. MonthListChanged hands out a bare pointer, and a later call
        // with nullptr says that the list has already been destroyed.
        monthList_ = std::make_unique<TAMonthListBox>(Locale(), Timers());
        monthList_->FontChanged(m_);
        const Ymd page = Decode(firstDate_);
        const BarYearMonth top = ShiftMonth(page.Y, page.M, -3);
        monthList_->TopDate = MakeBarDate(top.Year, top.Month, 1);
        if (MonthListChanged) MonthListChanged(monthList_.get());
    }
}

void TuxBarDateNavigator::MouseMove(BarPoint P, bool Inside, bool LeftHeld, bool HasCapture) {
    // Stored before any early return because ArrowTick checks this point while the arrow is held.
    lastPoint_ = P;
    if (arrowTimer_ != 0) return;
    if (monthList_) {
        const TRect r = MonthListRect();
        const BarPoint q{P.X - r.Left, P.Y - r.Top};
        monthList_->MouseMove(q.Y, q.X >= 0 && q.X < monthList_->Width && q.Y >= 0 && q.Y < monthList_->Height);
        return;
    }
    if (todayTracking_ || clearTracking_) {
        // Sliding off a pressed button releases it visually and sliding back presses it again;
        // MouseUp acts on the state reached last.
        bool& pressed = todayTracking_ ? todayPressed_ : clearPressed_;
        const bool over = RectContains(todayTracking_ ? TodayButtonRect() : ClearButtonRect(), P);
        if (over != pressed) {
            pressed = over;
            Repaint();
        }
        return;
    }
    if (!LeftHeld || !HasCapture) return;
    if (!Inside) {
        RestoreDragDate();
        return;
    }
    const BarDate d = DateAtPoint(P);
    if (d != NullDate) SetSelFinish(d);
}

void TuxBarDateNavigator::MouseUp(BarPoint P, bool Inside) {
    lastPoint_ = P;
    // The press is over: a later cancel has no drag to undo.
    const BarDate drag = DragDate;
    DragDate = NullDate;
    if (arrowTimer_ != 0) {
        StopArrow();
        return;
    }
    if (monthList_) {
        // Read before the list is destroyed. The chosen month only turns the page; the selected
        // date stays.
        const BarDate month = monthList_->SelectedMonth();
        monthList_.reset();
        if (MonthListChanged) MonthListChanged(nullptr);
        if (month != NullDate) SetFirstDate(month);
        Repaint();
        return;
    }
    if (todayTracking_ || clearTracking_) {
        const bool today = todayTracking_;
        const bool pressed = today ? todayPressed_ : clearPressed_;
        // Cleared before DateSelected, whose handler may close the drop-down and come back through
        // CloseMonthList.
        todayTracking_ = todayPressed_ = clearTracking_ = clearPressed_ = false;
        Repaint();
        if (!pressed) return;  // released away from the button: nothing
        SelectDate(today ? BarToday() : NullDate);
        DateSelected();
        return;
    }
    const bool onButton = RectContains(TodayButtonRect(), P) || RectContains(ClearButtonRect(), P);
    if (Inside && (DateAtPoint(P) != NullDate || onButton)) {
        // The day was already selected by the press or the drag; the release only confirms it.
        DateSelected();
    } else {
        DragDate = drag;
        RestoreDragDate();
        DragDate = NullDate;
    }
}

// Works only in the drop-down role. Movement keys change the selection without confirming it;
// Enter reports the choice, but is swallowed without effect while the month list is open. True
// means the key was used.
bool TuxBarDateNavigator::KeyDown(int Key, BarShiftState Shift) {
    if (!dropDown_) return false;
    if (Key == vkReturn) {
        if (!monthList_) DateSelected();
        return true;
    }
    BarDate current = GetSelStart();
    // Without a date (after Clear) the keys move from today.
    if (current == NullDate) current = BarToday();
    const Ymd d = Decode(current);
    const bool ctrl = (Shift & ssCtrl) != 0;
    BarDate next;
    switch (Key) {
        case vkPrior:
        case vkNext: {
            const BarYearMonth ym = ShiftMonth(d.Y, d.M, Key == vkPrior ? -1 : 1);
            // The day is clamped to the new month, so Page Down from 31 January 2026 gives 28
            // February.
            next = MakeBarDate(ym.Year, ym.Month, ClampDay(ym.Year, ym.Month, d.D));
            break;
        }
        // Home and End go to the edges of the displayed week, which depend on the locale's first
        // day, and with Ctrl to the edges of the month.
        case vkHome: next = ctrl ? current - d.D + 1 : current - WeekdayIndex(current); break;
        case vkEnd: next = ctrl ? MakeBarDate(d.Y, d.M, MonthDays(d.Y, d.M)) : current + 6 - WeekdayIndex(current); break;
        case vkLeft: next = current - 1; break;
        case vkRight: next = current + 1; break;
        case vkUp: next = current - 7; break;
        case vkDown: next = current + 7; break;
        default: return false;
    }
    SelectDate(next);
    return true;
}

void TuxBarDateNavigator::CancelTracking() {
    TuxBarCustomCalendar::CancelTracking();
    // A release far outside: the arrows stop, the month list goes without choosing, a tracked
    // button does nothing and a drag returns to the date it started from.
    todayPressed_ = clearPressed_ = false;
    if (monthList_) monthList_->ItemIndex = -1;
    MouseUp({-1, -1}, false);
    CloseMonthList();
}

// Ends arrow paging, the month list and button tracking without choosing anything.
void TuxBarDateNavigator::CloseMonthList() {
    StopArrow();
    if (monthList_) {
        monthList_.reset();
        if (MonthListChanged) MonthListChanged(nullptr);
    }
    if (todayTracking_ || clearTracking_) {
        todayTracking_ = todayPressed_ = clearTracking_ = clearPressed_ = false;
        Repaint();
    }
}

// ---------------------------------------------------------------- date combo

TuxBarDateCombo::TuxBarDateCombo(TuxBarManager& Manager, std::string ClassName)
    : TCustomuxBarCombo(Manager, std::move(ClassName)) {
    // The navigator gets this combo and asks it for locale and timers, so the base class with its
    // manager has to be built first.
    navigator_ = std::make_unique<TuxBarDateNavigator>(this, true, Locale(), Timers());
    StoreText(DateComboDateToText(BarToday(), Locale()));
}

TuxBarDateCombo::~TuxBarDateCombo() = default;

const BarDateLocale& TuxBarDateCombo::Locale() const {
    const BarCalendarUnit* unit = Manager().Library().Calendar;
    return unit != nullptr ? unit->Locale() : DefaultLocale();
}

BarTimerSource* TuxBarDateCombo::Timers() const {
    const BarCalendarUnit* unit = Manager().Library().Calendar;
    return unit != nullptr ? unit->Timers : nullptr;
}

// Parsed from the text on each call. Text that is no date gives NullDate, and text without a year
// follows the current year.
BarDate TuxBarDateCombo::Date() const { return DateComboTextToDate(Text(), Locale(), BarToday()); }

// Calls the base version because the text is already in its final form; the combo's own SetText
// would parse and format it again.
void TuxBarDateCombo::SetDate(BarDate Value) { TCustomuxBarCombo::SetText(DateComboDateToText(Value, Locale())); }

// Brings typed text into the standard form. With English names and the format M/d/yyyy,
// "13/1/2026" becomes "Tue 1/13/2026"; text that is no date becomes empty.
void TuxBarDateCombo::SetText(const std::string& Value) {
    TCustomuxBarCombo::SetText(DateComboDateToText(DateComboTextToDate(Value, Locale(), BarToday()), Locale()));
}

bool TuxBarDateCombo::CheckKeyForDropDownWindow(int Key, BarShiftState Shift) {
    // The base class keeps Enter from the window, but the navigator needs it to confirm the
    // selected day.
    if (Key == vkReturn) return true;
    return TCustomuxBarCombo::CheckKeyForDropDownWindow(Key, Shift);
}

void TuxBarDateCombo::PrepareDropDown() {
    BarDate date = Date();
    if (date == NullDate) date = BarToday();
    // The page is set before the selection. SelectDate alone turns the page only when the day is
    // not visible, and could leave it greyed on a neighbouring month's page.
    navigator_->SetFirstDate(date);
    navigator_->SelectDate(date);
    navigator_->OnDateSelected = [this](TuxBarCustomCalendar&) { NavigatorDateSelected(); };
    navigator_->ShowTodayButton = ShowTodayButton;
    navigator_->ShowClearButton = ShowClearButton;
    DropDownOpen = true;
}

void TuxBarDateCombo::CloseUp() {
    // Stops the timers and drops an open month list, since the navigator lives on after the window
    // closes.
    navigator_->CloseMonthList();
    TCustomuxBarCombo::CloseUp();
}

void TuxBarDateCombo::NavigatorDateSelected() {
    // Read before the menu chain closes; the text is written afterwards, whether or not there is a
    // current link.
    const BarDate chosen = navigator_->GetSelStart();
    if (TuxBarItemLink* link = CurrentItemLink()) {
        link->MarkUsed(true);
        if (CloseActiveChain) CloseActiveChain();
    }
    SetDate(chosen);
}

// Plus and minus move the date in the editor by one day. They are consumed even when the text
// holds no date, which then stays as it is.
bool TuxBarDateCombo::EditorChar(char C, std::string& EditorText) const {
    if (C != '+' && C != '-') return false;
    const BarDate date = DateComboTextToDate(EditorText, Locale(), BarToday());
    if (date != NullDate) EditorText = DateComboDateToText(date + (C == '+' ? 1 : -1), Locale());
    return true;
}

void TuxBarDateCombo::DoClick() {
    if (!Enabled()) return;
    TCustomuxBarCombo::DoClick();
    // An OnClick handler takes the place of the dialog, and a read-only combo must not be changed
    // through it.
    if (OnClick || ReadOnly) return;
    const BarCalendarUnit* unit = Manager().Library().Calendar;
    if (unit == nullptr || unit->Dialogs == nullptr) return;
    BarDate date = Date();
    if (unit->Dialogs->ExecuteDateDialog(*this, date)) SetDate(date);
}

// ---------------------------------------------------------------- date dialog

BarDateDialogLayout DateDialogLayout(const BarCalendarMetrics& M, int NavW, int NavH, int EditH, bool ShowToday,
                                     bool ShowClear) {
    BarDateDialogLayout out;
    // A quarter of the button height serves as margin and gap. With button height 20, Today width
    // 60, a navigator of 175 by 150 and an edit height of 21, m is 5, w 90 and h 23, which gives a
    // client area of 280 by 186.
    const int m = M.ButtonsHeight / 4;
    const int w = MulDiv(M.TodayButtonWidth, 3, 2);
    const int h = MulDiv(M.ButtonsHeight, 7, 6);
    out.ClientWidth = NavW + w + 3 * m;
    out.ClientHeight = 3 * m + EditH + NavH;
    out.Edit = {m, m, m + NavW, m + EditH};
    out.Navigator = {m, out.Edit.Bottom + m, m + NavW, out.Edit.Bottom + m + NavH};
    const int x = out.Edit.Right + m;
    out.Ok = {x, m, x + w, m + h};
    out.Cancel = {x, out.Ok.Bottom + m, x + w, out.Ok.Bottom + m + h};
    // Today and Clear are placed from the bottom edge, and Today keeps its place when Clear is
    // hidden. In the example Today spans 130 to 153 and Clear 158 to 181. A button not shown keeps
    // its default rectangle.
    if (ShowToday) out.Today = {x, out.ClientHeight - 2 * m - 2 * h, x + w, out.ClientHeight - 2 * m - h};
    if (ShowClear) out.Clear = {x, out.ClientHeight - m - h, x + w, out.ClientHeight - m};
    return out;
}

BarDateDialogRules::BarDateDialogRules(TuxBarDateNavigator& Navigator, BarDate Date) : nav_(&Navigator) {
    edit_ = DateComboDateToText(Date, nav_->Locale());
    nav_->SetFirstDate(Date == NullDate ? BarToday() : Date);
    nav_->SelectDate(Date);
}

// The navigator follows the typing as soon as the text is a date. Half-typed text leaves its
// selection alone, and empty text clears it.
void BarDateDialogRules::EditChanged(const std::string& Text) {
    edit_ = Text;
    if (writing_) return;
    const BarDate d = DateComboTextToDate(Text, nav_->Locale(), BarToday());
    if (d != NullDate) nav_->SelectDate(d);
    else if (Text.empty()) nav_->SelectDate(NullDate);
}

void BarDateDialogRules::NavigatorDateSelected() {
    writing_ = true;
    edit_ = DateComboDateToText(nav_->GetSelStart(), nav_->Locale());
    writing_ = false;
}

void BarDateDialogRules::Today() {
    nav_->SelectDate(BarToday());
    // SelectDate does not report a choice by itself, so the text is brought up to date here; Clear
    // does the same.
    NavigatorDateSelected();
}

void BarDateDialogRules::Clear() {
    nav_->SelectDate(NullDate);
    NavigatorDateSelected();
}

// The text decides, not the navigator: text that is no date gives NullDate even if a day is still
// selected.
BarDate BarDateDialogRules::Result() const { return DateComboTextToDate(edit_, nav_->Locale(), BarToday()); }

// ---------------------------------------------------------------- start-up

BarCalendarUnit::~BarCalendarUnit() {
    if (starts_ > 0) {
        // Drops any further starts, so that the one Stop below reaches zero and the library keeps
        // no pointer to a dead unit.
        starts_ = 1;
        Stop();
    }
}

void BarCalendarUnit::Start(const BarDateLocale& Locale, int LocaleFirstDay) {
    // Starts are counted, and the first one sets everything up. Later calls only raise the count,
    // and their locale is ignored.
    if (starts_++ > 0) return;
    locale_ = Locale;
    locale_.FirstDayOfWeek = FirstDayFromLocaleValue(LocaleFirstDay);
    TodayCaption = ResText(Res::BarDateToday);
    ClearCaption = ResText(Res::BarDateClear);
    library_->Calendar = this;
}

void BarCalendarUnit::Stop() {
    // A Stop without a Start is ignored, and the unit stays registered until the last start has
    // been matched.
    if (starts_ == 0 || --starts_ > 0) return;
    // Another unit may have registered itself in the meantime; its entry must stay.
    if (library_->Calendar == this) library_->Calendar = nullptr;
}

}  // namespace qv

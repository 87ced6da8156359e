/*
 * Converts between calendar dates and DateTimeValue, a day count from 1899-12-30 with the time of
 * day as its fraction, and supplies replaceable sources for the current time, the user and
 * computer names and the display form of dates. Both conversions pass through a day number
 * relative to 1970-01-01. GetClock and GetIdentity return the installed object, or a system
 * default while none is installed. The installed objects and the formatter are plain globals
 * without a lock, so replacing one while another thread uses it is a data race.
 */
#include "core/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

// Not owned; null selects the system default.
const Clock* g_clock = nullptr;
const Identity* g_identity = nullptr;

// Days from 0001-01-01 (proleptic Gregorian) to the given date, after the civil-from-days
// algorithm of H. Hinnant.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, which puts the leap day at the very
    // end of the counted year.
    y -= m <= 2;
    // The shift by 399 makes the division round down for negative years as well, so yoe stays
    // within 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of a year that begins in March: 1 March gives 0 and 29 February 337 + 28 = 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;  // days since 1970-01-01
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day number before dividing by 365, so the last day of a leap
    // year does not slip into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Comes to -25569, so 1970-01-01 is day 25569 of DateTimeValue.
const std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // day 0 of DateTimeValue

const SystemClock& DefaultClock() {
    static SystemClock clock;
    return clock;
}

const SystemIdentity& DefaultIdentity() {
    static SystemIdentity identity;
    return identity;
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
    // The month is checked here before it serves as an index into kDays.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + ((month == 2 && leap) ? 1 : 0);
    return day <= last;
}

DateTimeValue EncodeDateTime(const DateTimeParts& p) {
    const double days = static_cast<double>(DaysFromCivil(p.year, static_cast<unsigned>(p.month),
                                                          static_cast<unsigned>(p.day)) - kEpochOffset);
    // 06:00 gives 0.25. On 1899-12-29, day -1, the result is therefore -1.25 and not -0.75.
    const double time = (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.millisecond) / 86400000.0;
    // Before day 0 the time of day still counts forward from the date (the stored convention).
    return days >= 0 ? days + time : days - time;
}

DateTimeParts DecodeDateTime(DateTimeValue value) {
    DateTimeParts p;
    double whole = std::trunc(value);
    // The absolute value undoes the sign convention of EncodeDateTime: -1.25 splits into day -1
    // and 0.25, which is 06:00.
    double ms = std::nearbyint(std::fabs(value - whole) * 86400000.0);
    // Rounding to milliseconds can fill up a whole day, which would show as hour 24;
    // 1.999999999999 becomes day 2 at 00:00.
    if (ms >= 86400000.0) {
        ms -= 86400000.0;
        whole += value >= 0 ? 1 : -1;
    }
    CivilFromDays(static_cast<std::int64_t>(whole) + kEpochOffset, p.year, p.month, p.day);
    auto msInt = static_cast<long long>(ms);
    p.hour = static_cast<int>(msInt / 3600000);
    p.minute = static_cast<int>(msInt / 60000 % 60);
    p.second = static_cast<int>(msInt / 1000 % 60);
    p.millisecond = static_cast<int>(msInt % 1000);
    return p;
}

std::string DateTimeToText(DateTimeValue value) {
    const DateTimeParts p = DecodeDateTime(value);
    char buf[64];
    // Milliseconds are cut off, not rounded, so a value read back from this text can be up to 999
    // ms earlier.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return buf;
}

namespace {

DateTimeFormatter& DisplayFormatter() {
    static DateTimeFormatter formatter;
    return formatter;
}

}  // namespace

std::string DisplayDateTimeText(DateTimeValue value) {
    const DateTimeFormatter& formatter = DisplayFormatter();
    return formatter ? formatter(value) : DateTimeToText(value);
}

void SetDisplayDateTimeFormatter(DateTimeFormatter formatter) { DisplayFormatter() = std::move(formatter); }

// The old formatter is moved out in the initializer, before the body overwrites it. Guards have to
// end in reverse order for the right one to come back.
ScopedDisplayDateTimeFormatter::ScopedDisplayDateTimeFormatter(DateTimeFormatter formatter)
    : previous_(std::move(DisplayFormatter())) {
    DisplayFormatter() = std::move(formatter);
}

ScopedDisplayDateTimeFormatter::~ScopedDisplayDateTimeFormatter() { DisplayFormatter() = std::move(previous_); }

DateTimeValue SystemClock::Now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Taken from the same clock reading as the seconds, so the two cannot fall into different
    // seconds by a second call.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, static_cast<int>(ms)});
}

std::string SystemIdentity::UserName() const {
    // The entry of the effective user goes before the environment, which a caller can set freely.
    // getpwuid returns shared storage, so the name is copied into the result at once.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    for (const char* var : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return {};
}

std::string SystemIdentity::ComputerName() const {
    char buf[256] = {};
    // The last byte is held back and stays zero, because a name cut to the buffer size need not be
    // terminated.
    if (gethostname(buf, sizeof(buf) - 1) != 0) return {};
    return buf;
}

const Clock& GetClock() { return g_clock ? *g_clock : DefaultClock(); }
void SetClock(const Clock* clock) { g_clock = clock; }
const Identity& GetIdentity() { return g_identity ? *g_identity : DefaultIdentity(); }
void SetIdentity(const Identity* identity) { g_identity = identity; }

std::string GetWindowsUserName() {
    const std::string name = Trim(GetIdentity().UserName());
    if (name.empty() || name == "#") return ResText(Res::UnknownUser);
    return name;
}

// Keeps just a pointer, so the clock has to outlive the guard, and nested guards have to end in
// reverse order.
ScopedClock::ScopedClock(const Clock& clock) : previous_(g_clock) { g_clock = &clock; }
ScopedClock::~ScopedClock() { g_clock = previous_; }
ScopedIdentity::ScopedIdentity(const Identity& identity) : previous_(g_identity) { g_identity = &identity; }
ScopedIdentity::~ScopedIdentity() { g_identity = previous_; }

}  // namespace qv

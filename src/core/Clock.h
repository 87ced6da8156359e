#pragma once
// Current time and the day-number form in which the system stores dates: days since
// 1899-12-30, the fraction giving the time of day (so 39448.5 is noon of 2008-01-01).
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

using DateTimeValue = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

DateTimeValue EncodeDateTime(const DateTimeParts& parts);
// Splits a day number; the millisecond is rounded to the nearest one.
DateTimeParts DecodeDateTime(DateTimeValue value);
bool IsValidDate(int year, int month, int day);
// "yyyy-mm-dd hh:nn:ss": the fixed, locale-free date-time text of stored files (settings,
// calibration sets, file headers), read back by their readers whatever the locale.
std::string DateTimeToText(DateTimeValue value);

// The date and time as the user reads them (modification stamps, "Modification time" items): the
// installed display formatter, which the Qt layer sets at start-up from the user's short date and
// long time format. Without one (tests, headless runs) it is DateTimeToText, so those texts stay
// fixed. An empty formatter restores that default.
using DateTimeFormatter = std::function<std::string(DateTimeValue)>;
std::string DisplayDateTimeText(DateTimeValue value);
void SetDisplayDateTimeFormatter(DateTimeFormatter formatter);

// Installs a display formatter for the lifetime of the guard and restores the previous one.
class ScopedDisplayDateTimeFormatter {
public:
    explicit ScopedDisplayDateTimeFormatter(DateTimeFormatter formatter);
    ~ScopedDisplayDateTimeFormatter();
    ScopedDisplayDateTimeFormatter(const ScopedDisplayDateTimeFormatter&) = delete;
    ScopedDisplayDateTimeFormatter& operator=(const ScopedDisplayDateTimeFormatter&) = delete;

private:
    DateTimeFormatter previous_;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time now.
    virtual DateTimeValue Now() const = 0;
};

class SystemClock : public Clock {
public:
    DateTimeValue Now() const override;
};

// Test double: a clock that stands still until set.
class FixedClock : public Clock {
public:
    explicit FixedClock(DateTimeValue now = 0) : now_(now) {}
    DateTimeValue Now() const override { return now_; }
    void Set(DateTimeValue now) { now_ = now; }

private:
    DateTimeValue now_;
};

// The user and the machine the program runs for.
class Identity {
public:
    virtual ~Identity() = default;
    virtual std::string UserName() const = 0;
    virtual std::string ComputerName() const = 0;
};

class SystemIdentity : public Identity {
public:
    std::string UserName() const override;
    std::string ComputerName() const override;
};

class FixedIdentity : public Identity {
public:
    FixedIdentity(std::string user, std::string computer) : user_(std::move(user)), computer_(std::move(computer)) {}
    std::string UserName() const override { return user_; }
    std::string ComputerName() const override { return computer_; }

private:
    std::string user_;
    std::string computer_;
};

// The installed clock and identity (the system ones unless a test installs its own; not owned).
const Clock& GetClock();
void SetClock(const Clock* clock);
const Identity& GetIdentity();
void SetIdentity(const Identity* identity);

// The log-on name of the operating-system user (GetIdentity()), trimmed; the resource text
// "Unknown User" when it is empty or "#".
std::string GetWindowsUserName();

class ScopedClock {
public:
    explicit ScopedClock(const Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* previous_;
};

class ScopedIdentity {
public:
    explicit ScopedIdentity(const Identity& identity);
    ~ScopedIdentity();
    ScopedIdentity(const ScopedIdentity&) = delete;
    ScopedIdentity& operator=(const ScopedIdentity&) = delete;

private:
    const Identity* previous_;
};

}  // namespace qv

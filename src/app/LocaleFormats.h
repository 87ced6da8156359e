#pragma once
// The user's locale in the texts the code below the GUI shows: the decimal separator of numbers
// in lists and the date and time of stamps. Stored texts never follow the locale.
#include <QLocale>

#include <string>

#include "core/Clock.h"

namespace qv {

// Value in the locale's short date format and long time format (without a time zone, which a
// day number does not carry), as record text.
std::string LocaleDateTimeText(const QLocale& locale, DateTimeValue value);

// Makes the display decimal separator and the display date and time follow `locale`.
void InstallLocaleFormats(const QLocale& locale);

}  // namespace qv

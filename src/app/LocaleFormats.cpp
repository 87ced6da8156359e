#include "app/LocaleFormats.h"

#include <QDateTime>

#include "app/QtNotifier.h"
#include "core/HeaderFooterText.h"
#include "core/NumberText.h"

namespace qv {
namespace {

// The locale's long time format without its time-zone fields ("t" .. "tttt" outside quotes).
QString TimeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QChar('\'')) quoted = !quoted;
        if (!quoted && c == QChar('t')) continue;
        result += c;
    }
    return result.simplified();
}

}  // namespace

std::string LocaleDateTimeText(const QLocale& locale, DateTimeValue value) {
    const DateTimeParts p = DecodeDateTime(value);
    const QDate date(p.year, p.month, p.day);
    const QTime time(p.hour, p.minute, p.second);
    QString text = locale.toString(date, QLocale::ShortFormat) + ' ' + locale.toString(time, TimeFormatWithoutZone(locale));
    // Narrow and no-break spaces (before AM/PM in newer locale data) become plain blanks.
    text.replace(QChar(0x202F), QChar(' ')).replace(QChar(0x00A0), QChar(' '));
    return ToRecordText(text);
}

void InstallLocaleFormats(const QLocale& locale) {
    const QString point = locale.decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80) SetDisplayDecimalSeparator(point.at(0).toLatin1());
    SetDisplayDateTimeFormatter([locale](DateTimeValue value) { return LocaleDateTimeText(locale, value); });
    // The "&[Date]" field of printed headers and footers: the user's short date.
    SetHeaderFooterDateFormatter([locale](DateTimeValue value) {
        const DateTimeParts p = DecodeDateTime(value);
        return ToRecordText(locale.toString(QDate(p.year, p.month, p.day), QLocale::ShortFormat));
    });
}

}  // namespace qv

// The date texts a user types into a date combo or its dialog, read in a month-first and a
// day-first locale, and the same bytes taken as a locale's short date format. Whatever the text,
// reading ends with no date or a valid one, and the text the combo then shows reads back to the
// same date; any format writes a text.
#include "FuzzSupport.h"
#include "bars/BarCalendar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    const std::string_view text = fuzz::Input(data, size);
    BarDateLocale us;
    BarDateLocale de;
    de.ShortDateFormat = "dd.MM.yyyy";
    de.ShortDayNames = {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."};
    const BarDate today = MakeBarDate(2026, 5, 13);
    for (const BarDateLocale& l : {us, de}) {
        const BarDate d = DateComboTextToDate(text, l, today);
        if (d == NullDate) continue;
        QV_FUZZ_CHECK(d >= MakeBarDate(100, 1, 1) && d <= MakeBarDate(9999, 12, 31));
        QV_FUZZ_CHECK(DateComboTextToDate(DateComboDateToText(d, l), l, today) == d);
    }
    BarDateLocale odd;
    odd.ShortDateFormat = std::string(text.substr(0, 64));
    QV_FUZZ_CHECK(DateToText(today, odd).size() <= 64 * 9);
    return 0;
}

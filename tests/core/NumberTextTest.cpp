#include <gtest/gtest.h>

#include "../common/CommaLocale.h"
#include "../common/ExpectRaises.h"
#include "core/Errors.h"
#include "core/NumberText.h"

namespace qv {
namespace {

using test::CommaLocale;

TEST(StoredNumbers, FloatToStrPointIgnoresTheLocale) {
    CommaLocale comma;
    ASSERT_TRUE(comma.cLocaleActive()) << "the de_DE.UTF-8 locale is missing (scripts/install-deps makes it)";
    EXPECT_EQ(FloatToStrPoint(1.540598L), "1.54059800");
    EXPECT_EQ(FloatToStrPoint(1.540598), "1.54059800");
    EXPECT_EQ(FloatToStrPoint(-0.5L), "-0.50000000");
    EXPECT_EQ(FloatToStrPoint(123456.789L), "123456.78900000");
    EXPECT_EQ(FloatToStrPoint(-1e-12L), "0.00000000");
    EXPECT_EQ(FloatToStrPoint(1e20L), "100000000000000000000.00000000");
    EXPECT_EQ(FloatToStrDecimals(3, 2.0f), "2.000");
    EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloatPoint("1.54059800")), 1.540598);
    // A parser that followed the locale would read 2.5 here.
    test::ExpectRaises([] { StrToFloatPoint("2,5"); }, "_Util - StrToFloatPoint: 2,5is a invalid floating point value!");
}

TEST(StoredNumbers, StrToFloatPointAcceptsOnlyTheStoredForm) {
    const std::pair<const char*, double> good[] = {
        {"  2.5", 2.5}, {"-0.25", -0.25}, {"+3", 3}, {"1e3", 1000}, {"1.5E-2", 0.015}, {"7.", 7}, {".5", 0.5}};
    for (auto [text, v] : good) EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloatPoint(text)), v) << text;
    const char* bad[] = {"2,5", "2.5 ", "", " ", "abc", "1e", "--1", "inf", "nan", "1.2.3", "1e999", "0x10"};
    for (const char* text : bad) {
        try {
            StrToFloatPoint(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      "_Util - StrToFloatPoint: " + std::string(text) + "is a invalid floating point value!");
        }
    }
}

TEST(StoredNumbers, ValuesBeforeABracket) {
    EXPECT_FLOAT_EQ(StrToFloatBeforeBracket("1.5406(3)", -1), 1.5406f);
    EXPECT_FLOAT_EQ(StrToFloatBeforeBracket(" 5.4301 ", -1), 5.4301f);
    EXPECT_FLOAT_EQ(StrToFloatBeforeBracket("", -1), -1.0f);
    EXPECT_FLOAT_EQ(StrToFloatBeforeBracket("(2)", 1.54f), 1.54f);
    EXPECT_FLOAT_EQ(StrToFloatBeforeBracket("abc", 7), 7.0f);
    EXPECT_EQ(StrToIntBeforeBracket("12(3)", 0), 12);
    EXPECT_EQ(StrToIntBeforeBracket("1.5(3)", -1), -1);
}

TEST(StoredNumbers, IntegerTexts) {
    EXPECT_EQ(StrToInt(" -42"), -42);
    EXPECT_EQ(StrToInt("+7"), 7);
    EXPECT_EQ(StrToIntDef("12a", -1), -1);
    EXPECT_EQ(StrToIntDef("2147483648", -1), -1);
    try {
        StrToInt("1.0");
        ADD_FAILURE();
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'1.0' is not a valid integer value");
    }
    EXPECT_EQ(FormatIntWidth(42, 6), "    42");
    EXPECT_EQ(FormatFixedWidth(1.5405980, 12, 7), "   1.5405980");
}

TEST(StoredNumbers, FormatValueWithEsd) {
    const struct {
        float value, esd;
        const char* text;
    } cases[] = {
        {5.4301f, 0.00017f, "5.4301(2)"},  // 1 followed by 7 rounds up at the fourth decimal
        {5.4301f, 0.00012f, "5.4301(1)"},
        {90.00003f, 0.0f, "90"},
        {119.99995f, 0.0f, "120"},
        {5.4301f, 0.0f, "5.430100"},
        {1.2345f, 0.00096f, "1.235(1)"},  // 9 rounded up carries into the decimal before
        {10.0f, 1e-9f, "10.000000"},
        {5.43f, 2.6f, "5(3)"},            // uncertainty of whole units
    };
    for (const auto& c : cases) EXPECT_EQ(FormatValueWithEsd(c.value, c.esd), c.text) << c.value << " " << c.esd;
}

TEST(StoredNumbers, DisplaySeparatorOnlyAffectsShownNumbers) {
    SetDisplayDecimalSeparator(',');
    EXPECT_EQ(FormatValueWithEsd(5.4301f, 0.00017f), "5,4301(2)");
    EXPECT_EQ(FloatToStrPoint(0.5L), "0.50000000");
    SetDisplayDecimalSeparator('.');
}

TEST(StoredNumbers, FixedPrecisionSwitchesToScientificForLongIntegers) {
    EXPECT_EQ(FormatFixedPrecision(123.456789L, 7, 6), "123.456800");
    EXPECT_EQ(FormatFixedPrecision(123456789.0L, 7, 2), "1.234568E+008");
    EXPECT_TRUE(SameWithin(1.0f, 1.05f, 0.1f));
    EXPECT_FALSE(SameWithin(1.0f, 1.2f, 0.1f));
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include "controls/NumericText.h"

namespace qv {
namespace {

TEST(NumericTextTest, KeyActionsPerKind) {
    struct Case {
        NumberKind kind;
        char key, separator;
        KeyAction expected;
    };
    const Case cases[] = {
        {NumberKind::Real, '7', '.', KeyAction::Insert},   {NumberKind::Real, 'e', '.', KeyAction::Insert},
        {NumberKind::Real, '.', '.', KeyAction::Insert},   {NumberKind::Real, '.', ',', KeyAction::Reject},
        {NumberKind::Real, ',', ',', KeyAction::Insert},   {NumberKind::Real, 'x', '.', KeyAction::Reject},
        {NumberKind::Integer, '-', '.', KeyAction::Insert}, {NumberKind::Integer, '.', '.', KeyAction::Reject},
        {NumberKind::Integer, 'E', '.', KeyAction::Reject}, {NumberKind::Cardinal, '-', '.', KeyAction::Reject},
        {NumberKind::Cardinal, '+', '.', KeyAction::Reject}, {NumberKind::Cardinal, 8, '.', KeyAction::Delete},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetKeyAction(c.kind, c.key, c.separator), c.expected) << c.key << " with " << c.separator;
}

TEST(NumericTextTest, CandidatesReplaceTheSelectionOrTheCharacterAtTheCaret) {
    EXPECT_EQ(CandidateInsert("1234", {1, 2}, "9"), "194");
    EXPECT_EQ(CandidateInsert("12", {2, 0}, "5"), "125");
    EXPECT_EQ(CandidateBackspace("123", {2, 0}), "13");
    EXPECT_EQ(CandidateBackspace("123", {0, 0}), "123");
    EXPECT_EQ(CandidateBackspace("123", {0, 2}), "3");
    EXPECT_EQ(CandidateDelete("123", {0, 0}), "23");
    EXPECT_EQ(CandidateDelete("123", {3, 0}), "123");
    EXPECT_EQ(CandidateInsert(std::string(300, '1'), {0, 0}, "2").size(), 255u);
}

TEST(NumericTextTest, ValidityOfCandidates) {
    struct Case {
        NumberKind kind;
        const char* text;
        char separator;
        bool valid;
    };
    const Case cases[] = {
        {NumberKind::Real, "", '.', true},          {NumberKind::Real, "-", '.', true},
        {NumberKind::Real, "+", '.', true},         {NumberKind::Real, "1E3", '.', true},
        {NumberKind::Real, "12a", '.', false},      {NumberKind::Real, "1E", '.', true},
        {NumberKind::Real, "1E-", '.', true},       {NumberKind::Real, "E3", '.', false},
        {NumberKind::Real, "1E3.5", '.', false},    {NumberKind::Real, "-,", ',', true},
        {NumberKind::Real, "1.5", '.', true},       {NumberKind::Real, "1.5", ',', false},
        {NumberKind::Real, "1,5", ',', true},       {NumberKind::Real, "1..5", '.', false},
        {NumberKind::Real, "-.5", '.', true},       {NumberKind::Real, "1 2", '.', false},
        {NumberKind::Integer, "-12", '.', true},    {NumberKind::Integer, "2147483648", '.', false},
        {NumberKind::Integer, "1.0", '.', false},   {NumberKind::Cardinal, "4294967295", '.', true},
        {NumberKind::Cardinal, "4294967296", '.', false},
        // beyond the double range, though "more digits" would continue the text
        {NumberKind::Real, "1E400", '.', false},    {NumberKind::Real, "-1E309", '.', false},
        {NumberKind::Real, "1E308", '.', true},     {NumberKind::Real, "1E-400", '.', true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsTextValid(c.kind, c.text, c.separator), c.valid) << c.text;
}

TEST(NumericTextTest, TextValuesReadEmptyAsZeroAndGarbageAsTheMinimum) {
    EXPECT_EQ(RealTextValue("", '.', 5), 0);
    EXPECT_EQ(RealTextValue("-", '.', 5), 5);
    EXPECT_EQ(RealTextValue("1E", '.', 5), 5);  // a beginning is no value yet
    EXPECT_DOUBLE_EQ(static_cast<double>(RealTextValue("2,5", ',', 0)), 2.5);
    EXPECT_EQ(IntegerTextValue("-", 1), 1);
    EXPECT_EQ(IntegerTextValue("+7", 1), 7);
    EXPECT_EQ(CardinalTextValue("4294967297", 3), 1u);  // the low 32 bits
    EXPECT_EQ(CardinalTextValue("x", 3), 3u);
}

TEST(NumericTextTest, ClampingReportsTheSide) {
    EXPECT_EQ(ClampValue<long double>(150, true, 0, 100).value, 100);
    EXPECT_EQ(ClampValue<long double>(150, true, 0, 100).side, ClampSide::Overflow);
    EXPECT_EQ(ClampValue<int>(-1, true, 0, 100).side, ClampSide::Underflow);
    EXPECT_EQ(ClampValue<int>(100, true, 0, 100).side, ClampSide::None);
    EXPECT_EQ(ClampValue<int>(150, false, 0, 100).value, 150);
    EXPECT_EQ(ClampValue<int>(7, true, 0, 0).value, 0);  // both limits left at 0
}

TEST(NumericTextTest, FormatStrings) {
    EXPECT_EQ(FormatNumber("%1.2f", 100.0L, '.'), "100.00");
    EXPECT_EQ(FormatNumber("%1.2f", 0.955L, ','), "0,95");  // 0.955 is 0.95499.. in binary
    EXPECT_EQ(FormatNumber("%8.3f", -1.5L, '.'), "  -1.500");
    EXPECT_EQ(FormatNumber("%g", 0.1L, '.'), "0.1");
    EXPECT_EQ(FormatNumber("%g", 1e20L, '.'), "1E20");
    EXPECT_EQ(FormatNumber("%g", 1.5e-7L, ','), "1,5E-7");
    EXPECT_EQ(FormatNumber("%g", 123456.0L, '.'), "123456");
    EXPECT_EQ(FormatNumber("%e", 1234.5L, '.'), "1.23450000000000E+003");
    EXPECT_EQ(FormatNumber("%n", 1234567.891L, '.'), "1,234,567.89");
    EXPECT_EQ(FormatNumber("%d", std::int64_t{-42}, '.'), "-42");
    EXPECT_EQ(FormatNumber("%u", std::int64_t{4294967295LL}, '.'), "4294967295");
    EXPECT_EQ(FormatNumber("%d", 7.9L, '.'), "7");
    EXPECT_EQ(FormatNumber("%1.2f %%", 5.0L, '.'), "5.00 %");
    EXPECT_EQ(FormatNumber("%x", 5.0L, '.'), "%x");  // no known conversion: the text stays
}

}  // namespace
}  // namespace qv

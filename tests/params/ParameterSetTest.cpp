/*
 * Checks how a parameter set is stored as text, a row of fields that are each closed by a
 * semicolon. The field tests pass literal text to the static readers of TParameterSet, and some of
 * them repeat the read through ValueFields so that the two readers cannot drift apart. The other
 * tests fill a TPSUserBatch, write it with GetParameterValues and pick fields out again. They lean
 * on the fixture's clock, which stands at 39448.5, wherever a zero time is written.
 */
#include <string>

#include <gtest/gtest.h>

#include "../common/CommaLocale.h"
#include "../common/ExpectRaises.h"
#include "ParamsFixture.h"
#include "core/Errors.h"
#include "core/UserSettings.h"
#include "params/ParameterSet.h"
#include "params/UserBatch.h"

namespace qv {
namespace {

using test::ParamsTest;

struct FieldCase {
    const char* text;
    int index;
    const char* expected;
};

// Fields count from 1, and index 0 reads like index 1. A field exists once its semicolon is there:
// "a;b" gives "a" for 1 but an empty string for 2. An index past the end also gives an empty
// string and does not throw.
TEST(ParameterSetFields, StringValueReadsOnlyClosedFields) {
    const FieldCase cases[] = {
        {"a;b;c;", 1, "a"}, {"a;b;c;", 3, "c"}, {"a;b;c;", 4, ""},  {"a;b;c;", 5, ""},
        {"a;b", 2, ""},     {"a;b", 1, "a"},    {"", 1, ""},        {"a;;c;", 2, ""},
        {";x;", 1, ""},     {";x;", 2, "x"},    {"a;b;c;", 0, "a"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(TParameterSet::GetStringValue(c.index, c.text), c.expected) << c.text << " #" << c.index;
        // The one-pass reader of long texts reads every field alike.
        if (c.index >= 1) {
            EXPECT_EQ(ValueFields(c.text).String(c.index), c.expected) << c.text << " #" << c.index;
        }
    }
}

// The field has to be exactly "1". Both "01" and " 1" read as false, so neither a leading zero nor
// a space is forgiven.
TEST(ParameterSetFields, OnlyOneIsTrue) {
    for (const char* field : {"true", "0", "01", "", " 1", "2"}) {
        const std::string text = std::string("x;") + field + ";";
        EXPECT_FALSE(TParameterSet::GetBooleanValue(2, text)) << field;
        EXPECT_FALSE(ValueFields(text).Boolean(2)) << field;
    }
    EXPECT_TRUE(TParameterSet::GetBooleanValue(2, "x;1;"));
    EXPECT_FALSE(TParameterSet::GetBooleanValue(3, "x;1;"));  // missing field
}

TEST(ParameterSetFields, NumbersRaiseOnBadText) {
    EXPECT_EQ(TParameterSet::GetIntegerValue(2, "x;-42;"), -42);
    EXPECT_THROW(TParameterSet::GetIntegerValue(2, "x;4.2;"), ConvertError);
    EXPECT_THROW(TParameterSet::GetIntegerValue(3, "x;4;"), ConvertError);  // a missing field is no integer
    EXPECT_DOUBLE_EQ(static_cast<double>(TParameterSet::GetFloatValue(1, "1.54059800;")), 1.540598);
    // The message quotes the field without its closing semicolon, and a comma is no decimal sign
    // here.
    test::ExpectRaises([] { TParameterSet::GetFloatValue(1, "1,5;"); },
                       "_Util - StrToFloatPoint: 1,5is a invalid floating point value!");
    EXPECT_THROW(TParameterSet::GetFloatValue(2, "1.5;"), Exception);
}

TEST(ParameterSetFields, DateTimeMustLieInTheCalendar) {
    EXPECT_DOUBLE_EQ(TParameterSet::GetDateTimeValue(1, "39448.50000000;"), 39448.5);
    EXPECT_DOUBLE_EQ(TParameterSet::GetDateTimeValue(1, "-693593;"), -693593.0);  // 0001-01-01
    // Day numbers beyond the years 1 .. 9999 do not read (they could not be shown as dates).
    for (const char* text : {"1e300;", "2958466;", "-693594;", "-1e20;"}) {
        // 2958466 is the day after 9999-12-31 and -693594 the day before 0001-01-01, so these two
        // texts lie directly outside the limits.
        EXPECT_THROW(TParameterSet::GetDateTimeValue(1, text), ConvertError) << text;
        EXPECT_THROW(ValueFields(text).DateTime(1), ConvertError) << text;
    }
}

TEST_F(ParamsTest, DefaultSetWritesTheBuiltInStamp) {
    const TPSUserBatch batch;
    EXPECT_EQ(batch.Name, "Default");
    // 27 characters cover the first two fields with their semicolons: 15 for the time and 12 for
    // the editor.
    EXPECT_EQ(batch.GetParameterValues().substr(0, 27), "37711.00000000;Dravonetics;");
}

// A set's own text keeps an empty editor empty, whoever's settings the program holds; the
// collection writes the current user there (AnUnstampedSetIsWrittenWithTheCurrentUser).
TEST_F(ParamsTest, EmptyStampIsWrittenAsNowAndTheEditorAsItIs) {
    TPSUserBatch batch;
    batch.ModificationTime = 0;
    batch.ModificationEditor.clear();
    // With a user name set, a writer that filled in the current user would fail the check of field
    // 2.
    GetUserSettings().FullUserName = "A. Nalyst";
    EXPECT_EQ(TParameterSet::GetStringValue(1, batch.GetParameterValues()), "39448.50000000");
    EXPECT_EQ(TParameterSet::GetStringValue(2, batch.GetParameterValues()), "");
    // The set itself keeps its empty stamp.
    EXPECT_EQ(batch.ModificationTime, 0);
    EXPECT_EQ(batch.ModificationEditor, "");
}

TEST_F(ParamsTest, StampSurvivesACommaLocale) {
    // The object lives to the end of the test, so both the writing and the reading back run under
    // the comma locale.
    test::CommaLocale comma;
    TPSUserBatch batch;
    batch.ModificationTime = 39448.25;
    const std::string text = batch.GetParameterValues();
    EXPECT_EQ(TParameterSet::GetStringValue(1, text), "39448.25000000");
    EXPECT_DOUBLE_EQ(TPSUserBatch::ReadFromString("X", text)->ModificationTime, 39448.25);
}

TEST_F(ParamsTest, WriteToIniFileWritesNameAndValueText) {
    TPSUserBatch batch;
    batch.Name = "Weekly check";
    SettingsStore store;
    batch.WriteToIniFile(store, "TColPSUserBatch");
    EXPECT_EQ(store.ReadSectionValues("TColPSUserBatch"), (test::Pairs{{"Weekly check", batch.GetParameterValues()}}));
}

TEST(ParameterSetMessages, LoadErrorText) {
    EXPECT_EQ(LoadErrorText("Peak List Parameter Set"),
              "Error during load of Peak List Parameter Set. Peak List Parameter Set reset to default.");
}

}  // namespace
}  // namespace qv

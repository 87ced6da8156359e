/*
 * Turns parameter sets into semicolon-closed value text and back, and tests stored numbers against
 * the ranges of their dialogs. Writing starts with BaseValueText and goes on through the Append
 * functions. Reading picks fields by position, either with the static getters, which scan the text
 * anew at each call, or through ValueFields, which splits it once. Failed conversions and range
 * checks raise exceptions that pass through here; LoadGuarded is what turns them into an error box
 * and a default set.
 */
#include "params/ParameterSet.h"

#include <charconv>
#include <system_error>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/UserStamps.h"

namespace qv {

namespace {

// 31 March 2003 00:00, the time stamp of every built-in set.
constexpr DateTimeValue kDefaultModificationTime = 37711.0;
// The day numbers of 0001-01-01 00:00 and of the day after 9999-12-31: the range of dates.
constexpr DateTimeValue kFirstDay = -693593.0;
constexpr DateTimeValue kEndDay = 2958466.0;

// A day number beyond the calendar would break every later use of the stamp, so it does not read.
DateTimeValue ToDateTime(const std::string& text) {
    const auto value = static_cast<DateTimeValue>(StrToFloatPoint(text));
    // The upper end is exclusive, so 2958465.75, 18:00 on the last day, still reads while 2958466
    // does not. Written as a negated test so that a NaN, for which both comparisons are false, is
    // refused too.
    if (!(value >= kFirstDay && value < kEndDay)) throw ConvertError("'" + text + "' is not a valid date and time");
    return value;
}

// The shortest text that reads back as Value, without an exponent.
template <class T>
std::string ShortestFixed(T Value) {
    // Fixed notation writes out every zero: the largest double takes 309 digits and tiny ones over
    // 320 characters, so 400 is enough. to_chars adds no terminating zero, hence the string is
    // built up to result.ptr.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("?");
}

[[noreturn]] void RefuseStoredValue(const std::string& Value, const FieldRange& Range, const std::string& SetName,
                                    const std::string& Field) {
    throw StoredValueOutOfRange(ResText(Res::PsdParameterSet) + " \"" + SetName + "\": " + Field + " " + Value + " " +
                                ResText(Res::StoredValueOutsideRange) + " " + ShortestFixed(Range.Minimum) + " .. " +
                                ShortestFixed(Range.Maximum) + ".");
}

}  // namespace

void CheckStoredValue(std::int32_t Value, const FieldRange& Range, const std::string& SetName, const std::string& Field) {
    const auto value = static_cast<double>(Value);
    if (!(value >= Range.Minimum && value <= Range.Maximum)) RefuseStoredValue(IntToStr(Value), Range, SetName, Field);
}

void CheckStoredValue(float Value, const FieldRange& Range, const std::string& SetName, const std::string& Field) {
    // Both ends are narrowed to float first. With a maximum of 0.1, the stored 0.1f is about
    // 0.1000000015 and would be refused against the double 0.1. The negated form also refuses NaN.
    if (!(Value >= static_cast<float>(Range.Minimum) && Value <= static_cast<float>(Range.Maximum)))
        RefuseStoredValue(ShortestFixed(Value), Range, SetName, Field);
}

void CheckStoredValue(float Value, double Scale, const FieldRange& DialogRange, const std::string& SetName,
                      const std::string& Field) {
    // With a dialog range of 1 to 500 ppm and Scale 1e6, the stored ratio must lie between
    // 0.000001 and 0.0005. Scale must be positive: zero would divide by zero and a negative one
    // would swap the ends.
    const auto low = static_cast<float>(DialogRange.Minimum / Scale);
    const auto high = static_cast<float>(DialogRange.Maximum / Scale);
    if (!(Value >= low && Value <= high))
        RefuseStoredValue(ShortestFixed(static_cast<float>(static_cast<double>(Value) * Scale)), DialogRange, SetName,
                          Field);
}

TParameterSet::TParameterSet()
    : ModificationTime(kDefaultModificationTime), ModificationEditor("Dravonetics"), Name("Default") {}

void TParameterSet::WriteToIniFile(SettingsStore& IniFile, const std::string& Section) const {
    IniFile.WriteString(Section, Name, GetParameterValues());
}

// Skips Index - 1 semicolons, then takes the text up to the next one. In "a;b;c", index 2 gives
// "b", but index 3 gives an empty text because "c" is not closed.
std::string TParameterSet::GetStringValue(int Index, std::string_view ValueText) {
    std::size_t start = 0;
    for (int i = 1; i < Index; ++i) {
        const std::size_t semicolon = ValueText.find(';', start);
        if (semicolon == std::string_view::npos) return {};
        start = semicolon + 1;
    }
    const std::size_t end = ValueText.find(';', start);
    if (end == std::string_view::npos) return {};
    return std::string(ValueText.substr(start, end - start));
}

// A missing field reads as false without an error, whereas the integer and float getters raise on
// the empty text.
bool TParameterSet::GetBooleanValue(int Index, std::string_view ValueText) {
    return GetStringValue(Index, ValueText) == "1";
}

std::int32_t TParameterSet::GetIntegerValue(int Index, std::string_view ValueText) {
    return StrToInt(GetStringValue(Index, ValueText));
}

long double TParameterSet::GetFloatValue(int Index, std::string_view ValueText) {
    return StrToFloatPoint(GetStringValue(Index, ValueText));
}

DateTimeValue TParameterSet::GetDateTimeValue(int Index, std::string_view ValueText) {
    return ToDateTime(GetStringValue(Index, ValueText));
}

std::string TParameterSet::BaseValueText() const {
    std::string text;
    // The present time goes only into the text; the set keeps its 0, so a later call writes a
    // later time.
    AppendField(text, FloatToStrPoint(ModificationTime != 0 ? ModificationTime : GetClock().Now()));
    AppendField(text, ModificationEditor);
    return text;
}

void TParameterSet::ReadBaseFields(std::string_view ValueText) {
    ModificationTime = GetDateTimeValue(1, ValueText);
    ModificationEditor = GetStringValue(2, ValueText);
}

std::string TParameterSet::ModificationInfo() const {
    return ResText(Res::ModificationTime) + " = " + StampDateTimeText(ModificationTime) + ";" +
           ResText(Res::ModificationEditor) + " = " + ModificationEditor + ";";
}

// "37711;X;1;0;" gives "1;0;", and a text of just two closed fields gives an empty one.
std::string FieldsAfterTimeAndEditor(std::string_view ValueText) {
    const std::size_t time = ValueText.find(';');
    const std::size_t editor = time == std::string_view::npos ? time : ValueText.find(';', time + 1);
    return std::string(editor == std::string_view::npos ? ValueText : ValueText.substr(editor + 1));
}

// The fields are views into the caller's text, which must outlive this object; a temporary string
// would leave them dangling.
ValueFields::ValueFields(std::string_view ValueText) {
    std::size_t start = 0;
    for (std::size_t end; (end = ValueText.find(';', start)) != std::string_view::npos; start = end + 1)
        fields_.push_back(ValueText.substr(start, end - start));
}

std::string ValueFields::String(int Index) const {
    if (Index < 1 || Index > Count()) return {};
    return std::string(fields_[static_cast<std::size_t>(Index - 1)]);
}

bool ValueFields::Boolean(int Index) const { return String(Index) == "1"; }

std::int32_t ValueFields::Integer(int Index) const { return StrToInt(String(Index)); }

long double ValueFields::Float(int Index) const { return StrToFloatPoint(String(Index)); }

DateTimeValue ValueFields::DateTime(int Index) const { return ToDateTime(String(Index)); }

// The field is not searched for semicolons: one inside it would split it in two and shift the
// position of every field after it.
void AppendField(std::string& valueText, std::string_view field) {
    valueText += field;
    valueText += ';';
}

void AppendIntField(std::string& valueText, std::int32_t field) { AppendField(valueText, IntToStr(field)); }

void AppendBoolField(std::string& valueText, bool field) { AppendField(valueText, IntToStr(BoolToInt(field))); }

std::string LoadErrorText(const std::string& kind) {
    return ResText(Res::ErrorDuringLoadOf) + " " + kind + ". " + kind + " " + ResText(Res::ResetToDefault) + ".";
}

}  // namespace qv

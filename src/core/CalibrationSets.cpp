/*
 * Converts calibration sets to and from the named sections of a settings store, either the user's
 * own or one opened from a file path. Both groups of public functions go through the same ReadSet
 * and WriteSet, so they share one format and differ in how the store is obtained and saved. Sets
 * are numbered from 1, and the count lies in a section of its own that writing or erasing a single
 * set leaves alone, so a caller adding or removing sets has to keep the two in step. Import and
 * export read all sets of the source before they change the target, because reading a set can
 * throw.
 */
#include "core/CalibrationSets.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

// The names are part of the stored format: changing one cuts off the entries already stored under
// the old text. kCountSection names the section with the count and is also the prefix of the
// section name of each set.
constexpr std::string_view kCountSection = "Calibration Sets";
constexpr std::string_view kCountKey = "Number of calibration sets";
constexpr std::string_view kNameKey = "Calibration name";
constexpr std::string_view kPeakCountKey = "Number of peaks";
constexpr std::string_view kDSpacingsKey = "D spacings";
constexpr std::string_view kIntensitiesKey = "Intensities";
constexpr std::string_view kDateTimeKey = "Date/Time";
constexpr std::string_view kConstantKey = "Constant";
constexpr std::string_view kLinearKey = "Linear";
constexpr std::string_view kQuadraticKey = "Quadratic";
constexpr std::string_view kCubicKey = "Cubic";

std::string SetSection(std::int32_t n) { return std::string(kCountSection) + std::to_string(n); }

// True for "Calibration Sets" followed by a number (any case, as the store compares names).
bool IsSetSection(std::string_view name) {
    // The length test keeps the count section itself out: it has no digits, and all_of over an
    // empty range would be true.
    if (name.size() <= kCountSection.size() || !SameText(name.substr(0, kCountSection.size()), kCountSection))
        return false;
    const std::string_view digits = name.substr(kCountSection.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- Value texts ---------------------------------------------------------------------------

// The items of a list text: each item ends at a ";", text after the last ";" is ignored.
std::vector<std::string_view> ListItems(std::string_view text) {
    std::vector<std::string_view> items;
    // Each pass cuts one item and its ";" off the front, so "1.5;;2" gives "1.5" and an empty item
    // and drops the "2".
    for (std::size_t end = text.find(';'); end != std::string_view::npos; end = text.find(';')) {
        items.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return items;
}

// A stored real, 1.0 when the item does not read as one.
long double RealOrOne(std::string_view item) {
    double value = 0;
    return TryStrToFloatPoint(item, value) ? value : 1.0L;
}

// Fills the array from the front. Surplus items are ignored, and elements without an item keep
// what they held, which ReadSet relies on.
template <typename T, std::size_t N>
void ReadReals(std::string_view text, std::array<T, N>& values) {
    const auto items = ListItems(text);
    const std::size_t n = std::min(items.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) {
        const long double v = RealOrOne(items[i]);
        // A number beyond the range of T, such as 1e39 for a float, has no defined conversion and
        // becomes 1 like unreadable text. A NaN fails the comparison and ends up as 1 too.
        values[i] = std::fabs(v) <= std::numeric_limits<T>::max() ? static_cast<T>(v) : T(1);
    }
}

void ReadIntensities(std::string_view text, std::array<std::uint8_t, kCalibrationLineCount>& values) {
    const auto items = ListItems(text);
    const std::size_t n = std::min(items.size(), values.size());
    // The clamp works on the int before it is narrowed: 300 becomes 255, where a bare cast would
    // wrap it to 44.
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<std::uint8_t>(std::clamp(StrToInt(items[i]), 0, 255));
}

// A coefficient in the stored form (8 decimals) when that reads back to the same value, else
// in the shortest form that does: small coefficients of the higher orders would otherwise lose
// their significant digits.
std::string CoefficientText(long double value) {
    std::string text = FloatToStrPoint(value);
    double back = 0;
    const double exact = static_cast<double>(value);
    // The comparison is made in double, so digits a long double holds beyond that are not kept.
    // 1.5e-9 with 8 decimals reads back as 0 and therefore goes on to to_chars; infinities and NaN
    // keep the first text, as there is no number to restore.
    if (!std::isfinite(exact) || (TryStrToFloatPoint(text, back) && back == exact)) return text;
    char buf[64];
    // Without a precision to_chars gives the shortest text that restores the same double, at most
    // 24 characters, so the buffer is always large enough.
    const auto res = std::to_chars(buf, buf + sizeof buf, exact);
    return std::string(buf, res.ptr);
}

// The flag picks the text form: D spacings need no more than float precision, while the polynomial
// lists go through CoefficientText to survive a round trip as doubles.
template <typename T, std::size_t N>
std::string RealsText(const std::array<T, N>& values, bool coefficients) {
    std::string text;
    for (T v : values) {
        if (coefficients)
            text += CoefficientText(v);
        else
            text += SingleToStrPoint(static_cast<float>(v));
        // The last value gets its ";" too, since ListItems drops an item that has none.
        text += ';';
    }
    return text;
}

std::string IntensitiesText(const std::array<std::uint8_t, kCalibrationLineCount>& values) {
    std::string text;
    for (std::uint8_t v : values) text += std::to_string(v) + ';';
    return text;
}

// Accepts the form DateTimeToText writes, with blanks around it allowed. The value is set after
// the last check, so a false result leaves it untouched.
bool ParseDateTime(std::string_view text, DateTimeValue& value) {
    const std::string t = Trim(text);
    // The exact length comes first, because it keeps the fixed positions used here and below
    // inside the text.
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':') return false;
    auto number = [&t](std::size_t pos, std::size_t len, int& out) {
        // from_chars stops at the first character that does not fit, so a field like "1x" is
        // caught by comparing the end pointer, not by the error code.
        const auto res = std::from_chars(t.data() + pos, t.data() + pos + len, out);
        return res.ec == std::errc() && res.ptr == t.data() + pos + len;
    };
    DateTimeParts p;
    if (!number(0, 4, p.year) || !number(5, 2, p.month) || !number(8, 2, p.day) || !number(11, 2, p.hour) ||
        !number(14, 2, p.minute) || !number(17, 2, p.second))
        return false;
    if (!IsValidDate(p.year, p.month, p.day) || p.hour > 23 || p.minute > 59 || p.second > 59) return false;
    value = EncodeDateTime(p);
    return true;
}

// ---- One set in a store --------------------------------------------------------------------

std::int32_t ReadCount(const SettingsStore& store) { return store.ReadInteger(kCountSection, kCountKey, 0); }

void WriteCount(SettingsStore& store, std::int32_t n) { store.WriteInteger(kCountSection, kCountKey, n); }

// Reads set n into `set`; an intensity that is not an integer raises before `set` changes.
void ReadSet(const SettingsStore& store, TCalibrationSet& set, std::int32_t n) {
    const std::string section = SetSection(n);
    // The copy carries over the list entries the stored texts do not give, and an exception on the
    // way discards just the copy.
    TCalibrationSet read = set;

    // Blanks go in first, or a shorter name would keep the tail of the old one: "Si" over "Quartz"
    // would read "Siartz".
    read.Name.fill(' ');
    const std::string name = store.ReadString(section, kNameKey, "");
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), read.Name.size()), read.Name.begin());

    // Clamped as an int before the cast, so 300 gives 50 and not the 44 left after wrapping.
    read.PeakCount =
        static_cast<std::uint8_t>(std::clamp(store.ReadInteger(section, kPeakCountKey, 0), 0, kCalibrationLineCount));
    ReadReals(store.ReadString(section, kDSpacingsKey, ""), read.DSpacings);
    ReadIntensities(store.ReadString(section, kIntensitiesKey, ""), read.Intensities);
    // A set without a readable date takes a new time at each read, so two reads of it need not
    // compare equal.
    if (!ParseDateTime(store.ReadString(section, kDateTimeKey, ""), read.DateTime)) read.DateTime = GetClock().Now();
    ReadReals(store.ReadString(section, kConstantKey, ""), read.Constant);
    ReadReals(store.ReadString(section, kLinearKey, ""), read.Linear);
    ReadReals(store.ReadString(section, kQuadraticKey, ""), read.Quadratic);
    ReadReals(store.ReadString(section, kCubicKey, ""), read.Cubic);
    set = read;
}

// Leaves saving to the caller, so that import and export can write all sets and then save once.
void WriteSet(SettingsStore& store, const TCalibrationSet& set, std::int32_t n) {
    const std::string section = SetSection(n);
    store.WriteString(section, kNameKey, CharArrayToStr(set.Name));
    store.WriteInteger(section, kPeakCountKey, set.PeakCount);
    store.WriteString(section, kDSpacingsKey, RealsText(set.DSpacings, false));
    store.WriteString(section, kIntensitiesKey, IntensitiesText(set.Intensities));
    store.WriteString(section, kDateTimeKey, DateTimeToText(set.DateTime));
    store.WriteString(section, kConstantKey, RealsText(set.Constant, true));
    store.WriteString(section, kLinearKey, RealsText(set.Linear, true));
    store.WriteString(section, kQuadraticKey, RealsText(set.Quadratic, true));
    store.WriteString(section, kCubicKey, RealsText(set.Cubic, true));
}

// Sets 1..count of a store. A count beyond the number of sections the store holds cannot be
// right (every set has its own section) and is refused before anything is allocated.
std::vector<TCalibrationSet> ReadAllSets(const SettingsStore& store) {
    // A negative count means no sets; it must not reach the cast to size_t, where it would turn
    // into a huge number.
    const std::int32_t count = std::max(ReadCount(store), 0);
    // Sections of any name count here, so this bounds the allocation but does not show that each
    // of the sets 1..count exists.
    if (static_cast<std::size_t>(count) > store.ReadSections().size())
        throw Exception(ResText(Res::CalibrationSetCountInvalid) + " (" + std::to_string(count) + ")");
    // The sets start out default-made, so list entries missing from the store become 0 here
    // instead of keeping a caller's earlier values.
    std::vector<TCalibrationSet> sets(static_cast<std::size_t>(count));
    for (std::int32_t i = 1; i <= count; ++i) ReadSet(store, sets[static_cast<std::size_t>(i - 1)], i);
    return sets;
}

}  // namespace

// ---- The user's store ----------------------------------------------------------------------

std::int32_t GetCalibrationSetCount(const SettingsStore& Store) { return ReadCount(Store); }

// Changes the number alone: sections above N stay stored, and none is made for sets that do not
// exist yet.
void SetCalibrationSetCount(SettingsStore& Store, std::int32_t N) {
    WriteCount(Store, N);
    SaveSettingsStore(Store);
}

void LoadCalibrationSet(const SettingsStore& Store, TCalibrationSet& Set, std::int32_t N) { ReadSet(Store, Set, N); }

// A set saved above the current count is left out by ReadAllSets, and so by an export, until the
// count is raised.
void SaveCalibrationSet(SettingsStore& Store, const TCalibrationSet& Set, std::int32_t N) {
    WriteSet(Store, Set, N);
    SaveSettingsStore(Store);
}

// Later sets are not renumbered. Deleting set 2 of 3 leaves a gap that the caller has to close by
// moving set 3 down and lowering the count.
void DeleteCalibrationSet(SettingsStore& Store, std::int32_t N) {
    Store.EraseSection(SetSection(N));
    SaveSettingsStore(Store);
}

// ---- A settings file -----------------------------------------------------------------------

std::int32_t ReadCalibrationSetCount(const std::string& IniFileName) {
    return ReadCount(OpenSettingsFile(IniFileName, true));
}

void WriteCalibrationSetCount(const std::string& IniFileName, std::int32_t N) {
    // The file's present content is loaded first, so its other sections survive when Save writes
    // it back.
    SettingsStore file = OpenSettingsFile(IniFileName, false);
    WriteCount(file, N);
    file.Save();
}

void ReadCalibrationSet(const std::string& IniFileName, TCalibrationSet& Set, std::int32_t N) {
    // The temporary store lives until the end of the whole statement, so it is still there while
    // ReadSet uses it.
    ReadSet(OpenSettingsFile(IniFileName, true), Set, N);
}

void WriteCalibrationSet(const std::string& IniFileName, const TCalibrationSet& Set, std::int32_t N) {
    SettingsStore file = OpenSettingsFile(IniFileName, false);
    WriteSet(file, Set, N);
    file.Save();
}

void ImportCalibrationSets(const std::string& iniFileName, SettingsStore& store) {
    const std::vector<TCalibrationSet> sets = ReadAllSets(OpenSettingsFile(iniFileName, true));
    // Goes by section name and not by the old count, so a leftover "Calibration Sets7" disappears
    // even if the count was 2. The count section does not match and is overwritten next.
    for (const std::string& section : store.ReadSections())
        if (IsSetSection(section)) store.EraseSection(section);
    WriteCount(store, static_cast<std::int32_t>(sets.size()));
    for (std::size_t i = 0; i < sets.size(); ++i) WriteSet(store, sets[i], static_cast<std::int32_t>(i + 1));
    SaveSettingsStore(store);
}

void ExportCalibrationSets(const std::string& iniFileName, const SettingsStore& store) {
    SettingsStore file = OpenSettingsFile(iniFileName, false);
    const std::vector<TCalibrationSet> sets = ReadAllSets(store);
    // Nothing is erased in the file: exporting 2 sets into one that held 5 leaves sections 3 to 5
    // in place, beyond the new count.
    WriteCount(file, static_cast<std::int32_t>(sets.size()));
    for (std::size_t i = 0; i < sets.size(); ++i) WriteSet(file, sets[i], static_cast<std::int32_t>(i + 1));
    file.Save();
}

}  // namespace qv

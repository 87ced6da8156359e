/*
 * Scans a file of fixed-size records from the start and hands out the first match as raw bytes.
 * LookUpSpaceGroup brings the symbol into a standard spelling, chooses one of three search keys,
 * and reads record by record; the helpers pick fields out of the bytes by offset. After a match
 * the crystal-system byte is adjusted first, then the record is copied out, then the warnings are
 * made from it. The file is opened anew on each call and nothing is kept between calls.
 */
#include "core/SpaceGroups.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

// Record layout (offsets in bytes from the record start).
constexpr std::size_t kEntryNumberAt = 0;
constexpr std::size_t kNumberAt = 4;
constexpr std::size_t kFullSymbolAt = 12;      // text of up to 32 characters
constexpr std::size_t kShortSymbolAt = 45;     // up to 16
constexpr std::size_t kSymbolAt = 62;          // up to 16; first letter: lattice centring
constexpr std::size_t kSettingSymbolAt = 79;   // up to 33; last letter S, Z, R or H: the setting
constexpr std::size_t kCrystalSystemAt = 113;
constexpr std::size_t kRhombohedralAt = 149;
constexpr std::size_t kStandardAt = 179;

constexpr std::uint8_t kTrigonal = 4;
constexpr std::uint8_t kTrigonalHexagonalLattice = 7;

std::int32_t IntAt(const SpaceGroupRecord& r, std::size_t at) {
    // Little endian, as the file stores it.
    std::uint32_t v = 0;
    // Each byte is widened to 32 bits before the shift, so the shift by 24 stays within an
    // unsigned value. The bytes E1 00 00 00 give 225.
    for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(r[at + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// A length-prefixed text; a length byte beyond the field's width is cut to the width.
std::string TextAt(const SpaceGroupRecord& r, std::size_t at, std::size_t width) {
    // The cut stops a damaged length byte, which can say up to 255, from pulling in the fields
    // that follow.
    const std::size_t length = std::min<std::size_t>(r[at], width);
    return std::string(reinterpret_cast<const char*>(r.data() + at + 1), length);
}

struct Cubic {
    const char* blanks;
    const char* compact;
    const char* current;
};

// The spellings must be upper case: the comparison is exact, and LookUpSpaceGroup converts the
// symbol before it comes here.
constexpr Cubic kOldCubic[] = {
    {"F M 3 M", "FM3M", "F M -3 M"}, {"F D 3 M", "FD3M", "F D -3 M"}, {"F D 3 C", "FD3C", "F D -3 C"},
    {"F M 3 C", "FM3C", "F M -3 C"}, {"I M 3 M", "IM3M", "I M -3 M"}, {"I A 3 D", "IA3D", "I A -3 D"},
    {"P N 3 M", "PN3M", "P N -3 M"}, {"P M 3 N", "PM3N", "P M -3 N"}, {"P M 3 M", "PM3M", "P M -3 M"},
    {"P N 3 N", "PN3N", "P N -3 N"}, {"P M 3", "PM3", "P M -3"},       {"P N 3", "PN3", "P N -3"},
    {"F M 3", "FM3", "F M -3"},       {"F D 3", "FD3", "F D -3"},       {"I M 3", "IM3", "I M -3"},
    {"P A 3", "PA3", "P A -3"},       {"I A 3", "IA3", "I A -3"},
};

// Expects a non-empty symbol in upper case; an empty one would equal any empty text of a record.
// The full and the setting symbol are compared blanks included, while the two short forms are also
// compared without blanks: "FM-3M" finds a record whose symbol is "F M -3 M".
bool SymbolMatches(const SpaceGroupRecord& r, const std::string& symbol, const std::string& compact) {
    const std::string full = UpperCase(TextAt(r, kFullSymbolAt, 32));
    const std::string shortForm = UpperCase(TextAt(r, kShortSymbolAt, 16));
    const std::string name = UpperCase(TextAt(r, kSymbolAt, 16));
    const std::string setting = UpperCase(TextAt(r, kSettingSymbolAt, 33));
    const std::string shortCompact = RemoveBlanks(shortForm);
    const std::string nameCompact = RemoveBlanks(name);
    return symbol == full || symbol == shortForm || symbol == name || symbol == setting || symbol == shortCompact ||
           symbol == nameCompact || compact == shortCompact || compact == nameCompact;
}

// Trigonal stays 4 only with the rhombohedral flag at 1 and a symbol starting with R; otherwise it
// becomes 7. The setting is tested last because a final R overrules that result: code 4 with flag
// 0 turns into 7, then back into 4.
void AdjustCrystalSystem(SpaceGroupRecord& r) {
    const std::string name = TextAt(r, kSymbolAt, 16);
    const char lattice = name.empty() ? '\0' : UpperCase(name.substr(0, 1))[0];
    if (r[kCrystalSystemAt] == kTrigonal && !(r[kRhombohedralAt] == 1 && lattice == 'R'))
        r[kCrystalSystemAt] = kTrigonalHexagonalLattice;
    const std::string setting = UpperCase(Trim(TextAt(r, kSettingSymbolAt, 33)));
    if (!setting.empty() && setting.back() == 'R') r[kCrystalSystemAt] = kTrigonal;
}

void WarnAboutSetting(const SpaceGroupRecord& r) {
    const std::string symbol = TextAt(r, kSymbolAt, 16);
    // A symbol of fewer than two characters is no use in a message, so the setting symbol stands
    // in for it.
    const std::string name = symbol.size() < 2 ? TextAt(r, kSettingSymbolAt, 33) : symbol;
    const std::string lead = ResText(Res::SgSpaceGroup) + ": " + name + " ";
    if (r[kStandardAt] == 0) ShowWarning(lead + ResText(Res::SgNotStandardSetting));
    const std::string setting = UpperCase(Trim(TextAt(r, kSettingSymbolAt, 33)));
    // Independent of the warning above, so one record can cause both messages. A final Z means
    // origin choice 2, a final S choice 1.
    if (IntAt(r, kNumberAt) > 0 && !setting.empty() && (setting.back() == 'Z' || setting.back() == 'S')) {
        const Res choice = setting.back() == 'Z' ? Res::SgOriginChoice2 : Res::SgOriginChoice1;
        ShowWarning(lead + ResText(Res::SgTwoSettings) + "\n" + ResText(Res::SgNowUsing) + " " + ResText(choice) + " " +
                    ResText(Res::SgSetting) + ".");
    }
}

}  // namespace

std::int32_t SpaceGroupNumberOf(const SpaceGroupRecord& entry) { return IntAt(entry, kNumberAt); }
std::string SpaceGroupSymbolOf(const SpaceGroupRecord& entry) { return TextAt(entry, kSymbolAt, 16); }
std::uint8_t CrystalSystemCodeOf(const SpaceGroupRecord& entry) { return entry[kCrystalSystemAt]; }

// Mixed spacing is not recognised: "FM 3M" equals neither old spelling and comes back as it is.
std::string NormalizeCubicSpaceGroup(std::string_view symbol) {
    for (const Cubic& c : kOldCubic)
        if (symbol == c.blanks || symbol == c.compact) return c.current;
    return std::string(symbol);
}

bool LookUpSpaceGroup(std::int32_t Number, const std::string& Symbol, SpaceGroupRecord& Entry, bool ShowWarnings,
                      bool ReportNotFound, const std::string& folder) {
    const std::string dir = WithTrailingSeparator(folder.empty() ? ProgramFolder() : folder);
    const std::string fileName = dir + kSpaceGroupFileName;

    std::error_code ec;
    std::ifstream in;
    // The regular-file test comes first because opening a directory for reading can succeed on
    // Linux.
    if (std::filesystem::is_regular_file(fileName, ec)) in.open(fileName, std::ios::binary);
    if (!in.is_open()) {
        ShowError(ResText(Res::SgFile) + ": " + fileName + " " + ResText(Res::SgNotFound));
        return false;
    }
    // Whole records only: a short last record is never read.
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    // The division drops a partial record: 7980 bytes hold 2 records of 3940. If the size cannot
    // be read, the count is 0 and the search finds nothing.
    const std::uintmax_t count = ec ? 0 : size / kSpaceGroupRecordSize;

    std::string symbol = NormalizeCubicSpaceGroup(UpperCase(Trim(Symbol)));
    const std::string compact = RemoveBlanks(symbol);
    // Symbols ending in a setting letter are searched without blanks: "F D -3 M Z" becomes
    // "FD-3MZ", the form then compared with the setting symbol.
    if (!symbol.empty() && std::strchr("SZRH", symbol.back())) symbol = compact;

    enum class Key { Entry, Number, Text } key = Key::Text;
    std::int32_t wanted = Number;
    // A positive Number wins even when the symbol is a number too. With Number 0, the symbol "225"
    // puts 225 into wanted and searches the space-group number.
    if (Number > 0) key = Key::Entry;
    else if (TryStrToInt(symbol, wanted)) key = Key::Number;

    bool found = false;
    if (key != Key::Text || !symbol.empty()) {
        // Reading goes into a local record, so the caller's Entry keeps its contents when nothing
        // matches.
        SpaceGroupRecord record;
        for (std::uintmax_t i = 0; i < count && !found; ++i) {
            if (!in.read(reinterpret_cast<char*>(record.data()), record.size())) break;
            switch (key) {
                case Key::Entry: found = IntAt(record, kEntryNumberAt) == wanted; break;
                case Key::Number: found = IntAt(record, kNumberAt) == wanted; break;
                case Key::Text: found = SymbolMatches(record, symbol, compact); break;
            }
        }
        if (found) {
            AdjustCrystalSystem(record);
            Entry = record;
            if (ShowWarnings) WarnAboutSetting(Entry);
        }
    }
    // The message shows the converted symbol: "fm3m" is reported as "F M -3 M".
    if (!found && ReportNotFound)
        ShowWarning(ResText(Res::SgSpaceGroup) + ": " + symbol + " " + ResText(Res::SgNotFound));
    return found;
}

}  // namespace qv

/*
 * Settings text is parsed into an ordered list of sections, each an ordered list of key/value
 * entries, and the same list is turned back into text for saving. Load reads the file and hands it
 * to FromText; the typed readers go through FindValue and the typed writers end in WriteString.
 * Look-ups use hash indexes that map lower-cased names to positions in the lists, so whatever
 * removes an element must rebuild the index beside it. The modified flag decides whether the
 * user's store is written. The state found by Load decides whether its old file is first set
 * aside.
 */
#include "core/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "core/StringUtil.h"
#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A settings file is a few kilobytes; anything beyond this is not one and is not read.
constexpr std::size_t kMaxFileSize = 64u * 1024u * 1024u;
// The most damaged lines a store keeps the numbers of.
constexpr std::size_t kMaxDamagedLinesListed = 1000;

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlankOrTab(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlankOrTab(s.back())) s.remove_suffix(1);
    return s;
}

// The one form of a section path, used alike for writes, file headers and look-ups: every element
// loses its blanks at both ends and empty elements are dropped, so " \Toolbars \\ Bar0\" is
// "Toolbars\Bar0" and "a\ \" is "a". Applying it again changes nothing, so every name the store
// holds (and every element SubSections lists) is found again as it is.
std::string NormalSection(std::string_view s) {
    std::string name;
    name.reserve(s.size());
    for (;;) {
        const std::size_t end = s.find('\\');
        const std::string_view element = TrimBlanks(s.substr(0, end));
        if (!element.empty()) {
            // The separator goes in only between two non-empty elements, so leading, trailing and
            // doubled backslashes leave nothing behind. For "\a\\b" the elements are "", "a", ""
            // and "b", and the result is "a\b".
            if (!name.empty()) name += '\\';
            name.append(element);
        }
        if (end == s.npos) return name;
        s.remove_prefix(end + 1);
    }
}

// Only the 26 ASCII capitals change and no locale is consulted, so other bytes stay as they are.
// The result has the same length as the input, which lets SubSections use positions found in a
// folded name on the stored spelling.
std::string Fold(std::string_view s) {
    std::string folded(s);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The length 3 is given explicitly because a string_view made from the bare literal would end at
// its zero byte and the search would miss it.
bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

// The checks run on the normalized name, so a path of nothing but blanks and backslashes is
// refused as empty. The returned name is already in the form SectionForWrite expects.
std::string CheckedSection(std::string_view section) {
    std::string name = NormalSection(section);
    QV_ASSERT(!name.empty() && !HasLineBreakOrNul(name) && name.find('=') == name.npos,
              "SettingsStore: invalid section name \"" + std::string(section) + "\"");
    return name;
}

// Returns a view of the caller's own text, untrimmed. A key such as " ;a" passes: its line starts
// with a blank and holds "=", so FromText reads it back as a key and not as a comment.
std::string_view CheckedKey(std::string_view key) {
    QV_ASSERT(!key.empty() && !HasLineBreakOrNul(key) && key.find('=') == key.npos && key.front() != ';',
              "SettingsStore: invalid key name \"" + std::string(key) + "\"");
    return key;
}

// True when `name` (folded) lies below the folded path `parent` ("a\b" below "a").
bool IsBelow(const std::string& foldedName, const std::string& foldedParent) {
    // The size test comes first, so the index of the separator is in range and at least one
    // character follows it. With the parent "toolbars" (8 characters), "toolbars2\x" fails because
    // its character 8 is "2", while "toolbars\bar0" passes.
    return foldedName.size() > foldedParent.size() + 1 && foldedName.compare(0, foldedParent.size(), foldedParent) == 0 &&
           foldedName[foldedParent.size()] == '\\';
}

std::string WriteErrorMessage(const std::string& fileName, int err) {
    return ResText(Res::SettingsFileNotWritten) + " \"" + fileName + "\": " + std::strerror(err);
}

[[noreturn]] void ThrowWriteError(const std::string& fileName, int err) {
    throw IOError(WindowsErrorFromErrno(err), WriteErrorMessage(fileName, err));
}

// Writes `text` over the file through a temporary file in its folder (made when missing).
void WriteFileAtomically(const std::string& fileName, std::string_view text) {
    if (const int err = ReplaceFileContents(fileName, text, true)) ThrowWriteError(fileName, err);
}

const char kHexDigits[] = "0123456789ABCDEF";

// Returns -1 for anything that is not a hex digit. Lower case is accepted too, although
// WriteBinary writes capitals only.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An empty pointer means the user's store is not open. Being local to a function, the pointer is
// constructed on the first call, whichever caller comes first.
std::unique_ptr<SettingsStore>& UserStore() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

// Kept apart from the store, so the flag can be set before the store is opened and outlasts
// ReleaseUserRegistry.
bool& UserStoreReadOnly() {
    static bool readOnly = false;
    return readOnly;
}

}  // namespace

// Widening a float directly would expose its binary error: 16.1f becomes 16.10000038. Instead
// to_chars gives the shortest text that identifies the float, "16.1", and that text is read back
// as a double, which then formats as 16.10000000. Infinities and NaN have no such decimal and go
// straight to the formatter.
std::string SingleToStrPoint(float value) {
    if (!std::isfinite(value)) return FloatToStrPoint(value);
    char buffer[64];
    const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
    double decimal = value;
    std::from_chars(buffer, shortest.ptr, decimal);
    return FloatToStrPoint(decimal);
}

SettingsStore::SettingsStore(std::string fileName) { Load(fileName); }

// The old content goes before the file is touched, so after a failure the store is empty and not a
// mix of two files. Clear may raise the modified flag, which is why it is lowered afterwards.
SettingsFileState SettingsStore::Load(const std::string& fileName) {
    Clear();
    fileName_ = fileName;
    modified_ = false;
    osCode_ = 0;
    state_ = SettingsFileState::Sound;

    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist is kept apart from other failures and leaves the code at 0,
        // since starting without a file is normal.
        if (errno == ENOENT) return state_ = SettingsFileState::Missing;
        osCode_ = WindowsErrorFromErrno(errno);
        return state_ = SettingsFileState::Unreadable;
    }
    damagedLines_.clear();
    std::string text;
    int err = 0;
    bool tooLarge = false;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        err = errno;
    } else if (S_ISDIR(info.st_mode)) {
        // Opening a directory for reading succeeds on POSIX systems, so it has to be recognized
        // here and reported as an error.
        err = EISDIR;
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            if (n == 0) break;
            // Tested before appending, so the text never grows beyond 64 MiB (67108864 bytes); a
            // file of exactly that size is still accepted. Counting the bytes really read also
            // covers a file that grows meanwhile.
            if (text.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
                tooLarge = true;
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // When reading fails part way, the text gathered so far is dropped without being parsed, so a
    // truncated set of values is never presented as the file's content.
    if (err != 0) {
        osCode_ = WindowsErrorFromErrno(err);
        return state_ = SettingsFileState::Unreadable;
    }
    if (tooLarge) {
        // Far beyond any settings file: nothing of it is taken.
        Clear();
        modified_ = false;
        return state_ = SettingsFileState::Damaged;
    }
    if (!FromText(text)) state_ = SettingsFileState::Damaged;
    return state_;
}

void SettingsStore::Save() {
    QV_ASSERT(!fileName_.empty(), "SettingsStore: the store has no file name");
    WriteFileAtomically(fileName_, ToText());
    // Reached only when the write succeeded, since a failure throws above; the store then still
    // counts as modified and a later save tries again. Setting the state to Sound keeps
    // SaveUserRegistry from setting the freshly written file aside next time.
    modified_ = false;
    state_ = SettingsFileState::Sound;
    osCode_ = 0;
}

// Nothing is escaped, which works because WriteString and FromText keep out line breaks and
// misplaced "=" signs. A section without keys still writes its header and so survives a reload.
// Two sections give, for example, "[A]", "x=1", an empty line, "[B]".
std::string SettingsStore::ToText() const {
    std::string text;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += '[';
        text += sections_[i].name;
        text += "]\r\n";
        for (const Entry& e : sections_[i].entries) {
            text += e.key;
            text += '=';
            text += e.value;
            text += "\r\n";
        }
    }
    return text;
}

bool SettingsStore::FromText(std::string_view text) {
    Clear();
    damagedLines_.clear();
    // A line that is neither a header, a key line, a comment nor blank is skipped and noted, so
    // that one stray line (an editor's slip, a cut-off write) costs only itself. Keys that stand
    // under a damaged header or before any header have no section to go to and are skipped too.
    Section* current = nullptr;
    std::int32_t lineNumber = 0;
    while (!text.empty()) {
        // Lines end with LF, CR LF or a lone CR (no value may hold a CR), in any mixture.
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        if (end == text.npos) {
            text = std::string_view();
        } else {
            // CR LF must be consumed as one line end; taken as two, it would add an empty line
            // each time and the reported line numbers would be wrong. The bounds test covers a CR
            // that is the last character of the text.
            const std::size_t next = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
            text.remove_prefix(next);
        }
        ++lineNumber;
        auto damaged = [&] {
            // A file of junk is not listed line by line: the first lines tell enough.
            if (damagedLines_.size() < kMaxDamagedLinesListed) damagedLines_.push_back(lineNumber);
        };
        // This test precedes the comment test, so a comment holding a zero byte is noted as
        // damaged as well.
        if (line.find('\0') != line.npos) {
            damaged();
            continue;
        }
        // Tested before looking for "=", so ";a=b" is a comment. With a blank in front, " ;a=b" is
        // a key line, whereas " ;a" without "=" is skipped as a comment further down.
        if (!line.empty() && line.front() == ';') continue;
        const std::size_t eq = line.find('=');
        if (eq == line.npos) {
            // Without "=": a blank line, a comment or a section header "[name]".
            const std::string_view trimmed = TrimBlanks(line);
            if (trimmed.empty() || trimmed.front() == ';') continue;
            std::string name;
            if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']')
                name = NormalSection(trimmed.substr(1, trimmed.size() - 2));
            if (name.empty()) {
                damaged();
                // The key lines after a header that is not one belong to no known section.
                if (trimmed.front() == '[') current = nullptr;
                continue;
            }
            // Adding a section may reallocate the list and invalidate earlier pointers into it, so
            // the pointer is taken anew from each call. A header seen before, in whatever case,
            // returns to the existing section and its keys are merged there.
            current = &SectionForWrite(name);
            continue;
        }
        // A key line: the key is everything before the first "=", blanks and brackets included.
        const std::string_view key = line.substr(0, eq);
        if (current == nullptr || key.empty()) {
            damaged();
            continue;
        }
        std::string folded = Fold(key);
        if (current->index.count(folded)) continue;  // a repeated key: the first one counts
        current->index.emplace(std::move(folded), current->entries.size());
        // Only the first "=" separates, so "a=b=c" stores the key "a" with the value "b=c". The
        // index entry above took the list's size before this append, which is the position the new
        // entry gets.
        current->entries.push_back(Entry{std::string(key), std::string(line.substr(eq + 1))});
    }
    // Filling the store raised the flag through SectionForWrite, but content just read does not
    // count as a change.
    modified_ = false;
    return damagedLines_.empty();
}

// --- Lookup -----------------------------------------------------------------------------------

const SettingsStore::Section* SettingsStore::FindSection(std::string_view section) const {
    // Look-ups normalize and fold just as storing does. The returned pointer refers into the
    // section list, so it holds only until sections are added or removed.
    const auto it = sectionIndex_.find(Fold(NormalSection(section)));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

// The name must already be normalized, as it is from CheckedSection and FromText; it is only
// folded here, and a raw name would be filed where FindSection never looks. The reference returned
// holds until another section is added or removed. Creating a section counts as a change even
// before a key is put into it.
SettingsStore::Section& SettingsStore::SectionForWrite(std::string_view section) {
    std::string folded = Fold(section);
    const auto it = sectionIndex_.find(folded);
    if (it != sectionIndex_.end()) return sections_[it->second];
    sectionIndex_.emplace(std::move(folded), sections_.size());
    sections_.push_back(Section{std::string(section), {}, {}});
    modified_ = true;
    return sections_.back();
}

// The key is folded but not trimmed, so "a" and "a " are different keys. Null means that the
// section or the key is missing; an empty value gives a pointer to an empty string.
const std::string* SettingsStore::FindValue(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    const auto it = s->index.find(Fold(key));
    return it == s->index.end() ? nullptr : &s->entries[it->second].value;
}

// Needed after each removal, because the sections behind the removed ones move forward. Folded
// names are unique, as SectionForWrite is the only place that adds sections, so no emplace is
// dropped.
void SettingsStore::RebuildSectionIndex() {
    sectionIndex_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(Fold(sections_[i].name), i);
}

// --- Reading ----------------------------------------------------------------------------------

bool SettingsStore::SectionExists(std::string_view section) const {
    if (FindSection(section)) return true;
    const std::string folded = Fold(NormalSection(section));
    if (folded.empty()) return false;
    for (const Section& s : sections_)
        if (IsBelow(Fold(s.name), folded)) return true;
    return false;
}

bool SettingsStore::KeyExists(std::string_view section, std::string_view key) const {
    return FindValue(section, key) != nullptr;
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const std::string* value = FindValue(section, key);
    return value ? *value : std::string(def);
}

// Blanks around the number are ignored here, although ReadString returns them. A missing key and
// text that does not convert both give the default.
std::int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const {
    const std::string* value = FindValue(section, key);
    std::int32_t result = 0;
    if (value && TryStrToInt(TrimBlanks(*value), result)) return result;
    return def;
}

// The default travels as 1 or 0, so text that is not an integer yields the caller's default and
// not false.
bool SettingsStore::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double SettingsStore::ReadFloat(std::string_view section, std::string_view key, double def) const {
    const std::string* value = FindValue(section, key);
    double result = 0;
    if (value && TryStrToFloatPoint(TrimBlanks(*value), result)) return result;
    return def;
}

float SettingsStore::ReadSingle(std::string_view section, std::string_view key, float def) const {
    const double value = ReadFloat(section, key, def);
    // Converting a double beyond the float range is undefined in C++, so a stored 1e39 gives the
    // default instead. An infinite default takes this path too and comes back unchanged; a NaN
    // compares false and passes through the cast.
    if (std::fabs(value) > std::numeric_limits<float>::max()) return def;
    return static_cast<float>(value);
}

// An empty value yields an empty vector, which differs from nothing at all. One bad character or
// an odd number of digits rejects the whole value, so partial data is never returned. "1B" is
// decoded as 1 * 16 + 11 = 27.
std::optional<std::vector<std::uint8_t>> SettingsStore::ReadBinary(std::string_view section,
                                                                   std::string_view key) const {
    const std::string* value = FindValue(section, key);
    if (!value) return std::nullopt;
    const std::string_view hex = TrimBlanks(*value);
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::vector<std::string> SettingsStore::ReadSections() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_) names.push_back(s.name);
    return names;
}

// For the path "toolbars" and the sections "Toolbars", "Toolbars\Bar0\X" and "Toolbars\Bar1", the
// first is not below the path; for the others the child starts at position 8 + 1 = 9 and ends at
// the next backslash, giving "Bar0" and "Bar1". A child is listed even when only deeper sections
// of it are stored. Children differing only in case appear once, in the spelling met first.
std::vector<std::string> SettingsStore::SubSections(std::string_view path) const {
    const std::string parent = Fold(NormalSection(path));
    std::vector<std::string> children;
    std::vector<std::string> folded;
    for (const Section& s : sections_) {
        const std::string name = Fold(s.name);
        std::size_t start = 0;
        if (!parent.empty()) {
            if (!IsBelow(name, parent)) continue;
            start = parent.size() + 1;
        }
        const std::size_t end = s.name.find('\\', start);
        const std::string child = s.name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string childFolded = Fold(child);
        bool seen = false;
        for (const std::string& f : folded) seen = seen || f == childFolded;
        if (seen || child.empty()) continue;
        folded.push_back(childFolded);
        children.push_back(child);
    }
    return children;
}

std::vector<std::string> SettingsStore::ReadSectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries) keys.push_back(e.key);
    return keys;
}

std::vector<std::pair<std::string, std::string>> SettingsStore::ReadSectionValues(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> values;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries) values.emplace_back(e.key, e.value);
    return values;
}

// --- Writing ----------------------------------------------------------------------------------

void SettingsStore::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // All three checks come before SectionForWrite, so a refused write leaves the store as it was,
    // without an empty new section.
    const std::string sectionName = CheckedSection(section);
    const std::string_view keyName = CheckedKey(key);
    QV_ASSERT(!HasLineBreakOrNul(value),
              "SettingsStore: the value of \"" + std::string(keyName) + "\" holds a line break or #0");
    Section& s = SectionForWrite(sectionName);
    std::string folded = Fold(keyName);
    const auto it = s.index.find(folded);
    if (it != s.index.end()) {
        std::string& stored = s.entries[it->second].value;
        // Writing the value already stored leaves the flag alone, so code that rewrites all its
        // settings does not cause a needless save.
        if (stored != value) {
            stored.assign(value);
            modified_ = true;
        }
        return;
    }
    s.index.emplace(std::move(folded), s.entries.size());
    s.entries.push_back(Entry{std::string(keyName), std::string(value)});
    modified_ = true;
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, IntToStr(value));
}

void SettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void SettingsStore::WriteFloat(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FloatToStrPoint(value));
}

void SettingsStore::WriteSingle(std::string_view section, std::string_view key, float value) {
    WriteString(section, key, SingleToStrPoint(value));
}

// Each byte gives two digits, high half first: 27 is 1 and 11, hence "1B". An empty span stores an
// empty value, which ReadBinary returns as an empty vector.
void SettingsStore::WriteBinary(std::string_view section, std::string_view key, std::span<const std::uint8_t> bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        hex += kHexDigits[b >> 4];
        hex += kHexDigits[b & 15];
    }
    WriteString(section, key, hex);
}

bool SettingsStore::DeleteKey(std::string_view section, std::string_view key) {
    const auto sit = sectionIndex_.find(Fold(NormalSection(section)));
    if (sit == sectionIndex_.end()) return false;
    Section& s = sections_[sit->second];
    const auto it = s.index.find(Fold(key));
    if (it == s.index.end()) return false;
    s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Entries behind the erased one have moved forward: with a, b and c, deleting b moves c from
    // position 2 to 1. The index is therefore rebuilt, or it would point at the wrong entry or
    // past the end.
    s.index.clear();
    for (std::size_t i = 0; i < s.entries.size(); ++i) s.index.emplace(Fold(s.entries[i].key), i);
    modified_ = true;
    return true;
}

// The comparison works on whole path elements and ignores case, so erasing "toolbars" takes
// "Toolbars\Bar0" but leaves "Toolbars2". An empty path erases nothing.
void SettingsStore::EraseSection(std::string_view path) {
    const std::string folded = Fold(NormalSection(path));
    if (folded.empty()) return;
    const std::size_t before = sections_.size();
    std::erase_if(sections_, [&](const Section& s) {
        const std::string name = Fold(s.name);
        return name == folded || IsBelow(name, folded);
    });
    if (sections_.size() == before) return;
    RebuildSectionIndex();
    modified_ = true;
}

// Unlike EraseSection, this compares plain text without normalizing or respecting element borders:
// "Set" takes both "Set1" and "Settings\A". A name shorter than the prefix does not match, and an
// empty prefix matches every section.
std::size_t SettingsStore::EraseSectionsStartingWith(std::string_view prefix) {
    const std::size_t gone =
        std::erase_if(sections_, [&](const Section& s) { return s.name.compare(0, prefix.size(), prefix) == 0; });
    if (gone == 0) return 0;
    RebuildSectionIndex();
    modified_ = true;
    return gone;
}

// Clearing an empty store is not a change. The file name and state stay, so a later Save still
// knows its target.
void SettingsStore::Clear() {
    if (!sections_.empty()) modified_ = true;
    sections_.clear();
    sectionIndex_.clear();
}

// --- The user's store -------------------------------------------------------------------------

SettingsStore OpenSettingsFile(const std::string& fileName, bool forReading) {
    // Stricter than UserRegistry: a file with even one damaged line is refused, although its other
    // lines were read. A missing file opened for writing passes and gives an empty store.
    SettingsStore file(fileName);
    const std::string lead = ResText(forReading ? Res::SettingsFileNotRead : Res::SettingsFileNotWritten) + " \"" +
                             fileName + "\"";
    switch (file.State()) {
        case SettingsFileState::Sound: break;
        case SettingsFileState::Missing:
            if (forReading) throw IOError(2, lead + ": " + std::strerror(ENOENT));
            break;
        case SettingsFileState::Unreadable: throw IOError(file.OsCode(), lead + ".");
        case SettingsFileState::Damaged: throw Exception(lead + ". " + ResText(Res::SettingsFileNotIniForm));
    }
    return file;
}

std::string UserSettingsFileName() { return UserConfigFolder() + "Settings.ini"; }

SettingsStore& UserRegistry() {
    std::unique_ptr<SettingsStore>& store = UserStore();
    if (!store) {
        // The store is in place before any warning is shown, so a call to UserRegistry made
        // meanwhile gets this store instead of opening the file again. The returned reference
        // holds until ReleaseUserRegistry.
        store = std::make_unique<SettingsStore>(UserSettingsFileName());
        // Without a single section nothing was kept, as with an oversized file or pure junk, so
        // this warning speaks of the file and not of lines.
        if (store->State() == SettingsFileState::Damaged && store->ReadSections().empty()) {
            ShowWarning(ResText(Res::SettingsFileDamaged) + "\n" + store->FileName());
        } else if (store->State() == SettingsFileState::Damaged) {
            // One warning for the whole file; a file of junk lists its first lines only.
            constexpr std::size_t kListed = 10;
            const std::vector<std::int32_t>& lines = store->DamagedLines();
            std::string list;
            // Builds " 3, 7, 12". With twelve damaged lines the first ten numbers appear, followed
            // by ", ...".
            for (std::size_t i = 0; i < lines.size() && i < kListed; ++i) list += (i ? ", " : " ") + IntToStr(lines[i]);
            if (lines.size() > kListed) list += ", ...";
            ShowWarning(ResText(Res::SettingsFileLinesSkipped) + list + "\n" + store->FileName());
        }
        else if (store->State() == SettingsFileState::Unreadable)
            ShowWarning(ResText(Res::SettingsFileUnreadable) + "\n" + store->FileName());
    }
    return *store;
}

void SetUserRegistryReadOnly(bool ReadOnly) { UserStoreReadOnly() = ReadOnly; }

bool UserRegistryReadOnly() { return UserStoreReadOnly(); }

void SaveUserRegistry() {
    std::unique_ptr<SettingsStore>& store = UserStore();
    if (!store || !store->Modified() || UserStoreReadOnly()) return;
    // A file that could not be read still holds the user's parameter sets and batches: before it
    // is first replaced, it is set aside beside the new one.
    const SettingsFileState state = store->State();
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a file that has vanished is
    // simply not renamed. If Save fails after the rename, the next attempt finds no file here and
    // goes on to Save, leaving the copy set aside untouched.
    if ((state == SettingsFileState::Damaged || state == SettingsFileState::Unreadable) &&
        fs::is_regular_file(store->FileName(), ec)) {
        const std::string aside = DamagedSettingsFileName(store->FileName());
        // If the rename fails, the exception leaves before Save, so the old file is not
        // overwritten.
        fs::rename(store->FileName(), aside, ec);
        if (ec)
            throw IOError(WindowsErrorFromErrno(ec.value()),
                          ResText(Res::SettingsFileNotWritten) + " \"" + aside + "\": " + ec.message());
    }
    store->Save();
}

// Only a suffix is added, so the name stays in the same folder and the rename need not cross file
// systems.
std::string DamagedSettingsFileName(const std::string& FileName) { return FileName + ".damaged"; }

void SaveSettingsStore(SettingsStore& Store) {
    // The user's store is recognized by its address. Calling Save on it directly would bypass the
    // read-only flag and the setting aside of a damaged file.
    if (UserStore().get() == &Store) {
        SaveUserRegistry();
        return;
    }
    if (!Store.FileName().empty() && Store.Modified()) Store.Save();
}

// References obtained from UserRegistry dangle after this call and must be fetched again.
void ReleaseUserRegistry() { UserStore().reset(); }

}  // namespace qv

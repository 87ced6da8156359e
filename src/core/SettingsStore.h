#pragma once
// SettingsStore: the program's settings store and the reader/writer of exported settings files.
//
// The user's settings live in one ini-style file (UserSettingsFileName()); exported and imported
// settings files have the same form and go through the same class. A store holds the whole file
// in memory: it is read whole when opened and written whole by Save().
//
//   [Quorvanta]
//   Version=1.0d
//   [Toolbars\Bar0]
//   Dock Data=0A1B2C
//
// For the developers who build on it (user settings, parameter-set collections, toolbar and pane
// layouts, calibration sets):
// - A section is what a subkey of the product key was. Nested subkeys are sections whose names are
//   paths with "\" ("Toolbars\Bar0"). A section exists when it was written or read, or when a
//   section below it exists; EraseSection removes a section with everything below it; SubSections
//   lists the direct children of a path.
// - Section and key names are looked up without regard to the case of ASCII letters; the spelling
//   first stored is kept. A section name is brought into one form, the same way when it is
//   written, read from a file header and looked up: each "\" element is trimmed of blanks and
//   empty elements are dropped (" \Toolbars \\ Bar0\" is "Toolbars\Bar0", "a\ \" is "a"), so every
//   name ReadSections or SubSections lists is found again as listed. Keys are kept exactly as
//   given, blanks included, since they are also the names users give their parameter sets.
//   Sections and keys keep their order of insertion, in memory and in the file.
// - Values are raw text: what WriteString stores, ReadString returns, blanks included. Integers
//   and Booleans are decimal text ("0"/"1" for Booleans, any other integer reads as true), reals
//   are written with "." and 8 decimals and read with StrToFloatPoint, binary values are hex text
//   ("0A1B2C"). A value that does not convert reads as the caller's default.
// - A name or value never holds a line break or #0, a section name never holds "=", a key never
//   holds "=" nor starts with ";" (the file could not hold them); writing one throws
//   AssertionFailure. In the file, a line holding "=" is a key line whatever it starts with (a
//   key may start with "["): a section header is a line "[name]" without "=", a line starting
//   with ";" is a comment. A damaged line is skipped and the rest of the file still read.
// - Save() writes a temporary file in the same folder and renames it over the old one, so a crash
//   never leaves half a file. Files are written with CR LF line ends; reading accepts CR LF and LF.
// - The process-wide user store is UserRegistry(): opened on first use from the default location,
//   written by SaveUserRegistry() (only when something changed) and at the end of the program.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

// How the file behind a store was found when it was opened.
enum class SettingsFileState {
    Sound,       // read completely (or the store has no file)
    Missing,     // no file yet: an empty store, written on the first Save
    Damaged,     // lines not in ini form (stray text, #0 bytes) were skipped, the others read;
                 // an oversized file is not read at all
    Unreadable,  // exists but could not be read (see OsCode): nothing was read
};

class SettingsStore {
public:
    // An empty store without a file (Save needs a file name first; see SetFileName).
    SettingsStore() = default;
    // Opens the store of `fileName`, reading the file when it exists. Problems with the file are
    // not raised: State() tells them, and the store starts empty.
    explicit SettingsStore(std::string fileName);

    // Re-reads the store from `fileName` (replacing the content) and returns the file's state.
    SettingsFileState Load(const std::string& fileName);
    // Writes the whole store to FileName() (atomically) and clears Modified(). Raises IOError with
    // the Windows-style code of the failure; the old file is then left as it was.
    void Save();

    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }
    SettingsFileState State() const { return state_; }
    // The Windows-style code of an unreadable file (0 otherwise).
    int OsCode() const { return osCode_; }
    // True once a write, delete or erase changed the content since the last Load or Save.
    bool Modified() const { return modified_; }

    // The file text (sections separated by an empty line, CR LF line ends) and its reverse.
    // FromText replaces the content with every line it can read and returns false when it met
    // damaged lines: text that is neither "[section]", "key=value", a comment nor blank, a line
    // holding #0, and key lines before any section or under a damaged header. Those lines are
    // skipped and listed in DamagedLines(); lines may end with LF, CR LF or CR.
    std::string ToText() const;
    bool FromText(std::string_view text);
    // The 1-based numbers of the lines the last FromText or Load skipped as damaged (the first
    // 1000 of them).
    const std::vector<std::int32_t>& DamagedLines() const { return damagedLines_; }

    // --- Reading ----------------------------------------------------------------------------
    bool SectionExists(std::string_view section) const;
    bool KeyExists(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    double ReadFloat(std::string_view section, std::string_view key, double def) const;
    float ReadSingle(std::string_view section, std::string_view key, float def) const;
    // The bytes of a hex value; nothing when the key is missing or its text is not hex pairs.
    std::optional<std::vector<std::uint8_t>> ReadBinary(std::string_view section, std::string_view key) const;

    // Every section stored, full path names, in order of insertion.
    std::vector<std::string> ReadSections() const;
    // The names (last path element only) of the direct children of `path`, in order of first
    // appearance; SubSections("") gives the top-level names.
    std::vector<std::string> SubSections(std::string_view path) const;
    // The keys of one section (not of its children), in order.
    std::vector<std::string> ReadSectionKeys(std::string_view section) const;
    // The keys of one section with their values, in order.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;

    // --- Writing ----------------------------------------------------------------------------
    // Each write creates the section and the key as needed; rewriting a key keeps its place.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // 8 decimals ("1.54059800").
    void WriteFloat(std::string_view section, std::string_view key, double value);
    // A 32-bit real written as the decimal it shows (SingleToStrPoint): 1.540598f gives
    // "1.54059800", where WriteFloat would give "1.54059803".
    void WriteSingle(std::string_view section, std::string_view key, float value);
    void WriteBinary(std::string_view section, std::string_view key, std::span<const std::uint8_t> bytes);

    // Removes one key; false when there was none. The section stays, even when empty.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes the section and every section below it ("A" takes "A\B" and "A\B\C" with it).
    void EraseSection(std::string_view path);
    // Removes every section whose stored name begins with `prefix` (exact, case-sensitive
    // comparison of the first characters), in one pass; returns how many went.
    std::size_t EraseSectionsStartingWith(std::string_view prefix);
    void Clear();

    bool operator==(const SettingsStore& other) const { return sections_ == other.sections_; }

private:
    struct Entry {
        std::string key;
        std::string value;
        bool operator==(const Entry&) const = default;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        std::unordered_map<std::string, std::size_t> index;  // folded key -> entry
        bool operator==(const Section& o) const { return name == o.name && entries == o.entries; }
    };

    const Section* FindSection(std::string_view section) const;
    Section& SectionForWrite(std::string_view section);
    const std::string* FindValue(std::string_view section, std::string_view key) const;
    void RebuildSectionIndex();

    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_;  // folded name -> section
    std::vector<std::int32_t> damagedLines_;
    std::string fileName_;
    SettingsFileState state_ = SettingsFileState::Sound;
    int osCode_ = 0;
    bool modified_ = false;
};

// The decimal a 32-bit real shows (its shortest round-trip form) with "." and 8 decimals:
// SingleToStrPoint(1.540598f) = "1.54059800".
std::string SingleToStrPoint(float value);

// Opens an exported or imported settings file. A file that exists but could not be read, or is
// not in ini form, raises (IOError / Exception naming the file); a missing file raises only when
// it is opened for reading. Nothing is read from or written into a refused file.
SettingsStore OpenSettingsFile(const std::string& fileName, bool forReading);

// --- The user's store -------------------------------------------------------------------------

// The user's settings file: UserConfigFolder() + "Settings.ini".
std::string UserSettingsFileName();

// The one process-wide user store, opened from UserSettingsFileName() on first use. When that
// file is unreadable a warning goes through the Notifier and the store starts empty; when it has
// damaged lines, one warning names them and the store holds every line that could be read. The
// file is then kept until something is written to the store and saved, and then beside it.
SettingsStore& UserRegistry();
// Writes the user store when it was opened and changed since it was read or last written. I/O
// failures raise IOError. A file that was damaged or unreadable at the open is first renamed to
// DamagedSettingsFileName (replacing an older one), so that it is not lost.
void SaveUserRegistry();
// Writes Store after a change: the user store as SaveUserRegistry does; any other store to its
// file when it has one and changed (a store without a file stays in memory).
void SaveSettingsStore(SettingsStore& Store);
std::string DamagedSettingsFileName(const std::string& FileName);
// While set, SaveUserRegistry writes nothing: a copy that runs beside the copy that owns the
// settings file (UserSettings.h, RunBesideRunningCopy) leaves the file to it.
void SetUserRegistryReadOnly(bool ReadOnly);
bool UserRegistryReadOnly();
// Forgets the user store without writing it; the next UserRegistry() opens the file again (from
// the location current then).
void ReleaseUserRegistry();

}  // namespace qv

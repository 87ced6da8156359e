/*
 * Exercises the space-group lookup against two kinds of data: the file shipped with the program,
 * and small files built byte by byte in a temporary folder. Hand-made records go from a plain
 * struct to raw bytes, then to disk, and come back through the same lookup call that the shipped
 * data uses, so layout and search are tested together. A recording notifier, installed for the
 * current scope, captures the messages, which lets the tests check silence as well as wording. It
 * has to be installed before the lookup whose messages are examined.
 */
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "core/SpaceGroups.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempConfig;
using test::WriteFileBytes;

// The data file shipped with the program (data/ of the source tree).
const std::string kDataFolder = QV_TEST_DATA_DIR "/../../data/";

// One record of a hand-made space-group file.
struct Record {
    // The defaults let a test name just the leading members: Record{1, 1, "P 1", "P1", "P 1",
    // "P1"} gets system 0, rhombohedral 0 and standard 1.
    std::int32_t entry = 0, number = 0;
    std::string full, shortForm, symbol, setting;
    std::uint8_t system = 0, rhombohedral = 0, standard = 1;

    // Starts from a zero-filled record and writes the known fields at fixed offsets, so bytes not
    // set here stay 0. The two integers are copied in the byte order of the machine running the
    // test.
    std::string Bytes() const {
        std::string r(kSpaceGroupRecordSize, '\0');
        std::memcpy(&r[0], &entry, 4);
        std::memcpy(&r[4], &number, 4);
        auto text = [&r](std::size_t at, const std::string& t) {
            // Texts are stored as a length byte followed by the characters. Replacing exactly
            // t.size() characters keeps the record length unchanged; the width of the field is not
            // checked here, so callers must pass texts that fit.
            r[at] = static_cast<char>(t.size());
            r.replace(at + 1, t.size(), t);
        };
        // The offsets limit the lengths: 12 to 45 leaves a length byte and up to 32 characters,
        // while 45 to 62 and 62 to 79 leave 16 characters each.
        text(12, full);
        text(45, shortForm);
        text(62, symbol);
        text(79, setting);
        r[113] = static_cast<char>(system);
        r[149] = static_cast<char>(rhombohedral);
        r[179] = static_cast<char>(standard);
        return r;
    }
};

struct Found {
    bool found = false;
    SpaceGroupRecord entry{};
};

// Searches with messages switched off unless a test asks for them. The entry starts zeroed, so
// check found before reading it.
Found LookUp(const std::string& folder, std::int32_t number, const std::string& symbol, bool warnings = false,
             bool report = false) {
    Found f;
    f.found = LookUpSpaceGroup(number, symbol, f.entry, warnings, report, folder);
    return f;
}

// The bar goes in only for upper-case cubic symbols without one. Lower case, an existing bar, a
// non-cubic symbol and even a trailing blank ("FM3M ") come back unchanged.
TEST(SpaceGroups, OldCubicSymbolsGetTheBar) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"FM3M", "F M -3 M"},   {"F M 3 M", "F M -3 M"}, {"IA3D", "I A -3 D"}, {"P N 3 N", "P N -3 N"},
                 {"PM3", "P M -3"},      {"I A 3", "I A -3"},     {"PA3", "P A -3"},   {"fm3m", "fm3m"},
                 {"F M -3 M", "F M -3 M"}, {"P 21/C", "P 21/C"},  {"FM3M ", "FM3M "}};
    for (const auto& c : cases) EXPECT_EQ(NormalizeCubicSpaceGroup(c.in), c.out) << c.in;
}

TEST(SpaceGroups, ShippedFileHoldsEveryGroup) {
    const std::string bytes = ReadFileBytes(kDataFolder + kSpaceGroupFileName);
    // A partial record at the end would make the last copy below read past the buffer, so the test
    // stops here if the size is not a whole multiple.
    ASSERT_EQ(bytes.size() % kSpaceGroupRecordSize, 0u);
    std::set<std::int32_t> numbers;
    for (std::size_t at = 0; at < bytes.size(); at += kSpaceGroupRecordSize) {
        SpaceGroupRecord r;
        std::memcpy(r.data(), bytes.data() + at, r.size());
        numbers.insert(SpaceGroupNumberOf(r));
    }
    // Several records may share a group number, hence the set. 230 distinct integers with smallest
    // 1 and largest 230 leave no gap.
    EXPECT_EQ(numbers.size(), 230u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 230);
}

TEST(SpaceGroups, SymbolsFoundInTheShippedFile) {
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    const struct {
        const char* symbol;
        std::int32_t number;
        const char* name;
        std::uint8_t system;
    } cases[] = {
        {"fm3m", 225, "F M -3 M", 6},       {"Fm-3m", 225, "F M -3 M", 6},  {" F m -3 m ", 225, "F M -3 M", 6},
        {"P21/c", 14, "P 21/C", 1},         {"P 1 21/c 1", 14, "P 21/C", 1}, {"p 21/c", 14, "P 21/C", 1},
        {"P 1 1 21/b", 14, "P 1 1 21/B", 1}, {"Pnma", 62, "P N M A", 2},     {"P 3 2 1", 150, "P 3 2 1", 7},
        {"P63/mmc", 194, "P 63/M M C", 5},  {"R-3m", 166, "R -3 M", 4},     {"R -3 m R", 166, "R -3 M", 4},
        {"F d -3 m:2", 227, "F D -3 M", 6}, {"225", 225, "F M -3 M", 6},    {"1", 1, "P 1", 0},
    };
    for (const auto& c : cases) {
        const Found f = LookUp(kDataFolder, 0, c.symbol);
        // Stops the test at the first miss, since the checks below would otherwise read an empty
        // entry.
        ASSERT_TRUE(f.found) << c.symbol;
        EXPECT_EQ(SpaceGroupNumberOf(f.entry), c.number) << c.symbol;
        EXPECT_EQ(SpaceGroupSymbolOf(f.entry), c.name) << c.symbol;
        EXPECT_EQ(CrystalSystemCodeOf(f.entry), c.system) << c.symbol;
    }
    // All lookups above ran with both message flags off, so even symbols with a setting suffix
    // such as "F d -3 m:2" must stay silent.
    EXPECT_TRUE(notifier.Empty());

    // A positive number searches the entry number, not the space-group number.
    const Found byEntry = LookUp(kDataFolder, 225, "ignored");
    ASSERT_TRUE(byEntry.found);
    std::int32_t entryNumber = 0;
    // The entry number occupies the first four bytes of the record; copying it out avoids reading
    // an integer through a byte pointer.
    std::memcpy(&entryNumber, byEntry.entry.data(), 4);
    EXPECT_EQ(entryNumber, 225);
    EXPECT_NE(SpaceGroupNumberOf(byEntry.entry), 225);
}

// A trailing Z or S selects one of the two origin settings and is reported by the matching text; a
// non-standard symbol gets its own warning, a standard one none.
TEST(SpaceGroups, WarningsAboutSettings) {
    const struct {
        const char* symbol;
        std::vector<std::string> warnings;
    } cases[] = {
        {"Fd-3mZ",
         {"Space group: F D -3 M has two different settings (centro symmetric and shifted)!\n"
          "You are now using the centro symmetric (origin choice 2) Setting."}},
        {"F d -3 m S",
         {"Space group: F D -3 M has two different settings (centro symmetric and shifted)!\n"
          "You are now using the shifted (origin choice 1) Setting."}},
        {"P21/n", {"Space group: P 21/N is not a standard setting."}},
        {"P21/c", {}},
    };
    for (const auto& c : cases) {
        // A fresh notifier for each case keeps the messages of one symbol out of the comparison
        // for the next.
        RecordingNotifier notifier;
        ScopedThreadNotifier install(notifier);
        ASSERT_TRUE(LookUp(kDataFolder, 0, c.symbol, true).found) << c.symbol;
        EXPECT_EQ(notifier.MessageTexts(), c.warnings) << c.symbol;
        for (const Message& m : notifier.Messages(MsgKind::Warning)) EXPECT_EQ(m.buttons, mbOK);
        // Without ShowWarnings nothing is said.
        notifier.Clear();
        ASSERT_TRUE(LookUp(kDataFolder, 0, c.symbol, false).found);
        EXPECT_TRUE(notifier.Empty());
    }
}

TEST(SpaceGroups, NotFoundAndMissingFile) {
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    EXPECT_FALSE(LookUp(kDataFolder, 0, "xyz", false, false).found);
    EXPECT_TRUE(notifier.Empty());
    EXPECT_FALSE(LookUp(kDataFolder, 0, "xyz", false, true).found);
    EXPECT_FALSE(LookUp(kDataFolder, 0, "fm3m x", false, true).found);
    EXPECT_FALSE(LookUp(kDataFolder, 0, "231", false, false).found);
    // Just the two calls with the report flag set leave a message, in call order and with the
    // symbol in upper case; "231" fails silently.
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{"Space group: XYZ not found", "Space group: FM3M X not found"}));
    notifier.Clear();

    SpaceGroupRecord entry{};
    // A marker byte: a failed lookup must leave the caller's entry untouched.
    entry[0] = 77;
    EXPECT_FALSE(LookUpSpaceGroup(0, "fm3m", entry, true, true, config.Folder()));
    ASSERT_EQ(notifier.Messages(MsgKind::Error).size(), 1u);
    EXPECT_EQ(notifier.Messages(MsgKind::Error)[0].text, "File: " + config.Folder() + "Finsgrn.dat not found");
    // The missing file is the sole event, although the report flag is on: no "not found" message
    // for the symbol follows.
    EXPECT_EQ(notifier.Events().size(), 1u);
    EXPECT_EQ(entry[0], 77);
    // A folder named like the file is no file either.
    fs::create_directory(config.Path("Finsgrn.dat"));
    EXPECT_FALSE(LookUp(config.Folder(), 0, "fm3m").found);
}

// The stored system is 4 in every case, yet 7 is expected unless the setting ends in R, or the
// symbol starts with R in either case and the rhombohedral flag is 1. "R 3" with flag 0 therefore
// gives 7.
TEST(SpaceGroups, CrystalSystemOfTrigonalGroups) {
    TempConfig config;
    const struct {
        std::string symbol, setting;
        std::uint8_t rhombohedral;
        std::uint8_t expected;
    } cases[] = {
        {"P 3 2 1", "P321", 0, 7},
        {"P 3 2 1", "P321R", 0, 4},
        {"R 3", "R3H", 1, 4},
        {"r 3", "R3H", 1, 4},
        {"R 3", "R3H", 0, 7},
    };
    for (const auto& c : cases) {
        const Record r{1, 150, "X", "X", c.symbol, c.setting, 4, c.rhombohedral, 1};
        WriteFileBytes(config.Path("Finsgrn.dat"), r.Bytes());
        // Searching by entry number 1 keeps the varying symbol and setting out of the search.
        const Found f = LookUp(config.Folder(), 1, "");
        ASSERT_TRUE(f.found);
        EXPECT_EQ(CrystalSystemCodeOf(f.entry), c.expected) << c.symbol << " " << c.setting;
    }
}

TEST(SpaceGroups, DamagedFilesAreReadWithinTheirRecords) {
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    const Record first{1, 1, "P 1", "P1", "P 1", "P1"};
    Record second{2, 2, "P -1", "P-1", "P -1", "P-1"};
    // A file of 1.6 records: the short second record is never read.
    const std::string twoRecords = first.Bytes() + second.Bytes();
    WriteFileBytes(config.Path("Finsgrn.dat"), twoRecords.substr(0, kSpaceGroupRecordSize * 8 / 5));
    EXPECT_TRUE(LookUp(config.Folder(), 0, "P1").found);
    // Tried by symbol and by entry number, because both searches must stop before the incomplete
    // record.
    EXPECT_FALSE(LookUp(config.Folder(), 0, "P-1").found);
    EXPECT_FALSE(LookUp(config.Folder(), 2, "").found);
    // Shorter than one record: nothing to find.
    WriteFileBytes(config.Path("Finsgrn.dat"), first.Bytes().substr(0, 3000));
    EXPECT_FALSE(LookUp(config.Folder(), 0, "P1").found);

    // A length byte beyond its field's width reads the field only.
    std::string bytes = first.Bytes();
    // The length byte claims 255 characters, and the 40 letters run from offset 63 over the
    // setting field at 79. Only the 16 bytes from 63 to 78 belong to the symbol, so 16 letters are
    // expected.
    bytes[62] = static_cast<char>(255);
    std::memset(&bytes[63], 'A', 40);
    WriteFileBytes(config.Path("Finsgrn.dat"), bytes);
    const Found f = LookUp(config.Folder(), 1, "");
    ASSERT_TRUE(f.found);
    EXPECT_EQ(SpaceGroupSymbolOf(f.entry), std::string(16, 'A'));

    // An empty symbol does not match a record with empty texts.
    second.full.clear();
    second.shortForm.clear();
    WriteFileBytes(config.Path("Finsgrn.dat"), second.Bytes());
    // Two blanks count as an empty symbol, which would equal the cleared texts if it were compared
    // with them.
    EXPECT_FALSE(LookUp(config.Folder(), 0, "  ").found);
    EXPECT_TRUE(notifier.Empty());
}

}  // namespace
}  // namespace qv

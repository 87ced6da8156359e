#include "refdb/ReferenceDatabase.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../common/ExpectRaises.h"
#include "../common/TempConfig.h"
#include "ErrorText.h"
#include "core/Errors.h"
#include "core/Candidates.h"
#include "core/Notifier.h"
#include "core/ProcessNotifier.h"
#include "core/UserSettings.h"
#include "refdb/MainDatabaseResolver.h"

namespace qv {
namespace {

// Holds the code 000020318 and counts how often it was closed.
class OneCodeDatabase : public TReferenceDatabase {
public:
    int closed = 0;
    void Close() override { ++closed; }

protected:
    // The base class is expected to strip the dashes first: only bare digits match here, yet both
    // "00-002-0318" and "000020318" are found. Returning false leaves it to the caller to raise
    // the "No pattern found" error.
    bool ReadPatternOfCode(const std::string& NineDigits, TReferencePattern& Pattern) override {
        if (NineDigits != "000020318") return false;
        Pattern.SetReferenceCode(NineDigits);
        return true;
    }
};

TEST(ReferenceDatabaseExists, NeedsTheNineMainFiles) {
    test::TempConfig config;
    const std::string folder = config.Path("db");
    std::filesystem::create_directories(folder);
    const char* names[] = {"ReferenceDatabase", "ReferenceCode", "Name",   "MineralName", "Formula",
                           "Color",             "StrongestLines", "Author", "journal"};
    for (const char* name : names) {
        // Checked before each file is created, so the folder is refused with zero to eight of the
        // nine files present and accepted only once the ninth exists.
        EXPECT_FALSE(ReferenceDatabaseExists(folder));
        // The temporary stream creates an empty file and closes it at once. Empty files are
        // enough, so the check is about presence and not about content.
        std::ofstream(folder + "/" + name + ".PDB");
    }
    EXPECT_TRUE(ReferenceDatabaseExists(folder));  // names compared without regard to case
    // A trailing slash on the folder makes no difference.
    EXPECT_TRUE(ReferenceDatabaseExists(folder + "/"));
    EXPECT_FALSE(ReferenceDatabaseExists(config.Path("none")));
    EXPECT_FALSE(ReferenceDatabaseExists(""));
}

TEST(ReferenceDatabase, LooksUpByCode) {
    OneCodeDatabase db;
    EXPECT_EQ(db.GetPatternByCode("00-002-0318").GetReferenceCode(), "00-002-0318");
    EXPECT_EQ(db.GetPatternByCode("000020318").GetReferenceCode(), "00-002-0318");
    // Ten characters, with one dash left out: neither nine digits nor the eleven of the dashed
    // form. That is a wrong call, not a failed search, hence the different exception type.
    EXPECT_THROW(db.GetPatternByCode("00-0020318"), AssertionFailure);
    test::ExpectRaises([&] { db.GetPatternByCode("01-002-0318"); },
                       "No pattern found with \"Reference code 01-002-0318\".");
    EXPECT_EQ(db.GetCurrentPattern().GetReferenceCode(), "00-002-0318");  // the last pattern read stays

    // Until the program installs its database, none is found.
    EXPECT_THROW(MainReferenceDatabase().GetPatternByCode("000020318"), Exception);
    {
        // Installs db as the main database for this block only. After the closing brace the main
        // database is a different object again.
        ScopedReferenceDatabase scoped(db);
        EXPECT_EQ(&MainReferenceDatabase(), &db);
    }
    EXPECT_NE(&MainReferenceDatabase(), &db);
}

TEST(ReferenceDatabase, ChangingTheFolderClosesTheDatabase) {
    OneCodeDatabase db;
    // The name reported before any folder has been set.
    EXPECT_EQ(db.GetDatabaseName(), "Unknown");
    // The name is stored with a slash added at its end. Setting it closes the database even though
    // nothing had been opened yet, which brings the counter to 1.
    db.SetDatabaseName("/data/db");
    EXPECT_EQ(db.GetDatabaseName(), "/data/db/");
    EXPECT_EQ(db.closed, 1);
    // After the slash is added this is the folder already in use, so no second close happens. A
    // close here would needlessly drop the loaded indexes.
    db.SetDatabaseName("/data/db/");
    EXPECT_EQ(db.closed, 1);
}

TEST(MainDatabaseResolver, ResolvesCodesOfTheMainDatabase) {
    test::TempConfig config;
    const std::string folder = config.Path("db");
    OneCodeDatabase db;
    db.SetDatabaseName(folder);
    ScopedReferenceDatabase scoped(db);
    // The main database as it is at each call: no database in its folder yet.
    MainDatabaseResolver resolver;
    GetUserSettings().DatabasePath = config.Path("elsewhere");  // asked is the database, not the settings
    EXPECT_FALSE(resolver.Available());
    // The location comes back without the trailing slash that the database adds to its own folder
    // name.
    EXPECT_EQ(resolver.Location(), folder);

    std::filesystem::create_directories(folder);
    for (const char* name : {"ReferenceDatabase", "ReferenceCode", "Name", "MineralName", "Formula", "Color",
                             "StrongestLines", "Author", "Journal"})
        std::ofstream(folder + "/" + std::string(name) + ".PDB");
    // The same resolver object now sees the database: availability is worked out at each call, not
    // remembered from the construction.
    ASSERT_TRUE(resolver.Available());
    const ReferencePatternPtr found = resolver.Resolve("000020318");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(ReferenceCodeOf(found), "00-002-0318");
    // A code the database lacks, and one of a damaged document that is no code at all, are
    // missing (not an assertion failure).
    EXPECT_EQ(resolver.Resolve("010020318"), nullptr);
    // Neither nine nor eleven characters long. GetPatternByCode() raises an assertion failure for
    // such text, so the resolver has to turn it into a null result.
    EXPECT_EQ(resolver.Resolve("12345"), nullptr);
    EXPECT_EQ(resolver.Resolve("00-0020318"), nullptr);
}

TEST(ClearPatternList, EmptiesAndResetsTheRange) {
    TSearchParameter list;
    list.Patterns.emplace_back();
    list.Patterns.back().Pattern = NewReferencePattern();
    // Only one limit of each pair is changed here, while all four are checked below, so the
    // untouched limits must also still have their default values of 0 and 90.
    list.TMIN = 5;
    list.TMAXORG = 20;
    ClearPatternList(list);
    EXPECT_TRUE(list.Patterns.empty());
    EXPECT_EQ(list.TMIN, 0);
    EXPECT_EQ(list.TMAX, 90);
    EXPECT_EQ(list.TMINORG, 0);
    EXPECT_EQ(list.TMAXORG, 90);
}

TEST(ColCandidate, RawIndexIsChecked) {
    TColCandidate list;
    auto c = std::make_unique<TCandidate>();
    c->PDFNumber = 20318;
    // The list takes over ownership of the candidate; c is empty afterwards, so the checks go
    // through the list.
    list.Add(std::move(c));
    EXPECT_EQ(list.GetNoOfCandidates(), 1);
    EXPECT_EQ(list.Items(0).PDFNumber, 20318);
    // With one candidate the only valid index is 0. The index just past the end and a negative one
    // are both refused, not clamped.
    EXPECT_THROW(list.Items(1), AssertionFailure);
    EXPECT_THROW(list.Items(-1), AssertionFailure);
    list.Clear();
    EXPECT_EQ(list.GetNoOfCandidates(), 0);
}

}  // namespace
}  // namespace qv

// ---- The database over its files -----------------------------------------------------------------

#include <sys/stat.h>

#include <functional>
#include <iostream>
#include <vector>

#include "core/Elements.h"
#include "core/Notifier.h"
#include "refdb/DatabaseFiles.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Plain description of a pattern for Fill(). An empty text means that the field is not set at all,
// which also keeps the pattern out of the matching text index.
struct PatternSpec {
    std::string code;  // empty: none
    std::string name;
    std::string mineral;
    std::string formula;
    // Pairs of d-spacing and intensity, in any order.
    std::vector<std::pair<float, std::int16_t>> lines;
};

// Clears the pattern first, because the tests reuse one object for several specs and a text left
// over from the previous one would otherwise be stored with the next.
void Fill(TReferencePattern& p, const PatternSpec& s) {
    p.Clear();
    if (!s.code.empty()) p.SetReferenceCode(s.code);
    if (!s.name.empty()) p.AddCompoundNameOfKind(s.name, 4);
    if (!s.mineral.empty()) p.SetMineralName(s.mineral);
    if (!s.formula.empty()) p.SetChemicalFormula(s.formula);
    for (const auto& [d, i] : s.lines) p.AddLine(d, i, 1, 0, 0);
}

// The position in this list is the record number, counted from 1: quartz is record 1, corundum 2,
// aluminium 5. Records 1, 3 and 4 share a compound name, only the first three have a mineral name,
// none has a color, and the lines of corundum are out of order on purpose of sorting. Tests below
// rely on each of these points, so a change here moves their expected numbers.
const std::vector<PatternSpec> kSpecs = {
    {"00-002-0318", "Silicon oxide", "Quartz", "SiO2", {{3.34f, 1000}, {4.26f, 220}, {1.82f, 140}}},
    {"01-046-1212", "Aluminium oxide", "Corundum", "Al2O3", {{2.55f, 1000}, {3.48f, 700}, {2.08f, 900}}},
    {"00-005-0490", "Silicon oxide", "Quartz low", "SiO2", {{3.343f, 1000}}},
    {"00-033-1161", "Silicon oxide", "", "SiO2", {{3.35f, 1000}, {1.5f, 80}}},
    {"00-004-0787", "Aluminium", "", "Al", {{2.338f, 1000}, {2.024f, 470}}},
};

// A database of the five patterns above, built through AddPattern and closed (rebuilt).
std::string MakeDatabase(const test::TempConfig& config, const std::vector<PatternSpec>& specs = kSpecs) {
    const std::string folder = config.Path("db");
    auto db = TReferenceDatabase::CreateNew(folder, "Test set");
    TReferencePattern p;
    for (const PatternSpec& s : specs) {
        Fill(p, s);
        db->AddPattern(p);
    }
    // Closing is the step that writes the indexes for the appended patterns. Without it a second
    // database object would not find them by text.
    db->Close();
    return folder;
}

TEST(ReferenceDatabaseFiles, AppendedPatternsReadBackIdentically) {
    test::TempConfig config;
    const std::string folder = config.Path("db");
    TReferencePattern appended;
    {
        auto db = TReferenceDatabase::CreateNew(folder, "Test set");
        TReferencePattern p;
        for (const PatternSpec& s : kSpecs) {
            Fill(p, s);
            // Only corundum gets a comment, user comments and literature, so the color index must
            // end up with exactly one entry, that of record 2.
            if (s.mineral == "Corundum") {
                p.SetComment("CL", "colorless");
                p.SetUserComments({"calculated pattern"});
                std::string lit = "AMMIAY  71  795 1986 Reeder, R.";
                // Pads the literature line with blanks to a fixed width of 67 characters.
                lit.resize(67, ' ');
                p.SetLiterature({lit});
            }
            db->AddPattern(p);
            // Copied right after its own AddPattern() call, while it is still the current pattern;
            // the next append replaces it.
            if (s.mineral == "Corundum") appended.Assign(db->GetCurrentPattern());
        }
        EXPECT_EQ(appended.GetRecordNumber(), 2);
        // The spec lists 2.55 before 3.48, so finding 3.48 at index 0 proves that the lines were
        // reordered.
        EXPECT_FLOAT_EQ(appended.GetDValue(0), 3.48f);  // lines sorted by decreasing d
        // The element set is indexed by atomic number: 8 is oxygen and 13 aluminium, both taken
        // from the formula Al2O3.
        EXPECT_TRUE(appended.GetElements()[8] && appended.GetElements()[13]);
        EXPECT_EQ(appended.GetMaxIntensity(), 1000);
        db->Close();
    }
    // Maps the journal code at the start of the literature line to a name. It is written after the
    // rebuild, so the pattern read below resolves its journal while the journal index built
    // earlier stays empty.
    test::WriteFileBytes(folder + "/Codes.PDB", "AMMIAY=Am. Mineral.\r\n");

    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    EXPECT_EQ(db.GetNoOfPatterns(), 5);
    EXPECT_EQ(db.GetNoOfUserPatterns(), 0);
    EXPECT_EQ(db.GetDatabaseVersion(), "2.0");
    EXPECT_EQ(db.GetDatabaseIdentifier(), "Test set");
    EXPECT_EQ(db.GetNoOfSubfiles(), 29);
    EXPECT_EQ(db.GetSubfileCode(4), "CEM");
    EXPECT_EQ(db.GetSubfileName(4), "Cement and Hydration Product");
    // Subfile indexes start at 0, so with 29 subfiles the last valid index is 28.
    EXPECT_EQ(test::ErrorText([&] { db.GetSubfileName(29); }), "Invalid index");

    const TReferencePattern& read = db.GetPatternByCode("01-046-1212");
    // Compares the whole stored record, not selected fields, so a byte changed on the way to the
    // file or back shows up here.
    EXPECT_EQ(read.GetRecord(), appended.GetRecord());
    EXPECT_EQ(read.GetColor(), "colorless");
    EXPECT_EQ(read.GetUserComments(), std::vector<std::string>{"calculated pattern"});
    EXPECT_EQ(read.GetJournal(), "Am. Mineral.");
    EXPECT_EQ(read.GetAuthor(), "Reeder, R.");
    // The bare nine digits lead to the same record as the dashed code.
    EXPECT_EQ(db.GetPatternByCode("010461212").GetRecordNumber(), 2);
    EXPECT_EQ(db.GetRecordNumberOfCode("00-004-0787"), 5);
    EXPECT_EQ(test::ErrorText([&] { db.ReadPattern(6); }), "Invalid index");
    // Record numbers run from 1 to 5 here, so 0 is as invalid as 6.
    EXPECT_EQ(test::ErrorText([&] { db.ReadPattern(0); }), "Invalid index");
    // Only ten characters, as the last digit is missing.
    EXPECT_EQ(test::ErrorText([&] { db.GetPatternByCode("01-046-121"); }),
              "Length of the reference code should be 9 or 11 (with 2 \"-\")");

    // The binary indexes hold one record per pattern; the text indexes are sorted upper case.
    EXPECT_EQ(fs::file_size(folder + "/Index.PDB"), 5u * 31u);
    EXPECT_EQ(fs::file_size(folder + "/CrystalIndex.PDB"), 5u * 52u);
    // The first line is the number of entries, right-aligned in seven characters; then follow the
    // record number and the upper-case text, ordered by text and not by record. Records 4 and 5
    // have no mineral name and therefore no entry.
    EXPECT_EQ(test::ReadFileBytes(folder + "/MineralName.PDB"), "      3\r\n2 CORUNDUM\r\n1 QUARTZ\r\n3 QUARTZ LOW\r\n");
    EXPECT_EQ(test::ReadFileBytes(folder + "/Color.PDB"), "      1\r\n2 COLORLESS\r\n");
    EXPECT_EQ(test::ReadFileBytes(folder + "/Journal.PDB"), "      0\r\n");  // no Codes.PDB at the rebuild
    EXPECT_EQ(ReadTextIndex(folder + "/Formula.PDB").size(), 5u);
    // Five compound names and three mineral names go into the one name index, so a name search
    // finds a pattern by either.
    EXPECT_EQ(ReadTextIndex(folder + "/Name.PDB").size(), 8u);  // chemical and mineral names

    ASSERT_TRUE(db.FirstStrongestLines());
    // The number is the nine-digit code read as an integer, so leading zeros vanish: 000020318
    // becomes 20318 and 010461212 becomes 10461212.
    std::vector<std::int32_t> numbers{db.CurrentStrongestLines().PDFNumber};
    EXPECT_EQ(db.CurrentStrongestLines().NoOfLines, 3);
    // The strongest line comes first here, not the one with the largest d: 3.34 has intensity
    // 1000, while 4.26 has only 220.
    EXPECT_EQ(db.CurrentStrongestLines().D[0], CodeDSpacing(3.34f));
    while (NextStrongestLines(db)) numbers.push_back(db.CurrentStrongestLines().PDFNumber);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{20318, 10461212, 50490, 331161, 40787}));
    // Once the end is reached, another call keeps returning false.
    EXPECT_FALSE(db.NextStrongestLines());
    // The 19860 bytes are six slots of 3310: the header takes one and the five patterns the
    // others.
    EXPECT_EQ(GetDatabaseSizeKB(folder), 20);  // the pattern file: 19860 bytes, 19 KB
}

TEST(ReferenceDatabaseFiles, OpenRefusesIncompleteAndDamagedFolders) {
    test::TempConfig config;
    const std::string folder = MakeDatabase(config);
    TReferenceDatabase db;
    db.SetDatabaseName(config.Path("none"));
    // The message shows the folder with the slash that SetDatabaseName() appended.
    EXPECT_EQ(test::ErrorText([&] { db.Open(); }), "Folder " + config.Path("none") + "/ doesn't exist.");
    EXPECT_FALSE(db.IsOpen());

    // Subfiles whose fourth code is not the default one.
    test::WriteFileBytes(folder + "/Subfiles.PDB", "I=Inorganic\r\nO=Organic\r\nM=Mineral\r\nX=Other\r\n");
    db.SetDatabaseName(folder);
    EXPECT_EQ(test::ErrorText([&] { db.Open(); }), "Incorrect entry in the file with subfiles.");
    // This file is optional: without it the built-in 29 subfiles are used, whereas a file with a
    // wrong entry makes the open fail.
    fs::remove(folder + "/Subfiles.PDB");  // falls back to the default list
    EXPECT_EQ(db.GetNoOfSubfiles(), 29);
    // Closed so that the next Open() has to look at the pattern file again after it has been cut.
    db.Close();

    // A pattern file shorter than its header says: refused, nothing read past its end.
    const std::string patterns = folder + "/ReferenceDatabase.PDB";
    // Kept as the intact copy: each kind of damage is made from it, and it is written back before
    // the test moves on to the indexes.
    const std::string bytes = test::ReadFileBytes(patterns);
    test::WriteFileBytes(patterns, bytes.substr(0, bytes.size() - 100));
    EXPECT_EQ(test::ErrorText([&] { db.Open(); }), "The database file " + patterns + " is damaged or truncated.");
    // A record whose line count exceeds 204.
    std::string bad = bytes;
    // The header fills slot 0, so record 3 starts at 3 * 3310 = 9930 and its line count is the
    // byte at 10789. The value 205 is just one above the limit.
    bad[3 * 3310 + 859] = static_cast<char>(205);
    test::WriteFileBytes(patterns, bad);
    // The open itself succeeds, because the file size is right; the bad count is noticed when that
    // record is read.
    EXPECT_EQ(test::ErrorText([&] { db.ReadPattern(3); }), "The database file " + patterns + " is damaged or truncated.");
    test::WriteFileBytes(patterns, bytes);
    // A damaged reference-code index names its file.
    test::WriteFileBytes(folder + "/ReferenceCode.PDB", "xyz\r\n");
    // The last read left the database open, so it is closed to make Open() load the damaged index.
    db.Close();
    EXPECT_EQ(test::ErrorText([&] { db.Open(); }), "Error in index file " + folder + "/ReferenceCode.PDB");

    // ReferenceCode.PDB is still damaged at this point, yet the error names the authors' index:
    // missing files are reported before the content of any index is parsed.
    fs::remove(folder + "/Author.PDB");
    EXPECT_EQ(test::ErrorText([&] { db.Open(); }), "Folder " + folder + "/ doesn't contain an index file for the authors.");
}

TEST(ReferenceDatabaseSearch, ExactSubstringAndNext) {
    test::TempConfig config;
    const std::string folder = MakeDatabase(config);
    TReferenceDatabase db;
    db.SetDatabaseName(folder);

    // Three patterns share the name: the first, then two more through FindNext, then false.
    std::vector<std::int32_t> found{db.FindFirstName("silicon OXIDE").GetRecordNumber()};
    while (db.FindNext()) found.push_back(db.GetCurrentPattern().GetRecordNumber());
    // Sorted before comparing, because the order in which patterns with equal names are returned
    // is not part of what is tested.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::int32_t>{1, 3, 4}));
    EXPECT_FALSE(db.FindNext());

    // Hits come in the order of the index text, so QUARTZ is found before QUARTZ LOW.
    EXPECT_EQ(db.FindFirstMineralNameSubstring("uartz").GetRecordNumber(), 1);
    EXPECT_TRUE(db.FindNext());
    EXPECT_EQ(db.GetCurrentPattern().GetMineralName(), "Quartz low");
    EXPECT_FALSE(db.FindNext());
    EXPECT_EQ(db.FindFirstFormula("al2o3").GetReferenceCode(), "01-046-1212");
    // Index order differs from record order here: record 5 comes first because its text sorts
    // before that of record 2.
    EXPECT_EQ(db.FindFirstNameSubstring("minium").GetRecordNumber(), 5);  // ALUMINIUM before ALUMINIUM OXIDE
    EXPECT_TRUE(db.FindNext());
    EXPECT_EQ(db.GetCurrentPattern().GetRecordNumber(), 2);

    // A failed search keeps its kind; a failed lookup by code still names the reference code.
    EXPECT_EQ(test::ErrorText([&] { db.FindFirstMineralName("Calcite"); }), "No pattern found with \"Mineral name Calcite\".");
    // The kind is that of the search that failed, so a caller can still tell what was looked for.
    EXPECT_EQ(db.GetSearchKind(), skMineralName);
    EXPECT_EQ(test::ErrorText([&] { db.GetPatternByCode("99-999-9999"); }),
              "No pattern found with \"Reference code 999999999\".");
    // An empty index: nothing to search in.
    EXPECT_EQ(test::ErrorText([&] { db.FindFirstColor("red"); }), "Indexes not read");
    EXPECT_EQ(SearchKindName(skAuthorLike), "Author like");

    // An index changed by hand (unsorted, lower case) is put in order when it is loaded.
    db.Close();
    // None of the five patterns has a color, so these entries can come only from this file. Put in
    // order they are BLUE (2), GREEN (5) and WHITE (4).
    test::WriteFileBytes(folder + "/Color.PDB", "      3\r\n4 white\r\n2 Blue\r\n5 GREEN\r\n");
    EXPECT_EQ(db.FindFirstColor("blue").GetRecordNumber(), 2);
    EXPECT_EQ(db.FindFirstColor("White").GetRecordNumber(), 4);
    EXPECT_EQ(db.FindFirstColorSubstring("e").GetRecordNumber(), 2);  // BLUE, GREEN, WHITE

    // Accented letters (Windows-1252) meet whatever their case, in the index and in the text.
    db.Close();
    // The string literal is split after \x9A because the following letter a is a hexadecimal digit
    // and would otherwise be read as part of the escape.
    test::WriteFileBytes(folder + "/MineralName.PDB", "      2\r\n4 \xE5kermanite\r\n2 Gr\xD6nlandite \x9A" "a\xFF\r\n");
    // The case pairs lie at different distances in this code page: \xE5 and \xC5 are 0x20 apart,
    // \x9A and \x8A 0x10, \xFF and \x9F 0x60. A single fixed offset would therefore not match all
    // of them.
    const std::pair<std::string, std::int32_t> exact[] = {{"\xC5KERMANITE", 4}, {"\xE5kermanite", 4},
                                                          {"gr\xF6nlandite \x8A" "a\x9F", 2}};
    for (const auto& [text, record] : exact) EXPECT_EQ(db.FindFirstMineralName(text).GetRecordNumber(), record) << text;
    const std::pair<std::string, std::int32_t> parts[] = {{"\xC5K", 4}, {"r\xF6n", 2}, {"\x8A" "A\xFF", 2}};
    for (const auto& [text, record] : parts) {
        EXPECT_EQ(db.FindFirstMineralNameSubstring(text).GetRecordNumber(), record) << text;
        // Each part occurs in just one of the two entries, so the search ends after its first hit.
        EXPECT_FALSE(db.FindNext()) << text;
    }
    EXPECT_THROW(db.FindFirstMineralNameSubstring("\xD7"), Exception);  // the multiplication sign is no letter
}

TEST(ReferenceDatabaseUser, UserPatternsKeepEveryIndexCurrent) {
    test::TempConfig config;
    const std::string folder = MakeDatabase(config);
    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    // Makes db load its indexes before the other object writes, which sets up the stale search at
    // the end of the test.
    EXPECT_EQ(db.FindFirstMineralName("Corundum").GetRecordNumber(), 2);  // indexes loaded

    TReferencePattern p;
    // With no code given, the database assigns the next one of the user range, starting at
    // 99-000-0001.
    Fill(p, {"", "Lithium fluoride", "Griceite", "LiF", {{2.325f, 1000}, {2.013f, 480}}});
    p.SetColor("white");
    TReferenceDatabase writer;
    writer.SetDatabaseName(folder);
    writer.AddUserPattern(p);
    EXPECT_EQ(writer.GetCurrentPattern().GetReferenceCode(), "99-000-0001");
    EXPECT_TRUE(writer.GetCurrentPattern().IsUserPattern());
    EXPECT_EQ(writer.GetNoOfUserPatterns(), 1);
    // Found by code straight away: adding a user pattern updates the indexes itself, unlike
    // AddPattern(), which leaves them to the rebuild at Close().
    EXPECT_EQ(writer.GetPatternByCode("99-000-0001").GetRecordNumber(), 6);  // no rebuild needed
    EXPECT_EQ(writer.FindFirstColor("WHITE").GetRecordNumber(), 6);
    EXPECT_EQ(fs::file_size(folder + "/Index.PDB"), 6u * 31u);
    // One 40-byte record is appended for the new pattern. Both binary files must grow together,
    // because a record's position in them stands for its pattern number.
    EXPECT_EQ(fs::file_size(folder + "/StrongestLines.PDB"), 6u * 40u);
    // The new entry is placed in its sorted position between CORUNDUM and QUARTZ, and the count in
    // the first line rises from 3 to 4.
    EXPECT_EQ(test::ReadFileBytes(folder + "/MineralName.PDB"),
              "      4\r\n2 CORUNDUM\r\n6 GRICEITE\r\n1 QUARTZ\r\n3 QUARTZ LOW\r\n");
    // A pattern without texts or lines is stored as well and takes the next code.
    Fill(p, {"", "", "", "", {}});
    p.SetStatusFlags(8);
    writer.AddUserPattern(p);
    EXPECT_EQ(writer.GetCurrentPattern().GetReferenceCode(), "99-000-0002");

    // The first database still holds the indexes it loaded; after a close it reads them again.
    EXPECT_THROW(db.FindFirstMineralName("Griceite"), Exception);
    // Closing drops the indexes held in memory, so the next search reads the files that the writer
    // has changed.
    db.Close();
    EXPECT_EQ(db.FindFirstMineralName("Griceite").GetReferenceCode(), "99-000-0001");
    EXPECT_EQ(db.GetNoOfPatterns(), 7);
}

TEST(ReferenceDatabaseUser, RefusedWritesLeaveTheFilesAlone) {
    test::TempConfig config;
    const std::string folder = MakeDatabase(config);
    const std::string patterns = folder + "/ReferenceDatabase.PDB";
    // The size is compared after each group of refusals: a write that fails halfway would leave
    // the file longer.
    const auto sizeBefore = fs::file_size(patterns);
    TReferencePattern p;
    Fill(p, {"", "x", "", "", {}});

    // A read-only main file.
    ASSERT_EQ(::chmod((folder + "/Name.PDB").c_str(), 0444), 0);
    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    // One read-only file blocks all writes, even an RIR change to a pattern whose name stays the
    // same. Checking up front avoids files that disagree because only some could be written.
    EXPECT_TRUE(db.HasReadOnlyFiles());
    EXPECT_EQ(test::ErrorText([&] { db.AddUserPattern(p); }), "One or more database files have the Read-only attribute set");
    // A pattern obtained from the database writes an RIR change through to its record, so the
    // setter itself fails here.
    EXPECT_EQ(test::ErrorText([&] { db.GetPatternByRecord(1).SetRIR(2); }),
              "One or more database files have the Read-only attribute set");
    EXPECT_EQ(test::ErrorText([&] { db.DeletePattern("00-002-0318"); }),
              "One or more database files have the Read-only attribute set");
    // A stored RIR edit would have set a status flag; it is still 0, so nothing of the refused
    // edit stuck.
    EXPECT_EQ(db.GetPatternByRecord(1).GetStatusFlags(), 0u);
    EXPECT_EQ(fs::file_size(patterns), sizeBefore);
    EXPECT_EQ(db.GetNoOfPatterns(), 5);
    // Restored because the rest of the test needs writing to be possible; otherwise the refusals
    // below would have the wrong cause.
    ASSERT_EQ(::chmod((folder + "/Name.PDB").c_str(), 0644), 0);

    // The last user-pattern code is 99-000-9999: no ten-character code after it.
    db.Close();
    std::string bytes = test::ReadFileBytes(patterns);
    // Bytes 10 and 11 of the header hold the number of user patterns, low byte first: 9999 is
    // 0x270F, so 0x0F is written and then 0x27.
    bytes[10] = static_cast<char>(9999 & 0xFF);
    bytes[11] = static_cast<char>(9999 >> 8);
    test::WriteFileBytes(patterns, bytes);
    EXPECT_EQ(db.GetNoOfUserPatterns(), 9999);
    EXPECT_EQ(test::ErrorText([&] { db.AddUserPattern(p); }),
              "No reference code is left for a new user pattern (the last one is 99-000-9999).");
    EXPECT_EQ(fs::file_size(patterns), sizeBefore);
    EXPECT_EQ(db.GetNoOfPatterns(), 5);
    // The exhausted range matters only when a code has to be assigned.
    p.SetReferenceCode("99-000-0500");  // a user pattern with its own code is still accepted
    db.AddUserPattern(p);
    EXPECT_EQ(db.GetNoOfPatterns(), 6);
}

TEST(ReferenceDatabaseUser, ACodeIsNeverStoredTwice) {
    test::TempConfig config;
    const std::string folder = MakeDatabase(config);
    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    TReferencePattern p;

    // A user pattern carried over with its own code (as a conversion does when an earlier one
    // was deleted): the count says 1, but 99-000-0002 is taken, so a new pattern gets 0003.
    Fill(p, {"99-000-0002", "Kept", "", "NaCl", {{2.82f, 1000}}});
    db.AddUserPattern(p);
    // The count is the number of user patterns, not the highest code in use, so it cannot be
    // trusted alone to give a free code.
    EXPECT_EQ(db.GetNoOfUserPatterns(), 1);
    Fill(p, {"", "New", "", "KCl", {{3.15f, 1000}}});
    db.AddUserPattern(p);
    EXPECT_EQ(db.GetCurrentPattern().GetReferenceCode(), "99-000-0003");
    // Looks up both codes to show that each leads to its own pattern and that neither hides the
    // other.
    EXPECT_EQ(db.GetPatternByCode("99-000-0002").GetCompoundNameText(0), "Kept");
    EXPECT_EQ(db.GetPatternByCode("99-000-0003").GetCompoundNameText(0), "New");

    // A deleted pattern keeps its code too.
    db.DeletePattern("99-000-0003");
    // Deleting only marks the record, so 99-000-0003 is still taken and the new pattern moves on
    // to 0004.
    Fill(p, {"", "Newer", "", "KBr", {{3.3f, 1000}}});
    db.AddUserPattern(p);
    EXPECT_EQ(db.GetCurrentPattern().GetReferenceCode(), "99-000-0004");

    // A pattern bringing a code the database holds is refused before anything is written.
    const auto size = fs::file_size(folder + "/ReferenceDatabase.PDB");
    // One code from the original set and one of the deleted user pattern: both count as held.
    for (const char* code : {"00-002-0318", "99-000-0003"}) {
        Fill(p, {code, "Again", "", "SiO2", {{3.34f, 1000}}});
        EXPECT_EQ(test::ErrorText([&] { db.AddUserPattern(p); }),
                  std::string("The reference database already holds a pattern with the reference code ") + code + ".");
    }
    EXPECT_EQ(fs::file_size(folder + "/ReferenceDatabase.PDB"), size);
    // The five original patterns plus Kept, New and Newer. The deleted one still counts, the two
    // refused ones do not.
    EXPECT_EQ(db.GetNoOfPatterns(), 8);
}

TEST(ReferenceDatabaseUser, DeleteRirAndCommentRewriteTheRecord) {
    test::TempConfig config;
    const std::string folder = MakeDatabase(config);
    {
        TReferenceDatabase db;
        db.SetDatabaseName(folder);
        db.DeletePattern("00-005-0490");
        // Deletion sets status value 2 in the record, which stays in place and can still be
        // reached by its number.
        EXPECT_EQ(db.GetCurrentPattern().GetStatusFlags(), 2);
        const std::string once = test::ReadFileBytes(folder + "/ReferenceDatabase.PDB");
        // Record 3 is the pattern just deleted by its code.
        db.DeletePatternByRecord(3);  // a second time changes nothing
        EXPECT_EQ(test::ReadFileBytes(folder + "/ReferenceDatabase.PDB"), once);
        EXPECT_EQ(test::ErrorText([&] { db.DeletePattern("12-345-6789"); }),
                  "No pattern found with \"Reference code 123456789\".");

        // Taken as a reference to the database's own pattern and not as a copy, so both setters
        // below write to the files.
        TReferencePattern& corundum = db.GetPatternByCode("01-046-1212");
        corundum.SetRIR(1.0f);
        corundum.SetComment("CL", "white");
        EXPECT_TRUE(db.GetOpenReadOnly());  // back to reading after every write
    }
    // A new object with nothing in memory, so the edits seen below must have been stored.
    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    const TReferencePattern& corundum = db.GetPatternByCode("01-046-1212");
    EXPECT_FLOAT_EQ(corundum.GetRIR(), 1.0f);
    EXPECT_EQ(corundum.GetStatusFlags(), 4);
    EXPECT_EQ(corundum.GetColor(), "white");
    std::vector<std::string> codes;
    std::vector<std::uint16_t> marks;
    // The first callback acts as a filter: the second is called only for records for which it
    // returned true, here those with any status set.
    ScanIndexFile(
        db,
        [&](const TElementSet&, std::int32_t, std::uint16_t status, std::uint8_t, const std::string&) {
            if (status != 0) marks.push_back(status);
            return status != 0;
        },
        [&](std::int32_t n, const std::string& code) { codes.push_back(std::to_string(n) + " " + code); });
    // Index.PDB carries the delete mark and the RIR edit mark.
    EXPECT_EQ(codes, (std::vector<std::string>{"2 01-046-1212", "3 00-005-0490"}));
    // In record order: corundum with the RIR edit (4), then the deleted pattern (2).
    EXPECT_EQ(marks, (std::vector<std::uint16_t>{4, 2}));
}

// A rewritten record brings its entries of the other files along: search-match streams the new
// strongest lines, the text searches find the new texts and no longer the old ones, also after
// the folder is opened again.
TEST(ReferenceDatabaseUser, ARewrittenRecordKeepsStrongestLinesAndTextIndexesInStep) {
    test::TempConfig config;
    const std::string folder = MakeDatabase(config);
    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    ASSERT_EQ(db.FindFirstMineralName("Corundum").GetReferenceCode(), "01-046-1212");  // indexes loaded
    TReferencePattern changed;
    // Works on a copy, so the changes reach the files in one step through RewritePattern() and not
    // setter by setter.
    changed.Assign(db.GetPatternByCode("01-046-1212"));
    const std::int32_t n = changed.GetRecordNumber();
    changed.SetMineralName("Sapphire");
    // The new line is as strong as the present maximum of 1000 and has the largest d, so it has to
    // change the strongest-lines record.
    changed.AddLine(9.5f, 1000, 0, 0, 1);
    // Follows the added line and comes before the expected record is made, so that both are based
    // on the same maximum.
    changed.UpdateMaxIntensity();
    // Computed from the edited pattern in memory, as the value that the file has to match
    // afterwards.
    const TStrongestLinesRecord wanted = MakeStrongestLinesRecord(changed);
    db.RewritePattern(changed);

    // The first pass searches the indexes already in memory, the second, after the Close() at the
    // end of the loop body, those read back from the files. Updating only one side would fail in
    // one of the passes.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Counts the records as they stream by. The stream gives no record number, so the n-th
        // step is taken as record n.
        std::int32_t at = 0;
        TStrongestLinesRecord stored;
        for (bool more = db.FirstStrongestLines(); more; more = db.NextStrongestLines())
            if (++at == n) stored = db.CurrentStrongestLines();
        EXPECT_EQ(stored.NoOfLines, wanted.NoOfLines);
        EXPECT_EQ(stored.D, wanted.D);
        EXPECT_EQ(stored.Intensity, wanted.Intensity);
        EXPECT_EQ(db.FindFirstMineralName("Sapphire").GetReferenceCode(), "01-046-1212");
        EXPECT_EQ(test::ErrorText([&] { db.FindFirstMineralName("Corundum"); }),
                  "No pattern found with \"Mineral name Corundum\".");
        EXPECT_EQ(db.FindFirstName("Aluminium oxide").GetReferenceCode(), "01-046-1212");  // unchanged
        // The rewrite must stay in place: the same code still belongs to the same record number.
        EXPECT_EQ(db.GetRecordNumberOfCode("01-046-1212"), n);
        db.Close();
    }
}

// A pattern read before the database changed folder keeps its link and record number; its
// edits must not land on the record of that number in the new folder.
TEST(ReferenceDatabaseUser, APatternOfAnotherFolderNeverRewritesARecord) {
    test::TempConfig config;
    const std::string first = MakeDatabase(config);
    const std::string second = config.Path("second");
    {
        auto db = TReferenceDatabase::CreateNew(second, "Second");
        TReferencePattern p;
        // In reverse order, record 1 of this folder is 00-004-0787, while in the first folder it
        // is 00-002-0318. A rewrite that went by the record number alone would hit the wrong
        // pattern without any error.
        for (auto it = kSpecs.rbegin(); it != kSpecs.rend(); ++it) {  // other codes at each record
            Fill(p, *it);
            db->AddPattern(p);
        }
        db->Close();
    }
    TReferenceDatabase db;
    db.SetDatabaseName(first);
    TReferencePattern quartz;
    // The copy keeps its link to db and its record number 1, also after db has moved to the other
    // folder.
    quartz.Assign(db.GetPatternByRecord(1));
    ASSERT_EQ(quartz.GetReferenceCode(), "00-002-0318");
    db.SetDatabaseName(second);
    // Both files are saved before the refused edits, to compare them byte by byte afterwards.
    const std::string patterns = test::ReadFileBytes(second + "/ReferenceDatabase.PDB");
    const std::string comments = test::ReadFileBytes(second + "/Comment.PDB");
    const std::string refused = "Reference pattern with reference code \"00-002-0318\" not found.";
    EXPECT_EQ(test::ErrorText([&] { quartz.SetRIR(3.0f); }), refused);
    quartz.SetComment("CL", "violet");  // a copy's comment stays in the copy
    EXPECT_EQ(test::ErrorText([&] { db.RewritePattern(quartz); }), refused);
    EXPECT_EQ(test::ReadFileBytes(second + "/ReferenceDatabase.PDB"), patterns);
    EXPECT_EQ(test::ReadFileBytes(second + "/Comment.PDB"), comments);
    EXPECT_EQ(quartz.GetStatusFlags(), 0);  // a refused edit leaves the pattern as it was
    EXPECT_NE(quartz.GetRIR(), 3.0f);
    EXPECT_EQ(quartz.GetColor(), "violet");
    // A refused write must also leave the files open for reading only.
    EXPECT_TRUE(db.GetOpenReadOnly());

    // The pattern of that record in this folder is edited as before; so is the old pattern
    // once the database is back in its folder.
    db.GetPatternByRecord(1).SetRIR(3.0f);
    // Back in the first folder, record 1 again holds the code of the copy, so the same kind of
    // edit that was refused now goes through.
    db.SetDatabaseName(first);
    quartz.SetRIR(2.0f);
    // Reads both folders through a separate object to show that each edit landed only in its own:
    // 3.0 in the second folder, 2.0 in the first.
    TReferenceDatabase check;
    check.SetDatabaseName(second);
    EXPECT_FLOAT_EQ(check.GetPatternByRecord(1).GetRIR(), 3.0f);
    EXPECT_EQ(check.GetPatternByRecord(1).GetReferenceCode(), "00-004-0787");
    check.SetDatabaseName(first);
    EXPECT_FLOAT_EQ(check.GetPatternByRecord(1).GetRIR(), 2.0f);
}

// An index rebuild on a worker thread (a conversion's) reports its progress to the process's
// notifier: never to the notifier that the thread which started it has installed for itself,
// during that scope or after it.
TEST(ReferenceDatabaseScan, AWorkersRebuildReportsToTheProcesssNotifier) {
    test::TempConfig config;
    RecordingNotifier process, scoped;
    // Installs process as the notifier for the whole process, whereas the scope below applies only
    // to the thread that creates it.
    const ProcessNotifier installed(process);
    {
        const ScopedThreadNotifier scope(scoped);
        std::thread worker([&] {
            auto db = TReferenceDatabase::CreateNew(config.Path("db"), "");
            TReferencePattern p;
            for (int n = 1; n <= 40; ++n) {
                Fill(p, {"", "", "", "", {{1.0f + static_cast<float>(n) * 0.1f, 100}}});
                const std::string code = std::to_string(n);
                // Pads the number with zeros to nine digits: 7 becomes 000000007.
                p.SetReferenceCode(std::string(9 - code.size(), '0') + code);
                db->AddPattern(p);
            }
            // The rebuild, and with it the progress, runs here on the worker thread.
            db->Close();
        });
        // Joined inside the block, so the rebuild runs entirely while the starting thread has its
        // own notifier installed, which is the case under test.
        worker.join();
    }
    EXPECT_TRUE(scoped.Empty());
    std::vector<long> steps;
    for (const auto& e : process.Events())
        if (e.kind == RecordingNotifier::Kind::Progress) steps.push_back(e.maximum);
    ASSERT_FALSE(steps.empty());
    // The maximum is the number of patterns being indexed; a maximum of 0 closes the display.
    EXPECT_EQ(steps.front(), 40);
    EXPECT_EQ(steps.back(), 0);  // the end of the display
}

TEST(ReferenceDatabaseScan, VisitsEveryRecordInBlocks) {
    test::TempConfig config;
    const std::string folder = config.Path("db");
    std::vector<std::string> rebuilt;
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    {
        auto db = TReferenceDatabase::CreateNew(folder, "");
        db->OnIndexPatternMsg = [&](const std::string& code) { rebuilt.push_back(code); };
        TReferencePattern p;
        for (int n = 1; n <= 2500; ++n) {
            // The d-spacing cycles through 1.0 to 5.9, so every record has one valid line.
            Fill(p, {"", "", "", "", {{1.0f + static_cast<float>(n % 50) * 0.1f, 100}}});
            std::string code = std::to_string(n);
            p.SetReferenceCode(std::string(9 - code.size(), '0') + code);
            // Odd records contain iron and even ones do not, which gives the scan below a known
            // half to select.
            p.SetChemicalFormula(n % 2 ? "Fe2O3" : "SiO2");
            db->AddPattern(p);
        }
        db->Close();
    }
    // The message callback fires once for each pattern, while the progress display advances in far
    // fewer steps.
    ASSERT_EQ(rebuilt.size(), 2500u);
    EXPECT_EQ(rebuilt[1], "00-000-0002");
    std::vector<long> steps;
    for (const auto& e : notifier.Events())
        if (e.kind == RecordingNotifier::Kind::Progress) steps.push_back(e.position);
    ASSERT_EQ(steps.size(), 21u);  // twenty steps and the end of the display
    // One twentieth of 2500 patterns is 125, so the steps are 125, 250 and so on up to 2500.
    EXPECT_EQ(steps[0], 125);
    EXPECT_EQ(steps[19], 2500);

    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    EXPECT_EQ(db.GetDatabaseIdentifier(), "OldPDF2");
    std::vector<std::int32_t> checked;
    std::int32_t processed = 0;
    std::string lastCode;
    ScanIndexFile(
        db,
        [&](const TElementSet& elements, std::int32_t, std::uint16_t, std::uint8_t, const std::string& code) {
            // Stores a running number for each call; together with the last code this shows that
            // no record was skipped at the border between two blocks.
            checked.push_back(static_cast<std::int32_t>(checked.size()) + 1);
            lastCode = code;
            // Element 26 is iron, so only the odd records are accepted.
            return elements[26];
        },
        [&](std::int32_t n, const std::string&) {
            // The record number passed on must be that of the accepted record, so an offset by one
            // would show up as an even number.
            EXPECT_EQ(n % 2, 1);
            ++processed;
        });
    ASSERT_EQ(checked.size(), 2500u);
    EXPECT_EQ(lastCode, "00-000-2500");
    EXPECT_EQ(processed, 1250);
    // The filter is required; without it the scan raises an error and does not process every
    // record.
    EXPECT_EQ(test::ErrorText([&] { ScanIndexFile(db, nullptr, [](std::int32_t, const std::string&) {}); }),
              "CheckPattern must be set");

    // A search through the 2500 formulas reports its progress every 200 positions.
    std::vector<float> percents;
    db.OnSearchProgress = [&](float percent) { percents.push_back(percent); };
    // The letter occurs in both formulas, so every entry is a hit and the search has to walk
    // through the whole index.
    db.FindFirstFormulaSubstring("o");
    // Starts at 1 because FindFirstFormulaSubstring() has already delivered the first hit.
    int hits = 1;
    while (db.FindNext()) ++hits;
    EXPECT_EQ(hits, 2500);
    // Positions 200, 400 up to 2400 give twelve reports; the last 100 entries do not reach another
    // one.
    ASSERT_EQ(percents.size(), 12u);
    // The percentage is taken relative to the last index, 2499, so the first report is about
    // 8.003.
    EXPECT_NEAR(percents[0], 200.0f / 2499.0f * 100.0f, 1e-3);
}

TEST(ReferenceDatabaseFiles, OlderFormatIsReadWith3307ByteRecords) {
    test::TempConfig config;
    const std::string folder = config.Path("old");
    // Creates the other files the folder needs; only the pattern file is then replaced by a
    // hand-made one in the old format.
    CreateEmptyDatabase(folder, "");
    TReferencePattern p;
    // The code is only a filler: its nine digits are cut off below and replaced by the six of the
    // old format.
    Fill(p, {"000000000", "Silicon oxide", "Quartz", "SiO2", {{3.34f, 1000}}});
    std::array<std::uint8_t, kPatternRecordSize> header{};
    EncodeDatabaseHeader({"1.0", 2, 0, ""}, header);
    // The header slot has the older record size too, so only its first 3307 bytes are written.
    std::string file(reinterpret_cast<const char*>(header.data()), kOldPatternRecordSize);
    for (const char* old : {"020318", "750001"}) {
        std::string rec(old);
        // An old record differs only at its start: six code digits in place of nine, which
        // accounts for the three bytes between 3307 and 3310. The rest is copied from offset 9.
        rec += std::string(reinterpret_cast<const char*>(p.GetRecord().data()) + 9, kPatternRecordSize - 9);
        file += rec;
    }
    test::WriteFileBytes(folder + "/ReferenceDatabase.PDB", file);
    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    EXPECT_EQ(db.GetNoOfPatterns(), 2);
    EXPECT_TRUE(db.IsOlderFormat());
    EXPECT_EQ(db.ReadPattern(1).GetReferenceCode(), "00-002-0318");
    EXPECT_EQ(db.ReadPattern(2).GetReferenceCode(), "01-075-0001");  // 01, 0 and 750001
    // The number is built from the expanded nine-digit code, 010750001, and not from the six
    // digits in the file.
    EXPECT_EQ(db.GetCurrentPattern().GetPDFNumber(), 10750001);
    EXPECT_EQ(db.GetCurrentPattern().GetMineralName(), "Quartz");
    EXPECT_FLOAT_EQ(db.GetCurrentPattern().GetDValue(0), 3.34f);
    // Old folders can be read but not extended, since a record of 3310 bytes would not fit the
    // 3307-byte grid.
    EXPECT_EQ(test::ErrorText([&] { db.AddPattern(p); }),
              "The reference database " + folder + "/ has the older format and cannot be changed; convert it first.");
}

#ifdef QV_EXAMPLE_DB_DIR
TEST(ExampleDatabase, OpensAndFindsCommonPhases) {
    TReferenceDatabase db;
    db.SetDatabaseName(QV_EXAMPLE_DB_DIR);
    EXPECT_EQ(db.GetNoOfPatterns(), 86);
    const TReferencePattern& corundum = db.FindFirstMineralName("Corundum");
    EXPECT_EQ(corundum.GetReferenceCode(), "90-000-0001");
    EXPECT_EQ(corundum.GetChemicalFormula(), "Al2O3");
    EXPECT_EQ(corundum.GetChemicalName(), "Aluminium oxide");
    EXPECT_EQ(ElementSetToStr(corundum.GetElements()), "O,Al");
    EXPECT_EQ(corundum.GetSpaceGroup(), "R -3 c");
    EXPECT_EQ(corundum.GetSpaceGroupNumber(), 167);
    EXPECT_EQ(corundum.GetCrystalSystem(), 6);
    EXPECT_EQ(corundum.GetQualityMark(), 5);
    EXPECT_FLOAT_EQ(corundum.GetRIR(), 0.0f);
    EXPECT_NEAR(corundum.GetCellVolume(), 254.98, 0.05);
    ASSERT_GT(corundum.GetNoOfLines(), 20);
    EXPECT_FLOAT_EQ(corundum.GetDValue(0), 3.48081f);  // by decreasing d
    // The first line has a relative intensity of only 63, so the lines are ordered by d and not by
    // strength.
    EXPECT_FLOAT_EQ(corundum.GetRelativeIntensity(0), 63.0f);
    // Packs the three indices into one number: 102 stands for h = 1, k = 0 and l = 2.
    EXPECT_EQ(corundum.GetH(0) * 100 + corundum.GetK(0) * 10 + corundum.GetL(0), 102);
    EXPECT_FALSE(corundum.GetUserLiterature().empty());
    // Reads every record once, so one with a line count above the limit would raise an error here.
    for (std::int32_t n = 1; n <= 86; ++n) EXPECT_LE(db.ReadPattern(n).GetNoOfLines(), 204);
    EXPECT_EQ(db.FindFirstFormula("Al2O3").GetMineralName(), "Corundum");
    EXPECT_EQ(db.FindFirstNameSubstring("silicon").GetNoOfLines() > 0, true);
    // FirstStrongestLines() already delivers a record, so the count starts at 1 when it succeeds.
    std::int32_t streamed = db.FirstStrongestLines() ? 1 : 0;
    while (db.NextStrongestLines()) ++streamed;
    EXPECT_EQ(streamed, 86);
}

// A pattern copied out of the database (the card viewer's, an accepted pattern's) is a value of
// its own: a comment set on it stays in the copy. The RIR change of the "Modify RIR" dialog acts
// on such a copy and is still written to the pattern's record.
TEST(ExampleDatabase, ACopysCommentsStayOutOfTheFilesItsRIRChangeIsStored) {
    test::TempConfig config;
    const std::string folder = config.Path("db");
    // Works on a copy of the example folder, because the RIR change below really writes to the
    // files.
    std::filesystem::copy(QV_EXAMPLE_DB_DIR, folder, std::filesystem::copy_options::recursive);
    std::string storedColor;
    {
        TReferenceDatabase db;
        db.SetDatabaseName(folder);
        TReferencePattern copy;
        copy.Assign(db.GetPatternByCode("90-000-0001"));
        storedColor = copy.GetColor();
        // If the stored color were already violet, the checks below could not tell the copy from
        // the database.
        ASSERT_NE(storedColor, "violet");
        const std::string patterns = test::ReadFileBytes(folder + "/ReferenceDatabase.PDB");
        const std::string comments = test::ReadFileBytes(folder + "/Comment.PDB");
        copy.SetComment("CL", "violet");
        copy.SetComment("  ", "a note of this copy");
        EXPECT_EQ(copy.GetColor(), "violet");
        EXPECT_EQ(copy.GetComment("  "), "a note of this copy");
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not the
        // content of both files.
        EXPECT_TRUE(test::ReadFileBytes(folder + "/ReferenceDatabase.PDB") == patterns) << "pattern record rewritten";
        EXPECT_TRUE(test::ReadFileBytes(folder + "/Comment.PDB") == comments) << "comment lines appended";
        // The pattern held by the database is a separate object, so it keeps the stored color.
        EXPECT_EQ(db.GetCurrentPattern().GetColor(), storedColor);

        // The copy still carries its private comments at this moment. Storing the RIR must not
        // take them along, which is why the comment file is compared once more.
        copy.SetRIR(2.5f);
        EXPECT_TRUE(test::ReadFileBytes(folder + "/Comment.PDB") == comments) << "comment lines appended";
        EXPECT_TRUE(db.GetOpenReadOnly());
    }
    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    const TReferencePattern& corundum = db.GetPatternByCode("90-000-0001");
    EXPECT_EQ(corundum.GetColor(), storedColor);
    // Searched for as a part of the text, so the note would be noticed even if it had been
    // appended to an existing comment.
    EXPECT_EQ(corundum.GetComment("  ").find("a note of this copy"), std::string::npos);
    EXPECT_FLOAT_EQ(corundum.GetRIR(), 2.5f);
    // Tests only the bit of the RIR edit, as the example record may have other status bits set.
    EXPECT_EQ(corundum.GetStatusFlags() & 4u, 4u);
}
#endif

}  // namespace
}  // namespace qv

// What every converter does around its source: the backup of the database it replaces, the
// rescue of user patterns and changed RIR values, the events in their order, the veto and the
// abort flag. Run through the card converter on small card files.
#include "refdb/DBConverter.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ConverterFixture.h"
#include "core/Errors.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/PDF2Converter.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::Card;

std::string FirstConverted(const std::string& Number, const std::string& Code, const std::string& Name) {
    std::string c = Card('6', Number, {{1, Name}, {69, "M"}});
    c.replace(55, 9, Code);
    return c;
}

// The Index.PDB and CrystalIndex.PDB entries of one record, read from the files.
std::pair<TIndexRecord, TCrystalIndexRecord> IndexEntries(const std::string& Folder, std::int32_t Record) {
    const std::string index = test::ReadFileBytes(Folder + pdb::kIndex);
    const std::string crystal = test::ReadFileBytes(Folder + pdb::kCrystalIndex);
    const auto at = static_cast<std::size_t>(Record - 1);
    if (index.size() < (at + 1) * kIndexRecordSize || crystal.size() < (at + 1) * kCrystalIndexRecordSize) {
        ADD_FAILURE() << "no index entries for record " << Record;
        return {};
    }
    return {DecodeIndexRecord(std::span<const std::uint8_t, kIndexRecordSize>(
                reinterpret_cast<const std::uint8_t*>(index.data()) + at * kIndexRecordSize, kIndexRecordSize)),
            DecodeCrystalIndexRecord(std::span<const std::uint8_t, kCrystalIndexRecordSize>(
                reinterpret_cast<const std::uint8_t*>(crystal.data()) + at * kCrystalIndexRecordSize,
                kCrystalIndexRecordSize))};
}

class ConverterRun : public testing::Test {
protected:
    std::string Source() const { return config_.Path("icdd"); }
    std::string Target() const { return config_.Path("db/"); }
    void Sources(const std::vector<std::string>& Codes) {
        std::vector<std::string> cards;
        int n = 0;
        for (const std::string& code : Codes) {
            const std::string number = "00000" + std::to_string(++n);
            cards.push_back(FirstConverted(number, code, "Phase " + code));
            cards.push_back(Card('I', number, {{1, "2.00000"}, {8, "100"}}));
        }
        test::WriteCards(Source(), cards);
    }
    // Returns the user patterns the run carried over under a new code.
    std::vector<std::pair<std::string, std::string>> Run(bool Backup, bool Extract,
                                                         const std::function<void(TPDF2Converter&)>& Setup = {}) {
        TPDF2Converter c;
        c.SetICDDFolder(Source());
        c.SetDatabaseFolder(Target());
        c.BackupOfExistingUlvarDatabase = Backup;
        c.ExtractUserDataOfExistingUlvarDatabase = Extract;
        log_.Wire(c);
        if (Setup) Setup(c);
        c.Convert();
        return c.GetRenumberedUserPatterns();
    }
    // A user pattern with one line, added to the database in the target folder; returns its code.
    std::string AddUserPattern(const std::string& Name, std::uint16_t ExtraStatus = 0, float RIR = 0) {
        TReferenceDatabase db;
        db.SetDatabaseName(Target());
        TReferencePattern p;
        p.SetMineralName(Name);
        p.AddLine(3.0f, 100, 1, 0, 0);
        p.SetUserComments({"my own"});
        p.SetStatusFlags(8);
        db.AddUserPattern(p);
        TReferencePattern& stored = db.GetPatternByRecord(db.GetNoOfPatterns());
        if (RIR > 0) stored.SetRIR(RIR);
        if (ExtraStatus) db.DeletePatternByRecord(stored.GetRecordNumber());
        return db.GetPatternByRecord(db.GetNoOfPatterns()).GetReferenceCode();
    }
    void ChangeRIR(const std::string& Code, float RIR) {
        TReferenceDatabase db;
        db.SetDatabaseName(Target());
        db.GetPatternByCode(Code).SetRIR(RIR);
    }
    std::vector<std::string>& Events() { return log_.events; }

    test::TempConfig config_;
    test::EventLog log_;
};

TEST_F(ConverterRun, BackupFolderAndItsFiles) {
    // An empty target: no backup folder, no extraction, nothing to append.
    Sources({"900000001"});
    Run(true, true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"StartConverting", "Process 90-000-0001", "FinishConverting",
                                                  "StartIndexing", "Index 90-000-0001", "FinishIndexing"}));
    EXPECT_FALSE(fs::exists(Target() + "Backup"));

    // With Backup and Backup-001 present the copies go to Backup-002, in the listed order.
    fs::create_directories(Target() + "Backup");
    fs::create_directories(Target() + "Backup-001");
    const auto before = test::FolderFiles(Target());
    Events().clear();
    Run(true, false);
    const std::vector<std::string> names = {
        "ReferenceDatabase.PDB", "ReferenceCode.PDB", "Name.PDB",   "Formula.PDB", "MineralName.PDB", "Color.PDB",
        "StrongestLines.PDB",    "Author.PDB",        "Journal.PDB", "Literature.PDB", "Comment.PDB",  "Index.PDB",
        "Subfiles.PDB",          "Codes.PDB",         "CrystalIndex.PDB", "Subfiles.dat"};
    std::vector<std::string> expected = {"StartBackup"};
    for (const auto& name : names) expected.push_back("Process " + name);
    expected.push_back("FinishBackup " + Target() + "Backup-002");
    ASSERT_GE(Events().size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(Events().begin(), Events().begin() + static_cast<long>(expected.size())), expected);
    EXPECT_TRUE(test::FolderFiles(Target() + "Backup-002") == before);

    // Name.PDB alone: a backup of that file, no extraction.
    for (const auto& name : names)
        if (name != "Name.PDB") fs::remove(Target() + name);
    Events().clear();
    Run(true, true);
    EXPECT_EQ(Events().front(), "StartBackup");
    EXPECT_EQ(test::FolderFiles(Target() + "Backup-003").size(), 1u);
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "StartExtracting"), 0);
}

TEST_F(ConverterRun, AFullRunFiresItsEventsInOrderAndRescuesTheUserData) {
    Sources({"900000001", "900000002", "900000003"});
    Run(false, false);
    ChangeRIR("90-000-0002", 1.5f);
    const std::string user = AddUserPattern("Mine");
    ASSERT_EQ(user, "99-000-0001");

    Events().clear();
    Run(true, true);
    std::vector<std::string> expected = {"StartBackup"};
    for (const char* name : TDBConverter::DatabaseFileNames()) expected.push_back(std::string("Process ") + name);
    expected.insert(expected.end(),
                    {"FinishBackup " + Target() + "Backup", "StartExtracting", "Process 90-000-0002",
                     "Process 99-000-0001", "FinishExtracting", "StartConverting", "Process 90-000-0001",
                     "Process 90-000-0002", "Process 90-000-0003", "FinishConverting", "StartIndexing",
                     "Index 90-000-0001", "Index 90-000-0002", "Index 90-000-0003", "FinishIndexing", "StartAppending",
                     "Process 99-000-0001", "Process 90-000-0002", "FinishAppending"});
    EXPECT_EQ(Events(), expected);

    TReferenceDatabase db;
    db.SetDatabaseName(Target());
    ASSERT_EQ(db.GetNoOfPatterns(), 4);
    EXPECT_EQ(db.GetNoOfUserPatterns(), 1);
    const TReferencePattern& mine = db.ReadPattern(4);
    EXPECT_EQ(mine.GetReferenceCode(), user);
    EXPECT_EQ(mine.GetMineralName(), "Mine");
    EXPECT_EQ(mine.GetStatusFlags(), 8u);
    EXPECT_EQ(mine.GetUserComments(), std::vector<std::string>{"my own"});
    EXPECT_EQ(db.FindFirstMineralName("Mine").GetRecordNumber(), 4);  // in the indexes
    const TReferencePattern& changed = db.GetPatternByCode("90-000-0002");
    EXPECT_FLOAT_EQ(changed.GetRIR(), 1.5f);
    EXPECT_EQ(changed.GetStatusFlags(), 4u);
    EXPECT_FLOAT_EQ(db.GetPatternByCode("90-000-0001").GetRIR(), 0);

    // The temporary folder holds nothing of the run afterwards.
    EXPECT_TRUE(std::none_of(fs::directory_iterator(TDBConverter::GetTempFolder()), fs::directory_iterator(),
                             [](const fs::directory_entry& e) {
                                 return e.path().filename().string().starts_with("qv-userdata-");
                             }));
}

TEST_F(ConverterRun, RIRLinesAndUserPatternsDeletedByTheirUser) {
    Sources({"000020318", "900000001", "900000002"});
    Run(false, false);
    ChangeRIR("00-002-0318", 2.15f);
    ChangeRIR("90-000-0002", 3.0f);
    AddUserPattern("Deleted", 2, 1.25f);  // deleted by its user, RIR changed
    const std::string kept = AddUserPattern("Kept");
    ASSERT_EQ(kept, "99-000-0002");

    // The new source no longer holds 90-000-0002: its RIR line is skipped without a message.
    Sources({"000020318", "900000001"});
    std::string rirData;
    fs::perms mode{};
    Run(false, true, [&](TPDF2Converter& c) {
        c.OnStartConverting = [&](TDBConverter&) {
            for (const auto& e : fs::directory_iterator(TDBConverter::GetTempFolder()))
                if (e.path().filename().string().starts_with("qv-userdata-")) {
                    rirData = test::ReadFileBytes((e.path() / "RIRData.tmp").string());
                    mode = fs::status(e.path()).permissions();
                }
        };
    });
    EXPECT_EQ(rirData, "00-002-0318   2.1500\r\n90-000-0002   3.0000\r\n99-000-0001   1.2500\r\n");
    EXPECT_EQ(mode, fs::perms::owner_all);

    TReferenceDatabase db;
    db.SetDatabaseName(Target());
    ASSERT_EQ(db.GetNoOfPatterns(), 3);
    EXPECT_FLOAT_EQ(db.GetPatternByCode("00-002-0318").GetRIR(), 2.15f);
    EXPECT_EQ(db.GetCurrentPattern().GetStatusFlags(), 4u);
    // Search-match and the restrictions read the RIR and the status from the index files: the
    // re-applied value is there too, the untouched pattern keeps its own.
    const std::int32_t changed = db.GetCurrentPattern().GetRecordNumber();
    const auto [index, crystal] = IndexEntries(Target(), changed);
    EXPECT_EQ(index.ReferenceCode, "000020318");
    EXPECT_EQ(index.Status, 4u);
    EXPECT_EQ(crystal.ReferenceCode, "000020318");
    EXPECT_FLOAT_EQ(crystal.RIR, 2.15f);
    const std::int32_t other = db.GetPatternByCode("90-000-0001").GetRecordNumber();
    EXPECT_EQ(IndexEntries(Target(), other).first.Status, 0u);
    EXPECT_FLOAT_EQ(IndexEntries(Target(), other).second.RIR, 0);
    EXPECT_EQ(db.ReadPattern(3).GetReferenceCode(), kept);
    EXPECT_EQ(db.GetCurrentPattern().GetMineralName(), "Kept");
    db.Close();
    // The run counts one user pattern, but 99-000-0002 came back: the next one takes 0003.
    EXPECT_EQ(AddUserPattern("New"), "99-000-0003");
}

TEST_F(ConverterRun, ARescuedUserPatternWhoseCodeTheNewSourceHoldsTakesAFreeCode) {
    Sources({"900000001"});
    Run(false, false);
    ASSERT_EQ(AddUserPattern("Mine"), "99-000-0001");
    Sources({"900000001", "990000001"});
    EXPECT_EQ(Run(false, true), (std::vector<std::pair<std::string, std::string>>{{"99-000-0001", "99-000-0002"}}));
    TReferenceDatabase db;
    db.SetDatabaseName(Target());
    ASSERT_EQ(db.GetNoOfPatterns(), 3);
    EXPECT_EQ(db.GetPatternByCode("99-000-0001").GetRecordNumber(), 2);
    EXPECT_EQ(db.ReadPattern(3).GetMineralName(), "Mine");
    EXPECT_EQ(db.GetCurrentPattern().GetReferenceCode(), "99-000-0002");
    EXPECT_EQ(test::ReadFileBytes(Target() + pdb::kReferenceCode),
              "      3\r\n1 900000001\r\n2 990000001\r\n3 990000002\r\n");
}

TEST_F(ConverterRun, AbortAfterTenPatternsStillEndsWithACompleteDatabase) {
    ASSERT_EQ(test::WriteGeneratedCards(Source()), 86);
    Run(false, false);
    AddUserPattern("Mine");
    Events().clear();
    int converted = 0;
    Run(false, true, [&](TPDF2Converter& c) {
        c.OnCheckPattern = [](TReferencePattern& p) { return p.GetReferenceCode() != "90-000-0002"; };
        auto record = c.OnProcessPatternMsg;
        c.OnProcessPatternMsg = [&, record](const std::string& code) {
            record(code);
            if (code.starts_with("90-") && ++converted == 10) c.SetAbort(true);
        };
    });
    EXPECT_EQ(converted, 10);
    for (const char* e : {"FinishConverting", "FinishIndexing", "StartAppending", "FinishAppending"})
        EXPECT_EQ(std::count(Events().begin(), Events().end(), e), 1) << e;
    TReferenceDatabase db;
    db.SetDatabaseName(Target());
    ASSERT_EQ(db.GetNoOfPatterns(), 11);
    EXPECT_EQ(db.ReadPattern(2).GetReferenceCode(), "90-000-0003");  // the vetoed one is left out
    EXPECT_EQ(db.ReadPattern(11).GetMineralName(), "Mine");
    EXPECT_EQ(db.FindFirstMineralName("Corundum").GetReferenceCode(), "90-000-0001");
    EXPECT_TRUE(fs::exists(Target() + "Subfiles.dat"));
    EXPECT_FALSE(test::ReadFileBytes(Target() + "Codes.PDB").empty());
}


TEST_F(ConverterRun, NoPrivateFolderOutlivesARunAndOneLeftByAKilledRunGoesAtTheNext) {
    const auto staging = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Target()))
            if (e.path().filename().string().starts_with(".qv-new-")) names.push_back(e.path().filename().string());
        return names;
    };
    Sources({"900000001", "900000002"});
    Run(false, false);
    // What a killed run leaves: its private folder with part of a set. A file of that name is
    // no folder of a run and stays.
    fs::create_directories(Target() + ".qv-new-Ab12Cd/inner");
    test::WriteFileBytes(Target() + ".qv-new-Ab12Cd/inner/Reference.PDB", "half");
    test::WriteFileBytes(Target() + ".qv-new-file", "mine");
    // A run that fails removes its own folder and keeps the database.
    EXPECT_THROW(Run(false, false, [](TPDF2Converter& c) {
                     c.OnStartIndexing = [](TDBConverter&) { throw Exception("disk gone"); };
                 }),
                 Exception);
    EXPECT_EQ(staging(), std::vector<std::string>{".qv-new-file"});
    TReferenceDatabase db;
    db.SetDatabaseName(Target());
    EXPECT_EQ(db.GetNoOfPatterns(), 2);
    db.Close();
    Run(false, false);
    EXPECT_EQ(staging(), std::vector<std::string>{".qv-new-file"});
}

// Makes a file or folder immutable (or not); false when the file system or the user cannot.
bool SetImmutable(const std::string& Path, bool On) {
    const int fd = ::open(Path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = On ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

struct Immutable {
    std::string path;
    ~Immutable() { SetImmutable(path, false); }
};

// A file of the old set that may not be replaced (immutable here; on a share, one kept open by
// another computer) stops the run before any file changes: never a mixture of old and new files.
// A folder that may not be written is named in the message, not a working folder of the run.
TEST_F(ConverterRun, AFolderOrFileThatCannotBeChangedLeavesTheWholeOldSet) {
    Sources({"900000001", "900000002"});
    Run(false, false);
    const auto before = test::FolderFiles(Target());
    Sources({"900000001", "900000002", "900000003"});
    for (const std::string& locked : {Target() + pdb::kName, Target()}) {  // Name.PDB: third of the set
        SCOPED_TRACE(locked);
        if (!SetImmutable(locked, true)) GTEST_SKIP() << "the file system or the user cannot make a file immutable";
        Immutable unlock{locked};
        try {
            Run(false, true);
            ADD_FAILURE() << "converted";
        } catch (const IOError& e) {
            EXPECT_EQ(e.osCode(), 5);
            EXPECT_NE(std::string(e.what()).find(locked), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find(".qv-"), std::string::npos) << e.what();
        }
        SetImmutable(locked, false);
        EXPECT_TRUE(test::FolderFiles(Target()) == before);
        for (const auto& e : fs::directory_iterator(Target())) EXPECT_FALSE(e.is_directory()) << e.path();
    }
}

// The bulk append of the conversions: the same records and line lists as single appends, the
// header counting the new records only once the bulk append has ended.
TEST(ReferenceDatabaseBulkAppend, WritesWhatSingleAppendsWriteAndCountsAtTheEnd) {
    test::TempConfig config;
    auto fill = [](TReferencePattern& p, int i) {
        p.Clear();
        p.SetReferenceCode("90000000" + std::to_string(i));
        p.SetMineralName("Phase " + std::to_string(i));
        p.AddLine(2.0f + static_cast<float>(i), 100, 1, 1, 1);
        p.SetComments({"comment " + std::to_string(i), std::string(75, 'x')});
        p.SetLiterature(i % 2 ? std::vector<std::string>{} : std::vector<std::string>{"literature"});
        p.SetUserComments({"free " + std::to_string(i)});
    };
    TReferencePattern p;
    for (const bool bulk : {false, true}) {
        auto db = TReferenceDatabase::CreateNew(config.Path(bulk ? "bulk" : "single"), "Test");
        fill(p, 1);
        db->AddPattern(p);  // lines already in the files before the bulk append
        if (bulk) db->BeginBulkAppend();
        for (int i = 2; i <= 4; ++i) {
            fill(p, i);
            db->AddPattern(p);
        }
        if (bulk) {
            TReferenceDatabase reader;
            reader.SetDatabaseName(config.Path("bulk"));
            EXPECT_EQ(reader.GetNoOfPatterns(), 1);  // not counted yet
        }
        db->Close();
    }
    for (const char* name : {"ReferenceDatabase.PDB", "Comment.PDB", "Literature.PDB", "Index.PDB", "Name.PDB"})
        EXPECT_EQ(test::ReadFileBytes(config.Path("bulk/") + name), test::ReadFileBytes(config.Path("single/") + name))
            << name;
    TReferenceDatabase db;
    db.SetDatabaseName(config.Path("bulk"));
    ASSERT_EQ(db.GetNoOfPatterns(), 4);
    EXPECT_EQ(db.ReadPattern(3).GetComments(), (std::vector<std::string>{"comment 3", std::string(70, 'x')}));
    EXPECT_EQ(db.GetCurrentPattern().GetUserComments(), std::vector<std::string>{"free 3"});

    // An abandoned bulk append leaves the header of the earlier appends.
    auto more = TReferenceDatabase::CreateNew(config.Path("abandoned"), "Test");
    fill(p, 1);
    more->AddPattern(p);
    more->BeginBulkAppend();
    fill(p, 2);
    more->AddPattern(p);
    more->Reset();
    TReferenceDatabase reader;
    reader.SetDatabaseName(config.Path("abandoned"));
    EXPECT_EQ(reader.GetNoOfPatterns(), 1);
}

}  // namespace
}  // namespace qv

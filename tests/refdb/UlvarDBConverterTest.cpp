// The update of a database of the older format (3307-byte records under header "1.0") into the
// current one: the old files move to a backup folder, the database is rebuilt from there.
#include "refdb/UlvarDBConverter.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConverterFixture.h"
#include "core/Errors.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::OldPattern;
using test::WriteOlderDatabase;

class Update : public testing::Test {
protected:
    std::string Target() const { return config_.Path("db/"); }
    // Setup runs after the log is wired, so a test can wrap a logging handler. The converter lives
    // only for this call; afterwards a test looks at the files and the log.
    void Run(const std::function<void(TUlvarDBConverter&)>& Setup = {}) {
        TUlvarDBConverter c;
        c.SetDatabaseFolder(Target());
        log_.Wire(c);
        if (Setup) Setup(c);
        c.Convert();
    }
    test::TempConfig config_;
    test::EventLog log_;
};

TEST_F(Update, RebuildsTheDatabaseFromTheMovedFiles) {
    // The third number is the status flags. The record with 2 is missing from the result, and the
    // one with 8 counts as a user pattern and changes from "000001" to "99-000-0001".
    WriteOlderDatabase(Target(), {{"020318", "Quartz"},
                                  {"750001", "Gone", 2},
                                  {"000001", "Mine", 8 | 4, 1.75f},
                                  {"020319", "Low quartz", 4, 2.5f}});
    // An empty folder of the default name is in the way, so the backup has to go to "Backup-001"
    // and leave this one untouched.
    fs::create_directories(Target() + "Backup");
    // Taken before the run, because the update moves these files away.
    const auto old = test::FolderFiles(Target());
    Run();

    // Moved, not copied: the backup holds the old files unchanged.
    EXPECT_TRUE(test::FolderFiles(Target() + "Backup-001") == old);
    EXPECT_TRUE(fs::is_empty(Target() + "Backup"));
    TReferenceDatabase db;
    db.SetDatabaseName(Target());
    EXPECT_EQ(db.GetDatabaseIdentifier(), "PDF2");
    EXPECT_FALSE(db.IsOlderFormat());
    EXPECT_EQ(db.GetDatabaseVersion(), "2.0");
    ASSERT_EQ(db.GetNoOfPatterns(), 3);
    EXPECT_EQ(db.GetNoOfUserPatterns(), 1);
    EXPECT_EQ(db.ReadPattern(1).GetReferenceCode(), "00-002-0318");
    const TReferencePattern& mine = db.ReadPattern(2);  // the deleted one closed up
    EXPECT_EQ(mine.GetReferenceCode(), "99-000-0001");
    EXPECT_EQ(mine.GetStatusFlags(), 12u);
    EXPECT_FLOAT_EQ(mine.GetRIR(), 1.75f);
    EXPECT_FLOAT_EQ(db.ReadPattern(3).GetRIR(), 2.5f);
    // The name index must use the new numbering: "Low quartz" was the fourth record and is the
    // third now.
    EXPECT_EQ(db.FindFirstMineralName("Low quartz").GetRecordNumber(), 3);
    EXPECT_EQ(test::ReadFileBytes(Target() + "Codes.PDB"), "AMMIAY=American Mineralogist\r\n");
    EXPECT_TRUE(fs::exists(Target() + "Subfiles.dat"));

    // The phases follow strictly: backup, conversion, indexing. The dropped pattern "750001" is
    // reported in none of them.
    std::vector<std::string> expected = {"StartBackup"};
    for (const char* name : TDBConverter::DatabaseFileNames()) expected.push_back(std::string("Process ") + name);
    expected.insert(expected.end(), {"FinishBackup " + Target() + "Backup-001", "StartConverting",
                                     "Process 00-002-0318", "Process 99-000-0001", "Process 00-002-0319",
                                     "FinishConverting", "StartIndexing", "Index 00-002-0318", "Index 99-000-0001",
                                     "Index 00-002-0319", "FinishIndexing"});
    EXPECT_EQ(log_.events, expected);
}

TEST_F(Update, AFolderWithoutDatabaseFilesIsLeftAlone) {
    // Not even the database of an earlier backup folder is brought back.
    WriteOlderDatabase(Target() + "Backup", {{"020318", "Quartz"}});
    const auto backup = test::FolderFiles(Target() + "Backup");
    Run();
    EXPECT_TRUE(log_.events.empty());
    // The backup folder is still the single entry, so no empty database was created beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Target()), fs::directory_iterator()), 1);
    EXPECT_TRUE(test::FolderFiles(Target() + "Backup") == backup);
}

TEST_F(Update, AFailedUpdatePutsTheOldFilesBack) {
    WriteOlderDatabase(Target(), {{"020318", "Quartz"}, {"020319", "Low quartz"}});
    fs::remove(Target() + "Codes.PDB");  // the codens step fails after the patterns
    // Taken after the removal, so the restored folder must match the incomplete state, without
    // "Codes.PDB".
    const auto old = test::FolderFiles(Target());
    EXPECT_THROW(Run(), IOError);
    // Equality also means that nothing written before the failure stays behind.
    EXPECT_TRUE(test::FolderFiles(Target()) == old);
    EXPECT_FALSE(fs::exists(Target() + "Backup"));
}

TEST_F(Update, AbortStopsBeforeTheNextPatternAndEndsTheRun) {
    WriteOlderDatabase(Target(), {{"020318", "Quartz"}, {"020319", "Low quartz"}, {"020320", "Cristobalite"}});
    Run([](TUlvarDBConverter& c) {
        // The logging handler is copied before it is replaced. Captured by reference, the new
        // handler would end up calling itself.
        auto record = c.OnProcessPatternMsg;
        c.OnProcessPatternMsg = [&c, record](const std::string& text) {
            record(text);
            if (text == "00-002-0318") c.SetAbort(true);
        };
    });
    TReferenceDatabase db;
    db.SetDatabaseName(Target());
    // The pattern being reported when the abort is set is still finished, and the indexing still
    // runs, so a database that can be opened remains.
    EXPECT_EQ(db.GetNoOfPatterns(), 1);
    EXPECT_EQ(log_.events.back(), "FinishIndexing");
    EXPECT_TRUE(fs::exists(Target() + "Subfiles.dat"));
}

}  // namespace
}  // namespace qv

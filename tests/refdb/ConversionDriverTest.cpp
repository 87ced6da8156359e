// The rules of a conversion as the user starts it: folder texts, the checks before a run and
// their order, the status-bar texts of the events, the closing and reopening of the program's
// database (searches before and after a run), the stop, and the test for an older database.
#include "refdb/ConversionDriver.h"
#include "core/SettingsStore.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/EnginePeaks.h"
#include "../common/OdbcDataSources.h"
#include "../common/WorkContexts.h"
#include "IcddTables.h"
#include "engines/OdbcSource.h"
#include "ConverterFixture.h"
#include "SearchMatchDocument.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "engines/ProductRegistry.h"
#include "formats/BinaryScanFile.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/SearchMatch.h"
#include "treatments/BatchManager.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Blanks around a folder text are cut and one closing slash is added unless it is already there. A
// blank text stays empty instead of becoming "/", which would name the root folder.
TEST(ConversionRules, FolderTextsAndSpaceNeeds) {
    EXPECT_EQ(ConversionFolderText("  /data/db  "), "/data/db/");
    EXPECT_EQ(ConversionFolderText("/data/db/"), "/data/db/");
    EXPECT_EQ(ConversionFolderText("   "), "");
    struct Need {
        std::uintmax_t bytes;
        std::int64_t pdf2, relational;
    };
    // The PDF-2 column fits 102 + 0.9046 * S rounded to whole KB, with S the size of the source in
    // KB: S = 1000 gives 1006.6, so 1007, and S = 1001 gives 1007.5, so 1008. The relational
    // column fits 0.33 * S. The sizes ending in 511 and 513 lie on either side of half a KB.
    const Need needs[] = {
        {0, 102, 0},
        {1024 * 1000, 1007, 330},          // S = 1000 KB
        {1024 * 1000 + 511, 1007, 330},    // rounds to 1000 KB
        {1024 * 1000 + 513, 1008, 330},    // rounds to 1001 KB
        {1024ull * 600000, 542862, 198000},
    };
    for (const Need& n : needs) {
        EXPECT_EQ(PDF2NeedKB(n.bytes), n.pdf2) << n.bytes;
        EXPECT_EQ(RelationalNeedKB(n.bytes), n.relational) << n.bytes;
    }
    // Both arguments are in KB while the text shows MB, so 18 * 1024 appears as 18.
    EXPECT_EQ(DiskSpaceQuestion(18 * 1024, 2 * 1024),
              "You have only 18 MB free disk space on the selected drive and you will need about 2 MB for the "
              "converted database, really procede with the conversion?");
    EXPECT_EQ(OverwriteQuestion("/db/"), "\"/db/\" \nThis folder already contains a converted database, Overwrite?");
}

// Gives each test generated cards, an empty target folder and a driver that works on the fixture's
// own database_. The order of the members matters: driver_ is built from notifier_, registry_ and
// database_ and must stay declared after them.
class Conversion : public ::testing::Test {
protected:
    void SetUp() override {
        cards_ = config_.Path("Cards/");
        target_ = config_.Path("Target/");
        test::WriteGeneratedCards(cards_);
        fs::create_directories(target_);
    }
    ConversionRequest PDF2(bool MakeBackup = false) {
        ConversionRequest r;
        r.Source = ConversionSource::PDF2;
        // The blanks around the folder make each run depend on the trimming of folder texts.
        r.IcddFolderText = " " + cards_ + " ";
        r.TargetFolderText = target_;
        r.MakeBackup = MakeBackup;
        return r;
    }
    // The texts of the message events only, in the order they were shown; other kinds of events
    // are skipped.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& e : notifier_.Events())
            if (e.kind == RecordingNotifier::Kind::Message) texts.push_back(e.message.text);
        return texts;
    }

    test::TempConfig config_;
    RecordingNotifier notifier_;
    ProductRegistry registry_{config_.Folder()};
    TReferenceDatabase database_;
    // 1 TiB, enough that the disk question stays away unless a test lowers the value.
    std::uintmax_t free_ = 1ull << 40;
    // The callback stands in for the real disk and reads free_ at each call, so a test can change
    // the free space after the driver was built.
    ConversionDriver driver_{&notifier_, registry_, database_, [this](const std::string&) { return free_; }};
    std::string cards_, target_;
};

// Each case changes one thing in a request that would otherwise pass, then compares the messages
// and the result of Check. Convert is not called here, so "runs" means only that Check lets the
// run go ahead.
TEST_F(Conversion, ChecksComeInOrderAndEndTheRunBeforeAnythingChanges) {
    struct Case {
        const char* what;
        std::function<void(ConversionRequest&)> change;
        std::uintmax_t freeBytes;
        bool databaseThere;
        // Replies queued before the check, one for each question the case expects.
        std::vector<MsgButton> answers;
        std::vector<std::string> messages;  // prefixes of the messages, in order
        bool runs;
    };
    const std::string missingIcdd = config_.Path("Nothing/");
    const std::string missingTarget = config_.Path("NoTarget/");
    const std::uintmax_t mb18 = 18ull * 1024 * 1024;
    const Case cases[] = {
        {"ICDD files missing", [&](ConversionRequest& r) { r.IcddFolderText = missingIcdd; }, 1ull << 40, false, {},
         {"The ICDD files could not be found in folder \"" + missingIcdd + "\"."}, false},
        {"empty ICDD folder: looked for in the current folder", [](ConversionRequest& r) { r.IcddFolderText = ""; },
         1ull << 40, false, {}, {"The ICDD files could not be found in folder \"\"."}, false},
        {"target folder missing", [&](ConversionRequest& r) { r.TargetFolderText = missingTarget; }, 1ull << 40, false,
         {}, {"The folder \"" + missingTarget + "\" does not exist."}, false},
        {"18 MB free: the disk question, declined", [](ConversionRequest&) {}, mb18, false, {mbNo},
         {"You have only 18 MB free"}, false},
        {"18 MB free: accepted", [](ConversionRequest&) {}, mb18, false, {mbYes}, {"You have only 18 MB free"}, true},
        {"a database there, no backup: the overwrite question, cancelled", [](ConversionRequest&) {}, 1ull << 40, true,
         {mbCancel}, {"\"" + target_ + "\" \nThis folder"}, false},
        {"a database there with a backup: no question", [](ConversionRequest& r) { r.MakeBackup = true; }, 1ull << 40,
         true, {}, {}, true},
        {"an empty target, no backup: no question", [](ConversionRequest&) {}, 1ull << 40, false, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh target for each case, so that a database created for an earlier one cannot raise
        // the overwrite question here.
        fs::remove_all(target_);
        fs::create_directories(target_);
        // Closed at once: the case needs the files in the folder, not an open database.
        if (c.databaseThere) TReferenceDatabase::CreateNew(target_, "PDF2")->Close();
        notifier_.Clear();
        for (MsgButton b : c.answers) notifier_.Answer(b);
        free_ = c.freeBytes;
        ConversionRequest r = PDF2();
        c.change(r);
        EXPECT_EQ(driver_.Check(r), c.runs);
        const auto messages = Messages();
        // Must be an ASSERT: the loop below uses the same index for both lists.
        ASSERT_EQ(messages.size(), c.messages.size());
        // rfind with position 0 yields 0 only when the text starts with the expected prefix.
        for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(messages[i].rfind(c.messages[i], 0), 0u) << messages[i];
    }
}

// Runs over an existing database, so that the backup texts come up as well, and collects what
// WireConversionStatus passes on for the two panels.
TEST_F(Conversion, EventsReachTheStatusPanelsAndTheBackupFolderIsShown) {
    TReferenceDatabase::CreateNew(target_, "PDF2")->Close();
    std::vector<std::string> panel0, panel1;
    std::string backup;
    bool finished = false;
    ASSERT_TRUE(driver_.Convert(PDF2(true), [&](TDBConverter& c) {
        WireConversionStatus(c, ConversionSource::PDF2, [&](const ConversionStatus& s) {
            // A status need not carry every field, so each one is tested for presence before it is
            // read.
            if (s.Panel0 && !s.Panel0->empty()) panel0.push_back(*s.Panel0);
            // Keeps only the first of several successive texts that share their first five
            // characters. "File: ReferenceDatabase.PDB" is kept and the "File:" texts directly
            // after it are dropped, until one with another beginning arrives.
            if (s.Panel1 && !s.Panel1->empty() && (panel1.empty() || panel1.back().rfind(s.Panel1->substr(0, 5), 0)))
                panel1.push_back(*s.Panel1);
            if (s.BackupFolder) backup = *s.BackupFolder;
            // Once set it stays set, whatever later statuses carry.
            finished = finished || s.ConvertingFinished;
        });
    }));
    EXPECT_EQ(panel0, (std::vector<std::string>{"Making backup", "Extracting User data", "Converting", "Indexing",
                                                "Finished"}));
    EXPECT_EQ(panel1.front(), "File: ReferenceDatabase.PDB");
    EXPECT_NE(std::find(panel1.begin(), panel1.end(), "Reference Pattern: 90-000-0001"), panel1.end());
    EXPECT_EQ(backup.rfind(target_ + "Backup", 0), 0u);
    EXPECT_TRUE(finished);
    // database_ was never opened by the test; the run itself points it at the target and opens it.
    EXPECT_EQ(database_.GetDatabaseName(), target_);
    EXPECT_TRUE(database_.IsOpen());
}

// The same path with an ODBC source: the product is looked up in Products.ini, its DSN leads to
// the tables and its DatabaseFile gives the size for the disk check.
TEST_F(Conversion, ARelationalRunConnectsAndReportsItsSets) {
    const std::string dsn = test::OdbcDataSources::Get().SQLite("qv_driver_relational");
    {
        // The block ends the life of the writing connection before the converter connects to the
        // same data source.
        OdbcConnection writer;
        writer.Open({dsn, "", ""}, false);
        icddtables::WriteTables(writer, QV_SHARED_REFDATA_DIR, {});
    }
    // The database file named for the product sizes the disk check: 30 MB needs about 10 MB.
    const std::string file = config_.Path("pdf4.dump");
    std::ofstream(file).close();
    // Only the size of this file matters to the test; it has no real content, as the patterns come
    // from the tables behind the DSN.
    fs::resize_file(file, 30ull * 1024 * 1024);
    const std::string ini = config_.Path("Products.ini");
    // registry_ was constructed before this file existed, so the product is found only if the
    // registry reads the file later than in its constructor.
    std::ofstream(ini) << "[PDF4]\nProductName=PDF-4\nDSN=" << dsn << "\nDatabaseFile=" << file << "\n";
    fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
    // 25 MB is more than the estimate, yet the question is expected: 30 MB are 30720 KB, and 0.33
    // of that is 10138 KB, about 10 MB.
    free_ = 25ull * 1024 * 1024;
    notifier_.Answer(mbYes);
    ConversionRequest r;
    r.Source = ConversionSource::Relational;
    r.Product = "PDF4";
    r.TargetFolderText = target_;
    std::vector<std::string> panel0, panel1;
    ASSERT_TRUE(driver_.Convert(r, [&](TDBConverter& c) {
        WireConversionStatus(c, ConversionSource::Relational, [&](const ConversionStatus& s) {
            if (s.Panel0 && !s.Panel0->empty()) panel0.push_back(*s.Panel0);
            if (s.Panel1 && !s.Panel1->empty()) panel1.push_back(*s.Panel1);
        });
    }));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("You have only 25 MB free disk space on the selected drive and you will need about 10 MB", 0), 0u);
    // The blank before "Connecting" belongs to the text. No backup text is expected, as the target
    // is empty.
    EXPECT_EQ(panel0, (std::vector<std::string>{" Connecting", "Converting", "Indexing", "Finished"}));
    EXPECT_EQ(panel1.front(), "Checking presence of cards in set 90-000");
    EXPECT_NE(std::find(panel1.begin(), panel1.end(), "Reference Pattern: 90-000-0001"), panel1.end());
    EXPECT_EQ(database_.GetDatabaseName(), target_);
    // The identifier is the product's section name, not its ProductName "PDF-4".
    EXPECT_EQ(database_.GetDatabaseIdentifier(), "PDF4");
}

// The search is wired to the same database_ object that the driver closes and reopens. It has to
// find corundum before the second run and again after it, without being wired anew.
TEST_F(Conversion, TheDatabaseIsClosedForTheRunAndSearchesAgainAfterIt) {
    // A first database, open, with a search whose candidates are held.
    ASSERT_TRUE(driver_.Convert(PDF2()));
    ASSERT_TRUE(database_.IsOpen());
    GetUserSettings().DatabasePath = target_;
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    TMeasurementParameter& scan = runner.FudtScans[0];
    InitMeasurementParameter(scan, GetUserSettings());
    scan.SCANNAME = std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD";
    test::SearchMatchDocument document;
    std::int32_t status = -1;
    ImportBinaryScan(scan, document.options, UserReaderDefaults(GetUserSettings()), status);
    ASSERT_EQ(status, 0);
    // Set before AddEnginePeaks, which is given these options.
    document.options.RADIATION = 1.540598f;
    document.options.KALPHA2 = 1.544426f;
    document.options.KA2KA1RATIO = 0.5f;
    test::AddEnginePeaks(scan, document.options, document.peaks);
    // The name links three places: the set stored here, the batch item below that asks for it, and
    // the setName handed to ExecuteBatch.
    test::StoreSearchMatchSet("Converted", [](TPSSearchMatch& set) { set.Identify = true; });
    TSearchMatch search(nullptr, test::ProgramContext());
    document.Wire(search, &database_);
    test::RecordingObserver axis;
    axis.Prepared = [&](TSearchMatch& d) { d.ScanAxis = runner.FudtScans[0].SCANAXIS; };
    // A plain pointer: axis has to live as long as the search may call it.
    search.Observer = &axis;
    runner.FOptions = &document.options;
    runner.FPeakTable = &document.peaks;
    runner.FOnSearchMatch = [&](const std::string& setName) { search.ExecuteBatch(setName); };
    TPSUserBatch batch;
    batch.SetItemCount(1);
    batch.SetItem(0, {"actSearchMatch", "Converted"});
    // One full search: the batch item reaches ExecuteBatch through FOnSearchMatch. The call before
    // it tells the search that its scan or peaks changed.
    auto searchOnce = [&] {
        search.ScanOrPeaksChanged(scan);
        runner.RunUserBatch(batch);
    };
    // Corundum (90-000-0001) is found among the candidates.
    auto corundumFound = [&] {
        // 900000001 is the code 90-000-0001 without its dashes.
        for (std::int32_t i = 0; i < search.Candidates.GetNoOfCandidates(); ++i)
            if (search.Candidates.Items(i).PDFNumber == 900000001) return true;
        return false;
    };
    searchOnce();
    // Without this first hit, the same check after the second run would say nothing about the
    // reopening.
    ASSERT_TRUE(corundumFound());

    // A second run over the open database: closed while it runs, reopened on the new files.
    bool closedDuringRun = false;
    // With a backup, since the target now holds a database and the overwrite question would have
    // no answer queued.
    ASSERT_TRUE(driver_.Convert(PDF2(true), [&](TDBConverter& c) {
        // The flag starts as false, so the test also fails if this event never fires.
        c.OnStartConverting = [&](TDBConverter&) { closedDuringRun = !database_.IsOpen(); };
    }));
    EXPECT_TRUE(closedDuringRun);
    EXPECT_TRUE(database_.IsOpen());
    // Empties the list, so that a hit below can only come from the new search and not from
    // candidates left by the first.
    search.Candidates.Clear();
    searchOnce();
    EXPECT_TRUE(corundumFound());
}

// A stop by the user still counts as a successful run: Convert returns true and the shorter
// database is opened.
TEST_F(Conversion, AStoppedRunReopensTheShorterDatabase) {
    int seen = 0;
    ASSERT_TRUE(driver_.Convert(PDF2(), [&](TDBConverter& c) {
        c.OnProcessPatternMsg = [&](const std::string& code) {
            // Counts only texts that start with 9, the reference codes here. The pattern announced
            // when the abort is set is still stored, so stopping at the fifth leaves five.
            if (!code.empty() && code[0] == '9' && ++seen == 5) c.SetAbort(true);
        };
    }));
    EXPECT_EQ(database_.GetDatabaseName(), target_);
    EXPECT_EQ(database_.GetNoOfPatterns(), 5);
}

// The settings window may look at the target's database while the run goes on (its properties):
// the end of the run still shows the new set, not the replaced files held open since.
TEST_F(Conversion, TheNewSetIsShownAfterARunDuringWhichTheOldOneWasOpened) {
    ASSERT_TRUE(driver_.Convert(PDF2()));
    ASSERT_EQ(database_.GetNoOfPatterns(), 86);
    int seen = 0;
    ASSERT_TRUE(driver_.Convert(PDF2(true), [&](TDBConverter& c) {
        c.OnProcessPatternMsg = [&](const std::string& code) {
            // The first code of the second run arrives while the old files are still in place, so
            // this opens the set of 86 patterns.
            if (!code.empty() && code[0] == '9' && ++seen == 1) database_.Open();  // the old set, 86 patterns
            // Stopping at three makes the sets differ in size. A full second run would hold 86
            // patterns like the old one, and the count could not tell them apart.
            if (seen == 3) c.SetAbort(true);
        };
    }));
    EXPECT_EQ(database_.GetNoOfPatterns(), 3);
}

TEST_F(Conversion, AFailedRunIsShownAndLeavesNoDatabaseOpenWhereNoneIsComplete) {
    // Replaces the generated PDF2.DAT. The file exists, so the checks before the run pass and the
    // failure comes from the conversion itself.
    test::WriteCards(cards_, {"this is not a card"});
    EXPECT_FALSE(driver_.Convert(PDF2()));
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error while converting the ICDD reference database.");
    EXPECT_FALSE(database_.IsOpen());
}

TEST_F(Conversion, ADamagedDatabaseThatStopsTheRunIsReportedOnce) {
    ASSERT_TRUE(driver_.Convert(PDF2()));
    // The first run left the database open; it is closed before its file is cut short.
    database_.Close();
    fs::resize_file(target_ + "ReferenceDatabase.PDB", 5000);
    ConversionRequest r = PDF2(true);  // with a backup: no question before the run
    r.ExtractUserData = true;  // reads the damaged set before anything is converted
    EXPECT_FALSE(driver_.Convert(r));
    const auto messages = Messages();
    // Exactly one message: the general text about a failed conversion must not follow the one
    // about the damage.
    ASSERT_EQ(messages.size(), 1u);
    // The message names the damage and the way on.
    EXPECT_NE(messages[0].find("is damaged or truncated.\nUntick \"Extract user data from existing reference database\" "
                               "to rebuild the database without its user data."),
              std::string::npos)
        << messages[0];
    EXPECT_FALSE(database_.IsOpen());
    // With the extraction off, the run does not depend on reading the old patterns, so the damaged
    // file no longer stops it.
    r.ExtractUserData = false;  // the way out: convert without rescuing from it
    notifier_.Clear();
    EXPECT_TRUE(driver_.Convert(r));
    EXPECT_EQ(database_.GetNoOfPatterns(), 86);
}

TEST_F(Conversion, APatternTheSourceHoldsTwiceIsStoredOnceAndReported) {
    // The card file copied onto its own end: every pattern comes twice.
    const std::string once = test::ReadFileBytes(cards_ + "PDF2.DAT");
    // The file now holds 172 patterns, of which the second 86 repeat the codes of the first.
    test::WriteFileBytes(cards_ + "PDF2.DAT", once + once);
    ASSERT_TRUE(driver_.Convert(PDF2()));
    // Repeats are reported but are no failure, as Convert has returned true. One message covers
    // them all and names only the first code.
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "The source holds 86 patterns whose reference code an earlier pattern of the source "
                              "already has (the first: 90-000-0001). Each reference code was converted once, from "
                              "its first pattern."}));
    EXPECT_EQ(database_.GetNoOfPatterns(), 86);
    // The file starts with the number of codes, right-aligned in seven columns, so the repeats
    // must be missing from this list too.
    EXPECT_EQ(test::ReadFileBytes(target_ + "ReferenceCode.PDB").substr(0, 7), "     86");

    // A source without repeats says nothing.
    test::WriteFileBytes(cards_ + "PDF2.DAT", once);
    notifier_.Clear();
    ASSERT_TRUE(driver_.Convert(PDF2(true)));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(database_.GetNoOfPatterns(), 86);
}

TEST_F(Conversion, OlderDatabasesAreRecognised) {
    EXPECT_FALSE(IsOlderDatabase(target_));  // none there
    TReferenceDatabase::CreateNew(target_, "PDF2")->Close();
    EXPECT_FALSE(IsOlderDatabase(target_));  // the current format
    EXPECT_FALSE(IsOlderDatabase(""));
    // Clears the current-format files, so that the answer below rests on the older database alone.
    fs::remove_all(target_);
    // The older format holds six-digit codes, so its records are three bytes shorter than the
    // current ones.
    test::WriteOlderDatabase(target_, {{"020318", "Quartz"}});
    EXPECT_TRUE(IsOlderDatabase(target_));
}

}  // namespace
}  // namespace qv

// The export and import of the user's whole configuration: which versions import everything, the
// names an export writes, the round trip into a fresh settings folder, and that a refused or
// failing import changes nothing.
#include "document/SettingsTransfer.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "../common/FullDisk.h"
#include "../common/TempConfig.h"
#include "core/CalibrationSets.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/Workspace.h"
#include "params/GridSettingsContainer.h"
#include "params/ListLayouts.h"

namespace qv {
namespace {

TEST(SettingsVersion, OnlyVersionsUpToOursImportEverything) {
    const struct {
        const char* version;
        bool notNewer;
    } cases[] = {
        {"1.0d", true},  {"1.0", true},   {"0.9", true},   {"1.0a", true}, {"1.0c", true},
        {"", true},  // no number counts as 1.0, no letters sort first
        {"1.0e", false}, {"1.1", false},  {"2", false},    {"1.0dd", false},
        {"x", false},  // 1.0 with the letters "x", after "d"
    };
    for (const auto& c : cases) EXPECT_EQ(IsVersionNotNewer(c.version), c.notNewer) << '"' << c.version << '"';
}

TEST(SettingsVersion, ExportNamesEndInIni) {
    const std::pair<const char*, const char*> cases[] = {
        {"x", "x.INI"},           {"x.", "x.INI"},         {"x.ini", "x.ini"},
        {"dir/x.Ini", "dir/x.Ini"}, {"x.txt", "x.txt.INI"}, {"dir.d/x", "dir.d/x.INI"},
    };
    for (const auto& [chosen, written] : cases) EXPECT_EQ(SettingsExportFileName(chosen), written) << chosen;
}

class SettingsTransferTest : public ::testing::Test {
protected:
    SettingsTransferTest() {
        RegisterWorkspaceClasses();
        Fresh();
    }
    ~SettingsTransferTest() override {
        layouts_.reset();
        config_.reset();
        std::filesystem::remove_all(outside_);
    }
    // A fresh settings folder, as on another computer.
    void Fresh() {
        layouts_.reset();
        config_.reset();
        config_.emplace();
        InitialiseUserSettings(UserRegistry());
        layouts_.emplace(UserRegistry());
    }
    std::string File(const std::string& name) const { return outside_ + name; }

    std::string outside_ = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-transfer-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return pattern + "/";
    }();
    std::optional<test::TempConfig> config_;
    // The live list layouts of the program's store (the workspace's).
    std::optional<TGridSettingsContainer> layouts_;
};

TEST_F(SettingsTransferTest, ExportThenImportIntoAFreshFolderGivesTheSameSettingsAndSets) {
    GetUserSettings().FullUserName = "Ann Other";
    GetUserSettings().AngleDisplay2 = 5;
    UserRegistry().WriteString("TColPSUserBatch", "Mine", "39448.5;ed;mine;");
    {
        TColPSPeakList& peaks = layouts_->PeakList();
        peaks.AddParameterSet(peaks.CopyCurrentAs("Wide"));
        peaks.Save(UserRegistry());
    }
    TCalibrationSet set;
    set.PeakCount = 3;
    SaveCalibrationSet(UserRegistry(), set, 1);
    SetCalibrationSetCount(UserRegistry(), 1);
    SaveUserRegistry();

    // An existing file is replaced whole, and no temporary file is left beside it.
    const std::string file = File("all.ini");
    test::WriteFileBytes(file, "[Stale]\r\nKey=1\r\n");
    ExportUserSettingsFile(file, GetUserSettings(), UserRegistry());
    EXPECT_FALSE(SettingsStore(file).SectionExists("Stale"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside_), std::filesystem::directory_iterator()), 1);

    Fresh();
    ASSERT_EQ(GetUserSettings().FullUserName, "");
    EXPECT_EQ(ImportUserSettingsFile(file, GetUserSettings(), UserRegistry(), *layouts_), SettingsImportScope::All);
    EXPECT_EQ(GetUserSettings().FullUserName, "Ann Other");
    EXPECT_EQ(GetUserSettings().AngleDisplay2, 5);
    EXPECT_EQ(UserRegistry().ReadString("TColPSUserBatch", "Mine", ""), "39448.50000000;ed;mine;");
    const TDynamicStringarray layouts = layouts_->PeakList().GetNames();
    EXPECT_NE(std::find(layouts.begin(), layouts.end(), "Wide"), layouts.end());  // the live layouts follow
    EXPECT_EQ(GetCalibrationSetCount(UserRegistry()), 1);
    // The import is stored at once: a new start finds the sets.
    ReleaseUserRegistry();
    EXPECT_TRUE(UserRegistry().KeyExists("TColPSUserBatch", "Mine"));
}

// A workspace with its own store exports and imports through that store: the program's store and
// its settings file stay as they were.
TEST_F(SettingsTransferTest, ExportAndImportGoThroughTheStoreTheyAreGiven) {
    UserRegistry().WriteString("TColPSUserBatch", "Programs", "39448.5;ed;programs;");
    TCalibrationSet set;
    set.PeakCount = 3;
    SaveCalibrationSet(UserRegistry(), set, 1);
    SetCalibrationSetCount(UserRegistry(), 1);
    SaveUserRegistry();
    const std::string settingsFile = UserRegistry().FileName();
    const std::string before = test::ReadFileBytes(settingsFile);

    SettingsStore mine;
    mine.WriteString("TColPSUserBatch", "Private", "39448.5;ed;private;");
    const std::string file = File("private.ini");
    ExportUserSettingsFile(file, GetUserSettings(), mine);
    const SettingsStore exported(file);
    EXPECT_TRUE(exported.KeyExists("TColPSUserBatch", "Private"));
    EXPECT_FALSE(exported.KeyExists("TColPSUserBatch", "Programs"));
    EXPECT_EQ(ReadCalibrationSetCount(file), 0);

    SettingsStore other;
    TGridSettingsContainer otherLayouts(other);
    EXPECT_EQ(ImportUserSettingsFile(file, GetUserSettings(), other, otherLayouts), SettingsImportScope::All);
    EXPECT_TRUE(other.KeyExists("TColPSUserBatch", "Private"));
    EXPECT_FALSE(UserRegistry().KeyExists("TColPSUserBatch", "Private"));
    EXPECT_EQ(GetCalibrationSetCount(UserRegistry()), 1);
    SaveUserRegistry();
    EXPECT_EQ(test::ReadFileBytes(settingsFile), before);
}

TEST_F(SettingsTransferTest, AnExportThatCannotBeWrittenNamesTheChosenFileAndKeepsTheOldOne) {
    const std::string file = File("kept.ini");
    test::WriteFileBytes(file, "[Kept]\r\nKey=1\r\n");
    std::string message;
    {
        test::FullDisk full(16);
        try {
            ExportUserSettingsFile(file, GetUserSettings(), UserRegistry());
        } catch (const IOError& e) {
            message = e.what();
        }
    }
    const std::string lead = ResText(Res::SettingsFileNotWritten) + " \"" + file + "\": ";
    EXPECT_EQ(message.substr(0, lead.size()), lead);
    EXPECT_GT(message.size(), lead.size());  // and why
    EXPECT_EQ(message.find(".export"), std::string::npos) << message;
    EXPECT_EQ(test::ReadFileBytes(file), "[Kept]\r\nKey=1\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside_), std::filesystem::directory_iterator()), 1);
}

// An imported file's autosave record (another computer's, an older run's) does not replace the
// record of this run's start: the documents autosaved before it stay the ones kept for recovery.
TEST_F(SettingsTransferTest, AnImportKeepsThisRunsAutosaveRecord) {
    SettingsStore& store = UserRegistry();
    store.WriteInteger("AutoSave", "Number Temp Files", 2);
    store.WriteString("AutoSave", "CLTempFile#1", "/data/mine1.CAF");
    store.WriteString("AutoSave", "CLTempFile#2", "/data/mine2.CAF");
    store.WriteString("AutoSave", "Temp Folder", "/tmp/mine/");
    GetUserSettings().ReadFrom(store);
    ASSERT_EQ(GetUserSettings().AutoSaveCount, 2);
    const std::string file = File("other.INI");
    test::WriteFileBytes(file, "[Quorvanta]\r\nVersion=1.0\r\n[Configuration]\r\nFull User Name=Other\r\n"
                               "[AutoSave]\r\nNumber Temp Files=5\r\nCLTempFile#1=/elsewhere/theirs.CAF\r\n"
                               "Temp Folder=/elsewhere/\r\n");
    ImportUserSettingsFile(file, GetUserSettings(), UserRegistry(), *layouts_);
    EXPECT_EQ(GetUserSettings().FullUserName, "Other");
    EXPECT_EQ(GetUserSettings().AutoSaveCount, 2);
    EXPECT_EQ(GetUserSettings().AutoSaveFolder, "/tmp/mine/");
    // Kept for the next start, the record is this run's own.
    GetUserSettings().KeepAutoSave(UserRegistry());
    EXPECT_EQ(UserRegistry().ReadString("AutoSave", "CLTempFile#1", ""), "/data/mine1.CAF");
    EXPECT_EQ(UserRegistry().ReadInteger("AutoSave", "Number Temp Files", 0), 2);
    EXPECT_NE(test::ReadFileBytes(file).find("theirs.CAF"), std::string::npos);  // the file is left alone
    GetUserSettings().ReleaseAutoSave(UserRegistry());
}

TEST_F(SettingsTransferTest, AFileOfANewerVersionGivesItsUserSettingsOnly) {
    const std::string file = File("newer.INI");
    test::WriteFileBytes(file, "[Quorvanta]\r\nVersion=1.0e\r\n[Configuration]\r\nFull User Name=Newer\r\n"
                               "[TColPSUserBatch]\r\nTheirs=39448.5;ed;theirs;\r\n"
                               "[Calibration Sets]\r\nNumber of calibration sets=1\r\n");
    EXPECT_EQ(ImportUserSettingsFile(file, GetUserSettings(), UserRegistry(), *layouts_), SettingsImportScope::UserSettingsOnly);
    EXPECT_EQ(GetUserSettings().FullUserName, "Newer");
    EXPECT_FALSE(UserRegistry().KeyExists("TColPSUserBatch", "Theirs"));
    EXPECT_EQ(GetCalibrationSetCount(UserRegistry()), 0);
}

TEST_F(SettingsTransferTest, ARefusedOrFailingImportChangesNothing) {
    GetUserSettings().FullUserName = "Mine";
    UserRegistry().WriteString("TColPSUserBatch", "Mine", "39448.5;ed;mine;");
    SaveUserRegistry();
    const std::string storedBefore = test::ReadFileBytes(UserSettingsFileName());

    const std::string file = File("faulty.ini");
    // Not in ini form, and missing: refused with the reason before anything is read.
    test::WriteFileBytes(file, std::string("\x01\x02 binary", 9));
    EXPECT_THROW(ImportUserSettingsFile(file, GetUserSettings(), UserRegistry(), *layouts_), Exception);
    EXPECT_THROW(ImportUserSettingsFile(File("missing.ini"), GetUserSettings(), UserRegistry(), *layouts_), IOError);
    // Sound user settings and parameter sets, but a calibration set that does not read: the
    // settings and sets taken before the failure are put back.
    test::WriteFileBytes(file, "[Quorvanta]\r\nVersion=1.0d\r\n[Configuration]\r\nFull User Name=Theirs\r\n"
                               "[TColPSUserBatch]\r\nLast Used=Theirs\r\nTheirs=39448.5;ed;theirs;\r\n"
                               "[Calibration Sets]\r\nNumber of calibration sets=1\r\n"
                               "[Calibration Sets1]\r\nIntensities=x;\r\n");
    EXPECT_THROW(ImportUserSettingsFile(file, GetUserSettings(), UserRegistry(), *layouts_), ConvertError);
    EXPECT_EQ(GetUserSettings().FullUserName, "Mine");
    EXPECT_TRUE(UserRegistry().KeyExists("TColPSUserBatch", "Mine"));
    EXPECT_FALSE(UserRegistry().KeyExists("TColPSUserBatch", "Theirs"));
    EXPECT_EQ(test::ReadFileBytes(UserSettingsFileName()), storedBefore);
}

TEST_F(SettingsTransferTest, OnlyExistingIniFilesAreOffered) {
    test::WriteFileBytes(File("a.Ini"), "");
    test::WriteFileBytes(File("b.txt"), "");
    EXPECT_TRUE(IsSettingsImportFile(File("a.Ini")));
    EXPECT_FALSE(IsSettingsImportFile(File("b.txt")));
    EXPECT_FALSE(IsSettingsImportFile(File("c.ini")));
}

}  // namespace
}  // namespace qv

#include "core/UserSettings.h"
#include "reports/ReportNaming.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ReportFixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

void Touch(const std::string& path) { std::ofstream(path) << "old"; }

class ReportNamingTest : public ::testing::Test {
protected:
    test::TempConfig config_;
    std::string out_ = config_.Path("Out");
    void SetUp() override { fs::create_directory(out_); }

    ReportTarget Choose(const std::string& scanName, const std::string& extension = ".RTF", bool batch = false) {
        ReportSaveContext c;
        c.ScanFileName = scanName;
        c.BatchMode = batch;
        c.BatchName = batch ? "Nightly" : "";
        c.ReportName = "Weekly";
        c.LastDirectory = config_.Folder();
        return ChooseReportTarget("Out", c, extension, UserRegistry(), log_);
    }
    ReportLog log_;
};

TEST_F(ReportNamingTest, NameFollowsTheScanAndExistingFilesGetTheFirstFreeSerialNumber) {
    test::StoreSaveAs("Out", out_);
    EXPECT_EQ(Choose("/data/quartz.rd").Path, out_ + "/quartz.RTF");
    Touch(out_ + "/quartz.RTF");
    EXPECT_EQ(Choose("/data/quartz.rd").Path, out_ + "/quartz_1.RTF");
    Touch(out_ + "/quartz_1.RTF");
    EXPECT_EQ(Choose("/data/quartz.rd").Path, out_ + "/quartz_2.RTF");
    // The serial base is the name up to its first ".", the first try keeps every part but the last.
    Touch(out_ + "/run_07.RTF");
    EXPECT_EQ(Choose("C:\\Data\\run_07.rd").Path, out_ + "/run_07_1.RTF");
    EXPECT_EQ(Choose("/data/mix.old.rd").Path, out_ + "/mix.old.RTF");
    Touch(out_ + "/mix.old.RTF");
    EXPECT_EQ(Choose("/data/mix.old.rd").Path, out_ + "/mix_1.RTF");
    EXPECT_EQ(Choose("").Path, out_ + "/Untitled.RTF");
    EXPECT_FALSE(log_.Error);
    EXPECT_EQ(log_.Text, "");
}

TEST_F(ReportNamingTest, BatchNamesFileAfterTheBatchInBatchesAndAfterTheDefinitionFromTheMenu) {
    test::StoreSaveAs("Out", out_, fnCopyFromBatch);
    EXPECT_EQ(Choose("/data/quartz.rd", ".ODT", true).Path, out_ + "/Nightly.ODT");
    EXPECT_EQ(Choose("/data/quartz.rd", ".ODT", false).Path, out_ + "/Weekly.ODT");
    test::StoreSaveAs("Out", "", fnCustom, obOverwrite, "fixed.txt");
    Touch(config_.Path("fixed.RTF"));
    const ReportTarget target = Choose("/data/quartz.rd");
    EXPECT_EQ(target.Result, ReportTarget::Outcome::Save);
    EXPECT_EQ(target.Path, config_.Path("fixed.RTF"));  // the file-open folder, overwritten
}

// Custom, batch and definition names are texts of the records (Windows-1252), edited by hand or
// imported: the report still lands in the chosen folder under a name the file system shows.
TEST_F(ReportNamingTest, NamesFromSetsBecomeOneFileNameInTheChosenFolder) {
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"Gr\xF6\xDF" "e", "Gr\xC3\xB6\xC3\x9F" "e.RTF"},  // UTF-8 on disk, as the system names files
        {"../../escape", "Untitled.._..RTF"},  // not "../..RTF" above the folder
        {"sub/name.txt", "sub_name.RTF"},
        {"C:\\Out\\name", "C:_Out_name.RTF"},
        {"", "Untitled.RTF"},  // not the hidden file ".RTF"
        {"   ", "Untitled.RTF"},
        {".txt", "Untitled.RTF"},  // not the hidden ".RTF" either
        {".", "Untitled.RTF"},
    };
    for (const auto& c : cases) {
        test::StoreSaveAs("Out", out_, fnCustom, obOverwrite, c.name);
        const ReportTarget target = Choose("/data/quartz.rd");
        EXPECT_EQ(target.Result, ReportTarget::Outcome::Save) << c.name;
        EXPECT_EQ(target.Path, out_ + "/" + c.file) << c.name;
    }
    // The same for a batch or definition name.
    test::StoreSaveAs("Out", out_, fnCopyFromBatch);
    ReportSaveContext c;
    c.ReportName = "a/b";
    c.LastDirectory = out_;
    EXPECT_EQ(ChooseReportTarget("Out", c, ".ODT", UserRegistry(), log_).Path, out_ + "/a_b.ODT");
    c.BatchMode = true;
    c.BatchName = "Nacht\xE9";
    EXPECT_EQ(ChooseReportTarget("Out", c, ".ODT", UserRegistry(), log_).Path, out_ + "/Nacht\xC3\xA9.ODT");
    EXPECT_FALSE(log_.Error);
}

TEST_F(ReportNamingTest, MissingFolderUnknownSetAndDoNotSaveAreReportedAsTheRulesSay) {
    test::StoreSaveAs("Out", out_ + "/gone");
    EXPECT_EQ(Choose("/data/quartz.rd").Result, ReportTarget::Outcome::Failed);
    EXPECT_EQ(log_.Text, "Path: \"" + out_ + "/gone/\" not found, file not saved.;");
    EXPECT_TRUE(log_.Error);

    // An empty save folder is no folder (not the root of the file system).
    log_ = {};
    test::StoreSaveAs("Out", "");
    {
        auto sets = TColPSSaveDocAs::Create(UserRegistry());
        sets->SelectParameterSet("Out");
        auto set = sets->CopyCurrentAs("Out");
        set->UseFileOpenFolder = false;
        sets->StoreParameterSet(std::move(set), GetUserSettings());
        sets->Save(UserRegistry());
    }
    EXPECT_EQ(Choose("/data/quartz.rd").Result, ReportTarget::Outcome::Failed);
    EXPECT_EQ(log_.Text, "Path: \"/\" not found, file not saved.;");

    log_ = {};
    test::StoreSaveAs("Out", out_, fnCopyFromAnchor, obDoNotSave);
    Touch(out_ + "/quartz.RTF");
    EXPECT_EQ(Choose("/data/quartz.rd").Result, ReportTarget::Outcome::Skip);
    EXPECT_FALSE(log_.Error);
    EXPECT_EQ(log_.Text, "");

    // An unknown set is not replaced by "Default".
    ReportSaveContext c;
    c.ScanFileName = "/data/quartz.rd";
    c.LastDirectory = out_;
    EXPECT_EQ(ChooseReportTarget("Gone", c, ".RTF", UserRegistry(), log_).Result, ReportTarget::Outcome::Failed);
    EXPECT_EQ(log_.Text, "Save Report: \"Gone\" not executed, parameter set not found;");
    EXPECT_TRUE(log_.Error);
}

TEST_F(ReportNamingTest, FailedWriteKeepsTheOldFileAndLeavesNoPartialFile) {
    const std::string target = out_ + "/quartz.RTF";
    ASSERT_TRUE(WriteReportFile(target, "first", log_));
    // A folder standing where the file should go: the write fails, naming the file.
    const std::string blocked = out_ + "/blocked.RTF";
    fs::create_directory(blocked);
    EXPECT_FALSE(WriteReportFile(blocked, "second", log_));
    EXPECT_TRUE(log_.Error);
    EXPECT_EQ(log_.Text.rfind("Save Report: \"" + blocked + "\" ", 0), 0u) << log_.Text;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocked.RTF", "quartz.RTF"}));
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "first");
}

}  // namespace
}  // namespace qv

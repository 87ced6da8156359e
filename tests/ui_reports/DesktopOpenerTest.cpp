// The show step of the word-processor report, with the desktop's opener recorded.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ui/reports/DesktopOpener.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class ShowWordDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv-show-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "Out Folder");
        file_ = dir_ / "Out Folder" / "quartz Å.ODT";
        std::ofstream(file_) << "document";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_, file_;
    RecordingDesktopOpener opener_;
    ScopedDesktopOpener use_{opener_};
};

TEST_F(ShowWordDocumentTest, TheWrittenFileOpensAsALocalFileAddress) {
    std::string error = "stale";
    ASSERT_TRUE(ShowWordDocument(file_, &error));
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(opener_.Opened.size(), 1u);
    EXPECT_TRUE(opener_.Opened[0].isLocalFile());
    EXPECT_EQ(fs::path(opener_.Opened[0].toLocalFile().toStdString()), file_);

    // A relative path opens as the absolute one.
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    EXPECT_TRUE(ShowWordDocument(fs::path("Out Folder") / file_.filename()));
    fs::current_path(before);
    ASSERT_EQ(opener_.Opened.size(), 2u);
    EXPECT_EQ(fs::path(opener_.Opened[1].toLocalFile().toStdString()), file_);
}

TEST_F(ShowWordDocumentTest, AMissingFileOrARefusalIsAnErrorNamingTheFile) {
    std::string error;
    EXPECT_FALSE(ShowWordDocument(dir_ / "gone.ODT", &error));
    EXPECT_TRUE(opener_.Opened.empty());
    EXPECT_NE(error.find("\"" + (dir_ / "gone.ODT").string() + "\""), std::string::npos) << error;

    opener_.Answer = false;
    EXPECT_FALSE(ShowWordDocument(file_, &error));
    EXPECT_EQ(opener_.Opened.size(), 1u);
    // A refusal gives no reason: the text ends with the file's name, without a trailing blank.
    EXPECT_EQ(error, "The document could not be opened with the desktop's application: \"" + file_.string() + "\"");
}

}  // namespace
}  // namespace qv

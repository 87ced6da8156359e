// The show step of the word-processor report, with the desktop's opener recorded.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include "core/Notifier.h"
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

    // A refusal says that no application opened the report and where it was written.
    opener_.Answer = false;
    EXPECT_FALSE(ShowWordDocument(file_, &error));
    EXPECT_EQ(opener_.Opened.size(), 1u);
    EXPECT_EQ(error, "No application opened the report. It was written to \"" + file_.string() + "\".");
}

// The desktop's own opener, xdg-open, stands in as a script first on PATH: its exit status says
// whether an application took the file.
class SystemOpenerTest : public ShowWordDocumentTest {
protected:
    void SetUp() override {
        ShowWordDocumentTest::SetUp();
        SetDesktopOpener(nullptr);  // the system's opener, not the recording one
        fs::create_directories(dir_ / "bin");
        path_ = ::getenv("PATH") ? ::getenv("PATH") : "";
        ::setenv("PATH", ((dir_ / "bin").string() + ":" + path_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", path_.c_str(), 1);
        ShowWordDocumentTest::TearDown();
    }
    // xdg-open that notes the file it was given and ends with Status.
    void FakeOpener(int Status) {
        const fs::path script = dir_ / "bin" / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (dir_ / "given").string() << "\"\nexit "
                              << Status << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    // Waits until every opener the program started has ended and gone.
    static void WaitForOpeners() {
        QTRY_VERIFY_WITH_TIMEOUT(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(), 60000);
    }
    std::string path_;
    RecordingNotifier notes_;
    ScopedThreadNotifier scoped_{notes_};
};

TEST_F(SystemOpenerTest, NoApplicationForTheFileIsToldWithWhereItWasWritten) {
    FakeOpener(3);  // xdg-open: "a required tool could not be found"
    std::string error = "stale";
    ASSERT_TRUE(ShowWordDocument(file_, &error));
    EXPECT_TRUE(error.empty());
    WaitForOpeners();
    std::string given;
    std::getline(std::ifstream(dir_ / "given"), given);
    EXPECT_EQ(fs::path(given), file_);
    ASSERT_EQ(notes_.Events().size(), 1u);
    EXPECT_EQ(notes_.Events()[0].message.kind, MsgKind::Warning);
    EXPECT_EQ(notes_.Events()[0].message.text,
              "No application opened the report. It was written to \"" + file_.string() + "\".");
}

TEST_F(SystemOpenerTest, AnOpenedFileIsNotReported) {
    FakeOpener(0);
    ASSERT_TRUE(ShowWordDocument(file_));
    WaitForOpeners();
    EXPECT_TRUE(fs::exists(dir_ / "given"));
    EXPECT_TRUE(notes_.Events().empty());
}

}  // namespace
}  // namespace qv

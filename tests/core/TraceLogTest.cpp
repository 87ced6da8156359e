/*
 * Checks a log of tab-separated lines against the exact bytes it leaves on disk. Each test gives a
 * TraceLog a temporary folder, writes through it and reads the file back. A write opens and closes
 * the file by itself, and how the file ends up depends on whose lines it holds and whether it is
 * open when the log object dies.
 */
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Clock.h"
#include "core/TraceLog.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempConfig;

std::size_t FileCount(const std::string& folder) {
    // Counts the folder's direct entries, subfolders included, without descending into them.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(TraceLog, LinesOfTypedValuesAccumulate) {
    TempConfig config;
    TraceLog log(config.Folder());
    EXPECT_EQ(fs::path(log.FileName()).parent_path(), fs::path(config.Path("")).parent_path());
    // rfind with start 0 can match only at the front, so this is a prefix test.
    EXPECT_EQ(fs::path(log.FileName()).filename().string().rfind("LOG", 0), 0u);
    const std::int64_t big = 5;
    const int x = 0;
    ASSERT_TRUE(log.WriteLogLine({42, true, "abc"}));
    // The float is widened to double and shown with 15 significant digits, hence
    // 0.100000001490116. The 64-bit integer, the pointer and the wide string have no text form and
    // give the placeholder.
    ASSERT_TRUE(log.WriteLogLine({std::string("s"), 'c', 1.5, 0.1f, -7, false, big, &x, L"wide", 1e20}));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(ReadFileBytes(log.FileName()),
              "42\tTrue\tabc\r\n"
              "s\tc\t1.5\t0.100000001490116\t-7\tFalse\t<invalid const type>\t<invalid const type>\t<invalid const type>\t1e+20\r\n");
}

TEST(TraceLog, AFirstOpenStartsTheFileAnew) {
    TempConfig config;
    TraceLog first(config.Folder());
    ASSERT_TRUE(first.WriteLogLine({1}));
    ASSERT_TRUE(first.WriteLogLine({2}));
    EXPECT_EQ(ReadFileBytes(first.FileName()), "1\r\n2\r\n");
}

TEST(TraceLog, ARunThatNeverWritesLeavesNoFile) {
    TempConfig config;
    { TraceLog log(config.Folder()); }
    EXPECT_EQ(FileCount(config.Folder()), 0u);
}

// The platform's lines stand in the log like any other, but alone they do not keep it.
TEST(TraceLog, ALogOfOnlyPlatformLinesIsRemovedAndOneWithOwnLinesStays) {
    TempConfig config;
    TraceLog platformOnly(config.Folder());
    ASSERT_TRUE(platformOnly.WritePlatformLine({"Warning", "qt.qpa", "noise"}));
    EXPECT_EQ(ReadFileBytes(platformOnly.FileName()), "Warning\tqt.qpa\tnoise\r\n");
    EXPECT_FALSE(platformOnly.HoldsOwnLines());
    platformOnly.RemoveIfOnlyPlatformLines();
    EXPECT_FALSE(fs::exists(platformOnly.FileName()));
    platformOnly.RemoveIfOnlyPlatformLines();  // nothing there: nothing happens

    // Same folder as before, so this log starts after the first one's file is gone.
    TraceLog mixed(config.Folder());
    ASSERT_TRUE(mixed.WritePlatformLine({"noise"}));
    ASSERT_TRUE(mixed.WriteLogLine({"own", 1}));
    EXPECT_TRUE(mixed.HoldsOwnLines());
    mixed.RemoveIfOnlyPlatformLines();
    EXPECT_EQ(ReadFileBytes(mixed.FileName()), "noise\r\nown\t1\r\n");
}

TEST(TraceLog, UnwritableFolderFailsToOpen) {
    TempConfig config;
    // The log does not create a missing folder, so opening and writing both report failure.
    TraceLog log(config.Path("missing"));
    EXPECT_EQ(log.FileName(), config.Path("missing/LOG.TXT"));
    EXPECT_FALSE(log.OpenLogFile());
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(log.WriteLogLine({"x"}));
}

TEST(TraceLog, ALogOpenAtTheEndGetsTheClosingLine) {
    TempConfig config;
    FixedClock clock(EncodeDateTime({2008, 1, 2, 13, 4, 5, 0}));
    ScopedClock useClock(clock);
    std::string fileName;
    {
        TraceLog log(config.Folder());
        fileName = log.FileName();
        ASSERT_TRUE(log.WriteLogLine({"start"}));
        // Reopening keeps "start". The log is left open on purpose, because its destructor adds
        // the closing line only then, and the block ends before the file is read.
        ASSERT_TRUE(log.OpenLogFile());
    }
    EXPECT_EQ(ReadFileBytes(fileName), "start\r\nEnd Time Logging:\t2008-01-02 13:04:05\r\n");
}

}  // namespace
}  // namespace qv

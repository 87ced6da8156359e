/*
 * Checks how the undo and redo stacks shift their snapshot files and their in-memory entries
 * together. A push moves the steps up one place and leaves file 1 and entry 0 for the caller to
 * fill; a pop drops the newest step and moves the others back. Files are numbered from 1 and
 * entries from 0, so entry 0 belongs to file 1. The depth setting limits how many files are kept,
 * while an entry can outlast its file until a pop clears it.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/UndoSnapshots.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempConfig;
using test::WriteFileBytes;

constexpr std::int32_t kWindow = 3;

class UndoSnapshots : public ::testing::Test {
protected:
    void SetUp() override { GetUserSettings().TempFolder = config_.Folder(); }

    void SetDepth(int depth) { GetUserSettings().NumberOfBackRedoSteps = depth; }

    // What the document window does for a new undo step.
    void TakeStep(const std::string& caption) {
        // The push comes first: it moves the previous step's file from 1 to 2, and writing before
        // it would overwrite that snapshot. Entry 0 still holds the previous step afterwards and
        // is replaced below.
        PushUndoStack(GetUserSettings(), stack_, kWindow);
        WriteFileBytes(UndoFileName(GetUserSettings(), kWindow, 1), caption);
        stack_[0] = TBackRedoSet{caption, UndoFileName(GetUserSettings(), kWindow, 1), "scan " + caption};
    }

    // Contents of undo files 1..n; "-" for a missing file.
    std::string Files(int n) const {
        std::string all;
        for (int k = 1; k <= n; ++k) {
            const std::string name = UndoFileName(GetUserSettings(), kWindow, k);
            all += (fs::exists(name) ? ReadFileBytes(name) : "-") + (k < n ? "," : "");
        }
        return all;
    }

    std::string Captions(int n) const {
        std::string all;
        // An empty caption still gets its comma, so "c,b,," for four entries means that the last
        // two are empty.
        for (int k = 0; k < n; ++k) all += std::string(stack_[k].Caption) + (k + 1 < n ? "," : "");
        return all;
    }

    TempConfig config_;
    BackRedoStack stack_{};
};

TEST_F(UndoSnapshots, FileNamesFollowWindowKindAndStep) {
    EXPECT_EQ(UndoFileName(GetUserSettings(), 3, 1), config_.Folder() + "C3CLUndo1.TMP");
    EXPECT_EQ(RedoFileName(GetUserSettings(), 12, 40), config_.Folder() + "C12CLRedo40.TMP");
}

// Two copies of the program running side by side (on two settings folders, so neither hands
// over to the other) each undo in their own files: window 1 of one never takes the other's.
TEST(UndoSnapshotsOfTwoCopies, WindowsOfTheSameNumberKeepTheirOwnSteps) {
    TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    InitialiseUserSettings(UserRegistry());
    // A copy, because the program's settings are freed and initialised again below to stand for
    // the second program.
    const TUserSettings first = GetUserSettings();
    ReleaseUserRegistry();
    FreeUserSettings();
    {
        // The other folder is needed only while the settings are initialised; the file names below
        // are built from the settings alone.
        test::ScopedEnv otherSettings("QUORVANTA_CONFIG_DIR", config.Path("other settings"));
        InitialiseUserSettings(UserRegistry());
    }
    const TUserSettings& second = GetUserSettings();
    BackRedoStack firstStack{}, secondStack{};
    for (int step = 1; step <= 2; ++step) {
        PushUndoStack(first, firstStack, 1);
        WriteFileBytes(UndoFileName(first, 1, 1), "first copy, step " + std::to_string(step));
        PushUndoStack(second, secondStack, 1);
        WriteFileBytes(UndoFileName(second, 1, 1), "second copy, step " + std::to_string(step));
    }
    EXPECT_NE(UndoFileName(first, 1, 1), UndoFileName(second, 1, 1));
    EXPECT_EQ(ReadFileBytes(UndoFileName(first, 1, 1)), "first copy, step 2");
    EXPECT_EQ(ReadFileBytes(UndoFileName(first, 1, 2)), "first copy, step 1");
    PopUndoStack(second, secondStack, 1);
    EXPECT_EQ(ReadFileBytes(UndoFileName(first, 1, 1)), "first copy, step 2");
    EXPECT_EQ(ReadFileBytes(UndoFileName(second, 1, 1)), "second copy, step 1");
    EXPECT_TRUE(notifier.Empty());
}

TEST_F(UndoSnapshots, DepthThreeKeepsTheThreeNewestFiles) {
    SetDepth(3);
    TakeStep("a");
    TakeStep("b");
    TakeStep("c");
    EXPECT_EQ(Files(4), "c,b,a,-");
    TakeStep("d");
    EXPECT_EQ(Files(4), "d,c,b,-");
    // Entry "a" is still there although depth 3 has dropped its file; the fifth entry was never
    // filled.
    EXPECT_EQ(Captions(5), "d,c,b,a,");
    EXPECT_EQ(stack_[0].FileName, UndoFileName(GetUserSettings(), kWindow, 1));
}

TEST_F(UndoSnapshots, PushKeepsEntryZeroUntilTheCallerOverwritesIt) {
    SetDepth(10);
    TakeStep("a");
    PushUndoStack(GetUserSettings(), stack_, kWindow);
    // Entry 0 is copied to entry 1, not moved, so both read "a" until the caller stores the new
    // step.
    EXPECT_EQ(Captions(3), "a,a,");
    EXPECT_EQ(stack_[1].DocumentName, "scan a");
}

TEST_F(UndoSnapshots, PopDropsTheNewestStepAndClearsEntriesBeyondTheDepth) {
    SetDepth(3);
    for (const char* step : {"a", "b", "c", "d"}) TakeStep(step);
    PopUndoStack(GetUserSettings(), stack_, kWindow);
    EXPECT_EQ(Files(3), "c,b,-");
    // The fourth entry (beyond the depth) had no file any more: it is gone, not moved up.
    EXPECT_EQ(Captions(4), "c,b,,");
    PopUndoStack(GetUserSettings(), stack_, kWindow);
    PopUndoStack(GetUserSettings(), stack_, kWindow);
    EXPECT_EQ(Files(3), "-,-,-");
    EXPECT_EQ(Captions(2), ",");
}

TEST_F(UndoSnapshots, PopWithDepthOneOnlyShiftsTheEntries) {
    SetDepth(1);
    WriteFileBytes(UndoFileName(GetUserSettings(), kWindow, 1), "one");
    WriteFileBytes(UndoFileName(GetUserSettings(), kWindow, 2), "two");
    stack_[0].Caption = "x";
    stack_[1].Caption = "y";
    PopUndoStack(GetUserSettings(), stack_, kWindow);
    // At depth 1 a pop touches neither file. "x" is dropped, and "y" in entry 1 lies beyond the
    // depth, so it is cleared and does not move into entry 0.
    EXPECT_EQ(Files(2), "one,two");
    EXPECT_EQ(Captions(2), ",");
}

TEST_F(UndoSnapshots, FullStackPopLeavesTheLastEntryEmpty) {
    SetDepth(40);
    for (int k = 0; k < kBackRedoStackSize; ++k) stack_[k].Caption = "s" + std::to_string(k);
    PopUndoStack(GetUserSettings(), stack_, kWindow);
    // "s0" is dropped and the others move down one place, so "s39" lands in entry 38 and nothing
    // is left to fill entry 39.
    EXPECT_EQ(stack_[0].Caption, "s1");
    EXPECT_EQ(stack_[38].Caption, "s39");
    EXPECT_EQ(stack_[39].Caption, "");
}

TEST_F(UndoSnapshots, DepthOutsideItsRangeIsLimited) {
    const struct {
        int setting;
        int depth;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {10, 10}, {40, 40}, {1000, 40}};
    for (const auto& c : cases) {
        SetDepth(c.setting);
        EXPECT_EQ(BackRedoDepth(GetUserSettings()), c.depth) << c.setting;
        PushUndoStack(GetUserSettings(), stack_, kWindow);
        PopUndoStack(GetUserSettings(), stack_, kWindow);
    }
    // Depth 40 never names a 41st file.
    SetDepth(1000);
    // File 40 is the oldest that depth 40 keeps, so a push must let it go and not move it to 41.
    WriteFileBytes(UndoFileName(GetUserSettings(), kWindow, 40), "oldest");
    PushUndoStack(GetUserSettings(), stack_, kWindow);
    EXPECT_FALSE(fs::exists(UndoFileName(GetUserSettings(), kWindow, 41)));
}

TEST_F(UndoSnapshots, RedoStackUsesItsOwnFiles) {
    SetDepth(3);
    WriteFileBytes(UndoFileName(GetUserSettings(), kWindow, 1), "undo");
    WriteFileBytes(RedoFileName(GetUserSettings(), kWindow, 1), "redo");
    // Both kinds of call could share these entries, so only the file names keep them apart: redo
    // file 1 moves to 2 and back while undo file 1 stays.
    PushRedoStack(GetUserSettings(), stack_, kWindow);
    EXPECT_EQ(ReadFileBytes(RedoFileName(GetUserSettings(), kWindow, 2)), "redo");
    EXPECT_FALSE(fs::exists(RedoFileName(GetUserSettings(), kWindow, 1)));
    EXPECT_EQ(Files(2), "undo,-");
    PopRedoStack(GetUserSettings(), stack_, kWindow);
    EXPECT_EQ(ReadFileBytes(RedoFileName(GetUserSettings(), kWindow, 1)), "redo");
    EXPECT_EQ(Files(2), "undo,-");
}

}  // namespace
}  // namespace qv

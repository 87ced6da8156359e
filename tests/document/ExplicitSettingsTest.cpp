// A document controller works with the settings it was given (a workspace's), not with the
// program's user settings: each row runs a controller on settings that differ from the global
// ones in the value the row checks.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "document/UndoSnapshots.h"

namespace qv::test {
namespace {

// Runs a table of cases, each with a controller built on own_ while the global settings hold
// another value. The loop copies the global settings into own_, lets the row's differ function set
// the two apart, builds the controller and hands it to the row's check function. Rows share the
// fixture's window and the global settings, so the loop clears or restores these for each row.
class ExplicitSettings : public DocumentTest {
protected:
    ExplicitSettings() {
        // A temporary folder is used only when it is the user's alone.
        std::filesystem::create_directories(Path("own"));
        // Without options, permissions replaces the whole mode, so group and others lose their
        // bits: 0755 becomes 0700.
        std::filesystem::permissions(Path("own"), std::filesystem::perms::owner_all);
    }

    void ChooseSaveAs(const std::string& file) { chooser_.saveAs.push_back(SaveAsChoice{file, 1}); }

    std::unique_ptr<DocumentController> OwnDocument() {
        return MakeController(mainWindow_, chooser_, view_, own_, UserRegistry(), listLayouts_);
    }

    // Checked by address in the test, so it must outlive the controller made on it.
    TUserSettings own_;
};

TEST_F(ExplicitSettings, TheControllerFollowsItsOwnSettings) {
    struct Row {
        const char* name;
        std::function<void(TUserSettings& global, TUserSettings& own)> differ;
        std::function<void(DocumentController&)> check;
    };
    const Row rows[] = {
        {"backup of the previous file",
         [](TUserSettings& global, TUserSettings& own) {
             global.GenerateBakFiles = true;
             own.GenerateBakFiles = false;
         },
         [this](DocumentController& c) {
             c.Doc().Scans[0] = MakeScan("Untitled1.CAF", 10, 0.02f, 5);
             ChooseSaveAs(Out("bak.CAF"));
             ASSERT_TRUE(c.SaveDocument());
             // Only this second save finds an existing bak.CAF to back up; the one queued choice
             // served the first.
             ASSERT_TRUE(c.SaveDocument());
             EXPECT_TRUE(Exists(Out("bak.CAF")));
             EXPECT_FALSE(Exists(Out("bak.BAK")));
         }},
        {"undo snapshots in the temporary folder",
         [](TUserSettings&, TUserSettings&) {},
         [this](DocumentController& c) {
             c.DoUndoBackUp("step");
             const std::string snapshot = c.Doc().UndoStack[0].FileName;
             EXPECT_EQ(snapshot, UndoFileName(own_, c.Doc().WindowNumber, 1));
             EXPECT_EQ(std::filesystem::path(snapshot).parent_path(), std::filesystem::path(Path("own")));
         }},
        {"depth of the undo list",
         [](TUserSettings& global, TUserSettings& own) {
             global.NumberOfBackRedoSteps = 40;
             own.NumberOfBackRedoSteps = 2;
         },
         [](DocumentController& c) {
             // Five steps against a limit of 2 leave 2 + 1 entries; the global limit of 40 would
             // leave 5 + 1.
             for (int i = 0; i < 5; ++i) c.DoUndoBackUp("step " + std::to_string(i));
             // Two steps and the closing entry.
             EXPECT_EQ(c.FillUndoPopup().size(), 3u);
         }},
        {"recent files after saving",
         [](TUserSettings& global, TUserSettings& own) {
             global.PutInRecentFiles = 0;
             own.PutInRecentFiles = 1;
         },
         [this](DocumentController& c) {
             ChooseSaveAs(Out("recent.CAF"));
             ASSERT_TRUE(c.SaveAs());
             EXPECT_EQ(mainWindow_.recentFiles, std::vector<std::string>{Out("recent.CAF")});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TUserSettings before = GetUserSettings();
        own_ = before;
        // Set for every row, which is why the snapshot row's differ function is empty.
        own_.TempFolder = Path("own/");
        row.differ(GetUserSettings(), own_);
        mainWindow_.recentFiles.clear();
        auto c = OwnDocument();
        EXPECT_EQ(&c->Settings(), &own_);
        row.check(*c);
        // The controller goes before the global settings change back. A failed ASSERT in a check
        // leaves only that lambda, so both lines still run.
        c.reset();
        GetUserSettings() = before;
    }
}

}  // namespace
}  // namespace qv::test

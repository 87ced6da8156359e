/*
 * Checks the text, name and geometry rules behind the parameter dialogs, and the questions asked
 * before a set is overwritten or deleted. The plain tests pass literal values to free functions.
 * The ParamsTest ones also build collections, in a local SettingsStore or in UserRegistry(). In
 * the overwrite test order counts: the batch has to be saved to the store before
 * CheckSaveNameQuestion can find it there, and the report lookup goes in only after the batch-only
 * wording has been checked.
 */
#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "core/UserSettings.h"
#include "params/ListLayouts.h"
#include "params/ParameterDialogRules.h"
#include "params/UserBatch.h"

namespace qv::test {
namespace {

TEST(ParameterDialogRulesTest, CaptionsAndDelete) {
    EXPECT_EQ(RunCaption("Peak Search").Text("Untitled"), "Peak Search - [Untitled]");
    EXPECT_EQ(EditCaption("Peak Search").Text("Default"), "Edit - [Default] ... Peak Search");
    // Case does not matter for the protected names, and an empty name cannot be deleted either.
    // "Untitled" may be deleted, although SaveNameAcceptable refuses it as a name to save under.
    for (const char* name : {"Default", "DOCUMENT", ""}) EXPECT_FALSE(DeleteAllowedFor(name)) << name;
    for (const char* name : {"Untitled", "X"}) EXPECT_TRUE(DeleteAllowedFor(name)) << name;
}

TEST(ParameterDialogRulesTest, StoredPositionKeepsTheNearerEdge) {
    // stored 400 high at the bottom of a 1000-high screen, now 300 high: the bottom edge stays
    DialogPlacement p = RestoreDialogPosition(TRect{100, 600, 400, 1000}, 300, 300, 1600, 1000, 48);
    // The bottom edge touches the screen's bottom, so 1000 - 300 = 700. The left edge is 100 from
    // its side and the right edge 1200 from the other, so Left stays.
    EXPECT_EQ(p.Top, 700);
    EXPECT_EQ(p.Left, 100);
    // stored at the right: the right edge stays
    p = RestoreDialogPosition(TRect{1200, 100, 1500, 400}, 250, 300, 1600, 1000, 48);
    // The right edge at 1500 is only 100 from the screen's 1600, so the new width of 250 is taken
    // off it: 1500 - 250 = 1250.
    EXPECT_EQ(p.Left, 1250);
    EXPECT_EQ(p.Top, 100);
    // off screen: pulled back
    p = RestoreDialogPosition(TRect{-50, -20, 250, 280}, 300, 300, 1600, 1000, 48);
    EXPECT_EQ(p.Top, 0);
    EXPECT_EQ(p.Left, 0);
    p = RestoreDialogPosition(TRect{1500, 100, 1800, 400}, 300, 300, 1600, 1000, 48);
    // The furthest left that still shows the whole width is 1600 - 300 = 1300.
    EXPECT_EQ(p.Left, 1300);
    p = RestoreDialogPosition(TRect{100, 900, 400, 1200}, 300, 300, 1600, 1000, 48);
    // The last argument extends the lower limit: the bottom edge may reach 1048, which makes 748
    // the largest Top.
    EXPECT_EQ(p.Top, 1000 + 48 - 300);
    // 900 + 344 would end at 1244, beyond 1000, so the top moves up to 1000 - 344 = 656. From 100
    // the dialog ends at 444 and need not move.
    EXPECT_EQ(TopAfterUnfolding(900, 344, 1000), 656);
    EXPECT_EQ(TopAfterUnfolding(100, 344, 1000), 100);
}

TEST(ParameterDialogRulesTest, SaveNames) {
    std::string typed;
    int caret = 0;
    for (char c : std::string("a ; b = c")) {  // typed one after the other
        typed.insert(typed.begin() + caret, c);
        const CleanedText cleaned = CleanParameterName(typed, caret + 1);
        typed = cleaned.Text;
        // When cleaning took something out, its own caret counts; otherwise the caret steps past
        // the character just typed. A wrong caret would put the next character in the wrong place
        // and spoil the order of the letters.
        caret = cleaned.Changed ? cleaned.Caret : caret + 1;
    }
    // Blanks are removed before comparing, so this checks only that ";" and "=" are gone and the
    // letters kept their order.
    EXPECT_EQ(RemoveBlanks(typed), "abc");
    EXPECT_EQ(CleanParameterName("x\xE9y", 3).Text, "xy");  // characters above 126 go
    // The caret stood behind the "*", so it moves back by the one character removed, from 2 to 1.
    EXPECT_EQ(CleanParameterName("a*b", 2).Caret, 1);
    // "Last Used" is the key of the collection's selection: the store would refuse it.
    for (const char* name : {"untitled", "DEFAULT", "", "document", "Last Used", "LAST USED"})
        EXPECT_FALSE(SaveNameAcceptable(name)) << name;
    EXPECT_TRUE(SaveNameAcceptable("Default1"));
    EXPECT_TRUE(SaveNameAcceptable("Last Used 2"));
    EXPECT_EQ(SaveDialogNames({"A", "Default", "Untitled", "b", "Document"}), (TDynamicStringarray{"A", "b"}));
    // "myBatch" is refused because it differs from the existing "MyBatch" only in case.
    for (const char* name : {"default", "EMPTY BATCH", "myBatch", ""})
        EXPECT_FALSE(NewBatchNameAcceptable(name, {"MyBatch"})) << name;
    EXPECT_TRUE(NewBatchNameAcceptable("Other", {"MyBatch"}));
}

TEST_F(ParamsTest, OverwriteQuestionNamesTheBatchesAndReports) {
    // The batches are those of the store handed in, not of the program's settings.
    SettingsStore store;
    auto batches = TColPSUserBatch::Create(store);
    auto batch = std::make_unique<TPSUserBatch>();
    batch->Name = "Morning";
    batch->SetItemCount(1);
    batch->SetItem(0, TBatchItem{"actSearchPeaks", "Fine"});
    batches->StoreParameterSet(std::move(batch), GetUserSettings());
    batches->Save(store);
    EXPECT_FALSE(UserRegistry().SectionExists(TColPSUserBatch::kClassName));

    auto peakLists = TColPSPeakList::Create(store);
    auto fine = peakLists->CopyCurrentAs("Fine");
    peakLists->StoreParameterSet(std::move(fine), GetUserSettings());
    // Selecting "Default" here lets the later check show that asking the question leaves the
    // selection alone.
    peakLists->SelectParameterSet("Default");
    EXPECT_EQ(CheckSaveNameQuestion(*peakLists, store, "actSearchPeaks", "New"), std::nullopt);
    // "fine" finds both the stored set and the batch step that names "Fine", so neither lookup
    // regards case.
    EXPECT_EQ(CheckSaveNameQuestion(*peakLists, store, "actSearchPeaks", "fine").value(),
              "Parameter set name exists and is used in user batch(es): Morning, overwrite?");
    EXPECT_EQ(peakLists->GetCurrentName(), "Default");
    // The batch uses "Fine" with actSearchPeaks. Asked for another action, the question leaves the
    // batch out.
    EXPECT_EQ(CheckSaveNameQuestion(*peakLists, store, "actOther", "Fine").value(), "Parameter set name exists, overwrite?");

    SetReportUsageLookup([&store](const SettingsStore& asked, const std::string& action, const std::string& set) {
        EXPECT_EQ(&asked, &store);
        return action == "actSearchPeaks" && set == "Fine" ? TDynamicStringarray{"Daily", "Weekly"} : TDynamicStringarray{};
    });
    EXPECT_EQ(CheckSaveNameQuestion(*peakLists, store, "actSearchPeaks", "Fine").value(),
              "Parameter set name exists and is used in user batch(es): Morning\rand in Report(s): Daily, Weekly, overwrite?");
    EXPECT_EQ(OverwriteQuestion({}, {"Daily"}), "Parameter set name exists and is used in Report(s): Daily, overwrite?");
    // The lambda refers to the local store, so it must be removed before the store goes out of
    // scope.
    SetReportUsageLookup(nullptr);
    EXPECT_EQ(DeleteUsedByBatchesQuestion({"A", "B"}),
              "The Parameter set is used in user batch(es): A, B. Deleting this parameter set will effect the(se) user "
              "batch(es). Continue?");
    EXPECT_EQ(DeleteUsedByReportsQuestion({"R"}),
              "The parameter set is used in Report(s): R. Deleting this parameter set will effect the(se) Report(s). "
              "Continue?");
}

TEST_F(ParamsTest, DescriptionsForClipboardAndPrinter) {
    const Description printed = DescribeParameterSet("Peak Search", "Fine", "Width = 3;Mode = fast;last");
    ASSERT_EQ(printed.size(), 8u);
    EXPECT_EQ(printed[0].Text, "");
    EXPECT_EQ(printed[1], (DescriptionLine{"Parameter set for: Peak Search", true}));
    EXPECT_EQ(printed[3].Text, "Parameter set name: Fine");
    EXPECT_EQ(printed[4].Text, "- Width = 3");
    EXPECT_EQ(printed[6].Text, "- last");  // an item without its closing ";" still shows
    // The clipboard form drops the empty line that leads the printed one.
    EXPECT_EQ(ForClipboard(printed).front().Text, "Parameter set for: Peak Search");

    const ActionDescriptor save = Action("actSaveDocument", "Save Document");
    EXPECT_EQ(BrowserCaption(save), "Save Document / Report");
    const ActionDescriptor dots = Action("actSearchPeaks", "Search Peaks...");
    EXPECT_EQ(BrowserTitle(dots), "Search Peaks");
    const std::vector<ActionDescriptor> actions{Action("a", "A", cuInternal), Action("b", "B", cuEdit),
                                                 Action("c", "C", cuIndirectEdit), Action("d", "D", cuTreatment)};
    // Only the cuEdit and cuTreatment actions are listed, in their original order.
    const auto listed = BrowserActions(actions);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].Name, "b");
    EXPECT_EQ(listed[1].Name, "d");

    auto layouts = TColPSScanList::Create(UserRegistry());
    layouts->StoreParameterSet(layouts->CopyCurrentAs("Wide"), GetUserSettings());
    layouts->SelectParameterSet("Wide");
    const Description all = DescribeAllSets(*layouts, "Configure Scan List");
    EXPECT_EQ(all[1].Text, "Parameter sets for: Configure Scan List");
    EXPECT_EQ(all[3].Text, "Parameter set name: Default");
    // "Default" was described first, yet the selection must still be "Wide" afterwards.
    EXPECT_EQ(layouts->GetCurrentName(), "Wide");
}

}  // namespace
}  // namespace qv::test

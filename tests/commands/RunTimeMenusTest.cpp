#include "commands/RunTimeMenus.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(RunTimeMenus, EachReportDefinitionGetsAnRtfAndAWordEntryNumberedInSortedOrder) {
    const RunTimeEntries e = ReportEntries({"Alpha", "B&eta", "Gamma"});
    ASSERT_EQ(e.Actions.size(), 6u);
    EXPECT_EQ(e.Actions[0], (RunTimeAction{"actRTFReport0", "Alpha", "Make RTF Report: Alpha", "actCreateRTFReport",
                                           "Alpha"}));
    // A "&" in a name shows as itself in the menu, and the definition still runs by its stored name.
    EXPECT_EQ(e.Actions[3], (RunTimeAction{"actWordReport1", "B&&eta", "Make Word Report: B&eta",
                                           "actCreateWordReport", "B&eta"}));
    EXPECT_EQ(e.Actions[4].Name, "actRTFReport2");
    EXPECT_EQ(e.Links[4], (RunTimeLink{"Create &RTF Report", 2, "actRTFReport2", false}));
    EXPECT_EQ(e.Links[5], (RunTimeLink{"Create &Word Report", 2, "actWordReport2", false}));
    EXPECT_TRUE(ReportEntries({}).Actions.empty());
}

TEST(RunTimeMenus, BatchesFollowTheToolsEntriesAfterASeparatorAndFillTheBatchesToolbar) {
    const RunTimeEntries e = BatchEntries({"Fit & smooth", "Smooth"}, 7);
    ASSERT_EQ(e.Actions.size(), 2u);
    EXPECT_EQ(e.Actions[0], (RunTimeAction{"actUserBatch0", "Fit && smooth", "Execute User Batch: Fit & smooth",
                                           "actExecuteUserBatch", "Fit & smooth"}));
    EXPECT_EQ(e.Actions[1], (RunTimeAction{"actUserBatch1", "Smooth", "Execute User Batch: Smooth",
                                           "actExecuteUserBatch", "Smooth"}));
    EXPECT_EQ(e.Links, (std::vector<RunTimeLink>{{"Batches Toolbar", 0, "actUserBatch0", false},
                                                 {"&Tools", 7, "actUserBatch0", true},
                                                 {"Batches Toolbar", 1, "actUserBatch1", false},
                                                 {"&Tools", 8, "actUserBatch1", false}}));
    EXPECT_TRUE(BatchEntries({}, 7).Links.empty());
}

}  // namespace
}  // namespace qv

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "params/UserBatchEditor.h"

namespace qv::test {
namespace {

const std::vector<ActionDescriptor> kActions{
    Action("actCorrectBackground", "Determine Background..."),
    Action("actSearchPeaks", "Search Peaks..."),
    Action("actSmooth", "Smooth..."),
};

std::vector<std::string> Actions(const BatchGridModel& grid) {
    std::vector<std::string> list;
    for (int r = 1; r <= grid.RowCount(); ++r) list.push_back(grid.RowAt(r).Action);
    return list;
}

TEST(UserBatchEditorTest, InsertAfterTheCurrentRowAndIntoTheEmptyGrid) {
    BatchGridModel grid;
    TPSUserBatch empty;
    empty.SetItemCount(0);
    grid.ShowBatch(empty, kActions);
    EXPECT_TRUE(grid.Empty());
    EXPECT_EQ(grid.RowCount(), 1);
    grid.Insert("Smooth...", "Default");
    EXPECT_EQ(Actions(grid), (std::vector<std::string>{"Smooth..."}));
    grid.Insert("A", "x");
    grid.Insert("B", "y");
    grid.SetCurrentRow(2);
    grid.Insert("C", "z");  // row 2 of 3 current: the step goes to row 3
    EXPECT_EQ(Actions(grid), (std::vector<std::string>{"Smooth...", "A", "C", "B"}));
    EXPECT_EQ(grid.CurrentRow(), 3);
}

TEST(UserBatchEditorTest, DeleteMoveAndStoreBack) {
    BatchGridModel grid;
    TPSUserBatch batch;  // the default: background, peaks, ADS to FDS
    grid.ShowBatch(batch, kActions);
    // a step whose action is not in the list keeps its name
    EXPECT_EQ(Actions(grid), (std::vector<std::string>{"Determine Background...", "Search Peaks...", "actConvertADSToFDS"}));
    grid.SetCurrentRow(3);
    grid.MoveUp();
    EXPECT_EQ(grid.CurrentRow(), 2);
    EXPECT_EQ(grid.RowAt(2).Action, "actConvertADSToFDS");
    grid.MoveRow(1, 3);
    EXPECT_EQ(Actions(grid), (std::vector<std::string>{"actConvertADSToFDS", "Search Peaks...", "Determine Background..."}));
    TPSUserBatch stored;
    grid.StoreInto(stored, kActions);
    ASSERT_EQ(stored.GetItemCount(), 3);
    EXPECT_EQ(stored.GetBatchItem(0).ActionName, "actConvertADSToFDS");
    EXPECT_EQ(stored.GetBatchItem(2).ActionName, "actCorrectBackground");
    grid.DeleteRows({1, 3});
    EXPECT_EQ(Actions(grid), (std::vector<std::string>{"Search Peaks..."}));
    grid.DeleteRows({1});  // the only step: the empty grid
    EXPECT_TRUE(grid.Empty());
    EXPECT_EQ(grid.RowAt(1), BatchGridModel::Row{});
    grid.StoreInto(stored, kActions);
    EXPECT_EQ(stored.GetItemCount(), 0);
    EXPECT_THROW(grid.RowAt(2), AssertionFailure);
}

TEST(UserBatchEditorTest, ButtonsAndCollectionMapping) {
    BatchGridModel grid;
    TPSUserBatch batch;
    grid.ShowBatch(batch, kActions);
    const BatchEditorButtons def = BatchButtons("Default", grid, true);
    EXPECT_FALSE(def.DeleteBatch || def.DeleteRow || def.MoveUp || def.MoveDown || def.Insert || def.DescriptionEditable);
    BatchEditorButtons b = BatchButtons("Mine", grid, false);
    EXPECT_TRUE(b.DeleteBatch && b.DeleteRow && b.MoveDown && b.DescriptionEditable);
    EXPECT_FALSE(b.MoveUp || b.Insert);
    grid.SetCurrentRow(3);
    b = BatchButtons("Mine", grid, true);
    EXPECT_TRUE(b.MoveUp && b.Insert);
    EXPECT_FALSE(b.MoveDown);
    grid.DeleteRows({1, 2, 3});
    b = BatchButtons("Mine", grid, true);
    EXPECT_FALSE(b.DeleteRow || b.MoveDown || b.MoveUp);
    EXPECT_EQ(BatchTreeCollectionAction("actSubtractBackground"), "actCorrectBackground");
    EXPECT_EQ(BatchTreeCollectionAction("actBatchWordReport"), "actReportSettings");
    EXPECT_EQ(BatchTreeCollectionAction("actSmooth"), "actSmooth");
}

TEST(UserBatchEditorTest, Description) {
    BatchGridModel grid;
    TPSUserBatch batch;
    grid.ShowBatch(batch, kActions);
    const Description d = DescribeBatch("User Batches", "Mine", "", grid);
    EXPECT_EQ(d[1].Text, "Parameter set type: User Batches, Name: Mine");
    EXPECT_EQ(d[3].Text, "- Description: -");
    EXPECT_EQ(d[4].Text, "- Action 1: Determine Background... - Parameter set: Default");
    EXPECT_EQ(d.back().Text, "");
}

}  // namespace
}  // namespace qv::test

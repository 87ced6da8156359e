#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "params/ListLayoutEditor.h"

namespace qv::test {
namespace {

std::vector<std::string> Texts(const LayoutLines& lines) {
    std::vector<std::string> t;
    for (const LayoutLine& l : lines.Lines()) t.push_back(l.Text);
    return t;
}

TEST(ListLayoutEditorTest, FillPutsVisibleColumnsFirstAndEveryKindOnce) {
    TPSScanList set;
    LayoutLines lines;
    LayoutEditor<TPSScanList>::Fill(lines, set);
    ASSERT_EQ(lines.Count(), kScanListEntryCount);
    EXPECT_EQ(lines.Lines()[0].Text, ScanListEntryName(seVisible));
    EXPECT_TRUE(lines.Lines()[5].Checked);
    EXPECT_FALSE(lines.Lines()[6].Checked);
    EXPECT_EQ(lines.Selected(), 0);
}

TEST(ListLayoutEditorTest, OneVisibleColumnCannotBeHidden) {
    TPSAnchorScanList set;
    set.SetItemCount(1);
    LayoutLines lines;
    LayoutEditor<TPSAnchorScanList>::Fill(lines, set);
    EXPECT_FALSE(lines.Lines()[0].Enabled);
    lines.Select(0);
    LayoutButtons b = lines.Buttons();
    EXPECT_FALSE(b.Hide);
    EXPECT_FALSE(b.Show);
    lines.SetChecked(0, false);
    EXPECT_TRUE(lines.Lines()[0].Checked);
    lines.SetChecked(1, true);
    EXPECT_TRUE(lines.Lines()[0].Enabled);
    lines.Select(1);
    b = lines.Buttons();
    EXPECT_TRUE(b.Hide && b.MoveUp && b.MoveDown);
    lines.Select(-1);
    b = lines.Buttons();
    EXPECT_FALSE(b.Hide || b.Show || b.MoveUp || b.MoveDown);
}

TEST(ListLayoutEditorTest, MovesAndDrops) {
    LayoutLines lines;
    for (const char* t : {"A", "B", "C", "D"}) lines.Append(t, true);
    lines.Drop(1, 2);  // onto the line just below: unchanged
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"A", "B", "C", "D"}));
    lines.Drop(0, 4);  // below the last line: to the end
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"B", "C", "D", "A"}));
    EXPECT_EQ(lines.Selected(), 3);
    lines.Drop(3, 0);
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"A", "B", "C", "D"}));
    lines.Select(2);
    lines.MoveUp();
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_EQ(lines.Selected(), 1);
    lines.MoveDown();
    lines.MoveDown();
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"A", "B", "D", "C"}));
}

TEST(ListLayoutEditorTest, StoredColumnsKeepTheirWidthsAndShownAgainGetTheDefault) {
    TPSScanList current;  // visible 30, file name 100, ...
    current.SetItem(1, TScanListItem{222, seFileName});
    current.SetItemCount(2);  // visible, file name
    LayoutLines lines;
    LayoutEditor<TPSScanList>::Fill(lines, current);
    lines.Select(0);
    lines.MoveDown();  // file name first
    const int start = lines.IndexOf(ScanListEntryName(seStartAngle));
    lines.SetChecked(start, true);
    TPSScanList built;
    LayoutEditor<TPSScanList>::StoreColumns(lines, current, built);
    ASSERT_EQ(built.GetItemCount(), 3);
    EXPECT_EQ(built.GetItem(0).Entry, seFileName);
    EXPECT_EQ(built.GetItem(0).Width, 222);
    EXPECT_EQ(built.GetItem(1).Width, 30);  // visible keeps its width
    EXPECT_EQ(built.GetItem(2).Entry, seStartAngle);
    EXPECT_EQ(built.GetItem(2).Width, ScanListDefaultWidths[seStartAngle]);
}

}  // namespace
}  // namespace qv::test

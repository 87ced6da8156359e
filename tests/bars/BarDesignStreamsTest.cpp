// Categories' switches and groups' members as the stored definition holds them.
#include <gtest/gtest.h>

#include "bars/BarButtons.h"
#include "bars/BarDesignStreams.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "core/Notifier.h"

namespace qv {
namespace {

TEST(BarDesignStreams, CategorySwitchesWaitForTheEndOfLoading) {
    BarLibrary lib;
    const char form = 0, form2 = 0;
    TuxBarManager m(lib, &form);
    for (const char* c : {"File", "Edit"}) m.Categories().Add(c);
    // Index 1 is "File" and 2 is "Edit": the manager already holds a category at 0, so the two
    // added here give three entries in each list below.
    m.SetCategoryItemsVisible(1, ivInCustomizing);
    m.SetCategoryVisible(2, false);
    const BarCategoryStream s = WriteCategoryStream(m);
    EXPECT_EQ(s.ItemsVisibles, (std::vector<int>{ivAlways, ivInCustomizing, ivAlways}));
    EXPECT_EQ(s.Visibles, (std::vector<bool>{true, true, false}));

    TuxBarManager n(lib, &form2);
    n.BeginLoading();
    for (const char* c : {"File", "Edit"}) n.Categories().Add(c);
    // The item sits in category 1, so it shows when that category's ivInCustomizing takes effect:
    // not yet after the read, only once EndLoading has run.
    TuxBarItem& item = n.AddItem("actOpen", 1);
    // Longer lists than categories, and a value that is no visibility.
    ReadCategoryStream(n, {{ivAlways, ivInCustomizing, 7, ivNever}, {true, true, false, false}});
    EXPECT_EQ(item.Visible(), ivAlways);
    n.EndLoading();
    EXPECT_EQ(item.Visible(), ivInCustomizing);
    // The 7 at index 2 leaves "Edit" at ivAlways, and the fourth entries have no category to go
    // to, so the result equals the first manager's stream.
    EXPECT_EQ(WriteCategoryStream(n), s);
}

TEST(BarDesignStreams, GroupMembersByNameMissingAndRecursiveOnesDropped) {
    BarLibrary lib;
    const char form = 0;
    TuxBarManager m(lib, &form);
    m.AddItem("actA");
    m.AddItem("actB");
    TuxBarGroup& outer = m.AddGroup("grpOuter");
    TuxBarGroup& inner = m.AddGroup("grpInner");
    // Names match without regard to case, and the item's own spelling is written back; unknown and
    // empty names are skipped.
    ReadGroupItems(inner, {"ACTA", "actGone", ""});
    // This makes grpInner a member of grpOuter, which is what turns the later read into a cycle.
    ReadGroupItems(outer, {"grpInner", "actB"});
    EXPECT_EQ(WriteGroupItems(inner), (std::vector<std::string>{"actA"}));
    EXPECT_EQ(WriteGroupItems(outer), (std::vector<std::string>{"grpInner", "actB"}));
    RecordingNotifier notifier;
    {
        ScopedThreadNotifier scoped(notifier);
        ReadGroupItems(inner, {"grpOuter", "actB"});  // would contain itself
    }
    // The second read adds to the members already there, and the refused group does not stop actB
    // after it.
    EXPECT_EQ(WriteGroupItems(inner), (std::vector<std::string>{"actA", "actB"}));
    // The member dropped from the stored definition is not dropped unseen.
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{"You cannot create recursive groups"}));
    EXPECT_TRUE(WriteGroupItems(m.AddGroup("grpEmpty")).empty());
}

}  // namespace
}  // namespace qv

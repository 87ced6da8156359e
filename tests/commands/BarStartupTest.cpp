// The main window's bar steps at start, and its whole layout stored and read back, on the
// program's bar model.
#include <gtest/gtest.h>

#include "bars/BarLayoutStore.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "commands/BarModel.h"
#include "commands/BarStartup.h"
#include "core/SettingsStore.h"

namespace qv {
namespace {

struct ProgramBars : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    ProgramBars() { BuildBarModel(m); }
    int LinkCount(const char* bar) { return m.FindBar(bar)->ItemLinks().Count(); }
};

TEST_F(ProgramBars, StyleFromTheSettingsAndResetForAnotherVersion) {
    const int pattern = LinkCount("Pattern Toolbar"), menu = LinkCount("Main Menu");
    ASSERT_GT(pattern, 0);
    for (const char* bar : {"Pattern Toolbar", "Main Menu", "Standard Toolbar"}) m.FindBar(bar)->ItemLinks().Clear();
    m.FindBar("Tool Palette")->SetDockingStyle(dsTop);

    ApplyBarSettings(m, tdFlat, "1.0d");
    EXPECT_EQ(m.Style(), bmsFlat);
    EXPECT_EQ(LinkCount("Pattern Toolbar"), 0);

    ApplyBarSettings(m, tdStandard, "1.0");
    EXPECT_EQ(m.Style(), bmsStandard);
    EXPECT_EQ(LinkCount("Pattern Toolbar"), pattern);
    EXPECT_EQ(LinkCount("Main Menu"), menu);
    EXPECT_EQ(LinkCount("Standard Toolbar"), 0);  // not one of the four
    EXPECT_EQ(m.FindBar("Tool Palette")->DockingStyle(), dsTop);  // links only: the place stays
}

// Each reading of the design builds the whole bar model again: the four bars of another
// version share one reading, and the same version or a start without a stored layout reads none.
TEST_F(ProgramBars, AnotherVersionReadsTheDesignOnce) {
    int reads = 0;
    auto read = m.Bars().ReadOriginalBars;
    ASSERT_TRUE(read);
    m.Bars().ReadOriginalBars = [&] {
        ++reads;
        return read();
    };
    const int pattern = LinkCount("Pattern Toolbar"), palette = LinkCount("Tool Palette");
    m.FindBar("Pattern Toolbar")->ItemLinks().Clear();
    m.FindBar("Tool Palette")->ItemLinks().Clear();

    ApplyBarSettings(m, tdStandard, "1.0d");
    EXPECT_EQ(reads, 0);
    // No stored layout: the bars are the model just built, nothing to reset; the style applies.
    ApplyBarSettings(m, tdFlat, "1.0", false);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(m.Style(), bmsFlat);
    EXPECT_EQ(LinkCount("Pattern Toolbar"), 0);
    ApplyBarSettings(m, tdStandard, "1.0");
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(LinkCount("Pattern Toolbar"), pattern);
    EXPECT_EQ(LinkCount("Tool Palette"), palette);
}

TEST_F(ProgramBars, TheWholeLayoutReadsBack) {
    m.SetStyle(bmsEnhanced);
    m.FindBar("Standard Toolbar")->SetVisible(false);
    m.FindBar("Cursor Mode")->SetVisible(true);
    m.FindBar("Tool Palette")->ItemLinks().Delete(0);
    SettingsStore store;
    SaveToRegistry(m, store, kMainBarRegistryPath);
    EXPECT_TRUE(store.SectionExists("Toolbars\\SubItem_mniFile"));

    const char form2 = 0;
    BarLibrary lib2;
    TuxBarManager fresh(lib2, &form2);
    BuildBarModel(fresh);
    fresh.SetStyle(bmsEnhanced);
    LoadFromRegistry(fresh, store, kMainBarRegistryPath);
    ASSERT_EQ(fresh.BarCount(), m.BarCount());
    for (int i = 0; i < m.BarCount(); ++i) {
        EXPECT_EQ(fresh.Bar(i).Caption(), m.Bar(i).Caption());
        EXPECT_EQ(fresh.Bar(i).Visible(), m.Bar(i).Visible()) << m.Bar(i).Caption();
        EXPECT_EQ(fresh.Bar(i).DockingStyle(), m.Bar(i).DockingStyle()) << m.Bar(i).Caption();
        EXPECT_EQ(fresh.Bar(i).ItemLinks().Count(), m.Bar(i).ItemLinks().Count()) << m.Bar(i).Caption();
    }
    EXPECT_TRUE(fresh.FindBar("Main Menu")->Visible());
}

}  // namespace
}  // namespace qv

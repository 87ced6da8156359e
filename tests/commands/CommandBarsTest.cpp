// The bar definition refers only to commands of the table, in the menus' order, and leaves out
// the commands that have no menu entry or button.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/CommandBars.h"
#include "commands/Commands.h"

namespace qv {
namespace {

// Gathers the commands of the menus and the toolbars into one set, so a command placed in several
// bars counts once. Both definitions are taken by address, so nothing is copied, and they have to
// be the same container type for the list to compile.
std::set<std::string> AllBarCommands() {
    std::set<std::string> all;
    for (const auto* bars : {&MainMenuBar(), &MainToolbars()})
        for (const BarDefinition& bar : *bars)
            for (const std::string& n : CommandsOf(bar.Entries)) all.insert(n);
    return all;
}

TEST(CommandBars, EveryEntryNamesACommandOfTheTable) {
    for (const std::string& name : AllBarCommands()) EXPECT_NE(FindCommand(name), nullptr) << name;
    // Being in an exclusive group asks for more than a row in the table. The command must also
    // have a Checked rule, or nothing would tell which member of the group is on.
    for (const auto& group : ExclusiveGroups())
        for (const std::string& name : group) {
            EXPECT_NE(FindCommand(name), nullptr) << name;
            EXPECT_NE(FindCommand(name)->Checked, nullptr) << name << " is in a group but has no checked rule";
        }
}

TEST(CommandBars, MenuBarOrderAndFileMenu) {
    std::vector<std::string> captions;
    for (const BarDefinition& menu : MainMenuBar()) captions.push_back(menu.Caption);
    // The vectors are compared whole, so a moved, added or dropped menu fails, and so does a
    // shifted accelerator.
    EXPECT_EQ(captions, (std::vector<std::string>{"&File", "&Edit", "&View", "Treat&ment", "Reference &Patterns",
                                                   "&Analysis", "&Reports", "&Tools", "&Customize", "&Window",
                                                   "&Help"}));
    const std::vector<BarEntry>& file = MainMenuBar().front().Entries;
    // CommandsOf gives the command names alone. The "Send To" entry and the recent files list are
    // in the same entries but do not appear here.
    EXPECT_EQ(CommandsOf(file), (std::vector<std::string>{"actCreateNewDoc", "actOpenDoc", "actInsertMeasurement",
                                                          "actCloseDoc", "actSaveDoc", "actSaveDocAs", "actSetupPage",
                                                          "actPrintGraphics", "actPrintPreview", "actSetupPrint",
                                                          "actSetProperties", "actCloseAllExit"}));
    // The "Send To" entry carries no command; the recent files come before Exit.
    int inert = 0, recent = -1, exit = -1;
    // Inert entries are counted, so a second "Send To" would fail. The positions start at -1 for
    // "not found": a missing list fails the test against 0, and a missing Exit fails the last one,
    // as no position above 0 is less than -1.
    for (std::size_t i = 0; i < file.size(); ++i) {
        inert += file[i].Kind == BarEntryKind::Inert && file[i].Caption == "Sen&d To...";
        if (file[i].Kind == BarEntryKind::List && file[i].Name == "RecentFiles") recent = static_cast<int>(i);
        if (file[i].Name == "actCloseAllExit") exit = static_cast<int>(i);
    }
    EXPECT_EQ(inert, 1);
    EXPECT_GT(recent, 0);
    EXPECT_LT(recent, exit);
}

TEST(CommandBars, CommandsReachedOnlyByNameHaveNoEntry) {
    // Menus and toolbars are searched together here, so a button alone would be enough to fail
    // these names.
    const std::set<std::string> all = AllBarCommands();
    for (const char* name : {"actConvertFDSToADS", "actConvertADSToFDS", "actSetIsoRotateZMode", "actExecuteUserBatch",
                             "actSubtractBackground", "actBatchWordReport", "actBatchRichTextReport",
                             "actReportHistory", "actReportMeasParameters"})
        EXPECT_EQ(all.count(name), 0u) << name;
    // Every other menu command the table holds is reachable from a menu.
    std::set<std::string> menus;
    // Only the menus are gathered this time. A command that has a toolbar button but no menu entry
    // must not pass as reachable from a menu.
    for (const BarDefinition& menu : MainMenuBar())
        for (const std::string& n : CommandsOf(menu.Entries)) menus.insert(n);
    for (const char* name : {"actSearchMatch", "actCorrectBeamOverflow", "actSetSecondGraphPattern", "actHidePeaks",
                             "actDataSourceBoth", "actSinglePhase", "actShowAbout", "actSetUserBatches"})
        EXPECT_EQ(menus.count(name), 1u) << name;
}

TEST(CommandBars, ToolbarsWithSideAndVisibility) {
    std::vector<std::string> names;
    for (const BarDefinition& bar : MainToolbars()) names.push_back(bar.Name);
    // The order matters to the rest of this test, which picks bars by position: 1 is the XRD
    // Toolbox, 2 the Tool Palette, 3 the Navigation Toolbar and 6 the Pattern Toolbar.
    EXPECT_EQ(names, (std::vector<std::string>{"Standard Toolbar", "XRD Toolbox", "Tool Palette", "Navigation Toolbar",
                                                "Batches Toolbar", "Display Toolbar", "Pattern Toolbar",
                                                "Additional Graphics", "Main Graphics", "Display Mode", "Cursor Mode",
                                                "Corrections", "Retrieve Patterns"}));
    const BarDefinition& palette = MainToolbars()[2];
    EXPECT_EQ(palette.Side, DockSide::Left);
    EXPECT_TRUE(palette.Visible);
    EXPECT_FALSE(MainToolbars()[1].Visible);
    EXPECT_EQ(MainToolbars()[3].Side, DockSide::Right);
    // Positions 7 to 12, "Additional Graphics" to "Retrieve Patterns", start floating and hidden.
    // A new bar put at the end must do the same or this loop fails.
    for (std::size_t i = 7; i < MainToolbars().size(); ++i) {
        EXPECT_EQ(MainToolbars()[i].Side, DockSide::Floating);
        EXPECT_FALSE(MainToolbars()[i].Visible);
    }
    // The pattern toolbar's drop-downs open their choices.
    const BarEntry& source = MainToolbars()[6].Entries[4];
    // A drop-down entry has two parts: its own command, run by the button, and nested entries for
    // the choices. The entry is found by position, so a button inserted before it breaks this
    // check.
    EXPECT_EQ(source.Kind, BarEntryKind::DropDown);
    EXPECT_EQ(source.Name, "actToggleDataSource");
    EXPECT_EQ(CommandsOf(source.Entries),
              (std::vector<std::string>{"actDataSourceProfile", "actDataSourcePeakList", "actDataSourceBoth"}));
}

}  // namespace
}  // namespace qv

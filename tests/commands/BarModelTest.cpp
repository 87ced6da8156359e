// The program's bars as a bar-manager model built from the bar definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarListItems.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/StandardPopupMenuButton.h"
#include "commands/BarModel.h"

namespace qv {
namespace {

TEST(BarModelTest, TheProgramsBarsAsAModel) {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m(lib, &form);
    BuildBarModel(m);
    TuxBar* main = m.FindBar("Main Menu");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsMainMenu());
    EXPECT_EQ(main->ItemLinks().Count(), 11);
    int subItems = 0, detachable = 0, grouped = 0, dropDowns = 0;
    for (int i = 0; i < m.ItemCount(); ++i) {
        TuxBarItem& item = m.Item(i);
        if (auto* s = dynamic_cast<TuxBarSubItem*>(&item)) {
            ++subItems;
            if (s->Detachable) {
                ++detachable;
                EXPECT_GE(s->DetachingBar(), 0) << s->Name;
            }
        }
        if (auto* b = dynamic_cast<TuxBarButton*>(&item)) {
            if (b->ButtonStyle() == bsChecked && b->GroupIndex() != 0) ++grouped;
            if (b->ButtonStyle() == bsDropDown && dynamic_cast<TuxStandardPopupMenuBarButton*>(b) == nullptr) {
                ++dropDowns;
                EXPECT_NE(b->DropDownMenu(), nullptr);
            }
        }
    }
    EXPECT_EQ(subItems, 19);
    EXPECT_EQ(detachable, 6);
    EXPECT_EQ(grouped, 33);
    EXPECT_EQ(dropDowns, 6);
    auto* file = dynamic_cast<TuxBarSubItem*>(main->ItemLinks()[0]->Item());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Name, "mniFile");
    EXPECT_EQ(file->BarSize(), 22);
    auto* windows = dynamic_cast<TuxBarListItem*>(m.FindItemByName("mniWindowList"));
    ASSERT_NE(windows, nullptr);
    EXPECT_TRUE(windows->ShowCheck);
    // The two lists carry the hints and help of their commands (the customising dialog and a
    // toolbar link show them).
    EXPECT_EQ(windows->Hint, "List of currently available Windows");
    EXPECT_EQ(windows->HelpContext, 28040);
    TuxBarItem* recent = m.FindItemByName("mniRecentFiles");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->Caption(), "Recent Files List");
    EXPECT_EQ(recent->HelpContext, 10130);
    ASSERT_NE(m.FindItemByName("actSearchPeaks"), nullptr);
    EXPECT_EQ(m.FindItemByName("actOpenDoc")->ShortCut(), scCtrl | 'O');
    // The main menu bar has the top row; the toolbars docked at the top follow it row by row.
    EXPECT_EQ(main->Row(), 0);
    EXPECT_EQ(m.FindBar("Standard Toolbar")->Row(), 1);
    EXPECT_EQ(m.FindBar("Display Toolbar")->Row(), 2);
    EXPECT_EQ(m.FindBar("Tool Palette")->Row(), 0);
    // The Standard Toolbar ends in Cut, Copy, Paste, Undo, Redo (with their step lists), Exit.
    const TuxBarItemLinks& standardLinks = m.FindBar("Standard Toolbar")->ItemLinks();
    std::vector<std::string> last;
    for (int i = std::max(0, standardLinks.Count() - 6); i < standardLinks.Count(); ++i)
        last.push_back(standardLinks[i]->Item()->Name);
    EXPECT_EQ(last,
              (std::vector<std::string>{"actCut", "actCopy", "actPaste", "uxUndo", "uxRedo", "actCloseAllExit"}));
    for (const char* name : {"uxUndo", "uxRedo"}) {
        auto* b = dynamic_cast<TuxStandardPopupMenuBarButton*>(m.FindItemByName(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->ButtonStyle(), bsDropDown);
        EXPECT_NE(b->DropDownMenu(), nullptr);
    }

    // Reset: the designed copy's links are copied in and refer to the real items.
    auto designed = BuildDesignedCopy(lib);
    TuxBar& standard = *m.FindBar("Standard Toolbar");
    standard.ItemLinks().Clear();
    m.Resetting = true;
    standard.ItemLinks().Assign(designed->FindBar("Standard Toolbar")->ItemLinks());
    m.Resetting = false;
    ASSERT_GT(standard.ItemLinks().Count(), 0);
    EXPECT_EQ(&standard.ItemLinks()[0]->Item()->Manager(), &m);
}

TEST(BarModelTest, ViewToolbarsIsTheToolbarsListOfEveryToolbar) {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m(lib, &form);
    BuildBarModel(m);
    auto* view = dynamic_cast<TuxBarSubItem*>(m.FindItemByName("mniView"));
    ASSERT_NE(view, nullptr);
    TuxBarToolbarsListItem* list = nullptr;
    for (int i = 0; i < view->ItemLinks().Count() && list == nullptr; ++i)
        list = dynamic_cast<TuxBarToolbarsListItem*>(view->ItemLinks()[i]->Item());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Name, "uxBarToolbarsListItem");
    EXPECT_EQ(list->ClassName(), "TuxBarToolbarsListItem");
    EXPECT_EQ(list->Caption(), "&Toolbars");
    EXPECT_EQ(list->HelpContext, 14100);
    EXPECT_EQ(m.Categories()[list->Category], "View");

    // Opened, it lists every toolbar but the main menu, checked by visibility, then "&Customize...".
    list->BuildToolbarList();
    const TuxBarItemLinks& links = list->ItemLinks();
    ASSERT_EQ(links.Count(), m.BarCount());
    for (int i = 0; i + 1 < links.Count(); ++i) {
        const TuxBar& bar = m.Bar(i + 1);
        EXPECT_EQ(links[i]->Caption(), bar.Caption());
        EXPECT_EQ(dynamic_cast<TuxBarButton*>(links[i]->Item())->Down(), bar.Visible()) << bar.Caption();
    }
    EXPECT_EQ(links[links.Count() - 1]->Caption(), "&Customize...");
}

}  // namespace
}  // namespace qv

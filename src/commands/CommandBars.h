#pragma once
// The declarative bar definition of the main window: which command sits in which menu or
// toolbar, in which order, with separators, submenus, run-time lists and drop-down buttons. The
// Qt layer renders it with plain menus and toolbars; the toolbar framework renders the same
// definition.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class BarEntryKind {
    Command,    // the action of Name
    Separator,
    Submenu,    // Caption, holding Entries
    List,       // a run-time list named Name ("RecentFiles", "Windows", "Toolbars", "Batches",
                // "RTFReports", "WordReports", "UndoDropDown", "RedoDropDown", "Readouts")
    DropDown,   // the action of Name as a button that opens the commands of Entries
    Inert,      // a menu entry with Caption and no command
};

struct BarEntry {
    BarEntryKind Kind = BarEntryKind::Command;
    std::string Name;
    std::string Caption;
    std::vector<BarEntry> Entries;
};

enum class DockSide { Top, Bottom, Left, Right, Floating };

struct BarDefinition {
    std::string Name;  // object name ("mnuFile", "Standard Toolbar")
    std::string Caption;
    DockSide Side = DockSide::Top;
    bool Visible = true;
    std::vector<BarEntry> Entries;
};

// The main menu bar, menu by menu, in order.
const std::vector<BarDefinition>& MainMenuBar();
// The toolbars, in order.
const std::vector<BarDefinition>& MainToolbars();
// The command names of the exclusive button groups (one choice pressed at a time).
const std::vector<std::vector<std::string>>& ExclusiveGroups();

// Every command name a definition refers to (drop-down choices and submenus included), in order.
std::vector<std::string> CommandsOf(const std::vector<BarEntry>& Entries);

// The File menu's side bar: 22 pixels wide, a vertical gradient of 256 bands from
// RGB(208, 80, 128) at the top to RGB(104, 232, 255) at the bottom, under the maker mark and the
// product name written upwards.
inline constexpr int kSideBarWidth = 22;
// The band's colours at its top and at its bottom (the bars' gradient runs between them).
struct SideBarColour {
    int R = 0, G = 0, B = 0;
};
inline constexpr SideBarColour kSideBarTop{208, 80, 128}, kSideBarBottom{104, 232, 255};
inline constexpr const char* kSideBarMakerMark = "Kelvorn";
inline constexpr const char* kSideBarTitle = " Velkor Quorvanta";

}  // namespace qv

#pragma once
// The declarative bar definition of the main window: which command sits in which menu or
// toolbar, in which order, with separators, submenus, run-time lists and drop-down buttons. The
// Qt layer renders it with plain menus and toolbars; the toolbar framework renders the same
// definition.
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

// The filters of the open dialog: description and pattern, in order.
struct FileFilter {
    std::string_view Description;
    std::string_view Pattern;
};
const std::vector<FileFilter>& OpenDialogFilters();

}  // namespace qv

#pragma once
// The main window's bars as a bar-manager model: one button per command of the command table
// (named after it), the menus of the main menu bar as sub-items, the toolbars with their links,
// the checked and grouped buttons, the drop-down buttons with their popup menus, and the window
// and recent-file lists. Built from the declarative bar definition at every start and for every
// Reset, whose designed copy is a second model on a temporary manager.
#include <functional>
#include <memory>
#include <string_view>

namespace qv {

class BarLibrary;
class TuxBarAction;
class TuxBarManager;

// The action a command's button binds to; nullptr leaves the button with the command's own
// caption, hint, shortcut and help context.
using BarActionLookup = std::function<TuxBarAction*(std::string_view Command)>;

// Fills an empty manager; runs between the manager's begin and end of loading, so the values
// that wait for the end of loading (visibility, usage) are applied once at the end.
void BuildBarModel(TuxBarManager& Manager, const BarActionLookup& ActionOf = {});

// The designed definition on a manager of its own (a temporary owner), for Reset and "Reset my
// usage data": its links are copied into the real bars, taking the real items of the same name.
std::unique_ptr<TuxBarManager> BuildDesignedCopy(BarLibrary& Library);

// The main menu bar's name in the model.
inline constexpr std::string_view kMainMenuBarName = "Main Menu";
// View > "&Toolbars": the list of the toolbars, rebuilt each time it opens.
inline constexpr std::string_view kToolbarsListItemName = "uxBarToolbarsListItem";

}  // namespace qv

#pragma once
// The main window's toolbar steps at start: the bar manager's look from the program settings and,
// for settings written by another program version, the designed layout of four bars. The main
// window calls ApplyBarSettings after it has built its bar model and read the stored layout.
#include <string_view>

#include "core/Enums.h"

namespace qv {

class TuxBarManager;

// Where the main window's manager keeps its layout in the settings store (the section
// "Toolbars" with "Toolbars\Bar0" ...).
inline constexpr std::string_view kMainBarRegistryPath = "\\Software\\Kelvorn\\Quorvanta\\Toolbars";

// The bars a stored layout of another program version gives back to their design.
inline constexpr std::string_view kBarsResetOnNewVersion[] = {"Main Menu", "Tool Palette", "Display Toolbar",
                                                               "Pattern Toolbar"};

// The manager's style for the setting "Toolbar draw style"; the bars shown take it at once.
void ApplyBarStyle(TuxBarManager& Manager, EnmToolbarDrawStyle DrawStyle);

// Style from the setting "Toolbar draw style"; when StoredVersion (the product key's "Version",
// "1.0" when missing) is not "1.0d", the bars above that exist are reset (Reset, without asking).
// Without a stored layout (LayoutStored false) the bars are the designed ones already: nothing
// is reset, and the design is not read a second time.
void ApplyBarSettings(TuxBarManager& Manager, EnmToolbarDrawStyle DrawStyle, std::string_view StoredVersion,
                      bool LayoutStored = true);

}  // namespace qv

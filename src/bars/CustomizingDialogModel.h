#pragma once
// The rules behind the "Customize" dialog and the toolbar name dialog: which toolbars the list
// shows and which one it selects, which buttons of the Toolbars page are enabled, where a new
// toolbar floats, the unique name it is offered, the checks on a typed toolbar name, the
// questions before a toolbar is deleted or reset, and the Options page mapped to the manager's
// properties and back.
#include <string>
#include <string_view>
#include <vector>

#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

class CustomizingBars;
class TuxBar;
class TuxBarItem;
class TuxBarManager;

// ---- Toolbars page

// The bars the list shows: every bar that is not hidden, in the manager's order.
std::vector<TuxBar*> ListedToolbars(const TuxBarManager& Manager, const CustomizingBars& Bars);
// The entry selected when the dialog opens: the first visible listed bar; -1 when none is.
int FirstSelectedToolbar(const std::vector<TuxBar*>& Listed);

struct ToolbarButtons {
    bool Rename = false, Delete = false, Reset = false;
    bool operator==(const ToolbarButtons&) const = default;
};
// Built-in bars may be reset but neither renamed nor deleted; bars the user made may be renamed
// and (when the user may close them) deleted but not reset. Selected nullptr: all off.
ToolbarButtons ToolbarButtonsFor(const TuxBar* Selected, const CustomizingBars& Bars);

// Ticking a toolbar's box: the bar shows or hides when the user may close it; false (a beep)
// otherwise.
bool ToggleToolbar(TuxBar& Bar, const CustomizingBars& Bars);

// "Custom " followed by the smallest whole number from 1 for which no bar has that Name.
std::string MakeUniqueBarName(const TuxBarManager& Manager, std::string_view Prefix);
// Where a new toolbar floats: 50 pixels left of the dialog, or 10 pixels right of it when that
// would lie left of the work area; at the dialog's top, or 10 below the work area's top when
// that lies above it.
BarPoint NewToolbarPlace(const TRect& Dialog, const TRect& WorkArea);
// Adds the toolbar the name dialog confirmed: Name unique, Caption the text, floating at Place,
// visible.
TuxBar& AddNewToolbar(TuxBarManager& Manager, CustomizingBars& Bars, const std::string& Caption, BarPoint Place);

// Asks "Are you sure you want to delete the '<caption>' toolbar?" (OK and Cancel); on OK the bar
// goes. Answers whether it went.
bool AskDeleteToolbar(TuxBarManager& Manager, TuxBar& Bar);
// Asks "Are you sure you want to reset the changes made to the '<caption>' toolbar?"; on OK the
// bar is reset. Answers whether it was.
bool AskResetToolbar(TuxBar& Bar, CustomizingBars& Bars);
// The entry selected after the one at Index was removed from a list now Count long.
int SelectionAfterRemoval(int Index, int Count);

// ---- Toolbar name dialog

enum class ToolbarNameMode { NewToolbar, Rename };
// The window caption: "Custom " for a new toolbar, "Rename Toolbar" for a new caption.
std::string ToolbarNameDialogCaption(ToolbarNameMode Mode);
// OK is enabled while the text is not empty.
bool ToolbarNameAcceptable(const std::string& Text);
// The first bar whose Caption equals Text exactly (case matters); nullptr when none does.
TuxBar* FindBarByCaption(const TuxBarManager& Manager, const std::string& Text);
// The typed caption may be confirmed: not empty, and no other bar than Renaming has it. A taken
// caption shows "A toolbar named '<text>' already exists. Type another name." and is refused.
bool ConfirmToolbarName(const TuxBarManager& Manager, const std::string& Text, const TuxBar* Renaming);

// ---- Commands page

// The visible categories in the manager's order, as indexes of its categories.
std::vector<int> ListedCategories(const TuxBarManager& Manager);
// The commands the list shows for a category while customising.
std::vector<TuxBarItem*> ListedCommands(const TuxBarManager& Manager, int Category);
// The text of a row of the command list: the caption without accelerators, in "(" and ")" for a
// container whose entries take its place in a menu.
std::string CommandListText(const TuxBarItem& Item);

// ---- Options page

enum class CustomizingOption {
    MenusShowRecentItemsFirst,
    ShowFullMenusAfterDelay,
    LargeIcons,
    ShowHint,
    ShowShortCutInHint,
    MenuAnimations,
};
// The state of the page read from the manager.
struct CustomizingOptionsState {
    bool Enhanced = false;  // the panel with the personalised-menu controls (every style but standard)
    bool MenusShowRecentItemsFirst = false;
    bool ShowFullMenusAfterDelay = false;
    bool ShowFullMenusAfterDelayEnabled = false;
    bool LargeIcons = false;
    bool ShowHint = false;
    bool ShowShortCutInHint = false;
    bool ShowShortCutInHintEnabled = true;  // the enhanced panel follows ShowHint; the standard one is always on
    int MenuAnimations = 0;                 // index into MenuAnimationTexts
    bool operator==(const CustomizingOptionsState&) const = default;
};
CustomizingOptionsState ReadCustomizingOptions(const TuxBarManager& Manager);
// A control of the page was clicked: its value goes to the manager at once.
void WriteCustomizingOption(TuxBarManager& Manager, CustomizingOption Option, int Value);
// "(None)", "Random", "Unfold", "Slide".
std::vector<std::string> MenuAnimationTexts();

}  // namespace qv

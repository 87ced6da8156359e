#pragma once
// Help from the bars (F1): in an open menu the help of the selected item, else of the nearest
// item up the chain of open menus with a help context, else of the topmost bar window; without
// an open menu the help of the item control under the help point. The menus close before the
// help shows. The request leaves the library as classic help commands through the library's
// HelpCommand, which the program points at its help entry.
#include <cstdint>
#include <vector>

#include "bars/BarTypes.h"
#include "core/ContextHelp.h"

namespace qv {

class BarLibrary;
class TuxBarItem;
class TuxBarManager;

// What help asks of the bar windows.
class BarHelpWindows {
public:
    virtual ~BarHelpWindows() = default;
    struct Target {
        const TuxBarItem* Item = nullptr;
        BarPoint LinkPoint;  // the link's horizontal centre and bottom, on the screen
    };
    // With a bar window in menu mode: its selected item control, then the control that opened
    // each menu up the chain, innermost first (Item nullptr where there is none).
    virtual std::vector<Target> OpenMenuChain() const = 0;
    // The help context of the topmost bar window of that chain.
    virtual int TopBarHelpContext() const = 0;
    // The item control at a screen point in a bar window; Item nullptr for none.
    virtual Target ItemAt(BarPoint ScreenPoint) const = 0;
    // The owner window of Manager shows a help button in its caption: help comes as a popup.
    virtual bool HasHelpButton(const TuxBarManager& Manager) const = 0;
};

// The help commands of one request: none for context 0; as a popup the popup position and the
// context popup, else the context's page.
HelpCommandList BarHelpCommands(std::int32_t HelpContext, bool Popup, BarPoint At);

// F1 with the help point HelpPoint (the cursor). True when the bars took the request: a menu is
// open, or the point lies on an item control with a help context; false leaves F1 to the
// window's own context help.
bool RequestBarHelp(BarLibrary& Library, BarHelpWindows& Windows, BarPoint HelpPoint);

// The bars would take F1 now (asked before the key press, so that no shortcut takes it).
bool BarsTakeHelp(BarLibrary& Library, const BarHelpWindows& Windows, BarPoint HelpPoint);

}  // namespace qv

/*
 * Answers a help request over the bars by picking a help context, closing open menus and sending
 * the commands to the library. BarsTakeHelp tests the same conditions as RequestBarHelp without
 * closing or sending anything, so the two have to change together.
 */
#include "bars/BarHelp.h"

#include "bars/BarItem.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarRouting.h"
#include "core/HelpRouter.h"

namespace qv {

namespace {

// Closes every open menu; a window that does not go away ends the loop.
void CloseAllMenus(BarLibrary& Library) {
    while (BarWindowPort* active = Library.GetActiveBarWindow()) {
        active->CloseChain();  // may free `active`
        // Only the address is compared, since the window may be gone. The same window still being
        // active means closing made no progress, and the loop would not end.
        if (Library.GetActiveBarWindow() == active) break;
    }
}

void Send(BarLibrary& Library, const HelpCommandList& Commands) {
    if (!Library.HelpCommand) return;
    for (const auto& [command, data] : Commands) Library.HelpCommand(command, data);
}

}  // namespace

HelpCommandList BarHelpCommands(std::int32_t HelpContext, bool Popup, BarPoint At) {
    if (HelpContext == 0) return {};
    // The position goes first because it applies to the popup that follows.
    if (Popup) return {{HELP_SETPOPUP_POS, PackHelpPoint(At.X, At.Y)}, {HELP_CONTEXTPOPUP, HelpContext}};
    return {{HELP_CONTEXT, HelpContext}};
}

bool BarsTakeHelp(BarLibrary& Library, const BarHelpWindows& Windows, BarPoint HelpPoint) {
    if (Library.GetActiveBarWindow() != nullptr) return true;
    const BarHelpWindows::Target t = Windows.ItemAt(HelpPoint);
    return t.Item != nullptr && t.Item->HelpContext != 0;
}

bool RequestBarHelp(BarLibrary& Library, BarHelpWindows& Windows, BarPoint HelpPoint) {
    if (BarWindowPort* active = Library.GetActiveBarWindow()) {
        const TuxBarManager& manager = active->Manager();
        const bool popup = Windows.HasHelpButton(manager);
        for (const BarHelpWindows::Target& t : Windows.OpenMenuChain()) {
            if (t.Item == nullptr || t.Item->HelpContext == 0) continue;
            // Copied before the menus close, so the item is not read afterwards; the link point
            // lives in the returned vector.
            const std::int32_t context = t.Item->HelpContext;
            CloseAllMenus(Library);
            Send(Library, BarHelpCommands(context, popup, t.LinkPoint));
            return true;
        }
        // Read while the chain is still open. With context 0 the command list is empty: the menus
        // close, nothing is sent, and the request still counts as taken.
        const int top = Windows.TopBarHelpContext();
        CloseAllMenus(Library);
        Send(Library, BarHelpCommands(top, popup, HelpPoint));
        return true;
    }
    const BarHelpWindows::Target t = Windows.ItemAt(HelpPoint);
    if (t.Item == nullptr || t.Item->HelpContext == 0) return false;
    Send(Library, BarHelpCommands(t.Item->HelpContext, Windows.HasHelpButton(t.Item->Manager()), t.LinkPoint));
    return true;
}

}  // namespace qv

#pragma once
// The rules of context help (F1, Shift+F1 and a click, a right click in a menu), apart from the
// windows they watch: which help commands a request sends, and the popup text of a context in
// the popup-text topic of the help.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

enum TF1Action : std::uint8_t { goContext, goDefault, goTOC };

// The options of context help, as bits.
enum TWhatsThisOption : std::uint8_t {
    wtDirectHelp, wtMenuRightClick, wtNoContextHelp, wtNoContextMenu,
    wtPopupOnForm, wtInheritFormContext, wtUseTag, wtUseAppKey
};
using TWhatsThisOptions = std::uint8_t;
constexpr TWhatsThisOptions WhatsThisBit(TWhatsThisOption o) { return static_cast<TWhatsThisOptions>(1u << o); }
constexpr bool HasOption(TWhatsThisOptions set, TWhatsThisOption o) { return (set & WhatsThisBit(o)) != 0; }
// The main window's options.
inline constexpr TWhatsThisOptions kMainWhatsThisOptions =
    WhatsThisBit(wtMenuRightClick) | WhatsThisBit(wtNoContextHelp) | WhatsThisBit(wtNoContextMenu) |
    WhatsThisBit(wtInheritFormContext);

using HelpCommandList = std::vector<std::pair<int, std::int64_t>>;

// The help commands of a direct request (F1, a click in context mode, a menu entry) for a
// context found at the screen point (X, Y): none for context 0 unless wtNoContextHelp is set; a
// negative context opens the page of its absolute value (HELP_CONTEXT); otherwise, when both
// coordinates are non-zero, the popup position (HELP_SETPOPUP_POS with the point packed) and the
// context popup (HELP_CONTEXTPOPUP).
HelpCommandList DirectHelpCommands(std::int32_t Context, int X, int Y, TWhatsThisOptions Options);

// The point as the popup-position command carries it: x in the low, y in the high 16 bits.
std::int64_t PackHelpPoint(int X, int Y);

// The popup text of Context in a popup-text file: the lines after ".topic <Context>" up to the
// next ".topic" line, without the blank lines at its end; empty when the context has none.
std::string PopupTextOf(std::string_view PopupFile, std::int32_t Context);

}  // namespace qv

#pragma once
// What the help says of a command, taken from the command table itself so that it never goes
// stale: the help context its menu entries and buttons ask for, and the plain-words reasons for
// which its enable rule leaves it unavailable.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/Commands.h"

namespace qv {

// The help context of a command: the table's own number, else the page of the commands that share
// its topic (the search-match switches, the display toggles, the batch-only steps). Never 0 for a
// command of the table.
std::int32_t CommandHelpContext(const Command& Cmd);

// How the command's availability depends on the program's state.
struct CommandAvailability {
    bool Ruled = false;        // the command has an enable rule
    bool Never = false;        // the rule never enables it (a command this version does not offer)
    // The main views (names) in which it works; empty when the view does not matter.
    std::vector<std::string> OnlyInViews;
    // Each state that makes it unavailable, in plain words ("No document window is open.").
    std::vector<std::string> Reasons;
};

// Found by asking the enable rule: from a state in which the command is available, each single
// condition is taken away in turn and the rule asked again.
CommandAvailability AvailabilityOf(const Command& Cmd);

}  // namespace qv

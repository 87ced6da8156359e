// What the help says of each command, found from its enable rule: the reasons it is grey, the
// views it needs, and the page every command leads to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "commands/CommandHelp.h"
#include "commands/Commands.h"

namespace qv::test {
namespace {

bool Says(const CommandAvailability& a, const std::string& start) {
    return std::any_of(a.Reasons.begin(), a.Reasons.end(), [&](const std::string& r) { return r.rfind(start, 0) == 0; });
}

const Command& Cmd(std::string_view name) {
    const Command* c = FindCommand(name);
    EXPECT_NE(c, nullptr) << name;
    return *c;
}

TEST(CommandHelp, TheReasonsAreThoseOfTheEnableRule) {
    // Search-Match: a document with points, an angle scan, the analyze view, idle, a database.
    const CommandAvailability search = AvailabilityOf(Cmd("actSearchMatch"));
    EXPECT_TRUE(search.Ruled);
    EXPECT_FALSE(search.Never);
    EXPECT_EQ(search.OnlyInViews, std::vector<std::string>{"Analyze"});
    for (const char* r : {"No document window is open.", "The document is busy", "The document has no measured points",
                          "The working scan is not a 2Theta scan", "No complete reference database"})
        EXPECT_TRUE(Says(search, r)) << r;
    EXPECT_FALSE(Says(search, "The working scan has no peaks"));
    EXPECT_FALSE(Says(search, "Changes to the reference database"));
    EXPECT_EQ(search.Reasons.size(), 5u);

    // Add User Pattern: peaks and a modifiable database as well, in any view.
    const CommandAvailability add = AvailabilityOf(Cmd("actAddUserPattern"));
    EXPECT_TRUE(add.OnlyInViews.empty());
    EXPECT_TRUE(Says(add, "The working scan has no peaks"));
    EXPECT_TRUE(Says(add, "Changes to the reference database are not allowed"));

    // The switches need candidates or accepted patterns: either alone keeps them available.
    const CommandAvailability match = AvailabilityOf(Cmd("actMatchIntensity"));
    EXPECT_TRUE(Says(match, "There are neither accepted patterns nor candidates"));
    EXPECT_FALSE(Says(match, "The candidate list is empty"));
    EXPECT_FALSE(Says(match, "No reference pattern is accepted"));

    // 3D modes work in the 3D view only; Cut is never offered; About has no rule.
    EXPECT_EQ(AvailabilityOf(Cmd("actSet3DMoveXY")).OnlyInViews, std::vector<std::string>{"3D"});
    EXPECT_TRUE(AvailabilityOf(Cmd("actCut")).Never);
    const CommandAvailability about = AvailabilityOf(Cmd("actShowAbout"));
    EXPECT_FALSE(about.Ruled);
    EXPECT_TRUE(about.Reasons.empty());
    // Window arrangement: several windows, no document needed.
    const CommandAvailability cascade = AvailabilityOf(Cmd("actCascadeWindows"));
    EXPECT_EQ(cascade.Reasons, std::vector<std::string>{"Only one document window is open."});
}

// Every command leads to a page; the commands without a number of their own share the page of
// their topic, and every command of the menus and toolbars has a number.
TEST(CommandHelp, EveryCommandLeadsToAPage) {
    for (const Command& c : MainCommands()) {
        EXPECT_NE(CommandHelpContext(c), 0) << c.Name;
        if (c.HelpContext != 0) {
            EXPECT_EQ(CommandHelpContext(c), c.HelpContext) << c.Name;
        }
    }
    EXPECT_EQ(CommandHelpContext(Cmd("actMultiPhase")), CommandHelpContext(Cmd("actSinglePhase")));
    EXPECT_EQ(CommandHelpContext(Cmd("actShowPeaksInside")), CommandHelpContext(Cmd("actHidePeaks")));
}

}  // namespace
}  // namespace qv::test

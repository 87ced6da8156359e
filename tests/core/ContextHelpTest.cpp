#include <gtest/gtest.h>

#include "core/ContextHelp.h"
#include "core/HelpRouter.h"

namespace qv {
namespace {

TEST(ContextHelp, DirectRequestsSendTheCommandsOfTheirContext) {
    const TWhatsThisOptions none = 0;
    struct Case {
        std::int32_t context;
        int x, y;
        TWhatsThisOptions options;
        HelpCommandList sent;
    };
    const Case cases[] = {
        {80490, 100, 200, kMainWhatsThisOptions, {{HELP_SETPOPUP_POS, (200 << 16) | 100}, {HELP_CONTEXTPOPUP, 80490}}},
        {80490, 0, 200, kMainWhatsThisOptions, {{HELP_CONTEXTPOPUP, 80490}}},  // no point: the mouse's
        {-30010, 100, 200, none, {{HELP_CONTEXT, 30010}}},
        {0, 100, 200, kMainWhatsThisOptions, {{HELP_SETPOPUP_POS, (200 << 16) | 100}, {HELP_CONTEXTPOPUP, 0}}},
        {0, 100, 200, none, {}},
        {7, -1, -2, none, {{HELP_SETPOPUP_POS, 0xFFFEFFFF}, {HELP_CONTEXTPOPUP, 7}}},
    };
    for (const Case& c : cases) EXPECT_EQ(DirectHelpCommands(c.context, c.x, c.y, c.options), c.sent) << c.context;
}

TEST(ContextHelp, PopupTextIsTheBlockOfItsTopic) {
    const std::string file =
        ".topic 10\r\nFirst line.\r\nSecond line.\r\n\r\n.topic 20\nOnly.\n\n.topic x\nbroken\n.topic 30\n";
    EXPECT_EQ(PopupTextOf(file, 10), "First line.\nSecond line.");
    EXPECT_EQ(PopupTextOf(file, 20), "Only.");
    EXPECT_EQ(PopupTextOf(file, 30), "");
    EXPECT_EQ(PopupTextOf(file, 99), "");
    EXPECT_EQ(PopupTextOf(file, 0), "");
}

}  // namespace
}  // namespace qv

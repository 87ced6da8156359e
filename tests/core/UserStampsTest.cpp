/*
 * Checks the user name, organization, modification stamp and defect file name that end up in
 * documents. Each test first puts fixed values in place of the clock, the log-on identity or the
 * environment through scoped objects, then compares exact strings. Those objects must stay alive
 * until the last expectation that relies on them. The stamp and file name tests work on the shared
 * settings from GetUserSettings().
 */
#include <string>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Clock.h"
#include "core/Paths.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"

namespace qv {
namespace {

using test::ScopedEnv;
using test::TempConfig;

TEST(UserStamps, WindowsUserNameIsTrimmedAndFallsBackToUnknownUser) {
    const struct {
        const char* logOn;
        const char* expected;
    } cases[] = {{"  alice \t", "alice"}, {"#", "Unknown User"}, {"", "Unknown User"}, {"   ", "Unknown User"}};
    for (const auto& c : cases) {
        // A fresh identity per row keeps the cases independent; a lone "#" counts as no name, just
        // like blanks.
        FixedIdentity identity(c.logOn, "lab-pc");
        ScopedIdentity use(identity);
        EXPECT_EQ(GetWindowsUserName(), c.expected) << '"' << c.logOn << '"';
    }
}

TEST(UserStamps, CurrentUserPrefersTheFullUserNameSetting) {
    TempConfig config;
    FixedIdentity identity("alice", "lab-pc");
    ScopedIdentity use(identity);
    TUserSettings settings;
    EXPECT_EQ(GetCurrentUserName(settings), "alice");
    EXPECT_EQ(GetComputerNameText(), "lab-pc");
    // Set only now, since the checks above need the empty setting to reach the log-on name.
    settings.FullUserName = "Alice Liddell";
    EXPECT_EQ(GetCurrentUserName(settings), "Alice Liddell");
}

TEST(UserStamps, RegisteredOrganizationComesFromTheEnvironment) {
    {
        ScopedEnv organization("QUORVANTA_ORGANIZATION", "  Kelvorn Labs ");
        EXPECT_EQ(GetRegisteredOrganization(), "Kelvorn Labs");
    }
    ScopedEnv organization("QUORVANTA_ORGANIZATION", "");
    EXPECT_EQ(GetRegisteredOrganization(), "");
}

TEST(UserStamps, ModificationStampQuotedAndUnquoted) {
    TempConfig config;
    FixedClock clock(EncodeDateTime({2008, 1, 2, 13, 4, 5, 0}));
    ScopedClock useClock(clock);
    FixedIdentity identity("bob", "lab-pc");
    ScopedIdentity useIdentity(identity);
    EXPECT_EQ(AppendModificationStamp("Method = Fast;", false, GetUserSettings()),
              "Method = Fast;Modification time = 2008-01-02 13:04:05;Modification editor = bob;");
    EXPECT_EQ(AppendModificationStamp("", true, GetUserSettings()),
              "Modification time = \"2008-01-02 13:04:05\";Modification editor = \"bob\";");
    // The time is shown in the user's format once the program installed it.
    ScopedDisplayDateTimeFormatter localFormat(
        [](DateTimeValue t) { return "02.01.08 13:04 (" + std::to_string(static_cast<long>(t)) + ")"; });
    // The cast drops the time of day, so 2 January 2008 13:04:05 shows as day number 39449.
    EXPECT_EQ(AppendModificationStamp("", false, GetUserSettings()),
              "Modification time = 02.01.08 13:04 (39449);Modification editor = bob;");
}

TEST(UserStamps, DefectFileNameLiesInTheTemporaryFolder) {
    TempConfig config;
    // Before the settings know a temporary folder, the system's is used.
    EXPECT_EQ(DefectFileName(GetUserSettings(), "/data/Quartz.CAF"), TempFolder() + "Quartz_Defect.CAF");
    // Must follow the check above, which needs the setting still empty.
    GetUserSettings().TempFolder = config.Folder();
    const struct {
        const char* document;
        const char* name;
    } cases[] = {
        {"/data/Quartz.CAF", "Quartz_Defect.CAF"},
        {"C:\\Data\\Quartz.CAF", "Quartz_Defect.CAF"},
        {"/data/run.2/Quartz.old.caf", "Quartz.old_Defect.CAF"},
        {"/data/run.2/Untitled", "Untitled_Defect.CAF"},
    };
    // Only the last extension goes: "Quartz.old.caf" gives "Quartz.old_Defect.CAF", and the dot in
    // "run.2" does not cut "Untitled".
    for (const auto& c : cases) EXPECT_EQ(DefectFileName(GetUserSettings(), c.document), config.Folder() + c.name) << c.document;
}

}  // namespace
}  // namespace qv

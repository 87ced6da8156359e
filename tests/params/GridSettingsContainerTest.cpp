#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "core/Errors.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "params/ColParameterSet.h"
#include "params/GridSettingsContainer.h"
#include "params/ListLayouts.h"
#include "params/ParameterSetClasses.h"

namespace qv {
namespace {

using test::Names;
using test::Pairs;
using test::ParamsTest;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::string LoadError(const std::string& kind) {
    return "Error during load of " + kind + ". " + kind + " reset to default.";
}

TEST_F(ParamsTest, ContainerBuildsAllFiveCollectionsOnFirstUse) {
    for (const char* section : {"TColPSCandidateList", "TColPSAnchorScanList", "TColPSPatternList", "TColPSScanList",
                                "TColPSPeakList"})
        UserRegistry().WriteString(section, "Damaged", "x;");
    TGridSettingsContainer container(UserRegistry());
    EXPECT_TRUE(notifier_.Empty());  // nothing is read before the first use
    container.ScanList();
    EXPECT_EQ(notifier_.MessageTexts(),
              (Names{LoadError("Peak List Parameter Set"), LoadError("Scan List Parameter Set"),
                     LoadError("Pattern List Parameter Set"), LoadError("Anchor Scan List Parameter Set"),
                     LoadError("Candidate List Parameter Set")}));
    container.PeakList();
    EXPECT_EQ(notifier_.MessageTexts().size(), 5u);
    EXPECT_EQ(container.PeakList().GetNames(), (Names{"Default"}));
    EXPECT_EQ(container.CandidateList().GetCurrentName(), "Default");
}

TEST_F(ParamsTest, SavingSavesEveryCollectionWithItsCurrentSetAsLastUsed) {
    TGridSettingsContainer container(UserRegistry());
    container.PeakList().StoreParameterSet(container.PeakList().CopyCurrentAs("Untitled"), GetUserSettings());
    container.AnchorScanList().AddParameterSet(container.AnchorScanList().CopyCurrentAs("Imported"));
    container.AnchorScanList().SelectParameterSet("Default");
    container.PatternList().LastUsed = "Stale";
    container.Save();

    const Pairs peaks = StoredOnDisk("TColPSPeakList");
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0], (std::pair<std::string, std::string>{"Last Used", "Untitled"}));
    EXPECT_EQ(peaks[1].first, "Untitled");
    // A set stored in memory only is written too.
    EXPECT_EQ(UserRegistry().ReadSectionKeys("TColPSAnchorScanList"), (Names{"Last Used", "Imported"}));
    EXPECT_EQ(UserRegistry().ReadString("TColPSAnchorScanList", "Last Used", ""), "Default");
    // A kind with nothing stored and its default in use loads the same without a section.
    for (const char* section : {"TColPSPatternList", "TColPSScanList", "TColPSCandidateList"})
        EXPECT_FALSE(UserRegistry().SectionExists(section)) << section;

    // The next start selects the layouts in use at the end.
    TGridSettingsContainer next(UserRegistry());
    EXPECT_EQ(next.PeakList().GetCurrentName(), "Untitled");
    EXPECT_EQ(next.AnchorScanList().GetNames(), (Names{"Default", "Imported"}));
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(ParamsTest, AKindThatCannotBeSavedDoesNotStopTheOthers) {
    TGridSettingsContainer container(UserRegistry());
    container.PeakList().StoreParameterSet(container.PeakList().CopyCurrentAs("bad=name"), GetUserSettings());  // first in order
    container.CandidateList().StoreParameterSet(container.CandidateList().CopyCurrentAs("[Mine]"), GetUserSettings());  // last
    EXPECT_THROW(container.Save(), AssertionFailure);
    EXPECT_FALSE(UserRegistry().SectionExists("TColPSPeakList"));
    EXPECT_EQ(StoredOnDisk("TColPSCandidateList")[0], (std::pair<std::string, std::string>{"Last Used", "[Mine]"}));
    EXPECT_EQ(TGridSettingsContainer(UserRegistry()).CandidateList().GetCurrentName(), "[Mine]");
}

TEST_F(ParamsTest, ADamagedSettingsFileOutlivesARunThatOnlyUsedTheContainer) {
    const std::string file = UserSettingsFileName();
    const std::string damaged = "[Configuration]\nLast Directory=/data\ngarbage line\n";
    WriteFileBytes(file, damaged);
    // What a run does: load the settings, show list panes, end.
    InitialiseUserSettings(UserRegistry());
    {
        TGridSettingsContainer container(UserRegistry());
        container.PeakList().SelectParameterSet("Default");
        container.Save();
    }
    FinaliseUserSettings(UserRegistry());
    EXPECT_EQ(ReadFileBytes(file), damaged);

    // Once the user changes a layout, the settings are written.
    ReleaseUserRegistry();
    InitialiseUserSettings(UserRegistry());
    {
        TGridSettingsContainer container(UserRegistry());
        container.ScanList().StoreParameterSet(container.ScanList().CopyCurrentAs("Untitled"), GetUserSettings());
        container.Save();
    }
    FinaliseUserSettings(UserRegistry());
    EXPECT_EQ(StoredOnDisk("TColPSScanList")[0], (std::pair<std::string, std::string>{"Last Used", "Untitled"}));
}

TEST_F(ParamsTest, TheContainerReadsAndWritesTheStoreItIsHanded) {
    // A workspace's own store: the program's settings file never comes into being.
    const std::string path = config_.Path("Workspace.ini");
    SettingsStore store(path);
    store.WriteString("TColPSPeakList", "Last Used", "Mine");
    store.WriteString("TColPSPeakList", "Mine", TPSPeakList().GetParameterValues());
    TGridSettingsContainer container(store);
    EXPECT_EQ(container.PeakList().GetCurrentName(), "Mine");
    container.ScanList().StoreParameterSet(container.ScanList().CopyCurrentAs("Wide"), GetUserSettings());
    container.Save();
    const SettingsStore written(path);
    EXPECT_EQ(written.ReadString("TColPSScanList", "Last Used", ""), "Wide");
    EXPECT_EQ(written.ReadString("TColPSPeakList", "Last Used", ""), "Mine");
    EXPECT_FALSE(std::filesystem::exists(UserSettingsFileName()));
    EXPECT_FALSE(UserRegistry().SectionExists("TColPSScanList"));
}

TEST_F(ParamsTest, SavingAContainerNeverUsedWritesNothing) {
    TGridSettingsContainer(UserRegistry()).Save();
    EXPECT_FALSE(std::filesystem::exists(UserSettingsFileName()));
}

// Two workspaces on stores of their own: each reads and keeps its own list layouts, whichever
// was used first.
TEST_F(ParamsTest, EachStoreKeepsItsOwnListLayouts) {
    SettingsStore a(config_.Path("A.ini")), b(config_.Path("B.ini"));
    for (auto [store, name] : {std::pair<SettingsStore*, const char*>{&a, "Of A"}, {&b, "Of B"}}) {
        store->WriteString("TColPSPeakList", "Last Used", name);
        store->WriteString("TColPSPeakList", name, TPSPeakList().GetParameterValues());
    }
    TGridSettingsContainer first(a), second(b);
    EXPECT_EQ(first.PeakList().GetCurrentName(), "Of A");
    EXPECT_EQ(second.PeakList().GetCurrentName(), "Of B");
    second.PeakList().SelectParameterSet("Default");
    second.Save();
    first.Save();
    EXPECT_EQ(b.ReadString("TColPSPeakList", "Last Used", ""), "Default");
    EXPECT_EQ(a.ReadString("TColPSPeakList", "Last Used", ""), "Of A");
    EXPECT_EQ(b.ReadSectionKeys("TColPSPeakList"), (Names{"Last Used", "Of B"}));
    EXPECT_FALSE(b.KeyExists("TColPSPeakList", "Of A"));
}

TEST_F(ParamsTest, ContainerAfterAnImportHoldsDefaultAndTheImportedSets) {
    RegisterParameterSetClasses();
    TGridSettingsContainer container(UserRegistry());
    container.PeakList().AddParameterSet(container.PeakList().CopyCurrentAs("Local"));
    const std::string file = config_.Path("import.ini");
    WriteFileBytes(file, "[TColPSPeakList]\r\nLast Used=Theirs\r\nTheirs=39448.5;ed;1;1;0;100;11;80;\r\n");
    TColParameterSet::ImportAllFromIniFile(file, UserRegistry(), GetUserSettings());
    // What the main window does after importing the user settings.
    TColParameterSet* const order[] = {&container.PeakList(), &container.ScanList(), &container.PatternList(),
                                       &container.AnchorScanList(), &container.CandidateList()};
    for (TColParameterSet* collection : order) {
        collection->DeleteAllButDefault();
        collection->LoadFrom(UserRegistry());
    }
    EXPECT_EQ(container.PeakList().GetNames(), (Names{"Default", "Theirs"}));
    EXPECT_EQ(container.PeakList().GetCurrentName(), "Theirs");
    EXPECT_EQ(container.PeakList().GetItem(0).Width, 80);
    EXPECT_EQ(container.ScanList().GetNames(), (Names{"Default"}));
}

}  // namespace
}  // namespace qv

/*
 * Checks how search-match parameter sets are written as text, read back, described and kept in a
 * collection. A set's fields go through GetParameterValues into one line of values that each end
 * in a semicolon; ReadFromString and CreateFromString turn such a line back into a set, and
 * TColPSSearchMatch loads many of them from one settings section. The set's name is not part of
 * the line, so the reader is given it separately. Tests that touch UserRegistry() create a
 * TempConfig first.
 */
#include "refdb/SearchMatchParameters.h"

#include <string>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "refdb/Restrictions.h"

namespace qv {
namespace {

// Fills both SubsetName and RestrictionSetName but leaves RestrictionType at its default, so a
// test can switch the type and see which of the two names is used.
TPSSearchMatch Sample() {
    TPSSearchMatch set;
    set.Name = "Minerals";
    set.ModificationTime = 45000.5;
    set.ModificationEditor = "anna";
    set.AllowPatternShift = true;
    set.AutoResidue = false;
    set.DataSource = dsPeakList;
    set.MultiPhase = false;
    set.Identify = true;
    set.TwoThetaShift = -0.025;
    set.MaxAccepted = 3;
    set.MinimumScore = 40;
    set.MinNewLinesPerTotal = 55;
    set.SearchDepth = 7;
    set.MinNewLines = 4;
    set.MinimumScaleFactor = 0.25;
    set.SubsetName = "/data/minerals.sub";
    set.RestrictionSetName = "Oxides";
    return set;
}

TEST(SearchMatchSet, StoredFormKeepsOnlyTheNameItsRestrictionTypeUses) {
    TPSSearchMatch set = Sample();
    const struct {
        EnmRestrictionType type;
        const char* text;
    } cases[] = {
        {rtNone, "45000.50000000;anna;1;0;1;1;0;;0;;1;-0.02500000;1;3;40;55;7;4;0.25000000;"},
        {rtRestrictionSet, "45000.50000000;anna;1;0;1;1;0;Oxides;1;;1;-0.02500000;1;3;40;55;7;4;0.25000000;"},
        {rtSubset, "45000.50000000;anna;1;0;1;1;0;;2;/data/minerals.sub;1;-0.02500000;1;3;40;55;7;4;0.25000000;"},
    };
    // One set object runs through all three types; with rtSubset, for instance, "Oxides" is still
    // in the field but its place in the text stays empty. Reading that text and writing it again
    // must give the same characters.
    for (const auto& c : cases) {
        set.RestrictionType = c.type;
        const std::string text = set.GetParameterValues();
        EXPECT_EQ(text, c.text);
        const auto back = TPSSearchMatch::ReadFromString("Back", text);
        EXPECT_EQ(back->Name, "Back");
        EXPECT_EQ(back->GetParameterValues(), text);
        EXPECT_EQ(back->RestrictionType, c.type);
        // Not "Default": the empty stored name.
        EXPECT_EQ(back->RestrictionSetName, c.type == rtRestrictionSet ? "Oxides" : "");
    }
    // The first field, the modification time, is cut off at the first semicolon, so the comparison
    // starts with the editor and covers every later default.
    const TPSSearchMatch defaults;
    EXPECT_EQ(defaults.GetParameterValues().substr(defaults.GetParameterValues().find(';', 0) + 1),
              "Dravonetics;0;1;2;1;1;;0;;1;0.00000000;0;5;50;60;10;5;0.10000000;");

    // The valid types are stored as 0, 1 and 2, so 3 lies just outside. Both the stored form and
    // the info text raise instead of writing a value that could not be read back.
    set.RestrictionType = static_cast<EnmRestrictionType>(3);
    try {
        set.GetParameterValues();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TPSSearchMatch.GetParameterValues: Unknown restriction type.");
    }
    EXPECT_THROW(set.GetInfo(), Exception);
    // The restriction type is made valid again first, so that the data source alone causes the
    // next two exceptions.
    set.RestrictionType = rtNone;
    set.DataSource = static_cast<EnmDataSource>(3);
    EXPECT_THROW(set.GetParameterValues(), Exception);
    EXPECT_THROW(set.GetInfo(), Exception);

    // Since the stored line leaves out the name, equal lines show that CopyAs changed the name and
    // kept the stored fields, the time stamp included.
    const auto copy = Sample().CopyAs("Copy");
    EXPECT_EQ(copy->Name, "Copy");
    EXPECT_EQ(copy->GetParameterValues(), Sample().GetParameterValues());
}

TEST(SearchMatchSet, UnreadableStoredSetBecomesTheDefaultWithAnErrorBox) {
    test::TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    const std::string bad = "45000;anna;1;0;3;1;0;;0;;1;0;1;3;40;55;7;4;0.25;";  // data source 3
    // CreateFromString does not raise on a bad line: it returns a usable default set under the
    // name "Default", not "Broken", and reports once through the thread's notifier.
    const auto set = TPSSearchMatch::CreateFromString("Broken", bad);
    EXPECT_EQ(set->Name, "Default");
    EXPECT_EQ(set->GetParameterValues().substr(set->GetParameterValues().find(';') + 1),
              TPSSearchMatch().GetParameterValues().substr(TPSSearchMatch().GetParameterValues().find(';') + 1));
    ASSERT_EQ(notifier.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier.MessageTexts()[0],
              "Error during load of Search-Match Parameter Set. Search-Match Parameter Set reset to default.");

    // In the collection the other stored sets still load.
    UserRegistry().WriteString("TColPSSearchMatch", "Broken", bad);
    UserRegistry().WriteString("TColPSSearchMatch", "Good", Sample().GetParameterValues());
    // "Last Used" names the set that is current after loading, so the getters below answer from
    // "Good" without a selection.
    UserRegistry().WriteString("TColPSSearchMatch", "Last Used", "Good");
    const auto collection = TColPSSearchMatch::Create(UserRegistry());
    EXPECT_EQ(collection->GetCurrentName(), "Good");
    EXPECT_EQ(collection->GetSearchDepth(), 7);
    EXPECT_EQ(collection->GetMinimumScaleFactor(), 0.25);
    EXPECT_EQ(collection->GetDataSource(), dsPeakList);
    // "Default" can be selected although the test stored no set of that name.
    EXPECT_TRUE(collection->SelectParameterSet("Default"));
    EXPECT_EQ(collection->GetDataSource(), dsProfileAndPeakList);
    EXPECT_EQ(collection->GetRestrictionSetName(), "Default");
}

TEST(SearchMatchSet, InfoText) {
    test::TempConfig config;
    TPSSearchMatch set = Sample();
    set.Identify = false;
    std::string info = set.GetInfo();
    // The text is compared up to the time stamp. With identification off, the acceptance limits
    // such as "Minimum score" are left out; the next block shows that they follow "Identify" once
    // it is on.
    EXPECT_EQ(info.substr(0, info.find("Modification time")),
              "Data source = \"Peak list\";Restriction = \"None\";Scoring schema = \"Single phase\";"
              "Auto residue = \"No\";Match intensity = \"Yes\";Demote unmatched strong = \"Yes\";"
              "Allow pattern shift = \"Yes\";Two theta shift = \"-0.025\";Identify = \"No\";");
    EXPECT_NE(info.find("Modification editor = \"anna\";"), std::string::npos);

    set.Identify = true;
    set.RestrictionType = rtSubset;
    info = set.GetInfo();
    EXPECT_NE(info.find("Restriction = \"Subset\";Subset name = \"/data/minerals.sub\";Scoring schema"),
              std::string::npos);
    EXPECT_NE(info.find("Identify = \"Yes\";Max. no. of accepted patterns = \"3\";Minimum score = \"40\";"
                        "Search depth = \"7\";Min. new lines / total lines = \"55\";Minimum new lines = \"4\";"
                        "Minimum scale factor = \"0.25\";Modification time"),
              std::string::npos);

    // A restriction set's description stands before the scoring schema, without its stamp; an
    // unknown restriction set is described by "Default".
    set.RestrictionType = rtRestrictionSet;
    info = set.GetInfo();
    auto restrictions = TColPSRestrictions::Create(UserRegistry());
    std::string described = restrictions->GetCurrentInfo();
    described.erase(described.find("Modification time"));
    EXPECT_NE(info.find("Restriction = \"Restriction set\";" + described + "Scoring schema"), std::string::npos)
        << info;
    // First and last occurrence coincide, so the text holds one time stamp: the search-match set's
    // own.
    EXPECT_EQ(info.find("Modification time"), info.rfind("Modification time"));
}

TEST(SearchMatchSet, SetsUsingARestrictionSet) {
    test::TempConfig config;
    auto collection = TColPSSearchMatch::Create(UserRegistry());
    // The set is complete before it is moved, because the collection owns it afterwards.
    auto add = [&](const char* name, EnmRestrictionType type, const char* restriction) {
        auto set = std::make_unique<TPSSearchMatch>();
        set->Name = name;
        set->RestrictionType = type;
        set->RestrictionSetName = restriction;
        collection->AddParameterSet(std::move(set));
    };
    add("b restricted", rtRestrictionSet, "Default");
    add("a restricted", rtRestrictionSet, "Default");
    add("subset", rtSubset, "Default");
    add("other case", rtRestrictionSet, "default");
    add("other", rtRestrictionSet, "Oxides");
    // The names come back in order although "b restricted" was added first. "subset" carries the
    // same restriction name but its type does not use it, and "default" differs in case, so
    // neither is listed.
    EXPECT_EQ(collection->GetSetsUsingRestriction("Default"), (TDynamicStringarray{"a restricted", "b restricted"}));
    EXPECT_EQ(collection->GetSetsUsingRestriction("Oxides"), (TDynamicStringarray{"other"}));
    EXPECT_TRUE(collection->GetSetsUsingRestriction("None").empty());
}

}  // namespace
}  // namespace qv

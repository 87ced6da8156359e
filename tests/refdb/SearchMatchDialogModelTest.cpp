#include "refdb/SearchMatchDialogModel.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"

namespace qv {
namespace {

const TDynamicStringarray kNames = {"Default", "Metals", "Untitled"};

class SearchMatchDialogModelTest : public ::testing::Test {
protected:
    // Files that exist for the model: only those in existing_.
    SearchMatchDialogModel Model(bool forEdit = false) {
        return SearchMatchDialogModel(forEdit, [this](const std::string& f) { return existing_.count(f) > 0; });
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> texts;
        for (const Message& m : notifier_.Messages(MsgKind::Warning)) texts.push_back(m.text);
        return texts;
    }

    std::set<std::string> existing_ = {"/data/three codes.SUB"};
    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
};

TPSSearchMatch Unusual() {
    TPSSearchMatch set;
    set.Name = "Unusual";
    set.AllowPatternShift = true;
    set.AutoResidue = false;
    set.DemoteUnmatchedStrong = false;
    set.MatchIntensity = false;
    set.MultiPhase = false;
    set.DataSource = dsPeakList;
    set.TwoThetaShift = -0.125;
    set.Identify = true;
    set.MaxAccepted = 17;
    set.MinimumScore = 33;
    set.SearchDepth = 250;
    set.MinNewLinesPerTotal = 41;
    set.MinNewLines = 999;
    set.MinimumScaleFactor = 0.0025;
    return set;
}

// Every value of a set survives the way into the controls and back; of the two names only the
// one its restriction type uses goes into the set, the other keeps its default.
TEST_F(SearchMatchDialogModelTest, SetToControlsAndBack) {
    for (EnmRestrictionType type : {rtNone, rtRestrictionSet, rtSubset}) {
        SCOPED_TRACE(static_cast<int>(type));
        TPSSearchMatch set = Unusual();
        set.RestrictionType = type;
        if (type == rtRestrictionSet) set.RestrictionSetName = "Metals";
        if (type == rtSubset) set.SubsetName = "/data/three codes.SUB";
        SearchMatchDialogModel model = Model();
        // Left-overs of an earlier set in the controls that this set does not use.
        model.Controls.RestrictionSetName = "Metals";
        model.Controls.SubsetName = "/data/three codes.SUB";
        model.Fill(set, kNames);
        const auto back = model.MakeSet("Unusual");
        EXPECT_EQ(back->GetParameterValues(), set.GetParameterValues());
        EXPECT_EQ(back->RestrictionSetName, type == rtRestrictionSet ? "Metals" : "Default");
        EXPECT_EQ(back->SubsetName, type == rtSubset ? "/data/three codes.SUB" : "");
    }
    // The set shown keeps its stamp; the set made is a new one, stamped when it is stored.
    TPSSearchMatch stamped = Unusual();
    stamped.ModificationTime = 40000.5;
    stamped.ModificationEditor = "editor";
    SearchMatchDialogModel model = Model();
    model.Fill(stamped, kNames);
    const auto made = model.MakeSet("Made");
    EXPECT_EQ(made->ModificationTime, TPSSearchMatch().ModificationTime);
    EXPECT_EQ(made->ModificationEditor, TPSSearchMatch().ModificationEditor);
    EXPECT_TRUE(notifier_.Empty());
}

// A number typed beyond its edit's limits is refused: the edit shows the nearest limit, and the set
// the controls make (the one a search runs with) holds that limit, not the typed number.
TEST_F(SearchMatchDialogModelTest, NumbersBeyondTheEditLimitsMakeTheLimit) {
    SearchMatchDialogModel model = Model();
    TPSSearchMatch& c = model.Controls;
    c.Identify = true;
    c.MaxAccepted = 0;
    c.MinimumScore = 500;
    c.SearchDepth = 0;
    c.MinNewLinesPerTotal = 101;
    c.MinNewLines = 5000;
    c.TwoThetaShift = -11;
    c.MinimumScaleFactor = 0;
    const auto low = model.MakeSet("Untitled");
    EXPECT_EQ(low->MaxAccepted, 1);
    EXPECT_EQ(low->MinimumScore, 100);
    EXPECT_EQ(low->SearchDepth, 1);
    EXPECT_EQ(low->MinNewLinesPerTotal, 100);
    EXPECT_EQ(low->MinNewLines, 1000);
    EXPECT_EQ(low->TwoThetaShift, -10);
    EXPECT_EQ(low->MinimumScaleFactor, 0.0001);

    c.MaxAccepted = 21;
    c.SearchDepth = 401;
    c.TwoThetaShift = 10.5;
    c.MinimumScaleFactor = 1e6;
    const auto high = model.MakeSet("Untitled");
    EXPECT_EQ(high->MaxAccepted, 20);
    EXPECT_EQ(high->SearchDepth, 400);
    EXPECT_EQ(high->TwoThetaShift, 10);
    EXPECT_EQ(high->MinimumScaleFactor, 1000);
}

// What filling from a set reports: a restriction set that is gone, a subset file that is missing.
TEST_F(SearchMatchDialogModelTest, FillReportsMissingRestrictionSetsAndSubsetFiles) {
    const struct {
        EnmRestrictionType type;
        std::string name;
        std::string selected;  // the restriction-set combo afterwards
        std::string warning;
    } cases[] = {
        {rtRestrictionSet, "Gone", "Default", "Restriction set does not exist! Default is taken."},
        {rtRestrictionSet, "metals", "Metals", ""},
        {rtSubset, "/data/missing.SUB", "", "Subset file does not exist."},
        {rtSubset, "/data/three codes.SUB", "", ""},
        {rtSubset, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notifier_.Clear();
        TPSSearchMatch set;
        set.RestrictionType = c.type;
        (c.type == rtSubset ? set.SubsetName : set.RestrictionSetName) = c.name;
        SearchMatchDialogModel model = Model();
        model.Fill(set, kNames);
        EXPECT_EQ(model.Controls.RestrictionSetName, c.selected);
        EXPECT_EQ(Warnings(), c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    }
    TPSSearchMatch broken;
    broken.RestrictionType = static_cast<EnmRestrictionType>(3);
    SearchMatchDialogModel model = Model();
    try {
        model.Fill(broken, kNames);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "FSearchMatch - FillFormControls: Restriction type unknown!");
    }
}

// Which controls the restriction type enables, when Save is off and when the page is marked.
TEST_F(SearchMatchDialogModelTest, RestrictionControlsSaveAndTabMarker) {
    const struct {
        int type;
        std::string set;
        bool setControls, subsetControls, save, marked;
    } cases[] = {
        {rtNone, "Metals", false, false, true, false},
        {rtRestrictionSet, "Default", true, false, true, false},
        {rtRestrictionSet, "Metals", true, false, true, true},
        {rtRestrictionSet, "Untitled", true, false, false, true},
        {rtSubset, "Untitled", false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SearchMatchDialogModel model = Model();
        model.Controls.RestrictionSetName = c.set;
        model.SetRestrictionType(c.type);
        EXPECT_EQ(model.RestrictionSetControlsEnabled(), c.setControls);
        EXPECT_EQ(model.SubsetControlsEnabled(), c.subsetControls);
        EXPECT_EQ(model.SaveEnabled(), c.save);
        EXPECT_EQ(model.RestrictionsMarked(), c.marked);
    }
    // Choosing "Restriction set" with nothing selected selects "Default".
    SearchMatchDialogModel model = Model();
    model.SetRestrictionType(rtRestrictionSet);
    EXPECT_EQ(model.Controls.RestrictionSetName, "Default");
    EXPECT_FALSE(model.RestrictionsMarked());
}

TEST_F(SearchMatchDialogModelTest, IdentifyTakesOverAutoResidue) {
    SearchMatchDialogModel model = Model();
    EXPECT_TRUE(model.AutoResidueEnabled());
    EXPECT_FALSE(model.IdentificationEnabled());
    model.Controls.Identify = true;
    EXPECT_FALSE(model.AutoResidueEnabled());
    EXPECT_TRUE(model.IdentificationEnabled());
}

// After the restriction editor: its last set is selected, or "Default" when it was deleted there.
TEST_F(SearchMatchDialogModelTest, RestrictionSetsEditedSelectsTheLastUsedSet) {
    SearchMatchDialogModel model = Model();
    model.RestrictionSetsEdited({"Default", "Oxides"}, "Oxides");
    EXPECT_EQ(model.Controls.RestrictionSetName, "Oxides");
    EXPECT_TRUE(notifier_.Empty());
    model.RestrictionSetsEdited({"Default"}, "Oxides");
    EXPECT_EQ(model.Controls.RestrictionSetName, "Default");
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Restriction set does not exist! Default is taken."});
}

// The subset-name edit drops what a file name here cannot hold, but keeps "/" (the separator) and
// "\"; the caret goes back one place.
TEST(SearchMatchSubsetName, CharactersAFileNameCannotHoldVanish) {
    const struct {
        std::string typed;
        int caret;
        std::string text;
        int caretAfter;
    } cases[] = {
        {"/data/a;b.SUB", 8, "/data/ab.SUB", 7},
        {"/data/*.SUB", 7, "/data/.SUB", 6},
        {"/data/sets/minerals.SUB", 10, "/data/sets/minerals.SUB", 10},
        {"C:\\sub sets\\x.SUB", 3, "C:\\sub sets\\x.SUB", 3},
        {"a<b>c=d?e|f`g", 13, "abcdefg", 7},  // never past the end
        {"{x}~(y)+,-.@[]^_", 5, "{x}~(y)+,-.@[]^_", 5},
        {std::string("a\tb\x7f" "c\xc3\xa9"), 6, "abc\xc3\xa9", 5},
        // A folder the file dialog gave with letters beyond ASCII stays as it was chosen.
        {"/home/andr\xc3\xa9/x.SUB", 17, "/home/andr\xc3\xa9/x.SUB", 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const CleanedText cleaned = CleanSubsetName(c.typed, c.caret);
        EXPECT_EQ(cleaned.Text, c.text);
        EXPECT_EQ(cleaned.Caret, c.caretAfter);
        EXPECT_EQ(cleaned.Changed, c.text != c.typed);
    }
}

// A document without included peaks: the data source is fixed to the profile and the pattern
// shift is hidden; closing gives both back.
TEST_F(SearchMatchDialogModelTest, WithoutPeaksTheProfileIsUsedUntilClosing) {
    SearchMatchDialogModel model = Model();
    model.Opened(false);
    EXPECT_FALSE(model.DataSourceEnabled());
    EXPECT_EQ(model.DataSourceLabel(), "The profile data will be used!");
    EXPECT_FALSE(model.PatternShiftVisible());
    model.Closed();
    EXPECT_TRUE(model.DataSourceEnabled());
    EXPECT_EQ(model.DataSourceLabel(), "");
    EXPECT_TRUE(model.PatternShiftVisible());
    model.Opened(true);
    EXPECT_TRUE(model.DataSourceEnabled());
    EXPECT_TRUE(model.PatternShiftVisible());
}

// OK only after a run; nothing closes during one; a run that fails leaves Search and Cancel
// usable but OK as it was; a subset file that is missing runs nothing.
TEST_F(SearchMatchDialogModelTest, ButtonsAroundTheRun) {
    SearchMatchDialogModel model = Model();
    model.Opened(true);
    EXPECT_TRUE(model.OkVisible());
    EXPECT_FALSE(model.OkEnabled());
    EXPECT_TRUE(model.SearchEnabled());
    EXPECT_EQ(model.CloseCaption(), "Cancel");

    TPSSearchMatch set;
    ASSERT_TRUE(model.BeginSearch(set));
    EXPECT_FALSE(model.CloseAllowed());
    EXPECT_FALSE(model.SearchEnabled());
    EXPECT_FALSE(model.BeginSearch(set));  // no second run inside the first
    model.SearchEnded(false);
    EXPECT_TRUE(model.CloseAllowed());
    EXPECT_TRUE(model.SearchEnabled());
    EXPECT_FALSE(model.OkEnabled());
    ASSERT_TRUE(model.BeginSearch(set));
    model.SearchEnded(true);
    EXPECT_TRUE(model.OkEnabled());
    // Opening again starts without a result.
    model.Opened(true);
    EXPECT_FALSE(model.OkEnabled());

    set.RestrictionType = rtSubset;
    set.SubsetName = "/data/missing.SUB";
    EXPECT_FALSE(model.BeginSearch(set));
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Subset file does not exist."});
    EXPECT_TRUE(model.CloseAllowed());
    EXPECT_TRUE(model.SearchEnabled());
    set.SubsetName = "/data/three codes.SUB";
    EXPECT_TRUE(model.BeginSearch(set));
}

TEST_F(SearchMatchDialogModelTest, EditingStoredSetsHasNoSearchAndNoOk) {
    SearchMatchDialogModel model = Model(true);
    model.Opened(false);
    EXPECT_FALSE(model.OkVisible());
    EXPECT_FALSE(model.SearchEnabled());
    EXPECT_EQ(model.CloseCaption(), "Close");
    // There is no document: every option applies.
    EXPECT_TRUE(model.DataSourceEnabled());
    EXPECT_TRUE(model.PatternShiftVisible());
    EXPECT_FALSE(model.BeginSearch(TPSSearchMatch{}));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Every number edit of the dialog at both ends of its limits and beyond them, each data source and
// restriction type: the set the controls make is stored and loads again without an error.
TEST(SearchMatchDialogRangeEnds, SetsMadeAtTheEditLimitsLoadAgain) {
    test::TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install(notifier);
    using Change = std::function<void(TPSSearchMatch&, double)>;
    struct Field {
        const char* name;
        SearchMatchEditLimits limits;
        Change set;
    };
    const Field fields[] = {
        {"2theta shift", kTwoThetaShiftLimits, [](TPSSearchMatch& s, double v) { s.TwoThetaShift = v; }},
        {"max accepted", kMaxAcceptedLimits, [](TPSSearchMatch& s, double v) { s.MaxAccepted = static_cast<int>(v); }},
        {"minimum score", kMinimumScoreLimits, [](TPSSearchMatch& s, double v) { s.MinimumScore = static_cast<int>(v); }},
        {"search depth", kSearchDepthLimits, [](TPSSearchMatch& s, double v) { s.SearchDepth = static_cast<int>(v); }},
        {"new lines of total", kNewLinesTotalLinesLimits,
         [](TPSSearchMatch& s, double v) { s.MinNewLinesPerTotal = static_cast<int>(v); }},
        {"minimum new lines", kMinimumNewLinesLimits, [](TPSSearchMatch& s, double v) { s.MinNewLines = static_cast<int>(v); }},
        {"scale factor", kMinimumScaleFactorLimits, [](TPSSearchMatch& s, double v) { s.MinimumScaleFactor = v; }},
    };
    std::vector<std::pair<std::string, std::function<void(TPSSearchMatch&)>>> drives;
    for (const Field& f : fields)
        for (double v : {f.limits.Min, f.limits.Max, f.limits.Min - 1, f.limits.Max + 1})
            drives.emplace_back(std::string(f.name) + " " + std::to_string(v), [&f, v](TPSSearchMatch& s) { f.set(s, v); });
    for (int source : {0, 1, 2})
        drives.emplace_back("data source", [source](TPSSearchMatch& s) { s.DataSource = IntToDataSource(source); });
    for (int type : {0, 1, 2})
        drives.emplace_back("restriction type", [type](TPSSearchMatch& s) {
            s.RestrictionType = IntToRestrictionType(type);
            s.SubsetName = "/data/three codes.SUB";
        });
    for (const auto& [what, drive] : drives) {
        SearchMatchDialogModel model(false, [](const std::string&) { return true; });
        model.Fill(TPSSearchMatch(), {"Default"});
        drive(model.Controls);
        auto sets = TColPSSearchMatch::Create(UserRegistry());
        std::unique_ptr<TPSSearchMatch> made = model.MakeSet("Untitled");
        const std::string stored = made->GetParameterValues();
        sets->AddParameterSet(std::move(made));
        sets->LastUsed = "Untitled";
        sets->Save(UserRegistry());
        notifier.Clear();
        const auto again = TColPSSearchMatch::Create(UserRegistry());
        EXPECT_TRUE(notifier.MessageTexts().empty()) << what;
        ASSERT_EQ(again->GetCurrentName(), "Untitled") << what;
        EXPECT_EQ(again->CopyCurrentAs("x")->GetParameterValues(), stored) << what;
    }
}

}  // namespace
}  // namespace qv

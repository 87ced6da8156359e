#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "core/UserSettings.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "params/ListLayouts.h"

namespace qv {
namespace {

using test::Names;
using test::Pairs;
using test::ParamsTest;

TEST_F(ParamsTest, DefaultPeakListSavedByTheUser) {
    auto peaks = TColPSPeakList::Create(UserRegistry());
    peaks->StoreParameterSet(peaks->CopyCurrentAs("My peaks"), GetUserSettings());
    peaks->LastUsed = peaks->GetCurrentName();
    peaks->Save(UserRegistry());
    EXPECT_EQ(StoredOnDisk("TColPSPeakList"),
              (Pairs{{"Last Used", "My peaks"},
                     {"My peaks", "39448.50000000;analyst;1;1;0;100;11;100;7;100;5;100;4;100;12;100;"}}));
}

// The default set of each kind, and that its value text reads back to itself.
template <class SetT>
void ExpectDefault(const std::string& expected) {
    const SetT set;
    EXPECT_EQ(set.Name, "Default");
    EXPECT_EQ(set.GetParameterValues(), expected);
    EXPECT_EQ(SetT::ReadFromString("Default", expected)->GetParameterValues(), expected);
}

TEST_F(ParamsTest, DefaultListLayouts) {
    ExpectDefault<TPSPeakList>("37711.00000000;Dravonetics;1;1;0;100;11;100;7;100;5;100;4;100;12;100;");
    ExpectDefault<TPSScanList>("37711.00000000;Dravonetics;1;1;15;30;3;100;12;100;2;100;13;100;1;100;");
    ExpectDefault<TPSPatternList>(
        "37711.00000000;Dravonetics;1;1;1;30;25;30;16;100;19;100;5;100;8;100;18;100;1;100;");
    ExpectDefault<TPSAnchorScanList>("37711.00000000;Dravonetics;1;1;1;200;7;100;6;100;4;100;2;100;");
    ExpectDefault<TPSCandidateList>(
        "37711.00000000;Dravonetics;1;1;1;50;20;0;17;100;20;100;5;100;8;100;19;100;24;19;12;30;14;35;23;35;1;100;");
    // Widths of columns that no default shows.
    EXPECT_EQ(PatternListDefaultWidths[leQualityMark], 30);
    EXPECT_EQ(CandidateListDefaultWidths[ceQualityMark], 30);
    EXPECT_EQ(PatternListDefaultWidths[leScore], 100);
    EXPECT_EQ(ScanListDefaultWidths[seFileName], 100);
}

// A set without a stamp gives the present time and its empty editor in its own text, whatever its
// kind (its collection writes the current user there: AnUnstampedSetIsWrittenWithTheCurrentUser).
template <class SetT>
void ExpectStampedNow() {
    SetT set;
    set.ModificationTime = 0;
    set.ModificationEditor.clear();
    EXPECT_EQ(set.GetParameterValues().substr(0, 16), "39448.50000000;;") << set.GetParameterValues();
    EXPECT_EQ(set.ModificationTime, 0);
}

TEST_F(ParamsTest, ListLayoutWithoutStampIsWrittenAsNowWithItsEmptyEditor) {
    ExpectStampedNow<TPSPeakList>();
    ExpectStampedNow<TPSScanList>();
    ExpectStampedNow<TPSPatternList>();
    ExpectStampedNow<TPSAnchorScanList>();
    ExpectStampedNow<TPSCandidateList>();
}

TEST_F(ParamsTest, ListLayoutFieldsRoundTrip) {
    TPSCandidateList set;
    set.HorzGridLines = false;
    set.MaxRowsMode = false;
    set.MaxRows = 77;  // written even when the limit is off
    set.SortEntry = ceRIR;
    set.SortAscending = true;
    set.SetItemCount(1);
    set.SetItem(0, {42, ceAuthor});
    const std::string text = set.GetParameterValues();
    EXPECT_EQ(text, "37711.00000000;Dravonetics;0;1;0;77;18;1;0;42;");
    const auto read = TPSCandidateList::ReadFromString("C", text);
    EXPECT_FALSE(read->HorzGridLines);
    EXPECT_TRUE(read->VertGridLines);
    EXPECT_FALSE(read->MaxRowsMode);
    EXPECT_EQ(read->MaxRows, 77);
    EXPECT_EQ(read->SortEntry, ceRIR);
    EXPECT_TRUE(read->SortAscending);
    ASSERT_EQ(read->GetItemCount(), 1);
    EXPECT_EQ(read->GetItem(0).Width, 42);
    EXPECT_EQ(read->GetItem(0).Entry, ceAuthor);
}

TEST_F(ParamsTest, ListLayoutColumnsEndAtAnEmptyField) {
    const struct {
        const char* text;
        int columns;
    } cases[] = {
        {"39448.5;ed;1;0;1;100;", 0},            // ends right after MaxRows
        {"39448.5;ed;1;0;1;100;11;90;", 1},
        {"39448.5;ed;1;0;1;100;11;90;;7;100;", 1},  // an empty field ends the columns
        {"39448.5;ed;1;0;1;100;11;90;7", 1},       // an unclosed last field does not count
    };
    for (const auto& c : cases) {
        const auto set = TPSPeakList::CreateFromString("P", c.text);
        EXPECT_EQ(set->Name, "P") << c.text;
        EXPECT_EQ(set->GetItemCount(), c.columns) << c.text;
    }
    EXPECT_TRUE(notifier_.Empty());
    // A scan list may end after its grid-line flags.
    const auto scans = TPSScanList::CreateFromString("S", "39448.5;ed;0;0;");
    EXPECT_EQ(scans->Name, "S");
    EXPECT_EQ(scans->GetItemCount(), 0);
    EXPECT_FALSE(scans->VertGridLines);
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(ParamsTest, EmptyPeakListDescribesNoColumn) {
    const auto set = TPSPeakList::CreateFromString("P", "39448.5;ed;1;0;1;100;");
    EXPECT_EQ(set->GetInfo(),
              "Visible columns = \"\";Horizontal grid lines = \"Yes\";Vertical grid lines = \"No\";"
              "Maximum rows = \"Yes\";Maximum number of rows = \"100\";"
              "Modification time = \"2008-01-01 12:00:00\";Modification editor = \"ed\";");
    // The time in the user's date and time format.
    ScopedDisplayDateTimeFormatter localFormat([](DateTimeValue t) { return t == 39448.5 ? "1/1/08 12:00:00 PM" : "?"; });
    EXPECT_NE(set->GetInfo().find(";Modification time = \"1/1/08 12:00:00 PM\";"), std::string::npos);
}

TEST_F(ParamsTest, ListLayoutDescriptions) {
    const TPSPeakList peaks;
    EXPECT_EQ(peaks.GetInfo(), "Visible columns = \"" + PeakListEntryName(peAngle) + ", " +
                                   PeakListEntryName(peHeightCTS) + ", " + PeakListEntryName(peFwhm) + ", " +
                                   PeakListEntryName(peDSpacing) + ", " + PeakListEntryName(peRelIntensity) +
                                   "\";Horizontal grid lines = \"Yes\";Vertical grid lines = \"Yes\";"
                                   "Maximum rows = \"No\";"
                                   "Modification time = \"2003-03-31 00:00:00\";Modification editor = \"Dravonetics\";");
    const TPSCandidateList candidates;
    const std::string info = candidates.GetInfo();
    EXPECT_NE(info.find("Maximum rows = \"Yes\";Maximum number of rows = \"50\";Sort column = \"" +
                        CandidateListEntryName(ceScore) + "\";Sort direction = \"Descending\";Modification time"),
              std::string::npos)
        << info;
    const TPSScanList scans;
    EXPECT_EQ(scans.GetInfo().find("Maximum"), std::string::npos);
}

TEST_F(ParamsTest, UnreadableListLayoutsBecomeTheDefault) {
    const char* cases[] = {
        "39448.5;ed;1;1;0;",                 // ends before MaxRows
        "39448.5;ed;1;1;0;100;11;",          // a column without its width
        "39448.5;ed;1;1;0;100;11;wide;",     // a width that is no integer
        "39448.5;ed;1;1;0;100;18;100;",      // an ordinal beyond the columns
        "39448.5;ed;1;1;0;100;-1;100;",
        "yesterday;ed;1;1;0;100;",
    };
    for (const char* text : cases) {
        notifier_.Clear();
        const auto set = TPSPeakList::CreateFromString("P", text);
        EXPECT_EQ(set->Name, "Default") << text;
        EXPECT_EQ(set->GetParameterValues(), TPSPeakList().GetParameterValues()) << text;
        EXPECT_EQ(notifier_.MessageTexts(),
                  (Names{"Error during load of Peak List Parameter Set. Peak List Parameter Set reset to default."}))
            << text;
    }
    // The candidate list's sort column is checked too; each kind names itself.
    notifier_.Clear();
    TPSCandidateList::CreateFromString("C", "39448.5;ed;1;1;1;50;25;0;");
    TPSScanList::CreateFromString("S", "39448.5;ed;1;1;99;30;");
    TPSPatternList::CreateFromString("L", "39448.5;ed;1;1;1;");
    TPSAnchorScanList::CreateFromString("A", "39448.5;ed;1;1;1;200;8;100;");
    EXPECT_EQ(notifier_.MessageTexts(),
              (Names{"Error during load of Candidate List Parameter Set. Candidate List Parameter Set reset to default.",
                     "Error during load of Scan List Parameter Set. Scan List Parameter Set reset to default.",
                     "Error during load of Pattern List Parameter Set. Pattern List Parameter Set reset to default.",
                     "Error during load of Anchor Scan List Parameter Set. Anchor Scan List Parameter Set reset to "
                     "default."}));
}

TEST_F(ParamsTest, RepeatedColumnIsFoundAtItsLastPlace) {
    const auto set = TPSPeakList::CreateFromString("P", "39448.5;ed;1;1;0;100;11;50;5;60;11;70;");
    ASSERT_EQ(set->GetItemCount(), 3);
    EXPECT_TRUE(set->HasEntry(peAngle));
    EXPECT_EQ(set->IndexOfEntry(peAngle), 2);
    EXPECT_EQ(set->IndexOfEntry(peFwhm), 1);
    EXPECT_FALSE(set->HasEntry(peShape));
    EXPECT_EQ(set->IndexOfEntry(peShape), -1);
}

TEST_F(ParamsTest, ListLayoutColumnsAreEditable) {
    TPSAnchorScanList set;
    set.SetItemCount(6);
    EXPECT_EQ(set.GetItem(3).Entry, aeIbackCTS);  // the first columns stay
    EXPECT_EQ(set.GetItem(5).Width, 0);           // added ones are zeroed
    EXPECT_EQ(set.GetItem(5).Entry, EnmAnchorListEntry(0));
    set.SetItemCount(2);
    EXPECT_EQ(set.GetItemCount(), 2);
    EXPECT_THROW(set.GetItem(2), AssertionFailure);
    EXPECT_THROW(set.SetItem(-1, {}), AssertionFailure);
    EXPECT_THROW(set.SetItemCount(-1), AssertionFailure);
}

TEST_F(ParamsTest, ListLayoutCopiesAreIndependent) {
    TPSScanList scans;
    scans.HorzGridLines = false;
    scans.VertGridLines = false;
    scans.ModificationEditor = "lab";
    const auto copy = scans.CopyAs("Copy");
    auto& typed = dynamic_cast<TPSScanList&>(*copy);
    EXPECT_EQ(typed.Name, "Copy");
    EXPECT_FALSE(typed.HorzGridLines);
    EXPECT_FALSE(typed.VertGridLines);
    EXPECT_EQ(typed.GetParameterValues(), scans.GetParameterValues());
    typed.SetItemCount(0);
    EXPECT_EQ(scans.GetItemCount(), 6);

    TPSCandidateList candidates;
    candidates.SortEntry = ceRIR;
    candidates.SortAscending = true;
    candidates.MaxRows = 5;
    EXPECT_EQ(candidates.CopyAs("C")->GetParameterValues(), candidates.GetParameterValues());
}

TEST_F(ParamsTest, ListLayoutCollectionsReadTheCurrentSet) {
    TPSCandidateList mine;
    mine.Name = "Mine";
    mine.SortEntry = ceRIR;
    mine.SortAscending = true;
    mine.MaxRowsMode = false;
    mine.MaxRows = 9;
    mine.VertGridLines = false;
    mine.SetItemCount(1);
    UserRegistry().WriteString("TColPSCandidateList", "Last Used", "Mine");
    mine.WriteToIniFile(UserRegistry(), "TColPSCandidateList");
    const auto candidates = TColPSCandidateList::Create(UserRegistry());
    EXPECT_EQ(candidates->GetCurrentName(), "Mine");
    EXPECT_EQ(candidates->GetSortEntry(), ceRIR);
    EXPECT_TRUE(candidates->GetSortAscending());
    EXPECT_FALSE(candidates->GetMaxRowsMode());
    EXPECT_EQ(candidates->GetMaxRows(), 9);
    EXPECT_TRUE(candidates->GetHorzGridLines());
    EXPECT_FALSE(candidates->GetVertGridLines());
    ASSERT_EQ(candidates->GetItemCount(), 1);
    EXPECT_EQ(candidates->GetItem(0).Entry, ceRefCode);

    // The typed copy of the current set is what a pane edits and stores as "Untitled".
    auto scans = TColPSScanList::Create(UserRegistry());
    std::unique_ptr<TPSScanList> untitled = scans->CopyCurrentAs("Untitled");
    untitled->SetItem(0, {55, seOperator});
    scans->StoreParameterSet(std::move(untitled), GetUserSettings());
    EXPECT_EQ(scans->GetCurrentName(), "Untitled");
    EXPECT_EQ(scans->GetItem(0).Width, 55);
    EXPECT_EQ(scans->GetItem(0).Entry, seOperator);
}

}  // namespace
}  // namespace qv

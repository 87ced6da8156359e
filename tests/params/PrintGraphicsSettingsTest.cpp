/*
 * Checks the print graphics parameter set, from its stored text to the dialog that edits it. The
 * first tests read sets from text or from the user store, compare their fields and write them
 * back, including what happens when the text cannot be read. The dialog tests drive
 * PrintGraphicsSettingsForm without a window: fields are set directly, then EnableDisableControls,
 * LeaveRangeEdit, Fill or Save is called and the form's state is inspected. Several of these calls
 * change the form itself, so the order of the steps within a test matters.
 */
#include <string>

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "params/PrintGraphicsSettings.h"

namespace qv {
namespace {

using test::Names;
using test::ParamsTest;

// After time and editor come height ratio, maximum intensity, minimum intensity, full intensity
// flag, maximum position, full position flag and minimum position, then the two view names. The
// flag stands last in the intensity group but in the middle of the position group, so the two
// groups cannot be read by the same pattern.
constexpr const char* kDefaultValues =
    "37711.00000000;Dravonetics;100;1.00000000;0.00000000;1;1.00000000;1;0.00000000;Analyze;Difference plot;";

// Nothing is stored for this collection, so it starts with the one set "Default", and its getters
// answer from that current set.
TEST_F(ParamsTest, NewPrintGraphicsCollectionHoldsTheDefaultSet) {
    const auto collection = TColPSPrintGraphicsSettings::Create(UserRegistry());
    EXPECT_EQ(collection->GetNames(), Names{"Default"});
    EXPECT_EQ(collection->GetMainGraphics(), vwAnalyze);
    EXPECT_EQ(collection->GetAdditionalGraphics(), svDifferencePlot);
    EXPECT_EQ(collection->GetHeightRatio(), 100);
    EXPECT_TRUE(collection->GetFullIntensityRange());
    EXPECT_TRUE(collection->GetFullPositionRange());
    EXPECT_EQ(collection->GetMinPosition(), 0.0);
    EXPECT_EQ(collection->GetMaxPosition(), 1.0);
    EXPECT_EQ(collection->GetMinIntensity(), 0.0f);
    EXPECT_EQ(collection->GetMaxIntensity(), 1.0f);
    EXPECT_EQ(collection->CurrentSettings().GetParameterValues(), kDefaultValues);
}

// The values differ from the defaults, so a field that is skipped or swapped shows up. 12345.5 and
// -3.25 are exact in a float, which allows the plain equality checks on the intensities.
TEST_F(ParamsTest, PrintGraphicsSetRoundTripsEveryField) {
    const std::string text =
        "39448.50000000;someone;60;12345.50000000;-3.25000000;0;81.12345678;0;10.00000000;Pattern;Zoom overview;";
    const auto set = TPSPrintGraphicsSettings::CreateFromString("Mine", text);
    EXPECT_EQ(set->Name, "Mine");
    EXPECT_EQ(set->HeightRatio, 60);
    EXPECT_EQ(set->MaxIntensity, 12345.5f);
    EXPECT_EQ(set->MinIntensity, -3.25f);
    EXPECT_FALSE(set->FullIntensityRange);
    EXPECT_DOUBLE_EQ(set->MaxPosition, 81.12345678);
    EXPECT_FALSE(set->FullPositionRange);
    EXPECT_EQ(set->MainGraphics, vwPattern);
    EXPECT_EQ(set->AdditionalGraphics, svZoomOverview);
    EXPECT_EQ(set->GetParameterValues(), text);
    // A copy takes over the time and editor of its source as well; the new name is not part of the
    // value text.
    EXPECT_EQ(set->CopyAs("Other")->GetParameterValues(), text);
    EXPECT_TRUE(notifier_.Empty());

    // Time 0 is written as now, an empty editor as it is (the collection fills in the user).
    TPSPrintGraphicsSettings stamped;
    stamped.ModificationTime = 0;
    stamped.ModificationEditor.clear();
    // 18 characters are the 15 of the time field, the lone semicolon of the empty editor and the
    // first two digits of the height ratio 100.
    EXPECT_EQ(stamped.GetParameterValues().substr(0, 18), "39448.50000000;;10");
}

TEST_F(ParamsTest, UnreadablePrintGraphicsSetGivesTheDefaultAndOneMessage) {
    // A tenth field that names no view, a bad number, a missing field.
    for (const char* bad : {"39448.5;x;100;1;0;1;1;1;0;Foo;Difference plot;", "39448.5;x;abc;1;0;1;1;1;0;Analyze;Difference plot;",
                            "39448.5;x;100;1;0;1;1;1;0;Analyze;"}) {
        // Messages pile up in the notifier, so it is emptied for each text to prove that one bad
        // text gives one message.
        notifier_.Clear();
        const auto set = TPSPrintGraphicsSettings::CreateFromString("Bad", bad);
        // The whole set is replaced, name included: neither "Bad" nor the fields that did read,
        // such as the editor "x", survive.
        EXPECT_EQ(set->Name, "Default") << bad;
        EXPECT_EQ(set->GetParameterValues(), kDefaultValues) << bad;
        EXPECT_EQ(notifier_.MessageTexts(), (Names{"Error during load of Print/Report Graphics Parameter Set. "
                                                   "Print/Report Graphics Parameter Set reset to default."}))
            << bad;
    }
    // Stored in the user settings: the collection keeps only "Default" and says so once.
    notifier_.Clear();
    UserRegistry().WriteString("TColPSPrintGraphicsSettings", "P", "39448.5;x;100;1;0;1;1;1;0;Foo;Difference plot;");
    const auto collection = TColPSPrintGraphicsSettings::Create(UserRegistry());
    EXPECT_EQ(collection->GetNames(), Names{"Default"});
    EXPECT_EQ(notifier_.MessageTexts().size(), 1u);
}

TEST_F(ParamsTest, PrintGraphicsInfoQuotesEveryValue) {
    TPSPrintGraphicsSettings set;
    // 187 characters end right after "Modification time = ", which leaves the time itself out of
    // the comparison.
    EXPECT_EQ(set.GetInfo().substr(0, 187),
              "Main graphics = \"Analyze\";Additional graphics = \"Difference plot\";Height ratio main / additional "
              "graphics = \"100 [%]\";Intensity range = \"Full\";Position range = \"Full\";Modification time = ");
    set.FullIntensityRange = set.FullPositionRange = false;
    set.MinIntensity = 2.5f;
    set.MaxIntensity = 100;
    set.MinPosition = 10;
    set.MaxPosition = 80.5;
    const std::string info = set.GetInfo();
    // The info text shows numbers in short form, 2.5 and not 2.50000000 as in the stored text.
    EXPECT_NE(info.find("Intensity range = \"Min: 2.5, Max: 100\";"), std::string::npos) << info;
    EXPECT_NE(info.find("Position range = \"Start: 10, End: 80.5\";"), std::string::npos) << info;
}

// Which controls are usable depends on the main view, and for the height ratio on the additional
// graph too. In the 2D view, for example, the ratio is off with the zoom overview but on with
// separate patterns.
TEST_F(ParamsTest, PrintGraphicsDialogEnablesByViewAndGraph) {
    struct Case {
        int MainIndex, AdditionalIndex;
        bool HeightRatio, IntensityCheck, PositionCheck;
    };
    // index = view - 1: 0 analyze, 1 2D, 2 3D, 3 pattern, 4 isolines, 5 compare.
    const Case cases[] = {
        {0, svZoomOverview, true, true, true},     {0, svDifferencePlot, true, true, true},
        {1, svZoomOverview, false, false, true},   {1, svSeparatePatterns, true, false, true},
        {2, svSeparatePatterns, false, true, true}, {3, svPatternView, true, false, true},
        {4, svAllInOne, false, false, false},      {5, svCompareMode, true, true, true},
        {5, svFwhmStatistics, false, true, true},
    };
    for (const Case& c : cases) {
        // A new form is needed for each case because EnableDisableControls may overwrite the
        // height ratio.
        PrintGraphicsSettingsForm form;
        form.MainIndex = c.MainIndex;
        form.AdditionalIndex = c.AdditionalIndex;
        form.HeightRatio = 70;
        const auto e = form.EnableDisableControls();
        EXPECT_EQ(e.HeightRatio, c.HeightRatio) << c.MainIndex << "/" << c.AdditionalIndex;
        // Disabling the ratio also resets it. With {1, svZoomOverview} the 70 becomes 100 and the
        // secondary share 0; with {1, svSeparatePatterns} the 70 stays and the share is 100 - 70 =
        // 30.
        EXPECT_EQ(form.HeightRatio, c.HeightRatio ? 70 : 100) << c.MainIndex << "/" << c.AdditionalIndex;
        EXPECT_EQ(form.SecondaryShare(), c.HeightRatio ? 30 : 0);
        EXPECT_EQ(e.IntensityCheck, c.IntensityCheck) << c.MainIndex;
        EXPECT_EQ(e.PositionCheck, c.PositionCheck) << c.MainIndex;
        EXPECT_FALSE(e.IntensityEdits);  // full ranges ticked
        EXPECT_FALSE(e.PositionEdits);
    }
    PrintGraphicsSettingsForm form;
    form.FullIntensity = form.FullPosition = false;
    auto e = form.EnableDisableControls();
    EXPECT_TRUE(e.IntensityEdits);
    EXPECT_TRUE(e.PositionEdits);
    // The isolines view disables the check boxes themselves, and that switches the edits off
    // although both full ranges are still unticked.
    form.MainIndex = 4;
    e = form.EnableDisableControls();
    EXPECT_FALSE(e.IntensityEdits);
    EXPECT_FALSE(e.PositionEdits);
    // No chosen main view is an error here, whereas Save accepts the same -1.
    form.MainIndex = -1;
    EXPECT_THROW(form.EnableDisableControls(), Exception);
}

// LeaveRangeEdit compares the field just left with its partner. If the order is wrong, it returns
// a message and puts the value passed in, the one held on entry, back into the field; otherwise it
// returns an empty text and leaves the field alone. Equal values count as wrong. The form is
// carried from step to step, so later checks build on earlier results.
TEST_F(ParamsTest, PrintGraphicsDialogRangeChecksRestoreTheEnteredValue) {
    using E = PrintGraphicsSettingsForm::RangeEdit;
    PrintGraphicsSettingsForm form;
    form.StartPosition = 10;
    form.EndPosition = 10;
    EXPECT_EQ(form.LeaveRangeEdit(E::Start, 5),
              "The value of the start position must be less then the value of the end position.");
    EXPECT_EQ(form.StartPosition, 5);
    // Start is 5 and end 10 by now, so the check passes and the 1 handed in is ignored.
    EXPECT_EQ(form.LeaveRangeEdit(E::Start, 1), "");
    EXPECT_EQ(form.StartPosition, 5);
    // The end of 4 lies below the start of 5 left by the steps above, so 20 comes back.
    form.EndPosition = 4;
    EXPECT_EQ(form.LeaveRangeEdit(E::End, 20),
              "The value of the end position must be greater then the value of the start position.");
    EXPECT_EQ(form.EndPosition, 20);
    form.MinIntensity = 3;
    form.MaxIntensity = 3;
    EXPECT_EQ(form.LeaveRangeEdit(E::Minimum, 0),
              "The value of the minimum intensity must be less then the value of the maximum intensity.");
    EXPECT_EQ(form.MinIntensity, 0);
    // The minimum was put back to 0 in the step before, so -1 is too small and 7 returns.
    form.MaxIntensity = -1;
    EXPECT_EQ(form.LeaveRangeEdit(E::Maximum, 7),
              "The value of the maximum intensity must be greater then the value of the minimum intensity.");
    EXPECT_EQ(form.MaxIntensity, 7);

    for (char key : {'0', '5', '9'}) EXPECT_TRUE(PrintGraphicsSettingsForm::SpinKeyAccepted(key));
    // Backspace is refused just like a letter, and so is the minus sign.
    for (char key : {'a', '\b', '-', ' '}) EXPECT_FALSE(PrintGraphicsSettingsForm::SpinKeyAccepted(key));
}

TEST_F(ParamsTest, PrintGraphicsDialogSavesWhatItShows) {
    TPSPrintGraphicsSettings stored;
    stored.MainGraphics = vwCompare;
    stored.AdditionalGraphics = svCompareMode;
    stored.HeightRatio = 55;
    PrintGraphicsSettingsForm form;
    form.Fill(stored);
    EXPECT_EQ(form.MainIndex, 5);
    EXPECT_EQ(form.AdditionalIndex, 6 - 2);
    const auto saved = form.Save("Untitled");
    EXPECT_EQ(saved->Name, "Untitled");
    EXPECT_EQ(saved->MainGraphics, vwCompare);
    EXPECT_EQ(saved->HeightRatio, 55);
    // An index of -1 means nothing is chosen and is saved as vwNone, but 6 lies past the last
    // view, index 5, and throws.
    form.MainIndex = -1;
    EXPECT_EQ(form.Save("N")->MainGraphics, vwNone);
    form.MainIndex = 6;
    EXPECT_THROW(form.Save("N"), Exception);
    // The main index is made valid again so that the additional index is the sole reason for the
    // second throw.
    form.MainIndex = 0;
    form.AdditionalIndex = 7;
    EXPECT_THROW(form.Save("N"), Exception);
}

}  // namespace
}  // namespace qv

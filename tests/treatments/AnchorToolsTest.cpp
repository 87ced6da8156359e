// The two anchor tools: adjusting one additional scan to the anchor, and combining scans with it.
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "../common/ExpectRaises.h"
#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/SettingsStore.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "treatments/AdjustToAnchor.h"
#include "treatments/CombineWithAnchor.h"

namespace qv::test {
namespace {

// A search that returns fixed peaks: the first call's list for the anchor, the second's for the
// other scan.
class FixedPeaks : public PeakSearchService {
public:
    // The arguments are ignored, and the lists are handed out in turn. With two lists, calls 0 and
    // 2 give the anchor's peaks, calls 1 and 3 the scan's. The lists must be filled before the
    // first call, because the remainder by zero is undefined.
    TDynamicPeaksInfoarray SearchPeaks(const TDynamicIntegerarray&, float, float, float, const std::string&) override {
        return lists.at(calls++ % lists.size());
    }
    std::vector<TDynamicPeaksInfoarray> lists;
    // Also tells a test how many searches ran; one position fit takes two. Setting it back to 0
    // makes the next search start with the anchor's list again.
    std::size_t calls = 0;
};

// Only the position, the fourth value, differs between the peaks; the other values are the same
// for each peak, so pairing depends on position alone.
TDynamicPeaksInfoarray PeaksAt(std::initializer_list<float> positions) {
    TDynamicPeaksInfoarray peaks;
    for (float p : positions) peaks.push_back({0, 100, 5, p, 0.05});
    return peaks;
}

class AdjustToAnchorTest : public TreatmentsTest {
protected:
    // Must be set before a test creates its dialog, which takes its peak window from the settings.
    // The position fits and the history text below count on 0.2.
    AdjustToAnchorTest() { GetUserSettings().AdjustPeakWindow = 0.2f; }
    SettingsStore store_;  // the peak-search sets of the position fit

    // Anchor: 11 points from 10 with step 1, counts 100 .. 1100 (peak 1100 at 20). Additional
    // scans: "a/b.rd" (overlapping, counts half the anchor's) and "c.rd" (no overlap).
    void Fill(TAdjustToAnchor& w) {
        // Each count is 100 × (i + 1), so that maxima, means and scaled values in the tests can be
        // worked out by hand.
        w.AnchorStart = 10;
        w.AnchorStep = 1;
        w.AnchorEnd = 20;
        for (int i = 0; i < 11; ++i) w.AnchorCounts.push_back(100 * (i + 1));
        w.FitRangeStart = 10;
        w.FitRangeEnd = 20;
        w.FileNames = {"/data/a/b.rd", "c.rd"};
        w.Overlaps = {true, false};
        w.ScanAxis = 1;
        // Plays the host that loads a scan: it writes the Adjusted values, and the tool then takes
        // them over as its unadjusted base. The same data is delivered whichever scan is selected.
        // The lambda holds the fixture's address, so the dialog must not outlive the fixture.
        w.OnScanSelected = [this](TAdjustToAnchor& s) {
            ++selections;
            s.AdjustedStart = 10;
            s.AdjustedEnd = 20;
            s.Step = 1;
            s.AdjustedAverage = 300;
            s.AdjustedSigma = 10;
            s.AdjustedMax = 550;
            s.AdjustedMin = 50;
            s.AdjustedCounts.clear();
            for (int i = 0; i < 11; ++i) s.AdjustedCounts.push_back(50 * (i + 1));
            // Without the flag the background is left untouched rather than cleared, so a test can
            // see whether the tool drops the old one itself.
            if (withBackground) s.BackgroundCounts.assign(11, 10);
        };
        w.OnAdjusted = [this](TAdjustToAnchor&) { ++adjustments; };
        // Completions are queued here and run only when a test calls RunAll, which lets tests tell
        // a queued call from a direct one.
        w.Completion = &dispatcher;
        w.OnCompleted = [this] { ++completions; };
        // Data and callbacks have to be in place before these two calls, since showing the dialog
        // already loads the first scan through OnScanSelected.
        w.PrepareForm();
        w.ShowForm();
    }
    QueuedDispatcher dispatcher;
    // These run on across all dialogs of one test; nothing sets them back between loop rounds.
    int selections = 0, adjustments = 0, completions = 0;
    bool withBackground = false;
};

TEST_F(AdjustToAnchorTest, ShowingTheDialogTakesTheSelectedScanAsBase) {
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    Fill(w);
    EXPECT_EQ(selections, 1);
    // The callback filled only the Adjusted arrays, so values found here prove that the tool
    // copied them into its base.
    EXPECT_EQ(w.UnadjustedCounts.size(), 11u);
    EXPECT_EQ(w.UnadjustedMax, 550);
    EXPECT_FLOAT_EQ(w.UnadjustedStep, 1);
    // The literal is split because a hex escape takes every hex digit that follows; unsplit, the 2
    // would become part of the character code.
    EXPECT_EQ(w.Form->UnitText, "[\xB0" "2Th.]");
    EXPECT_TRUE(w.Form->ShiftControlsEnabled);
    EXPECT_FALSE(w.Form->AcceptEnabled);
}

TEST_F(AdjustToAnchorTest, AScanWithoutOverlapCannotBeAdjusted) {
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    Fill(w);
    // Index 1 is "c.rd", whose entry in Overlaps is false.
    w.Form->cmbAdjustToClick(1);
    EXPECT_FALSE(w.Form->ShiftControlsEnabled);
    EXPECT_EQ(selections, 1);  // the scan is not loaded
    ASSERT_FALSE(notifier_.MessageTexts().empty());
    EXPECT_EQ(notifier_.MessageTexts().back(), "The selected scan has no overlap with anchor, adjust not possible");
}

// The dialog's messages (a scan without overlap, a failing fit) go to the tool's context only.
TEST_F(AdjustToAnchorTest, ItsMessagesGoThroughItsContext) {
    const struct {
        const char* name;
        std::function<void(TAdjustToAnchor&)> act;
        std::string message;
    } cases[] = {
        {"no overlap", [](TAdjustToAnchor& w) { w.Form->cmbAdjustToClick(1); },
         "The selected scan has no overlap with anchor, adjust not possible"},
        {"failing fit",
         [](TAdjustToAnchor& w) {
             // With all counts zero the scale fit has nothing to divide by, so the click below
             // ends in a message.
             w.UnadjustedCounts.assign(11, 0);
             w.Form->cmbScaleFactorClick(1);
         },
         ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
        Fill(w);
        // Both recorders are emptied after Fill, so that what is counted below comes from the
        // action alone.
        TestContextNotifier().Clear();
        notifier_.Clear();
        k.act(w);
        const std::vector<std::string> messages = TestContextNotifier().Seen().MessageTexts();
        ASSERT_EQ(messages.size(), 1u);
        if (!k.message.empty()) {
            EXPECT_EQ(messages[0], k.message);
        }
        EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));
    }
}

TEST_F(AdjustToAnchorTest, FitsOfScaleFactorAndVerticalShift) {
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    Fill(w);
    // The largest counts of the 10 points from the fit range's start: 1000 and 500.
    w.Form->cmbScaleFactorClick(1);
    // Ten points from 10 reach index 9, which leaves out the last counts, 1100 and 550: 1000 / 500
    // = 2.
    EXPECT_FLOAT_EQ(w.ScaleFactor, 2.0f);
    EXPECT_FLOAT_EQ(w.Form->ScaleFactor, 2.0f);
    EXPECT_EQ(w.VerticalShift, 0);
    w.Form->cmbVerticalShiftClick(1);  // Fit Maximum: 1000 - 500, scale back to 1
    // The fit works on the unadjusted counts, not on those scaled by the factor 2 just found;
    // otherwise the difference would be 1000 - 1000 = 0.
    EXPECT_EQ(w.VerticalShift, 500);
    // Scale and vertical shift exclude each other: fitting one puts the other back to its neutral
    // value.
    EXPECT_FLOAT_EQ(w.ScaleFactor, 1.0f);
    EXPECT_FLOAT_EQ(w.Form->ScaleFactor, 1.0f);
    // Lowest ten of the anchor: (100 + ... + 1000) / 10 = 550; of the scan: (50 + ... + 500) / 10
    // = 275.
    w.Form->cmbVerticalShiftClick(2);  // background: means of the 10 lowest, 550 - 275
    EXPECT_EQ(w.VerticalShift, 275);
    // Switching the page resets both values.
    w.Form->pctOtherShiftChange(0);
    EXPECT_FLOAT_EQ(w.Form->ScaleFactor, 1.0f);
    EXPECT_EQ(w.Form->VerticalShift, 0);
    EXPECT_EQ(w.Form->VerticalMethod, 0);
}

TEST_F(AdjustToAnchorTest, FittedValuesAreClamped) {
    struct Case {
        int anchorCount;
        int scanCount;
        std::uint8_t mode;
        float scale;
        int shift;
    };
    // Unclamped, the four fits would give 1000000 / 1 = 1000000, 0 / 5 = 0, 1000000 - 1 = 999999
    // and 1 - 1000000 = -999999. Each lies beyond a limit and comes out as that limit. The lower
    // limit of the scale is above zero, so a fit never yields a factor of 0.
    for (const Case& c : {Case{1000000, 1, kFitScaleMaximum, 10000.0f, 0}, Case{0, 5, kFitScaleMaximum, 0.0001f, 0},
                          Case{1000000, 1, kFitShiftMaximum, 1.0f, 100000},
                          Case{1, 1000000, kFitShiftBackground, 1.0f, -100000}}) {
        // Fill is not used: the fit needs only counts, start, step and range, so it runs without
        // showing the dialog or loading a scan.
        TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
        w.AnchorCounts.assign(11, c.anchorCount);
        w.UnadjustedCounts.assign(11, c.scanCount);
        w.AnchorStart = w.UnadjustedStart = 0;
        w.AnchorStep = w.UnadjustedStep = 1;
        w.FitRangeEnd = 10;
        w.Form->FitMode = c.mode;
        w.CalculateFit();
        EXPECT_FLOAT_EQ(w.ScaleFactor, c.scale) << c.anchorCount;
        EXPECT_EQ(w.VerticalShift, c.shift) << c.anchorCount;
    }
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    // An unknown mode raises even though no counts are set. Called directly, CalculateFit lets the
    // exception out; through a click of the dialog a failing fit becomes a message instead.
    w.Form->FitMode = 5;
    try {
        w.CalculateFit();
        FAIL() << "mode 5 accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "AdjustToAnchor - CalculateFit: Adjust mode not correct!!");
    }
}

TEST_F(AdjustToAnchorTest, AFailingFitIsReportedAndChangesNothing) {
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    Fill(w);
    w.UnadjustedCounts.assign(11, 0);  // no counts to divide by
    w.Form->cmbScaleFactorClick(1);
    // The factor keeps the value it had before the failed fit, here the neutral 1.
    EXPECT_FLOAT_EQ(w.ScaleFactor, 1.0f);
    EXPECT_FALSE(notifier_.MessageTexts().empty());
}

TEST_F(AdjustToAnchorTest, PeakShiftFitIsClampedAndFollowsThePeakWindow) {
    FixedPeaks search;
    // Both pairs lie 1.4 apart (12 - 10.6 and 15 - 13.6), which is more than either window tried
    // below, 0.2 and 0.5.
    search.lists = {PeaksAt({12, 15}), PeaksAt({10.6f, 13.6f})};
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    Fill(w);
    // Only the address is stored, so the search is declared before the dialog and outlives it.
    w.PeakSearch = &search;
    w.Form->cmbAngleShiftClick(1);  // window 0.2: nothing pairs
    EXPECT_FLOAT_EQ(w.AngleShift, 0.0f);
    EXPECT_EQ(notifier_.MessageTexts().back(), "No matching peaks found.");
    // Leaving the peak-window edit fits again, even with "No Position Shift".
    w.Form->cmbAngleShiftClick(0);
    w.Form->redPeakWindowExit(0.5f);  // still nothing within 0.5
    EXPECT_FLOAT_EQ(w.AngleShift, 0.0f);
    // Two fits with two searches each: one from choosing the fit, one from leaving the edit.
    // Choosing "No Position Shift" in between searched nothing.
    EXPECT_EQ(search.calls, 4u);
    // A shift of 1.4 is stored as 1, one of -3 as -1.
    for (auto [second, expected] : {std::pair{10.6f, 1.0f}, std::pair{15.0f, -1.0f}}) {
        TAdjustToAnchor v(ContextOf(GetUserSettings(), store_));
        v.PeakSearch = &search;
        search.lists = {PeaksAt({12}), PeaksAt({second})};
        // Starts the pair of lists anew, so that the first search of this fit gets the anchor's
        // peak.
        search.calls = 0;
        v.FitRangeStart = 0;
        v.FitRangeEnd = 30;
        // Wide enough to pair peaks 3 apart; with a smaller window the second case would find no
        // match and never reach the limit.
        v.Form->PeakWindow = 5;
        v.Form->FitMode = kFitPeakShift;
        v.CalculateFit();
        EXPECT_FLOAT_EQ(v.AngleShift, expected);
        // The dialog has to show the limited value too, not the raw result of the fit.
        EXPECT_FLOAT_EQ(v.Form->AngleShift, expected);
    }
}

TEST_F(AdjustToAnchorTest, PeakShiftRunsOnThePeakSearchEngine) {
    // Builds 2001 points from 20 to 40 with a flat base of 100 and two bell-shaped peaks of height
    // 2000. At 0.05 from a centre the exponent is -2.7726 / 4 = -0.693, which is half height, so
    // the peaks are 0.1 wide there.
    const auto scan = [](double shift) {
        TDynamicIntegerarray counts;
        for (int i = 0; i < 2001; ++i) {
            const double x = 20 + i * 0.01;
            double y = 100;
            for (double centre : {30.0, 36.0}) y += 2000 * std::exp(-2.7726 * std::pow((x - centre - shift) / 0.1, 2));
            counts.push_back(static_cast<std::int32_t>(std::nearbyint(y)));
        }
        return counts;
    };
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    w.AnchorCounts = scan(0);
    // The scan's peaks stand at 29.95 and 35.95, so the fit has to return +0.05 to bring them onto
    // 30 and 36. That is within the default window of 0.2.
    w.UnadjustedCounts = scan(-0.05);
    w.AnchorStart = w.UnadjustedStart = 20;
    w.AnchorStep = w.UnadjustedStep = 0.01f;
    w.AnchorEnd = w.UnadjustedEnd = 40;
    // The range leaves out both ends of the scan but holds both peaks.
    w.FitRangeStart = 25;
    w.FitRangeEnd = 39;
    w.Form->FitMode = kFitPeakShift;
    w.CalculateFit();
    EXPECT_NEAR(w.AngleShift, 0.05f, 0.005f);
}

TEST_F(AdjustToAnchorTest, AdjustPreviewsAndAcceptAdjustsTheOtherArrays) {
    withBackground = true;
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    Fill(w);
    // Differs from the fixture's 0.2 so that the last check can tell whether the dialog's window
    // was stored in the settings.
    w.Form->PeakWindow = 0.3f;
    w.Form->cmbScaleFactorClick(3);
    // Leaving the edit hands over the typed value; the entry chosen just before is the one for a
    // value given by hand, not a fit.
    w.Form->redScaleFactorExit(1.5f);
    w.Form->cmbAngleShiftClick(2);
    w.Form->redAngleShiftExit(0.25f);
    w.Form->cmdPreviewClick();
    EXPECT_TRUE(w.Form->AcceptEnabled);
    EXPECT_EQ(adjustments, 1);
    EXPECT_EQ(w.AdjustedCounts[0], 75);  // round(50 × 1.5)
    EXPECT_EQ(w.AdjustedCounts[1], 150);
    // The shift moves start and end alike, 10 + 0.25 and 20 + 0.25; the counts keep their places
    // in the array.
    EXPECT_FLOAT_EQ(w.AdjustedStart, 10.25f);
    EXPECT_FLOAT_EQ(w.AdjustedEnd, 20.25f);
    // Maximum, sigma and average are scaled like the counts: 550 × 1.5, 10 × 1.5 and 300 × 1.5.
    EXPECT_EQ(w.AdjustedMax, 825);
    EXPECT_FLOAT_EQ(w.AdjustedSigma, 15);
    EXPECT_FLOAT_EQ(w.AdjustedAverage, 450);
    // Each preview starts from this base, so repeated previews do not multiply the factor again.
    EXPECT_EQ(w.UnadjustedCounts[0], 50);  // the base stays
    w.Form->cmdAcceptClick();
    EXPECT_TRUE(w.Accepted);
    // The background follows the factor on Accept: 10 × 1.5.
    EXPECT_EQ(w.BackgroundCounts[0], 15);
    // No deviations stored: √(unadjusted counts) × scale factor.
    ASSERT_EQ(w.ESD.size(), 11u);
    // Point 3 has 50 × 4 = 200 unadjusted counts. The root is taken before scaling; the root of
    // the scaled 300 would be too small.
    EXPECT_FLOAT_EQ(w.ESD[3], std::sqrt(200.0f) * 1.5f);
    EXPECT_EQ(completions, 0);  // queued, not called inside the close
    dispatcher.RunAll();
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(GetUserSettings().AdjustPeakWindow, 0.3f);
}

TEST_F(AdjustToAnchorTest, AcceptAppliesTheValuesShownEvenWhenChangedAfterThePreview) {
    // Adjusted once with factor 1, then a fit (factor 2) or another scan: Accept writes counts,
    // background and history for what the dialog shows, never counts of one adjustment with
    // the history and background of another.
    withBackground = true;
    for (const bool otherScan : {false, true}) {
        TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
        Fill(w);
        w.Form->cmdPreviewClick();
        w.Form->cmbScaleFactorClick(1);  // "Fit Maximum": anchor 1100 / scan 550
        ASSERT_FLOAT_EQ(w.Form->ScaleFactor, 2);
        if (otherScan) {
            // The dialog and the tool each have their own list of overlaps. Scan 1 must be marked
            // in the dialog as well, or the click would be refused as in the test without overlap.
            w.Overlaps = w.Form->Overlaps = {true, true};
            // Loads the same counts again and keeps the factor 2, so both rounds expect the same
            // numbers.
            w.Form->cmbAdjustToClick(1);
        }
        w.Form->cmdAcceptClick();
        ASSERT_TRUE(w.Accepted);
        // Base 100 × 2. A value of 100 would be the stale preview with factor 1.
        EXPECT_EQ(w.AdjustedCounts[1], 200) << otherScan;
        // 10 × 2: the background is scaled exactly once, although the counts were adjusted twice.
        EXPECT_EQ(w.BackgroundCounts[0], 20) << otherScan;
        EXPECT_EQ(w.AdjustedMax, 1100) << otherScan;
        EXPECT_NE(w.GetHistoryText().find("Scale factor = \"2.000\""), std::string::npos) << otherScan;
    }
}

TEST_F(AdjustToAnchorTest, CloseWithoutAcceptChangesNothingAndStillCompletes) {
    withBackground = true;
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    Fill(w);
    w.Form->FormKeyUp(27);
    w.Form->cmdCloseClick();  // closed already: one completion only
    EXPECT_FALSE(w.Accepted);
    EXPECT_EQ(w.BackgroundCounts[0], 10);
    // Deviations are worked out from the counts only on Accept, so closing leaves the array empty.
    EXPECT_TRUE(w.ESD.empty());
    dispatcher.RunAll();
    EXPECT_EQ(completions, 1);
}

TEST_F(AdjustToAnchorTest, ScanWithoutOptionalArraysDoesNotInheritThoseOfThePreviousScan) {
    withBackground = true;
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    Fill(w);
    ASSERT_FALSE(w.BackgroundCounts.empty());
    withBackground = false;
    // Selecting the same scan again runs the callback, which now sets no background; the 11 old
    // values must be gone by then.
    w.Form->cmbAdjustToClick(0);
    EXPECT_TRUE(w.BackgroundCounts.empty());
}

TEST_F(AdjustToAnchorTest, HistoryText) {
    TAdjustToAnchor w(ContextOf(GetUserSettings(), store_));
    w.FileNames = {"/x/a.rd", "/x/y/b.rd"};
    w.SelectedScan = 1;
    // Scale factor and angle shift are still neutral, so the text names only the vertical shift.
    // The file appears without its folder.
    w.VerticalShift = 150;
    EXPECT_EQ(w.GetHistoryText(), "Adjust to Anchor;File name = \"b.rd\";Vertical shift = \"150\";");
    w.VerticalShift = 0;
    w.ScaleFactor = 2;
    w.AngleShift = -0.05f;
    // The peak window is written together with the angle shift; the first text, without a shift,
    // has none.
    EXPECT_EQ(w.GetHistoryText(), "Adjust to Anchor;File name = \"b.rd\";Peak window = \"0.200\";"
                                  "Angle shift = \"-0.050\";Scale factor = \"2.000\";");
}

// ---- Combine with anchor ---------------------------------------------------------------------

struct OtherScan {
    // The tests fill these in the order start, step, end, time; time is the counting time per step
    // in seconds.
    float start, step, end, time;
    TDynamicIntegerarray counts;
    // May be left empty for a scan without stored deviations; the square roots of its counts are
    // then used.
    TDynamicSinglearray esd;
};

class CombineWithAnchorTest : public TreatmentsTest {
protected:
    // The list: scan 0 added, scan 1 subtracted.
    static void AddFirstSubtractSecond(TCombineWithAnchor& w) {
        // A newly shown dialog has scan 0 and the action "Add" selected, so the first click needs
        // no settings.
        w.Form->cmdAddToListClick();
        w.Form->ScanIndex = 1;
        w.Form->ActionIndex = 1;
        w.Form->cmdAddToListClick();
    }
    // Anchor 10..14 step 1, counts 100 .. 500, time per step 2, no deviations.
    void Fill(TCombineWithAnchor& w) {
        // The anchor is handed over in the Result fields. The tool keeps its own copy as
        // AnchorCounts, because combining overwrites the results.
        w.ResultStart = 10;
        w.ResultStep = 1;
        w.ResultEnd = 14;
        w.ResultTimePerStep = 2;
        w.ResultCounts = {100, 200, 300, 400, 500};
        w.FileNames.clear();
        // One name per scan present at this moment. A test that needs another number of scans in
        // the list has to set them before calling Fill.
        for (std::size_t i = 0; i < scans.size(); ++i) w.FileNames.push_back("/d/s" + std::to_string(i) + ".rd");
        w.OnGetScan = [this](TCombineWithAnchor& s) {
            // Looked up at each call, so a test can still change a scan's values after Fill and
            // the next combining sees them.
            const OtherScan& o = scans.at(static_cast<std::size_t>(s.CurrentScan));
            s.OtherStart = o.start;
            s.OtherStep = o.step;
            s.OtherEnd = o.end;
            s.OtherTimePerStep = o.time;
            s.OtherCounts = o.counts;
            if (!o.esd.empty()) s.OtherESD = o.esd;
        };
        w.OnCombined = [this](TCombineWithAnchor&) { ++combined; };
        w.Completion = &dispatcher;
        w.OnCompleted = [this] { ++completions; };
        w.PrepareForm();
        w.ShowForm();
    }
    // The second scan's last deviation is 4, not √9 = 3, so that stored deviations can be told
    // from those derived from counts.
    std::vector<OtherScan> scans{{10, 1, 14, 3, {16, 16, 16, 16, 16}, {}},
                                 {10, 1.00005f, 14, 5, {9, 9, 9, 9, 9}, {3, 3, 3, 3, 4}}};
    QueuedDispatcher dispatcher;
    int combined = 0, completions = 0;
};

TEST_F(CombineWithAnchorTest, ScansOnTheAnchorGridAreSummedPointByPoint) {
    TCombineWithAnchor w(TestContextNotifier());
    Fill(w);
    w.Form->cmdAddAllClick();
    ASSERT_TRUE(w.CanAddDirectly());  // the step differing by 0.00005 counts as equal
    w.Form->cmdCombineClick();
    EXPECT_TRUE(w.Form->AcceptEnabled);
    EXPECT_EQ(combined, 1);
    // 100 + 16 + 9 = 125, and the same 25 is added at each point.
    EXPECT_EQ(w.ResultCounts, (TDynamicIntegerarray{125, 225, 325, 425, 525}));
    EXPECT_FLOAT_EQ(w.ResultESD[0], std::sqrt(100.0f + 16 + 9));
    // The stored 4 enters as 4² = 16. Derived from the count of 9, the sum would be 500 + 16 + 9.
    EXPECT_FLOAT_EQ(w.ResultESD[4], std::sqrt(500.0f + 16 + 16));
    // Summed counts go with summed times: 2 + 3 + 5.
    EXPECT_FLOAT_EQ(w.ResultTimePerStep, 10);
    // Combining again starts from the kept anchor.
    w.Form->cmdCombineClick();
    EXPECT_EQ(w.ResultCounts[0], 125);
    EXPECT_EQ(w.AnchorCounts[0], 100);
    EXPECT_EQ(w.GetHistoryText(), "Combine With Anchor;s0.rd;Action = \"Added\";Scale factor = \"1.000\";"
                                  "s1.rd;Action = \"Added\";Scale factor = \"1.000\";");
}

TEST_F(CombineWithAnchorTest, AScaleFactorScalesCountsAndDeviations) {
    TCombineWithAnchor w(TestContextNotifier());
    Fill(w);
    w.Form->ScanIndex = 1;
    w.Form->ScaleFactor = 2;
    w.Form->cmdAddToListClick();
    w.Form->cmdCombineClick();
    // 100 + 2 × 9.
    EXPECT_EQ(w.ResultCounts[0], 118);
    // The deviations follow the factor: √(100 + (2·3)²).
    EXPECT_FLOAT_EQ(w.ResultESD[0], std::sqrt(100.0f + 36));
}

TEST_F(CombineWithAnchorTest, SubtractGoesOverTheGridInCountsPer100Seconds) {
    TCombineWithAnchor w(TestContextNotifier());
    Fill(w);
    AddFirstSubtractSecond(w);
    // One subtracted scan is enough to rule out the plain sum, even though both scans lie on the
    // anchor's grid.
    EXPECT_FALSE(w.CanAddDirectly());
    w.Form->cmdCombineClick();
    EXPECT_FLOAT_EQ(w.ResultTimePerStep, 100);
    EXPECT_FLOAT_EQ(w.ResultStart, 10);
    EXPECT_FLOAT_EQ(w.ResultStep, 1);
    ASSERT_EQ(w.ResultCounts.size(), 5u);
    // Per 100 s: anchor 100/2·100 = 5000, s0 16/3·100 = 533, s1 9/5·100 = 180. Adding on the
    // grid takes the mean of the rates, subtracting their difference: 2766 − 180.
    EXPECT_EQ(w.ResultCounts[0], 2586);
    EXPECT_EQ(w.GetHistoryText(), "Combine With Anchor;s0.rd;Action = \"Added\";Scale factor = \"1.000\";"
                                  "s1.rd;Action = \"Subtracted\";Scale factor = \"1.000\";");
}

// The status of each scan combined on the grid goes to the tool's notifier only.
TEST_F(CombineWithAnchorTest, ItsStatusGoesThroughItsNotifier) {
    TCombineWithAnchor w(TestContextNotifier());
    Fill(w);
    AddFirstSubtractSecond(w);
    // Cleared after the list is built, so that only the reports of the combining itself are
    // compared.
    TestContextNotifier().Clear();
    notifier_.Clear();
    w.Form->cmdCombineClick();
    EXPECT_EQ(ReportLines(TestContextNotifier().Seen()),
              (std::vector<std::string>{"Status: Adding: s0.rd", "Status: Subtracting: s1.rd"}));
    EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));
}

TEST_F(CombineWithAnchorTest, ScansAddedOnTheGridAllWeighTheSameWhateverTheirOrder) {
    // Per 100 s: the anchor 5000 at 10°, a scan to 15° of 1000 and one of 4000 to 14°. Each
    // point is the mean of the scans that reach it: (5000 + 1000 + 4000) / 3 at 10°, and the
    // one scan that reaches 15° there.
    scans = {{10, 1, 15, 100, {1000, 1000, 1000, 1000, 1000, 1000}, {}}, {10, 1, 14, 100, {4000, 4000, 4000, 4000, 4000}, {}}};
    for (const std::vector<int>& order : {std::vector<int>{0, 1}, std::vector<int>{1, 0}}) {
        TCombineWithAnchor w(TestContextNotifier());
        Fill(w);
        for (const int scan : order) {
            w.Form->ScanIndex = scan;
            w.Form->cmdAddToListClick();
        }
        w.Form->cmdCombineClick();
        // The longer scan extends the result to 15, one point past the anchor's end.
        ASSERT_EQ(w.ResultCounts.size(), 6u);
        EXPECT_EQ(w.ResultCounts[0], 3333) << order[0];
        // The anchor's last point is 500 / 2 × 100 = 25000 per 100 s, so the mean is 30000 / 3 =
        // 10000.
        EXPECT_EQ(w.ResultCounts[4], (25000 + 1000 + 4000) / 3) << order[0];
        EXPECT_EQ(w.ResultCounts[5], 1000) << order[0];
        // The deviation of a mean of three: √(500² + √1000² + √4000²) / 3.
        EXPECT_NEAR(w.ResultESD[0], std::sqrt(250000.0f + 1000 + 4000) / 3, 0.01f) << order[0];
        EXPECT_NEAR(w.ResultESD[5], std::sqrt(1000.0f), 0.01f) << order[0];
        EXPECT_FLOAT_EQ(w.ResultTimePerStep, 100);
    }
}

TEST_F(CombineWithAnchorTest, WithoutGetScanOnlyTheAnchorIsNormalised) {
    TCombineWithAnchor w(TestContextNotifier());
    Fill(w);
    // The list still gets its entries below, but no data can be fetched for them, so they add
    // nothing to the result.
    w.OnGetScan = nullptr;
    w.Form->cmdAddAllClick();
    w.Form->cmdCombineClick();
    EXPECT_EQ(w.ResultCounts, (TDynamicIntegerarray{5000, 10000, 15000, 20000, 25000}));
    // The deviation is scaled by the same 50 as the count, giving 500; the root of the scaled 5000
    // would be about 71.
    EXPECT_FLOAT_EQ(w.ResultESD[0], 10.0f / 2 * 100);
}

TEST_F(CombineWithAnchorTest, AScanWithoutCountingTimeIsRefused) {
    // Counts per 100 seconds need a counting time; without one the result would be nonsense
    // labelled 100 s per step.
    for (const int which : {0, 1, -1}) {  // the first or second other scan, or the anchor
        TCombineWithAnchor w(TestContextNotifier());
        Fill(w);
        // Set anew in each round, because the round before has put one of the times to 0. The
        // number of scans stays two, matching the names made in Fill.
        scans = {{10, 1, 14, 3, {16, 16, 16, 16, 16}, {}}, {10, 1, 14, 5, {9, 9, 9, 9, 9}, {}}};
        AddFirstSubtractSecond(w);
        w.Form->cmdCombineClick();
        // A successful combining comes first, so the checks at the end show that the refused one
        // withdraws Accept and leaves the earlier result alone.
        ASSERT_TRUE(w.Form->AcceptEnabled);
        combined = 0;
        if (which >= 0) {
            scans[static_cast<std::size_t>(which)].time = 0;
        } else {
            // The anchor's own copy is changed, since each combining starts from that and not from
            // the result.
            w.AnchorTimePerStep = -1;
        }
        const TDynamicIntegerarray before = w.ResultCounts;
        try {
            w.Form->cmdCombineClick();
            FAIL() << which;
        } catch (const AssertionFailure& e) {
            FAIL() << e.what();
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(),
                         "Scans without a counting time cannot be combined: every scan needs a time per step above 0.");
        }
        EXPECT_FALSE(w.Form->AcceptEnabled) << which;
        EXPECT_EQ(combined, 0) << which;
        EXPECT_EQ(w.ResultCounts, before) << which;
    }
}

TEST_F(CombineWithAnchorTest, AScanWithoutAUsableStepIsRefusedInPlainWords) {
    // A scan of another step goes through the grid, which cannot take a scan without a step.
    for (const float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        TCombineWithAnchor w(TestContextNotifier());
        Fill(w);
        scans = {{10, step, 14, 3, {16, 16, 16, 16, 16}, {}}};
        w.Form->cmdAddToListClick();
        ExpectRaises([&] { w.Form->cmdCombineClick(); }, "The scan has no valid step size.");
        EXPECT_FALSE(w.Form->AcceptEnabled) << step;
        EXPECT_EQ(combined, 0) << step;
    }
}

TEST_F(CombineWithAnchorTest, ACountingTimeOfZeroLeavesTheCounts) {
    TDynamicIntegerarray counts{7, 8};
    TDynamicSinglearray esd{1, 2};
    TCombineWithAnchor::NormalizeCounts(counts, esd, 0);
    EXPECT_EQ(counts, (TDynamicIntegerarray{7, 8}));
    EXPECT_EQ(esd, (TDynamicSinglearray{1, 2}));
    // The factor is 100 / 50 = 2.
    TCombineWithAnchor::NormalizeCounts(counts, esd, 50);
    EXPECT_EQ(counts, (TDynamicIntegerarray{14, 16}));
}

TEST_F(CombineWithAnchorTest, ListEditing) {
    TCombineWithAnchor w(TestContextNotifier());
    Fill(w);
    auto& f = *w.Form;
    EXPECT_FALSE(f.CombineEnabled);
    EXPECT_FALSE(f.DeleteEnabled);
    EXPECT_EQ(f.Cells.size(), 2u);  // titles and one empty row
    f.cmdDeleteClick();             // nothing to delete
    f.cmdAddAllClick();
    // Duplicates are allowed; the list is not checked for scans it already holds.
    f.cmdAddAllClick();  // every scan twice
    ASSERT_EQ(f.CombineList.size(), 4u);
    EXPECT_EQ(f.Cells[0], (std::vector<std::string>{"No.", "Action", "Scale factor", "Scan"}));
    // Row 0 holds the titles, so row 4 is list item 3: the second scan, added the second time.
    EXPECT_EQ(f.Cells[4], (std::vector<std::string>{"4", "Add", "1.0000", "/d/s1.rd"}));
    EXPECT_TRUE(f.CombineEnabled);
    // Deleting the marked rows 2 and 3 keeps the first and fourth items and selects row 2.
    f.CombineList[3].ScaleFactor = 4;
    // Marks are grid rows counted from 1, so these are list items 1 and 2.
    f.MarkedRows = {2, 3};
    f.cmdDeleteClick();
    ASSERT_EQ(f.CombineList.size(), 2u);
    EXPECT_FLOAT_EQ(f.CombineList[1].ScaleFactor, 4);
    EXPECT_EQ(f.SelectedRow, 2);
    // Without marks the current row goes.
    f.cmdDeleteClick();
    ASSERT_EQ(f.CombineList.size(), 1u);
    EXPECT_EQ(f.SelectedRow, 1);
    f.cmdDeleteClick();
    EXPECT_TRUE(f.CombineList.empty());
    EXPECT_FALSE(f.DeleteEnabled);
    EXPECT_FALSE(f.CombineEnabled);
}

TEST_F(CombineWithAnchorTest, AChangedListMustBeCombinedAgainBeforeAccept) {
    // The result on show is that of the list as it was combined: once the list changes, Accept
    // waits for "Combine" so that what is accepted is what the list says.
    for (int change = 0; change < 3; ++change) {
        TCombineWithAnchor w(TestContextNotifier());
        Fill(w);
        auto& f = *w.Form;
        f.cmdAddToListClick();
        f.cmdCombineClick();
        ASSERT_TRUE(f.AcceptEnabled);
        if (change == 0) f.cmdAddToListClick();
        if (change == 1) f.cmdAddAllClick();
        if (change == 2) f.cmdDeleteClick();
        EXPECT_FALSE(f.AcceptEnabled) << change;
        // The deletion removed the only item, so in that round there is nothing left to combine.
        if (change < 2) {
            f.cmdCombineClick();
            EXPECT_TRUE(f.AcceptEnabled) << change;
        }
    }
}

TEST_F(CombineWithAnchorTest, AcceptAndCloseComplete) {
    TCombineWithAnchor w(TestContextNotifier());
    Fill(w);
    w.Form->cmdAcceptClick();
    // A second closing after Accept: it must neither take the acceptance back nor queue another
    // completion.
    w.Form->FormKeyUp(27);
    EXPECT_TRUE(w.Accepted);
    EXPECT_EQ(completions, 0);
    dispatcher.RunAll();
    EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace qv::test

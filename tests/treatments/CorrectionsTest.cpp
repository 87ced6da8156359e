// Outlier and beam-overflow corrections: the routines, the sets, the treatments in a batch and
// the dialog rules.
#include <algorithm>
#include <cmath>
#include <vector>

#include "../common/TestData.h"
#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/Errors.h"
#include "formats/OpenFile.h"
#include "treatments/BatchManager.h"
#include "treatments/CorrectBeamOverflow.h"
#include "treatments/CorrectOutliers.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

// ---- Outliers --------------------------------------------------------------------------------

TEST(OutliersTest, SpikesAndDips) {
    struct Case {
        const char* what;
        bool groups;
        int range;
        TDynamicIntegerarray in, out;
    };
    const Case cases[] = {
        {"spike", false, 0, {100, 100, 1000, 100, 100}, {100, 100, 100, 100, 100}},
        {"dip", false, 0, {400, 400, 0, 400, 400}, {400, 400, 400, 400, 400}},
        {"within the limit", false, 0, {100, 100, 139, 100, 100}, {100, 100, 139, 100, 100}},
        {"prediction 0", false, 0, {0, 0, 50, 0, 0}, {0, 0, 50, 0, 0}},
        {"shorter than a window", false, 1, {100, 100, 1000, 100, 100}, {100, 100, 1000, 100, 100}},
        {"6 points", false, 1, {100, 100, 100, 900, 100, 100, 100}, {100, 100, 100, 100, 100, 100, 100}},
        {"group of three", true, 0, {100, 100, 900, 900, 900, 100, 100}, {100, 100, 100, 100, 100, 100, 100}},
        {"group of two dips", true, 0, {400, 400, 400, 0, 0, 400, 400}, {400, 400, 400, 400, 400, 400, 400}},
    };
    for (const Case& c : cases) {
        TDynamicIntegerarray out;
        OutliersCorrection(c.groups, c.range, c.in, out);
        EXPECT_EQ(out, c.out) << c.what;
    }
    TDynamicIntegerarray out;
    try {
        OutliersCorrection(true, 4, {1, 2, 3}, out);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "UCorrectOutliers - OutliersCorrection: Convolution range invalid.");
    }
}

using OutlierTreatmentTest = TreatmentsTest;

// Flat counts of 100, longer than any window, with a dropout, a spike and (groups) a group of
// three spikes and a pair of dips: every outlier goes and no good count changes, whatever the
// window.
TEST(OutliersTest, OutliersOnAFlatScanLeaveTheirNeighboursAlone) {
    for (bool groups : {false, true}) {
        for (int range = 0; range <= (groups ? 3 : 4); ++range) {
            SCOPED_TRACE(::testing::Message() << (groups ? "groups" : "singles") << " range " << range);
            TDynamicIntegerarray counts(80, 100);
            counts[12] = 0;
            counts[30] = 1000;
            if (groups) {
                counts[47] = counts[48] = counts[49] = 1000;
                counts[64] = counts[65] = 20;
            }
            TDynamicIntegerarray out;
            OutliersCorrection(groups, range, counts, out);
            EXPECT_EQ(out, TDynamicIntegerarray(80, 100));
        }
    }
    // A group of one to three spikes or dips of every size, and a spike elsewhere. Only singles:
    // a group of two or three is no single outlier and may stay, but no good count changes
    // because of it, also where the widest window's negative outermost coefficient drags the
    // predictions of the points five and six away from it. Every group that stands clear of the
    // limit goes whole where groups are corrected, and so does a single point in either mode.
    for (bool groups : {false, true}) {
        for (int range = 0; range <= (groups ? 3 : 4); ++range) {
            for (std::int32_t level : {20, 100, 1000}) {
                for (std::size_t size : {1u, 2u, 3u}) {
                    for (double factor : {0.0, 0.3, 0.5, 2.0, 3.0, 10.0, 100.0}) {
                        const auto group = static_cast<std::int32_t>(level * factor);
                        SCOPED_TRACE(::testing::Message() << (groups ? "groups" : "singles") << " range " << range
                                                          << ", level " << level << ", " << size << " of " << group);
                        TDynamicIntegerarray counts(100, level);
                        for (std::size_t k = 0; k < size; ++k) counts[40 + k] = group;
                        counts[80] = 10 * level + 100;
                        TDynamicIntegerarray out;
                        OutliersCorrection(groups, range, counts, out);
                        for (std::size_t i = 0; i < out.size(); ++i) {
                            if (i < 40 || i >= 40 + size) {
                                EXPECT_EQ(out[i], level) << "at " << i;
                            }
                        }
                        if ((groups || size == 1) && (factor >= 10 || (factor == 0 && level >= 100))) {
                            EXPECT_EQ(out, TDynamicIntegerarray(100, level));
                        }
                    }
                }
            }
        }
    }
}

// A real scan: a dropout (377 set to 0, on the foot of a peak), a spike and a group of three
// spikes put into the background of sample2.uxd. The correction of the damaged scan equals the
// correction of the scan as measured except at the damaged points, which come back close to what
// was measured (only singles: except at the group, which may stay).
TEST_F(OutlierTreatmentTest, OutliersInARealScanAreReplacedAndTheirNeighboursKept) {
    StagingDocument doc;
    ASSERT_EQ(OpenFile(SharedScan("sample2.uxd"), doc, GetUserSettings()), 0);
    const TDynamicIntegerarray measured = doc.Scans[0].IOBS;
    ASSERT_EQ(measured.size(), 876u);
    ASSERT_EQ(measured[200], 377);
    for (bool groups : {false, true}) {
        for (int range = 0; range <= (groups ? 3 : 4); ++range) {
            SCOPED_TRACE(::testing::Message() << (groups ? "groups" : "singles") << " range " << range);
            TDynamicIntegerarray base;
            OutliersCorrection(groups, range, measured, base);
            TDynamicIntegerarray damaged = measured;
            damaged[200] = 0;
            damaged[350] += 3000;
            std::vector<std::size_t> hit{200, 350};
            for (std::size_t i : {770u, 771u, 772u}) damaged[i] += 2500;
            if (groups) hit.insert(hit.end(), {770, 771, 772});
            TDynamicIntegerarray out;
            OutliersCorrection(groups, range, damaged, out);
            for (std::size_t i = 0; i < out.size(); ++i) {
                if (!groups && i >= 770 && i <= 772) continue;  // only singles: the group may stay
                if (std::find(hit.begin(), hit.end(), i) == hit.end()) {
                    EXPECT_EQ(out[i], base[i]) << i;
                } else {
                    EXPECT_NEAR(out[i], measured[i], 5 * std::sqrt(measured[i])) << i;
                }
            }
        }
    }
}

TEST_F(OutlierTreatmentTest, SetTextsAndTreatment) {
    TPSCorrectOutliers set;
    set.CorrectGroups = true;
    set.ConvolutionRange = oc8Points;
    EXPECT_TRUE(set.GetParameterValues().ends_with(";1;8;"));
    EXPECT_TRUE(set.GetInfo().starts_with("Correction mode = \"Singles and groups\";Convolution range = \"8\";"));
    EXPECT_THROW(TPSCorrectOutliers::CreateFromString("x", "1;a;0;5;"), Exception);
    EXPECT_EQ(TPSCorrectOutliers::CreateFromString("x", "1;a;1;12;")->ConvolutionRange, oc12Points);

    TCorrectOutliers t{test::ProgramContext()};
    t.FudtIntensities = {100, 100, 1000, 100, 100};
    t.FudtBackIntensities = {10, 10, 10, 10, 10};
    t.FudtESD = {10, 10, 31.6f, 10, 10};
    t.ExecuteBatch("Default");
    EXPECT_TRUE(t.FExecuted);
    EXPECT_EQ(t.FudtIntensities[2], 100);
    EXPECT_EQ(t.FudtESD, (TDynamicSinglearray{10, 10, 10, 10, 10}));
}

TEST_F(OutlierTreatmentTest, DialogRangeListFollowsTheMode) {
    auto sets = TColPSCorrectOutliers::Create(UserRegistry());
    auto set = std::make_unique<TPSCorrectOutliers>();
    set->Name = "Wide";
    set->ConvolutionRange = oc12Points;
    sets->StoreParameterSet(std::move(set), GetUserSettings());
    TfrmCorrectOutliers form{GetUserSettings(), UserRegistry()};
    form.FobjParameterSets = sets.get();
    form.FormShow();
    EXPECT_EQ(form.ModeIndex, 1);
    EXPECT_EQ(form.RangeItems, (std::vector<int>{4, 6, 8, 10, 12}));
    EXPECT_EQ(form.RangeIndex, 4);
    form.ModeClick(0);  // not focused: nothing stored
    EXPECT_EQ(form.RangeItems, (std::vector<int>{4, 6, 8, 10}));
    EXPECT_EQ(form.RangeIndex, 3);
    EXPECT_EQ(sets->GetCurrentName(), "Wide");
    form.RadioFocus(true);
    form.ModeClick(0);
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");
    EXPECT_TRUE(sets->GetCorrectGroups());
    EXPECT_EQ(sets->GetConvolutionRange(), oc10Points);
}

// ---- Beam overflow ---------------------------------------------------------------------------

TEST(BeamOverflowTest, ZonesOfTheCorrection) {
    EXPECT_NEAR(BeamOverflowTheta0(1, 240, 10), 24.7635, 1e-3);
    TDynamicIntegerarray counts{1000, 1000, 1000};
    // 20° full, 49.5° partial, 60° untouched.
    ASSERT_TRUE(CorrectBeamOverflowCounts(counts, 1, 240, 10, 20, 29.5f));
    EXPECT_NEAR(counts[0], 2412, 1);
    const double theta = 49.5 / 2, rad = 1 * M_PI / 180;
    const double partial = 10 * std::sin(theta * M_PI / 180) / (rad * (480 + 10 * std::cos(theta * M_PI / 180))) + 0.5;
    EXPECT_NEAR(counts[1], 1000 / partial, 1);
    EXPECT_NE(counts[1], 1000);
    EXPECT_EQ(counts[2], 1000);
    EXPECT_TRUE(BeamOverflowValid(1, 240, 10));
    EXPECT_FALSE(BeamOverflowValid(1, 240, 1));
}

using BeamOverflowTreatmentTest = TreatmentsTest;

TEST_F(BeamOverflowTreatmentTest, FailureStopsWithAWarningAndKeepsWhatWasDone) {
    TDynamicIntegerarray counts{1000, 1000, 1000};
    EXPECT_FALSE(CorrectBeamOverflowCounts(counts, 1, 240, 10, 20, -20));  // the second point is at 0°
    EXPECT_NEAR(counts[0], 2412, 1);
    EXPECT_EQ(counts[1], 1000);
    EXPECT_EQ(counts[2], 1000);
    ASSERT_EQ(notifier_.Events().size(), 1u);
    EXPECT_EQ(notifier_.Events()[0].message.text, "Combination of parameters is not valid");
}

TEST_F(BeamOverflowTreatmentTest, BatchStepCorrectsArraysAndPeaksAndRefusesAutomaticSlits) {
    RegisterTreatmentClasses();
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    TMeasurementParameter& scan = runner.FudtScans[0];
    scan = Scan(2, 20, 40);
    scan.IOBS = {1000, 1000};
    scan.DIVSLIT = 1;
    TOptional options;
    auto table = std::make_unique<TPeakTable>();
    table->NOOFPEAKS = 1;
    table->TWOTHETA[1] = 20;
    table->PEAKHEIGHT[1] = 1000;
    table->PEAKBACKGR[1] = 100;
    runner.FOptions = &options;
    runner.FPeakTable = table.get();
    std::string log;
    runner.FOnAfterTreatment = [&log](TBatchManager& b) { log = b.FLogText; };

    scan.DIVSLITTYPE = 1;
    scan.SCANAXIS = 5;
    runner.RunBatchTreatment("actCorrectBeamOverflow", "Default");
    EXPECT_EQ(log, "Correct Beam Overflow;not allowed with scan axis PHI;");  // the axis text wins
    scan.SCANAXIS = 1;
    runner.RunBatchTreatment("actCorrectBeamOverflow", "Default");
    EXPECT_EQ(log, "Correct Beam Overflow;not executed, Automatic Divergence Slit was used;");
    scan.DIVSLITTYPE = 0;
    runner.RunBatchTreatment("actCorrectBeamOverflow", "Default");
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{2412, 1000}));
    ASSERT_EQ(scan.IOBSESD.size(), 2u);
    EXPECT_NEAR(scan.IOBSESD[0], std::sqrt(1000.0) * 2.4122, 0.01);
    EXPECT_EQ(table->PEAKHEIGHT[1], 2412);
    EXPECT_EQ(table->PEAKBACKGR[1], 241);
}

TEST_F(BeamOverflowTreatmentTest, DialogRefusesAnInvalidCombination) {
    auto sets = TColPSCorrectBeamOverflow::Create(UserRegistry());
    TfrmCorrectBeamOverflow form{GetUserSettings(), UserRegistry()};
    form.SetScanValues(100, 240, 1);
    form.FobjParameterSets = sets.get();
    int actions = 0;
    form.FOnAction = [&actions](TfrmTreatment&) { ++actions; };
    form.FormShow();
    EXPECT_EQ(form.SlitSize.Text, "1.00");
    EXPECT_EQ(form.SlitSizeMm.Text, "1.75");
    EXPECT_EQ(form.GonioRadius.Text, "240.0");
    EXPECT_EQ(form.SampleLength.Text, "10.0");
    form.LengthTyped("1");
    form.cmdActionClick();
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(form.AcceptEnabled);
    ASSERT_EQ(notifier_.Events().size(), 1u);
    EXPECT_EQ(notifier_.Events()[0].message.text, "Combination of parameters is not valid");
    form.LengthTyped("20");
    form.cmdActionClick();
    EXPECT_EQ(actions, 1);
    form.LengthLeft();
    EXPECT_FLOAT_EQ(sets->GetSampleLength(), 20);

    TfrmCorrectBeamOverflow edit(GetUserSettings(), UserRegistry(), true);
    edit.FobjParameterSets = sets.get();
    edit.FormShow();
    EXPECT_EQ(edit.SlitSize.Text, "ACTUAL");
}

// Leaving the sample length shows the length that the correction uses: a length beyond 1..100 mm
// is clamped, a text that is no number keeps the length before it.
TEST_F(BeamOverflowTreatmentTest, LeavingTheSampleLengthShowsTheLengthUsed) {
    auto sets = TColPSCorrectBeamOverflow::Create(UserRegistry());
    TfrmCorrectBeamOverflow form{GetUserSettings(), UserRegistry()};
    form.SetScanValues(100, 240, 0.25f);
    form.FobjParameterSets = sets.get();
    form.FormShow();
    struct Case {
        const char* typed;
        const char* shown;
        float stored;
    };
    for (const Case& c : {Case{"15", "15.0", 15}, Case{"12,5", "12.5", 12.5f}, Case{"abc", "12.5", 12.5f},
                          Case{"500", "100.0", 100}, Case{"0.2", "1.0", 1}}) {
        form.LengthTyped(c.typed);
        form.LengthLeft();
        EXPECT_EQ(form.SampleLength.Text, c.shown) << c.typed;
        EXPECT_FLOAT_EQ(sets->GetSampleLength(), c.stored) << c.typed;
    }
}

}  // namespace
}  // namespace qv::test

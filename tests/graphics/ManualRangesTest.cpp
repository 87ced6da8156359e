#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "core/UserSettings.h"
#include "core/Anodes.h"
#include "graphics/ManualRanges.h"

namespace qv {
namespace {

constexpr float kLambda = 1.540598f;

// A dialog opened on 30..40 deg of a scan 20..80 in steps of 0.02, intensities 10..2000.
ManualRangesForm Opened(std::uint8_t positionUnit = 2, std::uint8_t intensityUnit = 0) {
    ManualRangesForm f;
    f.InitialStart = 30, f.InitialEnd = 40;
    f.Wavelength = kLambda;
    f.MinIntensity = 10, f.MaxIntensity = 2000;
    f.TimePerStep = 2;
    f.LowerLimit = 20, f.UpperLimit = 80;
    f.Step = 0.02f;
    f.PositionUnit = positionUnit;
    f.IntensityUnit = intensityUnit;
    f.ScanAxis = 0;
    f.Show();
    return f;
}

TEST(ManualRanges, ShowsPositionsOrDSpacingsInCountsOrCountsPerSecond) {
    ManualRangesForm f = Opened();
    EXPECT_EQ(f.StartLabel, "&Start pos. [\xB0" "2Th.]:");
    EXPECT_EQ(f.MinLabel, "&Min. intensity [counts]:");
    EXPECT_DOUBLE_EQ(f.StartEdit, 30);
    EXPECT_DOUBLE_EQ(f.MaxEdit, 2000);
    EXPECT_NEAR(f.PositionEditMin, 19.99999, 1e-6);
    EXPECT_FALSE(f.LastRangeEnabled);
    EXPECT_TRUE(f.IntensityEnabled);

    f = Opened(5, 1);
    EXPECT_EQ(f.StartLabel, "&Start d-spacing [A]:");
    EXPECT_EQ(f.MaxLabel, "Ma&x. intensity [counts/s]:");
    EXPECT_FLOAT_EQ(static_cast<float>(f.StartEdit), TwoThetaToD(30, kLambda));
    EXPECT_DOUBLE_EQ(f.MaxEdit, 1000);
    EXPECT_LT(f.PositionEditMin, f.PositionEditMax);  // d of the upper limit is the smaller one
    EXPECT_FLOAT_EQ(static_cast<float>(f.PositionEditMin), TwoThetaToD(80.00001f, kLambda));

    // From 0 deg (the multi-scan views) the d-spacings have no upper bound.
    f.LowerLimit = 0, f.UpperLimit = 180;
    f.Show();
    EXPECT_GT(f.PositionEditMax, f.StartEdit);
    EXPECT_LT(f.PositionEditMin, f.EndEdit);

    for (std::uint8_t mode : {2, 4}) {
        ManualRangesForm g;
        g.ViewMode = mode;
        g.Show();
        EXPECT_FALSE(g.IntensityEnabled) << int(mode);
    }
}

TEST(ManualRanges, ApplyOrdersWidensAndConverts) {
    ManualRangesForm f = Opened();
    int applied = 0;
    f.OnApply = [&](ManualRangesForm&) { ++applied; };
    f.StartEdit = 50, f.EndEdit = 45, f.MinEdit = 900, f.MaxEdit = 100;
    f.Apply();
    EXPECT_EQ(applied, 1);
    EXPECT_FLOAT_EQ(f.ResultStart, 45);
    EXPECT_FLOAT_EQ(f.ResultEnd, 50);
    EXPECT_FLOAT_EQ(f.ResultMin, 100);
    EXPECT_FLOAT_EQ(f.ResultMax, 900);
    EXPECT_TRUE(f.LastRangeEnabled);
    EXPECT_FLOAT_EQ(f.PreviousStart, 30);  // the range the dialog opened with
    EXPECT_FLOAT_EQ(f.PreviousMax, 2000);

    // One step is widened by two steps on each side within the limits; the edits show the
    // opening range again.
    f.StartEdit = 79.98, f.EndEdit = 80;
    f.Apply();
    EXPECT_NEAR(f.ResultStart, 79.94, 1e-4);
    EXPECT_FLOAT_EQ(f.ResultEnd, 80);
    EXPECT_DOUBLE_EQ(f.StartEdit, 30);
    EXPECT_DOUBLE_EQ(f.EndEdit, 40);
    EXPECT_FLOAT_EQ(f.PreviousStart, 45);  // the range applied before

    f.GetPreviousRange();
    EXPECT_DOUBLE_EQ(f.StartEdit, 45);
    EXPECT_DOUBLE_EQ(f.EndEdit, 50);
}

TEST(ManualRanges, ApplyKeepsTypedPositionsWithinTheLimits) {
    struct Case {
        std::uint8_t unit;
        double start, end;
    };
    // Degrees far beyond the scan 20..80, and d-spacings of 0 and of a huge value.
    for (const Case& c : {Case{2, -100, 1000}, Case{2, 1000, -100}, Case{5, 1e6, 0}}) {
        ManualRangesForm f = Opened(c.unit);
        f.StartEdit = c.start, f.EndEdit = c.end;
        f.MinEdit = -1e12, f.MaxEdit = 1e12;
        f.Apply();
        EXPECT_NEAR(f.ResultStart, 20, 1e-3) << int(c.unit) << " " << c.start;
        EXPECT_NEAR(f.ResultEnd, 80, 1e-3) << int(c.unit) << " " << c.start;
        EXPECT_FLOAT_EQ(f.ResultMin, -1e8f);
        EXPECT_FLOAT_EQ(f.ResultMax, 1e8f);
    }
}

TEST(ManualRanges, DSpacingsAndCountsPerSecondConvertBothWays) {
    ManualRangesForm f = Opened(5, 1);
    // A start d-spacing smaller than the end is swapped: larger d-spacings are smaller angles.
    f.StartEdit = TwoThetaToD(60, kLambda), f.EndEdit = TwoThetaToD(50, kLambda);
    f.MinEdit = 5, f.MaxEdit = 50;
    f.Apply();
    EXPECT_NEAR(f.ResultStart, 50, 1e-3);
    EXPECT_NEAR(f.ResultEnd, 60, 1e-3);
    EXPECT_FLOAT_EQ(f.ResultMin, 10);  // counts
    EXPECT_FLOAT_EQ(f.ResultMax, 100);
    EXPECT_NEAR(f.PreviousEnd, 40, 1e-3);  // the opening range back in degrees and counts
    EXPECT_FLOAT_EQ(f.PreviousMax, 2000);

    // A second apply keeps the first applied range as the previous one, unconverted.
    f.Apply();
    EXPECT_NEAR(f.PreviousStart, 50, 1e-3);
    EXPECT_FLOAT_EQ(f.PreviousMax, 100);
    f.GetPreviousRange();
    EXPECT_NEAR(f.StartEdit, TwoThetaToD(50, kLambda), 1e-5);
    EXPECT_DOUBLE_EQ(f.MaxEdit, 50);
}

TEST(ManualRanges, CountsPerSecondWithoutATimePerStepStayCounts) {
    ManualRangesForm f;
    f.IntensityUnit = 1;
    f.TimePerStep = 0;
    f.MaxIntensity = 800;
    f.Show();
    EXPECT_DOUBLE_EQ(f.MaxEdit, 800);
    f.Apply();
    EXPECT_FLOAT_EQ(f.ResultMax, 800);
}

TEST(ManualRanges, OpeningWithoutARangeKeepsTheDocumentsPreviousOne) {
    ManualRangesForm f;
    f.PreviousStart = 33, f.PreviousEnd = 44, f.PreviousMin = 1, f.PreviousMax = 9;
    f.Show();
    EXPECT_TRUE(f.LastRangeEnabled);
    f.StartEdit = 25, f.EndEdit = 35;
    f.Apply();
    EXPECT_FLOAT_EQ(f.PreviousStart, 33);
    EXPECT_FLOAT_EQ(f.PreviousMax, 9);
}

TEST(ManualRanges, FilledFromTheCurrentView) {
    Document doc(1, GetUserSettings());
    doc.Scans[0] = test::MakeScan(20, 0.5f, 121, [](float) { return 100; });
    test::DrawingOptions(doc.Options);
    TMeasurementParameter& s = doc.Scans[0];
    s.STARTPOSITION = 30, s.ENDPOSITION = 40, s.IMINVISIBLE = 7, s.IMAXVISIBLE = 70;
    GraphicsViewState state;
    state.LastManualStart = 31;
    doc.Views.MainView = kViewAnalyze;
    ManualRangesForm f = ManualRangesFromDocument(doc, state);
    EXPECT_EQ(f.InitialStart, 30);
    EXPECT_EQ(f.MaxIntensity, 70);
    EXPECT_EQ(f.TimePerStep, 2);
    EXPECT_EQ(f.UpperLimit, 80);
    EXPECT_EQ(f.Step, 0.5f);
    EXPECT_EQ(f.PreviousStart, 31);

    doc.Views.MainView = kViewPattern;
    doc.SearchParameter.TMIN = 12, doc.SearchParameter.TMAXORG = 99;
    f = ManualRangesFromDocument(doc, state);
    EXPECT_EQ(f.InitialStart, 12);
    EXPECT_EQ(f.UpperLimit, 99);
    EXPECT_EQ(f.ViewMode, kViewPattern);
    doc.Views.MainView = kView3D;
    doc.MultiXStart = 21;
    f = ManualRangesFromDocument(doc, state);
    EXPECT_EQ(f.InitialStart, 21);
    EXPECT_EQ(f.LowerLimit, 0);
    EXPECT_EQ(f.UpperLimit, 180);
    // Scans along another axis keep their own range within the limits.
    doc.MultiXFullStart = -12, doc.MultiXFullEnd = 350;
    f = ManualRangesFromDocument(doc, state);
    EXPECT_EQ(f.LowerLimit, -12);
    EXPECT_EQ(f.UpperLimit, 350);
}

}  // namespace
}  // namespace qv

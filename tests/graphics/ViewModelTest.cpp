#include <optional>

#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "graphics/BlackOnWhite.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "graphics/ViewModel.h"

namespace qv {
namespace {

class ViewModelTest : public ::testing::Test {
protected:
    ViewModelTest() : doc(1, GetUserSettings()) {
        doc.Scans[0] = test::MakeScan(20, 0.5f, 121, [](float) { return 100; });
        test::DrawingOptions(doc.Options);
        doc.Views = {kViewAnalyze, kSecondOverview};
    }
    Document doc;
};

TEST_F(ViewModelTest, MultiScanViewsNeedTwoScansAndAnIdleDocument) {
    EXPECT_TRUE(CanShowAnalyzeView(doc, false));
    EXPECT_FALSE(CanShow2DView(doc));
    EXPECT_FALSE(CanShow3DView(doc));
    EXPECT_FALSE(CanShowCompareView(doc));
    EXPECT_FALSE(CanShowIsolinesView(doc));
    EXPECT_FALSE(CanShowPatternView(doc, false));  // no visible accepted pattern
    doc.SearchParameter.Patterns.emplace_back();
    EXPECT_FALSE(CanShowPatternView(doc, false));
    EXPECT_TRUE(CanShowSecondPatternView(doc));  // accepted patterns, visible or not
    doc.SearchParameter.Patterns[0].VISIBLE = true;
    EXPECT_TRUE(CanShowPatternView(doc, false));
    EXPECT_TRUE(CanShowSeparatePatterns(doc));

    doc.Scans.push_back(doc.Scans[0]);
    EXPECT_TRUE(CanShow2DView(doc));
    EXPECT_TRUE(CanShowIsolinesView(doc));
    doc.Begin(DocumentActivity::Treatment);
    EXPECT_FALSE(CanShow3DView(doc));
    EXPECT_FALSE(CanShowAnalyzeView(doc, false));
    EXPECT_TRUE(CanShowAnalyzeView(doc, true));  // busy only with a modeless dialog
}

// A view tab switches when its view has data and the document is idle; a retrieval window (busy
// with a modeless dialog) keeps only the single-scan views open.
TEST_F(ViewModelTest, AViewTabSwitchesWithDataAndAnIdleDocumentOrARetrievalWindow) {
    doc.SearchParameter.Patterns.emplace_back();
    doc.SearchParameter.Patterns[0].VISIBLE = true;
    using A = DocumentActivity;
    struct Case {
        const char* what;
        std::uint8_t mode;
        bool twoScans;
        A activity;
        bool allowed;
    };
    const Case cases[] = {
        {"analyze, idle", kViewAnalyze, false, A::Idle, true},
        {"analyze, busy", kViewAnalyze, false, A::Treatment, false},
        {"analyze, retrieval window", kViewAnalyze, false, A::PatternWindow, true},
        {"pattern, retrieval window", kViewPattern, false, A::PatternWindow, true},
        {"2D, one scan", kView2D, false, A::Idle, false},
        {"2D, two scans", kView2D, true, A::Idle, true},
        {"3D, two scans, retrieval window", kView3D, true, A::PatternWindow, false},
        {"isolines, two scans, busy", kViewIsolines, true, A::Batch, false},
    };
    const TMeasurementParameter scan = doc.Scans[0];
    for (const Case& c : cases) {
        doc.Scans.assign(c.twoScans ? 2 : 1, scan);
        if (c.activity != A::Idle) {
            ASSERT_TRUE(doc.Begin(c.activity)) << c.what;
        }
        EXPECT_EQ(ViewTabSwitchAllowed(doc, c.mode), c.allowed) << c.what;
        if (c.activity != A::Idle) doc.End(c.activity);
    }
    ASSERT_FALSE(doc.Busy());
    doc.SearchParameter.Patterns[0].VISIBLE = false;
    EXPECT_FALSE(ViewTabSwitchAllowed(doc, kViewPattern));
}

TEST_F(ViewModelTest, DifferencePlotAndFWHMNeedPeaksAndTheAnalyzeView) {
    EXPECT_FALSE(CanShowDifferencePlot(doc));
    doc.PeakTable->NOOFPEAKS = 1;
    EXPECT_TRUE(CanShowDifferencePlot(doc));
    EXPECT_TRUE(CanShowFWHMStatistics(doc));
    EXPECT_TRUE(CanShowZoomOverview(doc));
    doc.Views.MainView = kView3D;
    EXPECT_FALSE(CanShowFWHMStatistics(doc));
    EXPECT_FALSE(CanShowZoomOverview(doc));
    // The secondary mode is left as it is; the rules only decide what may be chosen next.
    doc.Views.SecondaryView = kSecondSeparate;
    EXPECT_TRUE(IsSecondGraphSeparate(doc));
    EXPECT_FALSE(CanShowSeparatePatterns(doc));
    EXPECT_TRUE(SecondGraphHasContent(doc) == false);
    doc.Views.SecondaryView = kSecondDifferences;
    EXPECT_TRUE(SecondGraphHasContent(doc));
    doc.Views.SecondaryView = kSecondOverview;
    EXPECT_FALSE(SecondGraphHasContent(doc));
}

TEST_F(ViewModelTest, CyclesAndTogglesWrapAndLeaveUnknownValues) {
    struct Case {
        std::uint8_t from, x, y;
    };
    for (const Case& c : {Case{1, 2, 2}, Case{3, 4, 1}, Case{5, 1, 5}, Case{0, 0, 0}, Case{9, 9, 9}}) {
        doc.Options.ANGLESCALE = c.from;
        doc.Options.INTENSCALE = c.from;
        CycleXAxis(doc);
        CycleYAxis(doc);
        EXPECT_EQ(doc.Options.ANGLESCALE, c.x) << int(c.from);
        EXPECT_EQ(doc.Options.INTENSCALE, c.y) << int(c.from);
    }
    const bool units = doc.Options.INTENUNITS;
    ToggleCPS(doc);
    EXPECT_NE(doc.Options.INTENUNITS, units);
    ToggleCPS(doc);
    EXPECT_EQ(doc.Options.INTENUNITS, units);
}

TEST_F(ViewModelTest, ZoomPreviousNeedsAStoredWindowThatDiffers) {
    ClearZoomPrevious(doc);
    EXPECT_FALSE(CanZoomPrevious(doc));
    doc.ZoomPrevXStart = doc.Scans[0].STARTPOSITION;
    doc.ZoomPrevXEnd = doc.Scans[0].ENDPOSITION;
    EXPECT_FALSE(CanZoomPrevious(doc));
    doc.ZoomPrevXEnd = 50;
    EXPECT_TRUE(CanZoomPrevious(doc));
    // The pattern view compares with its own window.
    doc.Views.MainView = kViewPattern;
    doc.SearchParameter.TMIN = doc.ZoomPrevXStart;
    doc.SearchParameter.TMAX = 50;
    EXPECT_FALSE(CanZoomPrevious(doc));
}

TEST_F(ViewModelTest, ZoomedStateAndScrollBars) {
    EXPECT_FALSE(IsZoomed(doc));
    EXPECT_FALSE(MainScrollBarVisibility(doc).Horizontal);
    doc.Options.CUTINTENSITY = true;  // whole x range shown, but intensity zoom on
    EXPECT_TRUE(IsZoomed(doc));
    doc.Options.CUTINTENSITY = false;
    doc.Scans[0].NOOFDATAPOINTS = 60;
    EXPECT_TRUE(IsZoomed(doc));
    EXPECT_TRUE(MainScrollBarVisibility(doc).Horizontal);
    EXPECT_TRUE(MainScrollBarVisibility(doc).Applies);
    doc.Views.MainView = kViewIsolines;
    EXPECT_TRUE(IsZoomed(doc));
    EXPECT_FALSE(MainScrollBarVisibility(doc).Applies);  // the chart keeps the bars as they were
    doc.Views.MainView = kView2D;  // never a vertical bar, even with intensity zoom
    doc.Options.CUTINTENSITY = true;
    EXPECT_FALSE(MainScrollBarVisibility(doc).Vertical);
}

TEST_F(ViewModelTest, VerticalScrollBarSpansTheHiddenIntensities) {
    TMeasurementParameter& s = doc.Scans[0];
    s.IMAXORG = 1000, s.IMINORG = 0, s.IMINVISIBLE = 100, s.IMAXVISIBLE = 400;
    doc.Options.CUTINTENSITY = true;
    EXPECT_TRUE(MainScrollBarVisibility(doc).Vertical);
    const VerticalScrollRange r = MainVerticalScrollRange(doc);
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ(r.Maximum, 700);   // the full span less the shown one
    EXPECT_EQ(r.Position, 600);  // thumb 100 counts above the bottom
    EXPECT_EQ(r.SmallChange, 7);
    EXPECT_EQ(r.LargeChange, 70);
    s.IMINVISIBLE = 0, s.IMAXVISIBLE = 1000;
    EXPECT_FALSE(MainScrollBarVisibility(doc).Vertical);
    EXPECT_FALSE(MainVerticalScrollRange(doc).Valid);
}

TEST_F(ViewModelTest, ScrollBarsMoveTheWindowAndFindItAgain) {
    TMeasurementParameter& s = doc.Scans[0];  // 20..80 in 121 points
    s.STARTPOSITION = 30, s.ENDPOSITION = 40, s.NOOFDATAPOINTS = 21, s.ADDON = 20;
    HorizontalScrollRange h = MainHorizontalScrollRange(doc);
    ASSERT_TRUE(h.Valid);
    EXPECT_EQ(h.Maximum, 100);
    EXPECT_EQ(h.Position, 20);
    ASSERT_TRUE(ScrollMainHorizontal(doc, 100));  // the last page keeps the width
    EXPECT_EQ(s.STARTPOSITION, 70);
    EXPECT_EQ(s.ENDPOSITION, 80);
    EXPECT_EQ(s.ADDON, 100);
    EXPECT_EQ(MainHorizontalScrollRange(doc).Position, 100);
    EXPECT_FALSE(ScrollMainHorizontal(doc, 121));  // beyond the data: nothing changes
    EXPECT_EQ(s.STARTPOSITION, 70);

    // The vertical bar's top is the top of the intensity range; a move keeps the height.
    s.IMAXORG = 1000, s.IMINORG = -50, s.IMINVISIBLE = 100, s.IMAXVISIBLE = 400;
    const VerticalScrollRange v = MainVerticalScrollRange(doc);
    ASSERT_TRUE(ScrollMainVertical(doc, v.Maximum, v.Maximum));  // thumb at the bottom
    EXPECT_EQ(s.IMINVISIBLE, -50);
    EXPECT_EQ(s.IMAXVISIBLE, 250);
    ASSERT_TRUE(ScrollMainVertical(doc, 123, v.Maximum));
    EXPECT_EQ(MainVerticalScrollRange(doc).Position, 123);

    // Pattern view: one position per degree; a window start below the limit is pulled back.
    doc.Views.MainView = kViewPattern;
    doc.SearchParameter.TMINORG = 10, doc.SearchParameter.TMAXORG = 100;
    doc.SearchParameter.TMIN = 5, doc.SearchParameter.TMAX = 45;
    h = MainHorizontalScrollRange(doc);
    EXPECT_EQ(h.Maximum, 50);
    EXPECT_EQ(h.Position, 0);
    EXPECT_EQ(doc.SearchParameter.TMIN, 10);
    ASSERT_TRUE(ScrollMainHorizontal(doc, 30));
    EXPECT_EQ(doc.SearchParameter.TMIN, 40);
    EXPECT_EQ(doc.SearchParameter.TMAX, 75);
    EXPECT_FALSE(ScrollMainVertical(doc, 1, 2));  // no intensity window here

    // Multi-scan views count points at the working scan's step.
    doc.Views.MainView = kViewCompare;
    doc.Scans.push_back(test::MakeScan(25, 0.25f, 100, [](float) { return 1; }));
    doc.MultiXFullStart = 20, doc.MultiXFullEnd = 80, doc.MultiXStart = 30, doc.MultiXEnd = 50;
    h = MainHorizontalScrollRange(doc);
    EXPECT_EQ(doc.MultiShownPoints, 41);
    EXPECT_EQ(h.Maximum, 80);
    EXPECT_EQ(h.Position, 20);
    ASSERT_TRUE(ScrollMainHorizontal(doc, 40));
    EXPECT_EQ(doc.MultiXStart, 40);
    EXPECT_EQ(doc.MultiXEnd, 60);
    EXPECT_EQ(doc.Scans[1].ADDON3D, 60);  // each scan on its own grid

    doc.Views.MainView = kViewIsolines;
    EXPECT_FALSE(MainHorizontalScrollRange(doc).Valid);
    EXPECT_FALSE(ScrollMainHorizontal(doc, 1));
}

TEST_F(ViewModelTest, MultiScanPointCountsBeyondAnIntStopAtTheLargest) {
    // A working scan of a tiny step beside a further scan that reaches over 100000 degrees.
    doc.Views.MainView = kView3D;
    doc.Scans[0].STEP = 1e-7f;
    doc.MultiXFullStart = doc.MultiXStart = 4.98f;
    doc.MultiXFullEnd = 113755;
    doc.MultiXEnd = 5;
    HorizontalScrollRange h = MainHorizontalScrollRange(doc);
    ASSERT_TRUE(h.Valid);
    EXPECT_EQ(doc.MultiTotalPoints, INT32_MAX);
    EXPECT_EQ(doc.MultiShownPoints, 200001);
    EXPECT_EQ(h.Maximum, INT32_MAX - 200001);
    EXPECT_EQ(h.Position, 0);
    doc.MultiXEnd = doc.MultiXFullEnd;
    h = MainHorizontalScrollRange(doc);
    EXPECT_EQ(doc.MultiShownPoints, INT32_MAX);
    EXPECT_EQ(h.Maximum, 0);
}

TEST_F(ViewModelTest, CutPeakTopsStartsAtTheAutomaticRangeAndAsksForAScaledRedrawWhenOff) {
    TMeasurementParameter& s = doc.Scans[0];
    s.IMAX = 777, s.IMINVISIBLE = 50, s.IMAXVISIBLE = 60;
    doc.MultiYHigh = 555;
    EXPECT_FALSE(ToggleCutPeakTops(doc));
    EXPECT_TRUE(doc.Options.CUTINTENSITY);
    EXPECT_TRUE(doc.Modified);
    EXPECT_EQ(s.IMINVISIBLE, 0);
    EXPECT_EQ(s.IMAXVISIBLE, 777);
    EXPECT_EQ(doc.MultiYShownHigh, 555);
    EXPECT_TRUE(ToggleCutPeakTops(doc));
    EXPECT_FALSE(doc.Options.CUTINTENSITY);
    doc.Options.SCALE = false;
    {
        ScopedForcedScale scale(doc);
        EXPECT_TRUE(doc.Options.SCALE);
    }
    EXPECT_FALSE(doc.Options.SCALE);

    // The manual range switches zoom on through the toggle and says so, once.
    GraphicsViewState state;
    EXPECT_TRUE(ApplyManualRanges(doc, state, 30, 40, 5, 50));
    EXPECT_FALSE(ApplyManualRanges(doc, state, 30, 40, 5, 50));
    EXPECT_EQ(s.IMINVISIBLE, 5);
}

TEST_F(ViewModelTest, PeakListTopRowIsTheFirstPeakRightOfTheWindowStart) {
    TPeakTable& p = *doc.PeakTable;
    EXPECT_EQ(PeakListTopRow(doc), 0);
    for (float pos : {22.0f, 30.0f, 35.0f}) p.TWOTHETA[++p.NOOFPEAKS] = pos;
    doc.Scans[0].STARTPOSITION = 30;
    EXPECT_EQ(PeakListTopRow(doc), 3);  // strictly greater: the peak at the start is left out
    doc.Scans[0].STARTPOSITION = 20;
    EXPECT_EQ(PeakListTopRow(doc), 1);
    doc.Scans[0].STARTPOSITION = 40;
    EXPECT_EQ(PeakListTopRow(doc), 0);
}

TEST_F(ViewModelTest, KAlpha2StrippingNeedsAnUnmonochromatedScanAndARatio) {
    EXPECT_TRUE(CanStripKAlpha2(doc));
    doc.Scans[0].PRIMMONOCHROM = true;
    EXPECT_FALSE(CanStripKAlpha2(doc));
    doc.Scans[0].PRIMMONOCHROM = false;
    doc.Options.KA2KA1RATIO = 0;
    EXPECT_FALSE(CanStripKAlpha2(doc));
}

TEST_F(ViewModelTest, ManualRangesSetTheWindowOfTheCurrentView) {
    GraphicsViewState state;
    ApplyManualRanges(doc, state, 30, 40, 10.5f, 2000.4f);
    const TMeasurementParameter& s = doc.Scans[0];
    EXPECT_TRUE(doc.Options.CUTINTENSITY);
    EXPECT_EQ(s.STARTPOSITION, 30);
    EXPECT_EQ(s.NOOFDATAPOINTS, 21);
    EXPECT_EQ(s.ADDON, 20);
    EXPECT_EQ(s.IMINVISIBLE, 10);  // halves to even
    EXPECT_EQ(s.IMAXVISIBLE, 2000);
    EXPECT_EQ(state.LastManualEnd, 40);

    // The pattern view has no intensity window: only TMIN and TMAX change, zoom still goes on.
    doc.Options.CUTINTENSITY = false;
    doc.Views.MainView = kViewPattern;
    ApplyManualRanges(doc, state, 35, 45, 0, 100);
    EXPECT_TRUE(doc.Options.CUTINTENSITY);
    EXPECT_EQ(doc.SearchParameter.TMIN, 35);
    EXPECT_EQ(doc.SearchParameter.TMAX, 45);
    EXPECT_EQ(s.STARTPOSITION, 30);

    doc.Scans.push_back(test::MakeScan(25, 0.25f, 100, [](float) { return 1; }));
    doc.Views.MainView = kView2D;
    ApplyManualRanges(doc, state, 30, 40, 5, 50);
    EXPECT_EQ(doc.MultiXStart, 30);
    EXPECT_EQ(doc.Scans[1].ADDON3D, 20);  // each scan on its own grid
    EXPECT_EQ(doc.Scans[1].NOOFDATA3D, 41);
    EXPECT_EQ(doc.Scans[0].NOOFDATA3D, 21);
    const std::int32_t low = doc.MultiYShownLow;
    EXPECT_NE(low, 5);  // the 2D view keeps its intensities
    doc.Views.MainView = kView3D;
    ApplyManualRanges(doc, state, 30, 40, 5, 50);
    EXPECT_EQ(doc.MultiYShownLow, 5);
    EXPECT_EQ(doc.MultiYShownHigh, 50);
}

TEST_F(ViewModelTest, GenerateProfileFillsTheWholeScanAndMarksTheDocument) {
    TUserSettings::Load(UserRegistry());
    TMeasurementParameter& scan = doc.Scans[0];
    scan.AVERAGE = 100;
    scan.STARTPOSITION = 40, scan.ENDPOSITION = 50;  // only the window asked for
    TPeakTable& p = *doc.PeakTable;
    p.NOOFPEAKS = 1;
    p.TWOTHETA[1] = 45, p.FWHM[1] = 0.5f, p.AREA[1] = 1000, p.SOURCE[1] = 4, p.ALPHA2[1] = 0;
    doc.Options.MONOCHROM = true;
    GenerateProfile(doc, false, GetUserSettings().EtaParameter, GetUserSettings().InstrumentDefaults);
    EXPECT_TRUE(doc.Modified);
    ASSERT_EQ(scan.ICALC.size(), scan.IOBS.size());
    EXPECT_EQ(scan.ICALC.front(), 100);  // the flat background, outside the window too
    EXPECT_GT(scan.ICALC[50], 100 + 500);  // 45 degrees: the line's top
    EXPECT_TRUE(HasCalcProfile(doc));
    EXPECT_TRUE(HasBackground(doc));
}

TEST_F(ViewModelTest, GenerateProfileTakesTheProfileShapeGiven) {
    TUserSettings::Load(UserRegistry());
    TMeasurementParameter& scan = doc.Scans[0];
    scan.AVERAGE = 100;
    TPeakTable& p = *doc.PeakTable;
    p.NOOFPEAKS = 1;
    p.TWOTHETA[1] = 45, p.FWHM[1] = 0.5f, p.AREA[1] = 1000, p.SOURCE[1] = 4, p.ALPHA2[1] = 0;
    doc.Options.MONOCHROM = true;
    const auto profileWith = [&](float programsEta, float givenEta) {
        GetUserSettings().EtaParameter = programsEta;
        scan.ICALC.clear();
        GenerateProfile(doc, true, givenEta, GetUserSettings().InstrumentDefaults);
        return scan.ICALC;
    };
    // The shape given decides, whatever the program's setting holds (a Gaussian wing is lower
    // than a Lorentzian one, and 0.6 lies between).
    const auto gaussian = profileWith(0.6f, 0.0f), lorentzian = profileWith(0.6f, 1.0f);
    EXPECT_NE(gaussian, lorentzian);
    EXPECT_NE(profileWith(0.0f, 0.6f), gaussian);
    EXPECT_EQ(profileWith(1.0f, 0.0f), gaussian);
    EXPECT_EQ(profileWith(0.0f, 1.0f), lorentzian);
}

TEST_F(ViewModelTest, BlackOnWhiteIsUndoneAfterTheRendering) {
    doc.Scans[0].MPLINECOLOR = 0x123456;
    doc.Options.BACKCOLOR = 0x202020;
    doc.Options.GRAFBACKCOLOR = 0x404040;
    {
        ScopedBlackOnWhite bw(doc, true);
        EXPECT_EQ(doc.Scans[0].MPLINECOLOR, 0);
        EXPECT_EQ(doc.Options.BACKCOLOR, 0xFFFFFF);
        EXPECT_EQ(doc.Options.INPEAKSCOLOR, 0);
        EXPECT_EQ(doc.Options.GRAFBACKCOLOR, 0x404040);  // the plot background stays
    }
    EXPECT_EQ(doc.Scans[0].MPLINECOLOR, 0x123456);
    EXPECT_EQ(doc.Options.BACKCOLOR, 0x202020);
    EXPECT_EQ(doc.Options.INPEAKSCOLOR, 0x0000FF);
    {
        ScopedBlackOnWhite off(doc, false);
        EXPECT_EQ(doc.Scans[0].MPLINECOLOR, 0x123456);
    }
}

}  // namespace
}  // namespace qv

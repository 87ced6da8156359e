/*
 * Checks how graphics are laid out on a page, which graphs go to print or clipboard, and how a
 * print set changes a document while it is drawn. The layout tests fill a GraphicsPageInput, pass
 * it to LayoutGraphicsPage and compare the result with whole numbers worked out by hand; positions
 * down the page are negative. The PrintSetViewTest cases share one document with a known scan. A
 * ScopedPrintSetView applies the set when it is built and puts the views back when it goes out of
 * scope, so the braces around it decide which state an expectation sees.
 */
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "core/UserSettings.h"
#include "graphics/GraphicsOutput.h"
#include "graphics/MainGraphics.h"

namespace qv {
namespace {

// The landscape sheet of a machine without a printer, the "Real" margins 300/817/274/300.
GraphicsPageInput NoPrinterLandscape(float percent, bool callback) {
    // Margins and sheet come in different units. In the expected results 300 turns into 76 and 817
    // into 208, a factor of 0.254 with rounding, while the sheet of 288 by 201 turns into 2880 by
    // 2010. The page tests below all rest on these numbers.
    GraphicsPageInput in;
    in.Sheet = GraphicsSheetSize(std::nullopt, false);
    in.RealMargins = {300, 817, 274, 300};
    in.PercentMainGraphics = percent;
    in.HasPaintCallback = callback;
    return in;
}

TEST(GraphicsOutput, SheetWithoutPrinterFollowsTheOrientation) {
    EXPECT_EQ(GraphicsSheetSize(std::nullopt, false).Width, 288);
    EXPECT_EQ(GraphicsSheetSize(std::nullopt, false).Height, 201);
    EXPECT_EQ(GraphicsSheetSize(std::nullopt, true).Width, 201);
    // A printer's own sheet wins over the orientation flag: 210 by 297 keeps its height of 297
    // although landscape is asked for.
    EXPECT_EQ(GraphicsSheetSize(SheetSize{210, 297}, false).Height, 297);
}

TEST(GraphicsOutput, SheetIsFittedToHeightOrWidth) {
    struct Case {
        int W, H, Left, Top, Width, Height;
    };
    // The sheet's ratio ties the two sizes together: 635 * 288 / 201 gives 910 with (1000 - 910) /
    // 2 = 45 on the left, and 580 * 201 / 288 gives 405. In the last case the margin of 20 uses up
    // the whole width, and the result must be zeros, not negative sizes.
    const Case cases[] = {
        {1000, 700, 45, 35, 910, 635},   // wide window: fitted to the height, centred
        {600, 800, 10, 196, 580, 405},   // narrow window: fitted to the width
        {20, 40, 0, 0, 0, 0},            // no room at all
    };
    for (const Case& c : cases) {
        const SheetPlacement p = FitSheet({288, 201}, c.W, c.H, 20);
        EXPECT_EQ(p.Left, c.Left) << c.W << "x" << c.H;
        EXPECT_EQ(p.Top, c.Top) << c.W << "x" << c.H;
        EXPECT_EQ(p.Width, c.Width) << c.W << "x" << c.H;
        EXPECT_EQ(p.Height, c.Height) << c.W << "x" << c.H;
    }
}

TEST(GraphicsOutput, PageWithoutHeaderAndFooterRunsFromMarginToMargin) {
    // Width is 2880 - 76 - 70 = 2734 and height is 2010 - 208 - 76 = 1726.
    const GraphicsPageLayout g = LayoutGraphicsPage(NoPrinterLandscape(100, false));
    EXPECT_EQ(g.L, 76);
    EXPECT_EQ(g.T, 208);
    EXPECT_EQ(g.R, 70);
    EXPECT_EQ(g.B, 76);
    ASSERT_TRUE(g.Main);
    EXPECT_EQ(g.Main->Left, 76);
    EXPECT_EQ(g.Main->Top, -208);
    EXPECT_EQ(g.Main->Width, 2734);
    EXPECT_EQ(g.Main->Height, 1726);
    EXPECT_FALSE(g.Additional);
    EXPECT_FALSE(g.PrintAdditional);
}

// 60 percent of 1726 is 1035.6, rounded to 1036, so the additional graph starts at -(208 + 1036) =
// -1244. Without a callback it gets the remaining 690, and the two heights add up to 1726 again
// with no gap or overlap.
TEST(GraphicsOutput, ShareSplitsTheAreaWithOrWithoutPaintCallback) {
    // With a callback both pictures cover the whole area; the additional one starts at its share.
    GraphicsPageLayout g = LayoutGraphicsPage(NoPrinterLandscape(60, true));
    ASSERT_TRUE(g.Main && g.Additional);
    EXPECT_EQ(g.Additional->Top, -1244);
    EXPECT_EQ(g.Additional->Height, 1726);
    EXPECT_EQ(g.Main->Height, 1726);
    g = LayoutGraphicsPage(NoPrinterLandscape(60, false));
    ASSERT_TRUE(g.Main && g.Additional);
    EXPECT_EQ(g.Main->Height, 1036);
    EXPECT_EQ(g.Additional->Top, -1244);
    EXPECT_EQ(g.Additional->Height, 690);
    // 0 percent: only the additional graph, over the whole area.
    g = LayoutGraphicsPage(NoPrinterLandscape(0, false));
    EXPECT_FALSE(g.Main);
    ASSERT_TRUE(g.Additional);
    EXPECT_EQ(g.Additional->Top, -208);
    EXPECT_EQ(g.Additional->Height, 1726);
    // Not ready: nothing is drawn.
    GraphicsPageInput in = NoPrinterLandscape(60, true);
    // The input would otherwise give both pictures, so their absence can come only from this flag.
    in.GraphicsReady = false;
    g = LayoutGraphicsPage(in);
    EXPECT_FALSE(g.Main);
    EXPECT_FALSE(g.Additional);
}

TEST(GraphicsOutput, HeaderAndFooterBandsAndTextPlaces) {
    GraphicsPageInput in = NoPrinterLandscape(100, false);
    // Each band is the margin plus its text height: 208 + 40 = 248 and 76 + 30 = 106. The main
    // graph loses both bands and keeps 1656.
    in.PrintHeader = in.PrintFooter = true;
    in.HeaderTextHeight = 40;
    in.FooterTextHeight = 30;
    const GraphicsPageLayout g = LayoutGraphicsPage(in);
    EXPECT_EQ(g.HeaderBand, 248);
    EXPECT_EQ(g.FooterBand, 106);
    EXPECT_EQ(g.Main->Top, -248);
    EXPECT_EQ(g.Main->Height, 2010 - 248 - 106);
    EXPECT_EQ(g.HeaderLineY, -248);
    EXPECT_EQ(g.HeaderTextBottom, -248);
    EXPECT_EQ(g.FooterLineY, -(2010 - 106));
    // The footer text ends at -1939, 5 units below the edge of the bottom margin at -1934.
    EXPECT_EQ(g.FooterTextBottom, -(2010 - 76 + 5));
    // The first argument picks left, centre or right. Half of 301 is 150.5 and becomes 150; the
    // centre lies at 76 + 2734 / 2, whatever the text width; the right one counts back from the
    // sheet's edge.
    EXPECT_EQ(g.TextCentreX(0, 301), 76 + 150);  // halves to even
    EXPECT_EQ(g.TextCentreX(1, 301), 76 + 1367);
    EXPECT_EQ(g.TextCentreX(2, 300), 2880 - 150 - 70);
    EXPECT_EQ(PageFontSize(-13, 96), 26);  // 10 points at 96 pixels per inch
}

TEST(GraphicsOutput, WhatIsRenderedFollowsViewsAndSettings) {
    // The share is the main graph's part of both heights: 300 / (300 + 100).
    EXPECT_FLOAT_EQ(ScreenMainShare(300, 100), 75);
    // 3D never takes the additional graph; analyze always; 2D only with a multi-scan graph.
    EXPECT_FALSE(ScreenPrintPairing(true, kView3D, svSeparatePatterns, 75).PrintAdditional);
    EXPECT_EQ(ScreenPrintPairing(true, kView3D, svSeparatePatterns, 75).PercentMainGraphics, 100);
    EXPECT_TRUE(ScreenPrintPairing(true, kViewAnalyze, svZoomOverview, 75).PrintAdditional);
    EXPECT_EQ(ScreenPrintPairing(true, kViewAnalyze, svZoomOverview, 75).PercentMainGraphics, 75);
    EXPECT_FALSE(ScreenPrintPairing(false, kViewAnalyze, svZoomOverview, 75).PrintAdditional);
    EXPECT_FALSE(ScreenPrintPairing(true, kView2D, svZoomOverview, 75).PrintAdditional);
    EXPECT_TRUE(ScreenPrintPairing(true, kView2D, svAllInOne, 75).PrintAdditional);
    // A share of 100 leaves no room for a second graph.
    EXPECT_FALSE(BatchPrintPairing(100).PrintAdditional);
    EXPECT_EQ(BatchPrintPairing(99).PercentMainGraphics, 99);

    // Choices 1 and 2 count only while the second argument is true; otherwise the combined picture
    // is copied.
    EXPECT_EQ(ChooseCopyContent(0, true), CopyContent::Combined);
    EXPECT_EQ(ChooseCopyContent(1, true), CopyContent::MainOnly);
    EXPECT_EQ(ChooseCopyContent(2, true), CopyContent::SecondaryOnly);
    EXPECT_EQ(ChooseCopyContent(2, false), CopyContent::Combined);
    // 770 * 0.75 is 577.5, which rounds to 578.
    EXPECT_EQ(CombinedAdditionalTop(770, 0.75f), 578);

    Document doc(1, GetUserSettings());
    doc.Views.MainView = kViewAnalyze;
    // A single point is the limiting case: enough for a preview of the analyze view, too little
    // for printing it. Once the counts are gone the preview is refused as well, yet the pattern
    // view can still be printed, because it doesn't depend on measured points.
    doc.Scans[0] = test::MakeScan(20, 0.02f, 1, [](float) { return 5; });
    EXPECT_TRUE(CanPreviewDocumentGraphics(doc));
    EXPECT_FALSE(CanPrintDocumentGraphics(doc));
    doc.Scans[0].IOBS.clear();
    EXPECT_FALSE(CanPreviewDocumentGraphics(doc));
    doc.Views.MainView = kViewPattern;
    EXPECT_TRUE(CanPrintDocumentGraphics(doc));
}

class PrintSetViewTest : public ::testing::Test {
protected:
    // The scan runs from 20 to 40 in 1001 points with counts of ten times the position, 200 to
    // 400, so expected windows can be worked out by hand. The starting views differ from those the
    // sets ask for, which makes a missing restore visible.
    PrintSetViewTest() : doc(1, GetUserSettings()) {
        test::DrawingOptions(doc.Options);
        doc.Scans[0] = test::MakeScan(20, 0.02f, 1001, [](float p) { return static_cast<int>(p * 10); });
        doc.Scans[0].SCANVISIBLE = true;
        doc.Views.MainView = kViewAnalyze;
        doc.Views.SecondaryView = svZoomOverview;
    }
    Document doc;
};

// The destructor undoes only part of what the constructor did: the view and the CUTINTENSITY
// option return, the zoomed window remains, and the document must not count as modified.
TEST_F(PrintSetViewTest, SetRangesStayButViewsZoomAndModifiedMarkComeBack) {
    TPSPrintGraphicsSettings set;
    set.FullPositionRange = set.FullIntensityRange = false;
    set.MinPosition = 30;
    set.MaxPosition = 100;  // beyond the scan: clipped to its end
    set.MinIntensity = 250;
    set.MaxIntensity = 380;
    set.AdditionalGraphics = svDifferencePlot;
    {
        ScopedPrintSetView view(doc, set, false);
        EXPECT_TRUE(doc.Options.CUTINTENSITY);
        EXPECT_EQ(doc.Views.SecondaryView, svDifferencePlot);
        const TMeasurementParameter& s = doc.Scans[0];
        EXPECT_FLOAT_EQ(s.STARTPOSITION, 30);
        EXPECT_FLOAT_EQ(s.ENDPOSITION, 40);
        // (30 - 20) / 0.02 = 500 points are skipped, which leaves 1001 - 500 = 501 in the window.
        EXPECT_EQ(s.ADDON, 500);
        EXPECT_EQ(s.NOOFDATAPOINTS, 501);
        EXPECT_EQ(s.IMINVISIBLE, 250);
        EXPECT_EQ(s.IMAXVISIBLE, 380);
    }
    EXPECT_FALSE(doc.Options.CUTINTENSITY);
    EXPECT_EQ(doc.Views.SecondaryView, svZoomOverview);
    EXPECT_FALSE(doc.Modified);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 30);  // until the user zooms again
}

TEST_F(PrintSetViewTest, SetRangesOutsideTheScanShowTheWholeScan) {
    // The sets belong to the user, not to a document: a range made for another scan may miss this
    // one (20..40 deg, 200..400 counts) altogether. The view then shows the whole scan instead of
    // an inverted window, and the document keeps a window it can draw and scroll.
    TPSPrintGraphicsSettings set;
    set.FullPositionRange = set.FullIntensityRange = false;
    // The first case lies wholly above the scan and the second wholly below it, in position and in
    // counts, so both directions of clipping are covered. The second also starts from whatever
    // window the first one left behind.
    const struct {
        double MinPosition, MaxPosition, MinIntensity, MaxIntensity;
    } cases[] = {{50, 80, 500, 900}, {5, 15, 10, 150}};
    for (const auto& c : cases) {
        set.MinPosition = c.MinPosition, set.MaxPosition = c.MaxPosition;
        set.MinIntensity = c.MinIntensity, set.MaxIntensity = c.MaxIntensity;
        {
            ScopedPrintSetView view(doc, set, false);
            const TMeasurementParameter& s = doc.Scans[0];
            EXPECT_FLOAT_EQ(s.STARTPOSITION, 20) << c.MinPosition;
            EXPECT_FLOAT_EQ(s.ENDPOSITION, 40) << c.MinPosition;
            EXPECT_EQ(s.ADDON, 0);
            EXPECT_EQ(s.NOOFDATAPOINTS, 1001);
            // The exact limits are left open; the window has to be in the right order and contain
            // all counts from 200 to 400.
            EXPECT_LT(s.IMINVISIBLE, s.IMAXVISIBLE);
            EXPECT_LE(s.IMINVISIBLE, 200);
            EXPECT_GE(s.IMAXVISIBLE, 400);
            Scene scene;
            test::FixedMetrics metrics;
            AnalyzeViewRequest r;
            r.W = 800, r.H = 600;
            // Drawing the scene proves that the window is usable, beyond its numbers being
            // plausible.
            BuildMainGraphics(scene, metrics, doc, r);
            EXPECT_FALSE(scene.WithRole("scan").empty()) << c.MinPosition;
        }
    }

    // Multi-scan and pattern views likewise.
    doc.Scans.push_back(doc.Scans[0]);
    doc.Rescale3D();
    set.MinPosition = 50, set.MaxPosition = 80;
    set.MainGraphics = vw2D;
    {
        ScopedPrintSetView view(doc, set, false);
        EXPECT_FLOAT_EQ(doc.MultiXStart, 20);
        EXPECT_FLOAT_EQ(doc.MultiXEnd, 40);
        EXPECT_EQ(doc.Scans[1].NOOFDATA3D, 1001);
    }
    doc.SearchParameter.TMINORG = 20;
    doc.SearchParameter.TMAXORG = 40;
    set.MainGraphics = vwPattern;
    // This view lives until the end of the test, so both expectations see the limits it applied.
    ScopedPrintSetView view(doc, set, false);
    EXPECT_FLOAT_EQ(doc.SearchParameter.TMIN, 20);
    EXPECT_FLOAT_EQ(doc.SearchParameter.TMAX, 40);
}

// The window of 25 to 35 is narrower than the scan, so a set that reset it to 20 to 40 would be
// noticed.
TEST_F(PrintSetViewTest, TwoDSetOnOneScanLeavesTheWindowAlone) {
    doc.Rescale3D();
    doc.MultiXStart = 25;
    doc.MultiXEnd = 35;
    TPSPrintGraphicsSettings set;
    set.MainGraphics = vw2D;
    {
        ScopedPrintSetView view(doc, set, false);
        EXPECT_EQ(doc.Views.MainView, kView2D);
        EXPECT_FLOAT_EQ(doc.MultiXStart, 25);
        EXPECT_FLOAT_EQ(doc.MultiXEnd, 35);
    }
    EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
}

// On screen the limits are the union of the pattern's 25 to 60 and the scan's 20 to 40, hence 20
// to 60. In a batch the scan is ignored and the lower limit stays at 25.
TEST_F(PrintSetViewTest, PatternLimitsIncludeTheScanExceptInABatch) {
    doc.SearchParameter.TMINORG = 25;
    doc.SearchParameter.TMAXORG = 60;
    TPSPrintGraphicsSettings set;
    set.MainGraphics = vwPattern;
    {
        ScopedPrintSetView view(doc, set, false);
        EXPECT_FLOAT_EQ(doc.SearchParameter.TMIN, 20);
        EXPECT_FLOAT_EQ(doc.SearchParameter.TMAX, 60);
    }
    {
        ScopedPrintSetView view(doc, set, true);
        EXPECT_FLOAT_EQ(doc.SearchParameter.TMIN, 25);
    }
    set.FullPositionRange = false;
    set.MinPosition = 10;
    set.MaxPosition = 50;
    // The set's 10 to 50 is cut to that union: 10 is raised to 20, while 50 lies inside and is
    // kept.
    ScopedPrintSetView view(doc, set, false);
    EXPECT_FLOAT_EQ(doc.SearchParameter.TMIN, 20);
    EXPECT_FLOAT_EQ(doc.SearchParameter.TMAX, 50);
}

}  // namespace
}  // namespace qv

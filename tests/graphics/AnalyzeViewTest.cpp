#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/UserSettings.h"
#include "GraphicsFixture.h"
#include "core/GraphicsCoordinates.h"
#include "graphics/AnalyzeView.h"
#include "refdb/ReferencePattern.h"
#include "graphics/TextAnnotations.h"

namespace qv {
namespace {

constexpr int kViewW = 1600, kViewH = 1000;

class AnalyzeViewTest : public ::testing::Test {
protected:
    AnalyzeViewTest() : doc(1, GetUserSettings()) {
        doc.Scans[0] = test::MakeScan(20, 0.02f, 3001, [](float x) {
            return 100 + static_cast<int>(5000 * std::exp(-std::pow((x - 35) / 0.1, 2)));
        });
        test::DrawingOptions(doc.Options);
        doc.Views = {kViewAnalyze, 5};
    }
    void AddPeak(float pos, float height, float fwhm, bool included = true, int alpha2 = 0) {
        TPeakTable& p = *doc.PeakTable;
        const int i = ++p.NOOFPEAKS;
        p.TWOTHETA[i] = pos, p.PEAKHEIGHT[i] = height, p.PEAKBACKGR[i] = 100, p.FWHM[i] = fwhm;
        p.INCLUDED[i] = included, p.ALPHA2[i] = alpha2, p.MATCHED[i] = false;
    }
    Scene Build(int W = kViewW, int H = kViewH) {
        Scene s;
        AnalyzeViewRequest r;
        r.W = W, r.H = H;
        BuildAnalyzeView(s, metrics, doc, r);
        return s;
    }
    Document doc;
    test::FixedMetrics metrics;
};

TEST_F(AnalyzeViewTest, DrawsFrameAxesAndScanInsideTheClip) {
    const Scene s = Build();
    ASSERT_EQ(s.WithRole("frame").size(), 1u);
    const SceneItem& frame = *s.WithRole("frame")[0];
    EXPECT_EQ(frame.Points.front(), (ScenePoint{176, 104}));
    EXPECT_EQ(frame.Points[2], (ScenePoint{1525, 856}));
    // The frame is drawn after the curves, the curves inside the clip.
    std::size_t clip = 0, scan = 0, frameAt = 0;
    for (std::size_t i = 0; i < s.Items.size(); ++i) {
        if (s.Items[i].Kind == ItemKind::Clip && !clip) clip = i;
        if (s.Items[i].Role == "scan") scan = i;
        if (s.Items[i].Role == "frame") frameAt = i;
    }
    EXPECT_LT(clip, scan);
    EXPECT_LT(scan, frameAt);
    EXPECT_EQ(s.WithRole("xlabel").size(), 7u);
    // The automatic intensity window was set before drawing: the peak top reaches the frame's
    // top edge (the scale's top, one row higher, would cross it).
    const auto& pts = s.WithRole("scan")[0]->Points;
    const auto top = std::min_element(pts.begin(), pts.end(), [](auto a, auto b) { return a.Y < b.Y; });
    EXPECT_EQ(top->Y, frame.Points.front().Y);
    EXPECT_EQ(top->X, ValueToPixel(35, 20, 80, kViewW / 9.1f, kViewW / 1.185f));
}

TEST_F(AnalyzeViewTest, NoDataFillsOnlyTheCanvas) {
    doc.Scans[0].IOBS.clear();
    const Scene s = Build();
    EXPECT_TRUE(s.Items.empty());
    EXPECT_TRUE(s.FillBackground);
    EXPECT_EQ(s.Background, doc.Options.BACKCOLOR);
}

TEST_F(AnalyzeViewTest, LogScaleWithTinyMaximumDrawsAxesButNoCurves) {
    for (int& c : doc.Scans[0].IOBS) c = 1;
    doc.Scans[0].IMAXORG = doc.Scans[0].IMINORG = 1;
    doc.Options.INTENSCALE = 3;
    const Scene s = Build();
    EXPECT_TRUE(s.WithRole("scan").empty());
    EXPECT_EQ(s.WithRole("frame").size(), 1u);
}

TEST_F(AnalyzeViewTest, PeakDisplayModesInsideAndAbove) {
    AddPeak(35, 5000, 0.2f);
    AddPeak(50, 1000, 0.2f, false);
    struct Case {
        std::uint8_t mode;
        std::size_t sticks, marks;
    };
    for (const Case& c : {Case{0, 2, 2}, Case{1, 2, 0}, Case{2, 0, 2}, Case{3, 0, 0}}) {
        doc.Options.PEAKDISPLAY = c.mode;
        const Scene s = Build();
        EXPECT_EQ(s.WithRole("peakstick").size(), c.sticks) << int(c.mode);
        EXPECT_EQ(s.WithRole("peakmark").size(), c.marks) << int(c.mode);
    }
    doc.Options.PEAKDISPLAY = 0;
    const Scene s = Build();
    EXPECT_EQ(s.WithRole("peakstick")[0]->Pen.Color, doc.Options.INPEAKSCOLOR);
    EXPECT_EQ(s.WithRole("peakstick")[1]->Pen.Color, doc.Options.EXPEAKSCOLOR);
    // The stick runs from the background up to height + background, kept below the frame top.
    const SceneItem& stick = *s.WithRole("peakstick")[0];
    EXPECT_EQ(stick.Points[0].Y, IntensityToPixel(1, 100, 0, 5100, 0, kViewH / 1.17f, kViewH / 1.33f));
    EXPECT_EQ(stick.Points[1].Y, std::lround(kViewH / 9.6));
    // Marks above the plot: from the frame top up by H / 20, with an arrow head.
    const SceneItem& mark = *s.WithRole("peakmark")[0];
    EXPECT_EQ(mark.Points[0].Y, std::lround(kViewH / 9.6));
    EXPECT_EQ(mark.Points[1].Y, std::lround(std::lround(kViewH / 9.6) - kViewH / 20.0));
    EXPECT_EQ(s.WithRole("peakarrow").size(), 4u);
}

TEST_F(AnalyzeViewTest, TwoPeaksOnOnePixelGiveOneMark) {
    AddPeak(35, 5000, 0.2f);
    AddPeak(35.001f, 4000, 0.2f);
    AddPeak(36, 4000, 0.2f, true, 2);  // pure K-alpha2: dotted, no arrow
    const Scene s = Build();
    const auto marks = s.WithRole("peakmark");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1]->Pen.Style, kPenDot);
    EXPECT_EQ(s.WithRole("peakarrow").size(), 2u);
}

TEST_F(AnalyzeViewTest, FWHMBarsAreAtLeastTwoPixelsAndStayInTheFrame) {
    doc.Options.STICKSBARS = true;
    AddPeak(35, 5000, 0.0001f);      // half width rounds to 0 -> 1
    AddPeak(20.05f, 1000, 2.0f);     // reaches left of the frame
    AddPeak(40, 1000, 0.6f, true, 2);
    const Scene s = Build();
    const auto bars = s.WithRole("peakbar");
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0]->Box.Right - bars[0]->Box.Left, 2);
    EXPECT_EQ(bars[1]->Box.Left, 176);
    const int half = std::lround(kViewW / 1.185 * 0.6 / 60 / 2);
    EXPECT_EQ(bars[2]->Box.Right - bars[2]->Box.Left, 2 * half);
    EXPECT_EQ(bars[2]->Brush.Kind, BrushKind::BackDiagonal);
    EXPECT_EQ(bars[0]->Brush.Kind, BrushKind::Solid);
}

TEST_F(AnalyzeViewTest, CurvesFollowTheirOptions) {
    TMeasurementParameter& scan = doc.Scans[0];
    scan.ICALC = scan.IOBS;
    scan.IBACKGR.assign(scan.IOBS.size(), 100);
    scan.IRESIDUAL.assign(scan.IOBS.size(), 0);
    doc.Options.RESIDUEDISPLAY = rdAdditionalGraphics;
    Scene s = Build();
    EXPECT_EQ(s.WithRole("profile").size(), 1u);
    EXPECT_EQ(s.WithRole("background").size(), 1u);
    EXPECT_TRUE(s.WithRole("residue").empty());
    EXPECT_TRUE(s.WithRole("preview").empty());
    doc.Options.HIDEPROF = true;
    doc.Options.HIDEBACKGROUND = true;
    doc.Options.RESIDUEDISPLAY = rdBoth;
    scan.IPREVIEW.assign(10, 50);
    scan.PREVIEWSTART = 30, scan.PREVIEWSTEP = 0.02f;
    s = Build();
    EXPECT_TRUE(s.WithRole("profile").empty());
    EXPECT_TRUE(s.WithRole("background").empty());
    EXPECT_EQ(s.WithRole("residue").size(), 1u);
    ASSERT_EQ(s.WithRole("preview").size(), 1u);
    EXPECT_EQ(s.WithRole("preview")[0]->Points.front().X, ValueToPixel(30, 20, 80, kViewW / 9.1f, kViewW / 1.185f));
    EXPECT_EQ(s.WithRole("preview")[0]->Pen.Color, 8421504);
}

TEST_F(AnalyzeViewTest, ExplainedFeaturesAreFilledDownToTheFrame) {
    doc.Options.FILLMATCHEDSCAN = true;
    doc.Options.MATCHEDSCANCOLOR = 0x00FFFF;
    AnalyzeViewRequest r;
    r.W = kViewW, r.H = kViewH;
    // Two explained runs (points 700..800 and 1000..1001) and a lone explained point (1500).
    r.ExplainedPoint = [](std::int32_t i) { return (i >= 700 && i <= 800) || i == 1000 || i == 1001 || i == 1500; };
    Scene s;
    BuildAnalyzeView(s, metrics, doc, r);
    const auto fills = s.WithRole("explained");
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[2]->Points.size(), 3u);  // a lone point: base, point, base
    const int base = std::lround(kViewH / 1.17) + 1;
    const auto& p = fills[0]->Points;
    EXPECT_EQ(p.front(), (ScenePoint{ValueToPixel(34, 20, 80, kViewW / 9.1f, kViewW / 1.185f), base}));
    EXPECT_EQ(p.back(), (ScenePoint{ValueToPixel(36, 20, 80, kViewW / 9.1f, kViewW / 1.185f), base}));
    EXPECT_EQ(p.size(), 101u + 2u);
    EXPECT_EQ(fills[0]->Brush, (SceneBrush{BrushKind::Solid, 0x00FFFF}));
    doc.Options.FILLMATCHEDSCAN = false;
    Scene off;
    BuildAnalyzeView(off, metrics, doc, r);
    EXPECT_TRUE(off.WithRole("explained").empty());
}

TEST_F(AnalyzeViewTest, ScanAsPointsDrawsSmallSquares) {
    doc.Options.LINE = false;
    doc.Scans[0] = test::MakeScan(20, 0.02f, 1, [](float) { return 10; });
    const Scene s = Build();
    const auto squares = s.WithRole("scan");
    ASSERT_EQ(squares.size(), 1u);
    EXPECT_EQ(squares[0]->Box.Right - squares[0]->Box.Left, 2);
    EXPECT_EQ(squares[0]->Box.Bottom - squares[0]->Box.Top, 2);
}

TEST_F(AnalyzeViewTest, DegenerateDocumentsLayOutWithoutFault) {
    const TMeasurementParameter good = doc.Scans[0];
    const std::vector<std::function<void(TMeasurementParameter&, TOptional&)>> breakages = {
        [](TMeasurementParameter& s, TOptional&) { s.ENDPOSITION = s.STARTPOSITION; },
        [](TMeasurementParameter& s, TOptional&) { std::swap(s.STARTPOSITION, s.ENDPOSITION); },
        [](TMeasurementParameter& s, TOptional&) { s.STEP = 0; },
        [](TMeasurementParameter& s, TOptional&) { s.IMAXORG = s.IMINORG = 0; },
        [](TMeasurementParameter& s, TOptional& o) { s.IMAXORG = -5, s.IMINORG = -100, o.INTENSCALE = 3; },
        [](TMeasurementParameter& s, TOptional&) { s.IOBS.resize(10); },
        [](TMeasurementParameter& s, TOptional&) { s.STARTPOSITION = 0, s.STARTPOSITIONORG = 0; },
        [](TMeasurementParameter& s, TOptional& o) { s.STARTPOSITION = s.STARTPOSITIONORG = 0, o.ANGLESCALE = 5; },
        [](TMeasurementParameter& s, TOptional& o) { s.ENDPOSITION = 1e9f, o.ANGLESCALE = 4; },
        [](TMeasurementParameter& s, TOptional& o) {
            s.IMAXORG = 2000000000, o.INTENSCALE = 3, o.CUTINTENSITY = false;
        },
        [](TMeasurementParameter& s, TOptional& o) { s.SCANSTEPTIME = 0, o.INTENUNITS = true; },
        [](TMeasurementParameter&, TOptional& o) { o.ANGLESCALE = 9, o.INTENSCALE = 0, o.PEAKDISPLAY = 7; },
    };
    AddPeak(35, 5000, 0.2f);
    AddPeak(-1, -5, -1);
    for (std::size_t k = 0; k < breakages.size(); ++k) {
        doc.Scans[0] = good;
        test::DrawingOptions(doc.Options);
        doc.Options.STICKSBARS = k % 2 == 0;
        breakages[k](doc.Scans[0], doc.Options);
        for (auto [W, H] : {std::pair{1600, 1000}, std::pair{3, 2}, std::pair{0, 0}}) {
            Scene s;
            AnalyzeViewRequest r;
            r.W = W, r.H = H;
            EXPECT_NO_THROW(BuildAnalyzeView(s, metrics, doc, r)) << k;
        }
    }
}

TEST(CountCurve, DecimationKeepsEveryColumnsExtremesAndBoundsThePoints) {
    std::vector<std::int32_t> counts(100000);
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = static_cast<std::int32_t>(1000 + 900 * std::sin(i * 0.37) + (i % 7) * 13);
    const PlotFrame f = MainPlotFrame(kViewW, kViewH, 1);
    const float end = 10 + 0.001f * 99999;
    const auto points = CountCurvePoints(counts, 10, 0.001, 10, end, f, 1, 0, 2000, true);
    EXPECT_LE(points.size(), 4u * static_cast<std::size_t>(f.XExtent + 2));
    // Per column the same lowest and highest row as the full curve.
    std::map<int, std::pair<int, int>> full, kept;
    const auto take = [](std::map<int, std::pair<int, int>>& m, int x, int y) {
        auto [it, fresh] = m.try_emplace(x, y, y);
        if (!fresh) it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
    };
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const int x = ValueToPixel(static_cast<float>(10 + i * 0.001), 10, end, static_cast<float>(f.Left),
                                   static_cast<float>(f.XExtent));
        take(full, x, IntensityToPixel(1, static_cast<float>(counts[i]), 0, 2000, static_cast<float>(f.Top),
                                       static_cast<float>(f.Bottom), static_cast<float>(f.YExtent)));
    }
    for (const ScenePoint& p : points) take(kept, p.X, p.Y);
    EXPECT_EQ(full, kept);
    // Columns stay in order.
    for (std::size_t i = 1; i < points.size(); ++i) ASSERT_LE(points[i - 1].X, points[i].X);
}

// The highest count of the displayed window touches the frame's top edge and never crosses it
// (output devices without clipping draw what lies outside); a count above the window (zoomed
// intensities) is still mapped beyond the edge and left to the clip.
TEST(CountCurve, HighestCountStaysInsideTheFrame) {
    for (const int H : {400, 770, 3080}) {
        for (const std::uint8_t scale : {1, 2, 3}) {
            const PlotFrame f = MainPlotFrame(1050, H, 1);
            const std::vector<std::int32_t> counts{100, 5774, 100};
            const auto points = CountCurvePoints(counts, 0, 1, 0, 2, f, scale, 0, 5774, true);
            ASSERT_EQ(points.size(), 3u);
            EXPECT_EQ(points[1].Y, std::lround(f.Top)) << H << " scale " << int(scale);
            const auto zoomed = CountCurvePoints(counts, 0, 1, 0, 2, f, scale, 0, 2000, true);
            EXPECT_LT(zoomed[1].Y, std::lround(f.Top)) << H << " scale " << int(scale);
        }
    }
}

TEST(CountCurve, OnlyPointsInsideTheWindow) {
    const std::vector<std::int32_t> counts{1, 2, 3, 4, 5, 6};
    const PlotFrame f = MainPlotFrame(910, 960, 0);
    const auto points = CountCurvePoints(counts, 0, 1, 2, 4, f, 1, 0, 10, true);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points.front().X, 100);
    EXPECT_EQ(points.back().X, std::lround(100 + 910 / 1.185));
    EXPECT_TRUE(CountCurvePoints(counts, 0, 0, 2, 4, f, 1, 0, 10, true).empty());  // no step
    EXPECT_TRUE(CountCurvePoints({}, 0, 1, 2, 4, f, 1, 0, 10, true).empty());
}

TEST_F(AnalyzeViewTest, LegendStartsWithABlankAndSeparatesBySemicolons) {
    TMeasurementParameter& scan = doc.Scans[0];
    scan.SCANNAME = "C:\\data\\CORUNDUM.RD";
    EXPECT_EQ(ScanLegendText(scan, {}), "");
    const std::string one = ScanLegendText(scan, {EnmScanListEntry(0)});
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one[0], ' ');
    const std::string two = ScanLegendText(scan, {EnmScanListEntry(0), EnmScanListEntry(0)});
    EXPECT_EQ(two, one + ";" + one);
    doc.Options.SHOWLEGEND = true;
    doc.Options.SCANVIEWTEXTS = {EnmScanListEntry(0)};
    doc.Options.SCANVIEWTEXTLINECOL = true;
    scan.MPLINECOLOR = 0x0000AA;
    const Scene s = Build();
    ASSERT_EQ(s.WithRole("legend").size(), 1u);
    EXPECT_EQ(s.WithRole("legend")[0]->Font.Color, 0x0000AA);
    EXPECT_EQ(s.WithRole("legend")[0]->Points[0], (ScenePoint{176, 104}));
}

TEST_F(AnalyzeViewTest, LetteringKeepsItsPlaceInPerMilleAndGrowsOnMetafiles) {
    TTextLine line;
    line.Text = "Al2O3";
    line.PositionX = 500, line.PositionY = 500, line.FontHeight = 20;
    doc.Lettering.Lines.push_back(line);
    for (const auto& [W, H, metafile, size] : {std::tuple{1600, 1000, false, 20}, std::tuple{800, 600, true, 24}}) {
        Scene s;
        AnalyzeViewRequest r;
        r.W = W, r.H = H, r.ToMetafile = metafile;
        BuildAnalyzeView(s, metrics, doc, r);
        ASSERT_EQ(s.WithRole("lettering").size(), 1u);
        EXPECT_EQ(s.WithRole("lettering")[0]->Points[0], (ScenePoint{W / 2, H / 2}));
        EXPECT_EQ(s.WithRole("lettering")[0]->Font.PixelHeight, size);
        EXPECT_EQ(s.FillBackground, !metafile);
    }
}

TEST_F(AnalyzeViewTest, LetteringIsDrawnInTheStyleTheEditorAndHitTestRead) {
    // Stored attributes of a medium (500) and a semi-bold (600) face are bold for the label
    // editor and the hit test; the drawing must agree, or the box clicked is not the text seen.
    for (const auto& [weight, italic, underline, strike] :
         {std::tuple{500, 0, 0, 0}, std::tuple{600, 2, 0, 1}, std::tuple{400, 0, 3, 0}}) {
        doc.Lettering.Lines.clear();
        TTextLine line;
        line.Text = "hkl";
        line.FontHeight = 12;
        line.Weight = weight, line.Italic = italic, line.Underline = underline, line.StrikeOut = strike;
        doc.Lettering.Lines.push_back(line);
        FontStyleSet style;
        FontStyleFromAttributes(weight, italic, underline, strike, style);
        Scene s;
        AnalyzeViewRequest r;
        r.W = kViewW, r.H = kViewH;
        BuildAnalyzeView(s, metrics, doc, r);
        ASSERT_EQ(s.WithRole("lettering").size(), 1u);
        const SceneFont& f = s.WithRole("lettering")[0]->Font;
        EXPECT_EQ((std::vector<bool>{f.Bold, f.Italic, f.Underline, f.StrikeOut}),
                  (std::vector<bool>{style[fsBold], style[fsItalic], style[fsUnderline], style[fsStrikeOut]}))
            << weight;
    }
}

TEST_F(AnalyzeViewTest, BackgroundBasePointsEnterAndLeaveThroughTheNeighbours) {
    TMeasurementParameter& scan = doc.Scans[0];
    scan.STARTPOSITION = 30, scan.ENDPOSITION = 40;
    BackgroundBasePoints bp;
    bp.Indices = {0, 250, 750, 1000, 2000};  // 20, 25, 35, 40, 60 degrees
    bp.Intensities = {100, 100, 100, 100, 100};
    AnalyzeViewRequest r;
    r.W = kViewW, r.H = kViewH, r.BasePoints = &bp;
    for (bool manual : {false, true}) {
        bp.Manual = manual;
        Scene s;
        BuildAnalyzeView(s, metrics, doc, r);
        ASSERT_EQ(s.WithRole("baseline").size(), 1u);
        const auto& pts = s.WithRole("baseline")[0]->Points;
        ASSERT_EQ(pts.size(), 4u);  // from 25, through 35 and 40, to 60
        EXPECT_EQ(pts.front().X, ValueToPixel(25, 30, 40, kViewW / 9.1f, kViewW / 1.185f));
        EXPECT_EQ(pts.back().X, ValueToPixel(60, 30, 40, kViewW / 9.1f, kViewW / 1.185f));
        EXPECT_EQ(s.WithRole("basepoint").size(), manual ? 2u : 0u);
    }
    r.ToMetafile = true;  // never in output
    Scene s;
    BuildAnalyzeView(s, metrics, doc, r);
    EXPECT_TRUE(s.WithRole("baseline").empty());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(AnalyzeViewTest, ReferenceSticksOfVisiblePatternsInsideTheWindow) {
    TAcceptedPattern entry;
    entry.Pattern = NewReferencePattern();
    entry.Pattern->AddLine(5.0f, 50, 1, 0, 0);     // 17.7 deg: left of the window
    entry.Pattern->AddLine(2.5626f, 100, 1, 0, 4); // 35.0 deg
    entry.Pattern->AddLine(1.5f, 40, 1, 1, 6);     // 61.8 deg
    entry.Pattern->AddLine(1.0f, 10, 2, 2, 0);     // 100.8 deg: beyond the end
    entry.Pattern->AddLine(0.05f, 10, 9, 9, 9);    // d <= 0.1: skipped
    entry.Pattern->UpdateMaxIntensity();
    entry.VISIBLE = true;
    entry.LINECOLOR = 0x00AA00;
    entry.ScaleFactor = 0.5;
    doc.SearchParameter.Patterns.push_back(std::move(entry));
    doc.Options.MATCHWIDTH = 2;
    doc.Options.SHOWMATCHES = false;
    EXPECT_TRUE(Build().WithRole("refstick").empty());

    doc.Options.SHOWMATCHES = true;
    const Scene s = Build();
    const auto sticks = s.WithRole("refstick");
    ASSERT_EQ(sticks.size(), 2u);
    EXPECT_EQ(sticks[0]->Pen, (ScenePen{0x00AA00, 2, kPenSolid}));
    EXPECT_NEAR(sticks[0]->Points[0].X, ValueToPixel(35, 20, 80, kViewW / 9.1f, kViewW / 1.185f), 1);
    EXPECT_EQ(sticks[0]->Points[0].Y, std::lround(kViewH / 1.17));
    // Relative intensity 100 of the scan's maximum at scale 0.5 reaches half way up.
    const int imax = doc.Scans[0].IMAXORG;
    EXPECT_EQ(sticks[0]->Points[1].Y,
              IntensityToPixel(1, imax * 0.5f, 0, static_cast<float>(imax), 0, kViewH / 1.17f, kViewH / 1.33f));

    // A legend at every stick, turned upwards, centred on the stick and never above the plot.
    doc.Options.SHOWPATTERNSTICKLEGEND = true;
    doc.Options.PATVIEWTEXTS = {leDeltad_d, leDeltad_d};
    const Scene withLegend = Build();
    const auto legends = withLegend.WithRole("reflegend");
    ASSERT_EQ(legends.size(), 2u);
    EXPECT_EQ(legends[0]->Text[0], ' ');
    EXPECT_NE(legends[0]->Text.find("; "), std::string::npos);
    EXPECT_EQ(legends[0]->Font.Angle, 90);
    EXPECT_EQ(legends[0]->Points[0].X, sticks[0]->Points[0].X - 6);
    const int legendWidth = metrics.TextWidth(legends[0]->Text, legends[0]->Font);
    EXPECT_GE(legends[0]->Points[0].Y, legendWidth + std::lround(kViewH / 9.6));

    doc.SearchParameter.Patterns[0].VISIBLE = false;
    EXPECT_TRUE(Build().WithRole("refstick").empty());
}

}  // namespace
}  // namespace qv

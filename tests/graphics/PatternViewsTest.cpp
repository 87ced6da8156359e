#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/UserSettings.h"
#include "GraphicsFixture.h"
#include "document/ViewSwitch.h"
#include "graphics/MainGraphics.h"
#include "graphics/PatternViews.h"
#include "graphics/SecondaryGraphs.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

constexpr int kPatternW = 1050, kPatternH = 600;

class PatternViewsTest : public ::testing::Test {
protected:
    PatternViewsTest() : doc(1, GetUserSettings()) {
        test::DrawingOptions(doc.Options);
        doc.Scans[0] = test::MakeScan(10, 0.02f, 2501, [](float) { return 100; });
        doc.Views = {kViewAnalyze, kSecondSeparate};
        doc.SearchParameter.TMINORG = 1, doc.SearchParameter.TMAXORG = 179;
    }
    // A pattern with lines at the given d-spacings and intensities.
    void AddPattern(std::initializer_list<std::pair<float, int>> lines, bool visible = true) {
        TAcceptedPattern entry;
        entry.Pattern = NewReferencePattern();
        for (auto [d, i] : lines) entry.Pattern->AddLine(d, static_cast<std::int16_t>(i), 1, 0, 0);
        entry.Pattern->UpdateMaxIntensity();
        entry.VISIBLE = visible;
        entry.LINECOLOR = 0x0000AA;
        entry.ScaleFactor = 1;
        doc.SearchParameter.Patterns.push_back(std::move(entry));
    }
    void AddPeak(float pos, float height) {
        TPeakTable& p = *doc.PeakTable;
        const int i = ++p.NOOFPEAKS;
        p.TWOTHETA[i] = pos, p.PEAKHEIGHT[i] = height, p.INCLUDED[i] = true, p.ALPHA2[i] = 0;
    }
    void AddCandidate(float d) {
        auto c = std::make_unique<TCandidate>();
        c->Pattern = NewReferencePattern();
        c->Pattern->AddLine(d, 100, 1, 1, 1);
        c->Pattern->UpdateMaxIntensity();
        c->ScalingFactor = 1;
        doc.Candidates.Add(std::move(c));
    }
    Scene Main(MainGraphicsResult* result = nullptr) {
        Scene s;
        AnalyzeViewRequest r;
        r.W = kPatternW, r.H = kPatternH;
        const MainGraphicsResult out = BuildMainGraphics(s, metrics, doc, r);
        if (result) *result = out;
        return s;
    }
    Scene Second(std::int32_t candidate = -1, std::int32_t pattern = -1, std::int32_t height = 300) {
        Scene s;
        SecondGraphRequest r;
        r.W = kPatternW, r.H = height;
        r.SelectedCandidate = candidate, r.SelectedPattern = pattern;
        BuildSecondGraphics(s, metrics, doc, r);
        return s;
    }
    Document doc;
    test::FixedMetrics metrics;
};

TEST_F(PatternViewsTest, LoadedPatternsAreShownAndTheAnalyzeViewComesBack) {
    // As after loading a subset: the pattern view with the patterns, entered from the analyze view.
    AddPattern({{3.0f, 100}, {2.0f, 50}});  // 29.75 and 45.3 deg
    doc.Scans[0].STARTPOSITION = 20, doc.Scans[0].ENDPOSITION = 50;
    SwitchView(doc, kViewPattern);
    MainGraphicsResult r;
    const Scene s = Main(&r);
    EXPECT_EQ(r.Drawn, kViewPattern);
    EXPECT_EQ(s.WithRole("patternstick").size(), 2u);
    SwitchView(doc, kViewAnalyze);
    EXPECT_FALSE(Main().WithRole("scan").empty());
    EXPECT_NEAR(doc.Scans[0].STARTPOSITION, 28.75, 0.02);
}

TEST_F(PatternViewsTest, WithoutAVisiblePatternThePatternViewGivesWayToTheAnalyzeView) {
    AddPattern({{3.0f, 100}}, false);
    doc.Views.MainView = kViewPattern;
    MainGraphicsResult r;
    Main(&r);
    EXPECT_TRUE(r.FellBack);
    EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
}

TEST_F(PatternViewsTest, WindowIsClampedAndOpenAtBothEnds) {
    AddPattern({{3.0f, 100}});
    doc.Views.MainView = kViewPattern;
    doc.SearchParameter.TMIN = 0.2f, doc.SearchParameter.TMAX = 200;
    Main();
    EXPECT_FLOAT_EQ(doc.SearchParameter.TMIN, 1);
    EXPECT_FLOAT_EQ(doc.SearchParameter.TMAX, 179);
    doc.SearchParameter.TMIN = 20, doc.SearchParameter.TMAX = 40;
    AddPeak(20, 100);  // on the window edges: not drawn
    AddPeak(40, 100);
    AddPeak(30, 50);
    AddPeak(30.001f, 40);  // same column, lower: skipped
    AddPeak(30.002f, 80);  // same column, higher: drawn
    const Scene s = Main();
    const auto sticks = s.WithRole("peakstick");
    ASSERT_EQ(sticks.size(), 2u);
    EXPECT_LT(sticks[1]->Points[1].Y, sticks[0]->Points[1].Y);
}

TEST_F(PatternViewsTest, SelectedPatternRowsAreMarkedBesideTheirStripsOnTheScreenOnly) {
    // Rows 1..3 of the pattern grid: visible, hidden, visible; two strips below the peak strip.
    AddPattern({{3.0f, 100}});
    AddPattern({{2.5f, 100}}, false);
    AddPattern({{2.0f, 100}});
    doc.Views.MainView = kViewPattern;
    doc.SearchParameter.TMIN = 20, doc.SearchParameter.TMAX = 60;
    const double h = kPatternH / 1.33 / 3;
    const long upper = std::lround(kPatternH / 9.6 + 2 * h - 1), lowest = std::lround(kPatternH / 9.6 + 3 * h - 2);
    struct Case {
        int first, last;
        bool toMetafile;
        std::vector<long> rows;  // y of each marker, top down
    };
    const Case cases[] = {
        {1, 1, false, {upper}},          // the first pattern's strip, on its separator
        {3, 3, false, {lowest}},         // the lowest strip: on the frame's bottom edge
        {1, 3, false, {upper, lowest}},  // the hidden row has no strip and no marker
        {2, 2, false, {}},
        {0, -1, false, {}},              // no selection
        {1, 3, true, {}},                // printed and copied pictures carry no marker
    };
    for (const Case& c : cases) {
        Scene s;
        AnalyzeViewRequest r;
        r.W = kPatternW, r.H = kPatternH, r.ToMetafile = c.toMetafile;
        r.SelectedPatternFirst = c.first, r.SelectedPatternLast = c.last;
        BuildMainGraphics(s, metrics, doc, r);
        const auto marks = s.WithRole("selectedpattern");
        ASSERT_EQ(marks.size(), c.rows.size()) << c.first << ".." << c.last;
        for (std::size_t k = 0; k < marks.size(); ++k) {
            // A stroke from just right of the plot frame to the edge of the picture, never inside the plot.
            EXPECT_EQ(marks[k]->Points[0].X, std::lround(kPatternW / 1.049) + 4);
            EXPECT_EQ(marks[k]->Points[1].X, kPatternW);
            EXPECT_EQ(marks[k]->Points[0].Y, c.rows[k]);
            EXPECT_EQ(marks[k]->Points[1].Y, c.rows[k]);
        }
    }
}

// A legend longer than the plot frame is wide (a long document name, a long pattern name) is cut
// short and ends inside the frame, in the analyze, 2D and pattern views; a short one stays whole.
TEST_F(PatternViewsTest, LongLegendsEndInsideThePlotFrame) {
    const std::string longName(400, 'N');
    doc.Scans[0].SCANNAME = "/data/" + longName + ".RD";
    doc.Scans.push_back(doc.Scans[0]);
    doc.Scans[0].NOOFADDITIONALSCANS = 1;
    for (TMeasurementParameter& scan : doc.Scans) scan.SCANVISIBLE = true;
    doc.Options.SHOWLEGEND = true;
    doc.Options.SCANVIEWTEXTS = {seFileName};
    AddPattern({{3.0f, 100}});
    doc.SearchParameter.Patterns[0].Pattern->SetMineralName(longName);
    doc.Options.SHOWCARDNR = true;
    doc.Options.PATVIEWTEXTS = {leMineralName};
    const std::int32_t frameRight = std::lround(kPatternW / 1.049);
    for (std::uint8_t view : {kViewAnalyze, kView2D, kViewPattern}) {
        doc.Views.MainView = view;
        doc.SearchParameter.TMIN = 20, doc.SearchParameter.TMAX = 60;
        MainGraphicsResult r;
        const Scene s = Main(&r);
        ASSERT_EQ(r.Drawn, view);
        const auto legends = s.WithRole("legend");
        ASSERT_FALSE(legends.empty()) << int(view);
        for (const SceneItem* legend : legends) {
            EXPECT_LT(legend->Points[0].X + metrics.TextWidth(legend->Text, legend->Font), frameRight) << int(view);
            EXPECT_EQ(legend->Text.substr(legend->Text.size() - 3), "...") << int(view);
            EXPECT_EQ(legend->Text.find(std::string(20, 'N')), legend->Text.find('N')) << int(view);
        }
    }
    doc.Scans[0].SCANNAME = doc.Scans[1].SCANNAME = "/data/short.RD";
    doc.Views.MainView = kViewAnalyze;
    const Scene s = Main();
    ASSERT_EQ(s.WithRole("legend").size(), 1u);
    EXPECT_EQ(s.WithRole("legend")[0]->Text, " short.RD");
}

TEST_F(PatternViewsTest, SecondaryPatternViewTakesTheAnalyzeWindow) {
    AddPattern({{3.0f, 100}});
    doc.Scans[0].STARTPOSITION = 20, doc.Scans[0].ENDPOSITION = 30;
    doc.Views.SecondaryView = kSecondPattern;
    EXPECT_EQ(Second().WithRole("patternstick").size(), 1u);
    EXPECT_FLOAT_EQ(doc.SearchParameter.TMIN, 20);
    EXPECT_FLOAT_EQ(doc.SearchParameter.TMAX, 30);
}

TEST_F(PatternViewsTest, SeparatePatternsGiveEachPatternAStrip) {
    for (int k = 0; k < 3; ++k) AddPattern({{3.0f - 0.2f * k, 100}});
    AddPattern({{2.0f, 100}}, false);
    AddCandidate(2.5f);
    doc.Options.SHOWSELCANDIDATE = true;
    const Scene separate = Second(0);
    EXPECT_EQ(separate.WithRole("divider").size(), 4u);  // five strips
    EXPECT_EQ(separate.WithRole("candidatestick").size(), 1u);
    EXPECT_EQ(separate.WithRole("patternstick").size(), 3u);
    doc.Views.SecondaryView = kSecondAllInOne;
    EXPECT_EQ(Second(0).WithRole("divider").size(), 2u);  // candidate, residue, patterns
}

// A graph so low that its strips are lower than a line of text draws their sticks without the
// titles and legends, which would lie over each other and over the strips below.
TEST_F(PatternViewsTest, StripsLowerThanALineOfTextGoWithoutTitles) {
    for (int k = 0; k < 3; ++k) AddPattern({{3.0f - 0.2f * k, 100}});
    AddCandidate(2.5f);
    AddPeak(30, 100);
    doc.Options.SHOWSELCANDIDATE = doc.Options.SHOWCARDNR = true;
    const auto lettering = [](const Scene& s) {
        return s.WithRole("striptitle").size() + s.WithRole("legend").size() + s.WithRole("reftitle").size();
    };
    const auto sticks = [](const Scene& s) {
        return s.WithRole("patternstick").size() + s.WithRole("refstick").size() + s.WithRole("candidatestick").size();
    };
    for (const std::uint8_t style : {kSecondSeparate, kSecondAllInOne, kSecondCompare}) {
        SCOPED_TRACE(static_cast<int>(style));
        doc.Views.SecondaryView = style;
        const Scene high = Second(0, 0, 300), low = Second(0, 0, 30);
        EXPECT_GT(lettering(high), 0u);
        EXPECT_EQ(lettering(low), 0u);
        EXPECT_EQ(sticks(low), sticks(high));
    }
    // The pattern view's strips likewise.
    doc.Views.MainView = kViewPattern;
    Scene main;
    AnalyzeViewRequest r;
    r.W = kPatternW, r.H = kPatternH;
    BuildMainGraphics(main, metrics, doc, r);
    EXPECT_GT(lettering(main), 0u);
    main = Scene();
    r.H = 60;
    BuildMainGraphics(main, metrics, doc, r);
    EXPECT_EQ(lettering(main), 0u);
    EXPECT_EQ(main.WithRole("patternstick").size(), 3u);
}

TEST_F(PatternViewsTest, CompareModeDrawsAShortStickForAZeroLine) {
    AddPattern({{3.0f, 100}, {2.5f, 0}});
    doc.Views.SecondaryView = kSecondCompare;
    const Scene s = Second(-1, 0);
    const auto sticks = s.WithRole("refstick");
    ASSERT_EQ(sticks.size(), 2u);
    const double Qp = 300 / 1.12 - 300 / 1.26792452 / 2;
    EXPECT_EQ(sticks[1]->Points[0].Y, std::lround(Qp) - 2);
    EXPECT_EQ(sticks[1]->Points[1].Y, std::lround(Qp) + 2);
    EXPECT_GT(sticks[0]->Points[1].Y, sticks[1]->Points[1].Y);
}

TEST_F(PatternViewsTest, CompareModeDrawsTheResidueInTheUpperHalf) {
    AddPattern({{3.0f, 100}});
    doc.Views.SecondaryView = kSecondCompare;
    doc.Options.RESIDUEDISPLAY = rdAdditionalGraphics;
    TMeasurementParameter& s = doc.Scans[0];
    s.IRESIDUAL.assign(s.IOBS.size(), 0);
    s.IRESIDUAL[1000] = 100;  // at 30 deg, as high as the scan
    const Scene scene = Second(-1, 0);
    ASSERT_EQ(scene.WithRole("residue").size(), 1u);
    const auto& points = scene.WithRole("residue")[0]->Points;
    const double P = 300 / 1.26792452, Q = 300 / 1.12 - 2 - P / 2;
    const auto [low, high] = std::minmax_element(points.begin(), points.end(), [](auto a, auto b) { return a.Y < b.Y; });
    EXPECT_EQ(high->Y, std::lround(Q));          // the zero line of the residue is the mid line
    EXPECT_EQ(low->Y, std::lround(Q - P / 2));   // its maximum reaches the top of the upper half
    EXPECT_FALSE(scene.WithRole("refstick").empty());
}

TEST_F(PatternViewsTest, PatternGraphsDrawNothingBeside3DView) {
    AddPattern({{3.0f, 100}});
    doc.Views.MainView = kView3D;
    for (std::uint8_t style : {kSecondSeparate, kSecondAllInOne, kSecondCompare, kSecondPattern}) {
        doc.Views.SecondaryView = style;
        EXPECT_TRUE(Second().WithRole("patternstick").empty()) << int(style);
        EXPECT_TRUE(Second(-1, 0).WithRole("refstick").empty()) << int(style);
    }
}

}  // namespace
}  // namespace qv

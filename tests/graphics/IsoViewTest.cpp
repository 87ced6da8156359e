/*
 * Checks the path from visible scans to the isolines chart: whether the scans share a grid, which
 * value each cell gets, and in which order the chart is loaded. CheckIsoGrid and ForEachIsoCell
 * are tested alone first, then SetIsoView, which uses a chart and a host. RecordingChart and
 * RecordingHost turn each call into text, so order and arguments are compared as plain lists; the
 * level tests use the real IsoChartEngine instead. Warnings go to a RecordingNotifier, which a
 * ScopedThreadNotifier must have installed before SetIsoView runs.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TestData.h"
#include "core/UserSettings.h"
#include "GraphicsFixture.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "formats/OpenFile.h"
#include "engines/IsoChartEngine.h"
#include "graphics/IsoView.h"

namespace qv {
namespace {

// Records every call on the chart as one line of text; can be told to fail one call.
class RecordingChart : public IsoChart {
public:
    // Each entry is the name, one space and the value. A call without a value keeps the trailing
    // space, which is why the expected lists contain "ResetMaps " with a space at the end.
    std::vector<std::string> Calls;
    // Compared with the whole name without its value, so "LoadStyles" fails whatever file is
    // passed.
    std::string FailOn;

    void SetMeshed(bool On) override { Add("Meshed", On); }
    void SetShaded(bool On) override { Add("Shaded", On); }
    void SetZoned(bool On) override { Add("Zoned", On); }
    void SetContoured(bool On) override { Add("Contoured", On); }
    void SetBackColor(std::int32_t Color) override { Add("BackColor", Color); }
    void SetBorderStyle(IsoFrame Frame, std::int32_t Style) override { Add(FrameName(Frame) + ".BorderStyle", Style); }
    void SetBorderWidth(IsoFrame Frame, std::int32_t Width) override { Add(FrameName(Frame) + ".BorderWidth", Width); }
    void SetInteriorColor(IsoFrame Frame, std::int32_t Color) override { Add(FrameName(Frame) + ".Interior", Color); }
    void SetIsBatched(bool On) override { Add("IsBatched", On); }
    void SetDataBatched(bool On) override { Add("DataBatched", On); }
    void SetDataLayout(std::int32_t Layout) override { Add("Layout", Layout); }
    void SetXOrigin(double X) override { Add("XOrigin", X); }
    void SetXStep(double Step) override { Add("XStep", Step); }
    void SetYOrigin(double Y) override { Add("YOrigin", Y); }
    void SetYStep(double Step) override { Add("YStep", Step); }
    void SetColumnCount(std::int32_t Count) override { Add("Columns", Count); }
    void SetRowCount(std::int32_t Count) override { Add("Rows", Count); }
    // Column and row both count from 1, column first: "Value 2,1=4" is the second point of the
    // first scan.
    void SetValue(std::int32_t Column, std::int32_t Row, double Z) override {
        Add("Value", std::to_string(Column) + "," + std::to_string(Row) + "=" + Text(Z));
    }
    void SetMeshBottomColor(std::int32_t Color) override { Add("MeshBottom", Color); }
    void SetMeshTopColor(std::int32_t Color) override { Add("MeshTop", Color); }
    void SetShadedBottomColor(std::int32_t Color) override { Add("ShadedBottom", Color); }
    void SetShadedTopColor(std::int32_t Color) override { Add("ShadedTop", Color); }
    void LoadContourStyles(const std::string& FileName) override { Add("LoadStyles", FileName); }
    void ResetContourStyles() override { Add("ResetStyles", std::string()); }
    void SetAxisTitle(IsoAxis Axis, const std::string& Title) override { Add(AxisName(Axis) + ".Title", Title); }
    void SetAxisTickLimit(IsoAxis Axis, std::int32_t Ticks) override { Add(AxisName(Axis) + ".Ticks", Ticks); }
    void ResetActionMaps() override { Add("ResetMaps", std::string()); }
    void AddActionMap(std::int32_t Message, std::int32_t Modifier, std::int32_t KeyCode, std::int32_t Action) override {
        Add("Map", std::to_string(Message) + "," + std::to_string(Modifier) + "," + std::to_string(KeyCode) + "," +
                       std::to_string(Action));
    }
    void CallAction(std::int32_t Action, std::int32_t X, std::int32_t Y) override {
        Add("Action", std::to_string(Action) + "@" + std::to_string(X) + "," + std::to_string(Y));
    }

    // Matches by prefix, so "Value 1,1" would also find row 10 or higher. With the two rows used
    // here it finds one cell.
    std::vector<std::string> Named(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : Calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

private:
    static std::string FrameName(IsoFrame f) { return f == IsoFrame::A ? "A" : "B"; }
    static std::string AxisName(IsoAxis a) { return a == IsoAxis::X ? "X" : a == IsoAxis::Y ? "Y" : "Z"; }
    // A stream writes six significant digits and no trailing zeros, giving "11" and "1.22474",
    // where std::to_string would give "11.000000". The expected texts depend on this.
    static std::string Text(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    // The call is recorded before it throws, so the log shows the failing call and, after it,
    // whatever cleanup the caller does.
    void Add(const std::string& name, const std::string& value) {
        Calls.push_back(name + " " + value);
        if (name == FailOn) throw Exception("chart call failed");
    }
    // The explicit std::string matters here and in the calls without a value: a bare literal would
    // convert to bool rather than to std::string, and this overload would then call itself without
    // end.
    void Add(const std::string& name, bool value) { Add(name, std::string(value ? "1" : "0")); }
    void Add(const std::string& name, std::int32_t value) { Add(name, std::to_string(value)); }
    void Add(const std::string& name, double value) { Add(name, Text(value)); }
};

class RecordingHost : public IsoViewHost {
public:
    std::vector<std::string> Calls;
    // Goes up with each wait cursor and down with each normal one; 0 at the end means they were
    // balanced, even after an exception.
    int WaitDepth = 0;
    void HideScrollBars() override { Calls.push_back("HideScrollBars"); }
    void SetWaitCursor(bool On) override {
        WaitDepth += On ? 1 : -1;
        Calls.push_back(On ? "Wait" : "Normal");
    }
    void ShowAnalyzeView() override { Calls.push_back("Analyze"); }
    void ShowChart() override { Calls.push_back("ShowChart"); }
    void RepaintSecondGraphics() override { Calls.push_back("RepaintSecond"); }
    void ClearPositionReadouts() override { Calls.push_back("ClearReadouts"); }
};

// The counts are the same at every point, so a cell's value tells which scan it came from.
// Visibility is set because the grid check skips hidden scans.
TMeasurementParameter Scan(float start, float step, int n, int counts = 100) {
    TMeasurementParameter s = test::MakeScan(start, step, n, [counts](float) { return counts; });
    s.SCANVISIBLE = true;
    return s;
}

// Replaces the scans the document was built with and sets linear counts through DrawingOptions.
// The analyze view is the starting point, so a change of MainView shows that the isolines view
// took over.
void TwoScans(Document& doc, const TMeasurementParameter& a, const TMeasurementParameter& b) {
    doc.Scans = {a, b};
    test::DrawingOptions(doc.Options);
    doc.Views = {kViewAnalyze, kSecondOverview};
}

TEST(IsoGridTest, ChecksTheCommonGridOfTheVisibleScans) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        TMeasurementParameter a, b;
        IsoGridStatus status;
        double xmin, xmax;
        std::int32_t columns;
    };
    // Five points, but an end that claims 40 degrees in steps of 1e-7, about 400 million columns.
    // Such a grid must be refused before anything is sized by it.
    TMeasurementParameter hugeGrid = Scan(20, 1e-7f, 5);
    hugeGrid.ENDPOSITIONORG = 60;
    TMeasurementParameter noStep = Scan(20, 0, 5);
    // Comparisons with a NaN are false, so a check that only looks for differences that are too
    // large would let this start pass.
    TMeasurementParameter noNumber = Scan(20, 1, 41);
    noNumber.STARTPOSITIONORG = static_cast<float>(nan);
    // The first grid is the overlap of 10 to 60 and 20 to 80, which is 20 to 60 with both ends
    // counted, so 41 columns. The step limit is tried from both sides: 0.020009 differs from 0.02
    // by 0.000009 and passes, 0.02002 differs by 0.00002 and fails.
    const Case cases[] = {
        {"overlap 20..60", Scan(10, 1, 51), Scan(20, 1, 61), IsoGridStatus::Ok, 20, 60, 41},
        {"steps within 0.00001", Scan(20, 0.02f, 11), Scan(20, 0.020009f, 11), IsoGridStatus::Ok, 20, 20.2, 11},
        {"steps apart", Scan(20, 0.02f, 11), Scan(20, 0.02002f, 11), IsoGridStatus::StepSizes, 0, 0, 0},
        {"half-step offset", Scan(10, 1, 51), Scan(20.5f, 1, 30), IsoGridStatus::NotSameGrid, 0, 0, 0},
        {"no overlap", Scan(10, 1, 11), Scan(30, 1, 11), IsoGridStatus::NotSameGrid, 0, 0, 0},
        {"step 0", noStep, noStep, IsoGridStatus::NotSameGrid, 0, 0, 0},
        {"grid beyond any data", hugeGrid, hugeGrid, IsoGridStatus::NotSameGrid, 0, 0, 0},
        {"start no number", noNumber, Scan(20, 1, 41), IsoGridStatus::NotSameGrid, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc(1, GetUserSettings());
        TwoScans(doc, c.a, c.b);
        const IsoGridCheck check = CheckIsoGrid(doc);
        EXPECT_EQ(check.Status, c.status);
        // The geometry is compared only for an accepted grid; the zeros in the refused cases are
        // fillers.
        if (c.status != IsoGridStatus::Ok) continue;
        EXPECT_NEAR(check.Geometry.XMin, c.xmin, 1e-5);
        // Positions are stored as float, and the end is the start plus many steps, so it gets a
        // wider tolerance than the start.
        EXPECT_NEAR(check.Geometry.XMax, c.xmax, 1e-4);
        EXPECT_EQ(check.Geometry.Columns, c.columns);
        EXPECT_EQ(check.Geometry.Rows, 2);
    }
}

TEST(IsoGridTest, OnlyVisibleScansCount) {
    Document doc(1, GetUserSettings());
    TwoScans(doc, Scan(10, 1, 51), Scan(20, 1, 61));
    TMeasurementParameter hidden = Scan(15.5f, 0.3f, 10);  // neither on the grid nor of the step
    hidden.SCANVISIBLE = false;
    doc.Scans.push_back(hidden);
    EXPECT_EQ(CheckIsoGrid(doc).Status, IsoGridStatus::Ok);
    // One visible scan is left, which has a status of its own and isn't reported as a grid
    // mismatch.
    doc.Scans[1].SCANVISIBLE = false;
    EXPECT_EQ(CheckIsoGrid(doc).Status, IsoGridStatus::TooFewScans);
}

TEST(IsoGridTest, RealScansOfOneSampleShareTheirGridUnlessOffsetByHalfAStep) {
    Document doc(1, GetUserSettings());
    doc.Scans.clear();
    // The same sample in three file formats, one scan taken from each. OpenFile returns 0 on
    // success, and the assertion stops the test before an empty staging document is indexed.
    for (const char* name : {"Sample2.rd", "sample2.udf", "sample2.raw"}) {
        StagingDocument staging;
        ASSERT_EQ(OpenFile(test::SharedScan(name), staging, GetUserSettings()), 0) << name;
        doc.Scans.push_back(staging.Scans[0]);
        doc.Scans.back().SCANVISIBLE = true;
    }
    doc.Scans[2].SCANVISIBLE = false;
    const IsoGridCheck check = CheckIsoGrid(doc);
    ASSERT_EQ(check.Status, IsoGridStatus::Ok);
    EXPECT_NEAR(check.Geometry.XMin, 5.0, 1e-5);
    // From 5 in steps of 0.04, 876 columns reach 5 + 875 * 0.04 = 40.
    EXPECT_EQ(check.Geometry.Columns, 876);
    // sample2.raw starts at 4.98, half a step of 0.04 before the others.
    doc.Scans[2].SCANVISIBLE = true;
    EXPECT_EQ(CheckIsoGrid(doc).Status, IsoGridStatus::NotSameGrid);
}

TEST(IsoGridTest, CellValuesOnEveryUnitAndScale) {
    TOptional o;
    struct Case {
        bool perSecond;
        std::uint8_t scale;
        std::int32_t count;
        double z;
        const char* caption;
    };
    // The step time is 2, so 800 counts become 400 per second and 20 on the square-root scale.
    // Zero and negative counts must give 0, because their logarithm or root would be infinite or
    // no number and would spoil the range of the chart.
    const Case cases[] = {
        {false, 1, 400, 400, "Counts"},
        {true, 1, 400, 200, "Counts/s"},
        {true, 2, 800, 20, "Sqrt(Counts/s)"},
        {false, 3, 1, 0, "Ln(Counts)"},
        {false, 2, 0, 0, "Sqrt(Counts)"},
        {false, 2, -9, 0, "Sqrt(Counts)"},
        {false, 3, 0, 0, "Ln(Counts)"},
        {true, 3, -5, 0, "Ln(Counts/s)"},
    };
    for (const Case& c : cases) {
        o.INTENUNITS = c.perSecond;
        o.INTENSCALE = c.scale;
        // The scale is printed as an int because a std::uint8_t would go to the stream as a
        // character.
        EXPECT_NEAR(IsoCellValue(c.count, 2, o), c.z, 1e-12) << c.count << " scale " << int(c.scale);
        EXPECT_EQ(IsoIntensityCaption(o), c.caption);
    }
    o.INTENSCALE = 3;
    o.INTENUNITS = false;
    // The logarithm of 1 in the table is 0, the same as the value for counts that have no
    // logarithm, so a larger count is needed to show that it is really taken.
    EXPECT_NEAR(IsoCellValue(100, 2, o), std::log(100.0), 1e-12);
    // A scan without a time per step keeps its counts per second finite: the counts.
    o.INTENSCALE = 1;
    o.INTENUNITS = true;
    EXPECT_EQ(IsoCellValue(7, 0, o), 7);
}

TEST(IsoGridTest, CellsNeverLeaveTheGrid) {
    Document doc(1, GetUserSettings());
    // The scans cover 0 to 5 and 1 to 6, so their common range would have five columns. The first
    // scan's point at 0 lies before the grid and must be left out too.
    TwoScans(doc, Scan(0, 1, 6, 5), Scan(1, 1, 6, 7));
    // A grid narrower than the scans' common range: the points past column 3 are dropped.
    const IsoGridGeometry narrow{1, 5, 1, 3, 2};
    std::vector<std::string> cells;
    ForEachIsoCell(doc, narrow, [&](std::int32_t t, std::int32_t c, double z) {
        EXPECT_GE(t, 1);
        EXPECT_LE(t, 3);
        cells.push_back(std::to_string(t) + "," + std::to_string(c) + "=" + std::to_string(int(z)));
    });
    // Cells arrive scan by scan, and within a scan by rising column; the comparison fixes that
    // order.
    EXPECT_EQ(cells, (std::vector<std::string>{"1,1=5", "2,1=5", "3,1=5", "1,2=7", "2,2=7", "3,2=7"}));
}

TEST(IsoGridTest, StepsEqualWithinTheToleranceFillEveryColumn) {
    // 0.04 and 0.040008: after 2500 points the second scan has drifted half a step.
    Document doc(1, GetUserSettings());
    // The drift at point 2500 is 2500 * 0.000008 = 0.02, half of a step. Rounding each point's own
    // position to a column would leave a gap there and shift everything after it, so points have
    // to be counted from the start of the grid.
    TwoScans(doc, Scan(5, 0.04f, 3001, 5), Scan(5, 0.040008f, 3001, 7));
    const IsoGridCheck check = CheckIsoGrid(doc);
    ASSERT_EQ(check.Status, IsoGridStatus::Ok);
    const std::int32_t columns = check.Geometry.Columns;
    // Columns count from 1, so each row has one extra element and index 0 stays unused.
    std::vector<std::vector<int>> hits(2, std::vector<int>(static_cast<std::size_t>(columns) + 1, 0));
    // Inside a lambda an ASSERT leaves only the lambda, not the test. That is enough to keep a bad
    // column from being used as an index below.
    ForEachIsoCell(doc, check.Geometry, [&](std::int32_t t, std::int32_t c, double) {
        ASSERT_GE(t, 1);
        ASSERT_LE(t, columns);
        ++hits[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(t)];
    });
    for (std::size_t row = 0; row < 2; ++row)
        for (std::int32_t t = 1; t <= columns; ++t)
            EXPECT_EQ(hits[row][static_cast<std::size_t>(t)], 1) << "row " << row + 1 << ", column " << t;
}

class SetIsoViewTest : public ::testing::Test {
protected:
    SetIsoViewTest() : doc(1, GetUserSettings()), guard(notifier) {
        // The constant counts are then replaced by 1 to 10, all different, so a cell taken from
        // the wrong point or scan shows up in its value.
        TwoScans(doc, Scan(10, 0.5f, 5, 100), Scan(11, 0.5f, 5, 200));
        doc.Scans[0].IOBS = {1, 2, 3, 4, 5};
        doc.Scans[1].IOBS = {6, 7, 8, 9, 10};
        doc.Scans[0].SCANAXIS = 0;
        TOptional& o = doc.Options;
        o.ISOMESHED = true, o.ISOSHADED = false, o.ISOZONED = true, o.ISOCONTOUR = false;
        o.BACKCOLOR = 0x112233, o.ISOMESHTOPCOLOR = 0x0000FF, o.ISOMESHBOTCOLOR = 0x00FF00;
        o.CONTOURINCOLOR = true;
    }
    IsoViewOutcome Run() { return SetIsoView(doc, state, chart, host, "/prog/Contour.sty"); }

    Document doc;
    GraphicsViewState state;
    RecordingChart chart;
    RecordingHost host;
    // Must be declared before the guard: members are built in the order of their declaration and
    // destroyed in reverse, so the notifier exists for as long as the guard refers to it.
    RecordingNotifier notifier;
    ScopedThreadNotifier guard;
};

TEST_F(SetIsoViewTest, LoadsTheChartInItsOrderAndShowsIt) {
    // Both batch switches go on before the data and off after it in reverse order, and the column
    // and row counts come before the first value. Scan 1 starts two points before the grid, so its
    // first cell is 3. The axis title is split after \xB0 because the hex escape would otherwise
    // take in the 2 that follows.
    ASSERT_EQ(Run(), IsoViewOutcome::Shown);
    // Scan 1: 10 .. 12, scan 2: 11 .. 13 -> grid 11 .. 12 in steps of 0.5, 3 columns, 2 rows.
    const std::vector<std::string> expected = {
        "Meshed 1", "Shaded 0", "Zoned 1", "Contoured 0", "BackColor 1122867", "A.BorderStyle 3", "A.BorderWidth 4",
        "IsBatched 1", "DataBatched 1", "Layout 1", "XOrigin 11", "XStep 0.5", "YOrigin 1", "YStep 1",
        "MeshBottom 65280", "MeshTop 255", "ShadedBottom 65280", "ShadedTop 255", "LoadStyles /prog/Contour.sty",
        "Z.Title Counts", "Y.Title Scan number", "X.Title Position [\xB0" "2Theta]", "X.Ticks 14", "Y.Ticks 14",
        "Z.Ticks 14", "DataBatched 1", "Columns 3", "Rows 2", "Value 1,1=3", "Value 2,1=4", "Value 3,1=5",
        "Value 1,2=6", "Value 2,2=7", "Value 3,2=8", "B.BorderStyle 3", "B.BorderWidth 4", "B.Interior 16777215",
        "A.Interior 16777215", "DataBatched 0", "IsBatched 0",
        // The zoom mouse mode.
        "ResetMaps ", "Map 513,0,0,7", "Map 512,1,0,8", "Map 514,0,0,9", "Map 256,1,27,10"};
    EXPECT_EQ(chart.Calls, expected);
    // The view is switched only by a successful run; the refused and failing runs below leave the
    // analyze view in place.
    EXPECT_EQ(doc.Views.MainView, kViewIsolines);
    EXPECT_EQ(state.IsoMouseMode, kIsoZoom);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"HideScrollBars", "Wait", "Normal", "ShowChart", "RepaintSecond",
                                                    "ClearReadouts"}));
    EXPECT_TRUE(notifier.Empty());
}

TEST_F(SetIsoViewTest, AScaleChangeRebuildsInZoomMode) {
    ASSERT_EQ(Run(), IsoViewOutcome::Shown);
    // The move mode is set first so that the return to zoom after the rebuild can be seen.
    SetIsoMouseMode(chart, state, kIsoMove);
    doc.Options.INTENSCALE = 2;
    doc.Options.INTENUNITS = true;
    // Without coloured contours the chart's own styles are restored and no style file is loaded.
    doc.Options.CONTOURINCOLOR = false;
    chart.Calls.clear();
    ASSERT_EQ(Run(), IsoViewOutcome::Shown);
    EXPECT_EQ(state.IsoMouseMode, kIsoZoom);
    EXPECT_EQ(chart.Named("Z.Title"), std::vector<std::string>{"Z.Title Sqrt(Counts/s)"});
    EXPECT_EQ(chart.Named("ResetStyles").size(), 1u);
    EXPECT_TRUE(chart.Named("LoadStyles").empty());
    // sqrt(3 / 2): the count per second of a step time of 2, on the square-root scale.
    EXPECT_EQ(chart.Named("Value 1,1"), std::vector<std::string>{"Value 1,1=1.22474"});
    // Action 10 in the last map belongs to the zoom mode; the other modes end with action 3 there.
    // This shows that the maps were really replaced, not just the stored mode.
    EXPECT_EQ(chart.Named("Map").back(), "Map 256,1,27,10");
}

TEST_F(SetIsoViewTest, RefusedGridsWarnAndLeaveTheView) {
    struct Case {
        float secondStart, secondStep;
        const char* message;
    };
    // Against a first scan of 10 to 12 in steps of 0.5, these are another step, an offset of 0.25,
    // which is half a step, and a range with no overlap. The last two share one message.
    const Case cases[] = {{11, 0.6f, "Scans must have same step size, for Isolines view."},
                          {11.25f, 0.5f, "For isolines view the data points must be on the same grid."},
                          {40, 0.5f, "For isolines view the data points must be on the same grid."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        doc.Scans[1] = Scan(c.secondStart, c.secondStep, 5);
        chart.Calls.clear();
        host.Calls.clear();
        notifier.Clear();
        EXPECT_EQ(Run(), IsoViewOutcome::Refused);
        EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(notifier.Messages(MsgKind::Warning).size(), 1u);
        EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
        // Only the display switches, the colour and the frame were set.
        EXPECT_EQ(chart.Calls.size(), 7u);
        EXPECT_EQ(chart.Calls.back(), "A.BorderWidth 4");
        EXPECT_EQ(host.Calls, (std::vector<std::string>{"HideScrollBars", "Wait", "Normal"}));
    }
}

// With the isolines view already on screen, staying would show a chart that no longer fits the
// scans. The host is therefore told to show the analyze view, which doesn't happen when the
// refused run started from another view.
TEST_F(SetIsoViewTest, ARefusedRebuildOfTheShownViewGivesWayToTheAnalyzeView) {
    ASSERT_EQ(Run(), IsoViewOutcome::Shown);
    // A scan on another step made visible while the chart is shown.
    doc.Scans.push_back(Scan(10, 0.6f, 5));
    host.Calls.clear();
    EXPECT_EQ(Run(), IsoViewOutcome::Refused);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{kIsoStepSizesMessage});
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"HideScrollBars", "Wait", "Analyze", "Normal"}));
}

// Too few scans is treated as an ordinary state, not an error: the view changes without a warning,
// and the chart's batching is never started.
TEST_F(SetIsoViewTest, FewerThanTwoVisibleScansShowTheAnalyzeView) {
    doc.Scans[1].SCANVISIBLE = false;
    EXPECT_EQ(Run(), IsoViewOutcome::AnalyzeView);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"HideScrollBars", "Wait", "Analyze", "Normal"}));
    EXPECT_TRUE(notifier.Empty());
    EXPECT_TRUE(chart.Named("IsBatched").empty());
}

TEST_F(SetIsoViewTest, AFailingChartCallLeavesTheChartUnbatched) {
    // This call comes after both batch switches are on and before any value is set, so the cleanup
    // has something to undo.
    chart.FailOn = "LoadStyles";
    EXPECT_THROW(Run(), Exception);
    // The switches are released in reverse order, as in a complete run. A chart left batched would
    // stay that way for whoever uses it next.
    EXPECT_EQ(chart.Calls.back(), "IsBatched 0");
    EXPECT_EQ(chart.Calls[chart.Calls.size() - 2], "DataBatched 0");
    EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
    EXPECT_EQ(host.WaitDepth, 0);
    EXPECT_EQ(std::count(host.Calls.begin(), host.Calls.end(), "ShowChart"), 0);
}

// Two scans on a common grid of 3 points: the chart's values, range and contour levels follow
// from the counts on each unit and scale.
TEST(IsoLevelsTest, TheChartsLevelsCutTheRangeOfTheShownValuesIntoEqualZones) {
    RecordingNotifier notifier;
    ScopedThreadNotifier guard(notifier);
    Document doc(1, GetUserSettings());
    TwoScans(doc, Scan(20, 0.5f, 4), Scan(20.5f, 0.5f, 4));
    // The common grid is 20.5 to 21.5, so the 7 at 20.0 and the 9 at 22.0 fall outside. Both are
    // odd values that appear in no expected row.
    doc.Scans[0].IOBS = {7, 0, 16, 64};   // 20.0 .. 21.5
    doc.Scans[1].IOBS = {4, 36, 100, 9};  // 20.5 .. 22.0
    // Different step times make the last case check that each scan is divided by its own: 16 / 4 =
    // 4 in the first row, 36 / 1 = 36 in the second.
    doc.Scans[0].SCANSTEPTIME = 4;
    doc.Scans[1].SCANSTEPTIME = 1;
    doc.Options.CONTOURINCOLOR = false;  // the chart's own 10 zones
    struct Case {
        std::uint8_t scale;
        bool perSecond;
        std::vector<double> values;  // row by row, the grid 20.5 .. 21.5
    };
    // The count of 0 is included on purpose: on the logarithmic scale it has to become 0 and
    // thereby the lower end of the range.
    const Case cases[] = {
        {1, false, {0, 16, 64, 4, 36, 100}},
        {2, false, {0, 4, 8, 2, 6, 10}},
        {3, false, {0, std::log(16.0), std::log(64.0), std::log(4.0), std::log(36.0), std::log(100.0)}},
        {1, true, {0, 4, 16, 4, 36, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.scale) * 10 + c.perSecond);
        doc.Options.INTENSCALE = c.scale;
        doc.Options.INTENUNITS = c.perSecond;
        // Chart, state and host are new in each case, so no levels or range carry over from the
        // scale before.
        IsoChartEngine chart;
        GraphicsViewState state;
        RecordingHost host;
        ASSERT_EQ(SetIsoView(doc, state, chart, host, ""), IsoViewOutcome::Shown);
        EXPECT_DOUBLE_EQ(chart.XOrigin(), 20.5);
        EXPECT_DOUBLE_EQ(chart.XStep(), 0.5);
        ASSERT_EQ(chart.Grid().Columns, 3);
        ASSERT_EQ(chart.Grid().Rows, 2);
        for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(chart.Grid().Z[i], c.values[i], 1e-12) << i;
        const auto [lo, hi] = std::minmax_element(c.values.begin(), c.values.end());
        EXPECT_DOUBLE_EQ(chart.ZMin(), *lo);
        EXPECT_DOUBLE_EQ(chart.ZMax(), *hi);
        const std::vector<double> levels = chart.Levels();
        // Ten zones need nine levels between them. For the linear case, 0 to 100, they are 10, 20
        // and so on up to 90.
        ASSERT_EQ(levels.size(), 9u);
        for (std::size_t k = 0; k < levels.size(); ++k)
            EXPECT_NEAR(levels[k], *lo + (*hi - *lo) * static_cast<double>(k + 1) / 10, 1e-12) << k;
        // Every value lies in the zone between the levels around it.
        for (double z : c.values) {
            // A level belongs to the zone above it. With the linear levels, 36 lies in zone 3,
            // between 30 and 40. Zone 0 has no level below and zone 9 none above, hence the two
            // conditions around the index.
            const std::int32_t zone = ZoneOf(z, levels);
            if (zone > 0) {
                EXPECT_GE(z, levels[static_cast<std::size_t>(zone - 1)]);
            }
            if (zone < 9) {
                EXPECT_LT(z, levels[static_cast<std::size_t>(zone)]);
            }
        }
    }
    // A flat grid still has a range to cut: the chart never divides by an empty one.
    doc.Scans[0].IOBS = {5, 5, 5, 5};
    // All cells are 5, so the smallest and largest value coincide. The chart has to widen the
    // range above 5 and still deliver its nine levels.
    doc.Scans[1].IOBS = {5, 5, 5, 5};
    doc.Options.INTENSCALE = 1;
    doc.Options.INTENUNITS = false;
    IsoChartEngine chart;
    GraphicsViewState state;
    RecordingHost host;
    ASSERT_EQ(SetIsoView(doc, state, chart, host, ""), IsoViewOutcome::Shown);
    EXPECT_DOUBLE_EQ(chart.ZMin(), 5);
    EXPECT_GT(chart.ZMax(), chart.ZMin());
    EXPECT_EQ(chart.Levels().size(), 9u);
}

TEST(IsoMouseModeTest, EachModeInstallsItsActionMap) {
    struct Case {
        std::int32_t mode;
        std::vector<std::string> calls;
    };
    // The old maps are always cleared first, or those of the previous mode would still act. Zoom
    // uses actions 7 to 10; the other modes share 1, 2 and 3 and differ in the second map: 4, 6 or
    // 5. The two rotations have the same maps and are told apart only by the action called at the
    // end, 104 or 102.
    const Case cases[] = {
        {kIsoZoom, {"ResetMaps ", "Map 513,0,0,7", "Map 512,1,0,8", "Map 514,0,0,9", "Map 256,1,27,10"}},
        {kIsoRotate, {"ResetMaps ", "Map 513,0,0,1", "Map 512,1,0,4", "Map 514,0,0,2", "Map 256,1,27,3", "Action 104@0,0"}},
        {kIsoRotateZ, {"ResetMaps ", "Map 513,0,0,1", "Map 512,1,0,4", "Map 514,0,0,2", "Map 256,1,27,3", "Action 102@0,0"}},
        {kIsoMove, {"ResetMaps ", "Map 513,0,0,1", "Map 512,1,0,6", "Map 514,0,0,2", "Map 256,1,27,3"}},
        {kIsoScale, {"ResetMaps ", "Map 513,0,0,1", "Map 512,1,0,5", "Map 514,0,0,2", "Map 256,1,27,3"}},
    };
    for (const Case& c : cases) {
        RecordingChart chart;
        GraphicsViewState state;
        // No mode in the table has this value, so the last expectation can't pass on a default
        // that was never changed.
        state.IsoMouseMode = -1;
        SetIsoMouseMode(chart, state, c.mode);
        EXPECT_EQ(chart.Calls, c.calls) << c.mode;
        EXPECT_EQ(state.IsoMouseMode, c.mode);
    }
}

}  // namespace
}  // namespace qv

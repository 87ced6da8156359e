#include <algorithm>
#include <cmath>
#include <set>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "RenderColours.h"
#include "core/UserSettings.h"
#include "../common/TestData.h"
#include "core/Paths.h"
#include "formats/OpenFile.h"
#include "formats/StagingDocument.h"
#include "ui/graphics/IsoChartWidget.h"

namespace qv {
namespace {

// The render tests' application when they ran first, else one of our own, deleted when the tests
// end (not at exit, when Qt's input devices made by the mouse events are already gone).
QApplication* ownApplication = nullptr;

class OwnApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        delete ownApplication;
        ownApplication = nullptr;
    }
};
const auto* const kOwnApplicationEnvironment = ::testing::AddGlobalTestEnvironment(new OwnApplicationEnvironment);

void EnsureOwnApp() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    ownApplication = new QApplication(argc, argv);
}

// A ridge along the middle scans on a slope: 60 columns, 8 rows.
void LoadRidge(IsoChart& chart) {
    chart.SetIsBatched(true);
    chart.SetColumnCount(60);
    chart.SetRowCount(8);
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 60; ++c) chart.SetValue(c, r, c * 2.0 + (r == 4 || r == 5 ? 200 : 0));
    chart.SetAxisTitle(IsoAxis::X, "Position [\xB0" "2Theta]");
    chart.SetAxisTitle(IsoAxis::Y, "Scan number");
    chart.SetAxisTitle(IsoAxis::Z, "Counts");
    chart.SetIsBatched(false);
}

QImage Render(IsoChartEngine& e) {
    QImage image(500, 360, QImage::Format_RGB32);
    RenderIsoChart(e, image, 500, 360);
    return image;
}

// The colours found inside the plot (one pixel in from its frame).
std::set<QRgb> PlotColours(const QImage& image, const IsoChartEngine& e) {
    const IsoRect p = e.ComputeLayout().Plot;
    std::set<QRgb> colours;
    for (int y = static_cast<int>(p.Top) + 2; y < static_cast<int>(p.Bottom) - 2; ++y)
        for (int x = static_cast<int>(p.Left) + 2; x < static_cast<int>(p.Right) - 2; ++x) colours.insert(image.pixel(x, y));
    return colours;
}

using test::Rgb;

TEST(IsoChartRender, ZonesFillThePlaneAndContourLinesCrossIt) {
    EnsureOwnApp();
    IsoChartEngine e;
    LoadRidge(e);
    e.SetContoured(false);
    const std::set<QRgb> empty = PlotColours(Render(e), e);
    EXPECT_EQ(empty, std::set<QRgb>{qRgb(255, 255, 255)});

    e.SetZoned(true);
    const std::set<QRgb> zones = PlotColours(Render(e), e);
    std::size_t zoneColours = 0;
    for (std::int32_t c : e.Styles()) zoneColours += zones.count(Rgb(c));
    EXPECT_EQ(zoneColours, e.Styles().size());  // the slope and the ridge pass every zone

    e.SetZoned(false);
    e.SetContoured(true);
    const std::set<QRgb> lines = PlotColours(Render(e), e);
    EXPECT_TRUE(lines.count(qRgb(0, 0, 0)));
    EXPECT_TRUE(lines.count(qRgb(255, 255, 255)));
}

// Filled zones over scans of a real measurement, in the program's contour colours (none of them
// white): at every size the plot shows no background between the cells, also where a level
// cuts a cell narrower than a pixel into bands.
TEST(IsoChartRender, FilledZonesLeaveNoBackgroundBetweenCells) {
    EnsureOwnApp();
    StagingDocument staged;
    ASSERT_EQ(OpenFile(test::SharedScan("CORUNDUM.RD"), staged, GetUserSettings()), 0);
    const TDynamicIntegerarray& counts = staged.Scans[0].IOBS;
    const int columns = static_cast<int>(counts.size());
    IsoChartEngine e;
    e.SetIsBatched(true);
    e.SetColumnCount(columns);
    e.SetRowCount(4);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= columns; ++c) e.SetValue(c, r, std::sqrt(std::max(0, counts[c - 1])) * (1.0 + 0.25 * r));
    e.SetIsBatched(false);
    e.SetContoured(false);
    e.SetZoned(true);
    e.LoadContourStyles(ProgramFolder() + "Contour.sty");
    const QRgb white = qRgb(255, 255, 255);
    for (std::int32_t c : e.Styles()) ASSERT_NE(test::Rgb(c), white);
    for (int w = 600; w <= 1300; w += 23) {
        const int h = w * 2 / 5;
        QImage image(w, h, QImage::Format_RGB32);
        RenderIsoChart(e, image, w, h);
        EXPECT_EQ(PlotColours(image, e).count(white), 0u) << w << " x " << h;
    }
}

TEST(IsoChartRender, RotatedSurfaceReturnsToItsFirstPictureOnReset) {
    EnsureOwnApp();
    IsoChartEngine e;
    LoadRidge(e);
    e.SetShaded(true);
    e.SetMeshed(true);
    e.SetShadedTopColor(0x00C000);
    e.SetShadedBottomColor(0xC00000);
    const QImage first = Render(e);
    // Shaded green from above, with the mesh drawn over it.
    bool green = false;
    for (QRgb c : PlotColours(first, e)) green = green || (qGreen(c) > 2 * qRed(c) + 20 && qGreen(c) > 2 * qBlue(c) + 20);
    EXPECT_TRUE(green);
    e.AddActionMap(kIsoMsgLeftDown, 0, 0, kIsoActModifyStart);
    e.AddActionMap(kIsoMsgMouseMove, kIsoModLeftButton, 0, kIsoActRotate);
    e.HandleInput(kIsoMsgLeftDown, 0, 0, 100, 100);
    e.HandleInput(kIsoMsgMouseMove, kIsoModLeftButton, 0, 180, 140);
    EXPECT_NE(Render(e), first);
    e.CallAction(kIsoActReset, 0, 0);
    EXPECT_EQ(Render(e), first);
}

TEST(IsoChartRender, AMagnifiedSurfaceStaysInsideItsPlot) {
    EnsureOwnApp();
    IsoChartEngine e;
    LoadRidge(e);
    e.SetShaded(true);
    e.SetShadedTopColor(0x00C000);
    e.SetShadedBottomColor(0xC00000);
    e.AddActionMap(kIsoMsgLeftDown, 0, 0, kIsoActModifyStart);
    e.AddActionMap(kIsoMsgMouseMove, kIsoModLeftButton, 0, kIsoActScale);
    e.AddActionMap(kIsoMsgLeftUp, 0, 0, kIsoActModifyEnd);
    e.HandleInput(kIsoMsgLeftDown, 0, 0, 100, 300);
    e.HandleInput(kIsoMsgMouseMove, kIsoModLeftButton, 0, 100, 0);
    e.HandleInput(kIsoMsgLeftUp, 0, 0, 100, 0);
    ASSERT_GT(e.View().Scale, 5);
    const QImage image = Render(e);
    const IsoChartEngine::Layout l = e.ComputeLayout();
    // The surface fills the plot; the margin between the chart's edge and the plot keeps the
    // chart's own white, above, below and left of it.
    EXPECT_GT(PlotColours(image, e).size(), 1u);
    std::set<QRgb> margin;
    for (int y = static_cast<int>(l.Chart.Top) + 2; y < static_cast<int>(l.Chart.Bottom) - 2; ++y)
        for (int x = static_cast<int>(l.Chart.Left) + 2; x < static_cast<int>(l.Plot.Right); ++x)
            if (x < l.Plot.Left - 2 || y < l.Plot.Top - 2 || y > l.Plot.Bottom + 2) margin.insert(image.pixel(x, y));
    EXPECT_EQ(margin, std::set<QRgb>{qRgb(255, 255, 255)});
}

QMouseEvent Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    return QMouseEvent(type, QPointF(at), QPointF(at), button, held, Qt::NoModifier);
}

TEST(IsoChartRender, WidgetRunsTheActionMapAndReportsRightClickAndDoubleClick) {
    EnsureOwnApp();
    QWidget parent;
    parent.resize(500, 360);
    IsoChartWidget w(&parent);
    EXPECT_EQ(w.geometry(), parent.rect());
    parent.show();
    LoadRidge(w);
    w.AddActionMap(kIsoMsgLeftDown, 0, 0, kIsoActZoomStart);
    w.AddActionMap(kIsoMsgMouseMove, kIsoModLeftButton, 0, kIsoActZoom);
    w.AddActionMap(kIsoMsgLeftUp, 0, 0, kIsoActZoomEnd);
    parent.resize(600, 400);
    EXPECT_EQ(w.size(), QSize(600, 400));  // the chart follows its panel
    const IsoChartEngine& e = w.Engine();
    const QPoint from(static_cast<int>(e.PlaneX(10)), static_cast<int>(e.PlaneY(6))),
        to(static_cast<int>(e.PlaneX(30)), static_cast<int>(e.PlaneY(2)));
    auto press = Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QApplication::sendEvent(&w, &press);
    auto move = Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    QApplication::sendEvent(&w, &move);
    EXPECT_TRUE(e.ZoomBand().Valid);
    auto release = Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::sendEvent(&w, &release);
    double c0, c1, r0, r1;
    e.ShownPlane(c0, c1, r0, r1);
    EXPECT_NEAR(c0, 10, 0.5);
    EXPECT_NEAR(c1, 30, 0.5);

    QSignalSpy menu(&w, &IsoChartWidget::ContextMenuRequested);
    QSignalSpy doubleClick(&w, &IsoChartWidget::DoubleClicked);
    auto right = Mouse(QEvent::MouseButtonRelease, QPoint(50, 60), Qt::RightButton, Qt::NoButton);
    QApplication::sendEvent(&w, &right);
    EXPECT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toPoint(), QPoint(50, 60));
    auto twice = Mouse(QEvent::MouseButtonDblClick, QPoint(50, 60), Qt::LeftButton, Qt::LeftButton);
    QApplication::sendEvent(&w, &twice);
    EXPECT_EQ(doubleClick.count(), 1);
    // The right click changed nothing of the zoom.
    double d0, d1, s0, s1;
    e.ShownPlane(d0, d1, s0, s1);
    EXPECT_EQ(d0, c0);
    EXPECT_EQ(d1, c1);
}

}  // namespace
}  // namespace qv

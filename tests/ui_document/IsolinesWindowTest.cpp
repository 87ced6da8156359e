#include <cstdlib>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "WindowEnvironment.h"
#include "core/UserSettings.h"
#include "formats/OpenFile.h"
#include "graphics/IsoView.h"
#include "graphics/ViewModel.h"
#include "numerics/ScanStatistics.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/graphics/ViewTabBar.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/IsoChartWidget.h"

namespace qv {
namespace {

TMeasurementParameter SharedScan(const char* file) {
    StagingDocument staging;
    EXPECT_EQ(OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/" + file, staging, GetUserSettings()), 0) << file;
    TMeasurementParameter scan = staging.Scans.at(0);
    CalculateScanStatistics(scan);
    scan.SCANVISIBLE = true;
    return scan;
}

// Counts the emptied status-bar read-outs and the hourglass.
struct ReadoutServices : MainWindowServices {
    int Cleared = 0, Waiting = 0;
    void ClearPositionReadouts() override { ++Cleared; }
    void SetWaitCursor(bool On) override { Waiting += On ? 1 : -1; }
};

TEST(IsolinesWindow, ShowsTheChartOverTheMainGraphicsOrWarns) {
    test::WindowEnvironment env;
    ReadoutServices services;  // outlives the window
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    auto* window = new DocumentWindow(env.workspace, services, env.chooser);
    DocumentWindow::AddToArea(area, window)->showMaximized();
    Document& doc = window->Controller().Doc();
    doc.Scans = {SharedScan("Sample2.rd"), SharedScan("sample2.udf")};
    doc.Options.ISOMESHED = false, doc.Options.ISOSHADED = false;
    doc.Options.ISOZONED = true, doc.Options.ISOCONTOUR = true;
    doc.Options.CONTOURINCOLOR = true;
    doc.Options.INTENSCALE = 1, doc.Options.INTENUNITS = false;
    window->DocumentChanged();
    QApplication::processEvents();
    ASSERT_TRUE(window->Graphics().ShowIsoView);
    IsoChartWidget& chart = *window->Graphics().IsoChart();
    EXPECT_FALSE(chart.isVisible());

    ASSERT_TRUE(window->Graphics().ShowIsoView());
    EXPECT_EQ(services.Cleared, 1);
    EXPECT_EQ(services.Waiting, 0);
    EXPECT_EQ(doc.Views.MainView, kViewIsolines);
    EXPECT_TRUE(chart.isVisible());
    EXPECT_EQ(chart.geometry(), window->Graphics().Panel()->rect());
    EXPECT_FALSE(window->Graphics().Panel()->HorizontalBar().isVisible());
    EXPECT_EQ(chart.Engine().Grid().Columns, 876);
    EXPECT_EQ(chart.Engine().Grid().Rows, 2);
    EXPECT_EQ(chart.Engine().Styles().size(), 12u);  // the colour table beside the program
    EXPECT_EQ(chart.Engine().Grid().At(0, 1), 665);  // sample2.udf's first count at 5.00
    if (const char* out = std::getenv("QV_SHOT_DIR")) area.grab().save(QString("%1/isolines-window.png").arg(out));

    // A mouse mode; a new intensity scale rebuilds the chart in zoom mode.
    SetIsoMouseMode(*window->Graphics().IsoChart(), window->Graphics().Main()->State(), kIsoScale);
    EXPECT_EQ(window->Graphics().Main()->State().IsoMouseMode, kIsoScale);
    EXPECT_EQ(chart.Engine().ActionMap().at(1).Action, kIsoActScale);
    window->Graphics().SetIntensityScale(2);
    EXPECT_EQ(window->Graphics().Main()->State().IsoMouseMode, kIsoZoom);
    EXPECT_EQ(chart.Engine().AxisTitle(IsoAxis::Z), "Sqrt(Counts)");
    EXPECT_NEAR(chart.Engine().Grid().At(0, 1), std::sqrt(665.0), 1e-9);
    EXPECT_TRUE(env.notifier.Empty());

    // A scan half a step off the grid: the warning, and the chart is hidden again; the shown
    // view could not be rebuilt, so the analyze view takes its place rather than an empty area.
    doc.Scans.push_back(SharedScan("sample2.raw"));
    EXPECT_FALSE(window->Graphics().ShowIsoView());
    EXPECT_EQ(env.notifier.MessageTexts(), std::vector<std::string>{kIsoSameGridMessage});
    EXPECT_FALSE(chart.isVisible());
    EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
    EXPECT_EQ(window->Graphics().Tabs()->currentIndex(), 4);

    // Fewer than two visible scans while the chart is shown: the analyze view with the whole scan.
    doc.Scans.pop_back();
    ASSERT_TRUE(window->Graphics().ShowIsoView());
    doc.Scans[1].SCANVISIBLE = false;
    EXPECT_FALSE(window->Graphics().ShowIsoView());
    EXPECT_FALSE(chart.isVisible());
    EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
    EXPECT_EQ(window->Graphics().Tabs()->currentIndex(), 4);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, doc.Scans[0].STARTPOSITIONORG);
    doc.Scans[1].SCANVISIBLE = true;
    doc.Scans.push_back(SharedScan("sample2.raw"));

    // Meshed and shaded: the surface, which the rotate mode turns.
    doc.Scans.pop_back();
    doc.Scans.push_back(SharedScan("Sample2.rd"));
    doc.Options.ISOMESHED = doc.Options.ISOSHADED = true;
    doc.Options.ISOCONTOUR = false;
    ASSERT_TRUE(window->Graphics().ShowIsoView());
    EXPECT_TRUE(chart.Engine().Surface());
    const QImage before = chart.grab().toImage();
    SetIsoMouseMode(*window->Graphics().IsoChart(), window->Graphics().Main()->State(), kIsoRotate);
    IsoChartEngine& engine = chart.Engine();
    engine.HandleInput(kIsoMsgLeftDown, 0, 0, 300, 200);
    engine.HandleInput(kIsoMsgMouseMove, kIsoModLeftButton, 0, 360, 230);
    engine.HandleInput(kIsoMsgLeftUp, 0, 0, 360, 230);
    const QImage turned = chart.grab().toImage();
    EXPECT_NE(turned, before);
    if (const char* out = std::getenv("QV_SHOT_DIR")) {
        before.save(QString("%1/isolines-surface.png").arg(out));
        turned.save(QString("%1/isolines-rotated.png").arg(out));
    }

    // Another view (undo, a command that changes the view) takes the chart away at its redraw.
    doc.Views.MainView = kViewAnalyze;
    window->Graphics().Redraw();
    EXPECT_FALSE(chart.isVisible());
}

}  // namespace
}  // namespace qv

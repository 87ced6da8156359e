// Profile fitting from a document window on a real scan, with its R-values window, and the
// temperature profile window. With QV_SCREENSHOT_DIR set, the windows are also written there as
// PNG files to be looked at.
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "../common/WorkContexts.h"
#include "WidgetHelpers.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "WindowEnvironment.h"
#include "core/EnumTables.h"
#include "document/FileOpener.h"
#include "numerics/KAlphaAssignment.h"
#include "treatments/AdjustToAnchor.h"
#include "treatments/CombineWithAnchor.h"
#include "treatments/LabelPeaks.h"
#include "treatments/PeakSearch.h"
#include "ui/document/DocumentToolWindows.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/FitChartWindows.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/PreviewPage.h"
#include "ui/reports/PrintPreview.h"

namespace qv {
namespace {

// The application object of one test.
struct TestApplication {
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

void Keep(const QImage& image, const char* name) {
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR")) image.save(QString(folder) + "/" + name);
}

using test::CountColour;

// The number of pixel columns holding at least one pixel of the colour.
int ColumnsHolding(const QImage& image, QRgb colour) {
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == colour) {
                ++columns;
                break;
            }
    return columns;
}

class Host : public OpenFileHost {
public:
    explicit Host(QMdiArea& area, test::WindowEnvironment& env) : area_(area), env_(env) {}
    DocumentController* NewDocumentWindow() override {
        window = new DocumentWindow(env_.workspace, env_.mainWindow, env_.chooser);
        DocumentWindow::AddToArea(area_, window)->showMaximized();
        return &window->Controller();
    }
    DocumentWindow* window = nullptr;

private:
    QMdiArea& area_;
    test::WindowEnvironment& env_;
};

// The working scan shows From..To.
void ShowRange(TMeasurementParameter& scan, float From, float To) {
    scan.ADDON = static_cast<std::int32_t>(std::lround((From - scan.STARTPOSITIONORG) / scan.STEP));
    const auto last = static_cast<std::int32_t>(std::lround((To - scan.STARTPOSITIONORG) / scan.STEP));
    scan.NOOFDATAPOINTS = last - scan.ADDON + 1;
    scan.STARTPOSITION = scan.STARTPOSITIONORG + static_cast<float>(scan.ADDON) * scan.STEP;
    scan.ENDPOSITION = scan.STARTPOSITIONORG + static_cast<float>(last) * scan.STEP;
}

TEST(FitWindows, ProfileFitOnCorundumRunsFromTheWindowWithItsRValues) {
    test::WindowEnvironment env;
    TUserSettings& settings = GetUserSettings();
    settings.RValueGraphics = true;
    settings.RValueGraphicsLeft = 40, settings.RValueGraphicsTop = 50;
    settings.RValueGraphicsWidth = 320, settings.RValueGraphicsHeight = 210;
    TestApplication app;
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    Host host(area, env);
    FileOpener opener(host, MainDatabaseReferences(), test::ProgramContext());
    opener.OpenFile(std::string(QV_SHARED_TESTDATA_DIR) + "/scans/CORUNDUM.RD", OpenMode::NewWindow);
    ASSERT_NE(host.window, nullptr);
    DocumentWindow& window = *host.window;
    Document& d = window.Controller().Doc();
    ASSERT_EQ(d.Scans[0].IOBS.size(), 7251u);

    // The two strong lines of 34..38.5 degrees, from the peak search, with their Kalpha status.
    TMeasurementParameter& scan = d.Scans[0];
    ShowRange(scan, 34, 38.5f);
    TreatmentPeakSearchService search(test::ContextOf(settings, UserRegistry()));
    const TDynamicIntegerarray visible(scan.IOBS.begin() + scan.ADDON,
                                       scan.IOBS.begin() + scan.ADDON + scan.NOOFDATAPOINTS);
    const TDynamicPeaksInfoarray found = search.SearchPeaks(visible, scan.STEP, scan.STARTPOSITION, scan.ENDPOSITION, "Default");
    ASSERT_GE(found.size(), 2u);
    TPeakTable& peaks = *d.PeakTable;
    for (const TPeaksInfo& p : found) {
        const std::int32_t e = ++peaks.NOOFPEAKS;
        peaks.TWOTHETA[e] = p.Position;
        peaks.FWHM[e] = static_cast<float>(p.TipWidth);
        peaks.TIPWIDTH[e] = static_cast<float>(p.TipWidth);
        peaks.PEAKHEIGHT[e] = p.Height;
        peaks.AREA[e] = p.Height * static_cast<float>(p.TipWidth);
        peaks.SOURCE[e] = kPeakOriginPeakSearch;
    }
    AssignKAlphaPeaks(1, peaks, d.Options, scan.STARTPOSITION, scan.ENDPOSITION, scan.STEP,
                      GetUserSettings().InstrumentDefaults);
    d.Options.MAXCYCLES = 24;
    window.DocumentChanged();

    window.Controller().Toolbox().ToggleProfileFitting();
    EXPECT_TRUE(d.ProfileFitting());
    // The start and the cycles come from the event loop; the R-values window follows them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ToolWindows().RValuesChart() && window.Controller().Toolbox().ProfileFitCycle() >= 4; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ToolWindows().RValuesChart() && window.ToolWindows().RValuesChart()->isVisible(); }, 60000));
    RValuesWindow* chart = window.ToolWindows().RValuesChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("R-values"));
    EXPECT_EQ(chart->size(), QSize(320, 210));  // the place and size of the user settings
    chart->resize(360, 240);
    const QImage rvalues = chart->Render();
    Keep(rvalues, "rvalues.png");
    if (QScreen* screen = QGuiApplication::primaryScreen()) Keep(screen->grabWindow(0).toImage(), "screen.png");
    EXPECT_GT(CountColour(rvalues, qRgb(255, 0, 0)), 20);  // the Rexp. curve
    EXPECT_GT(CountColour(rvalues, qRgb(0, 0, 255)), 20);  // Rpr.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.Busy(); }, 60000));
    EXPECT_EQ(window.ToolWindows().RValuesChart(), nullptr);  // closed with the fit
    EXPECT_EQ(settings.RValueGraphicsWidth, 360);  // kept for the next fit
    EXPECT_EQ(settings.RValueGraphicsHeight, 240);

    EXPECT_EQ(d.UndoStack[0].Caption, "Profile fitting");
    ASSERT_FALSE(d.FileInfo.PROCESSLOG.empty());
    EXPECT_EQ(d.FileInfo.PROCESSLOG.back().rfind("Profile fitting;", 0), 0u);
    EXPECT_GT(peaks.RPROFILE, 0);
    EXPECT_LT(peaks.RPROFILE, 0.12);
    // Corundum 104 and 110: the Kalpha1 maxima of this scan lie at 35.10 and 37.73 degrees (the
    // symmetric profile puts the centres of these low-angle lines, whose tails lean towards
    // lower angles, a little below); each has its Kalpha2 companion again.
    int near104 = 0, near110 = 0, companions = 0;
    for (std::int32_t i = 1; i <= peaks.NOOFPEAKS; ++i) {
        companions += peaks.ALPHA2[i] == ksPureKA2;
        if (peaks.ALPHA2[i] == ksPureKA2) continue;
        near104 += std::fabs(peaks.TWOTHETA[i] - 35.10f) < 0.05f;
        near110 += std::fabs(peaks.TWOTHETA[i] - 37.73f) < 0.05f;
    }
    EXPECT_EQ(companions, 2);
    EXPECT_EQ(near104, 1);
    EXPECT_EQ(near110, 1);
    window.Graphics().Main()->PaintMainGraphics();
    Keep(window.grab().toImage(), "fitted.png");

    // Closed while a second fit runs, the window closes at once and without a word: the fit stops
    // and gives back nothing.
    const auto fitted = std::make_unique<TPeakTable>(peaks);
    d.Modified = false;  // as if saved: no save question
    window.Controller().Toolbox().ToggleProfileFitting();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Controller().Toolbox().ProfileFitCycle() >= 3; }, 60000));
    ASSERT_LT(peaks.NOOFPEAKS, fitted->NOOFPEAKS) << "the running fit took the Kalpha2 companions out";
    const std::size_t messages = env.notifier.MessageTexts().size();
    EXPECT_TRUE(window.parentWidget()->close());
    EXPECT_FALSE(d.Busy());
    ASSERT_EQ(peaks.NOOFPEAKS, fitted->NOOFPEAKS);
    for (std::int32_t i = 1; i <= peaks.NOOFPEAKS; ++i) EXPECT_EQ(peaks.TWOTHETA[i], fitted->TWOTHETA[i]) << i;
    EXPECT_EQ(env.notifier.MessageTexts().size(), messages);
}

TEST(FitWindows, ToolDialogsShowAndEndThroughTheEventLoop) {
    test::WindowEnvironment env;
    TestApplication app;
    QMdiArea area;
    area.show();
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    DocumentWindow::AddToArea(area, window)->show();
    DocumentController& c = window->Controller();
    Document& d = c.Doc();
    for (int k = 0; k < 2; ++k) {
        if (k == 1) d.Scans.emplace_back();
        TMeasurementParameter& scan = d.Scans.back();
        InitMeasurementParameter(scan, GetUserSettings());
        scan.SCANNAME = k == 0 ? "/data/a.RD" : "/data/b.RD";
        scan.STARTPOSITION = scan.STARTPOSITIONORG = 10;
        scan.STEP = 0.5f;
        scan.ENDPOSITION = scan.ENDPOSITIONORG = 20;
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 21;
        scan.IOBS.assign(21, 100 + 10 * k);
        scan.TEMPERATURE = 25.0f + 100.0f * static_cast<float>(k);
    }
    d.Scans[0].NOOFADDITIONALSCANS = 1;
    window->DocumentChanged();
    EXPECT_EQ(c.Toolbox().TemperatureProfile(), (std::vector<float>{25, 125}));
    {
        std::unique_ptr<QMenu> menu(window->Panes().CreatePopup(ListKind::Scan));
        bool offered = false;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("S&how Temperature Profile...")) offered = action->isEnabled();
        EXPECT_TRUE(offered);
    }

    c.Toolbox().StartLabelPeaks();
    ASSERT_NE(c.Toolbox().LabelPeaksTool(), nullptr);
    EXPECT_NE(c.Toolbox().LabelPeaksTool()->Form->View, nullptr);  // the dialog of the tool
    c.Toolbox().LabelPeaksTool()->Form->cmdCloseClick();
    EXPECT_NE(c.Toolbox().LabelPeaksTool(), nullptr);  // its end is queued
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.Toolbox().LabelPeaksTool() == nullptr; }, 60000));
    EXPECT_FALSE(d.Busy());

    c.Toolbox().StartAdjustToAnchor(2);
    ASSERT_NE(c.Toolbox().AdjustToAnchorTool(), nullptr);
    ASSERT_NE(c.Toolbox().AdjustToAnchorTool()->Form->View, nullptr);
    d.Modified = false;
    EXPECT_FALSE(window->parentWidget()->close());  // refused while the tool runs, without a question
    EXPECT_TRUE(env.notifier.MessageTexts().empty());
    c.Toolbox().AdjustToAnchorTool()->Form->cmdCloseClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.Toolbox().AdjustToAnchorTool() == nullptr; }, 60000));

    c.Toolbox().StartCombineWithAnchor();
    ASSERT_NE(c.Toolbox().CombineWithAnchorTool(), nullptr);
    ASSERT_NE(c.Toolbox().CombineWithAnchorTool()->Form->View, nullptr);
    c.Toolbox().CombineWithAnchorTool()->Form->cmdCloseClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.Toolbox().CombineWithAnchorTool() == nullptr; }, 60000));
    EXPECT_FALSE(d.Busy() || d.HasClosingBlocker());
    d.Modified = false;
}

// The R-values window comes back where the user left it, unless that place is on no screen now.
TEST(FitWindows, RValuesWindowOpensOnAScreen) {
    test::WindowEnvironment env;
    TestApplication app;
    TUserSettings& settings = GetUserSettings();
    settings.RValueGraphicsWidth = 300;
    settings.RValueGraphicsHeight = 200;
    for (const QPoint stored : {QPoint(40, 50), QPoint(40000, 30000), QPoint(-5000, 60)}) {
        settings.RValueGraphicsLeft = stored.x();
        settings.RValueGraphicsTop = stored.y();
        RValuesWindow chart(nullptr);
        chart.show();
        EXPECT_NE(QGuiApplication::screenAt(chart.geometry().topLeft() + QPoint(20, 20)), nullptr) << stored.x();
        if (stored == QPoint(40, 50)) {
            EXPECT_EQ(chart.geometry().topLeft(), stored);
        }
        EXPECT_EQ(chart.size(), QSize(300, 200));
        chart.close();
    }
}

TEST(FitWindows, TemperatureProfileShowsEveryScan) {
    test::WindowEnvironment env;
    TestApplication app;
    TemperatureProfileWindow window({25, 80, 140, 210, 260, 310, 330}, QStringLiteral("a.CAF"));
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Temperature Profile"));
    const QImage screen = window.Render(false);
    Keep(window.grab().toImage(), "temperature.png");
    EXPECT_GT(CountColour(screen, qRgb(0, 0, 255)), 7 * 12);  // a blue square at each point
    EXPECT_GT(CountColour(screen, qRgb(255, 0, 0)), 100);     // the red curve
    const QImage printed = window.Render(true);
    EXPECT_GT(printed.width(), screen.width());
    window.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->image().size(), printed.size());

    // One scan: the chart stays empty.
    TemperatureProfileWindow single({25}, QStringLiteral("b.CAF"));
    const QImage empty = single.Render(false);
    EXPECT_EQ(CountColour(empty, qRgb(255, 255, 255)), empty.width() * empty.height());
}

// Print hands the preview the chart as lines and text: shown at the preview's reduced size the
// picture keeps the thin red curve whole, as the chart drawn straight at that size does, where a
// picture of screen pixels shown smaller keeps only scattered pieces of it.
TEST(FitWindows, TemperatureProfilePrintsAsLinesAndText) {
    test::WindowEnvironment env;
    TestApplication app;
    TemperatureProfileWindow window({25, 80, 140, 210, 260, 310, 330}, QStringLiteral("a.CAF"));
    window.show();
    bool shown = false;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [&shown, &window, timer] {
        auto* preview = qobject_cast<TfrmPrintPreview*>(QApplication::activeModalWidget());
        if (preview == nullptr || !preview->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        shown = true;
        EXPECT_EQ(preview->JobTitle, QStringLiteral("a.CAF"));
        EXPECT_FALSE(preview->PrintAdditionalGraphics);
        const QSize full = preview->Metafiles.MainSize;
        EXPECT_EQ(full, window.Render(true).size());  // the printing size, as before
        constexpr qreal kShown = 0.4;
        const QSize reduced(static_cast<int>(full.width() * kShown), static_cast<int>(full.height() * kShown));
        QImage played(reduced, QImage::Format_RGB32), drawn(reduced, QImage::Format_RGB32);
        played.fill(Qt::white);
        drawn.fill(Qt::white);
        {
            QPainter p(&played);
            p.scale(kShown, kShown);
            PlayPicture(p, preview->Metafiles.Main);
        }
        {
            QPainter p(&drawn);
            p.scale(kShown, kShown);
            window.DrawChart(p, QRectF(QPointF(0, 0), QSizeF(full)), true);
        }
        Keep(played, "temperature-preview.png");
        const int curve = ColumnsHolding(drawn, qRgb(255, 0, 0));
        EXPECT_GT(curve, reduced.width() / 2);
        EXPECT_NEAR(ColumnsHolding(played, qRgb(255, 0, 0)), curve, 2);
        EXPECT_NEAR(ColumnsHolding(played, qRgb(0, 0, 255)), ColumnsHolding(drawn, qRgb(0, 0, 255)), 2);
        preview->reject();
    });
    timer->start(0);
    window.Print();
    EXPECT_TRUE(shown);
    TfrmPrintPreview::ReleaseInstance();
}

}  // namespace
}  // namespace qv

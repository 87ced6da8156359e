#include <algorithm>
#include <set>
#include <string>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "../common/ScanPeaks.h"
#include "../common/TempConfig.h"
#include "../common/TestData.h"
#include "RenderColours.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "formats/OpenFile.h"
#include "graphics/PlotAxes.h"
#include "numerics/ScanStatistics.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/PreviewPage.h"
#include "ui/graphics/ScenePainter.h"
#include "graphics/Scene.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/graphics/ViewTabBar.h"
#include "ui/common/CommandIcons.h"
#include "document/ViewSwitch.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// One application for the whole run, destroyed when the tests end and not at exit: Qt's
// clean-up routines then still find Qt's own caches (brush patterns replayed from pictures).
QApplication* application = nullptr;

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        delete application;
        application = nullptr;
    }
};
const auto* const kApplicationEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

QApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!application) application = new QApplication(argc, argv);
    return *application;
}

class RenderTest : public ::testing::Test {
protected:
    RenderTest() : doc(1, GetUserSettings()) {
        App();
        TUserSettings::Load(UserRegistry());
        GetUserSettings().TempFolder = config.Folder();
        GetUserSettings().TemplateDirectory = config.Path("templates/");
    }

    // Reads a shared test scan into the document as the working scan, shown whole.
    void Load(const std::string& name) {
        StagingDocument staging;
        ASSERT_EQ(OpenFile(test::SharedScan(name), staging, GetUserSettings()), 0) << name;
        doc.Scans = staging.Scans;
        CalculateScanStatistics(doc.Scans[0]);
        doc.Options = staging.Options;
        *doc.PeakTable = *staging.PeakTable;
        doc.Views = {kViewAnalyze, 5};
        doc.Options.PEAKDISPLAY = 0;
        doc.Options.LINE = true;
        doc.Options.INTENSCALE = 1;
        doc.Options.ANGLESCALE = 2;
    }

    // Peaks at the local maxima that stand well above their surroundings, for drawing only.
    void MarkPeaks() {
        test::PeakMarking m;
        m.ExcludeEvery = 5;
        test::MarkLocalPeaks(doc.Scans[0], *doc.PeakTable, m);
    }

    test::TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped{notifier};
    Document doc;
};

using test::Rgb;

// The six cursors of the graphics are pictures among the program's icons, drawn from their SVGs
// with the hot spot where the picture points.
TEST(GraphicsCursors, ComeFromTheirPicturesWithTheirHotSpots) {
    App();
    const struct {
        GraphicsCursor kind;
        QPoint hotSpot;
    } cases[] = {{GraphicsCursor::MoveXY, {16, 16}}, {GraphicsCursor::MoveZ, {16, 16}}, {GraphicsCursor::Zoom, {13, 13}},
                 {GraphicsCursor::Select, {16, 16}}, {GraphicsCursor::Text, {16, 16}},  {GraphicsCursor::Erase, {4, 20}}};
    std::set<std::string> keys;
    for (const auto& c : cases) {
        const std::string key(GraphicsCursorKey(c.kind));
        SCOPED_TRACE(key);
        keys.insert(key);
        ASSERT_TRUE(HasCommandIcon(key));
        const QCursor cursor = MakeGraphicsCursor(c.kind);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot);
        EXPECT_EQ(cursor.pixmap().toImage(), CommandPixmap(key, 32, 1.0).toImage());
    }
    EXPECT_EQ(keys.size(), 6u);
}

TEST_F(RenderTest, CorundumShowsFramePlotAreaScanAndPeaks) {
    Load("CORUNDUM.RD");
    MarkPeaks();
    ASSERT_GT(doc.PeakTable->NOOFPEAKS, 5);
    doc.Options.BACKCOLOR = 0xFFFFFF;
    doc.Options.GRAFBACKCOLOR = 0xF8F8F8;
    doc.Options.BORDERCOLOR = 0x000000;
    doc.Options.BORDERWIDTH = 1;
    doc.Scans[0].MPLINECOLOR = 0xFF0000;  // blue
    doc.Options.ICALCCOLOR = 0x0000FF;    // red
    doc.Options.HIDEPROF = false;
    doc.Options.INPEAKSCOLOR = 0x008000;
    doc.Options.EXPEAKSCOLOR = 0x808080;
    GenerateProfile(doc, true, GetUserSettings().EtaParameter, GetUserSettings().InstrumentDefaults);
    TPSLabelPeaks labels;
    labels.LabelExcludedPeaks = true;
    labels.AutomaticColor = true;
    labels.LabelTypes.reset();
    labels.LabelTypes.set(1);  // position
    labels.RestrictionType = lrMostIntensePeaks;
    labels.RestrictionValue = 8;
    labels.AlignmentAngle = 90;
    labels.Font.Name.clear();
    labels.Font.Color = 0;
    labels.Font.Height = -11;
    QImage image(1600, 1000, QImage::Format_RGB32);
    MainGraphicsExtras extras;
    extras.Labels = &labels;
    RenderMainGraphics(doc, image, 1600, 1000, false, false, extras);
    EXPECT_TRUE(image.save(QStringLiteral(QV_RENDER_OUTPUT_DIR "/corundum-analyze.png")));

    const TRect box = MainPlotFrame(1600, 1000, 1).Box;
    EXPECT_EQ(image.pixel(5, 5), Rgb(0xFFFFFF));                                   // canvas
    EXPECT_EQ(image.pixel(box.Left, (box.Top + box.Bottom) / 2), Rgb(0));          // frame
    EXPECT_EQ(image.pixel(box.Left + 3, box.Top + 3), Rgb(0xF8F8F8));              // plot area
    // The strongest corundum line (116 near 57.5 deg) reaches the top of the intensity scale.
    int blue = 0;
    for (int x = box.Left; x < box.Right; ++x)
        for (int y = box.Top; y < box.Top + 40; ++y) blue += image.pixel(x, y) == Rgb(0xFF0000);
    EXPECT_GT(blue, 0);

    // Black on white for this rendering only.
    doc.Options.BACKCOLOR = 0x303030;
    RenderMainGraphics(doc, image, 1600, 1000, false, true);
    EXPECT_EQ(image.pixel(5, 5), Rgb(0xFFFFFF));
    EXPECT_EQ(doc.Options.BACKCOLOR, 0x303030);
    EXPECT_EQ(doc.Scans[0].MPLINECOLOR, 0xFF0000);
}

TEST_F(RenderTest, EveryUnitAndScaleOfTwoFilesPaints) {
    for (const char* name : {"CORUNDUM.RD", "schema15-sample.xrdml"}) {
        Load(name);
        MarkPeaks();
        for (std::uint8_t unit = 1; unit <= 5; ++unit)
            for (std::uint8_t scale = 1; scale <= 3; ++scale)
                for (bool cps : {false, true}) {
                    doc.Options.ANGLESCALE = unit;
                    doc.Options.INTENSCALE = scale;
                    doc.Options.INTENUNITS = cps;
                    QImage image(800, 500, QImage::Format_RGB32);
                    image.fill(Qt::magenta);
                    RenderMainGraphics(doc, image, 800, 500, false, false);
                    EXPECT_NE(image.pixel(400, 250), qRgb(255, 0, 255)) << name << " " << int(unit) << int(scale);
                    QPicture picture;  // the recorded form of a metafile
                    RenderMainGraphics(doc, picture, 800, 500, true, false);
                    EXPECT_GT(picture.size(), 0u);
                }
    }
    EXPECT_TRUE(notifier.MessageTexts().empty());
}

TEST_F(RenderTest, OffScreenImageFollowsTheDevicePixelRatio) {
    Load("schema15-sample.xrdml");
    QImage image(1600, 1000, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    RenderMainGraphics(doc, image, 800, 500, false, false);
    // The frame of an 800 x 500 area lands at twice its logical pixels.
    const TRect box = MainPlotFrame(800, 500, doc.Options.BORDERWIDTH).Box;
    EXPECT_EQ(image.pixel(2 * box.Left, box.Top + box.Bottom), Rgb(doc.Options.BORDERCOLOR));
    EXPECT_NE(image.pixel(2 * box.Left - 4, box.Top + box.Bottom), Rgb(doc.Options.BORDERCOLOR));

    GraphicsView view(doc);
    view.resize(400, 300);
    view.PaintMainGraphics();
    EXPECT_EQ(view.MainBitmap().size(), QSize(400, 300) * view.devicePixelRatioF());
    EXPECT_EQ(view.State().LastDrawnEnd, doc.Scans[0].ENDPOSITION);
}

// A line one pixel wide (the scan curve, a pattern stick) is one pixel of the picture wide, as
// every other size is: on a device of two pixels per pixel it covers two, in both directions.
TEST(ScenePainting, ThinLinesAreOnePixelOfThePictureWideAtEveryPixelRatio) {
    App();
    for (const auto& [ratio, pen] : {std::pair{1.0, 1}, std::pair{2.0, 1}, std::pair{2.0, 3}}) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio << ", pen " << pen);
        Scene scene;
        scene.SetArea(100, 80, 0xFFFFFF, false);
        scene.AddLine(10, 40, 90, 40, MakePen(0x000000, pen), "scan");     // across
        scene.AddPolyline({{50, 10}, {50, 30}}, MakePen(0x000000, pen), "stick");  // down
        QImage image(qRound(100 * ratio), qRound(80 * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        {
            QPainter painter(&image);
            PaintScene(painter, scene);
        }
        const auto count = [&](int x0, int y0, int dx, int dy) {
            int n = 0;
            for (int x = x0, y = y0; x >= 0 && y >= 0 && x < image.width() && y < image.height(); x += dx, y += dy)
                n += image.pixel(x, y) == qRgb(0, 0, 0);
            return n;
        };
        const int expected = qRound(pen * ratio);
        EXPECT_EQ(count(qRound(30 * ratio), 0, 0, 1), expected);  // the line's thickness, counted down a column
        EXPECT_EQ(count(0, qRound(20 * ratio), 1, 0), expected);  // the stick's, along a row
    }
}

void Zoom(Document& doc, float From, float To) { test::ZoomScan(doc.Scans[0], From, To); }

TEST_F(RenderTest, SecondaryGraphsOfCorundum) {
    Load("CORUNDUM.RD");
    MarkPeaks();
    GenerateProfile(doc, true, GetUserSettings().EtaParameter, GetUserSettings().InstrumentDefaults);
    doc.Options.BACKCOLOR = 0xFFFFFF;
    doc.Options.GRAFBACKCOLOR = 0xF8F8F8;
    doc.Options.BORDERCOLOR = 0;
    doc.Options.DIFFCOLOR = 0x0000FF;
    doc.Options.DIFFSCALE = true;
    doc.Options.DIFFGRID = true;
    Zoom(doc, 30, 70);
    QImage main(1600, 700, QImage::Format_RGB32);
    RenderMainGraphics(doc, main, 1600, 700, false, false);  // sets the automatic range

    QImage image(1600, 300, QImage::Format_RGB32);
    const std::pair<std::uint8_t, const char*> graphs[] = {
        {kSecondDifferences, "difference"}, {kSecondFWHM, "fwhm"}, {kSecondOverview, "overview"}};
    for (const auto& [style, name] : graphs) {
        doc.Views.SecondaryView = style;
        image.fill(Qt::magenta);
        const SecondGraphResult r = RenderSecondGraphics(doc, image, 1600, 300, false, false);
        EXPECT_TRUE(r.Painted);
        EXPECT_TRUE(image.save(QStringLiteral(QV_RENDER_OUTPUT_DIR "/corundum-%1.png").arg(name)));
        EXPECT_EQ(image.pixel(3, 3), Rgb(0xFFFFFF)) << name;
        const TRect frame = SecondPlotFrame(1600, 300).Box;
        EXPECT_EQ(image.pixel(frame.Left, (frame.Top + frame.Bottom) / 2), Rgb(0)) << name;
        if (style == kSecondOverview) {
            // The displayed window's frame inverts the plot background under it.
            ASSERT_TRUE(r.HasOverviewFrame);
            const QRgb edge = image.pixel(r.OverviewFrame.Left + 1, (r.OverviewFrame.Top + r.OverviewFrame.Bottom) / 2 + 20);
            EXPECT_EQ(edge, qRgb(7, 7, 7));
            EXPECT_EQ(doc.Scans[0].STARTPOSITION, 30);
        }
        if (style == kSecondDifferences) {
            int red = 0;
            for (int x = frame.Left; x < frame.Right; ++x)
                for (int y = frame.Top; y < frame.Bottom; ++y) red += image.pixel(x, y) == Rgb(0x0000FF);
            EXPECT_GT(red, 400);
        }
    }
}

TEST_F(RenderTest, PreviewPageDrawsTheSecondaryGraphOnlyForAShare) {
    Load("schema15-sample.xrdml");
    GraphicsMetafiles files;
    PaintPreviewPage(doc, 1, QSize(1024, 768), files);
    EXPECT_EQ(files.MainSize, QSize(1050, 770));
    EXPECT_TRUE(files.AdditionalSize.isEmpty());
    EXPECT_EQ(files.Additional.size(), 0u);
    EXPECT_GT(files.Main.size(), 0u);

    doc.Views.SecondaryView = kSecondOverview;
    doc.Options.BORDERCOLOR = 0x0000FF;
    GetUserSettings().PrintBlackOnWhite = true;
    PaintPreviewPage(doc, 0.7f, QSize(1024, 768), files);
    EXPECT_EQ(files.MainSize, QSize(1050, 539));
    EXPECT_EQ(files.AdditionalSize, QSize(1050, 231));
    EXPECT_GT(files.Additional.size(), 0u);
    EXPECT_EQ(doc.Options.BORDERCOLOR, 0x0000FF);  // the screen colours are back
    // The page as the preview composes it: the main graphics above the secondary graph, black frames.
    QImage page(1050, 770, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        files.Main.play(&painter);
        painter.translate(0, files.MainSize.height());
        files.Additional.play(&painter);
    }
    EXPECT_TRUE(page.save(QStringLiteral(QV_RENDER_OUTPUT_DIR "/schema15-preview.png")));
    const TRect box = MainPlotFrame(1050, 539, doc.Options.BORDERWIDTH).Box;
    EXPECT_EQ(page.pixel(box.Left, (box.Top + box.Bottom) / 2), Rgb(0));
    const TRect second = MainPlotFrame(1050, 231, doc.Options.BORDERWIDTH).Box;
    EXPECT_EQ(page.pixel(second.Left, 539 + (second.Top + second.Bottom) / 2), Rgb(0));

    // Nothing without scan data, unless the pattern view is shown.
    doc.Scans[0].IOBS.clear();
    PaintPreviewPage(doc, 0.7f, QSize(1024, 768), files);
    EXPECT_EQ(files.Main.size(), 0u);
    EXPECT_EQ(files.Additional.size(), 0u);
}

TEST_F(RenderTest, ScrollBarsFollowTheWindowAndMoveIt) {
    Load("CORUNDUM.RD");
    MainGraphicsPanel panel(doc);
    panel.resize(800, 500);
    panel.View().PaintMainGraphics();
    EXPECT_FALSE(panel.HorizontalBar().isVisibleTo(&panel));
    EXPECT_FALSE(panel.VerticalBar().isVisibleTo(&panel));

    Zoom(doc, 30, 40);
    panel.View().PaintMainGraphics();
    ASSERT_TRUE(panel.HorizontalBar().isVisibleTo(&panel));
    const TMeasurementParameter& s = doc.Scans[0];
    EXPECT_EQ(panel.HorizontalBar().maximum(), static_cast<int>(s.IOBS.size()) - s.NOOFDATAPOINTS);
    EXPECT_EQ(panel.HorizontalBar().value(), s.ADDON);
    QSignalSpy redraws(&panel, &MainGraphicsPanel::RedrawRequested);
    panel.HorizontalBar().setValue(s.ADDON + 100);
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_NEAR(s.STARTPOSITION, 30 + 100 * s.STEP, 1e-3);
    EXPECT_NEAR(s.ENDPOSITION - s.STARTPOSITION, 10, 1e-3);

    // Intensity zoom: the vertical bar's top is the top of the intensity range.
    doc.Options.CUTINTENSITY = true;
    doc.Scans[0].IMINVISIBLE = 0;
    doc.Scans[0].IMAXVISIBLE = doc.Scans[0].IMAXORG / 2;
    panel.View().PaintMainGraphics();
    ASSERT_TRUE(panel.VerticalBar().isVisibleTo(&panel));
    EXPECT_EQ(panel.VerticalBar().value(), panel.VerticalBar().maximum());
    panel.VerticalBar().setValue(0);
    EXPECT_EQ(redraws.count(), 2);
    EXPECT_EQ(s.IMAXVISIBLE, s.IMAXORG);  // thumb at the top: the window reaches the highest count
    EXPECT_EQ(s.IMAXVISIBLE - s.IMINVISIBLE, s.IMAXORG / 2);

    // The isolines view leaves the bars as they are.
    doc.Views.MainView = kViewIsolines;
    doc.Options.CUTINTENSITY = false;
    panel.View().PaintMainGraphics();
    EXPECT_TRUE(panel.VerticalBar().isVisibleTo(&panel));
}

TEST_F(RenderTest, TheHorizontalBarStepsByTheScrollIncrementsOfTheSettings) {
    Load("CORUNDUM.RD");
    MainGraphicsPanel panel(doc);
    panel.resize(800, 500);
    Zoom(doc, 30, 40);
    GetUserSettings().ScrollbarSmallChange = 7;
    GetUserSettings().ScrollbarLargeChange = 35;
    panel.View().PaintMainGraphics();
    ASSERT_TRUE(panel.HorizontalBar().isVisibleTo(&panel));
    EXPECT_EQ(panel.HorizontalBar().singleStep(), 7);
    EXPECT_EQ(panel.HorizontalBar().pageStep(), 35);

    // Changed settings reach the bar at the next paint; a stored step below 1 still moves it.
    GetUserSettings().ScrollbarSmallChange = 0;
    GetUserSettings().ScrollbarLargeChange = 200;
    panel.View().PaintMainGraphics();
    EXPECT_EQ(panel.HorizontalBar().singleStep(), 1);
    EXPECT_EQ(panel.HorizontalBar().pageStep(), 200);
}

// Three real scans and the corundum pattern in every painted view and pattern graph; the pictures
// are written beside the build for a look.
TEST_F(RenderTest, EveryViewOfThreeScansAndAPatternPaints) {
    Load("CORUNDUM.RD");
    MarkPeaks();
    for (const char* name : {"BT86.raw", "Sample2.rd"}) {
        StagingDocument staging;
        ASSERT_EQ(OpenFile(test::SharedScan(name), staging, GetUserSettings()), 0) << name;
        doc.Scans.push_back(staging.Scans[0]);
    }
    for (std::size_t k = 0; k < doc.Scans.size(); ++k) {
        doc.Scans[k].SCANVISIBLE = true;
        doc.Scans[k].MPLINECOLOR = k == 0 ? 0xFF0000 : k == 1 ? 0x008000 : 0x0000FF;
    }
    doc.Rescale3D();
    doc.Options.BACKCOLOR = 0xFFFFFF;
    doc.Options.GRAFBACKCOLOR = 0xF8F8F8;
    doc.Options.BORDERCOLOR = 0;
    doc.Options.D3BOX = 10, doc.Options.D3XV = 5, doc.Options.D3YV = 5, doc.Options.D3VIEWBOXWIDTH = 100;
    doc.Options.D3SOLID = true, doc.Options.D3FILLCOLORCHANGE = 4, doc.Options.D3DEPTHCUEING = 0.5f;
    doc.Options.D3WALLCOLOR = 0xE0E0E0, doc.Options.D3BOTTCOLOR = 0xC0C0C0;
    doc.Options.SHOWLEGEND = true, doc.Options.SHOWCARDNR = true;
    doc.Options.SHOWMATCHES = true, doc.Options.MATCHWIDTH = 2, doc.Options.SCALE = true;
    TAcceptedPattern corundum;
    corundum.Pattern = NewReferencePattern();
    for (auto [d, i] : {std::pair{3.479f, 75}, {2.552f, 100}, {2.379f, 40}, {2.085f, 100}, {1.740f, 45}, {1.601f, 90}})
        corundum.Pattern->AddLine(d, static_cast<std::int16_t>(i), 1, 0, 0);
    corundum.Pattern->UpdateMaxIntensity();
    corundum.VISIBLE = true, corundum.LINECOLOR = 0x00A0A0, corundum.ScaleFactor = 1;
    doc.SearchParameter.Patterns.push_back(std::move(corundum));
    Zoom(doc, 20, 70);

    QImage image(1600, 700, QImage::Format_RGB32), second(1600, 300, QImage::Format_RGB32);
    const auto count = [](const QImage& im, std::int32_t bgr) {
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) n += im.pixel(x, y) == Rgb(bgr);
        return n;
    };
    const std::pair<std::uint8_t, const char*> views[] = {
        {kView2D, "2d"}, {kView3D, "3d"}, {kViewCompare, "compare"}, {kViewPattern, "pattern"}};
    for (const auto& [mode, name] : views) {
        SwitchView(doc, mode);
        image.fill(Qt::magenta);
        const MainGraphicsResult r = RenderMainGraphics(doc, image, 1600, 700, false, false);
        EXPECT_EQ(r.Drawn, mode) << name;
        EXPECT_TRUE(image.save(QStringLiteral(QV_RENDER_OUTPUT_DIR "/three-scans-%1.png").arg(name)));
        if (mode != kViewPattern) {
            // Every scan's curve is seen (the 3D view fills them in the ramp's colours).
            if (mode != kView3D) {
                for (std::int32_t colour : {0xFF0000, 0x008000, 0x0000FF})
                    EXPECT_GT(count(image, colour), 100) << name << " " << colour;
            }
            EXPECT_FLOAT_EQ(doc.MultiXStart, 20) << name;
        } else {
            EXPECT_GT(count(image, 0x00A0A0), 100);  // the pattern's sticks
        }
    }
    // The square-root and logarithmic scales, in counts per second too.
    for (std::uint8_t scale : {2, 3}) {
        for (bool cps : {false, true}) {
            doc.Options.INTENSCALE = scale, doc.Options.INTENUNITS = cps;
            for (std::uint8_t mode : {kView2D, kView3D, kViewCompare}) {
                SwitchView(doc, mode);
                image.fill(Qt::magenta);
                EXPECT_EQ(RenderMainGraphics(doc, image, 1600, 700, false, false).Drawn, mode);
                EXPECT_GT(count(image, mode == kView3D ? 0x0000FF : 0xFF0000), 100) << int(scale) << cps << int(mode);
            }
        }
    }
    doc.Options.INTENSCALE = 1, doc.Options.INTENUNITS = false;
    // The pattern graphs of the additional graphics beside the analyze view.
    SwitchView(doc, kViewAnalyze);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, std::max(20.0f, doc.SearchParameter.TMINORG));
    RenderMainGraphics(doc, image, 1600, 700, false, false);
    const std::pair<std::uint8_t, const char*> graphs[] = {
        {kSecondSeparate, "separate"}, {kSecondAllInOne, "allinone"}, {kSecondCompare, "comparemode"}, {kSecondPattern, "patternview"}};
    for (const auto& [style, name] : graphs) {
        doc.Views.SecondaryView = style;
        second.fill(Qt::magenta);
        SecondGraphRequest selection;
        selection.SelectedPattern = 0;
        const SecondGraphResult r = RenderSecondGraphics(doc, second, 1600, 300, false, false, selection);
        EXPECT_TRUE(r.Painted) << name;
        EXPECT_TRUE(second.save(QStringLiteral(QV_RENDER_OUTPUT_DIR "/three-scans-second-%1.png").arg(name)));
        EXPECT_GT(count(second, style == kSecondCompare ? 8421504 : 0x00A0A0), 20) << name;
    }
    // A low pane gives the graphics a picture of a few pixels only: every view and graph paints
    // into it without a fault.
    for (const QSize size : {QSize(200, 30), QSize(40, 8), QSize(1, 1)}) {
        QImage small(size, QImage::Format_RGB32);
        for (const auto& [mode, name] : views) {
            SwitchView(doc, mode);
            EXPECT_EQ(RenderMainGraphics(doc, small, size.width(), size.height(), false, false).Drawn, mode) << name;
        }
        SwitchView(doc, kViewAnalyze);
        RenderMainGraphics(doc, small, size.width(), size.height(), false, false);
        for (const auto& [style, name] : graphs) {
            doc.Views.SecondaryView = style;
            RenderSecondGraphics(doc, small, size.width(), size.height(), false, false, SecondGraphRequest{});
        }
    }
}

}  // namespace
}  // namespace qv

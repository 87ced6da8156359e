#include <algorithm>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "../common/TestData.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "formats/OpenFile.h"
#include "graphics/PlotAxes.h"
#include "numerics/ScanStatistics.h"
#include "ui/graphics/GraphicsView.h"

namespace qv {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class RenderTest : public ::testing::Test {
protected:
    RenderTest() : doc(1) {
        App();
        TUserSettings::Load(true);
        GetUserSettings().TempFolder = config.Folder();
        GetUserSettings().TemplateDirectory = config.Path("templates/");
    }

    // Reads a shared test scan into the document as the working scan, shown whole.
    void Load(const std::string& name) {
        StagingDocument staging;
        ASSERT_EQ(OpenFile(test::SharedScan(name), staging), 0) << name;
        doc.Scans = staging.Scans;
        CalculateScanStatistics(doc.Scans[0]);
        doc.Options = staging.Options;
        *doc.PeakTable = *staging.Peaks;
        doc.Views = {kViewAnalyze, 5};
        doc.Options.PEAKDISPLAY = 0;
        doc.Options.LINE = true;
        doc.Options.INTENSCALE = 1;
        doc.Options.ANGLESCALE = 2;
    }

    // Peaks at the local maxima that stand well above their surroundings, for drawing only.
    void MarkPeaks() {
        const TMeasurementParameter& s = doc.Scans[0];
        TPeakTable& p = *doc.PeakTable;
        const int n = static_cast<int>(s.IOBS.size()), r = 15;
        for (int i = r; i + r < n && p.NOOFPEAKS < 40; ++i) {
            const auto first = s.IOBS.begin() + (i - r), last = s.IOBS.begin() + (i + r + 1);
            const int top = *std::max_element(first, last), low = *std::min_element(first, last);
            if (s.IOBS[i] != top || top < 3 * low || top < 300) continue;
            const int k = ++p.NOOFPEAKS;
            p.TWOTHETA[k] = s.STARTPOSITIONORG + i * s.STEP;
            p.PEAKHEIGHT[k] = static_cast<float>(top - low);
            p.PEAKBACKGR[k] = static_cast<float>(low);
            p.FWHM[k] = 0.1f;
            p.AREA[k] = static_cast<float>(top - low) * 0.1f;
            p.SOURCE[k] = 4;
            p.INCLUDED[k] = p.NOOFPEAKS % 5 != 0;
            p.MATCHED[k] = false;
            p.ALPHA2[k] = 0;
            i += r;
        }
    }

    test::TempConfig config;
    RecordingNotifier notifier;
    ScopedNotifier scoped{notifier};
    Document doc;
};

QRgb Rgb(std::int32_t bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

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
    GenerateProfile(doc, true);
    PeakLabelSettings labels;
    labels.LabelTypes.set(1);  // position
    labels.RestrictionType = 1;
    labels.RestrictionValue = 8;
    labels.AlignmentAngle = 90;
    labels.Font.PixelHeight = 11;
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

}  // namespace
}  // namespace qv

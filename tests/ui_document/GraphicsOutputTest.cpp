// Graphics output of a document window (prints, pictures, the clipboard) and the windows around
// it: the print-graphics set dialog, the header and footer dialog and the results report.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "../common/EventLoopWait.h"
#include "../common/FullDisk.h"
#include "../common/RecordBuilders.h"
#include "WindowEnvironment.h"
#include "../common/WorkContexts.h"
#include "core/Notifier.h"
#include "core/GraphicsCoordinates.h"
#include "core/UserSettings.h"
#include "graphics/PlotAxes.h"
#include "params/PrintGraphicsSettings.h"
#include "ui/common/PrintJob.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentGraphicsOutput.h"
#include "ui/document/DocumentWindow.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/params/PrintGraphicsSettingsDialog.h"
#include "ui/reports/HeaderFooterDialog.h"
#include "ui/reports/PrintPreview.h"
#include "ui/reports/ResultsReport.h"
#include "ui/reports/RtfWriter.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The text of a PDF as pdftotext reads it (empty when the tool is missing).
std::string PdfText(const fs::path& pdf, const char* tool = "pdftotext") {
    const fs::path out = pdf.string() + ".txt";
    const std::string command = std::string(tool) + " '" + pdf.string() + "' '" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return test::ReadFileBytes(out);
}

std::string PdfInfo(const fs::path& pdf) {
    const fs::path out = pdf.string() + ".info";
    const std::string command = "pdfinfo '" + pdf.string() + "' > '" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return test::ReadFileBytes(out);
}

class GraphicsOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) app_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        TfrmPrintPreview::ReleaseInstance();
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override {
        env_ = std::make_unique<test::WindowEnvironment>();
        GetUserSettings().PrintHeader = GetUserSettings().PrintFooter = true;
        window_ = new DocumentWindow(env_->workspace, env_->mainWindow, env_->chooser);
        window_->resize(900, 700);
        window_->show();
        Document& doc = window_->Controller().Doc();
        TMeasurementParameter& scan = doc.Scans[0];
        scan.SCANNAME = "/data/CORUNDUM.RD";
        test::FillSpikeScan(scan);
        scan.MPLINECOLOR = 0x0000FF;
        doc.Views.MainView = kViewAnalyze;
        doc.Views.SecondaryView = svZoomOverview;
        doc.Options.INTENSCALE = 1, doc.Options.ANGLESCALE = 2;
        doc.Options.BACKCOLOR = 0x00FFFF;
        window_->DocumentChanged();
        doc.Modified = false;
    }
    void TearDown() override {
        SetPrinterSourceForTesting({});
        delete window_;
        env_.reset();
    }
    // Every print goes into this PDF file.
    fs::path PrintIntoPdf(const std::string& name) {
        const fs::path pdf = fs::path(env_->config.Folder()) / name;
        SetPrinterSourceForTesting([pdf](const PrintRequest&) {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf.string()));
            printer->setPageOrientation(QPageLayout::Landscape);
            return printer;
        });
        return pdf;
    }
    static inline QApplication* app_ = nullptr;
    std::unique_ptr<test::WindowEnvironment> env_;
    DocumentWindow* window_ = nullptr;
};

TEST_F(GraphicsOutputTest, BatchPrintWithoutPrinterFailsAndRestoresTheDocument) {
    if (HavePrinter()) GTEST_SKIP() << "a printer is installed";
    GetUserSettings().PrintBlackOnWhite = true;
    Document& doc = window_->Controller().Doc();
    std::string reason;
    EXPECT_FALSE(window_->Output().BatchPrintGraphics("Default", reason));
    EXPECT_EQ(reason, "No printer installed.");
    EXPECT_EQ(doc.Scans[0].MPLINECOLOR, 0x0000FF);
    EXPECT_EQ(doc.Options.BACKCOLOR, 0x00FFFF);
    EXPECT_EQ(doc.Views.SecondaryView, svZoomOverview);
    EXPECT_FALSE(doc.Options.CUTINTENSITY);
    EXPECT_FALSE(doc.Modified);
    EXPECT_TRUE(doc.FileInfo.PRINTTIME.str().empty());
    EXPECT_TRUE(env_->notifier.MessageTexts().empty());  // no box during a batch
}

TEST_F(GraphicsOutputTest, BatchPrintWritesThePageStampsAndLogs) {
    const fs::path pdf = PrintIntoPdf("batch.pdf");
    GetUserSettings().PrintBlackOnWhite = true;
    Document& doc = window_->Controller().Doc();
    std::string reason;
    ASSERT_TRUE(window_->Output().BatchPrintGraphics("Default", reason)) << reason;
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(doc.Scans[0].MPLINECOLOR, 0x0000FF);
    EXPECT_EQ(doc.Options.BACKCOLOR, 0x00FFFF);
    EXPECT_FALSE(doc.Modified);
    EXPECT_FALSE(doc.FileInfo.PRINTTIME.str().empty());
    ASSERT_FALSE(doc.FileInfo.PROCESSLOG.empty());
    EXPECT_EQ(doc.FileInfo.PROCESSLOG.back().rfind("Print graphics;", 0), 0u) << doc.FileInfo.PROCESSLOG.back();
    const std::string info = PdfInfo(pdf);
    if (info.empty()) GTEST_SKIP() << "poppler-utils missing";
    EXPECT_NE(info.find("Velkor Quorvanta - CORUNDUM.RD"), std::string::npos) << info;
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("File: Untitled1.CAF"), std::string::npos) << text;  // the window caption
    EXPECT_NE(text.find("Page: 1 of 1"), std::string::npos) << text;
}

TEST_F(GraphicsOutputTest, PreviewSheetShowsTheHeaderTextsAndRules) {
    window_->Output().PreviewMetafile();
    TfrmPrintPreview& preview = TfrmPrintPreview::Instance();
    QImage sheet(930, 650, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    const GraphicsPageLayout g = preview.Output(painter, sheet.width(), sheet.height());
    painter.end();
    sheet.save(QString::fromStdString((fs::path(env_->config.Folder()) / "sheet.png").string()));
    // Something dark between the top margin and the header rule: the header texts.
    const double scale = static_cast<double>(sheet.height()) / g.H;
    int dark = 0;
    for (int y = static_cast<int>(g.T * scale) + 1; y < static_cast<int>(g.HeaderBand * scale) - 1; ++y)
        for (int x = 0; x < sheet.width(); ++x) dark += qGray(sheet.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
}

// The printed page shows the graph as the preview does: the scan's red curve inside the page, the
// axis texts at their size (pdftotext finds them), and no text spread over the sheet.
TEST_F(GraphicsOutputTest, PrintedPageShowsTheGraphAtItsSize) {
    const fs::path pdf = PrintIntoPdf("graph.pdf");
    window_->Output().PreviewMetafile();
    window_->Output().PrintGraphics(true);
    ASSERT_TRUE(fs::exists(pdf));
    const fs::path png = pdf.string() + "-page";
    const std::string command = "pdftoppm -r 50 -png -singlefile '" + pdf.string() + "' '" + png.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "poppler-utils missing";
    QImage page(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    int red = 0, dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            red += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
            dark += qGray(c) < 60;
        }
    EXPECT_GT(red, 100);                                    // the curve
    // Lines and letters, no blots: the page (567 × 396 pixels at 50 dpi) holds some 4,850 dark
    // pixels, 2.2 % of it: the header 550, the main graph 1,590, the additional graph 2,160 (1,650
    // of them the black frame drawn two pixels wide around its plot), its position labels and the
    // footer 550. A blot, or text spread over the sheet, goes beyond 2.5 %.
    EXPECT_LT(dark, page.width() * page.height() / 40);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Position"), std::string::npos) << text;
    EXPECT_NE(text.find("Counts"), std::string::npos) << text;
}

// A sheet drawn on a device of another resolution (a printer, an SVG file) shows the same page.
TEST_F(GraphicsOutputTest, PreviewSheetIsTheSameAtAnyResolution) {
    window_->Output().PreviewMetafile();
    TfrmPrintPreview& preview = TfrmPrintPreview::Instance();
    const auto sheetAt = [&](int dpi) {
        QImage sheet(1400, 990, QImage::Format_RGB32);
        sheet.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        sheet.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        preview.Output(painter, sheet.width(), sheet.height());
        return sheet;
    };
    const QImage screen = sheetAt(96);
    for (const int dpi : {72, 600, 1200}) {
        SCOPED_TRACE(dpi);
        const QImage other = sheetAt(dpi);
        int differing = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) differing += screen.pixel(x, y) != other.pixel(x, y);
        EXPECT_LT(differing, screen.width() * screen.height() / 200);
    }
}

TEST_F(GraphicsOutputTest, PrintNeedsTwoPointsThePreviewOne) {
    const fs::path pdf = PrintIntoPdf("one.pdf");
    Document& doc = window_->Controller().Doc();
    doc.Scans[0].IOBS.resize(1);
    window_->Output().PreviewMetafile();
    EXPECT_TRUE(TfrmPrintPreview::Instance().GraphicsReady);
    window_->Output().PrintGraphics(true);
    EXPECT_FALSE(fs::exists(pdf));
    doc.Scans[0].IOBS.clear();
    window_->Output().PreviewMetafile();
    EXPECT_FALSE(TfrmPrintPreview::Instance().GraphicsReady);
}

TEST_F(GraphicsOutputTest, PicturesInEveryType) {
    const fs::path folder = env_->config.Folder();
    const std::pair<PictureType, const char*> types[] = {
        {PictureType::Svg, "p.svg"}, {PictureType::Pdf, "p.pdf"}, {PictureType::Bmp, "p.bmp"}, {PictureType::Jpg, "p.jpg"}};
    for (const auto& [type, name] : types) {
        window_->Output().SavePicture((folder / name).string(), false, type);
        ASSERT_TRUE(fs::exists(folder / name)) << name;
    }
    EXPECT_NE(test::ReadFileBytes(folder / "p.svg").find("<svg"), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(folder / "p.pdf").substr(0, 4), "%PDF");
    // The graph fills the picture in the vector types too: the curve reaches the right end of
    // the plot (about 95 % of the width).
    const auto curveReachesRight = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() * 17 / 20; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) return true;
            }
        return false;
    };
    QSvgRenderer svg(QString::fromStdString((folder / "p.svg").string()));
    QImage fromSvg(svg.defaultSize(), QImage::Format_RGB32);
    fromSvg.fill(Qt::white);
    {
        QPainter painter(&fromSvg);
        svg.render(&painter);
    }
    EXPECT_TRUE(curveReachesRight(fromSvg));
    const std::string raster = "pdftoppm -r 72 -png -singlefile '" + (folder / "p.pdf").string() + "' '" +
                               (folder / "p-pdf").string() + "' 2>/dev/null";
    if (std::system(raster.c_str()) == 0) {
        EXPECT_TRUE(curveReachesRight(QImage(QString::fromStdString((folder / "p-pdf.png").string()))));
    }
    // The raster types are the graphics' own image, at the size the window shows it.
    const QSize shown = window_->Graphics().Main()->MainBitmap().size();
    EXPECT_EQ(QImage(QString::fromStdString((folder / "p.bmp").string())).size(), shown);
    EXPECT_EQ(QImage(QString::fromStdString((folder / "p.jpg").string())).size(), shown);
    // Every type gives its picture the size on paper it has on the screen: the layout's pixels
    // (the vector types) or the image's (BMP) at the screen's resolution.
    const QSize screen = window_->screen()->size();
    const AreaSize frame = MetafileSize(screen.width(), screen.height(), 1, false);
    const double dpi = qRound(window_->screen()->logicalDotsPerInch());
    const double widthMM = frame.W / dpi * 25.4;
    EXPECT_NEAR(QImage(QString::fromStdString((folder / "p.bmp").string())).dotsPerMeterX() * 0.0254, dpi, 0.5);
    const std::string svgText = test::ReadFileBytes(folder / "p.svg");
    const std::size_t at = svgText.find("width=\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(svgText.substr(at + 7)), widthMM, 0.5);
    const std::string pdfText = test::ReadFileBytes(folder / "p.pdf");
    const std::size_t box = pdfText.find("/MediaBox [0 0 ");
    ASSERT_NE(box, std::string::npos);
    EXPECT_NEAR(std::stod(pdfText.substr(box + 15)), widthMM / 25.4 * 72, 1.0);
    // Without data there is nothing to save.
    window_->Controller().Doc().Scans[0].IOBS.clear();
    EXPECT_THROW(window_->Output().SavePicture((folder / "none.svg").string(), false, PictureType::Svg), Exception);
}

// "Copy black on white" is for what Copy puts on the clipboard: pictures saved with Save As, of
// every type, keep the document's colours (the scan's red curve) whatever it says.
TEST_F(GraphicsOutputTest, SavedPicturesKeepTheirColoursCopiesGoBlackOnWhite) {
    GetUserSettings().CopyBlackOnWhite = true;
    const auto redPixels = [](const QImage& image) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                red += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
            }
        return red;
    };
    const fs::path folder = env_->config.Folder();
    window_->Output().SavePicture((folder / "c.svg").string(), false, PictureType::Svg);
    QSvgRenderer svg(QString::fromStdString((folder / "c.svg").string()));
    QImage fromSvg(svg.defaultSize(), QImage::Format_RGB32);
    fromSvg.fill(Qt::white);
    {
        QPainter painter(&fromSvg);
        svg.render(&painter);
    }
    EXPECT_GT(redPixels(fromSvg), 100);
    window_->Output().SavePicture((folder / "c.bmp").string(), false, PictureType::Bmp);
    EXPECT_GT(redPixels(QImage(QString::fromStdString((folder / "c.bmp").string()))), 100);
    window_->Output().SavePicture((folder / "c.pdf").string(), false, PictureType::Pdf);
    const std::string raster = "pdftoppm -r 72 -png -singlefile '" + (folder / "c.pdf").string() + "' '" +
                               (folder / "c-pdf").string() + "' 2>/dev/null";
    if (std::system(raster.c_str()) == 0) {
        EXPECT_GT(redPixels(QImage(QString::fromStdString((folder / "c-pdf.png").string()))), 100);
    }
    // The copy is black on white.
    GetUserSettings().CopyGraphics = cgMain;
    window_->Output().CopyGraphicsToClipboard();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(redPixels(qvariant_cast<QImage>(mime->imageData())), 0);
    GetUserSettings().CopyGraphics = cgBoth;
    GetUserSettings().CopyBlackOnWhite = false;
    EXPECT_EQ(window_->Controller().Doc().Scans[0].MPLINECOLOR, 0x0000FF);
}

TEST_F(GraphicsOutputTest, APictureThatDoesNotFitOnTheDiskLeavesTheOldOneAndSaysWhichFile) {
    const fs::path folder = fs::path(env_->config.Folder()) / "pictures";
    fs::create_directories(folder);
    for (const auto& [type, name] : {std::pair{PictureType::Svg, "p.svg"}, {PictureType::Pdf, "p.pdf"},
                                     {PictureType::Bmp, "p.bmp"}, {PictureType::Jpg, "p.jpg"}}) {
        SCOPED_TRACE(name);
        const std::string file = (folder / name).string();
        {
            std::ofstream(file, std::ios::binary) << "the older picture";
        }
        std::string error;
        {
            test::FullDisk full(256);
            try {
                window_->Output().SavePicture(file, false, type);
            } catch (const Exception& e) {
                error = e.what();
            }
        }
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_EQ(test::ReadFileBytes(folder / name), "the older picture");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
}

TEST_F(GraphicsOutputTest, CopyPutsImageAndSvgOfTheLayoutSize) {
    GetUserSettings().CopyGraphics = cgBoth;
    window_->Output().CopyGraphicsToClipboard();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const QSize screen = window_->screen()->size();
    const AreaSize frame = MetafileSize(screen.width(), screen.height(), 1, false);
    EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).size(), QSize(frame.W, frame.H));
    EXPECT_TRUE(mime->data(QStringLiteral("image/svg+xml")).contains("<svg"));
}

// The status of a copy, and the one it puts back, go through the window's document context.
TEST_F(GraphicsOutputTest, TheStatusOfACopyGoesThroughTheDocumentsContext) {
    Workspace workspace(GetUserSettings(), UserRegistry(), test::TestContextNotifier());
    auto* window = new DocumentWindow(workspace, env_->mainWindow, env_->chooser);
    test::TestContextNotifier().Clear();
    env_->notifier.Clear();
    window->Output().CopyGraphicsToClipboard();
    const std::vector<std::string> seen = test::ReportLines(test::TestContextNotifier().Seen());
    ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0], "Status: Copying data to clipboard...");
    EXPECT_TRUE(test::ReportsPastTheContext(env_->notifier).empty())
        << ::testing::PrintToString(test::ReportsPastTheContext(env_->notifier));
    delete window;
}

// In the raster pictures (BMP and the clipboard's image) the zoom overview's grips are inverted
// squares, as on the screen; only the vector pictures hatch them.
TEST_F(GraphicsOutputTest, ZoomOverviewGripsAreSquaresInRasterPictures) {
    Document& doc = window_->Controller().Doc();
    TMeasurementParameter& scan = doc.Scans[0];
    scan.STARTPOSITION = 12.3f, scan.ENDPOSITION = 15.6f;
    scan.ADDON = 23, scan.NOOFDATAPOINTS = 34;
    doc.Options.GRAFBACKCOLOR = 0xFFFFFF;
    window_->DocumentChanged();
    const QSize screen = window_->screen()->size();
    const AreaSize area = MetafileSize(screen.width(), screen.height(), 0, true);
    // Where the grip at the middle of the frame's left edge lies in a picture of the overview
    // whose frame is drawn at Frame.
    const std::int32_t inset = static_cast<std::int32_t>(std::lround(doc.Options.BORDERWIDTH / 2.0));
    const auto gripOf = [inset](TRect Frame) {
        if (inset == 0) Frame.Left += 1, Frame.Top += 1;
        else Frame.Left += inset, Frame.Top += inset, Frame.Right -= inset, Frame.Bottom -= inset;
        const TRect g = SelectionGripRect(Frame, 2);
        return QRect(g.Left, g.Top, g.Right - g.Left, g.Bottom - g.Top);
    };
    // A square inverts what lies under it: each of its rows is one colour (the white plot turned
    // black, a line across it turned white), where hatching leaves slanted stripes in every row.
    const auto solidSquare = [&](const QImage& image, const QRect& grip) {
        if (grip.size() != QSize(8, 8)) return false;
        bool black = false;
        for (int y = grip.top(); y <= grip.bottom(); ++y) {
            std::set<QRgb> row;
            for (int x = grip.left(); x <= grip.right(); ++x) row.insert(image.pixel(x, y) & 0xFFFFFF);
            if (row.size() != 1) return false;
            black = black || *row.begin() == 0;
        }
        return black;
    };
    // The BMP is the overview as the window shows it.
    const fs::path bmp = fs::path(env_->config.Folder()) / "overview.bmp";
    window_->Output().SavePicture(bmp.string(), true, PictureType::Bmp);
    const QRect shownGrip = gripOf(window_->Graphics().Second()->OverviewFrame());
    EXPECT_TRUE(solidSquare(QImage(QString::fromStdString(bmp.string())), shownGrip));
    // The clipboard's image is the overview in the layout of the pictures.
    QImage reference(area.W, area.H, QImage::Format_RGB32);
    const SecondGraphResult drawn = RenderSecondGraphics(doc, reference, area.W, area.H, true, false);
    ASSERT_TRUE(drawn.HasOverviewFrame);
    GetUserSettings().CopyGraphics = cgAdditional;
    ASSERT_TRUE(window_->Output().SecondaryGraphicsVisible());
    window_->Output().CopyGraphicsToClipboard();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(solidSquare(qvariant_cast<QImage>(mime->imageData()), gripOf(drawn.OverviewFrame)));
    GetUserSettings().CopyGraphics = cgBoth;
}

// A report leaves its set's range in the document (the default set: the whole scan), and the
// window shows it at once: the graph is drawn anew, its scroll bar goes.
TEST_F(GraphicsOutputTest, AReportsRangeIsShownAtOnce) {
    Document& doc = window_->Controller().Doc();
    TMeasurementParameter& scan = doc.Scans[0];
    scan.STARTPOSITION = 12.3f, scan.ENDPOSITION = 15.6f;
    scan.ADDON = 23, scan.NOOFDATAPOINTS = 34;
    window_->Graphics().Redraw();
    GraphicsView& graph = *window_->Graphics().Main();
    const auto shows = [&](float Start, float End) {
        return graph.State().LastDrawnStart == Start && graph.State().LastDrawnEnd == End;
    };
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return shows(12.3f, 15.6f); }));
    const QScrollBar& bar = window_->Graphics().Panel()->HorizontalBar();
    ASSERT_TRUE(bar.isVisibleTo(window_));
    window_->Output().ReportGraphics("Default");
    EXPECT_EQ(scan.STARTPOSITION, scan.STARTPOSITIONORG);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return shows(scan.STARTPOSITIONORG, scan.ENDPOSITIONORG); }));
    EXPECT_FALSE(bar.isVisibleTo(window_));
}

TEST_F(GraphicsOutputTest, ReportPicturesFollowTheirSetAndLeaveTheDocumentAlone) {
    Document& doc = window_->Controller().Doc();
    // A second scan, so that the isolines view has something to draw.
    TMeasurementParameter second = doc.Scans[0];
    second.SCANNAME = "/data/second.RD";
    for (std::int32_t& count : second.IOBS) count *= 2;
    ASSERT_TRUE(window_->AppendScan(second));
    doc.Views.MainView = kViewAnalyze;
    window_->DocumentChanged();
    doc.Modified = false;
    const ViewModes viewsBefore = doc.Views;

    auto sets = TColPSPrintGraphicsSettings::Create(UserRegistry());
    auto isolines = sets->CopyCurrentAs("Isolines report");
    auto& set = static_cast<TPSPrintGraphicsSettings&>(*isolines);
    set.MainGraphics = vwIsolines;
    set.HeightRatio = 100;
    ASSERT_TRUE(sets->StoreParameterSet(std::move(isolines), GetUserSettings()));
    sets->Save(UserRegistry());  // where the report looks for its set

    // The default set: the analyze view with its difference plot below, both as pictures.
    const ReportPictures analyze = window_->Output().ReportGraphics("Default");
    EXPECT_NE(analyze.MainSvg.find("<svg"), std::string::npos);
    // The isolines set: the chart alone, drawn by its own painter.
    const ReportPictures chart = window_->Output().ReportGraphics("Isolines report");
    EXPECT_EQ(chart.HeightRatio, 100);
    EXPECT_NE(chart.MainSvg.find("<svg"), std::string::npos);
    EXPECT_GT(chart.MainSvg.size(), 2000u) << "an empty picture";
    EXPECT_TRUE(chart.AdditionalSvg.empty());
    EXPECT_NE(chart.MainSvg, analyze.MainSvg);
    // Rendering for a report changes neither the views nor the modified mark.
    EXPECT_EQ(doc.Views.MainView, viewsBefore.MainView);
    EXPECT_EQ(doc.Views.SecondaryView, viewsBefore.SecondaryView);
    EXPECT_FALSE(doc.Modified);
}

TEST_F(GraphicsOutputTest, SetDialogFollowsItsRules) {
    auto sets = TColPSPrintGraphicsSettings::Create(UserRegistry());
    TfrmPrintGraphicsSettings dialog(nullptr, true, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = sets.get();
    dialog.FillFormControls();
    EXPECT_TRUE(dialog.HeightSpin()->isEnabled());
    dialog.HeightSpin()->setValue(70);
    EXPECT_EQ(dialog.SecondaryShare()->text(), QStringLiteral("30"));
    dialog.MainCombo()->setCurrentIndex(2);  // 3D
    EXPECT_FALSE(dialog.HeightSpin()->isEnabled());
    EXPECT_EQ(dialog.HeightSpin()->value(), 100);
    EXPECT_EQ(dialog.SecondaryShare()->text(), QStringLiteral("0"));
    dialog.MainCombo()->setCurrentIndex(1);  // 2D with the difference plot
    EXPECT_FALSE(dialog.HeightSpin()->isEnabled());
    dialog.AdditionalCombo()->setCurrentIndex(svSeparatePatterns);
    EXPECT_TRUE(dialog.HeightSpin()->isEnabled());
    // Backspace and letters do nothing in the spin edit.
    dialog.HeightSpin()->setValue(55);
    QTest::keyClick(dialog.HeightSpin(), Qt::Key_Backspace);
    QTest::keyClick(dialog.HeightSpin(), Qt::Key_A);
    EXPECT_EQ(dialog.HeightSpin()->value(), 55);
    // A start equal to the end is refused and restored.
    dialog.MainCombo()->setCurrentIndex(0);
    dialog.PositionCheck()->setChecked(false);
    dialog.EnableDisableControls();
    dialog.EndEdit()->setText(QStringLiteral("30.0000"));
    dialog.StartEdit()->setText(QStringLiteral("30.0000"));
    env_->notifier.Clear();
    dialog.LeaveRangeEdit(dialog.StartEdit());
    EXPECT_EQ(dialog.StartEdit()->text(), QStringLiteral("0.0000"));
    EXPECT_EQ(env_->notifier.MessageTexts(),
              std::vector<std::string>{"The value of the start position must be less then the value of the end position."});
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");
}

TEST_F(GraphicsOutputTest, HeaderFooterDialogFiltersInsertsAndStoresOnlyOnOk) {
    TUserSettings& s = GetUserSettings();
    s.FooterLeft = "";
    const std::string headerLeft = s.HeaderLeft;
    {
        TfrmHeaderFooter dialog;
        dialog.Edit(0, 1)->setPlainText(QStringLiteral("Title: one\nline"));
        EXPECT_EQ(dialog.Edit(0, 1)->toPlainText(), QStringLiteral("Title oneline"));
        dialog.InsertField(1, QStringLiteral("&[Pages]"));
        EXPECT_EQ(dialog.Edit(1, 0)->toPlainText(), QStringLiteral("&[Pages]"));
        dialog.PrintCheck(0)->setChecked(false);
        dialog.reject();  // Cancel: nothing stored
    }
    EXPECT_EQ(s.HeaderLeft, headerLeft);
    EXPECT_TRUE(s.PrintHeader);
    EXPECT_EQ(s.FooterLeft, "");
    TfrmHeaderFooter dialog;
    dialog.InsertField(1, QStringLiteral("&[Pages]"));
    dialog.Store();
    EXPECT_EQ(s.FooterLeft, "&[Pages]");
}

// A report that cannot be written is an ordinary failure: an error box names the file and the
// reason, and the text stays marked modified.
TEST_F(GraphicsOutputTest, ResultsReportThatCannotBeSavedSaysWhy) {
    TfrmResultsReport report;
    report.show();
    report.Editor()->setPlainText(QStringLiteral("Peak List"));
    report.Editor()->insertPlainText(QStringLiteral(" edited"));
    ASSERT_TRUE(report.ModifiedShown());
    const fs::path folder = env_->config.Folder();
    const fs::path missing = folder / "gone" / "r.rtf";
    EXPECT_FALSE(report.SaveToFile(QString::fromStdString(missing.string()), false));
    const auto boxes = env_->notifier.Messages(MsgKind::Error);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save Report: \"" + missing.string() + "\" No such file or directory");
    EXPECT_TRUE(report.ModifiedShown());
    EXPECT_FALSE(fs::exists(missing));
}

// A report printed because its definition says so goes out in the list printer's orientation,
// as one the user prints from the window.
TEST_F(GraphicsOutputTest, ResultsReportPrintsInTheListOrientation) {
    const fs::path pdf = fs::path(env_->config.Folder()) / "list.pdf";
    std::vector<std::optional<QPageLayout::Orientation>> asked;
    SetPrinterSourceForTesting([&](const PrintRequest& Request) {
        asked.push_back(Request.Orientation);
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf.string()));
        return printer;
    });
    TfrmResultsReport report;
    report.Editor()->setPlainText(QStringLiteral("Peak List"));
    for (bool portrait : {false, true}) {
        GetUserSettings().ListPrintOrientation = portrait;
        EXPECT_EQ(report.PrintQuietly(), "");
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], QPageLayout::Landscape);
    EXPECT_EQ(asked[1], QPageLayout::Portrait);
}

TEST_F(GraphicsOutputTest, ResultsReportFormatsAndSaves) {
    TfrmResultsReport report;
    report.show();
    QTextEdit* edit = report.Editor();
    edit->setPlainText(QStringLiteral("H2O and Fe3+"));
    QTextCursor c = edit->textCursor();
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    report.SetSuperscript(true);
    EXPECT_EQ(edit->textCursor().charFormat().property(kVerticalOffsetProperty).toInt(), 60);
    EXPECT_EQ(edit->textCursor().charFormat().fontPointSize(), 9);
    report.SetSubscript(true);
    EXPECT_EQ(edit->textCursor().charFormat().property(kVerticalOffsetProperty).toInt(), -60);
    EXPECT_EQ(edit->textCursor().charFormat().fontPointSize(), 9);
    const fs::path folder = env_->config.Folder();
    report.SaveToFile(QString::fromStdString((folder / "r.rtf").string()), false);
    report.SaveToFile(QString::fromStdString((folder / "r.txt").string()), true);
    report.SetSubscript(false);
    EXPECT_EQ(edit->textCursor().charFormat().property(kVerticalOffsetProperty).toInt(), 0);
    EXPECT_EQ(edit->textCursor().charFormat().fontPointSize(), 12);
    // The RTF keeps the lowered run, the text file only the letters; the editor keeps its format.
    const std::string rtf = test::ReadFileBytes(folder / "r.rtf");
    EXPECT_NE(rtf.find("\\fs18\\dn6 2}"), std::string::npos) << rtf;
    EXPECT_EQ(test::ReadFileBytes(folder / "r.txt"), "H2O and Fe3+");
    report.SetSuperscript(true);
    report.SaveToFile(QString::fromStdString((folder / "s.rtf").string()), false);
    EXPECT_NE(test::ReadFileBytes(folder / "s.rtf").find("\\fs18\\up6 2}"), std::string::npos);
    // A size that is no number gives the current size back.
    report.FontSizeEntered(QStringLiteral("1x"));
    EXPECT_EQ(report.FontSizeEdit()->text(), QStringLiteral("9"));
    c.setPosition(0);
    edit->setTextCursor(c);
    EXPECT_EQ(report.CaretText(), QStringLiteral("Line:   1   Col:   1"));
    // First indent 30 pt, further lines 15 pt further in: markers at 42 and 62.
    QTextBlockFormat bf;
    bf.setLeftMargin(45);
    bf.setTextIndent(-15);
    c.setBlockFormat(bf);
    report.UpdateToolbar();
    EXPECT_EQ(report.FirstIndMarker()->x(), 42);
    EXPECT_EQ(report.LeftIndMarker()->x(), 62);
    if (std::system("command -v unrtf >/dev/null 2>&1") == 0) {
        const std::string command = "unrtf --text '" + (folder / "s.rtf").string() + "' > '" + (folder / "s.out").string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_NE(test::ReadFileBytes(folder / "s.out").find("H2O and Fe3+"), std::string::npos);
    }
}

}  // namespace
}  // namespace qv

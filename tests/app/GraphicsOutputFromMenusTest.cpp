// The document's graphics put out from the main window's commands, as a user meets them: the
// graph after a report, the print preview against the printed page, and the pictures of Save As.
#include <QComboBox>
#include <QImage>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../common/EventLoopWait.h"
#include "MenuCommands.h"
#include "MenuProbe.h"
#include "ShellFixture.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "core/LongOperation.h"
#include "ui/common/PrintJob.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentGraphicsOutput.h"
#include "ui/document/DocumentWindow.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/reports/PrintPreview.h"
#include "ui/reports/ReportTextWriter.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class GraphicsOutputFromMenus : public ShellFixture {
protected:
    GraphicsOutputFromMenus() { pendingAnswers = pending_.get(); }
    ~GraphicsOutputFromMenus() override {
        pendingAnswers = nullptr;
        SetPrinterSourceForTesting({});
        ForgetGraphicsPaper();
    }

    // CORUNDUM.RD opened from a folder of the test's own (reports are saved beside it) in a main
    // window on the screen.
    DocumentWindow* OpenScan(TfrmMain& main) {
        const fs::path folder = config_.Path("scans");
        fs::create_directories(folder);
        fs::copy_file(Scan("CORUNDUM.RD"), folder / "CORUNDUM.RD", fs::copy_options::overwrite_existing);
        main.show();
        main.OpenFile((folder / "CORUNDUM.RD").string());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        return main.ActiveDocumentWindow();
    }

    std::unique_ptr<QObject> pending_ = std::make_unique<QObject>();
};

// The image inside its outermost Inset pixels reduced to cells of Cell x Cell pixels, each
// marked when it holds ink (anything darker than a light grey).
std::vector<bool> InkCells(const QImage& Whole, int Inset, int Cell) {
    const QImage Image = Whole.copy(Inset, Inset, Whole.width() - 2 * Inset, Whole.height() - 2 * Inset);
    std::vector<bool> cells;
    for (int top = 0; top + Cell <= Image.height(); top += Cell)
        for (int left = 0; left + Cell <= Image.width(); left += Cell) {
            bool ink = false;
            for (int y = top; y < top + Cell && !ink; ++y)
                for (int x = left; x < left + Cell && !ink; ++x) ink = qGray(Image.pixel(x, y)) < 200;
            cells.push_back(ink);
        }
    return cells;
}

int Count(const std::vector<bool>& Cells) {
    int n = 0;
    for (const bool c : Cells) n += c;
    return n;
}

// Reports > Create RTF Report > Default shows the whole scan (the set's range) in the graph at
// once: the zoomed window, its scroll bar and the enabled Zoom Out do not outlive the report.
TEST_F(GraphicsOutputFromMenus, AReportLeavesTheGraphShowingTheSetsRange) {
    TfrmMain main;
    // The program's reports: the rich text shown in the results window.
    main.ProgramWorkspace().SetReportFactory(ProgramReport);
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    GraphicsView& graph = *w->Graphics().Main();
    const TMeasurementParameter& scan = w->Doc().Scans[0];
    const auto shows = [&](float Start, float End) {
        return graph.State().LastDrawnStart == Start && graph.State().LastDrawnEnd == End;
    };
    ASSERT_TRUE(RunEventLoopUntil([&] { return shows(scan.STARTPOSITIONORG, scan.ENDPOSITIONORG); }));

    // The middle of the scan, dragged open in zoom mode.
    Trigger(main, "actSetZoomMode");
    const int y = graph.height() / 2;
    QTest::mousePress(&graph, Qt::LeftButton, {}, QPoint(graph.width() * 2 / 5, y));
    QTest::mouseMove(&graph, QPoint(graph.width() / 2, y));
    QTest::mouseMove(&graph, QPoint(graph.width() * 3 / 5, y));
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, QPoint(graph.width() * 3 / 5, y));
    const float fullWidth = scan.ENDPOSITIONORG - scan.STARTPOSITIONORG;
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return graph.State().LastDrawnEnd - graph.State().LastDrawnStart < fullWidth / 2 &&
               shows(scan.STARTPOSITION, scan.ENDPOSITION);
    }));
    const QScrollBar& scrollBar = w->Graphics().Panel()->HorizontalBar();
    EXPECT_TRUE(scrollBar.isVisibleTo(w));
    main.Commands().UpdateAll();
    EXPECT_TRUE(main.Commands().Action("actZoomOut")->isEnabled());

    // The report takes no time worth a progress display (as in the program; a slow build would
    // show one, and the window's layout change would repaint the graph by the way).
    const ScopedOperationClock stopped([] { return 0.0; });
    bool reportShown = false;
    OnNextModal([&](QWidget* report) {
        reportShown = true;
        report->close();
    });
    TuxBarSubMenuControl* reports = OpenMenu(main, {"&Reports", "Create &RTF Report"});
    ASSERT_NE(reports, nullptr);
    TuxBarItemLink* entry = Row(*reports, "Default");
    ASSERT_NE(entry, nullptr);
    // The click closes the menus and runs the report, whose window is closed when it shows.
    ClickLink(*reports, *entry);
    ASSERT_TRUE(RunEventLoopUntil([&] { return reportShown && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(notifier_.Messages(MsgKind::Error).empty());

    // The report set the whole range; the graph shows it without being touched.
    EXPECT_EQ(scan.STARTPOSITION, scan.STARTPOSITIONORG);
    EXPECT_EQ(scan.ENDPOSITION, scan.ENDPOSITIONORG);
    EXPECT_TRUE(RunEventLoopUntil([&] { return shows(scan.STARTPOSITIONORG, scan.ENDPOSITIONORG); }));
    EXPECT_FALSE(scrollBar.isVisibleTo(w));
    main.Commands().UpdateAll();
    EXPECT_FALSE(main.Commands().Action("actZoomOut")->isEnabled());
    Shot(w, "after-report");
}

// For each column (Vertical) or row of Image inside its outermost Inset pixels, the longest run of
// ink along it; with Widen, a pixel counts as ink when it or a neighbour across the run is.
std::vector<int> LongestRuns(const QImage& Image, bool Vertical, int Inset, bool Widen) {
    const int across = Vertical ? Image.width() : Image.height(), along = Vertical ? Image.height() : Image.width();
    const auto ink = [&](int a, int b) {
        if (a < Inset || a >= across - Inset) return false;
        return qGray(Vertical ? Image.pixel(a, b) : Image.pixel(b, a)) < 200;
    };
    std::vector<int> runs(static_cast<std::size_t>(across), 0);
    for (int a = Inset; a < across - Inset; ++a) {
        int run = 0;
        for (int b = Inset; b < along - Inset; ++b) {
            run = ink(a, b) || (Widen && (ink(a - 1, b) || ink(a + 1, b))) ? run + 1 : 0;
            runs[static_cast<std::size_t>(a)] = std::max(runs[static_cast<std::size_t>(a)], run);
        }
    }
    return runs;
}

// The straight lines (frame lines, rules) of the printed page, at least Length pixels long, of
// which the preview shows nothing as long within two pixels: where they lie across the page.
std::vector<int> LinesLeftOut(const QImage& Printed, const QImage& Previewed, bool Vertical, int Length) {
    const std::vector<int> printed = LongestRuns(Printed, Vertical, 3, false);
    const std::vector<int> previewed = LongestRuns(Previewed, Vertical, 3, true);
    std::vector<int> missing;
    for (std::size_t a = 0; a < printed.size(); ++a) {
        if (printed[a] < Length) continue;
        bool shown = false;
        for (std::size_t b = a >= 2 ? a - 2 : 0; b <= a + 2 && b < previewed.size(); ++b)
            shown = shown || previewed[b] * 5 >= printed[a] * 4;
        if (!shown) missing.push_back(static_cast<int>(a));
    }
    return missing;
}

// The printed page of a PDF file as pdftoppm draws it at Size; null when poppler-utils are missing.
QImage PdfPage(const fs::path& Pdf, QSize Size) {
    const fs::path png = Pdf.string() + "-page";
    const std::string command = "pdftoppm -png -singlefile -scale-to-x " + std::to_string(Size.width()) +
                                " -scale-to-y " + std::to_string(Size.height()) + " '" + Pdf.string() + "' '" +
                                png.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return QImage(QString::fromStdString(png.string() + ".png")).convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the ink of Image inside its outermost Inset pixels.
QRect InkBox(const QImage& Image, int Inset) {
    QRect box;
    for (int y = Inset; y < Image.height() - Inset; ++y)
        for (int x = Inset; x < Image.width() - Inset; ++x)
            if (qGray(Image.pixel(x, y)) < 200) box |= QRect(x, y, 1, 1);
    return box;
}

// Previewed and Printed (the printed page drawn at the preview's size) hold the same page: the
// ink in the same places, every straight line of the print also in the preview, and a graph, not
// only the header and footer.
void ExpectTheSamePage(const QImage& Previewed, const QImage& Printed) {
    ASSERT_EQ(Printed.size(), Previewed.size());
    // The preview's frame round the sheet is no part of the page.
    const std::vector<bool> previewed = InkCells(Previewed, 3, 8), onPaper = InkCells(Printed, 3, 8);
    int differing = 0;
    for (std::size_t c = 0; c < previewed.size(); ++c) differing += previewed[c] != onPaper[c];
    // Lines and letters fall a pixel apart between the two rasters; a graph shown on one page and
    // missing on the other differs in a fifth of the sheet.
    EXPECT_LT(differing, static_cast<int>(previewed.size()) / 40) << "previewed " << Count(previewed)
                                                                  << " cells of ink, printed " << Count(onPaper);
    // A frame line left out is too thin for the cells: every line of the print is looked for.
    EXPECT_EQ(LinesLeftOut(Printed, Previewed, true, Printed.height() / 12), std::vector<int>()) << "columns";
    EXPECT_EQ(LinesLeftOut(Printed, Previewed, false, Printed.width() / 12), std::vector<int>()) << "rows";
    EXPECT_GT(Count(onPaper), static_cast<int>(previewed.size()) / 10);
}

QPushButton* Button(QWidget& Window, const QString& Text) {
    for (QPushButton* b : Window.findChildren<QPushButton*>())
        if (b->text() == Text) return b;
    return nullptr;
}

// Runs Use on the print preview that the next modal window is, and closes the preview however
// Use ends.
void OnThePreview(std::function<void(TfrmPrintPreview&)> Use) {
    OnNextModal([Use = std::move(Use)](QWidget* modal) {
        auto* preview = Expect<TfrmPrintPreview>(modal);
        if (preview == nullptr) return;
        struct Close {
            QWidget* w;
            ~Close() { w->close(); }
        } close{preview};
        Use(*preview);
    });
}

// File > Print Preview draws the page that Print prints, on a landscape and a portrait sheet,
// whatever height the main graphics are given and whatever height they had before (100 straight
// to 0 draws the additional graph alone, filling the area, as the print does).
TEST_F(GraphicsOutputFromMenus, ThePreviewDrawsThePagePrintPrints) {
    TfrmMain main;
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Output().SecondaryGraphicsVisible());  // the zoom overview below the scan
    // No printer: each print goes into a PDF file of its own, as the program asks for one.
    std::vector<fs::path> printed;
    SetPrinterSourceForTesting([&](const PrintRequest&) {
        printed.push_back(config_.Path("print" + std::to_string(printed.size()) + ".pdf"));
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(printed.back().string()));
        printer->setPageOrientation(QPageLayout::Landscape);
        return printer;
    });
    struct Page {
        bool Portrait;
        int Height;
        QImage Previewed;
    };
    std::vector<Page> pages;
    for (const bool portrait : {false, true}) {
        GetUserSettings().MainPrinterOrientation = portrait;
        QString caption;
        OnThePreview([&](TfrmPrintPreview& preview) {
            caption = preview.windowTitle();
            QSpinBox* height = preview.PercentEdit();
            ASSERT_TRUE(height->isEnabled());
            QPushButton* print = Button(preview, QStringLiteral("&Print"));
            ASSERT_NE(print, nullptr);
            int size = 0;
            for (const int h : {100, 0, 78, 0, 100, 35, 100}) {
                // A portrait sheet is shown at several sizes: its pictures are squeezed more
                // across than down, a line's width falls on the pixels differently at each.
                if (portrait) {
                    const QSize wanted(900, 520 + 40 * size++);
                    preview.setWindowState(Qt::WindowNoState);
                    preview.resize(wanted);
                    ASSERT_TRUE(RunEventLoopUntil([&] { return preview.size() == wanted; }));
                }
                // Typed over the whole field, as the user does.
                height->setFocus();
                height->selectAll();
                QTest::keyClicks(height, QString::number(h));
                EXPECT_EQ(height->value(), h);
                const QImage previewed = preview.Sheet()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                QTest::mouseClick(print, Qt::LeftButton);
                pages.push_back({portrait, h, previewed});
            }
        });
        Trigger(main, "actPrintPreview");
        EXPECT_EQ(caption, QStringLiteral("Velkor Quorvanta - [") + w->windowTitle() + QStringLiteral("]"));
    }
    ASSERT_EQ(printed.size(), pages.size());
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const Page& page = pages[k];
        SCOPED_TRACE((page.Portrait ? "portrait, height " : "landscape, height ") + std::to_string(page.Height));
        ASSERT_TRUE(fs::exists(printed[k]));
        const QImage onPaper = PdfPage(printed[k], page.Previewed.size());
        if (onPaper.isNull()) GTEST_SKIP() << "poppler-utils missing";
        ExpectTheSamePage(page.Previewed, onPaper);
    }
}

// The page of the preview and of a print without a printer is the paper chosen in Page Setup
// (opened from the preview), in the orientation chosen there, and its content keeps the margins
// Page Setup shows; with no paper chosen (Page Setup left as it opened) it is the fixed sheet.
TEST_F(GraphicsOutputFromMenus, ThePageIsThePaperAndTheMarginsOfPageSetup) {
    if (HavePrinter()) GTEST_SKIP() << "a printer is installed";
    TfrmMain main;
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    struct Paper {
        const char* Name;  // in the dialog's list; empty: none chosen
        double Width, Height;  // millimetres, upright
    };
    const Paper papers[] = {{"", 201, 288}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}};
    // The margins Page Setup shows (thousandths of an inch); a PDF file prints to its paper's
    // edges, so these are where the page's content ends.
    GetUserSettings().GraphicsMargins = {500, 1000, 700, 400};
    GetUserSettings().PrintHeader = GetUserSettings().PrintFooter = true;
    const fs::path folder = config_.Path("pages");
    fs::create_directories(folder);
    for (const Paper& paper : papers)
        for (const bool portrait : {true, false}) {
            SCOPED_TRACE(std::string(*paper.Name ? paper.Name : "none") + (portrait ? " portrait" : " landscape"));
            ForgetGraphicsPaper();
            const fs::path pdf = folder / (std::string(*paper.Name ? paper.Name : "none") + (portrait ? "-p.pdf" : "-l.pdf"));
            QImage previewed;
            OnThePreview([&](TfrmPrintPreview& preview) {
                OnNextModal([&](QWidget* setup) {
                    auto* dialog = Expect<QPageSetupDialog>(setup);
                    if (dialog == nullptr) return;
                    if (*paper.Name) {
                        auto* sizes = dialog->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
                        const int index = sizes ? sizes->findText(QString::fromLatin1(paper.Name), Qt::MatchStartsWith) : -1;
                        EXPECT_GE(index, 0);
                        if (index >= 0) sizes->setCurrentIndex(index);
                    }
                    auto* orientation = dialog->findChild<QRadioButton*>(portrait ? QStringLiteral("portrait") : QStringLiteral("landscape"));
                    EXPECT_NE(orientation, nullptr);
                    if (orientation) orientation->click();
                    dialog->accept();
                });
                QTest::mouseClick(Button(preview, QStringLiteral("Page S&etup...")), Qt::LeftButton);
                previewed = preview.Sheet()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                OnNextModal([&](QWidget* save) { AnswerFile(save, pdf.string()); });
                QTest::mouseClick(Button(preview, QStringLiteral("&Print")), Qt::LeftButton);
            });
            Trigger(main, "actPrintPreview");
            EXPECT_EQ(GetUserSettings().MainPrinterOrientation, portrait);
            // Nothing between the margins and the printer's edge: what prints is where the page
            // setup's margins say.
            EXPECT_EQ(GetUserSettings().RealGraphicsMargins.Left, 500);
            EXPECT_EQ(GetUserSettings().RealGraphicsMargins.Right, 700);
            ASSERT_TRUE(fs::exists(pdf));
            const double width = portrait ? paper.Width : paper.Height, height = portrait ? paper.Height : paper.Width;
            // The preview's sheet has the paper's shape.
            ASSERT_FALSE(previewed.isNull());
            EXPECT_NEAR(static_cast<double>(previewed.width()) / previewed.height(), width / height, 0.01);
            // The file's page is the paper.
            const QImage page = PdfPage(pdf, QSize(std::lround(width / 25.4 * 100), std::lround(height / 25.4 * 100)));
            if (page.isNull()) GTEST_SKIP() << "poppler-utils missing";
            // The ink lies inside the margins (at 100 pixels an inch: a thousandth is a tenth of a
            // pixel), touching the left one with the header and footer rules, starting below the
            // top one with the header texts and ending above the bottom one with the footer
            // texts. The sheet is whole millimetres of the paper: on Letter the right and bottom
            // margins take the fraction of a millimetre besides (four pixels at most).
            const QRect ink = InkBox(page, 0);
            EXPECT_NEAR(ink.left(), 50, 1);
            EXPECT_GE(page.width() - 1 - ink.right(), 70 - 1);
            EXPECT_LE(page.width() - 1 - ink.right(), 70 + 4);
            EXPECT_GE(ink.top(), 100);
            EXPECT_LT(ink.top(), 100 + 10);
            EXPECT_GE(page.height() - 1 - ink.bottom(), 40 - 3);
            EXPECT_LE(page.height() - 1 - ink.bottom(), 40 + 4 + 3);
            // The preview shows that page: the print drawn at the preview's scale (the sheet's
            // millimetres onto the preview's pixels) has its ink where the preview has, and every
            // line of it is in the preview.
            const double scale = previewed.width() / std::floor(width + 1e-6);
            const QImage printed = PdfPage(pdf, QSize(std::lround(width * scale), std::lround(height * scale)))
                                       .copy(QRect(QPoint(0, 0), previewed.size()));
            const QRect shown = InkBox(previewed, 3), onPaper = InkBox(printed, 3);
            EXPECT_NEAR(shown.left(), onPaper.left(), 2);
            EXPECT_NEAR(shown.right(), onPaper.right(), 2);
            EXPECT_NEAR(shown.top(), onPaper.top(), 2);
            EXPECT_NEAR(shown.bottom(), onPaper.bottom(), 2);
            EXPECT_EQ(LinesLeftOut(printed, previewed, true, printed.height() / 12), std::vector<int>());
            EXPECT_EQ(LinesLeftOut(printed, previewed, false, printed.width() / 12), std::vector<int>());
        }
}

// File > Print Graphics (the menu's, not a toolbar button's) without a printer runs the printer
// setup first: Cancel there prints nothing and asks for no file; OK prints on the paper and in the
// orientation chosen into the PDF file the user names.
TEST_F(GraphicsOutputFromMenus, PrintGraphicsRunsThePrinterSetupFirst) {
    if (HavePrinter()) GTEST_SKIP() << "a printer is installed";
    TfrmMain main;
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    GetUserSettings().MainPrinterOrientation = true;
    const fs::path pdf = config_.Path("printed.pdf");
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        std::vector<std::string> asked;
        OnNextModal([&](QWidget* modal) {
            asked.push_back(modal->windowTitle().toStdString());
            auto* setup = Expect<QPageSetupDialog>(modal);
            if (setup == nullptr) return;
            if (!ok) return setup->reject();
            if (auto* sizes = setup->findChild<QComboBox*>(QStringLiteral("pageSizeCombo")))
                sizes->setCurrentIndex(sizes->findText(QStringLiteral("A5"), Qt::MatchStartsWith));
            if (auto* landscape = setup->findChild<QRadioButton*>(QStringLiteral("landscape"))) landscape->click();
            OnNextModal([&](QWidget* save) {
                asked.push_back(save->windowTitle().toStdString());
                AnswerFile(save, pdf.string());
            });
            setup->accept();
        });
        Trigger(main, "actPrintGraphics");
        ASSERT_TRUE(RunEventLoopUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0], "Print Setup");
        EXPECT_EQ(asked.size(), ok ? 2u : 1u);
        EXPECT_EQ(fs::exists(pdf), ok);
        EXPECT_EQ(GetUserSettings().MainPrinterOrientation, !ok);
        EXPECT_EQ(w->Doc().FileInfo.PRINTTIME.str().empty(), !ok);
    }
    // A landscape A5 page.
    const fs::path out = pdf.string() + ".info";
    if (std::system(("pdfinfo '" + pdf.string() + "' > '" + out.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "poppler-utils missing";
    std::ifstream in(out);
    const std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(info.find("595 x 420 pts"), std::string::npos) << info;
}

// File > Save As a BMP or JPG picture with the additional graphics shown writes the two
// graphics' own images, each of the size and with the picture the window shows: "_1" the main
// graphics, "_2" the additional graph, and nothing under the chosen name.
TEST_F(GraphicsOutputFromMenus, SavedPicturesAreTheGraphicsAsShown) {
    TfrmMain main;
    DocumentWindow* w = OpenScan(main);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Output().SecondaryGraphicsVisible());
    GraphicsView& graph = *w->Graphics().Main();
    SecondGraphicsView& second = *w->Graphics().Second();
    const fs::path folder = config_.Path("pictures");
    fs::create_directories(folder);
    for (const char* type : {"BMP", "JPG"}) {
        SCOPED_TRACE(type);
        const std::string name = std::string("graphics.") + type;
        OnNextModal([&](QWidget* modal) { AnswerFile(modal, (folder / name).string(), QStringLiteral("*.") + type); });
        Trigger(main, "actSaveDocAs");
        EXPECT_FALSE(fs::exists(folder / name));
        const QImage mainPicture(QString::fromStdString((folder / (std::string("graphics_1.") + type)).string()));
        const QImage secondPicture(QString::fromStdString((folder / (std::string("graphics_2.") + type)).string()));
        ASSERT_FALSE(mainPicture.isNull());
        ASSERT_FALSE(secondPicture.isNull());
        // What the window shows now.
        const QImage shownMain = graph.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shownSecond = second.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(mainPicture.size(), shownMain.size());
        EXPECT_EQ(secondPicture.size(), shownSecond.size());
        EXPECT_NE(mainPicture.size(), secondPicture.size());
        // The same pixels (JPEG within its loss).
        const auto difference = [](const QImage& a, const QImage& b) {
            if (a.size() != b.size()) return 255.0;
            double sum = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
            return sum / (a.width() * a.height());
        };
        const double allowed = std::string(type) == "BMP" ? 0.0 : 4.0;
        EXPECT_LE(difference(mainPicture.convertToFormat(QImage::Format_RGB32), shownMain), allowed);
        EXPECT_LE(difference(secondPicture.convertToFormat(QImage::Format_RGB32), shownSecond), allowed);
        // Not two pictures of one thing: the scan above, the overview below differ.
        EXPECT_GT(difference(mainPicture.scaled(100, 100), secondPicture.scaled(100, 100)), 1.0);
    }
}

}  // namespace
}  // namespace qv::test

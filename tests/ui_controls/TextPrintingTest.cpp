/*
 * Tests the text printing functions at two levels. PDF output is judged by counting page objects
 * in the written file and comparing them with the page count the print call returns. Layout is
 * judged by painting onto a white letter-sized QImage and looking for ink in chosen pixel bands,
 * so no expected bitmap is stored. The remaining tests check what is reported, and what stays on
 * disk, when a printout is cut short, and the PDF fallback when no printer is installed.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "../common/FullDisk.h"
#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "ui/controls/TextPrinting.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Counts pages by searching the raw bytes of the file. A file that cannot be opened reads as an
// empty string and gives 0, so a missing printout fails the page comparisons.
int PdfPages(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The page tree's root has the type /Pages, so the character after "Page" must not be an "s".
    // "/Type /Page" followed by a newline counts, "/Type /Pages" does not.
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Whether any pixel of the row band differs from white.
bool Inked(const QImage& image, int top, int bottom, int left, int right) {
    // The bounds are clipped to the image, and bottom and right are exclusive. An empty or wholly
    // outside band counts as not inked.
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
        for (int x = std::max(0, left); x < std::min(image.width(), right); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) return true;
    return false;
}

TEST(TextPrintingTest, PdfPrinterPrintsOnePageOrMany) {
    test::TempConfig config;
    const fs::path pdf = fs::temp_directory_path() / "qv-print.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    QTextDocument shortText("Parameter set name: Default");
    EXPECT_EQ(PrintRichEdit(shortText, "report.caf", printer), 1);
    EXPECT_EQ(PdfPages(pdf), 1);

    QString many;
    for (int i = 0; i < 400; ++i) many += QString("Line %1<br>").arg(i);
    QTextDocument longText;
    longText.setHtml(many);
    // The second printout goes to the same path through a fresh printer, so the count below covers
    // the long text alone.
    QPrinter second(QPrinter::HighResolution);
    second.setOutputFormat(QPrinter::PdfFormat);
    second.setOutputFileName(QString::fromStdString(pdf.string()));
    const int pages = PrintOleEdit(longText, "report.caf", PrintMargins{500, 500, 500, 500}, second);
    // The exact number depends on font metrics, so only "more than one" is fixed here; the file
    // must then agree with the returned count.
    EXPECT_GT(pages, 1);
    EXPECT_EQ(PdfPages(pdf), pages);
    fs::remove(pdf);
}

TEST(TextPrintingTest, HeaderAndFooterAreDrawnOutsideTheRules) {
    test::TempConfig config;
    TUserSettings& s = GetUserSettings();
    s.HeaderFont.Size = 10;
    s.FooterFont.Size = 10;
    QTextDocument text("x");
    const auto render = [&](const std::string& header, const std::string& footer) {
        s.HeaderLeft = header;
        s.FooterRight = footer;
        QImage image(850, 1100, QImage::Format_RGB32);  // a letter page at 100 dpi
        // 3937 dots per metre times 0.0254 is 100 dpi, matching the resolution passed to
        // PaintTextPages, so one inch is 100 pixels.
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        image.fill(Qt::white);
        QPainter p(&image);
        const int pages = PaintTextPages(p, 850, 1100, 100, 100, text, "f", PrintMargins{}, 10, [] { return true; });
        EXPECT_EQ(pages, 1);
        return image;
    };
    // The render without header and footer is the baseline: the bands that must be inked in the
    // marked image have to be blank here.
    const QImage plain = render("", "");
    const QImage marked = render("&[Page]", "&[Pages]");
    // rules at y = 100 and y = 1000 (one inch), the header above the top rule, the footer below the bottom one
    EXPECT_TRUE(Inked(plain, 99, 102, 100, 750));
    EXPECT_TRUE(Inked(plain, 999, 1002, 100, 750));
    EXPECT_FALSE(Inked(plain, 70, 98, 100, 750));
    EXPECT_TRUE(Inked(marked, 70, 98, 100, 300));
    EXPECT_FALSE(Inked(plain, 1002, 1040, 500, 750));
    EXPECT_TRUE(Inked(marked, 1002, 1040, 500, 750));
}

// Rows of the page (within the text's width) that carry ink between the two rules.
int InkedRows(const QImage& image) {
    int rows = 0;
    // Starts and stops a few pixels inside the rules at 100 and 1000, so that they are not counted
    // as text.
    for (int y = 103; y < 998; ++y) rows += Inked(image, y, y + 1, 100, 750) ? 1 : 0;
    return rows;
}

// The report window shows its lines unwrapped; printed, a line wider than the page wraps instead
// of losing its end at the margin.
TEST(TextPrintingTest, UnwrappedEditorLinesWrapOnThePage) {
    test::TempConfig config;
    const auto render = [](const QString& line) {
        QTextDocument text(line);
        QTextOption option = text.defaultTextOption();
        option.setWrapMode(QTextOption::NoWrap);  // as the editor leaves it
        text.setDefaultTextOption(option);
        QImage image(850, 1100, QImage::Format_RGB32);
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        image.fill(Qt::white);
        QPainter p(&image);
        PaintTextPages(p, 850, 1100, 100, 100, text, "f", PrintMargins{}, 10, [] { return true; });
        return image;
    };
    const int one = InkedRows(render(QStringLiteral("Ref.Code")));
    // With no ink at all, the comparison with 3 * one would prove little.
    ASSERT_GT(one, 0);
    QString wide;
    // Gives about 590 characters, far more than one line of the 650 pixel text width holds.
    for (int i = 0; i < 60; ++i) wide += QStringLiteral("Column%1  ").arg(i);
    EXPECT_GT(InkedRows(render(wide)), 3 * one);
}

// A PDF printout that does not fit on the disk is told as failed, not as written, and no half
// file is left behind under its name.
TEST(TextPrintingTest, APdfPrintoutCutShortIsReportedAsNotWritten) {
    test::TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    const std::string pdf = config.Path("printout.pdf");
    QString many;
    for (int i = 0; i < 400; ++i) many += QString("Line %1<br>").arg(i);
    QTextDocument text;
    text.setHtml(many);
    // The full pass runs second on the same path, so the complete file from the first pass must be
    // gone as well.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full);
        notifier.Clear();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        {
            // Lives only within this block: the shortage ends before the outcome is reported and
            // checked.
            std::optional<test::FullDisk> disk;
            if (full) disk.emplace(4096);
            try {
                PrintRichEdit(text, "report.caf", printer);
            } catch (const Exception&) {
                // a printer that noticed the failure itself
            }
        }
        // Runs whether or not printing threw, so both kinds of failure must lead to the same
        // single message.
        ReportPrintOutput(printer);
        if (!full) {
            EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"The printout was written to " + pdf + "."});
            EXPECT_TRUE(fs::exists(pdf));
        } else {
            EXPECT_EQ(notifier.MessageTexts(),
                      std::vector<std::string>{"The printout could not be written whole to " + pdf + "."});
            EXPECT_EQ(notifier.Messages(MsgKind::Error).size(), 1u);
            EXPECT_FALSE(fs::exists(pdf));
        }
    }
}

TEST(TextPrintingTest, SystemPrinterFallsBackToPdf) {
    // The fallback can only be observed on a machine without a printer.
    if (PrinterInstalled()) GTEST_SKIP() << "a printer is installed";
    const auto printer = CreateSystemPrinter("/tmp/qv-fallback.pdf");
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer->outputFileName(), "/tmp/qv-fallback.pdf");
}

}  // namespace
}  // namespace qv

// The rich-text report in the results window: the sequence written with the report's formats,
// the RTF it is saved as (read back by unrtf), and a whole report of a document window run by a
// user batch.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextLayout>
#include <QImage>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QAction>

#include <gtest/gtest.h>

#include "../common/EventLoopWait.h"
#include "../common/OfficeTools.h"
#include "../common/ModalAnswers.h"
#include "../common/RecordBuilders.h"
#include "../common/UserBatches.h"
#include "WindowEnvironment.h"
#include "core/UserSettings.h"
#include "ui/document/DocumentWindow.h"
#include "ui/reports/PrintPreview.h"
#include "ui/reports/ReportTextWriter.h"
#include "ui/reports/ResultsReport.h"
#include "ui/reports/RtfWriter.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

class ReportTextWriterTest : public ::testing::Test {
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
    static QApplication* app_;
};
QApplication* ReportTextWriterTest::app_ = nullptr;

TEST_F(ReportTextWriterTest, SequenceIsSavedAsRtfWithTabStopsPngPicturesAndWindowsCharacters) {
    TReportSequence seq;
    TReportSequenceItem item;
    TReportBlock heading;
    heading.Kind = TReportBlockKind::Heading;
    heading.Text = "Peak List";
    TReportBlock table;
    table.Kind = TReportBlockKind::FixedTable;
    table.HeaderLine = "d-spacing[\xC5]";
    table.Lines = {"    3.4883"};
    TReportBlock label;
    label.Kind = TReportBlockKind::LabelLine;
    label.Label = "Sample Identification:";
    label.Value = "Corundum";
    TReportBlock picture;
    picture.Kind = TReportBlockKind::Picture;
    picture.Png = Png(1050, 462);  // twice the shown size
    picture.WidthPx = 525;
    picture.HeightPx = 231;
    item.Blocks = {heading, table, label, picture};
    seq.Items.push_back(item);

    QTextDocument doc;
    WriteReportSequence(doc, seq, QFont(QStringLiteral("Sans Serif"), 9));
    const std::string rtf = WriteRtf(doc).toStdString();
    EXPECT_NE(rtf.find("d-spacing[\\'c5]"), std::string::npos) << rtf.substr(0, 800);
    EXPECT_NE(rtf.find("{\\f0\\fs22\\b\\ul Peak List}"), std::string::npos);
    EXPECT_NE(rtf.find("\\fs20\\ul d-spacing"), std::string::npos);  // 10 pt, underlined header
    EXPECT_NE(rtf.find("\\fi-3000\\li3000\\tx3000"), std::string::npos);
    EXPECT_NE(rtf.find("{\\pict\\pngblip\\picw1050\\pich462\\picwgoal7875\\pichgoal3465"), std::string::npos);
    EXPECT_EQ(rtf.find("\\u-4?"), std::string::npos);  // the picture is no character
    // The PNG bytes follow as hex.
    const std::vector<unsigned char> png = Png(1050, 462);
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(png.data()), 16).toHex();
    EXPECT_NE(rtf.find(hex.toStdString()), std::string::npos);

    if (std::system("command -v unrtf >/dev/null 2>&1") != 0) GTEST_SKIP() << "unrtf is not installed";
    const fs::path folder = fs::temp_directory_path() / ("qv-rtf-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "r.rtf", std::ios::binary) << rtf;
    const std::string command =
        "cd '" + folder.string() + "' && unrtf --text r.rtf > r.txt 2>/dev/null";  // its pictures land there too
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = test::ReadFileBytes(folder / "r.txt");
    fs::remove_all(folder);
    EXPECT_NE(text.find("Peak List"), std::string::npos) << text;
    EXPECT_NE(text.find("Sample Identification:"), std::string::npos);
    EXPECT_NE(text.find("Corundum"), std::string::npos);
    EXPECT_NE(text.find("picture dimensions are 1050 by 462"), std::string::npos) << text;
}

// Saved as plain text, a report keeps its words and lines; its pictures, which have no text, are
// left out instead of turning into question marks.
TEST_F(ReportTextWriterTest, PlainTextSaveLeavesPicturesOut) {
    TReportSequence seq;
    TReportSequenceItem item;
    TReportBlock before, picture, after;
    before.Kind = after.Kind = TReportBlockKind::Paragraph;
    before.Text = "Graphics \xB0";
    after.Text = "Peak List";
    picture.Kind = TReportBlockKind::Picture;
    picture.Png = Png(20, 10);
    picture.WidthPx = 20;
    picture.HeightPx = 10;
    item.Blocks = {before, picture, after};
    seq.Items.push_back(item);
    TfrmResultsReport window;
    WriteReportSequence(*window.Editor()->document(), seq, QFont(QStringLiteral("Sans Serif"), 9));
    const fs::path file = fs::temp_directory_path() / ("qv-plain-" + std::to_string(::getpid()) + ".txt");
    window.SaveToFile(QString::fromStdString(file.string()), true);
    const std::string text = test::ReadFileBytes(file);
    fs::remove(file);
    // Plain text is UTF-8, for the editors of this system.
    EXPECT_EQ(text, "Graphics \xC2\xB0\r\n\r\nPeak List");
}

// The report the window shows can be edited and each edit undone: the Undo button is there from
// the first key the user types, and undoing stops at the report as it was shown.
TEST_F(ReportTextWriterTest, UndoFollowsTheUsersEditsAndStopsAtTheShownReport) {
    TReportSequence seq;
    TReportSequenceItem item;
    TReportBlock heading;
    heading.Kind = TReportBlockKind::Heading;
    heading.Text = "Peak List";
    item.Blocks = {heading};
    seq.Items.push_back(item);
    TfrmResultsReport window;
    WriteReportSequence(*window.Editor()->document(), seq, QFont(QStringLiteral("Sans Serif"), 9));
    QAction* undo = nullptr;
    for (QAction* a : window.findChildren<QAction*>())
        if (a->toolTip() == QStringLiteral("Undo last Change")) undo = a;
    ASSERT_NE(undo, nullptr);
    QTimer::singleShot(0, [&] {
        // Nothing to undo yet: the written report is not the user's change.
        EXPECT_FALSE(undo->isEnabled());
        const QString shown = window.Editor()->toPlainText();
        EXPECT_EQ(shown, QStringLiteral("Peak List\n"));  // the first, empty line is gone
        QTest::keyClicks(window.Editor(), "xyz");
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_TRUE(window.ModifiedShown());
        while (window.Editor()->document()->isUndoAvailable()) window.Editor()->undo();
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_EQ(window.Editor()->toPlainText(), shown);  // undone to the report, not beyond
        window.close();
    });
    window.ShowModal();
}

// The label lines keep one tab stop at 150 points: in the window (whose text runs in pixels at
// 96 per inch) every value shorter than that starts in the same column, as it does in the saved
// file, even after a label wider than 150 pixels.
TEST_F(ReportTextWriterTest, LabelValuesLineUpAtOneHundredFiftyPointsOnScreenAndInTheFile) {
    const QFont font(QStringLiteral("Sans Serif"), 11);
    const QFontMetricsF metrics(font);
    std::string wide = "Receiving Slit Size";
    while (metrics.horizontalAdvance(QString::fromStdString(wide + ":")) < 165) wide += " x";
    ASSERT_LT(metrics.horizontalAdvance(QString::fromStdString(wide + ":")), 190);  // between 150 px and 150 pt
    TReportSequence seq;
    TReportSequenceItem item;
    for (const std::string& label : {std::string("Scan Axis:"), wide + ":"}) {
        TReportBlock line;
        line.Kind = TReportBlockKind::LabelLine;
        line.Label = label;
        line.Value = "0.1000";
        item.Blocks.push_back(line);
    }
    seq.Items.push_back(item);
    QTextDocument doc;
    doc.setDefaultFont(font);
    WriteReportSequence(doc, seq, font);
    doc.setTextWidth(1000);
    (void)doc.size();  // lays the text out
    std::vector<double> valueX;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int tab = block.text().indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;
        ASSERT_GT(block.layout()->lineCount(), 0);
        valueX.push_back(block.layout()->lineAt(0).cursorToX(tab + 1));
    }
    ASSERT_EQ(valueX.size(), 2u);
    EXPECT_NEAR(valueX[0], 200, 1);  // 150 pt at 96 per inch
    EXPECT_NEAR(valueX[1], valueX[0], 1);
    // The file says 150 points: 3000 twips.
    EXPECT_NE(WriteRtf(doc).toStdString().find("\\fi-3000\\li3000\\tx3000"), std::string::npos);
}

// The fixed-width lists are fitted to the page the RTF declares (A4 portrait between the
// "Results report" margins): a list whose widest line would run past the right margin at 10 pt
// is written in the largest half-point size at which it fits, header and rows alike, so that a
// word processor keeps every row on one line under its header; a narrow list keeps 10 pt.
TEST_F(ReportTextWriterTest, WideListsAreFittedToThePortraitPageHeaderAndRowsAlike) {
    // A pattern list of many columns: 20 for the name, then columns of 7, two blanks apart.
    const auto columns = [](int Count, const std::string& First, const std::string& Other) {
        std::string line = First + std::string(20 - First.size(), ' ') + "  ";
        for (int k = 1; k < Count; ++k) line += Other + std::string(7 - Other.size(), ' ') + "  ";
        return line;
    };
    TReportSequence seq;
    TReportSequenceItem item;
    TReportBlock wide, narrow;
    wide.Kind = narrow.Kind = TReportBlockKind::FixedTable;
    wide.HeaderLine = columns(12, "Compound Name", "Score") + "Last";
    wide.Lines = {columns(12, "Corundum", "61") + "99", columns(12, "Quartz", "7") + "1"};
    narrow.HeaderLine = columns(3, "Compound Name", "Score");
    narrow.Lines = {columns(3, "Corundum", "61")};
    item.Blocks = {wide, narrow};
    seq.Items.push_back(item);

    Margins margins;
    margins.Left = 1000;  // the program's defaults: 1 inch left, 0.3 inch right
    margins.Right = 300;
    margins.Top = margins.Bottom = 300;
    const RtfPage page = ReportRtfPage(margins);
    QTextDocument doc;
    WriteReportSequence(doc, seq, QFont(QStringLiteral("Sans Serif"), 9), page.TextWidthPoints());
    const std::string rtf = WriteRtf(doc, page).toStdString();
    ASSERT_NE(rtf.find("\\paperw11906\\paperh16838\\margl1440\\margr432\\margt432\\margb432"), std::string::npos)
        << rtf.substr(0, 400);
    const double width = (11906 - 1440 - 432) / 20.0;

    // The size each line of text is written in: the \fs of the run that holds it (half points).
    const auto halfPoints = [&](const std::string& Line) {
        const std::size_t at = rtf.find(" " + Line + "}");
        EXPECT_NE(at, std::string::npos) << Line;
        const std::size_t fs = rtf.rfind("\\fs", at);
        return std::stoi(rtf.substr(fs + 3));
    };
    const std::size_t wideLength = wide.HeaderLine.size();
    ASSERT_GT(0.6 * 10 * static_cast<double>(wideLength), width);  // too wide for 10 pt
    const int fitted = halfPoints(wide.HeaderLine);
    EXPECT_LE(0.6 * fitted / 2.0 * static_cast<double>(wideLength), width);
    EXPECT_GT(0.6 * (fitted + 1) / 2.0 * static_cast<double>(wideLength), width);  // the largest that fits
    for (const std::string& row : wide.Lines) EXPECT_EQ(halfPoints(row), fitted) << row;
    EXPECT_EQ(halfPoints(narrow.HeaderLine), 20);
    EXPECT_EQ(halfPoints(narrow.Lines[0]), 20);

    // The sizes of the rule: 10 pt when it fits, half points below, never under 5 pt.
    EXPECT_EQ(FixedListPointSize(0, 450), 10.0);
    EXPECT_EQ(FixedListPointSize(75, 450), 10.0);
    EXPECT_EQ(FixedListPointSize(76, 450), 9.5);
    EXPECT_EQ(FixedListPointSize(1000, 450), 5.0);

    // Where LibreOffice is installed, the word processor itself shows the wide header and each
    // of its rows on one line, the last column included. What the converter adds around them (a
    // page header, a header row repeated after a page break) is its own affair.
    QV_REQUIRE_OFFICE_OR_SKIP();
    const fs::path folder = fs::temp_directory_path() / ("qv-rtf-wide-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "wide.rtf", std::ios::binary) << rtf;
    const std::string command = "cd '" + folder.string() +
                                "' && HOME='" + folder.string() + "' soffice --headless --convert-to pdf wide.rtf "
                                ">/dev/null 2>&1 && pdftotext -layout wide.pdf wide.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = test::ReadFileBytes(folder / "wide.txt");
    fs::remove_all(folder);
    // The words of each line of the text, whatever the spaces between them.
    std::vector<std::vector<std::string>> shown;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        shown.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    const auto wordsOf = [](const std::string& Line) {
        std::istringstream words(Line);
        return std::vector<std::string>(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    };
    const auto shownOnOneLine = [&](const std::string& Line) {
        return std::find(shown.begin(), shown.end(), wordsOf(Line)) != shown.end();
    };
    for (const std::string& line : {wide.HeaderLine, wide.Lines[0], wide.Lines[1], narrow.HeaderLine, narrow.Lines[0]})
        EXPECT_TRUE(shownOnOneLine(line)) << line << "\n" << text;
    // No part of a wide line went to a line of its own.
    for (const std::vector<std::string>& words : shown) {
        if (std::find(words.begin(), words.end(), "Last") == words.end()) continue;
        EXPECT_EQ(words, wordsOf(wide.HeaderLine)) << text;
    }
}

// A report run from the menu with its definition's show and save switches on (the default
// definition): the report goes into the folder of the last opened file before the window shows;
// closing the window, edited or not, asks nothing and writes nothing, neither there nor into the
// settings folder.
TEST_F(ReportTextWriterTest, ClosingTheShownReportWritesNothing) {
    test::WindowEnvironment env;
    env.workspace.SetReportFactory(ProgramReport);
    const fs::path opened = fs::path(env.config.Folder()) / "scans";
    fs::create_directories(opened);
    GetUserSettings().LastDirectory = opened.string() + "/";
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    window->resize(900, 700);
    Document& doc = window->Controller().Doc();
    TMeasurementParameter& scan = doc.Scans[0];
    scan.SCANNAME = (opened / "CORUNDUM.RD").string();
    test::FillSpikeScan(scan);
    window->DocumentChanged();
    // Every file below a folder, with its contents.
    const auto files = [](const fs::path& Folder) {
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& e : fs::recursive_directory_iterator(Folder))
            if (e.is_regular_file()) list.emplace_back(e.path().string(), test::ReadFileBytes(e.path()));
        std::sort(list.begin(), list.end());
        return list;
    };
    const fs::path report = opened / "CORUNDUM.RTF";
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited);
        fs::remove(report);
        std::vector<std::pair<std::string, std::string>> whileShown;
        bool shown = false;
        test::OnNextModal([&](QWidget* modal) {
            auto* results = test::Expect<TfrmResultsReport>(modal);
            if (results == nullptr) return;
            shown = true;
            // Saved before the window shows, into the folder of the last opened file.
            EXPECT_TRUE(fs::exists(report));
            whileShown = files(env.config.Folder());
            if (edited) QTest::keyClicks(results->Editor(), "edited");
            EXPECT_EQ(results->ModifiedShown(), edited);
            results->close();
        });
        window->Controller().Processing().ExecuteRichTextReport("Default");
        EXPECT_TRUE(shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // nothing asked
        EXPECT_EQ(files(env.config.Folder()), whileShown);
        for (const auto& e : fs::directory_iterator(env.config.Folder()))
            EXPECT_NE(e.path().extension().string(), ".RTF") << e.path();
    }
    EXPECT_TRUE(env.notifier.Messages(MsgKind::Warning).empty());
    EXPECT_TRUE(env.notifier.Messages(MsgKind::Error).empty());
    doc.Modified = false;
    delete window;
}

TEST_F(ReportTextWriterTest, BatchStepWritesTheDocumentsReportWithItsGraphicsAndShowsNothing) {
    test::WindowEnvironment env;
    env.workspace.SetReportFactory(ProgramReport);
    GetUserSettings().LastDirectory = env.config.Folder();
    auto* window = new DocumentWindow(env.workspace, env.mainWindow, env.chooser);
    window->resize(900, 700);
    Document& doc = window->Controller().Doc();
    TMeasurementParameter& scan = doc.Scans[0];
    scan.SCANNAME = "/data/CORUNDUM.RD";
    test::FillSpikeScan(scan);
    doc.FileInfo.PROCESSHISTORY = {"Search Peaks;Minimum significance 1;"};
    window->DocumentChanged();
    test::StoreUserBatch("Nightly", {{"actBatchRichTextReport", "Default"}});
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    std::optional<BatchOutcome> outcome;
    ASSERT_TRUE(env.workspace.StartBatch(window->Controller(), "Nightly",
                                         [&](const BatchOutcome& o, std::exception_ptr) { outcome = o; }));
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->Ok) << outcome->Message;
    const fs::path file = fs::path(env.config.Folder()) / "CORUNDUM.RTF";
    ASSERT_TRUE(fs::exists(file));
    const std::string rtf = test::ReadFileBytes(file);
    EXPECT_NE(rtf.find("Anchor Scan Parameters"), std::string::npos);
    EXPECT_NE(rtf.find("Document History"), std::string::npos);
    EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
    EXPECT_NE(rtf.find("\\picwgoal7875\\pichgoal5775"), std::string::npos);  // 525 x 385 at 96 dpi
    const auto& log = doc.FileInfo.PROCESSLOG;
    // The report's line carries no error text: the stamp follows the caption directly.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].rfind("Rich Text Report;Modification time", 0), 0u) << log[1];
    EXPECT_TRUE(env.notifier.Messages(MsgKind::Warning).empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));  // the pictures never pass through it
    delete window;
}

}  // namespace
}  // namespace qv

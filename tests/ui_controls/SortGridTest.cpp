/*
 * Drives a sortable grid through title clicks and drags, row clicks, keys and direct calls, then
 * reads back its cells, widths, marks, signals and printed page texts. Grid rows count the title
 * row as row 0, so data starts at row 1, while the Qt model holds only the data rows and numbers
 * them one lower. Every test builds its grid with Fill, and sort results are read back with Column
 * in their present order. Tests that watch a signal connect after Fill, so the set-up is not
 * counted.
 */
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/Notifier.h"
#include "ui/controls/SortGrid.h"
#include "ui/controls/TextPrinting.h"

namespace qv {
namespace {

// A shown grid of three columns with the titles A, B, C and the rows given for column 0.
void Fill(TSortGrid& g, std::initializer_list<const char*> first) {
    g.SetColCount(3);
    // One row more than the texts given, for the titles: three texts make a RowCount of 4.
    g.SetRowCount(static_cast<int>(first.size()) + 1);
    g.SetCells(0, 0, "A");
    g.SetCells(1, 0, "B");
    g.SetCells(2, 0, "C");
    int r = 1;
    for (const char* t : first) {
        g.SetCells(0, r, t);
        g.SetCells(1, r, QString::number(r));
        ++r;
    }
    // Clicks are aimed at positions on the screen, so the grid needs a size and a layout before a
    // test can use it.
    g.resize(400, 300);
    g.show();
}

QStringList Column(const TSortGrid& g, int c) {
    QStringList l;
    // Starts at 1 to leave out the title row.
    for (int r = 1; r < g.RowCount(); ++r) l << g.Cells(c, r);
    return l;
}

void ClickTitle(TSortGrid& g, int col, Qt::MouseButton button = Qt::LeftButton) {
    QHeaderView* h = g.horizontalHeader();
    // The middle of the title, because a press near a border between two sections starts a resize
    // instead of a click.
    const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), button, {}, at);
}

TEST(SortGridTest, TitleClicksToggleTheDirection) {
    TSortGrid g;
    Fill(g, {"10", "9", "100"});
    g.SortOptions().SortStyle = ssAutomatic;
    ClickTitle(g, 0);  // sdNone: title clicks do nothing
    EXPECT_EQ(Column(g, 0), (QStringList{"10", "9", "100"}));
    g.SortOptions().SortDirection = sdAscending;
    // Makes column 0 count as another column. Were it already the ascending sort column, the first
    // click would turn it to descending.
    g.SortOptions().SortCol = 1;
    int begins = 0;
    QObject::connect(&g, &TSortGrid::OnBeginSort, [&](int col) {
        EXPECT_EQ(col, 0);
        ++begins;
    });
    ClickTitle(g, 0);  // another column: ascending
    EXPECT_EQ(Column(g, 0), (QStringList{"9", "10", "100"}));
    // The automatic style has settled on numbers for these cells. As text the order would be 10,
    // 100, 9.
    EXPECT_EQ(g.SortOptions().SortStyle, ssNumeric);
    EXPECT_EQ(g.SortOptions().SortDirection, sdAscending);
    ClickTitle(g, 0);  // the sort column again: descending
    EXPECT_EQ(Column(g, 0), (QStringList{"100", "10", "9"}));
    ClickTitle(g, 0);  // and ascending again
    EXPECT_EQ(Column(g, 0), (QStringList{"9", "10", "100"}));
    ClickTitle(g, 0, Qt::RightButton);  // right: always descending
    ClickTitle(g, 0, Qt::RightButton);
    EXPECT_EQ(Column(g, 0), (QStringList{"100", "10", "9"}));
    // Three left clicks and two right ones follow the connection. A right click on a column
    // already in descending order still starts a sort.
    EXPECT_EQ(begins, 5);
    EXPECT_TRUE(g.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(g.horizontalHeader()->sortIndicatorSection(), 0);
}

TEST(SortGridTest, NarrowTitlesEndInTwoDotsAndMoveToCellShowsARowAbove) {
    TSortGrid g;
    Fill(g, {"a", "b"});
    g.SetCells(1, 0, "A very long column title");
    int widthChanges = 0;
    QObject::connect(&g, &TSortGrid::OnColumnWidthsChanged, [&] { ++widthChanges; });
    g.setColumnWidth(1, 60);
    EXPECT_EQ(widthChanges, 1);
    const QString shown = g.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_TRUE(shown.endsWith("..")) << shown.toStdString();
    // The full title has 24 characters, so the text with its two dots must come out shorter than
    // that.
    EXPECT_LT(shown.size(), 24);
    g.SetRowCount(200);
    g.MoveToCell(0, 50);
    EXPECT_EQ(g.Row(), 50);
    EXPECT_EQ(g.rowAt(0), 48);  // model row 48 is grid row 49, one above the target
}

TEST(SortGridTest, ABadSecondaryIndexIsReportedNotThrownThroughTheClick) {
    RecordingNotifier notifier;
    ScopedThreadNotifier use(notifier);
    TSortGrid g;
    Fill(g, {"b", "a"});
    g.SortOptions().SortDirection = sdAscending;
    // The second entry is not a number, so the sort started by the click fails. The error has to
    // end in the notifier, since Qt does not support exceptions thrown through its event delivery,
    // and the rows must keep their order.
    g.Data().SecondaryIndex = "1,x";
    ClickTitle(g, 0);
    ASSERT_EQ(notifier.Messages(MsgKind::Error).size(), 1u);
    EXPECT_EQ(Column(g, 0), (QStringList{"b", "a"}));
}

TEST(SortGridTest, RowsColumnsAndClear) {
    TSortGrid g;
    Fill(g, {"a", "b", "c", "d", "e", "f"});
    // Both numbers are grid rows, so the second and fifth texts, b and e, change places.
    g.SwapRows(2, 5);
    EXPECT_EQ(Column(g, 0), (QStringList{"a", "e", "c", "d", "b", "f"}));
    int inserted = -1;
    QObject::connect(&g, &TSortGrid::OnRowInsert, [&](int i) { inserted = i; });
    // The new row is empty, takes position 3 and becomes the current row. RowCount goes from 7 to
    // 8, and the deletion below brings it back to 7.
    g.InsertRow(3);
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Cells(0, 3), "");
    g.DeleteRow(3);
    EXPECT_EQ(g.RowCount(), 7);
    g.SortOptions().SortCol = 0;
    g.MoveColumn(0, 2);  // the data moves; the grid's own call leaves the sort column alone
    EXPECT_EQ(g.Cells(2, 0), "A");
    g.Clear();
    // An emptied grid keeps the title row and one blank data row, which is the single row the
    // model reports.
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(1, 1), "");
    EXPECT_EQ(g.model()->rowCount(), 1);
}

TEST(SortGridTest, DraggedColumnTakesTheSortColumnAlong) {
    TSortGrid g;
    Fill(g, {"b", "a"});
    g.SortOptions().SortCol = 0;
    g.SortOptions().SortDirection = sdAscending;
    g.horizontalHeader()->moveSection(0, 2);  // as the user drags a title
    EXPECT_EQ(g.Cells(2, 0), "A");
    EXPECT_EQ(g.SortOptions().SortCol, 2);
    EXPECT_EQ(g.horizontalHeader()->sortIndicatorSection(), 2);
    EXPECT_EQ(g.horizontalHeader()->visualIndex(2), 2);  // the header follows the model's order
    // The rows were filled as b, a and no title was clicked, so the drag itself has brought them
    // into order.
    EXPECT_EQ(Column(g, 2), (QStringList{"a", "b"}));
}

TEST(SortGridTest, DraggedColumnKeepsEveryColumnsWidth) {
    // Each column keeps its own width wherever the drag puts it, also the columns that shift.
    const struct {
        int from, to;
        std::array<const char*, 3> titles;
        // The widths to expect in the new order. A, B and C start with 100, 30 and 200, so moving
        // A to the end gives B 30, C 200, A 100.
        std::array<int, 3> widths;
    } cases[] = {
        {0, 2, {"B", "C", "A"}, {30, 200, 100}},
        {2, 0, {"C", "A", "B"}, {200, 100, 30}},
        {1, 2, {"A", "C", "B"}, {100, 200, 30}},
    };
    for (const auto& c : cases) {
        TSortGrid g;
        Fill(g, {"a"});
        g.setColumnWidth(0, 100);
        g.setColumnWidth(1, 30);
        g.setColumnWidth(2, 200);
        int moves = 0;
        QObject::connect(&g, &TSortGrid::OnColumnMoved, [&] {
            // The handler compares the widths while the signal is being delivered, so a width
            // restored only afterwards would fail here even if the final state were right.
            ++moves;
            // The arrangement is complete when the move is reported.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(g.columnWidth(k), c.widths[static_cast<std::size_t>(k)]);
        });
        g.horizontalHeader()->moveSection(c.from, c.to);
        EXPECT_EQ(moves, 1);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(g.Cells(k, 0), c.titles[static_cast<std::size_t>(k)]);
            EXPECT_EQ(g.columnWidth(k), c.widths[static_cast<std::size_t>(k)]);
        }
    }
}

TEST(SortGridTest, RowMarksWithCtrlAndShift) {
    TSortGrid g;
    Fill(g, {"a", "b", "c", "d", "e"});
    g.MultiSelect = true;
    // Takes a grid row and looks up its place through the model, whose rows are one lower.
    const auto rowPoint = [&](int row) { return g.visualRect(g.model()->index(row - 1, 0)).center(); };
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, rowPoint(2));
    EXPECT_EQ(g.GetSelectedCount(), 1);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(4));
    EXPECT_TRUE(g.GetRowSelected(2) && g.GetRowSelected(4));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(4));  // unmarks
    EXPECT_FALSE(g.GetRowSelected(4));
    // Row 4 is the anchor although the click before has unmarked it. The range replaces the
    // earlier marks, so row 2 loses its own.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(5));  // anchor (4) .. 5 only
    EXPECT_EQ(g.GetSelectedCount(), 2);
    EXPECT_TRUE(g.GetRowSelected(4) && g.GetRowSelected(5));
    EXPECT_FALSE(g.GetRowSelected(2));
    // Model row 3 is grid row 4. The mark is visible through the background the model supplies, so
    // the check asks the model for it.
    EXPECT_EQ(g.model()->data(g.model()->index(3, 0), Qt::BackgroundRole).value<QBrush>().color(),
              g.palette().color(QPalette::Highlight));
    g.ClearRowMarks();
    EXPECT_EQ(g.GetSelectedCount(), 0);
}

TEST(SortGridTest, ExtendedKeysAndFormatHook) {
    TSortGrid g;
    Fill(g, {"a", "b"});
    g.setFocus();
    g.MoveToCell(0, 1);
    QTest::keyClick(&g, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(g.RowCount(), 3);  // without ExtendedKeys nothing happens
    g.ExtendedKeys = true;
    QTest::keyClick(&g, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(g.RowCount(), 4);
    QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
    // Four rows shrink to three and then to two; this third press finds only one data row left and
    // changes nothing.
    QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g.RowCount(), 2);  // the last data row stays
    QTest::keyClick(&g, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(g.ColCount(), 4);
    // The hook is given grid coordinates, so its row 1 is model row 0 in the checks below.
    // HideText blanks the text the model hands out for display.
    g.OnGetCellFormat = [](TSortGrid&, int col, int row, TFormatOptions& f) {
        if (col == 1 && row == 1) {
            f.HideText = true;
            f.Brush = Qt::yellow;
        }
    };
    g.SetCells(1, 1, "secret");
    EXPECT_EQ(g.model()->data(g.model()->index(0, 1), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(g.model()->data(g.model()->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
}

// Autosizing a million rows made on demand makes only a sample of them (the rows in view, the
// first and last, the widest the source names) and still fits the widest text.
TEST(SortGridTest, AutosizeOfRowsMadeOnDemandMeasuresASampleWithTheWidest) {
    constexpr int kRows = 1000000;
    constexpr int kWidest = 500000;
    // Every row but one has a single digit, so a sample that misses that one row would give a
    // column far too narrow.
    const auto text = [](int row) { return row == kWidest ? std::string("-123456789.0123") : std::to_string(row % 10); };
    // The yardstick: an ordinary grid with the same widest text in a stored cell. The grid with
    // rows on demand must reach the same width.
    TSortGrid stored;
    Fill(stored, {"1", "2", "3"});
    stored.SetCells(1, 2, QString::fromStdString(text(kWidest)));
    stored.AutoSizeColumns();

    TSortGrid g;
    Fill(g, {"1"});
    int made = 0;
    // The source is given the number of rows, a function that makes the cells of one row, and one
    // that names the rows with the widest texts of a column. Only column 1 names any.
    g.Data().SetRowSource(
        kRows,
        [&](int row) {
            ++made;
            return std::vector<std::string>{std::to_string(row), text(row), ""};
        },
        [](int col) { return col == 1 ? std::vector<int>{kWidest} : std::vector<int>{}; });
    g.SetRowCount(kRows + 1);
    // Lets pending layout and painting ask for their rows now, before the counter is set back for
    // the measurement.
    QApplication::processEvents();
    // Shown, and hidden (a list pane not on the screen, whose view may have no height).
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        g.setVisible(shown);
        if (!shown) g.viewport()->resize(g.viewport()->width(), 0);
        // Only rows made by the autosizing itself may count against the limit below.
        made = 0;
        g.AutoSizeColumns();
        EXPECT_LT(made, 500);
        EXPECT_EQ(g.columnWidth(1), stored.columnWidth(1));
        // Column 2 has no text in its data rows, so a width fitted to the content must be smaller
        // there.
        EXPECT_GT(g.columnWidth(1), g.columnWidth(2));
    }
}

TEST(SortGridTest, SizeChangesResortWhenAskedAndReportTheOldSize) {
    TSortGrid g;
    Fill(g, {"b", "c", "a"});
    g.SortOptions().SortDirection = sdAscending;
    std::vector<std::pair<int, int>> sizes;
    QObject::connect(&g, &TSortGrid::OnSizeChanged, [&](int cols, int rows) { sizes.emplace_back(cols, rows); });
    g.SetRowCount(5);  // without UpdateOnSizeChange: no sort
    EXPECT_EQ(Column(g, 0).first(), "b");
    g.Data().UpdateOnSizeChange = true;
    // The row cut off is the empty one added above, so the three texts remain and are now sorted.
    g.SetRowCount(4);
    EXPECT_EQ(Column(g, 0), (QStringList{"a", "b", "c"}));
    g.SetColCount(2);
    // Each entry is the size before the change: 3 by 4 when growing to five rows, 3 by 5 when
    // going back to four, and 3 by 4 when a column is dropped.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{3, 4}, {3, 5}, {3, 4}}));
}

TEST(SortGridTest, ASortKeepsResortingOnSizeChangesSwitchedOn) {
    TSortGrid g;
    Fill(g, {"b", "c", "a"});
    g.SortOptions().SortDirection = sdDescending;
    g.Data().UpdateOnSizeChange = true;
    ClickTitle(g, 0);  // sorts ascending
    ASSERT_EQ(Column(g, 0), (QStringList{"a", "b", "c"}));
    // The sort must leave the switch on, or the growth below would add a row without sorting.
    EXPECT_TRUE(g.Data().UpdateOnSizeChange);
    // An edited row finds its place again when the grid grows.
    g.SetCells(0, 1, "z");
    g.SetRowCount(5);
    // Before this sort the column reads z, b, c and the new empty text. Empty text comes before
    // the letters, so the new row rises to the top and z sinks to the end.
    EXPECT_EQ(Column(g, 0), (QStringList{"", "b", "c", "z"}));
}

TEST(SortGridTest, FilterThroughTheGrid) {
    TSortGrid g;
    Fill(g, {"quartz", "calcite", "Quartz low", "halite"});
    g.SearchOptions.SearchText = "quartz";
    g.SetFiltered(true);
    // The title row and two matches: the search finds "quartz" and also "Quartz low", so neither
    // case nor further text prevents a match.
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.model()->rowCount(), 2);
    EXPECT_TRUE(g.Data().UpdateOnSizeChange);  // a filtered grid re-sorts on size changes
    g.SetFiltered(false);
    // The rows hidden by the filter were kept, so the title row and all four texts are back.
    EXPECT_EQ(g.RowCount(), 5);
}

TEST(SortGridTest, PrintsStripsWithPageTexts) {
    TSortGrid g;
    Fill(g, {"a", "b", "c"});
    for (int c = 0; c < 3; ++c) g.setColumnWidth(c, 99);
    g.PrintOptions.FromRow = 1;
    g.PrintOptions.ToRow = 3;
    g.PrintOptions.PageTitle = "Peak List";
    QImage page(1300, 3000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    int newPages = 0;
    // 600 dpi printer, 96 dpi screen: factor 6; two columns of 600 fit a page 1300 wide
    const auto texts = g.PrintPages(p, 1300, 3000, QSize(600, 600), QSize(96, 96), [&] { return ++newPages, true; });
    // Two columns take 1200 of the 1300 units and a third would need 1800, so it goes to a second
    // strip. The second number in the page text counts the strips.
    EXPECT_EQ(texts, (std::vector<std::string>{"Page 1-1", "Page 1-2"}));
    // The callback is asked for a page between two pages only; the first page is the one the
    // painter already stands on. Two strips therefore make one call.
    EXPECT_EQ(newPages, 1);
    // A width of 5000 holds all three columns, so there is a single strip and the page text drops
    // its second number.
    const auto one = g.PrintPages(p, 5000, 3000, QSize(600, 600), QSize(96, 96), [] { return true; });
    EXPECT_EQ(one, (std::vector<std::string>{"Page 1"}));

    const auto pdf = std::filesystem::temp_directory_path() / "qv-grid.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    g.Print(printer);
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    std::filesystem::remove(pdf);
}

TEST(SortGridTest, WithoutAPrinterThePrintGoesToTheNamedPdfFile) {
    if (PrinterInstalled()) GTEST_SKIP() << "a printer is installed here";
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    TSortGrid g;
    Fill(g, {"a", "b"});
    g.PrintOptions.FromRow = 1;
    g.PrintOptions.ToRow = 2;
    g.PrintOptions.PageTitle = "Peak List";
    const auto pdf = std::filesystem::temp_directory_path() / "qv-grid-named.pdf";
    // A file left by an earlier run would make the check after the cancelled dialog fail.
    std::filesystem::remove(pdf);
    // Answers the save dialog as soon as its event loop shows it: with the file, or cancelled.
    const auto answer = [&](bool ok) {
        // The timer keeps firing until the dialog is up, since one shot could come too early. The
        // grid owns it, so it lives until the test ends.
        auto* timer = new QTimer(&g);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [timer, ok, &pdf] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            // Stopped before the dialog is answered, so the same timer cannot answer twice.
            timer->stop();
            // The name offered is the page title with the extension pdf.
            EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith("Peak List.pdf"));
            if (const char* out = std::getenv("QV_SHOT_DIR")) dialog->grab().save(QString("%1/printpdf.png").arg(out));
            // Replaces the offered name with the path that the test checks and removes.
            dialog->selectFile(QString::fromStdString(pdf.string()));
            ok ? static_cast<QDialog*>(dialog)->accept() : dialog->reject();  // accept() is protected in QFileDialog
        });
        timer->start();
    };
    // The answer is set up before Print(), which does not return while the save dialog is open.
    // Cancelling must leave neither a file nor a message.
    answer(false);
    g.Print();
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(notifier.MessageTexts().empty());
    answer(true);
    g.Print();
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"The printout was written to " + pdf.string() + "."});
    std::filesystem::remove(pdf);
}

}  // namespace
}  // namespace qv

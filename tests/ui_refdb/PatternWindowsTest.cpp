// The retrieval, find and lines windows offscreen: their widgets drive the rules underneath.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "refdb/ReferencePattern.h"
#include "ui/refdb/PatternDialogs.h"
#include "ui/refdb/RetrievalWindows.h"

namespace qv {
namespace {

// Installs a recording notifier for the current thread while a test runs. install_ refers to
// notifier_ and is declared after it, so it is also destroyed first.
class PatternWindows : public ::testing::Test {
protected:
    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier install_{notifier_};
};

// Kind() folds two choices, the field and whole or part, into one number. The test changes them in
// turn and follows the number.
TEST_F(PatternWindows, TextSearchButtonsKeepTheWholeOrPartChoice) {
    FreeTextSearchWindow window;
    window.show();
    EXPECT_EQ(window.Model().Kind(), 5);
    EXPECT_FALSE(window.LoadButton()->isEnabled());
    window.FieldButton(TextField::Author)->click();
    EXPECT_EQ(window.Model().Kind(), 10);
    window.FieldButton(TextField::Journal)->click();
    EXPECT_EQ(window.Model().Kind(), 11);
    // The field is still Journal: asking for whole strings moves the number from 11 to 9. The box
    // stays checked when the next click changes the field.
    window.WholeStrings()->setChecked(true);
    EXPECT_EQ(window.Model().Kind(), 9);
    window.FieldButton(TextField::Color)->click();
    EXPECT_EQ(window.Model().Kind(), 0);

    int loads = 0;
    QObject::connect(&window, &FreeTextSearchWindow::LoadRequested, [&] { ++loads; });
    // The text is entered with blanks at both ends; the search text comes out trimmed. Two loads
    // emit two signals but add a single history entry.
    window.TextBox()->setEditText("  white ");
    ASSERT_TRUE(window.LoadButton()->isEnabled());
    window.cmdLoadClick();
    window.cmdLoadClick();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(window.Model().SearchText(), "white");
    EXPECT_EQ(window.TextBox()->count(), 1);  // held once in the history
}

TEST_F(PatternWindows, FindWindowFromTopAndItsButtons) {
    FindPatternWindow window;
    // Row 0 holds the headers, so the patterns are rows 1 and 2. The search starts with the last
    // row current.
    const ListGrid grid = {{"", "Ref. Code", "Name"}, {"1", "00-005-0490", "Zincite"}, {"2", "00-046-1212", "Corundum"}};
    int current = 2;
    // The model reaches the grid through these three functions, so they are set before the window
    // is shown and searched. SelectRow writes to the same variable that CurrentRow reads, which
    // makes a hit visible to the test.
    window.Model().Cells = [&] { return grid; };
    window.Model().CurrentRow = [&] { return current; };
    window.Model().SelectRow = [&](std::int32_t r) { current = r; };
    window.show();
    EXPECT_FALSE(window.NextButton()->isEnabled());
    window.TextBox()->setEditText("zinc");
    EXPECT_TRUE(window.NextButton()->isEnabled());
    window.FindNext();
    EXPECT_EQ(current, 1);  // from top, the hit in row 1 comes first
    window.FromRow()->setChecked(true);
    current = 2;
    // The current row was changed outside the window, so the buttons have to be worked out again
    // by hand.
    window.UpdateButtons();
    EXPECT_FALSE(window.NextButton()->isEnabled());  // the last row, not from top
    EXPECT_TRUE(window.PreviousButton()->isEnabled());
    EXPECT_EQ(window.Model().History(), std::vector<std::string>{"zinc"});
}

TEST_F(PatternWindows, LinesWindowCopiesTheWholeGrid) {
    TReferencePattern pattern;
    pattern.SetReferenceCode("00-002-0318");
    pattern.AddLine(3.34f, 999, 1, 0, 1);
    // Added second although its first value is larger than 3.34. The copied text below still has
    // 3.34 in its first data row, so the order of adding is kept.
    pattern.AddLine(4.26f, 220, 1, 0, 0);
    pattern.AddLine(1.8179f, 140, 1, 1, 2);
    PatternLinesWindow window;
    // A plain pointer: the pattern has to outlive the window's use of it and be set, like the
    // wavelength, before ShowAsViewer fills the grid.
    window.Pattern = &pattern;
    window.Wavelength = 1.540598f;
    window.ShowAsViewer();
    window.show();
    EXPECT_EQ(window.windowTitle(), "Reference Pattern: 00-002-0318");
    EXPECT_EQ(window.Grid()->rowCount(), 4);
    // Every header is shown whole, and every column inside the window.
    {
        QTableWidget& grid = *window.Grid();
        // Lets pending layout and resize events run, since the column and viewport widths are not
        // final before that.
        QApplication::processEvents();
        int right = 0;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QString header = grid.item(0, c)->text();
            EXPECT_GT(grid.columnWidth(c), grid.fontMetrics().horizontalAdvance(header)) << header.toStdString();
            // Keeps the right edge of the rightmost column, which must not pass the viewport.
            right = std::max(right, grid.columnViewportPosition(c) + grid.columnWidth(c));
        }
        EXPECT_LE(right, grid.viewport()->width());
    }
    window.cmdCopyClick();
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // Four tabs separate five columns, in the header row as well as in the three lines.
    // SkipEmptyParts above drops the empty piece that a final line break would give.
    for (const QString& line : lines) EXPECT_EQ(line.count('\t'), 4) << line.toStdString();
    EXPECT_TRUE(lines[1].startsWith("1\t999\t3.34000\t"));
    EXPECT_TRUE(lines[1].endsWith("\tNo"));
    window.CancelButton()->click();
    // isHidden is used because isVisible would also be false for a button whose window has closed.
    EXPECT_FALSE(window.OkButton()->isHidden());
    EXPECT_EQ(window.CancelButton()->text(), "Cancel");
}

}  // namespace
}  // namespace qv

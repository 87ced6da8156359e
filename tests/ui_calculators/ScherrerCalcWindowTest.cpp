// The Scherrer window offscreen: rows evaluated by Enter and cell changes, Tab moving on, the range
// message with the return to the cell, the mode and the copy.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QRadioButton>
#include <QTimer>

#include "core/Anodes.h"
#include "ui/calculators/ScherrerCalcWindow.h"
#include "ui/common/QtText.h"
#include "ui_calculators/CalculatorWindowFixture.h"

namespace qv::test {
namespace {

using ScherrerWindowTest = CalculatorWindowTest;

QStringList Row(TCalculatorGrid* grid, int row) {
    QStringList cells;
    for (int c = 0; c < grid->ColCount(); ++c) cells << grid->Cells(c, row);
    return cells;
}

TEST_F(ScherrerWindowTest, RowsByKeysAndClicks) {
    TfrmScherrerCalc w(nullptr, Table());
    w.show();
    TCalculatorGrid* grid = w.Grid();
    EXPECT_EQ(w.windowTitle(), "Scherrer Calculator");
    EXPECT_EQ(grid->Cells(5, 0), QString::fromUtf8("Crystallite size [\u00C5]"));
    EXPECT_EQ(w.AnodeCombo()->currentText(), "Copper (Cu)");
    EXPECT_GE(grid->columnWidth(3), 95);

    // The position, then B obs and B std in other cells: leaving a cell evaluates the row,
    // which is not yet sufficient.
    ClickCell(grid, 3, 1);
    Keys(grid, "30");
    ClickCell(grid, 1, 1);
    Keys(grid, "0.3");
    ClickCell(grid, 2, 1);
    EXPECT_EQ(grid->RowCount(), 2);
    Keys(grid, "0.1x");
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(Row(grid, 1), (QStringList{"1", "0.300", "0.100", "30.000", "0.200", "411"}));
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(notifier_.Empty());

    // Back on the unchanged row, Enter does nothing.
    ClickCell(grid, 1, 1);
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Row(), 1);

    // Tab goes to the next cell, also when the row would be sufficient: the row is worked out
    // by Enter, not by Tab, and no new row starts before.
    ClickCell(grid, 3, 2);
    Keys(grid, "60");
    Key(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(grid->Row(), 2);
    Keys(grid, "0.4");
    Key(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 5);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Cells(0, 2), "");
    EXPECT_EQ(grid->Cells(4, 2), "0.4");
    EXPECT_EQ(grid->RowCount(), 3);
    Key(grid, Qt::Key_Backtab);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(grid->RowCount(), 3);
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Cells(0, 2), "2");
    EXPECT_EQ(grid->Cells(1, 2), "-");
    EXPECT_EQ(grid->RowCount(), 4);

    w.cmdCopyClick();
    EXPECT_EQ(QApplication::clipboard()->text().count(QStringLiteral("\r\n")), 4);

    // The mode: B struct and the result follow.
    w.StrainMode()->click();
    EXPECT_EQ(grid->Cells(5, 0), "Lattice strain [%]");
    EXPECT_EQ(Row(grid, 1), (QStringList{"1", "0.300", "0.100", "30.000", "0.283", "0.461"}));
}

TEST_F(ScherrerWindowTest, RangeMessageReturnsToTheCell) {
    TfrmScherrerCalc w(nullptr, Table());
    w.show();
    TCalculatorGrid* grid = w.Grid();
    ClickCell(grid, 2, 1);
    Keys(grid, "25");
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Bstandard must be between 0.000 and  20.000"});
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_TRUE(w.RangeTimer()->isActive());
    // While the timer runs, moving keys do not evaluate; when it fires the cell is current again.
    Key(grid, Qt::Key_Left);
    QTRY_VERIFY(!w.RangeTimer()->isActive());
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(notifier_.MessageTexts().size(), 1u);
}

// A value the calculator refused is dropped when the window closes: the entry row is empty again,
// a computed row shows what it held; values a row's evaluation took stay.
TEST_F(ScherrerWindowTest, ClosingDropsARefusedValue) {
    TfrmScherrerCalc w(nullptr, Table());
    w.show();
    TCalculatorGrid* grid = w.Grid();
    const QStringList empty{"", "", "", "", "", ""};
    ClickCell(grid, 1, 1);
    Keys(grid, "99");
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Bobserved must be between 0.000 and  20.000"});
    EXPECT_EQ(grid->Cells(1, 1), "99");
    QTRY_VERIFY(!w.RangeTimer()->isActive());
    QTest::keyClick(grid->Editor(), Qt::Key_Escape);
    ASSERT_FALSE(w.isVisible());
    w.show();
    EXPECT_EQ(Row(grid, 1), empty);
    EXPECT_EQ(grid->Editor()->text(), "");
    EXPECT_EQ(grid->RowCount(), 2);

    // The entry row takes values as before; a refused edit of the computed row is undone by
    // closing, a position the next row took (not yet enough for a rule) stays.
    ClickCell(grid, 1, 1);
    Keys(grid, "0.3");
    ClickCell(grid, 2, 1);
    Keys(grid, "0.1");
    ClickCell(grid, 3, 1);
    Keys(grid, "30");
    Key(grid, Qt::Key_Return);
    const QStringList computed{"1", "0.300", "0.100", "30.000", "0.200", "411"};
    ASSERT_EQ(Row(grid, 1), computed);
    ClickCell(grid, 3, 2);
    Keys(grid, "45");
    ClickCell(grid, 1, 1);
    Keys(grid, "25");
    Key(grid, Qt::Key_Return);
    ASSERT_EQ(notifier_.MessageTexts().size(), 2u);
    EXPECT_EQ(grid->Cells(1, 1), "25");
    QTRY_VERIFY(!w.RangeTimer()->isActive());
    w.close();
    w.show();
    EXPECT_EQ(Row(grid, 1), computed);
    EXPECT_EQ(grid->Cells(3, 2), "45");
    EXPECT_EQ(grid->RowCount(), 3);
    // Closed with nothing refused: nothing changes.
    w.close();
    w.show();
    EXPECT_EQ(Row(grid, 1), computed);
    EXPECT_EQ(grid->Cells(3, 2), "45");
}

TEST_F(ScherrerWindowTest, AnodeChangeConvertsThePositions) {
    TfrmScherrerCalc w(nullptr, Table());
    w.show();
    TCalculatorGrid* grid = w.Grid();
    // A position typed before any calculation stays as typed.
    ClickCell(grid, 3, 1);
    Keys(grid, "30");
    w.AnodeCombo()->setCurrentIndex(2);
    emit w.AnodeCombo()->activated(2);
    EXPECT_EQ(grid->Cells(3, 1), "30");
    ClickCell(grid, 1, 1);
    Keys(grid, "0.3");
    ClickCell(grid, 2, 1);
    Keys(grid, "0.1");
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Cells(3, 1), "30.000");
    // Cobalt to copper: the same d-spacing at the copper wavelength.
    picked_ = TPickedElement{29, 1.5406f, 1.5444f, 1.3922f};
    w.btnOpenPeriodicTableClick();
    EXPECT_EQ(w.AnodeCombo()->currentText(), "Copper (Cu)");
    EXPECT_EQ(grid->Cells(3, 1), Q(FormatCell("%1.3f", ConvertTwoThetaWavelength(30, 1.78901f, 1.540598f))));
    EXPECT_EQ(grid->Cells(3, 1), "25.757");
}

// A shape factor beyond its range is clamped on leaving the field, and the sizes follow the
// clamped factor: K 1.5 for 0.2 degrees of B struct at 30 degrees with copper K-Alpha1 gives 685 A.
TEST_F(ScherrerWindowTest, AShapeFactorClampedOnLeavingTheFieldIsTheOneCalculatedWith) {
    TfrmScherrerCalc w(nullptr, Table());
    w.show();
    TCalculatorGrid* grid = w.Grid();
    ClickCell(grid, 1, 1);
    Keys(grid, "0.3");
    ClickCell(grid, 2, 1);
    Keys(grid, "0.1");
    ClickCell(grid, 3, 1);
    Keys(grid, "30");
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Cells(5, 1), "411");
    TypeAndLeave(w.ShapeFactorEdit(), "3");
    EXPECT_EQ(w.ShapeFactorEdit()->text(), "1.500000");
    EXPECT_EQ(grid->Cells(5, 1), "685");
}

// At a large font every header shows whole, also as the sort column and in either mode, and every
// data cell shows "Unable to calculate" whole in the editor.
TEST_F(ScherrerWindowTest, HeadersAndCellTextsShowWholeAtALargeFont) {
    const QFont normal = QApplication::font();
    struct FontBack {
        QFont font;
        ~FontBack() { QApplication::setFont(font); }
    } back{normal};
    QFont large = normal;
    if (normal.pointSizeF() > 0) large.setPointSizeF(normal.pointSizeF() * 1.8);
    else large.setPixelSize(normal.pixelSize() * 9 / 5);
    QApplication::setFont(large);
    TfrmScherrerCalc w(nullptr, Table());
    w.show();
    TCalculatorGrid* grid = w.Grid();
    const QFontMetrics editorText(grid->Editor()->font());
    for (QRadioButton* mode : {w.SizeMode(), w.StrainMode()}) {
        mode->click();
        for (int c = 0; c < grid->ColCount(); ++c) {
            grid->SortOptions().SortCol = c;
            EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), grid->Cells(c, 0)) << c;
            if (c == 0) continue;
            grid->GoToCell(c, 1);
            EXPECT_LE(editorText.horizontalAdvance("Unable to calculate"), grid->Editor()->contentsRect().width() - 4) << c;
        }
    }
    EXPECT_EQ(grid->Cells(5, 0), "Lattice strain [%]");
}

}  // namespace
}  // namespace qv::test

// The Bragg and alpha/beta windows offscreen, driven by keys and clicks.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QScreen>

#include "ui_calculators/CalculatorWindowFixture.h"
#include "core/Anodes.h"
#include "core/UserSettings.h"
#include "ui/calculators/GridCalculatorWindows.h"
#include "ui/common/QtText.h"

namespace qv::test {
namespace {

using GridCalculatorWindowTest = CalculatorWindowTest;

TEST_F(GridCalculatorWindowTest, TypedRowsByKeys) {
    TfrmBraggCalculator w(nullptr, GetUserSettings(), Table());
    w.show();
    TCalculatorGrid* grid = w.Grid();
    ASSERT_EQ(grid->Col(), 1);
    ASSERT_EQ(grid->Row(), 1);
    Keys(grid, "3.3.4x-");  // the second separator, the letter and the sign are dropped
    EXPECT_EQ(grid->Editor()->text(), "3.34");
    Key(grid, Qt::Key_Left);  // the caret moves inside the cell: nothing is committed
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(2, 1), "");
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Cells(0, 1), "1");
    EXPECT_EQ(grid->Cells(2, 1), "26.668");
    EXPECT_EQ(grid->Cells(3, 1), "13.334");
    EXPECT_EQ(grid->Cells(4, 1), "53.336");
    EXPECT_EQ(grid->Cells(5, 1), "0.05319");
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Editor()->text(), "");

    // Tab: the row is filled and the grid stays in it, one column on.
    Keys(grid, "2");
    Key(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->Cells(0, 2), "2");
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Editor()->text(), "45.306");

    // A 2-theta typed into the entry row after Tab gives its d-spacing.
    ClickCell(grid, 1, 3);
    Key(grid, Qt::Key_Tab);
    Keys(grid, "30");
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Cells(1, 3), "2.97621");
    EXPECT_EQ(grid->Row(), 4);

    // A refused value: the message, and the focus stays on the cell.
    Keys(grid, "0.05");
    Key(grid, Qt::Key_Down);
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0], "Position 2Theta must be between 0.5 and  179 degrees.");
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(grid->RowCount(), 5);
}

// A value the calculator refused never becomes a row: not when the wavelengths change while it is
// still typed, not after Escape hid the window and it was shown again; the grid ends with an empty
// entry row. A refused edit of a computed row gives the row back as it was.
TEST_F(GridCalculatorWindowTest, ARefusedValueNeverBecomesARow) {
    for (const bool afterRows : {false, true}) {
        SCOPED_TRACE(afterRows ? "after a row" : "empty table");
        TfrmBraggCalculator w(nullptr, GetUserSettings(), Table());
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        TCalculatorGrid* grid = w.Grid();
        w.cmdClearTableClick();
        if (afterRows) {
            Keys(grid, "3.34");
            Key(grid, Qt::Key_Return);
            ASSERT_EQ(grid->RowCount(), 3);
        }
        const int entry = grid->RowCount() - 1;
        Keys(grid, "0.05");
        Key(grid, Qt::Key_Return);
        ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
        EXPECT_EQ(notifier_.MessageTexts()[0], "D-spacing must be between 0.1 and  1000 [\xC5].");
        EXPECT_EQ(grid->Editor()->text(), "0.05");
        // Another anode recalculates every row: the typed value stays typed, no row.
        w.AnodeCombo()->setCurrentIndex(1);
        emit w.AnodeCombo()->activated(1);
        EXPECT_EQ(grid->Cells(0, entry), "");
        EXPECT_EQ(grid->Cells(1, entry), "0.05");
        w.AnodeCombo()->setCurrentIndex(0);
        emit w.AnodeCombo()->activated(0);

        QTest::keyClick(grid->Editor(), Qt::Key_Escape);
        ASSERT_FALSE(w.isVisible());
        w.show();
        ASSERT_EQ(grid->RowCount(), entry + 1);
        for (int c = 0; c < grid->ColCount(); ++c) EXPECT_EQ(grid->Cells(c, entry), "") << "column " << c;
        if (afterRows) {
            EXPECT_EQ(grid->Cells(2, 1), "26.668");
        }
        EXPECT_EQ(grid->Row(), entry);
        EXPECT_EQ(grid->Editor()->text(), "");
        // The entry row takes a value as before.
        Keys(grid, "2");
        Key(grid, Qt::Key_Return);
        EXPECT_EQ(grid->Cells(0, entry), QString::number(entry));
        EXPECT_EQ(grid->RowCount(), entry + 2);
        notifier_.Clear();
    }

    // A computed row edited to a refused value and the window closed: the row is what it was.
    TfrmBraggCalculator w(nullptr, GetUserSettings(), Table());
    w.show();
    TCalculatorGrid* grid = w.Grid();
    w.cmdClearTableClick();
    Keys(grid, "3.34");
    Key(grid, Qt::Key_Return);
    ClickCell(grid, 1, 1);
    grid->Editor()->selectAll();
    Keys(grid, "0.05");
    Key(grid, Qt::Key_Return);
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    w.close();
    w.show();
    EXPECT_EQ(grid->Cells(1, 1), "3.34");
    EXPECT_EQ(grid->Cells(2, 1), "26.668");
    EXPECT_EQ(grid->RowCount(), 3);
}

TEST_F(GridCalculatorWindowTest, HeaderClickSortsOnlyWithTwoDataRows) {
    TfrmBraggCalculator w(nullptr, GetUserSettings(), Table());
    w.show();
    TCalculatorGrid* grid = w.Grid();
    Keys(grid, "3.34");
    Key(grid, Qt::Key_Return);
    ClickHeader(grid, 1);
    QApplication::processEvents();
    EXPECT_EQ(grid->SortOptions().SortDirection, sdNone);
    EXPECT_EQ(grid->RowCount(), 3);

    ClickCell(grid, 1, 2);
    Keys(grid, "2");
    Key(grid, Qt::Key_Return);
    ClickHeader(grid, 1);
    QTRY_COMPARE(grid->RowCount(), 4);
    QTRY_COMPARE(grid->Cells(1, 1), QString("2"));
    EXPECT_EQ(grid->Cells(1, 2), "3.34000");
    EXPECT_EQ(grid->Cells(0, 1), "1");
    EXPECT_EQ(grid->Cells(0, 2), "2");
    EXPECT_EQ(grid->Cells(1, 3), "");
    QTRY_COMPARE(grid->Row(), 3);
}

TEST_F(GridCalculatorWindowTest, VisibleColumnsAndTheStoredLayout) {
    int numberWidth = 0;  // "No." as wide as its title needs
    {
        TfrmBraggCalculator w(nullptr, GetUserSettings(), Table());
        w.show();
        TCalculatorGrid* grid = w.Grid();
        Keys(grid, "3.34");
        Key(grid, Qt::Key_Return);
        QListWidget* list = w.VisibleColumns();
        ASSERT_EQ(list->count(), 5);
        EXPECT_EQ(list->item(2)->text(), "4Theta [\u00B0]");
        grid->setColumnWidth(4, 61);
        list->item(2)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(grid->ColCount(), 6);
        list->item(2)->setCheckState(Qt::Checked);
        ASSERT_EQ(grid->ColCount(), 7);
        EXPECT_EQ(grid->Cells(6, 0), "4Theta [\u00B0]");
        EXPECT_EQ(grid->Cells(6, 1), "53.336");
        EXPECT_EQ(grid->columnWidth(6), 100);
        list->item(0)->setCheckState(Qt::Unchecked);
        grid->setColumnWidth(1, 120);
        numberWidth = grid->columnWidth(0);
    }
    // The layout is stored when the window goes.
    EXPECT_EQ(GetUserSettings().GetBraggColumns(), (TDynamicIntegerarray{0, 1, 3, 5, 6, 4}));
    EXPECT_GE(numberWidth, 30);
    EXPECT_EQ(GetUserSettings().GetBraggColumnWidths(), (TDynamicIntegerarray{numberWidth, 120, 100, 100, 100, 100}));
    TfrmBraggCalculator again(nullptr, GetUserSettings(), Table());
    EXPECT_EQ(again.VisibleColumns()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(again.VisibleColumns()->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(again.Grid()->columnWidth(1), 120);
    // Columns to Default.
    again.cmdFactoryDefaultClick();
    EXPECT_EQ(again.Grid()->ColCount(), 7);
    EXPECT_EQ(again.VisibleColumns()->item(0)->checkState(), Qt::Checked);
}

TEST_F(GridCalculatorWindowTest, LineWithoutWavelengthDisablesTheBraggGrid) {
    TfrmBraggCalculator w(nullptr, GetUserSettings(), Table());
    w.show();
    w.AnodeCombo()->setCurrentIndex(kCalcAnodeOther);
    emit w.AnodeCombo()->activated(kCalcAnodeOther);
    EXPECT_FALSE(w.KBetaEdit()->isReadOnly());
    EXPECT_EQ(w.KBetaEdit()->text(), "1.392250");  // "Other" keeps the lines shown
    w.KBetaEdit()->setText("-");
    emit w.KBetaEdit()->editingFinished();
    EXPECT_EQ(w.KBetaEdit()->text(), "-");
    w.PosBasedOn()->setCurrentIndex(3);
    emit w.PosBasedOn()->activated(3);
    EXPECT_FALSE(w.Grid()->isEnabled());
    ASSERT_FALSE(notifier_.MessageTexts().empty());
    EXPECT_EQ(notifier_.MessageTexts().back(),
              "Calculation based on K-Beta not possible because wave length not between 0.05 and  240 [\xC5].");
    w.PosBasedOn()->setCurrentIndex(0);
    emit w.PosBasedOn()->activated(0);
    EXPECT_TRUE(w.Grid()->isEnabled());
}

// A wavelength beyond its range, clamped on leaving the field, is the one K-Alpha and the rows use.
TEST_F(GridCalculatorWindowTest, AWavelengthClampedOnLeavingTheFieldIsTheOneCalculatedWith) {
    TfrmBraggCalculator w(nullptr, GetUserSettings(), Table());
    w.show();
    w.AnodeCombo()->setCurrentIndex(kCalcAnodeOther);
    emit w.AnodeCombo()->activated(kCalcAnodeOther);
    w.PosBasedOn()->setCurrentIndex(2);  // K-Alpha
    emit w.PosBasedOn()->activated(2);
    Keys(w.Grid(), "100");
    Key(w.Grid(), Qt::Key_Return);
    TypeAndLeave(w.KAlpha2Edit(), "300");
    EXPECT_EQ(w.KAlpha2Edit()->text(), "240.000000");
    const float kAlpha = WeightedKAlpha(0.5f, 240.0f, 1.540598f);
    EXPECT_NEAR(w.KAlphaEdit()->Value(), (0.5 * 240 + 1.540598) / 1.5, 1e-4);
    EXPECT_EQ(w.Grid()->Cells(2, 1), Q(FormatCell("%1.3f", DToTwoTheta(100.0f, kAlpha))));
    TypeAndLeave(w.RatioEdit(), "5");
    EXPECT_EQ(w.RatioEdit()->text(), "1.000000");
    EXPECT_NEAR(w.KAlphaEdit()->Value(), (240 + 1.540598) / 2, 1e-4);
}

TEST_F(GridCalculatorWindowTest, PeriodicTableAndStayOnTop) {
    TfrmAlphaBetaCalculator w(nullptr, GetUserSettings(), Table());
    w.show();
    EXPECT_EQ(w.windowTitle(), "Alpha / Beta Calculator");
    EXPECT_TRUE(w.KAlpha1Edit()->isReadOnly());
    Keys(w.Grid(), "3.34");
    Key(w.Grid(), Qt::Key_Return);
    picked_ = TPickedElement{22, 2.74851f, 2.75216f, 0.01f};  // titanium; a K-Beta out of range
    w.btnOpenPeriodicTableClick();
    EXPECT_EQ(w.AnodeCombo()->currentText(), "Other");
    EXPECT_EQ(w.KAlpha1Edit()->text(), "2.748510");
    EXPECT_EQ(w.KBetaEdit()->text(), "-");
    EXPECT_FALSE(w.KAlpha1Edit()->isReadOnly());
    EXPECT_EQ(w.Grid()->Cells(2, 1), "-");
    EXPECT_EQ(w.Grid()->Cells(3, 1), Q(FormatCell("%1.3f", DToTwoTheta(3.34f, 2.74851f))));
    // Cancelled: the anode stays.
    picked_.reset();
    w.btnOpenPeriodicTableClick();
    EXPECT_EQ(w.AnodeCombo()->currentText(), "Other");

    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    w.StayOnTop()->click();
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
}

// Every header shows its whole caption, also as the sort column, and the editor shows the widest
// value of its column: at the program's font, at a larger one set before the window is made, and
// after the window's font grew. The widths of the column tables stay the least.
TEST_F(GridCalculatorWindowTest, HeadersAndValuesShowWholeAtEveryFontSize) {
    const QFont normal = QApplication::font();
    const auto check = [](TfrmCustomCalculator& w, const char* when) {
        SCOPED_TRACE(when);
        TCalculatorGrid* grid = w.Grid();
        const QFontMetrics editorText(grid->Editor()->font());
        for (int c = 0; c < grid->ColCount(); ++c) {
            const int kind = w.Rules().KindOfColumn(c);
            const QString caption = Q(w.Rules().KindHeader(kind));
            EXPECT_GE(grid->columnWidth(c), kind == 0 ? 30 : 100) << c;
            grid->SortOptions().SortCol = c;
            EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), caption) << c;
            if (kind < 1) continue;
            grid->GoToCell(c, 1);
            EXPECT_LE(editorText.horizontalAdvance(Q(w.Rules().KindWidestText(kind))), grid->Editor()->contentsRect().width() - 4)
                << c;
        }
    };
    QFont large = normal;
    if (normal.pointSizeF() > 0) large.setPointSizeF(normal.pointSizeF() * 1.8);
    else large.setPixelSize(normal.pixelSize() * 9 / 5);
    struct FontBack {
        QFont font;
        ~FontBack() { QApplication::setFont(font); }
    } back{normal};
    {
        TfrmBraggCalculator bragg(nullptr, GetUserSettings(), Table());
        bragg.show();
        check(bragg, "Bragg, program font");
        bragg.setFont(large);
        check(bragg, "Bragg, window font grown");
    }
    GetUserSettings().SetAlphaBetaColumnWidths({30, 100, 100, 100, 100, 100});  // stored before: kept where they fit
    QApplication::setFont(large);
    {
        TfrmAlphaBetaCalculator alphaBeta(nullptr, GetUserSettings(), Table());
        alphaBeta.show();
        check(alphaBeta, "alpha/beta, large program font");
    }
}

// The window opens centred on the screen, and stays where the user left it when shown again.
TEST_F(GridCalculatorWindowTest, OpensCentredOnTheScreen) {
    TfrmBraggCalculator w(nullptr, GetUserSettings(), Table());
    w.show();
    const QRect area = w.screen()->availableGeometry();
    EXPECT_LE((w.frameGeometry().center() - area.center()).manhattanLength(), 2)
        << w.frameGeometry().x() << "," << w.frameGeometry().y() << " in " << area.width() << "x" << area.height();
    w.hide();
    w.move(area.topLeft() + QPoint(7, 9));
    w.show();
    EXPECT_EQ(w.frameGeometry().topLeft(), area.topLeft() + QPoint(7, 9));
}

TEST_F(GridCalculatorWindowTest, LocaleDecimalSeparator) {
    SetDisplayDecimalSeparator(',');
    TfrmBraggCalculator w(nullptr, GetUserSettings(), Table());
    w.show();
    Keys(w.Grid(), "3.,3,4");
    EXPECT_EQ(w.Grid()->Editor()->text(), "3,34");
    Key(w.Grid(), Qt::Key_Return);
    EXPECT_EQ(w.Grid()->Cells(2, 1), "26,668");
}

}  // namespace
}  // namespace qv::test

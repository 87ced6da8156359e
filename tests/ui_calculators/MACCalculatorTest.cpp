// The mass-attenuation calculator and the penetration-depth window, offscreen with keys.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "WindowHelpers.h"
#include "common/TempConfig.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "ui/calculators/MACCalculator.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"

namespace qv::test {
namespace {

// Drives the mass-attenuation calculator as a user would, with real key and mouse events, and
// reads the results back from its controls, grid and rule table. Each test gets a fresh shown
// window whose messages go to a recording notifier, so warnings can be checked and questions
// answered in advance. Most steps build on the rows entered before them, so their order within a
// test matters. Modal windows need their steps arranged with WhenModal before the click that opens
// them, because that click returns only once the window has closed.
const std::string kDataDir = QV_ELEMENT_DATA_DIR;

class MACCalculatorTest : public ::testing::Test {
protected:
    MACCalculatorTest() {
        // window_ is already constructed when this body runs, so the path is set before the window
        // is shown but not before it is built.
        GetUserSettings().PathToSystemFiles = kDataDir + "/";
        window_.show();
    }
    // Sends key events instead of setting the text, so the edit's key filter runs, and submits
    // with Return. It does not empty the edit first: text left there would become part of the next
    // formula.
    void TypeFormula(const QString& text) {
        window_.edtChemicalFormula->setFocus();
        QTest::keyClicks(window_.edtChemicalFormula, text);
        QTest::keyClick(window_.edtChemicalFormula, Qt::Key_Return);
    }
    // Column comes first. Row 0 holds the headers, so the first formula is in row 1.
    QString Cell(int col, int row) const { return window_.sgdMACResults->Cells(col, row); }

    TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
    // Declared last so that it is built after the configuration and the notifier it works with,
    // and destroyed before them.
    TfrmMACCalculator window_{nullptr};
};

TEST_F(MACCalculatorTest, StartsWithCopperAndAnEmptyTable) {
    EXPECT_EQ(window_.cmbAnodeMaterial->currentText(), "Copper (Cu)");
    EXPECT_EQ(window_.redKAlpha1->text(), "1.540598");
    EXPECT_TRUE(window_.redKAlpha1->isReadOnly());
    EXPECT_TRUE(window_.grpBestMatch->isHidden());
    EXPECT_TRUE(window_.chkStayOnTop->isChecked());
    EXPECT_TRUE(window_.windowFlags() & Qt::WindowStaysOnTopHint);
    for (QPushButton* b : {window_.cmdCopy, window_.cmdCalculateMixture, window_.cmdDeleteRow, window_.cmdClearTable})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // An empty table still has two rows, the headers and one blank row. The first formula fills
    // the blank one, so the count grows only from the second formula on.
    EXPECT_EQ(window_.sgdMACResults->RowCount(), 2);
    EXPECT_EQ(Cell(4, 0), "MAC [cm**2/g]");
    QTest::mouseClick(window_.chkStayOnTop, Qt::LeftButton);
    EXPECT_FALSE(window_.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The whole table is in view when the window opens and after a row: the results column was
// scrolled out of sight, leaving only the weights.
TEST_F(MACCalculatorTest, EveryColumnIsInView) {
    TypeFormula("SiO2");
    // Lets pending layout and resize events finish before positions are read.
    QApplication::processEvents();
    const TSortGrid* grid = window_.sgdMACResults;
    for (int c = 0; c < 6; ++c) {
        EXPECT_GE(grid->columnViewportPosition(c), 0) << c;
        // A column's right edge is its position plus its width; past the viewport's width it would
        // be cut off.
        EXPECT_LE(grid->columnViewportPosition(c) + grid->columnWidth(c), grid->viewport()->width()) << c;
    }
    EXPECT_LT(grid->geometry().right(), window_.cmdCopy->geometry().left());  // beside the buttons, not under them
}

// Formulas typed with keys: the filter drops J, Q and signs; a refused formula stays in the
// edit with its warning; each accepted one fills a row.
TEST_F(MACCalculatorTest, FormulasFillRows) {
    TypeFormula("Si-JO2");
    EXPECT_EQ(Cell(1, 1), "SiO2");
    EXPECT_EQ(Cell(2, 1), "Si1.00 O2.00 ");
    EXPECT_EQ(Cell(0, 1), "1");
    EXPECT_TRUE(window_.edtChemicalFormula->text().isEmpty());
    EXPECT_TRUE(window_.cmdCopy->isEnabled());
    EXPECT_FALSE(window_.cmdCalculateMixture->isEnabled());

    TypeFormula("cu");
    EXPECT_EQ(notifier_.MessageTexts().back(), "First letter must be capital.");
    EXPECT_EQ(window_.edtChemicalFormula->text(), "cu");
    EXPECT_EQ(window_.sgdMACResults->RowCount(), 2);
    // The refused "cu" is still in the edit and would otherwise run into the next formula.
    window_.edtChemicalFormula->clear();

    TypeFormula("Al2(SO4)3");
    EXPECT_EQ(window_.sgdMACResults->RowCount(), 3);
    // The factor after the bracket multiplies what is inside: S 1 x 3 = 3, O 4 x 3 = 12.
    EXPECT_EQ(Cell(2, 2), "Al2.00 S3.00 O12.00 ");
    // A mixture needs at least two rows: the button was disabled with one and is disabled again
    // once a row is deleted.
    EXPECT_TRUE(window_.cmdCalculateMixture->isEnabled());

    window_.CopyToClipboard();
    // One line break for the headers and one for each of the two formulas.
    EXPECT_EQ(QApplication::clipboard()->text().count("\r\n"), 3);

    // Weights typed into the "Weight %" cells after a click on one: Tab goes to the next row and
    // back to the first.
    window_.activateWindow();
    // Without an active window there is no application focus widget, and the focus check below
    // would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    // The model leaves out the header row, so its row 0 is the grid's row 1. The click goes to the
    // viewport, which is where an item view receives mouse events.
    QTest::mouseClick(window_.sgdMACResults->viewport(), Qt::LeftButton, {},
                      window_.sgdMACResults->visualRect(window_.sgdMACResults->model()->index(0, 5)).center());
    EXPECT_EQ(window_.sgdMACResults->Row(), 1);
    ASSERT_EQ(QApplication::focusWidget(), window_.edtWeight);
    // The letter is filtered out, leaving the 30 checked below.
    QTest::keyClicks(window_.edtWeight, "3a0");
    QTest::keyClick(window_.edtWeight, Qt::Key_Tab);
    EXPECT_EQ(window_.sgdMACResults->Row(), 2);
    QTest::keyClicks(window_.edtWeight, "30");
    QTest::keyClick(window_.edtWeight, Qt::Key_Tab);
    EXPECT_EQ(window_.sgdMACResults->Row(), 1);
    EXPECT_EQ(window_.Rules.Rows()[0].Weight, "30");
    // The answer has to be ready beforehand, since the question comes up while the click is being
    // handled.
    notifier_.Answer(mbYes);
    QTest::mouseClick(window_.cmdCalculateMixture, Qt::LeftButton);
    EXPECT_EQ(notifier_.MessageTexts().back(), "Attention: Sum of weight % <> 100%.\nNormalize ?");
    // The weights add up to 30 + 30 = 60, so normalizing gives each 30 / 60 = 50%.
    EXPECT_EQ(Cell(5, 1), "50.00");
    EXPECT_EQ(Cell(5, 2), "50.00");
    EXPECT_FALSE(window_.edtMixtureMAC->text().isEmpty());

    // Delete on the weight empties it; deleting a row renumbers; clearing empties everything.
    window_.edtWeight->setFocus();
    QTest::keyClick(window_.edtWeight, Qt::Key_Delete);
    EXPECT_EQ(window_.Rules.Rows()[0].Weight, "");
    // Row 1 is still current after the Tab back to it, so SiO2 goes and the sulfate moves up as
    // number 1.
    QTest::mouseClick(window_.cmdDeleteRow, Qt::LeftButton);
    EXPECT_EQ(Cell(1, 1), "Al2(SO4)3");
    EXPECT_EQ(Cell(0, 1), "1");
    EXPECT_FALSE(window_.cmdCalculateMixture->isEnabled());
    QTest::mouseClick(window_.cmdClearTable, Qt::LeftButton);
    EXPECT_TRUE(window_.Rules.TableEmpty());
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_TRUE(window_.edtMixtureMAC->text().isEmpty());
    EXPECT_FALSE(window_.cmdCopy->isEnabled());
}

TEST_F(MACCalculatorTest, OtherWavelengthShowsTheLineUsed) {
    TypeFormula("SiO2");
    const QString copperMAC = Cell(4, 1);
    window_.cmbAnodeMaterial->setCurrentIndex(9);
    // Setting the index from code does not emit activated(), so the handler is called directly.
    window_.AnodeChosen(9);
    EXPECT_FALSE(window_.grpBestMatch->isHidden());
    EXPECT_EQ(window_.lblKAlpha1->text(), QString::fromUtf8("&Wavelength [\u00C5]:"));
    EXPECT_FALSE(window_.redKAlpha1->isReadOnly());
    // Nothing has been typed yet, so the copper line is still the match.
    EXPECT_EQ(window_.edtBestMatchSymbol->text(), "Cu K-Alpha1");
    window_.redKAlpha1->setFocus();
    window_.redKAlpha1->selectAll();
    QTest::keyClicks(window_.redKAlpha1, "0.71");
    QTest::keyClick(window_.redKAlpha1, Qt::Key_Return);
    EXPECT_EQ(window_.edtBestMatchSymbol->text(), "Mo K-Alpha1");
    EXPECT_NE(Cell(4, 1), copperMAC);
    window_.AnodeChosen(0);
    EXPECT_EQ(window_.redKAlpha1->text(), "1.540598");
    // Rows already in the table are recalculated when the wavelength changes, so returning to
    // copper restores the first value exactly.
    EXPECT_EQ(Cell(4, 1), copperMAC);
    EXPECT_TRUE(window_.grpBestMatch->isHidden());
}

TEST_F(MACCalculatorTest, PenetrationDepthWindow) {
    TypeFormula("SiO2");
    // These steps must end by closing the window, here with Escape; otherwise the click below
    // would never return.
    WhenModal<TfrmCalculatePenetrationDepth>([this](TfrmCalculatePenetrationDepth& p) {
        EXPECT_EQ(p.windowTitle(), "Calculate Penetration Depth");
        EXPECT_EQ(p.redMAC->text(), Cell(4, 1));
        EXPECT_EQ(p.redAngle->text(), "90.000");
        EXPECT_EQ(p.edtLinearAbsorption->text(), "0.000");  // no density yet
        // No Return is sent and the focus never leaves the last field, so the results have to
        // follow the typing itself.
        const auto type = [](TRealEdit* edit, const char* text) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
        type(p.redMAC, "100");
        type(p.redDensity, "2.65");
        type(p.redAngle, "30");
        // MAC times density: 100 x 2.65 = 265.
        EXPECT_EQ(p.edtLinearAbsorption->text(), "265.000");
        EXPECT_EQ(p.edtPathLength->text(), "173.781");
        // Half the path length times the sine of the angle: 173.781 / 2 x sin 30° = 43.445.
        EXPECT_EQ(p.edtPenetrationDepth->text(), "43.445");
        QTest::keyClick(&p, Qt::Key_Escape);
    });
    QTest::mouseClick(window_.cmdPenetrationDepth, Qt::LeftButton);
    ASSERT_NE(window_.PenetrationWindow(), nullptr);
    // Closing the dialog only hides it; the object stays until the calculator itself is closed.
    EXPECT_FALSE(window_.PenetrationWindow()->isVisible());
    // Close frees the penetration window and hides the calculator, which is kept.
    QTest::mouseClick(window_.cmdClose, Qt::LeftButton);
    EXPECT_EQ(window_.PenetrationWindow(), nullptr);
    EXPECT_FALSE(window_.isVisible());
    window_.show();
    QTest::keyClick(&window_, Qt::Key_Escape);
    EXPECT_FALSE(window_.isVisible());
}

// "..." chooses the anode in the periodic table: a listed anode takes the list's wavelength,
// another element its own K-alpha1 as "Other" with the line used.
TEST_F(MACCalculatorTest, PeriodicTableChoosesTheWavelength) {
    // Button indices are zero-based, one less than the atomic numbers 25 and 27.
    constexpr int kManganese = 24, kCobalt = 26;
    WhenModal<TfrmPeriodicTable>([](TfrmPeriodicTable& t) { QTest::mouseDClick(t.ElementButton(kManganese), Qt::LeftButton); });
    QTest::mouseClick(window_.btnOpenPeriodicTable, Qt::LeftButton);
    EXPECT_EQ(window_.cmbAnodeMaterial->currentText(), "Other");
    EXPECT_EQ(window_.redKAlpha1->text().left(5), "2.101");
    EXPECT_EQ(window_.edtBestMatchSymbol->text(), "Mn K-Alpha1");
    // The steps given to WhenModal run once, so each opening of the table needs its own call.
    WhenModal<TfrmPeriodicTable>([](TfrmPeriodicTable& t) { QTest::mouseDClick(t.ElementButton(kCobalt), Qt::LeftButton); });
    QTest::mouseClick(window_.btnOpenPeriodicTable, Qt::LeftButton);
    EXPECT_EQ(window_.cmbAnodeMaterial->currentText(), "Cobalt (Co)");
    EXPECT_EQ(window_.redKAlpha1->text(), "1.789010");
    EXPECT_TRUE(window_.grpBestMatch->isHidden());
    // Cancelled: nothing changes.
    WhenModal<TfrmPeriodicTable>([](TfrmPeriodicTable& t) { t.reject(); });
    QTest::mouseClick(window_.btnOpenPeriodicTable, Qt::LeftButton);
    EXPECT_EQ(window_.cmbAnodeMaterial->currentText(), "Cobalt (Co)");
}

}  // namespace
}  // namespace qv::test

#pragma once
// The mass-attenuation calculator TfrmMACCalculator, a tool window the main window makes once
// and keeps, and its penetration-depth window TfrmCalculatePenetrationDepth; the rules behind
// both are calculators/MassAttenuation.h.
#include <memory>

#include <QDialog>
#include <QWidget>

#include "calculators/MassAttenuation.h"
#include "ui/calculators/PeriodicTableDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class TRealEdit;
class TSortGrid;

class TfrmCalculatePenetrationDepth : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalculatePenetrationDepth(QWidget* Owner);

    void SetMAC(float MAC);
    // The outputs from the four inputs.
    void Recalculate();

    TRealEdit* redDensity;
    TRealEdit* redAngle;
    TRealEdit* redMAC;
    TRealEdit* redPacking;
    QLineEdit* edtLinearAbsorption;
    QLineEdit* edtPathLength;
    QLineEdit* edtPenetrationDepth;

protected:
    void showEvent(QShowEvent* event) override;
};

class TfrmMACCalculator : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMACCalculator(QWidget* Owner);
    ~TfrmMACCalculator() override;

    TMACCalculatorRules Rules;

    // The controls, for the main window and the tests.
    QComboBox* cmbAnodeMaterial;
    QToolButton* btnOpenPeriodicTable;
    QLabel* lblKAlpha1;
    TRealEdit* redKAlpha1;
    QLineEdit* edtChemicalFormula;
    QGroupBox* grpBestMatch;
    QLineEdit* edtBestMatchSymbol;
    QLineEdit* edtBestMatchWavelength;
    QLineEdit* edtMixtureMAC;
    TSortGrid* sgdMACResults;
    QLineEdit* edtWeight;  // the editor of the "Weight %" cell
    QPushButton* cmdCalculateMixture;
    QPushButton* cmdCopy;
    QPushButton* cmdDeleteRow;
    QPushButton* cmdClearTable;
    QPushButton* cmdPenetrationDepth;
    QPushButton* cmdClose;
    QCheckBox* chkStayOnTop;

    // The button handlers and the formula step, as the controls run them.
    void FormulaEntered();
    void AnodeChosen(int Index);
    void WavelengthLeft();
    void OpenPeriodicTable();
    void CalculateMixture();
    void CopyToClipboard();
    void DeleteSelectedRow();
    void ClearTable();
    void OpenPenetrationDepth();
    void CloseCalculator();
    // The penetration-depth window once made (nullptr before, and after Close).
    TfrmCalculatePenetrationDepth* PenetrationWindow() const { return penetration_.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRules();        // every control from the rules
    void ShowWavelength();   // the wavelength part
    void ShowTable();        // the grid and the buttons
    void PlaceWeightEditor();
    void MoveToRow(int Row);
    void ApplyStayOnTop();
    char Separator() const;

    std::unique_ptr<TfrmCalculatePenetrationDepth> penetration_;
    bool filling_ = false;
};

}  // namespace qv

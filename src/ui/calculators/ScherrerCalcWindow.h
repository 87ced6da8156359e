#pragma once
// "Scherrer Calculator": crystallite size or lattice strain from peak widths, a tool window over
// TScherrerCalculator that the main window makes once and keeps.
#include <QWidget>

#include "calculators/ScherrerCalculator.h"
#include "ui/calculators/CalculatorControls.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QTimer;
class QToolButton;

namespace qv {

class TfrmScherrerCalc final : public QWidget {
    Q_OBJECT
public:
    TfrmScherrerCalc(QWidget* owner, PeriodicTableFactory periodicTable);

    TScherrerCalculator& Rules() { return rules_; }
    TCalculatorGrid* Grid() const { return sgdScherrerCalcResults_; }
    QComboBox* AnodeCombo() const { return cmbAnodeMaterial_; }
    QComboBox* CalcBasedOn() const { return cmbCalcBasedOn_; }
    TWavelengthEdit* KAlpha1Edit() const { return redKAlpha1_; }
    TRealEdit* ShapeFactorEdit() const { return redShapeFactorK_; }
    QRadioButton* SizeMode() const { return rbSize_; }
    QRadioButton* StrainMode() const { return rbStrain_; }
    QTimer* RangeTimer() const { return timRangeError_; }

    // Evaluates the grid's current row.
    void AssignCase();
    void btnOpenPeriodicTableClick();
    void cmdCopyClick();
    void cmdClearTableClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing (Close, Escape, the title bar) drops a value typed but not taken.
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Another font or style: the rows and columns fit their texts again.
    void changeEvent(QEvent* event) override;

private:
    void ShowRules();
    void StoreEdits();
    void TakeCell();
    template <class F>
    void Change(F&& change);
    bool GridKey(QKeyEvent* event);
    // The columns' widths for the grid's fonts; keepWider keeps the wider ones the user made.
    void FitColumns(bool keepWider);

    TCalculatorGrid* sgdScherrerCalcResults_;
    TScherrerCalculator rules_;
    PeriodicTableFactory periodicTable_;
    QComboBox* cmbAnodeMaterial_;
    QToolButton* btnOpenPeriodicTable_;
    TWavelengthEdit* redKAlpha1_;
    TWavelengthEdit* redKAlpha2_;
    TWavelengthEdit* redKAlpha_;
    TRealEdit* redKA2KA1Ratio_;
    TRealEdit* redShapeFactorK_;
    QComboBox* cmbCalcBasedOn_;
    QRadioButton* rbSize_;
    QRadioButton* rbStrain_;
    QCheckBox* chkStayOnTop_;
    QTimer* timRangeError_;
    bool created_ = false;
};

}  // namespace qv

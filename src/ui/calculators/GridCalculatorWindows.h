#pragma once
// The grid calculators' windows: TfrmCustomCalculator (the anode panel, the grid, the column
// list and the bottom bar over TGridCalculator) and the Bragg and alpha/beta calculators on it.
// Each is a tool window that the main window makes once and keeps.
#include <functional>
#include <memory>

#include <QWidget>

#include "calculators/BraggCalculator.h"
#include "ui/calculators/CalculatorControls.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QToolButton;
class QGridLayout;

namespace qv {

class TfrmCustomCalculator : public QWidget {
    Q_OBJECT
public:
    ~TfrmCustomCalculator() override;

    // The instrument defaults, set right after creation; showing applies the anode.
    void SetAnodeMaterial(int code);
    void SetKAlpha1(float value);
    void SetKAlpha2(float value);
    void SetKBeta(float value);
    void SetKAlpha2KAlpha1Ratio(float value);

    TGridCalculator& Rules() { return *rules_; }
    TCalculatorGrid* Grid() const { return sgdCalculate_; }
    QComboBox* AnodeCombo() const { return cmbAnodeMaterial_; }
    TWavelengthEdit* KAlpha1Edit() const { return redKAlpha1_; }
    TWavelengthEdit* KAlpha2Edit() const { return redKAlpha2_; }
    TWavelengthEdit* KBetaEdit() const { return redKBeta_; }
    TWavelengthEdit* KAlphaEdit() const { return redKAlpha_; }
    TRealEdit* RatioEdit() const { return redKA2KA1Ratio_; }
    QListWidget* VisibleColumns() const { return clbVisibleColumns_; }
    QCheckBox* StayOnTop() const { return chkStayOnTop_; }

    void btnOpenPeriodicTableClick();
    void cmdCopyToClipBoardClick();
    void cmdClearTableClick();
    void cmdFactoryDefaultClick();

protected:
    using RulesFactory = std::function<std::unique_ptr<TGridCalculator>(GridData& grid)>;
    TfrmCustomCalculator(QWidget* owner, const RulesFactory& makeRules, PeriodicTableFactory periodicTable);
    // The window shows what the rules hold.
    void ShowRules();
    // The anode panel's edits into the rules.
    void StoreEdits();
    // Runs a change of the rules and shows the result.
    template <class F>
    void Change(F&& change);
    void showEvent(QShowEvent* event) override;
    // Closing (Close, Escape, the title bar) drops a value typed but not accepted.
    void hideEvent(QHideEvent* event) override;
    // Another font or style: the rows and columns fit their texts again.
    void changeEvent(QEvent* event) override;

    QGridLayout* panel_;  // the top panel, for the calculators' own controls

private:
    void FormCreate();
    // Every column kind's least width in the grid's fonts, for the rules.
    void FitColumnsToFont();

    TCalculatorGrid* sgdCalculate_;
    std::unique_ptr<TGridCalculator> rules_;
    PeriodicTableFactory periodicTable_;
    bool sortPending_ = false;
    bool created_ = false;
    bool placed_ = false;  // centred on the screen when first shown
    QComboBox* cmbAnodeMaterial_;
    QToolButton* btnOpenPeriodicTable_;
    TWavelengthEdit* redKAlpha1_;
    TWavelengthEdit* redKAlpha2_;
    TWavelengthEdit* redKBeta_;
    TWavelengthEdit* redKAlpha_;
    TRealEdit* redKA2KA1Ratio_;
    QListWidget* clbVisibleColumns_;
    QCheckBox* chkStayOnTop_;
};

class TfrmBraggCalculator final : public TfrmCustomCalculator {
    Q_OBJECT
public:
    // The column layout is read from and stored into settings, which must outlive the window.
    TfrmBraggCalculator(QWidget* owner, TUserSettings& settings, PeriodicTableFactory periodicTable);
    TBraggCalculator& Bragg() { return static_cast<TBraggCalculator&>(Rules()); }
    QComboBox* PosBasedOn() const { return cmbPosBasedOn_; }

private:
    QComboBox* cmbPosBasedOn_;
};

class TfrmAlphaBetaCalculator final : public TfrmCustomCalculator {
    Q_OBJECT
public:
    TfrmAlphaBetaCalculator(QWidget* owner, TUserSettings& settings, PeriodicTableFactory periodicTable);
};

}  // namespace qv

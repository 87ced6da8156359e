#pragma once
// "Edit Graphics Settings for Printing / Reporting": the dialog of the print-graphics sets. Its
// rules live in PrintGraphicsSettingsForm (params/PrintGraphicsSettings.h); the dialog only edits
// and stores sets (no Accept).
#include <map>

#include <QPointer>
#include <QString>

#include "params/PrintGraphicsSettings.h"
#include "ui/params/ParameterSetDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace qv {

class TfrmPrintGraphicsSettings : public TfrmParameterSet {
    Q_OBJECT
public:
    TfrmPrintGraphicsSettings(QWidget* owner, bool forEdit, TUserSettings& Settings, SettingsStore& Store);

    void SaveFormControls(const std::string& Name) override;
    void FillFormControls() override;
    void EnableDisableControls();

    QComboBox* MainCombo() const { return cbeMainGraphicsPane_; }
    QComboBox* AdditionalCombo() const { return cbeAdditionalGraphicsPane_; }
    QSpinBox* HeightSpin() const { return speMainGraphics_; }
    QLineEdit* SecondaryShare() const { return cedSecondaryGraphics_; }
    QCheckBox* PositionCheck() const { return cbxPosition_; }
    QCheckBox* IntensityCheck() const { return cbxIntensity_; }
    QLineEdit* StartEdit() const { return redStartPosition_; }
    QLineEdit* EndEdit() const { return redEndPosition_; }
    QLineEdit* MinEdit() const { return redMinIntensity_; }
    QLineEdit* MaxEdit() const { return redMaxIntensity_; }
    // Leaving a range edit (the focus-out handler; tests call it directly).
    void LeaveRangeEdit(QLineEdit* Edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The form from the controls, and the controls from the form.
    void ReadControls();
    void ShowForm();
    void Changed();
    // The number a range edit holds: Current (with all its decimals) while the edit shows the text
    // ShowForm wrote for it, else its text read.
    double RangeValue(const QLineEdit* Edit, double Current) const;
    double& FormValueOf(const QLineEdit* Edit);

    PrintGraphicsSettingsForm form_;
    bool filling_ = false;
    double remembered_ = 0;
    // Each range edit with the text ShowForm last wrote into it.
    std::map<const QLineEdit*, QString> written_;
    QComboBox* cbeMainGraphicsPane_;
    QComboBox* cbeAdditionalGraphicsPane_;
    QSpinBox* speMainGraphics_;
    QLineEdit* cedSecondaryGraphics_;
    QCheckBox* cbxPosition_;
    QLineEdit* redStartPosition_;
    QLineEdit* redEndPosition_;
    QCheckBox* cbxIntensity_;
    QLineEdit* redMinIntensity_;
    QLineEdit* redMaxIntensity_;
};

// Registers the dialog for TColPSPrintGraphicsSettings.
void RegisterPrintGraphicsSettingsDialog();

}  // namespace qv

#pragma once
// "Instrument Defaults": the instrument values of the user settings, over InstrumentDefaultsForm.
#include <functional>
#include <vector>

#include <QDialog>

#include "document/InstrumentDefaultsForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace qv {

class TRealEdit;
class TCardinalEdit;

class TfrmSetDefaults : public QDialog {
    Q_OBJECT
public:
    // Picker: the periodic table the "..." button opens (not owned).
    TfrmSetDefaults(QWidget* owner, IPeriodicTablePicker& Picker);

    InstrumentDefaultsForm Form;

    // Loads the controls from the user settings (also when shown).
    void FormShow();
    void cmdOKClick();
    void cmdRestoreFactoryDefaultsClick();
    void btnPeriodicTableClick();

    QComboBox* AnodeCombo() const { return cmbAnodeMaterial_; }
    QCheckBox* MonochromatorBox() const { return chkPrimaryMonochromator_; }
    TRealEdit* Edit(const char* Name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowForm();   // the controls from Form
    void ReadForm();   // Form from the controls
    void ApplyRules(); // enabling from Form

    IPeriodicTablePicker& picker_;
    std::vector<std::function<void()>> loaders_, storers_;
    bool filling_ = false;
    QComboBox* cmbAnodeMaterial_;
    QComboBox* cmbDivSlitType_;
    QComboBox* cmbScanAxis_;
    QCheckBox* chkPrimaryMonochromator_;
    TRealEdit* redKAlpha_;
    QLabel* lblFixedSlit_;
    QLabel* lblIrradiated_;
};

}  // namespace qv

#pragma once
// "Document Settings": the options of one document on five pages, over TDocumentSettingsRules.
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QDialog>

#include "formats/DocumentSettings.h"

class QCheckBox;
class QComboBox;
class QTabWidget;
class QToolButton;

namespace qv {

class TRealEdit;

class TfrmDocumentSettings : public QDialog {
    Q_OBJECT
public:
    // Picker: the periodic table the "..." button opens (not owned). Settings: those of the
    // document's workspace, which the rules read (they must outlive the dialog).
    TfrmDocumentSettings(QWidget* owner, IPeriodicTablePicker& Picker, const TUserSettings& Settings);

    TDocumentSettingsRules Rules;  // Options, RadiationFixed, WavelengthChanged, OnApply
    int PageIndex = 0;

    // Fills the controls from Rules.Options (run when the dialog is shown).
    void FormShow();
    void cmdApplyClick();
    void cmdSaveToNormalTemplateClick();
    void cmdResetAllClick();
    void btnOpenPeriodicTableClick();

    QTabWidget* Pages() const { return pages_; }
    QComboBox* AnodeCombo() const { return cmbAnode_; }
    QComboBox* ZAxisCombo() const { return cmbZAxis_; }
    TRealEdit* KAlpha1Edit() const { return redKAlpha1_; }
    TRealEdit* KAlphaEdit() const { return redKAlpha_; }
    QCheckBox* MonochromatorBox() const { return chkMonochrom_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void ShowRadiation();      // radiation controls from the rules
    void StoreRadiation();     // rules from the radiation controls
    void ShowAll();            // every control from Rules.Controls
    void StoreAll();           // Rules.Controls from every control
    // A real edit shows a value in its format; reading it back gives that value itself while the
    // text is still the one shown, so that digits the format leaves out survive Apply.
    void ShowReal(TRealEdit* Edit, float Value);
    float ReadReal(const TRealEdit* Edit) const;

    IPeriodicTablePicker& picker_;
    std::vector<std::function<void()>> loaders_;
    std::vector<std::function<void()>> storers_;
    std::map<const TRealEdit*, std::pair<QString, float>> shown_;
    bool filling_ = false;
    QTabWidget* pages_;
    QComboBox* cmbAnode_ = nullptr;
    QComboBox* cmbZAxis_ = nullptr;
    TRealEdit* redKAlpha1_ = nullptr;
    TRealEdit* redKAlpha2_ = nullptr;
    TRealEdit* redKAlpha_ = nullptr;
    TRealEdit* redKBeta_ = nullptr;
    TRealEdit* redRatio_ = nullptr;
    TRealEdit* redStartRatio_ = nullptr;
    QCheckBox* chkMonochrom_ = nullptr;
    QCheckBox* chkRefineRatio_ = nullptr;
    QToolButton* btnPeriodic_ = nullptr;
};

}  // namespace qv

#pragma once
// The restriction editor's window: the treatment dialog with the pages Subfiles, Chemistry and
// Quality over a TfrmEditRestrictions, which holds every rule. It is registered as the dialog of
// the restriction sets ("TColPSRestrictions"): the editors of stored sets open it edit-only. The
// loading use ("Retrieve Pattern by > Restrictions...") is made with MakeLoadRestrictionsDialog.
#include <array>
#include <functional>
#include <memory>

#include "refdb/EditRestrictions.h"
#include "ui/treatments/TreatmentDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qv {

class TIntegerSpinEdit;

class EditRestrictionsDialog final : public TreatmentDialog {
    Q_OBJECT
public:
    explicit EditRestrictionsDialog(TfrmEditRestrictions& Form);
    ~EditRestrictionsDialog() override;

    TfrmEditRestrictions& Form() const { return form_; }
    QTabWidget* Pages() const { return pages_; }
    QLineEdit* ElementEdit(TElementEdit Edit) const { return edits_[Edit]; }
    QListWidget* Subfiles() const { return subfiles_; }
    QComboBox* Combination() const { return combination_; }
    QPushButton* PeriodicTableButton() const { return periodicTable_; }
    TIntegerSpinEdit* Number() const { return number_; }

    // "&Periodic Table...": the table, modal; after OK the controls show the set it stored.
    void cmdPeriodicTableClick();

protected:
    void RefreshControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TfrmEditRestrictions& form_;
    bool refreshing_ = false;
    QTabWidget* pages_;
    QLineEdit* description_;
    std::array<QLineEdit*, 3> edits_{};
    QListWidget* subfiles_;
    QComboBox* combination_;
    QPushButton* periodicTable_;
    QPushButton* addRestNone_;
    QRadioButton* maximum_;
    QRadioButton* precise_;
    TIntegerSpinEdit* number_;
    QListWidget* quality_;
    QCheckBox* skipICDD_;
    QCheckBox* skipUser_;
};

// The restriction editor in its loading use: caption "Retrieve Patterns by Restrictions - [set]",
// the buttons "Load" and "Save as S&ubset", the Chemistry page open. The caller sets the
// collection, the database and the events, then calls FormShow (modeless). Settings and Store are
// the caller's (the dialog's checks read them); both must outlive the dialog.
std::unique_ptr<TfrmEditRestrictions> MakeLoadRestrictionsDialog(TUserSettings& Settings, SettingsStore& Store);

// "Retrieve Pattern by > Restrictions...": the editor in its loading use, modeless, on the user's
// restriction sets stored in Store, one at a time (a second call brings it to the front). "Load"
// calls Load with the collection; "Save as S&ubset" writes the codes the current set admits in
// Database as a subset file. When the window closes, the sets are saved to Store and the window
// goes (it goes with Owner too); Store must outlive the window. Settings are the user settings
// of the caller (the sets stored are stamped with its user); they must outlive the window too.
// SaveAsSubset, when given, replaces the saving; Closed runs after the window closed.
void ShowLoadRestrictions(QWidget* Owner, TReferenceDatabase& Database, SettingsStore& Store, TUserSettings& Settings,
                          std::function<void(TColPSRestrictions& Sets)> Load,
                          std::function<void(TColPSRestrictions& Sets)> SaveAsSubset = {},
                          std::function<void()> Closed = {});

// Registers the restriction editor as the dialog of the restriction sets ("TColPSRestrictions");
// a second call after the start-up binding (which re-keys the entry to "actRestrictions")
// registers it under the collection's name again. An existing key changes nothing.
void RegisterRestrictionDialogs();

}  // namespace qv

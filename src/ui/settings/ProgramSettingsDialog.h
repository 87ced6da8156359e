#pragma once
// "Program Settings": the program-wide preferences on five pages, over ProgramSettingsForm.
#include <functional>
#include <vector>

#include <QDialog>

#include "document/ProgramSettingsForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace qv {

class SettingsStore;
class TReferenceDatabase;

class TfrmProgramSettings : public QDialog {
    Q_OBJECT
public:
    // Database: the program's one reference database; Store: the program's settings store, where
    // the sets the automatic processing names are stored (neither owned).
    TfrmProgramSettings(QWidget* owner, TReferenceDatabase& Database, const SettingsStore& Store);

    ProgramSettingsForm Form;
    // Fired after a successful OK, "Reset All to &Default" and the Graphics and General resets:
    // the main window applies the settings to its windows.
    std::function<void()> OnSettingsApplied;

    // Loads every page from the user settings (also when shown).
    void FormShow();
    void cmdOKClick();
    void cmdResetAllClick();
    void ResetPage(ProgramSettingsForm::Page Page);
    void cmdDatabasePropertiesClick();

    QTabWidget* Pages() const { return pages_; }
    QComboBox* SystemFilesField() const { return cmbPathToSystemFiles_; }
    QComboBox* TemplateField() const { return cmbPathToTemplate_; }
    QComboBox* DatabaseField() const { return cmbPathToNewDatabase_; }
    QLineEdit* UserNameField() const { return edtFullUserName_; }
    QListWidget* HintList() const { return clbHintDisplay_; }
    // The place on the "Reference Patterns" page that holds the database conversion panel.
    QVBoxLayout* ConversionPanelLayout() const { return conversionPanel_; }
    // While a conversion runs the window cannot be closed and its own buttons are disabled; the
    // panel tells it (unset: it always closes).
    std::function<bool()> CanClose;
    void SetConversionRunning(bool Running);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadPage(ProgramSettingsForm::Page Page);
    void ReadPages();
    void ShowHints();
    void ShowConversionSets();
    void ShowInterpolationSets();
    void ApplyGeneralRules();
    // A folder field: its filter, and its history on entering and leaving.
    void WatchFolderField(QComboBox* Field, std::vector<std::string>& History, bool Database);
    void Browse(QComboBox* Field, std::vector<std::string>& History, const QString& Title);
    void BrowseDatabase();
    void FireApplied();

    TReferenceDatabase& database_;
    const SettingsStore& store_;
    std::vector<std::vector<std::function<void()>>> loaders_{ProgramSettingsForm::kPageCount};
    std::vector<std::function<void()>> storers_;
    bool filling_ = false;
    QTabWidget* pages_;
    QLineEdit* edtFullUserName_ = nullptr;
    QComboBox* cmbPathToSystemFiles_ = nullptr;
    QComboBox* cmbPathToTemplate_ = nullptr;
    QComboBox* cmbPathToNewDatabase_ = nullptr;
    QCheckBox* chkAutoSave_ = nullptr;
    QWidget* speAutoSaveTime_ = nullptr;
    QCheckBox* chkShowClosingAnimation_ = nullptr;
    QListWidget* clbHintDisplay_ = nullptr;
    QPushButton* btnShow_ = nullptr;
    std::vector<QWidget*> windowButtons_;
    std::vector<QWidget*> databaseControls_;  // the database settings beside a running conversion
    QPushButton* btnHide_ = nullptr;
    QPushButton* btnUp_ = nullptr;
    QPushButton* btnDown_ = nullptr;
    QComboBox* cmbDivConversion_ = nullptr;
    QComboBox* cmbDivConversionPSName_ = nullptr;
    QCheckBox* chkStepSizeInterpolation_ = nullptr;
    QCheckBox* chkInterpolateOnlyPSD_ = nullptr;
    QComboBox* cmbStepSizeIntPSName_ = nullptr;
    QVBoxLayout* conversionPanel_ = nullptr;
    std::vector<std::pair<QComboBox*, std::vector<std::string>*>> histories_;
};

}  // namespace qv

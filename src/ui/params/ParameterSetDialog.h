#pragma once
// TfrmParameterSet: the base of every parameter dialog. A derived dialog places its controls on
// MainPanel() and implements FillFormControls (show the current set) and SaveFormControls (build a
// set from the controls); the base supplies the strip with the stored sets and the buttons to
// save, delete, copy and print a set, the "Untitled" set that follows every change, the caption
// naming the current set, Accept and Close, and the window position all parameter dialogs share.
// The dialog changes its collection in memory only; the creator saves it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QDialog>

#include "core/WorkContext.h"
#include "params/ColParameterSet.h"
#include "params/FormClassRegistry.h"
#include "params/ParameterDialogRules.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace qv {

class TfrmParameterSet;

// The class object of a Qt parameter dialog, as the registry of dialog classes holds it.
class ParameterDialogClass : public FormClass {
public:
    // A dialog for a run of the operation, on the settings and store of Context (the workspace's).
    virtual TfrmParameterSet* Create(QWidget* owner, const WorkContext& Context) const = 0;
    // A dialog that edits the stored sets (the user-batch editor and the browser use it), on the
    // settings and the store of the editor that opens it.
    virtual TfrmParameterSet* CreateForEdit(QWidget* owner, TUserSettings& Settings, SettingsStore& Store) const = 0;
};

// The dialog class registered under Key (a collection class name, after start-up an action name).
const ParameterDialogClass* FindDialogClass(std::string_view Key);

// The one place all parameter dialogs share (the "Treatment Form" values of the user settings):
// places Dialog, at the size it shows with, by the stored place's rules (StripFolded: the
// parameter-set strip is folded away); false when nothing is stored yet. Stores where a shown
// Dialog stands (its frame's corner) and its size; nothing for a hidden one.
bool PlaceParameterDialog(QWidget& Dialog, bool StripFolded);
void StoreParameterDialogPlace(const QWidget& Dialog);

// Edits the stored sets of Collection, kept in Store, in the edit-only dialog registered under
// Key: a parameter dialog made with CreateForEdit, owned by Owner and run by Exec (exec() when
// Exec is empty), or the dialog of a kind of its own (StoredSetEditorClass). Settings are those
// of the caller, which the dialog reads and changes. False, with nothing shown, when no dialog is
// registered under Key.
bool EditStoredSets(std::string_view Key, QWidget* Owner, TColParameterSet& Collection, TUserSettings& Settings,
                    SettingsStore& Store,
                    const std::function<void(TfrmParameterSet&)>& Exec = {});

// The tool buttons of the parameter-set strip, with the hint and image every parameter dialog
// shows them with (object names btnSave, btnDelete, btnCopyToClipBoard, btnPrint).
enum class SetTool { Save, Delete, CopyToClipBoard, Print };
QToolButton* NewSetToolButton(SetTool Tool, QWidget* Parent);

// "Save Parameter Set As..." of every parameter dialog: the save dialog, owned by Owner, offers
// Names and starts at Current; Check decides on a typed name (ConfirmSaveName). The accepted name,
// nothing on Cancel. The caller stores the controls under it with StoreUnderName.
std::optional<std::string> AskSaveParameterSetName(QWidget* Owner, const TDynamicStringarray& Names,
                                                   const std::string& Current,
                                                   const std::function<bool(const std::string&)>& Check);

class TfrmParameterSet : public QDialog {
    Q_OBJECT
public:
    // Settings and Store are those of the dialog's maker; both must outlive the dialog.
    TfrmParameterSet(QWidget* owner, const QString& designedCaption, bool forEdit, TUserSettings& Settings,
                     SettingsStore& Store);

    // The collection the dialog edits; set before the dialog is shown; not owned.
    TColParameterSet* FobjParameterSets = nullptr;
    // The settings store the collection's sets are kept in (the workspace's): the checks of
    // which batches and reports use a set read it, the dialogs that save read and write it, and
    // the dialogs that open the editors of other stored sets hand it on. Given at construction;
    // not owned.
    SettingsStore& ParameterStore;
    // The user settings of the dialog's maker (the sets it stores are stamped with their user,
    // the editors it opens read and change them); given at construction; not owned.
    TUserSettings& Settings;
    TUserSettings& MakersSettings() const { return Settings; }
    bool Accepted = false;
    std::function<void(TfrmParameterSet*)> OnDialogClose;

    QWidget* MainPanel() const { return pnlMain_; }
    QPushButton* AcceptButton() const { return cmdAccept_; }
    QPushButton* CloseButton() const { return cmdClose_; }
    QPushButton* LessButton() const { return cmdLess_; }
    QComboBox* ParameterSetCombo() const { return cmbParameterSets_; }
    QToolButton* SaveButton() const { return btnSave_; }
    QToolButton* DeleteButton() const { return btnDelete_; }
    QToolButton* CopyButton() const { return btnCopyToClipBoard_; }
    QToolButton* PrintButton() const { return btnPrint_; }
    QWidget* SavePanel() const { return pnlSavePS_; }
    bool SavePanelFolded() const { return folded_; }
    QString DesignedCaption() const { return designedCaption_; }

    // The key under which the dialog's class is registered: the action's name after start-up.
    std::string ActionName() const;
    void SetDialogClass(const ParameterDialogClass* cls) { dialogClass_ = cls; }

    // Called by the derived dialog whenever one of its controls changes.
    void SaveAsUntitled();
    // The check the save dialog calls for a typed name: true when no set has the name, else the
    // user's answer to the overwrite question.
    bool CheckSaveName(const std::string& Name);
    void ToggleSavePanel();
    void RestorePosition();
    // Copy (false) or print (true) the description of the current set.
    void OutputDescription(bool ToPrinter);

    virtual void cmdAcceptClick();
    virtual void cmdCloseClick();
    virtual void btnSaveClick();
    virtual void btnDeleteClick();
    // Builds a set named Name from the controls and stores it in the collection (current).
    virtual void SaveFormControls(const std::string& Name) = 0;
    // Shows the current set of the collection in the controls.
    virtual void FillFormControls() = 0;

protected:
    SettingsStore& SetsStore() const { return ParameterStore; }
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void FillParameterSetList();
    void UpdateCaption();
    void UpdateComboHint();
    void UpdateDeleteButton();

private:
    void ComboPicked(int index);

    QString designedCaption_;
    DialogCaption caption_;
    bool folded_ = false;
    bool filling_ = false;
    const ParameterDialogClass* dialogClass_ = nullptr;

    QWidget* pnlMain_;
    QWidget* pnlSavePS_;
    QPushButton* cmdAccept_;
    QPushButton* cmdClose_;
    QPushButton* cmdLess_;
    QLabel* lblParameterSet_;
    QComboBox* cmbParameterSets_;
    QToolButton* btnSave_;
    QToolButton* btnDelete_;
    QToolButton* btnCopyToClipBoard_;
    QToolButton* btnPrint_;
};

// The class object of dialog D (constructible from (QWidget*, bool forEdit, TUserSettings&,
// SettingsStore&)).
template <class D>
const ParameterDialogClass& DialogClassOf() {
    class Class final : public ParameterDialogClass {
    public:
        TfrmParameterSet* Create(QWidget* owner, const WorkContext& Context) const override {
            return Init(new D(owner, false, Context.Settings, Context.Store));
        }
        TfrmParameterSet* CreateForEdit(QWidget* owner, TUserSettings& Settings, SettingsStore& Store) const override {
            return Init(new D(owner, true, Settings, Store));
        }

    private:
        TfrmParameterSet* Init(TfrmParameterSet* dialog) const {
            dialog->SetDialogClass(this);
            return dialog;
        }
    };
    static const Class instance;
    return instance;
}

// "Save Parameter Set As": the name under which the current controls are stored.
class TfrmSaveParameterSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSaveParameterSet(QWidget* owner);
    ~TfrmSaveParameterSet() override;

    // Decides whether the typed name is accepted; must be set before OK.
    std::function<bool(const std::string& Name)> OnNameAccepted;
    // The stored names of the kind and the name to start with.
    void SetNames(const TDynamicStringarray& names, const std::string& text);
    std::string Name() const;

    QComboBox* NameCombo() const { return cmbSaveAs_; }
    QPushButton* OkButton() const { return cmdOK_; }

    void cmdOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void NameEdited(const QString& text);

    QComboBox* cmbSaveAs_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    std::string initialText_;
};

}  // namespace qv

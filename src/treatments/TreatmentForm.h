#pragma once
// TfrmTreatment: the logic of the dialog of a treatment run (and of the base parameter dialog it
// stands on): the caption that names the current set, the parameter-set strip, the buttons
// Action, Save to List, Replace, More/Less and Close with their enable rules, the accepted flag
// and the closing. It holds no widget: the Qt layer implements TreatmentFormView and renders
// what this class says; tests drive the handlers directly.
//
// Each treatment class has a form factory (RegisterTreatmentFormFactory, keyed by the treatment's
// class name) that builds its dialog logic and, in the program, attaches the Qt view. A treatment
// whose class has no factory cannot be shown ("no Treatmentform assigned!").
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Rect.h"
#include "params/ColParameterSet.h"

namespace qv {

class TTreatment;
class SettingsStore;
class TUserSettings;

// The widget side of a treatment dialog.
class TreatmentFormView {
public:
    virtual ~TreatmentFormView() = default;
    // Shows the dialog modeless (with the opening animation when AnimationOn()).
    virtual void ShowForm() = 0;
    // Hides the dialog and stores its rectangle in the user settings (with the closing
    // animation when AnimationOn()).
    virtual void HideForm() = 0;
    // Re-reads captions, enable states, the set list and the values of the dialog logic.
    virtual void Refresh() = 0;
    // The hourglass cursor on or off.
    virtual void SetBusy(bool /*busy*/) {}
    // Gives the dialog the keyboard focus.
    virtual void FocusForm() {}
    // Asks for the name under which the controls are stored ("Save Parameter Set As"): Names are
    // offered, Current is the name to start with, Check decides on a typed name. Nothing on
    // Cancel, and nothing from a view that cannot ask.
    virtual std::optional<std::string> AskSaveName(const std::vector<std::string>& /*Names*/,
                                                   const std::string& /*Current*/,
                                                   const std::function<bool(const std::string&)>& /*Check*/) {
        return std::nullopt;
    }
};

class TfrmTreatment {
public:
    using NotifyEvent = std::function<void(TfrmTreatment& Sender)>;

    // DesignedCaption names the dialog ("Convert ADS To FDS"), ActionCaption is the Action
    // button's text. A run dialog (EditOnly false): caption "<designed> - [<set>]", Replace and
    // Save to List disabled, the set strip folded. An edit-only dialog (EditOnly true, the
    // editor of stored sets outside a run): caption "Edit - [<set>] ... <designed>", Action, Save
    // to List and More/Less disabled, the strip unfolded. Settings and Store are those of whoever
    // makes the dialog (the treatment's, or those of the editor of stored sets); both must
    // outlive it.
    TfrmTreatment(std::string DesignedCaption, std::string ActionCaption, bool EditOnly, TUserSettings& Settings,
                  SettingsStore& Store);
    virtual ~TfrmTreatment();
    TfrmTreatment(const TfrmTreatment&) = delete;
    TfrmTreatment& operator=(const TfrmTreatment&) = delete;

    // --- What the view shows ------------------------------------------------------------------
    std::string Caption() const;
    const std::string& DesignedCaption() const { return designedCaption_; }
    bool EditOnly() const { return editOnly_; }
    std::string ActionCaption;
    bool ActionEnabled = true;
    bool SaveToListEnabled = false;
    bool AcceptEnabled = false;  // the Replace button
    bool AcceptDefault = false;  // Replace, not Action, is the default button (Enter)
    std::string AcceptCaption;      // "&Replace" unless a dialog says otherwise
    std::string SaveToListCaption;  // "Save &to List" unless a dialog says otherwise
    std::string CloseCaption = "Close";
    bool SaveToListVisible = true;
    bool SetListEnabled = true;     // the set label, list and Save of the strip
    bool LessEnabled = true;     // More/Less
    bool DeleteEnabled = false;
    bool SavePanelFolded = true;
    std::string LessCaption() const;  // "&Less <<" unfolded, "&More >>" folded
    std::vector<std::string> SetNames;  // the set list, in the collection's order
    std::string SelectedSetName;        // its selected entry
    // The opening and closing animation is drawn: minimise animation on and More/Less enabled.
    bool AnimationOn() const;

    // --- Fields of the base dialogs ----------------------------------------------------------
    TColParameterSet* FobjParameterSets = nullptr;  // not owned
    // The settings store the collection's sets are kept in (the workspace's), which the checks of
    // which batches and reports use a set read, and where a dialog keeps data of its own (the
    // calibration sets); given at construction; not owned.
    SettingsStore& ParameterStore;
    bool Accepted = false;
    std::function<void()> OnDialogClose;  // the dialog-closed event
    NotifyEvent FOnAction;
    // Set by the FOnAction handler when its computation brought no result (stopped by the user,
    // refused, or dropped because another was running); cleared by cmdActionClick.
    bool ActionWithoutResult = false;
    NotifyEvent FOnSaveToList;
    TRect FAnimationRect;
    std::uint8_t FScanAxis = 12;
    std::unique_ptr<TreatmentFormView> View;  // none in headless runs and tests
    // The name under which the dialog is known to the user batches (its action's name).
    std::string ActionName;
    // The user settings that the dialog's checks read and change (the document's, handed in by
    // the treatment, or those of the stored-set editor that made it); given at construction.
    TUserSettings& Settings;

    // --- Handlers ----------------------------------------------------------------------------
    // The collection must be set ("no object assigned to FobjParameterSets!!"); fills the set
    // list, FillFormControls, then as cmbParameterSetsChange; shows the view.
    virtual void FormShow();
    // Enables Replace and Save to List, shows the hourglass and fires FOnAction; the cursor is
    // restored and the dialog focused whatever happens (an error still passes on). An action
    // that brought no result (stopped, refused, failed: see ActionWithoutResult) leaves Replace
    // and Save to List as they were before it, so that a stopped first computation leaves
    // nothing to accept.
    virtual void cmdActionClick();
    // Disables Save to List (one scan per preview) and fires FOnSaveToList.
    virtual void cmdSaveToListClick();
    // Marks the dialog accepted and closes it.
    virtual void cmdAcceptClick();
    // Closes without the mark.
    void cmdCloseClick() { FormClose(); }
    // Hides the view and fires the dialog-closed event; a dialog that is closed already stays
    // closed (the event fires once).
    virtual void FormClose();
    bool Closed() const { return closed_; }
    // Folds or unfolds the set strip.
    void cmdLessClick();
    // The set list's text changed: Delete disabled for "Default", "Document" and empty.
    void cmbParameterSetsChange(const std::string& Text);
    // The user picked a set: it becomes current and "Last Used", the controls show it.
    void cmbParameterSetsClick(const std::string& Name);
    // Stores the controls as the set "Untitled", current and "Last Used".
    void SaveAsUntitled();
    // "Save Parameter Set as...": the view asks for a name (an existing one only after the
    // overwrite question); the controls are stored under it, the set becomes current and "Last
    // Used", and "Untitled" goes when it was the set being edited.
    void btnSaveClick();
    // Deletes the selected set (derived dialogs check its uses first).
    virtual void btnDeleteClick();

    // Builds a set named Name from the controls and stores it (current from then on).
    virtual void SaveFormControls(const std::string& Name) = 0;
    // Shows the collection's current set in the controls.
    virtual void FillFormControls() = 0;

protected:
    TUserSettings& UserSettings() const { return Settings; }
    void FillParameterSetList();
    void RefreshView();
    const SettingsStore& SetsStore() const { return ParameterStore; }
    // Deletes the selected set, disables Delete, refreshes list and "Last Used", refills.
    void DeleteSelectedSet();

private:
    std::string designedCaption_;
    bool editOnly_;
    bool closed_ = false;
};

// Builds the dialog logic of a treatment (and, in the program, its view).
using TreatmentFormFactory = std::function<std::unique_ptr<TfrmTreatment>(TTreatment& Treatment)>;
// Registers the factory of the treatment class ClassName; a second one for a class replaces the
// first (the Qt layer installs its factories over those of headless runs).
void RegisterTreatmentFormFactory(std::string_view ClassName, TreatmentFormFactory Factory);
// The factory of ClassName; empty when none.
TreatmentFormFactory FindTreatmentFormFactory(std::string_view ClassName);
void ClearTreatmentFormFactories();

}  // namespace qv

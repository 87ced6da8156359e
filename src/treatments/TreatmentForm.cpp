#include "treatments/TreatmentForm.h"

#include <map>
#include <string>
#include <utility>

#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "params/ParameterDialogRules.h"

namespace qv {

namespace {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const { return UpperCase(a) < UpperCase(b); }
};

std::map<std::string, TreatmentFormFactory, CaseInsensitiveLess>& Factories() {
    static std::map<std::string, TreatmentFormFactory, CaseInsensitiveLess> factories;
    return factories;
}

}  // namespace

TfrmTreatment::TfrmTreatment(std::string DesignedCaption, std::string ActionCaption_, bool EditOnly,
                             TUserSettings& Settings_, SettingsStore& Store)
    : ActionCaption(std::move(ActionCaption_)),
      AcceptCaption(ResText(Res::TreatmentReplace)),
      SaveToListCaption(ResText(Res::TreatmentSaveToList)),
      ParameterStore(Store),
      Settings(Settings_),
      designedCaption_(std::move(DesignedCaption)),
      editOnly_(EditOnly) {
    if (editOnly_) {
        ActionEnabled = false;
        LessEnabled = false;
        SavePanelFolded = false;
    }
}

TfrmTreatment::~TfrmTreatment() = default;

std::string TfrmTreatment::Caption() const {
    const std::string set = FobjParameterSets ? FobjParameterSets->GetCurrentName() : std::string();
    if (editOnly_) return ResText(Res::ParameterSetDialogEdit) + " - [" + set + "] ... " + designedCaption_;
    return designedCaption_ + " - [" + set + "]";
}

std::string TfrmTreatment::LessCaption() const {
    return SavePanelFolded ? ResText(Res::ParameterSetDialogMore) + " >>" : ResText(Res::ParameterSetDialogLess) + " <<";
}

bool TfrmTreatment::AnimationOn() const { return LessEnabled && IsMinAnimateOn(); }

void TfrmTreatment::RefreshView() {
    if (View) View->Refresh();
}

void TfrmTreatment::FillParameterSetList() {
    SetNames = FobjParameterSets->GetNames();
    SelectedSetName = FobjParameterSets->GetCurrentName();
}

void TfrmTreatment::FormShow() {
    QV_ASSERT(FobjParameterSets != nullptr, "no object assigned to FobjParameterSets!!");
    closed_ = false;
    FillParameterSetList();
    FillFormControls();
    cmbParameterSetsChange(SelectedSetName);
    if (View) View->ShowForm();
}

void TfrmTreatment::cmdActionClick() {
    struct Restore {
        TfrmTreatment& form;
        bool accept = form.AcceptEnabled;
        bool saveToList = form.SaveToListEnabled;
        bool result = false;
        ~Restore() {
            if (!result) {
                form.AcceptEnabled = accept;
                form.SaveToListEnabled = saveToList;
            }
            if (form.View) {
                form.View->SetBusy(false);
                form.View->FocusForm();
            }
            form.RefreshView();
        }
    } restore{*this};
    AcceptEnabled = true;
    SaveToListEnabled = true;
    ActionWithoutResult = false;
    if (View) View->SetBusy(true);
    if (FOnAction) FOnAction(*this);
    restore.result = !ActionWithoutResult;
}

void TfrmTreatment::cmdSaveToListClick() {
    SaveToListEnabled = false;
    RefreshView();
    if (FOnSaveToList) FOnSaveToList(*this);
}

void TfrmTreatment::cmdAcceptClick() {
    if (View) View->SetBusy(true);
    Accepted = true;
    FormClose();
}

void TfrmTreatment::FormClose() {
    if (closed_) return;
    closed_ = true;
    if (View) {
        View->SetBusy(false);
        View->HideForm();
    }
    if (OnDialogClose) OnDialogClose();
}

void TfrmTreatment::cmdLessClick() {
    SavePanelFolded = !SavePanelFolded;
    RefreshView();
}

void TfrmTreatment::cmbParameterSetsChange(const std::string& Text) {
    DeleteEnabled = !(Text.empty() || SameText(Text, "Default") || SameText(Text, "Document"));
    RefreshView();
}

void TfrmTreatment::cmbParameterSetsClick(const std::string& Name) {
    FobjParameterSets->SelectParameterSet(Name);
    FobjParameterSets->LastUsed = FobjParameterSets->GetCurrentName();
    FillParameterSetList();
    FillFormControls();
    cmbParameterSetsChange(SelectedSetName);
}

void TfrmTreatment::SaveAsUntitled() {
    if (!StoreUntitled(*FobjParameterSets, [this](const std::string& n) { SaveFormControls(n); })) return;
    DeleteEnabled = true;
    FillParameterSetList();
    FobjParameterSets->LastUsed = FobjParameterSets->GetCurrentName();
    RefreshView();
}

void TfrmTreatment::btnSaveClick() {
    if (!View) return;
    const std::string before = SelectedSetName;
    // Taken before the box opens: a dialog made without a store is a defect reported here, not
    // from inside the box's own handlers.
    const SettingsStore& store = SetsStore();
    const std::optional<std::string> name = View->AskSaveName(
        FobjParameterSets->GetNames(), before,
        [this, &store](const std::string& n) { return ConfirmSaveName(*FobjParameterSets, store, ActionName, n); });
    if (!name) return;
    StoreUnderName(*FobjParameterSets, before, *name, [this](const std::string& n) { SaveFormControls(n); });
    FillParameterSetList();
    cmbParameterSetsChange(SelectedSetName);
}

void TfrmTreatment::DeleteSelectedSet() {
    FobjParameterSets->DeleteParameterSet(SelectedSetName);
    DeleteEnabled = false;
    FillParameterSetList();
    FobjParameterSets->LastUsed = FobjParameterSets->GetCurrentName();
    FillFormControls();
    RefreshView();
}

void TfrmTreatment::btnDeleteClick() {
    // A set that user batches or reports name is deleted only when the user agrees.
    if (!ConfirmSetDeletion(SetsStore(), ActionName, SelectedSetName)) return;
    DeleteSelectedSet();
}


void RegisterTreatmentFormFactory(std::string_view ClassName, TreatmentFormFactory Factory) {
    Factories()[std::string(ClassName)] = std::move(Factory);
}

TreatmentFormFactory FindTreatmentFormFactory(std::string_view ClassName) {
    const auto it = Factories().find(std::string(ClassName));
    return it == Factories().end() ? TreatmentFormFactory{} : it->second;
}

void ClearTreatmentFormFactories() { Factories().clear(); }

}  // namespace qv

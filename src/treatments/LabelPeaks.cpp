#include "treatments/LabelPeaks.h"

#include <algorithm>
#include <exception>

#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "params/ParameterDialogRules.h"

namespace qv {

// ---- Dialog logic ------------------------------------------------------------------------------

TfrmLabelPeaks::TfrmLabelPeaks(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmTreatment(ResText(Res::LabelPeaksTitle), "", EditOnly, Settings, Store) {
    ActionName = "actLabelPeaks";
    ActionEnabled = false;
    SaveToListVisible = false;
    AcceptCaption = "OK";
    AcceptEnabled = !EditOnly;
    CloseCaption = EditOnly ? "Close" : "Cancel";
    AlignmentIndex = 0;
    SetTrackRange();
}

const std::vector<std::string>& TfrmLabelPeaks::LabelTypeItems() {
    static const std::vector<std::string> items{
        "Position",       "d-spacing [\xC5]", "Sine Square Th.",  "Peak Height [cts]", "Peak Height [cps]",
        "Peak Height [%]", "Peak Number",      "Reference Code",   "FWHM",              "Text",
        "Compound Name",  "Mineral Name",     "ICSD Name",        "Chemical Formula",  "Empirical Formula",
        "Space Group"};
    return items;
}
const std::vector<std::string>& TfrmLabelPeaks::SelectPeaksItems() {
    static const std::vector<std::string> items{"Included", "Excluded", "All"};
    return items;
}
const std::vector<std::string>& TfrmLabelPeaks::AlignmentItems() {
    static const std::vector<std::string> items{"Horizontal", "Vertical", "Angle"};
    return items;
}
const std::vector<std::string>& TfrmLabelPeaks::RestrictionItems() {
    static const std::vector<std::string> items{"First n &Peaks", "&n most intense Peaks", "Minimum Intensit&y [%]"};
    return items;
}

void TfrmLabelPeaks::SetTrackRange() {
    switch (AlignmentIndex) {
        case 1:
            TrackMin = -60, TrackMax = 60, TrackFrequency = 3;
            break;
        case 2:
            TrackMin = 0, TrackMax = 200, TrackFrequency = 10;
            break;
        default:
            TrackMin = -30, TrackMax = 30, TrackFrequency = 2;
            break;
    }
    TrackPosition = std::clamp(Alignments[static_cast<std::size_t>(AlignmentIndex)], TrackMin, TrackMax);
}

void TfrmLabelPeaks::UpdateRestrictionEdits() {
    switch (RestrictionIndex) {
        case 1:
        case 2:
            AllPeaksEnabled = false;
            FirstPeaksEnabled = false;
            StrongestPeaksEnabled = RestrictionIndex == 1;
            IntensityLimitEnabled = RestrictionIndex == 2;
            break;
        default:
            AllPeaksEnabled = true;
            FirstPeaksEnabled = !AllPeaks;
            if (AllPeaks) FirstPeaks = std::clamp(PeakCount, kFirstPeaksMin, kFirstPeaksMax);
            StrongestPeaksEnabled = false;
            IntensityLimitEnabled = false;
            break;
    }
}

void TfrmLabelPeaks::FillFormControls() {
    const TPSLabelPeaks& set = static_cast<const TColPSLabelPeaks&>(*FobjParameterSets).CurrentLabelSet();
    for (int i = 0; i < kLabelTypeItems; ++i) LabelChecked[static_cast<std::size_t>(i)] = set.LabelTypes.test(i + 1);
    SelectPeaksIndex = set.LabelIncludedPeaks && set.LabelExcludedPeaks ? 2 : (set.LabelIncludedPeaks ? 0 : 1);
    Alignments = {set.AlignmentHorizontal, set.AlignmentVertical, set.AlignmentAngle};
    SetTrackRange();
    AutoColor = set.AutomaticColor;
    LabelText = set.LabelText;
    Font = set.Font;
    RestrictionIndex = static_cast<int>(set.RestrictionType);
    switch (set.RestrictionType) {
        case lrMostIntensePeaks:
            StrongestPeaks = set.RestrictionValue;
            break;
        case lrMinIntensityPercent:
            IntensityLimit = set.RestrictionValue;
            break;
        default:
            AllPeaks = set.RestrictionValue == -1;
            if (!AllPeaks) FirstPeaks = set.RestrictionValue;
            break;
    }
    UpdateRestrictionEdits();
    RefreshView();
    if (OnSetChanged) OnSetChanged();
}

void TfrmLabelPeaks::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSLabelPeaks>();
    set->Name = Name;
    Alignments[static_cast<std::size_t>(AlignmentIndex)] = TrackPosition;
    set->AlignmentHorizontal = Alignments[0];
    set->AlignmentVertical = Alignments[1];
    set->AlignmentAngle = Alignments[2];
    set->AutomaticColor = AutoColor;
    set->LabelExcludedPeaks = SelectPeaksIndex != 0;
    set->LabelIncludedPeaks = SelectPeaksIndex != 1;
    set->RestrictionType = static_cast<TPeakLabelRestriction>(std::clamp(RestrictionIndex, 0, 2));
    switch (set->RestrictionType) {
        case lrMostIntensePeaks:
            set->RestrictionValue = StrongestPeaks;
            break;
        case lrMinIntensityPercent:
            set->RestrictionValue = IntensityLimit;
            break;
        default:
            set->RestrictionValue = AllPeaks ? -1 : FirstPeaks;
            break;
    }
    set->LabelText = LabelText;
    set->Font = Font;
    for (int i = 0; i < kLabelTypeItems; ++i)
        if (LabelChecked[static_cast<std::size_t>(i)]) set->LabelTypes.set(static_cast<std::size_t>(i + 1));
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
    if (OnSetChanged) OnSetChanged();
}

void TfrmLabelPeaks::StoreIfFocused(Control Which) {
    if (focus_[Which]) SaveAsUntitled();
    else RefreshView();
}

void TfrmLabelPeaks::LabelTypeClick(int Item, bool Checked) {
    if (Item < 0 || Item >= kLabelTypeItems) return;
    LabelChecked[static_cast<std::size_t>(Item)] = Checked;
    SaveAsUntitled();
}

void TfrmLabelPeaks::SelectPeaksChange(int Index) {
    SelectPeaksIndex = std::clamp(Index, 0, 2);
    SaveAsUntitled();
}

void TfrmLabelPeaks::AlignmentChange(int Index) {
    AlignmentIndex = std::clamp(Index, 0, 2);
    SetTrackRange();
    RefreshView();
}

void TfrmLabelPeaks::TrackBarChange(int Position) {
    TrackPosition = std::clamp(Position, TrackMin, TrackMax);
    if (focus_[ctTrackBar]) Alignments[static_cast<std::size_t>(AlignmentIndex)] = TrackPosition;
    StoreIfFocused(ctTrackBar);
}

void TfrmLabelPeaks::FirstPeaksChange(int Value) {
    FirstPeaks = std::clamp(Value, kFirstPeaksMin, kFirstPeaksMax);
    StoreIfFocused(ctFirstPeaks);
}

void TfrmLabelPeaks::StrongestPeaksChange(int Value) {
    StrongestPeaks = std::clamp(Value, kStrongestMin, kStrongestMax);
    StoreIfFocused(ctStrongestPeaks);
}

void TfrmLabelPeaks::IntensityLimitChange(int Value) {
    IntensityLimit = std::clamp(Value, kIntensityMin, kIntensityMax);
    StoreIfFocused(ctIntensityLimit);
}

void TfrmLabelPeaks::AutoColorClick(bool Checked) {
    AutoColor = Checked;
    StoreIfFocused(ctAutoColor);
}

void TfrmLabelPeaks::LabelTextChange(const std::string& Text, int& Caret) {
    const CleanedText cleaned = CleanParameterName(Text, Caret);
    LabelText = cleaned.Text;
    Caret = cleaned.Caret;
    StoreIfFocused(ctLabelText);
}

void TfrmLabelPeaks::RestrictionClick(int Index) {
    RestrictionIndex = std::clamp(Index, 0, 2);
    if (focus_[ctRestriction]) UpdateRestrictionEdits();
    StoreIfFocused(ctRestriction);
}

void TfrmLabelPeaks::AllPeaksClick(bool Checked) {
    AllPeaks = Checked;
    if (focus_[ctAllPeaks]) UpdateRestrictionEdits();
    StoreIfFocused(ctAllPeaks);
}

void TfrmLabelPeaks::FontChosen(const TLabelFont& NewFont) {
    Font = NewFont;
    SaveAsUntitled();
}

// ---- Worker ------------------------------------------------------------------------------------

TLabelPeaks::TLabelPeaks(TUserSettings& Settings, SettingsStore& Store)
    : Form(std::make_unique<TfrmLabelPeaks>(Settings, Store)), FColPSLabelPeaks(TColPSLabelPeaks::CreateBuiltIn()) {
    Form->FobjParameterSets = FColPSLabelPeaks.get();
    Form->OnDialogClose = [this] { FormClosed(); };
    Form->OnSetChanged = [this] {
        if (OnChange) OnChange(*this);
    };
}

TLabelPeaks::~TLabelPeaks() { Form.reset(); }

void TLabelPeaks::LoadParameterSets(const SettingsStore& Store) { FColPSLabelPeaks->LoadFrom(Store); }

bool TLabelPeaks::StoreParameterSets(SettingsStore& Store) const {
    if (FColPSLabelPeaks->StoredAsIs(Store)) return false;
    FColPSLabelPeaks->SaveTo(Store);
    return true;
}

void TLabelPeaks::AddParameterSet(std::unique_ptr<TPSLabelPeaks> Set) {
    FColPSLabelPeaks->StoreParameterSet(std::move(Set), Form->Settings);
}

void TLabelPeaks::ShowForm() {
    Form->PeakCount = PeakCount;
    if (!SameText(FColPSLabelPeaks->GetCurrentName(), "Document")) FColPSLabelPeaks->SelectParameterSet("Default");
    Form->FAnimationRect = AnimationRect;
    Form->FormShow();
}

void TLabelPeaks::FormClosed() {
    Accepted = Form->Accepted;
    if (Completion && OnCompleted) Completion->Post(OnCompleted);
}

}  // namespace qv

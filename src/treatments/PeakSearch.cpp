/*
 * Runs peak searches as numbered trials and turns the chosen trial into a peak table, a background
 * and an optional calculated profile. Preview, ExecuteBatch and the search service go through
 * RunTrial, which checks the scan, feeds the wrapper and appends peaks, background and parameters
 * under one shared index. TransferPeaks then rebuilds FPeakTable from the current trial, and
 * GenerateProfile draws from that table, so this order is fixed. Selecting an older trial in the
 * dialog repeats these two steps without a new search and brings its parameters back into the set
 * collection. Accept and WriteBackClassResults hand the outcome to the owner.
 */
#include "treatments/PeakSearch.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/Conversion.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "numerics/CalculatedProfile.h"
#include "numerics/CountInterpolation.h"
#include "numerics/GridResampling.h"
#include "numerics/KAlphaAssignment.h"

namespace qv {

// ---- Parameter set -----------------------------------------------------------------------------

std::string PeakSearchMethodText(EnmPeakSearchMethod Method) {
    switch (Method) {
        case pkTopOfSmoothedPeak: return ResText(Res::PeakSearchMethodTop);
        case pkMinimumSecondDerivative: return ResText(Res::PeakSearchMethodSecondDerivative);
    }
    throw Exception(ResText(Res::PeakSearchMethodNotCorrect));
}

// Fields 1 and 2 belong to the base text, so the search values start at field 3, in the order
// GetParameterValues writes them. An invalid method number raises before the ranges are checked.
// The set is returned only when both checks have passed.
std::unique_ptr<TPSPeakSearch> TPSPeakSearch::CreateFromString(const std::string& Name, const std::string& ValueText) {
    auto set = std::make_unique<TPSPeakSearch>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    set->MinSignificance = static_cast<float>(GetFloatValue(3, ValueText));
    set->MinTipWidth = static_cast<float>(GetFloatValue(4, ValueText));
    set->MaxTipWidth = static_cast<float>(GetFloatValue(5, ValueText));
    set->PeakBaseWidth = static_cast<float>(GetFloatValue(6, ValueText));
    set->Method = IntToPeakSearchMethod(GetIntegerValue(7, ValueText));
    CheckStoredSearchValues(set->MinSignificance, set->MinTipWidth, set->MaxTipWidth, set->PeakBaseWidth, Name);
    return set;
}

void CheckStoredSearchValues(float Significance, float MinTip, float MaxTip, float BaseWidth, const std::string& SetName) {
    const float values[4] = {Significance, MinTip, MaxTip, BaseWidth};
    const Res captions[4] = {Res::PeakSearchMinSignificance, Res::PeakSearchMinTipWidth, Res::PeakSearchMaxTipWidth,
                             Res::PeakSearchPeakBaseWidth};
    // The values, captions and kPeakSearchValueRanges are matched by position, so a change of
    // order in one of them must be made in all three.
    for (int i = 0; i < 4; ++i) CheckStoredValue(values[i], kPeakSearchValueRanges[i], SetName, ResText(captions[i]));
}

std::string TPSPeakSearch::GetInfo() const {
    return QuoteParameterValues(ResText(Res::PeakSearchMinSignificance) + " = " + FormatFixed(MinSignificance, 2) + ";" +
                                ResText(Res::PeakSearchMinTipWidth) + " = " + FormatFixed(MinTipWidth, 2) + ";" +
                                ResText(Res::PeakSearchMaxTipWidth) + " = " + FormatFixed(MaxTipWidth, 2) + ";" +
                                ResText(Res::PeakSearchPeakBaseWidth) + " = " + FormatFixed(PeakBaseWidth, 2) + ";" +
                                ResText(Res::PeakSearchMethod) + " = " + PeakSearchMethodText(Method) + ";" +
                                ModificationInfo());
}

// The order and the number of fields must stay in step with CreateFromString. Two decimals are
// kept, so a significance of 0.678 is stored as 0.68 and comes back as that.
std::string TPSPeakSearch::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendField(text, FormatFixed(MinSignificance, 2));
    AppendField(text, FormatFixed(MinTipWidth, 2));
    AppendField(text, FormatFixed(MaxTipWidth, 2));
    AppendField(text, FormatFixed(PeakBaseWidth, 2));
    AppendIntField(text, PeakSearchMethodToInt(Method));
    return text;
}

// The copy constructor takes over the base fields as well as the search values; only the name
// differs afterwards.
std::unique_ptr<TParameterSet> TPSPeakSearch::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSPeakSearch>(*this);
    copy->Name = Name;
    return copy;
}

// ---- Treatment ---------------------------------------------------------------------------------

TPeakSearch::TPeakSearch(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSPeakSearch::CreateBuiltIn();
    FNoKAlpha2 = false;
    // Cleared with the factory defaults: the inputs of a run replace the whole table.
    InitPeakTable(FPeakTable, kDefaultEtaParameter, TInstrumentDefaults{});
}

const TColPSPeakSearch& TPeakSearch::Sets() const { return static_cast<const TColPSPeakSearch&>(*FobjColParameterSet); }

// A wrapper set by the owner takes precedence over the shared instance. RunTrial writes its inputs
// into whichever one this returns, so values left there by another user are replaced before each
// search.
TPeakSearchDLLWrapper& TPeakSearch::Wrapper() const {
    return FWrapper ? *FWrapper : TPeakSearchDLLWrapper::GetInstance();
}

void TPeakSearch::TakeClassInputs(const TreatmentInputs& Inputs) {
    FOptions = Inputs.Options;
    FPeakTable = Inputs.PeakTable;
    FProfileShape = Inputs.ProfileShape;
}

// Works on the backed-up Org scan with the current parameter set. Every refusal and the
// cancellation check come before FTrialCount is raised, so a search that fails leaves the list of
// trials and the current trial as they were.
bool TPeakSearch::RunTrial() {
    const TColPSPeakSearch& sets = Sets();
    CheckPeakSearchScan(FudtIntensitiesOrg, FStartPositionOrg, FEndPositionOrg, FStepOrg);
    // An empty background is allowed and means that the search is to determine one itself. A given
    // one must match point by point, because it becomes the trial's background unchanged.
    if (!FudtBackIntensitiesOrg.empty() && FudtBackIntensitiesOrg.size() != FudtIntensitiesOrg.size())
        throw Exception(ResText(Res::ScanBackgroundLengthDiffers));
    // Both comparisons are strict: widths of 0.5, 1 and 2 pass, while 1, 1 and 2 are refused.
    // Written as negated "greater than", the test also refuses a value that is not a number.
    if (!(sets.GetMaxTipWidth() > sets.GetMinTipWidth()) || !(sets.GetPeakBaseWidth() > sets.GetMaxTipWidth())) {
        FudtBasePointIndices.clear();
        FudtBasePointValues.clear();
        return false;
    }
    TPeakSearchDLLWrapper& w = Wrapper();
    w.MinSignificance = sets.GetMinSignificance();
    w.MinTipWidth = sets.GetMinTipWidth();
    w.MaxTipWidth = sets.GetMaxTipWidth();
    w.MaxBaseWidth = sets.GetPeakBaseWidth();
    w.SetPeakLocationType(PeakSearchMethodToInt(sets.GetMethod()));
    SetPeakSearchScan(w, FudtIntensitiesOrg, FStartPositionOrg, FEndPositionOrg, FStepOrg);
    w.SetBackgroundIntensities(FudtBackIntensitiesOrg);
    // Set for each search, because the wrapper outlives it and would otherwise keep the choice of
    // the search before.
    w.UseBackground = !FudtBackIntensitiesOrg.empty();
    w.NoKAlpha2 = FNoKAlpha2;
    w.Execute(Operation());
    // A stopped search adds no trial.
    StopIfCancelled();

    // Despite its name, FTrialCount holds the index of the newest trial: it starts at -1, so the
    // first search gets n = 0 and the arrays below grow to n + 1 = 1 entry.
    const std::int32_t n = ++FTrialCount;
    TDynamicIntegerarray background;
    if (!FudtBackIntensitiesOrg.empty()) {
        // The wrapper keeps the base points of an earlier search then: they belong to no trial.
        FudtBasePointValues.clear();
        FudtBasePointIndices.clear();
        background = FudtBackIntensitiesOrg;
    } else {
        // The search returns the background only as base points. They are interpolated into an
        // array with one value per scan point, the length that GenerateProfile asserts later.
        FudtBasePointValues = w.GetBackgroundValues();
        FudtBasePointIndices = w.GetBackgroundIndices();
        background.assign(FudtIntensitiesOrg.size(), 0);
        InterpolateBasePoints(FudtBasePointValues, FudtBasePointIndices, background);
    }
    FudtTrialBackgrounds.resize(static_cast<std::size_t>(n) + 1);
    FudtTrialBackgrounds[static_cast<std::size_t>(n)] = std::move(background);
    FudtTrialPeaks.resize(static_cast<std::size_t>(n) + 1);
    FudtTrialPeaks[static_cast<std::size_t>(n)] = w.GetPeaks();
    FudtTrialParams.resize(static_cast<std::size_t>(n) + 1);
    // The values are stored next to the set name because the named set can be changed or removed
    // after the search; SelectTrial compares the two.
    FudtTrialParams[static_cast<std::size_t>(n)] = {sets.GetCurrentName(), sets.GetMinSignificance(),
                                                    sets.GetMinTipWidth(),  sets.GetMaxTipWidth(),
                                                    sets.GetPeakBaseWidth(), sets.GetMethod()};
    // The new trial becomes current before the dialog hears of it. AddTrial selects its own last
    // entry, so list index and trial index agree as long as each trial is reported. A run without
    // this dialog skips the step.
    FCurrentTrial = n;
    if (auto* form = dynamic_cast<TfrmPeakSearch*>(FobjTreatmentForm.get())) form->AddTrial();
    return true;
}

TDynamicIntegerarray TPeakSearch::GetTrialBackground() const {
    // Before the first finished search FCurrentTrial is -1, and the result is an empty array
    // instead of an access out of range. GetTrialPeaks follows the same rule.
    if (FCurrentTrial < 0 || static_cast<std::size_t>(FCurrentTrial) >= FudtTrialBackgrounds.size()) return {};
    return FudtTrialBackgrounds[static_cast<std::size_t>(FCurrentTrial)];
}

TDynamicPeaksInfoarray TPeakSearch::GetTrialPeaks() const {
    if (FCurrentTrial < 0 || static_cast<std::size_t>(FCurrentTrial) >= FudtTrialPeaks.size()) return {};
    return FudtTrialPeaks[static_cast<std::size_t>(FCurrentTrial)];
}

// Rebuilds the table from the current trial. Without one both copies are empty and the table ends
// with no peaks. Rows above NOOFPEAKS are not cleared here, so readers must stop at that count.
void TPeakSearch::TransferPeaks() {
    const TDynamicPeaksInfoarray peaks = GetTrialPeaks();
    const TDynamicIntegerarray background = GetTrialBackground();
    const float eta = FProfileShape;
    TPeakTable& t = FPeakTable;
    t.NOOFPEAKS = 0;
    t.AREAMAX = 0;
    for (const TPeaksInfo& peak : peaks) {
        // Peaks beyond the capacity of the table are dropped in the order the search delivered
        // them, not by height.
        if (t.NOOFPEAKS >= kMaxPeaks) break;
        // Rows count from 1: the first peak raises NOOFPEAKS to 1 and is written to row 1.
        const std::int32_t p = ++t.NOOFPEAKS;
        const float h = peak.Height;
        const auto tip = static_cast<float>(peak.TipWidth);
        t.TWOTHETA[p] = peak.Position;
        t.PEAKHEIGHT[p] = h;
        t.SIGNIFICANCE[p] = peak.Significance;
        t.TIPWIDTH[p] = tip;
        t.PEAKBACKGR[p] = static_cast<float>(IntensityAtPosition(background, peak.Position, FStartPositionOrg, FStepOrg));
        t.FWHM[p] = tip * FOptions.TIPWIDTHTOFWHM;
        // The area is estimated from height and tip width alone: a height of 100 and a tip width
        // of 0.1 give 1.6 * 100 * 0.1 = 16.
        t.AREA[p] = 1.6f * h * tip;
        t.PROFILEETA[p] = eta;
        t.SOURCE[p] = 3;
        t.AREAMAX = std::max(t.AREAMAX, h);
        // With monochromatic radiation the status is final here. Otherwise it starts at 0 and
        // AssignKAlphaPeaks works on it once the table is filled.
        t.ALPHA2[p] = FOptions.MONOCHROM ? 1 : 0;
        t.H[p] = t.K[p] = t.L[p] = 100;
        t.MULT[p] = 0;
        t.INCLUDED[p] = true;
    }
    if (!FOptions.MONOCHROM) {
        // The instrument defaults of the settings the runner handed over.
        AssignKAlphaPeaks(1, t, FOptions, FStartPositionOrg, FEndPositionOrg, FStepOrg, UserSettings().InstrumentDefaults);
        bool partnerSeen = false;
        // The row order matters. Rows with status 3 ahead of the first 2 keep it and are scaled;
        // later ones become 1 and keep their area. Statuses 3, 2, 3 thus end as 3, 2, 1, with only
        // the first row scaled.
        for (std::int32_t p = 1; p <= t.NOOFPEAKS; ++p) {
            if (t.ALPHA2[p] == 2) partnerSeen = true;
            if (partnerSeen && t.ALPHA2[p] == 3) t.ALPHA2[p] = 1;
            if (t.ALPHA2[p] == 3) {
                // Reduces the area to one part in 1 + ratio, then by a fixed factor. With a ratio
                // of 0.5, an area of 150 becomes 150 / 1.5 * 0.91 = 91.
                t.AREA[p] = t.AREA[p] / (FOptions.KA2KA1RATIO + 1) * 0.91f;
                t.FWHM[p] = t.FWHM[p] * 0.82f;
            }
        }
    }
    // The largest area of the new table, which the views show the areas against (AREAMAX
    // follows it when they draw the whole scan): left as the replaced table had it, a document
    // would read 0 (or the old peaks' value) until it is saved and read again, where the reader
    // raises it to every area.
    t.AREAMAXORG = 0;
    // Runs after the scaling above, which lowers some areas; taken earlier, the maximum could
    // exceed every area in the table.
    for (std::int32_t p = 1; p <= t.NOOFPEAKS; ++p) t.AREAMAXORG = std::max(t.AREAMAXORG, t.AREA[p]);
}

// Needs TransferPeaks first, because the profile is drawn from FPeakTable and only the background
// comes from the trial. Without a current trial the background is empty and the length assertion
// fails for any scan with points.
void TPeakSearch::GenerateProfile() {
    const TDynamicIntegerarray background = GetTrialBackground();
    FudtCalcIntensities.assign(FudtIntensitiesOrg.size(), 0);
    AddPeakProfiles(FPeakTable, FOptions, FProfileShape, UserSettings().InstrumentDefaults,
                    ProfileGrid{FStartPositionOrg, FEndPositionOrg, FStepOrg, 0}, FudtCalcIntensities);
    QV_ASSERT(background.size() == FudtCalcIntensities.size(), ResText(Res::PeakSearchProfileLength));
    for (std::size_t k = 0; k < FudtCalcIntensities.size(); ++k)
        FudtCalcIntensities[k] = ClampToInt32(static_cast<std::int64_t>(FudtCalcIntensities[k]) + background[k]);
}

// A refused width condition or a stopped search returns before TransferPeaks, so the table and
// profile on display stay. Other exceptions pass to the caller. FOnPreview comes last, when table,
// profile and background belong to the same trial.
bool TPeakSearch::Preview() {
    OperationScope operation(*this);
    try {
        if (!RunTrial()) {
            ShowWarning(Context().Notify, ResText(Res::PeakWidthCondition));
            return false;
        }
    } catch (const OperationStopped&) {
        // The peaks and background shown before stay.
        SayStopped();
        return false;
    }
    TransferPeaks();
    if (FGenerateProfile) GenerateProfile();
    FudtBackIntensities = GetTrialBackground();
    if (FOnPreview) FOnPreview(*this);
    return true;
}

void TPeakSearch::SaveTrialAsParameterSet() {
    // Without a finished trial there is nothing to store, and the collection keeps its current
    // set.
    if (FCurrentTrial < 0 || static_cast<std::size_t>(FCurrentTrial) >= FudtTrialParams.size()) return;
    const TTempPSParam& trial = FudtTrialParams[static_cast<std::size_t>(FCurrentTrial)];
    auto set = std::make_unique<TPSPeakSearch>();
    set->Name = "Untitled";
    set->MinSignificance = trial.MinSignificance;
    set->MinTipWidth = trial.MinTipWidth;
    set->MaxTipWidth = trial.MaxTipWidth;
    set->PeakBaseWidth = trial.PeakBaseWidth;
    set->Method = trial.Method;
    FobjColParameterSet->StoreParameterSet(std::move(set), UserSettings());
}

void TPeakSearch::SelectTrial() {
    auto* form = dynamic_cast<TfrmPeakSearch*>(FobjTreatmentForm.get());
    // FTrialCount is the last valid index, not a count, so an index equal to it is accepted.
    if (!form || form->FTrialIndex < 0 || form->FTrialIndex > FTrialCount) return;
    FCurrentTrial = form->FTrialIndex;
    TransferPeaks();
    if (FGenerateProfile) GenerateProfile();
    FudtBackIntensities = GetTrialBackground();
    const TTempPSParam& trial = FudtTrialParams[static_cast<std::size_t>(FCurrentTrial)];
    const TColPSPeakSearch& sets = Sets();
    // The selection runs first, so the comparisons read the set just selected. If two trials ran
    // as "Untitled" with significances 1 and 2, picking the first finds 2 in the collection, and
    // the trial's own values are stored as "Untitled" again. Exact comparison works because the
    // trial holds plain copies.
    if (!FobjColParameterSet->SelectParameterSet(trial.SetName) || sets.GetMinSignificance() != trial.MinSignificance ||
        sets.GetMinTipWidth() != trial.MinTipWidth || sets.GetMaxTipWidth() != trial.MaxTipWidth ||
        sets.GetPeakBaseWidth() != trial.PeakBaseWidth || sets.GetMethod() != trial.Method)
        SaveTrialAsParameterSet();
    // Comes after the collection has settled on its current set, since the dialog refills its list
    // and edits from there.
    form->RefreshParameterSets();
    if (FOnPreview) FOnPreview(*this);
}

void TPeakSearch::PrepareForm() {
    TTreatment::PrepareForm();
    if (auto* form = dynamic_cast<TfrmPeakSearch*>(FobjTreatmentForm.get())) {
        // The callback holds a plain pointer to this treatment, which must therefore exist for as
        // long as the dialog can report a selection.
        form->FOnTrialSelected = [this] { SelectTrial(); };
        // Must be set before FormShow, which chooses the caption of the accept button by it.
        form->FHasPeaks = FPeakTable.NOOFPEAKS > 0;
    }
}

void TPeakSearch::Accept() {
    // A missing dialog, a cancelled one and one without a finished trial all count as not
    // executed. The owner is still notified and the completion still posted, so it must look at
    // FExecuted.
    FExecuted = FobjTreatmentForm && FobjTreatmentForm->Accepted && FCurrentTrial >= 0;
    UpdateInfo();
    if (FOnAccept) FOnAccept(*this);
    if (FCompletion && FOnCompleted) FCompletion->Post(FOnCompleted);
}

void TPeakSearch::ExecuteBatch(const std::string& SetName) {
    OperationScope operation(*this);
    RunBatchStep(SetName, [this] {
        // RunTrial reads the Org fields, so the backup has to come before it.
        BackupData();
        if (RunTrial()) {
            TransferPeaks();
            if (FGenerateProfile) GenerateProfile();
            FudtBackIntensities = GetTrialBackground();
            UpdateInfo();
            FExecuted = true;
        } else {
            // With an unsuitable width condition the peak table stays untouched, and the status
            // text tells the reason instead of a warning window.
            FExecuted = false;
            FStatus = StatusItem(ResText(Res::PeakSearchSetNotCorrect));
        }
    });
}

void TPeakSearch::WriteBackClassResults(TreatmentTargets& Targets) {
    Targets.PeakTable = FPeakTable;
    // Sorts the target's copy over rows 1 to NOOFPEAKS; FPeakTable itself keeps the order of the
    // search.
    if (Targets.PeakTable.NOOFPEAKS > 1) SortPeakTable(Targets.PeakTable, 1, Targets.PeakTable.NOOFPEAKS);
}

// ---- Dialog logic ------------------------------------------------------------------------------

void CheckPeakSearchScan(const TDynamicIntegerarray& Counts, float Start, float End, float Step) {
    if (Counts.size() < 2) throw Exception(ResText(Res::ScanTooFewPoints));
    CheckScanStep(Step);
    // The negated form refuses equal limits and also a limit that is not a number.
    if (!(Start < End)) throw Exception(ResText(Res::ScanRangeInvalid));
}

void SetPeakSearchScan(TPeakSearchDLLWrapper& Wrapper, const TDynamicIntegerarray& Counts, float Start, float End,
                       float Step) {
    // Repeated here for callers that come without RunTrial. It throws before any field of the
    // wrapper changes.
    CheckPeakSearchScan(Counts, Start, End, Step);
    Wrapper.StartAngle = Start;
    Wrapper.EndAngle = End;
    Wrapper.StepSize = Step;
    const auto [low, high] = std::minmax_element(Counts.begin(), Counts.end());
    Wrapper.MinIntensity = low == Counts.end() ? 0.0f : static_cast<float>(*low);
    Wrapper.MaxIntensity = high == Counts.end() ? 0.0f : static_cast<float>(*high);
    Wrapper.SetIntensities(Counts);
}

TfrmPeakSearchValues::TfrmPeakSearchValues(std::string DesignedCaption, std::string ActionCaption, bool EditOnly,
                                           double SignificanceStart, TUserSettings& Settings, SettingsStore& Store)
    : TfrmTreatment(std::move(DesignedCaption), std::move(ActionCaption), EditOnly, Settings, Store) {
    // These starts, the Field values and the ranges share one order. The limits of each edit are
    // set before its start value is shown.
    const double starts[4] = {SignificanceStart, 0, 1, 2};
    for (int i = 0; i < 4; ++i) {
        SlitEdit& edit = EditOf(static_cast<Field>(i));
        edit.Minimum = kPeakSearchValueRanges[i].Minimum;
        edit.Maximum = kPeakSearchValueRanges[i].Maximum;
        edit.Show(starts[i]);
    }
}

const SlitEdit& TfrmPeakSearchValues::EditOf(Field Which) const {
    switch (Which) {
        case MinSignificance: return SignificanceEdit;
        case MinTipWidth: return MinTipWidthEdit;
        case MaxTipWidth: return MaxTipWidthEdit;
        // The last field leaves the switch and is served by the return below, which gives every
        // path a result.
        case PeakBaseWidth: break;
    }
    return PeakBaseWidthEdit;
}

SlitEdit& TfrmPeakSearchValues::EditOf(Field Which) {
    // Removing const is allowed because this overload is only called on an object that is not
    // const.
    return const_cast<SlitEdit&>(static_cast<const TfrmPeakSearchValues&>(*this).EditOf(Which));
}

void TfrmPeakSearchValues::EditTyped(Field Which, const std::string& Text) {
    SlitEdit& edit = EditOf(Which);
    edit.Text = Text;
    double value = 0;
    // Only the value is limited, the text stays as typed: 1.5 in the minimum tip width gives the
    // value 0.97, and "abc" gives 0. Nothing is stored until EditLeft.
    edit.Value = TryStrToFloatPoint(Trim(Text), value) ? std::clamp(value, edit.Minimum, edit.Maximum) : edit.Minimum;
}

void TfrmPeakSearchValues::EditLeft(Field Which) {
    SlitEdit& edit = EditOf(Which);
    edit.Show(edit.Value);
    // Shown digits may be fewer than the typed ones. Reading them back before the set is saved
    // makes the stored number the one on display.
    edit.TakeShownValue();
    SaveAsUntitled();
}

std::string TfrmPeakSearchValues::WidthLabel(Field Which) const {
    const Res captions[4] = {Res::PeakSearchLabelMinSignificance, Res::PeakSearchLabelMinTipWidth,
                             Res::PeakSearchLabelMaxTipWidth, Res::PeakSearchLabelPeakBaseWidth};
    const std::string caption = ResText(captions[Which]);
    if (Which == MinSignificance) return caption;
    return FScanAxis == 12 ? caption + ":" : caption + " " + ScanAxisUnit(FScanAxis) + ":";
}

void TfrmPeakSearchValues::ShowValues(float Significance, float MinTip, float MaxTip, float BaseWidth) {
    SignificanceEdit.Show(Significance);
    MinTipWidthEdit.Show(MinTip);
    MaxTipWidthEdit.Show(MaxTip);
    PeakBaseWidthEdit.Show(BaseWidth);
}

float TfrmPeakSearchValues::ValueOf(Field Which, float Fallback) const {
    const SlitEdit& edit = EditOf(Which);
    return edit.Value ? static_cast<float>(*edit.Value) : Fallback;
}

TfrmPeakSearch::TfrmPeakSearch(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmPeakSearchValues(ResText(Res::PeakSearchCaption), ResText(Res::PeakSearchAction),
                           EditOnly, 0.7, Settings, Store) {
    ActionName = "actSearchPeaks";
    SaveToListVisible = false;
    // The position in this list is the method number that FillFormControls and SaveFormControls
    // convert, so the order must follow PeakSearchMethodToInt.
    Methods = {PeakSearchMethodText(pkTopOfSmoothedPeak), PeakSearchMethodText(pkMinimumSecondDerivative)};
}

void TfrmPeakSearch::FormShow() {
    AcceptCaption = FHasPeaks ? ResText(Res::TreatmentReplace) : ResText(Res::PeakSearchAcceptNoPeaks);
    TfrmTreatment::FormShow();
}

void TfrmPeakSearch::FillFormControls() {
    const auto& sets = dynamic_cast<const TColPSPeakSearch&>(*FobjParameterSets);
    ShowValues(sets.GetMinSignificance(), sets.GetMinTipWidth(), sets.GetMaxTipWidth(), sets.GetPeakBaseWidth());
    MethodIndex = PeakSearchMethodToInt(sets.GetMethod());
    RefreshView();
}

void TfrmPeakSearch::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSPeakSearch>();
    set->Name = Name;
    // An edit without a value keeps the default of the new set: an empty significance is stored as
    // 1, not as 0.
    set->MinSignificance = ValueOf(MinSignificance, set->MinSignificance);
    set->MinTipWidth = ValueOf(MinTipWidth, set->MinTipWidth);
    set->MaxTipWidth = ValueOf(MaxTipWidth, set->MaxTipWidth);
    set->PeakBaseWidth = ValueOf(PeakBaseWidth, set->PeakBaseWidth);
    set->Method = IntToPeakSearchMethod(MethodIndex);
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

void TfrmPeakSearch::cmbPSMethodClick(int Index) {
    if (Index < 0 || Index >= static_cast<int>(Methods.size())) return;
    MethodIndex = Index;
    SaveAsUntitled();
}

void TfrmPeakSearch::AddTrial() {
    TrialsEnabled = true;
    // The label is built before the entry is added: with an empty list it ends in 1, while the
    // index selected below is 0.
    Trials.push_back(ResText(Res::PeakSearchTrial) + std::to_string(Trials.size() + 1));
    FTrialIndex = static_cast<std::int32_t>(Trials.size()) - 1;
    RefreshView();
}

void TfrmPeakSearch::cmbTrialsClick(int Index) {
    // A list without a selection may report a negative index; it is ignored, and the trial shown
    // before stays current.
    if (Index < 0 || Index >= static_cast<int>(Trials.size())) return;
    FTrialIndex = Index;
    if (FOnTrialSelected) FOnTrialSelected();
}

void TfrmPeakSearch::RefreshParameterSets() {
    FillParameterSetList();
    FillFormControls();
    cmbParameterSetsChange(SelectedSetName);
    RefreshView();
}

// ---- Service -----------------------------------------------------------------------------------

TDynamicPeaksInfoarray TreatmentPeakSearchService::SearchPeaks(const TDynamicIntegerarray& Counts, float Step,
                                                               float Start, float End,
                                                               const std::string& ParameterSetName) {
    // Each call uses a fresh treatment, so its trials start at index 0 and nothing carries over
    // from an earlier call. No class inputs are taken, so the options keep their defaults; they
    // affect the peak table, not the peaks returned.
    TPeakSearch search(Context);
    search.LoadParameterSets(Context.Store);
    search.FWrapper = Wrapper;
    search.FGenerateProfile = false;
    search.FudtIntensities = Counts;
    search.FStartPosition = Start;
    search.FStep = Step;
    search.FEndPosition = End;
    search.ExecuteBatch(ParameterSetName);
    // Returned as a copy, since the treatment ends with this call. If the width condition refused
    // the search, no trial exists and the result is empty.
    return search.GetTrialPeaks();
}

}  // namespace qv

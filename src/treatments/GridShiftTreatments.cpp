/*
 * Moves the counts, deviations and peaks of a scan to new positions, for three treatments:
 * interpolation to another step size, correction of a sample displacement, and correction of a
 * strain caused by temperature or pressure. The arrays go through two helpers that describe the
 * untreated range as a scan record, let the grid code resample it, and write the resulting start,
 * end and step back into the treatment. Because the helpers start from the Org fields, which stay
 * unchanged here, arrays treated one after another begin from the same range. The two shifts share
 * a base that also cuts off ends without measured data and moves peaks directly by the shift
 * formula. The parameter sets turn their values into text and back, and the dialogs edit these
 * sets.
 */
#include "treatments/GridShiftTreatments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/MeasurementParameter.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "numerics/GridResampling.h"
#include "treatments/RealEdit.h"

namespace qv {

// ---- The grid ------------------------------------------------------------------------------------

namespace {

// The scan record of the untreated range of a treatment, with Points points.
TMeasurementParameter UntreatedRange(const TTreatment& Treatment, float StepTime, std::size_t Points) {
    // Both the plain and the ORG fields get the untreated limits, so the record describes a scan
    // that has not been corrected yet. Points has to be the length of the array that is put into
    // the record or resampled along with it.
    TMeasurementParameter scan;
    scan.SCANNAME = "anchor scan";
    scan.STARTPOSITIONORG = scan.STARTPOSITION = Treatment.FStartPositionOrg;
    scan.ENDPOSITIONORG = scan.ENDPOSITION = Treatment.FEndPositionOrg;
    scan.STEP = Treatment.FStepOrg;
    scan.SCANSTEPTIME = StepTime;
    scan.GONIORADIUS = Treatment.FGonioRadius;
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = static_cast<std::int32_t>(Points);
    return scan;
}

}  // namespace

void CheckTreatmentGrid(const TTreatment& Treatment, bool Correct, float NewStep) {
    // A correction may come without a step of its own: the shifts pass -1, and the untreated step
    // is then checked against itself. Writing !(NewStep > 0) covers NaN as well as zero and
    // negative values. Without Correct, NewStep is passed on as it is.
    CheckGridSteps(Treatment.FStepOrg, Correct && !(NewStep > 0) ? Treatment.FStepOrg : NewStep);
}

// Resamples Counts in place and returns the step time that belongs to the new grid. The caller
// decides whether to keep that time: the interpolation stores it, the position shifts ignore it.
float PutTreatmentArrayOnGrid(TTreatment& Treatment, TDynamicIntegerarray& Counts, float StepTime, bool Correct,
                              const TCalibrationSet& Correction, std::int32_t Mode, float NewStep) {
    // Checked while Counts still owns its data, so a failure here leaves both the array and the
    // treatment untouched.
    CheckTreatmentGrid(Treatment, Correct, NewStep);
    // The record takes Counts.size(), so it must be built before the array is moved away in the
    // next statement.
    TMeasurementParameter scan = UntreatedRange(Treatment, StepTime, Counts.size());
    scan.IOBS = std::move(Counts);
    try {
        // The same record is passed for all three scan arguments, so the result is found in scan
        // afterwards. A failed run must not reach the assignments below, or the treatment would
        // carry limits that do not fit its array.
        CombineScansOnGrid(scan, scan, scan, false, Correct, Correction, Mode, NewStep, 0,
                           Treatment.UserSettings().InstrumentDefaults, Treatment.Context().Notify);
    } catch (...) {
        Counts = std::move(scan.IOBS);  // a failed run leaves the array as it was
        throw;
    }
    Counts = std::move(scan.IOBS);
    // The new limits are read from the ORG fields of the record and go to the current fields of
    // the treatment. Its own Org fields stay as they are, because the next array is resampled from
    // them.
    Treatment.FStartPosition = scan.STARTPOSITIONORG;
    Treatment.FEndPosition = scan.ENDPOSITIONORG;
    Treatment.FStep = scan.STEP;
    return scan.SCANSTEPTIME;
}

// The source is FudtESDOrg, not FudtESD, so a repeated call does not resample values that were
// already resampled. Without original deviations nothing changes, the grid fields included.
void PutTreatmentESDOnGrid(TTreatment& Treatment, float StepTime, bool Correct, const TCalibrationSet& Correction,
                           std::int32_t Mode, float NewStep) {
    if (Treatment.FudtESDOrg.empty()) return;
    CheckTreatmentGrid(Treatment, Correct, NewStep);
    // Deviations are resampled as they are: rounded to integers, those of low counts (1.41 for
    // 2 counts) would be lost.
    TMeasurementParameter scan = UntreatedRange(Treatment, StepTime, Treatment.FudtESDOrg.size());
    // Works on a copy: FudtESD and the grid fields are replaced after the resampling has
    // succeeded, and the original deviations remain available.
    TDynamicSinglearray values = Treatment.FudtESDOrg;
    PutValuesOnGrid(scan, values, Correct, Correction, Mode, NewStep, Treatment.UserSettings().InstrumentDefaults,
                    Treatment.Context().Notify);
    Treatment.FudtESD = std::move(values);
    Treatment.FStartPosition = scan.STARTPOSITIONORG;
    Treatment.FEndPosition = scan.ENDPOSITIONORG;
    Treatment.FStep = scan.STEP;
}

bool ScanAxisAllowsShift(std::uint8_t ScanAxis, std::string& Status) {
    // The axes 3 to 10 are refused, both ends included. Status is written on refusal and otherwise
    // keeps its old text.
    if (ScanAxis < 3 || ScanAxis > 10) return true;
    Status = AxisNotAllowedStatus(ScanAxis);
    return false;
}

namespace {

// A correction record that carries one parameter in the first entry of its linear list.
TCalibrationSet ParameterRecord(float value) {
    // The record serves as a carrier here: the mode passed along with it makes the grid code take
    // the entry as a displacement or a strain, not as a polynomial coefficient.
    TCalibrationSet record;
    record.Linear[0] = value;
    return record;
}

const TCalibrationSet& NoCorrection() {
    // One shared, default-constructed record for calls that pass Correct = false but still need a
    // reference.
    static const TCalibrationSet none;
    return none;
}

}  // namespace

// ---- Step-size interpolation --------------------------------------------------------------------

float InterpolStepToStep(std::int32_t Code) {
    // The code is the index: 7 gives 0.01 and 22 gives 1.0. The bound in the check below has to
    // follow the table, which has 23 entries. Code 0 returns 0, which is not a usable step but the
    // mark for a derived one.
    static constexpr float steps[] = {0,    0.004f, 0.005f, 0.006f, 0.007f, 0.008f, 0.009f, 0.01f,
                                      0.012f, 0.015f, 0.02f, 0.025f, 0.03f, 0.035f, 0.04f, 0.045f,
                                      0.05f,  0.1f,   0.2f,  0.3f,   0.4f,  0.5f,   1.0f};
    if (Code < 0 || Code > 22) Fail(ResText(Res::InterpolStepInvalid));
    return steps[Code];
}

std::unique_ptr<TPSInterpolatePSDStepSize> TPSInterpolatePSDStepSize::CreateFromString(const std::string& Name,
                                                                                       const std::string& ValueText) {
    auto set = std::make_unique<TPSInterpolatePSDStepSize>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    // The number of semicolons tells two layouts apart. With exactly three, field 3 is a step
    // code, so a 10 there means a step of 0.02. Otherwise field 3 is the step itself and field 4
    // the derived flag.
    if (std::count(ValueText.begin(), ValueText.end(), ';') == 3) {
        const std::int32_t code = GetIntegerValue(3, ValueText);
        const float step = InterpolStepToStep(code);
        // Code 0 means that the step is derived from the scan. TargetStep then keeps its default
        // instead of taking the 0 from the table.
        set->Derived = code == 0;
        if (code != 0) set->TargetStep = step;
    } else {
        set->TargetStep = static_cast<float>(GetFloatValue(3, ValueText));
        set->Derived = GetBooleanValue(4, ValueText);
    }
    // A derived set does not use its TargetStep, so a stored value outside the range is let
    // through here. FillFormControls therefore limits it before showing it.
    if (!set->Derived) CheckStoredValue(set->TargetStep, kInterpolationTargetSteps, Name, ResText(Res::StepSize));
    return set;
}

std::string TPSInterpolatePSDStepSize::GetInfo() const {
    return QuoteParameterValues(ResText(Res::StepSize) + " = " +
                                (Derived ? ResText(Res::StepSizeDerived) : FormatFixedWidth(TargetStep, 5, 4)) + ";" +
                                ModificationInfo());
}

std::string TPSInterpolatePSDStepSize::GetParameterValues() const {
    std::string text = BaseValueText();
    // The step is written even for a derived set, so that the flag stays in field 4, where
    // CreateFromString looks for it.
    AppendField(text, FloatToStrPoint(TargetStep));
    AppendBoolField(text, Derived);
    return text;
}

std::unique_ptr<TParameterSet> TPSInterpolatePSDStepSize::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSInterpolatePSDStepSize>(*this);
    copy->Name = Name;
    return copy;
}

TInterpolatePSDStepSize::TInterpolatePSDStepSize(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSInterpolatePSDStepSize::CreateBuiltIn();
}

float TInterpolatePSDStepSize::GetTargetStep() const {
    const auto& sets = static_cast<const TColPSInterpolatePSDStepSize&>(*FobjColParameterSet);
    // A derived set resamples to the untreated step of the scan, whatever step the set itself
    // holds.
    return sets.GetDerived() ? FStepOrg : sets.GetStepSize();
}

float TInterpolatePSDStepSize::StepTimeOrg() {
    // Keeps the step time found on the first call. CalcNewIntensities overwrites FScanStepTime
    // with the time of the new grid, so a second array or the deviations would otherwise start
    // from an already converted time.
    if (!stepTimeOrg_) stepTimeOrg_ = FScanStepTime;
    return *stepTimeOrg_;
}

void TInterpolatePSDStepSize::CalcNewIntensities(TDynamicIntegerarray& counts) {
    FScanStepTime = PutTreatmentArrayOnGrid(*this, counts, StepTimeOrg(), false, NoCorrection(), kGridConstant,
                                            GetTargetStep());
}

void TInterpolatePSDStepSize::TreatESD() {
    PutTreatmentESDOnGrid(*this, StepTimeOrg(), false, NoCorrection(), kGridConstant, GetTargetStep());
}

void TInterpolatePSDStepSize::PrepareForm() {
    TTreatment::PrepareForm();
    // The cast yields null when there is no form or one of another type, and the scan values are
    // then not handed over.
    if (auto* form = dynamic_cast<TfrmInterpolatePSDStepSize*>(FobjTreatmentForm.get())) form->SetScanValues(FStepOrg);
}

void TInterpolatePSDStepSize::WriteBackClassResults(TreatmentTargets& Targets) {
    // The step time changes with the grid, so it has to reach the scan together with the resampled
    // counts.
    Targets.Scan.SCANSTEPTIME = FScanStepTime;
}

TfrmInterpolatePSDStepSize::TfrmInterpolatePSDStepSize(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmTreatment(ResText(Res::InterpolateStepSizeCaption), ResText(Res::InterpolateAction),
                    EditOnly, Settings, Store),
      ActualStepSize(MakeRealEdit(0, 0, 4, 0, false)),
      StepSize(MakeRealEdit(kInterpolationTargetSteps.Minimum, kInterpolationTargetSteps.Maximum, 3,
                            kInterpolationTargetSteps.Minimum, false)) {
    ActionName = "actInterpolatePSDStepSize";
}

void TfrmInterpolatePSDStepSize::FormShow() {
    // Axes from 12 on are not looked up and count as having no unit. An empty unit from the lookup
    // leads to the same plain labels, which avoids a stray space before the colon.
    const std::string unit = FScanAxis >= 12 ? std::string() : ScanAxisUnit(FScanAxis);
    if (unit.empty()) {
        ActualLabel = ResText(Res::ActualStepSize) + ":";
        TargetLabel = ResText(Res::TargetStepSize) + ":";
        DerivedLabel = ResText(Res::DerivedStepSize);
    } else {
        ActualLabel = ResText(Res::ActualStepSize) + " " + unit + ":";
        DerivedLabel = ResText(Res::DerivedStepSize) + " " + unit;
        TargetLabel = ResText(Res::TargetStepSize) + " " + unit + ":";
    }
    if (ActionEnabled) ActualStepSize.Show(actualStep_);
    else ActualStepSize.ShowText(ResText(Res::TreatmentActual));
    TfrmTreatment::FormShow();
}

void TfrmInterpolatePSDStepSize::FillFormControls() {
    const auto& sets = dynamic_cast<const TColPSInterpolatePSDStepSize&>(*FobjParameterSets);
    Derived = sets.GetDerived();
    // The clamp is needed for derived sets, whose stored step was not checked on reading. A 0
    // there is shown as the minimum of the edit.
    StepSize.Show(std::clamp<double>(sets.GetStepSize(), StepSize.Minimum, StepSize.Maximum));
    StepSize.Enabled = !Derived;
    RefreshView();
}

void TfrmInterpolatePSDStepSize::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSInterpolatePSDStepSize>();
    set->Name = Name;
    set->Derived = Derived;
    // The step is validated and stored even when Derived is set, so the number survives switching
    // the option on and off.
    set->TargetStep = static_cast<float>(ValidatedValue(StepSize));
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

void TfrmInterpolatePSDStepSize::DerivedClick(bool Derived_, bool Focused) {
    Derived = Derived_;
    StepSize.Enabled = !Derived;
    // With the focus on the control the change is stored as the untitled set. Without it the view
    // is just refreshed.
    if (Focused) SaveAsUntitled();
    else RefreshView();
}

void TfrmInterpolatePSDStepSize::StepTyped(const std::string& Text, bool Focused) {
    // The text is taken as typed, since a half-typed number may be out of range. LeaveValidated is
    // applied when the field is left.
    StepSize.Text = Text;
    if (Focused) SaveAsUntitled();
}

void TfrmInterpolatePSDStepSize::StepLeft() {
    LeaveValidated(StepSize);
    RefreshView();
}

void TfrmInterpolatePSDStepSize::btnDeleteClick() {
    const std::string set = SelectedSetName;
    TUserSettings& settings = UserSettings();
    // The set counts as used automatically when the automatic interpolation is switched on and
    // names it. A name left in the settings while the option is off does not count.
    const bool automatic =
        settings.StepSizeInterpolation && SameText(settings.StepSizeInterpolationParameterSetName, set);
    if (!ConfirmUsedSetDeletion(SetsStore(), ActionName, set, automatic,
                                ResText(Res::SetUsedInAutomaticProcessing) + "\n" +
                                    ResText(Res::SetUsedInAutomaticInterpolationContinue)))
        return;
    // Reached after the confirmation. The automatic interpolation is switched off and its name
    // cleared before the deletion, so the settings do not go on naming a set that is gone.
    if (automatic) {
        settings.StepSizeInterpolation = false;
        settings.StepSizeInterpolationParameterSetName.clear();
    }
    DeleteSelectedSet();
}

// ---- The two position shifts --------------------------------------------------------------------

bool TPositionShiftTreatment::CanExecute() { return ScanAxisAllowsShift(FScanAxis, FStatus); }

TCalibrationSet TPositionShiftTreatment::Correction() const { return ParameterRecord(Parameter()); }

template <class Values>
void TPositionShiftTreatment::DropUncoveredEnds(Values& values) {
    if (values.empty() || !(FStep > 0)) return;
    const float value = Parameter();
    // A thousandth of the untreated step absorbs rounding of the float positions, which could
    // otherwise cost a valid end point.
    const double tolerance = 1e-3 * FStepOrg;
    auto covered = [&](std::size_t i) {
        const double x = FStartPosition + static_cast<double>(i) * FStep;
        // The shift is evaluated at the target position x instead of the unknown source position.
        // This is an approximation that holds while the shift hardly changes over its own length.
        const double source = x - Shift(static_cast<float>(x), value);  // every feature moves by +Shift
        return source >= FStartPositionOrg - tolerance && source <= FEndPositionOrg + tolerance;
    };
    std::size_t first = 0, last = values.size();
    while (first < last && !covered(first)) ++first;
    while (last > first && !covered(last - 1)) --last;
    if (first == 0 && last == values.size()) return;
    if (first == last) return;  // a shift beyond the whole range: nothing to keep, leave the grid
    // The tail goes first: erasing the head first would move the elements and make the index last
    // wrong.
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(last), values.end());
    values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(first));
    // The old start is kept because both new limits are counted from it, and the next line
    // overwrites FStartPosition.
    const double start = FStartPosition;
    FStartPosition = static_cast<float>(start + static_cast<double>(first) * FStep);
    FEndPosition = static_cast<float>(start + static_cast<double>(last - 1) * FStep);
}

void TPositionShiftTreatment::CalcNewIntensities(TDynamicIntegerarray& counts) {
    CheckScan();
    // The -1 keeps the step of the scan. The call also resets the grid fields from the untreated
    // range, so the cut that follows does not add to the cut made for an earlier array.
    PutTreatmentArrayOnGrid(*this, counts, FScanStepTime, true, Correction(), Mode(), -1);
    DropUncoveredEnds(counts);
}

void TPositionShiftTreatment::TreatESD() {
    // Tested before CheckScan, so a scan without deviations does not fail here over a missing
    // radius.
    if (FudtESDOrg.empty()) return;
    CheckScan();
    PutTreatmentESDOnGrid(*this, FScanStepTime, true, Correction(), Mode(), -1);
    DropUncoveredEnds(FudtESD);
}

void TPositionShiftTreatment::TreatPeaks() {
    if (FudtPeaks.empty()) return;
    CheckScan();
    // Peaks need no grid, but the same step check runs, so they are refused under the same
    // condition as the counts and do not move alone.
    CheckTreatmentGrid(*this, true, -1);
    const float value = Parameter();
    // The shift is computed from the position before the move, with the parameter read once for
    // the whole list.
    for (TreatmentPeak& p : FudtPeaks) p.Position += Shift(p.Position, value);
}

// ---- Sample displacement ------------------------------------------------------------------------

float DisplacementShift(float TwoTheta, float D, float R) {
    if (!(R > 0)) Fail(ResText(Res::GonioRadiusNotPositive));
    // The shift 2·D·cos(θ)/R is in radians and is turned into degrees; D and R must share one
    // unit. For D = 0.1, R = 200 and 2θ = 60 it is 2·0.1·0.866/200 = 0.000866 rad, about 0.050
    // degrees. It shrinks towards 2θ = 180, where the cosine is zero.
    return static_cast<float>(2.0 * D * std::cos(TwoTheta / 2.0 * std::numbers::pi / 180.0) / R * 180.0 /
                              std::numbers::pi);
}

std::unique_ptr<TPSCorrectDisplacement> TPSCorrectDisplacement::CreateFromString(const std::string& Name,
                                                                                 const std::string& ValueText) {
    auto set = std::make_unique<TPSCorrectDisplacement>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    set->KnownDisplacement = static_cast<float>(GetFloatValue(3, ValueText));
    CheckStoredValue(set->KnownDisplacement, kKnownDisplacements, Name, ResText(Res::KnownDisplacement));
    return set;
}

std::string TPSCorrectDisplacement::GetInfo() const {
    return QuoteParameterValues(ResText(Res::KnownDisplacement) + " = " + FormatFixed(KnownDisplacement, 3) + " " +
                                ResText(Res::UnitMillimetre) + ";" + ModificationInfo());
}

std::string TPSCorrectDisplacement::GetParameterValues() const {
    std::string text = BaseValueText();
    // Three decimals are stored, so 0.1234 comes back as 0.123 when the set is read again.
    AppendField(text, FloatToStrDecimals(3, KnownDisplacement));
    return text;
}

std::unique_ptr<TParameterSet> TPSCorrectDisplacement::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSCorrectDisplacement>(*this);
    copy->Name = Name;
    return copy;
}

TCorrectDisplacement::TCorrectDisplacement(const WorkContext& Context) : TPositionShiftTreatment(Context) {
    FobjColParameterSet = TColPSCorrectDisplacement::CreateBuiltIn();
}

float TCorrectDisplacement::Parameter() const {
    return static_cast<const TColPSCorrectDisplacement&>(*FobjColParameterSet).GetKnownDisplacement();
}

std::int32_t TCorrectDisplacement::Mode() const { return kGridDisplacement; }

void TCorrectDisplacement::CheckScan() const {
    // The radius is the divisor in DisplacementShift. Testing it up front stops the treatment
    // before an array or a grid field is changed, and the negated comparison also catches NaN.
    if (!(FGonioRadius > 0)) Fail(ResText(Res::GonioRadiusNotPositive));
}

void TCorrectDisplacement::PrepareForm() {
    TTreatment::PrepareForm();
    if (auto* form = dynamic_cast<TfrmCorrectDisplacement*>(FobjTreatmentForm.get())) form->SetScanValues(FGonioRadius);
}

TfrmCorrectDisplacement::TfrmCorrectDisplacement(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmTreatment(ResText(Res::CorrectDisplacementCaption), ResText(Res::CorrectAction), EditOnly, Settings, Store),
      KnownDisplacement(MakeRealEdit(kKnownDisplacements.Minimum, kKnownDisplacements.Maximum, 3, 0)),
      GonioRadius(MakeRealEdit(0, 0, 1, 0, false)) {
    ActionName = "actCorrectDisplacement";
}

void TfrmCorrectDisplacement::FormShow() {
    // The radius is shown as a number when the action is enabled; otherwise the field holds a
    // fixed text. The base show follows once the field is filled.
    if (ActionEnabled) GonioRadius.Show(radius_);
    else GonioRadius.ShowText(ResText(Res::TreatmentActual));
    TfrmTreatment::FormShow();
}

void TfrmCorrectDisplacement::FillFormControls() {
    KnownDisplacement.Show(dynamic_cast<const TColPSCorrectDisplacement&>(*FobjParameterSets).GetKnownDisplacement());
    RefreshView();
}

void TfrmCorrectDisplacement::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSCorrectDisplacement>();
    set->Name = Name;
    set->KnownDisplacement = static_cast<float>(ValidatedValue(KnownDisplacement));
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

void TfrmCorrectDisplacement::DisplacementLeft() {
    // Validation comes first, so that the untitled set is stored from the checked value and not
    // from the raw text.
    LeaveValidated(KnownDisplacement);
    SaveAsUntitled();
}

// ---- Temperature and pressure -------------------------------------------------------------------

float TempPressShift(float TwoTheta, float E) {
    // E is in per cent; the shift -2 eps tan(theta) is in radians.
    return -static_cast<float>(TanDeg(TwoTheta / 2.0f) * 2.0 * (E / 100.0) * 180.0 / std::numbers::pi);
}

std::unique_ptr<TPSCorrectTempPress> TPSCorrectTempPress::CreateFromString(const std::string& Name,
                                                                           const std::string& ValueText) {
    auto set = std::make_unique<TPSCorrectTempPress>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    set->Epsilon = static_cast<float>(GetFloatValue(3, ValueText));
    // The set holds per cent, the dialog shows per mille.
    CheckStoredValue(set->Epsilon, 10.0, kEpsilonsPerMille, Name, ResText(Res::KnownEpsilonPerMille));
    return set;
}

std::string TPSCorrectTempPress::GetInfo() const {
    return QuoteParameterValues(ResText(Res::Epsilon) + " = " + FormatFixed(Epsilon, 3) + " " +
                                ResText(Res::UnitPercent) + ";" + ModificationInfo());
}

std::string TPSCorrectTempPress::GetParameterValues() const {
    std::string text = BaseValueText();
    // Three decimals in per cent match two decimals in per mille: 1.23 per mille is stored as
    // 0.123.
    AppendField(text, FloatToStrDecimals(3, Epsilon));
    return text;
}

std::unique_ptr<TParameterSet> TPSCorrectTempPress::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSCorrectTempPress>(*this);
    copy->Name = Name;
    return copy;
}

TCorrectTempPress::TCorrectTempPress(const WorkContext& Context) : TPositionShiftTreatment(Context) {
    FobjColParameterSet = TColPSCorrectTempPress::CreateBuiltIn();
}

float TCorrectTempPress::Parameter() const {
    return static_cast<const TColPSCorrectTempPress&>(*FobjColParameterSet).GetEpsilon();
}

std::int32_t TCorrectTempPress::Mode() const { return kGridTempPressure; }

TfrmCorrectTempPress::TfrmCorrectTempPress(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmTreatment(ResText(Res::CorrectTempPressCaption), ResText(Res::CorrectAction), EditOnly, Settings, Store),
      KnownEpsilon(MakeRealEdit(kEpsilonsPerMille.Minimum, kEpsilonsPerMille.Maximum, 2, 0)) {
    ActionName = "actCorrectTempPress";
}

void TfrmCorrectTempPress::FillFormControls() {
    // The factor 10 turns the stored per cent into the per mille of the edit, and SaveFormControls
    // divides by it again: 0.15 is shown as 1.5. Both places and the scale in CreateFromString
    // have to change together.
    KnownEpsilon.Show(10.0 * dynamic_cast<const TColPSCorrectTempPress&>(*FobjParameterSets).GetEpsilon());
    RefreshView();
}

void TfrmCorrectTempPress::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSCorrectTempPress>();
    set->Name = Name;
    // The range of the edit is in per mille, so the value is validated before it is converted to
    // per cent.
    set->Epsilon = static_cast<float>(ValidatedValue(KnownEpsilon) / 10.0);
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

void TfrmCorrectTempPress::EpsilonLeft() {
    LeaveValidated(KnownEpsilon);
    SaveAsUntitled();
}

}  // namespace qv

/*
 * Strips the Kα2 part from scan counts, background and calculated profile, and brings deviations
 * and peaks into line with the result. The treatment takes ratio, method and wavelength correction
 * from the current parameter set, checks them with the scan values, and passes everything through
 * one shared wrapper to the component. It reads start, end and step from the backup copies, so
 * BackupData has to run before any stripping. The dialog edits the same collection of sets: a
 * change is stored first, and the wavelengths shown are then computed from the stored set.
 */
#include "treatments/StripKAlpha2.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/Anodes.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"
#include "numerics/GridResampling.h"
#include "treatments/BatchManager.h"

namespace qv {

// ---- Wrapper -----------------------------------------------------------------------------------

TAlph2StripDLLWrapper& TAlph2StripDLLWrapper::GetInstance() {
    static TAlph2StripDLLWrapper instance(std::make_unique<KAlpha2Stripper>());
    return instance;
}

TAlph2StripDLLWrapper::TAlph2StripDLLWrapper(std::unique_ptr<KAlpha2StripEngine> Engine) : engine_(std::move(Engine)) {}

void TAlph2StripDLLWrapper::SetIntensities(const TDynamicIntegerarray& Counts) {
    // Replaces the points of the previous call. They are kept as doubles, so rounding happens only
    // once, in GetIntensities.
    points_.assign(Counts.begin(), Counts.end());
}

TDynamicIntegerarray TAlph2StripDLLWrapper::GetIntensities() const {
    TDynamicIntegerarray counts;
    counts.reserve(points_.size());
    for (double p : points_) counts.push_back(RoundToInt32(p));
    return counts;
}

// The tests run in order and the first that fails decides the text. A NaN ratio, wavelength, angle
// or step fails its comparison and is refused too.
void TAlph2StripDLLWrapper::CheckInputParameters() const {
    QV_ASSERT(IntensityRatio > 0, ResText(Res::StripRatioNotPositive));
    QV_ASSERT(Method == 1 || Method == 3 || Method == 5 || Method == 7, ResText(Res::StripMethodInvalid));
    QV_ASSERT(KAlpha1 > 0, ResText(Res::StripKAlpha1NotPositive));
    QV_ASSERT(KAlpha2 > 0, ResText(Res::StripKAlpha2NotPositive));
    QV_ASSERT(KAlpha1 <= KAlpha2, ResText(Res::StripKAlpha1AboveKAlpha2));
    QV_ASSERT(StartAngle < EndAngle, ResText(Res::StripStartNotBelowEnd));
    QV_ASSERT(StepSize > 0, ResText(Res::StripStepNotPositive));
    QV_ASSERT(Anode >= 0 && Anode <= 7, ResText(Res::StripAnodeUnknown));
    // The correction comes from a set that holds it in single precision: compared so.
    const auto correction = static_cast<float>(WavelengthRatioCorrection);
    // Both bounds are excluded: 899 ppm (0.000899) passes, 900 ppm (0.0009) does not.
    QV_ASSERT(correction > -0.0009f && correction < 0.0009f, ResText(Res::StripCorrectionOutOfRange));
    QV_ASSERT(!points_.empty(), ResText(Res::StripNoPoints));
}

// The points are overwritten in place, so a second call without SetIntensities would strip counts
// that are already stripped. When a check fails, the component is not called and the points stay
// as they were.
void TAlph2StripDLLWrapper::Execute() {
    CheckInputParameters();
    KAlpha2StripEngine& e = *engine_;
    e.SetIntensityRatio(IntensityRatio);
    e.SetStripMethod(Method);
    e.SetKAlpha1(KAlpha1);
    e.SetKAlpha2(KAlpha2);
    e.SetStartAngle(StartAngle);
    e.SetEndAngle(EndAngle);
    e.SetStepSize(StepSize);
    e.SetAnode(Anode);
    e.SetWavelengthRatioCorrection(WavelengthRatioCorrection);
    const auto count = static_cast<std::int32_t>(points_.size());
    e.SetPointCount(count);
    for (std::int32_t i = 0; i < count; ++i) e.SetPoint(i, points_[static_cast<std::size_t>(i)]);
    e.ExecuteStrip();
    for (std::int32_t i = 0; i < count; ++i) e.GetPoint(i, points_[static_cast<std::size_t>(i)]);
}

std::int32_t ComponentAnodeOf(std::uint8_t AnodeCode) {
    // Indexed by the document code minus 1: code 2 gives 5, and codes 9 and 10 both give 7. Codes
    // 0 and 11 lie outside and give -1, which CheckStripInputs refuses.
    static const std::int32_t table[] = {0, 5, 2, 1, 3, 4, 7, 6, 7, 7};
    return AnodeCode >= 1 && AnodeCode <= 10 ? table[AnodeCode - 1] : -1;
}

// ---- Parameter set -----------------------------------------------------------------------------

std::unique_ptr<TPSStripKAlpha2> TPSStripKAlpha2::CreateFromString(const std::string& Name,
                                                                   const std::string& ValueText) {
    auto set = std::make_unique<TPSStripKAlpha2>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    // Field positions count from 1; time and editor take the first two, so the method is the
    // third.
    set->Method = IntToWeightsAndLevers(GetIntegerValue(3, ValueText));
    set->IntensityRatio = static_cast<float>(GetFloatValue(4, ValueText));
    set->DeltaWavelengthRatio = static_cast<float>(GetFloatValue(5, ValueText));
    CheckStoredValue(set->IntensityRatio, kStripIntensityRatios, Name, ResText(Res::StripIntensityRatio));
    // The set holds a ratio, the dialog shows it in ppm.
    CheckStoredValue(set->DeltaWavelengthRatio, 1000000.0, kStripCorrectionsPpm, Name, ResText(Res::StripCorrectionPpm));
    return set;
}

// Text for the reader: the ratio is cut to two decimals here, so stored values must come from
// GetParameterValues, which keeps six.
std::string TPSStripKAlpha2::GetInfo() const {
    return QuoteParameterValues(ResText(Res::StripMethod) + " = " + WeightsAndLeversToStr(Method) + ";" +
                                ResText(Res::StripIntensityRatio) + " = " + FormatFixed(IntensityRatio, 2) + ";" +
                                ResText(Res::StripDeltaWavelengthRatio) + " = " +
                                FormatFixed(DeltaWavelengthRatio, 6) + ";" + ModificationInfo());
}

// The field order has to match the positions CreateFromString reads. Six decimals of the
// correction resolve 1 ppm: 123 ppm is written as 0.000123, while a fraction of a ppm is lost.
std::string TPSStripKAlpha2::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendIntField(text, WeightsAndLeversToInt(Method));
    AppendField(text, FormatFixed(IntensityRatio, 6));
    AppendField(text, FormatFixed(DeltaWavelengthRatio, 6));
    return text;
}

std::unique_ptr<TParameterSet> TPSStripKAlpha2::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSStripKAlpha2>(*this);
    copy->Name = Name;
    return copy;
}

// ---- Treatment ---------------------------------------------------------------------------------

TStripKAlpha2::TStripKAlpha2(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSStripKAlpha2::CreateBuiltIn();
}

const TColPSStripKAlpha2& TStripKAlpha2::Sets() const {
    // The constructor puts a collection of this type there, which is what makes the unchecked cast
    // valid.
    return static_cast<const TColPSStripKAlpha2&>(*FobjColParameterSet);
}

bool TStripKAlpha2::CanExecute() {
    // FillTreatment sets this flag when either PRIMMONOCHROM or KALPHASTRIPPED is set. It is
    // tested before the axis, so its status wins when both reasons apply.
    if (FNoKAlpha2) {
        FStatus = ResText(Res::TreatmentAlreadyStripped) + ";";
        return false;
    }
    if (FScanAxis >= 3 && FScanAxis <= 10) {
        FStatus = AxisNotAllowedStatus(FScanAxis);
        return false;
    }
    return true;
}

// The comparisons are negated so that NaN is refused as well: !(x > 0) holds for NaN, x <= 0 would
// not.
void TStripKAlpha2::CheckStripInputs(const TDynamicIntegerarray& Counts) const {
    const auto refuse = [](Res text) { throw Exception(ResText(text)); };
    if (Counts.empty()) refuse(Res::StripNoPoints);
    CheckScanStep(FStepOrg);
    if (!(FStartPositionOrg < FEndPositionOrg)) refuse(Res::StripStartNotBelowEnd);
    if (!(FKAlpha1 > 0)) refuse(Res::StripKAlpha1NotPositive);
    if (!(FKAlpha2 > 0)) refuse(Res::StripKAlpha2NotPositive);
    if (!(FKAlpha1 <= FKAlpha2)) refuse(Res::StripKAlpha1AboveKAlpha2);
    if (ComponentAnodeOf(FAnodeType) < 0) refuse(Res::StripAnodeUnknown);
    const TColPSStripKAlpha2& sets = Sets();
    if (!(sets.GetIntensityRatio() > 0)) refuse(Res::StripRatioNotPositive);
    // Compared in single precision, as the set holds it; refused in the dialog's unit, ppm.
    const float correction = sets.GetDeltaWavelengthRatio();
    if (!(correction > -0.0009f && correction < 0.0009f))
        throw Exception(ResText(Res::StripCorrectionPpm) + " " + FormatFixed(static_cast<double>(correction) * 1000000.0, 0) +
                        " " + ResText(Res::StoredValueOutsideRange) + " " + FormatFixed(kStripCorrectionsPpm.Minimum, 0) +
                        " .. " + FormatFixed(kStripCorrectionsPpm.Maximum, 0) + ".");
}

// Counts is assigned only after the strip has succeeded; an exception leaves it unchanged. All
// nine wrapper fields are set on each call, so nothing remains from an earlier scan.
void TStripKAlpha2::StripKAlpha2Counts(TDynamicIntegerarray& Counts) const {
    CheckStripInputs(Counts);
    TAlph2StripDLLWrapper& w = TAlph2StripDLLWrapper::GetInstance();
    w.IntensityRatio = Sets().GetIntensityRatio();
    w.Method = static_cast<std::int16_t>(WeightsAndLeversToInt(Sets().GetMethod()));
    w.KAlpha1 = FKAlpha1;
    // Goes in uncorrected, because the correction is handed over separately; multiplying it in
    // here would pass it twice.
    w.KAlpha2 = FKAlpha2;
    w.StartAngle = FStartPositionOrg;
    w.EndAngle = FEndPositionOrg;
    w.StepSize = FStepOrg;
    w.Anode = ComponentAnodeOf(FAnodeType);
    w.WavelengthRatioCorrection = Sets().GetDeltaWavelengthRatio();
    w.SetIntensities(Counts);
    w.Execute();
    Counts = w.GetIntensities();
}

void TStripKAlpha2::TreatESD() {
    try {
        const TDynamicSinglearray variance = UntreatedVariance();
        // Strips a fresh copy of the untreated counts, because a batch step treats the deviations
        // before the intensities and FudtIntensities is not stripped yet at that point.
        TDynamicIntegerarray stripped = FudtIntensitiesOrg;
        StripKAlpha2Counts(stripped);
        FudtESD.assign(FudtIntensitiesOrg.size(), 0.0f);
        for (std::size_t i = 0; i < FudtESD.size(); ++i) {
            // With 100 counts, 70 left after stripping and no stored deviations, removed is 30 and
            // the variance 100, so the new deviation is √130, about 11.4.
            const double removed = static_cast<double>(FudtIntensitiesOrg[i]) - stripped[i];
            const double v = i < variance.size() ? variance[i] : 0.0;
            FudtESD[i] = static_cast<float>(std::sqrt(std::max(removed + v, 0.0)));
        }
    } catch (const DataError&) {
        // Only a DataError falls back to the untreated deviations; exceptions of other types pass
        // on to the caller.
        FudtESD = FudtESDOrg;
    }
}

void TStripKAlpha2::TreatPeaks() {
    const float r = Sets().GetIntensityRatio();
    const float delta = Sets().GetDeltaWavelengthRatio();
    // Every peak is scaled, whatever its status: with a ratio of 0.5 a height of 150 becomes 100.
    // A second run would divide again.
    for (TreatmentPeak& p : FudtPeaks) {
        p.Height /= (1 + r);
        p.Background /= (1 + r);
    }
    // The mean wavelength of an unresolved doublet: 1.5406 and 1.5444 with ratio 0.5 and no
    // correction give about 1.54187.
    const float weighted = ((1 + delta) * FKAlpha2 * r + FKAlpha1) / (r + 1);
    for (TreatmentPeak& p : FudtPeaks) {
        if (p.KAlphaStatus != ksKA1AndKA2) continue;
        // The d-spacing stays the same and only the wavelength changes, so the peak moves to a
        // lower angle whenever the weighted wavelength is above Kα1.
        p.Position = DToTwoTheta(TwoThetaToD(p.Position, weighted), FKAlpha1);
        p.KAlphaStatus = ksPureKA1;
    }
}

void TStripKAlpha2::PrepareForm() {
    // The base call comes first: it backs up the data and asserts that the form exists. ShowForm
    // shows the form only afterwards, when it already has the scan values.
    TTreatment::PrepareForm();
    if (auto* form = dynamic_cast<TfrmStripKAlpha2*>(FobjTreatmentForm.get()))
        form->SetScanValues(FKAlpha1, FKAlpha2, FAnodeType);
}

void TStripKAlpha2::WriteBackClassResults(TreatmentTargets& Targets) {
    // The peaks' heights were taken down to their Kalpha1 line (TreatPeaks); their areas follow,
    // so that a peak's area and height stay those of one line (the written rows are the
    // treatment's peaks in order).
    const float share = 1 + Sets().GetIntensityRatio();
    TPeakTable& table = Targets.PeakTable;
    // Table rows count from 1, so row k belongs to FudtPeaks[k - 1]. The clamp keeps a damaged row
    // count inside the table.
    const auto rows = std::min<std::size_t>(FudtPeaks.size(), static_cast<std::size_t>(std::clamp(table.NOOFPEAKS, 0, kMaxPeaks)));
    for (std::size_t k = 1; k <= rows; ++k) {
        const auto i = static_cast<std::int32_t>(k);
        table.AREA[i] /= share;
        table.SIGMAAREA[i] /= share;
        table.PEAKBACKGRAREA[i] /= share;
    }
    // Has to follow the loop: it takes pure Kα2 peaks out of the table, after which row numbers
    // would no longer match.
    WriteBackKAlpha2Stripped(Targets);
}

// ---- Dialog logic ------------------------------------------------------------------------------

TfrmStripKAlpha2::TfrmStripKAlpha2(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmTreatment(ResText(Res::StripKAlpha2Caption), ResText(Res::StripKAlpha2Caption), EditOnly, Settings, Store) {
    ActionName = "actStripKAlpha2";
    for (SlitEdit* e : {&AnodeMaterial, &KAlpha1Edit, &KAlpha2Edit, &KAlphaEdit}) {
        e->Enabled = false;
        e->Decimals = 6;
    }
    IntensityRatio.Minimum = kStripIntensityRatios.Minimum;
    IntensityRatio.Maximum = kStripIntensityRatios.Maximum;
    IntensityRatio.Decimals = 6;
    // Starting values equal to the defaults of a new set; FillFormControls replaces them with
    // those of the current set.
    IntensityRatio.Show(0.5);
    WavelengthRatio.Minimum = kStripCorrectionsPpm.Minimum;
    WavelengthRatio.Maximum = kStripCorrectionsPpm.Maximum;
    WavelengthRatio.Decimals = 0;
    WavelengthRatio.Show(0);
}

void TfrmStripKAlpha2::SetScanValues(float KAlpha1, float KAlpha2, std::uint8_t AnodeType) {
    kAlpha1_ = KAlpha1;
    kAlpha2_ = KAlpha2;
    anode_ = AnodeType;
}

float TfrmStripKAlpha2::CorrectedKAlpha2() const {
    const auto& sets = dynamic_cast<const TColPSStripKAlpha2&>(*FobjParameterSets);
    return (1 + sets.GetDeltaWavelengthRatio()) * kAlpha2_;
}

// The same formula as in TreatPeaks; the two must stay in step, or the dialog would show another
// wavelength than the one used for the peaks.
float TfrmStripKAlpha2::WeightedWavelength() const {
    const auto& sets = dynamic_cast<const TColPSStripKAlpha2&>(*FobjParameterSets);
    const float r = sets.GetIntensityRatio();
    return (CorrectedKAlpha2() * r + kAlpha1_) / (r + 1);
}

void TfrmStripKAlpha2::ShowWavelengths() {
    // Sets are edited without a scan here, so a fixed text stands in for the wavelengths.
    if (EditOnly()) {
        for (SlitEdit* e : {&AnodeMaterial, &KAlpha1Edit, &KAlpha2Edit, &KAlphaEdit})
            e->ShowText(ResText(Res::TreatmentActual));
        return;
    }
    KAlpha1Edit.Show(kAlpha1_);
    KAlpha2Edit.Show(CorrectedKAlpha2());
    KAlphaEdit.Show(WeightedWavelength());
    try {
        AnodeMaterial.ShowText(AnodeMeterialToName(anode_));
    } catch (const DataError&) {
        // An anode code without a name leaves the edit blank instead of stopping the dialog.
        AnodeMaterial.ShowText("");
    }
}

void TfrmStripKAlpha2::FillFormControls() {
    const auto& sets = dynamic_cast<const TColPSStripKAlpha2&>(*FobjParameterSets);
    const bool ladell = EditOnly() || anode_ == 1 || anode_ == 3 || anode_ == 5 || anode_ == 6;
    Methods = {WeightsAndLeversToStr(wlRachinger)};
    if (ladell) Methods.push_back(WeightsAndLeversToStr(wlLadell));
    IntensityRatio.Show(sets.GetIntensityRatio());
    // Rounding removes the single-precision remainder: 0.0005 is held as slightly more and would
    // give 500.00002.
    WavelengthRatio.Show(RoundHalfEven(sets.GetDeltaWavelengthRatio() * 1000000.0));
    // Method codes 1, 3, 5 and 7 become list indices 0 to 3; SaveFormControls reverses this with
    // index * 2 + 1.
    MethodIndex = static_cast<int>(RoundHalfEven((WeightsAndLeversToInt(sets.GetMethod()) - 1) / 2.0));
    ShowWavelengths();
    // Codes 5 and 7 give index 2 or 3 and also end here, even when the list has two entries.
    if (MethodIndex >= static_cast<int>(Methods.size())) {
        // This anode offers Rachinger only: the set is switched and stored so.
        MethodIndex = 0;
        SaveAsUntitled();
        ShowWavelengths();
    }
    RefreshView();
}

void TfrmStripKAlpha2::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSStripKAlpha2>();
    set->Name = Name;
    set->Method = IntToWeightsAndLevers(MethodIndex * 2 + 1);
    // An edit without a value leaves the default of the new set: ratio 0.5, correction 0.
    if (IntensityRatio.Value) set->IntensityRatio = static_cast<float>(*IntensityRatio.Value);
    if (WavelengthRatio.Value) set->DeltaWavelengthRatio = static_cast<float>(*WavelengthRatio.Value / 1000000.0);
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

void TfrmStripKAlpha2::ControlsChanged() {
    // Must come first, since ShowWavelengths reads the collection and not the edits.
    SaveAsUntitled();
    ShowWavelengths();
    RefreshView();
}

namespace {

void Typed(SlitEdit& edit, const std::string& text) {
    edit.Text = text;
    double value = 0;
    // The typed text is kept in any case, but Value changes only for a number within the limits:
    // 900 typed as correction leaves the previous value in force.
    if (TryStrToFloatPoint(Trim(text), value) && value >= edit.Minimum && value <= edit.Maximum) edit.Value = value;
}

}  // namespace

// A ratio beyond its limits is taken as the nearer limit, as its edit clamps it; a text that is
// no number leaves the ratio as it was. Either way the edit shows the ratio the stripping uses.
void TfrmStripKAlpha2::RatioTyped(const std::string& Text) {
    std::string point = Trim(Text);
    // Accepts a decimal comma, so "0,5" is read as 0.5.
    std::replace(point.begin(), point.end(), ',', '.');
    double value = 0;
    // The finite test is needed because clamp would let NaN through. A typed 2 becomes 1, and 0
    // becomes 0.000001.
    if (TryStrToFloatPoint(point, value) && std::isfinite(value))
        IntensityRatio.Value = std::clamp(value, IntensityRatio.Minimum, IntensityRatio.Maximum);
    IntensityRatio.Show(IntensityRatio.Value);
}

// Changes the edit only; the set follows when ControlsChanged runs.
void TfrmStripKAlpha2::CorrectionTyped(const std::string& Text) { Typed(WavelengthRatio, Text); }

}  // namespace qv

/*
 * Divides measured values by the share of the beam that hits the specimen, and wraps that
 * calculation as a treatment with a stored sample length and a dialog. Counts, ESD values and
 * peaks all go through one helper that corrects a single value at its 2θ, so they share the same
 * angular zones and the same failure path. The treatment takes slit, radius, start and step from
 * the scan and the length from the current parameter set. The dialog must receive its scan values
 * before it is shown, because both its display and its check before the action read them.
 */
#include "treatments/CorrectBeamOverflow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>
#include <optional>

#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"
#include "numerics/ScanOperations.h"
#include "treatments/ConvertSlit.h"
#include "treatments/SlitConversion.h"

namespace qv {

namespace {

// The corrected value at 2θ; nullopt when it cannot be formed.
std::optional<double> Corrected(double value, float alpha, float radius, float length, float twoTheta) {
    // A DataError raised in the calculation becomes nullopt, so callers have one kind of failure
    // to handle.
    try {
        const double theta0 = BeamOverflowTheta0(alpha, radius, length);
        const double high = alpha + theta0;
        const double low = theta0 - alpha;
        const double alphaRad = alpha * std::numbers::pi / 180.0;
        const float theta = twoTheta / 2.0f;
        // Above both zones the divisor stays 1. With a 1° slit, radius 200 and length 10, θ₀ is
        // about 20.43°, so the zones meet at 19.43° and end at 21.43°. At 2θ = 20 (θ = 10°) the
        // divisor is about 0.497 and a count of 1000 becomes 2010; at 2θ = 40 it is about 0.979
        // and 1000 becomes 1022.
        double divisor = 1;
        if (theta > low && theta < high)
            divisor = length * SinDeg(theta) / (alphaRad * (2.0 * radius + length * CosDeg(theta))) + 0.5;
        else if (theta < low)
            divisor = length * SinDeg(theta) / (radius * alphaRad);
        const double result = value / divisor;
        // The divisor is tested on its own because an infinite one would give the finite result 0
        // and pass as a correction.
        if (!std::isfinite(result) || !std::isfinite(divisor) || divisor == 0) return std::nullopt;
        return result;
    } catch (const DataError&) {
        return std::nullopt;
    }
}

// Returns false so that a routine can warn and stop in one statement; the warning thus appears
// once per failed call, not once per point.
bool Invalid() {
    ShowWarning(ResText(Res::BeamOverflowInvalid));
    return false;
}

}  // namespace

// Length 0 is refused before the division, and a quotient that is not finite counts as invalid.
// With a 1° slit and radius 200, a length of 3 gives about 1.16 and is refused, while 10 gives
// 0.349 and is accepted.
bool BeamOverflowValid(float Alpha, float Radius, float Length) {
    if (Length == 0) return false;
    const double q = 2.0 * Radius * std::sin(Alpha / 2.0 * std::numbers::pi / 180.0) / Length;
    return std::isfinite(q) && std::abs(q) <= 1;
}

float BeamOverflowTheta0(float Alpha, float Radius, float Length) {
    return ArcSinDeg(2.0f * Radius * SinDeg(Alpha / 2.0f) / Length);
}

bool CorrectBeamOverflowCounts(TDynamicIntegerarray& Counts, float Alpha, float Radius, float Length, float Start,
                               float Step) {
    for (std::size_t i = 0; i < Counts.size(); ++i) {
        // The angle is worked out from the index, not by adding up steps, so rounding errors do
        // not build up along the scan.
        const auto v = Corrected(Counts[i], Alpha, Radius, Length, Start + static_cast<float>(i) * Step);
        // The range is tested before rounding because a small divisor near θ = 0 can push a count
        // beyond 32 bits.
        if (!v || std::abs(*v) > std::numeric_limits<std::int32_t>::max()) return Invalid();
        Counts[i] = RoundToInt32(*v);
    }
    return true;
}

bool CorrectBeamOverflowESD(TDynamicSinglearray& Values, float Alpha, float Radius, float Length, float Start,
                            float Step) {
    for (std::size_t i = 0; i < Values.size(); ++i) {
        const auto v = Corrected(Values[i], Alpha, Radius, Length, Start + static_cast<float>(i) * Step);
        // The quotient is formed in double precision, so it may be finite and still too large for
        // the float it is stored in.
        if (!v || std::abs(*v) > std::numeric_limits<float>::max()) return Invalid();
        Values[i] = static_cast<float>(*v);
    }
    return true;
}

// Positions are 2θ values and need no order, as each peak is corrected by itself. Where the arrays
// differ in length, surplus values stay untouched.
bool CorrectBeamOverflowPeaks(const TDynamicSinglearray& Positions, TDynamicSinglearray& Values, float Alpha,
                              float Radius, float Length) {
    for (std::size_t i = 0; i < Values.size() && i < Positions.size(); ++i) {
        const auto v = Corrected(Values[i], Alpha, Radius, Length, Positions[i]);
        if (!v || std::abs(*v) > std::numeric_limits<float>::max()) return Invalid();
        Values[i] = static_cast<float>(RoundHalfEven(*v));
    }
    return true;
}

// ---- Parameter set ---------------------------------------------------------------------------

std::unique_ptr<TPSCorrectBeamOverflow> TPSCorrectBeamOverflow::CreateFromString(const std::string& Name,
                                                                                 const std::string& ValueText) {
    auto set = std::make_unique<TPSCorrectBeamOverflow>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    set->SampleLength = static_cast<float>(GetFloatValue(3, ValueText));
    // The check sees the length after narrowing to float, which is the value the set would hold. A
    // refusal leaves by exception, so no set with a bad length is returned.
    CheckStoredValue(set->SampleLength, kBeamOverflowSampleLengths, Name, ResText(Res::SampleLength));
    return set;
}

std::string TPSCorrectBeamOverflow::GetInfo() const {
    return QuoteParameterValues(ResText(Res::SampleLength) + " = " + FormatFixed(SampleLength, 3) + " " +
                                ResText(Res::UnitMillimetre) + ";" + ModificationInfo());
}

// The length must remain the third field, after the base fields, because CreateFromString reads it
// by that position. Three decimals are kept: 12.3456 is written as 12.346.
std::string TPSCorrectBeamOverflow::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendField(text, FormatFixed(SampleLength, 3));
    return text;
}

std::unique_ptr<TParameterSet> TPSCorrectBeamOverflow::CopyAs(const std::string& Name) const {
    // The copy constructor takes over the base fields as well as the length, so only the name has
    // to be replaced.
    auto copy = std::make_unique<TPSCorrectBeamOverflow>(*this);
    copy->Name = Name;
    return copy;
}

// ---- Treatment -------------------------------------------------------------------------------

TCorrectBeamOverflow::TCorrectBeamOverflow(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSCorrectBeamOverflow::CreateBuiltIn();
}

float TCorrectBeamOverflow::Length() const {
    // The cast is unchecked: whatever replaces the collection made in the constructor must be of
    // the same type.
    return static_cast<const TColPSCorrectBeamOverflow&>(*FobjColParameterSet).GetSampleLength();
}

bool TCorrectBeamOverflow::CanExecute() {
    if (!SlitConversionAxisAllowed(FScanAxis)) {
        FStatus = AxisNotAllowedStatus(FScanAxis);
        return false;
    }
    // The formula uses one slit angle for the whole scan, which an automatic slit does not have.
    if (FAutomaticSlit) {
        FStatus = ResText(Res::TreatmentAutomaticSlitUsed) + ";";
        return false;
    }
    return true;
}

// Point i of the array must be point i of the original scan, since the angles come from the
// original start and step. Intensities, background and calculated profile all rely on this.
void TCorrectBeamOverflow::CalcNewIntensities(TDynamicIntegerarray& counts) const {
    CorrectBeamOverflowCounts(counts, FDivSlit, FGonioRadius, Length(), FStartPositionOrg, FStepOrg);
}

void TCorrectBeamOverflow::TreatESD() {
    // Starting from the untreated counts makes the result independent of whether the intensities
    // were treated first; corrected counts would bring the correction in twice. The division below
    // then scales each ESD value by the same factor as its count.
    if (FudtESD.empty()) CountsToESD(FudtIntensitiesOrg, FudtESD);
    CorrectBeamOverflowESD(FudtESD, FDivSlit, FGonioRadius, Length(), FStartPositionOrg, FStepOrg);
}

void TCorrectBeamOverflow::TreatPeaks() {
    // The peak routine works on plain arrays, so the peaks are split into three that share one
    // index, and the write-back below relies on that index.
    TDynamicSinglearray positions, heights, backgrounds;
    for (const TreatmentPeak& p : FudtPeaks) {
        positions.push_back(p.Position);
        heights.push_back(p.Height);
        backgrounds.push_back(p.Background);
    }
    CorrectBeamOverflowPeaks(positions, heights, FDivSlit, FGonioRadius, Length());
    CorrectBeamOverflowPeaks(positions, backgrounds, FDivSlit, FGonioRadius, Length());
    for (std::size_t i = 0; i < FudtPeaks.size(); ++i) {
        FudtPeaks[i].Height = heights[i];
        FudtPeaks[i].Background = backgrounds[i];
    }
}

void TCorrectBeamOverflow::PrepareForm() {
    TTreatment::PrepareForm();
    // The cast yields null when there is no form or one of another type, and the scan values are
    // then not passed on.
    if (auto* form = dynamic_cast<TfrmCorrectBeamOverflow*>(FobjTreatmentForm.get()))
        form->SetScanValues(FDistFocDivSlit, FGonioRadius, FDivSlit);
}

// ---- Dialog logic ----------------------------------------------------------------------------

TfrmCorrectBeamOverflow::TfrmCorrectBeamOverflow(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmTreatment(ResText(Res::CorrectBeamOverflowCaption), ResText(Res::CorrectAction), EditOnly, Settings, Store) {
    ActionName = "actCorrectBeamOverflow";
    SampleLength.Minimum = kBeamOverflowSampleLengths.Minimum;
    SampleLength.Maximum = kBeamOverflowSampleLengths.Maximum;
    SampleLength.Decimals = 1;
    SampleLength.Show(10);
    for (SlitEdit* e : {&SlitSize, &SlitSizeMm, &GonioRadius}) e->Enabled = false;
    GonioRadius.Decimals = 1;
}

// Only stores the values: FormShow displays them, and cmdActionClick tests the slit and radius
// against the length.
void TfrmCorrectBeamOverflow::SetScanValues(float Distance, float Radius, float Slit) {
    distance_ = Distance;
    radius_ = Radius;
    slit_ = Slit;
}

void TfrmCorrectBeamOverflow::FormShow() {
    if (ActionEnabled) {
        SlitSize.Show(slit_);
        SlitSizeMm.Show(SlitToMillimetres(slit_, distance_));
        GonioRadius.Show(radius_);
    } else {
        for (SlitEdit* e : {&SlitSize, &SlitSizeMm, &GonioRadius}) e->ShowText(ResText(Res::TreatmentActual));
    }
    TfrmTreatment::FormShow();
}

void TfrmCorrectBeamOverflow::FillFormControls() {
    // Unlike the treatment's cast, this one throws if the collection has another type.
    SampleLength.Show(dynamic_cast<const TColPSCorrectBeamOverflow&>(*FobjParameterSets).GetSampleLength());
    RefreshView();
}

void TfrmCorrectBeamOverflow::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSCorrectBeamOverflow>();
    set->Name = Name;
    // Without a value in the edit, the new set keeps its default length of 10 mm.
    if (SampleLength.Value) set->SampleLength = static_cast<float>(*SampleLength.Value);
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

void TfrmCorrectBeamOverflow::cmdActionClick() {
    // A missing length is passed as 0, which BeamOverflowValid refuses, so it gets the same
    // warning as an impossible combination and the base action does not run.
    const float length = SampleLength.Value ? static_cast<float>(*SampleLength.Value) : 0.0f;
    if (!BeamOverflowValid(slit_, radius_, length)) {
        ShowWarning(ResText(Res::BeamOverflowInvalid));
        if (View) View->FocusForm();
        return;
    }
    TfrmTreatment::cmdActionClick();
}

// A length beyond 1..100 mm is taken as the nearer limit, as the edit clamps it when it is left; a
// text that is no number leaves the length as it was.
void TfrmCorrectBeamOverflow::LengthTyped(const std::string& Text) {
    SampleLength.Text = Text;
    std::string point = Trim(Text);
    // A decimal comma is accepted too: 12,5 is read as 12.5. Only the copy is changed, so the edit
    // keeps the text as typed.
    std::replace(point.begin(), point.end(), ',', '.');
    double value = 0;
    // The finite test is needed because clamp would let NaN through, as every comparison with it
    // is false.
    if (TryStrToFloatPoint(point, value) && std::isfinite(value))
        SampleLength.Value = std::clamp(value, SampleLength.Minimum, SampleLength.Maximum);
}

// Leaving the edit shows the length that the correction uses and keeps it as "Untitled": a typed
// length is the one shown (a typed 12.345 shown as 12.3 is 12.3); a length left untouched stays.
void TfrmCorrectBeamOverflow::LengthLeft() {
    // This must be compared before Show rewrites the text, or a typed length could no longer be
    // told from an untouched one.
    const bool typed = SampleLength.Text != SampleLength.Written;
    SampleLength.Show(SampleLength.Value);
    if (typed) SampleLength.TakeShownValue();
    SaveAsUntitled();
}

}  // namespace qv

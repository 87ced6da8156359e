/*
 * Converts a scan between an automatic and a fixed divergence slit. Two parameter sets hold the
 * one target value of each direction, the slit size or the irradiated length, and two treatments
 * pass it with the scan's own geometry to shared conversion routines, whose first argument is true
 * for automatic to fixed. CanExecute refuses a scan of the wrong slit type or axis; the Treat
 * methods then convert counts, background, calculated profile, deviations and peaks, and
 * TreatIntensities switches the slit type.
 */
#include "treatments/ConvertSlit.h"

#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "numerics/ScanOperations.h"
#include "core/SetTexts.h"
#include "treatments/SlitConversion.h"
#include "treatments/SlitScanValues.h"

namespace qv {

// ---- Parameter sets ----------------------------------------------------------------------------

std::unique_ptr<TPSConvertADSToFDS> TPSConvertADSToFDS::ReadFromString(const std::string& Name,
                                                                       const std::string& ValueText) {
    auto set = std::make_unique<TPSConvertADSToFDS>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    // The set's own value follows the base fields, where GetParameterValues appends it; the two
    // must change together. A value is checked against its permitted range as it is read.
    set->FixedSlitSize = static_cast<float>(GetFloatValue(3, ValueText));
    CheckStoredValue(set->FixedSlitSize, kFixedSlitSizes, Name, ResText(Res::FixedSlitSize));
    return set;
}

std::string TPSConvertADSToFDS::GetInfo() const {
    return QuoteParameterValues(ResText(Res::FixedSlitSize) + " = " + FormatFixed(FixedSlitSize, 5) + " " +
                                ResText(Res::UnitDegree) + ";" + ModificationInfo());
}

// Five decimals are stored, so a finer value does not survive a save and reload: 0.123456 comes
// back as 0.12346.
std::string TPSConvertADSToFDS::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendField(text, FormatFixed(FixedSlitSize, 5));
    return text;
}

// Copies the base fields along with the slit size, then replaces the name alone.
std::unique_ptr<TParameterSet> TPSConvertADSToFDS::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSConvertADSToFDS>(*this);
    copy->Name = Name;
    return copy;
}

std::unique_ptr<TPSConvertFDSToADS> TPSConvertFDSToADS::ReadFromString(const std::string& Name,
                                                                       const std::string& ValueText) {
    auto set = std::make_unique<TPSConvertFDSToADS>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    // Same layout as the other direction, but the field is a length with its own permitted range.
    set->IrradiatedLength = static_cast<float>(GetFloatValue(3, ValueText));
    CheckStoredValue(set->IrradiatedLength, kIrradiatedLengths, Name, ResText(Res::IrradiatedSampleLength));
    return set;
}

std::string TPSConvertFDSToADS::GetInfo() const {
    return QuoteParameterValues(ResText(Res::IrradiatedSampleLength) + " = " + FormatFixed(IrradiatedLength, 3) + " " +
                                ResText(Res::UnitMillimetre) + ";" + ModificationInfo());
}

// Three decimals are kept here, against five for the slit size: 12.3456 is stored as 12.346.
std::string TPSConvertFDSToADS::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendField(text, FormatFixed(IrradiatedLength, 3));
    return text;
}

std::unique_ptr<TParameterSet> TPSConvertFDSToADS::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSConvertFDSToADS>(*this);
    copy->Name = Name;
    return copy;
}

// ---- Treatments --------------------------------------------------------------------------------

bool SlitConversionAxisAllowed(std::uint8_t ScanAxis) { return (ScanAxis >= 1 && ScanAxis <= 4) || ScanAxis == 12; }

namespace {

// The refusal of both directions: the wrong slit type first, then the axis.
bool CheckSlitConversion(bool wrongSlit, Res reason, std::uint8_t axis, std::string& status) {
    // One reason is reported at a time: a scan with both the wrong slit and the wrong axis gets
    // the slit text. An accepted scan leaves the status as it was.
    if (wrongSlit) {
        status = ResText(reason) + ";";
        return false;
    }
    if (!SlitConversionAxisAllowed(axis)) {
        status = AxisNotAllowedStatus(axis);
        return false;
    }
    return true;
}

}  // namespace

TConvertADSToFDS::TConvertADSToFDS(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSConvertADSToFDS::CreateBuiltIn();
}

// The static_cast is unchecked and relies on FobjColParameterSet holding the collection type that
// the constructor puts there.
float TConvertADSToFDS::Alpha() const {
    return static_cast<const TColPSConvertADSToFDS&>(*FobjColParameterSet).GetFixedSlitSize();
}

// Shared by measured, background and calculated counts, so that the three are converted with the
// same slit, length and angle scale and stay comparable.
void TConvertADSToFDS::Convert(TDynamicIntegerarray& counts) const {
    ConvertSlitCounts(true, counts, Alpha(), FIrradiatedLength, FGonioRadius, FStartPositionOrg, FStepOrg);
}

bool TConvertADSToFDS::CanExecute() {
    return CheckSlitConversion(!FAutomaticSlit, Res::TreatmentFixedSlitUsed, FScanAxis, FStatus);
}

void TConvertADSToFDS::TreatBackground() { Convert(FudtBackIntensities); }

void TConvertADSToFDS::TreatCalculatedProfile() { Convert(FudtCalcIntensities); }

void TConvertADSToFDS::TreatPeaks() { ConvertSlitPeaks(true, FudtPeaks, Alpha(), FIrradiatedLength, FGonioRadius); }

void TConvertADSToFDS::TreatESD() {
    // Missing deviations are derived from the original intensities, not FudtIntensities, so the
    // result is the same whether or not TreatIntensities has already run.
    if (FudtESD.empty()) CountsToESD(FudtIntensitiesOrg, FudtESD);
    ConvertSlitESD(true, FudtESD, Alpha(), FIrradiatedLength, FGonioRadius, FStartPositionOrg, FStepOrg);
}

void TConvertADSToFDS::TreatIntensities() {
    Convert(FudtIntensities);
    // The scan now counts as measured with the new fixed slit, and CanExecute would refuse to
    // convert it a second time.
    FDivSlit = Alpha();
    FAutomaticSlit = false;
}

void TConvertADSToFDS::PrepareForm() {
    TTreatment::PrepareForm();
    // The cast gives null for a missing form or one that takes no scan values, and the call is
    // then skipped.
    if (auto* form = dynamic_cast<SlitScanValuesForm*>(FobjTreatmentForm.get()))
        form->SetScanValues(FGonioRadius, FIrradiatedLength, FDistFocDivSlit);
}

// The automatic slit is described by the scan's irradiated length, so this must be taken before a
// conversion, which reads it as the source geometry.
void TConvertADSToFDS::TakeClassInputs(const TreatmentInputs& Inputs) { FIrradiatedLength = Inputs.Scan.IRRADIATEDLENGTH; }

TConvertFDSToADS::TConvertFDSToADS(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSConvertFDSToADS::CreateBuiltIn();
}

float TConvertFDSToADS::Length() const {
    return static_cast<const TColPSConvertFDSToADS&>(*FobjColParameterSet).GetIrradiatedLength();
}

void TConvertFDSToADS::Convert(TDynamicIntegerarray& counts) const {
    // The roles are swapped against the other direction: the slit size is the scan's own, and the
    // length is the target from the parameter set.
    ConvertSlitCounts(false, counts, FDivSlit, Length(), FGonioRadius, FStartPositionOrg, FStepOrg);
}

bool TConvertFDSToADS::CanExecute() {
    return CheckSlitConversion(FAutomaticSlit, Res::TreatmentAutomaticSlitUsed, FScanAxis, FStatus);
}

void TConvertFDSToADS::TreatBackground() { Convert(FudtBackIntensities); }

void TConvertFDSToADS::TreatCalculatedProfile() { Convert(FudtCalcIntensities); }

void TConvertFDSToADS::TreatPeaks() { ConvertSlitPeaks(false, FudtPeaks, FDivSlit, Length(), FGonioRadius); }

void TConvertFDSToADS::TreatESD() {
    if (FudtESD.empty()) CountsToESD(FudtIntensitiesOrg, FudtESD);
    ConvertSlitESD(false, FudtESD, FDivSlit, Length(), FGonioRadius, FStartPositionOrg, FStepOrg);
}

void TConvertFDSToADS::TreatIntensities() {
    Convert(FudtIntensities);
    // FDivSlit keeps the old slit size, because the conversions of background, peaks and
    // deviations read it as their source value, whichever runs first.
    FAutomaticSlit = true;
}

void TConvertFDSToADS::PrepareForm() {
    TTreatment::PrepareForm();
    if (auto* form = dynamic_cast<SlitScanValuesForm*>(FobjTreatmentForm.get()))
        form->SetScanValues(FGonioRadius, FDistFocDivSlit, FDivSlit);
}

// Stores the length the counts now correspond to, so that a later conversion back to a fixed slit,
// which reads it in TakeClassInputs, starts from the right geometry.
void TConvertFDSToADS::WriteBackClassResults(TreatmentTargets& Targets) { Targets.Scan.IRRADIATEDLENGTH = Length(); }

}  // namespace qv

#pragma once
// Kα2 stripping: the caller's side of the stripping component (TAlph2StripDLLWrapper), the
// parameter set, the treatment and its dialog logic. After acceptance the scan counts as
// monochromatic (WriteBackKAlpha2Stripped).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicArrays.h"
#include "core/Enums.h"
#include "engines/KAlpha2Stripper.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "treatments/SlitConversionForms.h"
#include "treatments/Treatment.h"

namespace qv {

// One object for the whole run of the program. Callers set the fields (values they do not set
// keep the previous call's), then SetIntensities and Execute, then read GetIntensities.
class TAlph2StripDLLWrapper {
public:
    static TAlph2StripDLLWrapper& GetInstance();
    // A wrapper over a given component (tests).
    explicit TAlph2StripDLLWrapper(std::unique_ptr<KAlpha2StripEngine> Engine);

    void SetIntensities(const TDynamicIntegerarray& Counts);
    // Each stripped count to the nearest integer.
    TDynamicIntegerarray GetIntensities() const;
    // Checks the inputs (assertions with the exact texts, in order), hands them to the component
    // in its order, strips and reads the points back.
    void Execute();

    double IntensityRatio = 0.5;
    std::int16_t Method = 1;
    double KAlpha1 = 0;
    double KAlpha2 = 0;
    double StartAngle = 0;
    double EndAngle = 0;
    double StepSize = 0;
    std::int32_t Anode = -1;
    double WavelengthRatioCorrection = 0;

private:
    void CheckInputParameters() const;
    std::unique_ptr<KAlpha2StripEngine> engine_;
    std::vector<double> points_;
};

// The component's anode index of a document anode code 1..10; -1 for other codes (which keep the
// wrapper's previous value).
std::int32_t ComponentAnodeOf(std::uint8_t AnodeCode);

// The ranges of the dialog's edits: the intensity ratio, and the correction of the wavelength
// ratio in ppm (the set holds it as a ratio, a millionth of it).
inline constexpr FieldRange kStripIntensityRatios{0.000001, 1};
inline constexpr FieldRange kStripCorrectionsPpm{-899, 899};

// Value text: time; editor; method code 1/3/5/7; ratio (6 decimals); delta (6 decimals);
class TPSStripKAlpha2 final : public TParameterSet {
public:
    TPSStripKAlpha2() = default;
    // A method code other than 1, 3, 5, 7 raises its conversion error; a ratio or a correction
    // outside the dialog's ranges StoredValueOutOfRange.
    static std::unique_ptr<TPSStripKAlpha2> CreateFromString(const std::string& Name, const std::string& ValueText);
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    EnmWeightsAndLevers Method = wlRachinger;
    float IntensityRatio = 0.5f;
    float DeltaWavelengthRatio = 0;
};

class TColPSStripKAlpha2 final : public ParameterSetCollection<TColPSStripKAlpha2, TPSStripKAlpha2> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSStripKAlpha2";
    EnmWeightsAndLevers GetMethod() const { return Current().Method; }
    float GetIntensityRatio() const { return Current().IntensityRatio; }
    float GetDeltaWavelengthRatio() const { return Current().DeltaWavelengthRatio; }
};

class TStripKAlpha2 final : public TTreatment {
public:
    static constexpr const char* kClassName = "TStripKAlpha2";
    explicit TStripKAlpha2(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }
    // Refused when the scan has no Kα2 component and for the axes 3 to 10.
    bool CanExecute() override;
    void TreatBackground() override { StripKAlpha2Counts(FudtBackIntensities); }
    void TreatCalculatedProfile() override { StripKAlpha2Counts(FudtCalcIntensities); }
    void TreatIntensities() override { StripKAlpha2Counts(FudtIntensities); }
    // √max(removed + variance, 0), the variance from the ESD backup or the untreated counts.
    void TreatESD() override;
    // Heights and backgrounds ÷ (1 + R); unresolved doublets (status 3) move to the Kα1 line and
    // become status 1.
    void TreatPeaks() override;
    void PrepareForm() override;
    // Pure-Kα2 peaks leave the table, the scan and the options become monochromatic.
    void WriteBackClassResults(TreatmentTargets& Targets) override;

    // Strips Counts through the wrapper. What the scan or the stored set brings that the
    // component cannot take is refused first with an Exception (CheckStripInputs), so that a
    // batch step is not executed and the dialog shows the reason; the wrapper's own assertions
    // then catch only broken callers.
    void StripKAlpha2Counts(TDynamicIntegerarray& Counts) const;
    // Refuses, with the component's texts: no points; a step that is not positive and finite
    // (CheckScanStep); a start not below the end (a one-point scan); Kα1 or Kα2 not above 0, Kα1
    // above Kα2; an anode code without a component anode; a stored set's ratio not above 0 or a
    // correction not strictly within ±0.0009.
    void CheckStripInputs(const TDynamicIntegerarray& Counts) const;

private:
    const TColPSStripKAlpha2& Sets() const;
};

// The dialog logic.
class TfrmStripKAlpha2 final : public TfrmTreatment {
public:
    TfrmStripKAlpha2(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);
    void SetScanValues(float KAlpha1, float KAlpha2, std::uint8_t AnodeType);
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    // (1 + Δ) × Kα2 and (corrected Kα2 × R + Kα1) / (R + 1) of the current set.
    float CorrectedKAlpha2() const;
    float WeightedWavelength() const;
    // The method list's click, or leaving the ratio or the correction edit: stores "Untitled" and
    // recomputes the wavelengths.
    void ControlsChanged();
    void RatioTyped(const std::string& Text);
    void CorrectionTyped(const std::string& Text);

    SlitEdit AnodeMaterial;  // read-only
    SlitEdit KAlpha1Edit;    // read-only
    SlitEdit KAlpha2Edit;    // read-only
    SlitEdit KAlphaEdit;     // read-only
    SlitEdit IntensityRatio;  // kStripIntensityRatios
    SlitEdit WavelengthRatio; // ppm, kStripCorrectionsPpm
    std::vector<std::string> Methods;
    int MethodIndex = 0;

private:
    void ShowWavelengths();
    float kAlpha1_ = 0, kAlpha2_ = 0;
    std::uint8_t anode_ = 1;
};

}  // namespace qv

#pragma once
// The treatments that put the scan on a new grid through CombineScansOnGrid: step-size
// interpolation (a regular grid with the scan's own or a chosen step), sample-displacement
// correction (every position moves by Δ2θ = 2·D·cos θ / R, in degrees) and temperature/pressure
// correction (every position moves by Δ2θ = −2·E·tan θ, E the stored epsilon taken directly in
// degrees). Each resamples the counts, background, calculated profile and ESD; the two
// corrections move the peaks by the same shift, the interpolation leaves them where they are.
#include <memory>
#include <optional>
#include <string>

#include "core/CalibrationSets.h"
#include "core/DynamicArrays.h"
#include "core/Enums.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "treatments/SlitConversionForms.h"
#include "treatments/Treatment.h"

namespace qv {

// ---- Putting one array of a treatment on the grid --------------------------------------------

// Refuses (an Exception in plain words, see CheckGridSteps) an untreated scan that cannot go on
// the grid of the job: a step that is not positive and finite, or a grid step below 0.001. A
// correction (Correct) keeps the scan's step unless NewStep is positive; an interpolation takes
// NewStep. The two functions below check first; the position corrections also check before they
// move the peaks, so that a refused scan keeps its peaks too.
void CheckTreatmentGrid(const TTreatment& Treatment, bool Correct, float NewStep);

// Counts on the grid of the untreated scan (FStartPositionOrg, FEndPositionOrg, FStepOrg, time
// per step StepTime, the treatment's goniometer radius) through CombineScansOnGrid with the
// given correction, mode and new step (−1: none); the counts are replaced and the treatment's
// FStartPosition, FEndPosition and FStep take the result's. Returns the result's time per step.
// A refused scan (CheckTreatmentGrid) leaves everything as it was.
float PutTreatmentArrayOnGrid(TTreatment& Treatment, TDynamicIntegerarray& Counts, float StepTime, bool Correct,
                              const TCalibrationSet& Correction, std::int32_t Mode, float NewStep);
// The ESD of the treatment (FudtESDOrg, as real values) put on the grid the same way into
// FudtESD; nothing when FudtESDOrg is empty.
void PutTreatmentESDOnGrid(TTreatment& Treatment, float StepTime, bool Correct, const TCalibrationSet& Correction,
                           std::int32_t Mode, float NewStep);

// ---- Step-size interpolation -------------------------------------------------------------------

// The step of an older stored code 1..22 (0: derived); any other code raises
// "InterpolatePSDStepSize - IntToInterpolStep: Step Size invalid!!".
float InterpolStepToStep(std::int32_t Code);

// The target steps the dialog's edit allows.
inline constexpr FieldRange kInterpolationTargetSteps{0.001, 1};

// Value text: time; editor; target step; derived "1"/"0"; (older form: time; editor; step code;)
class TPSInterpolatePSDStepSize final : public TParameterSet {
public:
    TPSInterpolatePSDStepSize() = default;
    // A target step outside kInterpolationTargetSteps raises StoredValueOutOfRange when the set
    // uses it (not derived).
    static std::unique_ptr<TPSInterpolatePSDStepSize> CreateFromString(const std::string& Name,
                                                                       const std::string& ValueText);
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    float TargetStep = 0.01f;
    bool Derived = true;
};

class TColPSInterpolatePSDStepSize final
    : public ParameterSetCollection<TColPSInterpolatePSDStepSize, TPSInterpolatePSDStepSize> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSInterpolatePSDStepSize";
    bool GetDerived() const { return Current().Derived; }
    float GetStepSize() const { return Current().TargetStep; }
};

class TInterpolatePSDStepSize final : public TTreatment {
public:
    static constexpr const char* kClassName = "TInterpolatePSDStepSize";
    explicit TInterpolatePSDStepSize(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }
    void TreatBackground() override { CalcNewIntensities(FudtBackIntensities); }
    void TreatCalculatedProfile() override { CalcNewIntensities(FudtCalcIntensities); }
    void TreatIntensities() override { CalcNewIntensities(FudtIntensities); }
    void TreatESD() override;
    // The dialog gets the untreated step.
    void PrepareForm() override;
    // The scan takes the new time per step.
    void WriteBackClassResults(TreatmentTargets& Targets) override;
    // FStepOrg for a derived set, else the set's target step.
    float GetTargetStep() const;

private:
    void CalcNewIntensities(TDynamicIntegerarray& counts);
    float StepTimeOrg();
    std::optional<float> stepTimeOrg_;  // the untreated time per step, kept at the first array
};

// The dialog logic: the actual step (read-only, "ACTUAL" in the edit-only dialog), derived or
// target step (0.001 .. 1, enabled only for a target step).
class TfrmInterpolatePSDStepSize final : public TfrmTreatment {
public:
    TfrmInterpolatePSDStepSize(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);
    void SetScanValues(float ActualStep) { actualStep_ = ActualStep; }
    // The labels with the unit of the scan axis (none for the axis "None").
    void FormShow() override;
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    // A radio button was clicked (Derived true for "Derived step size"); stores "Untitled" when
    // the click is the user's (Focused).
    void DerivedClick(bool Derived, bool Focused);
    // The spin edit's text changed; stores "Untitled" when the edit has the focus. Leaving it
    // validates the value.
    void StepTyped(const std::string& Text, bool Focused);
    void StepLeft();
    // Asks first when user batches or the automatic processing use the set.
    void btnDeleteClick() override;

    std::string ActualLabel, DerivedLabel, TargetLabel;
    SlitEdit ActualStepSize;  // read-only
    bool Derived = true;
    SlitEdit StepSize;

private:
    float actualStep_ = 0;
};

// ---- The two position shifts ------------------------------------------------------------------

// A correction that moves every position by Shift(2θ, the set's parameter): counts, background,
// profile and ESD through CombineScansOnGrid with Mode (the parameter in the first entry of the
// linear list of the correction record), the peaks directly. Refused for the axes 3 to 10.
class TPositionShiftTreatment : public TTreatment {
public:
    using TTreatment::TTreatment;
    bool CanExecute() override;
    void TreatBackground() override { CalcNewIntensities(FudtBackIntensities); }
    void TreatCalculatedProfile() override { CalcNewIntensities(FudtCalcIntensities); }
    void TreatIntensities() override { CalcNewIntensities(FudtIntensities); }
    void TreatESD() override;
    void TreatPeaks() override;

protected:
    virtual float Parameter() const = 0;
    virtual std::int32_t Mode() const = 0;
    virtual float Shift(float TwoTheta, float Value) const = 0;
    // Raises when the scan cannot be corrected.
    virtual void CheckScan() const {}

private:
    TCalibrationSet Correction() const;
    void CalcNewIntensities(TDynamicIntegerarray& counts);
    // Drops the grid points at either end whose shifted source lies outside the measured range:
    // they hold no measured counts, only zeros. The grid's start and end follow.
    template <class Values>
    void DropUncoveredEnds(Values& values);
};

// ---- Sample displacement ----------------------------------------------------------------------

// The shift of a position 2θ for displacement D and radius R (degrees); raises
// "Goniometer radius must be > 0!" for R not above 0.
float DisplacementShift(float TwoTheta, float D, float R);

// The displacements in mm the dialog's edit allows.
inline constexpr FieldRange kKnownDisplacements{-3, 3};

// Value text: time; editor; displacement (3 decimals);
class TPSCorrectDisplacement final : public TParameterSet {
public:
    TPSCorrectDisplacement() = default;
    // A displacement outside kKnownDisplacements raises StoredValueOutOfRange.
    static std::unique_ptr<TPSCorrectDisplacement> CreateFromString(const std::string& Name,
                                                                    const std::string& ValueText);
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    float KnownDisplacement = 0;  // mm, positive above the θ axis
};

class TColPSCorrectDisplacement final
    : public ParameterSetCollection<TColPSCorrectDisplacement, TPSCorrectDisplacement> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSCorrectDisplacement";
    float GetKnownDisplacement() const { return Current().KnownDisplacement; }
};

class TCorrectDisplacement final : public TPositionShiftTreatment {
public:
    static constexpr const char* kClassName = "TCorrectDisplacement";
    explicit TCorrectDisplacement(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }
    // The dialog gets the goniometer radius.
    void PrepareForm() override;

protected:
    float Parameter() const override;
    std::int32_t Mode() const override;
    float Shift(float TwoTheta, float Value) const override { return DisplacementShift(TwoTheta, Value, FGonioRadius); }
    // Raises "Goniometer radius must be > 0!" for a radius not above 0.
    void CheckScan() const override;
};

// The dialog logic: the displacement (−3 .. 3 mm) and the read-only radius ("ACTUAL" in the
// edit-only dialog). Leaving the edit stores "Untitled".
class TfrmCorrectDisplacement final : public TfrmTreatment {
public:
    TfrmCorrectDisplacement(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);
    void SetScanValues(float Radius) { radius_ = Radius; }
    void FormShow() override;
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    void DisplacementTyped(const std::string& Text) { KnownDisplacement.Text = Text; }
    void DisplacementLeft();

    SlitEdit KnownDisplacement;
    SlitEdit GonioRadius;  // read-only

private:
    float radius_ = 0;
};

// ---- Temperature and pressure -----------------------------------------------------------------

// The shift of a position 2θ for the stored epsilon E (per cent): −2·(E/100)·tan(2θ/2), converted
// from radians to degrees.
float TempPressShift(float TwoTheta, float E);

// The epsilons in per mille the dialog's edit allows (the set holds a tenth of it, per cent).
inline constexpr FieldRange kEpsilonsPerMille{-50, 50};

// Value text: time; editor; epsilon (3 decimals);
class TPSCorrectTempPress final : public TParameterSet {
public:
    TPSCorrectTempPress() = default;
    // An epsilon outside kEpsilonsPerMille raises StoredValueOutOfRange.
    static std::unique_ptr<TPSCorrectTempPress> CreateFromString(const std::string& Name, const std::string& ValueText);
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    float Epsilon = 0;  // per cent; the dialog shows it in per mille
};

class TColPSCorrectTempPress final : public ParameterSetCollection<TColPSCorrectTempPress, TPSCorrectTempPress> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSCorrectTempPress";
    float GetEpsilon() const { return Current().Epsilon; }
};

class TCorrectTempPress final : public TPositionShiftTreatment {
public:
    static constexpr const char* kClassName = "TCorrectTempPress";
    explicit TCorrectTempPress(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }

protected:
    float Parameter() const override;
    std::int32_t Mode() const override;
    float Shift(float TwoTheta, float Value) const override { return TempPressShift(TwoTheta, Value); }
};

// The dialog logic: epsilon in per mille (−50 .. 50); the set holds a tenth of it. Leaving the
// edit stores "Untitled".
class TfrmCorrectTempPress final : public TfrmTreatment {
public:
    TfrmCorrectTempPress(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    void EpsilonTyped(const std::string& Text) { KnownEpsilon.Text = Text; }
    void EpsilonLeft();

    SlitEdit KnownEpsilon;
};

// Refuses the scan axes 3 ("Omega-2Theta") to 10 ("Z-scan") with the status text naming the axis.
bool ScanAxisAllowsShift(std::uint8_t ScanAxis, std::string& Status);

}  // namespace qv

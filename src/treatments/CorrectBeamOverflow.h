#pragma once
// Beam-overflow correction: with a fixed divergence slit α the beam overflows a specimen of
// length L below θ₀ = arcsin(2R·sin(α/2) / L) (R the goniometer radius); every count is divided
// by the fraction of the beam that falls on the specimen:
//   θ < θ₀ − α (full overflow):            L·sin θ / (R·α_rad)
//   θ₀ − α < θ < θ₀ + α (partial overflow): L·sin θ / (α_rad·(2R + L·cos θ)) + 0.5
//   otherwise the value stays.
// Degrees throughout; the single-precision degree trigonometry of Anodes.h.
#include <memory>
#include <string>

#include "core/DocumentRecords.h"
#include "core/DynamicArrays.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "treatments/SlitConversionForms.h"
#include "treatments/Treatment.h"

namespace qv {

// |2R·sin(α/2) / L| ≤ 1.
bool BeamOverflowValid(float Alpha, float Radius, float Length);
// θ₀ in degrees (0 when the quotient lies beyond 1).
float BeamOverflowTheta0(float Alpha, float Radius, float Length);

// Point i at 2θ = Start + i·Step; counts rounded after the division, ESD values not. A point
// whose correction cannot be formed (θ = 0, say) stops the routine with the warning
// "Combination of parameters is not valid"; the points before it stay corrected. False then.
bool CorrectBeamOverflowCounts(TDynamicIntegerarray& Counts, float Alpha, float Radius, float Length, float Start,
                               float Step);
bool CorrectBeamOverflowESD(TDynamicSinglearray& Values, float Alpha, float Radius, float Length, float Start,
                            float Step);
// Each value corrected at its peak's position and rounded to an integer.
bool CorrectBeamOverflowPeaks(const TDynamicSinglearray& Positions, TDynamicSinglearray& Values, float Alpha,
                              float Radius, float Length);

// The sample lengths in mm the dialog's edit allows; a stored set outside them is refused as it
// is read (StoredValueOutOfRange).
inline constexpr FieldRange kBeamOverflowSampleLengths{1, 100};

// Value text: time; editor; sample length (3 decimals);
class TPSCorrectBeamOverflow final : public TParameterSet {
public:
    TPSCorrectBeamOverflow() = default;
    static std::unique_ptr<TPSCorrectBeamOverflow> CreateFromString(const std::string& Name,
                                                                    const std::string& ValueText);
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    float SampleLength = 10.0f;  // mm
};

class TColPSCorrectBeamOverflow final
    : public ParameterSetCollection<TColPSCorrectBeamOverflow, TPSCorrectBeamOverflow> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSCorrectBeamOverflow";
    float GetSampleLength() const { return Current().SampleLength; }
};

class TCorrectBeamOverflow final : public TTreatment {
public:
    static constexpr const char* kClassName = "TCorrectBeamOverflow";
    explicit TCorrectBeamOverflow(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }
    // Refused for an automatic slit and for the axes 0 and 5 to 11 (the axis text wins).
    bool CanExecute() override;
    void TreatBackground() override { CalcNewIntensities(FudtBackIntensities); }
    void TreatCalculatedProfile() override { CalcNewIntensities(FudtCalcIntensities); }
    void TreatIntensities() override { CalcNewIntensities(FudtIntensities); }
    // An empty ESD is first made from the untreated counts.
    void TreatESD() override;
    // Heights, then backgrounds, at each peak's position.
    void TreatPeaks() override;
    // The dialog gets the distance focus to slit, the radius and the slit.
    void PrepareForm() override;

private:
    float Length() const;
    void CalcNewIntensities(TDynamicIntegerarray& counts) const;
};

// The dialog logic: the sample length (1..100 mm) and read-only slit, slit width and radius
// ("ACTUAL" in the edit-only dialog).
class TfrmCorrectBeamOverflow final : public TfrmTreatment {
public:
    TfrmCorrectBeamOverflow(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);
    void SetScanValues(float Distance, float Radius, float Slit);
    void FormShow() override;
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    // Refuses an invalid combination with the warning "Combination of parameters is not valid".
    void cmdActionClick() override;
    // Typing and leaving the length edit; leaving stores "Untitled".
    void LengthTyped(const std::string& Text);
    void LengthLeft();

    SlitEdit SampleLength;
    SlitEdit SlitSize;    // read-only
    SlitEdit SlitSizeMm;  // read-only
    SlitEdit GonioRadius; // read-only

private:
    float distance_ = 0, radius_ = 0, slit_ = 0;
};

}  // namespace qv

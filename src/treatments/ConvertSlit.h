#pragma once
// The two divergence-slit conversions as treatments, with their parameter sets:
// - TConvertADSToFDS (action actConvertADSToFDS): a scan of an automatic slit becomes what the
//   fixed slit of the set (TPSConvertADSToFDS, degrees) would have given; counts × F.
// - TConvertFDSToADS (action actConvertFDSToADS): a scan of a fixed slit becomes what an automatic
//   slit with the set's irradiated length (TPSConvertFDSToADS, mm) would have given; counts ÷ F.
// F is the factor of SlitConversion.h; the range of the scan is kept.
#include <memory>
#include <string>

#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "treatments/Treatment.h"

namespace qv {

// The ranges the dialogs' target edits allow: the fixed slit size in degrees (ADS to FDS) and
// the irradiated length in mm (FDS to ADS). A stored set outside them is refused as it is read
// (StoredValueOutOfRange).
inline constexpr FieldRange kFixedSlitSizes{0.02, 5};
inline constexpr FieldRange kIrradiatedLengths{0.1, 50};

// Value text: time; editor; slit size (5 decimals);
class TPSConvertADSToFDS final : public TParameterSet {
public:
    TPSConvertADSToFDS() = default;
    static std::unique_ptr<TPSConvertADSToFDS> ReadFromString(const std::string& Name, const std::string& ValueText);
    // "Fixed Slit Size = "1.00000 [°]";Modification time = ...;Modification editor = ...;"
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    float FixedSlitSize = 1.0f;  // degrees
};

// Value text: time; editor; irradiated length (3 decimals);
class TPSConvertFDSToADS final : public TParameterSet {
public:
    TPSConvertFDSToADS() = default;
    static std::unique_ptr<TPSConvertFDSToADS> ReadFromString(const std::string& Name, const std::string& ValueText);
    // "Irradiated Sample Length = "10.000 [mm]";Modification time = ...;Modification editor = ...;"
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    float IrradiatedLength = 10.0f;  // mm
};

class TColPSConvertADSToFDS final : public ParameterSetCollection<TColPSConvertADSToFDS, TPSConvertADSToFDS> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSConvertADSToFDS";
    float GetFixedSlitSize() const { return Current().FixedSlitSize; }
};

class TColPSConvertFDSToADS final : public ParameterSetCollection<TColPSConvertFDSToADS, TPSConvertFDSToADS> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSConvertFDSToADS";
    float GetIrradiatedLength() const { return Current().IrradiatedLength; }
};

// The scan axes both conversions accept: 1 to 4 and 12.
bool SlitConversionAxisAllowed(std::uint8_t ScanAxis);

class TConvertADSToFDS final : public TTreatment {
public:
    static constexpr const char* kClassName = "TConvertADSToFDS";
    explicit TConvertADSToFDS(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }

    // Refused for a fixed-slit scan and for the axes 0 and 5 to 11.
    bool CanExecute() override;
    void TreatBackground() override;
    void TreatCalculatedProfile() override;
    void TreatPeaks() override;
    // An empty ESD is first made from the untreated counts.
    void TreatESD() override;
    // Counts × F; the slit becomes the set's fixed slit.
    void TreatIntensities() override;
    // The dialog gets the radius, the irradiated length and the distance focus to slit.
    void PrepareForm() override;
    // The scan's irradiated length.
    void TakeClassInputs(const TreatmentInputs& Inputs) override;

    float FIrradiatedLength = 0;  // mm, of the scan

private:
    float Alpha() const;
    void Convert(TDynamicIntegerarray& counts) const;
};

class TConvertFDSToADS final : public TTreatment {
public:
    static constexpr const char* kClassName = "TConvertFDSToADS";
    explicit TConvertFDSToADS(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }

    // Refused for an automatic-slit scan and for the axes 0 and 5 to 11.
    bool CanExecute() override;
    void TreatBackground() override;
    void TreatCalculatedProfile() override;
    void TreatPeaks() override;
    void TreatESD() override;
    // Counts ÷ F; the scan becomes an automatic-slit scan (the slit size stays).
    void TreatIntensities() override;
    // The dialog gets the radius, the distance focus to slit and the slit size.
    void PrepareForm() override;
    // The scan's irradiated length := the set's length.
    void WriteBackClassResults(TreatmentTargets& Targets) override;
    // The irradiated length of the current set.
    float Length() const;

private:
    void Convert(TDynamicIntegerarray& counts) const;
};

}  // namespace qv

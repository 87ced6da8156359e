#pragma once
// The smoothing treatment: Savitzky–Golay polynomial smoothing (SmoothCounts, 5..25 points) or
// the Fourier low-pass filter (SmoothFFT, degree 1..50) of the counts and the calculated profile;
// the ESD follows where counts changed and the peak heights follow the smoothed counts. The
// background is left alone.
#include <memory>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "treatments/Treatment.h"

namespace qv {

// The degrees of smoothing the dialog's track bar offers (position 0 .. 49 is degree 50 .. 1).
inline constexpr FieldRange kSmoothingDegrees{1, 50};

// Value text: time; editor; type 0..2; points 5..25; degree; Fourier "1"/"0";
class TPSSmoothing final : public TParameterSet {
public:
    TPSSmoothing() = default;
    // Raises the conversion errors of a type or a number of points out of range, and
    // StoredValueOutOfRange for a degree outside kSmoothingDegrees.
    static std::unique_ptr<TPSSmoothing> CreateFromString(const std::string& Name, const std::string& ValueText);
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    EnmPolynomialType PolynomialType = ptQuintic;
    EnmSmoothConvolutionRange ConvolutionRange = static_cast<EnmSmoothConvolutionRange>(1);  // 7 points
    std::int32_t Degree = 1;
    bool UseFFT = false;
};

class TColPSSmoothing final : public ParameterSetCollection<TColPSSmoothing, TPSSmoothing> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSSmoothing";
    EnmPolynomialType GetPolynomialType() const { return Current().PolynomialType; }
    EnmSmoothConvolutionRange GetConvolutionRange() const { return Current().ConvolutionRange; }
    std::int32_t GetDegree() const { return Current().Degree; }
    bool GetUseFFT() const { return Current().UseFFT; }
};

// The one window of the low-pass filter.
inline constexpr int kLowPassPoints = 13;

class TSmoothing final : public TTreatment {
public:
    static constexpr const char* kClassName = "TSmoothing";
    explicit TSmoothing(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }
    void TreatCalculatedProfile() override { CalcNewIntensities(FudtCalcIntensities); }
    void TreatIntensities() override { CalcNewIntensities(FudtIntensities); }
    // Only a non-empty ESD: where the smoothed untreated counts differ, ESD := √max(0, count).
    void TreatESD() override;
    // Height := smoothed count at the peak's point − the peak's background; a peak outside the
    // counts keeps its height. Refused like CalcNewIntensities for a scan shorter than the window.
    void TreatPeaks() override;

    // The current set's smoothing of one array. Polynomial smoothing of fewer points than the
    // window ("Convolution range > Number of data points.") and a set with a window its type has
    // no filter for (quintic with 5 points, low pass with other than 13) are refused with an
    // Exception; the array is left as it was.
    void CalcNewIntensities(TDynamicIntegerarray& counts) const;

private:
    // Refuses ("Convolution range > Number of data points.") polynomial smoothing of Count
    // points with the current set's window when Count is smaller.
    void CheckPointCount(std::size_t Count) const;
};

// The dialog logic: page 0 polynomial (type radio, range list 5..25, from 7 for quintic, 13 only
// for low pass), page 1 Fourier (track bar 0..49, degree = 50 − position: kSmoothingDegrees).
class TfrmSmoothing final : public TfrmTreatment {
public:
    TfrmSmoothing(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    void TypeFocus(bool Focused) { typeFocused_ = Focused; }
    void TrackBarFocus(bool Focused) { trackFocused_ = Focused; }
    // A click on the polynomial type: refills the range list; "Untitled" while the group has the
    // focus.
    void TypeClick(int Index);
    void RangeChange(int Index);
    void PageChange(int Page);
    // The track bar moved: the degree follows; "Untitled" while the track bar has the focus.
    void TrackBarChange(int Position);

    int PolynomialTypeIndex = 1;
    std::vector<int> RangeItems;  // numbers of points
    int RangeIndex = 0;
    int Degree = 1;
    int TrackBarPosition = 49;
    int Page = 0;

private:
    // The track-bar position of a degree, and the degree of a position (the bar runs downwards).
    static int TrackBarOf(int DegreeOrPosition);
    void FillRangeList(int points);
    bool typeFocused_ = false;
    bool trackFocused_ = false;
};

}  // namespace qv

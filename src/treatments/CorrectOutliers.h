#pragma once
// Outlier correction: single spikes and dips (optionally groups of up to three adjacent points)
// are replaced by the prediction of their neighbours. A point deviating from its prediction P by
// more than 4·√P (singles) or 5·√P (groups) becomes round(P): a spike pass, then a dip pass, each
// in place. Good points that the passes changed only because a dip beside them was not yet
// corrected get their counts back, and the dip the level its neighbours predict. Treats counts,
// background, calculated profile and ESD; peaks stay.
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicArrays.h"
#include "core/Enums.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "treatments/Treatment.h"

namespace qv {

// Output := Input corrected. Range is the index 0..4 of 4, 6, 8, 10, 12 neighbour points; groups
// go up to index 3 (10 points). Any other combination raises
// "UCorrectOutliers - OutliersCorrection: Convolution range invalid.". A scan shorter than one
// window comes back unchanged; a prediction of 0 or below never changes a point.
void OutliersCorrection(bool Groups, int Range, const TDynamicIntegerarray& Input, TDynamicIntegerarray& Output);

// Value text: time; editor; groups "1"/"0"; number of points;
class TPSCorrectOutliers final : public TParameterSet {
public:
    TPSCorrectOutliers() = default;
    // Raises "UConversion: Convolution range invalid!!" for a number of points but 4..12 even.
    static std::unique_ptr<TPSCorrectOutliers> CreateFromString(const std::string& Name, const std::string& ValueText);
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    bool CorrectGroups = false;
    EnmOutlierConvolutionRange ConvolutionRange = oc4Points;
};

class TColPSCorrectOutliers final : public ParameterSetCollection<TColPSCorrectOutliers, TPSCorrectOutliers> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSCorrectOutliers";
    bool GetCorrectGroups() const { return Current().CorrectGroups; }
    EnmOutlierConvolutionRange GetConvolutionRange() const { return Current().ConvolutionRange; }
};

class TCorrectOutliers final : public TTreatment {
public:
    static constexpr const char* kClassName = "TCorrectOutliers";
    explicit TCorrectOutliers(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }
    void TreatBackground() override { CalcNewIntensities(FudtBackIntensities); }
    void TreatCalculatedProfile() override { CalcNewIntensities(FudtCalcIntensities); }
    void TreatIntensities() override { CalcNewIntensities(FudtIntensities); }
    // Only a non-empty ESD: where the corrected untreated counts differ, ESD := √max(0, count).
    void TreatESD() override;

private:
    void CalcNewIntensities(TDynamicIntegerarray& counts) const;
};

// The dialog logic: the mode (radio index 0 groups, 1 singles) and the range list (4..10 for
// groups, 4..12 for singles).
class TfrmCorrectOutliers final : public TfrmTreatment {
public:
    TfrmCorrectOutliers(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);
    void FormShow() override;
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    // The radio group got or lost the focus.
    void RadioFocus(bool Focused) { radioFocused_ = Focused; }
    // A click on the mode: refills the list; stores "Untitled" while the radio group has the focus.
    void ModeClick(int Index);
    // The user picked entry Index of the range list: stores "Untitled".
    void RangeChange(int Index);

    int ModeIndex = 1;
    std::vector<int> RangeItems;  // numbers of points
    int RangeIndex = 0;

private:
    void FillRangeList(int points);
    bool radioFocused_ = false;
};

}  // namespace qv

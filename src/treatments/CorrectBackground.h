#pragma once
// The background determination: base points (automatic after Sonneveld and Visser, edited by
// hand, or the background of the peak-search component) joined by straight lines, kept beside the
// counts or subtracted from them, with an optional constant added to the net counts. The
// parameter set, its collection, the treatment with the base-point editing the graphics view
// calls, and the dialog logic.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicArrays.h"
#include "core/Enums.h"
#include "engines/PeakSearchDLLWrapper.h"
#include "core/ResourceTexts.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "treatments/PeakSearch.h"
#include "treatments/Treatment.h"

namespace qv {

// The bending factors the dialog's track bar offers (position 0 .. 50 is factor 50 .. 0).
inline constexpr FieldRange kBendingFactors{0, 50};

// Value text: time; editor; minimum-intensity mode; user intensity; method; bending factor;
// significance (3 decimals); minimum and maximum tip width (2); peak base width (3); smoothed 1/0;
class TPSCorrectBackground final : public TParameterSet {
public:
    TPSCorrectBackground() = default;
    // A mode or a method outside 0..2 raises "UConversion: Minimum intensity mode invalid!!", the
    // manual method (1) "CorrectBackground - CalculateBasePoints: No background correction type
    // selected"; a bending factor outside kBendingFactors or a search value outside its edit's range
    // (CheckStoredSearchValues) StoredValueOutOfRange.
    static std::unique_ptr<TPSCorrectBackground> CreateFromString(const std::string& Name,
                                                                  const std::string& ValueText);
    // Methods other than automatic and by peak search raise the correction-mode message.
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    std::uint8_t MinIntensityMode = 0;  // 0 nothing, 1 lowest untreated count, 2 user intensity
    std::int32_t UserIntensity = 0;
    std::uint8_t Method = 0;  // 0 automatic, 1 manual, 2 by peak search
    std::int32_t BendingFactor = 4;
    float MinSignificance = 1.0f;
    float MinTipWidth = 0.01f;
    float MaxTipWidth = 1.0f;
    float PeakBaseWidth = 2.0f;
    bool UseSmoothedInput = true;
};

class TColPSCorrectBackground final : public ParameterSetCollection<TColPSCorrectBackground, TPSCorrectBackground> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSCorrectBackground";
    std::uint8_t GetMinIntensityMode() const { return Current().MinIntensityMode; }
    std::int32_t GetUserIntensity() const { return Current().UserIntensity; }
    std::uint8_t GetMethod() const { return Current().Method; }
    std::int32_t GetBendingFactor() const { return Current().BendingFactor; }
    float GetMinSignificance() const { return Current().MinSignificance; }
    float GetMinTipWidth() const { return Current().MinTipWidth; }
    float GetMaxTipWidth() const { return Current().MaxTipWidth; }
    float GetPeakBaseWidth() const { return Current().PeakBaseWidth; }
    bool GetUseSmoothedInput() const { return Current().UseSmoothedInput; }
};

class TCorrectBackground final : public TTreatment {
public:
    static constexpr const char* kClassName = "TCorrectBackground";
    explicit TCorrectBackground(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }

    // Save to List: the background (less the minimum intensity) or the net scan of the last
    // preview, as the dialog's pressed button says.
    void SaveToList() override;
    void TreatCalculatedProfile() override;
    // Background subtracted: the peak backgrounds less the background plus the added constant;
    // otherwise the background at the peaks. Peaks outside the counts are left alone.
    void TreatPeaks() override;
    // √max(background + variance, 0); the variance from the ESD backup or the untreated counts.
    void TreatESD() override;
    void TreatIntensities() override { CalculateNewIntensities(FudtIntensities); }
    void Accept() override;
    void PrepareForm() override;
    void UpdateInfo() override;
    void ExecuteBatch(const std::string& SetName) override;
    void TakeClassInputs(const TreatmentInputs& Inputs) override;
    void WriteBackClassResults(TreatmentTargets& Targets) override;

    // Base points by the current set's method (automatic or by peak search). A by-peak-search
    // set whose widths are not min. tip < max. tip < base width gives no base points; the
    // dialog's recalculation then shows the condition, a batch step is not executed
    // ("not executed, parameter set not correct;").
    void CalculateBasePoints();
    void CalculateBasePointsAutomatic();
    void CalculateBasePointsByPeakSearch();
    // The starting set of manual base points (block minima).
    void StartManualBasePoints();
    // The background := the untreated counts overwritten by the lines through the base points.
    void BuildBackground();
    // Counts less the background, plus the constant of the minimum-intensity mode.
    void CalculateNewIntensities(TDynamicIntegerarray& Counts);
    // The background less the constant of the minimum-intensity mode (a saved or accepted
    // background without subtraction).
    void LowerBackground();

    // --- What the graphics view calls while the dialog is open ----------------------------------
    // 0 add, 1 move, 2 delete; 1 while the automatic or peak-search page is shown.
    std::int32_t GetBasePointEditMode() const;
    TDynamicIntegerarray GetBasePointIndices() const { return FudtBasePointIndices; }
    TDynamicIntegerarray GetBasePointIntensities() const { return FudtBasePointValues; }
    void AddBasePoint(std::int32_t Count, std::int32_t Index);
    // Removes the inner base points less than 8 points from point X (1 < X < last point); the
    // first and last base points stay.
    void DeleteBasePoint(std::int32_t X);
    // Replaces base point I (from 0); another I changes nothing.
    void MoveBasePoint(std::int32_t I, std::int32_t Count, std::int32_t Index);

    bool FSaveBackground = false;
    bool FSubtractBackground = false;
    bool FBackgroundSubtracted = false;
    std::uint8_t FBasePointsMethod = 0;
    std::function<void(TCorrectBackground&)> FOnBasePointsChanged;
    TDynamicIntegerarray FudtBasePointIndices;
    TDynamicIntegerarray FudtBasePointValues;
    // The peak-search wrapper of the by-peak-search method; the program's one wrapper when not set.
    TPeakSearchDLLWrapper* FWrapper = nullptr;

private:
    const TColPSCorrectBackground& Sets() const;
    bool PeakWidthsConsistent() const;
    // The constant the current set adds to net counts: 0, the lowest untreated count or the user
    // intensity; a mode outside 0..2 raises Message.
    std::int32_t AddedIntensity(Res Message) const;
    std::int32_t LowestUntreatedCount() const;
};

// The dialog logic: the three method pages, the base-point edit mode, the minimum-intensity
// controls, the two Save-to-List buttons.
class TfrmCorrectBackground final : public TfrmPeakSearchValues {
public:
    TfrmCorrectBackground(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    // The edit of the minimum intensity after a mode change (0 nothing, 1 from the scan, 2 user).
    void SetMinIntensityControls();
    void cmbMinIntensityModeClick(int Index);
    void iedMinIntensityTyped(const std::string& Text);
    void iedMinIntensityExit();
    void TrackBarFocus(bool Focused) { trackFocused_ = Focused; }
    void SmoothedFocus(bool Focused) { smoothedFocused_ = Focused; }
    void trbBendingfactorChange(int Position);
    void chkUseSmoothedInputClick(bool Checked);
    // New base points by the set (the Recalculate button and every change of the automatic or
    // peak-search controls); Subtract and Replace are enabled only while base points exist.
    void Recalculate();
    void PageControl1Change(int Page);
    void optEditModeClick(int Index);
    // Subtract: Replace caption and Net Scan enabled, then the base Action.
    void cmdActionClick() override;
    // Both Save-to-List buttons: the pressed one is disabled.
    void cmdSaveToListClick() override;
    void cmdSaveBackgroundToListClick();

    int Page = 0;                 // 0 automatic, 1 manual, 2 by peak search
    bool ManualPageVisible = true;
    int TrackBarPosition = 46;    // 50 − bending factor
    int BendingFactor = 4;        // the panel
    bool UseSmoothedInput = true;
    int EditModeIndex = 1;        // the radio group
    bool RecalculateEnabled = true;
    std::vector<std::string> MinIntensityModes;
    int MinIntensityModeIndex = 0;
    std::string MinIntensityText;  // the edit
    bool MinIntensityReadOnly = true;
    bool SaveBackgroundEnabled = true;  // "&Background"

    bool FSaveBackgroundToList = false;
    std::int32_t FEditMode = 1;
    std::int32_t FMinIntensityFromScan = 0;
    std::int32_t FUserIntensity = 0;
    std::function<void()> FOnRecalculate;
    std::function<void()> FOnManualMode;
    // Whether the treatment holds base points (wired by the treatment; without it the buttons
    // keep their states).
    std::function<bool()> FHasBasePoints;

private:
    void UpdateBasePointButtons();
    bool trackFocused_ = false;
    bool smoothedFocused_ = false;
    int computedPage_ = 0;  // the last automatic or peak-search page shown
};

}  // namespace qv

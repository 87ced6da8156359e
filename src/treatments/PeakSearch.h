#pragma once
// The peak search: the parameter set, its collection, the treatment and its dialog logic. Every
// search is a trial ("Search 1", "Search 2", ...); the current trial gives the peak table, the
// background and the calculated profile that acceptance hands to the document. The peaks come
// from the peak-search component through its wrapper (engines/PeakSearchDLLWrapper.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "core/DynamicArrays.h"
#include "core/Enums.h"
#include "core/PeakSearchService.h"
#include "core/PeakTable.h"
#include "engines/PeakSearchDLLWrapper.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "treatments/SlitConversionForms.h"
#include "treatments/Treatment.h"

namespace qv {

// The ranges of the four value edits of a search (TfrmPeakSearchValues), in the order of its
// fields: minimum significance, minimum tip width, maximum tip width, peak base width.
inline constexpr FieldRange kPeakSearchValueRanges[4] = {{0, 100}, {0, 0.97}, {0.01, 9.99}, {0.02, 20}};

// Refuses (StoredValueOutOfRange) the four values of a search read from the stored set SetName
// when one lies outside kPeakSearchValueRanges.
void CheckStoredSearchValues(float Significance, float MinTip, float MaxTip, float BaseWidth, const std::string& SetName);

// Value text: time; editor; significance; minimum tip width; maximum tip width; peak base width
// (two decimals each); method 0/1;
class TPSPeakSearch final : public TParameterSet {
public:
    TPSPeakSearch() = default;
    // A method other than 0 or 1 raises "UConversion: Peak search method invalid!!"; a value
    // outside its edit's range StoredValueOutOfRange (CheckStoredSearchValues).
    static std::unique_ptr<TPSPeakSearch> CreateFromString(const std::string& Name, const std::string& ValueText);
    std::string GetInfo() const override;
    std::string GetParameterValues() const override;
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override;

    float MinSignificance = 1.0f;
    float MinTipWidth = 0.01f;
    float MaxTipWidth = 1.0f;
    float PeakBaseWidth = 2.0f;
    EnmPeakSearchMethod Method = pkMinimumSecondDerivative;
};

// The display text of a method: "Top of smoothed peak", "Minimum 2nd derivative"; another value
// raises "PSPeakSearch - GetInfo: Method not correct!!".
std::string PeakSearchMethodText(EnmPeakSearchMethod Method);

class TColPSPeakSearch final : public ParameterSetCollection<TColPSPeakSearch, TPSPeakSearch> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSPeakSearch";
    float GetMinSignificance() const { return Current().MinSignificance; }
    float GetMinTipWidth() const { return Current().MinTipWidth; }
    float GetMaxTipWidth() const { return Current().MaxTipWidth; }
    float GetPeakBaseWidth() const { return Current().PeakBaseWidth; }
    EnmPeakSearchMethod GetMethod() const { return Current().Method; }
};

// The parameters a trial ran with.
struct TTempPSParam {
    std::string SetName;
    float MinSignificance = 0;
    float MinTipWidth = 0;
    float MaxTipWidth = 0;
    float PeakBaseWidth = 0;
    EnmPeakSearchMethod Method = pkMinimumSecondDerivative;
};
using TTempPSParams = std::vector<TTempPSParam>;

class TPeakSearch final : public TTreatment {
public:
    static constexpr const char* kClassName = "TPeakSearch";
    explicit TPeakSearch(const WorkContext& Context);
    std::string ClassName() const override { return kClassName; }

    // The Action button "Search Peaks": a new trial; a width condition that does not hold shows
    // the warning and changes nothing. Then the trial's peaks, profile and background; FOnPreview.
    bool Preview() override;
    // The dialog closed: FExecuted := accepted and a trial has finished (a run whose searches
    // were all stopped or refused has nothing to accept); nothing is treated here.
    void Accept() override;
    void PrepareForm() override;
    void ExecuteBatch(const std::string& SetName) override;
    // The document's options and whole peak table.
    void TakeClassInputs(const TreatmentInputs& Inputs) override;
    // The document takes the whole peak table, sorted by position.
    void WriteBackClassResults(TreatmentTargets& Targets) override;

    // One search with the current set: false (and no base points) when the width condition
    // min. tip width < max. tip width < peak base width does not hold. A scan it cannot search
    // (CheckPeakSearchScan, or a background without one value per point) is refused with an
    // Exception first. Engine errors pass on.
    bool RunTrial();
    // The current trial's peaks into FPeakTable (at most 4096), with their Kα status;
    // AREAMAXORG becomes their largest area.
    void TransferPeaks();
    // The calculated profile of FPeakTable over the current trial's background.
    void GenerateProfile();
    // The dialog picked a trial: it becomes current and its parameters the current set.
    void SelectTrial();
    // The current trial's parameters stored as the set "Untitled".
    void SaveTrialAsParameterSet();
    TDynamicIntegerarray GetTrialBackground() const;
    TDynamicPeaksInfoarray GetTrialPeaks() const;

    std::int32_t FTrialCount = -1;
    std::int32_t FCurrentTrial = -1;
    std::vector<TDynamicIntegerarray> FudtTrialBackgrounds;
    TDynamicIntegerarray FudtBasePointIndices;
    TDynamicIntegerarray FudtBasePointValues;
    TOptional FOptions;
    float FProfileShape = kDefaultEtaParameter;  // η of the peaks found (TreatmentInputs)
    TDynamicPeaksListarray FudtTrialPeaks;
    TPeakTable FPeakTable;
    bool FGenerateProfile = true;
    TTempPSParams FudtTrialParams;
    // The wrapper the searches go through; the program's one wrapper when not set.
    TPeakSearchDLLWrapper* FWrapper = nullptr;

private:
    const TColPSPeakSearch& Sets() const;
    TPeakSearchDLLWrapper& Wrapper() const;
};

// Refuses, with an Exception in plain words, a scan the peak search cannot work on: fewer than
// two points ("The scan has too few data points."), a step that is not positive and finite
// (CheckScanStep), a start not below the end. The wrapper's assertions then catch only broken
// callers.
void CheckPeakSearchScan(const TDynamicIntegerarray& Counts, float Start, float End, float Step);
// Hands a scan to the peak-search wrapper (after CheckPeakSearchScan): start, end and step, the
// extremes and the counts.
void SetPeakSearchScan(TPeakSearchDLLWrapper& Wrapper, const TDynamicIntegerarray& Counts, float Start, float End,
                       float Step);

// What the peak-search and background dialogs share: the four value edits of a search (minimum
// significance 0..100, minimum tip width 0..0.97, maximum tip width 0.01..9.99, peak base width
// 0.02..20: kPeakSearchValueRanges), typing and leaving them, and their labels with the unit of
// the scan axis.
class TfrmPeakSearchValues : public TfrmTreatment {
public:
    enum Field { MinSignificance, MinTipWidth, MaxTipWidth, PeakBaseWidth };

    TfrmPeakSearchValues(std::string DesignedCaption, std::string ActionCaption, bool EditOnly,
                         double SignificanceStart, TUserSettings& Settings, SettingsStore& Store);
    // The view goes while the whole dialog logic still exists (it reports edits).
    ~TfrmPeakSearchValues() override { View.reset(); }

    // Typing: a number is clamped to the edit's range; a text that is no number reads as the
    // edit's minimum.
    void EditTyped(Field Which, const std::string& Text);
    // Leaving an edit shows its value again, reads it back as the number it shows, and stores the
    // controls as "Untitled".
    void EditLeft(Field Which);
    // "Mi&nimum significance:"; the widths "Minim&um tip width" etc. followed by ":" (axis 12)
    // or " <unit>:".
    std::string WidthLabel(Field Which) const;
    SlitEdit& EditOf(Field Which);
    const SlitEdit& EditOf(Field Which) const;
    void ShowValues(float Significance, float MinTip, float MaxTip, float BaseWidth);
    // The edit's value, Fallback when it holds none.
    float ValueOf(Field Which, float Fallback) const;

    SlitEdit SignificanceEdit;
    SlitEdit MinTipWidthEdit;
    SlitEdit MaxTipWidthEdit;
    SlitEdit PeakBaseWidthEdit;
};

// The dialog logic of the peak search: the value edits, the method list and the trial list.
class TfrmPeakSearch final : public TfrmPeakSearchValues {
public:
    TfrmPeakSearch(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);
    // Accept reads "A&ccept" when the document has no peaks.
    void FormShow() override;
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    // Clicking the method list stores the controls as "Untitled".
    void cmbPSMethodClick(int Index);
    // A new trial "Search <n>", selected; the trial list is enabled.
    void AddTrial();
    void cmbTrialsClick(int Index);
    // Refills the set list, the caption and the controls.
    void RefreshParameterSets();

    std::vector<std::string> Methods;
    int MethodIndex = 1;
    std::vector<std::string> Trials;
    bool TrialsEnabled = false;

    bool FHasPeaks = false;
    std::int32_t FTrialIndex = -1;
    std::function<void()> FOnTrialSelected;
};

// The peak search as the numerics call it (MeanPeakShift): one batch search without a profile.
class TreatmentPeakSearchService final : public PeakSearchService {
public:
    // The named peak-search sets are read from the context's store; each search runs in Context
    // (the owner's), whose objects must outlive the service.
    explicit TreatmentPeakSearchService(const WorkContext& Context) : Context(Context) {}
    TDynamicPeaksInfoarray SearchPeaks(const TDynamicIntegerarray& Counts, float Step, float Start, float End,
                                       const std::string& ParameterSetName) override;
    // The wrapper the searches go through; the program's one wrapper when not set.
    TPeakSearchDLLWrapper* Wrapper = nullptr;
    // What the searches run in; the named peak-search sets are read from its store.
    WorkContext Context;
};

}  // namespace qv

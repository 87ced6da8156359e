#pragma once
// Peak labelling: the dialog logic TfrmLabelPeaks that edits a peak-label set, and the worker
// TLabelPeaks that the document creates for one editing run. The worker owns the label-settings
// collection and the dialog, forwards every stored or shown set through OnChange (the document
// copies the values into its own set and redraws), and when the dialog closes hands its end to
// the owner as one queued completion call (the owner keeps or restores its settings by Accepted
// and frees the worker there).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "params/LabelPeaksSet.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentForm.h"

namespace qv {

class TfrmLabelPeaks final : public TfrmTreatment {
public:
    // The controls whose change stores the set "Untitled" only while they have the focus.
    enum Control { ctTrackBar, ctFirstPeaks, ctStrongestPeaks, ctIntensityLimit, ctAutoColor, ctLabelText,
                   ctRestriction, ctAllPeaks, ctControlCount };
    static constexpr int kLabelTypeItems = 16;  // item i is label type i + 1

    // A run dialog (OK enabled, "Cancel") or the editor of stored sets (OK disabled, "Close").
    TfrmLabelPeaks(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);

    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;

    static const std::vector<std::string>& LabelTypeItems();
    static const std::vector<std::string>& SelectPeaksItems();  // "Included", "Excluded", "All"
    static const std::vector<std::string>& AlignmentItems();    // "Horizontal", "Vertical", "Angle"
    static const std::vector<std::string>& RestrictionItems();

    void Focus(Control Which, bool Focused) { focus_[Which] = Focused; }
    // --- Handlers ------------------------------------------------------------------------------
    void LabelTypeClick(int Item, bool Checked);
    void SelectPeaksChange(int Index);
    void AlignmentChange(int Index);
    void TrackBarChange(int Position);
    void FirstPeaksChange(int Value);
    void StrongestPeaksChange(int Value);
    void IntensityLimitChange(int Value);
    void AutoColorClick(bool Checked);
    // The typed text without the characters a label text may not hold; Caret follows.
    void LabelTextChange(const std::string& Text, int& Caret);
    void RestrictionClick(int Index);
    void AllPeaksClick(bool Checked);
    // OK of the font dialog.
    void FontChosen(const TLabelFont& NewFont);

    // --- Control states ------------------------------------------------------------------------
    std::array<bool, kLabelTypeItems> LabelChecked{};
    int SelectPeaksIndex = 0;
    std::string LabelText;
    int AlignmentIndex = 0;
    std::array<int, 3> Alignments{0, 0, 90};  // horizontal, vertical, angle
    int TrackMin = -30, TrackMax = 30, TrackFrequency = 2, TrackPosition = 0;
    int RestrictionIndex = 0;
    bool AllPeaks = true, AllPeaksEnabled = true;
    int FirstPeaks = 0, StrongestPeaks = 1, IntensityLimit = 0;
    bool FirstPeaksEnabled = false, StrongestPeaksEnabled = false, IntensityLimitEnabled = false;
    bool AutoColor = false;
    TLabelFont Font;
    std::int32_t PeakCount = 0;
    // Fired after every stored or shown set.
    std::function<void()> OnSetChanged;

    static constexpr int kFirstPeaksMin = 0, kFirstPeaksMax = 1000;
    static constexpr int kStrongestMin = 1, kStrongestMax = 1000;
    static constexpr int kIntensityMin = 0, kIntensityMax = 100;

private:
    void StoreIfFocused(Control Which);
    void UpdateRestrictionEdits();
    void SetTrackRange();
    std::array<bool, ctControlCount> focus_{};
};

class TLabelPeaks {
public:
    using NotifyEvent = std::function<void(TLabelPeaks& Sender)>;

    // The collection with its built-in sets, the dialog linked to it; the owner loads the stored
    // sets (LoadParameterSets) before it shows the tool. The dialog's checks read Store, and the
    // sets stored in the collection are stamped with the user of Settings (both the owner's; they
    // must outlive the worker).
    TLabelPeaks(TUserSettings& Settings, SettingsStore& Store);
    // Frees the dialog and the collection; nothing is stored (see StoreParameterSets).
    ~TLabelPeaks();
    // Reads the label sets that Store holds into the collection. The owner calls it before the
    // tool starts.
    void LoadParameterSets(const SettingsStore& Store);
    // Writes the collection into Store's section of its kind ("Default" and "Document" are
    // never written); true when that changed Store. The owner calls it when the tool has ended.
    bool StoreParameterSets(SettingsStore& Store) const;
    TLabelPeaks(const TLabelPeaks&) = delete;
    TLabelPeaks& operator=(const TLabelPeaks&) = delete;

    // Stores Set into the collection, which makes it current.
    void AddParameterSet(std::unique_ptr<TPSLabelPeaks> Set);
    // Gives the dialog the peak count; shows "Document" when that is current, else "Default".
    void ShowForm();

    std::int32_t GetAlignmentHorizontal() const { return FColPSLabelPeaks->GetAlignmentHorizontal(); }
    std::int32_t GetAlignmentVertical() const { return FColPSLabelPeaks->GetAlignmentVertical(); }
    std::int32_t GetAlignmentAngle() const { return FColPSLabelPeaks->GetAlignmentAngle(); }
    bool GetAutomaticColor() const { return FColPSLabelPeaks->GetAutomaticColor(); }
    bool GetLabelExcludedPeaks() const { return FColPSLabelPeaks->GetLabelExcludedPeaks(); }
    bool GetLabelIncludedPeaks() const { return FColPSLabelPeaks->GetLabelIncludedPeaks(); }
    TPeakLabelRestriction GetRestrictionType() const { return FColPSLabelPeaks->GetRestrictionType(); }
    std::int32_t GetRestrictionValue() const { return FColPSLabelPeaks->GetRestrictionValue(); }
    const TLabelFont& GetFont() const { return FColPSLabelPeaks->GetFont(); }
    const std::string& GetLabelText() const { return FColPSLabelPeaks->GetLabelText(); }
    const TPeakLabelTypes& GetLabelTypes() const { return FColPSLabelPeaks->GetLabelTypes(); }
    // A copy of the current set under Name (the document's copy: "Document").
    std::unique_ptr<TPSLabelPeaks> CurrentSetAs(const std::string& Name) const {
        return FColPSLabelPeaks->CopyCurrentAs(Name);
    }

    bool Accepted = false;
    std::unique_ptr<TfrmLabelPeaks> Form;
    std::int32_t PeakCount = 0;
    std::unique_ptr<TColPSLabelPeaks> FColPSLabelPeaks;
    NotifyEvent OnChange;
    TRect AnimationRect;
    CompletionDispatcher* Completion = nullptr;
    std::function<void()> OnCompleted;

private:
    void FormClosed();
};

}  // namespace qv

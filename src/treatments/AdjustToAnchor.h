#pragma once
// Adjust to anchor: makes one additional scan of a document comparable with the anchor (the
// document's first scan) by shifting it along the position axis and scaling its counts or adding
// a constant to them, each value typed or fitted against the anchor inside a fit range.
//
// TAdjustToAnchor is the worker the document creates for one run; TfrmAdjustToAnchor the logic of
// its modeless dialog (the Qt layer renders it through AdjustToAnchorView). The worker shows each
// recomputation through OnAdjusted and, when the dialog closes, hands its end to the owner as one
// queued completion call (the owner frees the worker in that call, reading Accepted and the
// adjusted values first).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicArrays.h"
#include "core/PeakSearchService.h"
#include "core/Rect.h"
#include "core/WorkContext.h"
#include "treatments/Treatment.h"

namespace qv {

// Fit modes of the dialog.
inline constexpr std::uint8_t kFitScaleMaximum = 0;
inline constexpr std::uint8_t kFitScaleBackground = 1;
inline constexpr std::uint8_t kFitShiftMaximum = 2;
inline constexpr std::uint8_t kFitShiftBackground = 3;
inline constexpr std::uint8_t kFitPeakShift = 4;

// The widget side of the dialog.
class AdjustToAnchorView {
public:
    virtual ~AdjustToAnchorView() = default;
    virtual void ShowForm() = 0;
    virtual void HideForm() = 0;
    // Re-reads every state of the dialog logic.
    virtual void Refresh() = 0;
    virtual void SetBusy(bool /*busy*/) {}
    // Moves the focus to an edit the user is to type in.
    virtual void FocusScaleFactor() {}
    virtual void FocusVerticalShift() {}
    virtual void FocusAngleShift() {}
};

class TfrmAdjustToAnchor {
public:
    using Event = std::function<void()>;

    // Settings: the settings the dialog's page comes from and goes back to; Notify: where the
    // dialog's messages go (both the document's context's; they must outlive the dialog).
    TfrmAdjustToAnchor(TUserSettings& Settings, Notifier& Notify) : settings_(Settings), notify_(Notify) {}

    static constexpr float kPeakWindowMin = 0, kPeakWindowMax = 0.5f;
    static constexpr float kAngleShiftMin = -1, kAngleShiftMax = 1;
    static constexpr float kScaleFactorMin = 0.001f, kScaleFactorMax = 1000;
    static constexpr std::int32_t kVerticalShiftMin = -100000, kVerticalShiftMax = 100000;

    // --- Values shared with the worker ---------------------------------------------------------
    std::uint8_t ScanAxis = 0;
    std::int32_t SelectedScan = 0;
    std::int32_t VerticalShift = 0;
    float PeakWindow = 0.2f;
    float AngleShift = 0;
    float ScaleFactor = 1;
    float FitRangeStart = 0, FitRangeEnd = 0;
    TDynamicStringarray FileNames;
    std::vector<bool> Overlaps;
    TRect AnimationRect;
    std::uint8_t FitMode = 0;
    bool Accepted = false;
    Event OnFit, OnAdjust, OnFormClosed, OnScanChange;

    // --- Control states ------------------------------------------------------------------------
    std::string UnitText;         // the three unit labels
    int AngleMethod = 0;          // "No Position Shift", "Fit", "User Defined"
    int ScaleMethod = 0;          // "No Scaling", "Fit Maximum", "Fit Background", "User Defined"
    int VerticalMethod = 0;       // "No Vertical Shift", "Fit Maximum", "Fit Background", "User Defined"
    bool AngleReadOnly = true, ScaleReadOnly = true, VerticalReadOnly = true;
    bool ShiftControlsEnabled = true;  // position group, page control and "Adjust"
    bool AcceptEnabled = false;
    int PageIndex = 0;  // 0 scale factor, 1 vertical shift
    std::unique_ptr<AdjustToAnchorView> View;

    // --- Handlers ------------------------------------------------------------------------------
    void FormCreate() { Accepted = false; }
    void FormShow();
    void cmbAdjustToClick(int Index);
    void cmbScaleFactorClick(int Index);
    void cmbVerticalShiftClick(int Index);
    void cmbAngleShiftClick(int Index);
    void redPeakWindowExit(float Value);
    void redScaleFactorExit(float Value) { ScaleFactor = Clamp(Value, kScaleFactorMin, kScaleFactorMax); }
    void iedVerticalShiftExit(std::int32_t Value);
    void redAngleShiftExit(float Value) { AngleShift = Clamp(Value, kAngleShiftMin, kAngleShiftMax); }
    void pctOtherShiftChange(int Page);
    void cmdPreviewClick();
    // Adjusts with the values shown (OnAdjust), then closes as accepted.
    void cmdAcceptClick();
    void cmdCloseClick() { FormClose(); }
    void FormKeyUp(int Key) {
        if (Key == 27) FormClose();
    }
    void FormClose();
    bool Closed() const { return closed_; }
    // Fires OnFit under the hourglass; a failing fit is reported in an error box.
    void Fit();

    static const std::vector<std::string>& AngleMethodItems();
    static const std::vector<std::string>& ScaleMethodItems();
    static const std::vector<std::string>& VerticalMethodItems();

private:
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    void Refresh();
    TUserSettings& settings_;
    Notifier& notify_;
    bool closed_ = false;
};

class TAdjustToAnchor {
public:
    using NotifyEvent = std::function<void(TAdjustToAnchor& Sender)>;

    // Peak window from the settings' "Adjust Peak Window", scale factor 1, shifts 0; creates the
    // dialog logic and wires its events. The tool keeps its peak window and its dialog's page in
    // the context's settings when it closes; the position fit runs its peak searches in Context
    // (their sets from its store). The context's objects must outlive the tool.
    explicit TAdjustToAnchor(const WorkContext& Context);
    TAdjustToAnchor(const TAdjustToAnchor&) = delete;
    TAdjustToAnchor& operator=(const TAdjustToAnchor&) = delete;

    // Hands file names, overlap flags, selected scan, fit range and axis to the dialog.
    void PrepareForm();
    // Shows the dialog modeless.
    void ShowForm();

    // The dialog's OnFit: the fit of the dialog's mode (see the .cpp); any other mode raises
    // "AdjustToAnchor - CalculateFit: Adjust mode not correct!!".
    void CalculateFit();
    // The dialog's OnAdjust: takes its four values, then UpdateAdjusted.
    void TakeFormValues();
    // Recomputes the adjusted counts, range and statistics and fires OnAdjusted.
    void UpdateAdjusted();
    // The dialog's OnScanChange: fires OnScanSelected, in which the owner writes the selected
    // scan's AVERAGE, end, IMAXORG, IMINORG, SIGMA and start into the Adjusted* fields, its step
    // into Step, copies of its non-empty IBACKGR, ICALC and IOBSESD and of its IOBS (into
    // AdjustedCounts); then takes these values as the unadjusted base.
    void ScanSelected();
    // The dialog's OnFormClosed: stores the peak window, takes the accepted flag, adjusts the
    // background, calculated counts and deviations when accepted, and posts the completion.
    void FormClosed();
    // "Adjust to Anchor;File name = "b.rd";..." with the values quoted.
    std::string GetHistoryText() const;

    // round(value × scale factor) + vertical shift, for every value.
    void AdjustCounts(TDynamicIntegerarray& Counts) const;
    // Deviations (√ of the unadjusted counts when there are none) times the scale factor.
    void AdjustESD();

    // --- Fields --------------------------------------------------------------------------------
    bool Accepted = false;
    std::unique_ptr<TfrmAdjustToAnchor> Form;
    std::int32_t AdjustedMax = 0, AdjustedMin = 0;
    std::int32_t UnadjustedMax = 0, UnadjustedMin = 0;
    std::int32_t SelectedScan = 0;
    std::int32_t VerticalShift = 0;
    NotifyEvent OnAdjusted;
    NotifyEvent OnScanSelected;
    float PeakWindow = 0.2f;
    float AnchorEnd = 0, AnchorStep = 0, AnchorStart = 0;
    float AngleShift = 0;
    float AdjustedAverage = 0, AdjustedEnd = 0;
    float UnadjustedAverage = 0, UnadjustedEnd = 0, UnadjustedSigma = 0, UnadjustedStart = 0, UnadjustedStep = 0;
    float ScaleFactor = 1;
    float AdjustedSigma = 0, AdjustedStart = 0;
    float Step = 0;  // of the selected scan (filled by OnScanSelected)
    float FitRangeStart = 0, FitRangeEnd = 0;
    TDynamicStringarray FileNames;
    std::vector<bool> Overlaps;
    TDynamicIntegerarray AnchorCounts;
    TDynamicIntegerarray UnadjustedCounts;
    TDynamicIntegerarray BackgroundCounts;
    TDynamicIntegerarray CalculatedCounts;
    TDynamicSinglearray ESD;
    TDynamicIntegerarray AdjustedCounts;
    std::uint8_t ScanAxis = 0;
    TRect AnimationRect;

    // The peak search of the position fit; the program's peak-search treatment when not set.
    PeakSearchService* PeakSearch = nullptr;
    // The owner's end of the run (see TTreatment): posted when the dialog closes.
    CompletionDispatcher* Completion = nullptr;
    std::function<void()> OnCompleted;

private:
    WorkContext context_;
    TUserSettings& settings_;
};

}  // namespace qv

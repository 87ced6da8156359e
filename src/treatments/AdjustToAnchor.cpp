/*
 * Shifts one scan along its axis and scales or offsets its counts so that it can be compared with
 * the anchor. A combo box handler sets FitMode, and Fit calls through OnFit into CalculateFit,
 * which writes the fitted value to the worker and back to the dialog. OnAdjust copies the dialog's
 * values to the worker and recomputes the Adjusted* fields from the Unadjusted* base. ScanSelected
 * fills that base, so a scan has to be selected before a fit or an adjustment. Closing runs
 * FormClose and then FormClosed, which posts the completion as its last act.
 */
#include "treatments/AdjustToAnchor.h"

#include <algorithm>
#include <exception>

#include "core/Paths.h"
#include "core/Boundary.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "numerics/AnchorComparison.h"
#include "numerics/ScanOperations.h"
#include "treatments/PeakSearch.h"

namespace qv {

namespace {

// Three fixed decimals, so a scale factor of 1.25 appears in the history as 1.250.
std::string Format3(float value) { return FormatFixed(value, 3); }

}  // namespace

// ---- Dialog logic ------------------------------------------------------------------------------

const std::vector<std::string>& TfrmAdjustToAnchor::AngleMethodItems() {
    // The order is tied to cmbAngleShiftClick, which receives the index: 0 resets, 1 fits,
    // anything else opens the field for typing.
    static const std::vector<std::string> items{"No Position Shift", "Fit", "User Defined"};
    return items;
}
const std::vector<std::string>& TfrmAdjustToAnchor::ScaleMethodItems() {
    // Entries 1 and 2 must stay the two fits, since cmbScaleFactorClick maps them to
    // kFitScaleMaximum and kFitScaleBackground.
    static const std::vector<std::string> items{"No Scaling", "Fit Maximum", "Fit Background", "User Defined"};
    return items;
}
const std::vector<std::string>& TfrmAdjustToAnchor::VerticalMethodItems() {
    // cmbVerticalShiftClick depends on this order in the same way.
    static const std::vector<std::string> items{"No Vertical Shift", "Fit Maximum", "Fit Background",
                                                "User Defined"};
    return items;
}

void TfrmAdjustToAnchor::Refresh() {
    // The view is optional: the dialog logic also runs with no widgets attached, so View is tested
    // before each use.
    if (View) View->Refresh();
}

void TfrmAdjustToAnchor::FormShow() {
    // Lets FormClose work again, which returns at once while this flag is set.
    closed_ = false;
    UnitText = ScanAxisUnit(ScanAxis);
    // Called for its reset of scale factor and vertical shift to 1 and 0; the page it stores is
    // replaced below by the one from the settings.
    pctOtherShiftChange(PageIndex);
    AngleMethod = 0;
    AngleShift = 0;
    AngleReadOnly = true;
    // Any stored value other than 1 opens page 0.
    PageIndex = settings_.AdjustToAnchorPageIndex == 1 ? 1 : 0;
    if (View) View->ShowForm();
    if (!FileNames.empty()) {
        // An index outside the list is pulled to its nearest end: with three files, 5 becomes 2.
        SelectedScan = std::clamp<std::int32_t>(SelectedScan, 0, static_cast<std::int32_t>(FileNames.size()) - 1);
        // Going through the click handler makes an overlapping scan fire OnScanChange, so the
        // worker has its base before the user can fit or adjust.
        cmbAdjustToClick(SelectedScan);
    }
    ScaleMethod = 0;
    Refresh();
}

void TfrmAdjustToAnchor::cmbAdjustToClick(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FileNames.size())) return;
    const bool overlap = Index < static_cast<int>(Overlaps.size()) && Overlaps[static_cast<std::size_t>(Index)];
    // For a scan without overlap the controls are switched off, SelectedScan keeps its earlier
    // value and OnScanChange is not fired, so the worker's base stays as it was.
    ShiftControlsEnabled = overlap;
    if (overlap) {
        // Has to be set before OnScanChange, because the worker's ScanSelected reads the index
        // back from the dialog.
        SelectedScan = Index;
        Refresh();
        if (OnScanChange) OnScanChange();
    } else {
        Refresh();
        Message message;
        message.kind = MsgKind::Confirmation;
        message.text = ResText(Res::AdjustNoOverlap);
        message.buttons = mbOK;
        message.defaultButton = mbOK;
        notify_.Ask(message);
    }
}

void TfrmAdjustToAnchor::Fit() {
    if (View) View->SetBusy(true);
    try {
        // The view is idle again before anything is shown, however the fit ends (a broken
        // invariant goes on to the error handler).
        const ScopeGuard idle([this] {
            if (View) View->SetBusy(false);
        });
        if (OnFit) OnFit();
    } catch (const Exception& e) {
        // CalculateFit assigns its results only after the computation has returned, so a failed
        // fit leaves the earlier values in place.
        ShowError(notify_, e.what());
    }
    Refresh();
}

void TfrmAdjustToAnchor::cmbScaleFactorClick(int Index) {
    ScaleMethod = Index;
    switch (Index) {
        case 0:
            ScaleFactor = 1;
            ScaleReadOnly = true;
            Refresh();
            break;
        case 1:
        case 2:
            // Must precede Fit, as CalculateFit chooses its computation by this mode.
            FitMode = Index == 1 ? kFitScaleMaximum : kFitScaleBackground;
            ScaleReadOnly = true;
            Fit();
            break;
        default:
            ScaleReadOnly = false;
            // The refresh comes before the focus call, so that the view has seen the field become
            // writable when the focus arrives.
            Refresh();
            if (View) View->FocusScaleFactor();
            break;
    }
}

void TfrmAdjustToAnchor::cmbVerticalShiftClick(int Index) {
    VerticalMethod = Index;
    switch (Index) {
        case 0:
            VerticalShift = 0;
            VerticalReadOnly = true;
            Refresh();
            break;
        case 1:
        case 2:
            FitMode = Index == 1 ? kFitShiftMaximum : kFitShiftBackground;
            VerticalReadOnly = true;
            Fit();
            break;
        default:
            VerticalReadOnly = false;
            Refresh();
            if (View) View->FocusVerticalShift();
            break;
    }
}

void TfrmAdjustToAnchor::cmbAngleShiftClick(int Index) {
    AngleMethod = Index;
    switch (Index) {
        case 0:
            AngleShift = 0;
            AngleReadOnly = true;
            Refresh();
            break;
        case 1:
            FitMode = kFitPeakShift;
            AngleReadOnly = true;
            Fit();
            break;
        default:
            AngleReadOnly = false;
            Refresh();
            if (View) View->FocusAngleShift();
            break;
    }
}

void TfrmAdjustToAnchor::redPeakWindowExit(float Value) {
    // The window is an input of the position fit, so leaving the field starts that fit anew. An
    // entry of 0.7 is cut to 0.5 first.
    PeakWindow = Clamp(Value, kPeakWindowMin, kPeakWindowMax);
    FitMode = kFitPeakShift;
    Fit();
}

void TfrmAdjustToAnchor::iedVerticalShiftExit(std::int32_t Value) {
    VerticalShift = std::clamp(Value, kVerticalShiftMin, kVerticalShiftMax);
}

// Turning the page puts both scale factor and vertical shift back to neutral, so that a value left
// on the page no longer shown cannot enter the next adjustment.
void TfrmAdjustToAnchor::pctOtherShiftChange(int Page) {
    PageIndex = Page;
    VerticalMethod = 0;
    VerticalShift = 0;
    VerticalReadOnly = true;
    ScaleMethod = 0;
    ScaleFactor = 1;
    ScaleReadOnly = true;
    Refresh();
}

void TfrmAdjustToAnchor::cmdPreviewClick() {
    if (View) View->SetBusy(true);
    if (OnAdjust) {
        try {
            OnAdjust();
        } catch (...) {
            // The exception skips the reset after this block, so the busy state has to be ended
            // here before it travels on.
            if (View) View->SetBusy(false);
            throw;
        }
        // Reached only when OnAdjust has returned normally; a failed adjustment does not enable
        // accepting.
        AcceptEnabled = true;
    }
    if (View) View->SetBusy(false);
    Refresh();
}

void TfrmAdjustToAnchor::cmdAcceptClick() {
    // What is accepted is what the dialog shows: values fitted or typed, or another scan chosen,
    // after the last "Adjust" are applied once more, so that counts, background, deviations and
    // history all belong to one adjustment.
    if (OnAdjust) OnAdjust();
    // Set before FormClose, because FormClosed copies the flag during the close. If OnAdjust
    // throws, neither step runs and the dialog stays open.
    Accepted = true;
    FormClose();
}

void TfrmAdjustToAnchor::FormClose() {
    if (closed_) return;
    // Set before HideForm, so that a close event raised by hiding the window returns at the check
    // above and OnFormClosed fires once per showing.
    closed_ = true;
    if (View) View->HideForm();  // stores Top and Left of "Treatment Form"
    settings_.AdjustToAnchorPageIndex = PageIndex;
    // Stays last: it leads to the posted completion, in which the owner frees the worker and this
    // dialog with it.
    if (OnFormClosed) OnFormClosed();
}

// ---- Worker ------------------------------------------------------------------------------------


TAdjustToAnchor::TAdjustToAnchor(const WorkContext& Context)
    : Form(std::make_unique<TfrmAdjustToAnchor>(Context.Settings, Context.Notify)),
      context_(Context),
      settings_(Context.Settings) {
    PeakWindow = settings_.AdjustPeakWindow;
    ScaleFactor = 1;
    VerticalShift = 0;
    AngleShift = 0;
    Form->FormCreate();
    // The handlers capture this, which holds because the worker owns the dialog and cannot be
    // copied.
    Form->OnFit = [this] { CalculateFit(); };
    Form->OnAdjust = [this] { TakeFormValues(); };
    Form->OnFormClosed = [this] { FormClosed(); };
    Form->OnScanChange = [this] { ScanSelected(); };
    Form->ScaleFactor = ScaleFactor;
    Form->VerticalShift = VerticalShift;
    Form->AngleShift = AngleShift;
    Form->PeakWindow = PeakWindow;
}

// Has to run before ShowForm, since FormShow reads the file names, overlap flags, selected scan
// and axis. The dialog gets copies, so later changes to the worker's fields need another call.
void TAdjustToAnchor::PrepareForm() {
    Form->FileNames = FileNames;
    Form->Overlaps = Overlaps;
    Form->SelectedScan = SelectedScan;
    Form->FitRangeStart = FitRangeStart;
    Form->FitRangeEnd = FitRangeEnd;
    Form->ScanAxis = ScanAxis;
    Form->AnimationRect = AnimationRect;
}

void TAdjustToAnchor::ShowForm() { Form->FormShow(); }

void TAdjustToAnchor::CalculateFit() {
    const float lo = FitRangeStart, hi = FitRangeEnd;
    switch (Form->FitMode) {
        case kFitScaleMaximum:
        case kFitScaleBackground: {
            const float ratio =
                Form->FitMode == kFitScaleMaximum
                    ? MaxCountsRatio(AnchorCounts, UnadjustedCounts, lo, hi, AnchorStart, AnchorStep, UnadjustedStart,
                                     UnadjustedStep)
                    : BackgroundLevelRatio(AnchorCounts, UnadjustedCounts, lo, hi, AnchorStart, AnchorStep,
                                           UnadjustedStart, UnadjustedStep);
            // The lower limit keeps the factor above zero: a ratio of 0 becomes 0.0001.
            ScaleFactor = std::clamp(ratio, 0.0001f, 10000.0f);
            // Scaling and vertical shift exclude each other, so each count fit neutralises the
            // other value in both the worker and the dialog.
            VerticalShift = 0;
            Form->VerticalShift = 0;
            Form->ScaleFactor = ScaleFactor;
            break;
        }
        case kFitShiftMaximum:
        case kFitShiftBackground: {
            const std::int64_t difference =
                Form->FitMode == kFitShiftMaximum
                    ? MaxCountsDifference(AnchorCounts, UnadjustedCounts, lo, hi, AnchorStart, AnchorStep,
                                          UnadjustedStart, UnadjustedStep)
                    : BackgroundLevelDifference(AnchorCounts, UnadjustedCounts, lo, hi, AnchorStart, AnchorStep,
                                                UnadjustedStart, UnadjustedStep);
            // Clamped while still 64 bits wide, then narrowed: a difference of 3000000000 becomes
            // 100000 instead of a wrapped number.
            VerticalShift = static_cast<std::int32_t>(std::clamp<std::int64_t>(difference, -100000, 100000));
            ScaleFactor = 1;
            Form->ScaleFactor = 1;
            Form->VerticalShift = VerticalShift;
            break;
        }
        case kFitPeakShift: {
            TreatmentPeakSearchService programSearch(context_);
            // A search set by the owner takes precedence; the local one lives only for this fit.
            PeakSearchService& search = PeakSearch ? *PeakSearch : programSearch;
            const float anchorEnd = AnchorEnd;
            const float shift = MeanPeakShift(search, AnchorCounts, UnadjustedCounts, AnchorStep, AnchorStart,
                                              anchorEnd, UnadjustedStep, UnadjustedStart, UnadjustedEnd, lo, hi,
                                              Form->PeakWindow, context_.Notify);
            // Limited to one axis unit either way. Scale factor and vertical shift are left alone,
            // since a position fit combines with either of them.
            AngleShift = std::clamp(shift, -1.0f, 1.0f);
            Form->AngleShift = AngleShift;
            break;
        }
        default:
            throw Exception(ResText(Res::AdjustModeNotCorrect));
    }
}

void TAdjustToAnchor::TakeFormValues() {
    PeakWindow = Form->PeakWindow;
    ScaleFactor = Form->ScaleFactor;
    VerticalShift = Form->VerticalShift;
    AngleShift = Form->AngleShift;
    UpdateAdjusted();
}

void TAdjustToAnchor::AdjustCounts(TDynamicIntegerarray& Counts) const {
    // The product is rounded before the whole-number shift is added: 101 with factor 1.25 and
    // shift 10 gives 126.25, then 126, then 136. An empty array stays empty.
    for (auto& c : Counts)
        c = RoundToInt32(RoundHalfEven(static_cast<double>(c) * ScaleFactor) + static_cast<double>(VerticalShift));
}

void TAdjustToAnchor::UpdateAdjusted() {
    // Starts from the unadjusted counts each time, so adjusting twice with factor 2 doubles the
    // counts and does not quadruple them.
    AdjustedCounts = UnadjustedCounts;
    AdjustCounts(AdjustedCounts);
    AdjustedStart = UnadjustedStart + AngleShift;
    AdjustedEnd = UnadjustedEnd + AngleShift;
    // Adding a constant moves the average but not the spread, so the vertical shift has no part
    // here.
    AdjustedSigma = UnadjustedSigma * ScaleFactor;
    AdjustedAverage = ScaleFactor * UnadjustedAverage + static_cast<float>(VerticalShift);
    // Uses the same rounding as AdjustCounts, so the extremes match the recomputed counts.
    AdjustedMax = RoundToInt32(RoundHalfEven(static_cast<double>(ScaleFactor) * UnadjustedMax) + VerticalShift);
    AdjustedMin = RoundToInt32(RoundHalfEven(static_cast<double>(ScaleFactor) * UnadjustedMin) + VerticalShift);
    // Fired after the last field is set, so the handler sees counts, range and statistics of one
    // adjustment.
    if (OnAdjusted) OnAdjusted(*this);
}

void TAdjustToAnchor::ScanSelected() {
    SelectedScan = Form->SelectedScan;
    // The owner fills the optional arrays only when the scan has them: none of the scan picked
    // before may stay behind.
    BackgroundCounts.clear();
    CalculatedCounts.clear();
    ESD.clear();
    if (OnScanSelected) OnScanSelected(*this);
    // The owner has just delivered the scan in the Adjusted* fields; copying them makes the base
    // from which UpdateAdjusted starts.
    UnadjustedAverage = AdjustedAverage;
    UnadjustedEnd = AdjustedEnd;
    UnadjustedMax = AdjustedMax;
    UnadjustedMin = AdjustedMin;
    UnadjustedSigma = AdjustedSigma;
    UnadjustedStart = AdjustedStart;
    UnadjustedStep = Step;
    UnadjustedCounts = AdjustedCounts;
}

void TAdjustToAnchor::AdjustESD() {
    // Missing deviations come from the unadjusted counts and are then scaled: a count of 400 with
    // factor 2 gives 20 and then 40, not the root of 800.
    if (ESD.empty()) CountsToESD(UnadjustedCounts, ESD);
    for (auto& e : ESD) e *= ScaleFactor;
}

void TAdjustToAnchor::FormClosed() {
    settings_.AdjustPeakWindow = Form->PeakWindow;
    Accepted = Form->Accepted;
    if (Accepted) {
        // These arrays are changed in place, so this may run only once per selected scan; the
        // closed_ check in FormClose prevents a repeat within one showing.
        AdjustCounts(BackgroundCounts);
        AdjustCounts(CalculatedCounts);
        AdjustESD();
    }
    // Posted after the accepted arrays are finished, because the owner reads them in that call.
    if (Completion && OnCompleted) Completion->Post(OnCompleted);
}

std::string TAdjustToAnchor::GetHistoryText() const {
    std::string text = ResText(Res::AdjustToAnchorTitle) + ";";
    // An index outside the list yields an empty name instead of an invalid access.
    const std::string name = SelectedScan >= 0 && SelectedScan < static_cast<std::int32_t>(FileNames.size())
                                 ? FileNameOnly(FileNames[static_cast<std::size_t>(SelectedScan)])
                                 : std::string();
    text += ResText(Res::AnchorFileName) + " = " + name + ";";
    // Neutral values are left out, and the peak window is listed only along with a position shift.
    if (AngleShift != 0) {
        text += ResText(Res::AnchorPeakWindow) + " = " + Format3(PeakWindow) + ";";
        text += ResText(Res::AnchorAngleShift) + " = " + Format3(AngleShift) + ";";
    }
    if (ScaleFactor != 1) text += ResText(Res::AnchorScaleFactor) + " = " + Format3(ScaleFactor) + ";";
    if (VerticalShift != 0) text += ResText(Res::AnchorVerticalShift) + " = " + std::to_string(VerticalShift) + ";";
    return QuoteParameterValues(text);
}

}  // namespace qv

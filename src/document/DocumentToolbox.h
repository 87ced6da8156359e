#pragma once
// DocumentToolbox: the tools of one document and its profile fit: peak labelling, adjusting
// further scans to the anchor, adding and subtracting scans, the profile fit and the temperature
// profile. The controller owns it; the running tools' state stays with the controller.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "document/Document.h"
#include "document/DocumentOwner.h"
#include "document/DocumentServices.h"
#include "document/RValueSeries.h"

namespace qv {

class TAdjustToAnchor;
class TCombineWithAnchor;
class TLabelPeaks;
class TSearchMatch;
struct DocumentFitRun;
struct DocumentToolState;

class DocumentToolbox {
public:
    // The state kept while a tool or a profile fit runs (DocumentToolState.h); the controller
    // holds it (Tools), since its queue of deferred calls serves the treatments too.
    using ToolState = DocumentToolState;
    using FitRun = DocumentFitRun;

    DocumentToolbox(DocumentOwner& Owner, std::unique_ptr<ToolState>& Tools);
    DocumentToolbox(const DocumentToolbox&) = delete;
    DocumentToolbox& operator=(const DocumentToolbox&) = delete;

    // Each tool is a modeless dialog whose logic the controller owns while it runs: the window
    // is busy and refuses to close, and the tool's end arrives as a call queued on the event loop
    // (SetCompletionDispatcher; without one on the controller's own queue, which RunQueuedCalls
    // runs). Commands of the main window:
    //   "Label Peaks..."            StartLabelPeaks
    //   "Delete All Text"           DeleteAllText
    //   "Adjust to Anchor..."       StartAdjustToAnchor (with the selected row of the scan list)
    //   "Add / Su&btract Scans..."  StartCombineWithAnchor
    //   profile fitting (toggle)    ToggleProfileFitting
    //   "S&how Temperature Profile..." of the scan list: TemperatureProfile gives its values.

    // Starts the label-peaks tool over the stored label sets, in which the document's own
    // settings appear as the set "Document"; every change applies at once. Accepting adds the
    // undo step "Label Peaks" (holding the settings from before) and a log line; cancelling
    // restores the settings. Nothing happens while the document is busy.
    void StartLabelPeaks(const TRect& AnimationRect = {});
    // The tool's change event: the document's settings take the tool's current values.
    void LabelPeaksChanged();
    // The tool's end (queued when its dialog closes).
    void WMLabelPeaksFinished();
    // Undo step "Delete Text", then every text annotation is removed.
    void DeleteAllText();

    // Adjust one additional scan to the anchor (the working scan). SelectedScanRow is the
    // selected row of the scan list (1 = the anchor): the tool starts on the scan of row - 2, the
    // first other scan for the anchor's row. Nothing happens without a further scan or while the
    // document is busy.
    void StartAdjustToAnchor(std::int32_t SelectedScanRow, const TRect& AnimationRect = {});
    // Add further scans to the anchor or subtract them from it; the result becomes the working
    // scan "Comb_" + name and the former anchor scan 1.
    void StartCombineWithAnchor(const TRect& AnimationRect = {});
    // The tools' events: the scan chosen in the tool is handed to it; the preview is drawn as
    // the working scan's preview counts (in the analysis view).
    void AdjustScanChosen();
    void AdjustPreview();
    void CombineScanChosen();
    void CombinePreview();
    // The tools' ends (queued when their dialogs close).
    void WMAdjustToAnchorFinished();
    void WMCombineWithAnchorFinished();
    // With peaks or visible candidates, asks whether they may be deleted; true without asking
    // otherwise.
    bool ConfirmClearPeaksAndCandidates();

    // Starts a profile fit of the visible range of the working scan, or while one runs asks it
    // to stop after the current cycle (the result is still written back). The fit runs one
    // cycle per turn of the event loop; its start is queued too. Refinement stages: without
    // background refinement cycles 1-2 refine the widths, from 3 positions and widths, from 6
    // areas too; with it the background throughout, widths from 3, positions from 6, areas from
    // 8. Success: undo step "Profile fitting", history and log lines, status "Rp: ...".
    void ToggleProfileFitting();
    // The queued start of the fit (checks, undo step, set-up) and one cycle of a running fit.
    void timStartProfileFittingTimer();
    // The samples of the R-values window of the running fit (null when none is shown).
    const RValueSeries* RValues() const;
    // The refinement cycle about to run (0 when no fit runs).
    std::int32_t ProfileFitCycle() const;
    // The window closes (or the program ends) while a fit runs: the fit stops at once and writes
    // nothing back; the document is as it was before the fit. Nothing without a fit.
    void StopProfileFittingForClosing();

    // The temperature of every scan, for the temperature profile window.
    std::vector<float> TemperatureProfile() const;

    // The tools while they run (null otherwise), for the windows that show them.
    TLabelPeaks* LabelPeaksTool();
    TAdjustToAnchor* AdjustToAnchorTool();
    TCombineWithAnchor* CombineWithAnchorTool();

private:
    void RunFitCycle();
    void SetUpFit();
    void FinishFit(bool WriteBack);
    void AbortFit(const std::string& Error);
    // The user stopped the fit (or the window closes, Say false: no word of it): the document
    // as it was before it.
    void CancelFit(bool Say = true);
    void DiscardFit();
    // The fit's run is over: freed, or, while a turn of the fit is on the stack (the progress
    // lets the window's events through), kept until that turn has returned.
    void ReleaseFit();
    void FitStatus(std::int32_t Cycle);
    void EndAnchorTool();
    // The frames of an anchor tool's start (refused without a further scan or while busy) and of
    // its queued end (errors reported, the tool freed and the document idle in every case).
    void StartAnchorTool(const std::function<void()>& Create);
    void FinishAnchorTool(const std::function<void()>& WriteBack);

    DocumentOwner& owner_;
    // The controller's state the tools work on.
    std::unique_ptr<Document>& doc_;
    DocumentViews& view_;
    TUserSettings& settings_;
    TSearchMatch*& searchMatch_;
    std::unique_ptr<ToolState>& tools_;
    // A turn of the fit is on the stack.
    bool fitTurn_ = false;
};

}  // namespace qv

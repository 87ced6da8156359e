#pragma once
// The state a document controller keeps while a tool or a profile fit runs; shared by the
// controller's own .cpp files only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/LongOperation.h"
#include "core/PeakTable.h"
#include "document/DocumentServices.h"
#include "document/RValueSeries.h"
#include "numerics/ProfileFit.h"
#include "numerics/ProfileModel.h"
#include "treatments/AdjustToAnchor.h"
#include "treatments/CombineWithAnchor.h"
#include "treatments/LabelPeaks.h"
#include "treatments/Treatment.h"

namespace qv {

// The calls posted while the view offers no event loop, run one by one by RunQueuedCalls.
class DeferredCalls final : public CompletionDispatcher {
public:
    void Post(std::function<void()> call) override { calls_.push_back(std::move(call)); }
    bool RunOne() {
        if (calls_.empty()) return false;
        std::function<void()> call = std::move(calls_.front());
        calls_.pop_front();
        call();
        return true;
    }

private:
    std::deque<std::function<void()>> calls_;
};

// One profile fit from the toggle that starts it to its end.
struct DocumentFitRun {
    bool SetUp = false;               // the queued start has run its checks and set-up
    std::int32_t Cycle = 0;           // the cycle that runs next (1 after the set-up)
    bool RefineBackground = false;
    bool Diverged = false;
    bool LastCycleDiverged = false;  // the cycle that ran last failed and was annealed
    float From = 0, To = 0;           // the visible range at the start
    // The visible points at the start (ADDON, NOOFDATAPOINTS): the fit works on them whatever the
    // view shows meanwhile.
    std::int32_t FirstPoint = 0, PointCount = 0;
    // The options the fit changes for its own run, restored at its end.
    bool UseAvailBack = false, Monochrom = false, RefineRatio = false;
    float StartA2A1 = 0;
    // The least-squares state between cycles.
    std::int32_t M = 0, F = 0;
    std::unique_ptr<ProfileFitMatrix> Curvature = std::make_unique<ProfileFitMatrix>();
    std::unique_ptr<ProfileFitMatrix> Covariance = std::make_unique<ProfileFitMatrix>();
    ProfileFitVector Gradient{};
    ProfileFitVector Parameters{};
    FitRefinementList RefinementList{};
    long double Lambda = 0, ChiSquare = 0, PreviousChiSquare = 0, TrialChiSquare = 0;
    std::vector<float> Positions;  // of the visible points
    // Chi-square of the start values, against which the result is judged, and the positions of
    // the peaks the limits removed on the way (the user is asked before such a result is kept),
    // as the peak list showed them before the fit.
    long double StartChiSquare = -1;
    std::vector<float> RemovedPeaks;
    // For each peak in range of the table, and of the table of the last good cycle, in table
    // order: its position before the fit. The cycles move the peaks and may reorder them; a
    // removed peak is named by where the user saw it.
    std::vector<float> ListedPositions, BackupListedPositions;
    // RemovedPeaks as it was with the table of the last good cycle, which a divergence takes back
    // (with the peaks removed since).
    std::vector<float> BackupRemovedPeaks;
    std::unique_ptr<RValueSeries> RValues;
    // The peaks, calculated profile and background at the start.
    std::unique_ptr<TPeakTable> StartPeaks;
    TDynamicIntegerarray StartCalc, StartBackground;
    // Entries of StartPeaks taken out of the table for the run: pure Kalpha2 peaks of the range
    // whose Kalpha1 line lies below it, which the fit neither refines nor rebuilds.
    std::vector<std::int32_t> KAlpha2OfLinesBelow;
    // Progress after half a second; Escape between two cycles takes the document back to the
    // fit's own undo step, with the modified flag it had before.
    std::unique_ptr<LongOperation> Operation;
    bool ModifiedBefore = false;
    // The fit took its undo step (its snapshot was written). Only then is the newest step the
    // fit's own, for a fit without a result to drop or a stopped fit to go back to; without it
    // the newest step is the user's previous edit, which stays.
    bool TookUndoStep = false;
    // The working scan's record of its last change, which the undo step stamps: a fit without a
    // result drops that step and puts the record back.
    text79 LastModDateTime, LastModAction, LastEditor, LastComputer;
};

struct DocumentToolState {
    DeferredCalls Own;
    std::unique_ptr<TLabelPeaks> LabelPeaks;
    bool ModifiedBeforeLabelPeaks = false;  // given back when the labelling is cancelled
    std::unique_ptr<TAdjustToAnchor> Adjust;
    std::unique_ptr<TCombineWithAnchor> Combine;
    std::unique_ptr<DocumentFitRun> Fit;
    // A fit ended by a close while one of its turns was on the stack, kept until that turn returns.
    std::unique_ptr<DocumentFitRun> ClosedFit;
};

}  // namespace qv

#pragma once
// TBatchManager: runs a user batch on a document without any dialog. A step whose action starts a
// treatment runs the treatment through ExecuteBatch and writes its results back into the first
// scan, the options and the peak table; the other steps (save, subtract background, print
// graphics, label peaks, search-match, the two reports) go to events that the document installs.
// Created for one run and freed afterwards.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "params/UserBatch.h"
#include "treatments/Treatment.h"

namespace qv {

class TBatchManager {
public:
    // The stored user batches are read from the context's store; each treatment step loads its
    // parameter sets from it before it runs and stores them back after it ran (SaveSettingsStore
    // when they changed). The context is the owner's (the workspace's), handed to each treatment
    // step; its objects must outlive the runner.
    explicit TBatchManager(const WorkContext& Context)
        : FParameterStore(Context.Store), context_(Context) {}
    const WorkContext& Context() const { return context_; }

    using NotifyEvent = std::function<void(TBatchManager& Sender)>;
    // Runs one step; the argument is the step's parameter-set name. Unassigned: the step does
    // nothing.
    using TBatchSetEvent = std::function<void(const std::string& SetName)>;

    // Sets the number of scans (new ones are empty records); the caller then copies its scans in
    // and sets FOptions and FPeakTable.
    void SetScanCount(int Count);
    // Runs the stored user batch BatchName; a name that is not stored runs the "Default" batch.
    // FOnAfterStep fires after every step. The same as BeginBatch, then RunNextStep until it
    // returns false.
    void RunBatch(const std::string& BatchName);
    // Step by step (an owner that runs one step per turn of its event loop): BeginBatch takes the
    // steps of the stored batch (the "Default" batch for a name that is not stored); RunNextStep
    // runs the next one and fires FOnAfterStep, and returns false when no step was left.
    void BeginBatch(const std::string& BatchName);
    bool RunNextStep();
    bool HasNextStep() const { return nextStep_ < steps_.size(); }
    std::size_t StepCount() const { return steps_.size(); }
    std::size_t NextStepIndex() const { return nextStep_; }
    // Runs the steps of a batch the caller built; FOnAfterStep does not fire.
    void RunUserBatch(const TPSUserBatch& Batch);
    // One treatment step: create, fill, ExecuteBatch, log, write back when executed.
    void RunBatchTreatment(const std::string& ActionName, const std::string& SetName);
    // One step that is not a treatment (exact action names); other names do nothing.
    void RunBatchAction(const std::string& ActionName, const std::string& SetName);

    bool FSubtractBackground = false;
    NotifyEvent FOnAfterTreatment;
    TBatchSetEvent FOnLabelPeaks;
    NotifyEvent FOnAfterStep;
    TBatchSetEvent FOnPrintGraphics;
    TBatchSetEvent FOnSaveDocument;
    TBatchSetEvent FOnSearchMatch;
    TBatchSetEvent FOnWordReport;
    TBatchSetEvent FOnRichTextReport;
    std::string FBatchName;
    // Log line of the last treatment step: treatment title, ";", treatment status.
    std::string FLogText;
    // The last treatment step ran and its results were taken (the treatment's own FExecuted);
    // its status text may then still hold words of a refusal, and one that did not run may hold
    // none (a scan axis the treatment does not work on).
    bool FStepExecuted = false;
    // The last treatment step was not executed because the treatment does not apply to the
    // scan (its CanExecute refused), as opposed to a step that failed.
    bool FStepNotApplicable = false;
    TMeasurementParameterarray FudtScans;  // element 0 is the one treated
    TOptional* FOptions = nullptr;         // the document's; not owned
    TPeakTable* FPeakTable = nullptr;      // the document's; not owned
    // The store given at construction. Not owned.
    SettingsStore& FParameterStore;
    // The profile shape (η) of the peaks the steps make: the runner's "ETA Parameter".
    float FProfileShape = kDefaultEtaParameter;

private:
    void RunStep(const TBatchItem& Step);

    WorkContext context_;
    std::vector<TBatchItem> steps_;
    std::size_t nextStep_ = 0;
};

// The one write-back of an executed treatment into the scan and the peak table, whether it ran
// in the document's window or as a batch step: counts, range, step, slit size and step time, the
// non-empty ESD, background and calculated arrays, the peaks when the treatment has any, and the
// slit type; then the class's WriteBackClassResults hook. The visible range becomes the whole
// result (every point, first visible index 0), except where KeepZoom asks to keep a part the user
// zoomed to (the document's window): that part stays, cut to the treatment's range, with its point
// count and first visible index on the new step. A scan that was shown whole is shown whole.
void WriteBackTreatment(TTreatment& Treatment, TreatmentTargets& Targets, bool KeepZoom = false);
// After a step: the treatment's parameter sets go into Store, which is written at once when they
// changed it (SaveSettingsStore; a write that fails is reported through the treatment's notifier).
void StoreTreatmentParameterSets(const TTreatment& Treatment, SettingsStore& Store);

// The treatment's ESD, background and calculated arrays, each where it is not empty, into Scan.
void TakeTreatmentArrays(const TTreatment& Treatment, TMeasurementParameter& Scan);

// The treatment's peaks, when it holds any, replace the peak table (position, height, background,
// included flag and Kα status; at most 4096).
void WriteBackTreatmentPeaks(const TTreatment& Treatment, TPeakTable& Table);

// The write-back of a Kα2 stripping (called by its class hook): every pure-Kα2 peak between 0 and
// 200 degrees leaves the peak table, the scan is marked stripped, and the options are switched to
// monochromatic radiation with Kα2/Kα1 ratio and starting fit ratio 0.
void WriteBackKAlpha2Stripped(TreatmentTargets& Targets);

// The write-back of a background determination (called by its class hook): a subtracted
// background empties the scan's background and marks the scan background-subtracted; otherwise
// the scan's background becomes Background.
void WriteBackBackground(TreatmentTargets& Targets, bool Subtracted, const TDynamicIntegerarray& Background);

}  // namespace qv

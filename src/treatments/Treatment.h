#pragma once
// TTreatment: the short-lived worker of one run of an operation that rewrites the working scan of
// a document (background, peak search, Kα2 stripping, smoothing, corrections, slit conversions).
//
// The document (or the batch runner) creates the treatment through its class reference, fills it
// from the working scan, the options and the peak table (FillTreatment below, then the class's
// TakeClassInputs hook), and then either shows its dialog (ShowForm, interactive) or calls
// ExecuteBatch with a set name (one user-batch step). The treatment only works on its own copies;
// it reports through three events and, when its dialog closes, one queued completion call on its
// owner's dispatcher. The owner takes the results over (WriteBackTreatment in BatchManager.h for
// a batch step; the class's WriteBackClassResults hook for what only that class writes back).
//
// How a new treatment plugs in (peak search, background, Kα2 stripping, the corrections):
// - derive from TTreatment, give it `static constexpr const char* kClassName = "T<Name>"`;
// - its constructor takes the runner's `const WorkContext&` (handed on to TTreatment) and creates
//   its collection with the built-in sets into FobjColParameterSet (TColPS<Name>::CreateBuiltIn();
//   the runner loads the stored sets, LoadParameterSets);
// - override CanExecute (refusals set FStatus to the reason), the Treat* steps, PrepareForm;
// - class-specific inputs that the common fill does not cover: override TakeClassInputs (peak
//   search: the options and the whole peak table; background: the subtract flag; ADS→FDS: the
//   irradiated length);
// - class-specific write-back: override WriteBackClassResults (Kα2 stripping: WriteBackKAlpha2
//   Stripped; background: WriteBackBackground; peak search: the whole peak table; FDS→ADS: the
//   irradiated length of the set used);
// - register it: TTreatment::RegisterTreatmentClass(kClassName, TreatmentClassOf<T>()) in the
//   library's registration function (TreatmentClasses.h), and its dialog's factory with
//   RegisterTreatmentFormFactory (TreatmentForm.h) in the Qt layer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "core/DynamicArrays.h"
#include "core/LongOperation.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "core/Rect.h"
#include "core/UserSettings.h"
#include "core/WorkContext.h"
#include "params/ActionDescriptor.h"
#include "params/ColParameterSet.h"
#include "treatments/TreatmentForm.h"

namespace qv {

class TTreatment;

// The owner's event loop: Post queues a call that runs after the current call chain has
// returned (the Qt layer posts it as a queued call; tests and headless runs queue it and run it
// when they choose). This is how a treatment hands its end to its owner: the owner frees the
// treatment in the posted call, never inside the treatment's own call chain.
class CompletionDispatcher {
public:
    virtual ~CompletionDispatcher() = default;
    virtual void Post(std::function<void()> call) = 0;
};

// The class reference of a treatment class: what the registry hands out.
class TTreatmentClass {
public:
    virtual ~TTreatmentClass() = default;
    virtual std::string ClassName() const = 0;
    // A new treatment of the class in its freshly created state (FExecuted false, FStatus
    // "not executed;", its collection with the built-in sets only: whoever runs it loads the
    // stored sets first, LoadParameterSets), working in Context (whoever runs it keeps the
    // context's objects alive while it lives).
    virtual std::unique_ptr<TTreatment> Create(const WorkContext& Context) const = 0;
};

// What a treatment may read when it is filled (TakeClassInputs).
struct TreatmentInputs {
    const TMeasurementParameter& Scan;
    const TOptional& Options;
    const TPeakTable& PeakTable;
    bool SubtractBackground = false;  // the batch runs an "actSubtractBackground" step
    // The profile shape (η) of the peaks a treatment makes: the user setting "ETA Parameter"
    // of whoever runs the treatment.
    float ProfileShape = kDefaultEtaParameter;
};

// What an executed treatment may write back (WriteBackClassResults).
struct TreatmentTargets {
    TMeasurementParameter& Scan;
    TOptional& Options;
    TPeakTable& PeakTable;
};

class TTreatment {
public:
    using NotifyEvent = std::function<void(TTreatment& Sender)>;

    // FExecuted false, FStatus "not executed;". Every subclass constructor then creates its
    // collection, with the built-in sets only, into FobjColParameterSet. Context is that of
    // whoever runs the treatment (the document's, the batch runner's).
    explicit TTreatment(const WorkContext& Context);
    // Frees the dialog and the collection; nothing is stored (see StoreParameterSets).
    virtual ~TTreatment();
    TTreatment(const TTreatment&) = delete;
    TTreatment& operator=(const TTreatment&) = delete;

    // The treatment's class name ("TConvertADSToFDS").
    virtual std::string ClassName() const = 0;

    // --- Virtual steps -----------------------------------------------------------------------
    // True; overrides return false when the treatment does not apply to the scan and then put
    // the reason into FStatus.
    virtual bool CanExecute();
    // The treatment's dialog logic, built by the form factory registered for the class
    // (TreatmentForm.h); nullptr when none is registered.
    virtual std::unique_ptr<TfrmTreatment> CreateForm();
    // Save to List: fresh copies of background, profile and ESD from their backups, treated;
    // UpdateInfo; FOnSaveToList.
    virtual void SaveToList();
    virtual void TreatBackground() {}
    virtual void TreatCalculatedProfile() {}
    virtual void TreatPeaks() {}
    virtual void TreatESD() {}
    virtual void TreatIntensities() {}
    // The dialog's Action: starts again from the untreated counts, TreatIntensities, FOnPreview.
    // False when no preview came of it (stopped by the user, refused): the one shown before stays.
    virtual bool Preview();
    // The dialog's close: takes the accepted flag as FExecuted; when executed treats fresh copies
    // of background, profile, ESD and the peaks (the counts stay as the last preview left them);
    // UpdateInfo; FOnAccept; then posts the completion call. A treatment step that raises makes
    // the run not executed ("not executed;"), still fires FOnAccept and posts the completion, and
    // then passes the error on.
    virtual void Accept();
    // BackupData; the dialog must exist ("Form not created"). Overrides call the base first and
    // then hand scan values to their dialog.
    virtual void PrepareForm();
    // FStatus := the info text of the collection's current set.
    virtual void UpdateInfo();
    // Interactive start: see Treatment.cpp.
    virtual void ShowForm();
    // One batch step with the named set; a refusal becomes "not executed" (RunBatchStep).
    virtual void ExecuteBatch(const std::string& SetName);

    // --- Hooks of the classes (see the top of this file) --------------------------------------
    virtual void TakeClassInputs(const TreatmentInputs& Inputs);
    virtual void WriteBackClassResults(TreatmentTargets& Targets);

    // True while a computation of the run (a preview, Save to List, the accept, a batch step)
    // is on the stack.
    bool InOperation() const { return FOperation != nullptr; }

    // --- Persistence of the collection, driven by whoever runs the treatment ------------------
    // Before a step: reads the sets of the collection's kind that Store holds into the
    // collection (a stored set replaces a built-in one of its name) and selects "Last Used". The
    // dialog's checks of which batches and reports use a set read Store afterwards, so it must
    // outlive the treatment.
    void LoadParameterSets(const SettingsStore& Store);
    // After a step: writes the collection (its sets and "Last Used") into Store's section of its
    // kind; true when that changed Store (a store that already holds it is left alone).
    bool StoreParameterSets(SettingsStore& Store) const;

    // Copies of the current arrays and range as the untreated state.
    void BackupData();
    // The variance of each untreated count: the squares of the stored deviations, or the counts
    // themselves when the scan has none.
    TDynamicSinglearray UntreatedVariance() const;

    // --- The registry of treatment classes --------------------------------------------------
    // Adds the pair unless Name (compared without regard to case) is registered already.
    static void RegisterTreatmentClass(std::string_view Name, const TTreatmentClass& Class);
    // The class registered under Name (without regard to case); nullptr when none.
    static const TTreatmentClass* FindTreatmentClass(std::string_view Name);
    static int TreatmentClassCount();
    // The class of entry Index in registration order; nullptr outside the entries.
    static const TTreatmentClass* TreatmentClassAt(int Index);
    // The key of the entry of Class (after start-up, the action's name); empty when none.
    static std::string TreatmentClassKey(const TTreatmentClass& Class);
    // Start-up binding: each entry whose key equals an action's TreatmentName (exactly) is
    // re-keyed to the action's name; an action that starts a treatment and finds no class stops
    // start-up with "ConnectSubClassesToActions: <Name> has no treatment connected!!".
    static void ConnectSubClassesToActions(std::span<const ActionDescriptor> ActionList);
    // Forgets every registered class (end of the program; tests).
    static void FreeTreatmentClassList();

    // --- Fields ------------------------------------------------------------------------------
    NotifyEvent FOnSaveToList;
    NotifyEvent FOnPreview;
    NotifyEvent FOnAccept;
    bool FAutomaticSlit = false;
    bool FNoKAlpha2 = false;
    bool FExecuted = false;
    // Set by a batch step that CanExecute refused: the treatment does not apply to this scan
    // (its slit type, scan axis, an earlier stripping), which is no failure of the step.
    bool FNotApplicable = false;
    std::uint8_t FAnodeType = 0;
    std::uint8_t FScanAxis = 0;
    std::unique_ptr<TfrmTreatment> FobjTreatmentForm;
    std::unique_ptr<TColParameterSet> FobjColParameterSet;
    float FDistFocDivSlit = 0;
    float FDivSlit = 0;
    float FEndPositionOrg = 0;
    float FStartPositionOrg = 0;
    float FStepOrg = 0;
    float FEndPosition = 0;
    float FGonioRadius = 0;
    float FKAlpha1 = 0;
    float FKAlpha2 = 0;
    float FKA2KA1Ratio = 0;
    float FScanStepTime = 0;
    float FStartPosition = 0;
    float FStep = 0;
    std::string FStatus;
    TDynamicIntegerarray FudtBackIntensities;
    TDynamicIntegerarray FudtCalcIntensities;
    TDynamicIntegerarray FudtBackIntensitiesOrg;
    TDynamicIntegerarray FudtCalcIntensitiesOrg;
    TDynamicSinglearray FudtESDOrg;
    TDynamicIntegerarray FudtIntensitiesOrg;
    TPeaks FudtPeaks;
    TDynamicSinglearray FudtESD;
    TRect FMenuRect;  // screen rectangle of the starting action's menu item
    TDynamicIntegerarray FudtIntensities;

    // The owner's side of the end of an interactive run: the dispatcher that queues the call and
    // the call itself (the document frees the treatment in it). Without both nothing is posted.
    CompletionDispatcher* FCompletion = nullptr;
    std::function<void()> FOnCompleted;
    // Maps FMenuRect from screen to the owner's client coordinates; identity when not set.
    std::function<TRect(const TRect&)> FScreenToClient;
    // The context given at construction: that of whoever runs the treatment.
    const WorkContext& Context() const { return FContext; }
    // The user settings its run and its dialog read and change (the owner's).
    TUserSettings& UserSettings() const { return FContext.Settings; }
    // The user's settings store of whoever runs the treatment (the workspace's, the batch
    // runner's): the dialog's checks of which batches and reports use a set read it, and the
    // treatments that keep data of their own there (the calibration sets) read and change it.
    SettingsStore& Store() const { return FContext.Store; }

protected:
    // The progress and stop of one computation of the run (a preview, Save to List, the accept,
    // a batch step): progress after half a second; StopIfCancelled throws OperationStopped once
    // the user asked to stop. A scope inside another keeps the outer one.
    class OperationScope {
    public:
        explicit OperationScope(TTreatment& Treatment);
        ~OperationScope();
        OperationScope(const OperationScope&) = delete;
        OperationScope& operator=(const OperationScope&) = delete;

    private:
        TTreatment& treatment_;
        bool own_;
    };
    // The steps of a run call it between one another; a treatment's own loops may call it too.
    void StopIfCancelled();
    // The running computation of the run, for the passes that show progress and stop inside
    // (nullptr outside one).
    LongOperation* Operation() const { return FOperation.get(); }
    // The info panel's word (through the context's notifier) that the run stopped and the
    // document is unchanged.
    void SayStopped() const;

    // The status item "<text>;".
    static std::string StatusItem(const std::string& text);
    // The frame of a batch step: the collection must be set; nothing more when CanExecute
    // refuses (FNotApplicable is then set); Step runs when the collection holds SetName (it sets FExecuted and FStatus),
    // otherwise the status says that the set was not found. A refusal (an Exception other than
    // an AssertionFailure) leaves FExecuted false and the status "not executed, <its message>;"
    // (NotExecutedStatus); every other failure passes on to the caller's error handler.
    void RunBatchStep(const std::string& SetName, const std::function<void()>& Step);

private:
    // The dialog's close: Accept, once no computation of the run is on the stack (the owner's
    // freeing of the treatment comes after it).
    void AcceptWhenIdle();
    // Fresh copies of background, profile and ESD from their backups, treated (TreatSideArrays).
    void TreatFreshSideArrays();
    // Background, profile and ESD treated (each when there is one), with a stop asked after each.
    void TreatSideArrays();

    WorkContext FContext;
    std::unique_ptr<LongOperation> FOperation;
};

// The class reference of treatment class T (T::kClassName, constructible from a WorkContext).
template <class T>
const TTreatmentClass& TreatmentClassOf() {
    class Class final : public TTreatmentClass {
    public:
        std::string ClassName() const override { return T::kClassName; }
        std::unique_ptr<TTreatment> Create(const WorkContext& Context) const override {
            return std::make_unique<T>(Context);
        }
    };
    static const Class instance;
    return instance;
}

// The common fill of a new treatment: range, axis, time per step, radius, slit values and type,
// the Kα values and anode of the options, copies of the counts and of the non-empty ESD,
// background and calculated arrays, and one TPeaks record per peak of the table. Then the
// class's TakeClassInputs hook with Inputs.
void FillTreatment(TTreatment& Treatment, const TreatmentInputs& Inputs);

// The index of the point nearest to a peak's position (rounded, halves to even) on the grid of
// Count points from Start with Step; none when it falls outside the points (or the grid is
// degenerate). Treatments that read counts at peaks skip a peak without an index.
std::optional<std::size_t> PeakPointIndex(float Position, float Start, float Step, std::size_t Count);

// The status contains "not executed": the run changed nothing.
bool StatusNotExecuted(std::string_view Status);

// The status item of a scan axis that a treatment does not accept:
// "not allowed with scan axis <axis name>;".
std::string AxisNotAllowedStatus(std::uint8_t ScanAxis);

}  // namespace qv

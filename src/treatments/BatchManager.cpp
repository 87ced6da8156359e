/*
 * Runs the steps of a named batch on the first scan and copies each treatment's results back into
 * scan, options and peak table. BeginBatch loads the steps and RunNextStep takes them one at a
 * time, so a caller can do other work in between; RunBatch simply loops over them. RunStep sends
 * registered treatments to RunBatchTreatment and other names to RunBatchAction, which fires an
 * event or logs why nothing ran. A step's outcome is left in FLogText, FStepExecuted and
 * FStepNotApplicable, to be read in FOnAfterTreatment before the next step overwrites it.
 */
#include "treatments/BatchManager.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "numerics/ProfileModel.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "treatments/SorvelActions.h"

namespace qv {

// A negative count is taken as 0. Resizing can move the scans, so references into FudtScans do not
// survive this call.
void TBatchManager::SetScanCount(int Count) { FudtScans.resize(static_cast<std::size_t>(std::max(Count, 0))); }

// A registered treatment class takes precedence over an action of the same name.
void TBatchManager::RunStep(const TBatchItem& Step) {
    if (TTreatment::FindTreatmentClass(Step.ActionName)) RunBatchTreatment(Step.ActionName, Step.ParameterSetName);
    else RunBatchAction(Step.ActionName, Step.ParameterSetName);
}

void TBatchManager::RunBatch(const std::string& BatchName) {
    BeginBatch(BatchName);
    while (RunNextStep()) {
    }
}

void TBatchManager::BeginBatch(const std::string& BatchName) {
    FBatchName = BatchName;
    FSubtractBackground = false;
    std::unique_ptr<TColPSUserBatch> batches = TColPSUserBatch::Create(FParameterStore);
    batches->SelectParameterSet(BatchName);  // an unknown name runs "Default"
    steps_.clear();
    nextStep_ = 0;
    // An unknown name and an unreadable set both end up with a selected "Default", so the
    // unreadable one must be told apart here. It leaves steps_ empty and reports through the log.
    if (batches->IsUnreadSet(BatchName)) {
        // A stored batch that could not be read runs nothing rather than the "Default" batch.
        FLogText = BatchName + ";" + ResText(Res::TreatmentSetUnreadable) + ";";
        FStepExecuted = false;
        FStepNotApplicable = false;
        if (FOnAfterTreatment) FOnAfterTreatment(*this);
        return;
    }
    // The steps are copied out because the batch object is destroyed on return, while RunNextStep
    // needs them later.
    for (int i = 0; i < batches->GetItemCount(); ++i) steps_.push_back(batches->GetItem(i));
}

bool TBatchManager::RunNextStep() {
    if (!HasNextStep()) return false;
    // Copied, and the index advanced, before the step runs: a handler may begin another batch and
    // clear steps_, and a step that throws is not repeated by the next call.
    const TBatchItem step = steps_[nextStep_++];
    RunStep(step);
    if (FOnAfterStep) FOnAfterStep(*this);
    return true;
}

void TBatchManager::RunUserBatch(const TPSUserBatch& Batch) {
    // Runs straight from the given batch, leaving steps_ and FBatchName alone and firing no
    // FOnAfterStep.
    for (int i = 0; i < Batch.GetItemCount(); ++i) RunStep(Batch.GetBatchItem(i));
}

void TBatchManager::RunBatchAction(const std::string& ActionName, const std::string& SetName) {
    // An event without a handler is skipped; a handler gets the step's parameter set name.
    auto fire = [&SetName](const TBatchSetEvent& event) {
        if (event) event(SetName);
    };
    if (ActionName == "actSaveDoc") {
        fire(FOnSaveDocument);
    } else if (ActionName == "actSubtractBackground") {
        FSubtractBackground = true;
        // Clears the flag on leaving the branch, also by an exception; otherwise a later
        // background correction would subtract as well.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{FSubtractBackground};
        RunBatchTreatment("actCorrectBackground", SetName);
    } else if (ActionName == "actPrintGraphics") {
        fire(FOnPrintGraphics);
    } else if (ActionName == "actLabelPeaks") {
        fire(FOnLabelPeaks);
    } else if (ActionName == "actSearchMatch") {
        fire(FOnSearchMatch);
    } else if (ActionName == "actBatchWordReport") {
        fire(FOnWordReport);
    } else if (ActionName == "actBatchRichTextReport") {
        fire(FOnRichTextReport);
    } else if (const TSorvelAction* action = FindSorvelAction(ActionName); action && action->IsTreatment) {
        // A treatment action whose treatment is not part of this build: the step is logged as not
        // executed instead of vanishing silently.
        FLogText = GetTreatmentTitle(action->TreatmentName) + ";" + ResText(Res::TreatmentNotAvailable) + ";";
        FStepExecuted = false;
        FStepNotApplicable = false;
        if (FOnAfterTreatment) FOnAfterTreatment(*this);
    }
}

void TBatchManager::RunBatchTreatment(const std::string& ActionName, const std::string& SetName) {
    const TTreatmentClass* cls = TTreatment::FindTreatmentClass(ActionName);
    if (!cls) {
        // Only "actSubtractBackground" reaches here without a registered class.
        RunBatchAction(ActionName, SetName);
        // This cannot loop: "actSubtractBackground" comes back as "actCorrectBackground", and
        // RunBatchAction does not send that name here again.
        return;
    }
    if (FudtScans.empty()) SetScanCount(1);
    QV_ASSERT(FOptions != nullptr && FPeakTable != nullptr, "TBatchManager: options and peak table not assigned");
    // A reference into FudtScans that is used until the write-back, so the FOnAfterTreatment
    // handler must not resize the scans.
    TMeasurementParameter& scan = FudtScans[0];
    std::unique_ptr<TTreatment> treatment;
    try {
        treatment = cls->Create(context_);
        // Parameter sets are loaded before ExecuteBatch, which selects one by name.
        treatment->LoadParameterSets(FParameterStore);
        FillTreatment(*treatment, TreatmentInputs{scan, *FOptions, *FPeakTable, FSubtractBackground, FProfileShape});
    } catch (const Exception& e) {
        // A treatment that cannot even be set up (a stored set it cannot read, say) is a step
        // that was not executed, with its reason; the batch goes on. Other failures reach the
        // error handler.
        FLogText = GetTreatmentTitle(cls->ClassName()) + ";" + NotExecutedStatus(e.what());
        FStepExecuted = false;
        FStepNotApplicable = false;
        if (FOnAfterTreatment) FOnAfterTreatment(*this);
        return;
    }
    // Outside the try block above, so an exception that escapes the run goes to the caller and is
    // not logged as a setup failure.
    treatment->ExecuteBatch(SetName);
    StoreTreatmentParameterSets(*treatment, FParameterStore);
    FLogText = GetTreatmentTitle(cls->ClassName()) + ";" + treatment->FStatus;
    FStepExecuted = treatment->FExecuted;
    // An executed treatment never counts as not applicable, even if it set both flags.
    FStepNotApplicable = treatment->FNotApplicable && !treatment->FExecuted;
    // Fired before the write-back, so the handler still finds the scan's counts from before the
    // treatment.
    if (FOnAfterTreatment) FOnAfterTreatment(*this);
    // The preview is dropped even if the treatment did not execute; only the write-back depends on
    // that.
    scan.IPREVIEW.clear();
    if (treatment->FExecuted) {
        TreatmentTargets targets{scan, *FOptions, *FPeakTable};
        WriteBackTreatment(*treatment, targets);
    }
}

void StoreTreatmentParameterSets(const TTreatment& Treatment, SettingsStore& Store) {
    try {
        // The file is written only when StoreParameterSets returns true.
        if (Treatment.StoreParameterSets(Store)) SaveSettingsStore(Store);
    } catch (const IOError& e) {
        // The step has run; a settings file that cannot be written is reported, not a failed step.
        ShowError(Treatment.Context().Notify, e.what());
    }
}

void WriteBackTreatment(TTreatment& Treatment, TreatmentTargets& Targets, bool KeepZoom) {
    TMeasurementParameter& scan = Targets.Scan;
    // Has to be worked out before the assignments below overwrite the point counts it compares. A
    // scan counts as zoomed when it starts at an offset or shows fewer points than it has.
    const bool shownWhole = !KeepZoom || (scan.ADDON <= 0 && scan.NOOFDATAPOINTS >= scan.NOOFDATAPOINTSORG);
    scan.IOBS = Treatment.FudtIntensities;
    scan.NOOFDATAPOINTSORG = static_cast<std::int32_t>(scan.IOBS.size());
    scan.STEP = Treatment.FStep;
    scan.STARTPOSITIONORG = Treatment.FStartPosition;
    scan.ENDPOSITIONORG = Treatment.FEndPosition;
    // Without a positive step the divisions in the other branch have no usable result, so the
    // whole range is shown.
    if (shownWhole || !(scan.STEP > 0)) {
        scan.STARTPOSITION = Treatment.FStartPosition;
        scan.ENDPOSITION = Treatment.FEndPosition;
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG;
        scan.ADDON = 0;
    } else {
        scan.STARTPOSITION = std::max(scan.STARTPOSITION, scan.STARTPOSITIONORG);
        scan.ENDPOSITION = std::min(scan.ENDPOSITION, scan.ENDPOSITIONORG);
        // Both ends count, hence the added 1: a view from 20 to 30 in a scan starting at 10 with
        // step 0.5 has 21 points and an offset ADDON of 20.
        scan.NOOFDATAPOINTS = RoundToInt32((scan.ENDPOSITION - scan.STARTPOSITION) / scan.STEP) + 1;
        scan.ADDON = RoundToInt32((scan.STARTPOSITION - scan.STARTPOSITIONORG) / scan.STEP);
    }
    scan.DIVSLIT = Treatment.FDivSlit;
    scan.SCANSTEPTIME = Treatment.FScanStepTime;
    TakeTreatmentArrays(Treatment, scan);
    WriteBackTreatmentPeaks(Treatment, Targets.PeakTable);
    scan.DIVSLITTYPE = Treatment.FAutomaticSlit ? 1 : 0;
    // Runs last, so that a treatment class can override the general values written above.
    Treatment.WriteBackClassResults(Targets);
}

void TakeTreatmentArrays(const TTreatment& Treatment, TMeasurementParameter& Scan) {
    // An empty array means the treatment delivered none, and the scan keeps what it has.
    if (!Treatment.FudtESD.empty()) Scan.IOBSESD = Treatment.FudtESD;
    if (!Treatment.FudtBackIntensities.empty()) Scan.IBACKGR = Treatment.FudtBackIntensities;
    if (!Treatment.FudtCalcIntensities.empty()) Scan.ICALC = Treatment.FudtCalcIntensities;
}

void WriteBackTreatmentPeaks(const TTreatment& Treatment, TPeakTable& Table) {
    // No peaks means no new result, so the existing table is kept and not emptied.
    if (Treatment.FudtPeaks.empty()) return;
    Table.NOOFPEAKS = 0;
    // The table holds at most 4096 peaks; further records are not written.
    for (const TreatmentPeak& peak : Treatment.FudtPeaks) {
        if (Table.NOOFPEAKS >= kMaxPeaks) break;
        // The table is filled from index 1: the count is raised first and then serves as the
        // index, so the first peak goes to 1.
        const std::int32_t i = ++Table.NOOFPEAKS;
        Table.TWOTHETA[i] = peak.Position;
        Table.PEAKHEIGHT[i] = peak.Height;
        Table.PEAKBACKGR[i] = peak.Background;
        Table.INCLUDED[i] = peak.Included;
        Table.ALPHA2[i] = KAlphaStatusToInt(static_cast<EnmKAlphaStatus>(peak.KAlphaStatus));
    }
}

void WriteBackKAlpha2Stripped(TreatmentTargets& Targets) {
    // The range of 0 to 200 takes in all possible 2θ positions, which end at 180.
    DeleteKAlpha2PeaksInRange(Targets.PeakTable, 0, 200);
    Targets.Scan.KALPHASTRIPPED = true;
    Targets.Options.MONOCHROM = true;
    Targets.Options.KA2KA1RATIO = 0;
    Targets.Options.STARTA2A1 = 0;
}

void WriteBackBackground(TreatmentTargets& Targets, bool Subtracted, const TDynamicIntegerarray& Background) {
    if (Subtracted) {
        // The counts no longer contain the background, so keeping the curve would let it be
        // applied a second time.
        Targets.Scan.IBACKGR.clear();
        Targets.Scan.BACKGROUNDSUBTRACTED = true;
    } else {
        Targets.Scan.IBACKGR = Background;
    }
}

}  // namespace qv

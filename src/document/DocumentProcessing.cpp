// The treatments, user batches and reports of a document: starting a treatment on the working
// scan and answering its preview, save-to-list and accept events, the queued end of the run; the
// scan commands that need no treatment object (delete profile or background, subtract the
// existing background, clip to the visible range); user batches run one step per event-loop
// turn as one undo step; the hand-over to the report objects.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

#include "core/Clock.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/LongOperation.h"
#include "core/GraphicsCoordinates.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"
#include "core/UserStamps.h"
#include "core/WorkContext.h"
#include "document/ListPanes.h"
#include "document/DocumentMatching.h"
#include "document/DocumentProcessing.h"
#include "document/SaveAsTypes.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"
#include "params/LabelPeaksSet.h"
#include "refdb/SearchMatch.h"
#include "treatments/BatchManager.h"
#include "treatments/ConvertSlit.h"
#include "treatments/CorrectBackground.h"
#include "treatments/CorrectSystematicError.h"
#include "treatments/PeakSearch.h"
#include "treatments/StripKAlpha2.h"

namespace qv {

// A user batch while it runs: the runner (on copies of the scans, on the document's options and
// peak table), the status text to put back and the caller's end.
struct DocumentProcessing::BatchRun {
    explicit BatchRun(const WorkContext& Context) : Runner(Context) {}
    DocumentProcessing* Owner = nullptr;
    TBatchManager Runner;
    std::string Name;
    std::string StatusBefore;
    std::function<void(std::exception_ptr)> Finished;
    bool Ended = false;
    // Progress after half a second; Escape stops the batch before its next step and the document
    // goes back to the state of the batch's undo step.
    std::unique_ptr<LongOperation> Operation;
    bool Cancelled = false;
    bool ModifiedBefore = false;
    // False when the snapshot could not be written: a stop then has no step of its own to go back to.
    bool TookUndoStep = false;
};

// What the treatments and batches of the document keep while they run. Calls queued on the event
// loop hold only weak references, so that a call still queued when the document goes finds
// nothing to do.
struct DocumentProcessing::TreatmentWork {
    std::unique_ptr<TTreatment> Treatment;
    std::shared_ptr<BatchRun> Batch;
    std::shared_ptr<DocumentProcessing*> Self;
};

DocumentProcessing::DocumentProcessing(DocumentOwner& Owner)
    : owner_(Owner),
      doc_(Owner.SharedState().Doc),
      mainWindow_(Owner.SharedState().MainWindow),
      view_(Owner.SharedState().View),
      settings_(Owner.SharedState().Settings),
      dispatcher_(Owner.SharedState().Dispatcher),
      searchMatch_(Owner.SharedState().SearchMatch) {}

void DocumentProcessing::TreatmentWorkDeleter::operator()(TreatmentWork* Work) const { delete Work; }

DocumentProcessing::TreatmentWork& DocumentProcessing::Work() {
    if (!work_) {
        work_.reset(new TreatmentWork);
        work_->Self = std::make_shared<DocumentProcessing*>(this);
    }
    return *work_;
}

namespace {

// The treatment's title (its class name when the name has no title).
std::string TitleOf(const TTreatment& Treatment) {
    try {
        return GetTreatmentTitle(Treatment.ClassName());
    } catch (const ConvertError&) {
        return Treatment.ClassName();
    }
}

// The next free number of a scan saved to the list: one more than the largest number n of the
// names Title + "_" + n + "_" + File among Names (1 when none); a name whose middle part is not a
// whole number does not count.
std::int32_t NextSavedScanNumber(const std::vector<std::string>& Names, const std::string& Title,
                                 const std::string& File) {
    const std::string head = Title + "_";
    const std::string tail = "_" + File;
    std::int32_t largest = 0;
    for (const std::string& name : Names) {
        if (name.find(head) == std::string::npos || name.find(tail) == std::string::npos) continue;
        if (name.size() < head.size()) continue;
        std::string rest = name.substr(head.size());
        const std::size_t cut = rest.find(tail);
        if (cut != std::string::npos) rest.resize(cut);
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        if (error != std::errc() || end != rest.data() + rest.size() || rest.empty()) continue;
        largest = std::max(largest, number);
    }
    return largest + 1;
}

std::string ClipNumber(float Value) { return FormatFixedPrecision(Value, 7, 4); }

}  // namespace

// ---- Treatments --------------------------------------------------------------------------------

TTreatment* DocumentProcessing::RunningTreatment() const { return work_ ? work_->Treatment.get() : nullptr; }

void DocumentProcessing::StartTreatment(const std::string& ActionName) {
    Document& d = *doc_;
    owner_.CheckWorkingScanLengths("StartTreatment");
    // One worker at a time: a document that is busy starts nothing.
    if (d.Busy() || RunningTreatment()) return;
    const TTreatmentClass* treatmentClass = TTreatment::FindTreatmentClass(ActionName);
    if (!treatmentClass) throw Exception("StartTreatment: no treatment registered for " + ActionName);

    view_.Graphics().LeaveCursorEditModes();
    Hourglass wait(mainWindow_);
    d.Begin(DocumentActivity::Treatment);
    owner_.NewUndoCaption();
    view_.Graphics().Redraw();
    d.BackupDocument();
    TreatmentWork& work = Work();
    try {
        work.Treatment = treatmentClass->Create(owner_.Context());
        TTreatment& t = *work.Treatment;
        // The stored sets come in here and go back when the run has ended (WMTreatmentFinished).
        t.LoadParameterSets(owner_.Store());
        if (auto* background = dynamic_cast<TCorrectBackground*>(&t))
            background->FOnBasePointsChanged = [this](TCorrectBackground&) { TreatmentRedraw(); };
        t.FMenuRect = mainWindow_.ActionMenuRect(ActionName);
        t.FOnPreview = [this](TTreatment& sender) { TreatmentPreview(sender); };
        t.FOnSaveToList = [this](TTreatment& sender) { TreatmentSaveToList(sender); };
        t.FOnAccept = [this](TTreatment& sender) { TreatmentAccept(sender); };
        FillTreatment(t, TreatmentInputs{d.Scans[0], d.Options, *d.PeakTable, false, settings_.EtaParameter});
        t.FCompletion = &owner_.Queue();
        t.FOnCompleted = [self = std::weak_ptr<DocumentProcessing*>(work.Self)] {
            if (const auto owner = self.lock()) (*owner)->WMTreatmentFinished();
        };
        t.ShowForm();
    } catch (...) {
        // The run never started: the document is as it was and not left busy.
        work.Treatment.reset();
        d.ClearScansBackup(settings_);
        d.End(DocumentActivity::Treatment);
        owner_.NewUndoCaption();
        throw;
    }
}

void DocumentProcessing::TreatmentPreview(TTreatment& Treatment) {
    Document& d = *doc_;
    TMeasurementParameter& scan = d.Scans[0];
    if (auto* search = dynamic_cast<TPeakSearch*>(&Treatment)) {
        // The preview of a peak search changes the live peak table and background; the state
        // before it is kept in the backups.
        scan.IPREVIEW = search->FudtCalcIntensities;
        scan.IBACKGR = search->FudtBackIntensities;
        *d.PeakTable = search->FPeakTable;
    } else {
        scan.IPREVIEW = Treatment.FudtIntensities;
    }
    scan.PREVIEWSTART = Treatment.FStartPosition;
    scan.PREVIEWSTEP = Treatment.FStep;
    scan.PREVIEWEND = Treatment.FEndPosition;
    view_.Graphics().Redraw();
}

void DocumentProcessing::TreatmentSaveToList(TTreatment& Treatment) {
    Document& d = *doc_;
    QV_ASSERT(!d.ScansBackup.empty(), "TreatmentSaveToList: no backup of the working scan");
    const std::string title = TitleOf(Treatment);
    d.Scans[0].NOOFADDITIONALSCANS += 1;
    d.ScansBackup[0].NOOFADDITIONALSCANS += 1;
    d.Scans.emplace_back();
    TMeasurementParameter& added = d.Scans.back();
    CopyMeasurementParameter(d.ScansBackup[0], added);
    const TMeasurementParameter& working = d.Scans[0];

    added.IOBS = working.IPREVIEW;
    added.STEP = Treatment.FStep;
    added.STARTPOSITIONORG = Treatment.FStartPosition;
    added.ENDPOSITIONORG = Treatment.FEndPosition;
    added.SCANSTEPTIME = Treatment.FScanStepTime;
    added.ADDON = 0;
    // The visible range is the treatment's whole range: a treatment that moved the grid (a
    // displacement correction, a step interpolation) keeps positions that fit its counts.
    added.STARTPOSITION = Treatment.FStartPosition;
    added.ENDPOSITION = Treatment.FEndPosition;
    TakeTreatmentArrays(Treatment, added);

    const std::string file = FileNameOnly(working.SCANNAME.str());
    std::vector<std::string> earlier;
    for (std::size_t k = 0; k + 1 < d.Scans.size(); ++k) earlier.push_back(d.Scans[k].SCANNAME.str());
    added.SCANNAME = title + "_" + std::to_string(NextSavedScanNumber(earlier, title, file)) + "_" + file;

    if (auto* toAds = dynamic_cast<TConvertFDSToADS*>(&Treatment)) {
        added.IRRADIATEDLENGTH = toAds->Length();
        added.DIVSLIT = working.DIVSLIT;
        added.DIVSLITTYPE = 1;
    } else if (dynamic_cast<TConvertADSToFDS*>(&Treatment)) {
        added.DIVSLIT = Treatment.FDivSlit;
        added.IRRADIATEDLENGTH = working.IRRADIATEDLENGTH;
        added.DIVSLITTYPE = 0;
    } else if (dynamic_cast<TStripKAlpha2*>(&Treatment)) {
        added.KALPHASTRIPPED = true;
    }
    added.CREATEPARAMS = title + ";" + Treatment.FStatus;
    if (auto* background = dynamic_cast<TCorrectBackground*>(&Treatment)) {
        added.IBACKGR.clear();
        added.BACKGROUNDSUBTRACTED = true;
        if (background->FSaveBackground) {
            added.IOBSESD.clear();
            added.ICALC.clear();
            added.IOBS = Treatment.FudtBackIntensities;
            added.BACKGROUNDSUBTRACTED = false;
            added.CREATEPARAMS = title + ";" + ResText(Res::DocBackgroundFromScan) + ";" + Treatment.FStatus;
        }
    }
    added.NOOFDATAPOINTS = added.NOOFDATAPOINTSORG = static_cast<std::int32_t>(added.IOBS.size());
    owner_.AddProcessLogLine(ResText(Res::DocSaveToScanList) + ";" + ResText(Res::DocScanName) + " = " +
                      ChangeExtension(FileNameOnly(added.SCANNAME.str()), "") + ";");
    added.MPLINECOLOR = NextWheelColor(d.Scans[d.Scans.size() - 2].MPLINECOLOR, settings_);
    ResetVisibleRange(added);
    CalculateScanStatistics(added);
    d.Rescale3D();
    d.Modified = true;
    view_.Window().ScansChanged();
    RefreshIsolines();
}

void DocumentProcessing::RefreshIsolines() {
    // The isolines chart is loaded from the scans, not painted with the other views.
    if (doc_->Views.MainView == kViewIsolines) view_.Graphics().SwitchMainView(kViewIsolines);
}

void DocumentProcessing::LogTreatmentStatus(const std::string& Title, const std::string& Status) {
    if (!StatusNotExecuted(Status)) {
        owner_.AddHistoryLine(Title + ";" + Status);
        owner_.AddProcessLogLine(Title + ";");
    } else {
        owner_.AddProcessLogLine(Title + ";" + Status);
        MarkStepNotExecuted(Title);
    }
}

void DocumentProcessing::MarkStepNotExecuted(const std::string& Caption, const std::string& Reason) {
    doc_->StepNotExecuted = true;
    doc_->StepsNotExecuted.push_back(Caption);
    // The notice's heading says that the step was not executed: the reason follows alone.
    std::string reason = Reason;
    const std::string notExecuted = ResText(Res::TreatmentNotExecuted);
    if (reason.starts_with(notExecuted)) reason.erase(0, notExecuted.size());
    while (!reason.empty() && (reason.front() == ',' || reason.front() == ' ')) reason.erase(0, 1);
    while (!reason.empty() && (reason.back() == ';' || reason.back() == ' ')) reason.pop_back();
    failedSteps_.push_back(reason.empty() ? Caption : Caption + " (" + reason + ")");
}

void DocumentProcessing::MarkStepNotApplicable(const std::string& Caption, const std::string& Status) {
    std::string reason = Status;
    while (!reason.empty() && (reason.back() == ';' || reason.back() == ' ')) reason.pop_back();
    doc_->StepNotExecuted = true;
    doc_->StepsNotApplicable.push_back(reason.empty() ? Caption : Caption + " (" + reason + ")");
}

std::string DocumentProcessing::StepsNotExecutedText(const std::vector<std::string>& Steps) {
    std::string text = ResText(Res::BatchStepNotExecuted);
    for (std::size_t i = 0; i < Steps.size(); ++i) text += (i == 0 ? " " : ", ") + Steps[i];
    return text;
}

void DocumentProcessing::RefreshAfterScanChange() {
    if (searchMatch_) searchMatch_->ScanOrPeaksChanged(doc_->Scans[0]);
    view_.Window().ScansChanged();
    RefreshIsolines();
    owner_.Matching().FillSearchMatchLists(false);
}

void DocumentProcessing::TreatmentAccept(TTreatment& Treatment) {
    try {
        AcceptTreatmentResults(Treatment);
    } catch (...) {
        // The treatment posts its end only after this event returns; an error here would leave
        // the document busy for good, so the end is posted here and the error passes on.
        if (work_)
            owner_.Queue().Post([self = std::weak_ptr<DocumentProcessing*>(work_->Self)] {
                if (const auto owner = self.lock()) (*owner)->WMTreatmentFinished();
            });
        throw;
    }
}

void DocumentProcessing::AcceptTreatmentResults(TTreatment& Treatment) {
    Document& d = *doc_;
    TMeasurementParameter& scan = d.Scans[0];
    const bool peakSearch = dynamic_cast<TPeakSearch*>(&Treatment) != nullptr;
    if (Treatment.FExecuted) {
        const std::string title = TitleOf(Treatment);
        if (peakSearch) owner_.UndoPeakSearch();
        else owner_.DoUndoBackUp(title);
        // Irradiated length (FDS to ADS), Kα2 stripping, background, the peak search's table come
        // with the class's own results.
        TreatmentTargets targets{scan, d.Options, *d.PeakTable};
        WriteBackTreatment(Treatment, targets, true);  // the user's zoom stays
        if (peakSearch) view_.Lists().ShowPeakListPage();
        LogTreatmentStatus(title, Treatment.FStatus);
        CalculateScanStatistics(scan);
        UpdateIntensityLimits(scan);
    } else {
        if (peakSearch || dynamic_cast<TCorrectSystematicError*>(&Treatment)) *d.PeakTable = *d.PeakTableBackup;
        if (!d.ScansBackup.empty()) scan.IBACKGR = d.ScansBackup[0].IBACKGR;
    }
    scan.IPREVIEW.clear();
    d.ClearScansBackup(settings_);
    RefreshAfterScanChange();
}

void DocumentProcessing::WMTreatmentFinished() {
    Document& d = *doc_;
    if (work_ && work_->Treatment && work_->Treatment->InOperation()) {
        // A computation of the treatment is still on the stack (this call came in while it
        // looked at the user's input): the end comes once it has returned.
        owner_.Queue().Post([self = std::weak_ptr<DocumentProcessing*>(work_->Self)] {
            if (const auto owner = self.lock()) (*owner)->WMTreatmentFinished();
        });
        return;
    }
    if (work_ && work_->Treatment) {
        // The run has ended: its parameter sets (edited in the dialog or not) are stored.
        const std::unique_ptr<TTreatment> ended = std::move(work_->Treatment);
        StoreTreatmentParameterSets(*ended, owner_.Store());
    }
    d.End(DocumentActivity::Treatment);
    owner_.NewUndoCaption();
    owner_.NewRedoCaption();
    view_.Graphics().Redraw();
}

void DocumentProcessing::TreatmentRedraw() { view_.Graphics().Redraw(); }

// ---- Scan commands without a treatment ---------------------------------------------------------

void DocumentProcessing::DeleteCalcProfile() {
    const std::string caption = ResText(Res::DocDeleteCalculatedProfile);
    owner_.DoUndoBackUp(caption);
    owner_.AddProcessLogLine(caption + ";");
    doc_->Scans[0].ICALC.clear();
    view_.Window().ScansChanged();
}

void DocumentProcessing::DeleteBackground() {
    const std::string caption = ResText(Res::DocDeleteBackground);
    owner_.DoUndoBackUp(caption);
    owner_.AddProcessLogLine(caption + ";");
    doc_->Scans[0].IBACKGR.clear();
    RefreshAfterScanChange();
}

void DocumentProcessing::SubtractExistingBackground() {
    Document& d = *doc_;
    if (d.Scans[0].IBACKGR.empty() || d.Busy()) return;
    owner_.DoUndoBackUp(ResText(Res::DocSubtractBackground));
    const std::string line = ResText(Res::DocSubtractExistingBackground) + ";";
    owner_.AddHistoryLine(line);
    owner_.AddProcessLogLine(line);
    SubtractBackground(d.Scans[0], *d.PeakTable);
    RefreshAfterScanChange();
}

void DocumentProcessing::ClipRange() {
    Document& d = *doc_;
    TMeasurementParameter& scan = d.Scans[0];
    // Busy while it runs; a clip that comes while the document does something else leaves that
    // activity alone.
    struct ClipActivity {
        Document& doc;
        const bool began = doc.Begin(DocumentActivity::Treatment);
        ~ClipActivity() {
            if (began) doc.End(DocumentActivity::Treatment);
        }
    } busy{d};
    const std::string caption = ResText(Res::DocClipRange);
    owner_.DoUndoBackUp(caption);
    owner_.AddHistoryLine(caption + ";" + ResText(Res::DocOldNewStart) + " = " + ClipNumber(scan.STARTPOSITIONORG) + "/" +
                   ClipNumber(scan.STARTPOSITION) + ";" + ResText(Res::DocOldNewEnd) + " = " +
                   ClipNumber(scan.ENDPOSITIONORG) + "/" + ClipNumber(scan.ENDPOSITION) + ";");
    owner_.AddProcessLogLine(caption + ";");

    // A visible range that reaches beyond the counts is cut to them.
    const std::int32_t available = static_cast<std::int32_t>(scan.IOBS.size());
    const std::int32_t first = std::clamp(scan.ADDON, 0, available);
    const std::int32_t count = std::clamp(scan.NOOFDATAPOINTS, 0, available - first);
    scan.ADDON = first;
    scan.NOOFDATAPOINTS = count;
    scan.STARTPOSITION = static_cast<float>(first) * scan.STEP + scan.STARTPOSITIONORG;
    scan.ENDPOSITION = static_cast<float>(first + count - 1) * scan.STEP + scan.STARTPOSITIONORG;
    auto cut = [first, count](auto& values, bool always) {
        const std::size_t from = static_cast<std::size_t>(first);
        for (std::size_t i = 0; i < static_cast<std::size_t>(count) && from + i < values.size(); ++i)
            values[i] = values[from + i];
        if (always || values.size() > 1) values.resize(std::min(values.size(), static_cast<std::size_t>(count)));
    };
    cut(scan.IOBS, true);
    cut(scan.IOBSESD, false);
    cut(scan.ICALC, false);
    cut(scan.IBACKGR, false);
    cut(scan.IRESIDUAL, false);
    scan.STARTPOSITIONORG = scan.STARTPOSITION;
    scan.NOOFDATAPOINTSORG = count;
    scan.ADDON = 0;
    scan.ENDPOSITIONORG = static_cast<float>(static_cast<std::int32_t>(scan.IOBS.size()) - 1) * scan.STEP +
                          scan.STARTPOSITIONORG;

    TPeakTable& peaks = *d.PeakTable;
    for (std::int32_t i = std::min(peaks.NOOFPEAKS, kMaxPeaks); i >= 1; --i) {
        if (!(peaks.TWOTHETA[i] < scan.STARTPOSITIONORG) && !(peaks.TWOTHETA[i] > scan.ENDPOSITIONORG)) continue;
        for (std::int32_t k = i; k < peaks.NOOFPEAKS; ++k) DeletePeak(peaks, k);
        --peaks.NOOFPEAKS;
    }
    ResetVisibleRange(scan);
    CalculateScanStatistics(scan);
    if (d.Scans.size() > 1) d.Rescale3D();
    d.Modified = true;
    RefreshAfterScanChange();
}

// ---- User batches ------------------------------------------------------------------------------

bool DocumentProcessing::ExecuteUserBatch(const std::string& Name, std::function<void(std::exception_ptr)> Finished) {
    Document& d = *doc_;
    if (d.Busy() || (work_ && work_->Batch)) return false;
    TreatmentWork& work = Work();
    mainWindow_.SetWaitCursor(true);
    // The notice at the end speaks of this batch only, not of an earlier interactive run.
    d.StepNotExecuted = false;
    d.StepsNotExecuted.clear();
    d.StepsNotApplicable.clear();
    failedSteps_.clear();
    lastBatch_ = BatchOutcome{};
    d.Begin(DocumentActivity::Batch);
    auto run = std::make_shared<BatchRun>(owner_.Context());
    run->Owner = this;
    run->Name = Name;
    run->StatusBefore = mainWindow_.StatusPanelText();
    run->Finished = std::move(Finished);
    work.Batch = run;
    run->ModifiedBefore = d.Modified;
    try {
        run->TookUndoStep = owner_.DoUndoBackUp(ResText(Res::DocBatch) + " " + Name);
        owner_.Context().Notify.Status(ResText(Res::DocExecutingUserBatch) + " " + Name);

        TBatchManager& runner = run->Runner;
        runner.SetScanCount(static_cast<int>(d.Scans.size()));
        for (std::size_t k = 0; k < d.Scans.size(); ++k) CopyMeasurementParameter(d.Scans[k], runner.FudtScans[k]);
        runner.FOptions = &d.Options;
        runner.FPeakTable = d.PeakTable.get();
        runner.FProfileShape = settings_.EtaParameter;
        runner.FOnAfterTreatment = [this](TBatchManager& sender) { BatchTreatmentLogged(sender); };
        runner.FOnAfterStep = [this](TBatchManager& sender) { BatchStepDone(sender); };
        runner.FOnLabelPeaks = [this](const std::string& set) { BatchLabelPeaks(set); };
        runner.FOnPrintGraphics = [this](const std::string& set) {
            // A print step that cannot print is a step not executed, not a silent success.
            std::string reason = ResText(Res::DocCannotPrintGraphics);
            if (view_.Pictures().BatchPrintGraphics(set, reason)) return;
            owner_.AddProcessLogLine(ResText(Res::DocPrintGraphics) + ";" + ResText(Res::TreatmentNotExecuted) + ", " +
                              reason + ";");
            MarkStepNotExecuted(ResText(Res::DocPrintGraphics), reason);
        };
        runner.FOnSaveDocument = [this, &runner, Name](const std::string& set) {
            owner_.BatchSaveDocumentAs(set, BatchSaveContext{&runner.FudtScans, Name});
        };
        runner.FOnSearchMatch = [this](const std::string& set) { BatchSearchMatch(set); };
        runner.FOnWordReport = [this, Name](const std::string& set) { RunReport(ReportKind::Word, set, Name, true); };
        runner.FOnRichTextReport = [this, Name](const std::string& set) {
            RunReport(ReportKind::RichText, set, Name, true);
        };
        owner_.AddProcessLogLine(ResText(Res::DocStartBatch) + Name + ResText(Res::DocBatchLineEnd) + ";");
        runner.BeginBatch(Name);
        run->Operation = std::make_unique<LongOperation>(ResText(Res::DocExecutingUserBatch) + " " + Name,
                                                         static_cast<long>(runner.StepCount()),
                                                         owner_.Context().Notify);
    } catch (...) {  // boundary: the batch ends here; EndBatch carries its error on
        EndBatch(std::current_exception());
        return true;
    }
    if (dispatcher_) {
        PostNextBatchStep();
    } else {
        // The end may close the document: after it nothing of the controller is touched.
        while (!run->Ended) RunBatchStep();
    }
    return true;
}

void DocumentProcessing::PostNextBatchStep() {
    dispatcher_->Post([batch = std::weak_ptr<BatchRun>(work_->Batch)] {
        if (const auto run = batch.lock()) run->Owner->RunBatchStep();
    });
}

void DocumentProcessing::RunBatchStep() {
    const std::shared_ptr<BatchRun> run = work_ ? work_->Batch : nullptr;
    if (!run) return;
    try {
        if (run->Operation && run->Operation->Step(static_cast<long>(run->Runner.NextStepIndex()))) {
            run->Cancelled = true;
            EndBatch(nullptr);
            return;
        }
        try {
            run->Runner.RunNextStep();
        } catch (const OperationStopped&) {
            // Stopped inside a step: the batch ends as when stopped between steps.
            run->Cancelled = true;
            EndBatch(nullptr);
            return;
        }
        if (run->Runner.HasNextStep()) {
            if (dispatcher_) PostNextBatchStep();
            return;
        }
        Document& d = *doc_;
        owner_.AddProcessLogLine(ResText(Res::DocEndBatch) + run->Name + ResText(Res::DocBatchLineEnd) + ";");
        if (d.PeakTable->NOOFPEAKS > 1) SortPeakTable(*d.PeakTable, 1, d.PeakTable->NOOFPEAKS);
        RefreshAfterScanChange();
    } catch (...) {  // boundary: the batch ends here; EndBatch carries its error on
        EndBatch(std::current_exception());
        return;
    }
    EndBatch(nullptr);
}

void DocumentProcessing::EndBatch(std::exception_ptr Failure) {
    Document& d = *doc_;
    const std::shared_ptr<BatchRun> run = std::exchange(work_->Batch, nullptr);
    run->Ended = true;
    run->Operation.reset();
    d.End(DocumentActivity::Batch);
    Notifier& notifier = owner_.Context().Notify;
    if (run->Cancelled) {
        // Stopped by the user: the document as it was before the batch, from the batch's undo step.
        // Without a step of its own (its snapshot could not be written) the newest step is the
        // user's earlier one and stays: the steps done so far stay in the document, and the notice
        // says so.
        if (run->TookUndoStep) {
            owner_.UndoSteps(1);
            owner_.ResetRedoSet();
            d.Modified = run->ModifiedBefore;
        }
        d.StepNotExecuted = false;
        d.StepsNotExecuted.clear();
        lastBatch_ = BatchOutcome{};
        lastBatch_.Ok = false;
        lastBatch_.Message = ResText(run->TookUndoStep ? Res::OperationCancelled : Res::BatchCancelledStepsKept);
        lastBatch_.ProcessLog = d.FileInfo.PROCESSLOG;
        notifier.ShowInfo(lastBatch_.Message, kInfoPanelSeconds);
        notifier.Status(run->StatusBefore);
        mainWindow_.SetWaitCursor(false);
        owner_.NewUndoCaption();
        owner_.NewRedoCaption();
        if (run->Finished) run->Finished(nullptr);
        return;
    }
    // A failure is never reported as success: the outcome names the step, and so does the notice.
    lastBatch_ = BatchOutcome{};
    if (Failure) {
        lastBatch_.Ok = false;
        try {
            std::rethrow_exception(Failure);
        } catch (const AssertionFailure& e) {
            lastBatch_.Message = e.what();
        } catch (const std::exception& e) {
            lastBatch_.Message = e.what();
        } catch (...) {  // boundary: only the outcome's text is taken; the failure passes on below
            // Only the text of the outcome is taken here: whatever ended the batch is named in it,
            // and the failure itself is passed on below (to the caller's end or rethrown).
            lastBatch_.Message = "Unknown exception";
        }
    }
    if (d.StepNotExecuted) {
        d.StepNotExecuted = false;
        // A step that did not apply to the scan did what it should: it is named in the notice
        // with its reason, and only a step that failed makes the batch fail.
        std::vector<std::string> named = failedSteps_;
        named.insert(named.end(), d.StepsNotApplicable.begin(), d.StepsNotApplicable.end());
        const std::string text = StepsNotExecutedText(named);
        const bool stepFailed = !d.StepsNotExecuted.empty() || d.StepsNotApplicable.empty();
        if (stepFailed) {
            if (lastBatch_.Ok) lastBatch_.Message = text;
            lastBatch_.Ok = false;
            if (!d.StepsNotExecuted.empty()) lastBatch_.FailedStep = d.StepsNotExecuted.front();
            // A step that failed is a warning, each step on a line with its reason.
            notifier.ShowWarnings(ResText(Res::BatchStepNotExecuted), named);
        } else {
            notifier.ShowInfo(text, kInfoPanelSeconds);
        }
    }
    d.StepsNotExecuted.clear();
    d.StepsNotApplicable.clear();
    failedSteps_.clear();
    lastBatch_.ProcessLog = d.FileInfo.PROCESSLOG;
    notifier.Status(run->StatusBefore);
    mainWindow_.SetWaitCursor(false);
    owner_.NewUndoCaption();
    owner_.NewRedoCaption();
    if (run->Finished) run->Finished(Failure);
    else if (Failure) std::rethrow_exception(Failure);
}

void DocumentProcessing::BatchTreatmentLogged(TBatchManager& Runner) {
    const std::string& line = Runner.FLogText;
    // Whether the step ran is the treatment's own word: a refusal need not say "not executed".
    if (Runner.FStepExecuted) {
        owner_.AddHistoryLine(line);
        const std::size_t semicolon = line.find(';');
        owner_.AddProcessLogLine(semicolon == std::string::npos ? line : line.substr(0, semicolon + 1));
    } else {
        owner_.AddProcessLogLine(line);
        const std::size_t semicolon = line.find(';');
        const std::string caption = line.substr(0, semicolon);
        if (Runner.FStepNotApplicable)
            MarkStepNotApplicable(caption, semicolon == std::string::npos ? std::string() : line.substr(semicolon + 1));
        else
            MarkStepNotExecuted(caption, semicolon == std::string::npos ? std::string() : line.substr(semicolon + 1));
    }
}

void DocumentProcessing::BatchStepDone(TBatchManager& Runner) {
    Document& d = *doc_;
    if (Runner.FudtScans.empty()) return;
    CopyMeasurementParameter(Runner.FudtScans[0], d.Scans[0]);
    CalculateScanStatistics(d.Scans[0]);
    UpdateIntensityLimits(d.Scans[0]);
    d.Modified = true;
    RefreshAfterScanChange();
}

void DocumentProcessing::BatchLabelPeaks(const std::string& SetName) {
    Document& d = *doc_;
    d.LabelPeaksSet.reset();
    const auto sets = TColPSLabelPeaks::Create(owner_.Store());
    sets->SelectParameterSet(SetName);  // an unknown name selects "Default"
    const TPSLabelPeaks& selected = sets->CurrentLabelSet();
    std::unique_ptr<TParameterSet> copy = selected.CopyAs(selected.Name);
    d.LabelPeaksSet.reset(static_cast<TPSLabelPeaks*>(copy.release()));
    d.LabelPeaksSet->ModificationTime = GetClock().Now();
    d.LabelPeaksSet->ModificationEditor = GetCurrentUserName(settings_);
    owner_.AddProcessLogLine(ResText(Res::DocLabelPeaks) + ";");
    view_.Graphics().Redraw();
}

void DocumentProcessing::BatchSearchMatch(const std::string& SetName) {
    Document& d = *doc_;
    const std::string caption = ResText(Res::DocSearchMatch);
    const bool tracking = d.SearchMatchSwitches.TRACKRANGE;
    d.SearchMatchSwitches.TRACKRANGE = false;
    if (!searchMatch_) {
        owner_.AddProcessLogLine(caption + ";" + ResText(Res::TreatmentNotExecuted) + ", " + ResText(Res::DocNoSearchMatchDriver) +
                          ";");
        MarkStepNotExecuted(caption, ResText(Res::DocNoSearchMatchDriver));
        return;
    }
    if (tracking) searchMatch_->SetSearchRange(0, 180);
    searchMatch_->ScanOrPeaksChanged(d.Scans[0]);
    searchMatch_->ExecuteBatch(SetName);
    const std::string info = searchMatch_->InfoText;
    if (info.find(ResText(Res::TreatmentNotExecuted)) == std::string::npos) {
        owner_.AddHistoryLine(caption + ";" + info);
        owner_.AddProcessLogLine(caption + ";");
    } else {
        owner_.AddProcessLogLine(caption + ";" + info);
        if (searchMatch_->NotApplicable) MarkStepNotApplicable(caption, info);
        else MarkStepNotExecuted(caption, info);
    }
    owner_.Matching().FillSearchMatchLists(false);
}

// ---- Reports -----------------------------------------------------------------------------------

void DocumentProcessing::RunReport(ReportKind Kind, const std::string& SettingsName, const std::string& BatchName,
                                   bool BatchMode) {
    Document& d = *doc_;
    std::unique_ptr<DocumentReport> report = reportFactory_ ? reportFactory_(Kind) : UnavailableReport(Kind);
    ReportInput input(owner_.Store(), settings_);
    input.Scans.resize(d.Scans.size());
    for (std::size_t k = 0; k < d.Scans.size(); ++k) CopyMeasurementParameter(d.Scans[k], input.Scans[k]);
    input.PeakTable = std::make_unique<TPeakTable>(*d.PeakTable);
    CopyPatternList(d.SearchParameter, input.Patterns);
    input.KAlpha1 = d.Options.RADIATION;
    input.KAlpha2 = d.Options.KALPHA2;
    input.KA2KA1Ratio = d.Options.KA2KA1RATIO;
    input.History = &d.FileInfo.PROCESSHISTORY;
    input.SettingsName = SettingsName;
    input.Graphics = [this](const std::string& SetName) { return view_.Pictures().ReportGraphics(SetName); };
    input.Candidates = &d.Candidates;
    input.SearchMatch = searchMatch_;
    input.AutoResidue = d.SearchMatchSwitches.AUTORESIDUE;
    input.BatchMode = BatchMode;
    input.BatchName = BatchName;
    const std::string caption = ResText(Kind == ReportKind::Word ? Res::DocWordReport : Res::DocRichTextReport);
    {
        LongOperation operation(caption, 0, owner_.Context().Notify);
        input.StopRequested = [&operation] { return operation.Cancelled(); };
        try {
            report->CreateReport(input);
        } catch (const OperationStopped&) {
            // Nothing was written or logged; a batch ends as a whole (the batch says it).
            if (BatchMode) throw;
            owner_.Context().Notify.ShowInfo(ResText(Res::OperationCancelled), kInfoPanelSeconds);
            return;
        }
    }
    owner_.AddProcessLogLine(caption + ";" + (report->Error() ? report->ErrorText() : std::string()));
    // In a batch nobody watches: a report that failed (not found, not saved, a list left out) is a
    // step not executed, so the batch does not end as a success.
    if (BatchMode && report->Error()) MarkStepNotExecuted(caption, report->ErrorText());
}

void DocumentProcessing::ExecuteWordReport(const std::string& SettingsName) {
    RunReport(ReportKind::Word, SettingsName, "", false);
}

void DocumentProcessing::ExecuteRichTextReport(const std::string& SettingsName) {
    RunReport(ReportKind::RichText, SettingsName, "", false);
}

void DocumentProcessing::StampPrintTime() { doc_->FileInfo.PRINTTIME = DateTimeToText(GetClock().Now()); }

}  // namespace qv

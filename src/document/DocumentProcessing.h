#pragma once
// DocumentProcessing: the treatments, user batches and reports of one document: starting a
// treatment and taking its events and end, the scan commands that drop or clip data, running a
// stored user batch step by step, and the report actions. The controller owns it.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/DocumentReports.h"
#include "document/DocumentOwner.h"
#include "document/DocumentServices.h"
#include "treatments/BatchManager.h"
#include "treatments/Treatment.h"

namespace qv {

class CompletionDispatcher;
class TSearchMatch;

// What the batch runner hands to the save step of a user batch: the scans it works on (the
// document's peak table and options are worked on in place) and the batch name.
struct BatchSaveContext {
    TMeasurementParameterarray* Scans = nullptr;
    std::string BatchName;
};

// How the last user batch on a document ended: Ok unless a step raised or was not executed;
// FailedStep names the first such step (empty when the failure cannot be placed), Message says
// what the user was told, ProcessLog is the document's process log after the batch.
struct BatchOutcome {
    bool Ok = true;
    std::string FailedStep;
    std::string Message;
    std::vector<std::string> ProcessLog;
};

class DocumentProcessing {
public:
    explicit DocumentProcessing(DocumentOwner& Owner);
    DocumentProcessing(const DocumentProcessing&) = delete;
    DocumentProcessing& operator=(const DocumentProcessing&) = delete;

    // Where the report objects come from (UnavailableReport until the report library lands).
    void SetReportFactory(ReportFactory Factory) { reportFactory_ = std::move(Factory); }

    // The treatment actions (all of them) and "Convert Divergence Slit...": starts the treatment
    // registered under ActionName on the working scan and shows its dialog. A working scan whose
    // ESD, background or calculated profile differs in length from its counts raises
    // "StartTreatment: Length MP[0].Iobs <> Length MP[0].IobsESD" (IBackground, Icalc) before
    // anything changes. One treatment at a time; the document is busy until it has finished.
    void StartTreatment(const std::string& ActionName);
    // The running treatment (nullptr when none): the graphics view reads its preview and the
    // background correction's base points through it.
    TTreatment* RunningTreatment() const;
    // The treatment's three events and its queued end; called by the treatment only.
    void TreatmentPreview(TTreatment& Treatment);
    void TreatmentSaveToList(TTreatment& Treatment);
    void TreatmentAccept(TTreatment& Treatment);
    void WMTreatmentFinished();
    void TreatmentRedraw();
    // "Delete Calculated Profile", "Delete Background", "Clip Range" and the scan list's
    // "Subtract existing Background" (nothing without a background or while busy).
    void DeleteCalcProfile();
    void DeleteBackground();
    void SubtractExistingBackground();
    void ClipRange();

    // "Execute User Batch", the command line's batch and a second instance's batch: runs the
    // stored user batch Name (an unknown name runs "Default") as one undo step "Batch <Name>",
    // one step per event-loop turn when a dispatcher is set. Finished is called at the end with
    // the error of a step that raised (null when none); without Finished that error is raised
    // out of the step's queued call (or out of ExecuteUserBatch when it runs without dispatcher).
    // Refused (false) while the document is busy.
    bool ExecuteUserBatch(const std::string& Name, std::function<void(std::exception_ptr)> Finished = {});
    // How the last batch ended (valid once its Finished was called).
    const BatchOutcome& LastBatchOutcome() const { return lastBatch_; }
    // The notice at the end of a batch in which Steps were not executed: "Batch step not
    // executed." followed by the steps' captions.
    static std::string StepsNotExecutedText(const std::vector<std::string>& Steps);

    // The report actions: a report of the named report settings; one process-log line.
    void ExecuteWordReport(const std::string& SettingsName);
    void ExecuteRichTextReport(const std::string& SettingsName);
    // The "printed" event of the print preview: PRINTTIME := now.
    void StampPrintTime();
    // A step of the running batch (or of the automatic processing) was not executed; Reason (the
    // system's text, the folder) is named beside the caption in the notice at the batch's end.
    void MarkStepNotExecuted(const std::string& Caption, const std::string& Reason = {});
    // A step of the running batch did not apply to the scan; Status is its log status ("not
    // executed, Fixed Divergence Slit was used;"). Named in the notice, no failure of the batch.
    void MarkStepNotApplicable(const std::string& Caption, const std::string& Status);

private:
    // The failed steps of the running batch as the notice names them: caption and reason.
    std::vector<std::string> failedSteps_;
    struct TreatmentWork;
    struct TreatmentWorkDeleter {
        void operator()(TreatmentWork* Work) const;
    };
    struct BatchRun;
    TreatmentWork& Work();
    void BatchTreatmentLogged(TBatchManager& Runner);
    void BatchStepDone(TBatchManager& Runner);
    void BatchLabelPeaks(const std::string& SetName);
    void BatchSearchMatch(const std::string& SetName);
    void AcceptTreatmentResults(TTreatment& Treatment);
    void RunReport(ReportKind Kind, const std::string& SettingsName, const std::string& BatchName, bool BatchMode);
    void PostNextBatchStep();
    void RunBatchStep();
    void EndBatch(std::exception_ptr Failure);
    void LogTreatmentStatus(const std::string& Title, const std::string& Status);
    BatchOutcome lastBatch_;
    void RefreshAfterScanChange();
    // Rebuilds the isolines chart when it is shown.
    void RefreshIsolines();
    ReportFactory reportFactory_ = UnavailableReport;
    std::unique_ptr<TreatmentWork, TreatmentWorkDeleter> work_;

    DocumentOwner& owner_;
    // The controller's state the treatments and batches work on.
    std::unique_ptr<Document>& doc_;
    MainWindowServices& mainWindow_;
    DocumentViews& view_;
    TUserSettings& settings_;
    CompletionDispatcher*& dispatcher_;
    TSearchMatch*& searchMatch_;
};

}  // namespace qv

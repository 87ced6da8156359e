// Treatments, user batches and reports on the document: the queued batch as one undo step with its
// log, the run of a treatment from start to its queued end with every write-back, save to the
// scan list, the scan commands without a treatment, and the report hand-over.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../common/TestData.h"
#include "core/UserSettings.h"
#include "../common/UserBatches.h"
#include "DocumentFixture.h"
#include "core/Errors.h"
#include "core/LongOperation.h"
#include "core/SettingsStore.h"
#include "core/SystemUtil.h"
#include "formats/OpenFile.h"
#include "formats/StagingDocument.h"
#include "numerics/PeakTableSummary.h"
#include "numerics/ScanOperations.h"
#include "params/SaveDocAsSet.h"
#include "params/UserBatch.h"
#include "treatments/CorrectBackground.h"
#include "treatments/PeakSearch.h"
#include "treatments/SmoothingTreatment.h"
#include "treatments/StripKAlpha2.h"
#include "treatments/TreatmentClasses.h"

namespace qv {
namespace {

using test::DocumentTest;
using test::MakeScan;
using test::ContextNotifier;
using test::ReportLines;
using test::ReportsPastTheContext;
using test::ScopedContextStop;
using test::TestContextNotifier;

// The event loop of the tests: posted calls wait until the test runs them.
class QueuedCalls final : public CompletionDispatcher {
public:
    void Post(std::function<void()> call) override { calls.push_back(std::move(call)); }
    // Runs the oldest queued call; false when none was queued.
    bool RunOne() {
        if (calls.empty()) return false;
        auto call = std::move(calls.front());
        calls.pop_front();
        call();
        return true;
    }
    int RunAll() {
        int n = 0;
        while (RunOne()) ++n;
        return n;
    }
    std::deque<std::function<void()>> calls;
};

class DocumentTreatments : public DocumentTest {
protected:
    DocumentTreatments() {
        RegisterTreatmentClasses();
        TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
        RegisterTreatmentFormFactory(TStripKAlpha2::kClassName,
                                     [](TTreatment& t) {
                                         return std::make_unique<TfrmStripKAlpha2>(t.UserSettings(), t.Store(), false);
                                     });
        RegisterTreatmentFormFactory(TSmoothing::kClassName,
                                     [](TTreatment& t) {
                                         return std::make_unique<TfrmSmoothing>(t.UserSettings(), t.Store(), false);
                                     });
        RegisterTreatmentFormFactory(TPeakSearch::kClassName,
                                     [](TTreatment& t) {
                                         return std::make_unique<TfrmPeakSearch>(t.UserSettings(), t.Store(), false);
                                     });
    }
    ~DocumentTreatments() override {
        ClearTreatmentFormFactories();
        TTreatment::FreeTreatmentClassList();
    }

    // A document on a scan of 51 points from 10° in steps of 1° (counts 100 + i), Cu radiation,
    // with the queued event loop.
    std::unique_ptr<DocumentController> NewScanDocument(const std::string& name = "/data/Quartz.RD") {
        auto c = NewDocument();
        c->SetCompletionDispatcher(&loop_);
        Document& d = c->Doc();
        d.Scans[0] = MakeScan(name, 10, 1, 51);
        // Counts with curvature, so that smoothing changes them.
        for (std::size_t i = 0; i < 51; ++i) d.Scans[0].IOBS[i] = 100 + static_cast<std::int32_t>((i * i * 7) % 41);
        d.Options.RADIATION = 1.540598f;
        d.Options.KALPHA2 = 1.544426f;
        d.Options.KA2KA1RATIO = 0.5f;
        return c;
    }
    // The lines without their modification stamps.
    static std::vector<std::string> Unstamped(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& line : lines) out.push_back(line.substr(0, line.find("Modification time")));
        return out;
    }
    std::vector<std::string> Infos() const {
        std::vector<std::string> texts;
        for (const auto& call : notifier_.Events())
            if (call.kind == RecordingNotifier::Kind::Info) texts.push_back(call.text);
        return texts;
    }
    // The warnings lists shown, each as its caption followed by its lines.
    std::vector<std::vector<std::string>> WarningLists() const {
        std::vector<std::vector<std::string>> lists;
        for (const auto& call : notifier_.Events()) {
            if (call.kind != RecordingNotifier::Kind::Warnings) continue;
            lists.push_back({call.text});
            lists.back().insert(lists.back().end(), call.lines.begin(), call.lines.end());
        }
        return lists;
    }
    using Lists = std::vector<std::vector<std::string>>;
    int UndoSteps(const DocumentController& c) const { return static_cast<int>(c.FillUndoPopup().size()) - 1; }

    QueuedCalls loop_;
    std::vector<RecordingReport::Call> reports_;
};

// ---- User batches ------------------------------------------------------------------------------

TEST_F(DocumentTreatments, BatchRunsOneQueuedStepPerTurnAsOneUndoStep) {
    test::StoreUserBatch("B1", {{"actSmoothing", "Default"},
                      {"actNoSuchThing", "X"},
                      {"actLabelPeaks", "NoSuchSet"},
                      {"actBatchRichTextReport", "Report A"}});
    auto c = NewScanDocument();
    c->Processing().SetReportFactory([this](ReportKind kind) { return std::make_unique<RecordingReport>(kind, reports_, ""); });
    Document& d = c->Doc();
    const TDynamicIntegerarray before = d.Scans[0].IOBS;
    d.LabelPeaksSet.reset();

    ASSERT_TRUE(c->Processing().ExecuteUserBatch("B1"));
    // Nothing of the batch has run yet: the steps wait for the event loop.
    EXPECT_TRUE(d.Busy());
    EXPECT_EQ(d.Scans[0].IOBS, before);
    EXPECT_FALSE(c->Processing().ExecuteUserBatch("B1")) << "a busy document runs no second batch";
    EXPECT_EQ(mainWindow_.undoCaption, "Undo Batch B1");
    EXPECT_FALSE(mainWindow_.undoEnabled) << "no undo while the batch runs";

    ASSERT_TRUE(loop_.RunOne());  // the smoothing
    EXPECT_NE(d.Scans[0].IOBS, before);
    EXPECT_TRUE(d.Busy());
    EXPECT_EQ(loop_.RunAll(), 3);
    EXPECT_FALSE(d.Busy());
    EXPECT_NE(d.Activity(), DocumentActivity::Batch);
    EXPECT_TRUE(mainWindow_.undoEnabled);
    EXPECT_EQ(mainWindow_.waitDepth, 0);

    EXPECT_EQ(Unstamped(d.FileInfo.PROCESSLOG),
              (std::vector<std::string>{"--- Start batch: B1 ---;", "Smooth;", "Label Peaks;", "Rich Text Report;",
                                        "--- End batch: B1 ---;"}));
    ASSERT_EQ(d.FileInfo.PROCESSHISTORY.size(), 1u);
    EXPECT_EQ(d.FileInfo.PROCESSHISTORY[0].rfind("Smooth;", 0), 0u);
    ASSERT_TRUE(d.LabelPeaksSet) << "an unknown label set gives the document the Default settings";
    EXPECT_EQ(d.LabelPeaksSet->Name, "Default");
    EXPECT_EQ(d.LabelPeaksSet->ModificationEditor, "tester");
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].SettingsName, "Report A");
    EXPECT_TRUE(reports_[0].BatchMode);
    EXPECT_EQ(reports_[0].BatchName, "B1");

    EXPECT_EQ(UndoSteps(*c), 1);
    c->ExecuteUndo();
    EXPECT_EQ(d.Scans[0].IOBS, before);
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
    EXPECT_FALSE(c->Doc().CanUndo());
}

// Escape while a batch runs stops it before its next step; the document is as before the batch,
// with no step of it on the undo or redo stack and the same modified flag.
TEST_F(DocumentTreatments, ACancelledBatchLeavesTheDocumentAsItWas) {
    test::StoreUserBatch("B1", {{"actSmoothing", "Default"}, {"actLabelPeaks", "NoSuchSet"}});
    auto c = NewScanDocument();
    Document& d = c->Doc();
    c->DoUndoBackUp("Earlier edit");
    d.Modified = false;
    d.LabelPeaksSet.reset();
    const TMeasurementParameterarray scans = d.Scans;
    const std::vector<std::string> log = d.FileInfo.PROCESSLOG;

    ASSERT_TRUE(c->Processing().ExecuteUserBatch("B1"));
    ASSERT_TRUE(loop_.RunOne());  // the smoothing
    ASSERT_NE(d.Scans[0].IOBS, scans[0].IOBS);
    notifier_.SetCancelRequested(true);
    loop_.RunAll();
    EXPECT_FALSE(d.Busy());
    EXPECT_NE(d.Activity(), DocumentActivity::Batch);
    EXPECT_EQ(d.Scans[0].IOBS, scans[0].IOBS);
    EXPECT_FALSE(d.LabelPeaksSet) << "the step after the stop did not run";
    EXPECT_EQ(Unstamped(d.FileInfo.PROCESSLOG), Unstamped(log));
    EXPECT_FALSE(d.Modified);
    EXPECT_EQ(UndoSteps(*c), 1);
    EXPECT_EQ(d.UndoStack[0].Caption, "Earlier edit");
    EXPECT_FALSE(d.CanRedo());
    EXPECT_FALSE(c->Processing().LastBatchOutcome().Ok);
    EXPECT_EQ(mainWindow_.waitDepth, 0);
    const std::vector<std::string> infos = Infos();
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Cancelled; the document is unchanged."), infos.end());
}

// A batch whose undo snapshot cannot be written (the temporary folder is gone) runs without a
// step of its own: stopped, it leaves the user's earlier step on top and the smoothing it did in
// the document, and says so instead of claiming the document is unchanged.
TEST_F(DocumentTreatments, ACancelledBatchWithoutItsOwnUndoStepKeepsTheEarlierStep) {
    test::StoreUserBatch("B1", {{"actSmoothing", "Default"}, {"actLabelPeaks", "NoSuchSet"}});
    auto c = NewScanDocument();
    Document& d = c->Doc();
    c->DoUndoBackUp("Earlier edit");
    d.LabelPeaksSet.reset();
    const TMeasurementParameterarray scans = d.Scans;
    const std::string folder = GetUserSettings().TempFolder;
    GetUserSettings().TempFolder = Path("missing/folder/");

    ASSERT_TRUE(c->Processing().ExecuteUserBatch("B1"));
    GetUserSettings().TempFolder = folder;  // the earlier step's snapshot can be read again
    ASSERT_TRUE(loop_.RunOne());  // the smoothing
    const TMeasurementParameterarray smoothed = d.Scans;
    ASSERT_NE(smoothed[0].IOBS, scans[0].IOBS);
    notifier_.SetCancelRequested(true);
    loop_.RunAll();
    EXPECT_FALSE(d.Busy());
    EXPECT_EQ(d.Scans[0].IOBS, smoothed[0].IOBS) << "the smoothing stays";
    EXPECT_FALSE(d.LabelPeaksSet) << "the step after the stop did not run";
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(UndoSteps(*c), 1);
    EXPECT_EQ(d.UndoStack[0].Caption, "Earlier edit");
    EXPECT_FALSE(c->Processing().LastBatchOutcome().Ok);
    EXPECT_EQ(c->Processing().LastBatchOutcome().Message, "Cancelled; the steps done so far stay in the document.");
}

// Escape in the middle of a batch step (the smoothing's computation) stops the batch there; the
// document is as before the batch.
TEST_F(DocumentTreatments, ABatchStoppedInsideAStepLeavesTheDocumentAsItWas) {
    test::StoreUserBatch("B1", {{"actSmoothing", "Default"}, {"actLabelPeaks", "NoSuchSet"}});
    auto c = NewScanDocument();
    Document& d = c->Doc();
    d.Modified = false;
    d.LabelPeaksSet.reset();
    const TMeasurementParameterarray scans = d.Scans;

    ASSERT_TRUE(c->Processing().ExecuteUserBatch("B1"));
    // The batch asks before the step and the smoothing after each of its parts: the stop comes
    // after the smoothing's second part, before it has written anything back.
    notifier_.SetCancelRequested(true, 2);
    loop_.RunAll();
    EXPECT_FALSE(d.Busy());
    EXPECT_EQ(d.Scans[0].IOBS, scans[0].IOBS);
    EXPECT_FALSE(d.LabelPeaksSet);
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
    EXPECT_FALSE(d.Modified);
    EXPECT_FALSE(d.CanUndo());
    EXPECT_FALSE(d.CanRedo());
    EXPECT_FALSE(c->Processing().LastBatchOutcome().Ok);
    EXPECT_EQ(c->Processing().LastBatchOutcome().Message, "Cancelled; the document is unchanged.");
}

// A report that stops when asked (as the report library's do, before writing anything).
class StoppingReport final : public DocumentReport {
public:
    void CreateReport(const ReportInput& Input) override {
        ++runs;
        if (Input.StopRequested && Input.StopRequested()) throw OperationStopped();
    }
    bool Error() const override { return false; }
    std::string ErrorText() const override { return {}; }
    static inline int runs = 0;
};

// Escape during a report run: from the menu the run logs nothing and says it stopped; in a batch
// the batch stops and the document is as before it.
TEST_F(DocumentTreatments, AStoppedReportLeavesTheDocumentAsItWas) {
    test::StoreUserBatch("B1", {{"actSmoothing", "Default"}, {"actBatchRichTextReport", "Report A"}});
    auto c = NewScanDocument();
    c->Processing().SetReportFactory([](ReportKind) { return std::make_unique<StoppingReport>(); });
    Document& d = c->Doc();
    d.Modified = false;
    const TMeasurementParameterarray scans = d.Scans;

    StoppingReport::runs = 0;
    notifier_.SetCancelRequested(true);
    c->Processing().ExecuteRichTextReport("Report A");
    notifier_.SetCancelRequested(false);
    EXPECT_EQ(StoppingReport::runs, 1);
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
    EXPECT_EQ(Infos(), std::vector<std::string>{"Cancelled; the document is unchanged."});

    ASSERT_TRUE(c->Processing().ExecuteUserBatch("B1"));
    // Asked before each of the two steps, inside the smoothing, and then by the report.
    notifier_.SetCancelRequested(true, 7);
    loop_.RunAll();
    notifier_.SetCancelRequested(false);
    EXPECT_EQ(StoppingReport::runs, 2) << "the batch reached its report";
    EXPECT_FALSE(d.Busy());
    EXPECT_EQ(d.Scans[0].IOBS, scans[0].IOBS);
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
    EXPECT_FALSE(d.Modified);
    EXPECT_FALSE(d.CanUndo());
    EXPECT_EQ(c->Processing().LastBatchOutcome().Message, "Cancelled; the document is unchanged.");
}

TEST_F(DocumentTreatments, BatchWithoutTreatmentsLogsOnlyStartAndEndAndRefreshes) {
    test::StoreUserBatch("Nothing", {{"actNoSuchThing", "X"}, {"actSetUserBatches", "Y"}});
    auto c = NewScanDocument();
    c->SetCompletionDispatcher(nullptr);  // runs inside the call
    c->Doc().StepNotExecuted = true;      // left by an earlier interactive run: not this batch's
    const int changes = view_.changes;
    ASSERT_TRUE(c->Processing().ExecuteUserBatch("Nothing"));
    EXPECT_FALSE(c->Doc().Busy());
    EXPECT_EQ(Unstamped(c->Doc().FileInfo.PROCESSLOG),
              (std::vector<std::string>{"--- Start batch: Nothing ---;", "--- End batch: Nothing ---;"}));
    EXPECT_GT(view_.changes, changes);
    EXPECT_TRUE(Infos().empty());
    // An end that closes the document.
    bool ended = false;
    c->Processing().ExecuteUserBatch("Nothing", [&](std::exception_ptr) {
        c.reset();
        ended = true;
    });
    EXPECT_TRUE(ended);
}

TEST_F(DocumentTreatments, StepsThatCannotRunAreLoggedAsNotExecutedAndRaiseTheNotice) {
    test::StoreUserBatch("SM", {{"actSearchMatch", "Default"}, {"actPrintGraphics", "P"}});
    auto c = NewScanDocument();
    c->Doc().SearchMatchSwitches.TRACKRANGE = true;
    mainWindow_.statusText = "Ready";
    c->Processing().ExecuteUserBatch("SM");
    loop_.RunAll();
    const Document& d = c->Doc();
    EXPECT_FALSE(d.SearchMatchSwitches.TRACKRANGE);
    const auto log = Unstamped(d.FileInfo.PROCESSLOG);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "Search-Match;not executed, the document has no search-match driver;");
    EXPECT_EQ(log[2], "Print Graphics;not executed, the graphics cannot be printed from this window;");
    EXPECT_TRUE(d.FileInfo.PROCESSHISTORY.empty());
    // The notice is a warning that names the steps with their reasons, and the outcome tells the
    // caller that the batch failed.
    const std::string searchMatch = "Search-Match (the document has no search-match driver)";
    const std::string print = "Print Graphics (the graphics cannot be printed from this window)";
    EXPECT_TRUE(Infos().empty());
    EXPECT_EQ(WarningLists(), (Lists{{"Batch step not executed.", searchMatch, print}}));
    EXPECT_FALSE(d.StepNotExecuted);
    const BatchOutcome& outcome = c->Processing().LastBatchOutcome();
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.FailedStep, "Search-Match");
    EXPECT_EQ(outcome.Message, "Batch step not executed. " + searchMatch + ", " + print);
    EXPECT_EQ(outcome.ProcessLog, d.FileInfo.PROCESSLOG);
    ASSERT_FALSE(notifier_.Events().empty());
    EXPECT_EQ(notifier_.Events().back().text, "Ready") << "the status text before the batch comes back";
}

// What a user batch run through the document reports reaches the document's context: the
// "Executing user batch" status, the notice of the steps that did not run, the
// status from before the batch at the end; and the user stops it through the context alone.
TEST_F(DocumentTreatments, EverythingAUserBatchReportsGoesThroughTheDocumentsContext) {
    test::StoreUserBatch("B1", {{"actSmoothing", "Default"}, {"actLabelPeaks", "NoSuchSet"}});
    test::StoreUserBatch("SM", {{"actSmoothing", "Default"}, {"actPrintGraphics", "P"}});
    ContextNotifier& context = TestContextNotifier();
    const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (const char* batch : {"B1", "SM"}) {
        SCOPED_TRACE(batch);
        auto c = NewScanDocument();
        mainWindow_.statusText = "Ready";
        context.Clear();
        notifier_.Clear();
        ASSERT_TRUE(c->Processing().ExecuteUserBatch(batch));
        loop_.RunAll();
        EXPECT_FALSE(c->Doc().Busy());
        const std::vector<std::string> seen = ReportLines(context.Seen());
        EXPECT_TRUE(has(seen, std::string("Status: Executing user batch... ") + batch))
            << ::testing::PrintToString(seen);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), "Status: Ready");
        EXPECT_EQ(has(seen, "Warnings: Batch step not executed."), std::string(batch) == "SM");
        EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));
    }

    auto c = NewScanDocument();
    Document& d = c->Doc();
    d.LabelPeaksSet.reset();
    const TDynamicIntegerarray before = d.Scans[0].IOBS;
    context.Clear();
    notifier_.Clear();
    ASSERT_TRUE(c->Processing().ExecuteUserBatch("B1"));
    ASSERT_TRUE(loop_.RunOne());  // the smoothing
    {
        const ScopedContextStop stop;
        loop_.RunAll();
    }
    EXPECT_FALSE(d.LabelPeaksSet) << "the step after the stop did not run";
    EXPECT_EQ(d.Scans[0].IOBS, before);
    EXPECT_TRUE(has(ReportLines(context.Seen()), "Info: Cancelled; the document is unchanged."))
        << ::testing::PrintToString(ReportLines(context.Seen()));
    EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));
}

// A step whose treatment does not apply to the scan (its own check refused it: a slit
// conversion of a scan measured with the other slit) did what it should: it is logged and named
// with its reason in the notice, and the batch succeeds. A step that failed (its set not found)
// fails the batch and is the one the outcome names, also after a step that did not apply.
TEST_F(DocumentTreatments, AStepThatDoesNotApplyToTheScanIsNoFailureOfTheBatch) {
    test::StoreUserBatch("Apply", {{"actConvertADSToFDS", "Default"}, {"actSmoothing", "Default"}});
    test::StoreUserBatch("Mixed", {{"actConvertADSToFDS", "Default"}, {"actSmoothing", "No such set"}});
    struct Case {
        const char* Batch;
        bool Ok;
        const char* FailedStep;
    };
    const std::string notApplies = "Convert ADS To FDS (not executed, Fixed Divergence Slit was used)";
    for (const Case& k : {Case{"Apply", true, ""}, Case{"Mixed", false, "Smooth"}}) {
        notifier_.Clear();
        auto c = NewScanDocument();  // a scan of the fixed slit
        ASSERT_EQ(c->Doc().Scans[0].DIVSLITTYPE, 0);
        const TDynamicIntegerarray before = c->Doc().Scans[0].IOBS;
        c->Processing().ExecuteUserBatch(k.Batch);
        loop_.RunAll();
        const Document& d = c->Doc();
        const auto log = Unstamped(d.FileInfo.PROCESSLOG);
        ASSERT_EQ(log.size(), 4u) << k.Batch;
        EXPECT_EQ(log[1], "Convert ADS To FDS;not executed, Fixed Divergence Slit was used;") << k.Batch;
        const BatchOutcome& outcome = c->Processing().LastBatchOutcome();
        EXPECT_EQ(outcome.Ok, k.Ok) << k.Batch << ": " << outcome.Message;
        EXPECT_EQ(outcome.FailedStep, k.FailedStep) << k.Batch;
        const std::string smooth = "Smooth (parameter set not found)";
        if (k.Ok) {
            EXPECT_EQ(Infos(), (std::vector<std::string>{"Batch step not executed. " + notApplies})) << k.Batch;
            EXPECT_TRUE(WarningLists().empty());
        } else {
            EXPECT_TRUE(Infos().empty());
            EXPECT_EQ(WarningLists(), (Lists{{"Batch step not executed.", smooth, notApplies}}));
            EXPECT_EQ(outcome.Message, "Batch step not executed. " + smooth + ", " + notApplies);
        }
        // The smoothing after the step that did not apply ran (or failed) on the scan as it was.
        EXPECT_EQ(d.Scans[0].IOBS != before, k.Ok) << k.Batch;
        EXPECT_FALSE(d.StepNotExecuted);
        EXPECT_TRUE(d.StepsNotApplicable.empty());
    }
}

// Every reason a treatment's own check gives for refusing the scan, whatever its words: the step
// is logged with its reason, is no history line, leaves the scan, and the notice at the end names
// it with that reason.
TEST_F(DocumentTreatments, EveryRefusalOfATreatmentIsAStepThatDidNotRunWithItsReason) {
    struct Case {
        const char* Action;
        std::uint8_t SlitType;
        std::uint8_t Axis;
        bool Stripped;
        const char* Title;
        const char* Reason;
    };
    const char* const fixedSlit = "not executed, Fixed Divergence Slit was used";
    const char* const automaticSlit = "not executed, Automatic Divergence Slit was used";
    const char* const omega = "not allowed with scan axis Omega only";
    const Case cases[] = {
        {"actConvertADSToFDS", 0, 1, false, "Convert ADS To FDS", fixedSlit},
        {"actConvertADSToFDS", 1, 5, false, "Convert ADS To FDS", "not allowed with scan axis PHI"},
        {"actConvertFDSToADS", 1, 1, false, "Convert FDS To ADS", automaticSlit},
        {"actConvertFDSToADS", 0, 0, false, "Convert FDS To ADS", "not allowed with scan axis 2Theta only"},
        {"actCorrectBeamOverflow", 1, 1, false, "Correct Beam Overflow", automaticSlit},
        {"actCorrectBeamOverflow", 0, 5, false, "Correct Beam Overflow", "not allowed with scan axis PHI"},
        {"actStripKAlpha2", 0, 0, true, "Strip K-Alpha2", "not executed, Scan already K-Alpha2 stripped"},
        {"actStripKAlpha2", 0, 4, false, "Strip K-Alpha2", omega},
        {"actStripKAlpha2", 0, 3, false, "Strip K-Alpha2", "not allowed with scan axis Omega-2Theta"},
        {"actCorrectDisplacement", 0, 4, false, "Correct Displacement", omega},
        {"actCorrectTempPress", 0, 4, false, "Correct Temperature / Pressure", omega},
        {"actCorrectSystematicErrors", 0, 4, false, "Correct Systematic Error", omega},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.Action << " on axis " << int(k.Axis));
        notifier_.Clear();
        test::StoreUserBatch("Refused", {{k.Action, "Default"}});
        auto c = NewScanDocument();
        Document& d = c->Doc();
        d.Scans[0].DIVSLITTYPE = k.SlitType;
        d.Scans[0].SCANAXIS = k.Axis;
        d.Scans[0].KALPHASTRIPPED = k.Stripped;
        const TDynamicIntegerarray before = d.Scans[0].IOBS;
        const std::size_t history = d.FileInfo.PROCESSHISTORY.size();
        c->Processing().ExecuteUserBatch("Refused");
        loop_.RunAll();
        const auto log = Unstamped(d.FileInfo.PROCESSLOG);
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[1], std::string(k.Title) + ";" + k.Reason + ";");
        EXPECT_EQ(d.FileInfo.PROCESSHISTORY.size(), history);
        EXPECT_EQ(d.Scans[0].IOBS, before);
        EXPECT_EQ(Infos(), std::vector<std::string>{"Batch step not executed. " + std::string(k.Title) + " (" +
                                                    k.Reason + ")"});
        EXPECT_TRUE(c->Processing().LastBatchOutcome().Ok);
    }
}

// A document saved by a batch step after the counts changed keeps the limits of the counts and
// peaks it holds, not those of the scan before the batch (which no window drew in between).
TEST_F(DocumentTreatments, ABatchSaveAfterStrippingWritesTheLimitsOfWhatItSaves) {
    GetUserSettings().LastDirectory = Out("");
    test::StoreUserBatch("Strip", {{"actStripKAlpha2", "Default"}, {"actSaveDoc", "Default"}});
    // A number after a key on its own line of the written file.
    const auto value = [](const std::string& text, const std::string& key) {
        const std::size_t at = text.find("\n" + key);
        return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + 1 + key.size(), nullptr);
    };
    for (const bool scale : {false, true}) {
        SCOPED_TRACE(scale ? "scaled to the visible range" : "whole scan");
        std::filesystem::remove(Out("Strip.CAF"));
        auto c = NewScanDocument("/data/Strip.RD");
        Document& d = c->Doc();
        d.Options.SCALE = scale;
        TMeasurementParameter& scan = d.Scans[0];
        for (std::size_t i = 0; i < 51; ++i) scan.IOBS[i] += i >= 20 && i <= 22 ? 4000 : 0;  // a line at 31°
        TPeakTable& peaks = *d.PeakTable;
        peaks.NOOFPEAKS = 2;
        peaks.TWOTHETA[1] = 31, peaks.ALPHA2[1] = 1, peaks.AREA[1] = 300, peaks.INCLUDED[1] = true;
        peaks.TWOTHETA[2] = 31.09f, peaks.ALPHA2[2] = 2, peaks.AREA[2] = 900, peaks.INCLUDED[2] = true;
        // As the window showed it before the batch.
        UpdateIntensityLimits(scan);
        UpdateDisplayIntensityRange(d.Options, scan);
        UpdateVisibleAreaMax(d.Options, peaks, scan);
        const std::int32_t shownBefore = scan.IMAX;
        c->Processing().ExecuteUserBatch("Strip");
        loop_.RunAll();
        ASSERT_TRUE(c->Processing().LastBatchOutcome().Ok) << c->Processing().LastBatchOutcome().Message;
        const std::string text = test::ReadFileBytes(Out("Strip.CAF"));
        ASSERT_FALSE(text.empty());
        const std::int32_t highest = *std::max_element(d.Scans[0].IOBS.begin(), d.Scans[0].IOBS.end());
        ASSERT_NE(highest, shownBefore) << "the stripping lowers the line";
        EXPECT_EQ(value(text, "[IMAXORG] "), highest);
        EXPECT_EQ(value(text, "[IMAX] "), highest);
        EXPECT_EQ(value(text, "[IMAXVISIBLE] "), highest);
        if (scale) {
            ASSERT_EQ(peaks.NOOFPEAKS, 1);  // the pure Kα2 peak is gone
            EXPECT_FLOAT_EQ(static_cast<float>(value(text, "[AREAMAX] ")), 200);  // the area of the Kα1 line alone
        }
    }
}

// A save step that cannot write its file fails the batch; its notice is a warning that names the
// folder and the system's reason, not an information that the step was left out.
TEST_F(DocumentTreatments, AFailedSaveStepIsAWarningThatGivesTheFolderAndTheReason) {
    TPSSaveDocAs set;
    set.UseFileOpenFolder = false;
    set.SaveFolder = Out("");
    set.FileNameType = fnCustom;
    set.FileName = "blocked";
    set.OverwriteBehaviour = obOverwrite;
    UserRegistry().WriteString(TColPSSaveDocAs::kClassName, "Blocked", set.GetParameterValues());
    std::filesystem::create_directories(Out("blocked.CAF/inside"));  // the name is taken by a folder
    test::StoreUserBatch("Save", {{"actSaveDoc", "Blocked"}});
    auto c = NewScanDocument();
    c->Processing().ExecuteUserBatch("Save");
    loop_.RunAll();
    EXPECT_FALSE(c->Processing().LastBatchOutcome().Ok);
    EXPECT_TRUE(Infos().empty());
    EXPECT_EQ(WarningLists(),
              (Lists{{"Batch step not executed.",
                      "Save Document (Path = " + Out("") + " " + FileErrorMessage(5, Out("blocked.CAF")) + ")"}}));
}

// A report step that ends with its error flag (its definition gone, its file not saved) makes the
// batch fail like any step not executed; a report without error does not.
TEST_F(DocumentTreatments, BatchReportThatFailsIsAStepNotExecuted) {
    test::StoreUserBatch("R", {{"actBatchRichTextReport", "Good"}, {"actBatchWordReport", "Bad"}});
    auto c = NewScanDocument();
    c->Processing().SetReportFactory([this](ReportKind kind) {
        return std::make_unique<RecordingReport>(kind, reports_, kind == ReportKind::Word ? "Path: \"/gone/\" not found, file not saved.;" : "");
    });
    c->Processing().ExecuteUserBatch("R");
    loop_.RunAll();
    const BatchOutcome& outcome = c->Processing().LastBatchOutcome();
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.FailedStep, "MS Word Report");
    EXPECT_EQ(WarningLists(),
              (Lists{{"Batch step not executed.", "MS Word Report (Path: \"/gone/\" not found, file not saved.)"}}));
    EXPECT_EQ(Unstamped(c->Doc().FileInfo.PROCESSLOG)[2], "MS Word Report;Path: \"/gone/\" not found, file not saved.;");

    // The same report run from the menu marks nothing.
    c->Processing().ExecuteWordReport("Bad");
    EXPECT_FALSE(c->Doc().StepNotExecuted);
    EXPECT_TRUE(c->Doc().StepsNotExecuted.empty());
}

// A report whose creation raises: the batch ends at once, everything is restored and the error
// reaches the caller's end.
class RaisingReport final : public DocumentReport {
public:
    void CreateReport(const ReportInput&) override { throw std::runtime_error("word processor gone"); }
    bool Error() const override { return false; }
    std::string ErrorText() const override { return {}; }
};

TEST_F(DocumentTreatments, StepThatRaisesEndsTheBatchAndHandsTheErrorToItsEnd) {
    test::StoreUserBatch("Bad", {{"actSearchMatch", "Default"}, {"actBatchWordReport", "W"}, {"actSmoothing", "Default"}});
    auto c = NewScanDocument();
    c->Processing().SetReportFactory([](ReportKind) { return std::make_unique<RaisingReport>(); });
    const TDynamicIntegerarray before = c->Doc().Scans[0].IOBS;
    std::exception_ptr failure;
    bool ended = false;
    c->Processing().ExecuteUserBatch("Bad", [&](std::exception_ptr e) {
        ended = true;
        failure = e;
    });
    loop_.RunAll();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    const Document& d = c->Doc();
    EXPECT_FALSE(d.Busy());
    EXPECT_EQ(d.Scans[0].IOBS, before) << "the step after the failing one never ran";
    EXPECT_EQ(WarningLists(),
              (Lists{{"Batch step not executed.", "Search-Match (the document has no search-match driver)"}}));
    EXPECT_FALSE(c->Processing().LastBatchOutcome().Ok);
    EXPECT_EQ(c->Processing().LastBatchOutcome().Message, "word processor gone");
    for (const std::string& line : Unstamped(d.FileInfo.PROCESSLOG)) EXPECT_EQ(line.find("End batch"), std::string::npos);
    EXPECT_EQ(mainWindow_.waitDepth, 0);
    // Without an end of its own, the error leaves the queued call.
    test::StoreUserBatch("Bad2", {{"actBatchWordReport", "W"}});
    c->Processing().ExecuteUserBatch("Bad2");
    EXPECT_THROW(loop_.RunAll(), std::runtime_error);
    EXPECT_FALSE(d.Busy());
}

TEST_F(DocumentTreatments, QueuedStepOfAClosedDocumentDoesNothing) {
    test::StoreUserBatch("B1", {{"actSmoothing", "Default"}, {"actSmoothing", "Default"}});
    auto c = NewScanDocument();
    c->Processing().ExecuteUserBatch("B1");
    loop_.RunOne();
    c.reset();
    EXPECT_EQ(loop_.RunAll(), 1);  // the call runs and finds no document
}

// ---- Treatments --------------------------------------------------------------------------------

TEST_F(DocumentTreatments, StartRefusesScanArraysOfAnotherLengthBeforeAnythingChanges) {
    struct Case {
        const char* what;
        std::function<void(TMeasurementParameter&)> damage;
    };
    const std::vector<Case> cases = {
        {"StartTreatment: Length MP[0].Iobs <> Length MP[0].IobsESD", [](auto& s) { s.IOBSESD.assign(50, 1.0f); }},
        {"StartTreatment: Length MP[0].Iobs <> Length MP[0].IBackground", [](auto& s) { s.IBACKGR.assign(52, 1); }},
        {"StartTreatment: Length MP[0].Iobs <> Length MP[0].Icalc", [](auto& s) { s.ICALC.assign(1, 1); }},
    };
    for (const Case& k : cases) {
        auto c = NewScanDocument();
        k.damage(c->Doc().Scans[0]);
        try {
            c->Processing().StartTreatment("actSmoothing");
            ADD_FAILURE() << k.what;
        } catch (const AssertionFailure& e) {
            EXPECT_EQ(e.text(), k.what);
        }
        EXPECT_FALSE(c->Doc().Busy());
        EXPECT_EQ(c->Processing().RunningTreatment(), nullptr);
        EXPECT_FALSE(c->Doc().CanUndo());
        EXPECT_EQ(c->Doc().ScansBackup.size(), 1u);
        EXPECT_TRUE(c->Doc().ScansBackup[0].IOBS.empty());
    }
}

TEST_F(DocumentTreatments, AcceptedKAlpha2StrippingWritesBackAndEndsOnTheQueuedCall) {
    auto c = NewScanDocument();
    Document& d = c->Doc();
    d.Scans[0].STARTPOSITION = 20;  // the visible range survives the run
    d.Scans[0].ADDON = 10;
    d.Scans[0].NOOFDATAPOINTS = 31;
    d.Scans[0].ENDPOSITION = 50;
    TPeakTable& peaks = *d.PeakTable;
    peaks.NOOFPEAKS = 3;
    const float positions[] = {0, 20, 20.05f, 30};
    const std::int32_t status[] = {0, 1, 2, 0};
    for (int i = 1; i <= 3; ++i) peaks.TWOTHETA[i] = positions[i], peaks.ALPHA2[i] = status[i], peaks.INCLUDED[i] = true;

    c->Processing().StartTreatment("actStripKAlpha2");
    TTreatment* t = c->Processing().RunningTreatment();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(&t->FobjTreatmentForm->Settings, &c->Settings());  // the dialog works on the document's settings
    EXPECT_EQ(&t->Store(), &c->Store());  // and the treatment on the store of the document's workspace
    EXPECT_TRUE(d.Busy());
    EXPECT_FALSE(c->CloseQuery()) << "the window refuses to close while a treatment runs";
    d.Closing = false;
    t->FobjTreatmentForm->cmdActionClick();
    EXPECT_EQ(d.Scans[0].IPREVIEW.size(), 51u);
    EXPECT_EQ(d.Scans[0].PREVIEWSTART, 10.0f);
    t->FobjTreatmentForm->cmdAcceptClick();

    // Accepted, but the treatment is freed only by the queued call.
    EXPECT_EQ(c->Processing().RunningTreatment(), t);
    EXPECT_EQ(loop_.RunAll(), 1);
    EXPECT_EQ(c->Processing().RunningTreatment(), nullptr);
    EXPECT_FALSE(d.Busy());

    EXPECT_EQ(peaks.NOOFPEAKS, 2);
    EXPECT_EQ(peaks.TWOTHETA[2], 30.0f);
    EXPECT_TRUE(d.Options.MONOCHROM);
    EXPECT_EQ(d.Options.KA2KA1RATIO, 0.0f);
    EXPECT_TRUE(d.Scans[0].KALPHASTRIPPED);
    EXPECT_TRUE(d.Scans[0].IPREVIEW.empty());
    EXPECT_EQ(d.Scans[0].STARTPOSITION, 20.0f);
    EXPECT_EQ(d.Scans[0].ADDON, 10);
    EXPECT_EQ(d.Scans[0].NOOFDATAPOINTS, 31);
    EXPECT_EQ(mainWindow_.undoCaption, "Undo Strip K-Alpha2");
    EXPECT_TRUE(mainWindow_.undoEnabled);
    ASSERT_EQ(d.FileInfo.PROCESSHISTORY.size(), 1u);
    EXPECT_EQ(d.FileInfo.PROCESSHISTORY[0].rfind("Strip K-Alpha2;", 0), 0u);
    EXPECT_EQ(Unstamped(d.FileInfo.PROCESSLOG), (std::vector<std::string>{"Strip K-Alpha2;"}));
    EXPECT_TRUE(d.ScansBackup[0].IOBS.empty()) << "the backups end with the run";

    c->ExecuteUndo();
    EXPECT_EQ(c->Doc().PeakTable->NOOFPEAKS, 3);
    EXPECT_FALSE(c->Doc().Options.MONOCHROM);
}

// Escape while a treatment computes: a stopped preview shows nothing new (the live peak table and
// background of a peak search included); a stopped Save to List adds no scan; a stopped accept is
// a run not executed. The document
// stays as it was: scans, peaks, undo and redo, the modified flag.
TEST_F(DocumentTreatments, AStoppedTreatmentLeavesTheDocumentAsItWas) {
    RegisterTreatmentFormFactory(TCorrectBackground::kClassName,
                                 [](TTreatment& t) {
                                     return std::make_unique<TfrmCorrectBackground>(t.UserSettings(), t.Store(), false);
                                 });
    for (const std::string action : {"actSmoothing", "actStripKAlpha2", "actCorrectBackground", "actSearchPeaks"}) {
        SCOPED_TRACE(action);
        auto c = NewScanDocument();
        Document& d = c->Doc();
        d.PeakTable->NOOFPEAKS = 1;
        d.PeakTable->TWOTHETA[1] = 30.5f;
        d.PeakTable->PEAKHEIGHT[1] = 7;
        c->DoUndoBackUp("Earlier edit");
        d.Modified = false;
        const TMeasurementParameterarray scans = d.Scans;
        const auto expectUnchanged = [&] {
            EXPECT_EQ(d.Scans.size(), scans.size());
            EXPECT_EQ(d.Scans[0].IOBS, scans[0].IOBS);
            EXPECT_EQ(d.Scans[0].IBACKGR, scans[0].IBACKGR);
            EXPECT_EQ(d.Scans[0].IOBSESD, scans[0].IOBSESD);
            EXPECT_TRUE(d.Scans[0].IPREVIEW.empty());
            EXPECT_EQ(d.PeakTable->NOOFPEAKS, 1);
            EXPECT_EQ(d.PeakTable->TWOTHETA[1], 30.5f);
            EXPECT_EQ(d.PeakTable->PEAKHEIGHT[1], 7.0f);
            EXPECT_EQ(UndoSteps(*c), 1);
            EXPECT_EQ(d.UndoStack[0].Caption, "Earlier edit");
            EXPECT_FALSE(d.CanRedo());
            EXPECT_FALSE(d.Modified);
            EXPECT_TRUE(d.FileInfo.PROCESSHISTORY.empty());
        };

        c->Processing().StartTreatment(action);
        TfrmTreatment& form = *c->Processing().RunningTreatment()->FobjTreatmentForm;
        const bool acceptBefore = form.AcceptEnabled;
        const bool saveToListBefore = form.SaveToListEnabled;
        notifier_.Clear();
        notifier_.SetCancelRequested(true);
        form.cmdActionClick();
        notifier_.SetCancelRequested(false);
        expectUnchanged();
        EXPECT_EQ(Infos(), std::vector<std::string>{"Cancelled; the document is unchanged."});
        // A stopped first computation leaves nothing to accept or save.
        EXPECT_EQ(form.AcceptEnabled, acceptBefore);
        EXPECT_EQ(form.SaveToListEnabled, saveToListBefore);
        if (action != "actCorrectBackground") {
            EXPECT_FALSE(form.AcceptEnabled);
        }

        if (action != "actSearchPeaks") {  // its accept takes the last preview without computing
            form.cmdActionClick();
            ASSERT_FALSE(d.Scans[0].IPREVIEW.empty()) << "a preview that runs to its end is shown";
            notifier_.SetCancelRequested(true);
            form.cmdActionClick();
            EXPECT_TRUE(form.AcceptEnabled) << "the preview shown before can still be accepted";
            form.cmdSaveToListClick();
            EXPECT_EQ(d.Scans.size(), scans.size()) << "a stopped Save to List adds no scan";
            form.cmdAcceptClick();
            notifier_.SetCancelRequested(false);
        } else {
            // Accepted all the same (the button was enabled here once): no trial, nothing to write back.
            form.cmdAcceptClick();
        }
        loop_.RunAll();
        EXPECT_EQ(c->Processing().RunningTreatment(), nullptr);
        EXPECT_FALSE(d.Busy());
        expectUnchanged();
    }
}

// A computation looks at the user's input while it runs; dialog events that reach it then start
// nothing inside it: a second action is dropped, and the close (and the end of the run, which
// frees the treatment) waits until the computation has returned.
TEST_F(DocumentTreatments, DialogEventsDuringAComputationWaitForIt) {
    class AskingNotifier final : public RecordingNotifier {
    public:
        bool CancelRequested() override {
            if (auto ask = std::exchange(onAsk, nullptr)) ask();
            return false;
        }
        std::function<void()> onAsk;
    };
    AskingNotifier asking;
    ScopedThreadNotifier scoped(asking);
    auto c = NewScanDocument();
    Document& d = c->Doc();
    const TDynamicIntegerarray before = d.Scans[0].IOBS;
    c->Processing().StartTreatment("actSmoothing");
    TTreatment* t = c->Processing().RunningTreatment();
    TfrmTreatment& form = *t->FobjTreatmentForm;
    int nested = 0;
    t->FOnPreview = [&, preview = t->FOnPreview](TTreatment& sender) {
        ++nested;
        preview(sender);
    };
    asking.onAsk = [&] {
        form.cmdActionClick();
        form.cmdAcceptClick();
        ASSERT_TRUE(loop_.RunOne());  // the close, while the computation is on the stack
        EXPECT_EQ(loop_.calls.size(), 1u) << "it waits for its turn again";
    };
    form.cmdActionClick();
    EXPECT_EQ(nested, 1) << "one preview, not one inside the other";
    EXPECT_EQ(c->Processing().RunningTreatment(), t);
    loop_.RunAll();
    EXPECT_EQ(c->Processing().RunningTreatment(), nullptr);
    EXPECT_FALSE(d.Busy());
    EXPECT_NE(d.Scans[0].IOBS, before) << "the accept ran once the preview had returned";
    EXPECT_EQ(UndoSteps(*c), 1);
}

TEST_F(DocumentTreatments, ClosedWithoutReplacingChangesNothing) {
    auto c = NewScanDocument();
    const TDynamicIntegerarray before = c->Doc().Scans[0].IOBS;
    c->Processing().StartTreatment("actSmoothing");
    c->Processing().RunningTreatment()->FobjTreatmentForm->cmdActionClick();
    c->Processing().RunningTreatment()->FobjTreatmentForm->cmdCloseClick();
    loop_.RunAll();
    const Document& d = c->Doc();
    EXPECT_EQ(d.Scans[0].IOBS, before);
    EXPECT_TRUE(d.Scans[0].IPREVIEW.empty());
    EXPECT_FALSE(d.CanUndo());
    EXPECT_TRUE(d.FileInfo.PROCESSHISTORY.empty());
    EXPECT_FALSE(d.Busy());
}

TEST_F(DocumentTreatments, TheParameterSetsOfARunAreStoredWhenItHasEnded) {
    auto c = NewScanDocument();
    c->Processing().StartTreatment("actStripKAlpha2");
    TColParameterSet& sets = *c->Processing().RunningTreatment()->FobjColParameterSet;
    sets.StoreParameterSet(sets.CopyCurrentAs("Mine"), GetUserSettings());
    const auto storedNames = [] {
        return TColPSStripKAlpha2::Create(UserRegistry())->GetNames();
    };
    EXPECT_EQ(storedNames(), (TDynamicStringarray{"Default"}));
    c->Processing().RunningTreatment()->FobjTreatmentForm->cmdCloseClick();
    EXPECT_EQ(storedNames(), (TDynamicStringarray{"Default"}));  // not before the run has ended
    loop_.RunAll();
    EXPECT_EQ(storedNames(), (TDynamicStringarray{"Default", "Mine"}));
}

TEST_F(DocumentTreatments, SaveToListNamesTheScanWithTheNextFreeNumber) {
    auto c = NewScanDocument("/data/Quartz.RD");
    Document& d = c->Doc();
    auto saveOnce = [&] {
        c->Processing().StartTreatment("actSmoothing");
        TfrmTreatment& form = *c->Processing().RunningTreatment()->FobjTreatmentForm;
        form.cmdActionClick();
        form.cmdSaveToListClick();
        form.cmdCloseClick();
        loop_.RunAll();
        return d.Scans.back().SCANNAME.str();
    };
    EXPECT_EQ(saveOnce(), "Smooth_1_Quartz.RD");
    EXPECT_EQ(saveOnce(), "Smooth_2_Quartz.RD");
    TMeasurementParameter earlier = MakeScan("Smooth_7_Quartz.RD", 10, 1, 5);
    d.Scans.push_back(earlier);
    earlier.SCANNAME = "Smooth_x9_Quartz.RD";  // not a number: does not count
    d.Scans.push_back(earlier);
    d.Scans[0].NOOFADDITIONALSCANS = 4;
    EXPECT_EQ(saveOnce(), "Smooth_8_Quartz.RD");

    const TMeasurementParameter& added = d.Scans[1];
    EXPECT_EQ(added.IOBS.size(), 51u);
    EXPECT_NE(added.IOBS, d.Scans[0].IOBS) << "the saved scan holds the preview";
    EXPECT_EQ(added.CREATEPARAMS.rfind("Smooth;", 0), 0u);
    EXPECT_EQ(added.STARTPOSITION, 10.0f);
    EXPECT_EQ(added.NOOFDATAPOINTS, 51);
    EXPECT_NE(added.MPLINECOLOR, d.Scans[0].MPLINECOLOR);
    EXPECT_EQ(d.Scans[0].NOOFADDITIONALSCANS, 5);
    EXPECT_EQ(d.Scans.size(), 6u);
    EXPECT_EQ(Unstamped(d.FileInfo.PROCESSLOG)[0], "Save to Scan List;Scan name = Smooth_1_Quartz;");
    EXPECT_FALSE(d.CanUndo()) << "saving to the list takes no undo step";
    EXPECT_TRUE(d.Modified);
}

TEST_F(DocumentTreatments, PeakSearchClosedWithoutReplacingRestoresPeaksAndBackground) {
    auto c = NewDocument();
    c->SetCompletionDispatcher(&loop_);
    StagingDocument staged;
    ASSERT_EQ(OpenFile(test::SharedScan("CORUNDUM.RD"), staged, GetUserSettings()), 0);
    Document& d = c->Doc();
    CopyMeasurementParameter(staged.Scans[0], d.Scans[0]);
    d.Options.RADIATION = staged.Options.RADIATION;
    d.PeakTable->NOOFPEAKS = 1;
    d.PeakTable->TWOTHETA[1] = 35.1f;
    ASSERT_TRUE(d.Scans[0].IBACKGR.empty());

    c->Processing().StartTreatment("actSearchPeaks");
    c->Processing().RunningTreatment()->FobjTreatmentForm->cmdActionClick();
    EXPECT_GT(d.PeakTable->NOOFPEAKS, 5) << "the preview shows the peaks found in the live table";
    EXPECT_EQ(d.Scans[0].IBACKGR.size(), d.Scans[0].IOBS.size()) << "and its background";
    c->Processing().RunningTreatment()->FobjTreatmentForm->cmdCloseClick();
    loop_.RunAll();
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 1);
    EXPECT_EQ(d.PeakTable->TWOTHETA[1], 35.1f);
    EXPECT_TRUE(d.Scans[0].IBACKGR.empty());
}

// The peaks a search writes into the document come with their largest area: the view drawing the
// whole scan shows the areas against it at once, as after the document is saved and opened again.
TEST_F(DocumentTreatments, APeakSearchGivesTheDocumentTheLargestAreaOfItsPeaks) {
    auto c = NewDocument();
    c->SetCompletionDispatcher(&loop_);
    StagingDocument staged;
    ASSERT_EQ(OpenFile(test::SharedScan("CORUNDUM.RD"), staged, GetUserSettings()), 0);
    Document& d = c->Doc();
    CopyMeasurementParameter(staged.Scans[0], d.Scans[0]);
    d.Options.RADIATION = staged.Options.RADIATION;
    d.Options.SCALE = false;
    // What the replaced table left behind must not stay either.
    d.PeakTable->AREAMAXORG = 1e9f;

    c->Processing().StartTreatment("actSearchPeaks");
    c->Processing().RunningTreatment()->FobjTreatmentForm->cmdActionClick();
    c->Processing().RunningTreatment()->FobjTreatmentForm->cmdAcceptClick();
    loop_.RunAll();
    const TPeakTable& peaks = *d.PeakTable;
    ASSERT_GT(peaks.NOOFPEAKS, 5);
    float largest = 0;
    for (std::int32_t i = 1; i <= peaks.NOOFPEAKS; ++i) largest = std::max(largest, peaks.AREA[i]);
    ASSERT_GT(largest, 0);
    EXPECT_FLOAT_EQ(peaks.AREAMAXORG, largest);
    UpdateVisibleAreaMax(d.Options, *d.PeakTable, d.Scans[0]);  // as the analyze view draws
    EXPECT_FLOAT_EQ(peaks.AREAMAX, largest);

    chooser_.saveAs.push_back(SaveAsChoice{Out("searched.CAF"), 1});
    ASSERT_TRUE(c->SaveAs());
    StagingDocument reopened;
    ASSERT_EQ(OpenFile(Out("searched.CAF"), reopened, GetUserSettings()), 0);
    EXPECT_FLOAT_EQ(reopened.PeakTable->AREAMAXORG, peaks.AREAMAXORG);
}

TEST_F(DocumentTreatments, BackgroundSavedToTheListAsBackgroundOrAsNetScan) {
    RegisterTreatmentFormFactory(TCorrectBackground::kClassName,
                                 [](TTreatment& t) {
                                     return std::make_unique<TfrmCorrectBackground>(t.UserSettings(), t.Store(), false);
                                 });
    auto c = NewScanDocument();
    c->Processing().StartTreatment("actCorrectBackground");
    auto& form = dynamic_cast<TfrmCorrectBackground&>(*c->Processing().RunningTreatment()->FobjTreatmentForm);
    form.cmdActionClick();
    form.cmdSaveBackgroundToListClick();
    form.cmdSaveToListClick();
    form.cmdCloseClick();
    loop_.RunAll();
    const Document& d = c->Doc();
    ASSERT_EQ(d.Scans.size(), 3u);
    const TMeasurementParameter& background = d.Scans[1];
    const TMeasurementParameter& net = d.Scans[2];
    EXPECT_EQ(background.CREATEPARAMS.rfind("Determine Background;Background from Scan;", 0), 0u);
    EXPECT_FALSE(background.BACKGROUNDSUBTRACTED);
    EXPECT_TRUE(background.IOBSESD.empty());
    EXPECT_TRUE(background.IBACKGR.empty());
    EXPECT_TRUE(net.BACKGROUNDSUBTRACTED);
    EXPECT_TRUE(net.IBACKGR.empty());
    EXPECT_EQ(net.IOBSESD.size(), 51u);
    // Background plus net counts give the counts back.
    ASSERT_EQ(background.IOBS.size(), 51u);
    ASSERT_EQ(net.IOBS.size(), 51u);
    for (std::size_t i = 0; i < 51; ++i) EXPECT_EQ(background.IOBS[i] + net.IOBS[i], d.Scans[0].IOBS[i]) << i;
    EXPECT_EQ(background.SCANNAME, "Determine Background_1_Quartz.RD");
    EXPECT_EQ(net.SCANNAME, "Determine Background_2_Quartz.RD");
}

TEST_F(DocumentTreatments, TreatmentWithoutEventLoopEndsOnTheControllersQueue) {
    auto c = NewScanDocument();
    c->SetCompletionDispatcher(nullptr);
    c->Processing().StartTreatment("actSmoothing");
    c->Processing().RunningTreatment()->FobjTreatmentForm->cmdActionClick();
    c->Processing().RunningTreatment()->FobjTreatmentForm->cmdAcceptClick();
    EXPECT_NE(c->Processing().RunningTreatment(), nullptr);
    EXPECT_TRUE(c->RunQueuedCalls());
    EXPECT_EQ(c->Processing().RunningTreatment(), nullptr);
    EXPECT_FALSE(c->Doc().Busy());
    EXPECT_EQ(mainWindow_.undoCaption, "Undo Smooth");
}

TEST_F(DocumentTreatments, TreatmentThatCannotStartLeavesTheDocumentIdle) {
    auto c = NewScanDocument();
    c->Doc().Scans[0].KALPHASTRIPPED = true;  // nothing left to strip: the treatment refuses
    EXPECT_THROW(c->Processing().StartTreatment("actStripKAlpha2"), AssertionFailure);
    EXPECT_FALSE(c->Doc().Busy());
    EXPECT_NE(c->Doc().Activity(), DocumentActivity::Treatment);
    EXPECT_EQ(c->Processing().RunningTreatment(), nullptr);
    EXPECT_TRUE(c->Doc().ScansBackup[0].IOBS.empty());
    c->Processing().StartTreatment("actSmoothing");
    EXPECT_NE(c->Processing().RunningTreatment(), nullptr) << "the next treatment starts";
}

// A treatment that moves the grid by half a step, and whose own write-back fails.
class TShiftedGrid final : public TTreatment {
public:
    static constexpr const char* kClassName = "TShiftedGrid";
    explicit TShiftedGrid(const WorkContext& Context) : TTreatment(Context) {
        FobjColParameterSet = TColPSSmoothing::Create(UserRegistry());
    }
    std::string ClassName() const override { return kClassName; }
    void TreatIntensities() override {
        FStartPosition = FStartPositionOrg + 0.5f;
        FEndPosition = FEndPositionOrg + 0.5f;
    }
    void WriteBackClassResults(TreatmentTargets&) override { throw std::runtime_error("write-back failed"); }
};

TEST_F(DocumentTreatments, SavedScanOfAMovedGridKeepsItsPositionsAndAFailedAcceptStillEnds) {
    TTreatment::RegisterTreatmentClass("actShiftedGrid", TreatmentClassOf<TShiftedGrid>());
    RegisterTreatmentFormFactory(TShiftedGrid::kClassName,
                                 [](TTreatment& t) {
                                     return std::make_unique<TfrmSmoothing>(t.UserSettings(), t.Store(), false);
                                 });
    auto c = NewScanDocument();
    c->Processing().StartTreatment("actShiftedGrid");
    TfrmTreatment& form = *c->Processing().RunningTreatment()->FobjTreatmentForm;
    form.cmdActionClick();
    EXPECT_EQ(c->Doc().Scans[0].PREVIEWSTART, 10.5f);
    form.cmdSaveToListClick();
    form.cmdCloseClick();
    loop_.RunAll();
    const TMeasurementParameter& added = c->Doc().Scans.back();
    EXPECT_EQ(added.SCANNAME, "TShiftedGrid_1_Quartz.RD");
    EXPECT_EQ(added.STARTPOSITIONORG, 10.5f);
    EXPECT_EQ(added.STARTPOSITION, 10.5f);
    EXPECT_EQ(added.ENDPOSITIONORG, 60.5f);
    EXPECT_EQ(c->Doc().Scans[0].STARTPOSITIONORG, 10.0f) << "the working scan stays as it was";

    // An accept whose write-back raises still ends the run on the event loop.
    c->Processing().StartTreatment("actShiftedGrid");
    c->Processing().RunningTreatment()->FobjTreatmentForm->cmdActionClick();
    EXPECT_THROW(c->Processing().RunningTreatment()->FobjTreatmentForm->cmdAcceptClick(), std::runtime_error);
    EXPECT_EQ(loop_.RunAll(), 1);
    EXPECT_EQ(c->Processing().RunningTreatment(), nullptr);
    EXPECT_FALSE(c->Doc().Busy());
}

// A treatment that moves the grid by half a step and doubles the step time (under the smoothing's
// name, so that the batch finds its title and the window its form).
class TMovedGrid final : public TTreatment {
public:
    static constexpr const char* kClassName = TSmoothing::kClassName;
    explicit TMovedGrid(const WorkContext& Context) : TTreatment(Context) {
        FobjColParameterSet = TColPSSmoothing::Create(UserRegistry());
    }
    std::string ClassName() const override { return kClassName; }
    void TreatIntensities() override {
        FStartPosition = FStartPositionOrg + 0.5f;
        FEndPosition = FEndPositionOrg + 0.5f;
        FScanStepTime *= 2;
    }
};

// The same treatment leaves the same scan whether it is accepted in the window or run as a step
// of a batch.
TEST_F(DocumentTreatments, ATreatmentInTheWindowAndInABatchLeavesTheSameScan) {
    TTreatment::RegisterTreatmentClass("actMovedGrid", TreatmentClassOf<TMovedGrid>());
    auto window = NewScanDocument();
    window->Processing().StartTreatment("actMovedGrid");
    TfrmTreatment& form = *window->Processing().RunningTreatment()->FobjTreatmentForm;
    form.cmdActionClick();
    form.cmdAcceptClick();
    loop_.RunAll();

    test::StoreUserBatch("Moved", {{"actMovedGrid", "Default"}});
    auto batch = NewScanDocument();
    ASSERT_TRUE(batch->Processing().ExecuteUserBatch("Moved"));
    loop_.RunAll();

    const TMeasurementParameter& a = window->Doc().Scans[0];
    const TMeasurementParameter& b = batch->Doc().Scans[0];
    EXPECT_EQ(a.STARTPOSITIONORG, 10.5f);
    EXPECT_EQ(a.ENDPOSITION, 60.5f) << "a scan shown whole is shown whole";
    EXPECT_EQ(a.SCANSTEPTIME, 2.0f);
    EXPECT_EQ(a.IOBS, b.IOBS);
    const auto fields = [](const TMeasurementParameter& s) {
        return std::vector<double>{s.STARTPOSITIONORG, s.ENDPOSITIONORG, s.STARTPOSITION, s.ENDPOSITION, s.STEP,
                                   static_cast<double>(s.NOOFDATAPOINTS), static_cast<double>(s.NOOFDATAPOINTSORG),
                                   static_cast<double>(s.ADDON), s.DIVSLIT, static_cast<double>(s.DIVSLITTYPE),
                                   s.SCANSTEPTIME};
    };
    EXPECT_EQ(fields(a), fields(b));
}

// ---- Commands without a treatment --------------------------------------------------------------

TEST_F(DocumentTreatments, ClipRangeCutsToTheVisibleRangeAndKeepsPeaksOnItsLimits) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/Quartz.RD", 5, 0.5f, 131);  // 5 .. 70
    TMeasurementParameter& s = d.Scans[0];
    s.ICALC.assign(131, 0);
    for (int i = 0; i < 131; ++i) s.ICALC[static_cast<std::size_t>(i)] = i;
    s.IBACKGR = {1};  // a one-value array is not cut
    s.ADDON = 10;
    s.NOOFDATAPOINTS = 101;
    s.STARTPOSITION = 10;
    s.ENDPOSITION = 60;
    TPeakTable& peaks = *d.PeakTable;
    const float positions[] = {0, 9.99f, 10, 35, 60, 60.01f};
    peaks.NOOFPEAKS = 5;
    for (int i = 1; i <= 5; ++i) peaks.TWOTHETA[i] = positions[i];

    c->Processing().ClipRange();
    EXPECT_EQ(d.FileInfo.PROCESSHISTORY[0].substr(0, d.FileInfo.PROCESSHISTORY[0].find("Modification")),
              "Clip Range;Old/New start = \"5.0000/10.0000\";Old/New end = \"70.0000/60.0000\";");
    EXPECT_EQ(s.STARTPOSITIONORG, 10.0f);
    EXPECT_EQ(s.ENDPOSITIONORG, 60.0f);
    EXPECT_EQ(s.ADDON, 0);
    ASSERT_EQ(s.IOBS.size(), 101u);
    EXPECT_EQ(s.IOBS.front(), 110);
    EXPECT_EQ(s.IOBS.back(), 210);
    ASSERT_EQ(s.ICALC.size(), 101u);
    EXPECT_EQ(s.ICALC.front(), 10);
    EXPECT_EQ(s.IBACKGR, (TDynamicIntegerarray{1}));
    ASSERT_EQ(peaks.NOOFPEAKS, 3);
    EXPECT_EQ(peaks.TWOTHETA[1], 10.0f);
    EXPECT_EQ(peaks.TWOTHETA[3], 60.0f);
    EXPECT_FALSE(d.Busy());
    EXPECT_EQ(mainWindow_.undoCaption, "Undo Clip Range");

    // Clipping again: the visible range is the whole scan, nothing changes.
    const TDynamicIntegerarray counts = s.IOBS;
    c->Processing().ClipRange();
    EXPECT_EQ(s.IOBS, counts);
    EXPECT_EQ(peaks.NOOFPEAKS, 3);
}

TEST_F(DocumentTreatments, ClipRangeReachingBeyondTheCountsIsCutToThem) {
    auto c = NewDocument();
    TMeasurementParameter& s = c->Doc().Scans[0];
    s = MakeScan("/data/Quartz.RD", 10, 1, 5);
    s.ADDON = 3;
    s.NOOFDATAPOINTS = 10;  // a damaged record: only two points follow
    c->Processing().ClipRange();
    EXPECT_EQ(s.IOBS, (TDynamicIntegerarray{103, 104}));
    EXPECT_EQ(s.STARTPOSITIONORG, 13.0f);
    EXPECT_EQ(s.ENDPOSITIONORG, 14.0f);
    EXPECT_EQ(s.NOOFDATAPOINTSORG, 2);
}

TEST_F(DocumentTreatments, DeleteProfileAndBackgroundAreUndoableSteps) {
    struct Case {
        const char* caption;
        std::function<void(DocumentController&)> command;
        TDynamicIntegerarray TMeasurementParameter::*emptied;
        TDynamicIntegerarray TMeasurementParameter::*kept;
    };
    const std::vector<Case> cases = {
        {"Delete Calculated Profile", [](DocumentController& c) { c.Processing().DeleteCalcProfile(); },
         &TMeasurementParameter::ICALC, &TMeasurementParameter::IBACKGR},
        {"Delete Background", [](DocumentController& c) { c.Processing().DeleteBackground(); }, &TMeasurementParameter::IBACKGR,
         &TMeasurementParameter::ICALC},
    };
    for (const Case& k : cases) {
        auto c = NewScanDocument();
        TMeasurementParameter& s = c->Doc().Scans[0];
        s.ICALC.assign(51, 7);
        s.IBACKGR.assign(51, 3);
        k.command(*c);
        EXPECT_TRUE((s.*k.emptied).empty()) << k.caption;
        EXPECT_EQ((s.*k.kept).size(), 51u) << k.caption;
        EXPECT_EQ(mainWindow_.undoCaption, std::string("Undo ") + k.caption);
        EXPECT_EQ(Unstamped(c->Doc().FileInfo.PROCESSLOG), (std::vector<std::string>{std::string(k.caption) + ";"}));
        EXPECT_TRUE(c->Doc().FileInfo.PROCESSHISTORY.empty()) << k.caption;
        c->ExecuteUndo();
        EXPECT_EQ((c->Doc().Scans[0].*k.emptied).size(), 51u) << k.caption;
    }
}

TEST_F(DocumentTreatments, SubtractExistingBackgroundNeedsABackground) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/Quartz.RD", 10, 1, 5);
    c->Processing().SubtractExistingBackground();
    EXPECT_FALSE(d.CanUndo());
    EXPECT_EQ(d.Scans[0].IOBS, (TDynamicIntegerarray{100, 101, 102, 103, 104}));

    d.Scans[0].IBACKGR = {50, 50, 50, 50, 50};
    c->Processing().SubtractExistingBackground();
    EXPECT_EQ(d.Scans[0].IOBS, (TDynamicIntegerarray{50, 51, 52, 53, 54}));
    EXPECT_TRUE(d.Scans[0].IBACKGR.empty());
    EXPECT_EQ(mainWindow_.undoCaption, "Undo Subtract Background");
    EXPECT_EQ(Unstamped(d.FileInfo.PROCESSLOG), (std::vector<std::string>{"Subtract existing Background;"}));
}

TEST_F(DocumentTreatments, ScanChangesInTheIsolinesViewRebuildItsChart) {
    for (const bool isolines : {true, false}) {
        auto c = NewDocument();
        Document& d = c->Doc();
        d.Scans[0] = MakeScan("/data/Quartz.RD", 10, 1, 5);
        d.Scans.push_back(MakeScan("/data/second.RD", 10, 1, 5));
        d.Views.MainView = isolines ? kViewIsolines : kView2D;
        view_.switches.clear();
        d.Scans[0].IBACKGR = {50, 50, 50, 50, 50};
        c->Processing().SubtractExistingBackground();
        ASSERT_EQ(d.Scans[0].IOBS, (TDynamicIntegerarray{50, 51, 52, 53, 54}));
        EXPECT_EQ(view_.switches, isolines ? std::vector<std::uint8_t>{kViewIsolines} : std::vector<std::uint8_t>{});
    }
}

// ---- Reports -----------------------------------------------------------------------------------

TEST_F(DocumentTreatments, ReportsHandOverCopiesAndLogTheirError) {
    auto c = NewScanDocument();
    c->Doc().Scans.push_back(MakeScan("second.RD", 10, 1, 3));
    std::string error;
    c->Processing().SetReportFactory([&](ReportKind kind) { return std::make_unique<RecordingReport>(kind, reports_, error); });
    c->Processing().ExecuteWordReport("Full");
    error = "Path D:\\nowhere not found.";
    c->Processing().ExecuteRichTextReport("Short");
    c->Processing().SetReportFactory(UnavailableReport);
    c->Processing().ExecuteRichTextReport("Short");
    c->Processing().StampPrintTime();
    EXPECT_EQ(c->Doc().FileInfo.PRINTTIME, DateTimeToText(45000.5));

    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[0].Kind, ReportKind::Word);
    EXPECT_EQ(reports_[0].SettingsName, "Full");
    EXPECT_EQ(reports_[0].Scans, 2u);
    EXPECT_FALSE(reports_[0].BatchMode);
    EXPECT_TRUE(reports_[0].HasGraphics);
    EXPECT_EQ(reports_[1].Kind, ReportKind::RichText);
    EXPECT_EQ(Unstamped(c->Doc().FileInfo.PROCESSLOG),
              (std::vector<std::string>{"MS Word Report;", "Rich Text Report;Path D:\\nowhere not found.",
                                        "Rich Text Report;Reports cannot be created yet in this version."}));
}

}  // namespace
}  // namespace qv

// The batch runner: step dispatch, events, the write-back of executed treatments, and the Default
// batch on a real scan.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../common/CorundumQuality.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "../common/TestData.h"
#include "../common/UserBatches.h"
#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/Errors.h"
#include "formats/OpenFile.h"
#include "params/UserBatch.h"
#include "treatments/BatchManager.h"
#include "treatments/CorrectBackground.h"
#include "treatments/GridShiftTreatments.h"
#include "treatments/PeakSearch.h"
#include "treatments/SmoothingTreatment.h"
#include "treatments/StandardSets.h"
#include "treatments/StripKAlpha2.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

// A background treatment stand-in: remembers whether it was asked to subtract, and writes back
// through the background rule.
class TFakeBackground : public TDoubling {
public:
    using TDoubling::TDoubling;
    static constexpr const char* kClassName = "TCorrectBackground";
    std::string ClassName() const override { return kClassName; }
    // The base call comes first, so the shared inputs are still taken. The flag is kept in a
    // member because the write-back receives the targets and not the inputs.
    void TakeClassInputs(const TreatmentInputs& Inputs) override {
        TDoubling::TakeClassInputs(Inputs);
        subtract = Inputs.SubtractBackground;
    }
    // Hands over three fixed values, one per point of the fixture's scan, whatever the input was.
    // With the flag set the scan ends up with an empty background marked as subtracted; without it
    // the sevens are stored.
    void WriteBackClassResults(TreatmentTargets& Targets) override {
        WriteBackBackground(Targets, subtract, {7, 7, 7});
    }
    bool subtract = false;
};

// Sets up a runner with one scan of three points at 10, 11 and 12 holding 100, 200 and 300 counts,
// plus options and a peak table that the fixture owns and the runner reaches through pointers. A
// treatment that ran is recognised by doubled counts, and the two events record what the runner
// reported.
class BatchTest : public TreatmentsTest {
protected:
    BatchTest() : table_(std::make_unique<TPeakTable>()) {
        runner_.SetScanCount(1);
        runner_.FudtScans[0] = Scan(3, 10, 1);
        runner_.FOptions = &options_;
        runner_.FPeakTable = table_.get();
        // Copies the log text when the event fires, so logs_ gets one entry per treatment step,
        // executed or not. Steps that merely raise an event, such as saving, add nothing here.
        runner_.FOnAfterTreatment = [this](TBatchManager& b) { logs_.push_back(b.FLogText); };
        // Counts finished steps of a named batch. It is kept apart from logs_ because the two
        // events do not fire together: skipped and event steps count here without producing a log
        // entry.
        runner_.FOnAfterStep = [this](TBatchManager&) { ++afterSteps_; };
    }
    // Binds an action name to the class the runner creates for it. Tests use this to put a fake
    // behind a real action such as actSmoothing.
    void Register(const char* action, const TTreatmentClass& cls) { TTreatment::RegisterTreatmentClass(action, cls); }

    TBatchManager runner_{test::ProgramContext()};
    TOptional options_;
    std::unique_ptr<TPeakTable> table_;
    std::vector<std::string> logs_;
    int afterSteps_ = 0;
};

// A name with no stored batch falls back to the three Default steps while the runner keeps the
// name it was asked for. Just the third action has a class here, so the first two log that their
// treatment is not available and the third doubles the counts.
TEST_F(BatchTest, UnknownBatchRunsTheDefaultStepsAndReportsMissingTreatments) {
    Register("actConvertADSToFDS", TreatmentClassOf<TDoubling>());
    runner_.RunBatch("NotStored");
    EXPECT_EQ(runner_.FBatchName, "NotStored");
    EXPECT_EQ(afterSteps_, 3);
    ASSERT_EQ(logs_.size(), 3u);
    EXPECT_EQ(logs_[0], "Determine Background;not executed, treatment not available;");
    EXPECT_EQ(logs_[1], "Search Peaks;not executed, treatment not available;");
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. The rest of the text is left open.
    EXPECT_EQ(logs_[2].rfind("Convert FDS To ADS;", 0), 0u);  // the fake's title
    EXPECT_EQ(runner_.FudtScans[0].IOBS, (TDynamicIntegerarray{200, 400, 600}));
}

TEST_F(BatchTest, DamagedBatchOrStepSetRunsNothingInItsPlace) {
    Register("actConvertADSToFDS", TreatmentClassOf<TDoubling>());
    // Written straight to the store, past the parameter set classes, since the line has to be one
    // that they cannot read.
    UserRegistry().WriteString("TColPSConvertFDSToADS", "Damaged", "46370.2;root;x;");
    // The damaged set comes first and the readable one second, so the second step can show that
    // the batch went on.
    StoreUserBatch("Steps", {{"actConvertADSToFDS", "Damaged"}, {"actConvertADSToFDS", "Default"}});
    // After the save above: a save of the user batches drops a batch that could not be read.
    UserRegistry().WriteString("TColPSUserBatch", "Broken", "abc;ed;b;actConvertADSToFDS;Default;");
    // The name differs in case from the stored one. Had the lookup missed it, the fallback would
    // have logged three Default steps; the single entry shows that the batch was found and its
    // line rejected.
    runner_.RunBatch("broken");
    EXPECT_EQ(logs_, (std::vector<std::string>{"broken;not executed, parameter set could not be read;"}));
    EXPECT_EQ(afterSteps_, 0);
    EXPECT_EQ(runner_.FudtScans[0].IOBS, (TDynamicIntegerarray{100, 200, 300}));

    // A step naming a damaged set is not executed; the next step runs with its own set.
    logs_.clear();
    // Here the batch itself is readable and one step's set is not, so the refusal belongs to that
    // step and the batch continues.
    runner_.RunBatch("Steps");
    ASSERT_EQ(logs_.size(), 2u);
    EXPECT_EQ(logs_[0], "Convert FDS To ADS;not executed, parameter set could not be read;");
    EXPECT_FALSE(StatusNotExecuted(logs_[1])) << logs_[1];
    // Doubled once, 100 to 200. A damaged set silently replaced by the default one would have
    // given 400.
    EXPECT_EQ(runner_.FudtScans[0].IOBS, (TDynamicIntegerarray{200, 400, 600}));
    // The damaged lines are still stored as they were.
    EXPECT_EQ(UserRegistry().ReadString("TColPSConvertFDSToADS", "Damaged", ""), "46370.2;root;x;");
    EXPECT_EQ(UserRegistry().ReadString("TColPSUserBatch", "Broken", ""), "abc;ed;b;actConvertADSToFDS;Default;");
}

// Each event step passes its set name to its handler, in batch order. Of the eight steps, six
// reach a handler; the unknown action and the lower-case actsavedoc do not. Action names are
// therefore case-sensitive, although the batch name is not: "events" finds "Events".
TEST_F(BatchTest, EventStepsGetTheirSetNamesAndUnknownActionsAreSkipped) {
    std::vector<std::string> calls;
    auto record = [&calls](const char* what) {
        // The label is captured by value because the returned handler outlives this call, while
        // the list is shared by reference so that all handlers write into one sequence. A save
        // step with set S records "save:S".
        return [&calls, what](const std::string& set) { calls.push_back(std::string(what) + ":" + set); };
    };
    runner_.FOnSaveDocument = record("save");
    runner_.FOnPrintGraphics = record("print");
    runner_.FOnLabelPeaks = record("label");
    runner_.FOnSearchMatch = record("match");
    runner_.FOnWordReport = record("word");
    runner_.FOnRichTextReport = record("rtf");
    StoreUserBatch("Events", {{"actSaveDoc", "S"},
                          {"actPrintGraphics", "P"},
                          {"actNoSuchThing", "X"},
                          {"actsavedoc", "lower"},
                          {"actLabelPeaks", "L"},
                          {"actSearchMatch", "M"},
                          {"actBatchWordReport", "W"},
                          {"actBatchRichTextReport", "R"}});
    runner_.RunBatch("events");
    EXPECT_EQ(calls, (std::vector<std::string>{"save:S", "print:P", "label:L", "match:M", "word:W", "rtf:R"}));
    // The two steps without a handler count too: after-step fires for 8 steps although 6 calls
    // were made.
    EXPECT_EQ(afterSteps_, 8);
    EXPECT_TRUE(logs_.empty());
}

// A batch passed in as an object needs no stored entry. Its treatment still reports through the
// after-treatment event, but the after-step event stays silent.
TEST_F(BatchTest, UserBatchRunsWithoutAfterStep) {
    Register("actSmoothing", TreatmentClassOf<TDoubling>());
    TPSUserBatch batch;
    // The count is set before the item is filled in; items are numbered from 0, unlike the rows of
    // the peak table.
    batch.SetItemCount(1);
    batch.SetItem(0, {"actSmoothing", "Default"});
    runner_.RunUserBatch(batch);
    EXPECT_EQ(afterSteps_, 0);
    EXPECT_EQ(logs_.size(), 1u);
    EXPECT_EQ(runner_.FudtScans[0].IOBS, (TDynamicIntegerarray{200, 400, 600}));
}

// Both actions run the class registered under actCorrectBackground; what differs is the subtract
// flag. The order matters: a flag left over from the first step would turn the second into a
// subtraction as well.
TEST_F(BatchTest, SubtractFlagHoldsOnlyForItsOwnStep) {
    Register("actCorrectBackground", TreatmentClassOf<TFakeBackground>());
    runner_.FudtScans[0].IBACKGR = {1, 1, 1};
    StoreUserBatch("Bg", {{"actSubtractBackground", "Default"}, {"actCorrectBackground", "Default"}});
    runner_.RunBatch("Bg");
    // One entry per treatment run, in order: the subtracting step saw true and the plain one after
    // it false.
    EXPECT_EQ(TDoubling::subtractFlags, (std::vector<bool>{true, false}));
    EXPECT_FALSE(runner_.FSubtractBackground);
    // The second, plain step stored its background; the first had subtracted it.
    EXPECT_TRUE(runner_.FudtScans[0].BACKGROUNDSUBTRACTED);
    // The sevens come from the second step. The subtracted mark set by the first step survives
    // this later write-back.
    EXPECT_EQ(runner_.FudtScans[0].IBACKGR, (TDynamicIntegerarray{7, 7, 7}));
}

TEST_F(BatchTest, SubtractedBackgroundEmptiesTheScansBackground) {
    Register("actCorrectBackground", TreatmentClassOf<TFakeBackground>());
    runner_.FudtScans[0].IBACKGR = {1, 1, 1};
    // Runs one action without a batch around it. The dispatch by action name is needed here,
    // because it is what turns actSubtractBackground into the background treatment with the flag
    // set.
    runner_.RunBatchAction("actSubtractBackground", "Default");
    EXPECT_TRUE(runner_.FudtScans[0].IBACKGR.empty());
    EXPECT_TRUE(runner_.FudtScans[0].BACKGROUNDSUBTRACTED);
}

TEST_F(BatchTest, WriteBackOfAnExecutedStep) {
    Register("actSmoothing", TreatmentClassOf<TDoubling>());
    // A reference into the runner's own slot, so the expectations below see what the write-back
    // did to it.
    TMeasurementParameter& scan = runner_.FudtScans[0];
    // Start, add-on and point count are deliberately out of step with the three counts. The
    // write-back has to restore them: start 11 to 10, add-on 1 to 0, points 2 to 3, and the end
    // becomes 10 + 2 × 1 = 12.
    scan.STARTPOSITION = 11;
    scan.ADDON = 1;
    scan.NOOFDATAPOINTS = 2;
    scan.IPREVIEW = {1, 2, 3};
    scan.ICALC = {5, 5, 5};
    scan.DIVSLITTYPE = 1;
    table_->NOOFPEAKS = 3;
    // Table rows count from 1. Row 2 gets position 12, height 50 and width 0.2, and the checks
    // below read it back.
    for (int i = 1; i <= 3; ++i) {
        table_->TWOTHETA[i] = 10.0f + i;
        table_->PEAKHEIGHT[i] = 50;
        table_->FWHM[i] = 0.1f * i;
        table_->ALPHA2[i] = 3;
    }
    runner_.RunBatchTreatment("actSmoothing", "Default");
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{200, 400, 600}));
    EXPECT_EQ(scan.ICALC, (TDynamicIntegerarray{10, 10, 10}));
    EXPECT_TRUE(scan.IOBSESD.empty());  // the treatment made none
    EXPECT_TRUE(scan.IPREVIEW.empty());
    EXPECT_EQ(scan.ADDON, 0);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 3);
    EXPECT_EQ(scan.STARTPOSITION, 10);
    EXPECT_EQ(scan.ENDPOSITION, 12);
    EXPECT_EQ(scan.DIVSLITTYPE, 1);
    EXPECT_EQ(table_->NOOFPEAKS, 3);
    // The fake raises each height by one instead of doubling it, so 51 shows that the peaks were
    // written back separately from the counts.
    EXPECT_EQ(table_->PEAKHEIGHT[2], 51);
    EXPECT_FLOAT_EQ(table_->FWHM[2], 0.2f);  // other columns keep their values
    EXPECT_EQ(table_->ALPHA2[3], 3);
}

TEST_F(BatchTest, NotExecutedStepChangesNothingButIsLogged) {
    Register("actSmoothing", TreatmentClassOf<TDoubling>());
    table_->NOOFPEAKS = 1;
    table_->PEAKHEIGHT[1] = 50;
    // A full copy, so that one comparison covers every field the scan's equality looks at.
    const TMeasurementParameter before = runner_.FudtScans[0];
    TDoubling::refuse = true;
    StoreUserBatch("One", {{"actSmoothing", "Default"}});
    std::vector<bool> notApplicable;
    // Replaces the fixture's handler, so it has to collect the log text itself as well as the
    // flag.
    runner_.FOnAfterTreatment = [&](TBatchManager& b) {
        logs_.push_back(b.FLogText);
        notApplicable.push_back(b.FStepNotApplicable);
    };
    runner_.RunBatch("One");
    EXPECT_EQ(runner_.FudtScans[0], before);
    EXPECT_EQ(table_->PEAKHEIGHT[1], 50);
    EXPECT_EQ(logs_, (std::vector<std::string>{"Convert FDS To ADS;refused for a reason;"}));
    EXPECT_EQ(afterSteps_, 1);
    // The treatment's own check refused the scan: the step does not apply, it did not fail. A
    // step whose set is not found, or one that ran, is no such step.
    TDoubling::refuse = false;
    // logs_ is not cleared in between: entry 0 belongs to the first batch, and entries 1 and 2 to
    // the two steps of this one.
    StoreUserBatch("Two", {{"actSmoothing", "No such set"}, {"actSmoothing", "Default"}});
    runner_.RunBatch("Two");
    ASSERT_EQ(logs_.size(), 3u);
    EXPECT_EQ(logs_[1], "Convert FDS To ADS;not executed, parameter set not found;");
    // One flag per treatment step over both batches: refused by the treatment's own check, set not
    // found, executed.
    EXPECT_EQ(notApplicable, (std::vector<bool>{true, false, false}));
}

// An Exception thrown while the treatment is being constructed becomes a log line with its
// message, and the batch goes on to the save step. The title is logged even though no treatment
// object was completed.
TEST_F(BatchTest, TreatmentThatCannotBeSetUpIsNotExecuted) {
    struct TBroken : TDoubling {
        explicit TBroken(const WorkContext& Context) : TDoubling(Context) {
            throw Exception("UConversion: Convolution range invalid!!");
        }
    };
    Register("actSmoothing", TreatmentClassOf<TBroken>());
    StoreUserBatch("Two", {{"actSmoothing", "Default"}, {"actSaveDoc", "S"}});
    int saves = 0;
    runner_.FOnSaveDocument = [&saves](const std::string&) { ++saves; };
    EXPECT_NO_THROW(runner_.RunBatch("Two"));
    EXPECT_EQ(logs_, (std::vector<std::string>{"Convert FDS To ADS;not executed, UConversion: Convolution range invalid!!;"}));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(runner_.FudtScans[0].IOBS, (TDynamicIntegerarray{100, 200, 300}));
}

// The runner hands its context to each treatment step: a stop the user asks for through the
// runner's notifier (and not the program's) ends the batch in its first step, and nothing the
// steps report passes the context.
TEST_F(BatchTest, AStopAskedThroughTheRunnersNotifierEndsTheBatch) {
    Register("actSmoothing", TreatmentClassOf<TDoubling>());
    StoreUserBatch("Two", {{"actSmoothing", "Default"}, {"actSaveDoc", "S"}});
    int saves = 0;
    runner_.FOnSaveDocument = [&saves](const std::string&) { ++saves; };
    const TMeasurementParameter before = runner_.FudtScans[0];
    // Both notifiers are emptied first, so that whatever they hold afterwards comes from this run.
    TestContextNotifier().Clear();
    notifier_.Clear();
    {
        // Bound to the inner block, so the stop request covers the run and not the checks after
        // it.
        const ScopedContextStop stop;
        EXPECT_THROW(runner_.RunBatch("Two"), OperationStopped);
    }
    // The stop left RunBatch as an exception before the second step. The interrupted step raised
    // no after-treatment event either, so it is not reported as a step that was not executed.
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(logs_.empty());
    EXPECT_EQ(runner_.FudtScans[0], before);
    EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));
}

// An assertion failure is a program defect and must pass through the runner, unlike an Exception,
// which the runner turns into a log line. Both places are covered: inside the treatment and in its
// constructor.
TEST_F(BatchTest, ADefectInAStepReachesTheCaller) {
    Register("actSmoothing", TreatmentClassOf<TDoubling>());
    const TMeasurementParameter before = runner_.FudtScans[0];
    TDoubling::assertInTreat = true;
    EXPECT_THROW(runner_.RunBatchTreatment("actSmoothing", "Default"), AssertionFailure);
    EXPECT_TRUE(logs_.empty());  // not logged as a step that was not executed
    EXPECT_EQ(runner_.FudtScans[0], before);
    struct TBrokenSetUp : TDoubling {
        explicit TBrokenSetUp(const WorkContext& Context) : TDoubling(Context) { QV_ASSERT(false, "set-up invariant"); }
    };
    Register("actCorrectOutliers", TreatmentClassOf<TBrokenSetUp>());
    EXPECT_THROW(runner_.RunBatchTreatment("actCorrectOutliers", "Default"), AssertionFailure);
    EXPECT_TRUE(logs_.empty());
}

// ---- Scans the real treatments refuse ----------------------------------------------------------

class RealTreatmentsBatchTest : public BatchTest {
protected:
    // Replaces the fakes by the real classes: they are registered first and then connected to
    // their actions. The single peak at 10.02 with height 50 is there so that tests can see that a
    // refused step leaves the table as it was.
    RealTreatmentsBatchTest() {
        RegisterTreatmentClasses();
        TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
        table_->NOOFPEAKS = 1;
        table_->TWOTHETA[1] = 10.02f;
        table_->PEAKHEIGHT[1] = 50;
        runner_.FOnSaveDocument = [this](const std::string&) { ++saves_; };
    }
    // Looks for a message among the recorded events; this is how a test notices that a step would
    // have shown the user a box.
    bool MessageShown() const {
        for (const auto& e : notifier_.Events())
            if (e.kind == RecordingNotifier::Kind::Message) return true;
        return false;
    }
    int saves_ = 0;
};

TEST_F(RealTreatmentsBatchTest, SmoothingAScanShorterThanTheWindowIsNotExecutedWithoutABox) {
    // Three points, the Default set smooths over 7: counts, profile and deviations stay, the
    // batch goes on, and nothing waits for the user.
    TMeasurementParameter& scan = runner_.FudtScans[0];
    // Calculated profile and deviations are filled with distinct values, so that losing or
    // changing either would show in the comparison of the whole scan.
    scan.ICALC = {5, 6, 7};
    scan.IOBSESD = {10, 14, 17};
    const TMeasurementParameter before = scan;
    // The save step follows the refused one, so saves_ reaching 1 proves that the batch did not
    // stop there.
    StoreUserBatch("Tiny", {{"actSmoothing", "Default"}, {"actSaveDoc", "S"}});
    EXPECT_NO_THROW(runner_.RunBatch("Tiny"));
    EXPECT_EQ(logs_, (std::vector<std::string>{"Smooth;not executed, Convolution range > Number of data points.;"}));
    EXPECT_FALSE(MessageShown());
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(scan, before);
    EXPECT_EQ(table_->PEAKHEIGHT[1], 50);
}

TEST_F(RealTreatmentsBatchTest, GridTreatmentsRefuseAScanWhoseStepCannotBeResampled) {
    // A scan without a usable step (or one finer than the grid allows) is bad data: each step
    // that would resample it is not executed, and no assertion reaches the error handler.
    WritePredefinedCalibrationSets(runner_.FParameterStore);  // the Default set's polynomial is stored
    struct Step {
        const char* action;
        const char* title;
    };
    const Step steps[] = {{"actInterpolatePSDStepSize", "Interpolate Step Size"},
                          {"actCorrectDisplacement", "Correct Displacement"},
                          {"actCorrectTempPress", "Correct Temperature / Pressure"},
                          {"actCorrectSystematicErrors", "Correct Systematic Error"}};
    // The first four values are no step at all: zero, negative, not a number, infinite. The last
    // is a valid step that is too fine, and it is refused for a different reason.
    for (float step : {0.0f, -0.02f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), 0.0005f}) {
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << s.action << " with step " << step);
            logs_.clear();
            // Built with a good step of 0.02 and then overwritten, so start, end and counts are in
            // order and the step alone can be the cause of the refusal.
            TMeasurementParameter& scan = runner_.FudtScans[0] = Scan(3, 10, 0.02f);
            scan.STEP = step;
            scan.IBACKGR = {1, 2, 3};
            scan.IOBSESD = {10, 14, 17};
            const TMeasurementParameter before = scan;
            EXPECT_NO_THROW(runner_.RunBatchTreatment(s.action, "Default"));
            const std::string reason =
                step == 0.0005f ? "Stepsize to small to interpolate." : "The scan has no valid step size.";
            EXPECT_EQ(logs_, std::vector<std::string>{std::string(s.title) + ";not executed, " + reason + ";"});
            EXPECT_EQ(scan.IOBS, before.IOBS);
            EXPECT_EQ(scan.IBACKGR, before.IBACKGR);
            EXPECT_EQ(scan.IOBSESD, before.IOBSESD);
            EXPECT_EQ(scan.ENDPOSITIONORG, before.ENDPOSITIONORG);
            // A displacement or temperature correction would move the peak along with the scan, so
            // an unchanged position shows that the step wrote nothing back to the table either.
            EXPECT_FLOAT_EQ(table_->TWOTHETA[1], 10.02f);
        }
    }
    // Checked before the stored set below is used, because a set refused on reading may bring a
    // message, whereas a refused scan must not.
    EXPECT_FALSE(MessageShown());

    // A stored target step of 0 is refused too (as it is read: no dialog allows it), instead of
    // adding the scan to itself.
    auto sets = TColPSInterpolatePSDStepSize::Create(UserRegistry());
    auto zero = std::make_unique<TPSInterpolatePSDStepSize>();
    zero->Name = "Zero";
    zero->Derived = false;
    zero->TargetStep = 0;
    // Ownership of the set moves into the collection. Save then writes the collection to the
    // store, which is needed before a step can find the set by name.
    sets->StoreParameterSet(std::move(zero), GetUserSettings());
    sets->Save(UserRegistry());
    logs_.clear();
    // A scan with a usable step again, so that the refusal below can come from the set alone.
    runner_.FudtScans[0] = Scan(3, 10, 0.02f);
    EXPECT_NO_THROW(runner_.RunBatchTreatment("actInterpolatePSDStepSize", "Zero"));
    EXPECT_EQ(logs_, std::vector<std::string>{"Interpolate Step Size;not executed, parameter set could not be read;"});
}

TEST_F(RealTreatmentsBatchTest, BadScansAndStoredSetsAreNotExecutedAndLeaveTheScan) {
    // What a scan file or a stored set can bring is refused as data: the step is not executed,
    // the scan, the options and the peaks stay, and no assertion reaches the caller.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    {
        auto background = TColPSCorrectBackground::Create(UserRegistry());
        auto bySearch = std::make_unique<TPSCorrectBackground>();
        bySearch->Name = "BySearch";
        // This method searches for peaks to find the background, so the BySearch cases below
        // expect the same refusal texts as the peak search does.
        bySearch->Method = 2;
        background->StoreParameterSet(std::move(bySearch), GetUserSettings());
        background->Save(UserRegistry());
    }
    using Change = std::function<void(TMeasurementParameter&, TOptional&)>;
    // One way to spoil a good scan or its options, and the log line it must lead to: title, then
    // "not executed", then reason. The label is used for the failure trace alone.
    struct Case {
        const char* what;
        const char* action;
        const char* title;
        const char* set;
        Change change;
        const char* reason;  // the refusal the step names
    };
    // Builds a change that sets the given step. The value is captured by copy, since the parameter
    // is gone by the time the change runs.
    const auto step = [](float s) { return [s](TMeasurementParameter& scan, TOptional&) { scan.STEP = s; }; };
    const Change empty = [](TMeasurementParameter& scan, TOptional&) {
        scan.IOBS.clear();
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 0;
    };
    // Replaces the whole scan, so the background and deviations given by fill go too. With one
    // point, start and end are both 10, which the K-Alpha2 step reports as start not below end and
    // the peak search as too few points.
    const Change onePoint = [](TMeasurementParameter& scan, TOptional&) {
        scan = Scan(1, 10, 0.02f);
    };
    const Change none = [](TMeasurementParameter&, TOptional&) {};
    // Each case breaks one thing and leaves the rest valid, so the reason logged is that of the
    // intended check. For example, an end of 5 lies below the start of 10, a K-Alpha1 of 1.6
    // exceeds the K-Alpha2 of 1.544426, and backgrounds of 5 or 30 values face 21 counts.
    const Case cases[] = {
        {"step 0", "actStripKAlpha2", "Strip K-Alpha2", "Default", step(0), "The scan has no valid step size."},
        {"negative step", "actStripKAlpha2", "Strip K-Alpha2", "Default", step(-0.02f), "The scan has no valid step size."},
        {"NaN step", "actStripKAlpha2", "Strip K-Alpha2", "Default", step(nan), "The scan has no valid step size."},
        {"infinite step", "actStripKAlpha2", "Strip K-Alpha2", "Default", step(inf), "The scan has no valid step size."},
        {"empty scan", "actStripKAlpha2", "Strip K-Alpha2", "Default", empty, "Scan Intensities array empty!"},
        {"one point", "actStripKAlpha2", "Strip K-Alpha2", "Default", onePoint, "StartAngle >= EndAngle!"},
        {"no K-Alpha1", "actStripKAlpha2", "Strip K-Alpha2", "Default",
         [](TMeasurementParameter&, TOptional& o) { o.RADIATION = 0; }, "K-Alpha1 must be > 0!"},
        {"no K-Alpha2", "actStripKAlpha2", "Strip K-Alpha2", "Default",
         [nan](TMeasurementParameter&, TOptional& o) { o.KALPHA2 = nan; }, "K-Alpha2 must be > 0!"},
        {"K-Alpha1 above K-Alpha2", "actStripKAlpha2", "Strip K-Alpha2", "Default",
         [](TMeasurementParameter&, TOptional& o) { o.RADIATION = 1.6f; }, "K-Alpha1 must be <= K-Alpha2!"},
        {"unknown anode", "actStripKAlpha2", "Strip K-Alpha2", "Default",
         [](TMeasurementParameter&, TOptional& o) { o.RADIATIONTYPE = 0; }, "AnodeMaterial unknown!"},
        {"step 0", "actSearchPeaks", "Search Peaks", "Default", step(0), "The scan has no valid step size."},
        {"negative step", "actSearchPeaks", "Search Peaks", "Default", step(-0.02f), "The scan has no valid step size."},
        {"NaN step", "actSearchPeaks", "Search Peaks", "Default", step(nan), "The scan has no valid step size."},
        {"empty scan", "actSearchPeaks", "Search Peaks", "Default", empty, "The scan has too few data points."},
        {"one point", "actSearchPeaks", "Search Peaks", "Default", onePoint, "The scan has too few data points."},
        {"end below start", "actSearchPeaks", "Search Peaks", "Default",
         [](TMeasurementParameter& scan, TOptional&) { scan.ENDPOSITIONORG = 5; }, "The scan's start angle is not below its end angle."},
        {"background shorter than the counts", "actSearchPeaks", "Search Peaks", "Default",
         [](TMeasurementParameter& scan, TOptional&) { scan.IBACKGR.resize(5); }, "The background of the scan does not have one value per data point."},
        {"background longer than the counts", "actSearchPeaks", "Search Peaks", "Default",
         [](TMeasurementParameter& scan, TOptional&) { scan.IBACKGR.resize(30, 50); }, "The background of the scan does not have one value per data point."},
        {"step 0", "actCorrectBackground", "Determine Background", "BySearch", step(0), "The scan has no valid step size."},
        {"one point", "actCorrectBackground", "Determine Background", "BySearch", onePoint, "The scan has too few data points."},
    };
    // Rebuilds the scan and the options from scratch, so nothing a previous case changed leaks
    // into the next. The scan has 21 points from 10 to 10.4, with background and deviations of the
    // same length.
    const auto fill = [this] {
        TMeasurementParameter& scan = runner_.FudtScans[0] = Scan(21, 10, 0.02f);
        scan.IBACKGR.assign(21, 50);
        scan.IOBSESD.assign(21, 12);
        options_ = TOptional{};
        options_.RADIATION = 1.540598f;
        options_.KALPHA2 = 1.544426f;
        options_.KA2KA1RATIO = 0.5f;
        options_.RADIATIONTYPE = 1;
        // The wrapper keeps this a reference to the runner's scan. Returning the scan itself would
        // make the lambda return a copy, and the callers could not bind their references to it.
        return std::ref(scan);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << ": " << c.what);
        logs_.clear();
        TMeasurementParameter& scan = fill();
        c.change(scan, options_);
        // Taken after the change: the step must leave the spoiled scan exactly as it received it,
        // not repair it.
        const TMeasurementParameter before = scan;
        const TOptional optionsBefore = options_;
        EXPECT_NO_THROW(runner_.RunBatchTreatment(c.action, c.set));
        EXPECT_EQ(logs_, std::vector<std::string>{std::string(c.title) + ";not executed, " + c.reason + ";"});
        // (field by field: a NaN of the case compares unequal to itself)
        EXPECT_EQ(scan.IOBS, before.IOBS);
        EXPECT_EQ(scan.IBACKGR, before.IBACKGR);
        EXPECT_EQ(scan.IOBSESD, before.IOBSESD);
        EXPECT_EQ(scan.ENDPOSITIONORG, before.ENDPOSITIONORG);
        // These three are what a completed K-Alpha2 strip would alter: the stripped mark, the
        // monochromatic flag and the intensity ratio.
        EXPECT_EQ(scan.KALPHASTRIPPED, before.KALPHASTRIPPED);
        EXPECT_EQ(options_.MONOCHROM, optionsBefore.MONOCHROM);
        EXPECT_EQ(options_.KA2KA1RATIO, optionsBefore.KA2KA1RATIO);
        EXPECT_EQ(table_->NOOFPEAKS, 1);
        EXPECT_FLOAT_EQ(table_->TWOTHETA[1], 10.02f);
        EXPECT_FLOAT_EQ(table_->PEAKHEIGHT[1], 50);
    }
    EXPECT_FALSE(MessageShown());

    // A stored set with a value its dialog does not allow (a ratio of 0 or below, a correction
    // of 1000 ppm) is refused as it is read, with a message, and its step is not executed.
    {
        auto sets = TColPSStripKAlpha2::Create(UserRegistry());
        // Each set has one value out of range. The delta is a ratio, so 0.001 × 1,000,000 gives
        // the 1000 ppm. Storing and saving accept these values; the refusal comes when the step
        // reads the set.
        for (auto [name, ratio, delta] : {std::tuple{"NoRatio", 0.0f, 0.0f}, std::tuple{"BelowZero", -0.5f, 0.0f},
                                          std::tuple{"FarDelta", 0.5f, 0.001f}}) {
            auto set = std::make_unique<TPSStripKAlpha2>();
            set->Name = name;
            set->IntensityRatio = ratio;
            set->DeltaWavelengthRatio = delta;
            sets->StoreParameterSet(std::move(set), GetUserSettings());
        }
        sets->Save(UserRegistry());
    }
    for (const char* name : {"NoRatio", "BelowZero", "FarDelta"}) {
        SCOPED_TRACE(name);
        logs_.clear();
        // Emptied for each name, so that the message found below belongs to this set and not to
        // the one before.
        notifier_.Clear();
        TMeasurementParameter& scan = fill();
        const TDynamicIntegerarray before = scan.IOBS;
        EXPECT_NO_THROW(runner_.RunBatchTreatment("actStripKAlpha2", name));
        EXPECT_EQ(logs_, std::vector<std::string>{"Strip K-Alpha2;not executed, parameter set could not be read;"});
        EXPECT_EQ(scan.IOBS, before);
        EXPECT_TRUE(MessageShown());
    }

    // The scan and the options the cases start from are treated by each action.
    for (auto [action, set] : {std::pair{"actStripKAlpha2", "Default"}, std::pair{"actSearchPeaks", "Default"},
                               std::pair{"actCorrectBackground", "BySearch"}}) {
        // The counterpart to the refusals: with nothing spoiled, all three actions run. Without
        // this, a mistake in fill could make every case above pass for the wrong reason.
        SCOPED_TRACE(action);
        logs_.clear();
        fill();
        runner_.RunBatchTreatment(action, set);
        ASSERT_EQ(logs_.size(), 1u);
        EXPECT_FALSE(StatusNotExecuted(logs_[0])) << logs_[0];
    }
}

// With a peak count of 0, row 1 is leftover data. It must stay at 50; a write-back that ignored
// the count would have made it 51.
TEST_F(BatchTest, EmptyPeaksLeaveTheTable) {
    Register("actSmoothing", TreatmentClassOf<TDoubling>());
    table_->NOOFPEAKS = 0;
    table_->PEAKHEIGHT[1] = 50;
    runner_.RunBatchTreatment("actSmoothing", "Default");
    EXPECT_EQ(table_->NOOFPEAKS, 0);
    EXPECT_EQ(table_->PEAKHEIGHT[1], 50);
}

// Calls the write-back rule directly, without a runner. Of the rows at 20, 20.05 and 30, the
// middle one with status 2 is dropped and the row at 30 moves up from 3 to 2. The options then
// describe radiation without a K-Alpha2 part, with both ratios at 0.
TEST_F(BatchTest, KAlpha2WriteBackRule) {
    TMeasurementParameter scan;
    options_.KA2KA1RATIO = 0.5f;
    options_.STARTA2A1 = 0.5f;
    table_->NOOFPEAKS = 3;
    const float positions[] = {20, 20.05f, 30};
    const int status[] = {1, 2, 3};
    for (int i = 1; i <= 3; ++i) {
        table_->TWOTHETA[i] = positions[i - 1];
        table_->ALPHA2[i] = status[i - 1];
    }
    // The targets refer to the scan, options and table, so the changes are checked on the
    // originals.
    TreatmentTargets targets{scan, options_, *table_};
    WriteBackKAlpha2Stripped(targets);
    EXPECT_TRUE(scan.KALPHASTRIPPED);
    EXPECT_TRUE(options_.MONOCHROM);
    EXPECT_EQ(options_.KA2KA1RATIO, 0);
    EXPECT_EQ(options_.STARTA2A1, 0);
    ASSERT_EQ(table_->NOOFPEAKS, 2);
    EXPECT_EQ(table_->TWOTHETA[2], 30);
}

// ---- The Default batch, headless, on a real scan --------------------------------------------

TEST_F(BatchTest, DefaultBatchOnARealScan) {
    StagingDocument doc;
    // A result of 0 means the file was opened; anything else ends the test here, before the scan
    // is used.
    ASSERT_EQ(OpenFile(test::SharedScan("BT86.raw"), doc, GetUserSettings()), 0);
    RegisterTreatmentClasses();
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());

    // A copy, so that the slit and goniometer values can be set here. Radius 240 and irradiated
    // length 12 feed the factor computed at the end.
    TMeasurementParameter scan = doc.Scans[0];
    scan.DIVSLITTYPE = 1;  // measured with an automatic slit
    scan.SCANAXIS = 1;
    scan.IRRADIATEDLENGTH = 12;
    scan.GONIORADIUS = 240;
    // Copied before the run, because the last step replaces the counts and the check needs the
    // measured ones.
    const TDynamicIntegerarray counts = scan.IOBS;
    ASSERT_EQ(counts.size(), 2374u);

    // A runner of its own, pointing at the document's options and peak table in place of the
    // fixture's.
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    CopyMeasurementParameter(scan, runner.FudtScans[0]);
    runner.FOptions = &doc.Options;
    runner.FPeakTable = doc.PeakTable.get();
    std::vector<std::string> logs;
    runner.FOnAfterTreatment = [&logs](TBatchManager& b) { logs.push_back(b.FLogText); };
    runner.RunBatch("Default");

    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0], "Determine Background;Correction method = \"Automatic\";Bending factor = \"4\";"
                       "Use smoothed input data = \"Yes\";Add to net scan = \"Nothing\";");
    EXPECT_EQ(logs[1], "Search Peaks;" + TPSPeakSearch().GetInfo());
    EXPECT_GT(doc.PeakTable->NOOFPEAKS, 10);
    EXPECT_EQ(runner.FudtScans[0].IBACKGR.size(), counts.size());
    EXPECT_EQ(runner.FudtScans[0].ICALC.size(), counts.size());
    EXPECT_EQ(logs[2], "Convert ADS To FDS;" + TPSConvertADSToFDS().GetInfo());
    // The title with its semicolon takes 19 characters, so the slit size must be the first setting
    // in the text. The degree sign is the single byte B0.
    EXPECT_EQ(logs[2].find("Fixed Slit Size = \"1.00000 [\xB0]\";"), 19u) << logs[2];
    const TMeasurementParameter& result = runner.FudtScans[0];
    EXPECT_EQ(result.DIVSLITTYPE, 0);
    EXPECT_EQ(result.DIVSLIT, 1.0f);
    ASSERT_EQ(result.IOBS.size(), counts.size());
    ASSERT_EQ(result.IOBSESD.size(), counts.size());
    // Every count scaled by the factor at its own angle (2θ = 3° + i × step).
    for (std::size_t i : {std::size_t{0}, std::size_t{1000}, counts.size() - 1}) {
        const float twoTheta = scan.STARTPOSITIONORG + static_cast<float>(i) * scan.STEP;
        // The 480 is twice the radius of 240, the 0.5 is half of the 1° slit and the 12 is the
        // irradiated length. At the first point, 2θ = 3°, this gives 4.189 / (12 × 0.02618), about
        // 13.3. The factor falls as the angle grows.
        const double f = 480.0 * std::tan(0.5 * std::numbers::pi / 180) / (12.0 * std::sin(twoTheta / 2 * std::numbers::pi / 180));
        // Half a count allows for rounding to whole numbers, and the relative part for single
        // precision. A count of 1000 with factor 13.3 may be off by about 0.63.
        EXPECT_NEAR(result.IOBS[i], counts[i] * f, 0.5 + counts[i] * f * 1e-5) << i;
    }
}

// The Default batch (background, then peak search over that background) on the corundum scan of
// the round robin finds the corundum lines as the engine alone does.
TEST_F(BatchTest, DefaultBatchFindsTheCorundumLines) {
    StagingDocument doc;
    ASSERT_EQ(OpenFile(test::SharedScan("CORUNDUM.RD"), doc, GetUserSettings()), 0);
    RegisterTreatmentClasses();
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    CopyMeasurementParameter(doc.Scans[0], runner.FudtScans[0]);
    runner.FOptions = &doc.Options;
    runner.FPeakTable = doc.PeakTable.get();
    std::vector<std::string> logs;
    runner.FOnAfterTreatment = [&logs](TBatchManager& b) { logs.push_back(b.FLogText); };
    runner.RunBatch("Default");
    // The first two steps, background and peak search, are the ones this test depends on, so the
    // log of the slit conversion is not examined.
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[0].find("not executed"), std::string::npos) << logs[0];
    EXPECT_EQ(logs[1].find("not executed"), std::string::npos) << logs[1];

    const TMeasurementParameter& scan = runner.FudtScans[0];
    const TPeakTable& table = *doc.PeakTable;
    TDynamicPeaksInfoarray peaks;
    // Copies the table rows, counted from 1, into the form the comparison takes. On the way it
    // checks that the positions rise strictly, which also rules out duplicates.
    for (std::int32_t i = 1; i <= table.NOOFPEAKS; ++i) {
        TPeaksInfo p;
        p.Position = table.TWOTHETA[i];
        p.Height = table.PEAKHEIGHT[i];
        p.Significance = table.SIGNIFICANCE[i];
        peaks.push_back(p);
        EXPECT_EQ(table.SOURCE[i], 3);
        if (i > 1) {
            EXPECT_LT(table.TWOTHETA[i - 1], table.TWOTHETA[i]);
        }
    }
    double zero = 0;
    double strain = 0;
    // Zero shift and strain start at 0 and are read back after the call, to check that the match
    // did not need a large correction.
    const Quality q = AgainstCorundum(scan.STARTPOSITIONORG, scan.ENDPOSITIONORG, peaks, zero, strain);
    std::printf("Default batch on CORUNDUM.RD: %d of %d lines found, %d peaks, %d noise; zero %.4f, strain %.6f\n",
                q.found, q.lines, q.peaks, q.noise, zero, strain);
    // Keeps the percentage below from passing on a handful of reference lines.
    EXPECT_GE(q.lines, 30);
    // Percentages in whole numbers, without division: of 40 lines at least 38 must be found. Noise
    // must stay below 5 in 100 peaks, so 4 pass and 5 fail. An empty peak list fails the noise
    // check too, as 0 is not less than 0.
    EXPECT_GE(q.found * 100, 95 * q.lines);
    EXPECT_LT(q.noise * 100, 5 * q.peaks);
    EXPECT_LT(std::fabs(zero), 0.1);
    EXPECT_LT(std::fabs(strain), 0.001);
    // The background of the first step under the counts, the profile over it.
    ASSERT_EQ(scan.IBACKGR.size(), scan.IOBS.size());
    ASSERT_EQ(scan.ICALC.size(), scan.IOBS.size());
}

// The Fourier smoothing of the corundum scan (7251 points) makes it smoother at every degree and
// no count negative.
TEST_F(BatchTest, FourierSmoothingOfARealScanSmoothsAtEveryDegree) {
    StagingDocument doc;
    ASSERT_EQ(OpenFile(test::SharedScan("CORUNDUM.RD"), doc, GetUserSettings()), 0);
    RegisterTreatmentClasses();
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    // In ascending order, because each result is compared with that of the degree before it.
    const std::vector<int> degrees = {1, 2, 5, 10, 20, 50};
    {
        // Stores one set per degree, named "Fourier 1", "Fourier 2" and so on. The loop below
        // builds the same names to select them, so the two must stay alike.
        auto sets = TColPSSmoothing::Create(UserRegistry());
        for (int degree : degrees) {
            auto set = std::make_unique<TPSSmoothing>();
            set->Name = "Fourier " + std::to_string(degree);
            set->UseFFT = true;
            set->Degree = degree;
            sets->StoreParameterSet(std::move(set), GetUserSettings());
        }
        sets->Save(UserRegistry());
    }
    // The root mean square of the second differences: how rough the counts are.
    const auto roughness = [](const TDynamicIntegerarray& y) {
        // A straight line gives 0, while 10, 20, 10 gives a difference of -20 and a roughness of
        // 20. The sum is divided by the number of inner points, so there must be more than two
        // values; the size check below sees to that.
        double sum = 0;
        for (std::size_t i = 1; i + 1 < y.size(); ++i) {
            // Converting the first count makes the whole expression floating point, so large
            // counts cannot overflow.
            const double d = static_cast<double>(y[i - 1]) - 2.0 * y[i] + y[i + 1];
            sum += d * d;
        }
        return std::sqrt(sum / static_cast<double>(y.size() - 2));
    };
    const TDynamicIntegerarray counts = doc.Scans[0].IOBS;
    ASSERT_GT(counts.size(), 5000u);
    const double before = roughness(counts);
    double previous = before;
    for (int degree : degrees) {
        SCOPED_TRACE(testing::Message() << "degree " << degree);
        // A new runner and a new copy of the scan for each degree, so each one smooths the
        // measured counts and not the output of the previous degree.
        TBatchManager runner{test::ProgramContext()};
        runner.SetScanCount(1);
        CopyMeasurementParameter(doc.Scans[0], runner.FudtScans[0]);
        runner.FOptions = &doc.Options;
        runner.FPeakTable = doc.PeakTable.get();
        runner.RunBatchTreatment("actSmoothing", "Fourier " + std::to_string(degree));
        const TDynamicIntegerarray& smoothed = runner.FudtScans[0].IOBS;
        // Roughness depends on the number of points, so the comparison needs equal lengths.
        ASSERT_EQ(smoothed.size(), counts.size());
        const double after = roughness(smoothed);
        const auto negative = std::count_if(smoothed.begin(), smoothed.end(), [](std::int32_t c) { return c < 0; });
        std::printf("Fourier smoothing of CORUNDUM.RD, degree %d: roughness %.1f -> %.1f, %ld negative counts\n",
                    degree, before, after, static_cast<long>(negative));
        EXPECT_LT(after, before);
        EXPECT_LE(after, previous);  // a higher degree smooths more
        EXPECT_EQ(negative, 0);
        // Carried over so the next degree is measured against this one; the first was measured
        // against the raw counts.
        previous = after;
    }
}

}  // namespace
}  // namespace qv::test

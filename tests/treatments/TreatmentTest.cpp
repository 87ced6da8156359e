// The treatment base: registry and action binding, the action table, filling, the batch run of
// one treatment, and the interactive run through the dialog logic.
#include <cmath>
#include <optional>
#include <set>

#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/UserSettings.h"
#include "core/SettingsStore.h"
#include "core/SetTexts.h"
#include "treatments/BatchManager.h"
#include "params/ParameterDialogRules.h"
#include "params/UserBatch.h"
#include "treatments/SorvelActions.h"

namespace qv::test {
namespace {

// A second class to tell registry entries apart.
class TOther : public TDoubling {
public:
    using TDoubling::TDoubling;
    // ClassName is overridden along with the constant because the inherited override returns
    // TDoubling's own constant; hiding the constant alone would leave both classes reporting the
    // same name.
    static constexpr const char* kClassName = "TConvertADSToFDS";
    std::string ClassName() const override { return kClassName; }
};

using RegistryTest = TreatmentsTest;

TEST_F(RegistryTest, FirstRegistrationWinsAndLookUpIgnoresCase) {
    TTreatment::RegisterTreatmentClass("TDoubling", TreatmentClassOf<TDoubling>());
    // This key differs from the first in case alone, so it counts as a duplicate: the count stays
    // at 1 and the entry keeps pointing at TDoubling, although TOther came later.
    TTreatment::RegisterTreatmentClass("tdoubling", TreatmentClassOf<TOther>());
    EXPECT_EQ(TTreatment::TreatmentClassCount(), 1);
    // Entries are compared by address, which relies on TreatmentClassOf handing out the same
    // object for a class on each call.
    EXPECT_EQ(TTreatment::FindTreatmentClass("TDOUBLING"), &TreatmentClassOf<TDoubling>());
    EXPECT_EQ(TTreatment::FindTreatmentClass("TNothing"), nullptr);
}

// Classes register under their class names; ConnectSubClassesToActions then moves an entry to the
// name of the action whose treatment name matches it. Class names and action names thus share one
// key space, and an entry that matches no action keeps its old key.
TEST_F(RegistryTest, BindingRekeysToActionNamesAndStopsOnAnUnconnectedTreatmentAction) {
    TTreatment::RegisterTreatmentClass("TConvertADSToFDS", TreatmentClassOf<TOther>());
    TTreatment::RegisterTreatmentClass("TUnnamed", TreatmentClassOf<TDoubling>());
    ActionDescriptor convert{"actConvertADSToFDS", "", -1, "", cuTreatment, true, "TConvertADSToFDS", true};
    // An action that is no treatment carries an empty treatment name and has to pass the binding
    // without an assertion, even though nothing is registered for it.
    ActionDescriptor plain{"actSaveDoc", "", -1, "", cuEdit, false, "", true};
    std::vector<ActionDescriptor> ok{plain, convert};
    TTreatment::ConnectSubClassesToActions(ok);
    EXPECT_EQ(TTreatment::FindTreatmentClass("actconvertadstofds"), &TreatmentClassOf<TOther>());
    // The entry was moved, not copied, so its former key finds nothing any more.
    EXPECT_EQ(TTreatment::FindTreatmentClass("TConvertADSToFDS"), nullptr);
    EXPECT_EQ(TTreatment::TreatmentClassKey(TreatmentClassOf<TDoubling>()), "TUnnamed");

    // The comparison with the treatment name is exact.
    ActionDescriptor wrongCase{"actSearchPeaks", "", -1, "", cuTreatment, true, "tunnamed", true};
    // The registry still holds TUnnamed here, and "tunnamed" would match it if case were ignored.
    // The look-up by key does ignore case, so the two comparisons must not be swapped for one
    // another.
    std::vector<ActionDescriptor> bad{wrongCase};
    try {
        TTreatment::ConnectSubClassesToActions(bad);
        FAIL() << "no assertion";
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), "ConnectSubClassesToActions: actSearchPeaks has no treatment connected!!");
    }
}

TEST(SorvelActionsTest, TableHoldsTheActionsWithTitledTreatments) {
    const auto actions = SorvelActions();
    ASSERT_EQ(actions.size(), 27u);
    // A set drops duplicates, so its size equals the size of the table just when all names differ;
    // a repeated name would make it 26.
    std::set<std::string> names;
    int treatments = 0;
    for (const TSorvelAction& a : actions) {
        names.insert(a.Name);
        // Three fields describe the same fact and must agree: the treatment flag, the usage
        // cuTreatment and a treatment name that is not empty. An entry changed in one of them
        // fails here under its own name.
        EXPECT_EQ(a.IsTreatment, a.ColPSUsage == cuTreatment) << a.Name;
        EXPECT_EQ(a.IsTreatment, !a.TreatmentName.empty()) << a.Name;
        if (!a.IsTreatment) continue;
        ++treatments;
        // Every treatment has a title for the batch log.
        EXPECT_NO_THROW(GetTreatmentTitle(a.TreatmentName)) << a.Name;
    }
    EXPECT_EQ(names.size(), 27u);
    EXPECT_EQ(treatments, 12);
    const TSorvelAction* subtract = FindSorvelAction("actSubtractBackground");
    ASSERT_NE(subtract, nullptr);
    EXPECT_EQ(subtract->ColPSName, "TColPSCorrectBackground");
    // Batch use does not depend on being a treatment: by the rule checked in the loop, cuNone
    // means this action is none, yet it has a parameter collection and may run in a batch.
    EXPECT_EQ(subtract->ColPSUsage, cuNone);
    EXPECT_TRUE(subtract->UseInBatch);
    const TSorvelAction* restrictions = FindSorvelAction("actRestrictions");
    ASSERT_NE(restrictions, nullptr);
    EXPECT_EQ(restrictions->Category, "ReferencePatterns");
    EXPECT_FALSE(restrictions->UseInBatch);
    // The search for an action is exact, unlike FindTreatmentClass, which accepts any case.
    EXPECT_EQ(FindSorvelAction("actconvertadstofds"), nullptr);
    // This pins the position of an entry: inserting an action before index 6 breaks the check even
    // if the table stays consistent.
    EXPECT_EQ(SorvelActionDescriptors()[6].TreatmentName, "TConvertADSToFDS");
}

// ---- Filling ---------------------------------------------------------------------------------

using FillTest = TreatmentsTest;

TEST_F(FillTest, CopiesScanOptionsAndPeaksAndClampsADamagedPeakCount) {
    // Five points from 10 in steps of 0.5 end at 10 + 4 * 0.5 = 12, the end position expected
    // below.
    TMeasurementParameter scan = Scan(5, 10, 0.5f);
    scan.STARTPOSITION = 11;  // the visible range is not the treated one
    scan.DIVSLITTYPE = 1;
    scan.DIVSLIT = 0.5f;
    scan.KALPHASTRIPPED = true;
    scan.IBACKGR = {1, 2, 3, 4, 5};
    TOptional options;
    options.RADIATION = 1.5406f;
    options.KALPHA2 = 1.5444f;
    options.RADIATIONTYPE = 1;
    auto table = std::make_unique<TPeakTable>();
    // A count larger than the table can hold must not drive the copy loop past the arrays; the
    // fill stops at 4096 peaks.
    table->NOOFPEAKS = 5000;
    // The table is filled from index 1 and the treatment's vector from 0, so entry 2 written here
    // is read back as FudtPeaks[1].
    table->TWOTHETA[2] = 12;
    table->ALPHA2[2] = 2;
    TDoubling t{test::ProgramContext()};
    // The last input is the wish to subtract the background. FillTreatment passes the inputs on to
    // TakeClassInputs, where TDoubling records that flag for the check at the end.
    FillTreatment(t, {scan, options, *table, true});
    EXPECT_EQ(t.FStartPosition, 10);
    EXPECT_EQ(t.FEndPosition, 12);
    EXPECT_TRUE(t.FAutomaticSlit);
    EXPECT_TRUE(t.FNoKAlpha2);
    EXPECT_EQ(t.FKAlpha1, 1.5406f);
    EXPECT_EQ(t.FAnodeType, 1);
    EXPECT_EQ(t.FudtBackIntensities, scan.IBACKGR);
    // The scan brings no deviations, and the array stays empty instead of being padded to the
    // number of points.
    EXPECT_TRUE(t.FudtESD.empty());
    ASSERT_EQ(t.FudtPeaks.size(), 4096u);
    EXPECT_EQ(t.FudtPeaks[1].Position, 12);
    EXPECT_EQ(t.FudtPeaks[1].KAlphaStatus, 2);
    EXPECT_EQ(TDoubling::subtractFlags, std::vector<bool>{true});
}

TEST(PeakPointIndexTest, PeaksOutsideTheCountsHaveNoIndex) {
    struct Case {
        float position;
        // No value means "no such point". The huge negative position and the NaN belong here
        // because converting such a float to an integer is undefined in C++; they have to be
        // sorted out before any conversion.
        std::optional<std::size_t> index;
    };
    // 5 points at 10, 10.5, ..., 12.
    for (const Case& c : {Case{10, 0}, Case{10.24f, 0}, Case{10.26f, 1}, Case{12, 4}, Case{12.24f, 4},
                          Case{12.26f, std::nullopt}, Case{9.74f, std::nullopt}, Case{-1e30f, std::nullopt},
                          Case{std::nanf(""), std::nullopt}})
        EXPECT_EQ(PeakPointIndex(c.position, 10, 0.5f, 5), c.index) << c.position;
    // A step of 0 would divide by zero, and with no points there is nothing to index; both give no
    // value even though the position equals the start.
    EXPECT_EQ(PeakPointIndex(10, 10, 0, 5), std::nullopt);
    EXPECT_EQ(PeakPointIndex(10, 10, 0.5f, 0), std::nullopt);
}

// Status items end with a semicolon, so one inside a message would split the item. In the refusal
// below the outer blanks are trimmed, the semicolon becomes a comma, and CR and LF become a blank
// apiece, hence the two blanks before C.
TEST(StatusTest, NotExecutedAndAxisTexts) {
    EXPECT_TRUE(StatusNotExecuted("not executed, parameter set not found;"));
    EXPECT_FALSE(StatusNotExecuted("Fixed Slit Size = \"1.00000\";"));
    EXPECT_EQ(AxisNotAllowedStatus(7), "not allowed with scan axis Q-scan;");
    // A refusal's message stays one item of the status and one line of the log.
    EXPECT_EQ(NotExecutedStatus(" Not stored: A;B\r\nC "), "not executed, Not stored: A,B  C;");
    // Without a message the comma goes too, which gives the same text that a fresh treatment
    // starts with.
    EXPECT_EQ(NotExecutedStatus(""), "not executed;");
}

// ---- Batch run of one treatment ----------------------------------------------------------------

class ExecuteBatchTest : public TreatmentsTest {
protected:
    void SetUp() override {
        t_.FudtIntensities = {10, 20};
        t_.FudtBackIntensities = {1, 2};
    }
    // Members are built after the base classes, so the fixture's session and its cleared
    // registries are in place when this constructor reads the user registry.
    TDoubling t_{test::ProgramContext()};
};

TEST_F(ExecuteBatchTest, ExecutedWithTheSetsInfo) {
    t_.ExecuteBatch("Default");
    EXPECT_TRUE(t_.FExecuted);
    EXPECT_EQ(t_.FudtIntensities, (TDynamicIntegerarray{20, 40}));
    EXPECT_EQ(t_.FudtBackIntensities, (TDynamicIntegerarray{2, 4}));
    // The input values stay available beside the doubled ones after the run.
    EXPECT_EQ(t_.FudtIntensitiesOrg, (TDynamicIntegerarray{10, 20}));
    // A successful run reports the info of the parameter set it used, where a failed one reports
    // its reason.
    EXPECT_EQ(t_.FStatus, t_.FobjColParameterSet->GetCurrentInfo());
}

// Refusals do not leave ExecuteBatch as exceptions; they end up in FStatus with FExecuted false. A
// text set by CanExecute is kept as it is, while the message of a thrown Exception is wrapped:
// "boom" becomes "not executed, boom;".
TEST_F(ExecuteBatchTest, FailuresLeaveTheArraysAndSayWhy) {
    struct Case {
        const char* what;
        std::string set;
        bool refuse, throwInTreat;
        std::string status;
    };
    // A stored set that cannot be read is named as such, not run as another set.
    UserRegistry().WriteString("TColPSConvertFDSToADS", "Damaged", "x;root;1;");
    for (const Case& c : {Case{"unknown set", "NoSuchSet", false, false, "not executed, parameter set not found;"},
                          Case{"damaged set", "damaged", false, false, "not executed, parameter set could not be read;"},
                          Case{"refused", "Default", true, false, "refused for a reason;"},
                          Case{"throws", "Default", false, true, "not executed, boom;"}}) {
        // Each case needs a new treatment: the collection is read from the registry in the
        // constructor, after the damaged set was written, and arrays or status of an earlier case
        // must not show through.
        TDoubling t{test::ProgramContext()};
        t.FudtIntensities = {10, 20};
        t.FudtBackIntensities = {1, 2};
        // The switches are static and outlive the treatment, so both are set anew for each case;
        // the fixture clears them at the end.
        TDoubling::refuse = c.refuse;
        TDoubling::throwInTreat = c.throwInTreat;
        EXPECT_NO_THROW(t.ExecuteBatch(c.set)) << c.what;
        EXPECT_FALSE(t.FExecuted) << c.what;
        EXPECT_EQ(t.FStatus, c.status) << c.what;
        EXPECT_EQ(t.FudtIntensities, (TDynamicIntegerarray{10, 20})) << c.what;
        // TreatIntensities throws before its loop, which is why the intensities are unchanged in
        // that case as well. About the background the throwing case states nothing.
        if (!c.throwInTreat) {
            EXPECT_EQ(t.FudtBackIntensities, (TDynamicIntegerarray{1, 2})) << c.what;
        }
    }
}

// A treatment reports through the notifier of whoever runs it: the stop the user asks for there
// ends a preview and a batch step, and its word that it stopped goes there too; nothing it
// reports passes its context.
TEST_F(ExecuteBatchTest, AStopAskedThroughTheRunnersNotifierStopsTheRun) {
    ContextNotifier& context = TestContextNotifier();
    context.Clear();
    notifier_.Clear();
    std::vector<TDynamicIntegerarray> previews;
    t_.FOnPreview = [&previews](TTreatment& t) { previews.push_back(t.FudtIntensities); };
    // Preview is called here without ShowForm, so the test takes the backup itself before the
    // first run.
    t_.BackupData();
    {
        // The stop holds until the end of this block, long enough to meet both the preview and the
        // batch step.
        const ScopedContextStop stop;
        EXPECT_FALSE(t_.Preview());
        // A stop is no refusal: it leaves ExecuteBatch as an exception, so a runner can end the
        // whole batch instead of going on with the next step.
        EXPECT_THROW(t_.ExecuteBatch("Default"), OperationStopped);
    }
    EXPECT_TRUE(previews.empty());
    EXPECT_FALSE(t_.FExecuted);
    EXPECT_EQ(t_.FudtIntensities, (TDynamicIntegerarray{10, 20}));
    // Two runs are stopped above, yet exactly one line is expected at the context's notifier.
    EXPECT_EQ(ReportLines(context.Seen()), std::vector<std::string>{"Info: Cancelled; the document is unchanged."});
    EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));
}

TEST_F(ExecuteBatchTest, OnlyRefusalsBecomeNotExecuted) {
    // A broken invariant, or a failure that is no refusal of the data, is a defect: it reaches
    // the error handler with its text instead of passing as a step that did nothing.
    TDoubling::assertInTreat = true;
    try {
        t_.ExecuteBatch("Default");
        FAIL() << "the assertion was swallowed";
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), "broken invariant");
    }
    EXPECT_FALSE(t_.FExecuted);
    // The switch is shared with the local struct below, which derives from TDoubling. Left on, the
    // assertion in TreatIntensities would hide the failure that TreatPeaks is meant to raise.
    TDoubling::assertInTreat = false;
    struct TOutOfRange : TDoubling {
        using TDoubling::TDoubling;
        // No peaks were filled in, so at(99) throws std::out_of_range, a library error rather than
        // the Exception type used for refusals.
        void TreatPeaks() override { (void)FudtPeaks.at(99); }
    } outOfRange{ProgramContext()};
    EXPECT_THROW(outOfRange.ExecuteBatch("Default"), std::out_of_range);
}

TEST_F(ExecuteBatchTest, FreshTreatmentIsNotExecuted) {
    EXPECT_FALSE(t_.FExecuted);
    EXPECT_EQ(t_.FStatus, "not executed;");
}

TEST_F(ExecuteBatchTest, WithoutCollectionIsAnAssertion) {
    // A missing collection is a mistake of the caller, so it surfaces as an assertion and is not
    // turned into a "not executed" status.
    t_.FobjColParameterSet.reset();
    EXPECT_THROW(t_.ExecuteBatch("Default"), AssertionFailure);
}

// ---- Interactive run ---------------------------------------------------------------------------

class InteractiveTest : public TreatmentsTest {
protected:
    void SetUp() override {
        // The factory is registered under the name that ClassName() returns, since ShowForm looks
        // it up by class. Ownership of the form passes to the caller; form_ merely observes it and
        // must not be used once the treatment has been freed.
        RegisterTreatmentFormFactory(TDoubling::kClassName, [this](TTreatment&) {
            auto form = std::make_unique<FakeForm>();
            form_ = form.get();
            return form;
        });
        t_ = std::make_unique<TDoubling>(test::ProgramContext());
        t_->FudtIntensities = {10, 20};
        t_->FudtBackIntensities = {1, 2};
        t_->FudtESD = {3, 4};
        t_->FudtPeaks = {TreatmentPeak{20, 5, 1, true, 1}};
        t_->FCompletion = &dispatcher_;
        // Were this called directly instead of being posted, the treatment would be destroyed
        // while methods of it and of its form were still running.
        t_->FOnCompleted = [this] {
            ++completions_;
            t_.reset();  // the owner frees the treatment in the posted call
        };
        // The values are copied out because the treatment is gone after completion. The callback
        // comes on closing without Replace too, so FExecuted is what tells the two endings apart.
        t_->FOnAccept = [this](TTreatment& t) {
            ++accepts_;
            executedAtAccept_ = t.FExecuted;
            statusAtAccept_ = t.FStatus;
        };
        t_->FOnPreview = [this](TTreatment& t) { previews_.push_back(t.FudtIntensities); };
    }

    std::unique_ptr<TDoubling> t_;
    FakeForm* form_ = nullptr;
    QueuedDispatcher dispatcher_;
    int completions_ = 0;
    int accepts_ = 0;
    // Starting at true keeps the checks for false honest: a callback that never came would leave
    // true behind and fail them.
    bool executedAtAccept_ = true;
    std::string statusAtAccept_;
    std::vector<TDynamicIntegerarray> previews_;
};

TEST_F(InteractiveTest, PreviewsDoNotCompoundAndReplaceTakesTheLastPreview) {
    t_->ShowForm();
    ASSERT_NE(form_, nullptr);
    EXPECT_FALSE(form_->AcceptEnabled);
    EXPECT_FALSE(form_->SaveToListEnabled);
    EXPECT_EQ(form_->Caption(), "Fake - [Default]");
    form_->cmdActionClick();
    // The second preview starts from the backup again. Working on the result of the first would
    // give {40, 80} instead of {20, 40}.
    form_->cmdActionClick();
    ASSERT_EQ(previews_.size(), 2u);
    EXPECT_EQ(previews_[1], (TDynamicIntegerarray{20, 40}));
    EXPECT_TRUE(form_->AcceptEnabled);
    EXPECT_TRUE(form_->SaveToListEnabled);

    form_->cmdAcceptClick();
    EXPECT_EQ(accepts_, 1);
    EXPECT_TRUE(executedAtAccept_);
    EXPECT_EQ(t_->FudtIntensities, (TDynamicIntegerarray{20, 40}));
    EXPECT_EQ(t_->FudtBackIntensities, (TDynamicIntegerarray{2, 4}));  // from the backup, once
    EXPECT_EQ(t_->FudtESD, (TDynamicSinglearray{6, 8}));
    // The height was 5 in SetUp and TreatPeaks adds 1 per run, so 6 shows that two previews and
    // one Replace treated the peaks once in all.
    EXPECT_EQ(t_->FudtPeaks[0].Height, 6);
    EXPECT_EQ(statusAtAccept_, t_->FobjColParameterSet->GetCurrentInfo());
    // The treatment is freed only by the queued call.
    EXPECT_EQ(completions_, 0);
    dispatcher_.RunAll();
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(t_, nullptr);
}

TEST_F(InteractiveTest, CloseWithoutReplaceChangesNothingAndCompletesOnce) {
    t_->ShowForm();
    form_->cmdActionClick();
    form_->cmdCloseClick();
    form_->FormClose();  // a second close event (Esc after Close) does not post again
    EXPECT_EQ(accepts_, 1);
    EXPECT_FALSE(executedAtAccept_);
    EXPECT_EQ(t_->FudtBackIntensities, (TDynamicIntegerarray{1, 2}));
    EXPECT_EQ(t_->FudtPeaks[0].Height, 5);
    // Two close events, one posted completion; a second one would run against a treatment that the
    // first had already freed.
    ASSERT_EQ(dispatcher_.queue.size(), 1u);
    dispatcher_.RunAll();
    EXPECT_EQ(completions_, 1);
}

TEST_F(InteractiveTest, SaveToListTreatsFreshCopiesOncePerPreview) {
    int saved = 0;
    TDynamicIntegerarray background;
    t_->FOnSaveToList = [&](TTreatment& t) {
        ++saved;
        background = t.FudtBackIntensities;
    };
    t_->ShowForm();
    form_->cmdActionClick();
    form_->cmdSaveToListClick();
    EXPECT_FALSE(form_->SaveToListEnabled);
    form_->cmdActionClick();
    form_->cmdSaveToListClick();
    EXPECT_EQ(saved, 2);
    // Both saves must deliver the once-doubled background. If the second save worked on the arrays
    // of the first, {4, 8} would arrive here.
    EXPECT_EQ(background, (TDynamicIntegerarray{2, 4}));
}

TEST_F(InteractiveTest, ActionThatThrowsStillRestoresTheDialog) {
    struct View : TreatmentFormView {
        void ShowForm() override {}
        void HideForm() override {}
        void Refresh() override {}
        void SetBusy(bool b) override { busy = b; }
        void FocusForm() override { ++focused; }
        bool busy = false;
        int focused = 0;
    };
    t_->ShowForm();
    auto view = std::make_unique<View>();
    // The form takes over the view in the next statement; this pointer stays valid as long as the
    // form keeps it.
    View* v = view.get();
    form_->View = std::move(view);
    TDoubling::throwInTreat = true;
    EXPECT_THROW(form_->cmdActionClick(), std::runtime_error);
    EXPECT_FALSE(v->busy);
    // The error still reaches the caller, but the busy state has to be undone and the focus given
    // back exactly once on the way out.
    EXPECT_EQ(v->focused, 1);
}

TEST_F(InteractiveTest, ReplaceThatThrowsChangesNothingAndStillCompletes) {
    t_->ShowForm();
    form_->cmdActionClick();
    // Switched on after the preview, because Replace becomes available just through a preview that
    // succeeded.
    TDoubling::throwInTreat = true;
    EXPECT_THROW(form_->cmdAcceptClick(), std::runtime_error);
    EXPECT_EQ(accepts_, 1);
    EXPECT_FALSE(executedAtAccept_);
    EXPECT_EQ(statusAtAccept_, "not executed;");
    // TreatPeaks raises the heights before it throws, so if Replace gets that far, a height of 5
    // takes a restored or separate copy of the peaks.
    EXPECT_EQ(t_->FudtPeaks[0].Height, 5);
    dispatcher_.RunAll();
    EXPECT_EQ(completions_, 1);
}

TEST_F(InteractiveTest, ShowFormAssertions) {
    TDoubling::refuse = true;
    try {
        t_->ShowForm();
        FAIL();
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), "Not Allowed action passed Actionlist Update!!");
    }
    // Reset so that the missing form factory is the one reason left for the next call to fail.
    TDoubling::refuse = false;
    ClearTreatmentFormFactories();
    try {
        t_->ShowForm();
        FAIL();
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), "no Treatmentform assigned!");
    }
    // The factories are still cleared at this point, yet the message expected is the one about the
    // collection: that check comes before the search for a form.
    t_->FobjColParameterSet.reset();
    try {
        t_->ShowForm();
        FAIL();
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), "no ParameterSet collection assigned!");
    }
}

TEST_F(InteractiveTest, SetStripRulesAndUntitled) {
    t_->ShowForm();
    EXPECT_FALSE(form_->DeleteEnabled);  // "Default"
    // These names are protected whatever their case, and an empty name has nothing to delete.
    for (const char* name : {"default", "DOCUMENT", ""}) {
        form_->cmbParameterSetsChange(name);
        EXPECT_FALSE(form_->DeleteEnabled) << name;
    }
    // No set called "Mine" is stored, and Delete is enabled all the same: the rule goes by the
    // name alone.
    form_->cmbParameterSetsChange("Mine");
    EXPECT_TRUE(form_->DeleteEnabled);

    form_->SaveAsUntitled();
    EXPECT_EQ(form_->Caption(), "Fake - [Untitled]");
    EXPECT_EQ(t_->FobjColParameterSet->LastUsed, "Untitled");
    EXPECT_EQ(form_->SelectedSetName, "Untitled");
    EXPECT_EQ(form_->SetNames, (std::vector<std::string>{"Default", "Untitled"}));
    form_->btnDeleteClick();
    EXPECT_EQ(form_->SelectedSetName, "Default");
    EXPECT_FALSE(form_->DeleteEnabled);

    // Folding the strip.
    EXPECT_EQ(form_->LessCaption(), "&More >>");
    form_->cmdLessClick();
    EXPECT_EQ(form_->LessCaption(), "&Less <<");
}

// Deleting or overwriting a set that a user batch runs asks first, naming the batches.
TEST_F(InteractiveTest, SetsThatABatchRunsAreDeletedOrOverwrittenOnlyAfterAsking) {
    auto batches = TColPSUserBatch::Create(UserRegistry());
    auto batch = std::make_unique<TPSUserBatch>();
    batch->Name = "Night";
    batch->SetItemCount(1);
    batch->SetItem(0, {"actConvertFDSToADS", "Mine"});
    batches->StoreParameterSet(std::move(batch), GetUserSettings());
    // The batch has to be in the registry, because the question is answered from the registry
    // handed over, not from the local collection.
    batches->Save(UserRegistry());

    t_->ShowForm();
    // A batch item consists of an action and a set name, so the dialog needs its action name to
    // find the batches that run this set.
    form_->ActionName = "actConvertFDSToADS";
    form_->SaveFormControls("Mine");
    form_->cmbParameterSetsClick("Mine");
    // Answers are given before the question is asked. Cancel refuses the overwriting, and "mine"
    // meets the stored "Mine" because set names are compared without regard to case.
    notifier_.Answer(mbCancel);
    EXPECT_FALSE(ConfirmSaveName(*form_->FobjParameterSets, UserRegistry(), form_->ActionName, "mine"));
    notifier_.Answer(mbNo);
    form_->btnDeleteClick();
    ASSERT_EQ(notifier_.Events().size(), 2u);
    EXPECT_EQ(notifier_.Events()[0].message.text,
              "Parameter set name exists and is used in user batch(es): Night, overwrite?");
    EXPECT_EQ(notifier_.Events()[1].message.text,
              "The Parameter set is used in user batch(es): Night. Deleting this parameter set will effect "
              "the(se) user batch(es). Continue?");
    EXPECT_EQ(form_->SelectedSetName, "Mine");
    // After No both sets remain, "Default" and "Mine"; the Yes below brings the count down to 1.
    EXPECT_EQ(form_->FobjParameterSets->Count(), 2);
    notifier_.Answer(mbYes);
    form_->btnDeleteClick();
    EXPECT_EQ(form_->SelectedSetName, "Default");
    EXPECT_EQ(form_->FobjParameterSets->Count(), 1);
}

TEST_F(InteractiveTest, EditOnlyDialogRules) {
    FakeForm edit(true);
    // The cast holds because TDoubling's constructor creates a collection of precisely this class.
    // The edit dialog borrows the collection, which stays with the treatment.
    TColPSConvertFDSToADS& sets = static_cast<TColPSConvertFDSToADS&>(*t_->FobjColParameterSet);
    edit.FobjParameterSets = &sets;
    EXPECT_EQ(edit.Caption(), "Edit - [Default] ... Fake");
    EXPECT_FALSE(edit.ActionEnabled);
    EXPECT_FALSE(edit.LessEnabled);
    EXPECT_FALSE(edit.AnimationOn());
    FakeForm unassigned;
    EXPECT_THROW(unassigned.FormShow(), AssertionFailure);
}

TEST_F(InteractiveTest, TheSetUsedIsStoredWhenTheTreatmentEnds) {
    t_->ShowForm();
    form_->SaveAsUntitled();
    form_->cmdCloseClick();
    // Nothing is stored until the owner stores the sets of the ended run (before it frees it).
    EXPECT_EQ(TColPSConvertFDSToADS::Create(UserRegistry())->GetCurrentName(), "Default");
    StoreTreatmentParameterSets(*t_, UserRegistry());
    dispatcher_.RunAll();
    // Read back from the registry into a new collection, so the check does not depend on anything
    // left in memory. The 12.5 is FakeForm's default length, written when the set was saved as
    // Untitled.
    auto again = TColPSConvertFDSToADS::Create(UserRegistry());
    EXPECT_EQ(again->GetCurrentName(), "Untitled");
    EXPECT_FLOAT_EQ(again->GetIrradiatedLength(), 12.5f);
}

}  // namespace
}  // namespace qv::test

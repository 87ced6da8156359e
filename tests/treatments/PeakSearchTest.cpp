// The peak-search treatment against a scripted component: the set texts, the width condition,
// the transfer into the peak table and the profile, the trials of an interactive run, a batch step
// and the search service of the numerics.
#include "treatments/PeakSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "FakePeakComponent.h"
#include "../common/ExpectRaises.h"
#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/Errors.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "numerics/AnchorComparison.h"
#include "treatments/BatchManager.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

// Treatments run here against a scripted component. A test sets the peaks and background the
// component is to report, runs the treatment, and then checks what was made of them and what the
// component was asked.
class PeakSearchTest : public TreatmentsTest {
protected:
    PeakSearchTest() {
        // The settings have to be loaded before InitPeakTable reads them further down. The profile
        // shape 0.6 expected in the transferred peaks comes from here.
        TUserSettings::Load(UserRegistry());  // "ETA Parameter" 0.6
        RegisterTreatmentClasses();
        // ShowForm needs a registered factory to get its dialog. The interactive tests cast
        // FobjTreatmentForm back to TfrmPeakSearch, so this must create that very type.
        RegisterTreatmentFormFactory(TPeakSearch::kClassName,
                                     [](TTreatment& t) {
                                         return std::make_unique<TfrmPeakSearch>(t.UserSettings(), t.Store(), false);
                                     });
        options_.RADIATION = 1.540598f;
        options_.KALPHA2 = 1.544426f;
        options_.KA2KA1RATIO = 0.5f;
        // Factor from tip width to full width at half maximum: a tip width of 0.08 becomes 0.08 *
        // 1.25 = 0.1 in the peak table.
        options_.TIPWIDTHTOFWHM = 1.25f;
        InitPeakTable(*table_, GetUserSettings());
    }

    // 2001 points from 120 to 140 degrees, step 0.01, counts 100; the component's background is a
    // constant 40 on a grid of every tenth point.
    std::unique_ptr<TPeakSearch> Filled(bool monochromatic) {
        TMeasurementParameter scan = Scan(2001, 120, 0.01f);
        scan.IOBS.assign(2001, 100);
        // This writes to the fixture's options_, which later fills in the same test use as well. A
        // test that needs both kinds of radiation has to call Filled again for the second one.
        options_.MONOCHROM = monochromatic;
        auto t = std::make_unique<TPeakSearch>(test::ProgramContext());
        FillTreatment(*t, {scan, options_, *table_});
        // The scripted wrapper is set before the first run, so that the search goes to the script
        // and not to the program's own engine, which would find nothing in flat counts.
        t->FWrapper = fake_.wrapper.get();
        fake_.component->backgroundStart = 120;
        fake_.component->backgroundStep = 0.1;
        // 201 values in steps of 0.1 reach from 120 to 140 degrees, the same span as the 2001
        // points in steps of 0.01.
        fake_.component->background.assign(201, 40.0);
        return t;
    }

    // Puts the set into the treatment's own collection without saving it to the registry, so it is
    // known to this one treatment. No check of the widths happens here, which lets a test store an
    // order that the run must refuse.
    void StoreSet(TTreatment& t, const std::string& name, float minTip, float maxTip, float base, float sig = 1) {
        auto set = std::make_unique<TPSPeakSearch>();
        set->Name = name;
        set->MinTipWidth = minTip;
        set->MaxTipWidth = maxTip;
        set->PeakBaseWidth = base;
        set->MinSignificance = sig;
        t.FobjColParameterSet->StoreParameterSet(std::move(set), GetUserSettings());
    }

    TOptional options_;
    std::unique_ptr<TPeakTable> table_ = std::make_unique<TPeakTable>();
    // Treatments get a bare pointer to the wrapper in here. The fixture therefore has to outlive
    // them, which holds as long as they stay locals of a test.
    ScriptedWrapper fake_;
};

TEST_F(PeakSearchTest, SetTextsAndStoredMethod) {
    TPSPeakSearch set;
    set.ModificationTime = 39448.5;
    set.ModificationEditor = "analyst";
    set.MinSignificance = 2.5f;
    set.Method = pkTopOfSmoothedPeak;
    const std::string values = set.GetParameterValues();
    // The four numbers are written with two decimals, 2.5 as "2.50", and the method as a digit,
    // here 0. The search text starts with a semicolon because the modification time and the editor
    // stand in front.
    EXPECT_NE(values.find(";2.50;0.01;1.00;2.00;0;"), std::string::npos) << values;
    const auto back = TPSPeakSearch::CreateFromString("Mine", values);
    EXPECT_EQ(back->MinSignificance, 2.5f);
    EXPECT_EQ(back->Method, pkTopOfSmoothedPeak);
    const std::string info = set.GetInfo();
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // check. It stops before the modification time, whose text is not fixed here.
    EXPECT_EQ(info.rfind("Minimum significance = \"2.50\";Minimum tip width = \"0.01\";Maximum tip width = \"1.00\";"
                         "Peak base width = \"2.00\";Method = \"Top of smoothed peak\";Modification time = ",
                         0),
              0u)
        << info;

    std::string stored = values;
    // The last ";0;" is the method field, so searching from the end leaves the other fields as
    // they were. The text stays well formed, and the number 2 is the one thing the reader can
    // object to.
    stored.replace(stored.rfind(";0;"), 3, ";2;");
    try {
        TPSPeakSearch::CreateFromString("Broken", stored);
        FAIL() << "method 2 was read";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "UConversion: Peak search method invalid!!");
    }
}

TEST_F(PeakSearchTest, WidthConditionRefusesBeforeTheComponent) {
    auto t = Filled(true);
    // Minimum and maximum tip width are both 0.5. The condition asks for strictly rising widths,
    // so equality already breaks it. In a batch the refusal goes to the status text.
    StoreSet(*t, "Bad", 0.5f, 0.5f, 2);
    t->ExecuteBatch("Bad");
    EXPECT_FALSE(t->FExecuted);
    EXPECT_EQ(t->FStatus, "not executed, parameter set not correct;");
    EXPECT_EQ(fake_.component->searches, 0);

    auto i = Filled(true);
    // Here the second half of the condition fails: maximum tip width and base width are both 1.0.
    // In the dialog the refusal is a message, and the trial count stays at -1, its value with no
    // trial recorded.
    StoreSet(*i, "Bad", 0.1f, 1.0f, 1.0f);
    i->ShowForm();
    i->FobjTreatmentForm->cmdActionClick();
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"Condition: \"min. peak tip width < max. peak tip width < max. peak base "
                                       "width\" not fulfilled"});
    EXPECT_EQ(fake_.component->searches, 0);
    EXPECT_EQ(i->FTrialCount, -1);
}

TEST_F(PeakSearchTest, TransferKeeps4096PeaksWithTheirDerivedValues) {
    // The 5000 peaks are more than the table takes. Their positions end at about 138 degrees,
    // inside the scan, so a peak that is missing was cut by the limit of 4096 and not by the
    // range.
    for (int k = 0; k < 5000; ++k)
        fake_.component->peaks.push_back({0, 200.0f + k, 3.0f, 120.5f + 0.0035f * k, 0.08});
    auto t = Filled(true);
    t->ExecuteBatch("Default");
    ASSERT_TRUE(t->FExecuted) << t->FStatus;
    const TPeakTable& p = t->FPeakTable;
    EXPECT_EQ(p.NOOFPEAKS, 4096);
    // The table counts from 1, so entry i holds the component's peak i - 1. Checking entries 1 and
    // 4096 catches a shift by one at either end.
    for (std::int32_t i : {1, 4096}) {
        const float h = 200.0f + static_cast<float>(i - 1);
        EXPECT_FLOAT_EQ(p.TWOTHETA[i], 120.5f + 0.0035f * static_cast<float>(i - 1));
        EXPECT_FLOAT_EQ(p.PEAKHEIGHT[i], h);
        // The area is derived from height and tip width. For the first peak that is 1.6 * 200 *
        // 0.08 = 25.6.
        EXPECT_FLOAT_EQ(p.AREA[i], 1.6f * h * 0.08f);
        EXPECT_FLOAT_EQ(p.FWHM[i], 0.08f * 1.25f);
        EXPECT_FLOAT_EQ(p.TIPWIDTH[i], 0.08f);
        EXPECT_FLOAT_EQ(p.SIGNIFICANCE[i], 3.0f);
        EXPECT_FLOAT_EQ(p.PEAKBACKGR[i], 40.0f);
        EXPECT_FLOAT_EQ(p.PROFILEETA[i], 0.6f);
        EXPECT_EQ(p.SOURCE[i], 3);
        EXPECT_EQ(p.ALPHA2[i], 1);
        EXPECT_EQ(p.H[i], 100);
        EXPECT_TRUE(p.INCLUDED[i]);
    }
    // AREAMAX carries the greatest height among the kept peaks, 4295, and not the greatest area,
    // which would be 1.6 * 4295 * 0.08 = 549.76. The last kept peak is the highest because the
    // heights rise with the index.
    EXPECT_FLOAT_EQ(p.AREAMAX, 200.0f + 4095);
    // The background the batch hands back is the component's, one count per point.
    EXPECT_EQ(t->FudtBackIntensities, TDynamicIntegerarray(2001, 40));
    EXPECT_EQ(t->FudtCalcIntensities.size(), 2001u);
}

TEST_F(PeakSearchTest, PeaksTakeTheProfileShapeOfTheirRunner) {
    // The program's "ETA Parameter" is 0.6; the runner hands the search its own.
    fake_.component->peaks.push_back({0, 200.0f, 3.0f, 130.0f, 0.08});
    for (const float shape : {0.25f, 0.9f}) {
        SCOPED_TRACE(shape);
        auto t = Filled(true);
        TMeasurementParameter scan = Scan(2001, 120, 0.01f);
        scan.IOBS.assign(2001, 100);
        // The second fill replaces what Filled put in and adds the runner's shape as the last
        // value. Both shapes differ from the 0.6 of the settings, so a peak that took the
        // program's value would be noticed.
        FillTreatment(*t, {scan, options_, *table_, false, shape});
        t->ExecuteBatch("Default");
        ASSERT_TRUE(t->FExecuted) << t->FStatus;
        ASSERT_EQ(t->FPeakTable.NOOFPEAKS, 1);
        EXPECT_FLOAT_EQ(t->FPeakTable.PROFILEETA[1], shape);
    }
}

TEST_F(PeakSearchTest, ProfileOfAPeakAtTheTopOfTheCountRangeStaysThereOverTheBackground) {
    // A line above the largest count, on the component's background of 40.
    fake_.component->peaks = {{0, 1e10f, 10.0f, 130.0f, 0.04}};
    auto t = Filled(true);
    t->ExecuteBatch("Default");
    ASSERT_TRUE(t->FExecuted) << t->FStatus;
    // Point 1000 is 120 + 1000 * 0.01 = 130 degrees, the top of the line. Its height of 1e10 is
    // far above 2147483647, so the sum with the background has to be limited before it becomes a
    // 32-bit count. Point 0 lies far from the line and keeps the plain background.
    EXPECT_EQ(t->FudtCalcIntensities[1000], std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(t->FudtCalcIntensities[0], 40);
}

TEST_F(PeakSearchTest, MonochromaticProfileHasNoKAlpha2Lines) {
    // One line at 130 degrees: its Kα2 twin lies about 60 points above, beyond the line's 81 points.
    fake_.component->peaks = {{0, 5000.0f, 10.0f, 130.0f, 0.04}};
    // Point 1060 lies at 130.6 degrees, 60 points above the line. A line of 81 points reaches 40
    // to each side, so in the monochromatic profile this point holds the background of 40 and
    // nothing else.
    const std::size_t twin = 1060;
    // The first treatment has finished before the second is filled. Both use options_ and the one
    // scripted component, so the runs must stay in this order and must not overlap.
    auto mono = Filled(true);
    mono->ExecuteBatch("Default");
    auto dual = Filled(false);
    dual->ExecuteBatch("Default");
    ASSERT_TRUE(mono->FExecuted && dual->FExecuted);
    EXPECT_EQ(mono->FudtCalcIntensities[twin], 40);
    EXPECT_GT(dual->FudtCalcIntensities[twin], 100);
    // Shows that the monochromatic run did draw its line. Without this check an empty profile
    // would also pass the test for the missing twin.
    EXPECT_GT(mono->FudtCalcIntensities[1000], 1000);
    EXPECT_EQ(mono->FPeakTable.ALPHA2[1], 1);
    EXPECT_EQ(dual->FPeakTable.ALPHA2[1], 0);  // a single peak has no partner to be assigned against
}

TEST_F(PeakSearchTest, UnresolvedDoubletsBeforeTheFirstKAlpha2LineAreCorrected) {
    // (position, tip width, area): an unresolved doublet, a resolved doublet, another unresolved
    // one and a weak line.
    const float lines[][3] = {{25.0f, 0.2f, 1000}, {30.0f, 0.05f, 1000}, {30.077f, 0.05f, 500},
                              {100.0f, 0.05f, 1000}, {120.0f, 0.05f, 100}};
    // The component reports heights, while the table derives areas. Dividing by 1.6 times the tip
    // width makes the transfer arrive at the listed area: the first line gets the height 1000 /
    // (1.6 * 0.2) = 3125.
    for (const auto& l : lines) fake_.component->peaks.push_back({0, l[2] / (1.6f * l[1]), 5.0f, l[0], l[1]});
    TMeasurementParameter scan = Scan(6001, 20, 0.02f);
    options_.MONOCHROM = false;
    TPeakSearch t{test::ProgramContext()};
    FillTreatment(t, {scan, options_, *table_});
    t.FWrapper = fake_.wrapper.get();
    t.ExecuteBatch("Default");
    ASSERT_TRUE(t.FExecuted) << t.FStatus;
    const TPeakTable& p = t.FPeakTable;
    ASSERT_EQ(p.NOOFPEAKS, 5);
    // The code 3 marks a peak that holds both lines unresolved. With a Kα2 ratio of 0.5 its area
    // is divided by 1 + 0.5 and then multiplied by 0.91, which gives about 606.67; its width goes
    // from 0.25 to 0.205.
    EXPECT_EQ(p.ALPHA2[1], 3);
    EXPECT_NEAR(p.AREA[1], 1000.0f / 1.5f * 0.91f, 0.01f);
    EXPECT_NEAR(p.FWHM[1], 0.2f * 1.25f * 0.82f, 1e-6f);
    // For a line at 30 degrees the given wavelengths put the Kα2 partner at about 30.076. The peak
    // at 30.077 with half the area fits that, so the two are marked 1 and 2 as a resolved pair.
    EXPECT_EQ(p.ALPHA2[2], 1);
    EXPECT_EQ(p.ALPHA2[3], 2);
    // After a resolved Kα2 line an unresolved peak counts as pure Kα1, uncorrected.
    EXPECT_EQ(p.ALPHA2[4], 1);
    EXPECT_NEAR(p.AREA[4], 1000.0f, 0.01f);
    EXPECT_NEAR(p.FWHM[4], 0.05f * 1.25f, 1e-6f);
}

TEST_F(PeakSearchTest, SuppliedBackgroundIsTheTrialBackgroundAndLeavesNoBasePoints) {
    fake_.component->peaks = {{0, 500.0f, 5.0f, 125.0f, 0.05}};
    auto first = Filled(true);
    // This run without a supplied background does produce base points. It is the counterpart to
    // the empty lists below, which would prove little if the search gave no base points in either
    // case.
    first->ExecuteBatch("Default");
    ASSERT_FALSE(first->FudtBasePointIndices.empty());

    TMeasurementParameter scan = Scan(2001, 120, 0.01f);
    scan.IBACKGR.assign(2001, 77);
    auto t = std::make_unique<TPeakSearch>(test::ProgramContext());
    FillTreatment(*t, {scan, options_, *table_});
    t->FWrapper = fake_.wrapper.get();
    t->ExecuteBatch("Default");
    ASSERT_TRUE(t->FExecuted);
    // The background goes to the component, and the same values come back as the trial background.
    // The peak at 125 degrees therefore stands on 77 and not on the scripted 40.
    EXPECT_TRUE(fake_.component->useBackground);
    EXPECT_EQ(fake_.component->suppliedBackground.size(), 2001u);
    EXPECT_TRUE(t->FudtBasePointIndices.empty());
    EXPECT_TRUE(t->FudtBasePointValues.empty());
    EXPECT_EQ(t->GetTrialBackground(), scan.IBACKGR);
    EXPECT_FLOAT_EQ(t->FPeakTable.PEAKBACKGR[1], 77.0f);

    // A supplied background longer than the counts cannot carry the profile: the scan is refused
    // before the search, in plain words.
    scan.IBACKGR.push_back(77);
    auto bad = std::make_unique<TPeakSearch>(test::ProgramContext());
    FillTreatment(*bad, {scan, options_, *table_});
    bad->FWrapper = fake_.wrapper.get();
    bad->BackupData();
    // RunTrial is called directly, so the error reaches the caller as an exception. The supplied
    // background has 2002 values here against 2001 counts.
    ExpectRaises([&bad] { bad->RunTrial(); }, "The background of the scan does not have one value per data point.");
}

TEST_F(PeakSearchTest, TrialsOfAnInteractiveRun) {
    // An empty peak table is what makes the button read "A&ccept". With peaks already in the
    // document it reads "&Replace" instead.
    table_->NOOFPEAKS = 0;
    auto t = Filled(true);
    int previews = 0;
    // Counts the previews. Both a finished search and a return to an earlier trial raise one, so
    // two searches and two returns make the 4 expected further down.
    t->FOnPreview = [&](TTreatment&) { ++previews; };
    t->ShowForm();
    auto& form = dynamic_cast<TfrmPeakSearch&>(*t->FobjTreatmentForm);
    EXPECT_EQ(form.AcceptCaption, "A&ccept");
    EXPECT_FALSE(form.TrialsEnabled);
    // The literal is split after \xB0 because a hexadecimal escape takes in as many hex digits as
    // follow. Joined up, the "2" of "2Th." would become part of the character code.
    EXPECT_EQ(form.WidthLabel(TfrmPeakSearch::MaxTipWidth), "Maximum tip &width [\xB0" "2Th.]:");

    fake_.component->peaks = {{0, 500.0f, 5.0f, 125.0f, 0.05}};
    form.cmdActionClick();
    // Typing and leaving the edit stores the value as "Untitled", so the second search runs with a
    // significance of 3 while the first one ran with "Default".
    form.EditTyped(TfrmPeakSearch::MinSignificance, "3");
    form.EditLeft(TfrmPeakSearch::MinSignificance);
    fake_.component->peaks = {{0, 600.0f, 5.0f, 126.0f, 0.05}, {0, 700.0f, 5.0f, 127.0f, 0.05}};
    form.cmdActionClick();
    EXPECT_EQ(fake_.component->significance, 3.0f);
    EXPECT_EQ(form.Trials, (std::vector<std::string>{"Search 1", "Search 2"}));
    EXPECT_TRUE(form.TrialsEnabled);
    // The index counts from 0, so 1 is "Search 2": a new trial is selected as soon as it has run.
    EXPECT_EQ(form.FTrialIndex, 1);
    EXPECT_EQ(t->FPeakTable.NOOFPEAKS, 2);

    // The user edits "Untitled" further, then goes back to the second trial: its parameters
    // return as "Untitled".
    form.EditTyped(TfrmPeakSearch::MinSignificance, "5");
    form.EditLeft(TfrmPeakSearch::MinSignificance);
    form.cmbTrialsClick(1);
    EXPECT_EQ(t->FobjColParameterSet->GetCurrentName(), "Untitled");
    EXPECT_EQ(form.SignificanceEdit.Text, "3.00");

    // The first trial ran with "Default", which is unchanged: it is selected again.
    form.cmbTrialsClick(0);
    EXPECT_EQ(t->FCurrentTrial, 0);
    EXPECT_EQ(t->FobjColParameterSet->GetCurrentName(), "Default");
    EXPECT_EQ(t->FPeakTable.NOOFPEAKS, 1);
    EXPECT_FLOAT_EQ(t->FPeakTable.TWOTHETA[1], 125.0f);
    EXPECT_EQ(previews, 4);
    // A new search after going back is the third trial, selected.
    form.cmdActionClick();
    EXPECT_EQ(form.Trials.size(), 3u);
    EXPECT_EQ(form.FTrialIndex, 2);
    EXPECT_EQ(t->FCurrentTrial, 2);

    // The accepted trial is the third. It was started after "Default" had been selected again, so
    // the status begins with that set's significance of 1.00 and not with the 3 or 5 typed in
    // between.
    form.cmdAcceptClick();
    EXPECT_TRUE(t->FExecuted);
    EXPECT_EQ(t->FStatus.substr(0, 35), "Minimum significance = \"1.00\";Minim");
}

TEST_F(PeakSearchTest, AcceptReadsReplaceWhenTheDocumentHasPeaks) {
    // The count has to be set before Filled hands the table to the treatment, since the caption
    // follows from the peaks the treatment was given.
    table_->NOOFPEAKS = 1;
    auto t = Filled(true);
    t->ShowForm();
    EXPECT_EQ(t->FobjTreatmentForm->AcceptCaption, "&Replace");
    t->FobjTreatmentForm->cmdCloseClick();
    EXPECT_FALSE(t->FExecuted);
}

TEST_F(PeakSearchTest, BatchStepReplacesTheWholePeakTable) {
    fake_.component->peaks = {{0, 500.0f, 5.0f, 125.0f, 0.05}, {0, 400.0f, 5.0f, 131.0f, 0.05}};
    // The batch runner creates its own treatment, so the program's wrapper is used there; a
    // direct step shows the write-back.
    auto t = Filled(true);
    // Changed after the treatment was filled, so the number 2 checked below can come from the
    // write-back alone. Old entries must not remain behind the new ones.
    table_->NOOFPEAKS = 3;
    t->ExecuteBatch("Default");
    ASSERT_TRUE(t->FExecuted);
    TMeasurementParameter scan = Scan(2001, 120, 0.01f);
    TreatmentTargets targets{scan, options_, *table_};
    // The targets refer to the scan and the table of this test. The write-back replaces the peaks
    // and also sets the scan's background and calculated profile.
    WriteBackTreatment(*t, targets);
    EXPECT_EQ(table_->NOOFPEAKS, 2);
    EXPECT_FLOAT_EQ(table_->TWOTHETA[2], 131.0f);
    EXPECT_EQ(scan.IBACKGR, TDynamicIntegerarray(2001, 40));
    EXPECT_EQ(scan.ICALC, t->FudtCalcIntensities);
}

TEST_F(PeakSearchTest, SearchServiceGivesTheTrialPeaks) {
    // The second peak has the height 0 and is dropped, so the service returns one peak although
    // the component reports two.
    fake_.component->peaks = {{0, 500.0f, 5.0f, 12.0f, 0.05}, {0, 0.0f, 5.0f, 13.0f, 0.05}};
    fake_.component->backgroundStart = 10;
    fake_.component->background.assign(3, 10.0);
    SettingsStore store;
    TreatmentPeakSearchService service(ContextOf(GetUserSettings(), store));
    service.Wrapper = fake_.wrapper.get();
    // 501 counts in steps of 0.01 cover 10 to 15 degrees with both ends included, in agreement
    // with the range passed to the service.
    const TDynamicIntegerarray counts(501, 10);
    const TDynamicPeaksInfoarray peaks = service.SearchPeaks(counts, 0.01f, 10, 15, "Default");
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_FLOAT_EQ(peaks[0].Position, 12.0f);
    // An unknown set name yields an empty list. It raises no message either, as the check on the
    // notifier at the end of this test confirms.
    EXPECT_TRUE(service.SearchPeaks(counts, 0.01f, 10, 15, "No such set").empty());
    // The named set comes from the store the service is given, not from the program's.
    {
        // The named set has to be saved to the store before the service can find it. Storing it in
        // the collection alone would change nothing outside this block.
        auto sets = TColPSPeakSearch::Create(store);
        sets->StoreParameterSet(sets->CopyCurrentAs("Mine"), GetUserSettings());
        sets->SaveTo(store);
    }
    EXPECT_EQ(service.SearchPeaks(counts, 0.01f, 10, 15, "Mine").size(), 1u);
    SettingsStore other;
    TreatmentPeakSearchService otherService(ContextOf(GetUserSettings(), other));
    otherService.Wrapper = fake_.wrapper.get();
    EXPECT_TRUE(otherService.SearchPeaks(counts, 0.01f, 10, 15, "Mine").empty());
    {
        auto sets = TColPSPeakSearch::Create(UserRegistry());
        sets->StoreParameterSet(sets->CopyCurrentAs("Theirs"), GetUserSettings());
        sets->SaveTo(UserRegistry());
    }
    EXPECT_TRUE(service.SearchPeaks(counts, 0.01f, 10, 15, "Theirs").empty());
    // The same peaks in both scans pair up: no shift and no error box.
    EXPECT_FLOAT_EQ(MeanPeakShift(service, counts, counts, 0.01f, 10, 15, 0.01f, 10, 15, 10, 15, 0.2f), 0.0f);
    EXPECT_TRUE(notifier_.MessageTexts().empty());
}

TEST_F(PeakSearchTest, MeanPeakShiftWithOurEngine) {
    // Two Gaussian lines on a flat background; the second scan shows them 0.06 degrees higher.
    const auto scan = [](double shift) {
        TDynamicIntegerarray counts;
        for (int i = 0; i < 2001; ++i) {
            const double x = 20 + i * 0.01;
            double y = 100;
            // Half a width from a centre, at 0.05 degrees, the factor is exp(-2.7726 * 0.25),
            // about one half. Each line is thus 0.1 degrees wide at half height, or ten steps, and
            // rises 2000 counts above the 100 of the background.
            for (double centre : {30.0, 40.0}) y += 2000 * std::exp(-2.7726 * std::pow((x - centre - shift) / 0.1, 2));
            counts.push_back(static_cast<std::int32_t>(std::nearbyint(y)));
        }
        return counts;
    };
    SettingsStore store;
    TreatmentPeakSearchService service(ContextOf(GetUserSettings(), store));
    // No wrapper is set, so the program's own engine does the searching. Between 25 and 39.5 lies
    // the line at 30 but not the one at 40. The result is the first scan minus the second: 30 -
    // 30.06 gives -0.06.
    const float shift = MeanPeakShift(service, scan(0), scan(0.06), 0.01f, 20, 40, 0.01f, 20, 40, 25, 39.5f, 0.2f);
    EXPECT_NEAR(shift, -0.06f, 0.005f);
    EXPECT_TRUE(notifier_.MessageTexts().empty());
}

}  // namespace
}  // namespace qv::test

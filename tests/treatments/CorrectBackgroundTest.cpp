// The background determination: the set texts, subtraction with the minimum-intensity modes, the
// ESD, the base-point editing of the graphics view, the manual and peak-search methods and the
// two batch steps.
#include <limits>

#include "../common/WorkContexts.h"
#include "treatments/CorrectBackground.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"

#include <cmath>
#include <string>

#include "FakePeakComponent.h"
#include "TreatmentsFixture.h"
#include "core/Errors.h"
#include "treatments/BatchManager.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

class CorrectBackgroundTest : public TreatmentsTest {
protected:
    CorrectBackgroundTest() {
        RegisterTreatmentClasses();
        RegisterTreatmentFormFactory(TCorrectBackground::kClassName,
                                     [](TTreatment& t) {
                                         return std::make_unique<TfrmCorrectBackground>(t.UserSettings(), t.Store(), false);
                                     });
        InitPeakTable(*table_, GetUserSettings());
    }

    // 100 points from 10 degrees, step 0.1, counts 37 + i (the lowest is 37).
    static TMeasurementParameter Rising() {
        TMeasurementParameter scan = Scan(100, 10, 0.1f);
        for (int i = 0; i < 100; ++i) scan.IOBS[static_cast<std::size_t>(i)] = 37 + i;
        return scan;
    }

    std::unique_ptr<TCorrectBackground> Filled(const TMeasurementParameter& scan) {
        auto t = std::make_unique<TCorrectBackground>(test::ProgramContext());
        FillTreatment(*t, {scan, options_, *table_});
        return t;
    }

    void StoreSet(TTreatment& t, const std::string& name, std::uint8_t mode, std::uint8_t method = 0,
                  std::int32_t user = 0) {
        auto set = std::make_unique<TPSCorrectBackground>();
        set->Name = name;
        set->MinIntensityMode = mode;
        set->Method = method;
        set->UserIntensity = user;
        t.FobjColParameterSet->StoreParameterSet(std::move(set), GetUserSettings());
    }

    // A flat background of 50 under every point.
    static void FlatBasePoints(TCorrectBackground& t) {
        t.FudtBasePointValues = {50, 50};
        t.FudtBasePointIndices = {0, 99};
    }

    TOptional options_;
    std::unique_ptr<TPeakTable> table_ = std::make_unique<TPeakTable>();
};

TEST_F(CorrectBackgroundTest, SetTexts) {
    TPSCorrectBackground set;
    set.ModificationTime = 39448.5;
    set.ModificationEditor = "analyst";
    set.MinIntensityMode = 2;
    set.UserIntensity = 25;
    const std::string values = set.GetParameterValues();
    EXPECT_NE(values.find(";2;25;0;4;1.000;0.01;1.00;2.000;1;"), std::string::npos) << values;
    const auto back = TPSCorrectBackground::CreateFromString("Mine", values);
    EXPECT_EQ(back->UserIntensity, 25);
    EXPECT_EQ(back->MinIntensityMode, 2);
    EXPECT_TRUE(back->UseSmoothedInput);
    EXPECT_EQ(set.GetInfo().rfind("Correction method = \"Automatic\";Bending factor = \"4\";Use smoothed input data = "
                                  "\"Yes\";Add to net scan = \"User defined intensity: 25\";Modification time = ",
                                  0),
              0u)
        << set.GetInfo();
    set.Method = 2;
    set.MinIntensityMode = 0;
    EXPECT_EQ(set.GetInfo().rfind("Correction method = \"Peak Search\";Minimum significance = \"1.00\";Minimum tip "
                                  "width = \"0.01\";Maximum tip width = \"1.00\";Peak base width = \"2.00\";Add to "
                                  "net scan = \"Nothing\";",
                                  0),
              0u)
        << set.GetInfo();
    set.Method = 1;
    EXPECT_THROW(
        {
            try {
                set.GetInfo();
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "PSCorrectBackground - GetInfo: Correction mode not correct!!");
                throw;
            }
        },
        Exception);

    for (const char* broken : {";3;25;0;", ";2;25;3;"}) {
        std::string stored = values;
        stored.replace(stored.find(";2;25;0;"), 8, broken);
        try {
            TPSCorrectBackground::CreateFromString("Broken", stored);
            ADD_FAILURE() << broken;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "UConversion: Minimum intensity mode invalid!!");
        }
    }
}

TEST_F(CorrectBackgroundTest, MinimumFromScanIsAddedToNetCountsAndTakenFromSavedBackground) {
    const TMeasurementParameter scan = Rising();
    auto t = Filled(scan);
    StoreSet(*t, "Lowest", 1);
    std::vector<TDynamicIntegerarray> saved;
    t->FOnSaveToList = [&](TTreatment& s) { saved.push_back(s.FudtBackIntensities); };
    t->ShowForm();
    auto& form = dynamic_cast<TfrmCorrectBackground&>(*t->FobjTreatmentForm);
    EXPECT_EQ(form.MinIntensityText, "37");
    EXPECT_TRUE(form.AcceptEnabled);
    EXPECT_EQ(form.AcceptCaption, "&Accept");
    FlatBasePoints(*t);

    form.cmdSaveBackgroundToListClick();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], TDynamicIntegerarray(100, 50 - 37));
    EXPECT_FALSE(form.SaveBackgroundEnabled);

    form.cmdActionClick();
    EXPECT_EQ(form.AcceptCaption, "&Replace");
    for (int i = 0; i < 100; ++i) EXPECT_EQ(t->FudtIntensities[static_cast<std::size_t>(i)], 37 + i - 50 + 37);
    form.cmdAcceptClick();
    EXPECT_TRUE(t->FExecuted);
    EXPECT_TRUE(t->FBackgroundSubtracted);
    EXPECT_EQ(t->FStatus.find("Modification"), std::string::npos);
    EXPECT_EQ(t->FStatus.substr(t->FStatus.size() - 22), "Background subtracted;");

    // Accepted without subtracting: the untreated counts and the background less the minimum.
    auto a = Filled(scan);
    StoreSet(*a, "Lowest", 1);
    a->ShowForm();
    a->FobjColParameterSet->SelectParameterSet("Lowest");
    FlatBasePoints(*a);
    a->FobjTreatmentForm->cmdAcceptClick();
    EXPECT_TRUE(a->FExecuted);
    EXPECT_EQ(a->FudtIntensities, scan.IOBS);
    EXPECT_EQ(a->FudtBackIntensities, TDynamicIntegerarray(100, 13));
    EXPECT_EQ(a->FStatus.find("Background subtracted"), std::string::npos);
}

TEST_F(CorrectBackgroundTest, ModeNothingAddsNothingAndOtherModesRaise) {
    auto t = Filled(Rising());
    t->ShowForm();  // the default set: mode 0
    FlatBasePoints(*t);
    t->FobjTreatmentForm->cmdActionClick();
    EXPECT_EQ(t->FudtIntensities[0], 37 - 50);
    t->FudtPeaks = {{10.5f, 100, 80, true, 1}, {99.0f, 100, 80, true, 1}};
    t->FobjTreatmentForm->cmdAcceptClick();
    EXPECT_TRUE(t->FExecuted);
    // Peak backgrounds less the background; a peak beyond the counts is left alone.
    EXPECT_FLOAT_EQ(t->FudtPeaks[0].Background, 30);
    EXPECT_FLOAT_EQ(t->FudtPeaks[1].Background, 80);

    auto u = Filled(Rising());
    StoreSet(*u, "Broken", 3);
    u->BackupData();
    FlatBasePoints(*u);
    try {
        u->TreatIntensities();
        FAIL() << "mode 3 was accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "CorrectBackground - CalculateNewIntensities: No minimum intensity mode selected");
    }
}

TEST_F(CorrectBackgroundTest, NetCountsAtTheEndsOfTheRangeStayThereInsteadOfWrappingRound) {
    // A count at the top of the range over a negative background (the smoothed input dips below
    // zero beside a spike), with the user's minimum added on top.
    TMeasurementParameter scan = Rising();
    scan.IOBS[10] = std::numeric_limits<std::int32_t>::max();
    auto t = Filled(scan);
    StoreSet(*t, "User", 2, 0, 1000);
    t->ShowForm();
    t->FobjColParameterSet->SelectParameterSet("User");
    t->FudtBasePointValues = {-5000, -5000};
    t->FudtBasePointIndices = {0, 99};
    t->FobjTreatmentForm->cmdActionClick();
    EXPECT_EQ(t->FudtIntensities[10], std::numeric_limits<std::int32_t>::max());
    // Ordinary counts keep the plain difference: 37 - (-5000) + 1000.
    EXPECT_EQ(t->FudtIntensities[0], 6037);
}

TEST_F(CorrectBackgroundTest, BackgroundLoweredByAUserIntensityAtTheEndOfTheRangeStaysThere) {
    // Any whole number is a user intensity the dialog takes; the lowest lifts the background of
    // 50 beyond the top of the range, both when it is saved to the list and when it is accepted.
    auto t = Filled(Rising());
    StoreSet(*t, "Lowest user", 2, 0, std::numeric_limits<std::int32_t>::min());
    std::vector<TDynamicIntegerarray> saved;
    t->FOnSaveToList = [&](TTreatment& s) { saved.push_back(s.FudtBackIntensities); };
    t->ShowForm();
    FlatBasePoints(*t);
    auto& form = dynamic_cast<TfrmCorrectBackground&>(*t->FobjTreatmentForm);
    form.cmdSaveBackgroundToListClick();
    const TDynamicIntegerarray top(100, std::numeric_limits<std::int32_t>::max());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], top);
    form.cmdAcceptClick();
    EXPECT_TRUE(t->FExecuted);
    EXPECT_EQ(t->FudtBackIntensities, top);
}

TEST_F(CorrectBackgroundTest, EsdFromCountsAndBackground) {
    auto t = Filled(Rising());
    t->BackupData();
    FlatBasePoints(*t);
    t->TreatESD();
    ASSERT_EQ(t->FudtESD.size(), 100u);
    for (int i : {0, 63, 99}) EXPECT_FLOAT_EQ(t->FudtESD[static_cast<std::size_t>(i)], std::sqrt(50.0f + 37 + i));

    // A background below minus the counts gives 0, never a NaN.
    t->FudtBasePointValues = {-1000, -1000};
    t->TreatESD();
    EXPECT_FLOAT_EQ(t->FudtESD[0], 0.0f);

    // Stored deviations are squared back into variances; one of another length is kept.
    TMeasurementParameter scan = Rising();
    scan.IOBSESD.assign(100, 3.0f);
    auto s = Filled(scan);
    s->BackupData();
    FlatBasePoints(*s);
    s->TreatESD();
    EXPECT_FLOAT_EQ(s->FudtESD[5], std::sqrt(59.0f));
    scan.IOBSESD.assign(99, 3.0f);
    auto d = Filled(scan);
    d->BackupData();
    FlatBasePoints(*d);
    d->TreatESD();
    EXPECT_EQ(d->FudtESD, scan.IOBSESD);
}

TEST_F(CorrectBackgroundTest, DeletingBasePoints) {
    struct Case {
        std::int32_t x;
        TDynamicIntegerarray left;
    };
    const Case cases[] = {
        {12, {0, 15, 20, 50, 99}},  // 10 goes; 15 moves up into its place and is not examined
        {50, {0, 10, 15, 20, 99}},
        {1, {0, 10, 15, 20, 50, 99}},    // X <= 1
        {99, {0, 10, 15, 20, 50, 99}},   // X at the last point
        {3, {0, 15, 20, 50, 99}},        // near the first: only inner points go
        {97, {0, 10, 15, 20, 50, 99}},   // near the last: the last stays
    };
    for (const Case& c : cases) {
        auto t = Filled(Rising());
        t->FudtBasePointIndices = {0, 10, 15, 20, 50, 99};
        t->FudtBasePointValues = {1, 2, 3, 4, 5, 6};
        t->DeleteBasePoint(c.x);
        EXPECT_EQ(t->FudtBasePointIndices, c.left) << "X = " << c.x;
        EXPECT_EQ(t->FudtBasePointValues.size(), c.left.size());
    }
}

TEST_F(CorrectBackgroundTest, AddingAndMovingKeepTheOrder) {
    auto t = Filled(Rising());
    t->FudtBasePointIndices = {0, 50, 99};
    t->FudtBasePointValues = {40, 60, 90};
    t->AddBasePoint(45, 20);
    EXPECT_EQ(t->GetBasePointIndices(), (TDynamicIntegerarray{0, 20, 50, 99}));
    EXPECT_EQ(t->GetBasePointIntensities(), (TDynamicIntegerarray{40, 45, 60, 90}));
    t->MoveBasePoint(1, 70, 80);
    EXPECT_EQ(t->GetBasePointIndices(), (TDynamicIntegerarray{0, 50, 80, 99}));
    EXPECT_EQ(t->GetBasePointIntensities(), (TDynamicIntegerarray{40, 60, 70, 90}));
    t->MoveBasePoint(7, 1, 1);  // no such base point
    EXPECT_EQ(t->GetBasePointIndices().size(), 4u);
}

TEST_F(CorrectBackgroundTest, ManualPageEditsBasePointsAndAcceptKeepsTheCounts) {
    const TMeasurementParameter scan = Rising();
    auto t = Filled(scan);
    int changes = 0;
    t->FOnBasePointsChanged = [&](TCorrectBackground&) { ++changes; };
    t->ShowForm();
    auto& form = dynamic_cast<TfrmCorrectBackground&>(*t->FobjTreatmentForm);
    EXPECT_EQ(changes, 1);  // showing the dialog already computes base points
    EXPECT_EQ(t->GetBasePointEditMode(), 1);
    EXPECT_FALSE(t->FudtBasePointIndices.empty());

    form.PageControl1Change(1);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(form.SetListEnabled);
    EXPECT_EQ(t->FBasePointsMethod, 1);
    // Block minima of a 10-degree scan: the first and the last point only.
    EXPECT_EQ(t->FudtBasePointIndices, (TDynamicIntegerarray{0, 99}));
    form.optEditModeClick(0);
    EXPECT_EQ(t->GetBasePointEditMode(), 0);
    t->AddBasePoint(30, 50);
    form.cmdAcceptClick();
    EXPECT_TRUE(t->FExecuted);
    EXPECT_EQ(t->FudtIntensities, scan.IOBS);
    EXPECT_EQ(t->FudtBackIntensities[50], 30);
    EXPECT_EQ(t->FudtBackIntensities[0], 37);
    EXPECT_NEAR(t->FudtBackIntensities[25], 33.5, 0.5);
    EXPECT_EQ(t->FStatus, "Correction method = Manual;");
}

TEST_F(CorrectBackgroundTest, SetStoredFromTheManualPageKeepsAComputedMethod) {
    auto t = Filled(Rising());
    t->ShowForm();
    auto& form = dynamic_cast<TfrmCorrectBackground&>(*t->FobjTreatmentForm);
    form.PageControl1Change(2);
    form.PageControl1Change(1);
    form.cmbMinIntensityModeClick(1);
    auto& sets = static_cast<TColPSCorrectBackground&>(*t->FobjColParameterSet);
    EXPECT_EQ(sets.GetCurrentName(), "Untitled");
    EXPECT_EQ(sets.GetMethod(), 2);
    EXPECT_EQ(sets.GetMinIntensityMode(), 1);
    EXPECT_NE(sets.GetCurrentInfo().find("Peak Search"), std::string::npos);
    // Leaving the read-only intensity (the scan's lowest count) does not make it the user's.
    EXPECT_EQ(form.MinIntensityText, "37");
    form.iedMinIntensityExit();
    EXPECT_EQ(sets.GetUserIntensity(), 0);
    form.cmdCloseClick();
    // The next run opens on that set, stored by the owner when the run ended and loaded by it
    // when the next began.
    StoreTreatmentParameterSets(*t, UserRegistry());
    t.reset();
    auto next = Filled(Rising());
    next->LoadParameterSets(UserRegistry());
    next->ShowForm();
    EXPECT_EQ(dynamic_cast<TfrmCorrectBackground&>(*next->FobjTreatmentForm).Page, 2);
}

TEST_F(CorrectBackgroundTest, PeakSearchMethodTakesTheComponentsBackground) {
    ScriptedWrapper fake;
    fake.component->backgroundStart = 10;
    fake.component->backgroundStep = 1;  // every tenth point
    fake.component->background.assign(10, 44.0);
    auto t = Filled(Rising());
    t->FWrapper = fake.wrapper.get();
    StoreSet(*t, "Search", 0, 2);
    t->ExecuteBatch("Search");
    ASSERT_TRUE(t->FExecuted) << t->FStatus;
    EXPECT_FALSE(fake.component->useBackground);
    EXPECT_EQ(t->FudtBasePointIndices, (TDynamicIntegerarray{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(t->FudtBackIntensities[45], 44);

}

TEST_F(CorrectBackgroundTest, InconsistentWidthsFindNoBasePointsAndTheStepIsNotExecuted) {
    // A minimum tip width above the maximum (each within its edit's range): no base points. The
    // step neither zeroes the counts nor claims a subtraction, and it shows no box in the middle
    // of the batch.
    auto set = std::make_unique<TPSCorrectBackground>();
    set->Name = "Widths";
    set->Method = 2;
    set->MinTipWidth = 0.97f;
    set->MaxTipWidth = 0.5f;
    {
        auto sets = TColPSCorrectBackground::Create(UserRegistry());
        sets->StoreParameterSet(std::move(set), GetUserSettings());
        sets->Save(UserRegistry());
    }
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    TBatchManager batch{test::ProgramContext()};
    batch.SetScanCount(1);
    batch.FudtScans[0] = Rising();
    batch.FudtScans[0].IBACKGR.assign(100, 5);
    batch.FOptions = &options_;
    batch.FPeakTable = table_.get();
    std::vector<std::string> log;
    batch.FOnAfterTreatment = [&](TBatchManager& b) { log.push_back(b.FLogText); };
    batch.RunBatchAction("actSubtractBackground", "Widths");
    batch.RunBatchTreatment("actCorrectBackground", "Widths");
    const TMeasurementParameter& scan = batch.FudtScans[0];
    EXPECT_EQ(scan.IOBS, Rising().IOBS);
    EXPECT_EQ(scan.IBACKGR, TDynamicIntegerarray(100, 5));
    EXPECT_FALSE(scan.BACKGROUNDSUBTRACTED);
    EXPECT_EQ(log, std::vector<std::string>(2, "Determine Background;not executed, parameter set not correct;"));
    EXPECT_TRUE(notifier_.MessageTexts().empty());
}

TEST_F(CorrectBackgroundTest, DialogOffersSubtractAndReplaceOnlyWithBasePoints) {
    ScriptedWrapper fake;  // never asked: the widths are refused before
    auto t = Filled(Rising());
    t->FWrapper = fake.wrapper.get();
    StoreSet(*t, "Auto", 0, 0);
    auto set = std::make_unique<TPSCorrectBackground>();
    set->Name = "Widths";
    set->Method = 2;
    set->MinTipWidth = 1.5f;
    t->FobjColParameterSet->StoreParameterSet(std::move(set), GetUserSettings());  // the current set
    t->ShowForm();
    auto& form = dynamic_cast<TfrmCorrectBackground&>(*t->FobjTreatmentForm);
    EXPECT_TRUE(form.AcceptDefault);  // Enter accepts; it does not subtract
    EXPECT_TRUE(t->FudtBasePointIndices.empty());
    EXPECT_FALSE(form.ActionEnabled);
    EXPECT_FALSE(form.AcceptEnabled);
    // Without base points there is no background to save: it would be the counts themselves.
    EXPECT_FALSE(form.SaveBackgroundEnabled);
    // The dialog says why.
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"Condition: \"min. peak tip width < max. peak tip width < max. peak base "
                                       "width\" not fulfilled"});
    form.cmbParameterSetsClick("Auto");
    EXPECT_FALSE(t->FudtBasePointIndices.empty());
    EXPECT_TRUE(form.ActionEnabled);
    EXPECT_TRUE(form.AcceptEnabled);
    EXPECT_TRUE(form.SaveBackgroundEnabled);
    form.cmbParameterSetsClick("Widths");
    EXPECT_FALSE(form.ActionEnabled);
    EXPECT_FALSE(form.AcceptEnabled);
    EXPECT_FALSE(form.SaveBackgroundEnabled);
    form.PageControl1Change(1);  // the manual page starts with base points of its own
    EXPECT_FALSE(t->FudtBasePointIndices.empty());
    EXPECT_TRUE(form.ActionEnabled);
    EXPECT_TRUE(form.AcceptEnabled);
    EXPECT_TRUE(form.SaveBackgroundEnabled);
    // The dialog that edits stored sets never subtracts nor accepts.
    TfrmCorrectBackground edit(GetUserSettings(), UserRegistry(), true);
    EXPECT_FALSE(edit.ActionEnabled);
    EXPECT_FALSE(edit.AcceptEnabled);
}

TEST_F(CorrectBackgroundTest, BatchStepsDetermineOrSubtract) {
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    TBatchManager batch{test::ProgramContext()};
    batch.SetScanCount(1);
    batch.FudtScans[0] = Rising();
    batch.FOptions = &options_;
    batch.FPeakTable = table_.get();
    std::vector<std::string> log;
    batch.FOnAfterTreatment = [&](TBatchManager& b) { log.push_back(b.FLogText); };

    batch.RunBatchTreatment("actCorrectBackground", "Default");
    const TMeasurementParameter& scan = batch.FudtScans[0];
    EXPECT_EQ(scan.IBACKGR.size(), 100u);
    EXPECT_FALSE(scan.BACKGROUNDSUBTRACTED);
    EXPECT_EQ(scan.IOBS, Rising().IOBS);

    batch.RunBatchAction("actSubtractBackground", "Default");
    EXPECT_FALSE(batch.FSubtractBackground);
    EXPECT_TRUE(scan.IBACKGR.empty());
    EXPECT_TRUE(scan.BACKGROUNDSUBTRACTED);
    EXPECT_NE(scan.IOBS, Rising().IOBS);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("Determine Background;Correction method = \"Automatic\";", 0), 0u) << log[0];
    EXPECT_EQ(log[1].substr(log[1].size() - 22), "Background subtracted;");

    batch.RunBatchTreatment("actCorrectBackground", "No such set");
    EXPECT_EQ(log.back(), "Determine Background;not executed, parameter set not found;");
}

}  // namespace
}  // namespace qv::test

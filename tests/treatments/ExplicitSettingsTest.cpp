// Treatments and tools work with the settings and the parameter-set store their runner hands
// them, not with the program's: each row runs on inputs that differ from the global ones.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"
#include "treatments/AdjustToAnchor.h"
#include "treatments/BatchManager.h"
#include "treatments/ConvertSlit.h"
#include "treatments/SmoothingTreatment.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

class ExplicitTreatmentSettings : public TreatmentsTest {
protected:
    // GoogleTest builds a new fixture object for each test, so this runs before every test body.
    // The tests look treatments up by action name, such as "actConvertFDSToADS", and that depends
    // on the classes being registered and connected first.
    ExplicitTreatmentSettings() {
        RegisterTreatmentClasses();
        TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    }
};

TEST_F(ExplicitTreatmentSettings, RunsFollowTheirRunnersInputs) {
    struct Row {
        const char* name;
        std::function<void()> run;
    };
    // Declared ahead of the table because the row lambdas capture by reference and run later, in
    // the loop.
    TUserSettings own;
    const Row rows[] = {
        {"anchor tool: peak window and page come from and go back to its settings",
         [&] {
             // Both fields differ between the two settings objects (0.2 against 0.35, page 0
             // against 1), so a tool that read the global one would fail the checks below.
             GetUserSettings().AdjustPeakWindow = 0.2f;
             GetUserSettings().AdjustToAnchorPageIndex = 0;
             own.AdjustPeakWindow = 0.35f;
             own.AdjustToAnchorPageIndex = 1;
             SettingsStore store;
             TAdjustToAnchor tool(ContextOf(own, store));
             EXPECT_FLOAT_EQ(tool.PeakWindow, 0.35f);
             tool.Form->FormShow();
             EXPECT_EQ(tool.Form->PageIndex, 1);
             // Plays the part of a user's edit: a new window value, a change to page 0, then
             // closing the form, after which both values are expected in own.
             tool.Form->PeakWindow = 0.4f;
             tool.Form->pctOtherShiftChange(0);
             tool.Form->FormClose();
             EXPECT_FLOAT_EQ(own.AdjustPeakWindow, 0.4f);
             // own started at page 1, so a 0 here shows that the form wrote its page back.
             EXPECT_EQ(own.AdjustToAnchorPageIndex, 0);
             EXPECT_FLOAT_EQ(GetUserSettings().AdjustPeakWindow, 0.2f);
         }},
        {"batch step: its set comes from the runner's store, and goes back there",
         [&] {
             SettingsStore store;
             {
                 // The inner scope destroys this collection before the runner exists, so the
                 // runner can get "Short" only through what SaveTo put in the store.
                 auto sets = TColPSConvertFDSToADS::Create(store);
                 auto set = std::make_unique<TPSConvertFDSToADS>();
                 set->Name = "Short";
                 set->IrradiatedLength = 12;
                 // The move hands the set over to the collection and leaves the local pointer
                 // empty, so name and length have to be filled in before this call.
                 sets->StoreParameterSet(std::move(set), GetUserSettings());
                 sets->LastUsed = "Short";
                 sets->SaveTo(store);
             }
             TBatchManager runner{ContextOf(GetUserSettings(), store)};
             runner.SetScanCount(1);
             runner.FudtScans[0] = Scan(2, 20, 20);
             runner.FudtScans[0].IOBS = {1000, 1000};
             runner.FudtScans[0].DIVSLIT = 1;
             runner.FudtScans[0].DIVSLITTYPE = 0;
             // Starts at 0 so that the 12 expected after the run can only have come from the set.
             runner.FudtScans[0].IRRADIATEDLENGTH = 0;
             TOptional options;
             TPeakTable table;
             // The runner is given only the addresses of these locals, so they must stay alive
             // until RunBatchTreatment has returned.
             runner.FOptions = &options;
             runner.FPeakTable = &table;
             runner.RunBatchTreatment("actConvertFDSToADS", "Short");
             // The set of the store ran (the program's store has no "Short").
             EXPECT_EQ(runner.FudtScans[0].IRRADIATEDLENGTH, 12.0f);
             EXPECT_EQ(TColPSConvertFDSToADS::Create(UserRegistry())->GetNames(), (TDynamicStringarray{"Default"}));
             // "Default" is listed above even though this section is empty, so that set is built
             // in and not read from the store.
             EXPECT_TRUE(UserRegistry().ReadSectionValues(TColPSConvertFDSToADS::kClassName).empty());
             EXPECT_EQ(store.ReadString(TColPSConvertFDSToADS::kClassName, "Last Used", ""), "Short");
         }},
    };
    for (const Row& row : rows) {
        // Adds the row's name to any failure message, since all rows share the same loop.
        SCOPED_TRACE(row.name);
        row.run();
    }
}

TEST_F(ExplicitTreatmentSettings, ANewTreatmentHoldsTheBuiltInSetsUntilItsRunnerLoadsTheStore) {
    // The user's store holds a set that a construction must not read.
    {
        auto sets = TColPSConvertFDSToADS::Create(UserRegistry());
        auto set = std::make_unique<TPSConvertFDSToADS>();
        set->Name = "Stored";
        set->IrradiatedLength = 7;
        sets->StoreParameterSet(std::move(set), GetUserSettings());
        sets->LastUsed = "Stored";
        sets->SaveTo(UserRegistry());
    }
    const TTreatmentClass& cls = *TTreatment::FindTreatmentClass("actConvertFDSToADS");
    auto treatment = cls.Create(test::ProgramContext());
    // "Stored" is already in the user's store at this point, so finding only "Default" shows that
    // construction did not read it.
    EXPECT_EQ(treatment->FobjColParameterSet->GetNames(), (TDynamicStringarray{"Default"}));
    EXPECT_EQ(treatment->FobjColParameterSet->GetCurrentName(), "Default");
    treatment->LoadParameterSets(UserRegistry());
    // Loading adds to the built-in set instead of replacing it, and the saved LastUsed moves the
    // current name from "Default" to "Stored".
    EXPECT_EQ(treatment->FobjColParameterSet->GetNames(), (TDynamicStringarray{"Default", "Stored"}));
    EXPECT_EQ(treatment->FobjColParameterSet->GetCurrentName(), "Stored");

    // A batch runner without a store of its own loads the user's before the step.
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    runner.FudtScans[0] = Scan(2, 20, 20);
    runner.FudtScans[0].IOBS = {1000, 1000};
    runner.FudtScans[0].DIVSLIT = 1;
    runner.FudtScans[0].DIVSLITTYPE = 0;
    TOptional options;
    TPeakTable table;
    runner.FOptions = &options;
    runner.FPeakTable = &table;
    // No load is called on this runner here, and the treatment above is a separate object, so the
    // length of 7 shows that the runner fetched "Stored" itself.
    runner.RunBatchTreatment("actConvertFDSToADS", "Stored");
    EXPECT_EQ(runner.FudtScans[0].IRRADIATEDLENGTH, 7.0f);
}

TEST_F(ExplicitTreatmentSettings, DestroyingATreatmentStoresNothing) {
    {
        auto treatment = TTreatment::FindTreatmentClass("actConvertFDSToADS")->Create(test::ProgramContext());
        auto set = std::make_unique<TPSConvertFDSToADS>();
        set->Name = "Edited";
        // The set is now in the collection but has not been saved, so a write during destruction
        // at the end of this scope would show up in the section checked next.
        treatment->FobjColParameterSet->StoreParameterSet(std::move(set), GetUserSettings());
    }
    EXPECT_TRUE(UserRegistry().ReadSectionValues(TColPSConvertFDSToADS::kClassName).empty());

    // Storing is the runner's step.
    auto treatment = TTreatment::FindTreatmentClass("actConvertFDSToADS")->Create(test::ProgramContext());
    auto set = std::make_unique<TPSConvertFDSToADS>();
    set->Name = "Edited";
    treatment->FobjColParameterSet->StoreParameterSet(std::move(set), GetUserSettings());
    SettingsStore store;
    // The result tells whether anything was written: true for the new "Edited" set, false when the
    // same call is repeated with nothing changed.
    EXPECT_TRUE(treatment->StoreParameterSets(store));
    EXPECT_FALSE(treatment->StoreParameterSets(store));  // already there
    EXPECT_EQ(TColPSConvertFDSToADS::Create(store)->GetNames(), (TDynamicStringarray{"Default", "Edited"}));
}

// A set stored from a treatment's dialog is stamped with the user of the settings its maker
// handed it, not with the program's.
TEST_F(ExplicitTreatmentSettings, ADialogStampsItsSetsWithTheUserOfItsSettings) {
    GetUserSettings().FullUserName = "Program User";
    // The empty name covers the fallback, where the stamp is expected to be the Windows user name
    // and still not "Program User".
    for (const char* user : {"Own User", ""}) {
        SCOPED_TRACE(user);
        SettingsStore store;
        TUserSettings own;
        own.FullUserName = user;
        auto sets = TColPSSmoothing::Create(store);
        TfrmSmoothing form{own, store};
        // The form gets a plain pointer while sets keeps ownership; sets is declared first and is
        // therefore destroyed after the form.
        form.FobjParameterSets = sets.get();
        form.FormShow();
        form.PageChange(1);  // stores "Untitled"
        // An assertion that ends the test, because the stamp check below means nothing unless
        // "Untitled" is the current set.
        ASSERT_EQ(sets->GetCurrentName(), "Untitled");
        EXPECT_EQ(sets->CopyCurrentAs("Untitled")->ModificationEditor, GetCurrentUserName(own));
        // Pins down the helper used as the expected value above; without this, a wrong result from
        // GetCurrentUserName could match an equally wrong stamp.
        EXPECT_EQ(GetCurrentUserName(own), *user ? std::string(user) : GetWindowsUserName());
    }
}

}  // namespace
}  // namespace qv::test

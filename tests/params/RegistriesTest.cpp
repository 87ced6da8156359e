/*
 * Checks the registries that tie parameter set collections, their dialogs and treatments to the
 * actions of the main window. Classes are first registered under a class name;
 * ConnectSubClassesToActions or ConnectTreatmentClassesToActions then moves an entry to the name
 * of the action that refers to it, after which the old key finds nothing. An action that needs an
 * entry and finds none ends in an AssertionFailure, whose text the tests compare. The collection
 * and form registries are static state, so their tests run on the fixture that clears them before
 * and after.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "core/UserSettings.h"
#include "core/Errors.h"
#include "params/ActionDescriptor.h"
#include "params/ClassRegistry.h"
#include "params/ColParameterSet.h"
#include "params/FormClassRegistry.h"
#include "params/ListLayouts.h"
#include "params/ParameterSetClasses.h"
#include "params/UserBatch.h"

namespace qv {
namespace {

using test::ParamsTest;

// Sets the three fields that the binding tests vary. Tests for treatments add IsTreatment and
// TreatmentName themselves, and everything else keeps its default.
ActionDescriptor CollectionAction(const std::string& name, const std::string& colPSName, TColPSUsage usage) {
    ActionDescriptor action;
    action.Name = name;
    action.ColPSName = colPSName;
    action.ColPSUsage = usage;
    return action;
}

// Turns the expected failure into a string that can be compared. A run without a failure gives the
// marker text, so the comparison fails with a readable result, and an exception of another type
// passes through to the test framework.
std::string AssertionText(const std::function<void()>& run) {
    try {
        run();
    } catch (const AssertionFailure& e) {
        return e.text();
    }
    return "(no assertion)";
}

// The four questions are independent of each other: cuInternal needs a form but is not offered in
// the browser, while cuIndirectEdit has no form and yet takes part in imports.
TEST(ActionUsage, WhatEachUsageNeeds) {
    const struct {
        TColPSUsage usage;
        bool collection, form, browser, import;
    } cases[] = {
        {cuNone, false, false, false, false},     {cuInternal, true, true, false, false},
        {cuIndirectEdit, true, false, false, true}, {cuEdit, true, true, true, true},
        {cuTreatment, true, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsageNeedsCollection(c.usage), c.collection) << int(c.usage);
        EXPECT_EQ(UsageNeedsForm(c.usage), c.form) << int(c.usage);
        EXPECT_EQ(UsageOfferedInBrowser(c.usage), c.browser) << int(c.usage);
        EXPECT_EQ(UsageTakesPartInImport(c.usage), c.import) << int(c.usage);
    }
}

TEST_F(ParamsTest, RegisteringCollectionClasses) {
    RegisterParameterSetClasses();
    // This must stop the test on a wrong count, because the loop below calls ClassName on ten
    // entries and an index out of range gives a null pointer.
    ASSERT_EQ(TColParameterSet::CollectionClassCount(), 10);
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back(TColParameterSet::GetCollectionClass(i)->ClassName());
    EXPECT_EQ(names, (std::vector<std::string>{"TColPSUserBatch", "TColPSPeakList", "TColPSScanList", "TColPSPatternList",
                                               "TColPSAnchorScanList", "TColPSCandidateList", "TColPSReportSettings",
                                               "TColPSSaveDocAs", "TColPSLabelPeaks",
                                               "TColPSPrintGraphicsSettings"}));
    EXPECT_EQ(TColParameterSet::GetCollectionClass(10), nullptr);
    EXPECT_EQ(TColParameterSet::GetCollectionClass(-1), nullptr);
    // The lookup ignores case. Comparing addresses works because CollectionClassOf gives the same
    // object for a type as the one registered.
    EXPECT_EQ(TColParameterSet::FindCollectionClass("tcolpspeaklist"), &CollectionClassOf<TColPSPeakList>());
    EXPECT_EQ(TColParameterSet::FindCollectionClass("TColPSPeakSearch"), nullptr);
    // A key registered already changes nothing, whatever its case.
    TColParameterSet::RegisterCollectionClass("TCOLPSUSERBATCH", CollectionClassOf<TColPSScanList>());
    // The first registration wins: the key still leads to the user batch class and not to the scan
    // list class offered second.
    EXPECT_EQ(TColParameterSet::FindCollectionClass("TColPSUserBatch"), &CollectionClassOf<TColPSUserBatch>());
    EXPECT_EQ(TColParameterSet::CollectionClassCount(), 10);

    // The class reference builds its collection, from the user settings or from a file.
    UserRegistry().WriteString("TColPSPeakList", "My peaks", TPSPeakList().GetParameterValues());
    const auto peaks = TColParameterSet::FindCollectionClass("TColPSPeakList")->Create(UserRegistry(), GetUserSettings());
    EXPECT_EQ(peaks->ClassName(), "TColPSPeakList");
    // Only "My peaks" was stored; the collection adds "Default" itself and lists it first.
    EXPECT_EQ(peaks->GetNames(), (std::vector<std::string>{"Default", "My peaks"}));
    EXPECT_NE(dynamic_cast<TColPSPeakList*>(peaks.get()), nullptr);
}

TEST_F(ParamsTest, BindingCollectionClassesToActions) {
    RegisterParameterSetClasses();
    const std::vector<ActionDescriptor> actions = {
        CollectionAction("actSetUserBatches", "TColPSUserBatch", cuEdit),
        CollectionAction("actOpen", "", cuNone),
        CollectionAction("actConfigurePeakList", "TColPSPeakList", cuInternal),
        CollectionAction("actOther", "tcolpsscanlist", cuNone),  // case counts: binds nothing
    };
    // The entry TColPSUserBatch is re-keyed to actSetUserBatches and TColPSPeakList to
    // actConfigurePeakList. The unmatched name in actOther raises nothing, since cuNone needs no
    // collection.
    TColParameterSet::ConnectSubClassesToActions(actions);
    EXPECT_EQ(TColParameterSet::FindCollectionClass("actSetUserBatches"), &CollectionClassOf<TColPSUserBatch>());
    EXPECT_EQ(TColParameterSet::FindCollectionClass("TColPSUserBatch"), nullptr);
    EXPECT_EQ(TColParameterSet::FindCollectionClass("actConfigurePeakList"), &CollectionClassOf<TColPSPeakList>());
    EXPECT_EQ(TColParameterSet::FindCollectionClass("TColPSScanList"), &CollectionClassOf<TColPSScanList>());
    // Registering again after the binding adds nothing.
    RegisterParameterSetClasses();
    // Two of the class names no longer find an entry at this point, yet the count stays at 10. A
    // failed lookup by class name therefore does not mean that the class may be registered again.
    EXPECT_EQ(TColParameterSet::CollectionClassCount(), 10);
}

TEST_F(ParamsTest, ActionWithoutCollectionFailsTheBinding) {
    RegisterParameterSetClasses();
    // No collection is registered as TColPSPeakSearch, and cuIndirectEdit needs one although it
    // needs no dialog.
    EXPECT_EQ(AssertionText([] {
                  TColParameterSet::ConnectSubClassesToActions(
                      std::vector<ActionDescriptor>{CollectionAction("actX", "TColPSPeakSearch", cuIndirectEdit)});
              }),
              "ConnectSubClassesToActions: actX has no parameter set collection connected!");
    // A second action naming a bound collection finds no entry left.
    EXPECT_EQ(AssertionText([] {
                  // actA takes the scan list entry and renames it, so the name TColPSScanList is
                  // gone when actB asks for it.
                  TColParameterSet::ConnectSubClassesToActions(std::vector<ActionDescriptor>{
                      CollectionAction("actA", "TColPSScanList", cuEdit), CollectionAction("actB", "TColPSScanList", cuEdit)});
              }),
              "ConnectSubClassesToActions: actB has no parameter set collection connected!");
    // The failure does not undo the bindings made before it.
    EXPECT_EQ(TColParameterSet::FindCollectionClass("actA"), &CollectionClassOf<TColPSScanList>());
}

// The two types have no members; the test tells their objects apart by address.
class FormA : public FormClass {};
class FormB : public FormClass {};

TEST_F(ParamsTest, FormClassRegistry) {
    // The registry hands back the addresses of these objects, so they have to outlive their
    // entries. The fixture clears the registry after the test body has returned, when plain locals
    // would be gone already.
    static const FormA formA;
    static const FormB formB;
    // It has the same type as formB but was not registered itself, so the search for its name
    // comes back empty: the object counts, not its type.
    static const FormB unregistered;
    FormClassRegistry::RegisterFormClass("TColPSPeakList", formA);
    FormClassRegistry::RegisterFormClass("TColPSUserBatch", formB);
    FormClassRegistry::RegisterFormClass("tcolpspeaklist", formB);  // key taken
    EXPECT_EQ(FormClassRegistry::FormClassCount(), 2);
    EXPECT_EQ(FormClassRegistry::FindFormClass("TCOLPSPEAKLIST"), &formA);
    EXPECT_EQ(FormClassRegistry::GetFormClassName(formA), "TColPSPeakList");
    EXPECT_EQ(FormClassRegistry::GetFormClassName(unregistered), "");

    // Dialogs are needed by cuInternal, cuEdit and cuTreatment only.
    FormClassRegistry::ConnectSubClassesToActions(std::vector<ActionDescriptor>{
        CollectionAction("actConfigurePeakList", "TColPSPeakList", cuInternal), CollectionAction("actImportOnly", "TColPSX", cuIndirectEdit),
        CollectionAction("actNone", "TColPSY", cuNone)});
    // The re-keying works in both directions: the new key finds the form, and the form reports the
    // new key. actImportOnly and actNone name unknown classes without a failure.
    EXPECT_EQ(FormClassRegistry::FindFormClass("actConfigurePeakList"), &formA);
    EXPECT_EQ(FormClassRegistry::GetFormClassName(formA), "actConfigurePeakList");
    EXPECT_EQ(FormClassRegistry::FindFormClass("TColPSPeakList"), nullptr);

    for (TColPSUsage usage : {cuInternal, cuEdit, cuTreatment}) {
        EXPECT_EQ(AssertionText([usage] {
                      FormClassRegistry::ConnectSubClassesToActions(
                          std::vector<ActionDescriptor>{CollectionAction("actX", "TColPSX", usage)});
                  }),
                  "ConnectSubClassesToActions: actX has no form connected!")
            << int(usage);
    }
}

TEST(TreatmentBinding, TreatmentClassesAreReKeyedToTheirActions) {
    // A registry local to this test, holding plain pointers. Find and KeyOf are checked by the
    // address of the two static arrays, not by their text.
    ClassRegistry<const char*> treatments;
    static const char peakSearch[] = "peak search";
    static const char smoothing[] = "smoothing";
    treatments.Register("TPeakSearch", peakSearch);
    treatments.Register("TSmoothing", smoothing);
    ActionDescriptor search = CollectionAction("actSearchPeaks", "TColPSPeakSearch", cuTreatment);
    search.IsTreatment = true;
    search.TreatmentName = "TPeakSearch";
    ActionDescriptor plain = CollectionAction("actOpen", "", cuNone);
    ConnectTreatmentClassesToActions(treatments, std::vector<ActionDescriptor>{search, plain});
    EXPECT_EQ(treatments.Find("actSearchPeaks"), peakSearch);
    EXPECT_EQ(treatments.Find("TPeakSearch"), nullptr);
    // An entry that no action refers to keeps the key it was registered with.
    EXPECT_EQ(treatments.KeyOf(smoothing), "TSmoothing");

    // The copy keeps IsTreatment set. "TSmooth" is no key, and the longer "TSmoothing" does not
    // match it.
    ActionDescriptor orphan = search;
    orphan.Name = "actSmooth";
    orphan.TreatmentName = "TSmooth";
    EXPECT_EQ(AssertionText([&] { ConnectTreatmentClassesToActions(treatments, std::vector<ActionDescriptor>{orphan}); }),
              "ConnectSubClassesToActions: actSmooth has no treatment connected!!");
    // Without IsTreatment a missing treatment is no fault.
    orphan.IsTreatment = false;
    // The usage is still cuTreatment here, so it is the IsTreatment flag that decides whether a
    // treatment must exist.
    EXPECT_NO_THROW(ConnectTreatmentClassesToActions(treatments, std::vector<ActionDescriptor>{orphan}));
}

}  // namespace
}  // namespace qv

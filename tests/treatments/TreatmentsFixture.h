#pragma once
// The common ground of the treatment tests: a fresh config folder, a fixed clock and user, a
// recording notifier, empty class registries and form factories, a dispatcher that queues the
// completion calls until the test runs them, and small fake treatments.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/FixedSession.h"
#include "../common/TempConfig.h"
#include "core/UserSettings.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "params/ColParameterSet.h"
#include "params/FormClassRegistry.h"
#include "treatments/ConvertSlit.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentForm.h"

namespace qv::test {

// Queues posted calls; RunAll runs them as the event loop would.
class QueuedDispatcher : public CompletionDispatcher {
public:
    void Post(std::function<void()> call) override { queue.push_back(std::move(call)); }
    void RunAll() {
        auto calls = std::move(queue);
        queue.clear();
        for (auto& call : calls) call();
    }
    std::vector<std::function<void()>> queue;
};

// A treatment that doubles every array it treats and adds 1 to each peak height. Its collection
// is the FDS-to-ADS one (any collection serves). Throws a refusal (an Exception) from
// TreatIntensities when told to, or breaks an assertion there; refuses when told to.
class TDoubling : public TTreatment {
public:
    static constexpr const char* kClassName = "TConvertFDSToADS";  // a class name with a title
    static inline bool throwInTreat = false;
    static inline bool assertInTreat = false;
    static inline bool refuse = false;
    static inline std::vector<bool> subtractFlags;  // what TakeClassInputs saw

    explicit TDoubling(const WorkContext& Context) : TTreatment(Context) {
        FobjColParameterSet = TColPSConvertFDSToADS::Create(UserRegistry());
    }
    std::string ClassName() const override { return kClassName; }
    bool CanExecute() override {
        if (refuse) FStatus = "refused for a reason;";
        return !refuse;
    }
    void TreatIntensities() override {
        if (throwInTreat) throw Exception("boom");
        QV_ASSERT(!assertInTreat, "broken invariant");
        for (auto& c : FudtIntensities) c *= 2;
    }
    void TreatBackground() override {
        for (auto& c : FudtBackIntensities) c *= 2;
    }
    void TreatCalculatedProfile() override {
        for (auto& c : FudtCalcIntensities) c *= 2;
    }
    void TreatESD() override {
        for (auto& c : FudtESD) c *= 2;
    }
    void TreatPeaks() override {
        for (auto& p : FudtPeaks) p.Height += 1;
        if (throwInTreat) throw Exception("boom");
    }
    void TakeClassInputs(const TreatmentInputs& Inputs) override { subtractFlags.push_back(Inputs.SubtractBackground); }
};

// Dialog logic without controls: stores the set it shows under the name it is given.
class FakeForm : public TfrmTreatment {
public:
    explicit FakeForm(bool editOnly = false)
        : TfrmTreatment("Fake", "Go", editOnly, GetUserSettings(), UserRegistry()) {}
    void SaveFormControls(const std::string& Name) override {
        auto set = std::make_unique<TPSConvertFDSToADS>();
        set->Name = Name;
        set->IrradiatedLength = length;
        FobjParameterSets->StoreParameterSet(std::move(set), GetUserSettings());
    }
    void FillFormControls() override { ++fills; }
    float length = 12.5f;
    int fills = 0;
};

class TreatmentsTest : public ::testing::Test, protected FixedSession {
protected:
    TreatmentsTest() {
        Clear();
    }
    ~TreatmentsTest() override { Clear(); }

    static void Clear() {
        TTreatment::FreeTreatmentClassList();
        TColParameterSet::ClearCollectionClasses();
        FormClassRegistry::ClearFormClasses();
        ClearTreatmentFormFactories();
        TDoubling::throwInTreat = false;
        TDoubling::assertInTreat = false;
        TDoubling::refuse = false;
        TDoubling::subtractFlags.clear();
    }

    // A scan of n points from start with step, counts 100, 200, ...
    static TMeasurementParameter Scan(int n, float start, float step) {
        TMeasurementParameter scan;
        scan.STARTPOSITIONORG = scan.STARTPOSITION = start;
        scan.STEP = step;
        scan.ENDPOSITIONORG = scan.ENDPOSITION = start + static_cast<float>(n - 1) * step;
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = n;
        for (int i = 0; i < n; ++i) scan.IOBS.push_back(100 * (i + 1));
        scan.GONIORADIUS = 240;
        scan.SCANAXIS = 1;
        return scan;
    }
};

}  // namespace qv::test

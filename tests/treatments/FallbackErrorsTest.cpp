// The fallbacks that turn a failure into a default value or an error box take only the failures
// they are meant for: a damaged value (DataError) gives the fallback, a broken invariant
// (AssertionFailure) passes through to the error handler.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSet.h"
#include "treatments/AdjustToAnchor.h"

namespace qv {
namespace {

enum class Failure { DataError, Assertion };

[[noreturn]] void Raise(Failure failure) {
    if (failure == Failure::DataError) throw DataError("damaged value");
    throw AssertionFailure("broken invariant", __FILE__, __LINE__);
}

// A kind whose stored sets fail to read the way the test says.
class TPSFailing final : public TParameterSet {
public:
    static inline Failure failure = Failure::DataError;

    static std::unique_ptr<TPSFailing> ReadFromString(const std::string&, const std::string&) { Raise(failure); }
    static std::string KindText() { return "Failing settings"; }
    std::string GetInfo() const override { return {}; }
    std::string GetParameterValues() const override { return BaseValueText(); }
    std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const override {
        auto copy = std::make_unique<TPSFailing>(*this);
        copy->Name = Name;
        return copy;
    }
};

class TColPSFailing final : public ParameterSetCollection<TColPSFailing, TPSFailing> {
public:
    using ParameterSetCollection::ParameterSetCollection;
    static constexpr const char* kClassName = "TColPSFailing";
};

class FallbackErrorsTest : public test::TreatmentsTest {};

TEST_F(FallbackErrorsTest, DamagedValuesFallBackAndBrokenInvariantsPassThrough) {
    struct Row {
        const char* name;
        // Runs the fallback with its inner call failing as given.
        std::function<void(Failure)> run;
        // What the fallback leaves when it took the failure.
        std::function<void()> checkFallback;
    };
    std::string storedSetName;
    TfrmAdjustToAnchor form(GetUserSettings(), test::TestContextNotifier());
    const Row rows[] = {
        {"guarded loader of a stored set",
         [&](Failure f) {
             TPSFailing::failure = f;
             storedSetName = LoadGuarded<TPSFailing>("Mine", "1,2")->Name;
         },
         [&] { EXPECT_EQ(storedSetName, "Default"); }},
        {"collection reading its section",
         [&](Failure f) {
             TPSFailing::failure = f;
             SettingsStore store;
             store.WriteString("TColPSFailing", "Mine", "1,2");
             storedSetName = TColPSFailing::Create(store)->GetCurrentName();
         },
         [&] { EXPECT_EQ(storedSetName, "Default"); }},
        {"fit of the anchor dialog",
         [&](Failure f) {
             form.OnFit = [f] { Raise(f); };
             form.Fit();
         },
         [] {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        notifier_.Clear();
        EXPECT_NO_THROW(row.run(Failure::DataError));
        row.checkFallback();
        EXPECT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);

        notifier_.Clear();
        EXPECT_THROW(row.run(Failure::Assertion), AssertionFailure);
        EXPECT_TRUE(notifier_.Messages(MsgKind::Error).empty());
    }
}

}  // namespace
}  // namespace qv

#include "engines/PeakSearchDLLWrapper.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Errors.h"

namespace qv {
namespace {

// Records every call with its arguments and answers from scripted results.
class RecordingComponent : public CPeakSearch {
public:
    std::vector<std::string>& calls;
    double backgroundStart = 0, backgroundEnd = 0, backgroundStep = 0;
    float backgroundMaximum = 0, backgroundMinimum = 0;
    std::vector<double> background;
    std::vector<TPeaksInfo> peaks;

    explicit RecordingComponent(std::vector<std::string>& log) : calls(log) {}

    template <typename... T>
    void Log(const char* name, const T&... values) {
        std::ostringstream text;
        text << name;
        ((text << ' ' << values), ...);
        calls.push_back(text.str());
    }

    void SetMinSignificance(float v) override { Log("SetMinSignificance", v); }
    void SetMinTipWidth(double v) override { Log("SetMinTipWidth", v); }
    void SetMaxTipWidth(double v) override { Log("SetMaxTipWidth", v); }
    void SetMinBaseWidth(double v) override { Log("SetMinBaseWidth", v); }
    void SetMaxBaseWidth(double v) override { Log("SetMaxBaseWidth", v); }
    void SetPeakLocationType(std::int32_t v) override { Log("SetPeakLocationType", v); }
    void SetScanDescription(double& s, double& e, double& st, float& mx, float& mn, std::int32_t& n) override {
        Log("SetScanDescription", s, e, st, mx, mn, n);
    }
    void SetUseBackground(bool v) override { Log("SetUseBackground", v); }
    void SetNoKAlpha2(bool v) override { Log("SetNoKAlpha2", v); }
    void SetIntensity(std::int32_t& i, double c) override { Log("SetIntensity", i, c); }
    void SetBackgroundIntensity(std::int32_t& i, double c) override { Log("SetBackgroundIntensity", i, c); }
    void GetBackgroundDescription(double& s, double& e, double& st, float& mx, float& mn, std::int32_t& n) override {
        Log("GetBackgroundDescription");
        s = backgroundStart, e = backgroundEnd, st = backgroundStep, mx = backgroundMaximum, mn = backgroundMinimum;
        n = static_cast<std::int32_t>(background.size());
    }
    void ExecuteSearch() override { Log("ExecuteSearch"); }
    void GetPeak(std::int32_t& k, std::int32_t& first, float& h, float& s, float& x, double& t) override {
        Log("GetPeak", k);
        const TPeaksInfo& p = peaks.at(static_cast<std::size_t>(k - 1));
        first = p.FirstValue, h = p.Height, s = p.Significance, x = p.Position, t = p.TipWidth;
    }
    void GetPeakCount(std::int32_t& n) override {
        Log("GetPeakCount");
        n = static_cast<std::int32_t>(peaks.size());
    }
    void GetBackgroundIntensity(std::int32_t& i, double& v) override {
        Log("GetBackgroundIntensity", i);
        v = background.at(static_cast<std::size_t>(i));
    }
};

class PeakSearchWrapper : public testing::Test {
protected:
    std::vector<std::string> calls;
    RecordingComponent* component = nullptr;
    std::unique_ptr<TPeakSearchDLLWrapper> wrapper;

    void SetUp() override {
        auto fake = std::make_unique<RecordingComponent>(calls);
        component = fake.get();
        wrapper = std::make_unique<TPeakSearchDLLWrapper>(std::move(fake));
        // A valid scan; each test changes what it looks at.
        wrapper->StartAngle = 10;
        wrapper->EndAngle = 10.2;
        wrapper->StepSize = 0.1;
        wrapper->MinIntensity = 5;
        wrapper->MaxIntensity = 9;
        wrapper->SetIntensities({5, 9, 7});
    }

    // The message of the exception that Execute raises, with "assertion: " before an assertion's text.
    std::string Refusal() {
        try {
            wrapper->Execute();
        } catch (const AssertionFailure& e) {
            return "assertion: " + e.text();
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(PeakSearchWrapper, ChecksRangesInOrderBeforeCallingTheComponent) {
    const std::string prefix = "PeakSearchDLLWrapper - CheckInputParameters: ";
    const std::string widths =
        "assertion: Condition: \"min. peak tip width < max. peak tip width < max. peak base width\" not fulfilled";
    using Change = std::function<void(TPeakSearchDLLWrapper&)>;
    struct Case {
        Change change;
        std::string message;
    };
    const Case cases[] = {
        // Each case also breaks every later check: the first one in order must answer.
        {[](auto& w) { w.MinSignificance = 100.01f, w.MinTipWidth = -1, w.StepSize = 0; },
         prefix + "Minimum significance not within range!"},
        {[](auto& w) { w.MinSignificance = -0.01f; }, prefix + "Minimum significance not within range!"},
        {[](auto& w) { w.MinTipWidth = 0.981, w.MaxTipWidth = 10; }, prefix + "Minimum peak tip width not within range!"},
        {[](auto& w) { w.MaxTipWidth = 10, w.MinBaseWidth = 0; }, prefix + "Maximum peak tip width not within range!"},
        {[](auto& w) { w.MaxTipWidth = 0.009; }, prefix + "Maximum peak tip width not within range!"},
        {[](auto& w) { w.MinBaseWidth = 0.019, w.MaxBaseWidth = 21; }, prefix + "Minimum peak base width not within range!"},
        {[](auto& w) { w.MaxBaseWidth = 20.01, w.StartAngle = 11; }, prefix + "Maximum peak base width not within range!"},
        {[](auto& w) { w.StartAngle = 10.2, w.StepSize = 0; }, "assertion: StartAngle >= EndAngle!"},
        {[](auto& w) { w.StepSize = 0, w.MinIntensity = 10; }, "assertion: Stepsize <= 0!"},
        {[](auto& w) { w.MinIntensity = 10, w.MaxTipWidth = 2.0; }, "assertion: Minimum intensity > Maximum Intensity!"},
        {[](auto& w) { w.MinTipWidth = 0.5, w.MaxTipWidth = 0.5, w.SetIntensities({}); }, widths},
        {[](auto& w) { w.MaxTipWidth = 2.0; }, widths},  // not below the maximum base width
        {[](auto& w) { w.SetIntensities({}); }, "assertion: Scan Intensities array empty!"},
        // A supplied background must cover every count.
        {[](auto& w) { w.UseBackground = true, w.SetBackgroundIntensities({1, 2}); },
         "assertion: Background Intensities array shorter than Scan Intensities array!"},
        // A value that is not a number is outside every range.
        {[](auto& w) { w.MaxBaseWidth = std::nan(""); }, prefix + "Maximum peak base width not within range!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SetUp();
        c.change(*wrapper);
        EXPECT_EQ(Refusal(), c.message);
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(PeakSearchWrapper, InclusiveBoundsPass) {
    using Change = std::function<void(TPeakSearchDLLWrapper&)>;
    const Change cases[] = {
        [](auto& w) { w.MinSignificance = 0, w.MinTipWidth = 0; },
        [](auto& w) { w.MinSignificance = 100, w.MinTipWidth = 0.98; },
        [](auto& w) { w.MinTipWidth = 0, w.MaxTipWidth = 0.01; },
        [](auto& w) { w.MaxTipWidth = 9.99, w.MaxBaseWidth = 20, w.MinBaseWidth = 20; },
        [](auto& w) { w.MinBaseWidth = 0.02, w.MinIntensity = 9; },
        // The ends as a parameter set holds them, in single precision (0.01 is 0.0099999998 there).
        [](auto& w) { w.MinTipWidth = 0.0f, w.MaxTipWidth = 0.01f, w.MinBaseWidth = 0.02f, w.MaxBaseWidth = 0.02f; },
        [](auto& w) { w.MinSignificance = 100.0f, w.MinTipWidth = 0.97f, w.MaxTipWidth = 9.99f, w.MaxBaseWidth = 20.0f; },
    };
    for (const Change& change : cases) {
        SetUp();
        change(*wrapper);
        EXPECT_EQ(Refusal(), "");
        EXPECT_FALSE(calls.empty());
    }
}

TEST_F(PeakSearchWrapper, HandsTheScanOverInTheComponentsOrder) {
    wrapper->MinSignificance = 2.5f;
    wrapper->MinTipWidth = 0.03;
    wrapper->MaxTipWidth = 0.5;
    wrapper->MinBaseWidth = 0.04;
    wrapper->MaxBaseWidth = 3;
    wrapper->SetPeakLocationType(0);
    wrapper->NoKAlpha2 = true;
    wrapper->Execute();
    const std::vector<std::string> expected = {
        "SetUseBackground 0", "SetNoKAlpha2 1", "SetMinSignificance 2.5", "SetMinTipWidth 0.03",
        "SetMaxTipWidth 0.5", "SetMinBaseWidth 0.04", "SetMaxBaseWidth 3", "SetPeakLocationType 0",
        "SetScanDescription 10 10.2 0.1 9 5 3", "SetIntensity 0 5", "SetIntensity 1 9", "SetIntensity 2 7",
        "ExecuteSearch", "GetBackgroundDescription", "GetPeakCount"};
    EXPECT_EQ(calls, expected);

    // With a background supplied, each background count follows its count and none is read back.
    calls.clear();
    wrapper->UseBackground = true;
    wrapper->SetBackgroundIntensities({1, 2, 3, 4});
    wrapper->Execute();
    const std::vector<std::string> withBackground = {
        "SetUseBackground 1", "SetNoKAlpha2 1", "SetMinSignificance 2.5", "SetMinTipWidth 0.03",
        "SetMaxTipWidth 0.5", "SetMinBaseWidth 0.04", "SetMaxBaseWidth 3", "SetPeakLocationType 0",
        "SetScanDescription 10 10.2 0.1 9 5 3", "SetIntensity 0 5", "SetBackgroundIntensity 0 1", "SetIntensity 1 9",
        "SetBackgroundIntensity 1 2", "SetIntensity 2 7", "SetBackgroundIntensity 2 3", "ExecuteSearch",
        "GetPeakCount"};
    EXPECT_EQ(calls, withBackground);
}

TEST_F(PeakSearchWrapper, ReadsTheBackgroundGridAsRoundedBasePoints) {
    // Grid 10.0, 10.25, ...: scan indices 0, 2.5, 5, 7.5, 10 go to the even neighbour.
    component->backgroundStart = 10;
    component->backgroundStep = 0.25;
    component->backgroundEnd = 11;
    component->backgroundMaximum = 4.5f;
    component->backgroundMinimum = 1.5f;
    component->background = {1.5, 2.5, 3.5, 4.5, -0.5};
    wrapper->StepSize = 0.1;
    wrapper->Execute();
    EXPECT_EQ(wrapper->GetBackgroundValues(), (TDynamicIntegerarray{2, 2, 4, 4, -0}));
    EXPECT_EQ(wrapper->GetBackgroundIndices(), (TDynamicIntegerarray{0, 2, 5, 8, 10}));
    EXPECT_EQ(wrapper->BackgroundCount(), 5);
    EXPECT_DOUBLE_EQ(wrapper->BackgroundStep(), 0.25);

    // With a background supplied, the arrays keep what the previous call left in them.
    component->background = {7};
    wrapper->UseBackground = true;
    wrapper->SetBackgroundIntensities({1, 1, 1});
    wrapper->Execute();
    EXPECT_EQ(wrapper->GetBackgroundValues().size(), 5u);
}

TEST_F(PeakSearchWrapper, DropsPeaksWithoutPositiveHeight) {
    component->peaks = {{1, 5, 2, 10.05f, 0.1}, {2, 0, 3, 10.1f, 0.1}, {3, -1, 4, 10.12f, 0.1}, {4, 3, 5, 10.15f, 0.2}};
    wrapper->Execute();
    ASSERT_EQ(wrapper->GetPeaks().size(), 2u);
    EXPECT_EQ(wrapper->GetPeaks()[0].FirstValue, 1);
    EXPECT_FLOAT_EQ(wrapper->GetPeaks()[0].Position, 10.05f);
    EXPECT_EQ(wrapper->GetPeaks()[1].FirstValue, 4);
    EXPECT_DOUBLE_EQ(wrapper->GetPeaks()[1].TipWidth, 0.2);
    EXPECT_EQ(calls.back(), "GetPeak 4");

    component->peaks = {{1, 0, 2, 10.05f, 0.1}, {2, -3, 3, 10.1f, 0.1}};
    wrapper->Execute();
    EXPECT_TRUE(wrapper->GetPeaks().empty());
}

TEST_F(PeakSearchWrapper, LocationTypeComesFromTheMethodAndStays) {
    // 1 after creation; an invalid method raises and keeps the last one set.
    wrapper->Execute();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetPeakLocationType 1"), calls.end());
    wrapper->SetPeakLocationType(0);
    try {
        wrapper->SetPeakLocationType(2);
        ADD_FAILURE() << "method 2 accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "UConversion: Peak search method invalid!!");
    }
    calls.clear();
    wrapper->Execute();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetPeakLocationType 0"), calls.end());
}

TEST(PeakSearchWrapperInstance, OneWrapperKeepsWhatTheLastCallerSet) {
    TPeakSearchDLLWrapper& first = TPeakSearchDLLWrapper::GetInstance();
    first.MinSignificance = 3;
    first.NoKAlpha2 = true;
    first.SetPeakLocationType(0);
    TPeakSearchDLLWrapper& second = TPeakSearchDLLWrapper::GetInstance();
    EXPECT_EQ(&first, &second);
    // A caller that sets only the scan (as the background determination does) searches with the
    // values the previous caller left.
    second.StartAngle = 20;
    second.EndAngle = 20 + 0.01 * 999;
    second.StepSize = 0.01;
    TDynamicIntegerarray counts(1000, 100);
    second.MinIntensity = 100;
    second.MaxIntensity = 100;
    second.SetIntensities(counts);
    second.Execute();
    EXPECT_FLOAT_EQ(second.MinSignificance, 3);
    EXPECT_TRUE(second.NoKAlpha2);
    EXPECT_EQ(second.GetPeakLocationType(), 0);
    EXPECT_TRUE(second.GetPeaks().empty());
    // The engine's flat background comes back as base points from the first to near the last point.
    ASSERT_FALSE(second.GetBackgroundIndices().empty());
    EXPECT_EQ(second.GetBackgroundIndices().front(), 0);
    EXPECT_GE(second.GetBackgroundIndices().back(), 990);
    for (const std::int32_t v : second.GetBackgroundValues()) EXPECT_EQ(v, 100);
}

}  // namespace
}  // namespace qv

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParamsFixture.h"
#include "core/Errors.h"
#include "params/UserBatch.h"

namespace qv {
namespace {

using test::Names;
using test::ParamsTest;

constexpr const char* kDefaultBatchText =
    "37711.00000000;Dravonetics;Default User batch;actCorrectBackground;Default;actSearchPeaks;Default;"
    "actConvertADSToFDS;Default;";

std::vector<TBatchItem> Steps(const TPSUserBatch& batch) {
    std::vector<TBatchItem> steps;
    for (int i = 0; i < batch.GetItemCount(); ++i) steps.push_back(batch.GetBatchItem(i));
    return steps;
}

std::vector<std::pair<std::string, std::string>> StepPairs(const TPSUserBatch& batch) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const TBatchItem& step : Steps(batch)) pairs.emplace_back(step.ActionName, step.ParameterSetName);
    return pairs;
}

TEST_F(ParamsTest, DefaultUserBatch) {
    const TPSUserBatch batch;
    EXPECT_EQ(batch.GetParameterValues(), kDefaultBatchText);
    EXPECT_EQ(batch.GetInfo(),
              "Description = Default User batch;actCorrectBackground,Default;actSearchPeaks,Default;"
              "actConvertADSToFDS,Default;");
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(ParamsTest, UserBatchReadsItsSteps) {
    using Steps = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* text;
        const char* description;
        Steps steps;
    } cases[] = {
        {"39448.5;ed;only desc;", "only desc", {}},
        {"39448.5;ed;d;actSearchPeaks;", "d", {{"actSearchPeaks", ""}}},
        {"39448.5;ed;d;a1;s1;a2;s2;", "d", {{"a1", "s1"}, {"a2", "s2"}}},
        {"39448.5;ed;d;;;a2;s2;", "d", {{"", ""}, {"a2", "s2"}}},
        // A last field without its ";" still counts (and reading ends).
        {"39448.5;ed;d;a1;s1;a2", "d", {{"a1", "s1"}, {"a2", ""}}},
        {"39448.5;ed;d;a1;s1", "d", {{"a1", "s1"}}},
        {"39448.5;ed;d", "d", {}},
    };
    for (const auto& c : cases) {
        const auto batch = TPSUserBatch::CreateFromString("Weekly", c.text);
        EXPECT_EQ(batch->Name, "Weekly") << c.text;
        EXPECT_EQ(batch->ModificationTime, 39448.5) << c.text;
        EXPECT_EQ(batch->ModificationEditor, "ed") << c.text;
        EXPECT_EQ(batch->Description, c.description) << c.text;
        EXPECT_EQ(StepPairs(*batch), c.steps) << c.text;
    }
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(ParamsTest, UserBatchRoundTrip) {
    TPSUserBatch batch;
    batch.Name = "Weekly check";
    batch.Description = "Background, peaks, report";
    batch.SetItemCount(2);
    batch.SetItem(1, {"actBatchWordReport", "Monthly"});
    batch.ModificationTime = 39000.125;
    batch.ModificationEditor = "lab";
    const auto read = TPSUserBatch::ReadFromString("Weekly check", batch.GetParameterValues());
    EXPECT_EQ(read->GetParameterValues(), batch.GetParameterValues());
    EXPECT_EQ(StepPairs(*read), (std::vector<std::pair<std::string, std::string>>{
                                    {"actCorrectBackground", "Default"}, {"actBatchWordReport", "Monthly"}}));
}

TEST_F(ParamsTest, UnreadableUserBatchBecomesTheDefaultWithOneErrorBox) {
    const auto batch = TPSUserBatch::CreateFromString("X", "abc;ed;desc;");
    EXPECT_EQ(batch->Name, "Default");
    EXPECT_EQ(batch->GetParameterValues(), kDefaultBatchText);
    ASSERT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts(),
              (Names{"Error during load of User Batches Parameter Set. User Batches Parameter Set reset to default."}));
    // The loader without the guard lets the error pass.
    EXPECT_THROW(TPSUserBatch::ReadFromString("X", "abc;ed;desc;"), Exception);
}

TEST_F(ParamsTest, UserBatchCopyIsIndependent) {
    TPSUserBatch batch;
    batch.Description = "Mine";
    batch.ModificationEditor = "lab";
    const auto copy = batch.CopyAs("Copy");
    auto& typed = dynamic_cast<TPSUserBatch&>(*copy);
    EXPECT_EQ(typed.Name, "Copy");
    EXPECT_EQ(typed.Description, "Mine");
    EXPECT_EQ(typed.GetParameterValues(), batch.GetParameterValues());
    typed.SetItem(0, {"actSmoothing", "Fine"});
    typed.SetItemCount(1);
    EXPECT_EQ(batch.GetItemCount(), 3);
    EXPECT_EQ(batch.GetBatchItem(0).ActionName, "actCorrectBackground");
    EXPECT_EQ(batch.Name, "Default");
}

TEST_F(ParamsTest, UserBatchStepIndexIsChecked) {
    TPSUserBatch batch;
    batch.SetItemCount(5);
    EXPECT_EQ(batch.GetBatchItem(4).ActionName, "");  // new steps are empty
    EXPECT_EQ(batch.GetBatchItem(2).ActionName, "actConvertADSToFDS");
    EXPECT_THROW(batch.GetBatchItem(5), AssertionFailure);
    EXPECT_THROW(batch.GetBatchItem(-1), AssertionFailure);
    EXPECT_THROW(batch.SetItem(5, {}), AssertionFailure);
    EXPECT_THROW(batch.SetItemCount(-1), AssertionFailure);
}

TEST_F(ParamsTest, CollectionReadsTheCurrentBatch) {
    UserRegistry().WriteString("TColPSUserBatch", "Last Used", "Weekly");
    UserRegistry().WriteString("TColPSUserBatch", "Weekly", "39448.5;ed;Check;actSearchPeaks;Fine;");
    const auto batches = TColPSUserBatch::Create(UserRegistry());
    EXPECT_EQ(batches->GetCurrentName(), "Weekly");
    EXPECT_EQ(batches->GetDescription(), "Check");
    ASSERT_EQ(batches->GetItemCount(), 1);
    EXPECT_EQ(batches->GetItem(0).ParameterSetName, "Fine");
    batches->SelectParameterSet("Default");
    EXPECT_EQ(batches->GetItemCount(), 3);
    EXPECT_EQ(batches->GetDescription(), "Default User batch");
}

TEST_F(ParamsTest, BatchesUsingAParameterSet) {
    UserRegistry().WriteString("TColPSUserBatch", "B1",
                               "39448.5;ed;d;actSearchPeaks;Fine;actBatchWordReport;Monthly;actBatchRichTextReport;Monthly;");
    UserRegistry().WriteString("TColPSUserBatch", "a2", "39448.5;ed;d;actSearchPeaks;fine;actSmoothing;Fine;actSearchPeaks;FINE;");
    const auto batches = TColPSUserBatch::Create(UserRegistry());
    // In name order, once per matching step; set names without regard to case.
    EXPECT_EQ(batches->GetBatchesUsingParameterSet("actSearchPeaks", "Fine"), (Names{"a2", "a2", "B1"}));
    // The two report steps run report definitions.
    EXPECT_EQ(batches->GetBatchesUsingParameterSet("actReportSettings", "monthly"), (Names{"B1", "B1"}));
    EXPECT_EQ(batches->GetBatchesUsingParameterSet("actBatchWordReport", "Monthly"), Names{});
    // Action names are exact.
    EXPECT_EQ(batches->GetBatchesUsingParameterSet("actsearchpeaks", "Fine"), Names{});
    EXPECT_EQ(batches->GetBatchesUsingParameterSet("actCorrectBackground", "Default"), (Names{"Default"}));
}

}  // namespace
}  // namespace qv

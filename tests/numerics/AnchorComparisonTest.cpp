#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "numerics/AnchorComparison.h"

namespace qv {
namespace {

// 20 counts at 10.0, 10.5, .., 19.5.
const std::vector<std::int32_t> kCounts = {50, 40, 60, 45, 300, 900, 350, 55, 41, 42,
                                           43, 500, 44, 46, 30, 47, 48, 49, 51, 52};

TEST(AnchorComparison, MaxCountsInRange) {
    EXPECT_EQ(MaxCountsInRange(kCounts, 10, 12, 10, 0.5f), 60);    // indices 0..3
    EXPECT_EQ(MaxCountsInRange(kCounts, 12, 14.5f, 10, 0.5f), 900);  // 4..8
    EXPECT_EQ(MaxCountsInRange(kCounts, 13.5f, 15, 10, 0.5f), 55);   // 7..9, not 11
    // A range reaching beyond either end takes the part inside; none inside gives 0.
    EXPECT_EQ(MaxCountsInRange(kCounts, 8, 11.5f, 10, 0.5f), 60);    // indices -4..2: 0..2
    EXPECT_EQ(MaxCountsInRange(kCounts, 19, 30, 10, 0.5f), 52);
    EXPECT_EQ(MaxCountsInRange(kCounts, 30, 40, 10, 0.5f), 0);
    // A range beginning before the scan and covering it whole reaches its last point too
    // (a fit range of the multi-scan view wider than the anchor).
    const std::vector<std::int32_t> risingToTheEnd = {1, 2, 3, 4, 5, 6, 7, 8, 9, 99};
    EXPECT_EQ(MaxCountsInRange(risingToTheEnd, 7, 20, 10, 1), 99);  // indices -3..9
    EXPECT_EQ(MaxCountsInRange(kCounts, 5, 7, 10, 0.5f), 0);
    EXPECT_EQ(MaxCountsInRange(kCounts, 12, 12, 10, 0.5f), 0);
    EXPECT_EQ(MaxCountsInRange(kCounts, 12, 14, 10, 0), 0);
    EXPECT_EQ(MaxCountsInRange({}, 12, 14, 10, 0.5f), 0);
    const std::vector<std::int32_t> negative = {-5, -3, -9};
    EXPECT_EQ(MaxCountsInRange(negative, 0, 3, 0, 1), -3);

    EXPECT_FLOAT_EQ(MaxCountsRatio(kCounts, kCounts, 10, 20, 10, 0.5f, 10, 0.5f), 1);
    EXPECT_EQ(MaxCountsDifference(kCounts, kCounts, 10, 20, 10, 0.5f, 10, 0.5f), 0);
    // The second scan on a grid starting at 8: its largest count in 12..14.5 is 500.
    EXPECT_FLOAT_EQ(MaxCountsRatio(kCounts, kCounts, 12, 14.5f, 10, 0.5f, 8, 0.5f), 900.0f / 500.0f);
    EXPECT_EQ(MaxCountsDifference(kCounts, kCounts, 12, 14.5f, 10, 0.5f, 8, 0.5f), 400);
    EXPECT_THROW(MaxCountsRatio(kCounts, kCounts, 10, 20, 10, 0.5f, 50, 0.5f), Exception);
}

TEST(AnchorComparison, BackgroundLevelIsTheMeanOfTheTenSmallestCounts) {
    // At most 10 counts: the mean of all of them, whatever the range.
    const std::vector<std::int32_t> five = {10, 20, 30, 40, 50};
    EXPECT_FLOAT_EQ(BackgroundLevel(five, 100, 200, 0, 1), 30);
    // The 10 smallest of the 20: 30, 40, 41, 42, 43, 44, 45, 46, 47, 48.
    EXPECT_FLOAT_EQ(BackgroundLevel(kCounts, 10, 19.5f, 10, 0.5f), 42.6f);
    // Both ends included: 12.0 .. 14.0 are indices 4..8 (300, 900, 350, 55, 41).
    EXPECT_FLOAT_EQ(BackgroundLevel(kCounts, 12, 14, 10, 0.5f), (300 + 900 + 350 + 55 + 41) / 5.0f);
    EXPECT_FLOAT_EQ(BackgroundLevel(kCounts, 40, 50, 10, 0.5f), 0);
    EXPECT_FLOAT_EQ(BackgroundLevel({}, 0, 1, 0, 1), 0);

    EXPECT_FLOAT_EQ(BackgroundLevelRatio(kCounts, five, 10, 19.5f, 10, 0.5f, 0, 1), 42.6f / 30);
    EXPECT_EQ(BackgroundLevelDifference(kCounts, five, 10, 19.5f, 10, 0.5f, 0, 1), 13);
    EXPECT_THROW(BackgroundLevelRatio(kCounts, kCounts, 10, 19.5f, 10, 0.5f, 50, 0.5f), Exception);
}

// A peak search that finds, in each scan, the peaks listed for its start position, and records
// what it was asked.
class FakePeakSearch : public PeakSearchService {
public:
    std::map<float, std::vector<float>> positions;
    struct Call {
        std::size_t counts;
        float step, start, end;
        std::string set;
    };
    std::vector<Call> calls;

    TDynamicPeaksInfoarray SearchPeaks(const TDynamicIntegerarray& Counts, float Step, float Start, float End,
                                       const std::string& ParameterSetName) override {
        calls.push_back({Counts.size(), Step, Start, End, ParameterSetName});
        TDynamicPeaksInfoarray found;
        for (float p : positions[Start]) {
            TPeaksInfo peak;
            peak.Position = p;
            peak.Height = 100;
            found.push_back(peak);
        }
        return found;
    }
};

class MeanPeakShiftTest : public ::testing::Test {
protected:
    float Shift(float tolerance) {
        return MeanPeakShift(search_, anchor_, second_, 0.02f, 10, 50, 0.01f, 11, 49, 15, 45, tolerance);
    }

    RecordingNotifier notifier_;
    ScopedThreadNotifier scope_{notifier_};
    FakePeakSearch search_;
    TDynamicIntegerarray anchor_ = TDynamicIntegerarray(2001, 1);
    TDynamicIntegerarray second_ = TDynamicIntegerarray(3801, 2);
};

TEST_F(MeanPeakShiftTest, MeanDifferenceOfPairedPeaks) {
    search_.positions[10] = {12, 20, 30, 40};
    search_.positions[11] = {20, 30, 40, 46};
    EXPECT_FLOAT_EQ(Shift(0.1f), 0);
    ASSERT_EQ(search_.calls.size(), 2u);
    EXPECT_EQ(search_.calls[0].counts, 2001u);
    EXPECT_FLOAT_EQ(search_.calls[0].step, 0.02f);
    EXPECT_FLOAT_EQ(search_.calls[0].end, 50);
    EXPECT_EQ(search_.calls[0].set, "Default");
    EXPECT_EQ(search_.calls[1].counts, 3801u);
    EXPECT_FLOAT_EQ(search_.calls[1].start, 11);
    EXPECT_FLOAT_EQ(search_.calls[1].end, 49);

    // The second scan 0.05 higher: anchor minus second.
    search_.positions[11] = {20.05f, 30.05f, 40.05f};
    EXPECT_NEAR(Shift(0.1f), -0.05, 1e-5);
    // Each anchor peak takes the nearest partner within the tolerance; an unpaired one is left
    // out (40 has none within 0.1), and a peak outside 15..45 is never looked at.
    search_.positions[11] = {19.9f, 20.02f, 30.06f, 40.2f, 14.99f};
    search_.positions[10] = {15.0f, 20, 30, 40};
    EXPECT_NEAR(Shift(0.1f), (-0.02 - 0.06) / 2, 1e-5);
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(MeanPeakShiftTest, EachMissingListIsAnError) {
    struct Case {
        std::vector<float> anchor, second;
        const char* message;
        std::size_t searches;
    };
    const Case cases[] = {
        {{}, {20}, "No peaks found in used range of anchor scan.", 1},
        {{12, 48}, {20}, "No peaks found in used range of anchor scan.", 1},
        {{20}, {}, "No peaks found in used range of second scan.", 2},
        {{20}, {20.5f}, "No matching peaks found.", 2},
    };
    for (const Case& c : cases) {
        search_.positions[10] = c.anchor;
        search_.positions[11] = c.second;
        search_.calls.clear();
        notifier_.Clear();
        EXPECT_EQ(Shift(0.1f), 0);
        EXPECT_EQ(search_.calls.size(), c.searches);
        const std::vector<Message> errors = notifier_.Messages(MsgKind::Error);
        ASSERT_EQ(errors.size(), 1u) << c.message;
        EXPECT_EQ(errors[0].text, c.message);
    }
}

TEST(PeakPositionsInRange, AppendsInInputOrder) {
    TDynamicPeaksInfoarray found(4);
    found[0].Position = 30;
    found[1].Position = 10;
    found[2].Position = 45;
    found[3].Position = 20;
    TDynamicSinglearray positions = {1};
    PeakPositionsInRange(found, positions, 20, 45);
    EXPECT_EQ(positions, (TDynamicSinglearray{1, 30, 45, 20}));
}

}  // namespace
}  // namespace qv

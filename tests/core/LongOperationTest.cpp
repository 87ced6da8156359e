#include "core/LongOperation.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/Errors.h"

namespace qv {
namespace {

using Kind = RecordingNotifier::Kind;

std::vector<RecordingNotifier::Event> ProgressEvents(const RecordingNotifier& n) {
    std::vector<RecordingNotifier::Event> events;
    for (const auto& e : n.Events())
        if (e.kind == Kind::Progress) events.push_back(e);
    return events;
}

// A quick operation shows nothing; one that runs longer than half a second shows its progress
// from then on and ends it when it ends.
TEST(LongOperationTest, ProgressAppearsAfterHalfASecondAndEndsWithTheOperation) {
    RecordingNotifier n;
    double now = 100;
    {
        LongOperation quick("Quick", 10, n, [&now] { return now; });
        now += 0.49;
        EXPECT_FALSE(quick.Step(5));
        EXPECT_FALSE(quick.Shown());
    }
    EXPECT_TRUE(n.Events().empty());

    {
        LongOperation slow("Slow", 10, n, [&now] { return now; });
        EXPECT_FALSE(slow.Step(3));
        now += 0.5;
        EXPECT_FALSE(slow.Step(4));
        EXPECT_TRUE(slow.Shown());
        EXPECT_FALSE(slow.Step(9));
    }
    const auto events = ProgressEvents(n);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].text, "Slow");
    EXPECT_EQ(events[0].position, 0);  // the start, at the position reached
    EXPECT_EQ(events[0].maximum, 10);
    EXPECT_EQ(events[1].position, 4);
    EXPECT_EQ(events[2].position, 9);
    EXPECT_EQ(events[3].maximum, 0);  // the end

    // Without a measure: a bar of one step.
    n.Clear();
    {
        LongOperation uncounted("Reading", 0, n, [&now] { return now; });
        now += 1;
        EXPECT_FALSE(uncounted.Cancelled());
    }
    ASSERT_EQ(ProgressEvents(n).size(), 2u);
    EXPECT_EQ(ProgressEvents(n)[0].maximum, 1);
}

// The end of the display runs in a destructor: a failed consistency check there is shown, not
// lost; an ordinary failure to end the display is dropped.
// An operation made without a clock of its own reads the one a ScopedOperationClock installed
// (the innermost while they nest), and the steady clock again once none is left.
TEST(LongOperationTest, OperationsWithoutAClockReadTheInstalledOne) {
    RecordingNotifier n;
    double outer = -1000, inner = -5000;  // before any reading of the steady clock
    {
        const ScopedOperationClock installOuter([&outer] { return outer; });
        {
            const ScopedOperationClock installInner([&inner] { return inner; });
            LongOperation op("Inner", 10, n);
            outer += 1;  // not the clock this operation reads
            EXPECT_FALSE(op.Step(1));
            EXPECT_FALSE(op.Shown());
            inner += 0.5;
            EXPECT_FALSE(op.Step(2));
            EXPECT_TRUE(op.Shown());
        }
        LongOperation op("Outer", 10, n);
        EXPECT_FALSE(op.Step(1));
        EXPECT_FALSE(op.Shown());
        outer += 0.5;
        EXPECT_FALSE(op.Step(2));
        EXPECT_TRUE(op.Shown());
    }
    const double before = LongOperation::SteadySeconds();
    const double read = LongOperation::DefaultClock()();
    EXPECT_GE(read, before);  // the steady clock, not one of the installed ones
}

TEST(LongOperationTest, ADefectAtTheEndOfTheDisplayIsShown) {
    class FailingEnd : public RecordingNotifier {
    public:
        bool defect = true;
        void Progress(const std::string& caption, long position, long maximum) override {
            if (maximum == 0 && defect) throw AssertionFailure("progress without a start", __FILE__, __LINE__);
            if (maximum == 0) throw Exception("the display is gone");
            RecordingNotifier::Progress(caption, position, maximum);
        }
    };
    for (const bool defect : {true, false}) {
        FailingEnd n;
        n.defect = defect;
        double now = 100;
        {
            LongOperation slow("Slow", 10, n, [&now] { return now; });
            now += 1;
            EXPECT_FALSE(slow.Step(1));
        }
        const std::vector<std::string> texts = n.MessageTexts();
        if (defect) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find("progress without a start"), std::string::npos) << texts[0];
            EXPECT_EQ(n.Messages(MsgKind::Error).size(), 1u);
        } else {
            EXPECT_TRUE(texts.empty());
        }
    }
}

TEST(LongOperationTest, TheUsersStopIsTheNotifiersCancel) {
    RecordingNotifier n;
    double now = 0;
    LongOperation op("Work", 3, n, [&now] { return now; });
    EXPECT_FALSE(op.Cancelled());
    n.SetCancelRequested(true);
    EXPECT_TRUE(op.Cancelled());
    EXPECT_TRUE(op.Step(1));
}

// A pass shows its share of the bar as it goes and asks for the stop every kUnitsPerLook units:
// the stop comes at the next look, not at the end of the pass. Without an operation a pass only
// counts.
TEST(LongOperationTest, APassShowsItsShareAndStopsAtTheNextLook) {
    RecordingNotifier n;
    double now = 0;
    LongOperation op("Search", 0, n, [&now] { return now += 1; });
    PassProgress pass(&op);
    pass.Pass(20, 70, 100000);
    for (int i = 0; i < 100000; ++i) pass.Point();
    std::vector<long> positions;
    for (const auto& e : ProgressEvents(n))
        if (e.maximum == 100) positions.push_back(e.position);
    ASSERT_GE(positions.size(), 20u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions[0], 0);  // the bar of the new measure starts
    EXPECT_GE(positions[1], 20);
    EXPECT_GE(positions.back(), 69);
    EXPECT_LE(positions.back(), 70);

    n.SetCancelRequested(true, 5);
    pass.Pass(0, 100, 1e6);
    long points = 0;
    EXPECT_THROW(
        for (; points < 1000000; ++points) pass.Point(), OperationStopped);
    EXPECT_EQ(points, 6 * static_cast<long>(PassProgress::kUnitsPerLook) - 1);

    PassProgress alone(nullptr);
    alone.Pass(0, 100, 10);
    for (int i = 0; i < 100000; ++i) alone.Add(3);
}

}  // namespace
}  // namespace qv

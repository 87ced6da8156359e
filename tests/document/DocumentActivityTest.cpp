// What a document is doing: which activity may follow which, what a refused change leaves, and
// what each activity holds back.
#include <set>
#include <string>
#include <utility>

#include "DocumentFixture.h"

namespace qv {
namespace {

using test::DocumentTest;
using test::MakeScan;
using A = DocumentActivity;

constexpr A kActivities[] = {A::Idle,       A::Treatment,          A::AnchorTool,        A::LabelPeaks,
                             A::Batch,      A::ProfileFit,         A::ProfileFitStopping, A::SearchMatchDialog,
                             A::PatternWindow, A::FindWindow};

std::string ActivityName(A a) {
    switch (a) {
    case A::Idle: return "Idle";
    case A::Treatment: return "Treatment";
    case A::AnchorTool: return "AnchorTool";
    case A::LabelPeaks: return "LabelPeaks";
    case A::Batch: return "Batch";
    case A::ProfileFit: return "ProfileFit";
    case A::ProfileFitStopping: return "ProfileFitStopping";
    case A::SearchMatchDialog: return "SearchMatchDialog";
    case A::PatternWindow: return "PatternWindow";
    case A::FindWindow: return "FindWindow";
    }
    return "?";
}

class DocumentActivities : public DocumentTest {
protected:
    // The document doing From, reached the way the program reaches it.
    void Reach(Document& d, A From) {
        ASSERT_EQ(d.Activity(), A::Idle);
        if (From == A::Idle) return;
        if (From == A::ProfileFitStopping) {
            ASSERT_TRUE(d.Begin(A::ProfileFit));
        }
        ASSERT_TRUE(d.Begin(From));
        ASSERT_EQ(d.Activity(), From);
    }
    void BackToIdle(Document& d) {
        if (d.Activity() != A::Idle) {
            ASSERT_TRUE(d.End(d.Activity() == A::ProfileFitStopping ? A::ProfileFit : d.Activity()));
        }
    }
};

TEST_F(DocumentActivities, OnlyTheListedChangesBeginAndARefusedOneChangesNothing) {
    // Every change Begin makes. Anything else is refused: Begin answers false and the document
    // goes on doing what it did.
    std::set<std::pair<A, A>> allowed = {
        {A::ProfileFit, A::ProfileFitStopping},  // the fit is told to stop after its cycle
        {A::PatternWindow, A::FindWindow},       // the last retrieval window closed, the find window stays
        {A::FindWindow, A::PatternWindow},       // a retrieval window opened beside the find window
    };
    for (A to : kActivities)
        if (to != A::Idle && to != A::ProfileFitStopping) allowed.insert({A::Idle, to});

    auto c = NewDocument();
    Document& d = c->Doc();
    for (A from : kActivities) {
        for (A to : kActivities) {
            SCOPED_TRACE(ActivityName(from) + " -> " + ActivityName(to));
            Reach(d, from);
            const bool want = allowed.count({from, to}) > 0;
            EXPECT_EQ(ActivityMayBegin(from, to), want);
            EXPECT_EQ(d.Begin(to), want);
            EXPECT_EQ(d.Activity(), want ? to : from);
            BackToIdle(d);
        }
    }
}

TEST_F(DocumentActivities, OnlyWhatRunsEndsSoALateOrSecondEndLeavesOthersAlone) {
    auto c = NewDocument();
    Document& d = c->Doc();
    for (A from : kActivities) {
        for (A what : kActivities) {
            SCOPED_TRACE("doing " + ActivityName(from) + ", ending " + ActivityName(what));
            Reach(d, from);
            const bool want = from != A::Idle && (what == from || (from == A::ProfileFitStopping && what == A::ProfileFit));
            EXPECT_EQ(d.End(what), want);
            EXPECT_EQ(d.Activity(), want ? A::Idle : from);
            BackToIdle(d);
        }
    }
    // Ended twice: the second end is refused.
    ASSERT_TRUE(d.Begin(A::Batch));
    EXPECT_TRUE(d.End(A::Batch));
    EXPECT_FALSE(d.End(A::Batch));
}

TEST_F(DocumentActivities, WhatEachActivityHoldsBack) {
    struct Row {
        A activity;
        bool busy, keepsWindowOpen, viewsMayChange, fitting;
    };
    const Row rows[] = {
        {A::Idle, false, false, false, false},
        {A::Treatment, true, true, false, false},
        {A::AnchorTool, true, true, false, false},
        {A::LabelPeaks, true, true, false, false},
        {A::Batch, true, false, false, false},
        {A::ProfileFit, true, true, false, true},
        {A::ProfileFitStopping, true, true, false, false},
        {A::SearchMatchDialog, true, false, false, false},
        {A::PatternWindow, true, false, true, false},
        {A::FindWindow, true, false, false, false},
    };
    auto c = NewDocument();
    Document& d = c->Doc();
    for (const Row& r : rows) {
        SCOPED_TRACE(ActivityName(r.activity));
        Reach(d, r.activity);
        EXPECT_EQ(d.Busy(), r.busy);
        EXPECT_EQ(d.HasClosingBlocker(), r.keepsWindowOpen);
        EXPECT_EQ(d.ModelessDialogOpen(), r.viewsMayChange);
        EXPECT_EQ(d.ProfileFitting(), r.fitting);
        BackToIdle(d);
    }
}

// A busy document starts no other work, and work of its own that needs no activity (clipping
// the range) leaves the running one in place.
TEST_F(DocumentActivities, ABusyDocumentStartsNothingElse) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/Quartz.RD", 5, 0.5f, 131);
    d.PeakTable->NOOFPEAKS = 1;
    d.PeakTable->TWOTHETA[1] = 30;
    ASSERT_TRUE(d.Begin(A::SearchMatchDialog));
    c->Processing().StartTreatment("actSmoothing");
    c->Toolbox().ToggleProfileFitting();
    c->Toolbox().StartLabelPeaks({});
    EXPECT_FALSE(c->Processing().ExecuteUserBatch("Default", {}));
    EXPECT_EQ(d.Activity(), A::SearchMatchDialog);
    EXPECT_EQ(c->Processing().RunningTreatment(), nullptr);

    ASSERT_TRUE(d.End(A::SearchMatchDialog));
    ASSERT_TRUE(d.Begin(A::Batch));
    d.Scans[0].STARTPOSITION = 10;
    d.Scans[0].ADDON = 10;
    d.Scans[0].NOOFDATAPOINTS = 101;
    c->Processing().ClipRange();
    EXPECT_EQ(d.Scans[0].STARTPOSITIONORG, 10.0f);  // clipped
    EXPECT_EQ(d.Activity(), A::Batch);
}

}  // namespace
}  // namespace qv

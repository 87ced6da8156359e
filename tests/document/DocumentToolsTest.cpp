// Peak labelling and the anchor tools on a document: start, the tools' events, and the queued
// end that writes back with one undo step or restores.
#include "DocumentFixture.h"
#include "core/Anodes.h"
#include "core/Enums.h"
#include "refdb/ReferencePattern.h"
#include "treatments/AdjustToAnchor.h"
#include "treatments/CombineWithAnchor.h"
#include "treatments/LabelPeaks.h"

namespace qv {
namespace {

using test::DocumentTest;
using test::MakeScan;

class DocumentTools : public DocumentTest {
protected:
    // Runs every queued call (the tools' ends).
    static void Drain(DocumentController& c) {
        for (int guard = 0; c.RunQueuedCalls(); ++guard) ASSERT_LT(guard, 100);
    }
    static std::string LabelValues(const Document& d) {
        return d.LabelPeaksSet ? d.LabelPeaksSet->GetParameterValues() : std::string("(none)");
    }
    // A document of an anchor (10..20) and two further scans, one of them outside 30..40.
    std::unique_ptr<DocumentController> AnchorDocument() {
        auto c = NewDocument();
        Document& d = c->Doc();
        d.Scans[0] = MakeScan("/data/a.RD", 10, 0.5f, 21);
        d.Scans.push_back(MakeScan("/data/b.RD", 10, 0.5f, 21));
        d.Scans.push_back(MakeScan("/data/c.RD", 30, 0.5f, 21));
        d.Scans[0].NOOFADDITIONALSCANS = 2;
        d.Views.MainView = kViewAnalyze;
        return c;
    }
};

TEST_F(DocumentTools, CancelledLabellingRestoresTheSettingsWithoutAnUndoStep) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.LabelPeaksSet = std::make_unique<TPSLabelPeaks>();
    d.LabelPeaksSet->LabelText = "before";
    const std::string before = LabelValues(d);

    c->Toolbox().StartLabelPeaks();
    TLabelPeaks* tool = c->Toolbox().LabelPeaksTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(d.Busy());
    d.Modified = false;              // no save question: only the tool may keep the window
    EXPECT_FALSE(c->CloseQuery());  // refused while the tool runs
    EXPECT_TRUE(notifier_.MessageTexts().empty());
    tool->Form->LabelTypeClick(3, !tool->Form->LabelChecked[3]);
    tool->Form->LabelTypeClick(5, !tool->Form->LabelChecked[5]);
    EXPECT_NE(LabelValues(d), before);  // applied at once
    EXPECT_TRUE(d.Modified);

    tool->Form->cmdCloseClick();
    EXPECT_NE(c->Toolbox().LabelPeaksTool(), nullptr);  // freed only by the queued end
    Drain(*c);
    EXPECT_EQ(c->Toolbox().LabelPeaksTool(), nullptr);
    EXPECT_EQ(LabelValues(d), before);
    EXPECT_EQ(d.LabelPeaksSet->LabelText, "before");
    EXPECT_FALSE(d.CanUndo());
    EXPECT_FALSE(d.Busy());
    EXPECT_FALSE(d.HasClosingBlocker());
}

TEST_F(DocumentTools, LookingAtTheLabelSettingsAndCancellingLeavesTheDocumentUnchanged) {
    // Opening the dialog shows the settings (which reaches the document as a change); with
    // Cancel the document is as it was and asks for no saving.
    for (const bool modifiedBefore : {false, true}) {
        auto c = NewDocument();
        Document& d = c->Doc();
        d.LabelPeaksSet = std::make_unique<TPSLabelPeaks>();
        d.Modified = modifiedBefore;
        c->Toolbox().StartLabelPeaks();
        TLabelPeaks* tool = c->Toolbox().LabelPeaksTool();
        ASSERT_NE(tool, nullptr);
        tool->Form->LabelTypeClick(3, !tool->Form->LabelChecked[3]);
        tool->Form->cmdCloseClick();
        Drain(*c);
        EXPECT_EQ(d.Modified, modifiedBefore);
    }
}

TEST_F(DocumentTools, AcceptedLabellingIsOneUndoStepHoldingTheOldSettings) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/s.CAF", 10, 0.5f, 5);
    ASSERT_EQ(d.LabelPeaksSet, nullptr);  // a document without settings gets the defaults
    c->Toolbox().StartLabelPeaks();
    ASSERT_NE(d.LabelPeaksSet, nullptr);
    const std::string defaults = LabelValues(d);
    TLabelPeaks* tool = c->Toolbox().LabelPeaksTool();
    tool->Form->LabelTypeClick(2, !tool->Form->LabelChecked[2]);
    const std::string edited = LabelValues(d);
    ASSERT_NE(edited, defaults);
    EXPECT_EQ(d.LabelPeaksSet->ModificationEditor, "tester");  // stamped at each change
    EXPECT_EQ(d.LabelPeaksSet->ModificationTime, clock_.Now());
    tool->Form->cmdAcceptClick();
    Drain(*c);

    EXPECT_EQ(LabelValues(d), edited);
    EXPECT_EQ(d.UndoStack[0].Caption, "Label Peaks");
    EXPECT_EQ(d.UndoStack[1].Caption, "");
    EXPECT_EQ(mainWindow_.undoCaption, "Undo Label Peaks");
    EXPECT_TRUE(mainWindow_.undoEnabled);  // enabled again once the tool has ended
    ASSERT_FALSE(d.FileInfo.PROCESSLOG.empty());
    EXPECT_EQ(d.FileInfo.PROCESSLOG.back().substr(0, 12), "Label Peaks;");
    EXPECT_EQ(d.LabelPeaksSetBackup, nullptr);

    c->ExecuteUndo();
    EXPECT_EQ(LabelValues(d), "(none)");  // the document had no settings before the tool
}

TEST_F(DocumentTools, DeleteAllTextIsAnUndoStepEvenWithoutAnnotations) {
    auto c = NewDocument();
    Document& d = c->Doc();
    c->Toolbox().DeleteAllText();
    EXPECT_EQ(d.UndoStack[0].Caption, "Delete Text");
    TTextLine line;
    line.Text = "x";
    d.Lettering.Lines.push_back(line);
    d.Lettering.Lines.push_back(line);
    c->Toolbox().DeleteAllText();
    EXPECT_TRUE(d.Lettering.Lines.empty());
    c->ExecuteUndo();
    EXPECT_EQ(d.Lettering.Lines.size(), 2u);
}

TEST_F(DocumentTools, DeleteAllTextWaitsForTheRunningTool) {
    // A snapshot taken while the labelling tool runs would hold its unfinished settings, which
    // undoing it after a Cancel would bring back.
    auto c = NewDocument();
    Document& d = c->Doc();
    d.LabelPeaksSet = std::make_unique<TPSLabelPeaks>();
    const std::string before = LabelValues(d);
    TTextLine line;
    line.Text = "x";
    d.Lettering.Lines.push_back(line);
    c->Toolbox().StartLabelPeaks();
    TLabelPeaks* tool = c->Toolbox().LabelPeaksTool();
    ASSERT_NE(tool, nullptr);
    tool->Form->LabelTypeClick(3, !tool->Form->LabelChecked[3]);
    c->Toolbox().DeleteAllText();
    EXPECT_EQ(d.Lettering.Lines.size(), 1u);
    EXPECT_FALSE(d.CanUndo());
    tool->Form->cmdCloseClick();
    Drain(*c);
    EXPECT_EQ(LabelValues(d), before);
    EXPECT_FALSE(d.CanUndo());
}

TEST_F(DocumentTools, AdjustStartsOnTheScanOfTheSelectedRowWithItsOverlap) {
    struct Case {
        std::int32_t row;
        std::int32_t selected;
    };
    for (const Case& k : {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{9, 1}}) {
        auto c = AnchorDocument();
        c->Toolbox().StartAdjustToAnchor(k.row);
        TAdjustToAnchor* tool = c->Toolbox().AdjustToAnchorTool();
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->SelectedScan, k.selected) << "row " << k.row;
        EXPECT_EQ(tool->Form->SelectedScan, k.selected);
        EXPECT_EQ(tool->FileNames, (TDynamicStringarray{"/data/b.RD", "/data/c.RD"}));
        EXPECT_EQ(tool->Overlaps, (std::vector<bool>{true, false}));  // c lies wholly outside 10..20
        EXPECT_EQ(tool->FitRangeStart, 10);
        EXPECT_EQ(tool->FitRangeEnd, 20);
        if (k.selected == 1) {
            // The scan outside the shown range cannot be adjusted, and the tool says so.
            EXPECT_EQ(notifier_.MessageTexts(),
                      std::vector<std::string>{"The selected scan has no overlap with anchor, adjust not possible"});
        }
        notifier_.Clear();
        c->Doc().Modified = false;
        EXPECT_FALSE(c->CloseQuery());
        EXPECT_TRUE(notifier_.MessageTexts().empty());
        tool->Form->cmdCloseClick();
        c->RunQueuedCalls();
        EXPECT_EQ(c->Toolbox().AdjustToAnchorTool(), nullptr);
        EXPECT_FALSE(c->Doc().Busy());
    }
}

TEST_F(DocumentTools, AdjustPreviewsInTheAnalysisViewAndWritesBackOnAccept) {
    auto c = AnchorDocument();
    Document& d = c->Doc();
    d.Views.MainView = kView2D;
    d.MultiXStart = 0;
    d.MultiXEnd = 100;
    c->Toolbox().StartAdjustToAnchor(2);
    TAdjustToAnchor* tool = c->Toolbox().AdjustToAnchorTool();
    EXPECT_EQ(tool->Overlaps, (std::vector<bool>{true, true}));  // the multi-scan range counts in 2D
    EXPECT_EQ(tool->AdjustedCounts, d.Scans[1].IOBS);           // the chosen scan was handed over
    tool->Form->ScaleFactor = 2;  // typed, then "Adjust"
    tool->Form->cmdPreviewClick();
    EXPECT_EQ(view_.switches, (std::vector<std::uint8_t>{kViewAnalyze}));
    EXPECT_EQ(d.Scans[0].IPREVIEW.front(), 200);
    EXPECT_FLOAT_EQ(d.Scans[0].PREVIEWSTEP, 0.5f);
    tool->Form->cmdAcceptClick();
    Drain(*c);

    EXPECT_EQ(d.Scans[1].IOBS.front(), 200);
    EXPECT_EQ(d.Scans[1].IOBS.back(), 240);
    EXPECT_EQ(d.Scans[2].IOBS.front(), 100);  // the other scan is left alone
    EXPECT_TRUE(d.Scans[0].IPREVIEW.empty());
    EXPECT_EQ(d.UndoStack[0].Caption, "Adjust to Anchor;File nam");
    EXPECT_NE(d.FileInfo.PROCESSLOG.back().find("Scale factor = \"2.000\""), std::string::npos);
    EXPECT_FALSE(d.Busy());
    c->ExecuteUndo();
    EXPECT_EQ(d.Scans[1].IOBS.front(), 100);
}

TEST_F(DocumentTools, AShiftedScanKeepsItsShownRangeOnItsOwnPoints) {
    // b.RD (10..20, step 0.5) shows 11..19 (points 2..18); shifted by +0.5 it shows the same
    // points at 11.5..19.5, so that it fits its data when it becomes the anchor.
    auto c = AnchorDocument();
    Document& d = c->Doc();
    TMeasurementParameter& b = d.Scans[1];
    b.ADDON = 2;
    b.NOOFDATAPOINTS = 17;
    b.STARTPOSITION = 11;
    b.ENDPOSITION = 19;
    c->Toolbox().StartAdjustToAnchor(2);
    TAdjustToAnchor* tool = c->Toolbox().AdjustToAnchorTool();
    ASSERT_NE(tool, nullptr);
    tool->Form->AngleShift = 0.5f;
    tool->Form->cmdPreviewClick();
    tool->Form->cmdAcceptClick();
    Drain(*c);
    EXPECT_FLOAT_EQ(b.STARTPOSITIONORG, 10.5f);
    EXPECT_FLOAT_EQ(b.ENDPOSITIONORG, 20.5f);
    EXPECT_FLOAT_EQ(b.STARTPOSITION, 11.5f);
    EXPECT_FLOAT_EQ(b.ENDPOSITION, 19.5f);
    EXPECT_EQ(b.ADDON, 2);
    EXPECT_EQ(b.NOOFDATAPOINTS, 17);
    c->ExecuteUndo();
    EXPECT_FLOAT_EQ(d.Scans[1].STARTPOSITION, 11);
}

TEST_F(DocumentTools, CombineAsksBeforeDroppingPeaksAndKeepsTheOldAnchor) {
    for (const MsgButton answer : {mbCancel, mbYes}) {
        auto c = AnchorDocument();
        Document& d = c->Doc();
        d.PeakTable->NOOFPEAKS = 1;
        d.PeakTable->TWOTHETA[1] = 12;
        // An accepted pattern with a line at 12 degrees: the residue follows the combined counts.
        d.Options.RADIATION = 1.540598f;
        TAcceptedPattern accepted;
        accepted.Pattern = NewReferencePattern();
        accepted.Pattern->SetReferenceCode("00-001-0001");
        accepted.Pattern->AddLine(TwoThetaToD(12, d.Options.RADIATION), 100, 1, 0, 0);
        accepted.ScaleFactor = 0.1;
        accepted.VISIBLE = true;
        d.SearchParameter.Patterns.push_back(std::move(accepted));
        c->Toolbox().StartCombineWithAnchor();
        TCombineWithAnchor* tool = c->Toolbox().CombineWithAnchorTool();
        ASSERT_NE(tool, nullptr);
        tool->Form->ScanIndex = 0;  // b.RD, on the anchor's grid
        tool->Form->cmdAddToListClick();
        tool->Form->cmdCombineClick();
        EXPECT_EQ(d.Scans[0].IPREVIEW.front(), 200);  // the preview of the sum
        notifier_.Answer(answer);
        tool->Form->cmdAcceptClick();
        Drain(*c);
        const std::vector<std::string> asked = notifier_.MessageTexts();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "This action will delete all peaks in the document.\rAre you sure to continue?");
        notifier_.Clear();
        EXPECT_FALSE(d.Busy());
        EXPECT_TRUE(d.Scans[0].IPREVIEW.empty());
        if (answer == mbCancel) {
            EXPECT_EQ(d.Scans.size(), 3u);
            EXPECT_EQ(d.PeakTable->NOOFPEAKS, 1);
            EXPECT_EQ(d.Scans[0].IOBS.front(), 100);
            EXPECT_FALSE(d.CanUndo());
            continue;
        }
        ASSERT_EQ(d.Scans.size(), 4u);
        EXPECT_EQ(d.Scans[0].SCANNAME, "/data/Comb_a.RD");
        EXPECT_EQ(d.Scans[0].NOOFADDITIONALSCANS, 3);
        EXPECT_EQ(d.Scans[0].IOBS.front(), 200);
        EXPECT_EQ(d.Scans[1].SCANNAME, "/data/a.RD");
        EXPECT_EQ(d.Scans[1].IOBS.front(), 100);
        EXPECT_EQ(d.Scans[2].SCANNAME, "/data/b.RD");
        EXPECT_EQ(d.Scans[3].SCANNAME, "/data/c.RD");
        EXPECT_EQ(d.PeakTable->NOOFPEAKS, 0);
        ASSERT_EQ(d.Scans[0].IRESIDUAL.size(), d.Scans[0].IOBS.size());
        EXPECT_EQ(d.Scans[0].IRESIDUAL.back(), d.Scans[0].IOBS.back());  // far from the line
        EXPECT_LT(d.Scans[0].IRESIDUAL[4], d.Scans[0].IOBS[4]);          // at 12 degrees
        EXPECT_EQ(d.UndoStack[0].Caption, "Combine With Anchor");
        EXPECT_EQ(d.FileInfo.PROCESSLOG.back().substr(0, 20), "Combine With Anchor;");
        ASSERT_FALSE(d.FileInfo.PROCESSHISTORY.empty());
        EXPECT_EQ(d.FileInfo.PROCESSHISTORY.back().substr(0, 20), "Combine With Anchor;");
        c->ExecuteUndo();
        EXPECT_EQ(d.Scans.size(), 3u);
        EXPECT_EQ(d.PeakTable->NOOFPEAKS, 1);
    }
}

TEST_F(DocumentTools, ToolsNeedAFurtherScanAndAnIdleDocument) {
    auto c = NewDocument();
    c->Toolbox().StartAdjustToAnchor(2);
    c->Toolbox().StartCombineWithAnchor();
    EXPECT_EQ(c->Toolbox().AdjustToAnchorTool(), nullptr);
    EXPECT_EQ(c->Toolbox().CombineWithAnchorTool(), nullptr);
    auto two = AnchorDocument();
    two->Toolbox().StartLabelPeaks();
    two->Toolbox().StartAdjustToAnchor(2);  // busy with the labelling
    EXPECT_EQ(two->Toolbox().AdjustToAnchorTool(), nullptr);
    EXPECT_EQ(two->Doc().Activity(), DocumentActivity::LabelPeaks);
}

}  // namespace
}  // namespace qv

// The peak-labelling worker and its dialog logic.
#include "TreatmentsFixture.h"
#include "core/UserSettings.h"
#include "treatments/LabelPeaks.h"

namespace qv::test {
namespace {

// Worker and dialog are driven directly through their methods. The queued dispatcher holds
// completion back until a test runs it, while change events are recorded as they arrive, so the
// two kinds of notification can be checked apart.
class LabelPeaksTest : public TreatmentsTest {
protected:
    // The three alignment values differ from one another, so a mix-up between horizontal, vertical
    // and angle shows in the checks. The set's name matters too: the worker picks the set called
    // "Document" when it opens.
    static std::unique_ptr<TPSLabelPeaks> DocumentSet() {
        auto set = std::make_unique<TPSLabelPeaks>();
        set->Name = "Document";
        set->AlignmentHorizontal = 4;
        set->AlignmentVertical = -9;
        set->AlignmentAngle = 30;
        set->RestrictionType = lrFirstPeaks;
        set->RestrictionValue = 20;
        set->LabelTypes.set(2);
        return set;
    }
    // The callbacks capture the fixture and the worker keeps a pointer to its dispatcher, so a
    // wired worker must not outlive the fixture. The tests keep it as a local for that reason.
    void Wire(TLabelPeaks& w) {
        w.PeakCount = 37;
        w.Completion = &dispatcher;
        w.OnCompleted = [this] { ++completions; };
        w.OnChange = [this](TLabelPeaks& s) { angles.push_back(s.GetAlignmentAngle()); };
    }
    QueuedDispatcher dispatcher;
    int completions = 0;
    std::vector<int> angles;  // the angle each change event saw
};

TEST_F(LabelPeaksTest, ShowsTheDocumentSetOrElseDefault) {
    {
        TLabelPeaks w(GetUserSettings(), UserRegistry());
        Wire(w);
        w.AddParameterSet(DocumentSet());
        w.ShowForm();
        const TfrmLabelPeaks& f = *w.Form;
        EXPECT_EQ(f.Caption(), "Label Peaks - [Document]");
        EXPECT_EQ(f.Alignments, (std::array<int, 3>{4, -9, 30}));
        EXPECT_EQ(f.TrackPosition, 4);
        EXPECT_TRUE(f.LabelChecked[1]);  // d-spacing, label type 2
        EXPECT_FALSE(f.AllPeaks);
        EXPECT_EQ(f.FirstPeaks, 20);
        EXPECT_TRUE(f.FirstPeaksEnabled);
        EXPECT_TRUE(f.AcceptEnabled);
        EXPECT_EQ(f.CloseCaption, "Cancel");
        EXPECT_EQ(angles, (std::vector<int>{30}));  // the shown set reached the owner
    }
    TLabelPeaks w(GetUserSettings(), UserRegistry());
    Wire(w);
    // This set differs from the one in the first block by its name alone, so the fall back to
    // "Default" hangs on the name and not on the contents.
    auto other = DocumentSet();
    other->Name = "Other";
    w.AddParameterSet(std::move(other));
    w.ShowForm();
    EXPECT_EQ(w.FColPSLabelPeaks->GetCurrentName(), "Default");
    EXPECT_TRUE(w.Form->AllPeaks);
    EXPECT_EQ(w.Form->FirstPeaks, 37);  // the document's peak count
    EXPECT_FALSE(w.Form->FirstPeaksEnabled);
}

TEST_F(LabelPeaksTest, CheckingAllStoresMinusOneAndShowsThePeakCount) {
    TLabelPeaks w(GetUserSettings(), UserRegistry());
    Wire(w);
    w.AddParameterSet(DocumentSet());
    w.ShowForm();
    TfrmLabelPeaks& f = *w.Form;
    f.AllPeaksClick(true);  // without the focus (filling): nothing stored
    EXPECT_EQ(w.FColPSLabelPeaks->GetCurrentName(), "Document");
    // With the focus on the check box the same click counts as the user's own. It stores the
    // change, and the current set turns from "Document" into "Untitled".
    f.Focus(TfrmLabelPeaks::ctAllPeaks, true);
    f.AllPeaksClick(true);
    EXPECT_EQ(w.FColPSLabelPeaks->GetCurrentName(), "Untitled");
    EXPECT_EQ(w.GetRestrictionValue(), -1);
    EXPECT_EQ(f.FirstPeaks, 37);
    EXPECT_FALSE(f.FirstPeaksEnabled);
    // The other restrictions enable their own edit only.
    f.Focus(TfrmLabelPeaks::ctRestriction, true);
    // The edit is filled before the click, because choosing the restriction stores the number its
    // edit holds at that moment: type lrMostIntensePeaks with value 5.
    f.StrongestPeaks = 5;
    f.RestrictionClick(1);
    EXPECT_FALSE(f.AllPeaksEnabled);
    EXPECT_TRUE(f.StrongestPeaksEnabled);
    EXPECT_FALSE(f.IntensityLimitEnabled);
    EXPECT_EQ(w.GetRestrictionType(), lrMostIntensePeaks);
    EXPECT_EQ(w.GetRestrictionValue(), 5);
}

TEST_F(LabelPeaksTest, AlignmentComboKeepsEachValue) {
    TLabelPeaks w(GetUserSettings(), UserRegistry());
    Wire(w);
    w.AddParameterSet(DocumentSet());
    w.ShowForm();
    TfrmLabelPeaks& f = *w.Form;
    // One track bar serves all three alignments. Changing the combo reloads its limits and
    // position from the set, so a value moved earlier must come back from there and not from the
    // bar.
    f.Focus(TfrmLabelPeaks::ctTrackBar, true);
    f.AlignmentChange(2);
    EXPECT_EQ(f.TrackMin, 0);
    EXPECT_EQ(f.TrackMax, 200);
    EXPECT_EQ(f.TrackFrequency, 10);
    EXPECT_EQ(f.TrackPosition, 30);
    f.TrackBarChange(120);
    f.AlignmentChange(1);
    EXPECT_EQ(f.TrackMin, -60);
    EXPECT_EQ(f.TrackPosition, -9);
    // This changes the vertical value and leaves the angle alone, yet it raises a change event as
    // well. That event sees the angle 120 again, which gives the list 30 (on showing), 120, 120.
    f.TrackBarChange(15);
    f.AlignmentChange(0);
    EXPECT_EQ(f.TrackPosition, 4);
    EXPECT_EQ(w.GetAlignmentHorizontal(), 4);
    EXPECT_EQ(w.GetAlignmentVertical(), 15);
    EXPECT_EQ(w.GetAlignmentAngle(), 120);
    // Every stored change reached the owner before the dialog closed.
    EXPECT_EQ(angles, (std::vector<int>{30, 120, 120}));
}

TEST_F(LabelPeaksTest, ControlsMapOntoTheSet) {
    TLabelPeaks w(GetUserSettings(), UserRegistry());
    Wire(w);
    w.ShowForm();
    TfrmLabelPeaks& f = *w.Form;
    f.LabelTypeClick(9, true);  // "Text": label type 10, stored at once
    f.SelectPeaksChange(1);
    EXPECT_TRUE(w.GetLabelTypes().test(10));
    EXPECT_TRUE(w.GetLabelExcludedPeaks());
    EXPECT_FALSE(w.GetLabelIncludedPeaks());
    f.Focus(TfrmLabelPeaks::ctLabelText, true);
    // The caret is passed by reference and corrected. Dropping ";", "=" and "?" leaves "abc", so a
    // caret behind the sixth character has to move to 3, or it would stand beyond the text.
    int caret = 6;
    f.LabelTextChange("a;b=c?", caret);  // the last character typed was "?"
    EXPECT_EQ(w.GetLabelText(), "abc");
    EXPECT_EQ(caret, 3);
    TLabelFont font;
    font.Name = "Courier";
    font.SetSize(9);
    f.FontChosen(font);
    EXPECT_EQ(w.GetFont().Name, "Courier");
    EXPECT_EQ(w.GetFont().Size(), 9);
    f.Focus(TfrmLabelPeaks::ctAutoColor, true);
    f.AutoColorClick(true);
    EXPECT_TRUE(w.GetAutomaticColor());
}

TEST_F(LabelPeaksTest, ClosingCompletesThroughTheQueueAndSavesTheUserSets) {
    {
        TLabelPeaks w(GetUserSettings(), UserRegistry());
        Wire(w);
        w.AddParameterSet(DocumentSet());
        w.ShowForm();
        w.Form->SelectPeaksChange(2);  // stored as "Untitled"
        // Closing without accepting still leaves "Untitled" in the collection. It clears nothing
        // that was stored while the dialog was open; it merely leaves Accepted false.
        w.Form->cmdCloseClick();
        EXPECT_FALSE(w.Accepted);
        EXPECT_EQ(completions, 0);
        // Completion is posted to the queue and not called from inside the click, so the count is
        // 0 until the queue runs and 1 afterwards.
        dispatcher.RunAll();
        EXPECT_EQ(completions, 1);
        // Storing is the owner's step once the tool has ended.
        EXPECT_TRUE(w.StoreParameterSets(UserRegistry()));
    }
    const auto stored = TColPSLabelPeaks::Create(UserRegistry());
    EXPECT_EQ(stored->GetNames(), (TDynamicStringarray{"Default", "Untitled"}));  // never "Document"
    TLabelPeaks w(GetUserSettings(), UserRegistry());
    Wire(w);
    w.ShowForm();
    w.Form->cmdAcceptClick();
    EXPECT_TRUE(w.Accepted);
}

TEST_F(LabelPeaksTest, EditorOfStoredSets) {
    // The last argument opens the dialog as an editor of stored sets, with no worker behind it:
    // there is nothing to accept, and the other button reads "Close" in place of "Cancel".
    const TfrmLabelPeaks f(GetUserSettings(), UserRegistry(), true);
    EXPECT_FALSE(f.AcceptEnabled);
    EXPECT_EQ(f.CloseCaption, "Close");
}

}  // namespace
}  // namespace qv::test

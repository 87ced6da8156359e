#include <filesystem>
#include <functional>
#include <utility>

#include "DocumentFixture.h"
#include "core/UserSettings.h"
#include "core/SettingsStore.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

using test::DocumentTest;
using test::MakeScan;

class DocumentUndo : public DocumentTest {
protected:
    int UndoFiles(std::int32_t window) const {
        int files = 0;
        for (int n = 1; n <= kBackRedoStackSize; ++n) files += Exists(UndoFileName(GetUserSettings(), window, n)) ? 1 : 0;
        return files;
    }
    static std::vector<std::string> Captions(const std::vector<UndoMenuItem>& items) {
        std::vector<std::string> captions;
        for (const UndoMenuItem& item : items) captions.push_back(item.Caption + "/" + std::to_string(item.Tag));
        return captions;
    }
};

TEST_F(DocumentUndo, DepthLimitsTheStepsAndTheirFiles) {
    GetUserSettings().NumberOfBackRedoSteps = 10;
    auto c = NewDocument();
    for (int i = 1; i <= 11; ++i) c->DoUndoBackUp("Edit " + std::to_string(i));
    EXPECT_EQ(UndoFiles(c->Doc().WindowNumber), 10);
    EXPECT_EQ(mainWindow_.undoCaption, "Undo Edit 11");
    EXPECT_EQ(c->FillUndoPopup().size(), 11u);  // ten steps and "Undo x Actions"
    int undone = 0;
    while (c->Doc().CanUndo()) {
        c->ExecuteUndo();
        ASSERT_LE(++undone, 11);
    }
    EXPECT_EQ(undone, 10);  // the first edit can no longer be undone
    EXPECT_EQ(mainWindow_.undoCaption, "Can't Undo");
    EXPECT_EQ(mainWindow_.redoCaption, "Redo Edit 2");
}

TEST_F(DocumentUndo, EditStampsTheScanAndMarksTheDocumentModified) {
    auto c = NewDocument();
    c->DoUndoBackUp("A caption longer than twenty-five characters");
    const Document& d = c->Doc();
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.UndoStack[0].Caption, "A caption longer than twe");
    EXPECT_EQ(d.UndoStack[0].DocumentName, "Untitled1.CAF");
    EXPECT_EQ(d.Scans[0].LASTMODACTION, "A caption longer than twe");
    EXPECT_EQ(d.Scans[0].LASTEDITOR, "tester");
    EXPECT_EQ(d.Scans[0].LASTCOMPUTER, "bench");
    EXPECT_EQ(mainWindow_.waitDepth, 0);
}

// A document with a scan, a peak, an annotation, a candidate and an accepted pattern.
void FillDocument(Document& d) {
    d.Scans[0] = MakeScan("/data/sample.CAF", 10, 0.02f, 11);
    d.PeakTable->NOOFPEAKS = 1;
    d.PeakTable->TWOTHETA[1] = 10.1f;
    TTextLine line;
    line.Text = "label";
    d.Lettering.Lines.push_back(line);
    auto candidate = std::make_unique<TCandidate>();
    candidate->PDFNumber = 50490;
    candidate->Pattern = NewReferencePattern();
    candidate->Pattern->SetReferenceCode("000050490");
    d.Candidates.Add(std::move(candidate));
    TAcceptedPattern accepted;
    accepted.Pattern = NewReferencePattern();
    accepted.Pattern->SetReferenceCode("010850865");
    accepted.VISIBLE = true;
    d.SearchParameter.Patterns.push_back(std::move(accepted));
    d.Options.RADIATION = 1.5406f;
    d.Options.BACKCOLOR = 1;
    d.Views.MainView = kViewAnalyze;
}

TEST_F(DocumentUndo, UndoRestoresTheContentButOfTheOptionsOnlyTheRadiation) {
    auto c = NewDocument();
    Document& d = c->Doc();
    FillDocument(d);
    c->DoUndoBackUp("Change everything");
    d.Scans[0].IOBS.assign(11, 7);
    d.Scans.push_back(MakeScan("/data/more.RD", 10, 0.02f, 3));
    d.PeakTable->NOOFPEAKS = 0;
    d.Lettering.Lines.clear();
    d.Candidates.Clear();
    d.SearchParameter.Patterns.clear();
    d.Options.RADIATION = 1.7890f;
    d.Options.BACKCOLOR = 2;

    c->ExecuteUndo();
    ASSERT_EQ(d.Scans.size(), 1u);
    EXPECT_EQ(d.Scans[0].IOBS[0], 100);
    EXPECT_EQ(d.Scans[0].SCANNAME, "/data/sample.CAF");
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 1);
    ASSERT_EQ(d.Lettering.Lines.size(), 1u);
    EXPECT_EQ(d.Lettering.Lines[0].Text, "label");
    ASSERT_EQ(d.Candidates.GetNoOfCandidates(), 1);
    EXPECT_EQ(d.Candidates.Items(0).Pattern->GetReferenceCode(), "00-005-0490");
    ASSERT_EQ(d.SearchParameter.Patterns.size(), 1u);
    EXPECT_EQ(d.SearchParameter.Patterns[0].Pattern->GetReferenceCode(), "01-085-0865");
    EXPECT_FLOAT_EQ(d.Options.RADIATION, 1.5406f);
    EXPECT_EQ(d.Options.BACKCOLOR, 2);
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(view_.caption, "/data/sample.CAF");

    c->ExecuteRedo();
    EXPECT_EQ(d.Scans.size(), 2u);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 0);
    EXPECT_EQ(d.Candidates.GetNoOfCandidates(), 0);
    EXPECT_TRUE(d.SearchParameter.Patterns.empty());
    EXPECT_FLOAT_EQ(d.Options.RADIATION, 1.7890f);
    EXPECT_TRUE(d.CanUndo());
    EXPECT_FALSE(d.CanRedo());
}

// A snapshot reads back exactly the document it wrote: texts with leading or trailing blanks (a
// sample identification of twenty blanks, as a real .RD file holds it) come back as they were,
// not trimmed, after an undo and after a redo.
TEST_F(DocumentUndo, UndoAndRedoGiveBackTheScansExactly) {
    auto c = NewDocument();
    Document& d = c->Doc();
    FillDocument(d);
    d.Scans[0].SAMPLEIDENT = std::string(20, ' ');
    d.Scans[0].OPERATOR = " lead";
    d.Scans[0].TITEL = {"  indented", "trail "};
    d.FileInfo.TITLE = " Title ";
    const TMeasurementParameterarray before = d.Scans;
    c->DoUndoBackUp("Edit");
    d.Scans[0].SAMPLEIDENT = "changed";
    d.Scans[0].TITEL.clear();
    d.FileInfo.TITLE = "changed";

    c->ExecuteUndo();
    EXPECT_EQ(d.Scans, before);
    EXPECT_EQ(d.FileInfo.TITLE, " Title ");
    c->ExecuteRedo();
    EXPECT_EQ(d.Scans[0].SAMPLEIDENT, "changed");
    c->ExecuteUndo();
    EXPECT_EQ(d.Scans, before);
}

TEST_F(DocumentUndo, ANewEditEndsEveryRedo) {
    auto c = NewDocument();
    for (const char* step : {"a", "b", "c"}) c->DoUndoBackUp(step);
    c->ExecuteUndo();
    c->ExecuteUndo();
    EXPECT_EQ(Captions(c->FillRedoPopup()), (std::vector<std::string>{"b/1", "c/2", "Redo x Actions/100"}));
    c->DoUndoBackUp("d");
    EXPECT_EQ(mainWindow_.redoCaption, "Can't Redo");
    EXPECT_FALSE(mainWindow_.redoEnabled);
    EXPECT_EQ(Captions(c->FillRedoPopup()), (std::vector<std::string>{"Redo x Actions/100"}));
    EXPECT_EQ(Captions(c->FillUndoPopup()), (std::vector<std::string>{"d/1", "a/2", "Undo x Actions/100"}));
}

TEST_F(DocumentUndo, SeveralStepsAtOnceMoveThatManyStepsToTheOtherStack) {
    auto c = NewDocument();
    Document& d = c->Doc();
    for (int i = 1; i <= 4; ++i) {
        c->DoUndoBackUp("step " + std::to_string(i));
        d.PeakTable->NOOFPEAKS = i;
    }
    c->UndoSteps(3);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 1);
    EXPECT_EQ(c->FillRedoPopup().size(), 4u);
    c->RedoSteps(100);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 4);
    EXPECT_FALSE(d.CanRedo());
}

TEST_F(DocumentUndo, OnlyAStepIntoOrOutOfTheIsolinesViewSwitchesTheView) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Views.MainView = kViewAnalyze;
    c->DoUndoBackUp("first");
    d.Views.MainView = kView2D;
    c->DoUndoBackUp("second");
    d.Views.MainView = kViewIsolines;
    c->ExecuteUndo();  // isolines -> 2D
    EXPECT_EQ(view_.switches, (std::vector<std::uint8_t>{kView2D}));
    c->ExecuteUndo();  // 2D -> analyze: taken at the next repaint
    EXPECT_EQ(view_.switches.size(), 1u);
    EXPECT_EQ(d.Views.MainView, kViewAnalyze);
}

TEST_F(DocumentUndo, AStepWithinTheIsolinesViewRebuildsItsChart) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Views.MainView = kViewIsolines;
    c->DoUndoBackUp("first");
    d.PeakTable->NOOFPEAKS = 2;  // any change made in the view (a scan removed, made visible...)
    c->ExecuteUndo();
    EXPECT_EQ(view_.switches, (std::vector<std::uint8_t>{kViewIsolines}));
    c->ExecuteRedo();
    EXPECT_EQ(view_.switches, (std::vector<std::uint8_t>{kViewIsolines, kViewIsolines}));
}

TEST_F(DocumentUndo, APeakSearchIsUndoneToTheStateBeforeIt) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("/data/sample.CAF", 10, 0.02f, 11);
    d.Views.MainView = kView2D;
    d.BackupDocument();
    d.Views.MainView = kViewAnalyze;
    d.PeakTable->NOOFPEAKS = 5;  // what the search found
    c->UndoPeakSearch();
    EXPECT_EQ(d.UndoStack[0].Caption, "Peak Search");
    EXPECT_EQ(d.Scans[0].LASTMODACTION, "Peak Search");
    EXPECT_TRUE(d.Modified);
    c->ExecuteUndo();
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 0);
    EXPECT_EQ(d.Views.MainView, kView2D);
    EXPECT_EQ(d.Scans[0].IOBS.size(), 11u);
    c->ExecuteRedo();
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 5);
}

TEST_F(DocumentUndo, AnEditWhoseSnapshotCannotBeWrittenAddsNoStep) {
    auto c = NewDocument();
    Document& d = c->Doc();
    c->DoUndoBackUp("kept");
    GetUserSettings().TempFolder = Path("missing/folder/");  // cannot be made
    c->DoUndoBackUp("lost");
    EXPECT_EQ(d.UndoStack[0].Caption, "kept");
    EXPECT_TRUE(d.UndoStack[1].Caption.empty());
    EXPECT_EQ(d.Scans[0].LASTMODACTION, "lost");  // the edit itself goes on
    EXPECT_EQ(mainWindow_.undoCaption, "Undo kept");
    EXPECT_FALSE(notifier_.Messages(MsgKind::Error).empty());
}

TEST_F(DocumentUndo, AStepWhoseSnapshotCannotBeReadChangesNothing) {
    auto c = NewDocument();
    Document& d = c->Doc();
    c->DoUndoBackUp("edit");
    d.PeakTable->NOOFPEAKS = 2;
    test::WriteFileBytes(d.UndoStack[0].FileName, "damaged");
    notifier_.Clear();
    c->ExecuteUndo();
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 2);
    EXPECT_TRUE(d.CanUndo());
    EXPECT_FALSE(d.CanRedo());
    EXPECT_FALSE(notifier_.MessageTexts().empty());  // the reader's refusal is shown
}

// The status texts of an undo step taken, undone and redone, and of an autosave, with their
// clearing, and the refusal of a damaged snapshot, reach the document's context and nothing else.
TEST_F(DocumentUndo, EverythingTheStepsReportGoesThroughTheDocumentsContext) {
    mainWindow_.windowCount = 1;
    auto c = NewDocument();
    test::ContextNotifier& context = test::TestContextNotifier();
    const struct {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> statuses;
        bool message;
    } cases[] = {
        {"backup", [&] { c->DoUndoBackUp("edit"); }, {"Undo backup in progress...", ""}, false},
        {"undo", [&] { c->ExecuteUndo(); }, {"Undo in progress...", ""}, false},
        {"redo", [&] { c->ExecuteRedo(); }, {"Redo in progress...", ""}, false},
        {"autosave", [&] { DocumentController::AutoSaveDocuments({c.get()}); }, {"Auto save in progress...", ""}, false},
        {"damaged snapshot",
         [&] {
             test::WriteFileBytes(c->Doc().UndoStack[0].FileName, "damaged");
             c->ExecuteUndo();
         },
         {"Undo in progress...", ""}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        context.Clear();
        notifier_.Clear();
        k.run();
        std::vector<std::string> statuses;
        for (const auto& e : context.Seen().Events())
            if (e.kind == RecordingNotifier::Kind::Status) statuses.push_back(e.text);
        EXPECT_EQ(statuses, k.statuses);
        EXPECT_EQ(context.Seen().MessageTexts().empty(), !k.message);
        EXPECT_TRUE(test::ReportsPastTheContext(notifier_).empty())
            << ::testing::PrintToString(test::ReportsPastTheContext(notifier_));
    }
}

TEST_F(DocumentUndo, AutosaveWritesOnlyModifiedDocumentsAndClosingDeletesTheFile) {
    mainWindow_.windowCount = 3;
    auto first = NewDocument();
    auto second = NewDocument();
    auto third = NewDocument();
    second->DoUndoBackUp("edit");
    DocumentController::AutoSaveDocuments({first.get(), second.get(), third.get()});
    EXPECT_FALSE(Exists(DocumentController::AutoSaveFileName(GetUserSettings(), 1)));
    EXPECT_TRUE(Exists(DocumentController::AutoSaveFileName(GetUserSettings(), 2)));
    EXPECT_FALSE(Exists(DocumentController::AutoSaveFileName(GetUserSettings(), 3)));
    SettingsStore stored(UserSettingsFileName());
    EXPECT_EQ(stored.ReadInteger("AutoSave", "Number Temp Files", 0), 3);
    EXPECT_EQ(stored.ReadString("AutoSave", "CLTempFile#2", ""), "Untitled2.CAF");
    EXPECT_FALSE(stored.KeyExists("AutoSave", "CLTempFile#1"));
    EXPECT_TRUE(second->Doc().Modified);  // an autosave is no save

    notifier_.Answer(mbNo);
    ASSERT_TRUE(second->CloseQuery());
    EXPECT_FALSE(Exists(DocumentController::AutoSaveFileName(GetUserSettings(), 2)));
    EXPECT_FALSE(Exists(UndoFileName(GetUserSettings(), second->Doc().WindowNumber, 1)));
}

// The failure of an autosave is shown in a message box, whose event loop lets the next ticks of
// the autosave timer through: they must not write again and stack a box per tick.
TEST_F(DocumentUndo, AnAutosaveThatFailsIsToldOnceWhileItsMessageIsOpen) {
    struct TickingNotifier : RecordingNotifier {
        std::function<void()> tick;
        MsgButton Ask(const Message& message) override {
            if (auto t = std::exchange(tick, nullptr)) t();
            return RecordingNotifier::Ask(message);
        }
    } ticking;
    ScopedThreadNotifier install(ticking);
    mainWindow_.windowCount = 1;
    auto c = NewDocument();
    c->DoUndoBackUp("edit");
    // A folder where the autosave file should go: the write fails.
    std::filesystem::create_directories(DocumentController::AutoSaveFileName(GetUserSettings(), 1));
    ticking.tick = [&] { DocumentController::AutoSaveDocuments({c.get()}); };
    DocumentController::AutoSaveDocuments({c.get()});
    EXPECT_EQ(ticking.Messages(MsgKind::Error).size(), 1u);
    EXPECT_FALSE(c->Doc().AutoSaving);
    // Once the box is closed, the next tick tries (and tells) again.
    DocumentController::AutoSaveDocuments({c.get()});
    EXPECT_EQ(ticking.Messages(MsgKind::Error).size(), 2u);
}

TEST_F(DocumentUndo, AWindowThatMovedUpNeverDeletesTheAutosaveOfTheWindowNowInItsPlace) {
    mainWindow_.windowCount = 3;
    auto first = NewDocument();
    auto moved = NewDocument();
    auto other = NewDocument();
    const auto autoSaved = [](int k) { return DocumentController::AutoSaveFileName(GetUserSettings(), k); };
    moved->DoUndoBackUp("edit");
    DocumentController::AutoSaveDocuments({first.get(), moved.get(), other.get()});
    ASSERT_TRUE(Exists(autoSaved(2)));
    moved->Doc().Modified = false;  // saved since
    other->DoUndoBackUp("edit");
    // The first window is closed: the others move up one place.
    ASSERT_TRUE(first->CloseQuery());
    mainWindow_.windowCount = 2;
    DocumentController::AutoSaveDocuments({moved.get(), other.get()});
    ASSERT_TRUE(Exists(autoSaved(2)));  // the other window's work now
    ASSERT_TRUE(moved->CloseQuery());
    EXPECT_TRUE(Exists(autoSaved(2)));
    notifier_.Answer(mbNo);
    ASSERT_TRUE(other->CloseQuery());
    EXPECT_FALSE(Exists(autoSaved(2)));

    // A modified window that moved up writes under its new number, and its old file goes.
    auto a = NewDocument();
    auto b = NewDocument();
    b->DoUndoBackUp("edit");
    DocumentController::AutoSaveDocuments({a.get(), b.get()});
    ASSERT_TRUE(Exists(autoSaved(2)));
    ASSERT_TRUE(a->CloseQuery());
    DocumentController::AutoSaveDocuments({b.get()});
    EXPECT_TRUE(Exists(autoSaved(1)));
    EXPECT_FALSE(Exists(autoSaved(2)));
}

// Steps beyond the depth have lost their snapshot files: a depth raised while the document is
// open must not bring them back into the lists.
TEST_F(DocumentUndo, RaisingTheDepthOffersOnlyStepsThatStillHaveTheirSnapshot) {
    GetUserSettings().NumberOfBackRedoSteps = 3;
    auto c = NewDocument();
    Document& d = c->Doc();
    for (int i = 1; i <= 5; ++i) {
        c->DoUndoBackUp("step " + std::to_string(i));
        d.PeakTable->NOOFPEAKS = i;
    }
    GetUserSettings().NumberOfBackRedoSteps = 10;
    EXPECT_EQ(Captions(c->FillUndoPopup()),
              (std::vector<std::string>{"step 5/1", "step 4/2", "step 3/3", "Undo x Actions/100"}));
    c->UndoSteps(100);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 2);
    EXPECT_FALSE(d.CanUndo());
    EXPECT_TRUE(notifier_.MessageTexts().empty());
    GetUserSettings().NumberOfBackRedoSteps = 1;
    c->DoUndoBackUp("step a");
    c->DoUndoBackUp("step b");
    GetUserSettings().NumberOfBackRedoSteps = 40;
    EXPECT_EQ(Captions(c->FillUndoPopup()), (std::vector<std::string>{"step b/1", "Undo x Actions/100"}));
}

// Closing removes every snapshot of the window, also those kept under a larger depth than the
// one in force when it closes; another window's snapshots stay.
TEST_F(DocumentUndo, ClosingRemovesAllSnapshotsOfTheWindowAndOnlyThose) {
    GetUserSettings().NumberOfBackRedoSteps = 10;
    auto first = NewDocument();
    auto second = NewDocument();
    for (int i = 1; i <= 6; ++i) {
        first->DoUndoBackUp("first " + std::to_string(i));
        second->DoUndoBackUp("second " + std::to_string(i));
    }
    first->UndoSteps(2);
    GetUserSettings().NumberOfBackRedoSteps = 3;
    notifier_.Answer(mbNo);
    ASSERT_TRUE(first->CloseQuery());
    const std::int32_t window = first->Doc().WindowNumber;
    for (int n = 1; n <= kBackRedoStackSize; ++n) {
        EXPECT_FALSE(Exists(UndoFileName(GetUserSettings(), window, n))) << n;
        EXPECT_FALSE(Exists(RedoFileName(GetUserSettings(), window, n))) << n;
    }
    EXPECT_EQ(UndoFiles(second->Doc().WindowNumber), 6);
    GetUserSettings().NumberOfBackRedoSteps = 10;
    notifier_.Clear();
    second->UndoSteps(6);
    EXPECT_EQ(second->Doc().Scans[0].LASTMODACTION, "");
    EXPECT_TRUE(notifier_.MessageTexts().empty());
}

// The file on disk holds the saved state: undoing or redoing past a save leaves a document that
// differs from it, and closing must offer to save it.
TEST_F(DocumentUndo, UndoAndRedoAfterASaveMarkTheDocumentModified) {
    auto c = NewDocument();
    Document& d = c->Doc();
    c->DoUndoBackUp("edit");
    d.PeakTable->NOOFPEAKS = 3;
    chooser_.saveAs.push_back(SaveAsChoice{Out("saved.CAF"), 1});
    ASSERT_TRUE(c->SaveAs());
    ASSERT_FALSE(d.Modified);
    c->ExecuteUndo();
    EXPECT_TRUE(d.Modified);
    ASSERT_TRUE(c->SaveDocument());
    c->ExecuteRedo();
    EXPECT_TRUE(d.Modified);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 3);
}

// After Save As the document lives under its new name; undo or redo of steps taken before must
// not send the next Save back to the file it was opened from.
TEST_F(DocumentUndo, StepsTakenBeforeSaveAsKeepTheNewName) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan(Out("original.CAF"), 10, 0.02f, 11);
    c->DoUndoBackUp("first");
    c->DoUndoBackUp("second");
    c->ExecuteUndo();  // a redo step from before the save, too
    chooser_.saveAs.push_back(SaveAsChoice{Out("copy.CAF"), 1});
    ASSERT_TRUE(c->SaveAs());
    c->ExecuteUndo();
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("copy.CAF"));
    EXPECT_EQ(view_.caption, Out("copy.CAF"));
    c->RedoSteps(2);
    EXPECT_EQ(d.Scans[0].SCANNAME, Out("copy.CAF"));
    ASSERT_TRUE(c->SaveDocument());
    EXPECT_EQ(chooser_.saveAsCalls.size(), 1u);
    EXPECT_FALSE(Exists(Out("original.CAF")));
}

TEST_F(DocumentUndo, ABusyDocumentTakesNoStep) {
    auto c = NewDocument();
    Document& d = c->Doc();
    c->DoUndoBackUp("first");
    d.PeakTable->NOOFPEAKS = 1;
    c->DoUndoBackUp("second");
    c->ExecuteUndo();
    d.Begin(DocumentActivity::Treatment);  // a treatment previews its result
    d.PeakTable->NOOFPEAKS = 7;
    c->ExecuteUndo();
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 7);
    c->RedoSteps(1);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 7);
    EXPECT_EQ(Captions(c->FillUndoPopup()), (std::vector<std::string>{"first/1", "Undo x Actions/100"}));
    EXPECT_EQ(Captions(c->FillRedoPopup()), (std::vector<std::string>{"second/1", "Redo x Actions/100"}));
    d.End(DocumentActivity::Treatment);
    c->ExecuteUndo();
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 0);
}

}  // namespace
}  // namespace qv

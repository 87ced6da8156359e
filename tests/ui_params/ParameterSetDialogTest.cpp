/*
 * Drives parameter-set dialogs through their buttons, combo boxes and key events, and checks the
 * result in the window, in the collection of sets behind it and in the messages that notifier_
 * recorded. A collection is assigned to FobjParameterSets before show(), because showing fills the
 * window from it. An edit is stored at once in a set called "Untitled"; saving it under a name
 * goes through a modal TfrmSaveParameterSet. Handlers given to WhenModal and replies given to
 * notifier_.Answer therefore have to be in place before the click that opens the dialog or asks
 * the question.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "DialogFixture.h"
#include "core/UserSettings.h"
#include "params/UserBatch.h"

namespace qv::test {
namespace {

class ParameterSetDialogTest : public DialogTest {
protected:
    // The dialogs get this collection as a raw pointer. They are locals of a test body, so they
    // are destroyed before this fixture member is.
    std::unique_ptr<TColPSPeakList> peaks = TColPSPeakList::Create(UserRegistry());
};

TEST_F(ParameterSetDialogTest, CaptionFollowsTheCurrentSetAndDeleteItsName) {
    TfrmConfigurePeakList dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.show();  // no collection assigned: the assertion is reported and the dialog closes
    ASSERT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Error)[0].text, "no object assigned to FobjParameterSets!!");  // no source position
    // Pending events run first, so that a close which was posted, rather than made inside show(),
    // has taken effect before the visibility check.
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    // The same dialog object can be shown again after the failed attempt, once it has a
    // collection.
    dialog.FobjParameterSets = peaks.get();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Configure Peak List - [Default]");
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
    EXPECT_TRUE(dialog.SavePanelFolded());
    // One click is enough to leave "Default": the grid lines go from on to off, the change lands
    // in "Untitled", and the caption, the Delete button and LastUsed follow without any save.
    dialog.HorzGridLines()->click();
    EXPECT_EQ(dialog.windowTitle(), "Configure Peak List - [Untitled]");
    EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
    EXPECT_EQ(peaks->GetCurrentName(), "Untitled");
    EXPECT_EQ(peaks->LastUsed, "Untitled");
    EXPECT_FALSE(peaks->GetHorzGridLines());
    for (const char* name : {"Default", "document", ""}) {
        // Editable, so that text which is not an entry of the list can be put in. The Delete
        // button goes by this text and is disabled for the two reserved names and for no name.
        dialog.ParameterSetCombo()->setEditable(true);
        dialog.ParameterSetCombo()->setEditText(name);
        EXPECT_FALSE(dialog.DeleteButton()->isEnabled()) << name;
    }
    dialog.close();
}

TEST_F(ParameterSetDialogTest, EditDialogIsUnfoldedWithItsOwnCaption) {
    // The second argument selects the edit form of the dialog: another caption, and a save strip
    // that starts unfolded and cannot be folded, since the Less button is disabled.
    TfrmConfigurePeakList dialog(nullptr, true, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = peaks.get();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Edit - [Default] ... Configure Peak List");
    EXPECT_FALSE(dialog.SavePanelFolded());
    EXPECT_FALSE(dialog.LessButton()->isEnabled());
    dialog.close();
}

TEST_F(ParameterSetDialogTest, SavingUntitledUnderANameRemovesUntitled) {
    TfrmConfigurePeakList dialog(nullptr, true, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = peaks.get();
    dialog.show();
    dialog.VertGridLines()->click();
    ASSERT_EQ(peaks->GetCurrentName(), "Untitled");
    WhenModal<TfrmSaveParameterSet>([](TfrmSaveParameterSet& save) {
        EXPECT_EQ(save.NameCombo()->currentText(), "");  // "Untitled" was current: no name offered
        EXPECT_FALSE(save.OkButton()->isEnabled());
        // Typed key by key, so the filter sees each character: of "a;b=c" the ";" and "=" are
        // dropped and "abc" remains.
        QTest::keyClicks(save.NameCombo()->lineEdit(), "a;b=c");
        EXPECT_EQ(save.NameCombo()->currentText(), "abc");
        // Reserved names are compared without regard to case, so "untitled" and "DEFAULT" leave OK
        // disabled just as their usual spellings do.
        save.NameCombo()->setEditText("untitled");
        EXPECT_FALSE(save.OkButton()->isEnabled());
        save.NameCombo()->setEditText("DEFAULT");
        EXPECT_FALSE(save.OkButton()->isEnabled());
        save.NameCombo()->setEditText("X");
        save.OkButton()->click();
    });
    dialog.SaveButton()->click();
    // The edits move to "X" instead of being copied there: "Untitled" is gone, and the grid lines
    // switched off above are still off in the set now current.
    EXPECT_EQ(peaks->GetNames(), (TDynamicStringarray{"Default", "X"}));
    EXPECT_EQ(dialog.windowTitle(), "Edit - [X] ... Configure Peak List");
    EXPECT_FALSE(peaks->GetVertGridLines());
    dialog.close();
}

// "Last Used" cannot be confirmed; a name the store refuses all the same (the store warns) leaves
// the edits in "Untitled", which stays current.
TEST_F(ParameterSetDialogTest, ARefusedNameKeepsTheEditsInUntitled) {
    TfrmConfigurePeakList dialog(nullptr, true, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = peaks.get();
    dialog.show();
    dialog.VertGridLines()->click();
    ASSERT_EQ(peaks->GetCurrentName(), "Untitled");
    WhenModal<TfrmSaveParameterSet>([](TfrmSaveParameterSet& save) {
        save.NameCombo()->setEditText("last used");
        EXPECT_FALSE(save.OkButton()->isEnabled());
        save.accept();  // past the button: the store itself refuses the name
    });
    dialog.SaveButton()->click();
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    // The refused name has not entered the list, and "Untitled" is still there because it is
    // removed after a successful store, not before.
    EXPECT_EQ(peaks->GetNames(), (TDynamicStringarray{"Default", "Untitled"}));
    EXPECT_EQ(peaks->GetCurrentName(), "Untitled");
    EXPECT_FALSE(peaks->GetVertGridLines());
    EXPECT_EQ(dialog.windowTitle(), "Edit - [Untitled] ... Configure Peak List");
    dialog.close();
}

TEST_F(ParameterSetDialogTest, OverwritingASetThatABatchUsesAsksFirst) {
    // The registry is static state shared by all tests in the process, so entries left by others
    // are cleared before this one is added.
    FormClassRegistry::ClearFormClasses();
    FormClassRegistry::RegisterFormClass("actConfigurePeakList", DialogClassOf<TfrmConfigurePeakList>());
    auto batches = TColPSUserBatch::Create(UserRegistry());
    auto batch = std::make_unique<TPSUserBatch>();
    batch->Name = "Nightly";
    batch->SetItemCount(1);
    // A batch step refers to a set by action name and set name. This pair is what makes "Wide"
    // count as used by "Nightly".
    batch->SetItem(0, TBatchItem{"actConfigurePeakList", "Wide"});
    batches->StoreParameterSet(std::move(batch), GetUserSettings());
    // The dialog below is handed the registry, not this collection, so the batch has to be written
    // there for the usage check to find it.
    batches->Save(UserRegistry());
    peaks->StoreParameterSet(peaks->CopyCurrentAs("Wide"), GetUserSettings());

    std::unique_ptr<TfrmParameterSet> dialog(
        FindDialogClass("actConfigurePeakList")->CreateForEdit(nullptr, GetUserSettings(), UserRegistry()));
    dialog->FobjParameterSets = peaks.get();
    dialog->show();
    EXPECT_EQ(dialog->ActionName(), "actConfigurePeakList");
    // Cancel refuses the overwrite, which keeps the save dialog open. The handler must then reject
    // it itself, or the modal loop started by SaveButton() would not end.
    notifier_.Answer(mbCancel);
    WhenModal<TfrmSaveParameterSet>([](TfrmSaveParameterSet& save) {
        save.NameCombo()->setEditText("wide");
        save.OkButton()->click();  // refused: the dialog stays
        EXPECT_TRUE(save.isVisible());
        save.reject();
    });
    dialog->SaveButton()->click();
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(notifier_.MessageTexts()[0], "Parameter set name exists and is used in user batch(es): Nightly, overwrite?");
    // "wide" was recognised as the stored "Wide", and since the overwrite was cancelled the stored
    // spelling is unchanged.
    EXPECT_EQ(peaks->GetCurrentName(), "Wide");

    // deleting it asks too; No keeps it
    dialog->ParameterSetCombo()->setCurrentText("Wide");
    notifier_.Answer(mbNo);
    dialog->DeleteButton()->click();
    EXPECT_EQ(peaks->Count(), 2);
    notifier_.Answer(mbYes);
    // The same click with the answer Yes removes the set, and the dialog falls back to "Default".
    dialog->DeleteButton()->click();
    EXPECT_EQ(peaks->GetNames(), (TDynamicStringarray{"Default"}));
    EXPECT_EQ(dialog->windowTitle(), "Edit - [Default] ... Configure Peak List");
    dialog->close();
}

TEST_F(ParameterSetDialogTest, SaveDialogWithoutItsCheckReportsTheAssertion) {
    TfrmSaveParameterSet save(nullptr);
    // "A" is offered as the current name, which enables OK. OnNameAccepted is left unassigned, so
    // the click reports the assertion and the dialog stays open instead of accepting an unchecked
    // name.
    save.SetNames({"A"}, "A");
    save.show();
    EXPECT_EQ(save.NameCombo()->currentText(), "A");
    EXPECT_TRUE(save.OkButton()->isEnabled());
    save.OkButton()->click();
    ASSERT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Error)[0].text, "cmdOKClick: No check function assigned to OnNameAccepted!");
    EXPECT_TRUE(save.isVisible());
}

// Typing a stored name in other letters keeps the letters typed: saving "abc" over "ABC" respells
// the set.
TEST_F(ParameterSetDialogTest, SaveDialogKeepsTheLettersTyped) {
    TfrmSaveParameterSet save(nullptr);
    save.SetNames({"ABC", "Narrow"}, "Narrow");
    save.show();
    // Focus events reach a widget in the active window, and the test depends on the name field
    // gaining and losing focus.
    QApplication::setActiveWindow(&save);
    save.NameCombo()->lineEdit()->setFocus();
    // With "Narrow" selected, the typing replaces it. An editable QComboBox completes without
    // regard to case by default, so "abc" could otherwise turn into the stored "ABC", while typing
    // or on leaving the field.
    save.NameCombo()->lineEdit()->selectAll();
    QTest::keyClicks(save.NameCombo()->lineEdit(), "abc");
    EXPECT_EQ(save.Name(), "abc");
    save.OkButton()->setFocus();  // leaving the field as a click on OK does
    EXPECT_EQ(save.Name(), "abc");
}  // destroyed with the focus in the dialog

TEST_F(ParameterSetDialogTest, ClosingStoresTheSharedPositionAndEscCloses) {
    TfrmConfigurePeakList dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = peaks.get();
    int closes = 0;
    dialog.OnDialogClose = [&](TfrmParameterSet* d) {
        EXPECT_EQ(d, &dialog);
        ++closes;
    };
    dialog.show();
    dialog.move(40, 30);
    // Only the release of Esc is sent, so the dialog has to react to the release and not to the
    // press.
    QTest::keyRelease(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(dialog.Accepted);
    // Compared with the dialog's own geometry rather than with 40 and 30, since the platform may
    // place a window differently from what move() asked for.
    EXPECT_EQ(GetUserSettings().TreatmentFormLeft, dialog.x());
    EXPECT_EQ(GetUserSettings().TreatmentFormTop, dialog.y());
    EXPECT_EQ(GetUserSettings().TreatmentFormHeight, dialog.height());
    // the next dialog opens where the last one was
    TfrmConfigureScanList next(nullptr, false, GetUserSettings(), UserRegistry());
    // A dialog of another class takes the position already in its constructor, so the stored place
    // is shared between dialog kinds and not kept for each.
    EXPECT_EQ(next.pos(), dialog.pos());
}

TEST_F(ParameterSetDialogTest, FoldingTheStripAndALongSetNameAsHint) {
    TfrmConfigurePeakList dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = peaks.get();
    dialog.show();
    EXPECT_EQ(dialog.LessButton()->text(), "&More >>");
    const int folded = dialog.height();
    dialog.LessButton()->click();
    EXPECT_EQ(dialog.LessButton()->text(), "&Less <<");
    EXPECT_FALSE(dialog.SavePanelFolded());
    // Unfolding makes the window taller by the 48 pixels of the strip; the controls above keep
    // their room.
    EXPECT_EQ(dialog.height(), folded + 48);
    EXPECT_TRUE(dialog.ParameterSetCombo()->toolTip().isEmpty());
    const std::string longName(120, 'W');
    peaks->StoreParameterSet(peaks->CopyCurrentAs(longName), GetUserSettings());
    // The set was stored directly in the collection, past the dialog. Closing and showing again
    // makes the dialog read the current set anew, and a name too long for the combo box then
    // appears as its tool tip.
    dialog.close();
    dialog.show();
    EXPECT_EQ(dialog.ParameterSetCombo()->toolTip().toStdString(), longName);
    dialog.close();
}

TEST_F(ParameterSetDialogTest, DescriptionToClipboardStartsWithTheTitle) {
    TfrmConfigurePeakList dialog(nullptr, false, GetUserSettings(), UserRegistry());
    dialog.FobjParameterSets = peaks.get();
    dialog.show();
    dialog.CopyButton()->click();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("Parameter set for: Configure Peak List\n")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("Parameter set name: Default\n- Visible columns = ")) << copied.toStdString();
    dialog.close();
}

}  // namespace
}  // namespace qv::test

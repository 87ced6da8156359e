/*
 * Drives the restriction editor and its periodic table with real clicks and key strokes, and
 * checks the outcome in the shared collection of restriction sets. The editor and the table both
 * work on the current set of that collection, so a change made in one shows up in the other.
 * Windows that block are answered by OnModal, which has to be started before the call that opens
 * them. The last test opens the editor through the form registry, which is static state and is
 * cleared before and after use.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/UserSettings.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "params/FormClassRegistry.h"
#include "ui/controls/SpinEdit.h"
#include "ui/params/ParameterSetDialog.h"
#include "ui/refdb/EditRestrictionsDialog.h"
#include "ui/refdb/RestrictionPeriodicTableDialog.h"

namespace qv {
namespace {

// The panel colours tell the state of an element: lime after one left click, red after one right
// click.
const QColor kLime(0, 255, 0), kRed(255, 0, 0);

// The state is read from the Window colour of the panel's palette, so no pixels have to be
// grabbed.
QColor Colour(const QWidget* panel) { return panel->palette().color(QPalette::Window); }

// Finds a button by its object name. A name that does not exist gives null, and the callers use
// the result without a check.
QPushButton* Button(const QWidget& parent, const char* name) {
    return parent.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Runs Check on the modal window of type W as soon as it is shown (once).
template <class W, class F>
void OnModal(F Check) {
    auto* timer = new QTimer(qApp);  // goes with the application if its deferred deletion never runs
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, Check] {
        // Polls every 10 ms until a modal window of exactly the wanted kind is visible; other
        // modal windows are passed over and the timer keeps running.
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            // Stopped before Check runs, because Check may process events itself and a timer still
            // active could then enter it a second time.
            timer->stop();
            timer->deleteLater();
            Check(*w);
        }
    });
    timer->start();
}

// The set collection is created last, once the temporary configuration and the notifier are in
// place.
class RestrictionDialogs : public ::testing::Test {
protected:
    test::TempConfig config;
    RecordingNotifier notifier;
    ScopedThreadNotifier install{notifier};
    std::unique_ptr<TColPSRestrictions> sets = TColPSRestrictions::Create(UserRegistry());
};

TEST_F(RestrictionDialogs, PeriodicTableClicksButtonsAndOk) {
    auto set = std::make_unique<TPSRestrictions>();
    set->Name = "With Ln";
    // Element 110 has no panel in the table, so no click can change it. It is put in the stored
    // set to see whether it comes through an edit unharmed.
    set->NoneOfElements.set(110);
    sets->StoreParameterSet(std::move(set), GetUserSettings());

    RestrictionPeriodicTableDialog table(nullptr, *sets, GetUserSettings());
    table.show();
    QLabel* iron = table.ElementPanel(26);
    QLabel* copper = table.ElementPanel(29);
    QLabel* helium = table.ElementPanel(2);
    // The colour of an untouched panel, taken before the first click and used below to tell that
    // helium was left alone.
    const QColor face = Colour(helium);
    QTest::mouseClick(iron, Qt::LeftButton);
    EXPECT_EQ(Colour(iron), kLime);
    QTest::mouseClick(copper, Qt::RightButton);
    EXPECT_EQ(Colour(copper), kRed);
    // Two quick clicks (a press, then the double click) are two steps.
    QTest::mouseClick(table.ElementPanel(13), Qt::LeftButton);
    QTest::mouseDClick(table.ElementPanel(13), Qt::LeftButton);
    EXPECT_EQ(Colour(table.ElementPanel(13)), QColor(0, 255, 255));

    // Three clicks bring the whole group to red. Iron was lime from its own click, and helium is
    // not in the group.
    for (int i = 0; i < 3; ++i) Button(table, "cmdCommon")->click();
    EXPECT_EQ(Colour(iron), kRed);  // a common element
    EXPECT_EQ(Colour(helium), face);
    for (int i = 0; i < 3; ++i) Button(table, "cmdSelectAll")->click();
    EXPECT_EQ(Colour(helium), kRed);
    EXPECT_EQ(Colour(table.LanthanoidPanel()), kRed);
    // With every panel excluded OK is disabled. The fourth click clears them and enables it again.
    EXPECT_FALSE(table.OkButton()->isEnabled());
    Button(table, "cmdSelectAll")->click();
    EXPECT_TRUE(table.OkButton()->isEnabled());

    // The group-8 header, then OK: the set "Untitled" keeps the member without a panel.
    QTest::mouseClick(table.GroupHeader(8), Qt::LeftButton);
    EXPECT_EQ(Colour(table.ElementPanel(76)), kLime);
    table.OkButton()->click();
    EXPECT_EQ(table.result(), QDialog::Accepted);
    const TPSRestrictions& stored = sets->GetCurrentSet();
    EXPECT_EQ(stored.Name, "Untitled");
    // Lime panels end up in AllOfElements. One click on the header of group 8 marks iron,
    // ruthenium and osmium, which is element 76.
    EXPECT_EQ(ElementSetToStr(stored.AllOfElements), "Fe,Ru,Os");
    EXPECT_TRUE(stored.NoneOfElements.test(110));
    // A count of one means that just element 110 is left, so the red from the "all" button really
    // was cleared.
    EXPECT_EQ(stored.NoneOfElements.count(), 1u);

    // Cancel stores nothing.
    sets->SelectParameterSet("With Ln");
    RestrictionPeriodicTableDialog cancelled(nullptr, *sets, GetUserSettings());
    cancelled.show();
    QTest::mouseClick(cancelled.ElementPanel(8), Qt::LeftButton);
    Button(cancelled, "cmdCancel")->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(sets->GetCurrentName(), "With Ln");
    EXPECT_TRUE(sets->GetCurrentSet().AllOfElements.none());
    // The default set, "With Ln" and "Untitled" from the first OK make three; the cancelled dialog
    // added none.
    EXPECT_EQ(sets->Count(), 3);
}

TEST_F(RestrictionDialogs, LoadingEditorCommitsEditsAndReachesThePeriodicTable) {
    std::unique_ptr<TfrmEditRestrictions> form = MakeLoadRestrictionsDialog(GetUserSettings(), UserRegistry());
    // The form borrows the collection and does not own it. The collection and the action handler
    // are set before FormShow, which fills the view from them.
    form->FobjParameterSets = sets.get();
    int loads = 0;
    form->FOnAction = [&](TfrmTreatment&) { ++loads; };
    form->FormShow();
    auto* dialog = dynamic_cast<EditRestrictionsDialog*>(form->View.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Retrieve Patterns by Restrictions - [Default]");
    EXPECT_EQ(Button(*dialog, "cmdAction")->text(), "Load");
    EXPECT_EQ(Button(*dialog, "cmdSaveToList")->text(), "Save as S&ubset");
    EXPECT_FALSE(Button(*dialog, "cmdAccept")->isVisible());
    EXPECT_EQ(dialog->Pages()->currentIndex(), rpChemistry);
    // A tab without an icon stands for a page with no restriction; once elements are entered the
    // icon appears.
    EXPECT_TRUE(dialog->Pages()->tabIcon(rpChemistry).isNull());
    dialog->activateWindow();
    // Edits are committed when they lose the focus, and focus changes need an active window, so
    // the test cannot go on without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));

    // Typing: the key filter drops digits; leaving the edit normalises it.
    QLineEdit* all = dialog->ElementEdit(eeAllOf);
    all->setFocus();
    // The digit is dropped while typing. On leaving the edit, the range from co to ni is expanded
    // and the symbols are put in normal case, which gives Fe, Co and Ni.
    QTest::keyClicks(all, "fe, co1 - ni");
    EXPECT_EQ(all->text(), "fe, co - ni");
    dialog->ElementEdit(eeNoneOf)->setFocus();
    // The commit may arrive through the event loop, so the comparison is repeated until it holds
    // or times out.
    QTRY_COMPARE(all->text(), QStringLiteral("Fe,Co,Ni"));
    EXPECT_FALSE(dialog->Pages()->tabIcon(rpChemistry).isNull());
    EXPECT_EQ(dialog->windowTitle(), "Retrieve Patterns by Restrictions - [Untitled]");
    // Three elements in use give 105 here; when oxygen is excluded below, the value falls to 104.
    EXPECT_EQ(dialog->Number()->Value(), 105);

    // Fe typed into None of is refused.
    QLineEdit* none = dialog->ElementEdit(eeNoneOf);
    // An element can stand in one list at a time. Fe is already in the first edit, so it is
    // dropped with a message, while O from the same text is accepted.
    QTest::keyClicks(none, "Fe,O");
    dialog->ElementEdit(eeAtLeastOneOf)->setFocus();
    QTRY_COMPARE(none->text(), QStringLiteral("O"));
    EXPECT_EQ(notifier.MessageTexts(), std::vector<std::string>{"The element: Fe is already in use."});
    EXPECT_EQ(dialog->Number()->Value(), 104);

    // A long text shows itself as the hint, broken into lines.
    QLineEdit* some = dialog->ElementEdit(eeAtLeastOneOf);
    // Three typed characters expand to a list that starts with La and Ce, long enough for the edit
    // to get a tool tip.
    QTest::keyClicks(some, "l,a");
    all->setFocus();
    QTRY_COMPARE(some->text().left(6), QStringLiteral("La,Ce,"));
    EXPECT_FALSE(some->toolTip().isEmpty());

    // Enter in an edit runs "Load" with the edit committed first.
    all->selectAll();
    QTest::keyClicks(all, "al");
    // Return leaves the focus in the edit, so the commit has to come from the key itself. The
    // stored set must hold Al in place of the three elements selected and overwritten.
    QTest::keyClick(all, Qt::Key_Return);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(ElementSetToStr(sets->GetCurrentSet().AllOfElements), "Al");

    // Two subfiles enable the combination.
    QListWidget* subfiles = dialog->Subfiles();
    subfiles->item(0)->setCheckState(Qt::Checked);
    // One subfile leaves nothing to combine, so the choice stays disabled until a second one is
    // checked.
    EXPECT_FALSE(dialog->Combination()->isEnabled());
    subfiles->item(3)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog->Combination()->isEnabled());
    EXPECT_EQ(sets->GetCurrentSet().Subfiles.size(), 2u);

    // The periodic table: Fe clicked and OK; the edits show the stored set.
    OnModal<RestrictionPeriodicTableDialog>([](RestrictionPeriodicTableDialog& table) {
        QTest::mouseClick(table.ElementPanel(26), Qt::LeftButton);
        table.OkButton()->click();
    });
    // The click returns after the table has closed. The table started from the edited set, so Al
    // is kept and Fe is added, listed by atomic number, 13 before 26.
    dialog->PeriodicTableButton()->click();
    EXPECT_EQ(all->text(), "Al,Fe");
    EXPECT_EQ(ElementSetToStr(sets->GetCurrentSet().AllOfElements), "Al,Fe");

    bool closed = false;
    form->OnDialogClose = [&] { closed = true; };
    Button(*dialog, "cmdClose")->click();
    EXPECT_TRUE(closed);
}

TEST_F(RestrictionDialogs, EditOnlyThroughTheFormRegistry) {
    // The registry is shared by the whole process, so entries left by other code are removed
    // first.
    FormClassRegistry::ClearFormClasses();
    RegisterRestrictionDialogs();
    ASSERT_NE(FormClassRegistry::FindFormClass("TColPSRestrictions"), nullptr);
    bool seen = false;
    OnModal<EditRestrictionsDialog>([&](EditRestrictionsDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.windowTitle(), "Edit - [Default] ... Restrictions");
        EXPECT_FALSE(Button(dialog, "cmdSaveToList")->isVisible());
        EXPECT_FALSE(Button(dialog, "cmdAction")->isEnabled());
        EXPECT_FALSE(Button(dialog, "cmdAccept")->isVisible());
        EXPECT_EQ(dialog.findChild<QLabel*>("lblParameterSet")->text(), "Select Restriction Set");
        // The changes go through the form behind the dialog. They turn the default set into
        // "Untitled", and closing keeps them, as the checks after EditStoredSets show.
        dialog.Form().ChoiceFocus(true);
        dialog.Form().SkipDeletedByICDDClick(true);
        Button(dialog, "cmdClose")->click();
    });
    // Blocks until the callback above has closed the editor, so the captured locals stay valid
    // throughout.
    EXPECT_TRUE(EditStoredSets("TColPSRestrictions", nullptr, *sets, GetUserSettings(), UserRegistry()));
    EXPECT_TRUE(seen);
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");
    EXPECT_TRUE(sets->GetSkipDeletedByICDD());

    // The start-up binding re-keys the editor to its action; registered again, it is found
    // under both names, and known by the action's.
    ActionDescriptor restrictions;
    restrictions.Name = "actRestrictions";
    restrictions.ColPSName = "TColPSRestrictions";
    restrictions.ColPSUsage = cuEdit;
    // Binding moves the entry from the collection's class name to the action name, so the old name
    // finds nothing until the dialogs are registered again.
    FormClassRegistry::ConnectSubClassesToActions(std::span(&restrictions, 1));
    const FormClass* editor = FormClassRegistry::FindFormClass("actRestrictions");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(FormClassRegistry::FindFormClass("TColPSRestrictions"), nullptr);
    RegisterRestrictionDialogs();
    // The same pointer under both names shows that registering again reused the bound entry and
    // did not create a second one.
    EXPECT_EQ(FormClassRegistry::FindFormClass("TColPSRestrictions"), editor);
    EXPECT_EQ(FormClassRegistry::FindFormClass("actRestrictions"), editor);
    EXPECT_EQ(FormClassRegistry::GetFormClassName(*editor), "actRestrictions");
    FormClassRegistry::ClearFormClasses();
}

}  // namespace
}  // namespace qv

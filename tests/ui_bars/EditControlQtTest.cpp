// Edit and combo links on a toolbar: the editor window and the order of the item's events when
// Enter, Tab, Escape or a click elsewhere end it, the combo's drop-down list opened from the keys
// and the mouse, arrow-key stepping, the list following the typed text, and the colour and
// font-name combos.
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/ButtonControl.h"
#include "bars/FakeTimers.h"
#include "bars/NoBarInput.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/DropDownList.h"
#include "ui/bars/EditControl.h"
#include "ui/bars/MenuControls.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/SubMenuControl.h"
#include "ui_bars/BarQtTestSupport.h"

namespace qv {
namespace {

// Fixture shared by the tests: it owns the library, the manager with one bar, and the window that
// shows them. A test adds its items first and calls Open afterwards, which builds the bar control
// from the links present by then. Click then opens an editor, and events records what the items
// reported, in order.
struct EditControlQtTest : ::testing::Test {
    // Only the address is used: it is what the manager is given as its form.
    const char form = 0;
    BarLibrary lib;
    test::FakeTimers timers;
    std::unique_ptr<BarMenuWindows> windows;
    // Built from lib, so it has to be declared after it. The destructor stops it only once the
    // manager is gone.
    BarExtItemsUnit unit{lib};
    std::unique_ptr<TuxBarManager> m;
    TuxBar* bar = nullptr;
    std::unique_ptr<QWidget> host;
    // This and w are children of host, which deletes them. Neither may be used after host.reset().
    QLineEdit* other = nullptr;
    PlainBarControl* w = nullptr;
    // One entry for each handler call, "change <text>" or "key <code>". Tests clear it just before
    // the step whose order they check.
    std::vector<std::string> events;

    // Sets up everything except a window. The work area is the same for every point, so where
    // menus and lists are placed does not depend on the screen the test runs on.
    EditControlQtTest() {
        RegisterItemControls(lib);
        unit.Start();
        RegisterMenuControls(lib);
        windows = std::make_unique<BarMenuWindows>(lib, timers);
        windows->WorkAreaAt = [](BarPoint) { return TRect{0, 0, 1600, 1000}; };
        m = std::make_unique<TuxBarManager>(lib, &form);
        m->SetStyle(bmsStandard);
        bar = &m->AddBar("Tools");
    }
    // The widgets go first, because w was built on the manager and its links, then the manager,
    // and the unit stops last. Objects handed to deleteLater are freed only when their
    // DeferredDelete event is dispatched. No event loop runs here, so that is done by hand before
    // the unit stops.
    ~EditControlQtTest() override {
        host.reset();
        m.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        unit.Stop();
    }

    // Creates an item in the manager, uses the name as its caption too, and appends a link to it
    // on the bar, so link indexes follow the order of the Add calls. A test that assigns OnChange
    // or OnKeyDown itself replaces the logging handler.
    template <class T>
    T& Add(const std::string& name) {
        auto& item = m->Add<T>(name, 0);
        item.SetCaption(name);
        // Logs the text the item holds at the moment the event fires, so an entry also shows that
        // the new text was already stored by then.
        item.OnChange = [this, &item](TuxBarItem&) { events.push_back("change " + item.Text()); };
        item.OnKeyDown = [this](TuxBarItem&, int& key, std::uint8_t) { events.push_back("key " + std::to_string(key)); };
        bar->ItemLinks().Add().SetItem(&item);
        return item;
    }

    // The bar in an active window, beside a line edit of the form.
    void Open() {
        // ASSERT_TRUE below returns only from this method, so if the window never becomes active
        // the test body still goes on.
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        w = new PlainBarControl(*m, bar->ItemLinks(), host.get());
        w->DockingStyle = BarDock::Top;
        w->AdjustBarSize();
        // Keeps the layout from stretching the bar, so its size stays the one AdjustBarSize gave
        // it.
        w->setFixedSize(w->size());
        layout->addWidget(w);
        w->show();
        other = new QLineEdit(host.get());
        layout->addWidget(other);
        host->show();
        host->activateWindow();
        // Keyboard focus is real only in an active window. Without the wait, the hasFocus checks
        // and the return of the focus to other would depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        other->setFocus();
    }
    // Asks the link each time instead of keeping a pointer, so that after a Rebuild the caller
    // gets the link's present control.
    TuxBarItemControl* ControlOf(int index) const { return bar->ItemLinks()[index]->Control(); }
    // Gives nullptr when the link's control is of another class, which the first test uses to tell
    // an edit from a combo.
    template <class C>
    C* Control(int index) const { return dynamic_cast<C*>(ControlOf(index)); }
    QPoint Centre(int index) const {
        // ItemRect is in the bar's own coordinates, so the result can be passed to mouse events
        // sent to w.
        const TRect r = bar->ItemLinks()[index]->ItemRect;
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Opens the editor of a link with a click on it.
    QLineEdit* Click(int index) {
        QTest::mouseClick(w, Qt::LeftButton, {}, Centre(index));
        // A non-null result does not prove that the editor opened: the window exists, hidden,
        // before any click. Tests that depend on it being open check isVisible or the focus as
        // well.
        auto* c = Control<TuxBarEditControl>(index);
        return c != nullptr ? c->EditWindow() : nullptr;
    }
};

TEST_F(EditControlQtTest, EditAndComboLinksGetTheirControls) {
    Add<TuxBarEdit>("Name");
    Add<TuxBarCombo>("Pick");
    Add<TuxBarColorCombo>("Colour");
    Add<TuxBarFontNameCombo>("Font");
    Open();
    EXPECT_NE(Control<TuxBarEditControl>(0), nullptr);
    // A plain edit must not get a combo control, while the combos below also pass as
    // TuxBarEditControl in the loop at the end.
    EXPECT_EQ(Control<TCustomuxBarComboControl>(0), nullptr);
    EXPECT_NE(Control<TuxBarComboControl>(1), nullptr);
    EXPECT_NE(Control<TuxBarColorComboControl>(2), nullptr);
    EXPECT_NE(Control<TuxBarFontNameComboControl>(3), nullptr);
    // The link is as wide as the item's Width (100 at creation) on a toolbar without caption.
    EXPECT_EQ(ControlOf(0)->GetWidth(), 100);
    // Every editor is hidden until its control opens it.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Control<TuxBarEditControl>(i)->EditWindow()->isVisible()) << i;
}

TEST_F(EditControlQtTest, EnterStoresTheTextBeforeOnKeyDownHearsItAndClosesTheChain) {
    auto& edit = Add<TuxBarEdit>("Name");
    int curChanges = 0;
    edit.OnCurChange = [&](TuxBarItem&) { ++curChanges; };
    Open();
    QLineEdit* e = Click(0);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->isVisible());
    EXPECT_TRUE(e->hasFocus());
    // While an editor is open the bar counts as the active one. Enter has to clear this again, as
    // checked at the end.
    EXPECT_NE(lib.ActiveBarWindow, nullptr);
    // The program sets the editor's text: no OnCurChange; every typed change fires it.
    ControlOf(0)->SetEditorText("x");
    EXPECT_EQ(curChanges, 0);
    // With "x" selected, the first typed letter replaces it in a single change, so three letters
    // give exactly three OnCurChange calls.
    e->selectAll();
    QTest::keyClicks(e, "abc");
    EXPECT_EQ(curChanges, 3);
    events.clear();
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(edit.Text(), "abc");
    // The order is the point: when OnKeyDown hears Enter (13), the item already holds "abc", so a
    // handler can act on the stored text.
    EXPECT_EQ(events, (std::vector<std::string>{"change abc", "key 13"}));
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(lib.ActiveBarWindow, nullptr);
    EXPECT_TRUE(other->hasFocus()) << "the focus goes back where it was";
}

TEST_F(EditControlQtTest, TabStoresTheTextAndOpensTheNextEditor) {
    auto& first = Add<TuxBarEdit>("First");
    auto& second = Add<TuxBarEdit>("Second");
    second.SetShowCaption(true);  // a toolbar edit without caption is not a keyboard stop
    second.SetText("two");
    Open();
    QLineEdit* e = Click(0);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, "one");
    // Drops whatever SetText and the typing logged, leaving only what Tab causes.
    events.clear();
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_EQ(first.Text(), "one");
    // As with Enter, the text is stored before OnKeyDown hears the key, here Tab as 9.
    EXPECT_EQ(events, (std::vector<std::string>{"change one", "key 9"}));
    EXPECT_FALSE(e->isVisible());
    QLineEdit* next = Control<TuxBarEditControl>(1)->EditWindow();
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(next->text(), QString("two"));
    // The selection moves along with the focus; an open editor whose link is not the selected one
    // would be an inconsistent state.
    EXPECT_EQ(w->SelectedControl(), ControlOf(1));
}

TEST_F(EditControlQtTest, EscapeKeepsTheTextAndTheControlStaysSelected) {
    auto& edit = Add<TuxBarEdit>("Name");
    edit.SetText("kept");
    m->AlwaysSaveText = true;  // Escape held while closing discards even then
    Open();
    QLineEdit* e = Click(0);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, "typed");
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(edit.Text(), "kept");
    EXPECT_FALSE(e->isVisible());
    // Unlike Enter, Escape ends only the editing: the link stays selected on the bar, without a
    // focused editor.
    EXPECT_EQ(w->SelectedControl(), ControlOf(0));
    EXPECT_FALSE(ControlOf(0)->EditorFocused());
}

TEST_F(EditControlQtTest, AClickElsewhereSavesOnlyWithAlwaysSaveText) {
    auto& edit = Add<TuxBarEdit>("Name");
    // Both rounds use the same window and item. The text is reset to "old" each time, and the
    // window is opened in the first round only.
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always);
        edit.SetText("old");
        m->AlwaysSaveText = always;
        if (!host) Open();
        QLineEdit* e = Click(0);
        ASSERT_NE(e, nullptr);
        // The editor is left by losing the focus. If it did not have it, the setFocus below would
        // take nothing away and the round would prove nothing.
        ASSERT_TRUE(e->hasFocus());
        // The second round expects exactly "new", so typing has to replace the "old" that the
        // editor opened with, not add to it.
        QTest::keyClicks(e, "new");
        // Stands in for the click: only the focus moves, and no mouse event is sent.
        other->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(edit.Text(), always ? "new" : "old");
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(lib.ActiveBarWindow, nullptr) << "the chain closes with the editor";
    }
}

TEST_F(EditControlQtTest, WhatTheProgramPutsIntoTheOpenEditorIsWhatEnterOrLeavingStores) {
    auto& edit = Add<TuxBarEdit>("Name");
    m->AlwaysSaveText = true;
    Open();
    struct Case {
        const char* programText;
        bool byEnter;
    };
    // QLineEdit's setText and clear emit textChanged but not textEdited, so a control that
    // followed only textEdited would miss these changes. For example, the item holds "old", the
    // program puts "set" into the window, and both Enter and leaving must store "set".
    // AlwaysSaveText is on, since leaving would otherwise discard the text.
    for (const Case c : {Case{"", false}, Case{"", true}, Case{"set", false}, Case{"set", true}}) {
        SCOPED_TRACE(std::string(c.programText) + (c.byEnter ? " Enter" : " leaving"));
        edit.SetText("old");
        QLineEdit* e = Click(0);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->isVisible());
        // No key typed: the program changes the window's text itself.
        if (*c.programText == '\0') e->clear();
        else e->setText(c.programText);
        if (c.byEnter) QTest::keyClick(e, Qt::Key_Return);
        else other->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(edit.Text(), c.programText);
        EXPECT_FALSE(e->isVisible());
    }
}

TEST_F(EditControlQtTest, ABarRebuiltUnderAnOpenEditorClosesItAsLeavingItDoes) {
    auto& edit = Add<TuxBarEdit>("Name");
    int exits = 0;
    edit.OnExit = [&](TuxBarItem&) { ++exits; };
    edit.SetText("old");
    m->AlwaysSaveText = true;
    Open();
    QLineEdit* e = Click(0);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, "new");
    // Typing alone must not count as leaving, or the single exit expected after the rebuild would
    // be meaningless.
    ASSERT_EQ(exits, 0);
    // Rebuilding has to end the editing first: OnExit fires once and, with AlwaysSaveText on, the
    // typed text is stored.
    w->Rebuild();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(edit.Text(), "new");
    EXPECT_TRUE(other->hasFocus()) << "the focus goes back where it was";
    // The control is looked up again because the rebuild may have replaced it; e from before the
    // rebuild is not used again either.
    ASSERT_NE(Control<TuxBarEditControl>(0), nullptr);
    EXPECT_FALSE(Control<TuxBarEditControl>(0)->EditWindow()->isVisible());

    // The item going away with its editor open hears nothing more.
    e = Click(0);
    ASSERT_NE(e, nullptr);
    // The reference edit is dead after this call, so only the counter is checked. It stays at 1,
    // although an editor was open for the second time.
    m->DeleteItem(edit);
    EXPECT_EQ(exits, 1);
}

TEST_F(EditControlQtTest, AMaxLengthChangedWhileTheEditorIsOpenLimitsTheNextKeys) {
    auto& edit = Add<TuxBarEdit>("Name");
    Open();
    struct Case {
        int atOpening, whileOpen;
        const char* stored;
    };
    // A limit of 0 means none. Typing "abcdef" gives "abc" when 3 is set after opening, all six
    // letters when 3 is lifted to 0, and "abcde" when 3 is raised to 5. The limit in force while
    // typing counts, not the one at opening.
    for (const Case c : {Case{0, 3, "abc"}, Case{3, 0, "abcdef"}, Case{3, 5, "abcde"}}) {
        SCOPED_TRACE(std::to_string(c.atOpening) + " to " + std::to_string(c.whileOpen));
        edit.SetText("");
        edit.SetMaxLength(c.atOpening);
        QLineEdit* e = Click(0);
        ASSERT_NE(e, nullptr);
        edit.SetMaxLength(c.whileOpen);
        QTest::keyClicks(e, "abcdef");
        // Checked before Enter, so that cutting the text only when it is stored would not pass.
        EXPECT_EQ(e->text(), QString(c.stored)) << "the editor shows what will be stored";
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(edit.Text(), c.stored);
    }
}

TEST_F(EditControlQtTest, AKeyDownHandlerThatClearsTheKeySwallowsIt) {
    auto& edit = Add<TuxBarEdit>("Name");
    Open();
    // Replaces the logging handler from Add. The key comes by reference as a key code, and setting
    // it to 0 stops it before the editor inserts anything: of "aXb" only "ab" arrives.
    edit.OnKeyDown = [](TuxBarItem&, int& key, std::uint8_t) {
        if (key == 'X') key = 0;
    };
    QLineEdit* e = Click(0);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, "aXb");
    EXPECT_EQ(e->text(), QString("ab"));
    // The control's own reading of the text must agree with what the window shows.
    EXPECT_EQ(ControlOf(0)->EditorText(), "ab");
}

TEST_F(EditControlQtTest, TheWholeTextIsReadWithoutALengthLimit) {
    auto& edit = Add<TuxBarEdit>("Name");
    Open();
    QLineEdit* e = Click(0);
    ASSERT_NE(e, nullptr);
    const QString longText(400, QChar('w'));
    e->setText(longText);
    // setText does not emit textEdited, so the signal is raised by hand to make the change look
    // typed to the control.
    emit e->textEdited(longText);
    EXPECT_EQ(ControlOf(0)->EditorText().size(), 400u);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(edit.Text().size(), 400u);
    // MaxLength still limits typing.
    edit.SetMaxLength(3);
    edit.SetText("");
    w->Rebuild();
    e = Click(0);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, "abcdef");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(edit.Text(), "abc");
}

TEST_F(EditControlQtTest, F4AndAltDownOpenAndCloseTheListWithoutReachingOnKeyDown) {
    auto& combo = Add<TuxBarCombo>("Pick");
    combo.SetItems({"Alpha", "Beta", "Gamma"});
    int dropped = 0, closed = 0;
    combo.OnDropDown = [&](TuxBarItem&) { ++dropped; };
    combo.OnCloseUp = [&](TuxBarItem&) { ++closed; };
    Open();
    QLineEdit* e = Click(0);
    ASSERT_NE(e, nullptr);
    auto* c = Control<TuxBarComboControl>(0);
    // A click on the edit part of this combo opens the editor only. The list must still be closed
    // for the first key of each pair to open it.
    ASSERT_FALSE(c->DroppedDown());
    events.clear();
    struct Toggle {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    // Each key is sent twice, to open and then to close, so three keys give three OnDropDown and
    // three OnCloseUp calls. Alt+Up opens the list just as Alt+Down does.
    for (const Toggle t : {Toggle{Qt::Key_F4, Qt::NoModifier}, Toggle{Qt::Key_Down, Qt::AltModifier},
                           Toggle{Qt::Key_Up, Qt::AltModifier}}) {
        QTest::keyClick(e, t.key, t.mods);
        ASSERT_TRUE(c->DroppedDown());
        ASSERT_NE(c->List(), nullptr);
        EXPECT_TRUE(c->List()->isVisible());
        // The focus has to stay in the editor, which is where the second key of the pair is sent.
        EXPECT_FALSE(c->List()->hasFocus()) << "the list takes no focus";
        EXPECT_TRUE(e->isVisible());
        QTest::keyClick(e, t.key, t.mods);
        EXPECT_FALSE(c->DroppedDown());
        // A closed list is gone for the control, so a pointer from List() must be fetched again
        // after each opening.
        EXPECT_EQ(c->List(), nullptr);
    }
    EXPECT_EQ(dropped, 3);
    EXPECT_EQ(closed, 3);
    EXPECT_TRUE(events.empty()) << "F4 and Alt+arrows never reach OnKeyDown";
}

TEST_F(EditControlQtTest, UpAndDownStepWithoutTheListAndEnterTakesTheStep) {
    auto& combo = Add<TuxBarCombo>("Pick");
    combo.SetItems({"Alpha", "Beta", "Gamma"});
    combo.SetItemIndex(0);
    Open();
    QLineEdit* e = Click(0);
    ASSERT_NE(e, nullptr);
    auto* c = Control<TuxBarComboControl>(0);
    events.clear();
    // Starting from Alpha (0), the three presses go to 1, 2 and again 2, since stepping does not
    // wrap around. Up then goes back to 1, Beta.
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Down);
    QTest::keyClick(e, Qt::Key_Down);  // stops at the last
    EXPECT_EQ(e->text(), QString("Gamma"));
    // The control keeps the stepped index apart from the item's ItemIndex, which stays 0 until
    // Enter takes the step over.
    EXPECT_EQ(c->CurItemIndex(), 2);
    EXPECT_EQ(combo.ItemIndex(), 0) << "stepping does not choose";
    EXPECT_EQ(c->List(), nullptr);
    QTest::keyClick(e, Qt::Key_Up);
    EXPECT_EQ(e->text(), QString("Beta"));
    // The arrows reach neither OnChange nor OnKeyDown here; only Enter below produces entries.
    EXPECT_TRUE(events.empty());
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), "Beta");
    EXPECT_EQ(events, (std::vector<std::string>{"change Beta", "key 13"}));
}

TEST_F(EditControlQtTest, PressOnTheButtonDragIntoTheListAndReleaseOverARow) {
    auto& combo = Add<TuxBarCombo>("Pick");
    combo.SetItems({"Alpha", "Beta", "Gamma", "Delta"});
    Open();
    auto* c = Control<TuxBarComboControl>(0);
    // repaint paints at once, whereas update would wait for the event loop and leave ButtonRect
    // unset when it is read next.
    w->repaint();  // records the button's rectangle
    const TRect b = c->ButtonRect;
    ASSERT_FALSE(RectEmpty(b));
    const QPoint onButton((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);

    // Released outside the list before entering it: the list stays open, only the capture goes.
    QTest::mousePress(w, Qt::LeftButton, {}, onButton);
    BarDropDownList* list = c->List();
    ASSERT_NE(list, nullptr);
    // From here the list holds the mouse, so the test sends the moves and the release to the list
    // and not to the bar.
    EXPECT_EQ(QWidget::mouseGrabber(), list);
    // Pending means that the button pressed on the bar has not yet been dragged into the list. A
    // release in this state picks nothing.
    EXPECT_TRUE(list->Rules().MouseDownPending());
    QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(c->List(), list);
    EXPECT_EQ(combo.ItemIndex(), -1);
    // Pressing the button of the open combo closes it on the release.
    QTest::mousePress(w, Qt::LeftButton, {}, onButton);
    QTest::mouseRelease(w, Qt::LeftButton, {}, onButton);
    EXPECT_EQ(c->List(), nullptr);

    // The press opens the list, the held button drags into it, the release picks the row.
    QTest::mousePress(w, Qt::LeftButton, {}, onButton);
    list = c->List();
    ASSERT_NE(list, nullptr);
    // geometry() of the list is in screen coordinates, so the bottom of the link is mapped to them
    // before comparing.
    EXPECT_EQ(list->geometry().top(), w->mapToGlobal(QPoint(0, bar->ItemLinks()[0]->ItemRect.Bottom)).y())
        << "the list opens below the link";
    const QPoint row = list->RowRect(2).center();
    QTest::mouseMove(list, row);
    // Entering the list ends the pending state, and from then on the release counts as a pick.
    // Rows count from 0, so row 2 is Gamma.
    EXPECT_FALSE(list->Rules().MouseDownPending());
    EXPECT_EQ(list->Rules().Selected(), 2);
    events.clear();
    QTest::mouseRelease(list, Qt::LeftButton, {}, row);
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(combo.Text(), "Gamma");
    EXPECT_EQ(c->List(), nullptr);
    EXPECT_EQ(lib.ActiveBarWindow, nullptr) << "the menus close";
    EXPECT_FALSE(c->EditWindow()->isVisible());
}

TEST_F(EditControlQtTest, TheOpenListFollowsTheTypedText) {
    auto& combo = Add<TuxBarCombo>("Pick");
    combo.SetItems({"Apple", "Abacus", "About", "Banana", "Cherry"});
    // Five items with room for two rows, which is what makes the scroll bar appear and lets the
    // list scroll at all.
    combo.DropDownCount = 2;
    Open();
    QLineEdit* e = Click(0);
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_F4);
    BarDropDownList* list = Control<TuxBarComboControl>(0)->List();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->HasScrollBar());
    EXPECT_EQ(list->VisibleRows(), 2);
    EXPECT_EQ(list->height(), 4 + 2 * combo.MeasureItem(0)) << "two rows inside the 2-pixel frame";
    EXPECT_EQ(combo.MeasureItem(0), QFontMetrics(w->font()).height()) << "rows measured in the bar's font";
    QTest::keyClicks(e, "ab");
    // Case is ignored: "ab" skips Apple (0) and finds Abacus (1), which becomes the top row.
    EXPECT_EQ(list->TopRow(), 1) << "scrolled to the first item starting with the text";
    EXPECT_EQ(list->Rules().Selected(), -1) << "without selecting it";
    EXPECT_EQ(e->text(), QString("ab")) << "the typed text stays";
    QTest::keyClicks(e, "acus");
    // The text is now "abacus", the whole of item 1 apart from case, and only such a full match
    // selects the row. Down then goes from 1 to 2, About, and puts its text into the editor.
    EXPECT_EQ(list->Rules().Selected(), 1);
    // The list's keys: Down moves the selection in the list, not the editor's index.
    QTest::keyClick(e, Qt::Key_Down);
    EXPECT_EQ(list->Rules().Selected(), 2);
    EXPECT_EQ(e->text(), QString("About"));
}

// The dialogs of the extended combos, answering from a script.
struct ScriptedDialogs : BarExtDialogs {
    // The colour each dialog was opened with, in order. A test can thus check both the starting
    // colour and how often a dialog was opened.
    std::vector<BarColor> seeds;
    BarColor answer = 0x123456;
    bool ExecuteColorDialog(BarColor& Colour) override {
        // Records the colour coming in before overwriting it, as the same reference carries the
        // chosen colour back. Returning true means that a colour was chosen.
        seeds.push_back(Colour);
        Colour = answer;
        return true;
    }
    bool ExecuteFontDialog(std::string&) override { return false; }
};

TEST_F(EditControlQtTest, CtrlEnterOpensTheColourDialogWithTheHighlightedColour) {
    ScriptedDialogs dialogs;
    unit.Dialogs = &dialogs;
    auto& combo = Add<TuxBarColorCombo>("Colour");
    combo.SetColor(0x000000);
    Open();
    QLineEdit* e = Click(0);
    ASSERT_NE(e, nullptr);
    // Without editor the combo opens its list when clicked anywhere on its edit part.
    ASSERT_FALSE(combo.ShowEditor());
    ASSERT_NE(Control<TuxBarColorComboControl>(0)->List(), nullptr);
    // Nine steps from the black set above reach index 9 in the open list. They only move the
    // highlight; the combo's colour is still black when the dialog opens.
    for (int i = 0; i < 9; ++i) QTest::keyClick(e, Qt::Key_Down);  // "Red" at index 9
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    // The seed is the highlighted red and not the combo's black. Red is the lowest byte of a
    // BarColor, hence 0x0000FF.
    EXPECT_EQ(dialogs.seeds, (std::vector<BarColor>{0x0000FF}));
    EXPECT_EQ(combo.Color(), 0x123456);
    EXPECT_EQ(combo.ItemIndex(), -1) << "a colour outside the table is the custom entry";
    EXPECT_EQ(lib.ActiveBarWindow, nullptr);
}

TEST_F(EditControlQtTest, TheFontListIsFilledOnceAtTheFirstDropDown) {
    auto& fonts = Add<TuxBarFontNameCombo>("Font");
    int asked = 0;
    fonts.FontSource = [&] {
        ++asked;
        // Two of the names differ only in case. They must become one entry, in the spelling that
        // came first, and the list is sorted: Alpha Mono, then Zeta Sans.
        return std::vector<BarFontFamily>{{"Zeta Sans", true}, {"Alpha Mono", false}, {"zeta sans", false}};
    };
    Open();
    EXPECT_EQ(asked, 0);
    QLineEdit* e = Click(0);  // opens the list: the combo shows no editor
    ASSERT_NE(e, nullptr);
    ASSERT_NE(Control<TuxBarComboControl>(0)->List(), nullptr);
    EXPECT_EQ(asked, 1);
    // Closes the list that the click opened. Each round below then opens and closes it once more,
    // so three openings share a single call of FontSource.
    QTest::keyClick(e, Qt::Key_F4);
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(e, Qt::Key_F4);
        QTest::keyClick(e, Qt::Key_F4);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fonts.Items(), (std::vector<std::string>{"Alpha Mono", "Zeta Sans"}));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(EditControlQtTest, AnEditInAPopupMenuTakesTheKeysTypedIntoTheActiveWindow) {
    Open();  // the form with the line edit that has the focus
    TuxBarPopupMenu& menu = m->AddPopupMenu("Context");
    // Made through the manager and not the fixture's Add, which would also link the item to the
    // toolbar. These items therefore log no events.
    auto& edit = m->Add<TuxBarEdit>("Find", 0);
    edit.SetCaption("Find");
    auto& combo = m->Add<TuxBarCombo>("Size", 0);
    combo.SetCaption("Size");
    combo.SetItems({"8", "10", "12"});
    menu.ItemLinks().Add().SetItem(&edit);
    menu.ItemLinks().Add().SetItem(&combo);
    // Lets Popup return with the menu still open, so that the test itself can send the clicks and
    // keys.
    menu.NoModalLoop = true;
    menu.Popup(300, 200);
    // BarControl() is the menu's window while it is open and nullptr once it has closed, which the
    // checks after Enter rely on.
    auto* popup = dynamic_cast<TuxBarSubMenuControl*>(menu.ItemLinks().BarControl());
    ASSERT_NE(popup, nullptr);
    auto* c = dynamic_cast<TuxBarEditControl*>(menu.ItemLinks()[0]->Control());
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->CaptionPart(), 0) << "a menu always shows the caption";
    const TRect r = menu.ItemLinks()[0]->ItemRect;
    // Ten pixels from the right end lies in the edit part; the left of the link is taken up by the
    // caption.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(r.Right - 10, (r.Top + r.Bottom) / 2));
    ASSERT_TRUE(c->EditorFocused());
    EXPECT_TRUE(c->EditWindow()->isVisible());
    // The keys reach the focus widget of the active window; the open editor takes them.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, "abc");
    EXPECT_EQ(c->EditorText(), "abc");
    // The form's line edit had the focus before the menu opened, so it would receive the letters
    // if the menu did not take them.
    EXPECT_TRUE(other->text().isEmpty());
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(edit.Text(), "abc");
    EXPECT_EQ(menu.ItemLinks().BarControl(), nullptr) << "Enter closes the menu";
    // Afterwards the keys go where they went before.
    QTest::keyClicks(other, "x");
    EXPECT_EQ(other->text(), QString("x"));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(EditControlQtTest, AClickInTheOpenListDoesNotCloseTheMenusItDropsFrom) {
    test::OneBarInput bars;
    // Takes bars by reference, so bars is declared first and outlives it.
    BarEventFilter filter(lib, bars);  // clicks outside the open menus close them
    auto& combo = Add<TuxBarCombo>("Pick");
    combo.SetItems({"Alpha", "Beta", "Gamma"});
    Open();
    // The bar control exists only after Open, so it can be given to the input only now.
    bars.bar = w;
    auto* c = Control<TuxBarComboControl>(0);
    w->repaint();
    const QPoint onButton((c->ButtonRect.Left + c->ButtonRect.Right) / 2, (c->ButtonRect.Top + c->ButtonRect.Bottom) / 2);
    QTest::mousePress(w, Qt::LeftButton, {}, onButton);
    BarDropDownList* list = c->List();
    ASSERT_NE(list, nullptr);
    // The press ends where it began, on the combo's button (the list holds the mouse).
    const QPoint backOnButton = list->mapFromGlobal(w->mapToGlobal(onButton));
    QTest::mouseRelease(list, Qt::LeftButton, {}, backOnButton);
    ASSERT_NE(lib.ActiveBarWindow, nullptr);
    const QPoint row = list->RowRect(1).center();
    // The list is a window of its own, outside the bar's area. The filter has to recognise it, or
    // this press would close the menus and the release would have no row to pick.
    QTest::mousePress(list, Qt::LeftButton, {}, row);
    EXPECT_NE(lib.ActiveBarWindow, nullptr);
    ASSERT_EQ(c->List(), list);
    QTest::mouseRelease(list, Qt::LeftButton, {}, row);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(lib.ActiveBarWindow, nullptr);
    // A click beside the list and the bar still closes the menus.
    QTest::mousePress(w, Qt::LeftButton, {}, onButton);
    ASSERT_NE(c->List(), nullptr);
    // The list opens in the same place again, so the point computed earlier still lies on the
    // combo's button, and this release leaves the list open.
    QTest::mouseRelease(c->List(), Qt::LeftButton, {}, backOnButton);
    ASSERT_NE(lib.ActiveBarWindow, nullptr);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(lib.ActiveBarWindow, nullptr);
    EXPECT_EQ(c->List(), nullptr);
}

}  // namespace
}  // namespace qv

#include "ui/bars/EditWidthSizing.h"

namespace qv {
namespace {

TEST_F(EditControlQtTest, WhileCustomisingAnEditIsSizedByItsEdgesDownToTwentyPixels) {
    auto& edit = Add<TuxBarEdit>("Name");
    Open();
    EditWidthSizing sizing(*w);
    m->IsCustomizing = true;
    // The selection is static and so shared by all bars. It is set to nullptr at the end of the
    // test, so that it does not keep pointing to a control that goes away with this fixture.
    TCustomuxBarControl::CustomizingSelection.Set(ControlOf(0));
    const TRect r = bar->ItemLinks()[0]->ItemRect;
    const int y = (r.Top + r.Bottom) / 2;
    ASSERT_EQ(RectWidth(r), 100);
    // From the right edge the width is the cursor's distance from the left edge; from the left
    // edge the distance from the right one; never below 20.
    struct Case {
        bool fromRight;
        int distance, width;
    };
    // The cases build on each other. The first drags the right edge to Left + 138. The second
    // starts from that width and drags the left edge to Right - 120. The third releases 5 pixels
    // from the left edge and is held at 20.
    for (const Case c : {Case{true, 138, 138}, Case{false, 120, 120}, Case{true, 5, 20}}) {
        SCOPED_TRACE(c.distance);
        // Read again in every round, because the previous release laid the bar out with a new
        // width.
        const TRect now = bar->ItemLinks()[0]->ItemRect;
        const int press = c.fromRight ? now.Right - 2 : now.Left + 3;
        const int release = c.fromRight ? now.Left + c.distance : now.Right - c.distance;
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(press, y));
        ASSERT_TRUE(sizing.Sizing());
        QTest::mouseMove(w, QPoint(release, y));
        // The new width is known during the drag, but the link takes it over only on the release.
        EXPECT_EQ(sizing.NewWidth(), c.width);
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(release, y));
        EXPECT_FALSE(sizing.Sizing());
        EXPECT_EQ(bar->ItemLinks()[0]->UserWidth(), c.width);
        // The width belongs to this link: it is stored there and the udWidth flag marks it as set
        // by the user, while the item's own Width stays at 100.
        EXPECT_TRUE((bar->ItemLinks()[0]->UserDefine() & udWidth) != 0);
        EXPECT_EQ(RectWidth(bar->ItemLinks()[0]->ItemRect), c.width) << "the bar is laid out again";
        // The layout after the release may have given the link another control, so the present one
        // is selected for the next round.
        TCustomuxBarControl::CustomizingSelection.Set(ControlOf(0));
    }
    EXPECT_EQ(edit.Width(), 100) << "the item keeps its own width";
    // Not customising: the edges are the editor's.
    m->IsCustomizing = false;
    // The same spot, 2 pixels from the right edge, that started a sizing in the first case.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(bar->ItemLinks()[0]->ItemRect.Right - 2, y));
    EXPECT_FALSE(sizing.Sizing());
    TCustomuxBarControl::CustomizingSelection.Set(nullptr);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(EditControlQtTest, AComboInAPopupMenuDropsItsListBesideItAndAPickClosesTheMenu) {
    Open();
    TuxBarPopupMenu& menu = m->AddPopupMenu("Context");
    auto& combo = m->Add<TuxBarCombo>("Size", 0);
    combo.SetCaption("Size");
    combo.SetItems({"8", "10", "12"});
    menu.ItemLinks().Add().SetItem(&combo);
    menu.NoModalLoop = true;
    menu.Popup(300, 200);
    auto* popup = dynamic_cast<TuxBarSubMenuControl*>(menu.ItemLinks().BarControl());
    ASSERT_NE(popup, nullptr);
    auto* c = dynamic_cast<TuxBarComboControl*>(menu.ItemLinks()[0]->Control());
    ASSERT_NE(c, nullptr);
    const TRect link = menu.ItemLinks()[0]->ItemRect;
    const QPoint onButton(link.Right - 4, (link.Top + link.Bottom) / 2);  // the button ends the link
    QTest::mousePress(popup, Qt::LeftButton, {}, onButton);
    BarDropDownList* list = c->List();
    ASSERT_NE(list, nullptr);
    // In a menu the list opens at the link's top right.
    EXPECT_EQ(list->pos(), popup->mapToGlobal(QPoint(link.Right, link.Top)));
    const QPoint row = list->RowRect(2).center();
    // The move into the list is needed: a release before the mouse has entered it would leave the
    // list open and pick nothing.
    QTest::mouseMove(list, row);
    QTest::mouseRelease(list, Qt::LeftButton, {}, row);
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(menu.ItemLinks().BarControl(), nullptr) << "the menu closes";
    // Frees what was handed to deleteLater when the menu closed, while the window and the manager
    // still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(EditControlQtTest, TheCustomColourButtonOpensTheDialogWithTheCurrentColour) {
    ScriptedDialogs dialogs;
    unit.Dialogs = &dialogs;
    auto& combo = Add<TuxBarColorCombo>("Colour");
    combo.SetShowCustomColorButton(true);
    combo.SetColor(0x00FF00);
    Open();
    // Painting fills in both button rectangles, which are read below.
    w->repaint();
    auto* c = Control<TuxBarColorComboControl>(0);
    const TRect link = bar->ItemLinks()[0]->ItemRect;
    const int a = ColorComboButtonWidth(RectHeight(link));
    ASSERT_GE(a, 11);
    ASSERT_FALSE(RectEmpty(c->CustomButtonRect));
    // The last a pixels of the link belong to the custom button. With a link ending at 100 and a =
    // 11, it starts at 89 or later and the drop-down button ends at 89 or earlier, so the two
    // never overlap.
    EXPECT_GE(c->CustomButtonRect.Left, link.Right - a);
    EXPECT_LE(c->ButtonRect.Right, link.Right - a) << "the combo's own button sits left of it";
    const TRect b = c->CustomButtonRect;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    EXPECT_EQ(dialogs.seeds, (std::vector<BarColor>{0x00FF00}));
    EXPECT_EQ(combo.Color(), 0x123456);
    EXPECT_EQ(c->List(), nullptr) << "the button does not drop the list";
    // Picking a colour through this button counts as a use of the link.
    EXPECT_GT(bar->ItemLinks()[0]->UseCount, 0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Counts the key presses a widget gets.
struct KeyCounter : QObject {
    // The key and its modifiers for each press, in order, so that a forwarded key can be checked
    // for having kept its modifiers.
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            keys.emplace_back(k->key(), k->modifiers());
        }
        // Returning false lets the event go on to the widget, so counting does not change how the
        // form handles the key.
        return false;
    }
};

TEST_F(EditControlQtTest, SystemKeysCloseTheEditorAndGoOnToTheForm) {
    auto& edit = Add<TuxBarEdit>("Name");
    Open();
    KeyCounter counter;
    // Installed on the line edit because it has the focus before the editor opens, and so is where
    // a forwarded key should arrive.
    other->installEventFilter(&counter);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool forwarded;
        const char* heard;  // how OnKeyDown would have heard the key
    };
    // Alt+X and plain F10 close the editor and go on to the form. Shift+F10 does neither, which
    // shows that the modifiers matter and not just the key.
    for (const Case c : {Case{Qt::Key_X, Qt::AltModifier, true, "key 88"}, Case{Qt::Key_F10, Qt::NoModifier, true, "key 121"},
                         Case{Qt::Key_F10, Qt::ShiftModifier, false, "key 121"}}) {
        SCOPED_TRACE(c.key);
        counter.keys.clear();
        events.clear();
        QLineEdit* e = Click(0);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->isVisible());
        // Only the press is sent here. It may close the editor and move the focus, so the release
        // at the end of the round goes to whichever widget has the focus by then.
        QTest::keyPress(e, c.key, c.mods);
        // Counts only the entry for this key, so other entries in the log do not matter.
        EXPECT_EQ(std::count(events.begin(), events.end(), c.heard), 0) << "OnKeyDown does not hear system keys";
        if (c.forwarded) {
            EXPECT_FALSE(e->isVisible());
            EXPECT_EQ(lib.ActiveBarWindow, nullptr);
            ASSERT_FALSE(counter.keys.empty());
            EXPECT_EQ(counter.keys.back().first, c.key);
            EXPECT_EQ(counter.keys.back().second, c.mods);
        } else {
            EXPECT_TRUE(counter.keys.empty());
            // The editor is still open after Shift+F10, so the round closes it itself.
            w->HideAll();
        }
        QTest::keyRelease(QApplication::focusWidget(), c.key, c.mods);
    }
    EXPECT_EQ(edit.Text(), "");
}

}  // namespace
}  // namespace qv

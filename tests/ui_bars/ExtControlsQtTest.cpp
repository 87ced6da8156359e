// The windows of the extended items on a test toolbar: the spin buttons stepping and repeating
// (on a virtual clock), the characters the spin editor drops, the tree-view combo's drop-down
// chosen from the keys and the mouse, the tree selection dialog, the progress bar's pixels and a
// widget hosted by a control container that follows its size and its end.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "bars/ButtonControl.h"
#include "bars/FakeTimers.h"
#include "common/EventLoopWait.h"
#include "core/Errors.h"
#include "ui/bars/ExtControls.h"
#include "ui/bars/PlainBarControl.h"

namespace qv {
namespace {

// Each test gets its own library, manager and bar. A test first adds its items, then calls Open,
// which builds the window and paints it once; only then do the links have the controls, rectangles
// and painted parts that the mouse positions are taken from. Time passes only through
// timers.Advance, so the repeat tests do not depend on the speed of the machine.
struct ExtControlsQtTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    test::FakeTimers timers;
    BarExtItemsUnit unit{lib};
    BarExtControlsUnit controls{lib};
    QtBarSelectDialogs dialogs;
    std::unique_ptr<TuxBarManager> m;
    TuxBar* bar = nullptr;
    // Owns the bar window and the line edit through Qt parentage, so w and other are plain
    // pointers that end with it.
    std::unique_ptr<QWidget> host;
    QLineEdit* other = nullptr;
    PlainBarControl* w = nullptr;

    // The control classes are registered and the unit started before the manager exists, so items
    // added by a test find their controls. The units get the fake timers, a fixed double-click
    // time and the dialogs object here.
    ExtControlsQtTest() {
        RegisterItemControls(lib);
        RegisterExtControls(lib);
        unit.Start();
        controls.Timers = &timers;
        controls.DoubleClickTime = 500;
        controls.Dialogs = &dialogs;
        m = std::make_unique<TuxBarManager>(lib, &form);
        m->SetStyle(bmsStandard);
        bar = &m->AddBar("Tools");
    }
    // The order matters: the windows go first because they work on the manager's links, then the
    // manager. Deletions that Qt has put off are then carried out by hand, while the library and
    // the started unit are still there, as no event loop runs between tests.
    ~ExtControlsQtTest() override {
        host.reset();
        m.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        unit.Stop();
    }
    // Appends the link to the bar, so the index given to Control and Centre is the order of the
    // Add calls.
    template <class T>
    T& Add(const std::string& name) {
        auto& item = m->Add<T>(name, 0);
        bar->ItemLinks().Add().SetItem(&item);
        return item;
    }
    // Returns void because the ASSERT inside needs it; a failure there leaves only this method,
    // and the calling test goes on.
    void Open() {
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        w = new PlainBarControl(*m, bar->ItemLinks(), host.get());
        w->AdjustBarSize();
        // Without the fixed size the box layout would stretch the bar to the width of the host,
        // and the item rectangles would no longer match the measured ones.
        w->setFixedSize(w->size());
        layout->addWidget(w);
        w->show();
        other = new QLineEdit(host.get());
        layout->addWidget(other);
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        // The focus starts outside the bar, so a test that finds an editor focused knows that its
        // own click put the focus there.
        other->setFocus();
        w->repaint();  // the controls record their parts when they paint
    }
    // Gives null both for a link without a control and for a control of another class, so a null
    // check tests the class as well.
    template <class C>
    C* Control(int index) const { return dynamic_cast<C*>(bar->ItemLinks()[index]->Control()); }
    // ItemRect is in the bar window's coordinates, so the point can go straight to a mouse event
    // on w.
    QPoint Centre(int index) const {
        const TRect r = bar->ItemLinks()[index]->ItemRect;
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    static QPoint CentreOf(const TRect& r) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
};

TEST_F(ExtControlsQtTest, TheItemsGetTheirControls) {
    Add<TuxBarTreeViewCombo>("Tree");
    Add<TuxBarImageCombo>("Images");
    Add<TuxBarSpinEdit>("Spin");
    Add<TuxBarProgressItem>("Progress");
    Add<TuxBarControlContainerItem>("Host");
    Open();
    EXPECT_NE(Control<TuxBarTreeViewComboControl>(0), nullptr);
    EXPECT_NE(Control<TuxBarImageComboControl>(1), nullptr);
    EXPECT_NE(Control<TuxBarSpinEditControl>(2), nullptr);
    EXPECT_NE(Control<TuxBarProgressControl>(3), nullptr);
    EXPECT_NE(Control<TuxBarControlContainerControl>(4), nullptr);
    // The link takes exactly the width its control asks for, with nothing added by the bar.
    EXPECT_EQ(RectWidth(bar->ItemLinks()[3]->ItemRect), Control<TuxBarProgressControl>(3)->GetWidth());
}

TEST(QtResourceGlyphTest, TheCombosPicturesComeFromTheProgramsIcons) {
    for (const char* resource : {"DXBARTREEVIEWCOMBO", "DXBARIMAGECOMBO"}) {
        const BarGlyph g = QtResourceGlyph(resource);
        ASSERT_EQ(g.Width, 16) << resource;
        ASSERT_EQ(g.Height, 16) << resource;
        // The top byte of a pixel is its alpha, so one pixel that is not fully transparent is
        // enough to pass.
        EXPECT_TRUE(std::any_of(g.Pixels.begin(), g.Pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; }))
            << resource << " is not blank";
    }
    EXPECT_NE(QtResourceGlyph("DXBARTREEVIEWCOMBO"), QtResourceGlyph("DXBARIMAGECOMBO"));
    EXPECT_TRUE(QtResourceGlyph("DXBARUNKNOWN").Empty());
}

TEST_F(ExtControlsQtTest, HoldingTheUpButtonOpensTheEditorStepsAndRepeatsUntilReleased) {
    auto& spin = Add<TuxBarSpinEdit>("Spin");
    // The limit of 10 leaves room above the highest value reached here, 6, so no step is swallowed
    // by the range.
    spin.SetMaxValue(10);
    Open();
    auto* c = Control<TuxBarSpinEditControl>(0);
    ASSERT_NE(c, nullptr);
    // The rectangle is recorded during painting; it would be empty had Open not repainted the bar.
    const TRect buttons = c->Repeat().Buttons;
    ASSERT_FALSE(RectEmpty(buttons)) << "the spin buttons were painted";
    // Three pixels in from the top left lies on the upper button; the same distance up from the
    // bottom, used further down, lies on the lower one.
    const QPoint up(buttons.Left + 3, buttons.Top + 3);
    QTest::mousePress(w, Qt::LeftButton, {}, up);
    ASSERT_TRUE(c->Focused()) << "the press opened the editor";
    EXPECT_EQ(c->GetEditText(), "1") << "and stepped at once";
    timers.Advance(400);
    EXPECT_EQ(c->GetEditText(), "2");
    // The first 400 ms brought one step, 1 to 2, and these 300 ms bring three, 2 to 5: the wait
    // before repeating is longer than the gap between repeats.
    timers.Advance(300);
    EXPECT_EQ(c->GetEditText(), "5");
    QTest::mouseRelease(w, Qt::LeftButton, {}, up);
    // A timer still running would take the value on towards 10 in this second. The count of
    // running timers then shows that it was stopped and not merely ignored.
    timers.Advance(1000);
    EXPECT_EQ(c->GetEditText(), "5") << "the release stops the repeat";
    EXPECT_EQ(timers.Running(), 0u);

    // With the editor open a press on the down button steps down without closing it.
    const QPoint down(buttons.Left + 3, buttons.Bottom - 3);
    QTest::mousePress(w, Qt::LeftButton, {}, down);
    // The clock does not advance between press and release, so there is just the one immediate
    // step, 5 to 4.
    QTest::mouseRelease(w, Qt::LeftButton, {}, down);
    EXPECT_TRUE(c->Focused());
    EXPECT_EQ(c->GetEditText(), "4");
    QTest::keyClick(c->EditWindow(), Qt::Key_Up);
    QTest::keyClick(c->EditWindow(), Qt::Key_Up);
    EXPECT_EQ(c->GetEditText(), "6") << "the arrow keys step too";
    // Until now the checks read the editor's text; Enter carries that text over to the item.
    QTest::keyClick(c->EditWindow(), Qt::Key_Return);
    EXPECT_EQ(spin.Text(), "6");
}

TEST_F(ExtControlsQtTest, TheSpinEditorDropsCharactersANumberCannotHave) {
    auto& spin = Add<TuxBarSpinEdit>("Spin");
    // 500 keeps the 125 left over from the typed keys inside the range, so only the character
    // filter shapes the result.
    spin.SetMaxValue(500);
    Open();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(bar->ItemLinks()[0]->ItemRect.Left + 10, Centre(0).y()));
    auto* c = Control<TuxBarSpinEditControl>(0);
    ASSERT_TRUE(c->Focused());
    // Clears the current value, so the text checked afterwards comes from the typed keys alone.
    c->EditWindow()->clear();
    // Key by key: 1 stays, a goes as a letter, the minus goes because the range starts at 0, 2
    // stays, the point goes for an integer, 5 stays.
    QTest::keyClicks(c->EditWindow(), "1a-2.5");
    EXPECT_EQ(c->EditWindow()->text(), "125") << "no letters, no minus from 0 up, no separator for integers";
    QTest::keyClick(c->EditWindow(), Qt::Key_Escape);
    spin.SetMinValue(-5);
    spin.SetMaxValue(5);
    // A negative minimum lets the minus through and the float type the point, so the same filter
    // now keeps all four characters.
    spin.SetValueType(svtFloat);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(bar->ItemLinks()[0]->ItemRect.Left + 10, Centre(0).y()));
    ASSERT_TRUE(c->Focused());
    c->EditWindow()->clear();
    QTest::keyClicks(c->EditWindow(), "-2.5");
    EXPECT_EQ(c->EditWindow()->text(), "-2.5");
}

// Adds a combo with two top nodes holding one child each. The node pointers are only borrowed from
// the combo's tree, which the manager's item keeps.
struct TreeDropDownTest : ExtControlsQtTest {
    TuxBarTreeViewCombo* tree = nullptr;
    TuxBarTreeNode *quartz = nullptr, *silicon = nullptr;
    TreeDropDownTest() {
        tree = &Add<TuxBarTreeViewCombo>("Tree");
        tree->SetShowEditor(true);
        TuxBarTreeNode& samples = tree->Items().Add("Samples");
        quartz = &tree->Items().AddChild(&samples, "Quartz");
        TuxBarTreeNode& standards = tree->Items().Add("Standards");
        silicon = &tree->Items().AddChild(&standards, "Silicon");
        // With all nodes expanded the children are visible rows, which the arrow keys and the
        // mouse can reach without opening their parents first.
        tree->FullExpand = true;
    }
    // The click brings up the editor and F4 sent to it opens the drop-down. Null means that there
    // is no editor; whether the drop-down opened is left for the caller to check. It calls Open,
    // so it is meant for one use in a test.
    TuxBarTreeViewComboControl* OpenDropDown() {
        Open();
        QTest::mouseClick(w, Qt::LeftButton, {}, Centre(0));
        auto* c = Control<TuxBarTreeViewComboControl>(0);
        if (c == nullptr || c->EditWindow() == nullptr) return nullptr;
        QTest::keyClick(c->EditWindow(), Qt::Key_F4);
        return c;
    }
};

TEST_F(TreeDropDownTest, TheKeysMoveThroughTheTreeAndEnterChoosesTheNode) {
    auto* c = OpenDropDown();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->DropDown(), nullptr);
    EXPECT_TRUE(c->DropDown()->isVisible());
    EXPECT_TRUE(c->EditWindow()->hasFocus()) << "the editor keeps the focus";
    EXPECT_EQ(c->DropDown()->TreeWidget()->topLevelItemCount(), 2);
    QTest::keyClick(c->EditWindow(), Qt::Key_Down);
    // Nothing is selected at first, so the first Down goes to Samples and the second to its child
    // Quartz.
    QTest::keyClick(c->EditWindow(), Qt::Key_Down);
    EXPECT_EQ(tree->Tree()->Selected(), quartz);
    EXPECT_EQ(c->GetEditText(), "Quartz") << "the editor shows the node, nothing is committed";
    EXPECT_EQ(tree->Text(), "");
    QTest::keyClick(c->EditWindow(), Qt::Key_Return);
    EXPECT_EQ(tree->Text(), "Quartz");
    EXPECT_EQ(tree->SelectedNode(), quartz);
    EXPECT_EQ(c->DropDown(), nullptr) << "choosing closes the drop-down";
}

TEST_F(TreeDropDownTest, ADoubleClickChoosesAndTheDropDownKeepsItsNewSize) {
    auto* c = OpenDropDown();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->DropDown(), nullptr);
    QTreeWidget* t = c->DropDown()->TreeWidget();
    EXPECT_EQ(t->size(), QSize(150, 200)) << "the tree opens at the combo's drop-down size";
    EXPECT_TRUE(c->DropDown()->Sizable());
    // The frame grows by 90 and shrinks by 20, and the tree inside follows: 150 + 90 = 240 and 200
    // - 20 = 180. The combo stores the size of the tree, not of the frame around it.
    c->DropDown()->resize(c->DropDown()->size() + QSize(90, -20));
    EXPECT_EQ(tree->DropDownWidth(), 240);
    EXPECT_EQ(tree->DropDownHeight(), 180);
    QTreeWidgetItem* item = c->DropDown()->ItemOf(silicon);
    ASSERT_NE(item, nullptr);
    // visualItemRect is in the coordinates of the tree's viewport, so the mouse events must go to
    // the viewport and not to the tree.
    const QPoint at = t->visualItemRect(item).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(tree->Text(), "") << "a single click only selects";
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(tree->Text(), "Silicon");
    // The control may let go of the drop-down only once events are handled, so this waits, unlike
    // the check after Enter in the key test.
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return c->DropDown() == nullptr; }));

    // The next drop-down opens at the size the user gave the last one.
    QTest::mouseClick(w, Qt::LeftButton, {}, Centre(0));
    QTest::keyClick(c->EditWindow(), Qt::Key_F4);
    ASSERT_NE(c->DropDown(), nullptr);
    EXPECT_EQ(c->DropDown()->TreeWidget()->size(), QSize(240, 180));
}

TEST_F(TreeDropDownTest, TheGripBarsCloseButtonClosesTheDropDownWithoutChoosing) {
    auto* c = OpenDropDown();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->DropDown(), nullptr);
    BarTreeDropDown* d = c->DropDown();
    const DropDownFrameLayout f = d->FrameLayout();
    ASSERT_FALSE(RectEmpty(f.CloseRect));
    // The frame layout is in screen coordinates, the mouse events in those of the drop-down. After
    // the release d must not be used again, as the drop-down goes away.
    const QPoint close = d->mapFromGlobal(CentreOf(f.CloseRect));
    QTest::mousePress(d, Qt::LeftButton, {}, close);
    QTest::mouseRelease(d, Qt::LeftButton, {}, close);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return c->DropDown() == nullptr; }));
    EXPECT_EQ(tree->Text(), "");
    EXPECT_FALSE(c->Focused()) << "the chain closed with it";
}

TEST_F(TreeDropDownTest, TheSelectionDialogLaysOutAgainWhenResizedAndCommitsOnOK) {
    Open();
    // The text decides which node is current when the dialog opens.
    tree->SetText("Quartz");
    // Plays the user while DoClick has the dialog on the screen, so it must be set before that
    // call. Its ASSERTs leave only the lambda.
    dialogs.OnShown = [](QWidget& d) {
        auto* t = d.findChild<QTreeWidget*>();
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->currentItem(), nullptr);
        EXPECT_EQ(t->currentItem()->text(0), "Quartz");
        d.resize(d.width() + 60, d.height() + 40);
        QPushButton* ok = nullptr;
        for (auto* b : d.findChildren<QPushButton*>())
            if (b->text() == "OK") ok = b;
        ASSERT_NE(ok, nullptr);
        // QRect::right() is the last column inside, hence the + 1. The button's top serves as the
        // margin m, so its right edge plus m must give the dialog's width.
        EXPECT_EQ(ok->geometry().right() + 1 + ok->geometry().top(), d.width()) << "OK stays m from the right edge";
        for (QTreeWidgetItemIterator it(t); *it != nullptr; ++it)
            if ((*it)->text(0) == "Silicon") t->setCurrentItem(*it);
        ok->click();
    };
    tree->DoClick();
    EXPECT_EQ(tree->Text(), "Silicon");
    EXPECT_EQ(tree->DropDownWidth(), 150 + 60) << "the resized dialog's tree size goes to the drop-down";
    EXPECT_EQ(tree->DropDownHeight(), 200 + 40);
}

TEST_F(ExtControlsQtTest, TheProgressBarFillsItsShareInTheHighlightColour) {
    auto& p = Add<TuxBarProgressItem>("Progress");
    p.SetShowCaption(false);
    // Smooth gives an unbroken fill, so one sampled column speaks for its surroundings.
    p.SetSmooth(true);
    Open();
    auto* c = Control<TuxBarProgressControl>(0);
    ASSERT_NE(c, nullptr);
    const TRect bar = c->BarRect;
    ASSERT_EQ(RectWidth(bar), 150);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // Grabs the window anew at each call, so the wait below sees the current state. x counts from
    // the left edge of the bar, on its middle row.
    auto pixel = [&](int x) { return w->grab().toImage().pixelColor(bar.Left + x, (bar.Top + bar.Bottom) / 2); };
    EXPECT_NE(pixel(10), highlight);
    p.SetPosition(50);
    EXPECT_TRUE(test::RunEventLoopUntil([&] { return pixel(10) == highlight; }));
    // At 50 percent the fill covers 75 of the 150 columns, 0 to 74. Column 74 is the last filled
    // one and 76 is clear of the edge.
    EXPECT_EQ(pixel(74), highlight);
    EXPECT_NE(pixel(76), highlight) << "half of 150 pixels";
}

TEST_F(ExtControlsQtTest, AHostedWidgetSitsInItsLinkFollowsItsSizeAndLeavesAPlaceholderWhenItGoes) {
    auto& item = Add<TuxBarControlContainerItem>("Host");
    // Created without a parent; the container puts it into a host window of its own on the bar,
    // but the test still deletes it itself.
    auto* edit = new QLineEdit;
    edit->setObjectName("Edit1");
    edit->resize(120, 20);
    QtHostedControl hosted(*edit);
    item.SetControl(&hosted);
    Open();
    ASSERT_NE(edit->parentWidget(), nullptr);
    EXPECT_EQ(edit->parentWidget()->parentWidget(), w) << "the host window sits on the bar";
    EXPECT_EQ(RectWidth(bar->ItemLinks()[0]->ItemRect), 120);
    EXPECT_TRUE(edit->isVisible());
    const QRect link = QRect(edit->parentWidget()->pos(), edit->parentWidget()->size());
    EXPECT_EQ(link.width(), 120);

    edit->resize(180, 20);
    // The widget resized itself, so the bar is asked to measure its links again before the new
    // width is read.
    w->AdjustBarSize();
    EXPECT_EQ(RectWidth(bar->ItemLinks()[0]->ItemRect), 180) << "the bar makes room for the new size";
    EXPECT_EQ(item.KnownWidth(), 180);

    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(edit->text(), "abc") << "the widget takes input where it sits";

    // The wrapper object is still alive here; the end of the widget alone is enough to clear the
    // item's control.
    delete edit;
    EXPECT_EQ(item.Control(), nullptr);
    w->AdjustBarSize();
    // The empty container falls back to its caption: the text width plus a margin as large as the
    // font's point size.
    EXPECT_EQ(RectWidth(bar->ItemLinks()[0]->ItemRect), w->TextWidth("Host") + w->FontPointSize());
}

TEST_F(ExtControlsQtTest, OneWidgetForTwoContainersIsRefusedWithTheMessage) {
    auto& a = Add<TuxBarControlContainerItem>("A");
    auto& b = Add<TuxBarControlContainerItem>("B");
    // The widget and its wrapper end with this test body, before the fixture's manager and items,
    // which is why the last line takes the control away from a first.
    QLineEdit edit;
    QtHostedControl hosted(edit);
    a.SetControl(&hosted);
    EXPECT_THROW(
        {
            try {
                b.SetControl(&hosted);
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "You cannot assign the same control to more than one TuxBarControlContainerItem.");
                // Thrown on so that EXPECT_THROW sees it too: the inner catch checks the message,
                // the macro the type.
                throw;
            }
        },
        Exception);
    // The refusal comes before b has taken the control, so b stays empty.
    EXPECT_EQ(b.Control(), nullptr);
    a.SetControl(nullptr);
}

}  // namespace
}  // namespace qv

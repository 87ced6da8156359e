// The "Customize" dialog, its two lists, the command drag out of it, the toolbar name dialog and
// the input of the managed windows while customising, offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/NoBarInput.h"
#include "common/EventLoopWait.h"
#include "core/HelpRouter.h"
#include "core/Notifier.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/CommandDragLoop.h"
#include "ui/bars/BarDrawing.h"
#include "ui/bars/CustomizeDialog.h"
#include "ui/bars/CustomizeLists.h"
#include "ui/bars/ToolbarNameDialog.h"

namespace qv {
namespace {

// A main window with a small bar model: the main menu, "Standard Toolbar" and "Formatting" (both
// built in), "Hidden" (hidden) and the user's "Mine"; categories "File" (Open, Save, Recent Files)
// and "Edit" (Cut, Find).
struct DialogFixture : ::testing::Test {
    // Members further down take references or pointers to earlier ones, so the order matters: they
    // are destroyed in reverse, the window last.
    QWidget window;
    BarLibrary lib;
    TuxBarManager m{lib, &window};
    CustomizingBarTable table;
    QtCustomizingHost host{window, table};
    BarCustomizing customizing{lib, host};
    RecordingNotifier notes;
    // Makes the recorder this thread's notifier for the length of a test, so messages are
    // collected and answered there.
    ScopedThreadNotifier scope{notes};
    // The bars and the items belong to the manager; these are plain pointers for the tests. A test
    // that deletes a toolbar leaves its pointer dangling.
    TuxBar *mainMenu, *standard, *formatting, *hidden, *mine;
    TuxBarItem *open, *save, *cut, *find;
    int hides = 0;

    DialogFixture() {
        // Inserting at 0 pushes the category that was there to index 1, where the next line
        // deletes it. "File" ends up as 0 and "Edit" as 1, the numbers the items below are added
        // with.
        m.Categories().Insert(0, "File");
        m.Categories().Delete(1);
        m.Categories().Add("Edit");
        open = &Button("Open", 0, "Opens a document");
        save = &Button("Save", 0, "Saves the document");
        m.Add<TuxBarListItem>("mniRecent", 0).SetCaption("Recent &Files");
        cut = &Button("Cut", 1, "Cuts the selection");
        find = &m.Add<TuxBarEdit>("Find", 1);
        find->SetCaption("&Find");
        mainMenu = &Bar("Main Menu");
        mainMenu->SetIsMainMenu(true);
        standard = &Bar("Standard Toolbar");
        standard->ItemLinks().Add().SetItem(open);
        formatting = &Bar("Formatting");
        hidden = &Bar("Hidden");
        // Marks the bars that exist at this moment as built in. "Mine" must be added after it, or
        // it would count as built in too and could not be renamed or deleted.
        table.MarkLoadedFromForm(m);
        table.Of(*hidden).Hidden = true;
        mine = &Bar("Mine");
        mainMenu->SetVisible(false);  // the first listed bars are not visible: Standard is selected
        // The two refer to each other: the customising object got the host in its constructor, and
        // the host gets its pointer back here. Both are needed before customising starts.
        host.Customizing = &customizing;
        customizing.OnHideCustomizingForm = [this](TuxBarManager&) { ++hides; };
        window.resize(800, 500);
        window.show();
    }
    TuxBarItem& Button(const char* name, int category, const char* hint) {
        auto& b = m.Add<TuxBarButton>(name, category);
        // The ampersand makes the first letter the access key, as in "&Open".
        b.SetCaption(std::string("&") + name);
        b.SetDescription(hint);
        return b;
    }
    TuxBar& Bar(const char* caption) {
        // The text is the bar's name as well as its first caption. FindBar goes by the name, which
        // stays the same when a test changes the caption.
        TuxBar& b = m.AddBar(caption);
        b.SetCaption(caption);
        b.SetVisible(true);  // new bars start hidden
        return b;
    }
    CustomizeDialog& Open() {
        // The dialog is not made here: entering the mode makes the host create it. The reference
        // is good until customising ends.
        customizing.SetCustomizing(m, true);
        EXPECT_NE(host.Dialog(), nullptr);
        return *host.Dialog();
    }
    static void Send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(DialogFixture, OpensOnceOverTheWindowAndItsCloseBoxLeavesCustomisingOnce) {
    CustomizeDialog& d = Open();
    // A QPointer turns null when its object is destroyed, so the test can see when the dialog is
    // freed.
    QPointer<CustomizeDialog> dialog(&d);
    EXPECT_TRUE(d.isVisible());
    // The bars have to stay within reach of the mouse while it is open.
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(d.parentWidget(), &window);
    EXPECT_EQ(d.windowTitle(), "Customize");
    ASSERT_EQ(d.Pages()->count(), 3);
    EXPECT_EQ(d.Pages()->tabText(0), " Toolbars ");
    EXPECT_EQ(d.Pages()->tabText(1), " Commands ");
    EXPECT_EQ(d.Pages()->tabText(2), " Options ");
    customizing.SetCustomizing(m, true);  // a second time: nothing
    EXPECT_EQ(host.Dialog(), &d);
    window.hide();  // the dialog follows its owner
    EXPECT_FALSE(d.isVisible());
    window.show();
    EXPECT_TRUE(d.isVisible());

    d.close();
    EXPECT_FALSE(m.IsCustomizing);
    EXPECT_EQ(hides, 1);
    // The dialog frees itself once its close has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // Destroying the dialog must not report the end of customising a second time.
    EXPECT_EQ(hides, 1);

    // Esc closes it the same way; leaving the mode from the program frees it at once.
    QPointer<CustomizeDialog> second(&Open());
    QTest::keyClick(second.data(), Qt::Key_Escape);
    EXPECT_FALSE(m.IsCustomizing);
    EXPECT_EQ(hides, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    QPointer<CustomizeDialog> third(&Open());
    customizing.SetCustomizing(m, false);
    // No posted events are processed on this path, so the dialog was deleted inside the call
    // itself. References to it are dead as soon as the mode is switched off.
    EXPECT_TRUE(third.isNull());
    EXPECT_EQ(hides, 3);
}

TEST_F(DialogFixture, ToolbarListTogglesFromItsSquareOrADoubleClickAndBeepsForTheMainMenu) {
    CustomizeDialog& d = Open();
    ToolbarListWidget* list = d.ToolbarList();
    ASSERT_EQ(list->count(), 4);  // "Hidden" is not listed
    EXPECT_EQ(list->item(0)->text(), "Main Menu");
    // The fixture hid the main menu, so the selection starts on the visible "Standard Toolbar" in
    // row 1.
    EXPECT_EQ(list->currentRow(), 1);
    int beeps = 0;
    list->OnBeep = [&] { ++beeps; };
    // Item views take their mouse events on the viewport, and the rectangles below are in its
    // coordinates.
    QWidget* vp = list->viewport();
    auto click = [&](QPoint p) {
        Send(vp, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Send(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    };
    // The full sequence of a double click: press, release, double-click event, release. The list
    // therefore sees an ordinary click first.
    auto doubleClick = [&](QPoint p) {
        click(p);
        Send(vp, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        Send(vp, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    };
    const QPoint square = list->CheckSquare(2).center();
    // Twenty pixels right of the row's middle, well away from the square at its side.
    const QPoint name = list->visualItemRect(list->item(2)).center() + QPoint(20, 0);
    ASSERT_TRUE(formatting->Visible());
    click(square);
    EXPECT_FALSE(formatting->Visible());
    click(name);  // a plain click on the name only selects
    EXPECT_FALSE(formatting->Visible());
    EXPECT_EQ(list->currentRow(), 2);
    doubleClick(name);
    // Toggled once: the first click selects the row and the double-click event makes the change.
    EXPECT_TRUE(formatting->Visible());
    doubleClick(square);  // two presses on the square
    // Toggled twice, once for each press, from visible to hidden and back. On the square a double
    // click has no further meaning of its own.
    EXPECT_TRUE(formatting->Visible());
    // Space acts on the current row, which is still "Formatting" from the clicks above.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(formatting->Visible());

    click(list->CheckSquare(0).center());
    EXPECT_EQ(beeps, 1);
    // The main menu was hidden by the fixture and stays so; the click gives a beep in place of a
    // change.
    EXPECT_FALSE(mainMenu->Visible());
}

TEST_F(DialogFixture, BuiltInToolbarsResetAndUserToolbarsRenameAndDelete) {
    CustomizeDialog& d = Open();
    ToolbarListWidget* list = d.ToolbarList();
    // Row 1 is built in and offers Reset; row 3 is the user's own and offers Rename and Delete.
    list->setCurrentRow(1);
    EXPECT_FALSE(d.RenameButton()->isEnabled());
    EXPECT_FALSE(d.DeleteButton()->isEnabled());
    EXPECT_TRUE(d.ResetButton()->isEnabled());
    list->setCurrentRow(3);
    EXPECT_EQ(list->item(3)->text(), "Mine");
    EXPECT_TRUE(d.RenameButton()->isEnabled());
    EXPECT_TRUE(d.DeleteButton()->isEnabled());
    EXPECT_FALSE(d.ResetButton()->isEnabled());

    // Rename through the name dialog's answer.
    d.AskToolbarName = [&](std::string& text, ToolbarNameMode mode, TuxBar* bar) {
        EXPECT_EQ(mode, ToolbarNameMode::Rename);
        EXPECT_EQ(bar, mine);
        EXPECT_EQ(text, "Mine");
        text = "Custom 1";
        return true;
    };
    d.RenameButton()->click();
    EXPECT_EQ(mine->Caption(), "Custom 1");
    EXPECT_EQ(list->item(3)->text(), "Custom 1");

    // The answer has to be queued before the click, because the question is asked and answered
    // inside it.
    notes.Answer(mbOK);
    d.DeleteButton()->click();
    ASSERT_EQ(notes.MessageTexts().size(), 1u);
    EXPECT_EQ(notes.MessageTexts()[0], "Are you sure you want to delete the 'Custom 1' toolbar?");
    // Looked up by its name, which the renaming left alone; the question above shows the caption
    // "Custom 1". From here on the fixture's pointer to this bar is invalid.
    EXPECT_EQ(m.FindBar("Mine"), nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 2);  // the new last entry
}

TEST_F(DialogFixture, NewToolbarIsProposedCustom1AndFloatsBesideTheDialog) {
    CustomizeDialog& d = Open();
    d.move(300, 100);
    // A move can take effect later, when the window system has processed it. The new toolbar's
    // place is derived from the frame, so the test waits for the real position.
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return d.frameGeometry().left() == 300; }));
    std::string proposed;
    d.AskToolbarName = [&](std::string& text, ToolbarNameMode mode, TuxBar* bar) {
        EXPECT_EQ(mode, ToolbarNameMode::NewToolbar);
        EXPECT_EQ(bar, nullptr);
        proposed = text;
        text = "My tools";
        return true;
    };
    d.NewButton()->click();
    EXPECT_EQ(proposed, "Custom 1");
    // The proposed text became the name and the typed text the caption, so the bar is found under
    // "Custom 1".
    TuxBar* made = m.FindBar("Custom 1");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Caption(), "My tools");
    EXPECT_TRUE(made->Visible());
    // Fifty pixels left of the dialog: 300 - 50 = 250. The top is the same as the dialog's.
    EXPECT_EQ(table.ValuesOf(*made).FloatLeft, 250);
    EXPECT_EQ(table.ValuesOf(*made).FloatTop, d.frameGeometry().top());
    EXPECT_EQ(d.ToolbarList()->currentItem()->text(), "My tools");
    EXPECT_TRUE(d.RenameButton()->isEnabled());
    // Cancelled: nothing is made.
    d.AskToolbarName = [](std::string&, ToolbarNameMode, TuxBar*) { return false; };
    d.NewButton()->click();
    // The five bars of the fixture and the one made above.
    EXPECT_EQ(m.BarCount(), 6);
}

// A window manager that puts a minimise button on every dialog takes the name dialog off the
// screen with its owners when it is used: the dialog comes back at once, with its owner.
TEST_F(DialogFixture, TheToolbarNameDialogComesBackWhenMinimised) {
    window.show();
    ToolbarNameDialog dialog("Custom 1", ToolbarNameMode::NewToolbar, nullptr, m, &window);
    dialog.show();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return dialog.isVisible(); }));
    // Minimises the owner and then the dialog, as such a window manager would do. All three
    // conditions below must hold together, so a dialog back without its owner does not pass.
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMinimized);
    EXPECT_TRUE(test::RunEventLoopUntil(
        [&] { return dialog.isVisible() && !dialog.isMinimized() && !window.isMinimized(); }));
}

TEST_F(DialogFixture, CommandListShowsDescriptionsAnd22PixelRows) {
    CustomizeDialog& d = Open();
    d.Pages()->setCurrentIndex(1);
    ASSERT_EQ(d.CategoryList()->count(), 2);
    EXPECT_EQ(d.CategoryList()->currentRow(), 0);
    CommandListWidget* list = d.CommandList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 22);
    // No command is selected yet, so there is nothing to describe.
    EXPECT_TRUE(d.DescriptionLabel()->text().isEmpty());
    list->setCurrentRow(1);
    EXPECT_EQ(d.DescriptionLabel()->text(), "Saves the document");
    d.CategoryList()->setCurrentRow(1);
    EXPECT_EQ(list->count(), 2);
    // The rows of the new category start without a selection, so the description of "Save" must
    // not stay behind.
    EXPECT_TRUE(d.DescriptionLabel()->text().isEmpty());
}

// In the flat style the selected command's row is the manager's flat selection colour (the blend
// of face, highlight and window), as the bars' own selection is.
TEST_F(DialogFixture, TheFlatStyleSelectsACommandInTheFlatSelectionColour) {
    m.SetStyle(bmsFlat);
    CustomizeDialog& d = Open();
    d.Pages()->setCurrentIndex(1);
    CommandListWidget* list = d.CommandList();
    list->setCurrentRow(1);
    const QRect row = list->visualItemRect(list->item(1));
    // The viewport is grabbed, so that the image and the row's rectangle share one origin.
    const QImage shot = list->viewport()->grab().toImage();
    const QColor expected = BarDrawColours::FromPalette(list->palette(), true).FlatSelected;
    // Inside the row, right of the caption.
    EXPECT_EQ(shot.pixelColor(row.right() - 4, row.center().y()).rgb(), expected.rgb());
}

// The manager's help-button picture shows on the open dialog's help button at once; taken away,
// the button shows its text again.
TEST_F(DialogFixture, TheHelpButtonShowsTheManagersPicture) {
    m.ShowHelpButton = true;
    CustomizeDialog& d = Open();
    EXPECT_TRUE(d.HelpButton()->icon().isNull());
    BarGlyph glyph;
    glyph.Width = glyph.Height = 12;
    // 12 x 12 = 144 pixels, each an opaque green with the alpha in the highest byte.
    glyph.Pixels.assign(144, 0xFF00FF00u);
    // Set on the manager while the dialog is open; the dialog has to follow without being opened
    // again.
    m.SetHelpButtonGlyph(glyph);
    ASSERT_FALSE(d.HelpButton()->icon().isNull());
    EXPECT_EQ(d.HelpButton()->icon().pixmap(12, 12).toImage().pixelColor(5, 5), QColor(0, 255, 0));
    m.SetHelpButtonGlyph({});
    EXPECT_TRUE(d.HelpButton()->icon().isNull());
    EXPECT_EQ(d.HelpButton()->text(), "?");
}

TEST_F(DialogFixture, ACommandDragStartsAfterTheDragDistanceAndDropsOnACategory) {
    CustomizeDialog& d = Open();
    d.Pages()->setCurrentIndex(1);
    CommandListWidget* list = d.CommandList();
    QWidget* vp = list->viewport();
    const QPoint start = list->visualItemRect(list->item(0)).center();
    // The press alone selects the command under it, which is the one a drag will take.
    Send(vp, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(list->SelectedCommand(), open);
    // The distance is a setting of the platform. One pixel less must start nothing, and the exact
    // distance is enough.
    const int distance = QApplication::startDragDistance();
    Send(vp, QEvent::MouseMove, start + QPoint(distance - 1, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(d.ActiveDrag(), nullptr);
    EXPECT_FALSE(m.IsDragging);
    Send(vp, QEvent::MouseMove, start + QPoint(distance, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_NE(d.ActiveDrag(), nullptr);
    EXPECT_TRUE(m.IsDragging);

    // Over the category "Edit": it shows as selected, the commands stay.
    QListWidget* cats = d.CategoryList();
    const QPoint edit = cats->viewport()->mapToGlobal(cats->visualItemRect(cats->item(1)).center());
    // The event goes to the command list though the mouse is over another one, so the point is
    // converted and may lie outside the list.
    const QPoint at = list->mapFromGlobal(edit);
    Send(list, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(cats->currentRow(), 1);
    // Still the three commands of "File": hovering marks the target without loading its commands,
    // so the dragged one stays in view.
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(d.ActiveDrag()->Drag().Cursor(), DragCursor::Move);
    Send(list, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(d.ActiveDrag(), nullptr);
    EXPECT_FALSE(m.IsDragging);
    EXPECT_EQ(open->Category, 1);
    EXPECT_EQ(list->SelectedCommand(), open);  // shown in its new category
    // Again three, but other ones: "Edit" had Cut and Find, and Open has joined them.
    EXPECT_EQ(list->count(), 3);
}

TEST_F(DialogFixture, EscEndsACommandDragWithoutChange) {
    CustomizeDialog& d = Open();
    d.Pages()->setCurrentIndex(1);
    d.CommandList()->setCurrentRow(0);
    // Starts the drag without a press or a threshold, through the same loop object that ActiveDrag
    // returns.
    d.StartCommandDrag(*open);
    CommandDragLoop* loop = d.ActiveDrag();
    ASSERT_NE(loop, nullptr);
    QListWidget* cats = d.CategoryList();
    const QPoint edit = cats->viewport()->mapToGlobal(cats->visualItemRect(cats->item(1)).center());
    Send(d.CommandList(), QEvent::MouseMove, d.CommandList()->mapFromGlobal(edit), Qt::NoButton, Qt::LeftButton);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(d.CommandList(), &esc);
    EXPECT_EQ(d.ActiveDrag(), nullptr);
    EXPECT_FALSE(m.IsDragging);
    EXPECT_EQ(open->Category, 0);
    // The hover had moved the selection to "Edit". Giving up puts it back on the category whose
    // commands are listed.
    EXPECT_EQ(cats->currentRow(), 0);
}

TEST_F(DialogFixture, OptionsPageFollowsTheStyleAndWritesAtOnce) {
    m.SetStyle(bmsStandard);
    {
        CustomizeDialog& d = Open();
        EXPECT_FALSE(d.StandardOptionsPanel()->isHidden());
        EXPECT_TRUE(d.EnhancedOptionsPanel()->isHidden());
        auto* hint2 = d.findChild<QCheckBox*>("CBHint2");
        d.findChild<QCheckBox*>("CBHint1")->setChecked(false);
        EXPECT_FALSE(m.ShowHint);
        // In the standard style the second box does not depend on the first. On the enhanced page
        // it is disabled while the first is off.
        EXPECT_TRUE(hint2->isEnabled());
        customizing.SetCustomizing(m, false);
    }
    m.SetStyle(bmsEnhanced);
    CustomizeDialog& d = Open();
    EXPECT_TRUE(d.StandardOptionsPanel()->isHidden());
    auto* hint1 = d.findChild<QCheckBox*>("CBHint1Ex");
    auto* hint2 = d.findChild<QCheckBox*>("CBHint2Ex");
    EXPECT_EQ(hint1->text(), "Show Tool&Tips on toolbars");
    // The box was never touched on this page: it shows ShowHint, which the standard page set to
    // false.
    EXPECT_FALSE(hint1->isChecked());
    EXPECT_FALSE(hint2->isEnabled());
    hint1->setChecked(true);
    EXPECT_TRUE(m.ShowHint);
    EXPECT_TRUE(hint2->isEnabled());
    hint2->setChecked(true);
    EXPECT_TRUE(m.ShowShortCutInHint);
    auto* recent = d.findChild<QCheckBox*>("CBMenusShowRecentItemsFirst");
    auto* full = d.findChild<QCheckBox*>("CBShowFullMenusAfterDelay");
    recent->setChecked(false);
    EXPECT_FALSE(m.MenusShowRecentItemsFirst);
    // Full menus after a delay have a meaning only when recent items come first, so switching that
    // off disables this box.
    EXPECT_FALSE(full->isEnabled());
    d.findChild<QCheckBox*>("CBLargeIconsEx")->setChecked(true);
    EXPECT_TRUE(m.LargeIcons());
    auto* anim = d.findChild<QComboBox*>("ComboBoxMenuAnimationsEx");
    ASSERT_EQ(anim->count(), 4);
    EXPECT_EQ(anim->itemText(0), "(None)");
    EXPECT_EQ(anim->itemText(3), "Slide");
    anim->setCurrentIndex(2);
    // The entries follow the order of the enumeration from "(None)" at 0, so index 2 is the
    // unfolding animation.
    EXPECT_EQ(m.MenuAnimations, maUnfold);

    // "&Reset my usage data" asks first, with No as the default answer.
    int reads = 0;
    // Counts how often the original bars are asked for. It has to stay at 0 here, since the reset
    // must not begin before the question is answered with Yes.
    d.ReadOriginalBars = [&] {
        ++reads;
        return std::unique_ptr<TuxBarManager>();
    };
    d.findChild<QPushButton*>("BResetUsageData")->click();
    const auto asked = notes.Messages(MsgKind::Warning);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].defaultButton, mbNo);
    EXPECT_EQ(reads, 0);
}

TEST_F(DialogFixture, CtrlSwitchesALinkDragBetweenCopyAndMoveAndALostGrabEndsIt) {
    QWidget grabber(&window);
    grabber.setGeometry(0, 0, 50, 50);
    grabber.show();
    TuxBarItemLinks& links = standard->ItemLinks();
    links.Add().SetItem(save);
    // No bar control lays these links out, so their places are given by hand: two buttons of 23 by
    // 22 side by side.
    links[0]->ItemRect = {0, 0, 23, 22};
    links[1]->ItemRect = {23, 0, 46, 22};
    // Takes the place of the real hit test and reports the second link wherever the mouse is. The
    // point (35, 10) lies within that link's 23 to 46.
    auto hit = [&](QPoint) {
        DragHit h;
        h.At = DragHit::Where::Bar;
        h.Links = &links;
        h.Link = links[1];
        h.Point = {35, 10};
        return h;
    };
    int finished = 0;
    DropResult result = DropResult::Refused;
    {
        // The loop takes the mouse grab in its constructor. Its block lets the checks after it run
        // once it has been destroyed.
        CommandDragLoop loop(m, *open, links[0], grabber, hit, false, {10, 10});
        loop.OnFinished = [&](DropResult r) {
            ++finished;
            result = r;
        };
        EXPECT_EQ(QWidget::mouseGrabber(), &grabber);
        Send(&grabber, QEvent::MouseMove, {35, 10}, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(loop.Drag().Cursor(), DragCursor::Move);
        // A key event alone changes the cursor; the mouse does not have to move for the drag to
        // become a copy.
        QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(&grabber, &ctrlDown);
        EXPECT_EQ(loop.Drag().Cursor(), DragCursor::Copy);
        QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(&grabber, &ctrlUp);
        EXPECT_EQ(loop.Drag().Cursor(), DragCursor::Move);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        EXPECT_TRUE(QApplication::sendEvent(&grabber, &other));  // dropped while dragging
        // Another widget takes the grab: the drag ends without a change.
        QWidget thief(&window);
        thief.show();
        // A widget can lose the grab without any button being released, so the loop has to notice
        // this by itself or it would stay running.
        thief.grabMouse();
        Send(&thief, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
        thief.releaseMouse();
        EXPECT_FALSE(loop.Running());
    }
    // Exactly once: the destructor must not report the end again after the lost grab has done so.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(result, DropResult::Nothing);
    EXPECT_EQ(links.Count(), 2);
    EXPECT_FALSE(m.IsDragging);
    // Null means that no override cursor is left, so the drag has taken back what it had set for
    // the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

struct TopicRecordingViewer : HelpViewer {
    std::vector<std::string> topics;
    // Returning true tells the caller that the topic was shown. The other functions do the same
    // without recording, so a call to one of them would leave the list of topics short.
    bool ShowTopic(const std::string&, const std::string& Topic) override {
        topics.push_back(Topic);
        return true;
    }
    bool ShowContext(const std::string&, std::int32_t) override { return true; }
    bool ShowContents(const std::string&) override { return true; }
    bool ShowIndex(const std::string&, const std::string&) override { return true; }
    bool ShowPopup(HelpPoint, const std::string&, const std::string&, const std::string&, std::int32_t) override {
        return true;
    }
    bool CloseAll() override { return true; }
};

TEST_F(DialogFixture, HelpButtonOpensTheCustomisingTopic) {
    const auto file = std::filesystem::temp_directory_path() / "qv-h53m-help.qch";
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // the router is given its name.
    std::ofstream(file) << "x";
    THelpRouter router;
    TopicRecordingViewer viewer;
    router.SetViewer(&viewer);
    router.HelpType = htHTMLhelp;
    router.Helpfile = file.string();
    m.ShowHelpButton = true;
    CustomizeDialog& d = Open();
    EXPECT_FALSE(d.HelpButton()->isHidden());
    d.HelpButton()->click();
    EXPECT_EQ(viewer.topics, std::vector<std::string>{"2_custom_toolbar.htm"});
    customizing.SetCustomizing(m, false);
    m.ShowHelpButton = false;
    // The setting was changed while no dialog was open; the next one reads it when it is created.
    EXPECT_TRUE(Open().HelpButton()->isHidden());
    std::filesystem::remove(file);
}

TEST_F(DialogFixture, NameDialogRefusesAnEmptyOrTakenCaption) {
    ToolbarNameDialog dialog("", ToolbarNameMode::NewToolbar, nullptr, m, &window);
    // The title of the dialog for a new toolbar ends in a space.
    EXPECT_EQ(dialog.windowTitle(), "Custom ");
    dialog.show();
    // An empty caption is stopped by the disabled button, a taken one only after the click, with a
    // message.
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.NameEdit()->setText("Standard Toolbar");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible());  // stays open
    ASSERT_EQ(notes.Messages(MsgKind::Error).size(), 1u);
    EXPECT_EQ(notes.Messages(MsgKind::Error)[0].text,
              "A toolbar named 'Standard Toolbar' already exists. Type another name.");
    // Accepted because captions are compared with their case: this text differs from "Standard
    // Toolbar" in two letters.
    dialog.NameEdit()->setText("standard toolbar");
    dialog.OkButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Text(), "standard toolbar");

    ToolbarNameDialog rename("Formatting", ToolbarNameMode::Rename, formatting, m, &window);
    EXPECT_EQ(rename.windowTitle(), "Rename Toolbar");
    rename.show();
    // The bar being renamed is passed to the dialog and left out of the comparison, so keeping its
    // caption is no clash. The error count stays at the one from above.
    rename.OkButton()->click();  // its own caption
    EXPECT_EQ(rename.result(), QDialog::Accepted);
    EXPECT_EQ(notes.Messages(MsgKind::Error).size(), 1u);
}

// ---------------------------------------------------------------- input while customising

TEST(CustomizingInput, TheManagedWindowTakesOnlyClicksOnItsBarWindows) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* barWindow = new QWidget(&window);
    auto* onBar = new QPushButton("bar", barWindow);
    auto* plain = new QPushButton("plain", &window);
    layout->addWidget(edit);
    layout->addWidget(barWindow);
    layout->addWidget(plain);
    // The mark on the parent is enough: the button inside it counts as part of the bar.
    BarEventFilter::MarkAsBarWindow(*barWindow);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    BarLibrary lib;
    // The manager's form is this window, which is how the filter knows that it is the one being
    // customised.
    TuxBarManager m(lib, &window);
    test::NoBarInput env;
    BarEventFilter filter(lib, env);
    int raised = 0;
    filter.OnBarClickWhileCustomizing = [&] { ++raised; };
    int barClicks = 0, plainClicks = 0;
    QObject::connect(onBar, &QPushButton::clicked, [&] { ++barClicks; });
    QObject::connect(plain, &QPushButton::clicked, [&] { ++plainClicks; });

    // Set directly, so no dialog is opened and the filter is tested by itself.
    m.IsCustomizing = true;
    QTest::keyClick(edit, Qt::Key_A);
    QTest::mouseClick(plain, Qt::LeftButton);
    QTest::mouseClick(onBar, Qt::LeftButton);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(plainClicks, 0);
    EXPECT_EQ(barClicks, 1);
    // One click on the bar, one report. The swallowed click on the plain button does not count.
    EXPECT_EQ(raised, 1);

    m.IsCustomizing = false;
    QTest::keyClick(edit, Qt::Key_A);
    QTest::mouseClick(plain, Qt::LeftButton);
    // A single letter: the key pressed while customising was dropped and not kept for later.
    EXPECT_EQ(edit->text(), "a");
    EXPECT_EQ(plainClicks, 1);
}

}  // namespace
}  // namespace qv

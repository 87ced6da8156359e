// The rich edit with embedded pictures: its context menu, its verbs, pictures in the text and the
// effect of a drop under the keys held.
#include <memory>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "ui/controls/OleEdit.h"

namespace qv {
namespace {

// The menu a right click over the edit opens (closed again at once).
QMenu* MenuOfRightClick(TOLEEdit& edit) {
    // Both copies of the lambda share this holder, so the function returns the menu whichever of
    // them found it. The first menu found is kept.
    auto shown = std::make_shared<QMenu*>(nullptr);
    const auto take = [shown] {
        if (*shown) return;
        *shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (*shown) (*shown)->close();
    };
    // Queued before the event is sent: if the edit runs its menu in a nested loop, sendEvent does
    // not return until something inside that loop closes the menu.
    QTimer::singleShot(0, take);  // a menu that waits in its own loop
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit.viewport(), &event);
    take();  // a menu that pops up without waiting
    // Lets the queued call run now if no nested loop has run it, so that it cannot close a menu of
    // a later test step.
    QApplication::processEvents();
    return *shown;
}

TEST(OLEEdit, RightClickShowsTheEditsOwnMenuWhateverAutoVerbMenuSays) {
    TOLEEdit edit;
    edit.resize(200, 100);
    edit.show();
    edit.setPlainText(QStringLiteral("text "));
    edit.InsertImage(QImage(10, 10, QImage::Format_RGB32));
    QMenu menu;
    menu.addAction(QStringLiteral("Select All"));
    edit.PopupMenu = &menu;
    for (bool autoVerb : {true, false}) {
        edit.AutoVerbMenu = autoVerb;
        edit.selectAll();  // the picture is selected too
        EXPECT_EQ(MenuOfRightClick(edit), &menu) << autoVerb;
    }
    // Without a menu of its own to show, the edit falls back to a standard one, which must be a
    // different object.
    edit.PopupMenu = nullptr;
    QMenu* standard = MenuOfRightClick(edit);
    ASSERT_NE(standard, nullptr);
    EXPECT_NE(standard, &menu);
}

TEST(OLEEdit, PicturesHaveOnlyAPrimaryVerbThatDoesNothing) {
    TOLEEdit edit;
    edit.InsertImage(QImage(8, 8, QImage::Format_RGB32));
    edit.InsertImage(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_EQ(edit.ObjectCount(), 2);
    // Zero and the two negative verbs pass quietly, while the positive verb 1 below is refused
    // with an exception.
    EXPECT_NO_THROW(edit.DoVerb(0));
    EXPECT_NO_THROW(edit.DoVerb(-65536));
    EXPECT_NO_THROW(edit.DoVerb(-1));
    try {
        edit.DoVerb(1);
        // Reached only if DoVerb returns normally, which would otherwise let the test pass without
        // checking the error.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid Verb");
    }
    // The count follows the document, so clearing the text takes the pictures with it.
    edit.clear();
    EXPECT_EQ(edit.ObjectCount(), 0);
}

TEST(OLEEdit, DropEffectFollowsTheKeysWhenTheSourceAllowsIt) {
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    struct Case {
        Qt::KeyboardModifiers keys;
        Qt::DropActions allowed;
        Qt::DropAction expected;
    };
    // The keys choose one wanted effect. If the source does not allow it, the effect passed in,
    // here IgnoreAction, comes back, and no other allowed effect is tried: with no keys held the
    // wish is a move, so a source that offers only a copy gives IgnoreAction.
    const Case cases[] = {
        {Qt::ControlModifier | Qt::ShiftModifier, all, Qt::LinkAction},
        {Qt::ControlModifier, all, Qt::CopyAction},
        {Qt::NoModifier, all, Qt::MoveAction},
        {Qt::AltModifier, all, Qt::MoveAction},
        {Qt::ShiftModifier, all, Qt::MoveAction},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::CopyAction | Qt::MoveAction, Qt::IgnoreAction},  // unchanged
        {Qt::NoModifier, Qt::CopyAction, Qt::IgnoreAction},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TOLEEdit::DropEffect(c.keys, c.allowed, Qt::IgnoreAction), c.expected) << int(c.keys) << " " << int(c.allowed);

    // A real drop with Ctrl held copies.
    TOLEEdit edit;
    edit.resize(200, 100);
    edit.show();
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    QDragEnterEvent enter(QPoint(5, 5), all, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    // The keys are read afresh at each event: Ctrl is no longer held, so the copy chosen on
    // entering turns into a move.
    QDragMoveEvent move(QPoint(6, 6), all, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &move);
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    // Ctrl is held again at the drop itself, and this last state decides, not the move shown just
    // before.
    QDropEvent drop(QPointF(6, 6), all, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(edit.viewport(), &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(edit.toPlainText().contains(QStringLiteral("dropped")));
}

}  // namespace
}  // namespace qv

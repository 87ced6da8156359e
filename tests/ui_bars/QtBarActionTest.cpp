// Bar items bound to the program's QActions through the adapter.
#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>

#include <memory>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "ui/bars/QtBarAction.h"

namespace qv {
namespace {

TEST(QtBarActionTest, AButtonFollowsItsQActionUntilGivenItsOwnValues) {
    BarLibrary lib;
    const char form = 0;
    TuxBarManager m(lib, &form);
    auto action = std::make_unique<QAction>("&Open...");
    action->setStatusTip("Opens a file");
    action->setShortcut(QKeySequence("Ctrl+O"));
    action->setCheckable(true);
    action->setProperty("helpContext", 120);
    QtBarAction adapter(*action);
    auto& b = m.Add<TuxBarButton>("actOpenDoc", 0);
    b.SetButtonStyle(bsChecked);
    b.SetAction(&adapter);
    EXPECT_EQ(b.Caption(), "&Open...");
    EXPECT_EQ(b.Hint, "Opens a file");
    EXPECT_EQ(b.ShortCut(), scCtrl | 'O');
    EXPECT_EQ(b.HelpContext, 120);

    action->setText("&Load...");
    action->setChecked(true);
    action->setVisible(false);
    EXPECT_EQ(b.Caption(), "&Load...");
    EXPECT_TRUE(b.Down());
    EXPECT_EQ(b.Visible(), ivNever);

    b.SetCaption("Mine");
    action->setText("&Read...");
    EXPECT_EQ(b.Caption(), "Mine");

    // A click runs the action's own trigger, once.
    action->setVisible(true);
    QSignalSpy triggered(action.get(), &QAction::triggered);
    b.SetButtonStyle(bsDefault);
    b.Click();
    EXPECT_EQ(triggered.count(), 1);

    action.reset();
    EXPECT_EQ(b.Action(), nullptr);
}

TEST(QtBarActionTest, KeyCombinationsBecomeShortcutValues) {
    EXPECT_EQ(ShortCutOf(QKeySequence("Ctrl+Shift+F10")), scCtrl | scShift | 0x79);
    EXPECT_EQ(ShortCutOf(QKeySequence("Alt+Backspace")), scAlt | 0x08);
    EXPECT_EQ(ShortCutOf(QKeySequence()), 0);
}

}  // namespace
}  // namespace qv

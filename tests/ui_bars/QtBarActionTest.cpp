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

// An action that knows its picture and help context itself: the adapter takes them from it, not
// from properties that may say otherwise.
class OwnValuesAction : public QAction, public BarActionValues {
public:
    using QAction::QAction;
    std::int32_t BarHelpContext() const override { return 4711; }
    std::int32_t BarImageIndex() const override { return image; }
    std::int32_t image = 7;
};

TEST(QtBarActionTest, AnActionWithItsOwnValuesGivesThemToTheBars) {
    BarLibrary lib;
    const char form = 0;
    TuxBarManager m(lib, &form);
    OwnValuesAction own("&Print");
    own.setProperty("helpContext", 1);
    own.setProperty("imageIndex", 2);
    QtBarAction adapter(own);
    auto& b = m.Add<TuxBarButton>("actPrint", 0);
    b.SetAction(&adapter);
    EXPECT_EQ(b.HelpContext, 4711);
    EXPECT_EQ(b.ImageIndex(), 7);
    EXPECT_EQ(ImageIndexOf(own), 7);
    // A changed picture reaches the bars with the action's next change.
    own.image = 9;
    own.setText("&Print...");
    EXPECT_EQ(b.ImageIndex(), 9);
    // Any other action gives its properties.
    QAction plain("&Close");
    EXPECT_EQ(ImageIndexOf(plain), -1);
    plain.setProperty("imageIndex", 3);
    EXPECT_EQ(ImageIndexOf(plain), 3);
}

TEST(QtBarActionTest, KeyCombinationsBecomeShortcutValues) {
    EXPECT_EQ(ShortCutOf(QKeySequence("Ctrl+Shift+F10")), scCtrl | scShift | 0x79);
    EXPECT_EQ(ShortCutOf(QKeySequence("Alt+Backspace")), scAlt | 0x08);
    EXPECT_EQ(ShortCutOf(QKeySequence()), 0);
}

}  // namespace
}  // namespace qv

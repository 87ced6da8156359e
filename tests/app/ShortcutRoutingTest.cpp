// The main window's shortcut keys wherever the keyboard focus is: the graphics, the list panes,
// the isolines chart, a floating pane; a text field keeps the editing keys it needs.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/EventLoopWait.h"
#include "ShellFixture.h"
#include "MenuCommands.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "document/DocumentController.h"
#include "document/FileOpener.h"
#include "document/ScanListCommands.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DockSite.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/IsoChartWidget.h"
#include "ui/graphics/SecondGraphicsView.h"

namespace qv::test {
namespace {

class ShortcutRoutingTest : public ShellFixture {
protected:
    void SetUp() override {
        main_ = ShownMainWindow();
        ASSERT_FALSE(HasFailure());
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        main_->OpenFile(Scan("Sample2.rd"));
        window_ = main_->ActiveDocumentWindow();
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(window_->Controller().ScanList().InsertOrOpenFile(main_->Opener(), Scan("sample2.udf")));
        ASSERT_GE(window_->Doc().Scans.size(), 2u);
    }
    void TearDown() override { main_.reset(); }

    // Gives Target the focus, as a click would, in its own window.
    static void Focus(QWidget& Target) {
        QWidget* top = Target.window();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        Target.setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(RunEventLoopUntil([&] { return QApplication::focusWidget() == &Target; }));
    }
    // Ctrl+Z pressed on the focused widget undoes exactly one step.
    void ExpectCtrlZUndoes(QWidget& Target, const std::string& Where) {
        window_->Controller().DoUndoBackUp("Step");
        main_->Commands().UpdateAll();
        const int before = StoredSteps(window_->Doc().UndoStack);
        Focus(Target);
        QTest::keyClick(&Target, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(StoredSteps(window_->Doc().UndoStack), before - 1) << Where;
    }

    std::unique_ptr<TfrmMain> main_;
    DocumentWindow* window_ = nullptr;
};

TEST_F(ShortcutRoutingTest, CtrlZUndoesWhereverTheFocusIsInTheDocument) {
    std::vector<std::pair<std::string, QWidget*>> places = {
        {"graphics", window_->Graphics().Main()},
        {"secondary graphics", window_->Graphics().Second()},
    };
    for (ListKind kind : {ListKind::Peak, ListKind::Scan, ListKind::Pattern, ListKind::Candidate, ListKind::Anchor})
        places.emplace_back("list " + std::to_string(static_cast<int>(kind)), &window_->Panes().Grid(kind));
    for (const auto& [where, widget] : places) {
        ASSERT_NE(widget, nullptr) << where;
        if (!widget->isVisible()) continue;  // a pane on a tab not shown
        ExpectCtrlZUndoes(*widget, where);
    }
    // The isolines chart covers the graphics in the isolines view.
    ASSERT_TRUE(window_->Graphics().ShowIsoView && window_->Graphics().ShowIsoView());
    ASSERT_TRUE(window_->Graphics().IsoChart()->isVisible());
    ExpectCtrlZUndoes(*window_->Graphics().IsoChart(), "isolines chart");
}

TEST_F(ShortcutRoutingTest, CtrlZUndoesInAFloatingPane) {
    DockSite& docks = window_->Docking();
    const QRect at(300, 300, 400, 250);
    ASSERT_TRUE(docks.Model().Float(PaneId::ScanList, TRect{at.left(), at.top(), at.right(), at.bottom()}));
    docks.Rebuild();
    QWidget* floating = docks.FloatingWindow(PaneId::ScanList);
    ASSERT_NE(floating, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(floating));
    ExpectCtrlZUndoes(window_->Panes().Grid(ListKind::Scan), "floating scan list");
}

// A text field keeps its editing keys: Ctrl+C copies its text (not the graphics), Ctrl+V pastes
// it, Ctrl+Z takes back its typing; the document is left alone.
TEST_F(ShortcutRoutingTest, ATextFieldKeepsItsEditingKeys) {
    auto* edit = new QLineEdit(window_);
    edit->setGeometry(0, 0, 120, 20);
    edit->show();
    window_->Controller().DoUndoBackUp("Step");
    main_->Commands().UpdateAll();
    const int before = StoredSteps(window_->Doc().UndoStack);
    Focus(*edit);
    QTest::keyClicks(edit, QStringLiteral("abc"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("abcabc"));
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_EQ(StoredSteps(window_->Doc().UndoStack), before);
}

}  // namespace
}  // namespace qv::test

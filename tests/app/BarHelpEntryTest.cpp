// F1 in the bars reaches the program's help: the page of the item's context in the help window,
// or its popup text through QWhatsThis.
#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "MenuCommands.h"
#include "app/BarHelpEntry.h"
#include "app/HelpSystem.h"
#include "app/HelpWindow.h"
#include "bars/BarHelp.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/NoBarInput.h"
#include "ui/bars/BarEventFilter.h"

namespace qv::test {
namespace {

// One bar item under the cursor; its link's point is (60, 80).
struct ItemUnderCursor : BarHelpWindows {
    const TuxBarItem* item = nullptr;
    bool helpButton = false;
    std::vector<Target> OpenMenuChain() const override { return {}; }
    int TopBarHelpContext() const override { return 0; }
    Target ItemAt(BarPoint) const override { return {item, {60, 80}}; }
    bool HasHelpButton(const TuxBarManager&) const override { return helpButton; }
};

QWidget* VisibleWhatsThisPopup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), "QWhatsThat") == 0) return w;
    return nullptr;
}

TEST(BarHelpEntry, F1OverABarItemOpensItsPageAndItsPopupShowsThroughQWhatsThis) {
    QStandardPaths::setTestModeEnabled(true);
    QWidget main;
    auto* edit = new QLineEdit;
    (new QVBoxLayout(&main))->addWidget(edit);
    // The bars watch the keys from before the help does, as in the program: the help's context
    // help sees F1 first and must leave it to them.
    BarLibrary lib;
    TuxBarManager m(lib, &main);
    NoBarInput noBars;
    ItemUnderCursor windows;
    BarEventFilter keys(lib, noBars);
    keys.SetHelpWindows(&windows);
    THelpSystem help(main);
    ASSERT_NE(help.Router(), nullptr);
    ConnectBarHelp(lib, windows, help);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    edit->setFocus();

    TuxBarItem& settings = m.AddItem("ProgramSettings");
    settings.HelpContext = 80490;
    windows.item = &settings;
    QTest::keyClick(edit, Qt::Key_F1);
    ASSERT_NE(help.HelpWindow(), nullptr);
    EXPECT_TRUE(help.HelpWindow()->isVisible());
    EXPECT_TRUE(HelpWindowOf(help)->CurrentPage().toString().endsWith("/context_80490.htm"))
        << HelpWindowOf(help)->CurrentPage().toString().toStdString();

    // A window with a help button in its caption asks for the context popup at the item.
    windows.helpButton = true;
    help.Router()->ShowType = stDefault;  // the program shows popups as pages; this router shows them
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_TRUE(HelpWindowOf(help)->LastPopupText().startsWith("The settings of the whole program"));
    EXPECT_NE(VisibleWhatsThisPopup(), nullptr);
    HelpWindowOf(help)->CloseAll();
}

}  // namespace
}  // namespace qv::test

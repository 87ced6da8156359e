// Customising the main window's bars, offscreen on the real main window: where the "Customize"
// dialog opens from (View > Toolbars, the toolbars popup, a double click on a dock site), what it
// does to the buttons' descriptions and its help button, a command dragged from it onto a
// toolbar, and the quick-customise popup behind a toolbar's mark.
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../common/EventLoopWait.h"
#include "MenuProbe.h"
#include "ShellFixture.h"
#include "app/ActionListMain.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "app/MainWindowCustomizing.h"
#include "bars/BarButtons.h"
#include "bars/BarItemLinks.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "core/HelpRouter.h"
#include "core/SettingsStore.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/BarShadowWindows.h"
#include "ui/bars/CommandDragLoop.h"
#include "ui/bars/CustomizeDialog.h"
#include "ui/bars/CustomizeLists.h"
#include "ui/bars/CustomizingWindows.h"
#include "ui/bars/QtBarConversions.h"
#include "ui/bars/ToolbarWindow.h"

namespace qv::test {
namespace {

// Runs the event loop until the calls queued so far have run.
void Flush() {
    bool done = false;
    QObject context;
    QTimer::singleShot(0, &context, [&] { done = true; });
    RunEventLoopUntil([&] { return done; });
}

// Records the topics the help router is asked for.
class RecordingHelp : public HelpViewer {
public:
    std::vector<std::string> Topics;
    bool ShowTopic(const std::string&, const std::string& Topic) override {
        Topics.push_back(Topic);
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

class MainWindowCustomizingTest : public ShellFixture {
protected:
    void SetUp() override {
        main_ = ShownMainWindow();
        ASSERT_FALSE(HasFailure());
        ASSERT_NE(main_->Customizing(), nullptr);
    }
    void TearDown() override { main_.reset(); }

    TuxBarManager& Manager() { return main_->Bars().Manager(); }
    CustomizeDialog* Dialog() { return main_->Customizing()->Host().Dialog(); }
    TuxBarControl* Window(std::string_view Bar) {
        TuxBar* bar = main_->Bars().Bar(Bar);
        TuxBarQtWindow* w = bar != nullptr ? ToolbarWindowOf(*bar) : nullptr;
        return w != nullptr ? w->Control() : nullptr;
    }
    // View > Toolbars opened as the user opens it.
    TuxBarSubMenuControl* ToolbarsMenu() {
        CloseMenus(*main_);
        return OpenMenu(*main_, {"&View", "&Toolbars"});
    }
    static void Mouse(QWidget* W, QEvent::Type Type, QPoint Global, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
        QMouseEvent e(Type, QPointF(W->mapFromGlobal(Global)), QPointF(Global), Button, Buttons, Qt::NoModifier);
        QApplication::sendEvent(W, &e);
    }

    std::unique_ptr<TfrmMain> main_;
};

TEST_F(MainWindowCustomizingTest, ViewToolbarsEndsWithCustomizeWhichOpensTheDialogOnce) {
    TuxBarSubMenuControl* menu = ToolbarsMenu();
    ASSERT_NE(menu, nullptr);
    TuxBarItemLink* customize = Rows(*menu).back();
    EXPECT_EQ(customize->Caption(), "&Customize...");
    EXPECT_TRUE(customize->BeginGroup());
    EXPECT_TRUE(customize->Item()->Enabled());

    // A button's description is still empty before the dialog opens; then it is its hint.
    TuxBarButton* button = nullptr;
    for (int i = 0; i < Manager().ItemCount() && button == nullptr; ++i)
        if (auto* b = dynamic_cast<TuxBarButton*>(&Manager().Item(i)); b != nullptr && !b->Hint.empty()) button = b;
    ASSERT_NE(button, nullptr);
    button->SetDescription(std::string());
    ClickLink(*menu, *customize);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_TRUE(Manager().IsCustomizing);
    const std::string hint = button->Hint.substr(0, button->Hint.find('|'));
    EXPECT_EQ(button->Description, hint);

    // Open: another opening does nothing.
    CustomizeDialog* first = Dialog();
    main_->Customizing()->Open();
    EXPECT_EQ(Dialog(), first);

    // Its help button shows the customising page through the program's help.
    RecordingHelp help;
    THelpRouter* router = THelpRouter::Instance();
    ASSERT_NE(router, nullptr);
    HelpViewer* saved = router->Viewer();
    router->SetViewer(&help);
    Dialog()->HelpButton()->click();
    router->SetViewer(saved);
    EXPECT_EQ(help.Topics, (std::vector<std::string>{"2_custom_toolbar.htm"}));

    Dialog()->close();
    EXPECT_FALSE(Manager().IsCustomizing);
    menu = ToolbarsMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Rows(*menu).back()->Item()->Enabled());
    CloseMenus(*main_);
}

TEST_F(MainWindowCustomizingTest, TheToolbarsPopupAndADockSiteDoubleClickOpenTheDialog) {
    TuxBarControl* standard = Window("Standard Toolbar");
    ASSERT_NE(standard, nullptr);
    const TRect first = main_->Bars().Bar("Standard Toolbar")->ItemLinks()[0]->ItemRect;
    Mouse(standard, QEvent::MouseButtonPress, standard->mapToGlobal(Centre(first)), Qt::RightButton, Qt::RightButton);
    LibraryPopup* popup = main_->Customizing()->Windows().OpenPopup();
    ASSERT_NE(popup, nullptr);
    const TuxBarItemLinks& entries = popup->Links();
    ASSERT_GE(entries.Count(), 2);
    EXPECT_EQ(entries[0]->Caption(), main_->Bars().Toolbars()[0]->Caption());
    EXPECT_EQ(entries[entries.Count() - 1]->Caption(), "&Customize...");
    popup->Close();
    Flush();

    // A double click on the free part of the top dock site (right of the Display Toolbar; the
    // main menu bar fills its row).
    BarDockSiteWidget* top = main_->Bars().Site(dsTop);
    TuxBarControl* display = Window("Display Toolbar");
    ASSERT_NE(display, nullptr);
    const QPoint free = top->mapToGlobal(QPoint(top->width() - 3, display->mapTo(top, QPoint(0, 3)).y()));
    ASSERT_EQ(BarWindowAt(Manager(), free), nullptr) << "the site has no free part there";
    Mouse(top, QEvent::MouseButtonDblClick, free, Qt::LeftButton, Qt::LeftButton);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Manager().IsCustomizing);
}

TEST_F(MainWindowCustomizingTest, ACommandDraggedFromTheDialogOntoAToolbarBecomesItsLastButton) {
    main_->Customizing()->Open();
    CustomizeDialog* d = Dialog();
    ASSERT_NE(d, nullptr);
    d->move(main_->geometry().right() - d->width(), main_->geometry().bottom() - d->height());
    d->Pages()->setCurrentIndex(1);
    d->CategoryList()->setCurrentRow(0);
    d->CommandList()->setCurrentRow(0);
    TuxBarItem* item = d->CommandList()->SelectedCommand();
    ASSERT_NE(item, nullptr);

    TuxBar* bar = main_->Bars().Bar("Standard Toolbar");
    TuxBarControl* w = Window("Standard Toolbar");
    const int count = bar->ItemLinks().Count();
    const TRect last = bar->ItemLinks()[count - 1]->ItemRect;
    d->StartCommandDrag(*item);
    ASSERT_NE(d->ActiveDrag(), nullptr);
    // The right half of the last button: the drop goes after it.
    const QPoint target = w->mapToGlobal(Centre(last) + QPoint(2, 0));
    Mouse(d->CommandList(), QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(d->ActiveDrag()->Drag().Cursor(), DragCursor::Copy);
    EXPECT_TRUE(d->ActiveDrag()->Drag().MarkShown());
    Mouse(d->CommandList(), QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(bar->ItemLinks().Count(), count + 1);
    EXPECT_EQ(bar->ItemLinks()[count]->Item(), item);
    EXPECT_FALSE(RectEmpty(bar->ItemLinks()[count]->ItemRect)) << "the new button is not shown";

    // The new button is there again after a restart.
    const std::string name = item->Name;
    d->close();
    main_.reset();
    SaveUserRegistry();
    ReleaseUserRegistry();
    main_ = std::make_unique<TfrmMain>();
    bar = main_->Bars().Bar("Standard Toolbar");
    ASSERT_EQ(bar->ItemLinks().Count(), count + 1);
    ASSERT_NE(bar->ItemLinks()[count]->Item(), nullptr);
    EXPECT_EQ(bar->ItemLinks()[count]->Item()->Name, name);
}

// A button picked up from a toolbar while customising shows its hint in the status bar; dragged
// off the bars it leaves no hint behind there.
TEST_F(MainWindowCustomizingTest, AButtonDraggedOffTheBarsTakesItsHintFromTheStatusBar) {
    GetUserSettings().ShowHints = true;
    main_->Customizing()->Open();
    CustomizeDialog* d = Dialog();
    ASSERT_NE(d, nullptr);
    d->move(main_->geometry().right() - d->width(), main_->geometry().bottom() - d->height());
    TuxBar* bar = main_->Bars().Bar("Standard Toolbar");
    TuxBarControl* w = Window("Standard Toolbar");
    ASSERT_NE(w, nullptr);
    const int count = bar->ItemLinks().Count();
    const auto send = [](QWidget* To, QEvent::Type Type, QPoint Global, Qt::MouseButton Button,
                         Qt::MouseButtons Buttons) {
        Mouse(QWidget::mouseGrabber() != nullptr ? QWidget::mouseGrabber() : To, Type, Global, Button, Buttons);
    };
    const QPoint button = w->mapToGlobal(Centre(bar->ItemLinks()[0]->ItemRect));
    send(w, QEvent::MouseButtonPress, button, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(main_->Status().HintText().isEmpty());
    send(w, QEvent::MouseMove, button + QPoint(0, 5), Qt::NoButton, Qt::LeftButton);
    ASSERT_NE(main_->Customizing()->Windows().ActiveDrag(), nullptr);
    const QPoint away = main_->mapToGlobal(main_->rect().center());
    send(w, QEvent::MouseMove, away, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(main_->Status().HintText(), QString());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QWidget::keyboardGrabber() != nullptr ? QWidget::keyboardGrabber() : w, &esc);
    Flush();
    EXPECT_EQ(main_->Customizing()->Windows().ActiveDrag(), nullptr);
    EXPECT_EQ(bar->ItemLinks().Count(), count);
    EXPECT_EQ(main_->Status().HintText(), QString());
}

// Presses reach the bars through the program's application filter: an entry of an open popup
// takes its click, and while customising the toolbars still take the mouse.
TEST_F(MainWindowCustomizingTest, PopupEntriesAndCustomisedToolbarsTakeTheirClicks) {
    TuxBar* standard = main_->Bars().Bar("Standard Toolbar");
    TuxBarControl* w = Window("Standard Toolbar");
    ASSERT_NE(w, nullptr);
    const QPoint button = w->mapToGlobal(Centre(standard->ItemLinks()[0]->ItemRect));
    Mouse(w, QEvent::MouseButtonPress, button, Qt::RightButton, Qt::RightButton);
    Mouse(w, QEvent::MouseButtonRelease, button, Qt::RightButton, Qt::NoButton);
    LibraryPopup* popup = main_->Customizing()->Windows().OpenPopup();
    ASSERT_NE(popup, nullptr);
    LibraryPopupWindow* pw = popup->Window();
    ASSERT_NE(pw, nullptr);
    const TuxBarItemLinks& entries = popup->Links();
    const QPoint customize = pw->mapToGlobal(Centre(entries[entries.Count() - 1]->ItemRect));
    Mouse(pw, QEvent::MouseMove, customize, Qt::NoButton, Qt::NoButton);
    Mouse(pw, QEvent::MouseButtonPress, customize, Qt::LeftButton, Qt::LeftButton);
    Mouse(pw, QEvent::MouseButtonRelease, customize, Qt::LeftButton, Qt::NoButton);
    ASSERT_NE(Dialog(), nullptr) << "the press closed the popup before its entry took the click";
    Flush();

    // Customising: a right click on a button opens its customising popup.
    Mouse(w, QEvent::MouseButtonPress, button, Qt::RightButton, Qt::RightButton);
    Mouse(w, QEvent::MouseButtonRelease, button, Qt::RightButton, Qt::NoButton);
    popup = main_->Customizing()->Windows().OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Links().Count(), 8);
    EXPECT_EQ(popup->Links()[0]->Caption(), "&Reset");
}

TEST_F(MainWindowCustomizingTest, AToolbarsMarkOpensTheQuickCustomisePopup) {
    TuxBarControl* w = Window("Standard Toolbar");
    ASSERT_NE(w, nullptr);
    const TRect mark = w->DockedMark();
    ASSERT_FALSE(RectEmpty(mark));
    Mouse(w, QEvent::MouseButtonPress, w->mapToGlobal(Centre(mark)), Qt::LeftButton, Qt::LeftButton);
    LibraryPopup* quick = main_->Customizing()->Windows().QuickPopup();
    ASSERT_NE(quick, nullptr);
    const TuxBarItemLinks& links = quick->Links();
    ASSERT_GE(links.Count(), 1);
    EXPECT_EQ(links[links.Count() - 1]->Caption(), "&Add or Remove Buttons");
    quick->Close();
    Flush();
    EXPECT_EQ(w->MarkState, 0);
}

// The quick-customise popup's "&Add or Remove Buttons" opens its sub-menu beside the entry when
// the mouse rests on it, and the sub-menu stays open while the mouse goes over to it as a user
// moves it; the popup's shadow lies along the popup where it stands.
TEST_F(MainWindowCustomizingTest, TheAddOrRemoveButtonsSubMenuOpensBesideItsEntryAndStaysOpenOnTheWayToIt) {
    TuxBarControl* bar = Window("Standard Toolbar");
    ASSERT_NE(bar, nullptr);
    const TRect mark = bar->DockedMark();
    ASSERT_FALSE(RectEmpty(mark));
    // The start-up's own work done first (it shows and activates windows).
    Flush();
    Mouse(bar, QEvent::MouseButtonPress, bar->mapToGlobal(Centre(mark)), Qt::LeftButton, Qt::LeftButton);
    Mouse(bar, QEvent::MouseButtonRelease, bar->mapToGlobal(Centre(mark)), Qt::LeftButton, Qt::NoButton);
    QPointer<LibraryPopup> quick = main_->Customizing()->Windows().QuickPopup();
    ASSERT_NE(quick, nullptr);
    QPointer<LibraryPopupWindow> popup = quick->Window();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return popup->isVisible() && !popup->AnimationRunning(); }));
    const QRect box = popup->geometry();
    // Below the mark, its right edge at the mark's.
    EXPECT_EQ(box.right() + 1, bar->mapToGlobal(QPoint(mark.Right, 0)).x());
    EXPECT_EQ(box.top(), bar->mapToGlobal(QPoint(0, mark.Bottom)).y());
    for (const BarShadowPartWidget* part : popup->findChildren<BarShadowPartWidget*>()) {
        if (part->isVisible()) {
            EXPECT_TRUE(box.adjusted(-4, -4, 4, 4).contains(part->geometry())) << "shadow part away from the popup";
        }
    }

    TuxBarItemLink* entry = Row(*popup, "&Add or Remove Buttons");
    ASSERT_NE(entry, nullptr);
    auto* addRemove = dynamic_cast<TCustomuxBarSubItem*>(entry->Item());
    ASSERT_NE(addRemove, nullptr);
    // The mouse moves as the window system delivers it: to the uppermost window under it (the
    // sub-menu, the popup), else to the main window's widget under it.
    QPointer<TuxBarSubMenuControl> opened;
    const auto moveTo = [&](QPoint Global) {
        QWidget* target = nullptr;
        for (QWidget* w : {static_cast<QWidget*>(opened.data()), static_cast<QWidget*>(popup.data())})
            if (target == nullptr && w != nullptr && w->isVisible() && w->geometry().contains(Global)) target = w;
        if (target == nullptr) target = main_->childAt(main_->mapFromGlobal(Global));
        if (target == nullptr) target = main_.get();
        Mouse(target, QEvent::MouseMove, Global, Qt::NoButton, Qt::NoButton);
    };
    // The mouse comes from the toolbar onto the entry and rests there.
    const QPoint onEntry = popup->mapToGlobal(Centre(entry->ItemRect));
    moveTo(onEntry + QPoint(0, -3));
    moveTo(onEntry);
    TuxBarSubMenuControl* sub = nullptr;
    ASSERT_TRUE(RunEventLoopUntil([&] {
        if (quick == nullptr) return true;
        sub = dynamic_cast<TuxBarSubMenuControl*>(addRemove->ItemLinks().BarControl());
        return sub != nullptr && sub->isVisible() && !sub->AnimationRunning();
    }));
    ASSERT_NE(quick, nullptr) << "the popup closed";
    opened = sub;
    // Beside the popup (a menu may overlap its parent by a few pixels), level with the entry.
    const QRect placed = sub->geometry();
    EXPECT_LE(std::abs(placed.left() - (box.right() + 1)), 4) << "sub-menu at x " << placed.left() << ", popup ends at "
                                                              << box.right() + 1;
    EXPECT_LE(std::abs(placed.top() - popup->mapToGlobal(QPoint(0, entry->ItemRect.Top)).y()), 4);

    // Over to its first entry, a few pixels at a time, through whichever window is under the mouse.
    const std::vector<TuxBarItemLink*> rows = Rows(*sub);
    ASSERT_FALSE(rows.empty());
    const QPoint target = sub->mapToGlobal(Centre(rows.front()->ItemRect));
    QPoint at = onEntry;
    while (at != target) {
        const QPoint d = target - at;
        at += QPoint(std::clamp(d.x(), -6, 6), std::clamp(d.y(), -6, 6));
        moveTo(at);
        ASSERT_EQ(addRemove->ItemLinks().BarControl(), sub) << "the sub-menu closed at " << at.x() << "," << at.y();
    }
    EXPECT_TRUE(RunEventLoopUntil([&] { return sub->SelectedControl() == rows.front()->Control(); }));
    EXPECT_TRUE(sub->isVisible());
    ASSERT_NE(quick, nullptr);
    quick->Close();
    Flush();
}

// With "Slide" chosen under Menu animations on the Options page, every menu the mouse opens
// slides out of its top edge: a main-menu menu opened by a press, the sub-menu a click cascades
// from it and the toolbars popup of a right click on a toolbar. A menu opened from the keyboard
// shows at its full size at once.
TEST_F(MainWindowCustomizingTest, MenusOpenedByTheMouseSlideOutUnderSlide) {
    main_->Customizing()->Open();
    ASSERT_NE(Dialog(), nullptr);
    auto* animations = Dialog()->findChild<QComboBox*>(Manager().Style() == bmsStandard ? "ComboBoxMenuAnimations"
                                                                                         : "ComboBoxMenuAnimationsEx");
    ASSERT_NE(animations, nullptr);
    animations->setCurrentIndex(animations->findText("Slide"));
    Dialog()->close();
    ASSERT_EQ(Manager().MenuAnimations, maSlide);
    Flush();

    // A menu slides out: it shows one step high first and grows to its full size, its top edge
    // where it stays.
    const auto slidesOut = [](TuxBarSubMenuControl* Menu, const char* What) {
        ASSERT_NE(Menu, nullptr) << What;
        QPointer<TuxBarSubMenuControl> menu(Menu);
        const QRect final = ToQRect(Menu->Geometry().Placement.Bounds);
        ASSERT_TRUE(Menu->AnimationRunning()) << What;
        EXPECT_GT(Menu->AnimationFrames(), 1) << What;
        EXPECT_LT(Menu->height(), final.height()) << What;
        EXPECT_EQ(Menu->geometry().top(), final.top()) << What;
        ASSERT_TRUE(RunEventLoopUntil([&] { return menu == nullptr || !menu->AnimationRunning(); })) << What;
        ASSERT_NE(menu, nullptr) << What;
        EXPECT_EQ(menu->geometry(), final) << What;
    };

    TuxBarControl* menuBar = MainMenuWindow(*main_);
    ASSERT_NE(menuBar, nullptr);
    auto* view = dynamic_cast<TCustomuxBarSubItem*>(Manager().FindItemByName("mniView"));
    ASSERT_NE(view, nullptr);
    const auto viewMenu = [&] { return dynamic_cast<TuxBarSubMenuControl*>(view->ItemLinks().BarControl()); };

    // A press on View.
    TuxBarItemLink* viewLink = nullptr;
    for (int i = 0; i < menuBar->ItemLinks().VisibleCount(); ++i)
        if (menuBar->ItemLinks().VisibleItems(i)->Item() == view) viewLink = menuBar->ItemLinks().VisibleItems(i);
    ASSERT_NE(viewLink, nullptr);
    QTest::mousePress(menuBar, Qt::LeftButton, {}, Centre(viewLink->ItemRect));
    slidesOut(viewMenu(), "View");
    QTest::mouseRelease(menuBar, Qt::LeftButton, {}, Centre(viewLink->ItemRect));
    ASSERT_NE(viewMenu(), nullptr);

    // A press on Toolbars in it.
    TuxBarItemLink* toolbars = Row(*viewMenu(), "&Toolbars");
    ASSERT_NE(toolbars, nullptr);
    auto* toolbarsItem = dynamic_cast<TCustomuxBarSubItem*>(toolbars->Item());
    ASSERT_NE(toolbarsItem, nullptr);
    QTest::mousePress(viewMenu(), Qt::LeftButton, {}, Centre(toolbars->ItemRect));
    slidesOut(dynamic_cast<TuxBarSubMenuControl*>(toolbarsItem->ItemLinks().BarControl()), "View > Toolbars");
    QTest::mouseRelease(viewMenu(), Qt::LeftButton, {}, Centre(toolbars->ItemRect));
    CloseMenus(*main_);

    // A right click on a toolbar.
    TuxBarControl* standard = Window("Standard Toolbar");
    ASSERT_NE(standard, nullptr);
    const QPoint free = standard->mapToGlobal(QPoint(standard->width() - 2, standard->height() / 2));
    Mouse(standard, QEvent::MouseButtonPress, free, Qt::RightButton, Qt::RightButton);
    LibraryPopup* popup = main_->Customizing()->Windows().OpenPopup();
    ASSERT_NE(popup, nullptr);
    slidesOut(popup->Window(), "toolbars popup");
    Mouse(standard, QEvent::MouseButtonRelease, free, Qt::RightButton, Qt::NoButton);
    popup->Close();
    Flush();

    // Alt+V: the keyboard's menu shows at once. (Last: on the offscreen platform a menu window
    // that shows takes the activation from a main window that has it, and the bars close their
    // menus when the program loses it.)
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    QTest::keyClick(main_.get(), Qt::Key_V, Qt::AltModifier);
    ASSERT_NE(viewMenu(), nullptr);
    EXPECT_FALSE(viewMenu()->AnimationRunning());
    EXPECT_EQ(viewMenu()->geometry(), ToQRect(viewMenu()->Geometry().Placement.Bounds));
    CloseMenus(*main_);
}

}  // namespace
}  // namespace qv::test

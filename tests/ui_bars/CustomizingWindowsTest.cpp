// The customising windows on the screen, offscreen: links picked up from a toolbar and dropped
// on it, into an open menu or outside every bar, the drop mark the target window paints, and the
// three library popups (toolbars, a link's customising popup with its name edit, the
// quick-customise popup behind a toolbar's mark).
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "bars/DockSites.h"
#include "bars/FakeTimers.h"
#include "common/EventLoopWait.h"
#include "core/Notifier.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/CommandDragLoop.h"
#include "ui/bars/CustomizeDialog.h"
#include "ui/bars/CustomizingWindows.h"
#include "ui/bars/EditControl.h"
#include "ui/bars/MenuControls.h"
#include "ui/bars/SubItemControl.h"
#include "ui/bars/ToolbarWindow.h"
#include "ui_bars/BarQtTestSupport.h"

namespace qv {
namespace {

// A form with a top dock site and the docked toolbar "Standard" (One, Two, Three, Four and the
// sub-menu "File" holding Open), the toolbar "Other" (Five) below it, and the dialog out of the
// way on the right.
struct CustomizingWindowsTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    test::FakeTimers timers;
    std::unique_ptr<BarMenuWindows> menus;
    std::unique_ptr<TuxBarManager> owned = std::make_unique<TuxBarManager>(lib, &form);
    TuxBarManager& m = *owned;
    TuxBars& bars = m.Bars();
    std::unique_ptr<QWidget> owner;
    QPointer<BarDockSiteWidget> top;
    CustomizingBarTable table;
    std::unique_ptr<QtCustomizingHost> host;
    std::unique_ptr<BarCustomizing> customizing;
    std::unique_ptr<CustomizingWindows> windows;
    RecordingNotifier notes;
    ScopedThreadNotifier scope{notes};
    TuxBar* standard = nullptr;
    TuxBar* other = nullptr;
    TuxBarSubItem* file = nullptr;

    CustomizingWindowsTest() {
        RegisterItemControls(lib);
        RegisterMenuControls(lib);
        menus = std::make_unique<BarMenuWindows>(lib, timers);
        menus->WorkAreaAt = [](BarPoint) { return TRect{0, 0, 1600, 1000}; };
        m.SetStyle(bmsEnhanced);
        bars.Metrics = {4, 4, 16, 16};
        owner = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(owner.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        top = new BarDockSiteWidget(bars.EdgeSite(dsTop), owner.get());
        layout->addWidget(top);
        layout->addStretch();
        owner->setGeometry(50, 50, 700, 400);
        owner->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        InstallToolbarWindows(
            m, [this](TuxDockControl* s) -> QWidget* { return s == &bars.EdgeSite(dsTop) ? top.data() : nullptr; },
            owner.get());
        file = &m.Add<TuxBarSubItem>("File", 0);
        file->SetCaption("File");
        file->ItemLinks().Add().SetItem(&Button("Open"));
        standard = &Bar("Standard", {"One", "Two", "Three", "Four", "File"});
        other = &Bar("Other", {"Five"}, 1);
        table.MarkLoadedFromForm(m);
        host = std::make_unique<QtCustomizingHost>(*owner, table);
        customizing = std::make_unique<BarCustomizing>(lib, *host);
        host->Customizing = customizing.get();
        host->OnDialogCreated = [](CustomizeDialog& d) { d.move(900, 100); };
        windows = std::make_unique<CustomizingWindows>(m, *customizing, table, host.get(), &timers);
        windows->WorkAreaAt = [](BarPoint) { return TRect{0, 0, 1600, 1000}; };
        Flush();
    }
    ~CustomizingWindowsTest() override {
        windows.reset();
        customizing.reset();
        host.reset();
        owner.reset();
        owned.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TuxBarButton& Button(const std::string& caption) {
        auto& b = m.Add<TuxBarButton>(caption, 0);
        b.SetCaption(caption);
        b.SetPaintStyle(psCaption);
        return b;
    }
    TuxBar& Bar(const std::string& caption, std::initializer_list<const char*> buttons, int row = 0) {
        TuxBar& b = m.AddBar(caption);
        b.SetCaption(caption);
        for (const char* c : buttons)
            b.ItemLinks().Add().SetItem(std::string(c) == "File" ? static_cast<TuxBarItem*>(file) : &Button(c));
        b.SetDockingStyle(dsTop);
        b.SetRow(row);
        b.SetVisible(true);
        return b;
    }
    static void Flush() {
        bool done = false;
        QObject context;
        QTimer::singleShot(0, &context, [&] { done = true; });
        test::RunEventLoopUntil([&] { return done; });
    }
    TuxBarControl* Window(TuxBar& b) const {
        TuxBarQtWindow* w = ToolbarWindowOf(b);
        return w != nullptr ? w->Control() : nullptr;
    }
    static std::string Captions(const TuxBarItemLinks& links) {
        std::string s;
        for (int i = 0; i < links.Count(); ++i) s += (i ? " " : "") + (links[i]->BeginGroup() ? std::string("|") : "") + links[i]->Caption();
        return s;
    }
    // A link's centre (plus Offset) on the screen.
    QPoint At(TuxBar& b, int Link, QPoint Offset = {}) {
        TuxBarControl* w = Window(b);
        return w->mapToGlobal(Centre(b.ItemLinks()[Link]->ItemRect) + Offset);
    }
    // A mouse event for the widget under it, or for the widget that holds the mouse.
    static void Mouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        if (QWidget* grabber = QWidget::mouseGrabber()) w = grabber;
        QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void Key(QWidget* w, QEvent::Type type, Qt::Key key) {
        if (QWidget* grabber = QWidget::keyboardGrabber()) w = grabber;
        QKeyEvent e(type, key, type == QEvent::KeyPress && key == Qt::Key_Control ? Qt::ControlModifier : Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void Customize() {
        customizing->SetCustomizing(m, true);
        Flush();
    }
    // Presses on a link of Standard and moves past the drag distance: the link's drag runs.
    CommandDragLoop* PickUp(int Link) {
        TuxBarControl* w = Window(*standard);
        const QPoint start = At(*standard, Link);
        Mouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseMove, start + QPoint(0, 3), Qt::NoButton, Qt::LeftButton);
        return windows->ActiveDrag();
    }
    void MoveTo(QPoint global) { Mouse(Window(*standard), QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton); }
    void DropAt(QPoint global) {
        MoveTo(global);
        Mouse(Window(*standard), QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(CustomizingWindowsTest, ALinkDraggedAlongItsToolbarMovesAndTheTargetWindowPaintsTheMark) {
    Customize();
    TuxBarControl* w = Window(*standard);
    ASSERT_NE(w, nullptr);
    const TRect four = standard->ItemLinks()[3]->ItemRect;
    const QPoint markPixel(four.Left + 2, (four.Top + four.Bottom) / 2);
    const QRgb before = w->grab().toImage().pixel(markPixel);

    CommandDragLoop* drag = PickUp(0);
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(m.IsDragging);
    // The right half of Three: the mark stands at the near side of Four, painted inverted by
    // the toolbar window itself.
    MoveTo(At(*standard, 2, {3, 0}));
    EXPECT_EQ(drag->Drag().Cursor(), DragCursor::Move);
    ASSERT_TRUE(drag->Drag().MarkShown());
    EXPECT_EQ(TCustomuxBarControl::DropMarkControl(), standard->ItemLinks()[3]->Control());
    EXPECT_NE(w->grab().toImage().pixel(markPixel), before);

    DropAt(At(*standard, 2, {3, 0}));
    EXPECT_EQ(windows->ActiveDrag(), nullptr);
    EXPECT_FALSE(m.IsDragging);
    EXPECT_EQ(TCustomuxBarControl::DropMarkControl(), nullptr);
    EXPECT_EQ(Captions(standard->ItemLinks()), "Two Three One Four File");
    EXPECT_EQ(TCustomuxBarControl::CustomizingSelection.Get(), standard->ItemLinks()[2]->Control());
}

TEST_F(CustomizingWindowsTest, CtrlCopiesReleasingItMovesAtOnceAndEscCancels) {
    struct Case {
        const char* name;
        bool ctrlDown, ctrlUp, esc;
        const char* standardAfter;
        const char* otherAfter;
    };
    const Case cases[] = {
        {"move", false, false, false, "Two Three Four File", "Five One"},
        {"copy", true, false, false, "One Two Three Four File", "Five One"},
        {"copy then move", true, true, false, "Two Three Four File", "Five One"},
        {"cancelled", true, false, true, "One Two Three Four File", "Five"},
    };
    Customize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDragLoop* drag = PickUp(0);
        ASSERT_NE(drag, nullptr);
        QWidget* grabber = Window(*standard);
        const QPoint target = At(*other, 0, {4, 0});  // the right half of Five
        MoveTo(target);
        if (c.ctrlDown) {
            Key(grabber, QEvent::KeyPress, Qt::Key_Control);
            EXPECT_EQ(drag->Drag().Cursor(), DragCursor::Copy);
        }
        if (c.ctrlUp) {
            Key(grabber, QEvent::KeyRelease, Qt::Key_Control);
            EXPECT_EQ(drag->Drag().Cursor(), DragCursor::Move);  // at once, without a move
        }
        if (c.esc) {
            Key(grabber, QEvent::KeyPress, Qt::Key_Escape);
            EXPECT_EQ(windows->ActiveDrag(), nullptr);
            EXPECT_EQ(TCustomuxBarControl::DropMarkControl(), nullptr);
        } else {
            DropAt(target);
        }
        Flush();
        EXPECT_EQ(Captions(standard->ItemLinks()), c.standardAfter);
        EXPECT_EQ(Captions(other->ItemLinks()), c.otherAfter);
        for (int i = 0; i < other->ItemLinks().Count(); ++i)
            EXPECT_FALSE(RectEmpty(other->ItemLinks()[i]->ItemRect)) << "the target bar did not grow";
        // Back to the start for the next case.
        while (standard->ItemLinks().Count() > 0) standard->ItemLinks().Delete(0);
        for (const char* caption : {"One", "Two", "Three", "Four", "File"})
            standard->ItemLinks().Add().SetItem(m.FindItemByName(caption));
        while (other->ItemLinks().Count() > 1) other->ItemLinks().Delete(1);
        Window(*standard)->Rebuild();
        Window(*other)->Rebuild();
        Flush();
    }
}

TEST_F(CustomizingWindowsTest, ALinkDroppedOutsideEveryBarGoesUnlessCtrlIsHeld) {
    Customize();
    const QPoint outside = owner->mapToGlobal(QPoint(300, 300));
    ASSERT_NE(PickUp(1), nullptr);
    Key(Window(*standard), QEvent::KeyPress, Qt::Key_Control);
    MoveTo(outside);
    EXPECT_EQ(windows->ActiveDrag()->Drag().Cursor(), DragCursor::NoDrop);
    DropAt(outside);
    Flush();
    EXPECT_EQ(Captions(standard->ItemLinks()), "One Two Three Four File");

    ASSERT_NE(PickUp(1), nullptr);
    DropAt(outside);
    Flush();
    EXPECT_EQ(Captions(standard->ItemLinks()), "One Three Four File");
}

// The application's hint, as the form that shows it receives it: the last status tip.
struct HintPanel : QObject {
    std::string Text = "(none)";
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::StatusTip) Text = static_cast<QStatusTipEvent*>(Event)->tip().toStdString();
        return false;
    }
};

// While a link is dragged the application's hint is the one of the button under the drag; a
// drag that leaves every button (the picked-up one included) takes the hint away, and it comes
// back when the drag returns, to another button or to the one it left.
TEST_F(CustomizingWindowsTest, TheHintFollowsTheDragAndGoesWhenItLeavesTheButtons) {
    for (const char* caption : {"One", "Two", "Three", "Five"}) {
        TuxBarItem* item = m.FindItemByName(caption);
        ASSERT_NE(item, nullptr);
        item->Hint = std::string(caption) + "|Hint of " + caption;
    }
    HintPanel panel;
    owner->installEventFilter(&panel);
    Customize();
    const QPoint outside = owner->mapToGlobal(QPoint(300, 300));

    ASSERT_NE(PickUp(0), nullptr);
    EXPECT_EQ(panel.Text, "Hint of One");
    MoveTo(outside);
    EXPECT_EQ(panel.Text, "");
    MoveTo(At(*standard, 2));
    EXPECT_EQ(panel.Text, "Hint of Three");
    MoveTo(outside);
    EXPECT_EQ(panel.Text, "");
    MoveTo(At(*standard, 2));
    EXPECT_EQ(panel.Text, "Hint of Three");  // the same button again: its hint again
    MoveTo(outside);
    Key(Window(*standard), QEvent::KeyPress, Qt::Key_Escape);
    Flush();
    EXPECT_EQ(panel.Text, "");
    EXPECT_EQ(Captions(standard->ItemLinks()), "One Two Three Four File");

    // Dropped outside: the button goes and its hint with it.
    ASSERT_NE(PickUp(1), nullptr);
    EXPECT_EQ(panel.Text, "Hint of Two");
    DropAt(outside);
    Flush();
    EXPECT_EQ(Captions(standard->ItemLinks()), "One Three Four File");
    EXPECT_EQ(panel.Text, "");

    // Dropped on another bar: the new button is the selection and its hint shows.
    ASSERT_NE(PickUp(0), nullptr);
    DropAt(At(*other, 0, {4, 0}));
    Flush();
    EXPECT_EQ(Captions(other->ItemLinks()), "Five One");
    EXPECT_EQ(panel.Text, "Hint of One");
    owner->removeEventFilter(&panel);
}

TEST_F(CustomizingWindowsTest, ALinkDroppedOnItselfSetsItsSeparatorOnlyBeyondThreePixels) {
    Customize();
    // Picked up at its centre (the drag starts 3 pixels lower): 3 pixels right change nothing,
    // 4 pixels right set the separator, 4 pixels left take it away again.
    const struct {
        int dx;
        const char* after;
    } steps[] = {{3, "One Two Three Four File"}, {4, "One |Two Three Four File"}, {-4, "One Two Three Four File"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.dx);
        ASSERT_NE(PickUp(1), nullptr);
        DropAt(At(*standard, 1, {s.dx, 0}));
        Flush();
        EXPECT_EQ(Captions(standard->ItemLinks()), s.after);
    }
}

TEST_F(CustomizingWindowsTest, ALinkDraggedOverASubItemOpensItsMenuAndDropsIntoIt) {
    Customize();
    ASSERT_NE(PickUp(0), nullptr);
    MoveTo(At(*standard, 4));
    auto* menu = dynamic_cast<TuxBarSubMenuControl*>(file->ItemLinks().BarControl());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // The lower half of Open: the drop goes after it.
    const TRect open = file->ItemLinks()[0]->ItemRect;
    const QPoint target = menu->mapToGlobal(Centre(open) + QPoint(0, 2));
    EXPECT_EQ(BarWindowAt(m, target), menu);
    MoveTo(target);
    EXPECT_TRUE(windows->ActiveDrag()->Drag().MarkShown());
    EXPECT_EQ(TCustomuxBarControl::DropMarkControl(), file->ItemLinks()[0]->Control());
    DropAt(target);
    Flush();
    EXPECT_EQ(Captions(file->ItemLinks()), "Open One");
    EXPECT_EQ(Captions(standard->ItemLinks()), "Two Three Four File");

    // A link of the menu, opened by a click while customising, is picked up there and dropped
    // before Two on the toolbar.
    for (int click = 0; click < 2 && file->ItemLinks().BarControl() == nullptr; ++click) {
        Mouse(Window(*standard), QEvent::MouseButtonPress, At(*standard, 3), Qt::LeftButton, Qt::LeftButton);
        Mouse(Window(*standard), QEvent::MouseButtonRelease, At(*standard, 3), Qt::LeftButton, Qt::NoButton);
    }
    menu = dynamic_cast<TuxBarSubMenuControl*>(file->ItemLinks().BarControl());
    ASSERT_NE(menu, nullptr);
    const QPoint one = menu->mapToGlobal(Centre(file->ItemLinks()[1]->ItemRect));
    Mouse(menu, QEvent::MouseButtonPress, one, Qt::LeftButton, Qt::LeftButton);
    Mouse(menu, QEvent::MouseMove, one + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_NE(windows->ActiveDrag(), nullptr);
    const QPoint before = At(*standard, 0, {-4, 0});
    Mouse(menu, QEvent::MouseMove, before, Qt::NoButton, Qt::LeftButton);
    Mouse(menu, QEvent::MouseButtonRelease, before, Qt::LeftButton, Qt::NoButton);
    Flush();
    EXPECT_EQ(Captions(file->ItemLinks()), "Open");
    EXPECT_EQ(Captions(standard->ItemLinks()), "One Two Three Four File");
}

TEST_F(CustomizingWindowsTest, ADropInTheFreeEndOfARowLandsAfterItsLastControl) {
    // A floating bar wrapped into two rows: Four alone on the second, room after it.
    other->SetVisible(false);
    file->SetVisible(ivNever);
    standard->SetVisible(false);
    standard->SetDockingStyle(dsNone);
    standard->SetFloatLeft(200);
    standard->SetFloatTop(300);
    standard->SetFloatClientWidth(110);
    standard->SetVisible(true);
    Flush();
    TuxBarControl* w = Window(*standard);
    ASSERT_NE(w, nullptr);
    Customize();
    const TRect one = standard->ItemLinks()[0]->ItemRect;
    const TRect four = standard->ItemLinks()[3]->ItemRect;
    ASSERT_GT(four.Top, one.Top) << "the bar did not wrap";
    ASSERT_LT(four.Right + 6, w->width()) << "no room after the row's last control";
    const QPoint freeEnd = w->mapToGlobal(QPoint((four.Right + w->width()) / 2, Centre(four).y()));
    const DragHit hit = HitTestBarWindows(m, freeEnd, nullptr);
    EXPECT_EQ(hit.Link, standard->ItemLinks()[3]);
    ASSERT_NE(PickUp(0), nullptr);
    DropAt(freeEnd);
    Flush();
    EXPECT_EQ(Captions(standard->ItemLinks()), "Two Three Four One File");
}

// ---------------------------------------------------------------- popups

std::vector<std::string> Entries(LibraryPopup* p) {
    std::vector<std::string> out;
    if (p == nullptr) return out;
    for (int i = 0; i < p->Links().Count(); ++i) {
        const TuxBarItemLink* l = p->Links()[i];
        const auto* b = dynamic_cast<const TuxBarButton*>(l->Item());
        std::string s = (l->BeginGroup() ? "|" : "") + l->Caption();
        if (b != nullptr && b->ButtonStyle() == bsChecked) s += b->Down() ? " [x]" : " [ ]";
        if (!l->Item()->Enabled()) s += " (off)";
        out.push_back(s);
    }
    return out;
}

void Click(LibraryPopup* p, const std::string& caption) {
    ASSERT_NE(p, nullptr);
    LibraryPopupWindow* w = p->Window();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < p->Links().Count(); ++i)
        if (p->Links()[i]->Caption() == caption) {
            const QPoint c = Centre(p->Links()[i]->ItemRect);
            QTest::mouseMove(w, c);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(c), QPointF(w->mapToGlobal(c)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c), QPointF(w->mapToGlobal(c)), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &release);
            return;
        }
    FAIL() << "no entry " << caption;
}

TEST_F(CustomizingWindowsTest, TheToolbarsPopupOpensFromAToolbarAndADockSiteAndShowsOrHidesBars) {
    table.Of(*other).AllowClose = false;
    TuxBarControl* w = Window(*standard);
    Mouse(w, QEvent::MouseButtonPress, At(*standard, 1), Qt::RightButton, Qt::RightButton);
    LibraryPopup* p = windows->OpenPopup();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->Window(), nullptr);
    EXPECT_TRUE(p->Window()->isVisible());
    EXPECT_EQ(Entries(p), (std::vector<std::string>{"Standard [x]", "|&Customize..."}));
    Click(p, "Standard");
    Flush();
    EXPECT_FALSE(standard->Visible());
    EXPECT_EQ(windows->OpenPopup(), nullptr);

    // The dock site's free part opens it too; "&Customize..." enters customising mode.
    Mouse(top, QEvent::MouseButtonPress, top->mapToGlobal(QPoint(top->width() - 5, 5)), Qt::RightButton,
          Qt::RightButton);
    p = windows->OpenPopup();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Entries(p), (std::vector<std::string>{"Standard [ ]", "|&Customize..."}));
    Click(p, "&Customize...");
    Flush();
    EXPECT_TRUE(m.IsCustomizing);
    EXPECT_NE(host->Dialog(), nullptr);
}

TEST_F(CustomizingWindowsTest, TheCustomisingPopupOfALinkSetsItsGroupAndItsName) {
    Customize();
    TuxBarControl* w = Window(*standard);
    TuxBarItemLink* two = standard->ItemLinks()[1];
    Mouse(w, QEvent::MouseButtonPress, At(*standard, 1), Qt::RightButton, Qt::RightButton);
    LibraryPopup* p = windows->OpenPopup();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Entries(p), (std::vector<std::string>{"&Reset", "&Delete", "|&Name:", "|Defa&ult style [ ]",
                                                    "&Text Only (Always) [x]", "Text &Only (in Menus) [ ]",
                                                    "Image &and Text [ ]", "|Begin a &Group [ ]"}));
    // The popup takes clicks although the manager customises.
    Click(p, "Begin a &Group");
    Flush();
    EXPECT_TRUE(two->BeginGroup());

    // The name edits in place: Enter stores it as the link's caption.
    const auto nameEditor = [&]() -> QLineEdit* {
        Mouse(w, QEvent::MouseButtonPress, At(*standard, 1), Qt::RightButton, Qt::RightButton);
        LibraryPopup* popup = windows->OpenPopup();
        if (popup == nullptr) return nullptr;
        Click(popup, "&Name:");
        auto* c = dynamic_cast<TuxBarEditControl*>(popup->Links()[cpName]->Control());
        return c != nullptr && c->EditWindow() != nullptr && c->EditWindow()->isVisible() ? c->EditWindow() : nullptr;
    };
    QLineEdit* edit = nameEditor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Two");
    edit->selectAll();
    QTest::keyClicks(edit, "Second");
    QTest::keyClick(edit, Qt::Key_Return);
    Flush();
    EXPECT_EQ(two->Caption(), "Second");

    // An empty name is refused with the message and the popup closes; the caption stays.
    edit = nameEditor();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    Flush();
    EXPECT_EQ(two->Caption(), "Second");
    EXPECT_EQ(windows->OpenPopup(), nullptr);
    ASSERT_FALSE(notes.MessageTexts().empty());
    EXPECT_EQ(notes.MessageTexts().back(), "A command name cannot be blank. Please enter a name.");
}

// A message box waits in an event loop of its own, in which queued calls and deferred deletions
// run, until it is answered: here, until Answered holds.
class ModalNotifier : public RecordingNotifier {
public:
    std::function<bool()> Answered;
    MsgButton Ask(const Message& message) override {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!Answered || Answered()) loop.quit();
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        poll.start(5);
        deadline.start(test::kEventLoopDeadlineMs);
        loop.exec();
        return RecordingNotifier::Ask(message);
    }
};

TEST_F(CustomizingWindowsTest, ABlankNameRefusedWhileItsMessageWaitsLeavesTheProgramRunning) {
    ModalNotifier modal;
    ScopedThreadNotifier scopeModal{modal};
    Customize();
    TuxBarControl* w = Window(*standard);
    Mouse(w, QEvent::MouseButtonPress, At(*standard, 1), Qt::RightButton, Qt::RightButton);
    QPointer<LibraryPopup> popup = windows->OpenPopup();
    ASSERT_NE(popup, nullptr);
    Click(popup, "&Name:");
    auto* c = dynamic_cast<TuxBarEditControl*>(popup->Links()[cpName]->Control());
    ASSERT_NE(c, nullptr);
    QLineEdit* edit = c->EditWindow();
    ASSERT_NE(edit, nullptr);
    // The popup goes while the message is up, as it does on the screen.
    modal.Answered = [&] { return popup.isNull(); };
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    Flush();
    EXPECT_TRUE(popup.isNull());
    EXPECT_EQ(standard->ItemLinks()[1]->Caption(), "Two");
    EXPECT_EQ(modal.MessageTexts(), (std::vector<std::string>{"A command name cannot be blank. Please enter a name."}));
}

TEST_F(CustomizingWindowsTest, HandlersSeeThePopupsLinksAndACustomisingPopupClosedAfterwardsDropsTheSelection) {
    // The toolbars popup: the handler sees the toolbar entries before "&Customize..." and may add.
    std::vector<int> seen;
    windows->OnShowToolbarsPopup = [&](TuxBarManager&, TuxBarItemLinks& Links) { seen.push_back(Links.Count()); };
    windows->OnShowCustomizingPopup = [&](TuxBarManager&, TuxBarItemLinks& Links) { seen.push_back(Links.Count()); };
    TuxBarControl* w = Window(*standard);
    Mouse(w, QEvent::MouseButtonPress, At(*standard, 1), Qt::RightButton, Qt::RightButton);
    ASSERT_NE(windows->OpenPopup(), nullptr);
    windows->OpenPopup()->Close();
    Flush();
    EXPECT_EQ(seen, (std::vector<int>{2}));

    // The customising popup: all eight entries. Customising ends while it is open; when it
    // closes, the link it was opened for is no longer selected.
    Customize();
    TuxBarItemLink* two = standard->ItemLinks()[1];
    Mouse(w, QEvent::MouseButtonPress, At(*standard, 1), Qt::RightButton, Qt::RightButton);
    LibraryPopup* p = windows->OpenPopup();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(seen, (std::vector<int>{2, 8}));
    w->SetSelectedControl(two->Control());
    m.IsCustomizing = false;
    p->Close();
    Flush();
    EXPECT_EQ(w->SelectedControl(), nullptr);
    m.IsCustomizing = true;
    customizing->SetCustomizing(m, false);
}

TEST_F(CustomizingWindowsTest, TheQuickCustomisePopupHidesLinksAtOnceAndClosesWhenAnotherBarSelects) {
    TuxBarControl* w = Window(*standard);
    const TRect mark = w->DockedMark();
    ASSERT_FALSE(RectEmpty(mark));
    Mouse(w, QEvent::MouseButtonPress, w->mapToGlobal(Centre(mark)), Qt::LeftButton, Qt::LeftButton);
    LibraryPopup* p = windows->QuickPopup();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w->MarkState, 2);
    // Every link fits: only the sub-menu; a built-in bar offers its reset.
    EXPECT_EQ(Entries(p), (std::vector<std::string>{"&Add or Remove Buttons"}));
    auto* addRemove = dynamic_cast<TuxBarSubItem*>(p->Links()[0]->Item());
    ASSERT_NE(addRemove, nullptr);
    std::vector<std::string> sub;
    for (int i = 0; i < addRemove->ItemLinks().Count(); ++i)
        sub.push_back((addRemove->ItemLinks()[i]->BeginGroup() ? "|" : "") + addRemove->ItemLinks()[i]->Caption());
    EXPECT_EQ(sub, (std::vector<std::string>{"One", "Two", "Three", "Four", "File", "|&Reset Toolbar", "&Customize..."}));

    // Unchecking Two hides it on the toolbar at once; the sub-menu stays open.
    Click(p, "&Add or Remove Buttons");
    auto* subWindow = dynamic_cast<TuxBarSubMenuControl*>(addRemove->ItemLinks().BarControl());
    ASSERT_NE(subWindow, nullptr);
    TuxBarItemLink* entry = addRemove->ItemLinks()[1];
    const QPoint c = Centre(entry->ItemRect);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(c), QPointF(subWindow->mapToGlobal(c)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(subWindow, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c), QPointF(subWindow->mapToGlobal(c)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(subWindow, &release);
    EXPECT_FALSE(standard->ItemLinks()[1]->Visible());
    EXPECT_EQ(standard->ItemLinks()[1]->Control(), nullptr);
    EXPECT_FALSE(dynamic_cast<TuxBarButton*>(entry->Item())->Down());
    EXPECT_EQ(addRemove->ItemLinks().BarControl(), subWindow);
    EXPECT_TRUE(subWindow->isVisible());

    // Another toolbar selects an item: 200 ms later the popup has gone and the mark is back.
    TuxBarControl* o = Window(*other);
    Mouse(o, QEvent::MouseMove, o->mapToGlobal(Centre(other->ItemLinks()[0]->ItemRect)), Qt::NoButton, Qt::NoButton);
    timers.Advance(199);
    EXPECT_NE(windows->QuickPopup(), nullptr);
    timers.Advance(1);
    Flush();
    EXPECT_EQ(windows->QuickPopup(), nullptr);
    EXPECT_EQ(w->MarkState, 0);
}

TEST_F(CustomizingWindowsTest, TheQuickCustomisePopupShowsThePicturesOfItsBar) {
    TuxBarControl* w = Window(*standard);
    w->Images = {"open", "save"};
    Mouse(w, QEvent::MouseButtonPress, w->mapToGlobal(Centre(w->DockedMark())), Qt::LeftButton, Qt::LeftButton);
    LibraryPopup* p = windows->QuickPopup();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->Window(), nullptr);
    EXPECT_EQ(p->Window()->Images, w->Images);
    // The check entries of Add or Remove Buttons carry the buttons' pictures as well.
    Click(p, "&Add or Remove Buttons");
    auto* addRemove = dynamic_cast<TuxBarSubItem*>(p->Links()[0]->Item());
    ASSERT_NE(addRemove, nullptr);
    auto* subWindow = dynamic_cast<TuxBarSubMenuControl*>(addRemove->ItemLinks().BarControl());
    ASSERT_NE(subWindow, nullptr);
    EXPECT_EQ(subWindow->Images, w->Images);
}

TEST_F(CustomizingWindowsTest, AUserBarsQuickMenuHasNoResetAndAPopupAtTheScreenEdgeMovesLeft) {
    table.Of(*other).LoadedFromForm = false;
    windows->WorkAreaAt = [this](BarPoint) {
        // The screen ends just right of Other's mark.
        TuxBarControl* o = Window(*other);
        const QPoint right = o->mapToGlobal(QPoint(o->DockedMark().Right, 0));
        return TRect{0, 0, right.x() + 2, 1000};
    };
    TuxBarControl* o = Window(*other);
    const TRect mark = o->DockedMark();
    Mouse(o, QEvent::MouseButtonPress, o->mapToGlobal(Centre(mark)), Qt::LeftButton, Qt::LeftButton);
    LibraryPopup* p = windows->QuickPopup();
    ASSERT_NE(p, nullptr);
    auto* addRemove = dynamic_cast<TuxBarSubItem*>(p->Links()[0]->Item());
    ASSERT_NE(addRemove, nullptr);
    std::vector<std::string> sub;
    for (int i = 0; i < addRemove->ItemLinks().Count(); ++i)
        sub.push_back((addRemove->ItemLinks()[i]->BeginGroup() ? "|" : "") + addRemove->ItemLinks()[i]->Caption());
    EXPECT_EQ(sub, (std::vector<std::string>{"Five", "|&Customize..."}));
    const QPoint markRight = o->mapToGlobal(QPoint(mark.Right, mark.Bottom));
    EXPECT_EQ(p->Window()->geometry().right() + 1, markRight.x() + 2);
    EXPECT_EQ(p->Window()->geometry().top(), markRight.y());

    // Resting on the bar's own item or on the popup closes nothing; Escape closes it and the mark
    // comes back from its pressed state.
    Mouse(o, QEvent::MouseMove, o->mapToGlobal(Centre(other->ItemLinks()[0]->ItemRect)), Qt::NoButton, Qt::NoButton);
    Mouse(p->Window(), QEvent::MouseMove, p->Window()->mapToGlobal(QPoint(2, 2)), Qt::NoButton, Qt::NoButton);
    timers.Advance(200);
    ASSERT_NE(windows->QuickPopup(), nullptr);
    QTest::keyClick(p->Window(), Qt::Key_Escape);
    Flush();
    EXPECT_EQ(windows->QuickPopup(), nullptr);
    EXPECT_EQ(o->MarkState, 0);
}

// "&Reset Toolbar" of the quick-customise popup asks the bar's question first: Cancel keeps the
// user's customisation, OK resets the bar.
TEST_F(CustomizingWindowsTest, ResetToolbarInTheQuickPopupAsksFirst) {
    int resets = 0;
    table.OnReset = [&](TuxBar& Bar) {
        EXPECT_EQ(&Bar, standard);
        ++resets;
    };
    for (const MsgButton answer : {mbCancel, mbOK}) {
        SCOPED_TRACE(answer == mbOK ? "OK" : "Cancel");
        notes.Clear();
        notes.Answer(answer);
        TuxBarControl* w = Window(*standard);
        ASSERT_NE(w, nullptr);
        Mouse(w, QEvent::MouseButtonPress, w->mapToGlobal(Centre(w->DockedMark())), Qt::LeftButton, Qt::LeftButton);
        LibraryPopup* p = windows->QuickPopup();
        ASSERT_NE(p, nullptr);
        Click(p, "&Add or Remove Buttons");
        auto* addRemove = dynamic_cast<TuxBarSubItem*>(p->Links()[0]->Item());
        ASSERT_NE(addRemove, nullptr);
        auto* subWindow = dynamic_cast<TuxBarSubMenuControl*>(addRemove->ItemLinks().BarControl());
        ASSERT_NE(subWindow, nullptr);
        TuxBarItemLink* reset = nullptr;
        for (int i = 0; i < addRemove->ItemLinks().Count(); ++i)
            if (addRemove->ItemLinks()[i]->Caption() == "&Reset Toolbar") reset = addRemove->ItemLinks()[i];
        ASSERT_NE(reset, nullptr);
        // The entry's click, as the sub-menu runs it.
        auto* button = dynamic_cast<TuxBarButton*>(reset->Item());
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->Enabled());
        button->Click();
        Flush();

        const std::vector<Message> asked = notes.Messages(MsgKind::Warning);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "Are you sure you want to reset the changes made to the 'Standard' toolbar?");
        EXPECT_EQ(asked[0].buttons, mbOK | mbCancel);
        EXPECT_EQ(resets, answer == mbOK ? 1 : 0);
        if (windows->QuickPopup() != nullptr) QTest::keyClick(windows->QuickPopup()->Window(), Qt::Key_Escape);
        Flush();
    }
}

}  // namespace
}  // namespace qv

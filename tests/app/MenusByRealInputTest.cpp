// The main window's menus and the dialogs they open, driven by input that comes through the X
// server as the user's keyboard and mouse give it (the XTEST extension, by xdotool): the server
// routes each key to the window that has its focus and each button to the window under the
// pointer, the window manager (openbox) frames and activates the windows. Run by the ctest entry
// quorvanta_app_tests_window_manager under Xvfb with openbox; skipped elsewhere and where xdotool
// is not installed.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../common/EventLoopWait.h"
#include "../common/ModalAnswers.h"
#include "MenuProbe.h"
#include "ShellFixture.h"
#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "app/MainWindowCustomizing.h"
#include "ui/bars/CustomizeDialog.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/ToolbarWindow.h"
#include "ui/bars/WindowSystemKeyboard.h"
#include "ui/controls/FolderBrowseDialog.h"
#include "ui/treatments/TreatmentDialog.h"

namespace qv::test {
namespace {

// xdotool with its arguments; true when it ran and succeeded.
bool Xdo(const QStringList& Arguments) { return QProcess::execute(QStringLiteral("xdotool"), Arguments) == 0; }

void XKey(const QString& Keys) { ASSERT_TRUE(Xdo({QStringLiteral("key"), Keys})); }

// The server takes the requests in order: the pointer is there before anything that follows.
void XMoveTo(QPoint Screen) {
    ASSERT_TRUE(Xdo({QStringLiteral("mousemove"), QString::number(Screen.x()), QString::number(Screen.y())}));
}

void XClickAt(QPoint Screen) {
    ASSERT_TRUE(Xdo({QStringLiteral("mousemove"), QString::number(Screen.x()), QString::number(Screen.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
}

// A caption without its accelerator mark.
std::string CaptionWithoutAccelerators(std::string Caption) {
    std::erase(Caption, '&');
    return Caption;
}

TuxBarItemLink* LinkOf(TCustomuxBarControl& Window, const std::string& Caption) {
    TuxBarItemLinks& links = Window.ItemLinks();
    for (int i = 0; i < links.VisibleCount(); ++i)
        if (CaptionWithoutAccelerators(links.VisibleItems(i)->Caption()) == Caption) return links.VisibleItems(i);
    return nullptr;
}

// The middle of an entry on the screen.
QPoint OnScreen(TCustomuxBarControl& Window, const std::string& Caption) {
    TuxBarItemLink* link = LinkOf(Window, Caption);
    EXPECT_NE(link, nullptr) << Caption;
    return link != nullptr ? Window.mapToGlobal(Centre(link->ItemRect)) : QPoint();
}

// The caption of the entry whose menu is open from the window ("" when none).
std::string OpenMenuOf(const TCustomuxBarControl& Window) {
    const auto* menu = dynamic_cast<const TuxBarSubMenuControl*>(Window.OpenedSubMenu);
    if (menu == nullptr || menu->OwnerItemControl == nullptr || menu->OwnerItemControl->Link == nullptr) return {};
    return CaptionWithoutAccelerators(menu->OwnerItemControl->Link->Caption());
}

std::string Selected(const TCustomuxBarControl& Window) {
    const TuxBarItemControl* c = Window.SelectedControl();
    return c != nullptr && c->Link != nullptr ? CaptionWithoutAccelerators(c->Link->Caption()) : std::string();
}

class MenusByRealInput : public ShellFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("QV_WINDOW_MANAGER"))
            GTEST_SKIP() << "needs an X display with a window manager: quorvanta_app_tests_window_manager runs it "
                            "under Xvfb with openbox";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool (scripts/install-deps installs it)";
        // The pointer waits outside the window until it is shown: the window learns of its
        // entering as the user's pointer comes in.
        XMoveTo(QPoint(1590, 990));
        main_ = ShownMainWindow(1500);
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        bar_ = MainMenuWindow(*main_);
        ASSERT_NE(bar_, nullptr);
        // The pointer starts over the middle of the window, away from the bars.
        XMoveTo(Middle());
    }
    void TearDown() override {
        if (main_ != nullptr) CloseMenus(*main_);
    }
    QPoint Middle() const { return main_->mapToGlobal(main_->rect().center()); }
    bool MenuMode() const { return main_->Bars().MenuModeActive(); }
    // Leaves menu mode by Escape, as often as it takes.
    void EscapeMenus() {
        if (bar_->OpenedSubMenu != nullptr) {
            XKey(QStringLiteral("Escape"));
            ASSERT_TRUE(RunEventLoopUntil([&] { return bar_->OpenedSubMenu == nullptr; }));
        }
        if (!MenuMode()) return;
        XKey(QStringLiteral("Escape"));
        ASSERT_TRUE(RunEventLoopUntil([&] { return !MenuMode(); }));
    }

    std::unique_ptr<TfrmMain> main_;
    TuxBarControl* bar_ = nullptr;
};

// In menu mode without an open menu (after Escape closed one, after F10) the mouse only lights a
// title, and a click on it opens its menu at once; in a menu opened by a click, moving to another
// title opens that one.
TEST_F(MenusByRealInput, AClickOnATitleInMenuModeOpensItsMenu) {
    XClickAt(OnScreen(*bar_, "Edit"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return OpenMenuOf(*bar_) == "Edit"; }));
    XMoveTo(OnScreen(*bar_, "View"));
    EXPECT_TRUE(RunEventLoopUntil([&] { return OpenMenuOf(*bar_) == "View"; }));

    XKey(QStringLiteral("Escape"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return bar_->OpenedSubMenu == nullptr; }));
    EXPECT_TRUE(MenuMode());
    XMoveTo(OnScreen(*bar_, "Treatment"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return Selected(*bar_) == "Treatment"; }));
    EXPECT_EQ(OpenMenuOf(*bar_), "");
    XClickAt(OnScreen(*bar_, "Treatment"));
    EXPECT_TRUE(RunEventLoopUntil([&] { return OpenMenuOf(*bar_) == "Treatment"; }));

    EscapeMenus();
    XMoveTo(Middle());
    XKey(QStringLiteral("F10"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return MenuMode(); }));
    XMoveTo(OnScreen(*bar_, "Reports"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return Selected(*bar_) == "Reports"; }));
    EXPECT_EQ(OpenMenuOf(*bar_), "");
    XClickAt(OnScreen(*bar_, "Reports"));
    EXPECT_TRUE(RunEventLoopUntil([&] { return OpenMenuOf(*bar_) == "Reports"; }));
    EscapeMenus();
}

// Outside menu mode a title the mouse lit goes dark when the mouse leaves it: down into the
// window, or along the bar past the last title.
TEST_F(MenusByRealInput, ATitleTheMouseLitGoesDarkWhenTheMouseLeavesIt) {
    XMoveTo(OnScreen(*bar_, "Reports"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return Selected(*bar_) == "Reports"; }));
    EXPECT_FALSE(MenuMode());
    XMoveTo(Middle());
    EXPECT_TRUE(RunEventLoopUntil([&] { return bar_->SelectedControl() == nullptr; }));

    XMoveTo(OnScreen(*bar_, "Help"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return Selected(*bar_) == "Help"; }));
    const TuxBarItemLink* help = LinkOf(*bar_, "Help");
    ASSERT_NE(help, nullptr);
    // On the bar, beyond the last title.
    XMoveTo(bar_->mapToGlobal(QPoint(help->ItemRect.Right + 60, Centre(help->ItemRect).y())));
    EXPECT_TRUE(RunEventLoopUntil([&] { return bar_->SelectedControl() == nullptr; }));
    EXPECT_FALSE(MenuMode());
}

// A dialog that closes while one of its popups is open (the Open dialog's completion list when
// Return accepts a typed file name) leaves the keys working: the window manager gives the keyboard
// back to the main window while the toolkit still counts the popup, and the main window becomes
// the active one again once the popup has gone; the menus take their keys, Alt alone enters the
// menu bar.
TEST_F(MenusByRealInput, TheKeysWorkAfterADialogClosedUnderAnOpenPopup) {
    QDialog dialog(main_.get());
    auto* name = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return QApplication::activeWindow() == &dialog && KeyboardFocusIn(dialog).value_or(true);
    }));
    QMenu list(name);
    list.addAction(QStringLiteral("CORUNDUM.RD"));
    list.popup(name->mapToGlobal(QPoint(0, name->height())));
    ASSERT_TRUE(RunEventLoopUntil([&] { return QApplication::activePopupWidget() == &list; }));
    // The dialog goes first (accepted), its popup after.
    dialog.hide();
    ASSERT_TRUE(RunEventLoopUntil([&] { return KeyboardFocusIn(*main_).value_or(true); }));
    list.hide();
    EXPECT_TRUE(RunEventLoopUntil([&] { return QApplication::activeWindow() == main_.get(); }));

    XKey(QStringLiteral("alt+f"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return OpenMenuOf(*bar_) == "File"; }));
    auto* file = dynamic_cast<TuxBarSubMenuControl*>(bar_->OpenedSubMenu);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(RunEventLoopUntil([&] { return file->SelectedControl() != nullptr; }));
    const std::vector<TuxBarItemLink*> rows = Rows(*file);
    const TuxBarItemControl* first = file->SelectedControl();
    XKey(QStringLiteral("Down"));
    XKey(QStringLiteral("Down"));
    EXPECT_TRUE(RunEventLoopUntil([&] {
        const TuxBarItemControl* now = file->SelectedControl();
        int steps = 0;
        bool counting = false;
        for (TuxBarItemLink* l : rows) {
            if (l->Control() == first) counting = true;
            else if (counting && l->Control() != nullptr && l->Control()->GetEnabled()) ++steps;
            if (l->Control() == now) break;
        }
        return now != first && steps == 2;
    }));
    EscapeMenus();

    XKey(QStringLiteral("alt"));
    EXPECT_TRUE(RunEventLoopUntil([&] { return MenuMode() && Selected(*bar_) == "File"; }));
    EscapeMenus();
}

// Treatment > Search Peaks, chosen with the mouse: the dialog takes the keyboard at once.
TEST_F(MenusByRealInput, ATreatmentDialogChosenFromTheMenuTakesTheKeyboard) {
    main_->OpenFile(Scan("CORUNDUM.RD"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return main_->ActiveDocumentWindow() != nullptr; }));
    main_->activateWindow();
    ASSERT_TRUE(RunEventLoopUntil([&] { return QApplication::activeWindow() == main_.get(); }));
    XClickAt(OnScreen(*bar_, "Treatment"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return OpenMenuOf(*bar_) == "Treatment"; }));
    auto* menu = dynamic_cast<TuxBarSubMenuControl*>(bar_->OpenedSubMenu);
    ASSERT_NE(menu, nullptr);
    // On a loaded machine the menu is placed and shown after it is opened: the click waits for it.
    ASSERT_TRUE(RunEventLoopUntil(
        [&] { return menu->isVisible() && menu->windowHandle() != nullptr && menu->windowHandle()->isExposed(); }));
    XClickAt(OnScreen(*menu, "Search Peaks..."));
    const auto dialog = [] { return qobject_cast<TreatmentDialog*>(QApplication::activeWindow()); };
    ASSERT_TRUE(RunEventLoopUntil([&] { return dialog() != nullptr; }));
    // The window system's keyboard focus is there too: Tab moves in the dialog.
    EXPECT_TRUE(RunEventLoopUntil([&] { return KeyboardFocusIn(*dialog()).value_or(true); }));
    QWidget* before = QApplication::focusWidget();
    XKey(QStringLiteral("Tab"));
    EXPECT_TRUE(RunEventLoopUntil([&] { return QApplication::focusWidget() != before; }));
    EXPECT_EQ(QApplication::focusWidget()->window(), dialog());
    dialog()->close();
}

// What the window manager offers on the toolbar name dialog: no maximise (it keeps its size), and
// the window asks for no minimise or maximise button.
TEST_F(MenusByRealInput, TheToolbarNameDialogHasNoMinimiseOrMaximiseButton) {
    main_->Customizing()->Open();
    CustomizeDialog* customize = main_->Customizing()->Host().Dialog();
    ASSERT_NE(customize, nullptr);
    QString actions, motif;
    OnNextModal([&](QWidget* Name) {
        const QString id = QString::number(Name->winId());
        const auto property = [&id](const char* Atom) {
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QString::fromLatin1(Atom)});
            xprop.waitForFinished();
            return QString::fromLocal8Bit(xprop.readAllStandardOutput());
        };
        // Openbox writes the actions once it manages the window.
        RunEventLoopUntil([&] { return (actions = property("_NET_WM_ALLOWED_ACTIONS")).contains("_NET_WM_ACTION_MOVE"); });
        motif = property("_MOTIF_WM_HINTS");
        XKey(QStringLiteral("Escape"));
    });
    customize->NewButton()->click();
    customize->close();
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.toStdString();
    EXPECT_FALSE(actions.contains("MAXIMIZE")) << actions.toStdString();
    // Flags, functions, decorations: the decorations are given, without minimise (0x20) and
    // maximise (0x40) buttons.
    const QStringList fields = motif.section('=', 1).split(',', Qt::SkipEmptyParts);
    ASSERT_GE(fields.size(), 3) << motif.toStdString();
    bool ok = false;
    const uint flags = fields[0].trimmed().toUInt(&ok, 16);
    const uint decorations = fields[2].trimmed().toUInt(&ok, 16);
    EXPECT_NE(flags & 0x2, 0u) << motif.toStdString();
    EXPECT_EQ(decorations & 0x61, 0u) << motif.toStdString();
}

// The folder browse dialog shows the folder it was given: the tree, which the model fills in the
// background, ends with that folder's row in view.
TEST_F(MenusByRealInput, TheFolderBrowseDialogShowsTheGivenFolder) {
    TFolderBrowseDialog browse(main_.get());
    browse.SetOwnerWindow(main_.get());
    browse.Folder = QString::fromStdString(std::string(QV_SHARED_TESTDATA_DIR) + "/scans");
    bool inView = false;
    OnNextModal([&](QWidget* Dialog) {
        auto* tree = Dialog->findChild<QTreeView*>();
        ASSERT_NE(tree, nullptr);
        const QAbstractItemModel* model = tree->model();
        // In view once the model has read every folder above it (their rows come in the
        // background and push it down).
        inView = RunEventLoopUntil([&] {
            const QModelIndex current = tree->currentIndex();
            if (!current.isValid()) return false;
            for (QModelIndex above = current.parent(); above.isValid(); above = above.parent())
                if (model->canFetchMore(above) || model->rowCount(above) == 0) return false;
            return tree->viewport()->rect().contains(tree->visualRect(current));
        });
        XKey(QStringLiteral("Escape"));
    });
    browse.Execute();
    EXPECT_TRUE(inView);
}

}  // namespace
}  // namespace qv::test

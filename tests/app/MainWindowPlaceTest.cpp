// The main window's normal place (the frame's top-left corner and the size without the frame)
// through maximising, restoring, restarts and the import and export of the user settings, under
// a real window manager: quorvanta_main_window_place_window_manager runs these under Xvfb with
// openbox.
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../common/EventLoopWait.h"
#include "MenuCommands.h"
#include "MenuProbe.h"
#include "ShellFixture.h"
#include "app/MainWindow.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "ui/document/DocumentWindow.h"

namespace qv::test {
namespace {

void AnswerSettingsFile(QWidget* w, const std::string& FileName) {
    auto* dialog = Expect<QFileDialog>(w);
    if (dialog == nullptr) return;
    dialog->selectFile(QString::fromStdString(FileName));
    static_cast<QDialog*>(dialog)->accept();
}

struct Place {
    QPoint topLeft;  // of the frame
    QSize size;      // without the frame
};

std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << "(" << p.topLeft.x() << ", " << p.topLeft.y() << ") " << p.size.width() << " x "
               << p.size.height();
}

Place StoredPlace(const SettingsStore& Store) {
    return {QPoint(Store.ReadInteger("Main Window", "Left", -1), Store.ReadInteger("Main Window", "Top", -1)),
            QSize(Store.ReadInteger("Main Window", "Width", -1), Store.ReadInteger("Main Window", "Height", -1))};
}

Place SettingsPlace() {
    const TUserSettings& s = GetUserSettings();
    return {QPoint(s.MainWindowLeft, s.MainWindowTop), QSize(s.MainWindowWidth, s.MainWindowHeight)};
}

class MainWindowPlace : public ShellFixture {
protected:
    MainWindowPlace() { pendingAnswers = pending_.get(); }
    ~MainWindowPlace() override { pendingAnswers = nullptr; }

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("QV_WINDOW_MANAGER"))
            GTEST_SKIP() << "needs an X display with a window manager: quorvanta_main_window_place_window_manager "
                            "runs it under Xvfb with openbox";
    }

    // A main window shown normal at a place, framed by the window manager.
    std::unique_ptr<TfrmMain> ShownAt(const Place& At) {
        GetUserSettings().WindowState = 0;
        auto main = std::make_unique<TfrmMain>();
        main->show();
        EXPECT_TRUE(RunEventLoopUntil([&] { return main->windowHandle()->frameMargins().top() > 0; }, kUntilDone));
        MoveTo(*main, At);
        return main;
    }
    static bool At(const TfrmMain& Main, const Place& P) {
        return !Main.isMaximized() && !Main.isMinimized() && Main.pos() == P.topLeft && Main.size() == P.size &&
               Main.windowHandle()->isExposed();
    }
    static void MoveTo(TfrmMain& Main, const Place& P) {
        Main.resize(P.size);
        Main.move(P.topLeft);
        EXPECT_TRUE(RunEventLoopUntil([&] { return At(Main, P); })) << Place{Main.pos(), Main.size()};
    }
    // Maximised by the window manager and drawn over the whole work area.
    static void Maximise(TfrmMain& Main, const Place& Normal) {
        Main.showMaximized();
        ASSERT_TRUE(RunEventLoopUntil([&] { return Maximised(Main, Normal); }));
    }
    static bool Maximised(const TfrmMain& Main, const Place& Normal) {
        const QWindow* w = Main.windowHandle();
        return Main.isMaximized() && w->isExposed() && Main.width() > Normal.size.width() + 100 &&
               Main.height() > Normal.size.height() + 100 && Main.size() == w->size();
    }
    static void Restore(TfrmMain& Main, const Place& Expected) {
        Main.showNormal();
        EXPECT_TRUE(RunEventLoopUntil([&] { return At(Main, Expected); })) << Place{Main.pos(), Main.size()};
    }
    void Export(TfrmMain& Main, const std::string& File) {
        OnNextModal([&](QWidget* modal) { AnswerSettingsFile(modal, File); });
        Trigger(Main, "actExportUserSettings");
    }
    // Imported, and the main window active again after the file dialog.
    void Import(TfrmMain& Main, const std::string& File) {
        notifier_.Answer(mbYes);
        OnNextModal([&](QWidget* modal) { AnswerSettingsFile(modal, File); });
        Trigger(Main, "actImportUserSettings");
        EXPECT_TRUE(RunEventLoopUntil([&] { return Main.isActiveWindow(); }, kUntilDone));
    }

    std::unique_ptr<QObject> pending_ = std::make_unique<QObject>();
    const Place first_{QPoint(120, 90), QSize(743, 593)};
    const Place second_{QPoint(260, 170), QSize(820, 540)};
};

// Exported while maximised, the file holds the place the window returns to; imported while
// maximised, the window stays maximised and drawn whole with the same active document, and
// restored, it returns to the file's place.
TEST_F(MainWindowPlace, AnImportWhileMaximisedKeepsTheWindowMaximisedAndItsPlaceForTheRestore) {
    auto main = ShownAt(first_);
    main->OpenFile(Scan("CORUNDUM.RD"));
    QMdiArea& mdi = main->MdiArea();
    ASSERT_TRUE(RunEventLoopUntil([&] { return main->isActiveWindow() && QApplication::focusWidget() != nullptr; }, kUntilDone));
    // The second document comes from a second start, as a file opened from the desktop does:
    // the focus stays where it was, in the first document's window.
    main->ReceiveForwardedText(Scan("Sample2.rd") + ";");
    ASSERT_TRUE(RunEventLoopUntil([&] { return mdi.subWindowList().size() == 2; }));
    QMdiSubWindow* active = mdi.activeSubWindow();
    ASSERT_EQ(active, mdi.subWindowList().back());

    Maximise(*main, first_);
    const QSize maximised = main->size();
    const std::string same = config_.Path("same.ini");
    Export(*main, same);
    EXPECT_EQ(OpenSettingsFile(same, true).ReadInteger("Configuration", "Window state", -1), 2);
    EXPECT_EQ(StoredPlace(OpenSettingsFile(same, true)).topLeft, first_.topLeft);
    EXPECT_EQ(StoredPlace(OpenSettingsFile(same, true)).size, first_.size);

    // The same file, and one whose window returns elsewhere.
    Import(*main, same);
    EXPECT_TRUE(Maximised(*main, first_));
    EXPECT_EQ(main->size(), maximised);
    EXPECT_EQ(mdi.activeSubWindow(), active);
    const std::string elsewhere = config_.Path("elsewhere.ini");
    {
        SettingsStore file = OpenSettingsFile(same, true);
        file.WriteInteger("Main Window", "Left", second_.topLeft.x());
        file.WriteInteger("Main Window", "Top", second_.topLeft.y());
        file.WriteInteger("Main Window", "Width", second_.size.width());
        file.WriteInteger("Main Window", "Height", second_.size.height());
        file.SetFileName(elsewhere);
        file.Save();
    }
    Import(*main, elsewhere);
    ASSERT_TRUE(RunEventLoopUntil([&] { return Maximised(*main, first_); }));
    EXPECT_EQ(main->size(), maximised);
    EXPECT_EQ(mdi.activeSubWindow(), active);
    EXPECT_TRUE(main->centralWidget()->geometry().bottom() > first_.size.height());
    // Exported again before the restore, the file holds the imported place.
    const std::string again = config_.Path("again.ini");
    Export(*main, again);
    EXPECT_EQ(StoredPlace(OpenSettingsFile(again, true)).topLeft, second_.topLeft);
    EXPECT_EQ(StoredPlace(OpenSettingsFile(again, true)).size, second_.size);

    Restore(*main, second_);
    EXPECT_EQ(mdi.activeSubWindow(), active);
    // Maximised and restored again by the user, and exported while maximised once more.
    Maximise(*main, second_);
    const std::string last = config_.Path("last.ini");
    Export(*main, last);
    EXPECT_EQ(StoredPlace(OpenSettingsFile(last, true)).topLeft, second_.topLeft);
    EXPECT_EQ(StoredPlace(OpenSettingsFile(last, true)).size, second_.size);
    Restore(*main, second_);
}

// A file of a window shown normal, imported while the window is maximised, restores the window
// to the file's place.
TEST_F(MainWindowPlace, ANormalFileImportedWhileMaximisedRestoresTheWindowToItsPlace) {
    auto main = ShownAt(second_);
    const std::string normal = config_.Path("normal.ini");
    Export(*main, normal);
    EXPECT_EQ(OpenSettingsFile(normal, true).ReadInteger("Configuration", "Window state", -1), 0);
    MoveTo(*main, first_);
    Maximise(*main, first_);
    Import(*main, normal);
    EXPECT_TRUE(RunEventLoopUntil([&] { return At(*main, second_); })) << Place{main->pos(), main->size()};
    main->EndLifeCycle();
    EXPECT_EQ(GetUserSettings().WindowState, 0);
    EXPECT_EQ(SettingsPlace().topLeft, second_.topLeft);
    EXPECT_EQ(SettingsPlace().size, second_.size);
}

// A run that ends maximised keeps the place of the window shown normal: the next run starts
// maximised and returns there when restored, also after a run that ended maximised without a
// restore.
TEST_F(MainWindowPlace, RestartsClosedMaximisedReturnToTheNormalPlace) {
    {
        auto main = ShownAt(first_);
        Maximise(*main, first_);
        main->EndLifeCycle();
    }
    EXPECT_EQ(GetUserSettings().WindowState, 2);
    EXPECT_EQ(SettingsPlace().topLeft, first_.topLeft);
    EXPECT_EQ(SettingsPlace().size, first_.size);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(RunEventLoopUntil([&] { return Maximised(*main, first_); }));
        if (run == 1) Restore(*main, first_);
        main->EndLifeCycle();
        EXPECT_EQ(SettingsPlace().topLeft, first_.topLeft);
        EXPECT_EQ(SettingsPlace().size, first_.size);
    }
}

}  // namespace
}  // namespace qv::test

// The parameter dialogs share one stored place: each reopens where the last was closed, however it
// was closed, wherever on the screen it stood. Asked of the X server itself (the window manager's
// frame around the dialog), on a display with a window manager: the ctest entry
// quorvanta_app_tests_window_manager runs it under Xvfb with openbox.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#ifdef QV_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

#include "../common/EventLoopWait.h"
#include "../common/ModalAnswers.h"
#include "ShellFixture.h"
#include "app/MainWindow.h"
#include "app/ActionListMain.h"
#include "core/UserSettings.h"

namespace qv::test {
namespace {

#ifdef QV_HAVE_XCB
// The frame the window manager put around Window, as the X server has it: the inside's corner on
// the screen less the frame's extents the window manager announced. Nullopt until it announced
// them.
std::optional<QRect> FrameOnTheServer(const QWidget& Window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr || !Window.testAttribute(Qt::WA_WState_Created)) return std::nullopt;
    const auto w = static_cast<xcb_window_t>(Window.winId());
    const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (atom == nullptr) return std::nullopt;
    const xcb_atom_t extentsAtom = atom->atom;
    std::free(atom);
    if (extentsAtom == XCB_ATOM_NONE) return std::nullopt;
    xcb_get_property_reply_t* extents =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (extents == nullptr) return std::nullopt;
    std::optional<QRect> frame;
    if (xcb_get_property_value_length(extents) == 16) {
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents));  // left, right, top, bottom
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        if (geometry != nullptr) {
            xcb_translate_coordinates_reply_t* at =
                xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, geometry->root, 0, 0), nullptr);
            if (at != nullptr) {
                frame = QRect(at->dst_x - static_cast<int>(e[0]), at->dst_y - static_cast<int>(e[2]),
                              geometry->width + static_cast<int>(e[0] + e[1]), geometry->height + static_cast<int>(e[2] + e[3]));
                std::free(at);
            }
            std::free(geometry);
        }
    }
    std::free(extents);
    return frame;
}
#else
std::optional<QRect> FrameOnTheServer(const QWidget&) { return std::nullopt; }
#endif

// Runs an event loop of its own until Done() holds: also inside a modal dialog's loop. No
// deadline of its own: what it waits for only the window manager brings (the test's CTest timeout
// ends a wait for what never comes).
template <typename F>
void WaitInALoopUntil(F Done) {
    if (Done()) return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (Done()) loop.quit();
    });
    poll.start();
    loop.exec();
}

class DialogPlaces : public ShellFixture {};

// Edit Report Definition, moved by the user to places all over the screen (each half, the
// corners) and closed each way (Close, Escape, the window's own close): the next opening stands
// exactly there.
TEST_F(DialogPlaces, AParameterDialogReopensWhereItWasClosed) {
#ifndef QV_HAVE_XCB
    GTEST_SKIP() << "built without the X client library";
#endif
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("QV_WINDOW_MANAGER"))
        GTEST_SKIP() << "needs an X display with a window manager: quorvanta_app_tests_window_manager runs it under "
                        "Xvfb with openbox";
    auto main = ShownMainWindow();
    main->activateWindow();
    ASSERT_TRUE(RunEventLoopUntil([&] { return QApplication::activeWindow() == main.get(); }, kUntilDone));

    enum class CloseBy { Button, Escape, Window };
    struct Round {
        QPoint MoveTo;
        CloseBy Close;
    };
    const Round rounds[] = {
        {{120, 90}, CloseBy::Button},  {{610, 470}, CloseBy::Escape}, {{40, 500}, CloseBy::Window},
        {{600, 60}, CloseBy::Button},  {{0, 0}, CloseBy::Escape},     {{630, 510}, CloseBy::Window},
        {{333, 222}, CloseBy::Button}, {{1, 1}, CloseBy::Escape},     {{300, 480}, CloseBy::Window},
        {{580, 33}, CloseBy::Escape},  {{77, 333}, CloseBy::Button},  {{500, 300}, CloseBy::Window},
    };
    std::optional<QPoint> closedAt;
    for (std::size_t i = 0; i <= std::size(rounds); ++i) {
        SCOPED_TRACE("opening " + std::to_string(i + 1));
        bool opened = false;
        OnNextModal([&](QWidget* Dialog) {
            opened = true;
            std::optional<QRect> frame;
            WaitInALoopUntil([&] { return (frame = FrameOnTheServer(*Dialog)).has_value() && Dialog->isActiveWindow(); });
            if (closedAt) {
                EXPECT_EQ(frame->topLeft(), *closedAt);
            }
            if (i == std::size(rounds)) {
                Dialog->close();
                return;
            }
            const Round& r = rounds[i];
            Dialog->move(r.MoveTo);  // as the user drags it by its title bar
            // Where the toolkit did not know the frame yet, it put the inside where the frame was
            // to go: the user drags on until the frame stands there.
            int polls = 0;
            WaitInALoopUntil([&] {
                frame = FrameOnTheServer(*Dialog);
                if (!frame) return false;
                if (frame->topLeft() == r.MoveTo) return true;
                if (++polls % 20 == 0) Dialog->move(Dialog->pos() + (r.MoveTo - frame->topLeft()));
                return false;
            });
            closedAt = frame->topLeft();
            switch (r.Close) {
                case CloseBy::Button:
                    for (QPushButton* b : Dialog->findChildren<QPushButton*>())
                        if (b->text() == QLatin1String("Close")) b->click();
                    break;
                case CloseBy::Escape: QTest::keyClick(Dialog->focusWidget() != nullptr ? Dialog->focusWidget() : Dialog, Qt::Key_Escape); break;
                case CloseBy::Window: Dialog->close(); break;
            }
        });
        main->Commands().Execute("actReportSettings");
        ASSERT_TRUE(opened);
    }
}

// The first parameter dialog of a run, opened beside a maximised main window only (no frame of a
// shown window to learn the window manager's from), and closed unmoved: its frame stands at the
// stored place, and the same place is stored again, each time, where the stored top below the
// screen's is taken as 0. Run in a process of its own (quorvanta_app_tests_first_dialog_place),
// since a dialog framed before teaches the program the frame.
TEST_F(DialogPlaces, TheFirstDialogOpenedAndClosedUnmovedKeepsItsPlace) {
#ifndef QV_HAVE_XCB
    GTEST_SKIP() << "built without the X client library";
#endif
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("QV_WINDOW_MANAGER"))
        GTEST_SKIP() << "needs an X display with a window manager: quorvanta_app_tests_first_dialog_place runs it "
                        "under Xvfb with openbox";
    auto main = ShownMainWindow();
    main->showMaximized();
    ASSERT_TRUE(RunEventLoopUntil([&] { return main->isMaximized() && main->windowHandle()->isExposed(); }, kUntilDone));
    main->activateWindow();
    ASSERT_TRUE(RunEventLoopUntil([&] { return QApplication::activeWindow() == main.get(); }, kUntilDone));

    TUserSettings& settings = GetUserSettings();
    settings.TreatmentFormTop = 10;
    settings.TreatmentFormLeft = 10;
    const struct {
        QPoint StoredBefore, Frame, StoredAfter;
    } openings[] = {{{10, 10}, {10, 10}, {10, 10}}, {{10, 10}, {10, 10}, {10, 10}}, {{10, -10}, {10, 0}, {10, 0}}};
    for (const auto& o : openings) {
        SCOPED_TRACE("stored at " + std::to_string(o.StoredBefore.x()) + ", " + std::to_string(o.StoredBefore.y()));
        settings.TreatmentFormLeft = o.StoredBefore.x();
        settings.TreatmentFormTop = o.StoredBefore.y();
        bool opened = false;
        OnNextModal([&](QWidget* Dialog) {
            opened = true;
            std::optional<QRect> frame;
            WaitInALoopUntil([&] { return (frame = FrameOnTheServer(*Dialog)).has_value() && Dialog->isActiveWindow(); });
            EXPECT_EQ(frame->topLeft(), o.Frame);
            QTest::keyClick(Dialog->focusWidget() != nullptr ? Dialog->focusWidget() : Dialog, Qt::Key_Escape);
        });
        main->Commands().Execute("actReportSettings");
        ASSERT_TRUE(opened);
        EXPECT_EQ(QPoint(settings.TreatmentFormLeft, settings.TreatmentFormTop), o.StoredAfter);
    }
}

}  // namespace
}  // namespace qv::test

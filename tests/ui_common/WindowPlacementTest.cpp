// Where centred windows open, on one and on several screens, with and without an owner.
#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../common/EventLoopWait.h"
#include "ui/common/WindowPlacement.h"

namespace qv {
namespace {

struct PlacementCase {
    const char* name;
    std::vector<QRect> areas;  // the primary screen's work area first
    QRect owner;               // invalid: no owner
    CentreOn on;
    QSize frame;
    QPoint expected;
};

TEST(WindowPlacement, CentresOnTheOwnersScreenAndKeepsTheWindowOnIt) {
    const QRect primary(0, 0, 1600, 960);         // task bar below
    const QRect right(1600, 0, 1280, 1024);       // a second screen to the right
    const QRect left(-1280, 100, 1280, 1024);     // one to the left, lower down
    const QRect topBar(0, 40, 1600, 960);         // task bar at the top
    const QRect tall(1920, 0, 1280, 1440);        // beside a 1920 x 1080 primary, taller
    const QRect wide(0, 0, 1920, 1080);
    const PlacementCase cases[] = {
        {"no owner: the primary screen", {primary, right}, QRect(), CentreOn::Screen, {400, 300}, {600, 330}},
        {"no owner, centred on the owner: the screen", {primary}, QRect(), CentreOn::Owner, {400, 300}, {600, 330}},
        {"owner on the second screen", {primary, right}, QRect(1700, 100, 800, 600), CentreOn::Screen, {400, 300}, {2040, 362}},
        {"owner on a screen left of the primary", {primary, left}, QRect(-1000, 300, 600, 400), CentreOn::Screen, {400, 300}, {-840, 462}},
        {"work area below a top task bar", {topBar}, QRect(), CentreOn::Screen, {400, 300}, {600, 370}},
        {"centred on the owner", {primary}, QRect(100, 100, 800, 600), CentreOn::Owner, {400, 300}, {300, 250}},
        {"odd sizes round towards the top left", {primary}, QRect(100, 100, 801, 601), CentreOn::Owner, {400, 300}, {300, 250}},
        {"owner near the right edge: kept on the screen", {primary, right}, QRect(1400, 100, 180, 120), CentreOn::Owner, {400, 300}, {1200, 10}},
        {"owner near the top left: kept on the screen", {topBar}, QRect(0, 40, 100, 80), CentreOn::Owner, {400, 300}, {0, 40}},
        {"owner across two screens: the one with its centre", {primary, right}, QRect(1100, 200, 800, 400), CentreOn::Owner, {400, 300}, {1200, 250}},
        {"owner centre between screens: the one it overlaps most", {wide, tall}, QRect(1700, 1000, 400, 300), CentreOn::Owner, {400, 300}, {1920, 1000}},
        {"owner off every screen: the nearest", {primary, right}, QRect(3500, 2000, 400, 300), CentreOn::Screen, {400, 300}, {2040, 362}},
        {"window larger than the screen: its top left on it", {primary}, QRect(), CentreOn::Screen, {2000, 1200}, {0, 0}},
        {"window larger than the owner's screen", {primary, left}, QRect(-900, 200, 300, 300), CentreOn::Owner, {1500, 1100}, {-1280, 100}},
        {"no screens: centred on the owner", {}, QRect(100, 100, 800, 600), CentreOn::Screen, {400, 300}, {300, 250}},
        {"no screens, no owner: the origin", {}, QRect(), CentreOn::Screen, {400, 300}, {0, 0}},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(CentredWindowPosition(c.frame, c.owner, c.areas, c.on), c.expected) << c.name;
}

// On the screens of the application: a window centred on its shown owner, and one on the screen.
TEST(WindowPlacement, MovesAWindowByItsOwner) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.x() + 20, area.y() + 30, 300, 200);
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(100, 60);
    CentreWindow(dialog, CentreOn::Owner);
    const QRect ownerFrame = owner.frameGeometry();
    EXPECT_EQ(dialog.frameGeometry().topLeft(),
              QPoint(ownerFrame.x() + (ownerFrame.width() - 100) / 2, ownerFrame.y() + (ownerFrame.height() - 60) / 2));
    // Showing the dialog keeps the place (Qt would centre it on its parent otherwise).
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), QSize(100, 60));
    EXPECT_EQ(dialog.frameGeometry().topLeft(),
              QPoint(ownerFrame.x() + (ownerFrame.width() - 100) / 2, ownerFrame.y() + (ownerFrame.height() - 60) / 2));

    // A window never sized takes its size hint, then its place in the middle of the screen; its
    // frame, not known before it is shown, is taken to be like that of the shown owner.
    const QSize frameExtra = owner.frameGeometry().size() - owner.size();
    QWidget lone;
    auto* layout = new QVBoxLayout(&lone);
    auto* content = new QWidget(&lone);
    content->setFixedSize(150, 90);
    layout->addWidget(content);
    CentreWindow(lone);
    EXPECT_EQ(lone.size(), lone.sizeHint());
    EXPECT_GE(lone.width(), 150);
    EXPECT_EQ(lone.pos(), QPoint(area.x() + (area.width() - lone.width() - frameExtra.width()) / 2,
                                 area.y() + (area.height() - lone.height() - frameExtra.height()) / 2));
}

// Centres itself while being shown, as a window does that learns its size only then.
class CentredWhenShown : public QDialog {
protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        CentreWindow(*this);
    }
};

// The frame the window manager put around W, as the window system tells it now (a widget's own
// frameGeometry() keeps what it last saw until the window moves or is resized, and a window framed
// where it asked to be is neither); W's geometry while it is not framed.
QRect WindowFrame(const QWidget& W) { return W.windowHandle() ? W.windowHandle()->frameGeometry() : W.geometry(); }

bool Framed(const QWidget& W) {
    return W.windowHandle() != nullptr && W.windowHandle()->isExposed() && !W.windowHandle()->frameMargins().isNull();
}

// Under a window manager the frame is only known once the window is framed: a window nearly as
// tall as the screen, centred before it is made or while it is shown, still has its whole frame,
// title bar included, on the screen. The offscreen platform has no frames: the ctest entry
// quorvanta_ui_common_tests_window_manager runs this under Xvfb with openbox. The frames come when
// the window manager gets to them, which on a loaded machine is late: the waits have no deadline.
TEST(WindowPlacement, KeepsTheFrameOfATallWindowOnTheScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("QV_WINDOW_MANAGER"))
        GTEST_SKIP() << "needs an X display with a window manager";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.setGeometry(area.x() + 40, area.y() + 60, 600, 400);
    main.show();
    ASSERT_TRUE(test::RunEventLoopUntil([&] { return Framed(main); }, test::kUntilDone));
    const int extraHeight = WindowFrame(main).height() - main.geometry().height();
    ASSERT_GT(extraHeight, 0);
    // Fits with a few pixels to spare once framed like the main window.
    const QSize size(area.width() / 2, area.height() - extraHeight - 4);

    for (const bool whileShown : {false, true}) {
        SCOPED_TRACE(whileShown ? "centred while shown" : "centred before it is made");
        std::unique_ptr<QDialog> dialog = whileShown ? std::make_unique<CentredWhenShown>() : std::make_unique<QDialog>();
        dialog->setWindowFlag(Qt::Tool);
        dialog->resize(size);
        if (!whileShown) CentreWindow(*dialog);
        dialog->show();
        ASSERT_TRUE(test::RunEventLoopUntil([&] { return Framed(*dialog); }, test::kUntilDone));
        const QRect frame = WindowFrame(*dialog);
        EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " on a work area of " << area.width() << "x" << area.height();
        EXPECT_EQ(dialog->size(), size);
    }
}

}  // namespace
}  // namespace qv

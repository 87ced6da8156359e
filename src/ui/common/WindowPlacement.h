#pragma once
// Where a window opens: centred on the screen or on its owner, and always wholly on the screen
// that holds its owner (its work area: the screen less task bars and docks). Every window that
// opens centred goes through CentreWindow.
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace qv {

enum class CentreOn { Screen, Owner };

// The top-left corner of a window frame of FrameSize placed by On, in screen coordinates.
// WorkAreas are the work areas of all screens, the primary screen's first. Owner is the owner's
// frame (an invalid rectangle: no owner, the primary screen). The owner's screen is the one that
// holds the owner's centre, else the one it overlaps most, else the nearest. The frame is
// centred on that screen's work area (Screen) or on the owner (Owner, the work area without an
// owner), then moved into the work area where it would stick out; a frame larger than the work
// area keeps its top-left corner (the caption) in it. No work area at all: centred on Owner, or
// the origin without an owner.
QPoint CentredWindowPosition(QSize FrameSize, QRect Owner, const std::vector<QRect>& WorkAreas, CentreOn On);

// Moves Window (a top-level window) to CentredWindowPosition on the screens of the application.
// Its owner is its parent's window when that is shown. A window that was never sized takes its
// size hint first, as showing it would. Before the window manager framed Window, the frame of
// another shown window of the program stands for its own (the title bar and border).
void CentreWindow(QWidget& Window, CentreOn On = CentreOn::Screen);

// Moves Window (a top-level window) so that its frame's top-left corner stands at FrameTopLeft.
// A window not made yet, or made but not on the screen (being shown, or hidden), takes the
// position for its frame. One on the screen but not framed yet takes it for its inside, less the
// frame of another shown window of the program, which stands for its own title bar and border.
// (No later correction: until the window manager's notices have all arrived, the toolkit's own
// idea of a new window's place may be off, and a move made from it would be too.)
void PlaceWindowFrame(QWidget& Window, QPoint FrameTopLeft);

// The least width of Window (a top-level window) whose title bar shows its whole title: the
// title in the bold face of the application's font (title bars use a bold face no larger) and
// room for the window icon and the three buttons of a title bar. A dialog whose contents are
// narrower than its title widens them to this.
int TitleFittingWidth(const QWidget& Window);

// The top-left corner of a shown window's frame. Asked while it is shown: once hidden, the window
// manager may have taken the frame away, and the inside's corner would be answered.
QPoint FrameTopLeft(const QWidget& Window);

}  // namespace qv

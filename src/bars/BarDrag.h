#pragma once
// Dragging a toolbar between the dock sites and floating, as a state machine over plain inputs:
// the window layer grabs the mouse when the user presses on a bar's drag area, calls Begin, hands
// every mouse move, Ctrl press or release, other key and the button release here, and releases
// the mouse when the drag is over. A floating bar docks only after the pointer has rested in a
// dock zone for the manager's WaitForDockingTime (a one-shot timer of the injected source; every
// move restarts it); holding Ctrl keeps the bar floating. Also the sizing rules of a floating
// toolbar's frame.
#include "bars/BarHints.h"
#include "bars/Bars.h"

namespace qv {

struct BarDockTarget {
    TuxBarDockingStyle Style = dsNone;
    TuxDockControl* Site = nullptr;
    bool operator==(const BarDockTarget&) const = default;
};

class BarDragLoop {
public:
    BarDragLoop(TuxBars& Bars, BarTimerSource& Timers) : bars_(Bars), timers_(Timers) {}
    ~BarDragLoop();
    BarDragLoop(const BarDragLoop&) = delete;
    BarDragLoop& operator=(const BarDragLoop&) = delete;

    // Starts dragging the window from the cursor position; false (nothing happens) when the bar
    // may be placed nowhere (NotDocking holds all five styles).
    bool Begin(TuxBarWindow& Window, BarPoint Cursor, bool CtrlDown = false);
    bool Active() const { return window_ != nullptr; }
    TuxBarWindow* Window() const { return window_; }

    void MouseMove(BarPoint Cursor);
    // Ctrl pressed or released: the bar is placed again at once for the cursor.
    void CtrlChanged(bool Down, BarPoint Cursor);
    // Any other key: Esc ends the drag where the last move put the bar; others are swallowed.
    void KeyDown(int VirtualKey);
    // The button release or the loss of the mouse capture ends the drag.
    void ButtonUp() { End(); }
    void CaptureLost() { End(); }
    void End();

    // The docking style and site under the point (none while Ctrl is held).
    BarDockTarget FindDockTarget(const TuxBar& Bar, BarPoint P) const;
    // One step: the window docks, moves in its site, floats or moves as floating for the point.
    void MoveDraggedBar(TuxBarWindow& Window, BarPoint P);

private:
    void StartTimer();
    void StopTimer();
    void TimerFired();

    TuxBars& bars_;
    BarTimerSource& timers_;
    TuxBarWindow* window_ = nullptr;
    bool ctrl_ = false;
    bool haveLast_ = false;
    BarPoint last_;
    int timer_ = 0;
};

// The edges a floating toolbar is sized by (what the hit test reports).
enum class BarFrameEdge { None, Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

// A floating toolbar is never sized diagonally: a corner counts as the top or bottom edge within
// CyFrame pixels of that edge (Y from the window's top, Height the window's), else as the left or
// right edge.
BarFrameEdge FloatingFrameEdge(BarFrameEdge Edge, int Y, int Height, int CyFrame);

// The bounds a floating toolbar takes while sized by Edge to Proposed (Current: its bounds
// before): by the left or right edge its links are wrapped into the new width and the height
// follows (the opposite edge stays); by the top or bottom edge the same for the height; any other
// edge keeps Current. A top above -15 moves down to -15, and the size is never below 10 x 10.
TRect FloatingSizingRect(TuxBarWindow& Window, BarFrameEdge Edge, const TRect& Proposed, const TRect& Current);

}  // namespace qv

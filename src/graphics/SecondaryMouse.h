#pragma once
// The mouse in the secondary graphics ("Additional Graphics") of a document window, as a state
// machine over plain inputs. In the zoom overview the user drags or resizes the frame of the
// analyze view's window; in the other graphs a rubber band zooms the main view (zoom mode) or
// picks the peaks inside it for the peak commands of the popup menu (select mode); Alt-drag pans
// the main view; a hairline and the position read-outs follow the mouse. Each handler changes
// the document and returns what the window has to draw, show and redraw; nothing here draws.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "document/Document.h"
#include "document/PeakListCommands.h"

namespace qv {

// One mouse event on the secondary graphics, in client pixels.
struct SecondMouseEvent {
    enum class Key : std::uint8_t { None, Left, Right, Middle };
    Key Button = Key::None;  // the pressed or released button (None for a move)
    bool Shift = false, Alt = false, Ctrl = false;
    bool LeftHeld = false;  // the left button is down (moves)
    std::int32_t X = 0, Y = 0;
};

// Client sizes of the secondary graphics (W2 x H2) and of the main graphics (W x H).
struct SecondMouseSizes {
    std::int32_t W2 = 0, H2 = 0;
    std::int32_t W = 0, H = 0;
};

// The cursor of the secondary graphics: Unchanged leaves it; Drag moves the overview frame; the
// sizing cursors resize it (DiagonalDown: top-left to bottom-right).
enum class SecondCursor : std::uint8_t {
    Unchanged, Default, Zoom, Select, Drag, SizeHorizontal, SizeVertical, SizeDiagonalDown, SizeDiagonalUp
};

// A vertical line drawn over a graphics area (the hairline, the marks of picked peaks).
struct VerticalMark {
    std::int32_t X = 0, Top = 0, Bottom = 0;
    std::int32_t Color = 0;  // BGR colour value
    bool Dotted = false;
};

// The peaks found by a pick in the secondary graph or chosen in the peak list.
struct SecondGraphPick {
    std::vector<VerticalMark> Marks;
    // The peak-list rows from the first to the last picked peak (1-based); 0 when none.
    std::int32_t FirstRow = 0, LastRow = 0;
    // "K-Alpha2 Peak" of the popup menu.
    KAlpha2ItemState KAlpha2;
    bool Any() const { return FirstRow > 0; }
};

struct SecondMouseResult {
    SecondCursor Cursor = SecondCursor::Unchanged;
    // Feedback over the off-screen pictures (nothing here repaints a view): the rubber band
    // (corners in secondary pixels, dotted), the hairline in both areas, the overview frame as
    // the drag leaves it.
    std::optional<TRect> Band;
    std::optional<VerticalMark> SecondHairline;
    std::optional<VerticalMark> MainHairline;
    std::optional<TRect> OverviewFrame;
    // The feedback is wiped (the pictures shown as they are).
    bool ClearFeedback = false;
    // Only the main graphics are painted again (the overview frame moved the analyze window).
    bool RepaintMain = false;
    // Both areas are painted again (RedrawGraphics).
    bool Redraw = false;
    // The anchor-scan list's top row (1-based); 0 leaves it.
    std::int32_t AnchorTopRow = 0;
    // Status panel 0 and the three read-outs; an empty text clears, nullopt leaves them.
    std::optional<std::string> StatusText;
    std::optional<std::string> PositionText, Position2Text, IntensityText;
    // A pick of select mode (after the redraw): the marks to draw, the peak-list rows to select
    // and the popup states; the peak list then takes the focus.
    std::optional<SecondGraphPick> Pick;
};

// The cursor at every move (SetSecondGraphCursor): the zoom overview leaves it; zoom mode
// "ZOOM"; select mode "SELECT" in the difference plot and FWHM statistics, "ZOOM" in the pattern
// graphs 2, 3 and 4, unchanged in the secondary pattern view.
SecondCursor SecondGraphCursor(const Document& doc);

// The overview cursor at (X, Y) over the frame (SetOverviewCursor): only in the analyze view with
// scan data (else the default cursor and grip 0). Grip is the frame grip under the point.
struct OverviewHit {
    std::uint8_t Grip = 0;
    SecondCursor Cursor = SecondCursor::Default;
};
OverviewHit OverviewCursor(const Document& doc, std::int32_t X, std::int32_t Y, const TRect& Frame);

// Moves or resizes the overview frame by (dx, dy) and applies it to the analyze view: the grip
// moves its edges (top and bottom only with intensity zoom), the drag cursor moves the whole
// frame and keeps its width (and height) against the end it touches; an edge dragged past the
// other one swaps them. A window narrower than one step is left. Returns the frame rebuilt from
// the new window (W2 x H2: the secondary client size).
TRect DragOverviewFrame(Document& doc, const TRect& Frame, std::uint8_t Grip, SecondCursor Cursor, std::int32_t dx,
                        std::int32_t dy, std::int32_t W2, std::int32_t H2);

// The main view zoomed to the positions of secondary pixels X1 and X2 (a band in zoom mode),
// without any intensity zoom: analyze view with scan data (snapped to the step, at least one step
// wide), pattern view and analyze view without scan data (at least 0.4 wide, widened to 2), 2D
// and compare views (at least one step of the working scan). Both areas are painted again.
SecondMouseResult ZoomFromSecondGraph(Document& doc, std::int32_t X1, std::int32_t X2, const SecondMouseSizes& Sizes);

// The peaks whose positions lie in [Start, End], with their marks on a secondary area W2 x H2
// over the analyze window (SearchReflection). Nothing while the document is busy.
SecondGraphPick SearchReflection(const Document& doc, float Start, float End, std::int32_t W2, std::int32_t H2);

// The marks of peak-list rows FirstRow..LastRow in the secondary graph (a click in the peak
// list, secondary graphs 0 and 1): nullopt when the current peak lies outside the analyze window
// (the graph is only repainted) or the list click does not mark anything.
std::optional<SecondGraphPick> PeakListPick(const Document& doc, std::int32_t CurrentRow, std::int32_t FirstRow,
                                            std::int32_t LastRow, std::int32_t W2, std::int32_t H2);

// "Set Peak(s)" of the secondary popup: a pick, an idle document and the difference plot or
// FWHM statistics.
bool SetPeaksEnabled(const Document& doc, bool PeaksPicked);

// The peak list takes the focus (FocusPeakList) unless its pane is hidden, the document is
// busy, or a tab captioned "Peak List" shows while the list's page is not the active one or the
// lists pane is hidden.
struct PeakListPlace {
    bool PanelVisible = true;
    bool TabShown = false;       // some page of the lists pane captioned "Peak List" shows its tab
    bool PageActive = true;      // the peak list's page is the active page
    bool PagesVisible = true;    // the lists pane is shown
};
bool PeakListMayTakeFocus(const PeakListPlace& Place, bool Busy);

// The mouse handlers of one secondary graphics area.
class SecondaryMouse {
public:
    // "Angle display" and "Angle display2" of the user settings: the units of the two read-outs.
    int AngleDisplay = 2;
    int AngleDisplay2 = 4;

    // Frame: the overview frame as last drawn (zoom overview only). MenuBarActive: the main
    // window's menu bar is active (no band starts).
    SecondMouseResult Press(Document& doc, const SecondMouseEvent& e, const SecondMouseSizes& Sizes,
                            const TRect& Frame, bool MenuBarActive);
    SecondMouseResult Move(Document& doc, const SecondMouseEvent& e, const SecondMouseSizes& Sizes, const TRect& Frame);
    SecondMouseResult Release(Document& doc, const SecondMouseEvent& e, const SecondMouseSizes& Sizes);

    bool PanActive() const { return panActive_; }
    bool RubberBandActive() const { return rubberBandActive_; }
    bool FrameDragActive() const { return frameDrag_; }
    std::uint8_t Grip() const { return grip_; }
    // The band's ends of the last pick or zoom (secondary pixels).
    std::int32_t DragStartX() const { return dragStartX_; }
    std::int32_t DragEndX() const { return dragEndX_; }
    // The overview frame while it is dragged.
    const TRect& Frame() const { return frame_; }

private:
    bool panActive_ = false;
    bool rubberBandActive_ = false;
    bool frameDrag_ = false;
    std::int32_t dragStartX_ = 0, dragStartY_ = 0, dragEndX_ = 0, dragEndY_ = 0;
    std::int32_t crossX_ = 0;
    std::uint8_t grip_ = 0;
    SecondCursor cursor_ = SecondCursor::Default;
    TRect frame_;
};

}  // namespace qv

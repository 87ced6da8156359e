#pragma once
// What an item control asks of the bar window that shows it (its metrics, state and the
// selection), and the canvas it paints on. The Qt bar windows implement both over a QWidget and
// a QPainter; tests implement them as records, so sizes, clicks and paint steps are checked
// without a display.
#include <memory>
#include <string>
#include <string_view>

#include "bars/BarItem.h"
#include "bars/BarRect.h"
#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

class TuxBarManager;

// The virtual keys the bar windows and item controls look at.
namespace barkey {
inline constexpr int Tab = 0x09, Return = 0x0D, Shift = 0x10, Menu = 0x12, Escape = 0x1B, End = 0x23, Home = 0x24,
                     Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, F10 = 0x79;
}

// Paint type of item-control painting.
inline constexpr int ptHorizontal = 0;  // horizontal toolbar
inline constexpr int ptMenu = 1;        // popup menu
inline constexpr int ptVertical = 2;    // toolbar docked vertically with rotated captions

class BarControlHost : public TuxBarLinksWindow {
public:
    ~BarControlHost() override = default;

    // A token that expires when the window goes (IsBarWindowAlive): code that calls into item or
    // manager code keeps a copy and checks it before it touches the window again.
    std::weak_ptr<const char> Lifetime() const { return life_; }

    virtual TuxBarManager& BarManager() const = 0;
    virtual bool IsPopupWindow() const = 0;
    virtual int PaintType() const = 0;
    // A toolbar docked left or right.
    virtual bool IsVerticalToolbar() const { return false; }
    virtual bool IsCustomizing() const = 0;
    // The window is in the active chain (menu or keyboard mode).
    virtual bool IsActive() const = 0;
    // Flat-style items (a toolbar of a flat manager; popup menus answer False).
    virtual bool FlatItems() const = 0;
    // A popup opened from a control is told the control's screen rectangle.
    virtual bool HasOwnerRect() const = 0;

    // ---- Metrics (CalcDrawingConsts) and the item font
    virtual int ItemTextHeight() const = 0;
    virtual int ArrowSize() const = 0;
    virtual int EditHeight() const = 0;
    virtual int ComboButtonWidth() const = 0;
    // The width of Text in the item font, as drawn (no accelerator processing).
    virtual int TextWidth(std::string_view Text) const = 0;
    virtual int FontPointSize() const = 0;
    // The height of a line of text in the item font (the text height of "Qq").
    virtual int TextHeight() const { return ItemTextHeight(); }
    // The arrow part of a drop-down button in a popup menu.
    int MenuArrowWidth() const { return ItemTextHeight() / 4 * 3 + 1; }
    // How far a popup's border moves a drop-down anchor up (popup menus only).
    virtual int BorderOffset() const { return 0; }
    // The window accepts aligned items (iaCenter, iaRight, iaClient).
    virtual bool AcceptsAlignedItems() const { return false; }
    // A picture exists for the item's image index (the manager's images).
    virtual bool HasImage(std::int32_t /*ImageIndex*/) const { return false; }

    // ---- The mouse as the window sees it
    virtual BarPoint CursorPos() const = 0;  // client coordinates
    virtual bool LeftButtonDown() const = 0;
    virtual BarPoint ClientToScreen(BarPoint P) const = 0;

    // ---- What controls ask the window to do
    virtual void RepaintControl(TuxBarItemControl& Control) = 0;
    virtual void HideAll() = 0;
    virtual void SelectControl(TuxBarItemControl* Control) = 0;
    // A toolbar forgets that a button's drop-down menu is open.
    virtual void DropDownMenuClosed() {}

protected:
    // Ends the window's lifetime early (at the start of its destructor).
    void EndLifetime() { life_.reset(); }

private:
    std::shared_ptr<const char> life_ = std::make_shared<const char>('w');
};

// ---- Painting

// The brushes of the bar windows (the flat ones are the manager's).
enum class BarBrush {
    Bar,          // the window's background
    ButtonFace,
    Down,         // checker pattern (standard) or the flat checked brush
    Pressed,      // flat pressed brush
    Highlight,    // system highlight (standard) or the flat selection brush
    GlyphColumn,  // flat glyph column of menus
    ButtonShadow,
    FlatFrame,    // the flat selection frame
};

// The glyph cell of a toolbar button or menu row, with the area around it.
struct BarGlyphCellRequest {
    TRect Area;        // filled completely: the part of the control the cell belongs to
    TRect Cell;        // the square the glyph is centred in
    bool DropDownPart = false;
    bool Pressed = false;
    bool Down = false;
    bool Selected = false;
    bool Enabled = true;
    bool NoGlyph = false;     // psCaption: only the background and the edge
    bool JoinsMenu = false;   // flat style with the drop-down menu open: one frame with the menu
    int PaintType = ptHorizontal;
    bool Flat = false;
    const TuxBarItemControl* Control = nullptr;  // whose glyph or image is drawn
    bool Gray = false;  // the glyph in shades of grey (a large button that is not hot)
};

struct BarMenuRowRequest {
    TRect Row;
    bool Checked = false;
    bool ShowGlyph = true;
    bool Selected = false;
    bool Enabled = true;
    bool Flat = false;
    std::string Caption;  // with its "&"
    const TuxBarItemControl* Control = nullptr;
};

struct BarCaptionRequest {
    std::string Text;  // with its "&"
    TRect Rect;
    bool Flat = false;
    bool Vertical = false;
    bool Selected = false;
    bool Enabled = true;
    int Alignment = 0;  // 0 left (top), 1 centred, 2 right (bottom)
};

struct BarArrowRequest {
    TRect Rect;
    bool PointsDown = true;
    bool Enabled = true;
    bool Selected = false;
    bool Flat = false;
};

// The surface item controls paint on (the window's painter, clipped to the link).
class BarCanvas {
public:
    virtual ~BarCanvas() = default;
    virtual void Fill(TRect R, BarBrush Brush) = 0;
    virtual void Frame(TRect R, BarBrush Brush) = 0;
    // A thin raised or sunken edge.
    virtual void ThinEdge(TRect R, bool Sunken) = 0;
    // An etched vertical line from Top to Bottom at X.
    virtual void EtchedLine(int X, int Top, int Bottom) = 0;
    // Flat: a frame in the button-shadow colour; standard: a thin sunken edge.
    virtual void LoweredFrame(TRect R, bool Flat) = 0;
    virtual void GlyphCell(const BarGlyphCellRequest& Request) = 0;
    virtual void MenuRow(const BarMenuRowRequest& Request) = 0;
    virtual void Caption(const BarCaptionRequest& Request) = 0;
    virtual void Arrow(const BarArrowRequest& Request) = 0;
};

}  // namespace qv

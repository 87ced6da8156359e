#pragma once
// The drawing routines every bar window and item control shares: a command's glyph in its looks
// (normal, faded, raised with a shadow, grey, embossed when disabled), the small arrows of
// sub-menus and drop-down buttons, the vertical gradient of menu side bands, the checker brush of
// checked buttons, and the shared parts of item controls: the glyph cell with its frames and check
// mark, captions (also rotated for vertical bars), framed areas and popup-menu rows.
//
// Rectangles follow the bars' convention: Left and Top inside, Right and Bottom just outside
// (QRect's x(), y(), width(), height(); never QRect::right()). Everything is drawn with a plain
// QPainter on any device (a window, a QImage); the painter's state is restored afterwards.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <string_view>

class QPainter;

namespace qv {

// The colours of the bars: the system colours from the palette, the bar background and, for the
// flat style, the manager's five flat colours.
struct BarDrawColours {
    bool Flat = false;
    QColor Face;           // button face
    QColor Light;          // button highlight (the light 3-D edge)
    QColor Shadow;         // button shadow (the dark 3-D edge)
    QColor Text;           // button text
    QColor Highlight;      // selection (system highlight)
    QColor HighlightText;
    QColor GrayText;
    QColor Window;
    QBrush Bar;            // the bar window's background
    // Flat style, in the order the manager makes them (FlatBarColours): dark edge, the light face
    // of the menu glyph column, and the checked, pressed and selected blends.
    QColor FlatEdge, MenuBand, FlatChecked, FlatPressed, FlatSelected;
    // Bits per pixel of the screen (FromPalette: the primary screen's): faded flat glyphs need
    // more than 8.
    int ScreenColorDepth = 32;
    bool FadeInactiveGlyphs = true;

    // The colours of a palette: the flat colours computed from its face, highlight, window and
    // shadow colours; Bar is the face colour.
    static BarDrawColours FromPalette(const QPalette& Palette, bool Flat);
};

// The 8 x 8 pattern of checked standard buttons: face where row and column are both even or both
// odd, button highlight elsewhere.
QBrush CheckerBrush(const BarDrawColours& Colours);

// How a glyph is drawn.
struct BarGlyphLook {
    bool Enabled = true;
    bool Gray = false;      // all channels averaged
    bool Selected = false;  // hot
    bool Down = false;      // checked
    bool Pressed = false;
};

// A glyph: one of the program's pictures (by image key, rendered at the glyph size times the
// device's ratio, with alpha) or a user glyph. A user glyph without an alpha channel takes its
// bottom-left pixel's colour as transparent; our pictures keep every pixel (they have alpha).
struct BarGlyphSource {
    std::string Key;      // image key of the program's pictures (CommandIcons)
    QImage UserGlyph;     // used when set
    bool Empty() const { return Key.empty() && UserGlyph.isNull(); }
};

// Fills DestRect with Background and draws the glyph into GlyphRect (inside DestRect):
// enabled: normal; Gray averaged; flat and not selected, down or gray: 30 % toward white; flat,
// selected, not pressed: one pixel up and left with a button-shadow silhouette one pixel down and
// right. Disabled: embossed, a button-highlight silhouette one pixel down and right (not in the
// flat style) under a button-shadow silhouette; white picture pixels stay out of the silhouette.
void DrawBarGlyph(QPainter& Painter, const QBrush& Background, const QRect& DestRect, const QRect& GlyphRect,
                  const BarGlyphSource& Glyph, const BarGlyphLook& Look, const BarDrawColours& Colours);
// The same for a prepared image (its device pixel ratio respected).
void DrawBarGlyph(QPainter& Painter, const QBrush& Background, const QRect& DestRect, const QRect& GlyphRect,
                  const QImage& Glyph, bool UserGlyph, const BarGlyphLook& Look, const BarDrawColours& Colours);

// The arrow size DrawArrow uses in Rect: (N - 1) div 2 (+1 for odd N), at least 3, where N is the
// width - 8 (pointing down) or the height - 6 (pointing right).
int ArrowSizeFor(const QRect& Rect, bool PointsDown);
// A solid triangle centred in Rect pointing down or right: button text, highlight text when
// selected, button shadow when disabled (with a button-highlight edge outside the flat style).
void DrawArrow(QPainter& Painter, const QRect& Rect, bool PointsDown, bool Enabled, bool Selected,
               const BarDrawColours& Colours);
// A 1-pixel frame in the system highlight colour.
void DrawHighlightFrame(QPainter& Painter, const QRect& Rect, const BarDrawColours& Colours);
// A vertical gradient from (R1, G1, B1) at the top to (R2, G2, B2) at the bottom in 256 bands.
void FillGradient(QPainter& Painter, const QRect& Rect, int R1, int R2, int G1, int G2, int B1, int B2);

// Thin 3-D edges (1 pixel): raised = light top and left, dark bottom and right; sunken the reverse.
void DrawThinRaisedEdge(QPainter& Painter, const QRect& Rect, const BarDrawColours& Colours);
void DrawThinSunkenEdge(QPainter& Painter, const QRect& Rect, const BarDrawColours& Colours);
// The flat selection frame: 1 pixel in the highlight colour.
void DrawFlatSelectionFrame(QPainter& Painter, const QRect& Rect, const BarDrawColours& Colours);
// A 1-pixel frame in a brush.
void FrameRect(QPainter& Painter, const QRect& Rect, const QBrush& Brush);

// Where a control is painted (the bar window passes it to Paint).
enum class BarPaintType { Toolbar = 0, Menu = 1, RotatedToolbar = 2 };

// One glyph cell of a button, menu row or sub-item.
struct BarGlyphCell {
    BarPaintType PaintType = BarPaintType::Toolbar;
    BarGlyphSource Glyph;       // empty: no glyph (a Down menu row then gets a check mark)
    int GlyphSize = 16;         // the glyph's logical size (16, or 32 with large icons)
    bool ShowGlyph = true;      // False: the cell stays without glyph (psCaption)
    bool Enabled = true;
    bool Selected = false;
    bool Down = false;
    bool Pressed = false;
    bool DropDownPart = false;  // the main part of a drop-down button
    bool DropDownOpen = false;  // its menu is open (flat: the frame joins the menu)
    bool FramedOtherwise = false;  // draw a 1-pixel frame in FrameBrush when no edge is drawn
    QBrush FrameBrush;
    int FontPointSize = 8;      // the bar font's size: 16 points and more double the check mark
    // When valid, the size the glyph is drawn at (large icons on toolbars, glyphs stretched to a
    // menu row); otherwise GlyphSize for pictures and a user glyph's own size.
    QSize GlyphDrawSize;
    bool Gray = false;  // the glyph's channels averaged
};

// The cell's background brush for the look.
QBrush GlyphCellBrush(const BarGlyphCell& Cell, const BarDrawColours& Colours);
// Paints the cell: background, the glyph centred (standard style: 1 pixel right and down when
// Down, 1 more when pressed), its edge, or the check mark of a Down menu row without glyph.
void DrawGlyphCell(QPainter& Painter, const QRect& Cell, const BarGlyphCell& Look, const BarDrawColours& Colours);

// The check mark centred in Cell: scale 1 below 16 points, else 2; box 9s x 7s with top left (x, y);
// line c runs (x + s, y + 2s + c) -> (x + 3s, y + 4s + c) -> (x + 8s, y - s + c), end excluded.
void DrawCheckMark(QPainter& Painter, const QRect& Cell, bool Enabled, int FontPointSize,
                   const BarDrawColours& Colours);

// How a caption is drawn.
struct BarCaptionLook {
    bool Flat = false;
    bool Clip = false;      // only with Vertical: clip to the rectangle
    bool Vertical = false;  // turned by -90 degrees (reads upward), the accelerator underlined by hand
    bool Selected = false;
    bool Enabled = true;
    int Alignment = 0;      // 0 left (top when vertical), 1 centred, 2 right (bottom)
};

// The accelerator of a caption for the hand-drawn underline: the text without "&" marks ("&&" is
// a literal "&") and the index in it of the character after the last single "&" (-1 for none).
struct CaptionAccelerator {
    QString Text;
    int Index = -1;
};
CaptionAccelerator FindCaptionAccelerator(const QString& Caption);

// Draws a caption with a transparent background, single line, centred across R. Enabled: button
// text (highlight text when selected in the standard style); disabled: grey text when selected or
// flat, else embossed (button highlight one pixel right and down under button shadow).
void DrawBarCaption(QPainter& Painter, const QString& Text, const QRect& R, const QFont& Font,
                    const BarCaptionLook& Look, const BarDrawColours& Colours);

// A framed area (edits, combos): not Framed: a 1-pixel frame in the bar brush; Framed: flat style
// the flat selection frame with the flat selected colour inside, standard style a thin raised
// (Index 0) or sunken (Index 1) edge. R shrinks by 1 and its inside is filled.
void DrawFrame(QPainter& Painter, QRect& R, int Index, bool Framed, const BarDrawColours& Colours);
// The frame of a Lowered button: flat a 1-pixel button-shadow frame, standard a thin sunken edge;
// R shrinks by 1.
void DrawLoweredFrame(QPainter& Painter, QRect& R, const BarDrawColours& Colours);

// One row of a popup menu.
struct BarMenuRow {
    QString Caption;
    QString ShortCut;           // drawn right aligned, its right edge at R's right - (row height + 5)
    BarGlyphSource Glyph;
    int GlyphSize = 16;
    bool Checked = false;       // the glyph cell's Down
    bool ShowGlyph = true;
    bool Selected = false;
    bool Enabled = true;
    int FontPointSize = 8;
};
// Paints the row: flat border, the glyph cell (the square of the row's height at the left), the
// gap, the rest filled and the caption written 8 (flat) or 2 (standard) pixels after the gap.
void DrawMenuItem(QPainter& Painter, QRect R, const BarMenuRow& Row, const QFont& Font, const BarDrawColours& Colours);

}  // namespace qv

/*
 * Turns the paint requests of item controls into calls to the shared bar drawing functions, adding
 * the colours, font and brushes of one bar window. GlyphCell and MenuRow both get their picture
 * from GlyphOf, while the other methods convert the rectangle and forward it. The painter is kept
 * as a pointer and the window data by value, but the image list inside that data is again a
 * pointer. A canvas must therefore not outlive its QPainter or that list.
 */
#include "ui/bars/QtBarCanvas.h"

#include <QPainter>

#include <utility>

#include "bars/BarItemLinks.h"
#include "bars/BarManager.h"
#include "ui/bars/QtBarConversions.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// A value other than ptMenu and ptVertical falls through to the plain toolbar look.
BarPaintType PaintTypeOf(int Type) {
    return Type == ptMenu ? BarPaintType::Menu : Type == ptVertical ? BarPaintType::RotatedToolbar : BarPaintType::Toolbar;
}

// Pixels holds the rows one after another from the top and must have at least Width * Height
// entries. In a glyph 16 wide, the pixel at x 2, y 1 is entry 1 * 16 + 2 = 18.
QImage ImageOf(const BarGlyph& Glyph) {
    QImage image(Glyph.Width, Glyph.Height, QImage::Format_ARGB32);
    for (int y = 0; y < Glyph.Height; ++y)
        for (int x = 0; x < Glyph.Width; ++x)
            image.setPixel(x, y, Glyph.Pixels[static_cast<std::size_t>(y * Glyph.Width + x)]);
    return image;
}

}  // namespace

QtBarCanvas::QtBarCanvas(QPainter& Painter, BarCanvasWindow Window) : painter_(&Painter), window_(std::move(Window)) {}

// BrushOf has to be set before the canvas is used, since it is called without a test.
void QtBarCanvas::Fill(TRect R, BarBrush Brush) { painter_->fillRect(ToQRect(R), window_.BrushOf(Brush)); }

void QtBarCanvas::Frame(TRect R, BarBrush Brush) {
    // The flat selection frame takes its look from the colours, so BrushOf is not asked for this
    // value.
    if (Brush == BarBrush::FlatFrame) DrawFlatSelectionFrame(*painter_, ToQRect(R), window_.Colours);
    else FrameRect(*painter_, ToQRect(R), window_.BrushOf(Brush));
}

void QtBarCanvas::ThinEdge(TRect R, bool Sunken) {
    if (Sunken) DrawThinSunkenEdge(*painter_, ToQRect(R), window_.Colours);
    else DrawThinRaisedEdge(*painter_, ToQRect(R), window_.Colours);
}

void QtBarCanvas::EtchedLine(int X, int Top, int Bottom) {
    // Bottom is exclusive: Top 4 and Bottom 20 give two columns 16 pixels high, the shadow at X
    // and the light one at X + 1.
    painter_->fillRect(QRect(X, Top, 1, Bottom - Top), window_.Colours.Shadow);
    painter_->fillRect(QRect(X + 1, Top, 1, Bottom - Top), window_.Colours.Light);
}

void QtBarCanvas::LoweredFrame(TRect R, bool) {
    QRect q = ToQRect(R);
    DrawLoweredFrame(*painter_, q, window_.Colours);
}

BarGlyphSource QtBarCanvas::GlyphOf(const TuxBarItemControl* Control) const {
    BarGlyphSource source;
    if (Control == nullptr) return source;
    // The item's own glyph wins over its image index, so the image list is not looked at when
    // there is one.
    if (const BarGlyph& g = Control->GetGlyph(); !g.Empty()) {
        source.UserGlyph = ImageOf(g);
        return source;
    }
    const std::int32_t index = Control->GetImageIndex();
    // An index outside the list, or a window without a list, leaves the source without a key, and
    // the caller then draws no picture.
    if (window_.Images != nullptr && index >= 0 && index < static_cast<std::int32_t>(window_.Images->size()))
        source.Key = (*window_.Images)[static_cast<std::size_t>(index)];
    return source;
}

void QtBarCanvas::GlyphCell(const BarGlyphCellRequest& Request) {
    BarGlyphCell cell;
    cell.PaintType = PaintTypeOf(Request.PaintType);
    cell.Glyph = GlyphOf(Request.Control);
    cell.GlyphSize = window_.GlyphSize;
    cell.ShowGlyph = !Request.NoGlyph;
    cell.Enabled = Request.Enabled;
    cell.Selected = Request.Selected;
    cell.Down = Request.Down;
    cell.Pressed = Request.Pressed;
    cell.Gray = Request.Gray;
    cell.DropDownPart = Request.DropDownPart;
    cell.DropDownOpen = Request.JoinsMenu;
    cell.FontPointSize = window_.FontPointSize;
    // One call does it all when the glyph cell is the whole button, or when there is no picture to
    // place.
    if (Request.Area == Request.Cell || !cell.ShowGlyph || cell.Glyph.Empty()) {
        DrawGlyphCell(*painter_, ToQRect(Request.Area), cell, window_.Colours);
        return;
    }
    // A glyph with a caption beside it: the look spans the whole button, the glyph sits in its cell.
    BarGlyphCell area = cell;
    area.ShowGlyph = false;
    DrawGlyphCell(*painter_, ToQRect(Request.Area), area, window_.Colours);
    const QRect c = ToQRect(Request.Cell);
    const int size = cell.GlyphSize;
    // Centres the glyph with whole-number division: in a cell at x 10 that is 23 wide, a 16 pixel
    // glyph starts at 10 + 7 / 2 = 13.
    int x = c.x() + (c.width() - size) / 2, y = c.y() + (c.height() - size) / 2;
    if (!window_.Colours.Flat) {
        // Outside the flat look the glyph moves right and down by one pixel for Down and one for
        // Pressed, so by two when both hold.
        const int shift = (cell.Down ? 1 : 0) + (cell.Pressed ? 1 : 0);
        x += shift;
        y += shift;
    }
    const QRect glyph(x, y, size, size);
    BarGlyphLook look;
    look.Enabled = cell.Enabled;
    look.Selected = cell.Selected;
    look.Down = cell.Down;
    look.Pressed = cell.Pressed;
    look.Gray = cell.Gray;
    // Drawn after the look of the area, which would otherwise cover it. The brush is worked out
    // from cell, not from area, whose ShowGlyph was switched off.
    DrawBarGlyph(*painter_, GlyphCellBrush(cell, window_.Colours), glyph, glyph, cell.Glyph, look, window_.Colours);
}

void QtBarCanvas::MenuRow(const BarMenuRowRequest& Request) {
    BarMenuRow row;
    row.Caption = Q(Request.Caption);
    row.Glyph = GlyphOf(Request.Control);
    row.GlyphSize = 16;  // large icons are for toolbars, not menus
    row.Checked = Request.Checked;
    row.ShowGlyph = Request.ShowGlyph;
    row.Selected = Request.Selected;
    row.Enabled = Request.Enabled;
    row.FontPointSize = window_.FontPointSize;
    DrawMenuItem(*painter_, ToQRect(Request.Row), row, window_.Font, window_.Colours);
}

void QtBarCanvas::Caption(const BarCaptionRequest& Request) {
    BarCaptionLook look;
    look.Flat = Request.Flat;
    look.Vertical = Request.Vertical;
    // Clipping is asked for with vertical captions and not with horizontal ones.
    look.Clip = Request.Vertical;
    look.Selected = Request.Selected;
    look.Enabled = Request.Enabled;
    look.Alignment = Request.Alignment;
    DrawBarCaption(*painter_, Q(Request.Text), ToQRect(Request.Rect), window_.Font, look, window_.Colours);
}

void QtBarCanvas::Arrow(const BarArrowRequest& Request) {
    DrawArrow(*painter_, ToQRect(Request.Rect), Request.PointsDown, Request.Enabled, Request.Selected, window_.Colours);
}

}  // namespace qv

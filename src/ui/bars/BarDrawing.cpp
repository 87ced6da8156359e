/*
 * Paints the parts that bar windows and menu rows share, using only a QPainter, so the same code
 * draws on a window or an image. The composite routines build on the small ones: a menu row paints
 * a glyph cell, the cell picks its brush, draws the glyph and its edge or check mark, and the row
 * then writes its captions. Glyph looks are worked out pixel by pixel once and kept in static
 * tables, which the later repaints read. The tables have no lock, so painting belongs on one
 * thread. Colours come in through BarDrawColours, whose Flat flag selects between two styles
 * almost everywhere.
 */
#include "ui/bars/BarDrawing.h"

#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>

#include "bars/BarTypes.h"
#include "ui/bars/QtBarConversions.h"
#include "ui/common/CommandIcons.h"
#include "ui/common/Drawing.h"

namespace qv {

namespace {

// Pairs save() with restore() by scope, so routines that return early still hand the painter back
// as they got it. It can't be copied, since a copy would restore twice.
class PainterSaver {
public:
    explicit PainterSaver(QPainter& p) : p_(p) { p_.save(); }
    ~PainterSaver() { p_.restore(); }
    PainterSaver(const PainterSaver&) = delete;
    PainterSaver& operator=(const PainterSaver&) = delete;

private:
    QPainter& p_;
};

void Pixel(QPainter& p, int x, int y, const QColor& c) { p.fillRect(x, y, 1, 1, c); }

// A line of 45 degrees (or straight) from (X0, Y0) toward (X1, Y1), the end point left out.
void DiagonalLine(QPainter& p, int X0, int Y0, int X1, int Y1, const QColor& c) {
    // The longer distance gives the number of steps and each axis moves by its sign: (0, 0) to (3,
    // -3) paints (0, 0), (1, -1) and (2, -2). Two unequal distances that are both non-zero would
    // run past the end on the shorter axis.
    const int steps = std::max(std::abs(X1 - X0), std::abs(Y1 - Y0));
    const int dx = (X1 > X0) - (X1 < X0), dy = (Y1 > Y0) - (Y1 < Y0);
    for (int k = 0; k < steps; ++k) Pixel(p, X0 + k * dx, Y0 + k * dy, c);
}

// ---- Glyph pixels (non-premultiplied ARGB32)

// A user glyph without alpha: the colour of its bottom-left pixel is transparent.
QImage WithTransparency(const QImage& Glyph, bool UserGlyph) {
    QImage img = Glyph.convertToFormat(QImage::Format_ARGB32);
    if (!UserGlyph || Glyph.hasAlphaChannel() || img.isNull()) return img;
    // Alpha is forced to opaque here and in the comparison below, so only the colour decides. Each
    // pixel of that colour is cleared, also inside the picture, not just the ones connected to the
    // corner.
    const QRgb key = img.pixel(0, img.height() - 1) | 0xFF000000u;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
    return img;
}

// Plain average without weights: pure red (255, 0, 0) becomes 85 in each channel. Alpha stays, so
// the glyph keeps its shape.
void MakeGray(QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 3;
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
}

// 30 % toward white.
void Fade(QImage& img) {
    // Moves a channel three tenths of its way to 255: 55 becomes 55 + 60 = 115, while 255 stays
    // 255.
    auto up = [](int c) { return c + MulDiv(255 - c, 3, 10); };
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgba(up(qRed(line[x])), up(qGreen(line[x])), up(qBlue(line[x])), qAlpha(line[x]));
    }
}

// The glyph's shape in one colour; with ExcludeWhite white pixels stay out.
QImage Silhouette(const QImage& img, const QColor& Colour, bool ExcludeWhite) {
    // The new image starts with undefined pixels; the loops below write every one of them, so it
    // needs no fill first.
    QImage out(img.size(), QImage::Format_ARGB32);
    out.setDevicePixelRatio(img.devicePixelRatio());
    // The alpha byte is taken off here because each pixel gets its own alpha joined in below.
    const QRgb rgb = Colour.rgb() & 0x00FFFFFFu;
    for (int y = 0; y < img.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            int a = qAlpha(in[x]);
            // Only exact white drops out; a pixel of 254 in one channel still counts as part of
            // the shape.
            if (ExcludeWhite && (in[x] & 0x00FFFFFFu) == 0x00FFFFFFu) a = 0;
            line[x] = (static_cast<QRgb>(a) << 24) | rgb;
        }
    }
    return out;
}

// The prepared images of one glyph look, kept so that repainting a bar does no pixel work.
struct PreparedGlyph {
    // Stays null for looks without a second image, and DrawBarGlyph then skips this pass.
    QImage Shadow;     // drawn first at its offset (raised look, embossed highlight)
    QPoint ShadowOffset;
    QImage Main;
    QPoint MainOffset;
};

// Transparency has to come first: it compares original colours, which greying or fading would
// change. Gray takes precedence over fading, so a grey glyph is never lightened as well. All pixel
// work is done on straight alpha, and the results are converted at the end.
PreparedGlyph Prepare(const QImage& Glyph, bool UserGlyph, const BarGlyphLook& Look, const BarDrawColours& C) {
    PreparedGlyph out;
    QImage img = WithTransparency(Glyph, UserGlyph);
    img.setDevicePixelRatio(Glyph.devicePixelRatio());
    if (Look.Enabled) {
        if (Look.Gray) MakeGray(img);
        else if (C.Flat && !Look.Selected && !Look.Down && C.FadeInactiveGlyphs && C.ScreenColorDepth > 8) Fade(img);
        if (C.Flat && Look.Selected && !Look.Pressed) {
            // White pixels are kept in this silhouette, so white parts of the glyph cast a shadow
            // too. With the shadow at (1, 1) and the glyph at (-1, -1), the two lie two pixels
            // apart on each axis.
            out.Shadow = Silhouette(img, C.Shadow, false);
            out.ShadowOffset = {1, 1};
            out.MainOffset = {-1, -1};
        }
        out.Main = img;
    } else {
        if (!C.Flat) {
            out.Shadow = Silhouette(img, C.Light, true);
            out.ShadowOffset = {1, 1};
        }
        out.Main = Silhouette(img, C.Shadow, true);
    }
    // Premultiplied ARGB is the format QPainter blends fastest. The conversion waits until here
    // because the pixel functions above expect straight alpha.
    if (!out.Shadow.isNull()) out.Shadow = out.Shadow.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.Main = out.Main.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return out;
}

// Holds everything Prepare's result depends on. Only Light and Shadow are in it because Prepare
// reads no other colours; if it starts using another one, that colour must be added here, or old
// images would be shown after a colour change.
struct PreparedKey {
    qint64 Image;
    int Look;
    QRgb Light, Shadow;
    bool operator==(const PreparedKey&) const = default;
};
// The global qHash is named with :: because this overload hides it inside the namespace.
// Collisions do no harm, since the defaulted comparison decides equality.
size_t qHash(const PreparedKey& k, size_t seed = 0) {
    return ::qHash(k.Image, seed) ^ ::qHash(k.Look * 31 + int(k.Light) * 7 + int(k.Shadow), seed);
}

// Returns a reference into the table, good only until the next call, which may insert or clear.
// DrawBarGlyph uses it up before it asks for another.
const PreparedGlyph& PreparedFor(const QImage& Glyph, bool UserGlyph, const BarGlyphLook& Look,
                                 const BarDrawColours& C) {
    static QHash<PreparedKey, PreparedGlyph> cache;
    // One bit per condition that Prepare tests. An enabled glyph in the flat style with fading on
    // gives 1 + 32 + 128 = 161. Fading and colour depth share a bit, so depths of 16 and 32 use
    // the same entry.
    const int look = (Look.Enabled ? 1 : 0) | (Look.Gray ? 2 : 0) | (Look.Selected ? 4 : 0) | (Look.Down ? 8 : 0) |
                     (Look.Pressed ? 16 : 0) | (C.Flat ? 32 : 0) | (UserGlyph ? 64 : 0) |
                     (C.FadeInactiveGlyphs && C.ScreenColorDepth > 8 ? 128 : 0);
    const PreparedKey key{Glyph.cacheKey(), look, C.Light.rgb(), C.Shadow.rgb()};
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    // The whole table is dropped once it holds more than 512 entries, before the insertion, so the
    // new entry survives. Images still in use are simply prepared again at their next painting.
    if (cache.size() > 512) cache.clear();
    return *cache.insert(key, Prepare(Glyph, UserGlyph, Look, C));
}

// Bottom and right are painted last, so the top right and bottom left corner pixels take the
// BottomRight colour.
void DrawBarEdge(QPainter& p, const QRect& r, const QColor& TopLeft, const QColor& BottomRight) {
    if (r.width() <= 0 || r.height() <= 0) return;
    p.fillRect(r.x(), r.y(), r.width(), 1, TopLeft);
    p.fillRect(r.x(), r.y(), 1, r.height(), TopLeft);
    p.fillRect(r.x(), r.y() + r.height() - 1, r.width(), 1, BottomRight);
    p.fillRect(r.x() + r.width() - 1, r.y(), 1, r.height(), BottomRight);
}

}  // namespace

// ---- Colours and brushes

BarDrawColours BarDrawColours::FromPalette(const QPalette& Palette, bool Flat) {
    BarDrawColours c;
    c.Flat = Flat;
    c.Face = Palette.color(QPalette::Active, QPalette::Button);
    c.Light = Palette.color(QPalette::Active, QPalette::Light);
    c.Shadow = Palette.color(QPalette::Active, QPalette::Dark);
    c.Text = Palette.color(QPalette::Active, QPalette::ButtonText);
    c.Highlight = Palette.color(QPalette::Active, QPalette::Highlight);
    c.HighlightText = Palette.color(QPalette::Active, QPalette::HighlightedText);
    c.GrayText = Palette.color(QPalette::Disabled, QPalette::ButtonText);
    c.Window = Palette.color(QPalette::Active, QPalette::Base);
    c.Bar = QBrush(c.Face);
    const auto flat = FlatBarColours(RgbOf(c.Face), RgbOf(c.Highlight), RgbOf(c.Window), RgbOf(c.Shadow));
    c.FlatEdge = ColourOf(flat[0]);
    c.MenuBand = ColourOf(flat[1]);
    c.FlatChecked = ColourOf(flat[2]);
    c.FlatPressed = ColourOf(flat[3]);
    c.FlatSelected = ColourOf(flat[4]);
    // An unknown depth (zero or less) leaves the default of 32, and with it fading stays possible.
    if (const int depth = ScreenBitsPerPixel(); depth > 0) c.ScreenColorDepth = depth;
    return c;
}

// The pattern repeats every two pixels, so the 8 x 8 tiles join without a seam. As a texture it is
// anchored at the painter's brush origin, not at the corner of the cell it fills.
QBrush CheckerBrush(const BarDrawColours& Colours) {
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, (x % 2 == y % 2 ? Colours.Face : Colours.Light).rgb());
    return QBrush(pattern);
}

// ---- Glyphs

void DrawBarGlyph(QPainter& Painter, const QBrush& Background, const QRect& DestRect, const QRect& GlyphRect,
                  const QImage& Glyph, bool UserGlyph, const BarGlyphLook& Look, const BarDrawColours& Colours) {
    PainterSaver saver(Painter);
    // The background is filled before the test for a missing picture, so a cell without one still
    // gets its colour.
    Painter.fillRect(DestRect, Background);
    if (Glyph.isNull() || GlyphRect.isEmpty()) return;
    const PreparedGlyph& g = PreparedFor(Glyph, UserGlyph, Look, Colours);
    // The glyph and its shadow are shifted by up to a pixel and could leave the cell; the clip
    // holds them inside. Intersecting keeps a clip the caller has already set, for example the
    // area being repainted.
    Painter.setClipRect(DestRect, Qt::IntersectClip);
    if (!g.Shadow.isNull()) Painter.drawImage(GlyphRect.translated(g.ShadowOffset), g.Shadow);
    Painter.drawImage(GlyphRect.translated(g.MainOffset), g.Main);
}

void DrawBarGlyph(QPainter& Painter, const QBrush& Background, const QRect& DestRect, const QRect& GlyphRect,
                  const BarGlyphSource& Glyph, const BarGlyphLook& Look, const BarDrawColours& Colours) {
    // A user glyph wins over the key when both are set.
    if (!Glyph.UserGlyph.isNull()) {
        DrawBarGlyph(Painter, Background, DestRect, GlyphRect, Glyph.UserGlyph, true, Look, Colours);
        return;
    }
    QImage image;
    if (!Glyph.Key.empty()) {
        const qreal ratio = Painter.device() != nullptr ? Painter.device()->devicePixelRatioF() : 1.0;
        // The picture is square, so the shorter side of GlyphRect sets its size. The device's
        // ratio is passed along so that a high resolution screen gets a sharp picture, not an
        // enlarged one.
        const QPixmap pm = CommandPixmap(Glyph.Key, std::min(GlyphRect.width(), GlyphRect.height()), ratio);
        // The pixmap cache hands out the same pixmap, so its image keeps one cache key per picture.
        static QHash<qint64, QImage> images;
        auto it = images.find(pm.cacheKey());
        if (it == images.end()) {
            // After clearing, a picture is converted anew and may come back with another image
            // key; PreparedFor then prepares it again and its old entries lie idle until that
            // table is cleared too.
            if (images.size() > 1024) images.clear();
            it = images.insert(pm.cacheKey(), pm.toImage());
        }
        image = *it;
    }
    DrawBarGlyph(Painter, Background, DestRect, GlyphRect, image, false, Look, Colours);
}

// ---- Arrows, frames, gradient

int ArrowSizeFor(const QRect& Rect, bool PointsDown) {
    // Pointing down with a width of 16: N = 8, so 7 / 2 = 3. With 17: N = 9, so 4 + 1 = 5. Very
    // small rectangles give N near or below zero, and the minimum of 3 takes over, so the arrow
    // may then be larger than its room.
    const int n = PointsDown ? Rect.width() - 8 : Rect.height() - 6;
    return std::max(3, (n - 1) / 2 + (n % 2 != 0 ? 1 : 0));
}

void DrawArrow(QPainter& Painter, const QRect& Rect, bool PointsDown, bool Enabled, bool Selected,
               const BarDrawColours& Colours) {
    PainterSaver saver(Painter);
    const int size = ArrowSizeFor(Rect, PointsDown);
    const int left = Rect.x(), right = Rect.x() + Rect.width(), top = Rect.y(), bottom = Rect.y() + Rect.height();
    const QColor colour = Enabled ? (Selected ? Colours.HighlightText : Colours.Text) : Colours.Shadow;
    int x = 0, y = 0;
    if (PointsDown) {
        // The triangle is size rows high and 2 * size - 1 wide, each row two pixels shorter than
        // the one above. In a 16 x 16 rectangle at (0, 0) size is 3, x = 5 and y = 6: rows of 5, 3
        // and 1 pixels at y = 6, 7 and 8, ending in a one-pixel tip.
        x = (left + right - (2 * size - 1)) / 2;
        y = (top + bottom - size) / 2;
        for (int i = 0; i < size; ++i) Painter.fillRect(x + i, y + i, 2 * size - 1 - 2 * i, 1, colour);
    } else {
        x = (left + right - size) / 2;
        y = (top + bottom - (2 * size - 1)) / 2;
        for (int i = 0; i < size; ++i) Painter.fillRect(x + i, y + i, 1, 2 * size - 1 - 2 * i, colour);
    }
    if (Enabled || Colours.Flat) return;
    if (PointsDown) {
        // Two diagonals side by side make the light edge along the right slope, just outside the
        // triangle. With size 3 the first paints (x + 3, y + 2) and (x + 4, y + 1), the pixels
        // right after rows 2 and 1.
        DiagonalLine(Painter, x + size, y + size - 1, x + 2 * size - 1, y, Colours.Light);
        DiagonalLine(Painter, x + size, y + size, x + 2 * size, y, Colours.Light);
    } else {
        DiagonalLine(Painter, x + size - 1, y + size, x, y + 2 * size - 1, Colours.Light);
        DiagonalLine(Painter, x + size, y + size, x, y + 2 * size, Colours.Light);
    }
}

void FrameRect(QPainter& Painter, const QRect& Rect, const QBrush& Brush) {
    if (Rect.width() <= 0 || Rect.height() <= 0) return;
    const int x = Rect.x(), y = Rect.y(), w = Rect.width(), h = Rect.height();
    Painter.fillRect(x, y, w, 1, Brush);
    Painter.fillRect(x, y + h - 1, w, 1, Brush);
    Painter.fillRect(x, y, 1, h, Brush);
    Painter.fillRect(x + w - 1, y, 1, h, Brush);
}

void DrawHighlightFrame(QPainter& Painter, const QRect& Rect, const BarDrawColours& Colours) {
    FrameRect(Painter, Rect, Colours.Highlight);
}

void DrawFlatSelectionFrame(QPainter& Painter, const QRect& Rect, const BarDrawColours& Colours) {
    FrameRect(Painter, Rect, Colours.Highlight);
}

void DrawThinRaisedEdge(QPainter& Painter, const QRect& Rect, const BarDrawColours& Colours) {
    DrawBarEdge(Painter, Rect, Colours.Light, Colours.Shadow);
}

void DrawThinSunkenEdge(QPainter& Painter, const QRect& Rect, const BarDrawColours& Colours) {
    DrawBarEdge(Painter, Rect, Colours.Shadow, Colours.Light);
}

void FillGradient(QPainter& Painter, const QRect& Rect, int R1, int R2, int G1, int G2, int B1, int B2) {
    const int h = Rect.height();
    int from = Rect.y();
    for (int i = 0; i < 256; ++i) {
        // Each band's end is computed from the full height, so rounding never adds up and band 255
        // ends exactly at the bottom. When the height is below 256 some bands are empty and
        // skipped; at 512 each is two pixels high.
        const int to = Rect.y() + MulDiv(i + 1, h, 256);
        if (to > from)
            Painter.fillRect(Rect.x(), from, Rect.width(), to - from,
                             QColor(R1 + MulDiv(i, R2 - R1, 255), G1 + MulDiv(i, G2 - G1, 255),
                                    B1 + MulDiv(i, B2 - B1, 255)));
        from = std::max(from, to);
    }
}

// ---- The glyph cell

QBrush GlyphCellBrush(const BarGlyphCell& Cell, const BarDrawColours& Colours) {
    const bool menu = Cell.PaintType == BarPaintType::Menu;
    if (Colours.Flat) {
        // The order of the tests matters: the combined state has to be caught before the plain
        // Selected and Down cases. Pressed without Selected has no colour of its own.
        if (Cell.Selected && (Cell.Down || Cell.Pressed)) return Colours.FlatPressed;
        if (Cell.Selected) return Colours.FlatSelected;
        if (Cell.Down) return Colours.FlatChecked;
        return menu ? QBrush(Colours.MenuBand) : Colours.Bar;
    }
    if (Cell.Down && Cell.Enabled) return Cell.Selected ? QBrush(Colours.Face) : CheckerBrush(Colours);
    const bool glyphShown = Cell.ShowGlyph && !Cell.Glyph.Empty();
    // A selected menu row without a glyph gets the highlight in its cell as well, so that the
    // selection runs across the whole row. DrawMenuItem uses the same condition for the gap beside
    // the cell; change both together.
    if (menu && Cell.Selected && !glyphShown && !Cell.Down) return Colours.Highlight;
    return Colours.Bar;
}

void DrawGlyphCell(QPainter& Painter, const QRect& Cell, const BarGlyphCell& Look, const BarDrawColours& Colours) {
    PainterSaver saver(Painter);
    const QBrush brush = GlyphCellBrush(Look, Colours);
    const bool menu = Look.PaintType == BarPaintType::Menu;
    const bool glyphShown = Look.ShowGlyph && !Look.Glyph.Empty();
    if (glyphShown) {
        // The explicit draw size comes first, then a user glyph's own size in logical pixels, then
        // the square GlyphSize. A 32 pixel user image with a ratio of 2 thus counts as 16.
        QSize size(Look.GlyphSize, Look.GlyphSize);
        if (Look.GlyphDrawSize.isValid()) size = Look.GlyphDrawSize;
        else if (!Look.Glyph.UserGlyph.isNull()) size = Look.Glyph.UserGlyph.deviceIndependentSize().toSize();
        int x = Cell.x() + (Cell.width() - size.width()) / 2;
        int y = Cell.y() + (Cell.height() - size.height()) / 2;
        if (!Colours.Flat) {
            // Down and Pressed add up, so a checked button that is being pressed moves its glyph
            // by two pixels.
            const int shift = (Look.Down ? 1 : 0) + (Look.Pressed ? 1 : 0);
            x += shift;
            y += shift;
        }
        BarGlyphLook look;
        look.Enabled = Look.Enabled;
        look.Selected = Look.Selected;
        look.Down = Look.Down;
        look.Pressed = Look.Pressed;
        look.Gray = Look.Gray;
        DrawBarGlyph(Painter, brush, Cell, QRect(QPoint(x, y), size), Look.Glyph, look, Colours);
    } else {
        Painter.fillRect(Cell, brush);
    }
    bool edge = Look.Down || Look.Selected;
    // In menus only the standard style puts an edge on the cell, and only around a glyph. A flat
    // row has its frame from DrawMenuItem, and a cell without glyph shows its state by the check
    // mark.
    if (menu && (!glyphShown || Colours.Flat)) edge = false;
    if (edge) {
        if (!Colours.Flat) {
            if (Look.Down || Look.Pressed) DrawThinSunkenEdge(Painter, Cell, Colours);
            else DrawThinRaisedEdge(Painter, Cell, Colours);
        } else if (Look.DropDownPart && Look.Down && Look.DropDownOpen) {
            // The frame that joins the open menu below: no bottom line.
            const int x = Cell.x(), y = Cell.y(), w = Cell.width(), h = Cell.height();
            Painter.fillRect(x, y, w, 1, Colours.FlatEdge);
            Painter.fillRect(x, y, 1, h, Colours.FlatEdge);
            Painter.fillRect(x + w - 1, y, 1, h, Colours.FlatEdge);
        } else {
            DrawFlatSelectionFrame(Painter, Cell, Colours);
        }
    } else if (Look.FramedOtherwise) {
        FrameRect(Painter, Cell, Look.FrameBrush);
    }
    // Comes last because the background fill above would cover the mark.
    if (menu && Look.Down && !glyphShown) DrawCheckMark(Painter, Cell, Look.Enabled, Look.FontPointSize, Colours);
}

void DrawCheckMark(QPainter& Painter, const QRect& Cell, bool Enabled, int FontPointSize,
                   const BarDrawColours& Colours) {
    PainterSaver saver(Painter);
    const int s = FontPointSize < 16 ? 1 : 2;
    // In a 22 x 22 cell at scale 1 the 9 x 7 box starts at x = 6, y = 7.
    const int x = Cell.x() + (Cell.width() - 9 * s) / 2;
    const int y = Cell.y() + (Cell.height() - 7 * s) / 2;
    // Draws one layer of the mark, c pixels lower than the first: a short stroke down and a longer
    // one up. Layers under each other give it its thickness. As end points are left out, the pixel
    // where the strokes meet is painted once, by the second.
    auto line = [&](int c, const QColor& colour) {
        DiagonalLine(Painter, x + s, y + 2 * s + c, x + 3 * s, y + 4 * s + c, colour);
        DiagonalLine(Painter, x + 3 * s, y + 4 * s + c, x + 8 * s, y - s + c, colour);
    };
    // On a black face the mark and its outline swap colours, otherwise the mark would vanish.
    const bool blackFace = Colours.Face.rgb() == QColor(Qt::black).rgb();
    const QColor mark = blackFace ? Qt::white : Qt::black;
    const QColor opposite = blackFace ? Qt::black : Qt::white;
    if (!Enabled) {
        for (int c = 0; c < 2 * s; ++c) line(c, Colours.Shadow);
        if (!Colours.Flat)
            for (int c = 2 * s; c < 3 * s; ++c) line(c, Colours.Light);
        return;
    }
    if (Colours.Flat) {
        for (int c = 0; c < 2 * s; ++c) line(c, mark);
        return;
    }
    int c = 0;
    // From top to bottom: s layers of light grey, 2s of the mark and s of the opposite colour. At
    // scale 1 these are layer 0, layers 1 and 2, and layer 3.
    for (; c < s; ++c) line(c, QColor(192, 192, 192));
    for (; c < 3 * s; ++c) line(c, mark);
    for (; c < 4 * s; ++c) line(c, opposite);
    // Short vertical strokes close the mark's two ends.
    Painter.fillRect(x + s - 1, y + 3 * s, 1, 2 * s, opposite);
    Painter.fillRect(x + 8 * s, y, 1, 2 * s, opposite);
}

// ---- Captions

CaptionAccelerator FindCaptionAccelerator(const QString& Caption) {
    // The length of the text so far is the index of the character that comes next, and a later
    // mark overwrites an earlier one. "&Save && E&xit" gives "Save & Exit" with index 8, the x. A
    // lone mark at the very end is dropped and sets no index.
    CaptionAccelerator out;
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == u'&') {
            if (i + 1 < Caption.size() && Caption[i + 1] == u'&') {
                out.Text += u'&';
                ++i;
                continue;
            }
            if (i + 1 < Caption.size()) out.Index = static_cast<int>(out.Text.size());
            continue;
        }
        out.Text += Caption[i];
    }
    return out;
}

void DrawBarCaption(QPainter& Painter, const QString& Text, const QRect& R, const QFont& Font,
                    const BarCaptionLook& Look, const BarDrawColours& Colours) {
    PainterSaver saver(Painter);
    Painter.setFont(Font);
    Painter.setBackgroundMode(Qt::TransparentMode);
    if (Look.Clip && Look.Vertical) Painter.setClipRect(R, Qt::IntersectClip);
    // Measured for the painter's device, so that the widths used for the turned text fit its
    // resolution.
    const QFontMetrics fm(Font, Painter.device());

    // (colour, offset) passes: embossed disabled text is drawn twice.
    struct Pass {
        QColor Colour;
        int Offset;
    };
    Pass passes[2];
    int count = 1;
    if (Look.Enabled) passes[0] = {Look.Selected && !Look.Flat ? Colours.HighlightText : Colours.Text, 0};
    else if (Look.Selected || Look.Flat) passes[0] = {Colours.GrayText, 0};
    else {
        // The light copy goes first and one pixel off, so that the dark copy lies over it and
        // leaves only a light rim.
        passes[0] = {Colours.Light, 1};
        passes[1] = {Colours.Shadow, 0};
        count = 2;
    }

    if (!Look.Vertical) {
        const int align = Look.Alignment == 2 ? Qt::AlignRight : Look.Alignment == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
        // Here Qt reads the "&" marks itself and draws the underline. Text wider than R is not cut
        // off but runs on beyond it.
        const int flags = Qt::TextSingleLine | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip | align;
        for (int i = 0; i < count; ++i) {
            Painter.setPen(passes[i].Colour);
            Painter.drawText(R.translated(passes[i].Offset, passes[i].Offset), flags, Text);
        }
        return;
    }

    // Turned text reads upward: its length runs along R's height, its height across R's width.
    const CaptionAccelerator acc = FindCaptionAccelerator(Text);
    const int length = fm.horizontalAdvance(acc.Text);
    const int bottom = R.y() + R.height();
    int start = bottom;  // the text's first character sits at the bottom of its extent
    // Start is the y of the first character, and the text climbs from there. For R from 0 to 100
    // and a length of 40, the top alignment starts at 40, the centred one at 70 and the bottom one
    // at 100.
    if (Look.Alignment == 0) start = R.y() + length;
    else if (Look.Alignment == 1) start = R.y() + (R.height() + length) / 2;
    // After the turn the tops of the letters point left, so the ascent is counted from the left
    // side: width 20, font height 14 and ascent 11 give 3 + 11 = 14.
    const int baseline = R.x() + (R.width() - fm.height()) / 2 + fm.ascent();
    int accFrom = 0, accWidth = 0;
    if (acc.Index >= 0) {
        accFrom = fm.horizontalAdvance(acc.Text.left(acc.Index));
        accWidth = fm.horizontalAdvance(acc.Text.mid(acc.Index, 1));
    }
    for (int i = 0; i < count; ++i) {
        const int o = passes[i].Offset;
        // Each pass needs its own save and restore: a second translate and rotate would otherwise
        // add to the first, and the underline below is computed in unturned coordinates.
        Painter.save();
        Painter.translate(baseline + o, start + o);
        Painter.rotate(-90);
        Painter.setPen(passes[i].Colour);
        Painter.drawText(0, 0, acc.Text);
        Painter.restore();
        if (acc.Index >= 0 && accWidth > 0) {
            // The underline: a line across the accelerator's length, just below the baseline.
            const int x = baseline + std::max(1, fm.descent() - 2) + o;
            // Since the text climbs, distances along it are subtracted from start. With start 70,
            // 10 pixels of text before the character and a width of 8, the line covers y = 52 to
            // 59.
            Painter.fillRect(x, start - accFrom - accWidth + o, 1, accWidth, passes[i].Colour);
        }
    }
}

// ---- Frames and menu rows

void DrawFrame(QPainter& Painter, QRect& R, int Index, bool Framed, const BarDrawColours& Colours) {
    PainterSaver saver(Painter);
    QBrush inside = Colours.Bar;
    // Painted in the bar's own brush, the border can't be seen, but it takes up the same pixel, so
    // the content doesn't jump when a frame appears.
    if (!Framed) FrameRect(Painter, R, Colours.Bar);
    else if (Colours.Flat) {
        DrawFlatSelectionFrame(Painter, R, Colours);
        inside = Colours.FlatSelected;
    } else if (Index == 0) DrawThinRaisedEdge(Painter, R, Colours);
    else DrawThinSunkenEdge(Painter, R, Colours);
    R.adjust(1, 1, -1, -1);
    Painter.fillRect(R, inside);
}

void DrawLoweredFrame(QPainter& Painter, QRect& R, const BarDrawColours& Colours) {
    if (Colours.Flat) FrameRect(Painter, R, Colours.Shadow);
    else DrawThinSunkenEdge(Painter, R, Colours);
    // Unlike DrawFrame this leaves the inside unpainted; the caller gets the smaller R and fills
    // it.
    R.adjust(1, 1, -1, -1);
}

void DrawMenuItem(QPainter& Painter, QRect R, const BarMenuRow& Row, const QFont& Font, const BarDrawColours& Colours) {
    PainterSaver saver(Painter);
    // Kept because R shrinks in the flat style, while the shortcut's right edge is measured from
    // the full row.
    const QRect row = R;
    const bool flat = Colours.Flat;
    if (flat) {
        if (!Row.Selected) {
            // The width of the glyph column's border, matched to what is painted inside it: one
            // border pixel, the square cell of height - 2 and a gap of 2 make height + 1. A row 22
            // high has 1 + 20 + 2 = 23. If the gap changes, this must follow. The limit to the
            // row's width keeps the remaining width from going negative.
            const int column = std::min(R.height() + 1, R.width());
            const int x = R.x(), y = R.y(), w = R.width(), h = R.height();
            Painter.fillRect(x, y, column, 1, Colours.MenuBand);
            Painter.fillRect(x, y + h - 1, column, 1, Colours.MenuBand);
            Painter.fillRect(x, y, 1, h, Colours.MenuBand);
            Painter.fillRect(x + column, y, w - column, 1, Colours.Bar);
            Painter.fillRect(x + column, y + h - 1, w - column, 1, Colours.Bar);
            Painter.fillRect(x + w - 1, y, 1, h, Colours.Bar);
        } else {
            DrawFlatSelectionFrame(Painter, R, Colours);
        }
        R.adjust(1, 1, -1, -1);
    }
    const QRect cellRect(R.x(), R.y(), R.height(), R.height());
    BarGlyphCell cell;
    cell.PaintType = BarPaintType::Menu;
    cell.Glyph = Row.Glyph;
    cell.GlyphSize = Row.GlyphSize;
    cell.ShowGlyph = Row.ShowGlyph;
    cell.Enabled = Row.Enabled;
    cell.Selected = Row.Selected;
    cell.Down = Row.Checked;
    cell.FontPointSize = Row.FontPointSize;
    DrawGlyphCell(Painter, cellRect, cell, Colours);

    const bool glyphShown = Row.ShowGlyph && !Row.Glyph.Empty();
    const QBrush selection = flat ? QBrush(Colours.FlatSelected) : QBrush(Colours.Highlight);
    const int gap = flat ? 2 : 1;
    const int gapX = cellRect.x() + cellRect.width();
    // In the standard style the gap joins the selection only when the cell is highlighted too.
    // Beside a glyph or a check mark it keeps the bar colour, and the highlight starts after it.
    const bool gapSelected = Row.Selected && (flat || (!glyphShown && !Row.Checked));
    Painter.fillRect(gapX, R.y(), gap, R.height(), gapSelected ? selection : flat ? QBrush(Colours.MenuBand) : Colours.Bar);
    const int restX = gapX + gap;
    const QRect rest(restX, R.y(), R.x() + R.width() - restX, R.height());
    Painter.fillRect(rest, Row.Selected ? selection : Colours.Bar);

    BarCaptionLook look;
    look.Flat = flat;
    look.Selected = Row.Selected;
    look.Enabled = Row.Enabled;
    const int textX = restX + (flat ? 8 : 2);
    DrawBarCaption(Painter, Row.Caption, QRect(textX, R.y(), R.x() + R.width() - textX, R.height()), Font, look, Colours);
    if (!Row.ShortCut.isEmpty()) {
        // For a row at 0 that is 200 wide and 22 high the shortcut ends at 200 - 27 = 173. It
        // shares its strip with the caption and nothing here keeps them apart, so the row has to
        // be wide enough for both.
        const int right = row.x() + row.width() - (row.height() + 5);
        look.Alignment = 2;
        DrawBarCaption(Painter, Row.ShortCut, QRect(textX, R.y(), right - textX, R.height()), Font, look, Colours);
    }
}

}  // namespace qv

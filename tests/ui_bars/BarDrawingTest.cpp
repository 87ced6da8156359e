// The bar drawing routines, checked as pixels of an offscreen image.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

#include "bars/BarTypes.h"
#include "ui/bars/BarDrawing.h"
#include "ui/common/CommandIcons.h"

namespace qv {
namespace {

// Both the blank canvas and the Bar brush in Colours have this colour, so a pixel equal to it was
// either never touched or painted as plain bar. It differs from white, so a white pixel still
// shows up as drawn.
const QColor kBackground(250, 250, 250);

// Fixed, distinct colours, so that every pixel tells which step drew it.
BarDrawColours Colours(bool Flat) {
    // Several colours sit one or two units away from a plain colour or from each other: Light is
    // (255, 255, 254), HighlightText (255, 255, 253), Shadow (128, 128, 129), Text (0, 0, 1). The
    // tests compare exactly, so rounding these to white, grey or black would let a pixel from the
    // wrong step pass. ScreenColorDepth keeps its default here; the fading test lowers it.
    BarDrawColours c;
    c.Flat = Flat;
    c.Face = QColor(212, 208, 200);
    c.Light = QColor(255, 255, 254);
    c.Shadow = QColor(128, 128, 129);
    c.Text = QColor(0, 0, 1);
    c.Highlight = QColor(10, 36, 106);
    c.HighlightText = QColor(255, 255, 253);
    c.GrayText = QColor(120, 120, 120);
    c.Window = Qt::white;
    c.Bar = QBrush(kBackground);
    c.FlatEdge = QColor(102, 102, 102);
    c.MenuBand = QColor(219, 216, 209);
    c.FlatChecked = QColor(225, 230, 232);
    c.FlatPressed = QColor(152, 181, 226);
    c.FlatSelected = QColor(182, 189, 210);
    return c;
}

QImage Canvas(int W, int H) {
    QImage img(W, H, QImage::Format_ARGB32);
    img.fill(kBackground);
    return img;
}

// Runs Paint at once on a fresh canvas, so whatever the callback changes through its captures,
// such as a rectangle passed by reference, can be read once Draw returns.
QImage Draw(int W, int H, const std::function<void(QPainter&)>& Paint) {
    QImage img = Canvas(W, H);
    QPainter p(&img);
    Paint(p);
    // The painter must let go of the image before it is returned; p itself is destroyed only after
    // the return value has been formed.
    p.end();
    return img;
}

QColor At(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

// The rows (or columns) of the image that hold a pixel of the colour, as [first, last].
std::pair<int, int> Span(const QImage& img, const QColor& c, bool Rows) {
    // The pair stays (-1, -1) when no pixel has the colour, and callers use first >= 0 as a test
    // for its presence.
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c) {
                const int v = Rows ? y : x;
                // The scan goes row by row, so columns do not arrive in rising order and the
                // smallest one has to be searched for.
                if (first < 0 || v < first) first = v;
                last = std::max(last, v);
            }
    return {first, last};
}

// A right-pointing arrow is sized by the height of its rectangle and a down-pointing one by the
// width. The table fits N = height - 6 or width - 8, with Size = N / 2 - 1 for even N and (N + 1)
// / 2 for odd N, but at least 3: height 16 gives N = 10 and Size 4, height 17 gives N = 11 and
// Size 6.
TEST(BarDrawingTest, ArrowSizeAndShape) {
    struct Case {
        QRect rect;
        bool down;
        int size;
    };
    const Case cases[] = {
        {{0, 0, 12, 16}, false, 4},  // N = 10
        {{0, 0, 12, 10}, false, 3},  // N = 4: at least 3
        {{0, 0, 12, 17}, false, 6},  // N = 11: odd rounds up
        {{0, 0, 17, 12}, true, 5},   // N = 9
        {{0, 0, 16, 12}, true, 3},   // N = 8
    };
    const BarDrawColours c = Colours(false);
    for (const Case& k : cases) {
        // Identifies the failing case by its rectangle: 1612 is the one 12 wide and 16 high.
        SCOPED_TRACE(k.rect.height() * 100 + k.rect.width());
        EXPECT_EQ(ArrowSizeFor(k.rect, k.down), k.size);
        const QImage img = Draw(20, 20, [&](QPainter& p) { DrawArrow(p, k.rect, k.down, true, false, c); });
        const auto rows = Span(img, c.Text, true), cols = Span(img, c.Text, false);
        // The long side is 2 Size - 1 pixels, the short one Size; the triangle is centred.
        const int longSide = 2 * k.size - 1;
        // The long side runs down the rows for a right-pointing arrow and across the columns for a
        // down-pointing one, hence the swap between the two spans here and below.
        EXPECT_EQ((k.down ? cols : rows).second - (k.down ? cols : rows).first + 1, longSide);
        EXPECT_EQ((k.down ? rows : cols).second - (k.down ? rows : cols).first + 1, k.size);
        const int along = k.down ? k.rect.width() : k.rect.height();
        // The division truncates, so an odd remainder puts the spare pixel after the arrow: width
        // 16 with a long side of 5 starts at 5, leaving 5 pixels before and 6 after.
        EXPECT_EQ((k.down ? cols : rows).first, (along - longSide) / 2);
    }
    // In the 16-pixel rectangle: the tip is one pixel at (X + 3, Y + 3), the base 7 pixels tall.
    const QImage img = Draw(20, 20, [&](QPainter& p) { DrawArrow(p, {0, 0, 12, 16}, false, true, false, c); });
    EXPECT_EQ(At(img, 7, 7), c.Text);  // X = (0 + 12 - 4) div 2 = 4, Y = (16 - 7) div 2 = 4
    // Together with the line above this shows that the tip's column is a single pixel; the next
    // two checks are the ends of the base, rows 4 to 10.
    EXPECT_EQ(At(img, 7, 6), kBackground);
    EXPECT_EQ(At(img, 4, 4), c.Text);
    EXPECT_EQ(At(img, 4, 10), c.Text);
}

// The last two flags of DrawArrow are enabled and selected. Pixel (4, 4) is the top of the arrow's
// base in this rectangle, so it takes the main colour in either state.
TEST(BarDrawingTest, ArrowColoursFollowTheState) {
    for (bool flat : {false, true}) {
        const BarDrawColours c = Colours(flat);
        const QImage selected = Draw(20, 20, [&](QPainter& p) { DrawArrow(p, {0, 0, 12, 16}, false, true, true, c); });
        EXPECT_EQ(At(selected, 4, 4), c.HighlightText);
        const QImage disabled = Draw(20, 20, [&](QPainter& p) { DrawArrow(p, {0, 0, 12, 16}, false, false, false, c); });
        EXPECT_EQ(At(disabled, 4, 4), c.Shadow);
        // The embossed edge below the tip only outside the flat style: (X + Size, Y + Size) onward.
        EXPECT_EQ(At(disabled, 8, 8) == c.Light, !flat) << flat;
        EXPECT_EQ(At(disabled, 5, 11) == c.Light, !flat) << flat;
    }
}

TEST(BarDrawingTest, GradientRunsIn256Bands) {
    // Band i spans [MulDiv(i, H, 256), MulDiv(i + 1, H, 256)) in the colour of step i of 255: at 256
    // rows and more every band shows and the bottom one is the end colour.
    for (int h : {256, 512}) {
        // The six numbers are start and end pairs for red, green and blue, in that order.
        const QImage img = Draw(2, h, [h](QPainter& p) { FillGradient(p, {0, 0, 2, h}, 0, 255, 0, 255, 0, 255); });
        EXPECT_EQ(At(img, 0, 0), QColor(0, 0, 0)) << h;
        EXPECT_EQ(At(img, 1, h - 1), QColor(255, 255, 255)) << h;
        // Half way down, band 128 begins: for 512 rows MulDiv(128, 512, 256) = 256, which is h /
        // 2.
        EXPECT_EQ(At(img, 0, h / 2).red(), 128) << h;
    }
    // Over 100 rows most bands are empty; each row shows the last band that reaches it.
    const QImage img = Draw(2, 100, [](QPainter& p) { FillGradient(p, {0, 0, 2, 100}, 0, 255, 0, 255, 0, 255); });
    int previous = -1, changes = 0;
    for (int y = 0; y < 100; ++y) {
        const int v = At(img, 1, y).red();
        // Starting from -1 lets row 0 pass with any value. Strict growth means that no two
        // neighbouring rows share a band.
        EXPECT_GT(v, previous) << y;
        changes += v != previous ? 1 : 0;
        previous = v;
    }
    EXPECT_EQ(changes, 100);
    // Row 0 therefore belongs to band 1, which runs from 0 to MulDiv(2, 100, 256) = 1, as 0.78
    // rounds up.
    EXPECT_EQ(At(img, 0, 0).red(), 1);    // band 0 ends at MulDiv(1, 100, 256) = 0: empty
    EXPECT_EQ(At(img, 0, 50).red(), 129);  // band 129: rows 50 to 51
    // The last row shows band 254, from MulDiv(254, 100, 256) = 99 to 100. A gradient shorter than
    // 256 rows need not reach its end colour.
    EXPECT_EQ(At(img, 0, 99).red(), 254);  // band 255 starts at MulDiv(255, 100, 256) = 100: empty
    // Colours of one channel only, and upward gradients.
    const QImage red = Draw(1, 256, [](QPainter& p) { FillGradient(p, {0, 0, 1, 256}, 200, 100, 0, 0, 50, 50); });
    EXPECT_EQ(At(red, 0, 0), QColor(200, 0, 50));
    EXPECT_EQ(At(red, 0, 255), QColor(100, 0, 50));
}

// The brush alternates Face and Light; Highlight in the test name is the button highlight, not the
// selection colour c.Highlight. Pixels whose x + y is even are Face and odd ones Light: (1, 1)
// sums to 2, (0, 9) to 9.
TEST(BarDrawingTest, CheckerBrushAlternatesFaceAndHighlight) {
    const BarDrawColours c = Colours(false);
    const QImage img = Draw(16, 16, [&](QPainter& p) { p.fillRect(0, 0, 16, 16, CheckerBrush(c)); });
    EXPECT_EQ(At(img, 0, 0), c.Face);
    EXPECT_EQ(At(img, 1, 1), c.Face);
    EXPECT_EQ(At(img, 1, 0), c.Light);
    EXPECT_EQ(At(img, 0, 9), c.Light);
}

// Each mark is a stack of the same bent line, moved down one pixel per line, and the end point of
// a line is not drawn: the stroke towards (11, 3) stops at (10, 4). The flat mark has two lines,
// so (4, 6) and (4, 7) are black and (4, 8) is free. Doubled, it has four, from (5, 9) to (5, 12).
// The white standard line is c = 3, which passes (6, 8 + 3) = (6, 11).
TEST(BarDrawingTest, CheckMarkLines) {
    struct Case {
        bool flat;
        int points, cell;
        std::vector<std::pair<QPoint, QColor>> pixels;
    };
    const BarDrawColours flat = Colours(true), standard = Colours(false);
    // 16 x 16 cell below 16 points: box 9 x 7 at (3, 4); line c: (4, 6 + c) -> (6, 8 + c) -> (11, 3 + c).
    const Case cases[] = {
        {true, 8, 16,
         {{{4, 6}, Qt::black}, {{6, 8}, Qt::black}, {{10, 4}, Qt::black}, {{4, 7}, Qt::black},
          {{11, 3}, kBackground}, {{4, 8}, kBackground}, {{3, 6}, kBackground}}},
        // Standard: one light grey line, two black ones, one white one below.
        {false, 8, 16,
         {{{4, 6}, QColor(192, 192, 192)}, {{4, 7}, Qt::black}, {{4, 8}, Qt::black}, {{6, 11}, Qt::white},
          {{10, 4}, QColor(192, 192, 192)}}},
        // 16 points double the mark: in 24 x 24 the box is 18 x 14 at (3, 5);
        // (5, 9) -> (9, 13) -> (19, 3).
        {true, 16, 24,
         {{{5, 9}, Qt::black}, {{9, 13}, Qt::black}, {{18, 4}, Qt::black}, {{5, 12}, Qt::black},
          {{19, 3}, kBackground}, {{5, 13}, kBackground}}},
    };
    for (const Case& k : cases) {
        // The traces read 108, 8 and 116 for the three cases: flat adds 100 to the point size.
        SCOPED_TRACE(k.flat * 100 + k.points);
        const QImage img =
            Draw(k.cell, k.cell, [&](QPainter& p) { DrawCheckMark(p, {0, 0, k.cell, k.cell}, true, k.points, k.flat ? flat : standard); });
        for (const auto& [pt, colour] : k.pixels) EXPECT_EQ(At(img, pt.x(), pt.y()), colour) << pt.x() << "," << pt.y();
    }
    // Disabled: button shadow, with the etched highlight below it outside the flat style.
    const QImage disabled = Draw(16, 16, [&](QPainter& p) { DrawCheckMark(p, {0, 0, 16, 16}, false, 8, standard); });
    EXPECT_EQ(At(disabled, 4, 6), standard.Shadow);
    // In the enabled standard mark this pixel is black, the third line; disabled, it belongs to
    // the highlight.
    EXPECT_EQ(At(disabled, 4, 8), standard.Light);
}

// A 4 x 4 glyph of one colour; the pixel at (1, 1) white; the bottom-left pixel in Corner.
QImage Glyph(QColor Colour, QColor Corner, QImage::Format Format) {
    QImage img(4, 4, Format);
    img.fill(Colour);
    img.setPixelColor(1, 1, Qt::white);
    // The corner must be set after the fill. For a user glyph without alpha its colour marks the
    // transparent pixels, so Corner decides what disappears.
    img.setPixelColor(0, 3, Corner);
    return img;
}

// The magenta corner lands on (8, 11) and the white pixel on (9, 9). A raised glyph is moved by
// (-1, -1) to cover 7 to 10, over a shadow moved by (+1, +1) that covers 9 to 12, so only the
// shadow's right and lower rim shows. In the embossed look (9, 9) is Light because the silhouette
// skips its white pixel and the highlight copy beneath shows through; in the flat style nothing
// lies beneath, so the background stays.
TEST(BarDrawingTest, GlyphLooks) {
    const QColor grey(128, 128, 128), faded(166, 166, 166);
    const QImage userGlyph = Glyph(grey, Qt::magenta, QImage::Format_RGB32);  // no alpha
    struct Case {
        const char* name;
        bool flat;
        BarGlyphLook look;
        std::vector<std::pair<QPoint, QColor>> pixels;  // the glyph's rectangle is (8, 8, 4, 4)
    };
    const Case cases[] = {
        {"standard", false, {}, {{{8, 8}, grey}, {{8, 11}, kBackground}, {{9, 9}, Qt::white}}},
        {"flat fades 128 to 166", true, {}, {{{8, 8}, faded}, {{8, 11}, kBackground}}},
        {"flat down keeps the colour", true, {.Down = true}, {{{8, 8}, grey}}},
        {"gray", false, {.Gray = true}, {{{8, 8}, grey}}},
        {"flat selected is raised", true, {.Selected = true},
         {{{7, 7}, grey}, {{10, 10}, grey}, {{11, 11}, Colours(true).Shadow}, {{12, 12}, Colours(true).Shadow},
          {{12, 7}, kBackground}, {{7, 12}, kBackground}}},
        {"flat selected pressed stays", true, {.Selected = true, .Pressed = true},
         {{{8, 8}, grey}, {{11, 10}, grey}, {{12, 12}, kBackground}}},
        // Disabled: shadow silhouette (white pixels left out) over a highlight copy at (+1, +1).
        {"standard disabled is embossed", false, {.Enabled = false},
         {{{8, 8}, Colours(false).Shadow}, {{12, 12}, Colours(false).Light}, {{9, 9}, Colours(false).Light},
          {{8, 11}, kBackground}}},
        {"flat disabled: the shadow copy only", true, {.Enabled = false},
         {{{8, 8}, Colours(true).Shadow}, {{12, 12}, kBackground}, {{9, 9}, kBackground}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const BarDrawColours c = Colours(k.flat);
        const QImage img = Draw(20, 20, [&](QPainter& p) {
            // The first rectangle is the whole cell, the second the place of the glyph in it. The
            // flag after the picture marks it as a user glyph, which allows the corner colour to
            // be removed.
            DrawBarGlyph(p, c.Bar, {0, 0, 20, 20}, {8, 8, 4, 4}, userGlyph, true, k.look, c);
        });
        for (const auto& [pt, colour] : k.pixels) EXPECT_EQ(At(img, pt.x(), pt.y()), colour) << pt.x() << "," << pt.y();
    }
}

TEST(BarDrawingTest, FadingNeedsMoreThan256Colours) {
    BarDrawColours c = Colours(true);
    // Eight bits are exactly 256 colours, the last depth without fading. The same glyph and look
    // at the default depth come out as 166 in the flat case above.
    c.ScreenColorDepth = 8;
    const QImage img = Draw(20, 20, [&](QPainter& p) {
        DrawBarGlyph(p, c.Bar, {0, 0, 20, 20}, {8, 8, 4, 4}, Glyph(QColor(128, 128, 128), Qt::magenta, QImage::Format_RGB32),
                     true, {}, c);
    });
    EXPECT_EQ(At(img, 8, 8), QColor(128, 128, 128));
}

TEST(BarDrawingTest, OnlyUserGlyphsWithoutAlphaLoseTheirCornerColour) {
    // A blue picture whose bottom-left pixel is blue too.
    const QColor blue(0, 0, 200);
    struct Case {
        const char* name;
        QImage::Format format;
        bool user;
        bool visible;
    };
    const Case cases[] = {
        {"our picture (alpha)", QImage::Format_ARGB32, false, true},
        {"user glyph with alpha", QImage::Format_ARGB32, true, true},
        {"user glyph without alpha", QImage::Format_RGB32, true, false},
    };
    const BarDrawColours c = Colours(false);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QImage img = Draw(20, 20, [&](QPainter& p) {
            DrawBarGlyph(p, c.Bar, {0, 0, 20, 20}, {8, 8, 4, 4}, Glyph(blue, blue, k.format), k.user, {}, c);
        });
        EXPECT_EQ(At(img, 8, 11) == blue, k.visible);
        EXPECT_EQ(At(img, 10, 8) == blue, k.visible);
    }
}

TEST(BarDrawingTest, CommandPictureIsDrawnAtTheDeviceRatio) {
    const BarDrawColours c = Colours(false);
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage img(qRound(20 * ratio), qRound(20 * ratio), QImage::Format_ARGB32);
        // Must be set before the painter starts: it makes the painter work in logical units, so
        // the same 20 x 20 rectangle fills 40 x 40 pixels at ratio 2. Draw cannot be used here, as
        // its canvas has ratio 1.
        img.setDevicePixelRatio(ratio);
        img.fill(kBackground);
        QPainter p(&img);
        BarGlyphSource source;
        source.Key = "copy";
        DrawBarGlyph(p, c.Bar, {0, 0, 20, 20}, {2, 2, 16, 16}, source, {}, c);
        p.end();
        int drawn = 0, outside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixelColor(x, y) == kBackground) continue;
                // pixelColor counts device pixels, so the logical glyph rectangle is scaled: at
                // ratio 2 it becomes (4, 4, 32, 32).
                const bool inside = QRect(2 * ratio, 2 * ratio, 16 * ratio, 16 * ratio).contains(x, y);
                (inside ? drawn : outside) += 1;
            }
        // The shape of the picture is left open; it only has to cover more than a sixteenth of its
        // square, 16 of 256 pixels at ratio 1 and 64 of 1024 at ratio 2.
        EXPECT_GT(drawn, 16 * ratio * ratio);
        EXPECT_EQ(outside, 0);
    }
}

TEST(BarDrawingTest, GlyphCellBackgroundsAndEdges) {
    const BarDrawColours s = Colours(false), f = Colours(true);
    struct Case {
        const char* name;
        bool flat;
        BarGlyphCell cell;
        QColor corner, inside;  // the pixels at (0, 0) and (1, 1) of a cell without glyph
    };
    BarGlyphCell base;
    // Without a glyph, pixel (1, 1) shows the bare cell background next to the edge.
    base.ShowGlyph = false;
    // Each case starts from its own copy of base, so a change made for one never leaks into the
    // next.
    auto with = [&](auto change) {
        BarGlyphCell c = base;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"standard plain", false, base, kBackground, kBackground},
        {"standard hot: raised", false, with([](auto& c) { c.Selected = true; }), s.Light, kBackground},
        {"standard pressed: sunken", false, with([](auto& c) { c.Selected = c.Pressed = true; }), s.Shadow, kBackground},
        {"standard down: sunken on the checker", false, with([](auto& c) { c.Down = true; }), s.Shadow, s.Face},
        {"standard down hot: face", false, with([](auto& c) { c.Down = c.Selected = true; }), s.Shadow, s.Face},
        {"flat hot", true, with([](auto& c) { c.Selected = true; }), f.Highlight, f.FlatSelected},
        {"flat pressed", true, with([](auto& c) { c.Selected = c.Pressed = true; }), f.Highlight, f.FlatPressed},
        {"flat down", true, with([](auto& c) { c.Down = true; }), f.Highlight, f.FlatChecked},
        {"flat menu", true, with([](auto& c) { c.PaintType = BarPaintType::Menu; }), f.MenuBand, f.MenuBand},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QImage img = Draw(24, 24, [&](QPainter& p) { DrawGlyphCell(p, {0, 0, 23, 22}, k.cell, k.flat ? f : s); });
        EXPECT_EQ(At(img, 0, 0), k.corner);
        EXPECT_EQ(At(img, 1, 1), k.inside);
        // The cell is 23 wide and covers x 0 to 22, so x = 23 is the first column beyond it.
        EXPECT_EQ(At(img, 23, 0), kBackground);  // nothing outside the cell
    }
}

// In the standard style Down moves the glyph one pixel right and down, and Pressed on top of it
// one more: from 10 to 11 to 12. The flat style leaves it at 10.
TEST(BarDrawingTest, GlyphMovesWhenDownAndPressedInTheStandardStyle) {
    QImage glyph(4, 4, QImage::Format_ARGB32);
    glyph.fill(QColor(200, 0, 0));
    struct Case {
        bool flat, down, pressed;
        int shift;
    };
    const Case cases[] = {{false, false, false, 0}, {false, true, false, 1}, {false, true, true, 2}, {true, true, false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shift * 10 + k.flat);
        BarGlyphCell cell;
        cell.Glyph.UserGlyph = glyph;
        cell.Down = k.down;
        // The pressed case is also selected, the state of a button held under the mouse.
        cell.Selected = k.pressed;
        cell.Pressed = k.pressed;
        const QImage img = Draw(24, 24, [&](QPainter& p) { DrawGlyphCell(p, {0, 0, 24, 24}, cell, Colours(k.flat)); });
        EXPECT_EQ(Span(img, QColor(200, 0, 0), false).first, 10 + k.shift);  // centred: (24 - 4) / 2
        EXPECT_EQ(Span(img, QColor(200, 0, 0), true).first, 10 + k.shift);
    }
    // A user glyph drawn at twice its size (large icons) is centred at that size.
    BarGlyphCell large;
    large.Glyph.UserGlyph = glyph;
    large.GlyphDrawSize = QSize(8, 8);
    const QImage img = Draw(24, 24, [&](QPainter& p) { DrawGlyphCell(p, {0, 0, 24, 24}, large, Colours(false)); });
    // An 8-pixel glyph in 24 starts at (24 - 8) / 2 = 8 and ends at 15.
    EXPECT_EQ(Span(img, QColor(200, 0, 0), false), std::make_pair(8, 15));
}

// A single ampersand marks the character after it and is removed, a double one stands for a
// literal ampersand, and one at the very end is dropped. With several marks the last wins: "&A&B"
// yields index 1, the B.
TEST(BarDrawingTest, CaptionAccelerators) {
    struct Case {
        const char* caption;
        const char* text;
        // Position in the stripped text, not in the caption: in "A&&B&C" the C is at 3 of "A&BC".
        // It is -1 when no character is marked.
        int index;
    };
    const Case cases[] = {
        {"&File", "File", 0},   {"A&&B&C", "A&BC", 3}, {"A&&B", "A&B", -1},
        {"Text&", "Text", -1},  {"&&&X", "&X", 1},     {"&A&B", "AB", 1},
    };
    for (const Case& k : cases) {
        const CaptionAccelerator acc = FindCaptionAccelerator(QString::fromUtf8(k.caption));
        EXPECT_EQ(acc.Text, QString::fromUtf8(k.text)) << k.caption;
        EXPECT_EQ(acc.Index, k.index) << k.caption;
    }
}

TEST(BarDrawingTest, RotatedCaptionUnderlinesTheAcceleratorCharacter) {
    const BarDrawColours c = Colours(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    // Expected positions are measured with the same font that draws the text, so they follow
    // whatever metrics the font gives.
    const QFontMetrics fm(font);
    for (const char* caption : {"Ab&&cd&Ef", "&Open"}) {
        SCOPED_TRACE(caption);
        const CaptionAccelerator acc = FindCaptionAccelerator(QString::fromUtf8(caption));
        BarCaptionLook look;
        look.Vertical = true;
        const QRect r(0, 0, 22, 100);
        const QImage img = Draw(22, 100, [&](QPainter& p) { DrawBarCaption(p, QString::fromUtf8(caption), r, font, look, c); });
        // The text reads upward from y = its length; the underline lies in the column below the
        // baseline that holds nothing else, under the accelerator's part of the length.
        const int start = fm.horizontalAdvance(acc.Text);
        // Upward text turns lengths into falling rows, so the end of the character gives the upper
        // limit. If the text were 50 long, with 36 before the character and 44 including it, the
        // underline would fill rows 50 - 44 = 6 up to but not including 50 - 36 = 14.
        const int from = start - fm.horizontalAdvance(acc.Text.left(acc.Index + 1));
        const int to = start - fm.horizontalAdvance(acc.Text.left(acc.Index));
        // Rotated, the text's height lies across the 22-pixel width, so the baseline is an x
        // position and "below" means further right.
        const int baseline = (22 - fm.height()) / 2 + fm.ascent();
        const int column = baseline + std::max(1, fm.descent() - 2);
        std::vector<int> rows;
        for (int y = 0; y < 100; ++y)
            if (At(img, column, y) == c.Text) rows.push_back(y);
        // Has to stop the test here, because front() and back() on an empty vector are undefined.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), from);
        EXPECT_EQ(rows.back(), to - 1);
        // First and last row alone would also accept a broken line; the count proves that it has
        // no gaps.
        EXPECT_EQ(static_cast<int>(rows.size()), to - from);
    }
}

// Embossing means a Light pass and a Shadow pass; otherwise a single GrayText pass is expected.
// The colour set is the standard one throughout, so the result depends on the Flat and Selected
// flags of the look alone.
TEST(BarDrawingTest, DisabledCaptionIsEmbossedOnlyInTheStandardStyleUnselected) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);  // whole pixels in the pass colours
    struct Case {
        bool flatLook, selected;
        bool light, shadow, grey;
    };
    const Case cases[] = {{false, false, true, true, false}, {false, true, false, false, true}, {true, false, false, false, true}};
    const BarDrawColours c = Colours(false);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flatLook * 10 + k.selected);
        BarCaptionLook look;
        look.Flat = k.flatLook;
        look.Selected = k.selected;
        look.Enabled = false;
        const QImage img = Draw(80, 20, [&](QPainter& p) { DrawBarCaption(p, QStringLiteral("Il"), {2, 0, 78, 20}, font, look, c); });
        // Only the presence of each pass colour matters, not its place, so the check does not
        // depend on the letter shapes.
        EXPECT_EQ(Span(img, c.Light, true).first >= 0, k.light);
        EXPECT_EQ(Span(img, c.Shadow, true).first >= 0, k.shadow);
        EXPECT_EQ(Span(img, c.GrayText, true).first >= 0, k.grey);
    }
}

// The right margin of the shortcut is the row height plus 5: 20 + 5 = 25, so in a row of 200 the
// text stays left of x = 175.
TEST(BarDrawingTest, MenuRowShortcutEndsBeforeTheRowHeightPlusFive) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat);
        const BarDrawColours c = Colours(flat);
        BarMenuRow row;
        row.Caption = QStringLiteral("&Open");
        row.ShortCut = QStringLiteral("Ctrl+O");
        const QImage img = Draw(200, 20, [&](QPainter& p) { DrawMenuItem(p, {0, 0, 200, 20}, row, font, c); });
        int rightmost = -1;
        // Starting at x = 100 keeps the caption at the left out of the search, and rows 2 to 17
        // keep the row's edges out.
        for (int x = 100; x < 200; ++x)
            for (int y = 2; y < 18; ++y)
                if (qGray(img.pixel(x, y)) < 100) rightmost = std::max(rightmost, x);
        EXPECT_LT(rightmost, 200 - 25);
        // Leaves three pixels, 172 to 174, for the blank space a font may keep to the right of the
        // last letter.
        EXPECT_GE(rightmost, 200 - 25 - 3);
    }
}

TEST(BarDrawingTest, MenuRowAreas) {
    const BarDrawColours s = Colours(false), f = Colours(true);
    QImage glyph(4, 4, QImage::Format_ARGB32);
    glyph.fill(QColor(200, 0, 0));
    struct Case {
        const char* name;
        bool flat, selected, withGlyph, checked;
        // The 4 x 4 glyph is centred at 8 to 11 in both styles, so (3, 3) hits the cell beside it,
        // and x = 20 lies in the gap in both. At (60, 10) there is only row background, because
        // the rows have no caption.
        QColor border, cell, gap, rest;  // at (0, 0)/(50, 0), (3, 3), the gap, (60, 10)
    };
    // Standard: the cell is 20 x 20 at the left, the gap 1 pixel (x 20). Flat: the row's border,
    // then an 18 x 18 cell at (1, 1) and a 2-pixel gap (x 19 and 20).
    const Case cases[] = {
        {"standard", false, false, true, false, kBackground, kBackground, kBackground, kBackground},
        {"standard selected", false, true, true, false, s.Light, kBackground, kBackground, s.Highlight},
        {"standard selected, no glyph", false, true, false, false, s.Highlight, s.Highlight, s.Highlight, s.Highlight},
        {"standard selected check item", false, true, false, true, s.Face, s.Face, kBackground, s.Highlight},
        {"flat", true, false, true, false, f.MenuBand, f.MenuBand, f.MenuBand, kBackground},
        {"flat selected", true, true, true, false, f.Highlight, f.FlatSelected, f.FlatSelected, f.FlatSelected},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BarMenuRow row;
        // With neither glyph nor check mark, a selected standard row has no cell or gap of its
        // own: the highlight then fills it from x = 0.
        if (k.withGlyph) row.Glyph.UserGlyph = glyph;
        row.Selected = k.selected;
        row.Checked = k.checked;
        const QImage img = Draw(100, 20, [&](QPainter& p) { DrawMenuItem(p, {0, 0, 100, 20}, row, QFont(), k.flat ? f : s); });
        EXPECT_EQ(At(img, 0, 0), k.border);
        EXPECT_EQ(At(img, 3, 3), k.cell);
        EXPECT_EQ(At(img, 20, 10), k.gap);
        EXPECT_EQ(At(img, 60, 10), k.rest);
        if (k.flat) {
            EXPECT_EQ(At(img, 50, 0), k.selected ? f.Highlight : kBackground);
        }
    }
}

TEST(BarDrawingTest, FrameAndLoweredFrameShrinkTheRectangle) {
    const BarDrawColours s = Colours(false), f = Colours(true);
    QRect r(2, 2, 10, 10);
    // DrawFrame changes r itself, taking the frame width off each side: (2, 2, 10, 10) becomes (3,
    // 3, 8, 8), ready for the content. The original values are gone afterwards, so the pixel
    // checks use fixed coordinates.
    const QImage framed = Draw(16, 16, [&](QPainter& p) { DrawFrame(p, r, 1, true, f); });
    EXPECT_EQ(r, QRect(3, 3, 8, 8));
    EXPECT_EQ(At(framed, 2, 2), f.Highlight);
    EXPECT_EQ(At(framed, 5, 5), f.FlatSelected);
    QRect l(2, 2, 10, 10);
    const QImage lowered = Draw(16, 16, [&](QPainter& p) { DrawLoweredFrame(p, l, s); });
    EXPECT_EQ(l, QRect(3, 3, 8, 8));
    EXPECT_EQ(At(lowered, 2, 2), s.Shadow);
    // (11, 11) is the last pixel of the original rectangle, 2 + 10 - 1. Dark at the top left and
    // light at the bottom right makes the frame look sunken.
    EXPECT_EQ(At(lowered, 11, 11), s.Light);
}

}  // namespace
}  // namespace qv

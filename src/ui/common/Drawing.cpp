/*
 * Draws selection frames and engraved text on a painter, darkens images, and reports the primary
 * screen's colour depth. The frame is worked out once as an outline and a list of grips, then
 * either inverted on the canvas or drawn in black, depending on what the paint engine supports.
 * Both drawing functions save the painter's state and restore it, so callers keep their pen, brush
 * and modes.
 */
#include "ui/common/Drawing.h"

#include <QBrush>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QRegion>
#include <QScreen>

#include "core/GraphicsCoordinates.h"

namespace qv {
namespace {

// The pixels left..right - 1, top..bottom - 1 of a rectangle given by its edges.
QRect PixelRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

}  // namespace

void DrawSelectionFrame(QPainter& Canvas, const TRect& Rect, bool WithCornerGrips, std::int32_t Inset) {
    TRect frame = Rect;
    // Zero is a case of its own: only the left and top edges move. Edges 10, 10, 50, 30 become 11,
    // 11, 50, 30, while an inset of 3 gives 13, 13, 47, 27.
    if (Inset == 0) {
        frame.Left += 1;
        frame.Top += 1;
    } else {
        frame.Left += Inset;
        frame.Top += Inset;
        frame.Right -= Inset;
        frame.Bottom -= Inset;
    }

    static constexpr std::uint8_t kEdgeGrips[] = {2, 7};
    static constexpr std::uint8_t kAllGrips[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Grips are placed on the adjusted frame, not on Rect, so they follow the inset.
    QList<QRect> grips;
    if (WithCornerGrips) {
        for (std::uint8_t grip : kAllGrips) grips.append(PixelRect(SelectionGripRect(frame, grip)));
    } else {
        for (std::uint8_t grip : kEdgeGrips) grips.append(PixelRect(SelectionGripRect(frame, grip)));
    }
    const QRect outline = PixelRect(frame);

    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    const QPaintEngine* engine = Canvas.paintEngine();
    // A picture records for other devices, like a metafile: it gets no raster operations.
    const bool inverting =
        engine && engine->hasFeature(QPaintEngine::RasterOpModes) && engine->type() != QPaintEngine::Picture;
    if (inverting) {
        // Outline and grips as one region, so that every pixel is inverted exactly once; a black
        // source under "not (source xor destination)" inverts what it covers.
        QRegion region;
        // An inset too large for the rectangle leaves no outline; the grips are still drawn.
        if (!outline.isEmpty()) {
            region += QRect(outline.left(), outline.top(), outline.width(), 1);
            region += QRect(outline.left(), outline.bottom(), outline.width(), 1);
            region += QRect(outline.left(), outline.top(), 1, outline.height());
            region += QRect(outline.right(), outline.top(), 1, outline.height());
        }
        for (const QRect& grip : grips) region += grip;
        Canvas.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        Canvas.setPen(Qt::NoPen);
        Canvas.setBrush(QBrush(Qt::black, Qt::SolidPattern));
        for (const QRect& r : region) Canvas.drawRect(r);
    } else {
        QPen pen(Qt::black, 1, Qt::SolidLine);
        pen.setCosmetic(true);
        Canvas.setPen(pen);
        Canvas.setBrush(Qt::NoBrush);
        // A one-pixel pen covers one pixel more than the rectangle's width and height, so both
        // shrink by one to match the inverted outline.
        if (!outline.isEmpty()) Canvas.drawRect(outline.adjusted(0, 0, -1, -1));
        Canvas.setPen(Qt::NoPen);
        Canvas.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
        for (const QRect& grip : grips) Canvas.drawRect(grip);
    }
    Canvas.restore();
}

void DrawEngravedText(QPainter& Canvas, const QString& Text, std::int32_t X, std::int32_t Y) {
    Canvas.save();
    Canvas.setBackgroundMode(Qt::TransparentMode);
    Canvas.setBrush(Qt::NoBrush);
    const QPalette palette = QGuiApplication::palette();
    // Y is the top of the text, but drawText expects the baseline, hence the added ascent.
    const int baseline = QFontMetrics(Canvas.font()).ascent();
    Canvas.setPen(palette.color(QPalette::Light));
    Canvas.drawText(X + 1, Y + 1 + baseline, Text);
    // The dark copy must come second, so that it covers the light one where they overlap.
    Canvas.setPen(palette.color(QPalette::Dark));
    Canvas.drawText(X, Y + baseline, Text);
    Canvas.restore();
}

bool FadePicture(QImage& Picture) {
    if (Picture.isNull()) return false;
    // FadeBitmap may replace the image with a converted one, so the ratio is kept here and set
    // again afterwards.
    const qreal ratio = Picture.devicePixelRatio();
    FadeBitmap(Picture);
    Picture.setDevicePixelRatio(ratio);
    return true;
}

void FadeBitmap(QImage& Bitmap) {
    if (Bitmap.isNull()) return;
    // Three bytes per pixel let the loop treat all channels alike; an alpha channel is lost.
    if (Bitmap.format() != QImage::Format_RGB888) Bitmap = Bitmap.convertToFormat(QImage::Format_RGB888);
    const int bytes = Bitmap.width() * 3;
    for (int y = 0; y < Bitmap.height(); ++y) {
        uchar* line = Bitmap.scanLine(y);
        // Clamping at 0 prevents wrap-around: 200 becomes 188, 12 and 5 both become 0.
        for (int x = 0; x < bytes; ++x) line[x] = line[x] > 11 ? static_cast<uchar>(line[x] - 12) : 0;
    }
}

std::int32_t ScreenBitsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the depth is 0.
    return screen ? screen->depth() : 0;
}

}  // namespace qv

/*
 * Draws mouse feedback over a graphic, namely lines, circles, a rubber band and a text label, and
 * works out the area it covers. OverlayOf picks the drawable parts out of a MouseFeedback,
 * PaintMouseOverlay draws them and OverlayRegion returns their extent with a margin. The last two
 * belong together: whatever is painted must lie within the region, or a repaint limited to it
 * would leave traces.
 */
#include "ui/graphics/MouseOverlay.h"

#include <algorithm>
#include <cstdlib>

#include "core/Cp1252.h"
#include "ui/graphics/AnnotationFonts.h"
#include "ui/graphics/BgrColour.h"

namespace qv {

MouseOverlay OverlayOf(const MouseFeedback& Feedback) {
    MouseOverlay o;
    o.Lines = Feedback.Lines;
    o.Circles = Feedback.Circles;
    o.RubberBand = Feedback.RubberBand;
    o.RubberBandSolid = Feedback.RubberBandSolid;
    o.Label = Feedback.Label;
    return o;
}

QRegion OverlayRegion(const MouseOverlay& Overlay) {
    QRegion region;
    // Corners may come in any order, as a line can be drawn leftwards or upwards, so they are
    // sorted before the margin is added.
    const auto add = [&](int x1, int y1, int x2, int y2, int margin) {
        region += QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                      .adjusted(-margin, -margin, margin, margin);
    };
    for (const FeedbackLine& l : Overlay.Lines) add(l.X1, l.Y1, l.X2, l.Y2, l.Width + 1);
    for (const FeedbackCircle& c : Overlay.Circles) add(c.X - c.Radius, c.Y - c.Radius, c.X + c.Radius, c.Y + c.Radius, c.Width + 1);
    if (Overlay.RubberBand) {
        const TRect& r = *Overlay.RubberBand;
        // Only the four edges are added, so the inside of a large band need not be repainted.
        add(r.Left, r.Top, r.Right, r.Top, 2);
        add(r.Left, r.Bottom, r.Right, r.Bottom, 2);
        add(r.Left, r.Top, r.Left, r.Bottom, 2);
        add(r.Right, r.Top, r.Right, r.Bottom, 2);
    }
    if (Overlay.Label) {
        // The text may run past the box a little (the box is measured narrower than the text).
        const TRect& b = Overlay.Label->Box;
        const int w = std::abs(b.Right - b.Left), h = std::abs(b.Bottom - b.Top);
        // The margin grows with the longer side: a box of 40 by 12 gets 4 + 40 / 4 = 14 pixels on
        // each side.
        add(b.Left, b.Top, b.Right, b.Bottom, 4 + std::max(w, h) / 4);
    }
    return region;
}

void PaintMouseOverlay(QPainter& Painter, const MouseOverlay& Overlay, std::int32_t BackColor) {
    Painter.save();
    Painter.setBrush(Qt::NoBrush);
    for (const FeedbackLine& l : Overlay.Lines) {
        QPen pen(ToColor(l.Color), l.Width, l.Dotted ? Qt::DotLine : Qt::SolidLine);
        Painter.setPen(pen);
        Painter.drawLine(l.X1, l.Y1, l.X2, l.Y2);
    }
    for (const FeedbackCircle& c : Overlay.Circles) {
        Painter.setPen(QPen(ToColor(c.Color), c.Width));
        Painter.drawEllipse(QPoint(c.X, c.Y), c.Radius, c.Radius);
    }
    if (Overlay.RubberBand) {
        const TRect& r = *Overlay.RubberBand;
        // Only a pure black background gets a white band; the mask ignores the top byte of the
        // colour.
        const QColor pen = (BackColor & 0xFFFFFF) == 0 ? QColor(Qt::white) : QColor(Qt::black);
        Painter.setPen(QPen(pen, 1, Overlay.RubberBandSolid ? Qt::SolidLine : Qt::DotLine));
        Painter.drawRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
    }
    if (Overlay.Label) {
        const TTextLine& line = Overlay.Label->Line;
        const TRect& box = Overlay.Label->Box;
        Painter.setFont(AnnotationFont(line));
        Painter.setPen(ToColor(line.FontColor));
        const QString text = QString::fromStdString(Cp1252ToUtf8(line.Text));
        const QFontMetrics metrics(Painter.font());
        if (line.Angle >= 90) {
            // Vertical text rises from the box's top (its anchor).
            Painter.save();
            Painter.translate(box.Left, box.Top);
            Painter.rotate(-90);
            // In the turned frame y points right on the screen, so the ascent places the text to
            // the right of the box's left edge.
            Painter.drawText(0, metrics.ascent(), text);
            Painter.restore();
        } else {
            Painter.drawText(box.Left, box.Top + metrics.ascent(), text);
        }
        Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // Top may lie below Bottom, so the two are sorted here.
        Painter.drawRect(QRect(QPoint(box.Left, std::min(box.Top, box.Bottom)), QPoint(box.Right, std::max(box.Top, box.Bottom))));
    }
    Painter.restore();
}

}  // namespace qv

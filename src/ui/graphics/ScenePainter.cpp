/*
 * Turns the items of a scene into painter calls in the order they are stored, so that later items
 * cover earlier ones. Pens, brushes and fonts are converted to their Qt counterparts just before
 * use. The measuring methods and the text drawing build their fonts through the same conversion,
 * so a width measured during layout fits the text painted later on the same device. Clip items
 * change the painter's state for the items after them, and the whole paint runs between a save and
 * a restore.
 */
#include "ui/graphics/ScenePainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include "core/Cp1252.h"
#include "ui/common/Drawing.h"
#include "ui/common/QtText.h"
#include "ui/graphics/BgrColour.h"

namespace qv {
namespace {

QString ToText(const std::string& text) { return Q(text); }

// `ratio`: device pixels per pixel of the scene (2 on a screen scaled by two).
QPen ToPen(const ScenePen& p, qreal ratio) {
    // Has to come before the style lookup, which would give a clear pen a visible line.
    if (p.Style == kPenClear) return QPen(Qt::NoPen);
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                               Qt::DashDotDotLine};
    QPen pen(ToColor(p.Color));
    // One pixel wide: a cosmetic pen, which also draws a curve that turns back in one pixel
    // column (the extremes of a decimated scan); wider pens join round like a GDI pen. Widths are
    // scene pixels, as every other size of the picture: the cosmetic pen, which counts device
    // pixels, is as wide as one scene pixel shows on the device.
    if (p.Width <= 1) {
        pen.setCosmetic(true);
        if (ratio > 1) pen.setWidthF(ratio);
        else pen.setWidth(0);
    } else {
        pen.setWidth(p.Width);
    }
    // Styles 0 to 4 index the table; a higher one is drawn solid, which also keeps the index
    // inside the table.
    pen.setStyle(p.Style <= 4 ? kStyles[p.Style] : Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QBrush ToBrush(const SceneBrush& b) {
    switch (b.Kind) {
        case BrushKind::Solid: return QBrush(ToColor(b.Color));
        case BrushKind::BackDiagonal: return QBrush(ToColor(b.Color), Qt::BDiagPattern);
        default: return Qt::NoBrush;
    }
}

QPolygon ToPolygon(const std::vector<ScenePoint>& points) {
    QPolygon polygon(static_cast<int>(points.size()));
    for (int i = 0; i < polygon.size(); ++i)
        polygon[i] = QPoint(points[static_cast<std::size_t>(i)].X, points[static_cast<std::size_t>(i)].Y);
    return polygon;
}

// Places the text by its anchor relative to the item's first point, which must exist. With a text
// 40 wide and 12 high, MiddleRight gives dx = -40 and dy = -6, so the text ends at the point and
// is centred on its height.
void DrawText(QPainter& canvas, const SceneItem& item) {
    const QFont font = ToQFont(item.Font);
    canvas.setFont(font);
    canvas.setPen(ToColor(item.Font.Color));
    const QString text = ToText(item.Text);
    const QFontMetrics metrics(font, canvas.device());
    const int w = metrics.horizontalAdvance(text), h = metrics.height();
    int dx = 0, dy = 0;  // offset of the text's top left from the reference point
    switch (item.Anchor) {
        case TextAnchor::TopLeft: break;
        case TextAnchor::TopCentre: dx = -w / 2; break;
        case TextAnchor::TopRight: dx = -w; break;
        case TextAnchor::MiddleRight: dx = -w, dy = -h / 2; break;
        case TextAnchor::BottomCentre: dx = -w / 2, dy = -h; break;
    }
    canvas.save();
    // The origin moves to the reference point before the rotation, so the text turns about its
    // anchor and dx and dy are measured along the turned text.
    canvas.translate(item.Points[0].X, item.Points[0].Y);
    // Qt turns clockwise for positive degrees, so the negation makes Font.Angle count
    // counter-clockwise: 90 gives text that reads upwards.
    if (item.Font.Angle != 0) canvas.rotate(-item.Font.Angle);
    // Qt places a text by its baseline; adding the ascent converts from the top edge that dy
    // describes.
    canvas.drawText(QPoint(dx, dy + metrics.ascent()), text);
    canvas.restore();
}

}  // namespace

QFont ToQFont(const SceneFont& f) {
    QFont font(f.Name.empty() ? QStringLiteral("Sans Serif") : ToText(f.Name));
    // Qt accepts only pixel sizes above zero, hence the floor of 1.
    font.setPixelSize(std::max(f.PixelHeight, 1));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

std::int32_t QtTextMetrics::TextWidth(const std::string& text, const SceneFont& font) const {
    return QFontMetrics(ToQFont(font), device_).horizontalAdvance(ToText(text));
}

std::int32_t QtTextMetrics::TextHeight(const SceneFont& font) const {
    return QFontMetrics(ToQFont(font), device_).height();
}

std::int32_t QtTextMetrics::TextAscent(const SceneFont& font) const {
    return QFontMetrics(ToQFont(font), device_).ascent();
}

void PaintScene(QPainter& canvas, const Scene& scene) {
    // Together with the restore at the end, this keeps pens, brushes and a clip the scene never
    // lifted from reaching the caller's later drawing.
    canvas.save();
    const qreal ratio = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    if (scene.FillBackground) canvas.fillRect(0, 0, scene.Width, scene.Height, ToColor(scene.Background));
    for (const SceneItem& item : scene.Items) {
        switch (item.Kind) {
            case ItemKind::Line:
                canvas.setPen(ToPen(item.Pen, ratio));
                // A Line item has to carry two points; they are read without looking at the count.
                canvas.drawLine(item.Points[0].X, item.Points[0].Y, item.Points[1].X, item.Points[1].Y);
                break;
            case ItemKind::Polyline:
                canvas.setPen(ToPen(item.Pen, ratio));
                if (item.Points.size() > 1) canvas.drawPolyline(ToPolygon(item.Points));
                break;
            case ItemKind::Polygon:
                canvas.setPen(ToPen(item.Pen, ratio));
                canvas.setBrush(ToBrush(item.Brush));
                canvas.drawPolygon(ToPolygon(item.Points));
                canvas.setBrush(Qt::NoBrush);
                break;
            case ItemKind::Rectangle:
            case ItemKind::Ellipse: {
                // Right and Bottom of a box are exclusive while this QRect constructor includes
                // both corners: Left 10 and Right 20 give columns 10 to 19, a width of 10.
                const QRect r(QPoint(item.Box.Left, item.Box.Top), QPoint(item.Box.Right - 1, item.Box.Bottom - 1));
                if (item.Pen.Style == kPenClear && item.Brush.Kind == BrushKind::Solid) {
                    canvas.fillRect(r, ToColor(item.Brush.Color));
                    break;
                }
                canvas.setPen(ToPen(item.Pen, ratio));
                canvas.setBrush(ToBrush(item.Brush));
                if (item.Kind == ItemKind::Rectangle) canvas.drawRect(r);
                else canvas.drawEllipse(r);
                canvas.setBrush(Qt::NoBrush);
                break;
            }
            case ItemKind::Text: DrawText(canvas, item); break;
            case ItemKind::Clip:
                // Replaces the clip before it instead of narrowing it, so clips do not nest and
                // one Unclip ends clipping whatever came before.
                canvas.setClipRect(
                    QRect(QPoint(item.Box.Left, item.Box.Top), QPoint(item.Box.Right - 1, item.Box.Bottom - 1)));
                break;
            case ItemKind::Unclip: canvas.setClipping(false); break;
            // Fills the area between a curve and the bottom of the box, one pixel column at a
            // time, with the heights between two points interpolated linearly. From (10, 50) to
            // (14, 60) the columns 11, 12 and 13 start at y = 52, 55 and 57, as the integer
            // division drops fractions.
            case ItemKind::ColumnFill: {
                const QColor colour = ToColor(item.Brush.Color);
                const int floor = item.Box.Bottom;
                const auto column = [&](int x, int y) {
                    // A point on or below the floor paints nothing, so the height passed on is at
                    // least 1.
                    if (y < floor) canvas.fillRect(x, y, 1, floor - y, colour);
                };
                const std::vector<ScenePoint>& p = item.Points;
                for (std::size_t i = 0; i < p.size(); ++i) {
                    column(p[i].X, p[i].Y);
                    if (i + 1 == p.size()) break;
                    // The span is zero when two points share a column, but then the loop below
                    // does not run and nothing is divided by it. Both points still paint their
                    // column, and the higher one shows.
                    const int span = p[i + 1].X - p[i].X;
                    for (int x = p[i].X + 1; x < p[i + 1].X; ++x)
                        column(x, p[i].Y + (p[i + 1].Y - p[i].Y) * (x - p[i].X) / span);
                }
                break;
            }
            case ItemKind::SelectionFrame: DrawSelectionFrame(canvas, item.Box, item.CornerGrips, item.Inset); break;
        }
    }
    canvas.restore();
}

}  // namespace qv

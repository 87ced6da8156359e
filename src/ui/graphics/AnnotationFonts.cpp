#include "ui/graphics/AnnotationFonts.h"

#include <algorithm>
#include <cstdlib>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QStringList>

#include "core/Cp1252.h"

namespace qv {

QFont AnnotationFont(const TTextLine& Line) {
    QFont font(QString::fromStdString(Cp1252ToUtf8(Line.FontName)));
    font.setPixelSize(std::max(1, std::abs(Line.FontHeight)));
    FontStyleSet style;
    FontStyleFromAttributes(Line.Weight, Line.Italic, Line.Underline, Line.StrikeOut, style);
    font.setBold(style[fsBold]);
    font.setItalic(style[fsItalic]);
    font.setUnderline(style[fsUnderline]);
    font.setStrikeOut(style[fsStrikeOut]);
    return font;
}

TTextMeasurer AnnotationMeasurer(QPaintDevice* Device) {
    return [Device](const TTextLine& Line) {
        const QFontMetrics metrics(AnnotationFont(Line), Device);
        const QString text = QString::fromStdString(Cp1252ToUtf8(Line.Text));
        // The extent along the text and across it, whatever the angle.
        return TTextExtent{metrics.horizontalAdvance(text), metrics.height()};
    };
}

bool IsTrueTypeFont(const QString& Face) {
    return QFontDatabase::families().contains(Face, Qt::CaseInsensitive) && QFontDatabase::isSmoothlyScalable(Face);
}

}  // namespace qv

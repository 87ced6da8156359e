/*
 * Renders an inline SVG funnel into a 16 by 16 pixmap on the first call and returns the same
 * cached icon from then on.
 */
#include "ui/refdb/TabMarker.h"

#include <QByteArray>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace qv {

namespace {

constexpr char kFunnelSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M1.5 2.5h13l-5 6v5l-3 1.5v-6.5z" fill="#e8a317" stroke="#7a4f00" stroke-width="1" stroke-linejoin="round"/>
</svg>)";

}  // namespace

QIcon RestrictionTabMarker() {
    static const QIcon icon = [] {
        QSvgRenderer renderer{QByteArray(kFunnelSvg)};
        QPixmap pixmap(16, 16);
        // A new pixmap has undefined content, and the funnel does not cover the whole square.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // The painter has to let go of the pixmap before the icon takes it.
        painter.end();
        return QIcon(pixmap);
    }();
    return icon;
}

}  // namespace qv

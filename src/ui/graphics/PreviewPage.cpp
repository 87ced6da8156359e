/*
 * Records a document's secondary graph and main graphics into two pictures, one after the other,
 * and plays a recorded picture back. Recording starts by emptying both pictures and their sizes,
 * so that an early return or a skipped view leaves nothing of a previous call behind.
 */
#include "ui/graphics/PreviewPage.h"

#include <QPainter>

#include "core/UserSettings.h"
#include "graphics/BlackOnWhite.h"
#include "graphics/PlotAxes.h"
#include "ui/graphics/SecondGraphicsView.h"

namespace qv {

void PaintPreviewPage(Document& doc, float Share, QSize ScreenSize, GraphicsMetafiles& Metafiles,
                      const MainGraphicsExtras& Extras, const SecondGraphRequest& Selection) {
    Metafiles.Main = QPicture();
    Metafiles.Additional = QPicture();
    Metafiles.MainSize = Metafiles.AdditionalSize = QSize();
    if (!doc.HasScanData() && doc.Views.MainView != kViewPattern) return;
    // Stays in force until the function returns and so covers both renderings, which are therefore
    // passed false for their own black on white switch.
    ScopedBlackOnWhite colours(doc, GetUserSettings().PrintBlackOnWhite);
    if (Share < 1) {
        const AreaSize a = MetafileSize(ScreenSize.width(), ScreenSize.height(), Share, true);
        RenderSecondGraphics(doc, Metafiles.Additional, a.W, a.H, true, false, Selection);
        Metafiles.AdditionalSize = QSize(a.W, a.H);
    }
    if (doc.Views.MainView != kViewIsolines) {
        const AreaSize a = MetafileSize(ScreenSize.width(), ScreenSize.height(), Share, false);
        RenderMainGraphics(doc, Metafiles.Main, a.W, a.H, true, false, Extras);
        Metafiles.MainSize = QSize(a.W, a.H);
    }
}

void PlayPicture(QPainter& Painter, const QPicture& Picture) {
    const QPaintDevice* device = Painter.device();
    Painter.save();
    // A picture recorded at 96 per inch and played at 1200 is scaled here by 0.08, which cancels
    // the 12.5 of the playback.
    if (device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
        Painter.scale(static_cast<qreal>(Picture.logicalDpiX()) / device->logicalDpiX(),
                      static_cast<qreal>(Picture.logicalDpiY()) / device->logicalDpiY());
    Painter.drawPicture(0, 0, Picture);
    Painter.restore();
}

}  // namespace qv

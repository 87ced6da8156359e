#pragma once
// The graphics of a document for the print preview, printing and batch printing: the main view
// and, when it gets part of the page, the secondary graph, each recorded into its own picture
// (the two graphics metafiles) in the proportions of the screen.
#include <QPicture>

#include "document/Document.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"

namespace qv {

struct GraphicsMetafiles {
    QPicture Main;        // the main graphics
    QPicture Additional;  // the secondary graphics
    QSize MainSize, AdditionalSize;  // their drawing sizes; empty when not drawn
};

// Share (0 < Share <= 1) is the main graphics' part of the printed height; below 1 the secondary
// graph is drawn into the rest. Sizes follow the screen (ScreenSize) scaled to 1050 x 770. Nothing
// is drawn without scan data unless the pattern view is shown; the isolines view draws no main
// graphics. With the user setting "Print black on white" the colours are black on white for this
// rendering only. Extras and Selection are what the window shows on screen (the selected candidate
// and pattern among them), so that the page shows what the window does.
void PaintPreviewPage(Document& doc, float Share, QSize ScreenSize, GraphicsMetafiles& Metafiles,
                      const MainGraphicsExtras& Extras = {}, const SecondGraphRequest& Selection = {});

// Plays Picture at the painter's origin in the painter's own units, whatever the resolution of
// the painter's device: a picture played back scales itself by the device's resolution against
// the one it was recorded at, which the callers' transforms already account for (a printer at
// 1200 per inch would otherwise get everything twelve times too large, an SVG at 72 per inch
// three quarters of it).
void PlayPicture(QPainter& Painter, const QPicture& Picture);

}  // namespace qv

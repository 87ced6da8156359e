#include "ui/graphics/GraphicsView.h"

#include <QPaintDevice>
#include <QPainter>

#include "core/UserSettings.h"
#include "graphics/BlackOnWhite.h"
#include "ui/graphics/ScenePainter.h"

namespace qv {

void RenderMainGraphics(Document& doc, QPaintDevice& Device, int W, int H, bool ToMetafile, bool BlackOnWhite,
                        const MainGraphicsExtras& Extras) {
    ScopedBlackOnWhite colours(doc, BlackOnWhite);
    Scene scene;
    scene.Width = W;
    scene.Height = H;
    scene.Background = doc.Options.BACKCOLOR;
    scene.FillBackground = !ToMetafile;
    const QtTextMetrics metrics(&Device);
    if (doc.Views.MainView == kViewAnalyze) {
        AnalyzeViewRequest request;
        request.W = W;
        request.H = H;
        request.ToMetafile = ToMetafile;
        request.PreviewColor = GetUserSettings().IPreviewColor;
        request.PeakLabels = Extras.Labels;
        request.BasePoints = Extras.BasePoints;
        request.SelectedCandidate = Extras.SelectedCandidate;
        BuildAnalyzeView(scene, metrics, doc, request);
    }
    QPainter painter(&Device);
    PaintScene(painter, scene);
}

GraphicsView::GraphicsView(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
}

void GraphicsView::PaintMainGraphics() {
    const qreal ratio = devicePixelRatioF();
    const QSize size(qMax(1, qRound(width() * ratio)), qMax(1, qRound(height() * ratio)));
    if (bitmap_.size() != size) bitmap_ = QImage(size, QImage::Format_RGB32);
    bitmap_.setDevicePixelRatio(ratio);
    RenderMainGraphics(doc_, bitmap_, width(), height(), false, false, extras_ ? extras_() : MainGraphicsExtras{});
    state_.LastDrawnStart = doc_.Scans[0].STARTPOSITION;
    state_.LastDrawnEnd = doc_.Scans[0].ENDPOSITION;
}

void GraphicsView::paintEvent(QPaintEvent*) {
    PaintMainGraphics();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), bitmap_);
}

}  // namespace qv

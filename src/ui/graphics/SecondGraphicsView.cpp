#include "ui/graphics/SecondGraphicsView.h"

#include <QPaintDevice>
#include <QPainter>

#include "graphics/BlackOnWhite.h"
#include "ui/common/Drawing.h"
#include "ui/graphics/ScenePainter.h"

namespace qv {

SecondGraphResult RenderSecondGraphics(Document& doc, QPaintDevice& Device, int W, int H, bool ToMetafile,
                                       bool BlackOnWhite, const SecondGraphRequest& Selection) {
    ScopedBlackOnWhite colours(doc, BlackOnWhite);
    Scene scene;
    const QtTextMetrics metrics(&Device);
    SecondGraphRequest request = Selection;
    request.W = W;
    request.H = H;
    request.ToMetafile = ToMetafile;
    const SecondGraphResult result = BuildSecondGraphics(scene, metrics, doc, request);
    if (!result.Painted && doc.Views.SecondaryView == kSecondPattern) return result;
    QPainter painter(&Device);
    PaintScene(painter, scene);
    return result;
}

SecondGraphicsView::SecondGraphicsView(Document& doc, GraphicsViewState& State, QWidget* parent)
    : QWidget(parent), doc_(doc), state_(State) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The picture is drawn for the size the pane gives, however small: a floor of our own would
    // keep the view taller than a low pane and the pane would cut off the frame and the axis.
    setMinimumSize(1, 1);
}

void SecondGraphicsView::PaintSecondGraphics() {
    const qreal ratio = devicePixelRatioF();
    const QSize size(qMax(1, qRound(width() * ratio)), qMax(1, qRound(height() * ratio)));
    if (bitmap_.size() != size) {
        bitmap_ = QImage(size, QImage::Format_RGB32);
        bitmap_.fill(QColor(doc_.Options.BACKCOLOR & 0xFF, (doc_.Options.BACKCOLOR >> 8) & 0xFF,
                            (doc_.Options.BACKCOLOR >> 16) & 0xFF));
    }
    bitmap_.setDevicePixelRatio(ratio);
    if (doc_.HasPeaks() && HasCalcProfile(doc_) && state_.PeaksPicked) {
        if (!state_.PeaksPickedInList && ResetPeakListSelection) ResetPeakListSelection();
        state_.PeaksPicked = state_.PeaksPickedInList = false;
    }
    ClearFeedback();
    stale_ = false;
    const SecondGraphResult result =
        RenderSecondGraphics(doc_, bitmap_, width(), height(), false, false, RequestSource ? RequestSource() : SecondGraphRequest{});
    overviewFrame_ = result.HasOverviewFrame ? result.OverviewFrame : TRect{};
}

void SecondGraphicsView::mouseDoubleClickEvent(QMouseEvent*) {
    if (DoubleClicked) DoubleClicked();
}

void SecondGraphicsView::FadeOut() {
    if (!FadePicture(bitmap_)) return;
    ShowStoredPicture = true;
    repaint();
}

void SecondGraphicsView::paintEvent(QPaintEvent*) {
    // A faded picture stays until the next redraw, unless the area changed its size.
    const QSize size(qMax(1, qRound(width() * devicePixelRatioF())), qMax(1, qRound(height() * devicePixelRatioF())));
    if ((!ShowStoredPicture && !feedbackOnly_) || bitmap_.size() != size) {
        ShowStoredPicture = false;
        PaintSecondGraphics();
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), bitmap_);
    const auto line = [&painter](const VerticalMark& m) {
        painter.setPen(QPen(QColor(m.Color & 0xFF, (m.Color >> 8) & 0xFF, (m.Color >> 16) & 0xFF), 1,
                            m.Dotted ? Qt::DotLine : Qt::SolidLine));
        painter.drawLine(m.X, m.Top, m.X, m.Bottom);
    };
    for (const VerticalMark& m : marks_) line(m);
    if (hairline_) line(*hairline_);
    if (band_) {
        // Drawn as the inverse of what lies below, so that it shows on any background.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(band_->Left, band_->Top), QPoint(band_->Right, band_->Bottom)));
    }
}

void SecondGraphicsView::ClearFeedback() {
    band_.reset();
    hairline_.reset();
    marks_.clear();
}

void SecondGraphicsView::Redraw() {
    stale_ = true;
    update();
}

void SecondGraphicsView::ShowFeedback() {
    // A synchronous paint of the stored picture: the graph is not painted again, unless a paint
    // of it waits (this paint takes the waiting one's place), which then keeps the new feedback.
    if (stale_) {
        const auto band = band_;
        const auto hairline = hairline_;
        auto marks = marks_;
        PaintSecondGraphics();
        band_ = band, hairline_ = hairline, marks_ = std::move(marks);
    }
    feedbackOnly_ = true;
    repaint();
    feedbackOnly_ = false;
}

}  // namespace qv

#include "ui/graphics/GraphicsView.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/UserSettings.h"
#include "graphics/BlackOnWhite.h"
#include "graphics/ViewNavigation.h"
#include "ui/common/Drawing.h"
#include "ui/graphics/ScenePainter.h"

namespace qv {

MainGraphicsResult RenderMainGraphics(Document& doc, QPaintDevice& Device, int W, int H, bool ToMetafile,
                                      bool BlackOnWhite, const MainGraphicsExtras& Extras) {
    ScopedBlackOnWhite colours(doc, BlackOnWhite);
    Scene scene;
    scene.Width = W;
    scene.Height = H;
    scene.Background = doc.Options.BACKCOLOR;
    scene.FillBackground = !ToMetafile;
    const QtTextMetrics metrics(&Device);
    MainGraphicsResult result;
    {
        AnalyzeViewRequest request;
        request.W = W;
        request.H = H;
        request.ToMetafile = ToMetafile;
        request.PreviewColor = GetUserSettings().IPreviewColor;
        request.PeakLabels = Extras.Labels;
        request.BasePoints = Extras.BasePoints;
        request.SelectedCandidate = Extras.SelectedCandidate;
        request.SelectedScanFirst = Extras.SelectedScanFirst;
        request.SelectedScanLast = Extras.SelectedScanLast;
        request.SelectedPatternFirst = Extras.SelectedPatternFirst;
        request.SelectedPatternLast = Extras.SelectedPatternLast;
        request.ExplainedPoint = Extras.ExplainedPoint;
        request.PeakRefPatterns = Extras.PeakRefPatterns;
        result = BuildMainGraphics(scene, metrics, doc, request);
    }
    QPainter painter(&Device);
    PaintScene(painter, scene);
    return result;
}

GraphicsView::GraphicsView(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The picture is drawn for the size the pane gives, however small: a floor of our own would
    // keep the view taller than a low pane and the pane would cut off the frame and the axis.
    setMinimumSize(1, 1);
    setMouseTracking(true);
}

void GraphicsView::PaintMainGraphics() {
    if (BeforePaint) BeforePaint();
    const qreal ratio = devicePixelRatioF();
    const QSize size(qMax(1, qRound(width() * ratio)), qMax(1, qRound(height() * ratio)));
    if (bitmap_.size() != size) bitmap_ = QImage(size, QImage::Format_RGB32);
    bitmap_.setDevicePixelRatio(ratio);
    // A drawing from the document ends the mouse's feedback.
    overlay_ = {};
    const MainGraphicsResult result =
        RenderMainGraphics(doc_, bitmap_, width(), height(), false, false, extras_ ? extras_() : MainGraphicsExtras{});
    if (result.FellBack && ViewFellBack) ViewFellBack();
    state_.LastDrawnStart = doc_.Scans[0].STARTPOSITION;
    state_.LastDrawnEnd = doc_.Scans[0].ENDPOSITION;
    if (AfterPaint) AfterPaint();
}

void GraphicsView::paintEvent(QPaintEvent* event) {
    // A faded picture stays until the next redraw, unless the area changed its size.
    const QSize size(qMax(1, qRound(width() * devicePixelRatioF())), qMax(1, qRound(height() * devicePixelRatioF())));
    const bool overlayOnly =
        !overlayDirty_.isEmpty() && (event->region() - overlayDirty_).isEmpty() && bitmap_.size() == size;
    overlayDirty_ = QRegion();
    if (!overlayOnly && (!ShowStoredPicture || bitmap_.size() != size)) {
        ShowStoredPicture = false;
        PaintMainGraphics();
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), bitmap_);
    if (!overlay_.Empty()) PaintMouseOverlay(painter, overlay_, doc_.Options.BACKCOLOR);
}

// ---- Mouse ---------------------------------------------------------------------------------------

MouseInput GraphicsView::InputOf(const QMouseEvent& event) const {
    MouseInput in;
    switch (event.button()) {
        case Qt::LeftButton: in.Button = MouseButton::Left; break;
        case Qt::RightButton: in.Button = MouseButton::Right; break;
        case Qt::MiddleButton: in.Button = MouseButton::Middle; break;
        default: in.Button = MouseButton::None; break;
    }
    const Qt::KeyboardModifiers keys = event.modifiers();
    in.Shift = keys.testFlag(Qt::ShiftModifier);
    in.Alt = keys.testFlag(Qt::AltModifier);
    in.Ctrl = keys.testFlag(Qt::ControlModifier);
    in.LeftHeld = event.buttons().testFlag(Qt::LeftButton);
    const QPoint p = event.position().toPoint();
    in.X = p.x(), in.Y = p.y();
    return in;
}

void GraphicsView::ApplyFeedback(const MouseFeedback& Feedback) {
    if (Feedback.Overlay && !Feedback.Redraw && !Feedback.DocumentChanged) {
        // Only where the old and the new overlay lie, over the picture as it is.
        const QRegion dirty = OverlayRegion(overlay_) + OverlayRegion(Feedback.Overlay ? OverlayOf(Feedback) : overlay_);
        overlay_ = OverlayOf(Feedback);
        if (!dirty.isEmpty()) {
            overlayDirty_ += dirty;
            update(dirty);
        }
    }
    if (MouseFeedbackHandler) MouseFeedbackHandler(Feedback);
}

void GraphicsView::mousePressEvent(QMouseEvent* event) {
    if (!mouse_ || event->button() == Qt::RightButton) return QWidget::mousePressEvent(event);
    mouse_->SetSize(width(), height());
    ApplyFeedback(mouse_->Down(InputOf(*event)));
}

void GraphicsView::mouseMoveEvent(QMouseEvent* event) {
    if (!mouse_) return QWidget::mouseMoveEvent(event);
    mouse_->SetSize(width(), height());
    MouseInput in = InputOf(*event);
    in.Button = MouseButton::None;
    ApplyFeedback(mouse_->Move(in));
}

void GraphicsView::mouseReleaseEvent(QMouseEvent* event) {
    if (!mouse_) return QWidget::mouseReleaseEvent(event);
    mouse_->SetSize(width(), height());
    ApplyFeedback(mouse_->Up(InputOf(*event)));
}

void GraphicsView::contextMenuEvent(QContextMenuEvent* event) {
    if (!PopupRequested) return QWidget::contextMenuEvent(event);
    PopupRequested(event->globalPos());
    event->accept();
}

void GraphicsView::mouseDoubleClickEvent(QMouseEvent*) {
    if (DoubleClicked) DoubleClicked();
}

void GraphicsView::FadeOut() {
    if (!FadePicture(bitmap_)) return;
    ShowStoredPicture = true;
    repaint();
}

MainGraphicsPanel::MainGraphicsPanel(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    view_ = new GraphicsView(doc, this);
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    horizontal_->hide();
    vertical_->hide();
    grid->addWidget(view_, 0, 0);
    grid->addWidget(vertical_, 0, 1);
    grid->addWidget(horizontal_, 1, 0);
    view_->BeforePaint = [this] { UpdateScrollBars(); };
    connect(horizontal_, &QScrollBar::valueChanged, this, &MainGraphicsPanel::HorizontalMoved);
    connect(vertical_, &QScrollBar::valueChanged, this, &MainGraphicsPanel::VerticalMoved);
}

void MainGraphicsPanel::UpdateScrollBars() {
    GraphicsViewState& state = view_->State();
    const ScrollBarVisibility visible = MainScrollBarVisibility(doc_);
    if (!visible.Applies) return;
    state.ScrollEventsEnabled = false;
    horizontal_->setVisible(visible.Horizontal);
    vertical_->setVisible(visible.Vertical);
    if (visible.Horizontal) {
        if (const HorizontalScrollRange h = MainHorizontalScrollRange(doc_); h.Valid) {
            horizontal_->setRange(0, h.Maximum);
            horizontal_->setValue(h.Position);
        }
        // The arrows and the trough step by the scroll bar increments of the program settings.
        const TUserSettings& settings = GetUserSettings();
        horizontal_->setSingleStep(std::max(1, settings.ScrollbarSmallChange));
        horizontal_->setPageStep(std::max(1, settings.ScrollbarLargeChange));
    }
    if (visible.Vertical) {
        const VerticalScrollRange v = MainVerticalScrollRange(doc_);
        if (v.Valid) {
            vertical_->setRange(0, v.Maximum);
            vertical_->setValue(v.Position);
        }
        vertical_->setSingleStep(std::max(1, v.SmallChange));
        vertical_->setPageStep(std::max(1, v.LargeChange));
    }
    state.ScrollEventsEnabled = true;
}

void MainGraphicsPanel::HorizontalMoved(int position) {
    if (!view_->State().ScrollEventsEnabled) return;
    if (!ScrollMainHorizontal(doc_, position)) return;
    emit WindowScrolled();
    emit RedrawRequested();
}

void MainGraphicsPanel::wheelEvent(QWheelEvent* event) {
    const double step = WheelScrollStep(doc_, event->angleDelta().y());
    if (step == 0 || !horizontal_->isVisible()) {
        event->ignore();
        return;
    }
    horizontal_->setValue(WheelScrollPosition(horizontal_->value(), step, horizontal_->minimum(), horizontal_->maximum()));
    event->accept();
}

void MainGraphicsPanel::VerticalMoved(int position) {
    GraphicsViewState& state = view_->State();
    if (!state.ScrollEventsEnabled) return;
    if (!ScrollMainVertical(doc_, position, vertical_->maximum())) return;
    state.ScrollEventsEnabled = false;
    emit RedrawRequested();
    state.ScrollEventsEnabled = true;
}

}  // namespace qv

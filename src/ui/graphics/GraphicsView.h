#pragma once
// The main graphics of a document window: paints the view of the document's DrawingMode into
// one off-screen image (resized, not re-created, at each paint; sharp on high-density screens as
// it follows the device pixel ratio) and copies it to the widget in one step. Also renders the
// same view into any QImage or paint device for pictures, printing and tests.
#include <functional>
#include <memory>

#include <QImage>
#include <QWidget>

#include "document/Document.h"
#include "graphics/AnalyzeView.h"
#include "graphics/MainGraphics.h"
#include "graphics/MainGraphicsMouse.h"
#include "graphics/ViewModel.h"
#include "ui/graphics/MouseOverlay.h"

class QPaintDevice;
class QScrollBar;

namespace qv {

// What the main graphics show besides the document: the label-peaks settings (none: no peak
// labels), the base points of a running background correction (screen only) and the row of the
// candidate grid.
struct MainGraphicsExtras {
    const TPSLabelPeaks* Labels = nullptr;
    const BackgroundBasePoints* BasePoints = nullptr;
    std::int32_t SelectedCandidate = -1;
    // The rows selected in the scan list (1-based; none when the first is above the last).
    std::int32_t SelectedScanFirst = 0, SelectedScanLast = -1;
    // The rows selected in the pattern list (1-based; none when the first is above the last).
    std::int32_t SelectedPatternFirst = 0, SelectedPatternLast = -1;
    // Whether a point of the working scan is explained by the accepted patterns (none: no
    // explained features are drawn).
    std::function<bool(std::int32_t)> ExplainedPoint;
    // The reference numbers of the accepted patterns that explain a peak (the peak labels'
    // reference-code and name parts; none when empty).
    std::function<std::vector<std::int32_t>(std::int32_t)> PeakRefPatterns;
};

// Draws the main view of doc on Device at W x H logical pixels. ToMetafile: the background is
// not filled and fonts are 1.2 times larger. With BlackOnWhite the document's colours are black
// on white for this rendering only. A view that cannot be shown gives way to the analyze view
// (FellBack in the result); the isolines view leaves the area to the canvas colour.
MainGraphicsResult RenderMainGraphics(Document& doc, QPaintDevice& Device, int W, int H, bool ToMetafile, bool BlackOnWhite,
                        const MainGraphicsExtras& Extras = {});

class GraphicsView : public QWidget {
    Q_OBJECT
public:
    explicit GraphicsView(Document& doc, QWidget* parent = nullptr);

    GraphicsViewState& State() { return state_; }
    // The off-screen image of the last paint.
    const QImage& MainBitmap() const { return bitmap_; }
    // Paints the view into the off-screen image (as the next paint event does).
    void PaintMainGraphics();
    // Where the view takes its extras from at each paint (the window's panes and treatments).
    void SetExtrasSource(std::function<MainGraphicsExtras()> Source) { extras_ = std::move(Source); }
    // Run at the start of every paint (the scroll bars take their state from the document).
    std::function<void()> BeforePaint;
    // Run at the end of every paint (the peak list follows the displayed window).
    std::function<void()> AfterPaint;
    // Run after a paint that had to leave a view that cannot be shown for the analyze view.
    std::function<void()> ViewFellBack;
    // A double click (zoom out).
    std::function<void()> DoubleClicked;
    // Darkens the last picture one step and shows it (the closing animation).
    void FadeOut();
    // Until the next ordinary paint, paint events show the last picture as it is.
    bool ShowStoredPicture = false;

    // --- Mouse ---------------------------------------------------------------------------------
    // The gestures of the view; without one the view does not answer the mouse.
    void SetMouse(std::unique_ptr<MainGraphicsMouse> Mouse) { mouse_ = std::move(Mouse); }
    MainGraphicsMouse* Mouse() const { return mouse_.get(); }
    // What the window does with a feedback beyond the overlay (status bar, lists, redraws).
    std::function<void(const MouseFeedback&)> MouseFeedbackHandler;
    // The right button: the pop-up menu at this global position.
    std::function<void(const QPoint&)> PopupRequested;
    // Shows the overlay of Feedback over the picture (when it sets one) without drawing the
    // picture again, then hands the feedback to MouseFeedbackHandler.
    void ApplyFeedback(const MouseFeedback& Feedback);
    const MouseOverlay& Overlay() const { return overlay_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MouseInput InputOf(const QMouseEvent& event) const;

    Document& doc_;
    GraphicsViewState state_;
    QImage bitmap_;
    std::function<MainGraphicsExtras()> extras_;
    std::unique_ptr<MainGraphicsMouse> mouse_;
    MouseOverlay overlay_;
    // Where the overlay changed since the last paint: a paint of no more than this shows the
    // picture as it is with the overlay; any other (a redraw asked for elsewhere) draws anew.
    QRegion overlayDirty_;
};

// The main graphics with its two scroll bars. Every paint first shows or hides the bars for the
// current view and sets their ranges (their change events are ignored meanwhile); moving a bar
// moves the view's window and asks for a redraw.
class MainGraphicsPanel : public QWidget {
    Q_OBJECT
public:
    explicit MainGraphicsPanel(Document& doc, QWidget* parent = nullptr);

    GraphicsView& View() const { return *view_; }
    QScrollBar& HorizontalBar() const { return *horizontal_; }
    QScrollBar& VerticalBar() const { return *vertical_; }
    // UpdateScrollBarVisibility, SetHorizontalScrollBar and SetVerticalScrollBar.
    void UpdateScrollBars();

signals:
    // A bar moved the view's window: both graphics areas must be redrawn.
    void RedrawRequested();
    // The horizontal bar moved the x window (the anchor-scan list follows it).
    void WindowScrolled();

protected:
    // The wheel moves the horizontal bar (one notch: 48 points, or a degree in the pattern view).
    void wheelEvent(QWheelEvent* event) override;

private:
    void HorizontalMoved(int position);
    void VerticalMoved(int position);

    Document& doc_;
    GraphicsView* view_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
};

}  // namespace qv

#pragma once
// The secondary graphics ("Additional Graphics") of a document window: paints the graph of the
// document's secondary-graph style into one off-screen image (resized, not re-created, at each
// paint; following the device pixel ratio) and copies it to the widget in one step. Also renders
// the same graph into any paint device.
#include <functional>
#include <optional>
#include <vector>

#include <QImage>
#include <QWidget>

#include "document/Document.h"
#include "graphics/SecondaryGraphs.h"
#include "graphics/SecondaryMouse.h"
#include "graphics/ViewModel.h"

class QPaintDevice;

namespace qv {

// Draws the secondary graph of doc on Device at W x H logical pixels (ToMetafile: no background
// fill, fonts 1.2 times larger; BlackOnWhite for this rendering only).
// The secondary pattern view without a visible pattern leaves the device as it is (Painted false).
SecondGraphResult RenderSecondGraphics(Document& doc, QPaintDevice& Device, int W, int H, bool ToMetafile,
                                       bool BlackOnWhite, const SecondGraphRequest& Selection = {});

class SecondGraphicsView : public QWidget {
    Q_OBJECT
public:
    // State is the window's graphics state (the peak picks), shared with the main graphics.
    SecondGraphicsView(Document& doc, GraphicsViewState& State, QWidget* parent = nullptr);

    const QImage& SecondBitmap() const { return bitmap_; }
    // The displayed window as the zoom overview drew it last (empty otherwise).
    const TRect& OverviewFrame() const { return overviewFrame_; }
    // Paints the graph into the off-screen image (as the next paint event does). A peak pick
    // lasts until this paint: unless it was made in the peak list, the list's selection goes
    // back to its first row (ResetPeakListSelection).
    void PaintSecondGraphics();
    // Asks for a paint of the graph at the next turn of the event loop; a feedback paint made
    // before it (ShowFeedback, which paints at once) paints the graph first instead of using up
    // the queued paint with the old picture.
    void Redraw();
    std::function<void()> ResetPeakListSelection;
    // A double click (zoom out).
    std::function<void()> DoubleClicked;
    // Where the pattern graphs take the selected candidate and pattern rows from.
    std::function<SecondGraphRequest()> RequestSource;
    // Darkens the last picture one step and shows it (the closing animation).
    void FadeOut();
    bool ShowStoredPicture = false;

    // Mouse feedback drawn over the picture without painting the graph again: the rubber band
    // (dotted), the hairline and the marks of picked peaks. Every paint of the graph wipes them,
    // as it wipes a pick. ShowFeedback shows the picture with the feedback now.
    void SetBand(const std::optional<TRect>& Band) { band_ = Band; }
    void SetHairline(const std::optional<VerticalMark>& Line) { hairline_ = Line; }
    void SetPickMarks(std::vector<VerticalMark> Marks) { marks_ = std::move(Marks); }
    void ClearFeedback();
    void ShowFeedback();
    const std::optional<TRect>& Band() const { return band_; }
    const std::optional<VerticalMark>& Hairline() const { return hairline_; }
    const std::vector<VerticalMark>& PickMarks() const { return marks_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Document& doc_;
    GraphicsViewState& state_;
    QImage bitmap_;
    TRect overviewFrame_;
    std::optional<TRect> band_;
    std::optional<VerticalMark> hairline_;
    std::vector<VerticalMark> marks_;
    bool feedbackOnly_ = false;
    bool stale_ = false;  // a paint of the graph was asked for (Redraw)
};

}  // namespace qv

#pragma once
// The secondary graphics ("Additional Graphics") of a document window: paints the graph of the
// document's secondary-graph style into one off-screen image (resized, not re-created, at each
// paint; following the device pixel ratio) and copies it to the widget in one step. Also renders
// the same graph into any paint device.
#include <functional>

#include <QImage>
#include <QWidget>

#include "document/Document.h"
#include "graphics/SecondaryGraphs.h"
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
    std::function<void()> ResetPeakListSelection;
    // A double click (zoom out).
    std::function<void()> DoubleClicked;
    // Where the pattern graphs take the selected candidate and pattern rows from.
    std::function<SecondGraphRequest()> RequestSource;
    // Darkens the last picture one step and shows it (the closing animation).
    void FadeOut();
    bool ShowStoredPicture = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Document& doc_;
    GraphicsViewState& state_;
    QImage bitmap_;
    TRect overviewFrame_;
};

}  // namespace qv

#pragma once
// The feedback of the main graphics' mouse drawn over a copy of the off-screen picture: the
// rubber band in the colours of an erasable pen (black, or white on a black background), the
// hairline and spectral lines, the dragged data or base point, the dragged label with its focus
// rectangle. The picture itself is never drawn again for it.
#include <QPainter>
#include <QRegion>

#include "graphics/MainGraphicsMouse.h"

namespace qv {

struct MouseOverlay {
    std::vector<FeedbackLine> Lines;
    std::vector<FeedbackCircle> Circles;
    std::optional<TRect> RubberBand;
    bool RubberBandSolid = false;
    std::optional<FeedbackLabel> Label;
    bool Empty() const { return Lines.empty() && Circles.empty() && !RubberBand && !Label; }
};

// The overlay a feedback sets (only when it sets one).
MouseOverlay OverlayOf(const MouseFeedback& Feedback);
// The pixels Overlay covers (each line, circle and band edge on its own), where the view
// repaints when it changes.
QRegion OverlayRegion(const MouseOverlay& Overlay);
// Paints Overlay with Painter; BackColor (0x00BBGGRR) decides the rubber band's pen.
void PaintMouseOverlay(QPainter& Painter, const MouseOverlay& Overlay, std::int32_t BackColor);

}  // namespace qv

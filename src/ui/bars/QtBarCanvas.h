#pragma once
// The canvas item controls paint on, over the bar window's painter and the shared bar drawing.
#include <QFont>

#include "bars/BarControlHost.h"
#include "ui/bars/BarDrawing.h"

class QPainter;

namespace qv {

class TCustomuxBarControl;

class QtBarCanvas : public BarCanvas {
public:
    QtBarCanvas(QPainter& Painter, const TCustomuxBarControl& Window);
    void Fill(TRect R, BarBrush Brush) override;
    void Frame(TRect R, BarBrush Brush) override;
    void ThinEdge(TRect R, bool Sunken) override;
    void EtchedLine(int X, int Top, int Bottom) override;
    void LoweredFrame(TRect R, bool Flat) override;
    void GlyphCell(const BarGlyphCellRequest& Request) override;
    void MenuRow(const BarMenuRowRequest& Request) override;
    void Caption(const BarCaptionRequest& Request) override;
    void Arrow(const BarArrowRequest& Request) override;

    const BarDrawColours& Colours() const { return colours_; }
    // The painter and the window, for controls that paint text and colours of their own.
    QPainter& Painter() const { return *painter_; }
    const TCustomuxBarControl& Window() const { return *window_; }

private:
    BarGlyphSource GlyphOf(const TuxBarItemControl* Control) const;

    QPainter* painter_;
    const TCustomuxBarControl* window_;
    BarDrawColours colours_;
};

}  // namespace qv

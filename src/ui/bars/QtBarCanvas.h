#pragma once
// The canvas item controls paint on, over the bar window's painter and the shared bar drawing.
#include <QBrush>
#include <QFont>

#include <functional>
#include <string>
#include <vector>

#include "bars/BarControlHost.h"
#include "ui/bars/BarDrawing.h"

class QPainter;

namespace qv {

class TCustomuxBarControl;

// What the canvas takes of the bar window it paints in (the window fills it for each paint).
struct BarCanvasWindow {
    const TCustomuxBarControl* Window = nullptr;
    BarDrawColours Colours;
    std::function<QBrush(BarBrush)> BrushOf;
    const std::vector<std::string>* Images = nullptr;  // the keys of the window's image list
    int GlyphSize = 16;
    int FontPointSize = 0;
    QFont Font;
};

class QtBarCanvas : public BarCanvas {
public:
    QtBarCanvas(QPainter& Painter, BarCanvasWindow Window);
    void Fill(TRect R, BarBrush Brush) override;
    void Frame(TRect R, BarBrush Brush) override;
    void ThinEdge(TRect R, bool Sunken) override;
    void EtchedLine(int X, int Top, int Bottom) override;
    void LoweredFrame(TRect R, bool Flat) override;
    void GlyphCell(const BarGlyphCellRequest& Request) override;
    void MenuRow(const BarMenuRowRequest& Request) override;
    void Caption(const BarCaptionRequest& Request) override;
    void Arrow(const BarArrowRequest& Request) override;

    const BarDrawColours& Colours() const { return window_.Colours; }
    // The painter and the window, for controls that paint text and colours of their own.
    QPainter& Painter() const { return *painter_; }
    const TCustomuxBarControl& Window() const { return *window_.Window; }

private:
    BarGlyphSource GlyphOf(const TuxBarItemControl* Control) const;

    QPainter* painter_;
    BarCanvasWindow window_;
};

}  // namespace qv

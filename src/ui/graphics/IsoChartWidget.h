#pragma once
// The isolines chart on screen: our IsoChartEngine behind a QWidget. Every call of the chart
// interface goes to the engine and, unless the chart is batched, repaints; mouse and key input
// runs the engine's action map. A right-button release asks for the pop-up menu, a double click
// for zooming out.
#include <QWidget>

#include "engines/IsoChartEngine.h"

class QPaintDevice;
class QPainter;

namespace qv {

// Draws the chart on Device at W x H logical pixels (the engine's viewport becomes W x H).
void RenderIsoChart(IsoChartEngine& Engine, QPaintDevice& Device, int W, int H);
void PaintIsoChart(QPainter& Painter, const IsoChartEngine& Engine);

class IsoChartWidget : public QWidget, public IsoChart {
    Q_OBJECT
public:
    explicit IsoChartWidget(QWidget* parent = nullptr);

    IsoChartEngine& Engine() { return engine_; }
    const IsoChartEngine& Engine() const { return engine_; }

    // --- IsoChart -----------------------------------------------------------------------------------
    void SetMeshed(bool On) override { engine_.SetMeshed(On), Changed(); }
    void SetShaded(bool On) override { engine_.SetShaded(On), Changed(); }
    void SetZoned(bool On) override { engine_.SetZoned(On), Changed(); }
    void SetContoured(bool On) override { engine_.SetContoured(On), Changed(); }
    void SetBackColor(std::int32_t Color) override { engine_.SetBackColor(Color), Changed(); }
    void SetBorderStyle(IsoFrame Frame, std::int32_t Style) override { engine_.SetBorderStyle(Frame, Style), Changed(); }
    void SetBorderWidth(IsoFrame Frame, std::int32_t Width) override { engine_.SetBorderWidth(Frame, Width), Changed(); }
    void SetInteriorColor(IsoFrame Frame, std::int32_t Color) override { engine_.SetInteriorColor(Frame, Color), Changed(); }
    void SetIsBatched(bool On) override { engine_.SetIsBatched(On), Changed(); }
    void SetDataBatched(bool On) override { engine_.SetDataBatched(On), Changed(); }
    void SetDataLayout(std::int32_t Layout) override { engine_.SetDataLayout(Layout), Changed(); }
    void SetXOrigin(double X) override { engine_.SetXOrigin(X), Changed(); }
    void SetXStep(double Step) override { engine_.SetXStep(Step), Changed(); }
    void SetYOrigin(double Y) override { engine_.SetYOrigin(Y), Changed(); }
    void SetYStep(double Step) override { engine_.SetYStep(Step), Changed(); }
    void SetColumnCount(std::int32_t Count) override { engine_.SetColumnCount(Count), Changed(); }
    void SetRowCount(std::int32_t Count) override { engine_.SetRowCount(Count), Changed(); }
    void SetValue(std::int32_t Column, std::int32_t Row, double Z) override { engine_.SetValue(Column, Row, Z), Changed(); }
    void SetMeshBottomColor(std::int32_t Color) override { engine_.SetMeshBottomColor(Color), Changed(); }
    void SetMeshTopColor(std::int32_t Color) override { engine_.SetMeshTopColor(Color), Changed(); }
    void SetShadedBottomColor(std::int32_t Color) override { engine_.SetShadedBottomColor(Color), Changed(); }
    void SetShadedTopColor(std::int32_t Color) override { engine_.SetShadedTopColor(Color), Changed(); }
    void LoadContourStyles(const std::string& FileName) override { engine_.LoadContourStyles(FileName), Changed(); }
    void ResetContourStyles() override { engine_.ResetContourStyles(), Changed(); }
    void SetAxisTitle(IsoAxis Axis, const std::string& Title) override { engine_.SetAxisTitle(Axis, Title), Changed(); }
    void SetAxisTickLimit(IsoAxis Axis, std::int32_t Ticks) override { engine_.SetAxisTickLimit(Axis, Ticks), Changed(); }
    void ResetActionMaps() override { engine_.ResetActionMaps(); }
    void AddActionMap(std::int32_t Message, std::int32_t Modifier, std::int32_t KeyCode, std::int32_t Action) override {
        engine_.AddActionMap(Message, Modifier, KeyCode, Action);
    }
    void CallAction(std::int32_t Action, std::int32_t X, std::int32_t Y) override {
        engine_.CallAction(Action, X, Y), Changed();
    }

signals:
    // Right button released at GlobalPos: the graphics' pop-up menu.
    void ContextMenuRequested(QPoint GlobalPos);
    void DoubleClicked();

protected:
    // The chart covers its parent: it follows the parent's size.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Changed() {
        if (!engine_.Batched()) update();
    }
    void Input(std::int32_t Message, std::int32_t Modifier, std::int32_t KeyCode, QPoint At);

    IsoChartEngine engine_;
};

}  // namespace qv

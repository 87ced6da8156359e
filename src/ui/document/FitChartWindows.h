#pragma once
// The two small chart windows of a document: "R-values", beside the document while a profile fit
// runs, and the modal "Temperature Profile" of the scan list. Both paint a scene of
// graphics/FitCharts.h; the rules live there.
#include <vector>

#include <QDialog>
#include <QWidget>

#include "document/RValueSeries.h"
#include "graphics/Scene.h"

class QPainter;
class QPushButton;
class QRectF;

namespace qv {

// "R-values": a sizeable tool window that stays on top, white, drawn whole. Its place and size
// come from the user settings when it is shown and go back to them when it is closed.
class RValuesWindow final : public QWidget {
    Q_OBJECT
public:
    explicit RValuesWindow(QWidget* Owner);
    // The samples to draw (owned by the running fit); repaints.
    void SetSamples(const RValueSeries* Samples);
    const RValueSeries* Samples() const { return samples_; }
    // The chart as the next paint draws it.
    QImage Render() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const RValueSeries* samples_ = nullptr;
};

// "Temperature Profile": the measurement temperature of each scan against the scan number, with
// "Close", "&Copy To Clipboard" and "&Print..." (enabled only with an installed printer).
class TemperatureProfileWindow final : public QDialog {
    Q_OBJECT
public:
    TemperatureProfileWindow(const std::vector<float>& Temperatures, const QString& Title, QWidget* Parent = nullptr);

    // The size of the chart's drawing: the chart area on the screen, or the printing size.
    QSize ChartSize(bool ForPrinting) const;
    // Draws the chart as lines and text, its drawing of ChartSize stretched onto Target: with the
    // screen fonts or with the printing fonts (12 pt). The texts are laid out once for the drawing,
    // whatever the painter's device, so a print and a picture show the screen's layout.
    void DrawChart(QPainter& Painter, const QRectF& Target, bool ForPrinting) const;
    // The chart drawn at its drawing's size (screen fonts) or at the printing size (12 pt).
    QImage Render(bool ForPrinting) const;
    void CopyToClipboard() const;
    void Print();
    QPushButton* PrintButton() const { return print_; }

private:
    class ChartArea;
    std::vector<float> temperatures_;
    QString title_;
    ChartArea* area_ = nullptr;
    QPushButton* print_ = nullptr;
};

}  // namespace qv

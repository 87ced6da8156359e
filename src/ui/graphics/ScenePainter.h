#pragma once
// Draws a Scene of the document graphics with a QPainter on any paint device (the window's
// off-screen image, a QImage, a printer, an SVG generator or a QPicture), and measures texts for
// the scene builders with the device's font metrics.
#include <QFont>

#include "graphics/Scene.h"

class QPainter;
class QPaintDevice;

namespace qv {

QFont ToQFont(const SceneFont& font);

class QtTextMetrics : public TextMetrics {
public:
    explicit QtTextMetrics(QPaintDevice* Device) : device_(Device) {}
    std::int32_t TextWidth(const std::string& text, const SceneFont& font) const override;
    std::int32_t TextHeight(const SceneFont& font) const override;
    std::int32_t TextAscent(const SceneFont& font) const override;

private:
    QPaintDevice* device_;
};

// Fills the background when the scene asks for it and draws every item in order.
void PaintScene(QPainter& Canvas, const Scene& Scene);

}  // namespace qv

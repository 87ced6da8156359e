#pragma once
// Small helpers of the window tests: a mouse event sent straight to a widget, the count of the
// pixels of one colour in a picture, and a picture of a widget to look at.
#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace qv::test {

// A mouse event of the type at the point (widget coordinates): button is the one that changes,
// held the buttons down afterwards.
inline void Send(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                 Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, keys);
    QApplication::sendEvent(&w, &event);
}

// The number of pixels of the colour in the image.
inline int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

// With QV_SHOT_DIR set (a folder), the widget is written there as <name>.png.
inline void Shot(QWidget& w, const char* name) {
    if (const char* out = std::getenv("QV_SHOT_DIR")) w.grab().save(QString("%1/%2.png").arg(out, name));
}

}  // namespace qv::test

#pragma once
// Helpers of the bar window tests: where to click a rectangle, and an input environment that
// knows one bar window.
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "bars/NoBarInput.h"
#include "core/Rect.h"

namespace qv {

// The centre of R, where a test clicks it.
inline QPoint Centre(const TRect& R) { return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

namespace test {

// The bar windows as the routing sees them: the one toolbar `bar`, by its place on the screen. A
// point on it is over an item control; every other point is outside the open menus.
struct OneBarInput : NoBarInput {
    QWidget* bar = nullptr;
    bool OnBar(BarPoint P) const {
        return bar != nullptr && QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).contains(QPoint(P.X, P.Y));
    }
    bool OutsideOpenMenus(BarPoint P) const override { return !OnBar(P); }
    bool OverItemControl(BarPoint P) const override { return OnBar(P); }
};

}  // namespace test
}  // namespace qv

#pragma once
// Bar windows (toolbars, menus, drop-down lists) carry a mark, so that the bars' event filter lets
// input to them pass while a manager customises.
#include <QVariant>
#include <QWidget>

namespace qv {

inline void MarkAsBarWindow(QWidget& Window) { Window.setProperty("qvBarWindow", true); }

// Widget or one of its parents up to its window carries the mark.
inline bool IsInBarWindow(const QWidget* Widget) {
    for (const QWidget* w = Widget; w != nullptr; w = w->parentWidget()) {
        if (w->property("qvBarWindow").toBool()) return true;
        if (w->isWindow()) break;
    }
    return false;
}

}  // namespace qv

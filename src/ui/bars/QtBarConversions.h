#pragma once
// Conversions between the toolbar framework's plain values and Qt's: rectangles, colours and the
// held modifier keys.
#include <QColor>
#include <QRect>

#include "bars/BarItemLinks.h"
#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

inline QRect ToQRect(const TRect& R) { return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }
inline TRect ToTRect(const QRect& R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }

inline BarRgb RgbOf(const QColor& C) { return {C.red(), C.green(), C.blue()}; }
inline QColor ColourOf(const BarRgb& C) { return QColor(C.R, C.G, C.B); }

// The shift state of the held modifiers.
inline BarShiftState ShiftOf(Qt::KeyboardModifiers M) {
    BarShiftState s = 0;
    if (M & Qt::ShiftModifier) s |= ssShift;
    if (M & Qt::AltModifier) s |= ssAlt;
    if (M & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

}  // namespace qv

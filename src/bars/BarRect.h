#pragma once
// Rectangle helpers of the toolbar framework: size, emptiness, hit test and shrinking of a TRect.
#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

inline int RectWidth(const TRect& R) { return R.Right - R.Left; }
inline int RectHeight(const TRect& R) { return R.Bottom - R.Top; }
inline bool RectEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }
// Whether P lies in R: the left and top edges belong to it, the right and bottom edges do not.
inline bool RectContains(const TRect& R, BarPoint P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}
inline TRect RectShrunk(TRect R, int By) { return {R.Left + By, R.Top + By, R.Right - By, R.Bottom - By}; }

}  // namespace qv

#pragma once
// The cursor modes of a document window's graphics and the display switches of the View menu:
// zoom or select, writing and erasing lettering, the 3D view's angle and depth adjustment, the
// hairline cursor and the spectral-lines overlay. Each changes the document only; the window sets
// the cursors (GraphicsCursorOf) and redraws where the result says so.
#include <cstdint>

#include "document/Document.h"

namespace qv {

// The cursors of the two graphics areas.
enum class GraphicsCursorKind : std::uint8_t { Zoom, Select, Text, Erase, MoveXY, MoveZ };

// The main graphics' cursor for the document's modes: text, eraser, 3D angle, 3D depth, then
// zoom or select.
GraphicsCursorKind MainGraphicsCursorOf(const Document& doc);

// Zoom <-> select. Into select mode the insert-peak mode ends; into zoom mode both 3D adjust
// modes end. True when the main graphics must be painted again (into select mode).
bool ToggleZoomMode(Document& doc);
// "Write Text Mode" and "Eraser Text Mode": each flips its mode; switching one on switches the
// other off.
void ToggleTextMode(Document& doc);
void ToggleEraserMode(Document& doc);
// "3D Adjust Angle Mode" and "3D Adjust Depth Mode": switching one on switches the other off and
// leaves zoom mode; switching it off returns to zoom mode.
void Toggle3DMoveXYMode(Document& doc);
void Toggle3DMoveZMode(Document& doc);
// "Hairline Cursor": CROSS flipped.
void ToggleShowCross(Document& doc);
// "&Spectral Lines": the overlay flipped. True when it was switched off (the status panel of the
// line positions is emptied and the overlay wiped).
bool ToggleSpectralLines(Document& doc);

}  // namespace qv

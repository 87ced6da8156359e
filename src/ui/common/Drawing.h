#pragma once
// Drawing routines shared by the document graphics, the anchor-scan tools and the search-match
// dialogs: the self-erasing selection frame of a text annotation, engraved (embossed) text,
// fading an image step by step, and the colour depth of the screen. The coordinate arithmetic
// behind them is in core/GraphicsCoordinates.h.
#include <cstdint>

#include <QString>

#include "core/Rect.h"

class QImage;
class QPainter;

namespace qv {

// Draws the frame of a selected annotation by inverting the pixels under it, so that drawing it
// a second time removes it (each pixel of frame and grips is inverted once). The rectangle is shrunk by Inset on each side (Inset 0: by 1 on the
// left and top only); the frame is a 1-pixel outline. Grips (8 x 8 squares centred 4 pixels
// inside the frame, SelectionGripRect) sit at the middles of the left and right edges, and with
// WithCornerGrips also at the corners and the middles of the top and bottom edges. On a device
// that cannot invert (a picture, which records for other devices, a printer, a vector file) the frame is drawn black and the grips
// are hatched. The painter's state is restored afterwards.
void DrawSelectionFrame(QPainter& Canvas, const TRect& Rect, bool WithCornerGrips, std::int32_t Inset);

// Draws the text with a transparent background at (X + 1, Y + 1) in the palette's button
// highlight colour and then at (X, Y) in its button shadow colour; (X, Y) is the top left of the
// text.
void DrawEngravedText(QPainter& Canvas, const QString& Text, std::int32_t X, std::int32_t Y);

// Darkens an image one step: it becomes 24-bit RGB and every colour byte above 11 is lowered by
// 12, every other one set to 0. Menus call it repeatedly to fade images out.
void FadeBitmap(QImage& Bitmap);
// FadeBitmap for a window's stored picture, keeping its device pixel ratio; false when there is
// no picture.
bool FadePicture(QImage& Picture);

// The colour depth of the primary screen in bits per pixel; 0 without a screen.
std::int32_t ScreenBitsPerPixel();

}  // namespace qv

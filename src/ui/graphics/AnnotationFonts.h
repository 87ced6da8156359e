#pragma once
// The device side of the annotation texts: the font of a line and its measured extent, and
// whether a face can be drawn rotated.
#include <QFont>
#include <QString>

#include "graphics/TextAnnotations.h"

class QPaintDevice;

namespace qv {

// The font a line is drawn with: its face, height (pixels; negative: character height) and
// attributes.
QFont AnnotationFont(const TTextLine& Line);
// Measures lines on Device (its resolution counts).
TTextMeasurer AnnotationMeasurer(QPaintDevice* Device);
// True when Face is an outline font of the system (only those are drawn rotated).
bool IsTrueTypeFont(const QString& Face);

}  // namespace qv

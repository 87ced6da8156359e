#include "graphics/CursorModes.h"

namespace qv {

GraphicsCursorKind MainGraphicsCursorOf(const Document& doc) {
    if (doc.TextMode) return GraphicsCursorKind::Text;
    if (doc.EraserMode) return GraphicsCursorKind::Erase;
    if (doc.Adjust3DAngle) return GraphicsCursorKind::MoveXY;
    if (doc.Adjust3DDepth) return GraphicsCursorKind::MoveZ;
    return doc.ZoomMode ? GraphicsCursorKind::Zoom : GraphicsCursorKind::Select;
}

bool ToggleZoomMode(Document& doc) {
    doc.ZoomMode = !doc.ZoomMode;
    if (!doc.ZoomMode) {
        doc.InsertReflectionMode = false;
        return true;
    }
    doc.Adjust3DAngle = doc.Adjust3DDepth = false;
    return false;
}

void ToggleTextMode(Document& doc) {
    doc.TextMode = !doc.TextMode;
    if (doc.TextMode) doc.EraserMode = false;
}

void ToggleEraserMode(Document& doc) {
    doc.EraserMode = !doc.EraserMode;
    if (doc.EraserMode) doc.TextMode = false;
}

void Toggle3DMoveXYMode(Document& doc) {
    doc.Adjust3DAngle = !doc.Adjust3DAngle;
    if (doc.Adjust3DAngle) doc.Adjust3DDepth = false;
    doc.ZoomMode = !doc.Adjust3DAngle;
}

void Toggle3DMoveZMode(Document& doc) {
    doc.Adjust3DDepth = !doc.Adjust3DDepth;
    if (doc.Adjust3DDepth) doc.Adjust3DAngle = false;
    doc.ZoomMode = !doc.Adjust3DDepth;
}

void ToggleShowCross(Document& doc) { doc.Options.CROSS = !doc.Options.CROSS; }

bool ToggleSpectralLines(Document& doc) {
    doc.SpectralLinesOn = !doc.SpectralLinesOn;
    return !doc.SpectralLinesOn;
}

}  // namespace qv

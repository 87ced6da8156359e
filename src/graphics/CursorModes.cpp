#include "graphics/CursorModes.h"

namespace qv {

GraphicsCursorKind MainGraphicsCursorOf(const Document& doc) {
    if (doc.TextMode()) return GraphicsCursorKind::Text;
    if (doc.EraserMode()) return GraphicsCursorKind::Erase;
    if (doc.Adjust3DAngle()) return GraphicsCursorKind::MoveXY;
    if (doc.Adjust3DDepth()) return GraphicsCursorKind::MoveZ;
    return doc.ZoomMode ? GraphicsCursorKind::Zoom : GraphicsCursorKind::Select;
}

bool ToggleZoomMode(Document& doc) {
    doc.ZoomMode = !doc.ZoomMode;
    if (!doc.ZoomMode) {
        doc.InsertReflectionMode = false;
        return true;
    }
    doc.Adjust3DMode = Adjust3D::None;
    return false;
}

void ToggleTextMode(Document& doc) {
    doc.TextCursor = doc.TextMode() ? TextTool::None : TextTool::Write;
}

void ToggleEraserMode(Document& doc) {
    doc.TextCursor = doc.EraserMode() ? TextTool::None : TextTool::Erase;
}

void Toggle3DMoveXYMode(Document& doc) {
    doc.Adjust3DMode = doc.Adjust3DAngle() ? Adjust3D::None : Adjust3D::Angle;
    doc.ZoomMode = !doc.Adjust3DAngle();
}

void Toggle3DMoveZMode(Document& doc) {
    doc.Adjust3DMode = doc.Adjust3DDepth() ? Adjust3D::None : Adjust3D::Depth;
    doc.ZoomMode = !doc.Adjust3DDepth();
}

void ToggleShowCross(Document& doc) { doc.Options.CROSS = !doc.Options.CROSS; }

bool ToggleSpectralLines(Document& doc) {
    doc.SpectralLinesOn = !doc.SpectralLinesOn;
    return !doc.SpectralLinesOn;
}

}  // namespace qv

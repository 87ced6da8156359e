// The routes of the view and display commands that change how the active document is shown: the
// cursor modes (zoom and select, text and eraser, the two 3D modes), the hairline, the line type,
// the maximum scale, 3D transparency, the x-axis unit, counts per second, the peak and residue
// displays and the spectral lines.
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "graphics/CursorModes.h"
#include "graphics/ViewNavigation.h"
#include "graphics/ViewModel.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/graphics/GraphicsView.h"

namespace qv {

void ActionListMain::CreateViewCommandRoutes() {
    // Zoom and select are the two states of one flag: each command switches only into its own.
    const auto toggleZoom = [](DocumentWindow& w) {
        const bool repaint = qv::ToggleZoomMode(w.Controller().Doc());
        w.Graphics().UpdateCursors();
        if (repaint && w.Graphics().Main() != nullptr) w.Graphics().Main()->update();
    };
    RouteDocument("actSetZoomMode", [toggleZoom](DocumentWindow& w) {
        if (!w.Doc().ZoomMode) toggleZoom(w);
    });
    RouteDocument("actSetSelectMode", [toggleZoom](DocumentWindow& w) {
        if (w.Doc().ZoomMode) toggleZoom(w);
    });
    // A change of the document, then the refresh of the window it needs.
    const auto routeChange = [this](std::string_view name, void (*change)(Document&),
                                    void (DocumentGraphics::*refresh)()) {
        RouteDocument(name, [change, refresh](DocumentWindow& w) {
            change(w.Controller().Doc());
            (w.Graphics().*refresh)();
        });
    };
    // The other cursor modes: switched, then both graphics take their cursors.
    const auto routeCursorMode = [&routeChange](std::string_view name, void (*change)(Document&)) {
        routeChange(name, change, &DocumentGraphics::UpdateCursors);
    };
    routeCursorMode("actSetTextMode", [](Document& d) { qv::ToggleTextMode(d); });
    routeCursorMode("actSetEraserMode", [](Document& d) { qv::ToggleEraserMode(d); });
    routeCursorMode("actSet3DMoveXY", [](Document& d) { qv::Toggle3DMoveXYMode(d); });
    routeCursorMode("actSet3DMoveZ", [](Document& d) { qv::Toggle3DMoveZMode(d); });
    // "&Spectral Lines": switched off, the line positions and the overlay go.
    RouteDocument("actSpectralLines", [this](DocumentWindow& w) {
        if (!qv::ToggleSpectralLines(w.Controller().Doc())) return;
        main_.SetHintText({});
        if (w.Graphics().Main() != nullptr) w.Graphics().Main()->update();
    });

    // Options of the document that the graphics show: changed, then both areas are redrawn.
    const auto routeOption = [&routeChange](std::string_view name, void (*change)(Document&)) {
        routeChange(name, change, &DocumentGraphics::Redraw);
    };
    routeOption("actSetShowCross", [](Document& d) { qv::ToggleShowCross(d); });
    routeOption("actSetLineType", [](Document& d) { qv::ToggleLineType(d); });
    routeOption("actSetMaximumScale", [](Document& d) { qv::ToggleMaximumScale(d); });
    routeOption("actSet3DTransparent", [](Document& d) { qv::Toggle3DTransparent(d); });
    routeOption("actSetXAxis", [](Document& d) { CycleXAxis(d); });
    routeOption("actSetThetaXAxis", [](Document& d) { SetXAxisUnit(d, 1); });
    routeOption("actSet2ThetaXAxis", [](Document& d) { SetXAxisUnit(d, 2); });
    routeOption("actSet4ThetaXAxis", [](Document& d) { SetXAxisUnit(d, 3); });
    routeOption("actSetSinSqThetaXAxis", [](Document& d) { SetXAxisUnit(d, 4); });
    routeOption("actSetDSpacingXAxis", [](Document& d) { SetXAxisUnit(d, 5); });
    routeOption("actSetCPS", [](Document& d) { ToggleCPS(d); });
    routeOption("actSetShowPeaks", [](Document& d) { d.Options.PEAKDISPLAY = NextDisplayStep(d.Options.PEAKDISPLAY); });
    routeOption("actShowPeaksInsideAndOutside", [](Document& d) { d.Options.PEAKDISPLAY = 0; });
    routeOption("actShowPeaksInside", [](Document& d) { d.Options.PEAKDISPLAY = 1; });
    routeOption("actShowPeaksOutside", [](Document& d) { d.Options.PEAKDISPLAY = 2; });
    routeOption("actHidePeaks", [](Document& d) { d.Options.PEAKDISPLAY = 3; });
    routeOption("actShowResidual", [](Document& d) { d.Options.RESIDUEDISPLAY = NextDisplayStep(d.Options.RESIDUEDISPLAY); });
    routeOption("actNoResidueDisplay", [](Document& d) { d.Options.RESIDUEDISPLAY = 0; });
    routeOption("actResidueInMainGraphics", [](Document& d) { d.Options.RESIDUEDISPLAY = 1; });
    routeOption("actResidueInSecondGraphics", [](Document& d) { d.Options.RESIDUEDISPLAY = 2; });
    routeOption("actResidueInBothGraphics", [](Document& d) { d.Options.RESIDUEDISPLAY = 3; });
}

}  // namespace qv

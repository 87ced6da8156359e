// The routes of the view and display commands that change how the active document is shown: the
// cursor modes (zoom and select, text and eraser, the two 3D modes), the hairline, the x-axis
// unit, counts per second, the peak and residue displays and the spectral lines.
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "graphics/CursorModes.h"
#include "graphics/ViewModel.h"
#include "ui/document/DocumentWindow.h"

namespace qv {

void ActionListMain::CreateViewCommandRoutes() {
    // Zoom and select are the two states of one flag: each command switches only into its own.
    RouteDocument("actSetZoomMode", [](DocumentWindow& w) {
        if (!w.Doc().ZoomMode) w.ToggleZoomMode();
    });
    RouteDocument("actSetSelectMode", [](DocumentWindow& w) {
        if (w.Doc().ZoomMode) w.ToggleZoomMode();
    });
    RouteDocument("actSetTextMode", [](DocumentWindow& w) { w.ToggleTextMode(); });
    RouteDocument("actSetEraserMode", [](DocumentWindow& w) { w.ToggleEraserMode(); });
    RouteDocument("actSet3DMoveXY", [](DocumentWindow& w) { w.Toggle3DMoveXYMode(); });
    RouteDocument("actSet3DMoveZ", [](DocumentWindow& w) { w.Toggle3DMoveZMode(); });
    RouteDocument("actSetShowCross", [](DocumentWindow& w) { w.ToggleShowCross(); });
    RouteDocument("actSpectralLines", [](DocumentWindow& w) { w.ToggleSpectralLines(); });

    // Options of the document that the graphics show: changed, then both areas are redrawn.
    const auto routeOption = [this](std::string_view name, void (*change)(Document&)) {
        RouteDocument(name, [change](DocumentWindow& w) {
            change(w.Controller().Doc());
            w.RedrawGraphics();
        });
    };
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

#pragma once
// An input environment with no bars, no keys held and no capture: for tests whose filters or
// routers must exist but should find nothing to route.
#include <vector>

#include "bars/BarRouting.h"

namespace qv::test {

struct NoBarInput : BarInputEnvironment {
    TuxBarManager* KeystrokeManager() override { return nullptr; }
    std::vector<BarLinksPort*> Bars(TuxBarManager&) override { return {}; }
    BarWindowPort* MainMenuWindow(TuxBarManager&) override { return nullptr; }
    bool FocusedPopupShortCut(int) override { return false; }
    bool FocusedPopupAtKeyboard() override { return false; }
    bool PopupAtMouse(BarPoint) override { return false; }
    bool AnyKeyDown() const override { return false; }
    bool IsKeyDown(int) const override { return false; }
    bool ShiftDown() const override { return false; }
    bool CtrlDown() const override { return false; }
    bool AltDown() const override { return false; }
    bool SomeWindowHasCapture() const override { return false; }
    bool OutsideOpenMenus(BarPoint) const override { return true; }
    bool OverItemControl(BarPoint) const override { return false; }
    bool SubMenuOpening() const override { return false; }
    bool WindowUnderMouseHidden(BarPoint) const override { return false; }
};

}  // namespace qv::test

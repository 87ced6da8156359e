/*
 * Sets the bar manager's style from the stored setting, then, if the stored layout belongs to
 * another product version, resets the named bars from one shared designed copy.
 */
#include "commands/BarStartup.h"

#include <functional>
#include <memory>

#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "core/Product.h"

namespace qv {

void ApplyBarStyle(TuxBarManager& Manager, EnmToolbarDrawStyle DrawStyle) {
    switch (DrawStyle) {
        case tdStandard:
            Manager.SetStyle(bmsStandard);
            break;
        case tdEnhanced:
            Manager.SetStyle(bmsEnhanced);
            break;
        case tdFlat:
            Manager.SetStyle(bmsFlat);
            break;
    }
}

void ApplyBarSettings(TuxBarManager& Manager, EnmToolbarDrawStyle DrawStyle, std::string_view StoredVersion,
                      bool LayoutStored) {
    ApplyBarStyle(Manager, DrawStyle);
    if (StoredVersion == kProductVersion || !LayoutStored) return;
    // The design is read once for all the bars reset (reading it builds the whole bar model).
    const std::function<std::unique_ptr<TuxBarManager>()>& readOriginal = Manager.Bars().ReadOriginalBars;
    // Filled at the first named bar the manager has and shared by the later ones; if none is
    // found, no model is built.
    std::unique_ptr<TuxBarManager> designed;
    for (std::string_view name : kBarsResetOnNewVersion) {
        TuxBar* bar = Manager.FindBar(name);
        if (bar == nullptr) continue;
        if (!designed && readOriginal) designed = readOriginal();
        // With no reader set, or a null result from it, there is nothing to reset from, so the
        // loop ends.
        if (!designed) return;
        bar->Reset(*designed);
    }
}

}  // namespace qv

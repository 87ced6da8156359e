#include "commands/BarStartup.h"

#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "core/Product.h"

namespace qv {

void ApplyBarSettings(TuxBarManager& Manager, EnmToolbarDrawStyle DrawStyle, std::string_view StoredVersion) {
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
    if (StoredVersion == kProductVersion) return;
    for (std::string_view name : kBarsResetOnNewVersion)
        if (TuxBar* bar = Manager.FindBar(name)) bar->Reset();
}

}  // namespace qv

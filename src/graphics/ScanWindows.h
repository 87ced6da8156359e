#pragma once
// Small rules about the views and a scan's displayed window that the navigation and the mouse
// code of the main and secondary graphics share.
#include <cstdint>

#include "core/Rounding.h"
#include "document/Document.h"
#include "document/ViewSwitch.h"  // IsMultiScanView

namespace qv {


// The scan's point count and first index recomputed from its window STARTPOSITION..ENDPOSITION;
// nothing for a step of 0.
inline void RecountWindow(TMeasurementParameter& s) {
    if (!(s.STEP > 0)) return;
    s.NOOFDATAPOINTS = RoundToInt32((static_cast<double>(s.ENDPOSITION) - s.STARTPOSITION) / s.STEP) + 1;
    s.ADDON = RoundToInt32((static_cast<double>(s.STARTPOSITION) - s.STARTPOSITIONORG) / s.STEP);
}

}  // namespace qv

#pragma once
// The stick diagrams of the peak list and the accepted reference patterns: the pattern view (main
// view 4: the peaks in the top strip, one strip per visible pattern below, over TMIN..TMAX) and
// the pattern graphs of the secondary area (separate patterns, all in one, compare mode, and the
// pattern view over the main view's window).
#include <cstdint>

#include "document/Document.h"
#include "graphics/Scene.h"

namespace qv {

struct PatternGraphRequest {
    std::int32_t W = 0, H = 0;
    bool ToMetafile = false;
    std::int32_t PreviewColor = 8421504;  // user setting "IPreview Color"
    // The candidate selected in the candidate grid and the pattern selected in the pattern grid
    // (0-based), -1 for none; whether the pattern grid was the last of the two to have the focus.
    std::int32_t SelectedCandidate = -1;
    std::int32_t SelectedPattern = -1;
    bool PatternListFocused = false;
    // The rows selected in the pattern grid (1-based; none when the first is above the last): on
    // the screen the pattern view marks their strips.
    std::int32_t SelectedPatternFirst = 0, SelectedPatternLast = -1;
};

// Lays out the pattern view. TMIN and TMAX are first kept within 1..179. False, with nothing
// drawn, without a visible accepted pattern (the caller shows the analyze view instead).
bool BuildPatternView(Scene& scene, const TextMetrics& metrics, Document& doc, const PatternGraphRequest& request);

// The accepted-pattern list's window TMIN..TMAX taken from the main view (analyze view with data:
// the working scan's window; 2D and compare: the multi-scan window; pattern view: kept). False
// in the 3D and isolines views, where the pattern graphs draw nothing.
bool PatternWindowFromMainView(Document& doc);

// Secondary graph 6: the pattern view's strips over the main view's window (no axis, no
// lettering). False when nothing but the background was drawn.
bool BuildSecondPatternView(Scene& scene, const TextMetrics& metrics, Document& doc, const PatternGraphRequest& request);
// Secondary graphs 2 (separate patterns) and 3 (all in one, AllInOne).
bool BuildSecondPatternStrips(Scene& scene, const TextMetrics& metrics, Document& doc,
                              const PatternGraphRequest& request, bool AllInOne);
// Secondary graph 4: residue and peaks above the mid line, the selected reference below it.
bool BuildSecondCompare(Scene& scene, const TextMetrics& metrics, Document& doc, const PatternGraphRequest& request);

}  // namespace qv

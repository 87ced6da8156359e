#pragma once
// The main graphics of a document: the painter of the current main view. A view that cannot be
// shown (the 2D, 3D and compare views with fewer than two visible scans, the pattern view without
// a visible pattern, a mode without a painter) gives way to the analyze view.
#include <cstdint>

#include "document/Document.h"
#include "graphics/AnalyzeView.h"
#include "graphics/Scene.h"

namespace qv {

struct MainGraphicsResult {
    // The view drawn: the document's main view, or the analyze view it fell back to; 0 when the
    // isolines view is shown (its chart draws itself).
    std::uint8_t Drawn = 0;
    // The document was switched to the analyze view.
    bool FellBack = false;
};

MainGraphicsResult BuildMainGraphics(Scene& scene, const TextMetrics& metrics, Document& doc,
                                     const AnalyzeViewRequest& request);

}  // namespace qv

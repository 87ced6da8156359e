/*
 * Paints the document's current main view by handing the scene to that view's builder, and when
 * the builder reports that it drew nothing, clears the scene, moves the document to the analyze
 * view and paints that instead.
 */
#include "graphics/MainGraphics.h"

#include "document/ViewSwitch.h"
#include "graphics/MultiScanViews.h"
#include "graphics/PatternViews.h"

namespace qv {

MainGraphicsResult BuildMainGraphics(Scene& scene, const TextMetrics& metrics, Document& doc,
                                     const AnalyzeViewRequest& request) {
    MainGraphicsResult result;
    scene.SetArea(request.W, request.H, doc.Options.BACKCOLOR, request.ToMetafile);
    const std::uint8_t mode = doc.Views.MainView;
    bool drawn = false;
    switch (mode) {
        case kViewAnalyze: break;
        case kView2D: drawn = Build2DView(scene, metrics, doc, request); break;
        case kView3D:
        case kViewCompare: drawn = Build3DView(scene, metrics, doc, request); break;
        case kViewPattern: {
            PatternGraphRequest p;
            p.W = request.W, p.H = request.H, p.ToMetafile = request.ToMetafile;
            p.PreviewColor = request.PreviewColor;
            p.SelectedCandidate = request.SelectedCandidate;
            p.SelectedPatternFirst = request.SelectedPatternFirst, p.SelectedPatternLast = request.SelectedPatternLast;
            drawn = BuildPatternView(scene, metrics, doc, p);
            break;
        }
        case kViewIsolines: return result;
        default: break;
    }
    if (drawn) {
        result.Drawn = mode;
        return result;
    }
    // The analyze view also arrives here with drawn false, but as its normal path, so FellBack
    // stays false for it.
    if (mode != kViewAnalyze) {
        // No view to show: the analyze view, with the window carried over.
        scene.Items.clear();
        // Only the modes from kView2D to kViewCompare go through SwitchView; for the others just
        // the mode is replaced before the analyze view is built.
        if (mode >= kView2D && mode <= kViewCompare) SwitchView(doc, kViewAnalyze);
        else doc.Views.MainView = kViewAnalyze;
        result.FellBack = true;
    }
    BuildAnalyzeView(scene, metrics, doc, request);
    result.Drawn = kViewAnalyze;
    return result;
}

}  // namespace qv

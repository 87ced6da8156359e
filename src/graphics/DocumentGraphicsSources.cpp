/*
 * Hands the drawing code what the controller holds at the time of the call: a pointer to its label
 * peaks, base points copied into a member buffer, and callbacks that ask the search-match driver.
 * The callbacks test for accepted patterns once, when made, not when called.
 */
#include "graphics/DocumentGraphicsSources.h"

#include "document/DocumentController.h"
#include "refdb/SearchMatch.h"
#include "treatments/CorrectBackground.h"

namespace qv {

const TPSLabelPeaks* DocumentGraphicsSources::PeakLabels() const { return controller_->Doc().LabelPeaksSet.get(); }

const BackgroundBasePoints* DocumentGraphicsSources::RunningBasePoints() {
    const auto* background = dynamic_cast<const TCorrectBackground*>(controller_->Processing().RunningTreatment());
    if (!background) return nullptr;
    // Each successful call refills the same member, so a pointer from an earlier call sees the new
    // contents.
    basePoints_.Indices = background->GetBasePointIndices();
    basePoints_.Intensities = background->GetBasePointIntensities();
    basePoints_.Manual = background->FBasePointsMethod == 1;
    return &basePoints_;
}

std::function<bool(std::int32_t)> DocumentGraphicsSources::ExplainedPoints() const {
    TSearchMatch* driver = controller_->SearchMatch();
    if (!driver || !controller_->Doc().HasAcceptedPatterns()) return {};
    const TMeasurementParameter& scan = controller_->Doc().Scans[0];
    // Captures a raw pointer and a reference, so neither driver nor scan may go before the
    // callback.
    return [driver, &scan](std::int32_t Point) {
        return driver->GetExplainedDataPoint(scan.STARTPOSITIONORG + static_cast<float>(Point) * scan.STEP);
    };
}

std::function<std::vector<std::int32_t>(std::int32_t)> DocumentGraphicsSources::PeakRefPatterns() const {
    TSearchMatch* driver = controller_->SearchMatch();
    if (!driver || !controller_->Doc().HasAcceptedPatterns()) return {};
    return [driver](std::int32_t Peak) { return driver->GetPeakRefPatterns(Peak); };
}

}  // namespace qv

#pragma once
// The peak-search component: finds the peaks of an equidistant powder scan and, unless the caller
// supplies one, its background. `CPeakSearch` holds exactly the members its callers use, in the
// order of the component's interface; `PeakSearchEngine` is our implementation behind it. Tests of
// the callers hand in a recording fake instead.
//
// Method (PeakSearchEngine::ExecuteSearch), deterministic, O(N) for N points at a given step:
//  1. Background (when none is supplied): nodes every k points, k * Step the multiple of the
//     step closest to MaxBaseWidth / 16, each taking the mean of the k counts around it; the
//     means go through the log-log-square-root transform and are clipped by
//     SNIP with decreasing clipping windows p = P .. 1, P = (MaxBaseWidth / 2) / (k * Step), so
//     that every feature narrower than the maximum peak base width is cut away and the minima
//     between the peaks remain (C. G. Ryan, E. Clayton, W. L. Griffin, S. H. Sie,
//     D. R. Cousens, Nucl. Instrum. Methods B 34 (1988) 396; M. Morhac, J. Kliman, V. Matousek,
//     M. Veselsky, I. Turzo, Nucl. Instrum. Methods A 401 (1997) 113). Clipping leaves the nodes
//     on the lower edge of the noise band; they are raised by the median deviation of the counts
//     from them (in standard deviations, taken again without the points more than 3 above). The
//     nodes, linear in between, are the background, returned as the grid (start, k * Step).
//  2. Smoothing window: the full width at half maximum of the strongest net peak, measured on
//     the counts, limited to the tip-width range, gives the half width m of a quadratic
//     Savitzky-Golay window of 2m + 1 points (m >= 2; A. Savitzky, M. J. E. Golay, Anal. Chem.
//     36 (1964) 1627). Smoothed counts and their second derivative come from the same window.
//  3. Peaks are the minima of the smoothed second derivative below zero, each the deepest within
//     m points either side (the second-difference method of M. A. Mariscotti, Nucl. Instrum.
//     Methods 50 (1967) 309); a minimum from which the derivative reaches a deeper value before
//     rising by more than its own noise is a ripple on a deeper peak and no peak of its own.
//     The search runs on the counts and again on sums of 2, 4, 8, ... neighbouring counts (sums
//     of counts keep counting statistics) as long as the window stays below 1.2 x MaxTipWidth,
//     so that peaks much wider than the strongest one are seen too; a peak found on sums counts
//     only when no finer search saw a significant peak within its tip (multi-scale detection as
//     in P. Du, W. A. Kibbe, S. M. Lin, Bioinformatics 22 (2006) 2059). For each peak:
//     - tip width: the distance between the zero crossings of the second derivative on either
//       side (the inflection points, about 0.85 FWHM for a Gaussian); the derivative's fall into
//       a neighbouring peak ends a side early. With Kα2 in the scan (no-Kα2 flag not set) the
//       high-angle side is widened by the unresolved Kα2 line, so the tip width is twice the
//       low-angle half.
//       Peaks whose tip width lies outside MinTipWidth .. MaxTipWidth are not reported.
//     - base width: the distance between the flanking minima of the smoothed counts outside the
//       tip, each side searched at most MaxBaseWidth / 2 from the peak; peaks narrower at the
//       base than MinBaseWidth are not reported.
//     - position by the location type: 0 the top of the smoothed peak (parabola through the
//       highest smoothed point within the tip and its neighbours; a shoulder without a top of
//       its own keeps the derivative's minimum), 1 the minimum of the second derivative
//       (parabola through its three lowest points).
//     - height: smoothed count minus background at the position (net height).
//     - significance: the smaller of the net height over the standard deviation of the smoothed
//       count and the second derivative over its own standard deviation, divided by 3: both the
//       peak's height above the background and its curvature (which a bump on the tail of a
//       strong peak lacks) must stand out of the noise. The deviations come from counting
//       statistics (variance = counts, carried through the filter), raised by the scatter of the
//       counts' second differences when the counts are noisier than Poisson statistics allow
//       (scaled data). Significance 1 is thus the 3-sigma detection limit of counting statistics
//       (L. A. Currie, Anal. Chem. 40 (1968) 586); peaks below the minimum are not reported.
//  With an operation set (SetOperation) the passes show their progress and ask for the stop
//  every few thousand units of work; the results do not depend on it.
//  Widths and positions are in degrees, heights in counts per point. Peaks come in ascending
//  order of position, each inside the scan range. The first value of a peak record is the index
//  of the point nearest to the peak. Every parameter is used: the significance, both tip widths
//  and both base widths as above, the location type, and the no-Kα2 flag.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/DocumentRecords.h"
#include "core/LongOperation.h"

namespace qv {

// The members of the peak-search component that the system calls. Arguments passed by reference
// in the component's interface are references here; a failing member throws.
class CPeakSearch {
public:
    virtual ~CPeakSearch() = default;

    virtual void SetMinSignificance(float Value) = 0;
    virtual void SetMinTipWidth(double Value) = 0;
    virtual void SetMaxTipWidth(double Value) = 0;
    virtual void SetMinBaseWidth(double Value) = 0;
    virtual void SetMaxBaseWidth(double Value) = 0;
    // 0 top of the smoothed peak, 1 minimum of the second derivative.
    virtual void SetPeakLocationType(std::int32_t Value) = 0;
    // Point i lies at Start + i * Step; the number of points sizes the count arrays (all zero).
    virtual void SetScanDescription(double& Start, double& End, double& Step, float& MaxCount, float& MinCount,
                                    std::int32_t& Points) = 0;
    virtual void SetUseBackground(bool Value) = 0;
    virtual void SetNoKAlpha2(bool Value) = 0;
    virtual void SetIntensity(std::int32_t& Index, double Count) = 0;
    virtual void SetBackgroundIntensity(std::int32_t& Index, double Count) = 0;
    virtual void GetBackgroundDescription(double& Start, double& End, double& Step, float& Maximum, float& Minimum,
                                          std::int32_t& Count) = 0;
    virtual void ExecuteSearch() = 0;
    // Peak numbers count from 1; the five values fill one TPeaksInfo in field order.
    virtual void GetPeak(std::int32_t& Number, std::int32_t& FirstValue, float& Height, float& Significance,
                         float& Position, double& TipWidth) = 0;
    virtual void GetPeakCount(std::int32_t& Count) = 0;
    virtual void GetBackgroundIntensity(std::int32_t& Index, double& Value) = 0;
    // Our own addition: the running operation whose progress the search shows and whose stop it
    // asks for (OperationStopped out of ExecuteSearch); none: the search runs to its end.
    virtual void SetOperation(LongOperation* /*Operation*/) {}
};

// Creates our implementation of the component.
std::unique_ptr<CPeakSearch> CreatePeakSearchComponent();

class PeakSearchEngine : public CPeakSearch {
public:
    void SetMinSignificance(float Value) override { minSignificance_ = Value; }
    void SetMinTipWidth(double Value) override { minTipWidth_ = Value; }
    void SetMaxTipWidth(double Value) override { maxTipWidth_ = Value; }
    void SetMinBaseWidth(double Value) override { minBaseWidth_ = Value; }
    void SetMaxBaseWidth(double Value) override { maxBaseWidth_ = Value; }
    void SetPeakLocationType(std::int32_t Value) override { locationType_ = Value; }
    void SetScanDescription(double& Start, double& End, double& Step, float& MaxCount, float& MinCount,
                            std::int32_t& Points) override;
    void SetUseBackground(bool Value) override { useBackground_ = Value; }
    void SetNoKAlpha2(bool Value) override { noKAlpha2_ = Value; }
    void SetIntensity(std::int32_t& Index, double Count) override;
    void SetBackgroundIntensity(std::int32_t& Index, double Count) override;
    void GetBackgroundDescription(double& Start, double& End, double& Step, float& Maximum, float& Minimum,
                                  std::int32_t& Count) override;
    // Refuses (throws) a step that is not positive, widths that are not positive or a minimum
    // tip width not below the maximum; a scan of fewer than five points has no peaks.
    void ExecuteSearch() override;
    void GetPeak(std::int32_t& Number, std::int32_t& FirstValue, float& Height, float& Significance, float& Position,
                 double& TipWidth) override;
    void GetPeakCount(std::int32_t& Count) override { Count = static_cast<std::int32_t>(peaks_.size()); }
    void GetBackgroundIntensity(std::int32_t& Index, double& Value) override;
    void SetOperation(LongOperation* Operation) override { operation_ = Operation; }

private:
    LongOperation* operation_ = nullptr;
    float minSignificance_ = 1.0f;
    double minTipWidth_ = 0.01;
    double maxTipWidth_ = 1.0;
    double minBaseWidth_ = 0.02;
    double maxBaseWidth_ = 2.0;
    std::int32_t locationType_ = 1;
    double start_ = 0;
    double end_ = 0;
    double step_ = 0;
    bool useBackground_ = false;
    bool noKAlpha2_ = false;
    std::vector<double> counts_;
    std::vector<double> background_;

    std::vector<TPeaksInfo> peaks_;
    double backgroundStart_ = 0;
    double backgroundStep_ = 0;
    std::vector<double> backgroundGrid_;
};

}  // namespace qv

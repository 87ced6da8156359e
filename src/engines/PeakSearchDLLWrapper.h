#pragma once
// The one object through which the system talks to the peak-search component: it holds the search
// parameters and the scan, checks them, hands them to the component in a fixed order, runs the
// search and reads back the peaks and, when the caller supplied no background, the background the
// component determined. Users: the peak-search treatment and the background determination by peak
// search. Because there is one wrapper for the whole run, every value a caller does not set keeps
// the value of the previous call.
#include <cstdint>
#include <memory>

#include "core/DocumentRecords.h"
#include "core/DynamicArrays.h"
#include "engines/PeakSearchEngine.h"

namespace qv {

class TPeakSearchDLLWrapper {
public:
    // The wrapper of the program, created on first use with our peak-search engine.
    static TPeakSearchDLLWrapper& GetInstance();

    // A wrapper of its own around the given component (tests hand in a fake).
    explicit TPeakSearchDLLWrapper(std::unique_ptr<CPeakSearch> Component);

    // Parameters; callers set them directly.
    float MinSignificance = 1.0f;
    double MinTipWidth = 0.01;
    double MaxTipWidth = 1.0;
    double MinBaseWidth = 0.02;
    double MaxBaseWidth = 2.0;
    double StartAngle = 0;
    double EndAngle = 0;
    double StepSize = 0;
    float MinIntensity = 0;
    float MaxIntensity = 0;
    bool UseBackground = false;  // a background is supplied point by point
    bool NoKAlpha2 = false;      // the scan holds no Kα2 component

    // The peak-search method 0 "Top of smoothed peak" or 1 "Minimum 2nd derivative" as the
    // component's location type; another value raises "UConversion: Peak search method invalid!!".
    void SetPeakLocationType(std::int32_t Method);
    std::int32_t GetPeakLocationType() const { return locationType_; }
    // The counts and the supplied background (which may be empty), as doubles.
    void SetIntensities(const TDynamicIntegerarray& Counts);
    void SetBackgroundIntensities(const TDynamicIntegerarray& Counts);

    // CheckInputParameters, TransferInput, the component's search, ReadBackground (only without a
    // supplied background), ReadPeaks. Range errors raise before the component is called. With
    // an Operation the search shows its progress and stops (OperationStopped) when it is asked to.
    void Execute(LongOperation* Operation = nullptr);

    // Results: the base points of the component's background (counts and scan point indices) and
    // the peaks with a positive height, in the component's order.
    const TDynamicIntegerarray& GetBackgroundValues() const { return backgroundValues_; }
    const TDynamicIntegerarray& GetBackgroundIndices() const { return backgroundIndices_; }
    const TDynamicPeaksInfoarray& GetPeaks() const { return peaks_; }

    // The background grid the component returned with the last ReadBackground.
    double BackgroundStart() const { return backgroundStart_; }
    double BackgroundEnd() const { return backgroundEnd_; }
    double BackgroundStep() const { return backgroundStep_; }
    float BackgroundMinimum() const { return backgroundMinimum_; }
    float BackgroundMaximum() const { return backgroundMaximum_; }
    std::int32_t BackgroundCount() const { return backgroundCount_; }

private:
    void CheckInputParameters() const;
    void TransferInput();
    void ReadBackground();
    void ReadPeaks();

    std::unique_ptr<CPeakSearch> component_;
    std::int32_t locationType_ = 1;
    TDynamicDoublearray intensities_;
    TDynamicDoublearray backgroundIntensities_;
    double backgroundStart_ = 0;
    double backgroundEnd_ = 0;
    double backgroundStep_ = 0;
    float backgroundMinimum_ = 0;
    float backgroundMaximum_ = 0;
    std::int32_t backgroundCount_ = 0;
    TDynamicIntegerarray backgroundValues_;
    TDynamicIntegerarray backgroundIndices_;
    TDynamicPeaksInfoarray peaks_;
};

}  // namespace qv

#include "engines/PeakSearchDLLWrapper.h"

#include <algorithm>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"

namespace qv {

namespace {

// Inclusive range test that a NaN never passes, in single precision: the values come from
// parameter sets that hold them as singles (a maximum tip width of 0.01 is 0.0099999998 there),
// so a value at an end of its dialog's range passes.
bool WithinSingle(double value, double low, double high) {
    const auto v = static_cast<float>(value);
    return static_cast<float>(low) <= v && v <= static_cast<float>(high);
}

}  // namespace

TPeakSearchDLLWrapper& TPeakSearchDLLWrapper::GetInstance() {
    static TPeakSearchDLLWrapper instance(CreatePeakSearchComponent());
    return instance;
}

TPeakSearchDLLWrapper::TPeakSearchDLLWrapper(std::unique_ptr<CPeakSearch> Component)
    : component_(std::move(Component)) {}

void TPeakSearchDLLWrapper::SetPeakLocationType(std::int32_t Method) {
    locationType_ = PeakSearchMethodToInt(IntToPeakSearchMethod(Method));
}

void TPeakSearchDLLWrapper::SetIntensities(const TDynamicIntegerarray& Counts) {
    intensities_.assign(Counts.begin(), Counts.end());
}

void TPeakSearchDLLWrapper::SetBackgroundIntensities(const TDynamicIntegerarray& Counts) {
    backgroundIntensities_.assign(Counts.begin(), Counts.end());
}

void TPeakSearchDLLWrapper::Execute(LongOperation* Operation) {
    CheckInputParameters();
    TransferInput();
    struct Forget {
        CPeakSearch& component;
        ~Forget() { component.SetOperation(nullptr); }
    } forget{*component_};
    component_->SetOperation(Operation);
    component_->ExecuteSearch();
    if (!UseBackground) ReadBackground();
    ReadPeaks();
}

void TPeakSearchDLLWrapper::CheckInputParameters() const {
    static const char* const kPrefix = "PeakSearchDLLWrapper - CheckInputParameters: ";
    if (!WithinSingle(MinSignificance, 0, 100)) Fail(std::string(kPrefix) + "Minimum significance not within range!");
    if (!WithinSingle(MinTipWidth, 0, 0.98)) Fail(std::string(kPrefix) + "Minimum peak tip width not within range!");
    if (!WithinSingle(MaxTipWidth, 0.01, 9.99)) Fail(std::string(kPrefix) + "Maximum peak tip width not within range!");
    if (!WithinSingle(MinBaseWidth, 0.02, 20)) Fail(std::string(kPrefix) + "Minimum peak base width not within range!");
    if (!WithinSingle(MaxBaseWidth, 0.02, 20)) Fail(std::string(kPrefix) + "Maximum peak base width not within range!");
    QV_ASSERT(locationType_ <= 1, "PeakLocType not correct!");
    QV_ASSERT(StartAngle < EndAngle, "StartAngle >= EndAngle!");
    QV_ASSERT(StepSize > 0, "Stepsize <= 0!");
    QV_ASSERT(MinIntensity <= MaxIntensity, "Minimum intensity > Maximum Intensity!");
    QV_ASSERT(MinTipWidth < MaxTipWidth && MaxTipWidth < MaxBaseWidth, ResText(Res::PeakWidthCondition));
    QV_ASSERT(!intensities_.empty(), "Scan Intensities array empty!");
    // A supplied background must cover every point handed to the component.
    QV_ASSERT(!UseBackground || backgroundIntensities_.size() >= intensities_.size(),
              "Background Intensities array shorter than Scan Intensities array!");
}

void TPeakSearchDLLWrapper::TransferInput() {
    component_->SetUseBackground(UseBackground);
    component_->SetNoKAlpha2(NoKAlpha2);
    component_->SetMinSignificance(MinSignificance);
    component_->SetMinTipWidth(MinTipWidth);
    component_->SetMaxTipWidth(MaxTipWidth);
    component_->SetMinBaseWidth(MinBaseWidth);
    component_->SetMaxBaseWidth(MaxBaseWidth);
    component_->SetPeakLocationType(locationType_);
    double start = StartAngle;
    double end = EndAngle;
    double step = StepSize;
    float maximum = MaxIntensity;
    float minimum = MinIntensity;
    auto points = static_cast<std::int32_t>(intensities_.size());
    component_->SetScanDescription(start, end, step, maximum, minimum, points);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(intensities_.size()); ++i) {
        std::int32_t index = i;
        component_->SetIntensity(index, intensities_[static_cast<std::size_t>(i)]);
        if (UseBackground) {
            index = i;
            component_->SetBackgroundIntensity(index, backgroundIntensities_[static_cast<std::size_t>(i)]);
        }
    }
}

void TPeakSearchDLLWrapper::ReadBackground() {
    component_->GetBackgroundDescription(backgroundStart_, backgroundEnd_, backgroundStep_, backgroundMaximum_,
                                         backgroundMinimum_, backgroundCount_);
    const std::size_t count = static_cast<std::size_t>(std::max(backgroundCount_, 0));
    backgroundValues_.assign(count, 0);
    backgroundIndices_.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        auto index = static_cast<std::int32_t>(i);
        double value = 0;
        component_->GetBackgroundIntensity(index, value);
        backgroundValues_[i] = RoundToInt32(value);
        backgroundIndices_[i] = RoundToInt32((static_cast<double>(i) * backgroundStep_ + backgroundStart_ - StartAngle) /
                                             StepSize);
    }
}

void TPeakSearchDLLWrapper::ReadPeaks() {
    std::int32_t count = 0;
    component_->GetPeakCount(count);
    peaks_.assign(static_cast<std::size_t>(std::max(count, 0)), TPeaksInfo{});
    for (std::size_t k = 0; k < peaks_.size(); ++k) {
        auto number = static_cast<std::int32_t>(k + 1);
        TPeaksInfo& p = peaks_[k];
        component_->GetPeak(number, p.FirstValue, p.Height, p.Significance, p.Position, p.TipWidth);
    }
    std::erase_if(peaks_, [](const TPeaksInfo& p) { return !(p.Height > 0); });
}

}  // namespace qv

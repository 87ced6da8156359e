#pragma once
// The background level and noise of a scan (AVERAGE and SIGMA of TMeasurementParameter): at most
// 500 counts are sampled, the peaks are clipped iteratively at three standard deviations above
// the mean until the standard deviation settles, and the clipped mean less one standard deviation
// is the background level.
#include <cstdint>
#include <span>

#include "core/MeasurementParameter.h"

namespace qv {

// Sets AVERAGE and SIGMA of the scan from its IOBS; nothing else changes and nothing is raised.
// An empty IOBS gives AVERAGE = SIGMA = 0.
void CalculateScanStatistics(TMeasurementParameter& Scan);

// Mean, average deviation, standard deviation, variance, skewness and kurtosis of the first N
// values of Data, accumulated in single precision. When the variance is at most 1e-6, Error is
// set and Sdev, Skew and Curt keep their values. N < 2 (or N beyond the data) raises Exception.
void Moments(std::span<const std::int32_t> Data, std::int32_t N, float& Ave, float& Adev, float& Sdev,
             float& Variance, float& Skew, float& Curt, bool& Error);

}  // namespace qv

#include "engines/PeakSearchEngine.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "core/Errors.h"

namespace qv {
namespace {

// Far more points than any measured scan holds; a larger request is refused, not allocated.
constexpr std::int32_t kMaxPoints = 100'000'000;

[[noreturn]] void RefusePeakSearch(const char* member, const char* what) {
    Fail(std::string("PeakSearchEngine - ") + member + ": " + what);
}

// Quadratic (= cubic) Savitzky-Golay filters of 2m + 1 points: the smoothed value and the second
// derivative (per point squared) at the window centre.
struct SavitzkyGolay {
    int m = 0;
    std::vector<double> smooth;
    std::vector<double> second;
};

SavitzkyGolay MakeFilter(int m) {
    SavitzkyGolay f;
    f.m = m;
    const double n = 2.0 * m + 1;
    double s2 = 0;
    double s4 = 0;
    for (int j = -m; j <= m; ++j) {
        s2 += static_cast<double>(j) * j;
        s4 += static_cast<double>(j) * j * j * j;
    }
    const double denominator = n * s4 - s2 * s2;
    for (int j = -m; j <= m; ++j) {
        const double jj = static_cast<double>(j) * j;
        f.smooth.push_back((s4 - s2 * jj) / denominator);
        f.second.push_back(2.0 * (n * jj - s2) / denominator);
    }
    return f;
}

// The log-log-square-root transform of SNIP and its inverse; counts below 0 count as 0.
double Lls(double c) { return std::log(std::log(std::sqrt(std::max(c, 0.0) + 1.0) + 1.0) + 1.0); }
double InverseLls(double v) {
    const double t = std::exp(std::exp(v) - 1.0) - 1.0;
    return t * t - 1.0;
}

// Background nodes at the points 0, k, 2k, ...: cell means clipped by SNIP with decreasing windows.
std::vector<double> SnipBackground(std::span<const double> counts, std::size_t k, std::size_t clip,
                                   PassProgress& progress) {
    const std::size_t n = counts.size();
    if (n == 0) return {};
    const std::size_t nodes = (n - 1) / k + 1;
    progress.Pass(0, 20, static_cast<double>(nodes) * static_cast<double>(k + clip));
    std::vector<double> v(nodes);
    for (std::size_t j = 0; j < nodes; ++j) {
        progress.Add(k);
        const std::size_t centre = j * k;
        const std::size_t from = centre >= k / 2 ? centre - k / 2 : 0;
        const std::size_t to = std::min(n, from + k);
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += counts[i];
        v[j] = Lls(sum / static_cast<double>(to - from));
    }
    std::vector<double> w(nodes);
    for (std::size_t p = clip; p >= 1; --p) {
        progress.Add(nodes);
        for (std::size_t j = 0; j < nodes; ++j) {
            const std::size_t q = std::min({p, j, nodes - 1 - j});
            w[j] = q == 0 ? v[j] : std::min(v[j], 0.5 * (v[j - q] + v[j + q]));
        }
        v.swap(w);
    }
    for (double& x : v) x = InverseLls(x);
    return v;
}

// The vertex offset (-0.5 .. 0.5) of the parabola through three equidistant values; 0 when the
// parabola opens the wrong way (Sign +1 looks for a maximum, -1 for a minimum).
double VertexOffset(double before, double at, double after, double sign) {
    const double curvature = sign * (before - 2.0 * at + after);
    if (!(curvature < 0)) return 0;
    return std::clamp(0.5 * (before - after) / (before - 2.0 * at + after), -0.5, 0.5);
}

// The three-point parabola through values[i-1..i+1] evaluated at i + t (linear at the ends).
double Quadratic(std::span<const double> values, std::size_t i, double t) {
    if (i == 0 || i + 1 >= values.size()) {
        const std::size_t j = std::min(i + 1, values.size() - 1);
        return values[i] + (j == i ? 0.0 : t * (values[j] - values[i]));
    }
    const double a = values[i - 1];
    const double b = values[i];
    const double c = values[i + 1];
    return b + 0.5 * (c - a) * t + 0.5 * (a - 2.0 * b + c) * t * t;
}

// Medians of long scans are taken from every stride-th value, at least 65,536 of them: as good
// an estimate of the noise level, and the cost stays in the cache.
std::size_t MedianStride(std::size_t n) { return std::max<std::size_t>(1, n / 65536); }

double Median(std::vector<double>& values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Over-dispersion of the counts against Poisson statistics, at least 1: the median of the squared
// second differences over their expectation (0.4549 is the median of chi-square with one degree
// of freedom). Work is scratch space.
double Dispersion(std::span<const double> y, std::vector<double>& work) {
    work.clear();
    const std::size_t stride = MedianStride(y.size());
    work.reserve(y.size() / stride + 1);
    for (std::size_t i = 1; i + 1 < y.size(); i += stride) {
        const double d = y[i] - 0.5 * (y[i - 1] + y[i + 1]);
        work.push_back(d * d / (1.5 * std::max(y[i], 1.0)));
    }
    return std::max(1.0, Median(work) / 0.4549364);
}

// What the detection uses of the engine's parameters.
struct Detection {
    float minSignificance;
    double minTipWidth, maxTipWidth, minBaseWidth, maxBaseWidth;
    std::int32_t locationType;
    bool noKAlpha2;
};

// Counts at Start + i * Step, each the sum of Binning measured counts, and their background.
struct Level {
    std::span<const double> counts;
    std::span<const double> background;
    double start;
    double step;
    std::size_t binning;
};

// A significant peak and its tip (the zero crossings of the second derivative, degrees); it is
// reported when its widths lie within the limits.
struct Found {
    TPeaksInfo peak;
    double left = 0;
    double right = 0;
    bool withinLimits = true;
};

// The significant peaks of one level, in ascending order, with heights per measured point.
// Dispersion is the counts' over-dispersion when the caller has it, else 0. On sums it is taken
// afresh: there the second differences also carry the curvature of the pattern, which makes the
// search on sums more cautious.
// The pass takes the bar from From to To percent.
void DetectPeaks(const Detection& o, const Level& level, int m, double dispersion, std::vector<Found>& out,
                 PassProgress& progress, double from, double to) {
    // Smoothed counts and second derivative (the half windows at the ends: counts, no curvature).
    const std::span<const double> y = level.counts;
    const std::span<const double> background = level.background;
    const std::size_t n = y.size();
    const double step = level.step;
    const auto points = [&](double degrees) { return degrees / step; };
    const SavitzkyGolay filter = MakeFilter(m);
    const auto um = static_cast<std::size_t>(m);
    if (!(dispersion > 0)) {
        std::vector<double> work;
        dispersion = Dispersion(y, work);
    }

    const std::size_t window = filter.smooth.size();
    progress.Pass(from, to, 2.0 * static_cast<double>(n) * static_cast<double>(window));
    std::vector<double> smooth(y.begin(), y.end());
    std::vector<double> curvature(n, 0.0);
    for (std::size_t i = um; i + um < n; ++i) {
        progress.Add(window);
        double s = 0;
        double d = 0;
        for (std::size_t j = 0; j < filter.smooth.size(); ++j) {
            s += filter.smooth[j] * y[i + j - um];
            d += filter.second[j] * y[i + j - um];
        }
        smooth[i] = s;
        curvature[i] = d;
    }

    // Peaks at the minima of the second derivative.
    const double limit = std::nearbyint(points(o.maxBaseWidth / 2.0));
    for (std::size_t i = um; i + um < n; ++i) {
        progress.Add(window);
        const double di = curvature[i];
        if (!(di < 0)) continue;
        bool deepest = true;
        for (std::size_t j = i - um; j <= i + um && deepest; ++j)
            if (j < i ? curvature[j] <= di : (j > i && curvature[j] < di)) deepest = false;
        if (!deepest) continue;

        // Zero crossings of the second derivative on either side. A fall of more than the
        // derivative's noise below the highest value passed is a neighbouring peak (that side
        // ends at the highest value); reaching a value deeper than this minimum first makes this
        // one a ripple on a deeper peak, not a peak of its own.
        double curvatureVariance = 0;
        for (std::size_t j = 0; j < filter.second.size(); ++j)
            curvatureVariance += filter.second[j] * filter.second[j] * std::max(y[i + j - um], 1.0);
        const double noise = std::sqrt(dispersion * curvatureVariance);
        bool ripple = false;
        std::size_t a = i;
        std::size_t highest = i;
        while (a > um && curvature[a - 1] < 0) {
            if (curvature[a - 1] < curvature[highest] - noise) break;
            if (curvature[a - 1] < di) {
                ripple = true;
                break;
            }
            --a;
            if (curvature[a] > curvature[highest]) highest = a;
        }
        const bool leftCrossing = a > um && curvature[a - 1] >= 0;
        if (!leftCrossing) a = highest;
        std::size_t b = i;
        highest = i;
        while (!ripple && b + um + 1 < n && curvature[b + 1] < 0) {
            if (curvature[b + 1] < curvature[highest] - noise) break;
            if (curvature[b + 1] <= di) {
                ripple = true;
                break;
            }
            ++b;
            if (curvature[b] > curvature[highest]) highest = b;
        }
        if (ripple) continue;
        const bool rightCrossing = b + um + 1 < n && curvature[b + 1] >= 0;
        if (!rightCrossing) b = highest;
        const double left = leftCrossing ? static_cast<double>(a - 1) + curvature[a - 1] / (curvature[a - 1] - curvature[a])
                                         : static_cast<double>(a);
        const double right = rightCrossing ? static_cast<double>(b + 1) - curvature[b + 1] / (curvature[b + 1] - curvature[b])
                                           : static_cast<double>(b);

        double x = static_cast<double>(i) + VertexOffset(curvature[i - 1], di, curvature[i + 1], -1.0);
        const double tip = (!o.noKAlpha2 && leftCrossing ? 2.0 * (x - left) : right - left) * step;
        bool withinLimits = o.minTipWidth <= tip && tip <= o.maxTipWidth;

        if (o.locationType == 0) {
            std::size_t top = i;
            for (std::size_t j = a; j <= b; ++j)
                if (smooth[j] > smooth[top]) top = j;
            if (top > a && top < b && smooth[top - 1] <= smooth[top] && smooth[top + 1] <= smooth[top])
                x = static_cast<double>(top) + VertexOffset(smooth[top - 1], smooth[top], smooth[top + 1], 1.0);
        }
        x = std::clamp(x, 0.0, static_cast<double>(n - 1));
        const auto nearest = static_cast<std::size_t>(std::nearbyint(x));

        // Base: the flanking minima of the smoothed counts beyond the tip.
        std::size_t lb = a;
        while (lb > 0 && static_cast<double>(nearest - std::min(nearest, lb)) < limit && smooth[lb - 1] <= smooth[lb]) --lb;
        std::size_t rb = b;
        while (rb + 1 < n && static_cast<double>(rb - std::min(rb, nearest)) < limit && smooth[rb + 1] <= smooth[rb]) ++rb;
        withinLimits = withinLimits && static_cast<double>(rb - lb) * step >= o.minBaseWidth;

        const std::size_t at = std::clamp<std::size_t>(nearest, 1, n - 2);
        const double t = x - static_cast<double>(at);
        const std::size_t bj = std::min(static_cast<std::size_t>(std::floor(x)), n - 1);
        const double bt = x - static_cast<double>(bj);
        const double under = bj + 1 < n ? background[bj] + bt * (background[bj + 1] - background[bj]) : background[bj];
        const double height = Quadratic(smooth, at, t) - under;
        if (!(height > 0)) continue;

        // Both the net height and the curvature must stand out of the counting noise.
        double variance = 0;
        const std::size_t centre = std::clamp(nearest, um, n - 1 - um);
        for (std::size_t j = 0; j < filter.smooth.size(); ++j)
            variance += filter.smooth[j] * filter.smooth[j] * std::max(y[centre + j - um], 1.0);
        const double significance = std::min(height / std::sqrt(dispersion * variance), -di / noise) / 3.0;
        if (significance < o.minSignificance) continue;

        Found f;
        f.peak.Height = static_cast<float>(height / static_cast<double>(level.binning));
        f.peak.Significance = static_cast<float>(significance);
        f.peak.Position = static_cast<float>(level.start + x * step);
        f.peak.TipWidth = tip;
        f.left = level.start + left * step;
        f.right = level.start + right * step;
        f.withinLimits = withinLimits;
        out.push_back(f);
    }
}

}  // namespace

std::unique_ptr<CPeakSearch> CreatePeakSearchComponent() { return std::make_unique<PeakSearchEngine>(); }

void PeakSearchEngine::SetScanDescription(double& Start, double& End, double& Step, float& /*MaxCount*/,
                                          float& /*MinCount*/, std::int32_t& Points) {
    if (Points < 0 || Points > kMaxPoints) RefusePeakSearch("SetScanDescription", "Number of points not within range!");
    start_ = Start;
    end_ = End;
    step_ = Step;
    counts_.assign(static_cast<std::size_t>(Points), 0.0);
    background_.assign(static_cast<std::size_t>(Points), 0.0);
}

void PeakSearchEngine::SetIntensity(std::int32_t& Index, double Count) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= counts_.size())
        RefusePeakSearch("SetIntensity", "Index not within range!");
    if (!std::isfinite(Count)) RefusePeakSearch("SetIntensity", "Count not a number!");
    counts_[static_cast<std::size_t>(Index)] = Count;
}

void PeakSearchEngine::SetBackgroundIntensity(std::int32_t& Index, double Count) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= background_.size())
        RefusePeakSearch("SetBackgroundIntensity", "Index not within range!");
    if (!std::isfinite(Count)) RefusePeakSearch("SetBackgroundIntensity", "Count not a number!");
    background_[static_cast<std::size_t>(Index)] = Count;
}

void PeakSearchEngine::GetBackgroundDescription(double& Start, double& End, double& Step, float& Maximum,
                                                float& Minimum, std::int32_t& Count) {
    Start = backgroundStart_;
    Step = backgroundStep_;
    Count = static_cast<std::int32_t>(backgroundGrid_.size());
    End = backgroundGrid_.empty() ? Start : Start + static_cast<double>(backgroundGrid_.size() - 1) * Step;
    Maximum = backgroundGrid_.empty() ? 0.0f
                                      : static_cast<float>(*std::max_element(backgroundGrid_.begin(), backgroundGrid_.end()));
    Minimum = backgroundGrid_.empty() ? 0.0f
                                      : static_cast<float>(*std::min_element(backgroundGrid_.begin(), backgroundGrid_.end()));
}

void PeakSearchEngine::GetBackgroundIntensity(std::int32_t& Index, double& Value) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= backgroundGrid_.size())
        RefusePeakSearch("GetBackgroundIntensity", "Index not within range!");
    Value = backgroundGrid_[static_cast<std::size_t>(Index)];
}

void PeakSearchEngine::GetPeak(std::int32_t& Number, std::int32_t& FirstValue, float& Height, float& Significance,
                               float& Position, double& TipWidth) {
    if (Number < 1 || static_cast<std::size_t>(Number) > peaks_.size()) RefusePeakSearch("GetPeak", "Peak number not within range!");
    const TPeaksInfo& peak = peaks_[static_cast<std::size_t>(Number - 1)];
    FirstValue = peak.FirstValue;
    Height = peak.Height;
    Significance = peak.Significance;
    Position = peak.Position;
    TipWidth = peak.TipWidth;
}

void PeakSearchEngine::ExecuteSearch() {
    peaks_.clear();
    backgroundGrid_.clear();
    backgroundStart_ = start_;
    backgroundStep_ = step_;
    if (!(step_ > 0) || !std::isfinite(step_) || !std::isfinite(start_)) RefusePeakSearch("ExecuteSearch", "Step size <= 0!");
    if (!(minTipWidth_ >= 0) || !(maxTipWidth_ > minTipWidth_) || !std::isfinite(maxTipWidth_))
        RefusePeakSearch("ExecuteSearch", "Tip widths not correct!");
    if (!(minBaseWidth_ >= 0) || !(maxBaseWidth_ > 0) || !std::isfinite(maxBaseWidth_))
        RefusePeakSearch("ExecuteSearch", "Base widths not correct!");

    const std::span<const double> y(counts_);
    const std::size_t n = y.size();
    const auto points = [&](double degrees) { return degrees / step_; };
    PassProgress progress(operation_);

    // 1. Background, per point and as grid nodes.
    std::vector<double> background(n);
    if (useBackground_) {
        background = background_;
        backgroundGrid_ = background_;
    } else if (n > 0) {
        const double cell = std::nearbyint(points(maxBaseWidth_ / 16.0));
        const std::size_t k = static_cast<std::size_t>(std::clamp(cell, 1.0, static_cast<double>(std::max<std::size_t>(n - 1, 1))));
        const double clip = std::nearbyint(maxBaseWidth_ / 2.0 / (static_cast<double>(k) * step_));
        backgroundGrid_ = SnipBackground(y, k, static_cast<std::size_t>(std::clamp(clip, 1.0, 1e6)), progress);
        backgroundStep_ = static_cast<double>(k) * step_;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = i / k;
            const double t = static_cast<double>(i % k) / static_cast<double>(k);
            background[i] = j + 1 < backgroundGrid_.size()
                                ? backgroundGrid_[j] + t * (backgroundGrid_[j + 1] - backgroundGrid_[j])
                                : backgroundGrid_.back();
        }
    }
    if (n < 5) return;

    std::vector<double> work;
    const double dispersion = Dispersion(y, work);

    // Clipping leaves the background on the lower edge of the noise band, and so do the lower
    // envelopes that callers supply (the bending-factor and base-point backgrounds). Its offset,
    // in standard deviations of the counts, is the median of the counts' deviations from the
    // background, taken a second time without the points that stand clearly above it (the
    // peaks). A background at or above the middle of the noise is taken as it is.
    {
        const auto sigma = [&](double b) { return std::sqrt(dispersion * std::max(b, 1.0)); };
        double offset = 0;
        for (int round = 0; round < 2; ++round) {
            work.clear();
            for (std::size_t i = 0; i < n; i += MedianStride(n))
                if (const double z = (y[i] - background[i]) / sigma(background[i]); round == 0 || z - offset < 3.0)
                    work.push_back(z);
            offset = Median(work);
        }
        if (offset > 0) {
            for (double& b : background) b += offset * sigma(b);
            if (!useBackground_)
                for (double& b : backgroundGrid_) b += offset * sigma(b);
        }
    }

    // 2. The smoothing window from the strongest net peak's full width at half maximum.
    std::size_t top = 1;
    double topHeight = -1;
    const auto net3 = [&](std::size_t i) { return (y[i - 1] + y[i] + y[i + 1] - background[i - 1] - background[i] - background[i + 1]) / 3.0; };
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (const double h = net3(i); h > topHeight) {
            topHeight = h;
            top = i;
        }
    double fwhm = 0;
    if (topHeight > 0) {
        const double half = topHeight / 2.0;
        std::size_t l = top;
        while (l > 1 && net3(l - 1) > half) --l;
        std::size_t r = top;
        while (r + 2 < n && net3(r + 1) > half) ++r;
        const double left = l > 1 ? static_cast<double>(l) - (net3(l) - half) / (net3(l) - net3(l - 1)) : static_cast<double>(l);
        const double right =
            r + 2 < n ? static_cast<double>(r) + (net3(r) - half) / (net3(r) - net3(r + 1)) : static_cast<double>(r);
        fwhm = (right - left) * step_;
    }
    // Tip widths are about 0.85 FWHM: the window follows the tip-width range.
    fwhm = std::clamp(fwhm, minTipWidth_ / 0.85, maxTipWidth_ / 0.85);
    const int m = static_cast<int>(std::clamp(std::nearbyint(points(fwhm) / 2.0), 2.0, static_cast<double>((n - 1) / 2)));

    // 3. Peaks on the counts, then on sums of 2, 4, ... neighbouring counts (Poisson counts stay
    //    Poisson counts), as long as the window stays within the widest tip expected.
    const Detection detection{minSignificance_, minTipWidth_, maxTipWidth_, minBaseWidth_, maxBaseWidth_,
                              locationType_, noKAlpha2_};
    const auto byPosition = [](const Found& a, const Found& b) { return a.peak.Position < b.peak.Position; };
    std::vector<Found> found;
    DetectPeaks(detection, {y, background, start_, step_, 1}, m, dispersion, found, progress, 20, 70);
    std::stable_sort(found.begin(), found.end(), byPosition);
    double reach = 0;
    for (const Found& f : found) reach = std::max({reach, f.peak.Position - f.left, f.right - f.peak.Position});
    std::vector<double> sums;
    std::vector<double> backgroundSums;
    for (std::size_t binning = 2; static_cast<double>((2 * m + 1) * binning) * step_ <= 1.2 * maxTipWidth_ &&
                                  n / binning >= static_cast<std::size_t>(4 * m + 3);
         binning *= 2) {
        const std::size_t count = n / binning;
        sums.assign(count, 0.0);
        backgroundSums.assign(count, 0.0);
        for (std::size_t j = 0; j < count * binning; ++j) {
            sums[j / binning] += y[j];
            backgroundSums[j / binning] += background[j];
        }
        const double offset = static_cast<double>(binning - 1) / 2.0 * step_;
        std::vector<Found> coarse;
        // Each coarser level has half the points of the one before: it takes half the bar left.
        const double share = 60.0 / static_cast<double>(binning);
        DetectPeaks(detection, {sums, backgroundSums, start_ + offset, static_cast<double>(binning) * step_, binning}, m,
                    0.0, coarse, progress, 100.0 - share, 100.0 - share / 2.0);
        // A peak seen only at a coarser scale is new; one that a finer scale resolved (whether
        // its widths were within the limits there or not) is not. The finer peaks are in
        // ascending order and none reaches further than `reach` from its position.
        const std::size_t finer = found.size();
        for (const Found& c : coarse) {
            const double from = std::min(c.left, c.peak.Position - reach);
            const double to = std::max(c.right, c.peak.Position + reach);
            auto k = std::lower_bound(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(finer), from,
                                      [](const Found& f, double x) { return f.peak.Position < x; });
            bool known = false;
            for (; k != found.begin() + static_cast<std::ptrdiff_t>(finer) && k->peak.Position <= to && !known; ++k)
                known = (c.left <= k->peak.Position && k->peak.Position <= c.right) ||
                        (k->left <= c.peak.Position && c.peak.Position <= k->right);
            if (!known) found.push_back(c);
        }
        for (std::size_t k = finer; k < found.size(); ++k)
            reach = std::max({reach, found[k].peak.Position - found[k].left, found[k].right - found[k].peak.Position});
        std::stable_sort(found.begin(), found.end(), byPosition);
    }
    for (Found& f : found) {
        if (!f.withinLimits) continue;
        f.peak.FirstValue = static_cast<std::int32_t>(
            std::clamp(std::nearbyint((f.peak.Position - start_) / step_), 0.0, static_cast<double>(n - 1)));
        peaks_.push_back(f.peak);
    }
}

}  // namespace qv

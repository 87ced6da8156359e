#include "treatments/CorrectOutliers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"

namespace qv {

namespace {

struct Coefficients {
    std::vector<std::int32_t> values;  // leftmost neighbour to rightmost, 0 where left out
    std::int32_t norm;
};

const Coefficients& CoefficientsOf(bool groups, int range) {
    static const Coefficients singles[] = {
        {{-1, 4, 0, 4, -1}, 6},
        {{-2, 3, 6, 0, 6, 3, -2}, 14},
        {{-21, 14, 39, 54, 0, 54, 39, 14, -21}, 172},
        {{-36, 9, 44, 69, 84, 0, 84, 69, 44, 9, -36}, 340},
        {{-11, 0, 9, 16, 21, 24, 0, 24, 21, 16, 9, 0, -11}, 118},
    };
    static const Coefficients grouped[] = {
        {{-4, 9, 0, 0, 0, 9, -4}, 10},
        {{-111, 92, 237, 0, 0, 0, 237, 92, -111}, 436},
        {{-62, 19, 82, 127, 0, 0, 0, 127, 82, 19, -62}, 332},
        {{-161, 4, 139, 244, 319, 0, 0, 0, 319, 244, 139, 4, -161}, 1090},
    };
    if (range < 0 || range > (groups ? 3 : 4)) Fail(ResText(Res::OutlierRangeInvalid));
    return groups ? grouped[range] : singles[range];
}

// A count the passes changed: where, its count before, and by which pass.
struct OutlierChange {
    std::size_t at;
    std::int32_t before;
    bool dip;
};

// One pass over every centre of Y in increasing order, in place: a spike pass replaces a point
// above its prediction P by more than Limit·√P, a dip pass one below it; P > 0 only. P is the
// integer sum of the window divided in floating point, kept in single precision. Appends the
// points it replaces to Changes when given. Only the centres First..Last when given.
// The window sums of a block of centres are formed together (in double precision, exact for any
// counts: each sum stays far below 2⁵³); a replacement corrects the sums of the centres after it
// whose windows hold it.
void OutlierPass(TDynamicIntegerarray& y, const Coefficients& c, double limit, bool spikes,
                 std::vector<OutlierChange>* changes, std::size_t first = 0, std::size_t last = SIZE_MAX) {
    const std::size_t width = c.values.size();
    const std::size_t half = width / 2;
    if (y.size() < width) return;
    const std::size_t lastCentre = std::min(last, y.size() - 1 - half);
    const double reciprocal = 1.0 / c.norm;
    // Far from the limit a product with the reciprocal decides; near it, the exact quotient.
    const double nearLimit = 0.8 * limit * limit;
    constexpr std::size_t block = 512;
    double sums[block];
    for (std::size_t start = std::max(first, half); start <= lastCentre; start += block) {
        const std::size_t count = std::min(block, lastCentre - start + 1);
        std::fill(sums, sums + count, 0.0);
        for (std::size_t j = 0; j < width; ++j) {
            if (c.values[j] == 0) continue;
            const double k = c.values[j];
            const std::int32_t* source = y.data() + (start - half + j);
            for (std::size_t i = 0; i < count; ++i) sums[i] += k * source[i];
        }
        for (std::size_t i = 0; i < count; ++i) {
            const double sum = sums[i];
            if (sum <= 0) continue;
            const std::size_t centre = start + i;
            const double rough = sum * reciprocal;
            const double roughExcess = spikes ? y[centre] - rough : rough - y[centre];
            if (roughExcess <= 0 || roughExcess * roughExcess <= nearLimit * rough) continue;
            const float p = static_cast<float>(sum / c.norm);
            if (!(p > 0)) continue;
            const double excess = spikes ? y[centre] - static_cast<double>(p) : static_cast<double>(p) - y[centre];
            if (excess > limit * std::sqrt(static_cast<double>(p))) {
                if (changes) changes->push_back({centre, y[centre], !spikes});
                const std::int32_t value = RoundToInt32(p);
                const double delta = static_cast<double>(value) - y[centre];
                y[centre] = value;
                // The centre lies at position half − d of the window of the centre d after it.
                for (std::size_t d = 1; d <= half && i + d < count; ++d) sums[i + d] += c.values[half - d] * delta;
            }
        }
    }
}

// Where the count at X stands against the points beside it (the one point beside it at an end):
// Above (Below) is set when it lies above (below) each by more than Limit·√count of each. False
// with no point beside it.
bool OutlierSides(const TDynamicIntegerarray& y, std::size_t x, double limit, bool& above, bool& below) {
    if (y.size() < 2) return false;
    above = below = true;
    for (std::size_t k : {x - 1, x + 1}) {
        if (k >= y.size()) continue;  // beyond an end (x − 1 wraps at 0)
        const double margin = limit * std::sqrt(static_cast<double>(std::max(y[k], 1)));
        above = above && y[x] - static_cast<double>(y[k]) > margin;
        below = below && y[k] - static_cast<double>(y[x]) > margin;
    }
    return true;
}

// A clear dip: below the two points either side of it (those there are), each by more than
// Limit·√count of that point. Not a good count between two spikes, which lies level with the points
// beyond them.
bool OutlierClearDip(const TDynamicIntegerarray& y, std::size_t x, double limit) {
    if (x == 0 || x + 1 >= y.size()) return false;
    for (std::size_t k : {x - 2, x - 1, x + 1, x + 2}) {
        if (k >= y.size()) continue;  // beyond an end (x − 2 wraps at 1)
        if (y[k] - static_cast<double>(y[x]) <= limit * std::sqrt(static_cast<double>(std::max(y[k], 1)))) return false;
    }
    return true;
}

// Whether the count at X lies below the points four and five away from it on either side (those
// there are, at least one on each side), each by more than Limit·√count of that point: a dip the
// dip pass left alone is taken for one only so, and not a low good count between two groups of
// spikes, which lies level with the points beyond them.
bool OutlierBelowFarPoints(const TDynamicIntegerarray& y, std::size_t x, double limit) {
    bool left = false, right = false;
    for (std::size_t d : {4u, 5u}) {
        for (const bool before : {true, false}) {
            if (before ? x < d : x + d >= y.size()) continue;
            const std::size_t k = before ? x - d : x + d;
            if (y[k] - static_cast<double>(y[x]) <= limit * std::sqrt(static_cast<double>(std::max(y[k], 1)))) return false;
            (before ? left : right) = true;
        }
    }
    return left && right;
}

// Whether the points one and two away from X on either side, taken in pairs, lie level with the
// points four and five away (pairs either side of X, so that a slope cancels): within Limit·√ of
// their mean. Not so for a dip between groups of spikes, whose new value they would raise.
bool OutlierNeighboursLevel(const TDynamicIntegerarray& y, std::size_t x, double limit) {
    const auto pair = [&](std::size_t d, double& mean) {
        if (x < d || x + d >= y.size()) return false;
        mean = (static_cast<double>(y[x - d]) + y[x + d]) / 2;
        return true;
    };
    double far = 0, mean = 0;
    int farPairs = 0;
    for (std::size_t d : {4u, 5u})
        if (pair(d, mean)) {
            far += mean;
            ++farPairs;
        }
    if (farPairs == 0) return true;
    far /= farPairs;
    const double bound = limit * std::sqrt(std::max(far, 1.0));
    for (std::size_t d : {1u, 2u})
        if (pair(d, mean) && std::fabs(mean - far) > bound) return false;
    return true;
}

// Whether the points one and two away from X lie even on its two sides: the mean of the pair on
// one side differs from the mean of the pair on the other by no more than three standard
// deviations of that difference, once the slope over their spacing of three points is taken out.
// The slope is that of the least-squares line through the points four and five away; where one of
// those lies more than two standard deviations off that line (a spike there), it is that of the
// other pair alone (the pair without the point that lies farthest off). A curve of the scan leaves
// the two sides even (the curvature cancels); a group of spikes right beside a dip lifts one side
// only, though OutlierNeighboursLevel, which averages the two sides, takes them for level. Such a
// group would vouch for the dip's new value, and that value for the group.
bool OutlierNeighboursEven(const TDynamicIntegerarray& y, std::size_t x) {
    if (x < 4 || x + 4 >= y.size()) return true;
    const auto at = [&](std::ptrdiff_t d) {
        return static_cast<double>(y[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(x) + d)]);
    };
    double slope = (at(4) - at(-4)) / 8;
    if (x >= 5 && x + 5 < y.size()) {
        const double far[4][2] = {{-5, at(-5)}, {-4, at(-4)}, {4, at(4)}, {5, at(5)}};
        // The points lie symmetrically about X: the line's level is their mean, its slope Σd·y/Σd².
        double level = 0, moment = 0;
        for (const auto& [d, count] : far) {
            level += count / 4;
            moment += d * count;
        }
        slope = moment / 82;
        double worst = 2.0, worstAt = 0;  // in standard deviations
        for (const auto& [d, count] : far) {
            const double line = level + slope * d;
            const double off = std::fabs(count - line) / std::sqrt(std::max(line, 1.0));
            if (off > worst) worst = off, worstAt = d;
        }
        if (worstAt != 0) slope = std::fabs(worstAt) == 4 ? (at(5) - at(-5)) / 10 : (at(4) - at(-4)) / 8;
    }
    const double left = (at(-1) + at(-2)) / 2, right = (at(1) + at(2)) / 2;
    return std::fabs(right - left - 3 * slope) <= 3.0 * std::sqrt(std::max((left + right) / 2, 1.0));
}

// Whether the count at X stands apart from the mean of the two points beside it, above it where
// the passes lowered it (Lowered), below it where they raised it: by more than 1.5 standard
// deviations of that difference (a count's own spread and half that of the mean). A spike a few
// points from a dip may stand only a little above its level, where the passes catch it through the
// dip's pull, and the prediction from the counts around (a dip's new value and spikes among them)
// cannot tell it from a good count: it keeps the passes' value.
bool OutlierStandsApart(const TDynamicIntegerarray& y, std::size_t x, bool lowered) {
    if (x == 0 || x + 1 >= y.size()) return false;
    const double mean = (static_cast<double>(y[x - 1]) + y[x + 1]) / 2;
    const double apart = (y[x] - mean) / std::sqrt(1.5 * std::max(mean, 1.0));
    return lowered ? apart > 1.5 : apart < -1.5;
}

// A point that stands out: above or below the points beside it.
bool OutlierStandsOut(const TDynamicIntegerarray& y, std::size_t x, double limit) {
    bool above = false, below = false;
    return !OutlierSides(y, x, limit, above, below) || above || below;
}

// The prediction of the point at Centre from the sum of its window.
float OutlierPrediction(std::int64_t sum, const Coefficients& c) {
    return static_cast<float>(static_cast<double>(sum) / c.norm);
}

// One stretch of a scan around the points the passes changed near a dip, its counts as measured
// (Measured) and as the passes leave them (Passes, mended in place), with the changes of either
// pass marked. Its ends are the scan's ends or lie far enough from every change that nothing
// beyond them weighs in.
struct OutlierStretch {
    TDynamicIntegerarray measured, passes;
    std::vector<char> spikes, dips;
    // Where the mend held a dip's new value under its cap: the level under that cap (-1 elsewhere;
    // empty where no cap was tried).
    TDynamicIntegerarray heldAt;
};

// How far from its prediction a count may lie to be given back: two standard deviations of a count,
// narrowed by as much as the prediction's own noise widens the spread of a count about it (a
// prediction from few, heavily weighted counts vouches for less). Well inside the passes' limit: a
// spike a few points from a dip may stand only 4 to 5 standard deviations above its level (the
// passes catch it through the dip's pull).
double GiveBackSigmas(const Coefficients& c) {
    double squares = 0;
    for (std::int32_t k : c.values) squares += static_cast<double>(k) * k;
    const double norm = c.norm;
    return 2.0 / std::sqrt(1.0 + squares / (norm * norm));
}

// How far beyond its prediction a count may lie, on the side its pass moved it from, to be given
// back: half a standard deviation of a count (above it for a count the spike pass lowered, below it
// for one the dip pass raised). A spike that stands only a little above its level a few points from
// a dip, caught by the passes through the dip's pull, lies above its prediction from the counts
// around by more than that; a good count drawn that far up stays at the passes' value, as the
// passes leave it.
constexpr double kGiveBackBeyond = 0.5;

// How far the two counts beside X lean from their own predictions (all with the dips replaced:
// Level), the way a count the passes lowered (Lowered) or raised would lie beyond its prediction:
// the lean of the one that leans less when both lean that way, else 0. A wide window predicts every
// count of a curved flank a little off the same way, and a good count there leans as its neighbours
// do; a spike beside a count lifts that count's prediction, so that it leans the other way.
double OutlierCurveLean(const TDynamicIntegerarray& level, std::size_t x, const Coefficients& c, bool lowered) {
    const std::size_t width = c.values.size(), half = width / 2;
    if (x < half + 1 || x + half + 1 >= level.size()) return 0;
    double lean = 0;
    for (const std::size_t k : {x - 1, x + 1}) {
        std::int64_t sum = 0;
        for (std::size_t j = 0; j < width; ++j) sum += static_cast<std::int64_t>(c.values[j]) * level[k - half + j];
        const double p = static_cast<float>(static_cast<double>(sum) / c.norm);
        const double off = lowered ? level[k] - p : p - level[k];
        if (!(off > 0)) return 0;
        lean = k < x ? off : std::min(lean, off);
    }
    return lean;
}

// The highest new value a dip at X may take (Counts: as measured, the dips replaced): two standard
// deviations above the level of the counts around it. A prediction may reach far above it where a
// count under a negative coefficient of its window lies low (another dip's damage the mend keeps, a
// dead first or last point the passes never test); a dip is a count like its neighbours.
// NearLevel: the level is the median of the three counts on each side, taken between the two counts
// beside it, so that one of them drawn high (or a spike kept beside it) does not lift the dip. Else
// the level is the larger of the two beside it. Level: that level, rounded.
std::int32_t OutlierDipCap(const TDynamicIntegerarray& counts, std::size_t x, bool nearLevel, std::int32_t& Level) {
    double larger = 0, smaller = -1;
    for (const std::size_t k : {x - 1, x + 1}) {
        if (k >= counts.size()) continue;  // x - 1 wraps at 0
        const double count = counts[k];
        larger = std::max(larger, count);
        smaller = smaller < 0 ? count : std::min(smaller, count);
    }
    double level = larger;
    if (nearLevel) {
        std::array<std::int32_t, 6> around{};
        std::size_t m = 0;
        for (std::size_t d = 1; d <= 3; ++d)
            for (const std::size_t k : {x - d, x + d})
                if (k < counts.size()) around[m++] = counts[k];
        std::sort(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(m));
        const double median = m == 0 ? 0 : m % 2 ? around[m / 2] : (static_cast<double>(around[m / 2 - 1]) + around[m / 2]) / 2;
        level = std::min(larger, std::max(smaller, median));
    }
    Level = RoundToInt32(level);
    return RoundToInt32(level + 2.0 * std::sqrt(std::max(level, 1.0)));
}

// Mends a stretch (see CorrectOutliersInPlace). Returns whether a dip's value held near the level
// (NearLevel) came out otherwise than held only near the larger count beside it would have.
bool MendOutlierStretch(OutlierStretch& s, const Coefficients& c, double limit, bool nearLevel) {
    const std::size_t width = c.values.size();
    const std::size_t half = width / 2;
    const std::size_t n = s.measured.size();
    s.heldAt.clear();
    if (n < width) return false;
    const TDynamicIntegerarray& measured = s.measured;
    TDynamicIntegerarray& y = s.passes;
    const bool grouped = c.values[half - 1] == 0;  // groups leave out three centre points

    // The dips: clear dips, also below the far points and among level (with groups, even)
    // neighbours, below their prediction from the measured counts beyond the limit. The dips-first
    // run: the passes over the counts with the dips replaced by that prediction.
    std::size_t firstClearDip = half;  // no clear dip before it
    while (firstClearDip + half < n && !OutlierClearDip(measured, firstClearDip, limit)) ++firstClearDip;
    if (firstClearDip + half >= n) return false;
    TDynamicIntegerarray dipsFirst = measured;
    std::vector<char> seeds(n, 0);
    std::vector<std::size_t> seedList, lonelySeeds;  // lonely: only the dip pass of the passes changed it
    for (std::size_t i = firstClearDip; i + half < n; ++i) {
        if (!OutlierClearDip(measured, i, limit) || !OutlierBelowFarPoints(measured, i, limit) ||
            !OutlierNeighboursLevel(measured, i, limit) || (grouped && !OutlierNeighboursEven(measured, i)))
            continue;
        std::int64_t sum = 0;
        for (std::size_t j = 0; j < width; ++j) sum += static_cast<std::int64_t>(c.values[j]) * measured[i - half + j];
        const float p = OutlierPrediction(sum, c);
        if (!(p > 0) || static_cast<double>(p) - measured[i] <= limit * std::sqrt(static_cast<double>(p))) continue;
        dipsFirst[i] = RoundToInt32(p);
        seeds[i] = 1;
        seedList.push_back(i);
        if (s.dips[i] && !s.spikes[i]) lonelySeeds.push_back(i);
    }
    const TDynamicIntegerarray level = dipsFirst;  // the counts with the dips replaced
    // Whether a point stands out with the dips replaced, worked out once for each point (-1: not yet).
    std::vector<signed char> standsOut(n, -1);
    const auto standsOutAt = [&](std::size_t k) {
        if (standsOut[k] < 0) standsOut[k] = OutlierStandsOut(level, k, limit) ? 1 : 0;
        return standsOut[k] == 1;
    };
    OutlierPass(dipsFirst, c, limit, true, nullptr);
    OutlierPass(dipsFirst, c, limit, false, nullptr);
    if (seedList.empty()) return false;

    // Stretches of points changed by either order, joined where closer than a window's reach; a
    // stretch is plain when the dips-first run changes nothing in it but the dips.
    std::vector<char> plain(n, 0);
    for (std::size_t i = 0; i < n;) {
        if (y[i] == measured[i] && dipsFirst[i] == measured[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool isPlain = true;
        for (std::size_t j = i; j < n && j <= end + half; ++j) {
            if (y[j] == measured[j] && dipsFirst[j] == measured[j]) continue;
            end = j;
            if (dipsFirst[j] != measured[j] && !seeds[j]) isPlain = false;
        }
        for (std::size_t j = i; j <= end; ++j) plain[j] = isPlain;
        i = end + 1;
    }

    std::vector<std::ptrdiff_t> offsets;  // the window positions that weigh in a prediction
    for (std::size_t j = 0; j < width; ++j)
        if (c.values[j] != 0) offsets.push_back(static_cast<std::ptrdiff_t>(j) - static_cast<std::ptrdiff_t>(half));
    const auto lastCentre = static_cast<std::ptrdiff_t>(n - 1 - half);
    const double giveBackSigmas = GiveBackSigmas(c);

    // The points given back from the dips From with each dip at Low or High (or anywhere between):
    // reached from a dip through windows, changed by the passes (Strict: lowered by the spike pass
    // alone) and left by the dips-first run, in a plain stretch, with no point of their window but
    // the dips changed by the dips-first run or standing out (with the dips replaced), not standing
    // apart from the points beside them (OutlierStandsApart), and within GiveBackSigmas of their
    // prediction, within kGiveBackBeyond on the side their pass moved them from (Strict: at or
    // above it). With groups, also not one of
    // three counts that stand out together, each beyond GiveBackSigmas above (or below) the
    // prediction of the point in their middle: the two others would prop up its own prediction.
    const auto giveBack = [&](const std::vector<std::size_t>& from, const TDynamicIntegerarray& low,
                              const TDynamicIntegerarray& high, bool strict) {
        std::vector<char> dip(n, 0), restored(n, 0);
        for (std::size_t d : from) dip[d] = 1;
        std::vector<std::size_t> work = from;
        while (!work.empty()) {
            const auto source = static_cast<std::ptrdiff_t>(work.back());
            work.pop_back();
            for (std::ptrdiff_t offset : offsets) {
                const std::ptrdiff_t at = source + offset;
                if (at < static_cast<std::ptrdiff_t>(half) || at > lastCentre) continue;
                const auto centre = static_cast<std::size_t>(at);
                const bool changed = strict ? s.spikes[centre] && !s.dips[centre] : y[centre] != measured[centre];
                if (!changed || seeds[centre] || restored[centre] || !plain[centre] ||
                    dipsFirst[centre] != measured[centre] || standsOutAt(centre) ||
                    OutlierStandsApart(level, centre, y[centre] < measured[centre]))
                    continue;
                bool clear = true;
                for (std::ptrdiff_t shift : {0, -1, 1}) {
                    if (shift != 0 && !grouped) break;
                    const std::ptrdiff_t cc = at + shift;
                    if (cc < static_cast<std::ptrdiff_t>(half) || cc > lastCentre) continue;
                    std::int64_t lowSum = 0, highSum = 0;
                    for (std::size_t j = 0; j < width && clear; ++j) {
                        const std::size_t k = static_cast<std::size_t>(cc) - half + j;
                        if (c.values[j] == 0) continue;
                        if (dip[k]) {
                            const std::int64_t a = static_cast<std::int64_t>(c.values[j]) * low[k];
                            const std::int64_t b = static_cast<std::int64_t>(c.values[j]) * high[k];
                            lowSum += std::min(a, b);
                            highSum += std::max(a, b);
                        } else if (dipsFirst[k] != measured[k] || standsOutAt(k)) {
                            clear = false;
                        } else {
                            lowSum += static_cast<std::int64_t>(c.values[j]) * measured[k];
                            highSum += static_cast<std::int64_t>(c.values[j]) * measured[k];
                        }
                    }
                    for (std::int64_t sum : {lowSum, highSum}) {
                        if (!clear) break;
                        const float p = OutlierPrediction(sum, c);
                        const double bound = giveBackSigmas * std::sqrt(static_cast<double>(p));
                        if (!(p > 0)) {
                            clear = false;
                        } else if (shift == 0) {
                            // Within Bound of the prediction on the side the pass moved the count
                            // towards, within kGiveBackBeyond (and the lean of a curved flank) on the
                            // side it moved it from; Strict: not below the prediction either.
                            const bool lowered = y[centre] < measured[centre];
                            const double excess = measured[centre] - static_cast<double>(p);
                            const double beyond = lowered ? excess : -excess;
                            if (beyond > bound || (strict && excess < 0) || -beyond > bound) {
                                clear = false;
                            } else if (beyond > kGiveBackBeyond * std::sqrt(static_cast<double>(p))) {
                                if (beyond > std::min(bound, kGiveBackBeyond * std::sqrt(static_cast<double>(p)) + OutlierCurveLean(level, centre, c, lowered)))
                                    clear = false;
                            }
                        } else {
                            // The three counts the window beside it leaves out, the point among them.
                            bool above = true, below = true;
                            for (std::ptrdiff_t k = cc - 1; k <= cc + 1; ++k) {
                                const double excess = measured[static_cast<std::size_t>(k)] - static_cast<double>(p);
                                above = above && excess > bound;
                                below = below && excess < -bound;
                            }
                            if (above || below) clear = false;
                        }
                    }
                }
                if (!clear) continue;
                restored[centre] = 1;
                work.push_back(centre);
            }
        }
        return restored;
    };

    // A dip with points given back beside it takes the larger of the passes' value and its
    // prediction from the counts around it as they end up (no higher than OutlierDipCap allows);
    // the points are judged again with that value, until nothing changes.
    // V held under the cap of the dip at D (noting where the cap held near the level binds).
    bool heldNearLevel = false;
    const auto capped = [&](std::size_t d, std::int32_t v) {
        std::int32_t levelLarger = 0, levelNear = 0;
        const std::int32_t capLarger = OutlierDipCap(level, d, false, levelLarger);
        if (s.heldAt.empty()) s.heldAt.assign(n, -1);
        s.heldAt[d] = v > capLarger ? levelLarger : -1;
        if (!nearLevel) return std::min(v, capLarger);
        // Held near the level, the cap lies at least two standard deviations above the smaller
        // count beside the dip.
        const double smaller = std::min(level[d - 1], level[d + 1]);
        if (v <= smaller + 2.0 * std::sqrt(std::max(smaller, 1.0))) return std::min(v, capLarger);
        const std::int32_t capNear = OutlierDipCap(level, d, true, levelNear);
        heldNearLevel = heldNearLevel || std::min(v, capNear) != std::min(v, capLarger);
        s.heldAt[d] = v > capNear ? levelNear : -1;
        return std::min(v, capNear);
    };
    TDynamicIntegerarray value = y;
    for (std::size_t i : seedList) value[i] = std::max(y[i], capped(i, dipsFirst[i]));
    constexpr int maxRounds = 6;
    for (int round = 0; round < maxRounds; ++round) {
        const std::vector<char> restored = giveBack(seedList, value, value, false);
        TDynamicIntegerarray result = y;
        for (std::size_t i = 0; i < n; ++i)
            if (restored[i]) result[i] = measured[i];
        TDynamicIntegerarray next = y;
        if (!s.heldAt.empty())
            for (std::size_t d : seedList) s.heldAt[d] = -1;
        for (std::size_t d : seedList) {
            bool beside = false;
            for (std::ptrdiff_t offset : offsets) {
                const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(d) + offset;
                beside = beside || (at >= 0 && at < static_cast<std::ptrdiff_t>(n) && restored[static_cast<std::size_t>(at)]);
            }
            if (!beside || d < half || d + half >= n) continue;
            std::int64_t sum = 0;
            for (std::size_t j = 0; j < width; ++j)
                sum += static_cast<std::int64_t>(c.values[j]) * (seeds[d - half + j] ? value[d - half + j] : result[d - half + j]);
            const float p = OutlierPrediction(sum, c);
            if (p > 0) next[d] = std::max(y[d], capped(d, RoundToInt32(p)));
        }
        bool same = true;
        for (std::size_t d : seedList) same = same && next[d] == value[d];
        if (same) {
            for (std::size_t d : seedList) {
                result[d] = value[d];
                if (!s.heldAt.empty() && value[d] == y[d]) s.heldAt[d] = -1;  // the passes' value stands
            }
            y = std::move(result);
            return heldNearLevel;
        }
        value = std::move(next);
    }
    // No settled values: only the points the spike pass alone lowered that come back with each
    // dip anywhere between the values the two orders give it; the dips keep the passes' value.
    s.heldAt.clear();
    const std::vector<char> restored = giveBack(lonelySeeds, dipsFirst, y, true);
    for (std::size_t i = 0; i < n; ++i)
        if (restored[i]) y[i] = measured[i];
    return heldNearLevel;
}

// Whether a mended stretch holds: every count the mend gave back passes, against the counts around
// it as they end up, the test of the pass that changed it, held to three standard deviations (a
// count the spike pass lowered is no spike there, one the dip pass raised no dip). Otherwise a spike beside a dip could vouch for the
// dip's new value and that value for the spike, and the spike would stay.
bool OutlierMendHolds(const OutlierStretch& s, const Coefficients& c, std::size_t first, std::size_t last) {
    const std::size_t width = c.values.size(), half = width / 2;
    for (std::size_t i = first; i <= last && i < s.passes.size(); ++i) {
        if (!s.spikes[i] && !s.dips[i]) continue;
        if (s.passes[i] != s.measured[i]) continue;
        if (i < half || i + half >= s.passes.size()) return false;
        std::int64_t sum = 0;
        for (std::size_t j = 0; j < width; ++j)
            sum += static_cast<std::int64_t>(c.values[j]) * s.passes[i - half + j];
        const double p = OutlierPrediction(sum, c);
        if (p <= 0) continue;
        // Within three standard deviations, below either limit: the counts around are measured
        // too, and an outlier just beyond the limit must not pass for a good count by their noise.
        const double bound = 3.0 * std::sqrt(p), count = s.measured[i];
        if (s.spikes[i] && count - p > bound) return false;
        if (s.dips[i] && p - count > bound) return false;
    }
    return true;
}

bool OutlierMendHolds(const OutlierStretch& s, const Coefficients& c) { return OutlierMendHolds(s, c, 0, SIZE_MAX); }

// A dip whose new value the mend held under its cap takes the level under the cap instead (no
// less than the passes' value, Passes): a prediction that far above the counts around it vouches
// for nothing, and the cap lies two standard deviations above them. Only where the mended stretch
// still holds so (OutlierMendHolds); else the capped values stay.
void LowerHeldDips(OutlierStretch& s, const TDynamicIntegerarray& passes, const Coefficients& c) {
    std::vector<std::pair<std::size_t, std::int32_t>> mended;  // where lowered, the mended value
    for (std::size_t i = 0; i < s.heldAt.size(); ++i) {
        if (s.heldAt[i] < 0) continue;
        const std::int32_t value = std::max(passes[i], s.heldAt[i]);
        if (value >= s.passes[i]) continue;
        mended.emplace_back(i, s.passes[i]);
        s.passes[i] = value;
    }
    // Only the counts whose windows hold a lowered dip are judged again.
    const std::size_t half = c.values.size() / 2;
    bool holds = true;
    for (const auto& [i, value] : mended)
        holds = holds && OutlierMendHolds(s, c, i > half ? i - half : 0, i + half);
    if (holds) return;
    for (const auto& [i, value] : mended) s.passes[i] = value;
}

// Corrects Y in place: the spike pass, then the dip pass. A dip that the spike pass has not yet
// seen corrected drags the predictions of the good points whose windows hold it, so that the spike
// pass may take them for spikes and lower them (and the changed points drag their own neighbours,
// which the dip pass may then raise). After the passes, such a changed point gets its measured
// count back where a dip is proven to be the cause, and the dip then takes the value its
// neighbours predict:
// - the dip: a point that stands clearly below the two points either side of it and the points
//   four and five away, whose neighbours one and two away (in pairs either side) lie level with
//   those four and five away (with groups, also even on its two sides: OutlierNeighboursEven), and
//   below its prediction from the measured counts beyond the limit;
// - the stretch: the passes over the counts with the dips replaced by that prediction (the
//   dips-first run) change nothing near the point (within a window's reach of the points either
//   run changes);
// - the point: the passes changed it, the dips-first run leaves it; it reaches such a dip through
//   its window, directly or through points given back; neither it nor any other point of its
//   window but the dips stands clearly above or below both points beside it (with the dips
//   replaced); it stands no more than 1.5 standard deviations above the mean of the two points
//   beside it (below, where the dip pass raised it); and its measured count lies well within the
//   limit of its prediction from the measured counts with the dips at their new values, and on
//   the side its pass moved it from within half a standard deviation of it (kGiveBackBeyond, with
//   the lean of a curved flank: OutlierCurveLean) (with groups, it is also not one of three counts
//   that stand together above or below the prediction of the middle one);
// - a dip with points given back beside it becomes the larger of the passes' value and the rounded
//   prediction from the counts around it as they end up, taken no higher than OutlierDipCap (so it
//   moves at least as far as the passes move it), and the points are judged again with it until the values settle
//   (a dip held under its cap then takes the level under it where the stretch still holds so:
//   LowerHeldDips); where they do not
//   within a few rounds, only the points the spike pass alone lowered that come back with each dip
//   the dip pass raised anywhere between the values the two runs give it are given back, and the
//   dips keep the passes' value.
// The mend is tried with each dip's new value held near the level of the counts around it, then,
// where that changes nothing the passes did or does not hold, held only near the larger count
// beside it. A stretch whose mend does not hold either way (OutlierMendHolds) keeps the passes'
// result, and so does every other point. Only the stretches around the points the passes changed are looked at again.
void CorrectOutliersInPlace(TDynamicIntegerarray& y, const Coefficients& c, double limit) {
    const std::size_t width = c.values.size();
    if (y.size() < width) return;
    const std::size_t n = y.size();
    std::vector<OutlierChange> spikeChanges, dipChanges;
    OutlierPass(y, c, limit, true, &spikeChanges);
    OutlierPass(y, c, limit, false, &dipChanges);
    if (spikeChanges.empty() && dipChanges.empty()) return;

    std::vector<OutlierChange> changes(spikeChanges.size() + dipChanges.size());
    std::merge(spikeChanges.begin(), spikeChanges.end(), dipChanges.begin(), dipChanges.end(), changes.begin(),
               [](const OutlierChange& a, const OutlierChange& b) { return a.at < b.at; });
    // Changes closer than Gap form one group; each group is mended in a stretch reaching Margin
    // beyond its changes. Stretches of different groups do not overlap.
    const std::size_t margin = 3 * width, gap = 2 * margin + 1;
    OutlierStretch s;  // one stretch after another, its storage kept
    TDynamicIntegerarray passes;
    for (std::size_t first = 0; first < changes.size();) {
        std::size_t last = first;
        while (last + 1 < changes.size() && changes[last + 1].at - changes[last].at <= gap) ++last;
        {
            const std::size_t from = changes[first].at > margin ? changes[first].at - margin : 0;
            const std::size_t to = std::min(changes[last].at + margin, n - 1);
            s.passes.assign(y.begin() + static_cast<std::ptrdiff_t>(from), y.begin() + static_cast<std::ptrdiff_t>(to) + 1);
            s.measured.assign(s.passes.begin(), s.passes.end());
            s.spikes.assign(s.passes.size(), 0);
            s.dips.assign(s.passes.size(), 0);
            // Latest change first, so that each point ends with its count before the first pass.
            for (std::size_t i = last + 1; i-- > first;) {
                const std::size_t at = changes[i].at - from;
                s.measured[at] = changes[i].before;
                (changes[i].dip ? s.dips : s.spikes)[at] = 1;
            }
            passes.assign(s.passes.begin(), s.passes.end());
            // First with each dip's new value held near the level around it; where that mends
            // nothing or does not hold (a good count beside the dip then often stays too far from
            // the dip's new value to come back), held only near the larger count beside it.
            for (const bool nearLevel : {true, false}) {
                const bool heldNearLevel = MendOutlierStretch(s, c, limit, nearLevel);
                if (s.passes != passes) {
                    if (OutlierMendHolds(s, c)) {
                        LowerHeldDips(s, passes, c);
                        break;
                    }
                    s.passes.assign(passes.begin(), passes.end());
                }
                if (!heldNearLevel) break;  // the second try would run the same way
            }
            std::copy(s.passes.begin(), s.passes.end(), y.begin() + static_cast<std::ptrdiff_t>(from));
        }
        first = last + 1;
    }
}

}  // namespace

void OutliersCorrection(bool Groups, int Range, const TDynamicIntegerarray& Input, TDynamicIntegerarray& Output) {
    const Coefficients& c = CoefficientsOf(Groups, Range);
    Output = Input;
    CorrectOutliersInPlace(Output, c, Groups ? 5.0 : 4.0);
}

// ---- Parameter set ---------------------------------------------------------------------------

std::unique_ptr<TPSCorrectOutliers> TPSCorrectOutliers::CreateFromString(const std::string& Name,
                                                                         const std::string& ValueText) {
    auto set = std::make_unique<TPSCorrectOutliers>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    set->CorrectGroups = GetBooleanValue(3, ValueText);
    set->ConvolutionRange = IntToOutlierConvolutionRange(GetIntegerValue(4, ValueText));
    return set;
}

std::string TPSCorrectOutliers::GetInfo() const {
    return QuoteParameterValues(
        ResText(Res::OutlierCorrectionMode) + " = " +
        ResText(CorrectGroups ? Res::OutlierSinglesAndGroups : Res::OutlierOnlySingles) + ";" +
        ResText(Res::ConvolutionRange) + " = " + std::to_string(OutlierConvolutionRangeToInt(ConvolutionRange)) + ";" +
        ModificationInfo());
}

std::string TPSCorrectOutliers::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendBoolField(text, CorrectGroups);
    AppendIntField(text, OutlierConvolutionRangeToInt(ConvolutionRange));
    return text;
}

std::unique_ptr<TParameterSet> TPSCorrectOutliers::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSCorrectOutliers>(*this);
    copy->Name = Name;
    return copy;
}

// ---- Treatment -------------------------------------------------------------------------------

TCorrectOutliers::TCorrectOutliers(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSCorrectOutliers::CreateBuiltIn();
}

void TCorrectOutliers::CalcNewIntensities(TDynamicIntegerarray& counts) const {
    const auto& sets = static_cast<const TColPSCorrectOutliers&>(*FobjColParameterSet);
    TDynamicIntegerarray corrected;
    OutliersCorrection(sets.GetCorrectGroups(), sets.GetConvolutionRange(), counts, corrected);
    counts = std::move(corrected);
}

void TCorrectOutliers::TreatESD() {
    if (FudtESD.empty()) return;
    TDynamicIntegerarray corrected = FudtIntensitiesOrg;
    CalcNewIntensities(corrected);
    for (std::size_t i = 0; i < corrected.size() && i < FudtESD.size(); ++i)
        if (corrected[i] != FudtIntensitiesOrg[i]) FudtESD[i] = std::sqrt(static_cast<float>(std::max(0, corrected[i])));
}

// ---- Dialog logic ----------------------------------------------------------------------------

TfrmCorrectOutliers::TfrmCorrectOutliers(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmTreatment(ResText(Res::CorrectOutliersCaption), ResText(Res::CorrectAction), EditOnly, Settings, Store) {
    ActionName = "actCorrectOutliers";
}

void TfrmCorrectOutliers::FillRangeList(int points) {
    RangeItems = ModeIndex == 0 ? std::vector<int>{4, 6, 8, 10} : std::vector<int>{4, 6, 8, 10, 12};
    RangeIndex = static_cast<int>(RangeItems.size()) - 1;  // 12 with groups selects 10
    for (std::size_t i = 0; i < RangeItems.size(); ++i)
        if (RangeItems[i] == points) RangeIndex = static_cast<int>(i);
}

void TfrmCorrectOutliers::FormShow() {
    radioFocused_ = false;
    TfrmTreatment::FormShow();
}

void TfrmCorrectOutliers::FillFormControls() {
    const auto& sets = dynamic_cast<const TColPSCorrectOutliers&>(*FobjParameterSets);
    ModeIndex = sets.GetCorrectGroups() ? 0 : 1;
    FillRangeList(OutlierConvolutionRangeToInt(sets.GetConvolutionRange()));
    RefreshView();
}

void TfrmCorrectOutliers::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSCorrectOutliers>();
    set->Name = Name;
    set->CorrectGroups = ModeIndex == 0;
    set->ConvolutionRange = IntToOutlierConvolutionRange(RangeItems[static_cast<std::size_t>(RangeIndex)]);
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

void TfrmCorrectOutliers::ModeClick(int Index) {
    const int points = RangeItems.empty() ? 4 : RangeItems[static_cast<std::size_t>(RangeIndex)];
    ModeIndex = Index == 0 ? 0 : 1;
    FillRangeList(points);
    if (radioFocused_) SaveAsUntitled();
    else RefreshView();
}

void TfrmCorrectOutliers::RangeChange(int Index) {
    if (Index < 0 || Index >= static_cast<int>(RangeItems.size())) return;
    RangeIndex = Index;
    SaveAsUntitled();
}

}  // namespace qv

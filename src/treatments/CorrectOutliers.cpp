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

// ---- The documented passes -------------------------------------------------------------------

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

// The integer sum Σ cⱼ·count of the window of Centre, cⱼ the coefficients (the centre, and with
// groups the three centre points, weigh 0). CountAt(k, cⱼ) gives the count at index k.
template <class CountAt>
std::int64_t WindowSum(const Coefficients& c, std::size_t centre, CountAt countAt) {
    const std::size_t half = c.values.size() / 2;
    std::int64_t sum = 0;
    for (std::size_t j = 0; j < c.values.size(); ++j)
        if (c.values[j] != 0) sum += static_cast<std::int64_t>(c.values[j]) * countAt(centre - half + j, c.values[j]);
    return sum;
}

std::int64_t WindowSum(const Coefficients& c, std::size_t centre, const TDynamicIntegerarray& y) {
    return WindowSum(c, centre, [&y](std::size_t k, std::int32_t) { return y[k]; });
}

// Whether Test(k) holds for a point k that weighs in the window of Centre (a coefficient other than
// 0); the points are tested leftmost first, up to the first that passes.
template <class Test>
bool AnyWindowPoint(const Coefficients& c, std::size_t centre, Test test) {
    const std::size_t half = c.values.size() / 2;
    for (std::size_t j = 0; j < c.values.size(); ++j)
        if (c.values[j] != 0 && test(centre - half + j)) return true;
    return false;
}

// Calls Visit(centre) for each centre of a scan of N points (its whole window inside the scan) in
// whose window the point At weighs, leftmost first.
template <class Visit>
void ForEachCentreWeighing(const Coefficients& c, std::size_t at, std::size_t n, Visit visit) {
    const std::size_t half = c.values.size() / 2;
    for (std::size_t j = 0; j < c.values.size(); ++j) {
        // The centre at + j − half holds At at position 2·half − j of its window.
        if (c.values[c.values.size() - 1 - j] == 0) continue;
        if (at + j < 2 * half || at + j >= n) continue;  // the centre's window would pass an end
        visit(at + j - half);
    }
}

// The prediction from a window sum: divided in floating point, kept in single precision.
float OutlierPrediction(std::int64_t sum, const Coefficients& c) {
    return static_cast<float>(static_cast<double>(sum) / c.norm);
}

// Which pass: the spike pass replaces points above their prediction, the dip pass points below it.
enum class OutlierPassKind { Spikes, Dips };

// A count the passes changed: where, its count before, and by which pass.
struct OutlierChange {
    std::size_t at;
    std::int32_t before;
    bool dip;
};

// Far from the limit (an excess e with e² at most this share of Limit²·P) a product with the
// reciprocal of the norm decides the pass's test; near it, the exact quotient does. The product
// differs from the quotient by a rounding only, orders of magnitude below the margin of some 10 %
// of the limit this leaves, so the rough test never decides otherwise than the exact one would: it
// only spares the division and the square root for the many points far from the limit.
constexpr double kRoughTestShare = 0.8;
// The centres whose window sums a pass forms together: 512 sums of 8 bytes fill 4 KB, which stays
// in the first-level cache while every coefficient's column is added. Any size gives the same
// sums.
constexpr std::size_t kPassBlock = 512;

// One pass over every centre of Y in increasing order, in place: a spike pass replaces a point
// above its prediction P by more than Limit·√P, a dip pass one below it; P > 0 only. Appends the
// points it replaces to Changes when given.
// The window sums of a block of centres are formed together (in double precision, exact for any
// counts: each sum stays far below 2⁵³); a replacement corrects the sums of the centres after it
// whose windows hold it. The sums are built here, not by WindowSum, so that a block's sums are
// added column by column; each stays an exact integer, so the prediction is the one
// OutlierPrediction gives for the same sum.
void OutlierPass(TDynamicIntegerarray& y, const Coefficients& c, double limit, OutlierPassKind kind,
                 std::vector<OutlierChange>* changes) {
    const bool spikes = kind == OutlierPassKind::Spikes;
    const std::size_t width = c.values.size();
    const std::size_t half = width / 2;
    if (y.size() < width) return;
    const std::size_t lastCentre = y.size() - 1 - half;
    const double reciprocal = 1.0 / c.norm;
    const double nearLimit = kRoughTestShare * limit * limit;
    double sums[kPassBlock];
    for (std::size_t start = half; start <= lastCentre; start += kPassBlock) {
        const std::size_t count = std::min(kPassBlock, lastCentre - start + 1);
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
            const float p = OutlierPrediction(static_cast<std::int64_t>(sum), c);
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

// ---- The mend of a dip's damage --------------------------------------------------------------
//
// A dip that the spike pass has not yet seen corrected drags the predictions of the good points
// whose windows hold it, so that the spike pass may take them for spikes and lower them (and the
// changed points drag their own neighbours, which the dip pass may then raise). A lone dropout to
// 0 between counts of 400, singles of 4 points: the passes give 400, 400, 400, 133, 88, 178, 319,
// 400, 400. After the passes, such a changed point gets its measured count back where a dip is
// proven to be the cause, and the dip then takes the value its neighbours predict (the example
// ends all 400). The steps, in the order CorrectOutliersInPlace and MendStretch run them:
//
// 1. The changes of the passes are grouped into stretches, each reaching far enough beyond its
//    changes (kStretchMarginWindows) that nothing beyond it weighs in. Every point outside them
//    keeps the passes' result.
// 2. The dips (FindProvenDips): points that stand clearly below the two points either side of
//    them (OutlierClearDip) and below the points four and five away (OutlierBelowFarPoints), whose
//    neighbours one and two away lie level with those four and five away (OutlierNeighboursLevel;
//    with groups, also even on its two sides: OutlierNeighboursEven), and that lie below their
//    prediction from the measured counts beyond the limit. A low good count between two groups of
//    spikes, or a dip between them, is none.
// 3. The dips-first run: the passes over the measured counts with the dips replaced by that
//    prediction. A point is given back only in a stretch where it changes nothing but the dips
//    (MarkPlainStretches).
// 4. A point comes back (GiveBack) when the passes changed it and the dips-first run leaves it;
//    it reaches a dip through its window, directly or through points given back; neither it nor
//    any other point of its window but the dips stands clearly above or below both points beside
//    it (with the dips replaced: OutlierStandsOut); it stands no more than kStandsApartSigmas
//    above the mean of the two points beside it (below, where the dip pass raised it); and its
//    measured count lies within GiveBackSigmas of its prediction from the measured counts with the
//    dips at their new values, and on the side its pass moved it from within kGiveBackBeyond of it
//    (widened on a curved flank: OutlierCurveLean). With groups, it is also not one of three
//    counts that stand together above or below the prediction of the middle one.
// 5. A dip with points given back beside it becomes the larger of the passes' value and the
//    rounded prediction from the counts around it as they end up, taken no higher than its cap
//    (OutlierDipCap), and the points are judged again with it until the values settle
//    (SettleDips, at most kSettlingRounds). Where they do not settle, only the points the spike
//    pass alone lowered that come back with each dip anywhere between the values the two runs give
//    it are given back, and the dips keep the passes' value.
// 6. The mend is tried first with the cap near the level of the counts around the dip; where that
//    changes nothing the passes did, or does not hold, with the cap above the larger count beside
//    it (MendStretch). A stretch whose mend does not hold either way (OutlierMendHolds: a count
//    given back lies more than kMendHoldsSigmas from its prediction from the counts as they end
//    up) keeps the passes' result. A dip held under its cap then takes the level under it where
//    the stretch still holds so (LowerHeldDips).
//
// No scan has more good counts changed than the passes change, and every outlier the passes
// replace moves at least as far (the tests compare with the passes on generated and real scans).
// What stays as the passes leave it, by design or as the price of the tests above:
// - a good count beside a dip that lies more than kGiveBackBeyond above its prediction (a count
//   drawn high, the top of a tooth of a regular ripple): the dip's new value and the counts beside
//   it lean on it, so that often the whole stretch keeps the passes' result. On flat Poisson
//   counts the mend gives back counts beside a lone dropout in some 15 to 30 % of the cases (2 %
//   with groups of 4 points) and mends the whole stretch in 1 to 20 %; two dropouts one good count
//   apart keep the passes' result in every mode; with groups of 4 points the mend seldom acts on
//   noisy counts;
// - a dip on a curved peak flank is mostly not taken for the cause (its neighbours do not lie
//   level);
// - damage the passes do with no dip at all: the top of a peak only one or two points wide is
//   taken for a spike, and with groups the counts beside such a peak are taken for dips and
//   raised, each raising the next (groups of 4 points: a peak 86, 480, 930, 480, 86 on a
//   background of 30 raises every second background count over some 40 points; sample2.uxd, the
//   background after its strongest peak over some 60 points, counts of about 300 raised by up to
//   2,100). A count the passes move weighs 9/10 in the prediction of the count two further on, so
//   one move drags the next along; its links stand no farther from their measured neighbours than
//   outliers in groups do, and undoing the chain would lose outliers the passes replace.
// Where the mend is not sure:
// - a spike that lies within some half a standard deviation of what the counts around it predict
//   (on a count drawn well below its level) comes back as a good count does; so may, with groups,
//   one of two spikes next to each other right beside a dip on a steep flank, and with groups of 6
//   a spike among three around a dropout on noisy low counts (50: 63, 60, 0, 101, 79, 104 keeps
//   its 79); with only singles, two spikes side by side beside a dip may come back and lift it;
// - a dip may end some 3 to 5.5 standard deviations above its level where the second try holds or
//   a spike beside it on a steep flank props up its prediction (about one of 40,000 to 100,000
//   generated scans with outliers, in one mode or another), and farther from its level than the
//   passes' value by up to some three and a half (about one of 4,000 outliers replaced): where the
//   passes' value was held down by the good counts they lowered beside it (singles of 6 points, a
//   dropout at the foot of a peak, 111, 161, 140, 77, 0, 30, 29, 29, 29, 29, 29, becomes 55 where
//   the passes give 42 and lower 30 and 29 to 11 and 8), or the counts given back are drawn high.

// One stretch of a scan around the points the passes changed near a dip: its counts as measured,
// as the passes leave them, and as mended (first the passes' result, mended in place), with the
// points each pass changed marked. Its ends are the scan's ends or lie far enough from every
// change that nothing beyond them weighs in.
struct OutlierStretch {
    TDynamicIntegerarray measured;
    TDynamicIntegerarray passes;  // the passes' result, kept as it is
    TDynamicIntegerarray mended;  // the passes' result until a mend is written into it
    std::vector<char> changedBySpikePass, changedByDipPass;
    // Where the mend held a dip's new value under its cap: the level under that cap (-1 elsewhere;
    // empty where no cap was tried).
    TDynamicIntegerarray capLevel;
};

// Step 1: a stretch reaches this many window widths beyond the changes it holds; changes closer
// than two such reaches share one stretch, so that stretches never overlap.
constexpr std::size_t kStretchMarginWindows = 3;

// Loads into S the stretch From..To of Y (the passes' result) with the changes First..Last.
void LoadStretch(OutlierStretch& s, const TDynamicIntegerarray& y, const std::vector<OutlierChange>& changes,
                 std::size_t first, std::size_t last, std::size_t from, std::size_t to) {
    s.passes.assign(y.begin() + static_cast<std::ptrdiff_t>(from), y.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    s.mended.assign(s.passes.begin(), s.passes.end());
    s.measured.assign(s.passes.begin(), s.passes.end());
    s.changedBySpikePass.assign(s.passes.size(), 0);
    s.changedByDipPass.assign(s.passes.size(), 0);
    // Latest change first, so that each point ends with its count before the first pass.
    for (std::size_t i = last + 1; i-- > first;) {
        const std::size_t at = changes[i].at - from;
        s.measured[at] = changes[i].before;
        (changes[i].dip ? s.changedByDipPass : s.changedBySpikePass)[at] = 1;
    }
}

// The points four and five away from a dip on either side stand for its level: far enough that a
// group of three outliers around it does not reach them.
constexpr std::size_t kFarNear = 4, kFarAway = 5;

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

// A point that stands out: above or below the points beside it.
bool OutlierStandsOut(const TDynamicIntegerarray& y, std::size_t x, double limit) {
    bool above = false, below = false;
    return !OutlierSides(y, x, limit, above, below) || above || below;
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

// Whether the count at X lies below the far points on either side (those there are, at least one
// on each side), each by more than Limit·√count of that point: a dip the dip pass left alone is
// taken for one only so, and not a low good count between two groups of spikes, which lies level
// with the points beyond them.
bool OutlierBelowFarPoints(const TDynamicIntegerarray& y, std::size_t x, double limit) {
    bool left = false, right = false;
    for (std::size_t d : {kFarNear, kFarAway}) {
        for (const bool before : {true, false}) {
            if (before ? x < d : x + d >= y.size()) continue;
            const std::size_t k = before ? x - d : x + d;
            if (y[k] - static_cast<double>(y[x]) <= limit * std::sqrt(static_cast<double>(std::max(y[k], 1)))) return false;
            (before ? left : right) = true;
        }
    }
    return left && right;
}

// The mean of the two counts D away from X on either side; false where one lies beyond an end.
bool PairMean(const TDynamicIntegerarray& y, std::size_t x, std::size_t d, double& mean) {
    if (x < d || x + d >= y.size()) return false;
    mean = (static_cast<double>(y[x - d]) + y[x + d]) / 2;
    return true;
}

// Whether the points one and two away from X on either side, taken in pairs, lie level with the
// far points (pairs either side of X, so that a slope cancels): within Limit·√ of their mean. Not
// so for a dip between groups of spikes, whose new value they would raise.
bool OutlierNeighboursLevel(const TDynamicIntegerarray& y, std::size_t x, double limit) {
    double far = 0, mean = 0;
    int farPairs = 0;
    for (std::size_t d : {kFarNear, kFarAway})
        if (PairMean(y, x, d, mean)) {
            far += mean;
            ++farPairs;
        }
    if (farPairs == 0) return true;
    far /= farPairs;
    const double bound = limit * std::sqrt(std::max(far, 1.0));
    for (std::size_t d : {1u, 2u})
        if (PairMean(y, x, d, mean) && std::fabs(mean - far) > bound) return false;
    return true;
}

// A far point more than this many standard deviations off the line through the four far points is
// taken for a spike, and its pair left out of the slope. A good far point lies that far off about
// one time in twenty, and then only costs the slope the precision of its pair (the other pair still
// follows the scan); a spike some five standard deviations high lies beyond it, although it pulls
// the line towards itself (it keeps some 45 % of its height off the line).
constexpr double kFarSpikeSigmas = 2.0;
// The two sides of a dip are even within this many standard deviations of their difference: the
// bound kMendHoldsSigmas sets for a count, so that good counts on a curve pass nearly always,
// while a group of spikes the passes catch stands beyond their limit of 4 or 5.
constexpr double kEvenSidesSigmas = 3.0;

// Whether the points one and two away from X lie even on its two sides: the mean of the pair on
// one side differs from the mean of the pair on the other by no more than kEvenSidesSigmas, once
// the slope over their spacing of three points is taken out. The slope is that of the
// least-squares line through the far points; where one of those lies more than kFarSpikeSigmas off
// that line (a spike there), it is that of the other pair alone (the pair without the point that
// lies farthest off). A curve of the scan leaves the two sides even (the curvature cancels); a
// group of spikes right beside a dip lifts one side only, though OutlierNeighboursLevel, which
// averages the two sides, takes them for level. Such a group would vouch for the dip's new value,
// and that value for the group.
bool OutlierNeighboursEven(const TDynamicIntegerarray& y, std::size_t x) {
    if (x < kFarNear || x + kFarNear >= y.size()) return true;
    const auto at = [&](std::ptrdiff_t d) {
        return static_cast<double>(y[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(x) + d)]);
    };
    constexpr auto nearD = static_cast<std::ptrdiff_t>(kFarNear), awayD = static_cast<std::ptrdiff_t>(kFarAway);
    // The slope through the pair D away on either side alone.
    const auto pairSlope = [&](std::ptrdiff_t d) { return (at(d) - at(-d)) / static_cast<double>(2 * d); };
    const double nearSlope = pairSlope(nearD);
    double slope = nearSlope;
    if (x >= kFarAway && x + kFarAway < y.size()) {
        const double far[4][2] = {{-awayD, at(-awayD)}, {-nearD, at(-nearD)}, {nearD, at(nearD)}, {awayD, at(awayD)}};
        // The points lie symmetrically about X: the line's level is their mean, its slope
        // Σd·y/Σd² (Σd² = 2·(4² + 5²) = 82).
        constexpr double sumOfSquares = 2.0 * static_cast<double>(nearD * nearD + awayD * awayD);
        double level = 0, moment = 0;
        for (const auto& [d, count] : far) {
            level += count / 4;
            moment += d * count;
        }
        slope = moment / sumOfSquares;
        double worst = kFarSpikeSigmas, worstAt = 0;  // in standard deviations
        for (const auto& [d, count] : far) {
            const double line = level + slope * d;
            const double off = std::fabs(count - line) / std::sqrt(std::max(line, 1.0));
            if (off > worst) worst = off, worstAt = d;
        }
        if (worstAt != 0) slope = std::fabs(worstAt) == static_cast<double>(nearD) ? pairSlope(awayD) : nearSlope;
    }
    // The pairs' centres lie 1.5 points either side of X: three points apart.
    const double left = (at(-1) + at(-2)) / 2, right = (at(1) + at(2)) / 2;
    return std::fabs(right - left - 3 * slope) <= kEvenSidesSigmas * std::sqrt(std::max((left + right) / 2, 1.0));
}

// A count given back stands no more than this many standard deviations (of its difference from the
// mean of the two points beside it) apart from that mean, on the side its pass moved it from.
constexpr double kStandsApartSigmas = 1.5;
// The variance of a count's difference from the mean of the two counts beside it, in units of
// their level: the count's own (1) and that of the mean of two (1/2).
constexpr double kApartVarianceShare = 1.5;

// Whether the count at X stands apart from the mean of the two points beside it, above it where
// the passes lowered it (Lowered), below it where they raised it: by more than kStandsApartSigmas
// standard deviations of that difference (a count's own spread and half that of the mean: a
// variance of 1.5 times the mean). A spike a few points from a dip may stand only a little above
// its level, where the passes catch it through the dip's pull, and the prediction from the counts
// around (a dip's new value and spikes among them) cannot tell it from a good count: it keeps the
// passes' value.
bool OutlierStandsApart(const TDynamicIntegerarray& y, std::size_t x, bool lowered) {
    if (x == 0 || x + 1 >= y.size()) return false;
    const double mean = (static_cast<double>(y[x - 1]) + y[x + 1]) / 2;
    const double apart = (y[x] - mean) / std::sqrt(kApartVarianceShare * std::max(mean, 1.0));
    return lowered ? apart > kStandsApartSigmas : apart < -kStandsApartSigmas;
}

// How far from its prediction a count may lie to be given back, at the most: two standard
// deviations, well inside the passes' limit (a spike a few points from a dip may stand only 4 to 5
// standard deviations above its level, where the passes catch it through the dip's pull).
constexpr double kGiveBackSigmasAtMost = 2.0;

// How far from its prediction a count may lie to be given back: kGiveBackSigmasAtMost, narrowed by
// as much as the prediction's own noise widens the spread of a count about it (a prediction from
// few, heavily weighted counts vouches for less: 1.17 with groups of 4 points).
double GiveBackSigmas(const Coefficients& c) {
    double squares = 0;
    for (std::int32_t k : c.values) squares += static_cast<double>(k) * k;
    const double norm = c.norm;
    return kGiveBackSigmasAtMost / std::sqrt(1.0 + squares / (norm * norm));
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
    const std::size_t half = c.values.size() / 2;
    if (x < half + 1 || x + half + 1 >= level.size()) return 0;
    double lean = 0;
    for (const std::size_t k : {x - 1, x + 1}) {
        const double p = OutlierPrediction(WindowSum(c, k, level), c);
        const double off = lowered ? level[k] - p : p - level[k];
        if (!(off > 0)) return 0;
        lean = k < x ? off : std::min(lean, off);
    }
    return lean;
}

// A dip's new value stays within this many standard deviations above the level of the counts
// around it: as far as a good count is given back from its prediction (kGiveBackSigmasAtMost), as
// the dip is taken for a count like its neighbours.
constexpr double kDipCapSigmas = 2.0;
// The counts on each side of a dip whose median gives its level near the level: the median of six
// stays among the good counts with one or two of them drawn high or spikes kept beside the dip, and
// on a slope it stays near the dip's own position.
constexpr std::size_t kLevelCountsEachSide = 3;

// Where a dip's cap stands: kDipCapSigmas above the level of the counts around it, or above the
// larger of the two counts beside it.
enum class DipCap { NearLevel, AboveLargerBeside };

// The highest new value a dip at X may take (Counts: as measured, the dips replaced):
// kDipCapSigmas above the level of the counts around it. A prediction may reach far above it where
// a count under a negative coefficient of its window lies low (another dip's damage the mend keeps,
// a dead first or last point the passes never test); a dip is a count like its neighbours.
// NearLevel: the level is the median of the kLevelCountsEachSide counts on each side, taken
// between the two counts beside it, so that one of them drawn high (or a spike kept beside it) does
// not lift the dip. Else the level is the larger of the two beside it. Level: that level, rounded.
std::int32_t OutlierDipCap(const TDynamicIntegerarray& counts, std::size_t x, DipCap cap, std::int32_t& Level) {
    double larger = 0, smaller = -1;
    for (const std::size_t k : {x - 1, x + 1}) {
        if (k >= counts.size()) continue;  // x - 1 wraps at 0
        const double count = counts[k];
        larger = std::max(larger, count);
        smaller = smaller < 0 ? count : std::min(smaller, count);
    }
    double level = larger;
    if (cap == DipCap::NearLevel) {
        std::array<std::int32_t, 2 * kLevelCountsEachSide> around{};
        std::size_t m = 0;
        for (std::size_t d = 1; d <= kLevelCountsEachSide; ++d)
            for (const std::size_t k : {x - d, x + d})
                if (k < counts.size()) around[m++] = counts[k];
        std::sort(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(m));
        const double median = m == 0 ? 0 : m % 2 ? around[m / 2] : (static_cast<double>(around[m / 2 - 1]) + around[m / 2]) / 2;
        level = std::min(larger, std::max(smaller, median));
    }
    Level = RoundToInt32(level);
    return RoundToInt32(level + kDipCapSigmas * std::sqrt(std::max(level, 1.0)));
}

// The points GiveBack may give back: any the passes changed, or only those the spike pass alone
// lowered.
constexpr bool kAnyChangedPoint = false, kOnlyLoweredBySpikePass = true;

// Rounds the values of the dips and the points given back may take before they count as unsettled:
// a bound, so that values that swing between two states end the loop; a stretch that does not
// settle within it falls back to the cautious mend (GiveBackLoneLowered), so the bound decides
// only how much is mended, never whether the result is sound.
constexpr int kSettlingRounds = 6;

// The mend of one stretch with one kind of cap (see the steps above, 2 to 5).
class StretchMender {
public:
    StretchMender(OutlierStretch& s, const Coefficients& c, double limit, DipCap cap)
        : s_(s), c_(c), limit_(limit), nearLevel_(cap == DipCap::NearLevel), half_(c.values.size() / 2), n_(s.measured.size()),
          grouped_(c.values[half_ - 1] == 0), giveBackSigmas_(GiveBackSigmas(c)) {}

    // Mends the stretch. Returns whether the cap near the level held a dip otherwise than the cap
    // above the larger count beside it would have: only then may the other cap mend otherwise.
    bool Run() {
        s_.capLevel.clear();
        if (n_ < c_.values.size()) return false;
        if (!FindProvenDips() || dips_.empty()) return false;
        RunDipsFirst();
        MarkPlainStretches();
        if (SettleDips()) return capsDiffer_;
        GiveBackLoneLowered();
        return capsDiffer_;
    }

private:
    const TDynamicIntegerarray& Measured() const { return s_.measured; }
    const TDynamicIntegerarray& Passes() const { return s_.passes; }

    // Step 2: the proven dips, and the measured counts with each dip replaced by its prediction
    // (level_, and dipsFirst_ until the dips-first run). False where no clear dip at all.
    bool FindProvenDips() {
        const TDynamicIntegerarray& measured = Measured();
        std::size_t firstClearDip = half_;  // no clear dip before it
        while (firstClearDip + half_ < n_ && !OutlierClearDip(measured, firstClearDip, limit_)) ++firstClearDip;
        if (firstClearDip + half_ >= n_) return false;
        dipsFirst_ = measured;
        isDip_.assign(n_, 0);
        for (std::size_t i = firstClearDip; i + half_ < n_; ++i) {
            if (!OutlierClearDip(measured, i, limit_) || !OutlierBelowFarPoints(measured, i, limit_) ||
                !OutlierNeighboursLevel(measured, i, limit_) || (grouped_ && !OutlierNeighboursEven(measured, i)))
                continue;
            const float p = OutlierPrediction(WindowSum(c_, i, measured), c_);
            if (!(p > 0) || static_cast<double>(p) - measured[i] <= limit_ * std::sqrt(static_cast<double>(p))) continue;
            dipsFirst_[i] = RoundToInt32(p);
            isDip_[i] = 1;
            dips_.push_back(i);
            if (s_.changedByDipPass[i] && !s_.changedBySpikePass[i]) dipPassOnly_.push_back(i);
        }
        level_ = dipsFirst_;
        standsOut_.assign(n_, -1);
        return true;
    }

    // Step 3: the passes over the counts with the dips replaced.
    void RunDipsFirst() {
        OutlierPass(dipsFirst_, c_, limit_, OutlierPassKind::Spikes, nullptr);
        OutlierPass(dipsFirst_, c_, limit_, OutlierPassKind::Dips, nullptr);
    }

    // Whether the passes or the dips-first run changed the point at I.
    bool ChangedByEither(std::size_t i) const {
        return Passes()[i] != Measured()[i] || dipsFirst_[i] != Measured()[i];
    }

    // Step 3: the runs of points changed by either order, joined where closer than a window's
    // reach; a run is plain when the dips-first run changes nothing in it but the dips.
    void MarkPlainStretches() {
        plain_.assign(n_, 0);
        for (std::size_t i = 0; i < n_;) {
            if (!ChangedByEither(i)) {
                ++i;
                continue;
            }
            std::size_t end = i;
            bool isPlain = true;
            for (std::size_t j = i; j < n_ && j <= end + half_; ++j) {
                if (!ChangedByEither(j)) continue;
                end = j;
                if (dipsFirst_[j] != Measured()[j] && !isDip_[j]) isPlain = false;
            }
            for (std::size_t j = i; j <= end; ++j) plain_[j] = isPlain;
            i = end + 1;
        }
    }

    // Whether the point at K stands out with the dips replaced, worked out once for each point.
    bool StandsOutAt(std::size_t k) {
        if (standsOut_[k] < 0) standsOut_[k] = OutlierStandsOut(level_, k, limit_) ? 1 : 0;
        return standsOut_[k] == 1;
    }

    bool IsCentre(std::ptrdiff_t at) const {
        return at >= static_cast<std::ptrdiff_t>(half_) && at + static_cast<std::ptrdiff_t>(half_) < static_cast<std::ptrdiff_t>(n_);
    }

    // Step 4, the point alone: the passes changed it (OnlyLoweredBySpikePass: the spike pass alone
    // lowered it) and the dips-first run leaves it, in a plain stretch; it stands out neither from
    // the points beside it nor apart from their mean.
    bool MayComeBack(std::size_t centre, bool onlyLoweredBySpikePass) {
        const bool changed = onlyLoweredBySpikePass ? s_.changedBySpikePass[centre] && !s_.changedByDipPass[centre]
                                                    : Passes()[centre] != Measured()[centre];
        return changed && !isDip_[centre] && plain_[centre] && dipsFirst_[centre] == Measured()[centre] &&
               !StandsOutAt(centre) && !OutlierStandsApart(level_, centre, Passes()[centre] < Measured()[centre]);
    }

    // Whether every point in the window of Centre but the dips (Dip) is left by the dips-first run
    // and stands out from none of the points beside it.
    bool WindowQuiet(std::size_t centre, const std::vector<char>& dip) {
        return !AnyWindowPoint(c_, centre, [&](std::size_t k) {
            return !dip[k] && (dipsFirst_[k] != Measured()[k] || StandsOutAt(k));
        });
    }

    // Step 4, against the prediction P of the point at Centre: within GiveBackSigmas of it, and on
    // the side its pass moved it from, within kGiveBackBeyond (widened by the lean of a curved
    // flank); OnlyLoweredBySpikePass: not below it either.
    bool CloseToPrediction(std::size_t centre, float p, bool onlyLoweredBySpikePass) const {
        const double bound = giveBackSigmas_ * std::sqrt(static_cast<double>(p));
        const double beyondAllowed = kGiveBackBeyond * std::sqrt(static_cast<double>(p));
        const bool lowered = Passes()[centre] < Measured()[centre];
        const double excess = Measured()[centre] - static_cast<double>(p);
        const double beyond = lowered ? excess : -excess;
        if (beyond > bound || (onlyLoweredBySpikePass && excess < 0) || -beyond > bound) return false;
        return beyond <= beyondAllowed ||
               beyond <= std::min(bound, beyondAllowed + OutlierCurveLean(level_, centre, c_, lowered));
    }

    // Step 4, with groups: whether the three counts the window of Centre leaves out stand together
    // beyond GiveBackSigmas above (or below) its prediction P: then two of them would prop up the
    // prediction of the third.
    bool ThreeStandTogether(std::size_t centre, float p) const {
        const double bound = giveBackSigmas_ * std::sqrt(static_cast<double>(p));
        bool above = true, below = true;
        for (std::size_t k = centre - 1; k <= centre + 1; ++k) {
            const double excess = Measured()[k] - static_cast<double>(p);
            above = above && excess > bound;
            below = below && excess < -bound;
        }
        return above || below;
    }

    // Step 4: whether the point at Centre comes back with each dip (Dip) anywhere between its
    // values in Low and High: its window and, with groups, those of the points beside it quiet,
    // and the lowest and highest prediction each close enough.
    bool PredictionsAllow(std::size_t centre, const std::vector<char>& dip, const TDynamicIntegerarray& low,
                          const TDynamicIntegerarray& high, bool onlyLoweredBySpikePass) {
        for (std::ptrdiff_t shift : {0, -1, 1}) {
            if (shift != 0 && !grouped_) break;
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(centre) + shift;
            if (!IsCentre(at)) continue;
            const auto window = static_cast<std::size_t>(at);
            if (!WindowQuiet(window, dip)) return false;
            // The lowest and the highest sum: each dip at whichever of its two values weighs less
            // (more) under its coefficient.
            for (const bool lowest : {true, false}) {
                const float p = OutlierPrediction(WindowSum(c_, window, [&](std::size_t k, std::int32_t weight) {
                    if (!dip[k]) return Measured()[k];
                    const auto [less, more] = std::minmax(low[k], high[k]);
                    return (weight >= 0) == lowest ? less : more;
                }), c_);
                if (!(p > 0)) return false;
                if (shift == 0 ? !CloseToPrediction(centre, p, onlyLoweredBySpikePass) : ThreeStandTogether(window, p))
                    return false;
            }
        }
        return true;
    }

    // Step 4: the points given back from the dips From with each dip at Low or High (or anywhere
    // between), reached from a dip through windows, directly or through points given back.
    std::vector<char> GiveBack(const std::vector<std::size_t>& from, const TDynamicIntegerarray& low,
                               const TDynamicIntegerarray& high, bool onlyLoweredBySpikePass) {
        std::vector<char> dip(n_, 0), restored(n_, 0);
        for (std::size_t d : from) dip[d] = 1;
        std::vector<std::size_t> work = from;
        while (!work.empty()) {
            const std::size_t source = work.back();
            work.pop_back();
            ForEachCentreWeighing(c_, source, n_, [&](std::size_t centre) {
                if (restored[centre] || !MayComeBack(centre, onlyLoweredBySpikePass) ||
                    !PredictionsAllow(centre, dip, low, high, onlyLoweredBySpikePass))
                    return;
                restored[centre] = 1;
                work.push_back(centre);
            });
        }
        return restored;
    }

    // Step 5: the value V of the dip at D held under its cap, noting in capLevel the level under
    // the cap that binds, and whether the two kinds of cap differ here.
    std::int32_t Capped(std::size_t d, std::int32_t v) {
        std::int32_t levelLarger = 0, levelNear = 0;
        const std::int32_t capLarger = OutlierDipCap(level_, d, DipCap::AboveLargerBeside, levelLarger);
        if (s_.capLevel.empty()) s_.capLevel.assign(n_, -1);
        s_.capLevel[d] = v > capLarger ? levelLarger : -1;
        if (!nearLevel_) return std::min(v, capLarger);
        // Held near the level, the cap lies at least kDipCapSigmas above the smaller count beside
        // the dip.
        const double smaller = std::min(level_[d - 1], level_[d + 1]);
        if (v <= smaller + kDipCapSigmas * std::sqrt(std::max(smaller, 1.0))) return std::min(v, capLarger);
        const std::int32_t capNear = OutlierDipCap(level_, d, DipCap::NearLevel, levelNear);
        capsDiffer_ = capsDiffer_ || std::min(v, capNear) != std::min(v, capLarger);
        s_.capLevel[d] = v > capNear ? levelNear : -1;
        return std::min(v, capNear);
    }

    // Whether a point of the window of the dip at D was given back (Restored). With the symmetric
    // coefficients these are also the points in whose windows the dip weighs.
    bool GivenBackBeside(std::size_t d, const std::vector<char>& restored) const {
        return AnyWindowPoint(c_, d, [&](std::size_t k) { return k < n_ && restored[k]; });  // k wraps below 0
    }

    // Step 5: each dip with points given back beside it takes the larger of the passes' value and
    // its capped prediction from the counts as they end up; the points are judged again with those
    // values until nothing changes. Where that happens within kSettlingRounds, the stretch is
    // mended so and true returned.
    bool SettleDips() {
        const TDynamicIntegerarray& passes = Passes();  // stays the passes' result when the mend is written
        TDynamicIntegerarray value = passes;
        for (std::size_t d : dips_) value[d] = std::max(passes[d], Capped(d, dipsFirst_[d]));
        for (int round = 0; round < kSettlingRounds; ++round) {
            const std::vector<char> restored = GiveBack(dips_, value, value, kAnyChangedPoint);
            TDynamicIntegerarray result = passes;
            for (std::size_t i = 0; i < n_; ++i)
                if (restored[i]) result[i] = Measured()[i];
            TDynamicIntegerarray next = passes;
            if (!s_.capLevel.empty())
                for (std::size_t d : dips_) s_.capLevel[d] = -1;
            for (std::size_t d : dips_) {
                if (!GivenBackBeside(d, restored) || d < half_ || d + half_ >= n_) continue;
                const float p = OutlierPrediction(
                    WindowSum(c_, d, [&](std::size_t k, std::int32_t) { return isDip_[k] ? value[k] : result[k]; }), c_);
                if (p > 0) next[d] = std::max(passes[d], Capped(d, RoundToInt32(p)));
            }
            bool settled = true;
            for (std::size_t d : dips_) settled = settled && next[d] == value[d];
            if (settled) {
                for (std::size_t d : dips_) {
                    result[d] = value[d];
                    if (!s_.capLevel.empty() && value[d] == passes[d]) s_.capLevel[d] = -1;  // the passes' value stands
                }
                s_.mended = std::move(result);
                return true;
            }
            value = std::move(next);
        }
        return false;
    }

    // Step 5, where the values do not settle: only the points the spike pass alone lowered that
    // come back with each dip the dip pass alone raised anywhere between the values the two runs
    // give it; the dips keep the passes' value.
    void GiveBackLoneLowered() {
        s_.capLevel.clear();
        const std::vector<char> restored = GiveBack(dipPassOnly_, dipsFirst_, Passes(), kOnlyLoweredBySpikePass);
        for (std::size_t i = 0; i < n_; ++i)
            if (restored[i]) s_.mended[i] = Measured()[i];
    }

    OutlierStretch& s_;
    const Coefficients& c_;
    const double limit_;
    const bool nearLevel_;
    const std::size_t half_, n_;
    const bool grouped_;  // groups leave out three centre points
    const double giveBackSigmas_;
    std::vector<std::size_t> dips_;         // the proven dips
    std::vector<std::size_t> dipPassOnly_;  // those of them only the dip pass of the passes changed
    std::vector<char> isDip_, plain_;
    TDynamicIntegerarray dipsFirst_;  // the counts of the dips-first run
    TDynamicIntegerarray level_;      // the measured counts with the dips replaced
    std::vector<signed char> standsOut_;  // StandsOutAt, worked out (-1: not yet)
    bool capsDiffer_ = false;
};

// A count given back lies within this many standard deviations of its prediction from the counts
// as they end up: below either limit, as the counts around are measured too, and an outlier just
// beyond the limit must not pass for a good count by their noise.
constexpr double kMendHoldsSigmas = 3.0;

// Whether a mended stretch holds: every count the mend gave back (between First and Last) passes,
// against the counts around it as they end up, the test of the pass that changed it, held to
// kMendHoldsSigmas (a count the spike pass lowered is no spike there, one the dip pass raised no
// dip). Otherwise a spike beside a dip could vouch for the dip's new value and that value for the
// spike, and the spike would stay.
bool OutlierMendHolds(const OutlierStretch& s, const Coefficients& c, std::size_t first = 0, std::size_t last = SIZE_MAX) {
    const std::size_t half = c.values.size() / 2;
    for (std::size_t i = first; i <= last && i < s.mended.size(); ++i) {
        if (!s.changedBySpikePass[i] && !s.changedByDipPass[i]) continue;
        if (s.mended[i] != s.measured[i]) continue;
        if (i < half || i + half >= s.mended.size()) return false;
        const double p = OutlierPrediction(WindowSum(c, i, s.mended), c);
        if (p <= 0) continue;
        const double bound = kMendHoldsSigmas * std::sqrt(p), count = s.measured[i];
        if (s.changedBySpikePass[i] && count - p > bound) return false;
        if (s.changedByDipPass[i] && p - count > bound) return false;
    }
    return true;
}

// A dip whose new value the mend held under its cap takes the level under the cap instead (no
// less than the passes' value, Passes): a prediction that far above the counts around it vouches
// for nothing, and the cap lies kDipCapSigmas above them. Only where the mended stretch still
// holds so (OutlierMendHolds); else the capped values stay.
void LowerHeldDips(OutlierStretch& s, const Coefficients& c) {
    const TDynamicIntegerarray& passes = s.passes;
    std::vector<std::pair<std::size_t, std::int32_t>> lowered;  // where lowered, the capped value
    for (std::size_t i = 0; i < s.capLevel.size(); ++i) {
        if (s.capLevel[i] < 0) continue;
        const std::int32_t value = std::max(passes[i], s.capLevel[i]);
        if (value >= s.mended[i]) continue;
        lowered.emplace_back(i, s.mended[i]);
        s.mended[i] = value;
    }
    // Only the counts whose windows hold a lowered dip are judged again.
    const std::size_t half = c.values.size() / 2;
    bool holds = true;
    for (const auto& [i, value] : lowered) holds = holds && OutlierMendHolds(s, c, i > half ? i - half : 0, i + half);
    if (holds) return;
    for (const auto& [i, value] : lowered) s.mended[i] = value;
}

// Step 6: mends a stretch, first with each dip's new value held near the level around it; where
// that mends nothing or does not hold (a good count beside the dip then often stays too far from
// the dip's new value to come back), held only near the larger count beside it. A mend that holds
// neither way leaves the passes' result.
void MendStretch(OutlierStretch& s, const Coefficients& c, double limit) {
    for (const DipCap cap : {DipCap::NearLevel, DipCap::AboveLargerBeside}) {
        const bool capsDiffer = StretchMender(s, c, limit, cap).Run();
        if (s.mended != s.passes) {
            if (OutlierMendHolds(s, c)) {
                LowerHeldDips(s, c);
                return;
            }
            s.mended = s.passes;
        }
        if (!capsDiffer) return;  // the second try would run the same way
    }
}

// Corrects Y in place: the spike pass, then the dip pass, then the mend of each stretch around the
// points they changed (see the steps above).
void CorrectOutliersInPlace(TDynamicIntegerarray& y, const Coefficients& c, double limit) {
    const std::size_t width = c.values.size();
    if (y.size() < width) return;
    std::vector<OutlierChange> spikeChanges, dipChanges;
    OutlierPass(y, c, limit, OutlierPassKind::Spikes, &spikeChanges);
    OutlierPass(y, c, limit, OutlierPassKind::Dips, &dipChanges);
    if (spikeChanges.empty() && dipChanges.empty()) return;

    std::vector<OutlierChange> changes(spikeChanges.size() + dipChanges.size());
    std::merge(spikeChanges.begin(), spikeChanges.end(), dipChanges.begin(), dipChanges.end(), changes.begin(),
               [](const OutlierChange& a, const OutlierChange& b) { return a.at < b.at; });
    const std::size_t margin = kStretchMarginWindows * width, gap = 2 * margin + 1;
    OutlierStretch s;  // one stretch after another, its storage kept
    for (std::size_t first = 0; first < changes.size();) {
        std::size_t last = first;
        while (last + 1 < changes.size() && changes[last + 1].at - changes[last].at <= gap) ++last;
        const std::size_t from = changes[first].at > margin ? changes[first].at - margin : 0;
        const std::size_t to = std::min(changes[last].at + margin, y.size() - 1);
        LoadStretch(s, y, changes, first, last, from, to);
        MendStretch(s, c, limit);
        std::copy(s.mended.begin(), s.mended.end(), y.begin() + static_cast<std::ptrdiff_t>(from));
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

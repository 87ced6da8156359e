/*
 * Keeps a table of peaks as parallel arrays, one per property, where index i in each array belongs
 * to the same peak, peaks are numbered from 1 and NOOFPEAKS is the last one in use. Resetting,
 * clearing, swapping, copying and compacting go through one shared list of array members, so a
 * peak moves as a whole. Removal first marks entries, then closes the gaps and lowers NOOFPEAKS.
 * Clearing, sorting and copying entries leave the count and the table's totals as they were.
 */
#include "core/PeakTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/UserSettings.h"

namespace qv {
namespace {

// Calls f(array) for every per-peak array of the table.
// Calls f with the member pointer of every per-peak array.
template <typename F>
void ForEachPeakMember(F&& f) {
    using T = TPeakTable;
    // An array left out of this list would stay in place while the others move, and its values
    // would then belong to the wrong peaks.
    f(&T::B1), f(&T::B2), f(&T::B3), f(&T::ASYM), f(&T::SIGASYM), f(&T::ALPHA), f(&T::PROFILEETA), f(&T::SIGMAETA);
    f(&T::TWOTHETA), f(&T::FWHM), f(&T::AREA), f(&T::SIGMATWOTHETA), f(&T::SIGMAFWHM), f(&T::SIGMAAREA);
    f(&T::SHAPE), f(&T::ESD), f(&T::PEAKHEIGHT), f(&T::PEAKBACKGR), f(&T::PEAKBACKGRAREA), f(&T::SIGNIFICANCE);
    f(&T::TIPWIDTH);
    f(&T::H), f(&T::K), f(&T::L), f(&T::ALPHA2), f(&T::HKLFLAG), f(&T::SOURCE), f(&T::MULT), f(&T::INCLUDED), f(&T::MATCHED);
}

template <typename Table, typename F>
void ForEachPeakArray(Table& t, F&& f) {
    ForEachPeakMember([&](auto member) { f(t.*member); });
}

// Hoare's quicksort of entries l..r by position; the caller keeps l..r inside 1..NOOFPEAKS.
void QuickSortPeaks(TPeakTable& t, std::int32_t l, std::int32_t r) {
    while (l < r) {
        // The pivot is held by value, since the exchanges below may move the entry it came from.
        const float p = t.TWOTHETA[l + (r - l) / 2];
        std::int32_t i = l;
        std::int32_t j = r;
        do {
            while (t.TWOTHETA[i] < p) ++i;
            while (t.TWOTHETA[j] > p) --j;
            if (i <= j) {
                if (i != j) ExchangePeaks(t, i, j);
                // Both indices step on even when the entries equal the pivot; without this, a run
                // of equal positions would loop forever.
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurse into the smaller part and loop on the larger one, so the depth stays small.
        if (j - l < r - i) {
            if (l < j) QuickSortPeaks(t, l, j);
            l = i;
        } else {
            if (i < r) QuickSortPeaks(t, i, r);
            r = j;
        }
    }
}

}  // namespace

void InitPeakTable(TPeakTable& table, const TUserSettings& settings) {
    InitPeakTable(table, settings.EtaParameter, settings.InstrumentDefaults);
}

void InitPeakTable(TPeakTable& table, float shape, const TInstrumentDefaults& defaults) {
    const std::int32_t kAlphaStatus = defaults.MonochromRadiation ? 1 : 3;

    table.ADDON = 0;
    table.RPROFILE = 0;
    table.RWPROFILE = 0;
    table.REXP = 0;
    table.GOOF = 0;
    table.NOOFPEAKSINRANGE = 0;
    table.NOOFPEAKS = 0;
    table.PEAKHEIGHTMAX = 0;
    table.AREAMAX = 0;
    table.AREAMAXORG = 0;
    table.REFINEHWB = false;
    table.REFINEASYM = false;

    // The zero fill has to come first, because the lines after it set the defaults that are not
    // zero.
    ForEachPeakArray(table, [](auto& values) { values.fill({}); });
    table.SHAPE.fill(shape);
    table.H.fill(100);
    table.K.fill(100);
    table.L.fill(100);
    table.ALPHA2.fill(kAlphaStatus);
    table.INCLUDED.fill(true);
}

// Resets one entry to the defaults InitPeakTable gives; a number outside 1..kMaxPeaks is ignored.
void ClearPeakEntry(TPeakTable& table, std::int32_t i, float shape, std::int32_t kAlphaStatus) {
    if (i < 1 || i > kMaxPeaks) return;
    ForEachPeakArray(table, [i](auto& values) { values[i] = {}; });
    table.SHAPE[i] = shape;
    table.H[i] = table.K[i] = table.L[i] = 100;
    table.ALPHA2[i] = kAlphaStatus;
    table.INCLUDED[i] = true;
}

void SortPeakTable(TPeakTable& table, std::int32_t first, std::int32_t last) {
    // The sum is taken in 64 bits so that large bounds cannot overflow. A range whose middle lies
    // outside the valid entries is not sorted at all: with 10 peaks, 5..14 (middle 9) sorts 5..10,
    // while 5..20 (middle 12) does nothing.
    const std::int64_t middle = (static_cast<std::int64_t>(first) + last) / 2;
    if (middle < 1 || middle > table.NOOFPEAKS) return;
    // Entries beyond NOOFPEAKS are no peaks: a range reaching past it would move them into the
    // table, so the range is kept inside the valid entries.
    const std::int32_t lo = std::max<std::int32_t>(first, 1);
    const std::int32_t hi = std::min({last, table.NOOFPEAKS, kMaxPeaks});
    if (lo < hi) QuickSortPeaks(table, lo, hi);
}

void ExchangePeaks(TPeakTable& table, std::int32_t i, std::int32_t j) {
    ForEachPeakArray(table, [i, j](auto& values) { std::swap(values[i], values[j]); });
}

// Neither index is checked and NOOFPEAKS is not adjusted; both are up to the caller.
void CopyPeakEntry(TPeakTable& table, std::int32_t from, std::int32_t to) {
    ForEachPeakArray(table, [from, to](auto& values) { values[to] = values[from]; });
}

void CopyPeakEntry(const TPeakTable& source, std::int32_t from, TPeakTable& table, std::int32_t to) {
    ForEachPeakMember([&](auto member) { (table.*member)[to] = (source.*member)[from]; });
}

// remove[0] stands for peak 1, and peaks beyond the end of remove are kept. With 5 peaks and 2 and
// 4 marked, entry 3 moves to 2 and entry 5 to 3, NOOFPEAKS becomes 3 and 2 is returned. Entries
// above the new count keep their old values.
std::int32_t CompactPeakTable(TPeakTable& table, const std::vector<bool>& remove) {
    const std::int32_t n = std::clamp(table.NOOFPEAKS, 0, kMaxPeaks);
    const std::int32_t marked = std::min(n, static_cast<std::int32_t>(remove.size()));
    std::int32_t first = 1;  // the first entry removed; those before it stay where they are
    while (first <= marked && !remove[static_cast<std::size_t>(first - 1)]) ++first;
    if (first > marked) return 0;
    std::int32_t kept = first - 1;
    ForEachPeakArray(table, [&](auto& values) {
        // Copying upwards in place works because the target never passes the entry being read.
        // Each array repeats the same walk, so kept comes out the same every time.
        std::int32_t to = first;
        for (std::int32_t i = first; i <= n; ++i)
            if (i > marked || !remove[static_cast<std::size_t>(i - 1)]) values[to++] = values[i];
        kept = to - 1;
    });
    table.NOOFPEAKS = kept;
    return n - kept;
}

std::int32_t RemovePeaks(TPeakTable& Peaks, const std::function<bool(std::int32_t)>& Remove) {
    const std::int32_t n = std::clamp(Peaks.NOOFPEAKS, 0, kMaxPeaks);
    std::vector<bool> marks(static_cast<std::size_t>(n));
    // All marks are collected before anything moves, so Remove sees the original numbers and an
    // unchanged table.
    for (std::int32_t i = 1; i <= n; ++i) marks[static_cast<std::size_t>(i - 1)] = Remove(i);
    const std::int32_t removed = CompactPeakTable(Peaks, marks);
    if (removed > 0) {
        // The base of the relative intensities is the strongest peak that is left.
        float largest = 0;
        for (std::int32_t i = 1; i <= Peaks.NOOFPEAKS; ++i) largest = std::max(largest, Peaks.PEAKHEIGHT[i]);
        Peaks.PEAKHEIGHTMAX = largest;
    }
    return removed;
}

// The factor that ties a peak's area to height times width. The checks come after the division: a
// zero product gives infinity or NaN, and the negated comparisons also catch NaN, so such input
// yields 1.
double AreaRatio(float Area, float Height, float Fwhm) {
    const double product = static_cast<double>(Height) * Fwhm;
    const double ratio = Area / product;
    if (!(Area > 0) || !(product > 0) || !std::isfinite(ratio)) return 1.0;
    return ratio;
}

// Keeps the area ratio while height or width changes: area 30 at height 100 and width 0.25 has
// ratio 1.2, so height 200 at the same width gives 60.
float AreaAfterHeightOrWidthChange(float Area, float Height, float Fwhm, float NewHeight, float NewFwhm) {
    return static_cast<float>(AreaRatio(Area, Height, Fwhm) * NewHeight * NewFwhm);
}

}  // namespace qv

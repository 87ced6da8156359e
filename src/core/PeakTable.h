#pragma once
// The peak list of a document with the agreement indices of the last profile fit. A fixed-size
// value: up to 4096 peaks in parallel arrays indexed 1..4096, so a worker or a report can hold
// a complete copy and hand it back by plain assignment. Peaks stand in ascending position.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace qv {

struct TInstrumentDefaults;
class TUserSettings;

inline constexpr std::int32_t kMaxPeaks = 4096;

// One per-peak array, indexed 1..4096 like the peak numbers. An index outside that range
// throws AssertionFailure instead of touching memory beyond the table.
template <typename T>
class PeakArray {
public:
    T& operator[](std::int32_t index) { return values_[Slot(index)]; }
    const T& operator[](std::int32_t index) const { return values_[Slot(index)]; }
    void fill(const T& value) { values_.fill(value); }
    static constexpr std::int32_t size() { return kMaxPeaks; }
    auto begin() { return values_.begin(); }
    auto end() { return values_.end(); }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }
    bool operator==(const PeakArray&) const = default;

private:
    static std::size_t Slot(std::int32_t index) {
        if (index < 1 || index > kMaxPeaks)
            throw AssertionFailure("Peak index " + std::to_string(index) + " not within 1..4096", __FILE__, __LINE__);
        return static_cast<std::size_t>(index - 1);
    }
    std::array<T, kMaxPeaks> values_{};
};

struct TPeakTable {
    // Header.
    std::int32_t ADDON = 0;  // peaks before the fitted range
    float RPROFILE = 0;
    float RWPROFILE = 0;
    float REXP = 0;
    float GOOF = 0;
    std::int32_t NOOFPEAKSINRANGE = 0;
    std::int32_t NOOFPEAKS = 0;  // entries 1..NOOFPEAKS are valid

    // Per peak.
    PeakArray<float> B1, B2, B3;  // background B1/x + B2 + B3*x of the profile fit
    PeakArray<float> ASYM;
    PeakArray<float> SIGASYM;
    PeakArray<float> ALPHA;  // K-alpha2/K-alpha1 intensity ratio found by the fit
    PeakArray<float> PROFILEETA;
    PeakArray<float> SIGMAETA;
    PeakArray<float> TWOTHETA;  // position; the sort key
    PeakArray<float> FWHM;
    PeakArray<float> AREA;
    PeakArray<float> SIGMATWOTHETA;
    PeakArray<float> SIGMAFWHM;
    PeakArray<float> SIGMAAREA;
    PeakArray<float> SHAPE;
    PeakArray<float> ESD;
    PeakArray<float> PEAKHEIGHT;
    PeakArray<float> PEAKBACKGR;
    PeakArray<float> PEAKBACKGRAREA;
    PeakArray<float> SIGNIFICANCE;
    PeakArray<float> TIPWIDTH;

    // Once for the table.
    float PEAKHEIGHTMAX = 0;  // base of relative intensities; not stored
    float AREAMAX = 0;
    float AREAMAXORG = 0;
    bool REFINEHWB = false;
    bool REFINEASYM = false;
    // Refinement switches of the next profile-fit stage; not stored, kept by InitPeakTable.
    bool REFINEB1 = false;
    bool REFINEB2 = false;
    bool REFINEB3 = false;
    bool REFINEAREA = false;
    bool REFINEPOSITION = false;
    bool REFINEWIDTH = false;

    // Per peak.
    PeakArray<std::int32_t> H, K, L;  // Miller indices; 100 means not assigned
    PeakArray<std::int32_t> ALPHA2;   // K-alpha status 0..3
    PeakArray<std::uint8_t> HKLFLAG;
    PeakArray<std::uint8_t> SOURCE;  // peak origin 0..10
    PeakArray<std::int32_t> MULT;
    PeakArray<bool> INCLUDED;
    PeakArray<bool> MATCHED;

    bool operator==(const TPeakTable&) const = default;
};

// The area of a peak follows its height times its FWHM in proportion: a change of either keeps
// the ratio area / (height x FWHM). A peak measured from the counts has area = height x FWHM
// (ratio 1); a fitted line's height is the top of the line, and its ratio is set by its shape
// (1.07 for a Gaussian line up to 1.57 for a Lorentzian one), which a change of its counts or
// width keeps. AreaRatio gives that ratio; a peak without a positive area, height and FWHM (or
// whose ratio is no finite number) has none to keep, and gets 1: its area becomes
// height x FWHM.
double AreaRatio(float Area, float Height, float Fwhm);
// The area of a peak of Area, Height and Fwhm after its height and FWHM became NewHeight and
// NewFwhm: Area * (NewHeight * NewFwhm) / (Height * Fwhm), or NewHeight * NewFwhm by the rule of
// AreaRatio.
float AreaAfterHeightOrWidthChange(float Area, float Height, float Fwhm, float NewHeight, float NewFwhm);

// Clears the table: header, maxima, REFINEHWB and REFINEASYM to 0/false (the other refinement
// switches keep their values) and every one of the 4096 entries to its cleared values (SHAPE
// the "ETA Parameter" setting, ALPHA2 1 with monochromatic radiation else 3, H/K/L 100,
// INCLUDED true, the rest 0/false), all of settings. The second form takes the shape and the
// monochromator flag of the instrument defaults from its arguments.
void InitPeakTable(TPeakTable& table, const TUserSettings& settings);
void InitPeakTable(TPeakTable& table, float shape, const TInstrumentDefaults& defaults);

// Gives entry i (1..4096) the cleared values of InitPeakTable, with the given shape and Kalpha
// status. A slot beyond NOOFPEAKS still holds whatever peak last stood there (removing peaks
// moves the others down without wiping the freed slots): a new peak starts from a cleared one.
void ClearPeakEntry(TPeakTable& table, std::int32_t i, float shape, std::int32_t kAlphaStatus);

// Sorts entries first..last by TWOTHETA, ascending (Hoare quicksort, not stable). Callers
// pass 1 and NOOFPEAKS. Nothing happens when the middle of the range lies outside
// 1..NOOFPEAKS; otherwise only entries inside 1..NOOFPEAKS are touched.
void SortPeakTable(TPeakTable& table, std::int32_t first, std::int32_t last);

// Exchanges every per-peak field of entries i and j.
void ExchangePeaks(TPeakTable& table, std::int32_t i, std::int32_t j);

// Copies every per-peak field of entry `from` into entry `to`.
void CopyPeakEntry(TPeakTable& table, std::int32_t from, std::int32_t to);
// Copies every per-peak field of entry `from` of source into entry `to` of table.
void CopyPeakEntry(const TPeakTable& source, std::int32_t from, TPeakTable& table, std::int32_t to);

// Removes every entry i of 1..NOOFPEAKS whose remove[i - 1] is set, in one pass over each
// per-peak array: the kept entries move down in order and NOOFPEAKS is lowered. Entries beyond
// `remove` are kept. Returns the number removed.
std::int32_t CompactPeakTable(TPeakTable& table, const std::vector<bool>& remove);

// Removes every peak 1..NOOFPEAKS for which Remove(i) holds, in one pass: the others move down
// in order. Returns the number removed. PEAKHEIGHTMAX becomes the largest remaining height
// (0 without peaks), so relative intensities keep referring to a peak that exists.
std::int32_t RemovePeaks(TPeakTable& Peaks, const std::function<bool(std::int32_t)>& Remove);

}  // namespace qv

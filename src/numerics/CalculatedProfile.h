#pragma once
// The calculated profile of a peak table: each peak as an area-normalised pseudo-Voigt line (its
// Kα1 line and, with radiation that is not monochromatic, its Kα2 twin) spread over 81 points of
// an equidistant count array. Used by the peak-search treatment (profile of a trial over its
// background) and by the document (the working scan's ICALC).
#include <cstddef>
#include <cstdint>

#include "core/DocumentOptions.h"
#include "core/DynamicArrays.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "core/UserSettings.h"

namespace qv {

// Where the profile goes: array index First + k holds the position Start + k * Step; peaks count
// when Start < position < End.
struct ProfileGrid {
    float Start = 0;
    float End = 0;
    float Step = 0;
    std::size_t First = 0;
};

// A peak of the table adds to a profile: FWHM above 0.01, not a pure Kα2 line (status 2), and an
// origin of 0 or 3..9 (pattern calculations, Rietveld peaks and lattice-calculated lines do not).
bool PeakAddsToProfile(const TPeakTable& Peaks, std::int32_t Peak);

// Adds the rounded profile values of every peak that adds to a profile (inside Start..End,
// exclusive) onto Calc. Each line covers the 81 points around its centre; points outside Calc
// are skipped. The Kα1 line has the peak's AREA; the Kα2 line (only when Options.MONOCHROM is
// off) lies at the Kα2 wavelength that goes with Options.RADIATION (KAlpha2ForKAlpha1 with
// Defaults, the instrument defaults of the caller's settings) and has AREA × KA2KA1RATIO.
// Eta is the Lorentzian share of the pseudo-Voigt (the "ETA Parameter" setting).
void AddPeakProfiles(const TPeakTable& Peaks, const TOptional& Options, float Eta, const TInstrumentDefaults& Defaults,
                     const ProfileGrid& Grid, TDynamicIntegerarray& Calc);

// The working scan's calculated profile from the peak table: with Whole the whole scan, else
// only the displayed points (ADDON, NOOFDATAPOINTS, STARTPOSITION..ENDPOSITION); a scan without
// ICALC gets one over the whole scan, a scan without IBACKGR a flat background of round(AVERAGE).
// The points of the range are reset, the peaks added, then the background; IMAXORG rises to any
// larger result. ICALC and IBACKGR of different lengths fail "GenerateProfile: Icalc <>
// IBackground.". The caller marks its document modified. Eta and Defaults as AddPeakProfiles'.
void GenerateScanProfile(TMeasurementParameter& Scan, const TPeakTable& Peaks, const TOptional& Options, float Eta,
                         const TInstrumentDefaults& Defaults, bool Whole);

}  // namespace qv

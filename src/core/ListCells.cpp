/*
 * Turns one field of a peak, a scan or a data point into the text of its list cell. The three list
 * functions each switch on a column value, pick the field and its number of decimals, and send
 * measured values through CellNumberText, so that precision and decimal separator are set in one
 * place. A value that is absent or does not apply to the axis gives an empty text instead of an
 * error. Nothing is kept between calls, so cells may be asked for in any order.
 */
#include "core/ListCells.h"

#include <algorithm>

#include "core/Anodes.h"
#include "core/Conversion.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/RefCode.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

// Zero and negative divisors lie below this limit too, so the cps and relative-intensity columns
// never divide by zero. With a time per step of 0, 250 counts show as 250 cps.
constexpr float kTinyDivisor = 1e-6f;
// A divisor that is missing (below 1e-6) counts as 1.
long double Divisor(float value) { return value < kTinyDivisor ? 1.0L : static_cast<long double>(value); }

std::string KAlphaStatusText(std::int32_t status) {
    switch (status) {
        case ksUndefined: return ResText(Res::KAlphaStatusUndefined);
        case ksPureKA1: return ResText(Res::KAlphaStatusPureKA1);
        case ksPureKA2: return ResText(Res::KAlphaStatusPureKA2);
        case ksKA1AndKA2: return ResText(Res::KAlphaStatusKA1AndKA2);
        default: return std::string();
    }
}

// The source fills the list of numbers for this one peak, and each number is turned into its
// reference code, in the order the source gave them. No numbers give an empty text.
std::string MatchedByText(const PeakRefPatternSource* searchMatch, std::int32_t index) {
    if (searchMatch == nullptr) return std::string();
    TDynamicIntegerarray numbers;
    searchMatch->GetPeakRefPatterns(index, numbers);
    std::string text;
    for (const std::int32_t number : numbers) {
        if (!text.empty()) text += "; ";
        text += PDFNoToRefCode(number);
    }
    return text;
}

// Indexes count from 0 here, unlike the peak index, which starts at 1. An array that is empty or
// shorter than the scan has no such point, and the caller shows an empty cell instead of reading
// past the end.
template <typename T>
bool HasPoint(const std::vector<T>& values, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < values.size();
}

}  // namespace

// ---- Shared number and figure-of-merit texts --------------------------------------------------

std::string CellNumberText(long double x, int Decimals) {
    return FormatFixedPrecision(x, 7, Decimals, DisplayDecimalSeparator());
}

// Walks the 16 bits from the lowest up, so the order of the codes is fixed whatever set the flags.
// Flags 5 has bits 0 and 2 set and gives "D;UE".
std::string PatternFlagsToStr(std::uint16_t Flags) {
    std::string text;
    for (int bit = 0; bit < 16; ++bit) {
        if ((Flags & (1u << bit)) == 0) continue;
        if (!text.empty()) text += ';';
        text += PatternFlagCode(bit);
    }
    return text;
}

std::string QualityMarkCellText(std::int32_t Mark, std::uint16_t Flags) {
    std::string text = QualityMarkToQuotedLetter(Mark);
    // The flags text is added only when a bit is set, as otherwise the cell would end in a bare
    // ";".
    if (Flags != 0) text += ";" + PatternFlagsToStr(Flags);
    return text;
}

// The sign decides what the number means: 0.876 shows as "88", while a value below zero is a
// status code stored in place of a score. Only the DataError of an unknown status is caught;
// another exception passes through.
std::string ScoreCellText(double Score) {
    if (Score >= 0) return IntToStr(RoundToInt64(Score * 100));
    try {
        return SearchMatchStatusText(FomValueToStatus(Score));
    } catch (const DataError&) {
        return std::string();
    }
}

// ---- Peak list ---------------------------------------------------------------------------------

std::string PeakListCellText(const TPeakTable& Peaks, std::int32_t Index, EnmPeakListEntry Column,
                             std::uint8_t ScanAxis, float LambdaKa1, float LambdaKa2, float LambdaMean,
                             float TimePerStep, const PeakRefPatternSource* SearchMatch) {
    // Both divisors are worked out before the switch, in long double, so the divisions below are
    // not rounded to float before the text is made.
    const long double timePerStep = Divisor(TimePerStep);
    const long double heightMax = Divisor(Peaks.PEAKHEIGHTMAX);
    const bool twoTheta = IsTwoThetaAxis(ScanAxis);
    switch (Column) {
        case peAreaCPS: return CellNumberText(Peaks.AREA[Index] / timePerStep, 2);
        case peAreaCTS: return CellNumberText(Peaks.AREA[Index], 2);
        case peKAlphaStatus: return twoTheta ? KAlphaStatusText(Peaks.ALPHA2[Index]) : std::string();
        case peBackgrCTS: return CellNumberText(Peaks.PEAKBACKGR[Index], 2);
        case peDSpacing: {
            // The d-spacing divides by the sine of half the angle, so an angle of 0 has none. The
            // negated test also turns away an angle that is not a number.
            if (!twoTheta || !(Peaks.TWOTHETA[Index] > 0)) return std::string();
            // The wavelength must match the line that the peak position stands for: Ka1 for a pure
            // Ka1 peak and also for an undefined or unknown status, Ka2 for a pure Ka2 peak, and
            // the mean for an unresolved pair.
            float lambda = LambdaKa1;
            if (Peaks.ALPHA2[Index] == ksPureKA2) lambda = LambdaKa2;
            else if (Peaks.ALPHA2[Index] == ksKA1AndKA2) lambda = LambdaMean;
            return CellNumberText(TwoThetaToD(Peaks.TWOTHETA[Index], lambda), 5);
        }
        case peFwhm: return CellNumberText(Peaks.FWHM[Index], 4);
        case peHeightCPS: return CellNumberText(Peaks.PEAKHEIGHT[Index] / timePerStep, 2);
        case peHeightCTS: return CellNumberText(Peaks.PEAKHEIGHT[Index], 2);
        case peKA2KA1Ratio:
            // The ratio is shown only for peaks whose origin is a profile fit; peaks of another
            // origin get an empty cell.
            return twoTheta && Peaks.SOURCE[Index] == kPeakOriginProfileFit ? CellNumberText(Peaks.ALPHA[Index], 3)
                                                                              : std::string();
        case peMatched: return BoolToYesNoStr(Peaks.MATCHED[Index]);
        // An excluded peak shows no patterns, and the search-match source is not even asked about
        // it.
        case peMatchedBy: return Peaks.INCLUDED[Index] ? MatchedByText(SearchMatch, Index) : std::string();
        case peAngle: return CellNumberText(Peaks.TWOTHETA[Index], 4);
        // Percent of the highest peak: a height of 50 with a maximum of 200 gives 25.
        case peRelIntensity: return CellNumberText(Peaks.PEAKHEIGHT[Index] / heightMax * 100, 2);
        case peShape: return CellNumberText(Peaks.SHAPE[Index], 3);
        case peSignificance: return CellNumberText(Peaks.SIGNIFICANCE[Index], 4);
        case peSource: return PeakOriginText(Peaks.SOURCE[Index]);
        case peIncludedStatus: return ResText(Peaks.INCLUDED[Index] ? Res::PeakIncluded : Res::PeakExcluded);
        case peTipWidth: return CellNumberText(Peaks.TIPWIDTH[Index], 4);
    }
    // Reached only when Column holds a value that no case names; the cell is then empty.
    return std::string();
}

// ---- Scan list ---------------------------------------------------------------------------------

std::string ScanListCellText(const TMeasurementParameter& Scan, EnmScanListEntry Column) {
    switch (Column) {
        case seOtherAngle: return ScanAxisName(Scan.SECONDSCANAXIS);
        case seDateTime: return Scan.DATETIME.str();
        case seEndAngle: return CellNumberText(Scan.ENDPOSITIONORG, 4);
        case seFileName: return BareFileName(Scan.SCANNAME.str());
        case seMaxCts:
            // The emptiness test must come first: for an empty array max_element returns the end
            // iterator, which may not be dereferenced. The minimum below needs the same test.
            return Scan.IOBS.empty() ? std::string() : IntToStr(*std::max_element(Scan.IOBS.begin(), Scan.IOBS.end()));
        case seMeanCts: return CellNumberText(Scan.AVERAGE, 2);
        case seMinCts:
            return Scan.IOBS.empty() ? std::string() : IntToStr(*std::min_element(Scan.IOBS.begin(), Scan.IOBS.end()));
        case seOffset: return CellNumberText(Scan.OFFSET, 4);
        case seOperator: return Scan.OPERATOR.str();
        case seScanAxis: return ScanAxisName(Scan.SCANAXIS);
        case seSigmaCts: return CellNumberText(Scan.SIGMA, 2);
        case seSource: {
            // Creation parameters that are blank count as none. Otherwise "Sum;a;b" gives "Sum",
            // and the part before the semicolon is taken untrimmed.
            if (Trim(Scan.CREATEPARAMS).empty()) return RawDataOriginText(Scan.RAWDATAORG);
            const std::size_t semicolon = Scan.CREATEPARAMS.find(';');
            return semicolon == std::string::npos ? std::string() : Scan.CREATEPARAMS.substr(0, semicolon);
        }
        case seStartAngle: return CellNumberText(Scan.STARTPOSITIONORG, 4);
        case seStepSize: return CellNumberText(Scan.STEP, 4);
        case seTemperature: return TemperatureGiven(Scan.TEMPERATURE) ? CellNumberText(Scan.TEMPERATURE, 2) : std::string();
        case seVisible: return Scan.SCANVISIBLE ? "*" : std::string();
        case seStepAxisValue: return CellNumberText(Scan.STEPAXISVALUE, 4);
        case seSampleIdent: return Scan.SAMPLEIDENT.str();
    }
    return std::string();
}

// ---- Anchor-scan list --------------------------------------------------------------------------

std::string AnchorScanListCellText(const TMeasurementParameter& Scan, EnmAnchorListEntry Column, std::int32_t Index,
                                   bool HasCalculated, bool HasBackground, bool HasEsd) {
    const long double timePerStep = Divisor(Scan.SCANSTEPTIME);
    // The flag is tested before the array, so counts left in an array whose flag is false stay
    // hidden. Dividing by a long double keeps the fraction: 301 counts at 2 seconds give 150.5
    // cps.
    const auto perSecond = [&](const TDynamicIntegerarray& counts, bool shown) {
        return shown && HasPoint(counts, Index) ? CellNumberText(counts[Index] / timePerStep, 4) : std::string();
    };
    const auto asCounts = [&](const TDynamicIntegerarray& counts, bool shown) {
        return shown && HasPoint(counts, Index) ? IntToStr(counts[Index]) : std::string();
    };
    switch (Column) {
        case aeIobsESD:
            return HasEsd && HasPoint(Scan.IOBSESD, Index) ? CellNumberText(Scan.IOBSESD[Index], 4) : std::string();
        case aeIbackCPS: return perSecond(Scan.IBACKGR, HasBackground);
        case aeIbackCTS: return asCounts(Scan.IBACKGR, HasBackground);
        case aeIcalcCPS: return perSecond(Scan.ICALC, HasCalculated);
        case aeIcalcCTS: return asCounts(Scan.ICALC, HasCalculated);
        case aeIobsCPS: return perSecond(Scan.IOBS, true);
        case aeIobsCTS: return asCounts(Scan.IOBS, true);
        case aeAngle:
            // The angle is computed, not stored, and Index is not checked against an array. Start
            // 10, step 0.02 and Index 50 give 11. Widening each operand first keeps float rounding
            // out of the product and the sum.
            return CellNumberText(static_cast<long double>(Scan.STARTPOSITIONORG) +
                                      static_cast<long double>(Index) * static_cast<long double>(Scan.STEP),
                                  4);
    }
    return std::string();
}

}  // namespace qv

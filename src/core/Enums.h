#pragma once
// The enumerations of the core vocabulary and the small sets stored as letter lists or "0"/"1"
// strings. All enumerations are plain enums with an 8-bit underlying type, so a value converts
// to its stored integer implicitly and any byte can be cast to one (the conversion routines in
// Conversion.h reject the bytes outside the range). Display texts: EnumTables.h.
#include <bitset>
#include <cstdint>

namespace qv {

// ---- Columns of the list panes (a list layout stores a column as its ordinal) -------------

enum EnmPeakListEntry : std::uint8_t {
    peAreaCPS,
    peAreaCTS,
    peKAlphaStatus,
    peBackgrCTS,
    peDSpacing,
    peFwhm,
    peHeightCPS,
    peHeightCTS,
    peKA2KA1Ratio,
    peMatched,
    peMatchedBy,
    peAngle,
    peRelIntensity,
    peShape,
    peSignificance,
    peSource,
    peIncludedStatus,
    peTipWidth,
};
inline constexpr int kPeakListEntryCount = 18;

enum EnmScanListEntry : std::uint8_t {
    seOtherAngle,
    seDateTime,
    seEndAngle,
    seFileName,
    seMaxCts,
    seMeanCts,
    seMinCts,
    seOffset,
    seOperator,
    seScanAxis,
    seSigmaCts,
    seSource,
    seStartAngle,
    seStepSize,
    seTemperature,
    seVisible,
    seStepAxisValue,
    seSampleIdent,
};
inline constexpr int kScanListEntryCount = 18;

enum EnmCandidateListEntry : std::uint8_t {
    ceAuthor,
    ceChemFormula,
    ceChemName,
    ceColor,
    ceCommonName,
    ceCompoundName,
    ceCrystalDataName,
    ceDeltad_d,
    ceDisplacement,
    ceEmpFormula,
    ceICSDName,
    ceJournal,
    ceMatchedPeaks,
    ceMineralName,
    ceNewMatchedPeaks,
    cePDfIndexName,
    ceQualityMark,
    ceRefCode,
    ceRIR,
    ceScaleFactor,
    ceScore,
    ceSpaceGroup,
    ceSpecDispl,
    ceStrongUnmatchedPeaks,
    ceTotalPeaks,
};
inline constexpr int kCandidateListEntryCount = 25;

enum EnmPatternListEntry : std::uint8_t {
    leAuthor,
    leChemFormula,
    leChemName,
    leColor,
    leCommonName,
    leCompoundName,
    leCrystalDataName,
    leDeltad_d,
    leDisplacement,
    leEmpFormula,
    leICSDName,
    leJournal,
    leMatchedPeaks,
    leMineralName,
    lePDFIndexName,
    leQualityMark,
    leRefCode,
    leRIR,
    leScaleFactor,
    leScore,
    leSemiQuant,
    leSpaceGroup,
    leSpecDispl,
    leStrongUnmatchedPeaks,
    leTotalPeaks,
    leVisible,
};
inline constexpr int kPatternListEntryCount = 26;

enum EnmAnchorListEntry : std::uint8_t {
    aeIobsESD,
    aeIbackCPS,
    aeIbackCTS,
    aeIcalcCPS,
    aeIcalcCTS,
    aeIobsCPS,
    aeIobsCTS,
    aeAngle,
};
inline constexpr int kAnchorListEntryCount = 8;

// ---- Codes of the scan and peak records ----------------------------------------------------

// SCANAXIS / SECONDSCANAXIS of a scan. Axes 0, 1, 2 and 11 are the 2-theta axes.
enum EnmScanAxis : std::uint8_t {
    saTwoThetaOnly,
    saTwoThetaOmega,
    saGonio,
    saOmegaTwoTheta,
    saOmegaOnly,
    saPhi,
    saPsi,
    saQScan,
    saXScan,
    saYScan,
    saZScan,
    saStaticPSD,
    saNone,
};
inline constexpr int kScanAxisCount = 13;

// PSDMODE of a scan.
enum EnmPSDMode : std::uint8_t { pmScanning, pmStatic, pmNone };

// Quality mark of a reference pattern (letters " SIBOCMER?").
enum EnmQualityMark : std::uint8_t {
    qmNone,
    qmStar,
    qmIndexed,
    qmBlank,
    qmDoubtful,
    qmCalculated,
    qmModelled,
    qmFinal,
    qmRietveld,
    qmOther,
};
inline constexpr int kQualityMarkCount = 10;

// Ka status (ALPHA2) of a peak.
enum EnmKAlphaStatus : std::uint8_t { ksUndefined, ksPureKA1, ksPureKA2, ksKA1AndKA2 };

// Line style of scans and profiles (LINESTYLE and the document's line-style options).
enum EnmPenStyle : std::uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
};

// ---- Document display options --------------------------------------------------------------

// What "Copy graphics" puts on the clipboard.
enum EnmCopyGraphics : std::uint8_t { cgBoth, cgMain, cgAdditional };

// Z-axis labels of the 3-D view (SHOWTEMPLABEL).
enum EnmZAxisLabelType : std::uint8_t {
    zlNone,
    zlTemperature,
    zlHumidity,
    zlMeasurementStepAxis,
    zlOffset,
};

// Where the residue is drawn (RESIDUEDISPLAY).
enum EnmResidueDisplay : std::uint8_t { rdNone, rdAnalyzeView, rdAdditionalGraphics, rdBoth };

// Which peaks are drawn (PEAKDISPLAY).
enum EnmPeakDisplay : std::uint8_t { pdInsideAndOutside, pdInside, pdOutside, pdHidePeaks };

// Main views of a document window; vwNone is "no view".
enum EnmView : std::uint8_t {
    vwNone,
    vwAnalyze,
    vw2D,
    vw3D,
    vwPattern,
    vwIsolines,
    vwCompare,
};

// The additional (secondary) graphics below the main view.
enum EnmSecondaryView : std::uint8_t {
    svDifferencePlot,
    svFwhmStatistics,
    svSeparatePatterns,
    svAllInOne,
    svCompareMode,
    svZoomOverview,
    svPatternView,
};

// Drawing style of menus and toolbars.
enum EnmToolbarDrawStyle : std::uint8_t { tdStandard, tdEnhanced, tdFlat };

// ---- Operation parameters ------------------------------------------------------------------

// File name of a saved report.
enum EnmFileNameType : std::uint8_t { fnCopyFromAnchor, fnCopyFromBatch, fnCustom };

// What happens when a saved report's file exists.
enum EnmOverwriteBehaviour : std::uint8_t { obOverwrite, obAddSerialNumber, obDoNotSave };

// What search-match compares with the reference patterns.
enum EnmDataSource : std::uint8_t { dsProfile, dsPeakList, dsProfileAndPeakList };

// Which reference patterns search-match considers.
enum EnmRestrictionType : std::uint8_t { rtNone, rtRestrictionSet, rtSubset };

// Automatic divergence-slit conversion on opening a scan.
enum EnmDivSlitConversion : std::uint8_t { dcNone, dcAutomaticToFixed, dcFixedToAutomatic };

// Editing of background base points in the graphics view.
enum EnmBasepointEditMode : std::uint8_t { beAddBasePoints, beMoveBasePoints, beDeleteBasePoints };

// The intensity added back to the net scan by the background determination.
enum EnmMinIntensityMode : std::uint8_t { miNothing, miMinimumFromScan, miUserDefined };

// Background determination method.
enum EnmBackgroundCorrectionMode : std::uint8_t { bcAutomatic, bcManual, bcByPeakSearch };

// Peak location of the peak search.
enum EnmPeakSearchMethod : std::uint8_t { pkTopOfSmoothedPeak, pkMinimumSecondDerivative };

// Smoothing polynomial.
enum EnmPolynomialType : std::uint8_t { ptCubic, ptQuintic, ptLowPass };

// Order of the systematic-error correction polynomial.
enum EnmPolynomialSelection : std::uint8_t { poConstant, poLinear, poQuadratic, poCubic };

// Which peaks get a label.
enum TPeakLabelRestriction : std::uint8_t { lrFirstPeaks, lrMostIntensePeaks, lrMinIntensityPercent };

// Target step of the PSD step-size interpolation; isDerived uses the scan's own step.
enum EnmInterpolStep : std::uint8_t {
    isDerived,
    isStep0_004,
    isStep0_005,
    isStep0_006,
    isStep0_007,
    isStep0_008,
    isStep0_009,
    isStep0_01,
    isStep0_012,
    isStep0_015,
    isStep0_02,
    isStep0_025,
    isStep0_03,
    isStep0_035,
    isStep0_04,
    isStep0_045,
    isStep0_05,
    isStep0_1,
    isStep0_2,
    isStep0_3,
    isStep0_4,
    isStep0_5,
    isStep1,
};

// Convolution window of the outlier correction: 4, 6, 8, 10 or 12 neighbour points.
enum EnmOutlierConvolutionRange : std::uint8_t { oc4Points, oc6Points, oc8Points, oc10Points, oc12Points };

// Convolution window of the smoothing: 5, 7, .., 25 points.
enum EnmSmoothConvolutionRange : std::uint8_t {
    sc5Points,
    sc7Points,
    sc9Points,
    sc11Points,
    sc13Points,
    sc15Points,
    sc17Points,
    sc19Points,
    sc21Points,
    sc23Points,
    sc25Points,
};

// Ka2 stripping method; the last two have no name.
enum EnmWeightsAndLevers : std::uint8_t { wlRachinger, wlLadell, wlMethod2, wlMethod3 };

// Report items, each named by the main-window action that produces it.
enum EnmReportAction : std::uint8_t {
    raConfigurePeakList,
    raConfigurePatternList,
    raConfigureCandidateList,
    raConfigureScanList,
    raConfigureAnchorScanList,
    raReportHistory,
    raPrintGraphics,
    raReportMeasParameters,
};

// ---- Sets ----------------------------------------------------------------------------------

// Quality marks, bit m = mark m (marks 0..9 are in use).
using TQualityMarkSet = std::bitset<16>;

// Peak label types, bit k = label type k (names in EnumTables.h, PeakLabelTypeText).
inline constexpr int kPeakLabelTypeCount = 17;
using TPeakLabelTypes = std::bitset<kPeakLabelTypeCount>;

// Font style, indexed by EnmFontStyle.
enum EnmFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using FontStyleSet = std::bitset<4>;

}  // namespace qv

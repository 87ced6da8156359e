#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../common/ExpectRaises.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"

namespace qv {
namespace {

using test::ExpectAssertion;
using test::ExpectRaises;

class Conversion : public ::testing::Test {
protected:
    void TearDown() override { ResetResTexts(); }
};

// One stored-integer kind: IntTo accepts 0..count-1; ToInt (where there is one) is its inverse.
struct RangeCase {
    const char* name;
    int count;
    const char* message;
    std::function<int(int)> intTo;
    std::function<int(int)> toInt;
};

TEST_F(Conversion, StoredIntegersAcceptExactlyTheirRange) {
    const RangeCase cases[] = {
        {"CopyGraphics", 3, "Unknown copy graphics enumeration.", [](int v) { return int(IntToCopyGraphics(v)); }, {}},
        {"ZAxisLabelType", 5, "UConversion: Z-axis label type value invalid!!",
         [](int v) { return int(IntToZAxisLabelType(v)); }, {}},
        {"ResidueDisplay", 4, "UConversion: Residue Display value invalid!!",
         [](int v) { return int(IntToResidueDisplay(v)); }, {}},
        {"FileNameType", 3, "UConversion: File name type invalid!!", [](int v) { return int(IntToFileNameType(v)); },
         [](int v) { return FileNameTypeToInt(static_cast<EnmFileNameType>(v)); }},
        {"OverwriteBehaviour", 3, "UConversion: Overwrite behaviour invalid!!",
         [](int v) { return int(IntToOverwriteBehaviour(v)); },
         [](int v) { return OverwriteBehaviourToInt(static_cast<EnmOverwriteBehaviour>(v)); }},
        {"DataSource", 3, "UConversion: Data source type invalid!!", [](int v) { return int(IntToDataSource(v)); },
         [](int v) { return DataSourceToInt(static_cast<EnmDataSource>(v)); }},
        {"RestrictionType", 3, "UConversion: Restriction type invalid!!",
         [](int v) { return int(IntToRestrictionType(v)); },
         [](int v) { return RestrictionTypeToInt(static_cast<EnmRestrictionType>(v)); }},
        {"DivSlitConversion", 3, "UConversion: Automatic processing  of divergence slit conversion invalid!!",
         [](int v) { return int(IntToDivSlitConversion(v)); },
         [](int v) { return DivSlitConversionToInt(static_cast<EnmDivSlitConversion>(v)); }},
        {"PSDMode", 3, "UConversion: Invalid PSD Mode!!", [](int v) { return int(IntToPSDMode(v)); }, {}},
        {"PeakDisplay", 4, "UConversion: Invalid Peak Display value!!", [](int v) { return int(IntToPeakDisplay(v)); },
         {}},
        {"ScanAxis", 13, "UConversion: Invalid scan axis!!", [](int v) { return int(IntToScanAxis(v)); }, {}},
        {"QualityMark", 10, "UConversion: Quality mark invalid!!", [](int v) { return int(IntToQualityMark(v)); }, {}},
        {"KAlphaStatus", 4, "UConversion: KAlpha status invalid!!", [](int v) { return int(IntToKAlphaStatus(v)); },
         [](int v) { return KAlphaStatusToInt(static_cast<EnmKAlphaStatus>(v)); }},
        {"PenStyle", 7, "UConversion: Pen style invalid!!", [](int v) { return int(IntToPenStyle(v)); }, {}},
        {"Bool", 2, "UConversion: Integer to boolean conversion not possible!!",
         [](int v) { return int(IntToBool(v)); }, {}},
        {"BasepointEditMode", 3, "UConversion: Basepoint edit mode invalid!!",
         [](int v) { return int(IntToBasepointEditMode(v)); }, {}},
        {"MinIntensityMode", 3, "UConversion: Minimum intensity mode invalid!!",
         [](int v) { return int(IntToMinIntensityMode(v)); },
         [](int v) { return MinIntensityModeToInt(static_cast<EnmMinIntensityMode>(v)); }},
        {"BackgroundCorrectionMode", 3, "UConversion: Background correction mode invalid!!",
         [](int v) { return int(IntToBackgroundCorrectionMode(v)); },
         [](int v) { return BackgroundCorrectionModeToInt(static_cast<EnmBackgroundCorrectionMode>(v)); }},
        {"PeakSearchMethod", 2, "UConversion: Peak search method invalid!!",
         [](int v) { return int(IntToPeakSearchMethod(v)); },
         [](int v) { return PeakSearchMethodToInt(static_cast<EnmPeakSearchMethod>(v)); }},
        {"PolynomialType", 3, "UConversion: Polynomial type invalid!!",
         [](int v) { return int(IntToPolynomialType(v)); },
         [](int v) { return PolynomialTypeToInt(static_cast<EnmPolynomialType>(v)); }},
        {"PolynomialSelection", 4, "UConversion: Polynomial selection not correct!!",
         [](int v) { return int(IntToPolynomialSelection(v)); },
         [](int v) { return PolynomialSelectionToInt(static_cast<EnmPolynomialSelection>(v)); }},
        {"PeakLabelRestriction", 3, "UConversion: Peak label restriction not correct!!",
         [](int v) { return int(IntToPeakLabelRestriction(v)); },
         [](int v) { return PeakLabelRestrictionToInt(static_cast<TPeakLabelRestriction>(v)); }},
        {"InterpolStep", 23, "UConversion: IntToInterpolStep: Step Size invalid!!",
         [](int v) { return int(IntToInterpolStep(v)); }, {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int v = 0; v < c.count; ++v) {
            EXPECT_EQ(c.intTo(v), v);
            if (c.toInt) {
                EXPECT_EQ(c.toInt(v), v);
            }
        }
        // 256 would wrap to 0 in an 8-bit enumeration if it were cast before the check.
        for (int bad : {-1, c.count, 256, -2147483647 - 1}) ExpectRaises([&] { c.intTo(bad); }, c.message);
        if (c.toInt)
            for (int bad : {c.count, 255}) ExpectRaises([&] { c.toInt(bad); }, c.message);
    }
    EXPECT_TRUE(IntToBool(1));
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
}

TEST_F(Conversion, CodedRangesMapPointCountsToIndices) {
    const char* msg = "UConversion: Convolution range invalid!!";
    EXPECT_EQ(IntToSmoothConvolutionRange(5), sc5Points);
    EXPECT_EQ(IntToSmoothConvolutionRange(13), 4);
    EXPECT_EQ(IntToSmoothConvolutionRange(25), 10);
    EXPECT_EQ(SmoothConvolutionRangeToInt(sc5Points), 5);
    EXPECT_EQ(SmoothConvolutionRangeToInt(sc25Points), 25);
    for (int bad : {3, 4, 6, 24, 26, 27, -5}) ExpectRaises([&] { IntToSmoothConvolutionRange(bad); }, msg);
    ExpectRaises([] { SmoothConvolutionRangeToInt(static_cast<EnmSmoothConvolutionRange>(11)); }, msg);

    EXPECT_EQ(IntToOutlierConvolutionRange(4), oc4Points);
    EXPECT_EQ(IntToOutlierConvolutionRange(12), oc12Points);
    EXPECT_EQ(OutlierConvolutionRangeToInt(oc8Points), 8);
    for (int bad : {2, 5, 11, 14, -4}) ExpectRaises([&] { IntToOutlierConvolutionRange(bad); }, msg);
    ExpectRaises([] { OutlierConvolutionRangeToInt(static_cast<EnmOutlierConvolutionRange>(5)); }, msg);

    const char* wl = "UConversion: Weights and Levers invalid!!";
    EXPECT_EQ(IntToWeightsAndLevers(1), wlRachinger);
    EXPECT_EQ(IntToWeightsAndLevers(3), wlLadell);
    EXPECT_EQ(IntToWeightsAndLevers(7), wlMethod3);
    EXPECT_EQ(WeightsAndLeversToInt(wlMethod2), 5);
    for (int bad : {-1, 0, 2, 9}) ExpectRaises([&] { IntToWeightsAndLevers(bad); }, wl);
    ExpectRaises([] { WeightsAndLeversToInt(static_cast<EnmWeightsAndLevers>(4)); }, wl);
}

TEST_F(Conversion, FallbacksWithoutException) {
    const std::pair<int, int> toolbar[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {-1, 1}};
    for (auto [in, out] : toolbar) EXPECT_EQ(IntToToolbarDrawStyle(in), out) << in;
    for (int v = 1; v <= 6; ++v) EXPECT_EQ(IntToView(v), v);
    for (int v : {0, 7, -1, 256}) EXPECT_EQ(IntToView(v), vwNone) << v;
}

TEST_F(Conversion, DisplayTexts) {
    EXPECT_EQ(DataSourceToStr(dsProfileAndPeakList), "Profile and peak list");
    EXPECT_EQ(RestrictionTypeToStr(rtSubset), "Subset");
    EXPECT_EQ(SecondaryViewToStr(svFwhmStatistics), "FWHM statistics");
    EXPECT_EQ(ViewToStr(vwNone), "");
    EXPECT_EQ(ViewToStr(vwIsolines), "Isolines");
    EXPECT_EQ(PolynomialTypeToStr(ptLowPass), "Low pass");
    EXPECT_EQ(WeightsAndLeversToStr(wlRachinger), "Rachinger");
    EXPECT_EQ(WeightsAndLeversToStr(wlLadell), "Ladell");
    EXPECT_EQ(WeightsAndLeversToStr(wlMethod2), "");
    EXPECT_EQ(WeightsAndLeversToStr(wlMethod3), "");
    EXPECT_EQ(BoolToYesNoStr(true), "Yes");
    EXPECT_EQ(BoolToYesNoStr(false), "No");
    EXPECT_EQ(FileNameTypeToStr(fnCopyFromBatch), "Copy from batch");
    EXPECT_EQ(OverwriteBehaviourToStr(obAddSerialNumber), "Add serial number");
    EXPECT_EQ(AnodeMeterialToName(1), "Cu");
    EXPECT_EQ(AnodeMeterialToName(8), "W");
    EXPECT_EQ(AnodeMeterialToName(10), "Other");

    ExpectRaises([] { DataSourceToStr(static_cast<EnmDataSource>(3)); }, "UConversion: Data source type invalid!!");
    ExpectRaises([] { RestrictionTypeToStr(static_cast<EnmRestrictionType>(3)); },
                 "UConversion: Restriction type invalid!!");
    ExpectRaises([] { SecondaryViewToStr(static_cast<EnmSecondaryView>(7)); },
                 "UConversion: Secondary view invalid!!");
    ExpectRaises([] { ViewToStr(static_cast<EnmView>(7)); }, "UConversion: View invalid!!");
    ExpectRaises([] { PolynomialTypeToStr(static_cast<EnmPolynomialType>(3)); },
                 "UConversion: Polynomial type invalid!!");
    ExpectRaises([] { WeightsAndLeversToStr(static_cast<EnmWeightsAndLevers>(4)); },
                 "UConversion: Weights and Levers invalid!!");
    ExpectRaises([] { FileNameTypeToStr(static_cast<EnmFileNameType>(3)); }, "UConversion: File name type invalid!!");
    ExpectRaises([] { OverwriteBehaviourToStr(static_cast<EnmOverwriteBehaviour>(3)); },
                 "UConversion: Overwrite behaviour invalid!!");
    for (int bad : {0, 11, -1})
        ExpectRaises([&] { AnodeMeterialToName(bad); }, "UConversion: AnodeMeterialToName: Anodematerial invalid!!");
}

TEST_F(Conversion, DisplayTextsAreTranslatableButSettingsWordsAreNot) {
    SetResText(Res::ViewAnalyze, "Analyse");
    SetResText(Res::SecondaryViewAllInOne, "Alle in einem");
    SetResText(Res::BoolYes, "Ja");
    EXPECT_EQ(ViewToStr(vwAnalyze), "Analyse");
    EXPECT_EQ(ViewToIniStr(vwAnalyze), "Analyze");
    EXPECT_EQ(StrToView("Analyze"), vwAnalyze);
    EXPECT_EQ(SecondaryViewToStr(svAllInOne), "Alle in einem");
    EXPECT_EQ(SecondaryViewToIniStr(svAllInOne), "All in one");
    EXPECT_EQ(BoolToYesNoStr(true), "Ja");
}

TEST_F(Conversion, SettingsWordsAndActionNames) {
    for (int v = 0; v < 7; ++v) {
        const auto view = static_cast<EnmView>(v);
        const auto second = static_cast<EnmSecondaryView>(v);
        EXPECT_EQ(StrToView(ViewToIniStr(view)), view);
        EXPECT_EQ(StrToSecondaryView(SecondaryViewToIniStr(second)), second);
    }
    for (int v = 0; v < 8; ++v) {
        const auto action = static_cast<EnmReportAction>(v);
        EXPECT_EQ(StrToReportAction(ReportActionToStr(action)), action);
    }
    EXPECT_EQ(ViewToIniStr(vwNone), "");
    EXPECT_EQ(StrToView(""), vwNone);
    EXPECT_EQ(ViewToIniStr(vw3D), "3D");
    EXPECT_EQ(SecondaryViewToIniStr(svPatternView), "Pattern view");
    EXPECT_EQ(ViewToActionName(vwNone), "");
    EXPECT_EQ(ViewToActionName(vwIsolines), "actSetIsoView");
    EXPECT_EQ(SecondaryViewToActionName(svDifferencePlot), "actSetSecondGraphDifferences");
    EXPECT_EQ(SecondaryViewToActionName(svZoomOverview), "actSetSecondGraphOverview");
    EXPECT_EQ(ReportActionToStr(raReportMeasParameters), "actReportMeasParameters");
    EXPECT_EQ(ReportActionToStr(raConfigureAnchorScanList), "actConfigureAnchorScanList");

    // Words compare exactly.
    ExpectRaises([] { StrToView("analyze"); }, "UConversion: View invalid!!");
    ExpectRaises([] { StrToView(" 2D"); }, "UConversion: View invalid!!");
    ExpectRaises([] { StrToSecondaryView("Zoom Overview"); }, "UConversion: Secondary view invalid!!");
    ExpectRaises([] { StrToSecondaryView(""); }, "UConversion: Secondary view invalid!!");
    ExpectRaises([] { StrToReportAction("actPrintgraphics"); }, "UConversion: Report action string invalid!");
    ExpectRaises([] { ReportActionToStr(static_cast<EnmReportAction>(8)); }, "UConversion: Report action invalid!!");
    ExpectRaises([] { ViewToActionName(static_cast<EnmView>(7)); }, "UConversion: View invalid!!");
    ExpectRaises([] { SecondaryViewToActionName(static_cast<EnmSecondaryView>(7)); },
                 "UConversion: Secondary view invalid!!");
}

TEST_F(Conversion, AnodeMaterialFromSymbol) {
    const std::pair<const char*, int> cases[] = {{" fe ", 6}, {"Cu", 1}, {"X", 10}, {"au", 9}, {"W", 8},
                                                 {"\tNi\r\n", 7}, {"", 10}, {"CuKa", 10}, {"C U", 10}};
    for (auto [text, code] : cases) EXPECT_EQ(StrToAnodeMaterial(text), code) << '"' << text << '"';
}

TEST_F(Conversion, TreatmentTitles) {
    EXPECT_EQ(GetTreatmentTitle("TConvertFDSToADS"), "Convert FDS To ADS");
    EXPECT_EQ(GetTreatmentTitle("TCorrectBackground"), "Determine Background");
    EXPECT_EQ(GetTreatmentTitle("TCorrectTempPress"), "Correct Temperature / Pressure");
    EXPECT_EQ(GetTreatmentTitle("TSmoothing"), "Smooth");
    for (const char* bad : {"tpeaksearch", "", "TTreatment", "TPeakSearch "})
        ExpectRaises([&] { GetTreatmentTitle(bad); }, "ResourceStrings - GetTreatmentTitle: Treatment name not found.");
}

TEST_F(Conversion, ValidatorsMapUnknownCodesToTheirDefault) {
    struct Case {
        const char* name;
        std::function<int(int)> f;
        std::initializer_list<std::pair<int, int>> io;
    };
    const Case cases[] = {
        {"RawDataOrigin", [](int v) { return int(IntToRawDataOrigin(v)); }, {{0, 0}, {1, 1}, {37, 37}, {38, 0}, {-1, 0}}},
        {"PeakSource", [](int v) { return int(IntToPeakSource(v)); }, {{1, 1}, {10, 10}, {11, 0}, {256, 0}}},
        {"AnodeMaterial", [](int v) { return int(IntToAnodeMaterial(v)); }, {{0, 0}, {9, 9}, {10, 10}, {11, 10}, {-5, 10}}},
        {"IntensityScale", [](int v) { return int(IntToIntensityScale(v)); }, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 1}}},
        {"AngleScale", [](int v) { return int(IntToAngleScale(v)); }, {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {6, 2}, {-1, 2}}},
        {"MainViewMode", [](int v) { return int(IntToMainViewMode(v)); }, {{0, 0}, {2, 2}, {6, 6}, {7, 1}, {-1, 1}}},
        {"D3LineColor", [](int v) { return int(IntToD3LineColor(v)); }, {{0, 0}, {1, 1}, {2, 2}, {3, 0}}},
        {"D3FillColorChange", [](int v) { return int(IntToD3FillColorChange(v)); }, {{0, 0}, {3, 3}, {5, 4}, {-1, 4}}},
        {"IntensityUnits", [](int v) { return int(IntToIntensityUnits(v)); }, {{1, 1}, {0, 0}, {2, 0}}},
    };
    for (const Case& c : cases)
        for (auto [in, out] : c.io) EXPECT_EQ(c.f(in), out) << c.name << " " << in;

    EXPECT_FALSE(PrimMonochromToFileValue(true));
    EXPECT_TRUE(FileValueToPrimMonochrom(false));
}

TEST_F(Conversion, LengthUnits) {
    EXPECT_NEAR(static_cast<double>(MMToInch(100)), 3.937, 1e-12);
    EXPECT_NEAR(static_cast<double>(InchToMM(1)), 25.40005080010160, 1e-9);
    EXPECT_NEAR(static_cast<double>(InchToMM(MMToInch(12.5L))), 12.5, 1e-15);
}

}  // namespace
}  // namespace qv

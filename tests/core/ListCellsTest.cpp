#include "core/ListCells.h"
#include "core/UserSettings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/CommaLocale.h"
#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/NumberText.h"

namespace qv {
namespace {

// Restores the display decimal separator after a test that changes it.
class ScopedDisplaySeparator {
public:
    explicit ScopedDisplaySeparator(char separator) : previous_(DisplayDecimalSeparator()) {
        SetDisplayDecimalSeparator(separator);
    }
    ~ScopedDisplaySeparator() { SetDisplayDecimalSeparator(previous_); }
    ScopedDisplaySeparator(const ScopedDisplaySeparator&) = delete;
    ScopedDisplaySeparator& operator=(const ScopedDisplaySeparator&) = delete;

private:
    char previous_;
};

class FakeSearchMatch : public PeakRefPatternSource {
public:
    void GetPeakRefPatterns(std::int32_t Index, TDynamicIntegerarray& Numbers) const override {
        asked.push_back(Index);
        Numbers = numbers;
    }
    TDynamicIntegerarray numbers;
    mutable std::vector<std::int32_t> asked;
};

// ---- Peak list ---------------------------------------------------------------------------------

class PeakCells : public ::testing::Test {
protected:
    void SetUp() override {
        InitPeakTable(peaks, GetUserSettings());
        peaks.NOOFPEAKS = 2;
        peaks.PEAKHEIGHTMAX = 200;
        const int i = 2;
        peaks.TWOTHETA[i] = 60;  // sin 30 degrees = 1/2: the d-spacing equals the wavelength
        peaks.AREA[i] = 100;
        peaks.PEAKHEIGHT[i] = 50;
        peaks.PEAKBACKGR[i] = 10.5f;
        peaks.FWHM[i] = 0.12346f;
        peaks.SHAPE[i] = 0.5f;
        peaks.SIGNIFICANCE[i] = 2.25f;
        peaks.TIPWIDTH[i] = 0.08f;
        peaks.ALPHA[i] = 0.512f;
        peaks.ALPHA2[i] = ksKA1AndKA2;
        peaks.SOURCE[i] = 4;  // profile fitting
        peaks.MATCHED[i] = true;
        peaks.INCLUDED[i] = true;
    }
    std::string Cell(EnmPeakListEntry column, std::uint8_t axis = saTwoThetaOnly, float timePerStep = 2,
                     const PeakRefPatternSource* searchMatch = nullptr) const {
        return PeakListCellText(peaks, 2, column, axis, 1.5f, 1.6f, 1.55f, timePerStep, searchMatch);
    }
    TPeakTable peaks;
};

TEST_F(PeakCells, ColumnTexts) {
    const std::pair<EnmPeakListEntry, const char*> cases[] = {
        {peAreaCPS, "50.00"},         {peAreaCTS, "100.00"},      {peKAlphaStatus, "KA1 + KA2"},
        {peBackgrCTS, "10.50"},       {peDSpacing, "1.55000"},    {peFwhm, "0.1235"},
        {peHeightCPS, "25.00"},       {peHeightCTS, "50.00"},     {peKA2KA1Ratio, "0.512"},
        {peMatched, "Yes"},           {peAngle, "60.0000"},       {peRelIntensity, "25.00"},
        {peShape, "0.500"},           {peSignificance, "2.2500"}, {peSource, "Profile fitting"},
        {peIncludedStatus, "Included"}, {peTipWidth, "0.0800"},   {peMatchedBy, ""},
    };
    for (const auto& [column, text] : cases) EXPECT_EQ(Cell(column), text) << int(column);

    peaks.MATCHED[2] = false;
    peaks.INCLUDED[2] = false;
    EXPECT_EQ(Cell(peMatched), "No");
    EXPECT_EQ(Cell(peIncludedStatus), "Excluded");
}

TEST_F(PeakCells, TwoThetaColumnsOnlyOnTwoThetaAxes) {
    for (const std::uint8_t axis : {saTwoThetaOnly, saTwoThetaOmega, saGonio, saStaticPSD}) {
        EXPECT_NE(Cell(peDSpacing, axis), "") << int(axis);
        EXPECT_NE(Cell(peKAlphaStatus, axis), "") << int(axis);
        EXPECT_NE(Cell(peKA2KA1Ratio, axis), "") << int(axis);
    }
    for (const std::uint8_t axis : {saOmegaTwoTheta, saOmegaOnly, saPhi, saNone}) {
        EXPECT_EQ(Cell(peDSpacing, axis), "") << int(axis);
        EXPECT_EQ(Cell(peKAlphaStatus, axis), "") << int(axis);
        EXPECT_EQ(Cell(peKA2KA1Ratio, axis), "") << int(axis);
    }
    // The ratio belongs to fitted peaks only; a peak without position has no d-spacing.
    peaks.SOURCE[2] = 1;
    EXPECT_EQ(Cell(peKA2KA1Ratio), "");
    peaks.TWOTHETA[2] = 0;
    EXPECT_EQ(Cell(peDSpacing), "");
}

TEST_F(PeakCells, DSpacingAndStatusFollowTheKAlphaStatus) {
    const struct {
        std::int32_t status;
        const char* d;
        const char* text;
    } cases[] = {
        {ksUndefined, "1.50000", "Undefined"}, {ksPureKA1, "1.50000", "Pure KA1"}, {ksPureKA2, "1.60000", "Pure KA2"},
        {ksKA1AndKA2, "1.55000", "KA1 + KA2"}, {7, "1.50000", ""},
    };
    for (const auto& c : cases) {
        peaks.ALPHA2[2] = c.status;
        EXPECT_EQ(Cell(peDSpacing), c.d) << c.status;
        EXPECT_EQ(Cell(peKAlphaStatus), c.text) << c.status;
    }
}

TEST_F(PeakCells, MissingDivisorsCountAsOneWithoutChangingTheTable) {
    peaks.PEAKHEIGHTMAX = 0;
    const TPeakTable before = peaks;
    EXPECT_EQ(Cell(peAreaCPS, saTwoThetaOnly, 0), "100.00");
    EXPECT_EQ(Cell(peHeightCPS, saTwoThetaOnly, 1e-7f), "50.00");
    EXPECT_EQ(Cell(peRelIntensity), "5000.00");
    EXPECT_EQ(peaks, before);
}

TEST_F(PeakCells, MatchedByListsTheReferenceCodesOfIncludedPeaks) {
    FakeSearchMatch searchMatch;
    searchMatch.numbers = {20318, 1234567};
    EXPECT_EQ(Cell(peMatchedBy, saTwoThetaOnly, 1, &searchMatch), "00-002-0318; 00-123-4567");
    EXPECT_EQ(searchMatch.asked, std::vector<std::int32_t>{2});
    searchMatch.numbers = {};
    EXPECT_EQ(Cell(peMatchedBy, saTwoThetaOnly, 1, &searchMatch), "");
    searchMatch.numbers = {20318};
    peaks.INCLUDED[2] = false;
    EXPECT_EQ(Cell(peMatchedBy, saTwoThetaOnly, 1, &searchMatch), "");
}

TEST_F(PeakCells, NumbersUseTheDisplaySeparatorAndSevenDigits) {
    {
        test::CommaLocale locale;  // the process locale plays no part
        EXPECT_EQ(Cell(peHeightCTS), "50.00");
    }
    ScopedDisplaySeparator comma(',');
    EXPECT_EQ(Cell(peHeightCTS), "50,00");
    peaks.PEAKHEIGHT[2] = 12345.678f;
    EXPECT_EQ(Cell(peHeightCTS), "12345,68");
    peaks.AREA[2] = 123456789.0f;
    EXPECT_EQ(Cell(peAreaCTS), "1,234568E+008");
}

TEST_F(PeakCells, IndexOutsideTheTableFailsItsAssertion) {
    EXPECT_THROW(PeakListCellText(peaks, 0, peAngle, 0, 1, 1, 1, 1, nullptr), AssertionFailure);
}

// ---- Scan list ---------------------------------------------------------------------------------

class ScanCells : public ::testing::Test {
protected:
    void SetUp() override { InitMeasurementParameter(scan, GetUserSettings()); }
    test::TempConfig config;  // InitMeasurementParameter reads the user settings
    TMeasurementParameter scan;
};

TEST_F(ScanCells, ColumnTexts) {
    scan.SCANNAME = "/data/run 1/Quartz.v2.RD";
    scan.STARTPOSITIONORG = 5;
    scan.ENDPOSITIONORG = 40.123456f;
    scan.STEP = 0.02f;
    scan.IOBS = {5, -2, 9};
    scan.AVERAGE = 4;
    scan.SIGMA = 1.25f;
    scan.OFFSET = -0.5f;
    scan.TEMPERATURE = 25;
    scan.STEPAXISVALUE = 3;
    scan.OPERATOR = "ops";
    scan.SAMPLEIDENT = "sample";
    scan.DATETIME = "today";
    scan.SCANAXIS = saTwoThetaOnly;
    scan.SECONDSCANAXIS = saOmegaTwoTheta;
    scan.SCANVISIBLE = true;
    const std::pair<EnmScanListEntry, const char*> cases[] = {
        {seOtherAngle, "Omega-2Theta"}, {seDateTime, "today"},     {seEndAngle, "40.1235"},
        {seFileName, "Quartz.v2"},      {seMaxCts, "9"},           {seMeanCts, "4.00"},
        {seMinCts, "-2"},               {seOffset, "-0.5000"},     {seOperator, "ops"},
        {seScanAxis, "2Theta only"},    {seSigmaCts, "1.25"},      {seStartAngle, "5.0000"},
        {seStepSize, "0.0200"},
        {seTemperature, "25.00"},       {seVisible, "*"},          {seStepAxisValue, "3.0000"},
        {seSampleIdent, "sample"},
    };
    for (const auto& [column, text] : cases) EXPECT_EQ(ScanListCellText(scan, column), text) << int(column);

    scan.SCANVISIBLE = false;
    scan.IOBS.clear();
    scan.SCANNAME = "C:\\scans\\old.rd";
    EXPECT_EQ(ScanListCellText(scan, seVisible), "");
    EXPECT_EQ(ScanListCellText(scan, seMaxCts), "");
    EXPECT_EQ(ScanListCellText(scan, seMinCts), "");
    EXPECT_EQ(ScanListCellText(scan, seFileName), "old");
}

TEST_F(ScanCells, SourceIsTheCreatorBeforeTheSemicolonOrTheFileFormat) {
    scan.RAWDATAORG = 1;
    const std::pair<const char*, const char*> cases[] = {
        {"Sum of scans;x", "Sum of scans"},
        {"no separator", ""},
        {";rest", ""},
        {"  ", "Pattern calculation"},
        {"", "Pattern calculation"},
    };
    for (const auto& [params, text] : cases) {
        scan.CREATEPARAMS = params;
        EXPECT_EQ(ScanListCellText(scan, seSource), text) << params;
    }
}

// ---- Anchor-scan list --------------------------------------------------------------------------

TEST(AnchorCells, PointTextsAndMissingData) {
    TMeasurementParameter scan;
    scan.STARTPOSITIONORG = 10;
    scan.STEP = 0.05f;
    scan.SCANSTEPTIME = 2;
    scan.IOBS = {100, 201};
    scan.ICALC = {90, 199};
    scan.IBACKGR = {10, 11};
    scan.IOBSESD = {10.0f, 14.17746f};
    const auto cell = [&](EnmAnchorListEntry column, std::int32_t index, bool on = true) {
        return AnchorScanListCellText(scan, column, index, on, on, on);
    };
    EXPECT_EQ(cell(aeAngle, 1), "10.0500");
    EXPECT_EQ(cell(aeIobsCTS, 1), "201");
    EXPECT_EQ(cell(aeIobsCPS, 1), "100.5000");
    EXPECT_EQ(cell(aeIcalcCTS, 1), "199");
    EXPECT_EQ(cell(aeIcalcCPS, 1), "99.5000");
    EXPECT_EQ(cell(aeIbackCTS, 1), "11");
    EXPECT_EQ(cell(aeIbackCPS, 1), "5.5000");
    EXPECT_EQ(cell(aeIobsESD, 1), "14.1775");
    // Flags off: empty; the observed counts have no flag.
    for (const EnmAnchorListEntry column : {aeIobsESD, aeIbackCPS, aeIbackCTS, aeIcalcCPS, aeIcalcCTS})
        EXPECT_EQ(cell(column, 1, false), "") << int(column);
    EXPECT_EQ(cell(aeIobsCTS, 1, false), "201");
    // A point the arrays do not hold.
    for (const std::int32_t index : {-1, 2})
        for (const EnmAnchorListEntry column : {aeIobsESD, aeIbackCTS, aeIcalcCPS, aeIobsCTS, aeIobsCPS})
            EXPECT_EQ(cell(column, index), "") << int(column) << " at " << index;
    // No time per step: counts per second are the counts.
    scan.SCANSTEPTIME = 0;
    EXPECT_EQ(cell(aeIobsCPS, 0), "100.0000");
}

// ---- Candidate and pattern figures -------------------------------------------------------------

TEST(PatternFlagsToStr, JoinsTheCodesOfTheSetBits) {
    EXPECT_EQ(PatternFlagsToStr(0), "");
    EXPECT_EQ(PatternFlagsToStr(0b1011), "D;UD;U");
    EXPECT_EQ(PatternFlagsToStr(0x8010), "ps04;ps15");
    EXPECT_EQ(PatternFlagsToStr(0xFFFF), "D;UD;UE;U;ps04;ps05;ps06;ps07;ps08;ps09;ps10;ps11;ps12;ps13;ps14;ps15");
}

TEST(QualityMarkCellText, LetterInQuotesThenFlags) {
    EXPECT_EQ(QualityMarkCellText(qmNone, 0), "\" \"");
    EXPECT_EQ(QualityMarkCellText(qmIndexed, 0), "\"I\"");
    EXPECT_EQ(QualityMarkCellText(qmStar, 0b0101), "\"S\";D;UE");
    EXPECT_THROW(QualityMarkCellText(10, 0), Exception);
}

TEST(ScoreCellText, HundredthsOrStatus) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},          {0.875, "88"},  // 87.5: halves to even
        {0.625, "62"},       {1.234, "123"},
        {-1.0, "Failed Get Lines"},
        {-8.0, ""},          {-0.2, ""},  // no known status: a neutral text, no error
    };
    for (const auto& [score, text] : cases) EXPECT_EQ(ScoreCellText(score), text) << score;
}

}  // namespace
}  // namespace qv

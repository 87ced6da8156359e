#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RecordBuilders.h"
#include "core/Anodes.h"
#include "core/DocumentOptions.h"
#include "core/GraphicsCoordinates.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

// The user settings with their defaults (read from an empty store; nothing touches a file).
class MeasurementParameterTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore empty;
        GetUserSettings().ReadFrom(empty);
    }
    void TearDown() override { FreeUserSettings(); }
};

TEST_F(MeasurementParameterTest, InitGivesDefaultsAndKeepsNothingOfThePreviousScan) {
    TMeasurementParameter s = test::FilledScan();
    InitMeasurementParameter(s, GetUserSettings());

    // The defaults of a new scan.
    EXPECT_EQ(s.NOOFADDITIONALSCANS, 0);
    EXPECT_EQ(s.DIFFRNUMBER, -1);
    EXPECT_TRUE(s.SCANVISIBLE);
    EXPECT_EQ(s.LINESTYLE, 0);
    EXPECT_EQ(s.SECONDSCANAXIS, 12);
    EXPECT_FLOAT_EQ(s.PSDLENGTH, 2.0f);
    EXPECT_EQ(s.PSDMODE, 2);
    EXPECT_EQ(s.FILLCOLOR, 0xFFFF00);
    EXPECT_EQ(s.MPLINECOLOR, 4737279);  // wheel colour 0
    EXPECT_EQ(s.ANODEMATERIAL, 1);      // default K-Alpha1 1.540598 is copper
    EXPECT_EQ(s.SCANAXIS, 2);
    EXPECT_FLOAT_EQ(s.DIVSLIT, 1);
    EXPECT_FLOAT_EQ(s.RECSLIT, 0.1f);
    EXPECT_FLOAT_EQ(s.SCANSTEPTIME, 1);
    EXPECT_FLOAT_EQ(s.TEMPERATURE, 25);
    EXPECT_FLOAT_EQ(s.GONIORADIUS, 240);
    EXPECT_FLOAT_EQ(s.DISTFOCDIVSLIT, 91);
    EXPECT_EQ(s.DIVSLITTYPE, 0);
    EXPECT_FLOAT_EQ(s.IRRADIATEDLENGTH, 10);
    EXPECT_FLOAT_EQ(s.SAMPLELENGTH, 10);
    EXPECT_FALSE(s.PRIMMONOCHROM);

    // Everything else is cleared: positions, step, statistics, limits, texts, arrays.
    TMeasurementParameter cleared;
    cleared.NOOFADDITIONALSCANS = s.NOOFADDITIONALSCANS;
    cleared.DIFFRNUMBER = s.DIFFRNUMBER;
    cleared.SCANVISIBLE = s.SCANVISIBLE;
    cleared.SECONDSCANAXIS = s.SECONDSCANAXIS;
    cleared.PSDLENGTH = s.PSDLENGTH;
    cleared.PSDMODE = s.PSDMODE;
    cleared.FILLCOLOR = s.FILLCOLOR;
    cleared.MPLINECOLOR = s.MPLINECOLOR;
    cleared.ANODEMATERIAL = s.ANODEMATERIAL;
    cleared.SCANAXIS = s.SCANAXIS;
    cleared.DIVSLIT = s.DIVSLIT;
    cleared.RECSLIT = s.RECSLIT;
    cleared.SCANSTEPTIME = s.SCANSTEPTIME;
    cleared.TEMPERATURE = s.TEMPERATURE;
    cleared.GONIORADIUS = s.GONIORADIUS;
    cleared.DISTFOCDIVSLIT = s.DISTFOCDIVSLIT;
    cleared.IRRADIATEDLENGTH = s.IRRADIATEDLENGTH;
    cleared.SAMPLELENGTH = s.SAMPLELENGTH;
    EXPECT_TRUE(s == cleared);
}

TEST_F(MeasurementParameterTest, InitFollowsTheUserInstrumentDefaults) {
    TInstrumentDefaults& d = GetUserSettings().InstrumentDefaults;
    d.MonochromRadiation = true;
    d.KAlpha1Wavelength = 0.7093187f;  // molybdenum
    d.ScanAxis = saOmegaOnly;
    d.DivergenceSlitType = 1;
    d.MeasurementTemperature = 30;
    GetUserSettings().SetWheelColor(0, 0x123456);

    TMeasurementParameter s;
    InitMeasurementParameter(s, GetUserSettings());
    EXPECT_FLOAT_EQ(s.TEMPERATURE, 30);
    EXPECT_TRUE(s.PRIMMONOCHROM);
    EXPECT_EQ(s.ANODEMATERIAL, 2);
    EXPECT_EQ(s.SCANAXIS, 4);
    EXPECT_EQ(s.DIVSLITTYPE, 1);
    EXPECT_EQ(s.MPLINECOLOR, 0x123456);

    d.KAlpha1Wavelength = 1.6f;  // no known anode
    InitMeasurementParameter(s, GetUserSettings());
    EXPECT_EQ(s.ANODEMATERIAL, 10);
}

TEST_F(MeasurementParameterTest, RecordSetUpTakesGivenDefaultsOverTheUserSettings) {
    // The user settings say Cu, no monochromator, shape 0.5; the given defaults say otherwise.
    TInstrumentDefaults given;
    given.MonochromRadiation = true;
    given.KAlpha1Wavelength = 0.7093187f;  // molybdenum
    given.KAlpha2Wavelength = 0.8f;
    given.KBetaWavelength = 0.6f;
    given.TimePerStep = 3.5f;
    given.MeasurementTemperature = -20.5f;
    given.ScanAxis = saOmegaOnly;

    TMeasurementParameter scan;
    InitMeasurementParameter(scan, given, 0x654321);
    EXPECT_FLOAT_EQ(scan.TEMPERATURE, -20.5f);
    EXPECT_TRUE(scan.PRIMMONOCHROM);
    EXPECT_EQ(scan.ANODEMATERIAL, 2);
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 3.5f);
    EXPECT_EQ(scan.SCANAXIS, 4);
    EXPECT_EQ(scan.MPLINECOLOR, 0x654321);

    TOptional options;
    InitOptional(options, given);
    EXPECT_TRUE(options.MONOCHROM);
    EXPECT_FLOAT_EQ(options.RADIATION, 0.7093187f);
    EXPECT_EQ(options.RADIATIONTYPE, 2);

    auto peaks = std::make_unique<TPeakTable>();
    InitPeakTable(*peaks, 0.25f, given);
    EXPECT_FLOAT_EQ(peaks->SHAPE[1], 0.25f);
    EXPECT_EQ(peaks->ALPHA2[1], 1);  // monochromatic

    const TubeWavelengths other = AnodeWavelengths(kAnodeOther, given);
    EXPECT_FLOAT_EQ(other.KAlpha1, 0.7093187f);
    EXPECT_FLOAT_EQ(other.KAlpha2, 0.8f);
    EXPECT_FLOAT_EQ(AnodeWavelengths(1, given).KAlpha1, 1.540598f);  // a known anode keeps its lines
    const TubeWavelengths unknown = KAlpha2ForKAlpha1(1.6f, given);
    EXPECT_FLOAT_EQ(unknown.KAlpha2, 0.8f);
    EXPECT_FLOAT_EQ(unknown.KBeta, 0.6f);

    TUserSettings wheel;
    wheel.SetWheelColor(0, 1);
    wheel.SetWheelColor(1, 2);
    EXPECT_EQ(NextWheelColor(1, wheel), 2);
}

TEST_F(MeasurementParameterTest, CopyIsDeepAndComplete) {
    const TMeasurementParameter source = test::FilledScan();
    TMeasurementParameter dest;
    dest.TITEL = {"x", "y", "z", "w"};  // longer than the source's: replaced, not merged
    dest.ICALC = {9, 9, 9, 9, 9};
    CopyMeasurementParameter(source, dest);
    EXPECT_TRUE(dest == source);  // every field, the preview and its grid included
    EXPECT_EQ(dest.TITEL.size(), 2u);

    dest.IOBS[0] = 99;
    dest.ICALC[1] = 99;
    dest.IOBSESD[2] = 99;
    dest.IPREVIEW[0] = 99;
    dest.TITEL[0] = "changed";
    EXPECT_EQ(source.IOBS[0], 10);
    EXPECT_EQ(source.ICALC[1], 21);
    EXPECT_FLOAT_EQ(source.IOBSESD[2], 5.4f);
    EXPECT_EQ(source.IPREVIEW[0], 5);
    EXPECT_EQ(source.TITEL[0], "t1");

    // Empty arrays stay empty in the copy.
    TMeasurementParameter bare;
    bare.IOBS = {1, 2, 3};
    CopyMeasurementParameter(bare, dest);
    EXPECT_TRUE(dest.ICALC.empty());
    EXPECT_TRUE(dest.IBACKGR.empty());
    EXPECT_TRUE(dest.IRESIDUAL.empty());
    EXPECT_TRUE(dest.IPREVIEW.empty());

    CopyMeasurementParameter(dest, dest);  // copying onto itself keeps the record
    EXPECT_EQ(dest.IOBS, (TDynamicIntegerarray{1, 2, 3}));
}

TEST(MeasurementParameterTexts, TextFieldsAreCutToTheirWidthWhoeverFillsThem) {
    text79 TMeasurementParameter::* const shortTexts[] = {
        &TMeasurementParameter::OPERATOR,        &TMeasurementParameter::SAMPLEIDENT,
        &TMeasurementParameter::DATETIME,        &TMeasurementParameter::GENERATORSET,
        &TMeasurementParameter::DIFFRTYPE,       &TMeasurementParameter::FILECREATOR,
        &TMeasurementParameter::FILECREATETIME,  &TMeasurementParameter::LASTMODDATETIME,
        &TMeasurementParameter::LASTMODACTION,   &TMeasurementParameter::LASTEDITOR,
        &TMeasurementParameter::LASTCOMPUTER,    &TMeasurementParameter::SCANTYPE,
    };
    const std::string hundred(100, 'x');
    TMeasurementParameter s;
    for (auto field : shortTexts) {
        s.*field = hundred;
        EXPECT_EQ((s.*field).size(), 79u);
    }
    s.OPERATOR = std::string(78, 'a');
    s.OPERATOR += "bcd";  // appending stops at the width too
    EXPECT_EQ(s.OPERATOR, std::string(78, 'a') + "b");

    s.SCANNAME = std::string(300, 'p');
    EXPECT_EQ(s.SCANNAME.size(), 255u);
    s.CREATEPARAMS = hundred + hundred + hundred;  // plain text: any length
    EXPECT_EQ(s.CREATEPARAMS.size(), 300u);

    TMeasurementParameter copy;
    CopyMeasurementParameter(s, copy);
    EXPECT_EQ(copy.OPERATOR.size(), 79u);
    EXPECT_EQ(copy.SCANNAME.size(), 255u);
}

}  // namespace
}  // namespace qv

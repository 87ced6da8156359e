#include "core/DocumentOptions.h"

#include <gtest/gtest.h>

#include "core/UserSettings.h"

namespace qv {
namespace {

// The radiation defaults are set on a fresh settings instance; no settings file is touched.
class OptionalRecord : public ::testing::Test {
protected:
    void SetUp() override { FreeUserSettings(); }
    void TearDown() override { FreeUserSettings(); }
};

TEST_F(OptionalRecord, InitTakesTheRadiationFromTheUserSettingsAtTheCall) {
    TInstrumentDefaults& d = GetUserSettings().InstrumentDefaults;
    d.KAlpha1Wavelength = 0.7093187f;  // Mo
    d.KAlpha2Wavelength = 0.713609f;
    d.KBetaWavelength = 0.632305f;
    d.KAlpha2KAlpha1Ratio = 0.48f;
    d.MonochromRadiation = true;

    TOptional o;
    InitOptional(o, GetUserSettings());
    EXPECT_EQ(o.RADIATION, 0.7093187f);
    EXPECT_EQ(o.KALPHA2, 0.713609f);
    EXPECT_EQ(o.KBETA, 0.632305f);
    EXPECT_EQ(o.KA2KA1RATIO, 0.48f);
    EXPECT_TRUE(o.MONOCHROM);
    EXPECT_EQ(o.RADIATIONTYPE, 2);

    d.KAlpha1Wavelength = 1.0f;  // no known anode
    d.MonochromRadiation = false;
    InitOptional(o, GetUserSettings());
    EXPECT_EQ(o.RADIATION, 1.0f);
    EXPECT_FALSE(o.MONOCHROM);
    EXPECT_EQ(o.RADIATIONTYPE, 10);
}

TEST_F(OptionalRecord, InitResetsEverythingButTheZoomChoice) {
    GetUserSettings().InstrumentDefaults.KAlpha1Wavelength = 1.540598f;
    TOptional fresh;
    InitOptional(fresh, GetUserSettings());
    EXPECT_FALSE(fresh.CUTINTENSITY);
    EXPECT_TRUE(fresh.LINE);
    EXPECT_EQ(fresh.ICALCCOLOR, 0xFF0000);
    EXPECT_EQ(fresh.MATCHEDSCANCOLOR, 0xCECECE);
    EXPECT_EQ(fresh.BFONTNAME, "Arial");
    EXPECT_EQ(fresh.BFONTHEIGHT, -13);
    EXPECT_TRUE(fresh.BFONTSTYLE.none());
    EXPECT_EQ(fresh.STARTA2A1, 0.45f);
    EXPECT_EQ(fresh.D3VIEWBOXWIDTH, 100);
    EXPECT_EQ(fresh.PATVIEWTEXTS, PatternListEntries{leRefCode});
    EXPECT_EQ(fresh.SCANVIEWTEXTS, ScanListEntries{seFileName});

    // A used record: the lists become one-entry lists again and every other field its default,
    // while the zoom choice stays.
    TOptional used = fresh;
    used.CUTINTENSITY = true;
    used.LINE = false;
    used.BFONTNAME = "Courier";
    used.BFONTSTYLE.set(fsBold);
    used.PATVIEWTEXTS = {leAuthor, leScore};
    used.SCANVIEWTEXTS.clear();
    used.D3BOX = 3;
    InitOptional(used, GetUserSettings());
    TOptional expected = fresh;
    expected.CUTINTENSITY = true;
    EXPECT_EQ(used, expected);
}

TEST_F(OptionalRecord, CopyOwnsItsTextAndLists) {
    TOptional source;
    InitOptional(source, GetUserSettings());
    source.BFONTNAME = "Verdana";
    source.SCANVIEWTEXTS = {seMaxCts, seMinCts};
    source.CUTINTENSITY = true;

    TOptional dest;
    dest.PATVIEWTEXTS = {leScore, leRIR, leColor};
    CopyOptional(source, dest);
    EXPECT_EQ(dest, source);

    source.BFONTNAME[0] = 'X';
    source.SCANVIEWTEXTS[0] = seOffset;
    source.PATVIEWTEXTS.push_back(leAuthor);
    EXPECT_EQ(dest.BFONTNAME, "Verdana");
    EXPECT_EQ(dest.SCANVIEWTEXTS, (ScanListEntries{seMaxCts, seMinCts}));
    EXPECT_EQ(dest.PATVIEWTEXTS, PatternListEntries{leRefCode});
}

}  // namespace
}  // namespace qv

#include "formats/DocumentSettings.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Anodes.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "formats/TemplateFile.h"

namespace qv {
namespace {

// Gives the same pick on every call and records the folders it was asked with. An empty optional
// plays a cancelled picker.
class StandInTable final : public IPeriodicTablePicker {
public:
    explicit StandInTable(std::optional<TPickedElement> pick) : pick_(pick) {}
    std::optional<TPickedElement> PickElement(const std::string& folder) override {
        folders.push_back(folder);
        return pick_;
    }
    std::vector<std::string> folders;

private:
    std::optional<TPickedElement> pick_;
};

// Member order matters: scoped_ holds on to notifier_, so notifier_ is declared first and
// destroyed later. The constructor body runs after all members exist, rules_ included.
class DocumentSettings : public ::testing::Test {
protected:
    DocumentSettings() {
        GetUserSettings().TemplateDirectory = config_.Folder();
        // This fills the whole record from the user settings, so the radiation fields below have
        // to be set after it.
        InitOptional(rules_.Options, GetUserSettings());
        rules_.Options.RADIATIONTYPE = 1;  // copper
        rules_.Options.KA2KA1RATIO = 0.5f;
        rules_.Options.MONOCHROM = false;
    }
    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scoped_{notifier_};
    TDocumentSettingsRules rules_{GetUserSettings()};
};

TEST_F(DocumentSettings, KAlphaFollowsTheEditsAndMarksTheWavelengthChanged) {
    rules_.Show();
    // The combo index is one below the stored type here: RADIATIONTYPE 1 shows as index 0.
    EXPECT_EQ(rules_.AnodeIndex, 0);
    EXPECT_FLOAT_EQ(rules_.KAlpha1, 1.540598f);
    // KAlpha is the mean of both lines weighted by the ratio: (0.772213 + 1.540598) / 1.5 =
    // 1.541874.
    EXPECT_FLOAT_EQ(rules_.KAlpha, (0.5f * 1.544426f + 1.540598f) / 1.5f);
    EXPECT_TRUE(rules_.WavelengthsReadOnly);
    EXPECT_FALSE(rules_.WavelengthChanged);
    rules_.Apply();  // merely opening and applying changes nothing
    EXPECT_FALSE(rules_.WavelengthChanged);

    // A listed anode locks its wavelengths; only "Other" opens them for typing.
    rules_.AnodeChanged(kAnodeComboOther);
    EXPECT_FALSE(rules_.WavelengthsReadOnly);
    rules_.KAlpha1 = 1.5f;
    rules_.KAlpha2 = 1.6f;
    rules_.Ratio = 0.25f;
    // The edits are plain fields, so the mean is recomputed only once this event is raised: (0.4 +
    // 1.5) / 1.25 = 1.52.
    rules_.WavelengthEdited();
    EXPECT_FLOAT_EQ(rules_.KAlpha, (0.25f * 1.6f + 1.5f) / 1.25f);
    EXPECT_TRUE(rules_.WavelengthChanged);
    rules_.Apply();
    EXPECT_EQ(rules_.Options.RADIATIONTYPE, kAnodeOther);
    EXPECT_FLOAT_EQ(rules_.Options.RADIATION, 1.5f);
    EXPECT_FLOAT_EQ(rules_.Options.KA2KA1RATIO, 0.25f);
}

TEST_F(DocumentSettings, OtherRadiationShowsTheStoredWavelengths) {
    rules_.Options.RADIATIONTYPE = kAnodeOther;
    rules_.Options.RADIATION = 1.2f;
    rules_.Options.KALPHA2 = 1.3f;
    rules_.Options.KBETA = 1.1f;
    rules_.Show();
    EXPECT_EQ(rules_.AnodeIndex, kAnodeComboOther);
    EXPECT_FLOAT_EQ(rules_.KBeta, 1.1f);
    EXPECT_FLOAT_EQ(rules_.KAlpha, (0.5f * 1.3f + 1.2f) / 1.5f);
}

TEST_F(DocumentSettings, OtherStoredAsZeroKeepsItsLinesThroughApply) {
    // Older records store "Other" as 0; with scan data the radiation is fixed.
    rules_.RadiationFixed = true;
    rules_.Options.RADIATIONTYPE = 0;
    rules_.Options.RADIATION = 1.2f;
    rules_.Options.KALPHA2 = 1.3f;
    rules_.Options.KBETA = 1.1f;
    rules_.Show();
    EXPECT_EQ(rules_.AnodeIndex, kAnodeComboOther);
    EXPECT_FLOAT_EQ(rules_.KAlpha1, 1.2f);
    EXPECT_FLOAT_EQ(rules_.KAlpha, (0.5f * 1.3f + 1.2f) / 1.5f);
    rules_.Apply();
    EXPECT_FALSE(rules_.WavelengthChanged);
    // The 0 is rewritten as kAnodeOther, and that alone does not count as a changed wavelength.
    EXPECT_EQ(rules_.Options.RADIATIONTYPE, kAnodeOther);
    EXPECT_FLOAT_EQ(rules_.Options.RADIATION, 1.2f);
    EXPECT_FLOAT_EQ(rules_.Options.KALPHA2, 1.3f);
    EXPECT_FLOAT_EQ(rules_.Options.KBETA, 1.1f);
}

TEST_F(DocumentSettings, AnotherAnodeOrAResetReportsChangedWavelengths) {
    rules_.Show();
    rules_.AnodeChanged(0);  // copper again: the same lines
    EXPECT_FALSE(rules_.WavelengthChanged);
    rules_.AnodeChanged(1);  // molybdenum
    EXPECT_TRUE(rules_.WavelengthChanged);

    TInstrumentDefaults& user = GetUserSettings().InstrumentDefaults;
    user.KAlpha1Wavelength = 1.540598f;
    user.KAlpha2KAlpha1Ratio = 0.5f;
    user.MonochromRadiation = false;
    // Nothing was applied, so the record still holds copper and Show drops the molybdenum choice.
    rules_.Show();
    rules_.ResetAll();  // the user's radiation is the document's
    EXPECT_FALSE(rules_.WavelengthChanged);
    // The ratio alone is enough to report a change: KAlpha1 stays the same while 0.5 becomes 0.45.
    user.KAlpha2KAlpha1Ratio = 0.45f;
    rules_.Show();
    rules_.ResetAll();
    EXPECT_TRUE(rules_.WavelengthChanged);
}

TEST_F(DocumentSettings, PeriodicTablePicksAnAnodeOrOther) {
    // Starts away from copper, so that picking copper has a visible effect.
    rules_.Options.RADIATIONTYPE = 2;
    rules_.Show();
    // The pick holds the atomic number, then KAlpha1, KAlpha2 and KBeta. The absurd 9.9 would show
    // up if the picked lines were used for an element that the anode table lists.
    StandInTable copper({{29, 9.9f, 9.9f, 9.9f}});
    rules_.OpenPeriodicTable(copper, "/sys");
    EXPECT_EQ(copper.folders, std::vector<std::string>{"/sys"});
    EXPECT_STREQ(kAnodeComboTexts[rules_.AnodeIndex], "Copper (Cu)");
    EXPECT_FLOAT_EQ(rules_.KAlpha1, 1.540598f);  // the table's, not the element's
    EXPECT_FLOAT_EQ(rules_.KAlpha2, 1.544426f);

    // Element 25 has no entry in the anode combo, so the choice becomes "Other" and the picked
    // lines are taken over.
    StandInTable manganese({{25, 2.101820f, 2.105780f, 1.91021f}});
    rules_.OpenPeriodicTable(manganese, "/sys");
    EXPECT_EQ(rules_.AnodeIndex, kAnodeComboOther);
    EXPECT_FLOAT_EQ(rules_.KAlpha1, 2.101820f);
    EXPECT_FLOAT_EQ(rules_.KBeta, 1.91021f);

    // Cancelled, or an element without lines: nothing changes.
    for (std::optional<TPickedElement> pick : {std::optional<TPickedElement>{}, std::optional<TPickedElement>{{1, 0, 0, 0}}}) {
        StandInTable table(pick);
        rules_.OpenPeriodicTable(table, "/sys");
        EXPECT_EQ(rules_.AnodeIndex, kAnodeComboOther);
        EXPECT_FLOAT_EQ(rules_.KAlpha1, 2.101820f);
    }
}

TEST_F(DocumentSettings, RadiationFixedByTheData) {
    rules_.RadiationFixed = true;
    rules_.Options.MONOCHROM = true;
    rules_.Options.STARTA2A1 = 0.3f;
    rules_.Show();
    EXPECT_FALSE(rules_.RadiationControlsEnabled);
    EXPECT_FALSE(rules_.RatioControlsEnabled);
    EXPECT_FLOAT_EQ(rules_.Ratio, 0.5f);               // the edit keeps the stored ratio
    EXPECT_FLOAT_EQ(rules_.Options.KA2KA1RATIO, 0.0f);  // the record's is cleared
    GetUserSettings().InstrumentDefaults.KAlpha1Wavelength = 0.7093187f;  // molybdenum
    // With fixed radiation a reset leaves the anode and STARTA2A1 alone, although the user's
    // default is now molybdenum.
    rules_.ResetAll();
    EXPECT_EQ(rules_.AnodeIndex, 0);
    EXPECT_FLOAT_EQ(rules_.Controls.STARTA2A1, 0.3f);

    rules_.RadiationFixed = false;
    rules_.Options.MONOCHROM = false;
    rules_.Show();
    EXPECT_TRUE(rules_.RadiationControlsEnabled);
    EXPECT_TRUE(rules_.RatioControlsEnabled);
    // The same reset now takes both: the anode moves to index 1 and STARTA2A1 goes from 0.3 to
    // 0.45.
    rules_.ResetAll();
    EXPECT_EQ(rules_.AnodeIndex, 1);
    EXPECT_FLOAT_EQ(rules_.Controls.STARTA2A1, 0.45f);
}

TEST_F(DocumentSettings, MonochromatorClickSetsTheRatios) {
    rules_.Show();
    rules_.MonochromatorClicked(true);
    EXPECT_FLOAT_EQ(rules_.Ratio, 0.0f);
    EXPECT_FLOAT_EQ(rules_.Controls.STARTA2A1, 0.0f);
    rules_.MonochromatorClicked(false);
    EXPECT_FLOAT_EQ(rules_.Ratio, 0.5f);
    EXPECT_FLOAT_EQ(rules_.Controls.STARTA2A1, 0.5f);
}

TEST_F(DocumentSettings, HumidityIsRefused) {
    rules_.Options.SHOWTEMPLABEL = 1;
    rules_.Show();
    // The return value is the choice the combo should show: the refused 2 falls back to the stored
    // 1, while 3 is accepted and returned.
    EXPECT_EQ(rules_.ZAxisChanged(2), 1);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Humidity not supported yet."});
    EXPECT_EQ(rules_.ZAxisChanged(3), 3);
    rules_.Apply();
    EXPECT_EQ(rules_.Options.SHOWTEMPLABEL, 3);
}

TEST_F(DocumentSettings, ApplyWritesControlsAndKeepsFieldsWithoutControl) {
    rules_.Options.D3BOX = 42;
    rules_.Options.BFONTNAME = "Courier";
    rules_.Show();
    rules_.Controls.D3BOX = 1;  // no control edits it
    rules_.Controls.ICALCCOLOR = 0x123456;
    int applied = 0;
    // The callback runs after the record is written, so it already sees the new colour.
    rules_.OnApply = [&](TDocumentSettingsRules& r) {
        ++applied;
        EXPECT_EQ(r.Options.ICALCCOLOR, 0x123456);
    };
    rules_.Apply();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(rules_.Options.D3BOX, 42);
    EXPECT_EQ(rules_.Options.BFONTNAME, "Courier");
    // Reset All reaches the record only for the fields without a control.
    rules_.ResetAll();
    // Fields without a control are reset in the record at once (42 becomes 10). The colour has a
    // control, so only Controls changes and the record keeps 0x123456 until the next Apply.
    EXPECT_EQ(rules_.Options.D3BOX, 10);
    EXPECT_EQ(rules_.Options.BFONTNAME, "Arial");
    EXPECT_EQ(rules_.Options.ICALCCOLOR, 0x123456);
    EXPECT_EQ(rules_.Controls.ICALCCOLOR, 0xFF0000);
}

TEST_F(DocumentSettings, LegendItemsReplaceTheOptionsOnlyOnOk) {
    rules_.Show();
    rules_.EditLegendItems(true);  // no editor: nothing happens
    bool ok = false;
    // The editor works on a copy. ok is captured by reference, so the same lambda plays Cancel
    // first and OK later.
    rules_.LegendEditor = [&](bool patternView, TOptional& copy) {
        EXPECT_TRUE(patternView);
        copy.PATVIEWTEXTS = {leRefCode, leRefCode};
        copy.ICALCCOLOR = 0x7;
        return ok;
    };
    const auto before = rules_.Options.PATVIEWTEXTS;
    rules_.EditLegendItems(true);
    EXPECT_EQ(rules_.Options.PATVIEWTEXTS, before);
    ok = true;
    rules_.EditLegendItems(true);
    EXPECT_EQ(rules_.Options.PATVIEWTEXTS.size(), 2u);
    // OK takes over more than the legend texts: the colour set in the copy arrives too.
    EXPECT_EQ(rules_.Options.ICALCCOLOR, 0x7);
}

TEST_F(DocumentSettings, SaveToNormalTemplateAsksFirst) {
    const std::string normal = config_.Path("Normal.CLT");
    rules_.Show();
    rules_.Controls.ICALCCOLOR = 0x010203;
    // The answer must be set before the call that asks the question.
    notifier_.Answer(mbCancel);
    EXPECT_FALSE(rules_.SaveToNormalTemplate());
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"You are about to change the Normal template. This change will effect every "
                                       "newly opened document."});
    EXPECT_FALSE(std::filesystem::exists(normal));
    EXPECT_NE(rules_.Options.ICALCCOLOR, 0x010203);  // not applied either

    notifier_.Answer(mbOK);
    EXPECT_TRUE(rules_.SaveToNormalTemplate());
    TOptional read;
    // Reading starts from a fresh record with the user's defaults, so the colour can only come
    // from the written template. The -1 shows that ImportCLT really sets the status.
    InitOptional(read, GetUserSettings());
    std::int32_t status = -1;
    ImportCLT(normal, read, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read.ICALCCOLOR, 0x010203);
}

}  // namespace
}  // namespace qv

// The rules of the Program Settings and Instrument Defaults dialogs: the checks of OK, the resets,
// the field filters and histories, the peak-hint list, the database summary, and the anode,
// monochromator and factory rules of the instrument defaults.
#include "document/ProgramSettingsForm.h"

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/InstrumentDefaultsForm.h"
#include "document/Workspace.h"
#include "refdb/ReferenceDatabase.h"

namespace qv {
namespace {

// Runs each test on a temporary configuration with freshly initialised settings and a notifier
// that records messages instead of showing them.
class ProgramSettingsFormTest : public ::testing::Test {
protected:
    ProgramSettingsFormTest() {
        // The order matters: the settings must be initialised from the registry before the form
        // loads its pages from them.
        RegisterWorkspaceClasses();
        InitialiseUserSettings(UserRegistry());
        form_.LoadAll(GetUserSettings(), UserRegistry());
    }
    TUserSettings& Settings() { return GetUserSettings(); }

    test::TempConfig config_;
    RecordingNotifier notifier_;
    // Declared after notifier_, to which it holds a reference, so it is destroyed first and never
    // refers to a dead notifier.
    ScopedThreadNotifier scoped_{notifier_};
    TReferenceDatabase database_;
    ProgramSettingsForm form_;
};

TEST_F(ProgramSettingsFormTest, TheSimulationRangeMustHoldTenStepsBeforeAnythingIsStored) {
    // Ok also checks the database folder, so without the example database the second Ok below
    // would fail for a reason that has nothing to do with the range.
    ASSERT_TRUE(std::filesystem::exists(ExampleDatabaseFolder()));
    form_.Shown.FullUserName = "Changed";
    form_.Shown.Start2Theta = 5;
    form_.Shown.Step2Theta = 0.02f;
    // Ten steps of 0.02 from 5 reach 5.2, so an end of 5.1 is refused and the 5.3 used later is
    // accepted.
    form_.Shown.End2Theta = 5.1f;
    EXPECT_EQ(form_.Ok(Settings(), database_), ProgramSettingsForm::OkResult::StaySimulation);
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"Simulation: End[\xB0" "2Th.] must be larger than Start[\xB0" "2Th.] + (10 * Step size[\xB0" "2Th.])."});
    // The name belongs to another page. It stays unset because every check runs before the first
    // value is stored.
    EXPECT_EQ(Settings().FullUserName, "");
    EXPECT_EQ(Settings().End2Theta, 70.0f);

    notifier_.Clear();
    form_.Shown.End2Theta = 5.3f;
    EXPECT_EQ(form_.Ok(Settings(), database_), ProgramSettingsForm::OkResult::Close);
    EXPECT_TRUE(notifier_.Empty());
    EXPECT_EQ(Settings().FullUserName, "Changed");
    EXPECT_EQ(Settings().End2Theta, 5.3f);
}

TEST_F(ProgramSettingsFormTest, AFolderWithoutADatabaseKeepsTheDialogOnItsPageAndStoresNothing) {
    const std::string empty = config_.Folder() + "empty";
    std::filesystem::create_directory(empty);
    const std::string before = Settings().DatabasePath;
    // The blanks around the path are trimmed and a closing slash is added, as the message below
    // shows.
    form_.DatabaseFolderText = "  " + empty + " ";
    form_.DatabaseFolderChanged = true;
    form_.Shown.VisibleMatches = 3;
    form_.Shown.FullUserName = "Changed";
    form_.Shown.End2Theta = 60;
    // A bad folder has its own result, so the dialog can stay on the page where the folder is
    // entered.
    EXPECT_EQ(form_.Ok(Settings(), database_), ProgramSettingsForm::OkResult::StayReferencePatterns);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Folder " + empty + "/ doesn't contain a reference database."});
    // A Cancel now leaves the settings as they were: the database folder above all.
    EXPECT_EQ(Settings().DatabasePath, before);
    EXPECT_EQ(Settings().VisibleMatches, 8);
    EXPECT_EQ(Settings().FullUserName, "");
    EXPECT_EQ(Settings().End2Theta, 70.0f);

    // Back to the example database: the rest of the page is stored and the dialog closes.
    notifier_.Clear();
    // DatabaseFolderChanged is still set, so this Ok checks the folder again and, as it now holds
    // a database, goes on to store all pages.
    form_.DatabaseFolderText = ExampleDatabaseFolder();
    EXPECT_EQ(form_.Ok(Settings(), database_), ProgramSettingsForm::OkResult::Close);
    EXPECT_EQ(Settings().VisibleMatches, 3);
    EXPECT_EQ(Settings().FullUserName, "Changed");
    EXPECT_EQ(Settings().DatabasePath, ExampleDatabaseFolder());
    // Besides the stored path, the open database object has to be switched to the accepted folder.
    EXPECT_EQ(database_.GetDatabaseName(), ExampleDatabaseFolder());
}

TEST_F(ProgramSettingsFormTest, ADamagedDatabaseKeepsTheDialogOnItsPageAndStoresNothing) {
    // The nine files are there, but the pattern file is cut short.
    const std::string damaged = config_.Folder() + "damaged/";
    std::filesystem::create_directory(damaged);
    // The copy is what gets cut short below; the example database itself is shared by other tests
    // and must stay whole.
    for (const auto& entry : std::filesystem::directory_iterator(ExampleDatabaseFolder()))
        std::filesystem::copy_file(entry.path(), damaged + entry.path().filename().string());
    std::filesystem::resize_file(damaged + "ReferenceDatabase.PDB", 20000);
    const std::string message = "The database file " + damaged + "ReferenceDatabase.PDB is damaged or truncated.";
    const std::string before = Settings().DatabasePath;
    // Gives the program a working database first, so the test can tell whether a failed attempt
    // hands it back.
    database_.SetDatabaseName(ExampleDatabaseFolder());
    form_.DatabaseFolderText = damaged;
    form_.DatabaseFolderChanged = true;
    form_.Shown.FullUserName = "Changed";
    EXPECT_EQ(form_.Ok(Settings(), database_), ProgramSettingsForm::OkResult::StayReferencePatterns);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{message});
    // A Cancel now leaves the program with the database it had.
    EXPECT_EQ(Settings().DatabasePath, before);
    EXPECT_EQ(Settings().FullUserName, "");
    // Checking the damaged folder must not leave the database object pointing at it.
    EXPECT_EQ(database_.GetDatabaseName(), ExampleDatabaseFolder());

    // Its properties are refused the same way.
    notifier_.Clear();
    // This path stores the folder at once when it succeeds, so it needs the same guard as Ok.
    form_.ShowDatabaseProperties(Settings(), database_);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{message});
    EXPECT_EQ(Settings().DatabasePath, before);
    EXPECT_EQ(database_.GetDatabaseName(), ExampleDatabaseFolder());
}

TEST_F(ProgramSettingsFormTest, DatabasePropertiesSummariseTheExampleDatabase) {
    form_.DatabaseFolderText = ExampleDatabaseFolder();
    // Reads the folder from the text box and not from the settings, so a folder can be looked at
    // before Ok.
    form_.ShowDatabaseProperties(Settings(), database_);
    ASSERT_EQ(notifier_.Messages(MsgKind::Information).size(), 1u);
    const Message m = notifier_.Messages(MsgKind::Information)[0];
    EXPECT_NE(m.text.find("Database version: 2.0\n"), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("Total number of Reference Patterns: 86\n"), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("Read-only Attribute set: No"), std::string::npos) << m.text;
    EXPECT_EQ(m.helpContext, 85040);

    EXPECT_EQ(Settings().DatabasePath, ExampleDatabaseFolder());  // stored at once

    // A folder without a database is shown as such and does not become the setting.
    notifier_.Clear();
    // The temporary configuration folder exists but has no database in it, which separates this
    // case from a missing folder.
    form_.DatabaseFolderText = config_.Folder();
    form_.ShowDatabaseProperties(Settings(), database_);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"No Reference database in folder: " + config_.Folder()});
    EXPECT_EQ(Settings().DatabasePath, ExampleDatabaseFolder());
}

TEST(ProgramSettingsRules, DatabaseVersionsThatAreNotNumbersAreNotOlder) {
    // The limit is 2.0 and a version equal to it is not older. Blanks around the number are
    // ignored.
    EXPECT_TRUE(IsOlderDatabaseVersion("1.9"));
    EXPECT_TRUE(IsOlderDatabaseVersion(" 1 "));
    EXPECT_FALSE(IsOlderDatabaseVersion("2.0"));
    EXPECT_FALSE(IsOlderDatabaseVersion("2.1"));
    // Text that does not read as a number as a whole, the empty string included, counts as not
    // older.
    EXPECT_FALSE(IsOlderDatabaseVersion("v1.5"));
    EXPECT_FALSE(IsOlderDatabaseVersion(""));
}

TEST(ProgramSettingsRules, FieldFiltersDropForbiddenCharactersAndStepTheCaretBack) {
    const struct {
        // Selects the filter. The user name drops slashes, colons and letters beyond ASCII, all of
        // which a folder may contain.
        bool userName;
        const char* typed;
        int caret;
        const char* text;
        int caretAfter;
    } cases[] = {
        {false, "/data;", 6, "/data", 5},           {false, "/data/x", 7, "/data/x", 7},  // "/" stays
        {false, "C:\\x", 4, "C:x", 3},              {true, "a\xE9" "b", 2, "ab", 1},
        // A folder's letters beyond ASCII are the file system's: "/tmp/Donn\u00e9es \u0394".
        {false, "/tmp/Donn\xC3\xA9" "es \xCE\x94", 18, "/tmp/Donn\xC3\xA9" "es \xCE\x94", 18},
        {false, "/a\x7F" "b", 3, "/ab", 2},
        {false, "a\tb*?|<>=`", 3, "ab", 2},         {true, "Ann:\\", 5, "Ann", 4},
        {true, "A/B", 2, "AB", 1},                  {true, "Ann Other", 9, "Ann Other", 9},
        {false, ";", 1, "", 0},
    };
    for (const auto& c : cases) {
        // When the text changes, the caret moves back by one and not by the number of characters
        // dropped: "Ann:\" loses two characters, yet the caret goes from 5 to 4.
        const FilteredField f = c.userName ? FilterUserNameField(c.typed, c.caret) : FilterFolderField(c.typed, c.caret);
        EXPECT_EQ(f.Text, c.text) << c.typed;
        EXPECT_EQ(f.Caret, c.caretAfter) << c.typed;
        // Changed is true exactly when the filter removed something.
        EXPECT_EQ(f.Changed, std::string(c.typed) != c.text) << c.typed;
    }
}

TEST(ProgramSettingsRules, HistoriesKeepEachFolderOnceThroughTheirCommaText) {
    std::vector<std::string> history;
    // The entries are trimmed before they are compared, so " /a b/ " and "/a b/" count as one, and
    // the empty entry is skipped.
    for (const char* typed : {" /a b/ ", "", "/a b/", "/c,\"d\"/", "/e/"}) AddToHistory(history, typed);
    EXPECT_EQ(history, (std::vector<std::string>{"/a b/", "/c,\"d\"/", "/e/"}));
    const std::string text = ToCommaText(history);
    // Entries with a blank, comma or quote are wrapped in quotes and inner quotes are doubled,
    // while "/e/" needs none. Without this the comma inside "/c," would split the entry when read
    // back.
    EXPECT_EQ(text, "\"/a b/\",\"/c,\"\"d\"\"/\",/e/");
    EXPECT_EQ(FromCommaText(text), history);
    // An empty text gives no entries and not a single empty one.
    EXPECT_EQ(FromCommaText(""), std::vector<std::string>{});
    // A folder setting is trimmed and ends in exactly one slash, so file names can be appended
    // directly.
    EXPECT_EQ(FolderSetting(" /x "), "/x/");
    EXPECT_EQ(FolderSetting("/x/"), "/x/");
}

TEST_F(ProgramSettingsFormTest, AHintMovedToTheTopAndTickedIsStoredFirst) {
    // A reference to the form's own list, so the edits made here are what StoreGraphics later
    // writes.
    PeakHintList& hints = form_.Hints;
    // The stored four come first and ticked, then the rest of the columns once each.
    ASSERT_EQ(hints.Items().size(), static_cast<std::size_t>(kPeakListEntryCount));
    EXPECT_EQ(hints.TickedEntries(), (TDynamicPeakItemsArray{peAngle, peHeightCTS, peFwhm, peDSpacing}));
    EXPECT_TRUE(hints.CanHide() && !hints.CanShow() && !hints.CanMoveUp() && hints.CanMoveDown());

    const int last = kPeakListEntryCount - 1;
    // Copied before the move, because the positions in the list change with it.
    const EnmPeakListEntry moved = hints.Items()[last].Entry;
    hints.Select(last);
    EXPECT_TRUE(hints.CanShow() && !hints.CanMoveDown());
    hints.Move(last, 0);  // dragged to the top
    // The selection follows the dragged entry, so the Show below ticks that one.
    EXPECT_EQ(hints.Selected(), 0);
    hints.Show();
    // After the drag the order is the moved entry, angle, height, FWHM, d-spacing, which puts the
    // height at index 2.
    hints.Select(2);
    hints.Hide();  // peHeightCTS, now third
    // The hidden height changes places with the FWHM. Only ticked entries are stored, so it is
    // missing from the result whatever its place.
    hints.MoveDown();
    EXPECT_EQ(hints.Selected(), 3);
    form_.StoreGraphics(GetUserSettings());
    EXPECT_EQ(GetUserSettings().GetPeakHintItems(), (TDynamicPeakItemsArray{moved, peAngle, peFwhm, peDSpacing}));

    // With index -1 nothing is selected and none of the four actions may be offered.
    hints.Select(-1);
    EXPECT_FALSE(hints.CanShow() || hints.CanHide() || hints.CanMoveUp() || hints.CanMoveDown());
}

TEST_F(ProgramSettingsFormTest, AClearedTemplateFolderIsStoredEmptyForTheSettingsFolder) {
    // Blank input stays empty and does not become "/", which would name the root folder; any other
    // text is trimmed and closed with a slash.
    const std::pair<const char*, const char*> cases[] = {{"", ""}, {"   ", ""}, {" /t ", "/t/"}, {"/t/", "/t/"}};
    for (const auto& [shown, stored] : cases) {
        form_.Shown.TemplateDirectory = shown;
        form_.StoreGeneral(Settings());
        EXPECT_EQ(Settings().TemplateDirectory, stored) << '"' << shown << '"';
    }
}

TEST_F(ProgramSettingsFormTest, ResetsWriteTheirDefaultsAndResetAllKeepsTheShownFolders) {
    TUserSettings& s = Settings();
    s.AngleDisplay = 5;
    s.AngleDisplay2 = 1;
    s.ShowViewTabset = false;
    ProgramSettingsForm::ResetGraphics(s);
    EXPECT_EQ(s.AngleDisplay, 2);
    // The first read-out was 5 and the second 1, so each value shows that its own default was
    // written.
    EXPECT_EQ(s.AngleDisplay2, 4);  // the second read-out too
    EXPECT_TRUE(s.ShowViewTabset);

    s.Start2Theta = 10;
    s.FullUserName = "Ann";
    s.VisibleMatches = 2;
    s.InstrumentDefaults.GoniometerRadius = 300;
    form_.Shown.PathToSystemFiles = "/typed/system";
    form_.DatabaseFolderText = "/typed/db/";
    // Answers are given before the question is asked, since the recording notifier replies in
    // place of the user.
    notifier_.Answer(mbNo);
    EXPECT_FALSE(form_.ResetAll(s));
    // A No leaves even the values untouched that ResetGraphics had not reset before.
    EXPECT_EQ(s.Start2Theta, 10.0f);
    notifier_.Answer(mbYes);
    EXPECT_TRUE(form_.ResetAll(s));
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>(2, "Do you really want to overwrite all personal settings ?"));
    EXPECT_EQ(s.Start2Theta, 5.0f);
    EXPECT_EQ(s.FullUserName, "");
    EXPECT_EQ(s.VisibleMatches, 8);
    // The folders come from the form and not from the defaults, and they are stored with a closing
    // slash.
    EXPECT_EQ(s.PathToSystemFiles, "/typed/system/");
    EXPECT_EQ(s.DatabasePath, "/typed/db/");
    EXPECT_EQ(s.InstrumentDefaults.GoniometerRadius, 300.0f);  // not a program setting
}

TEST_F(ProgramSettingsFormTest, ConversionSetListsFollowTheModeAndTheRememberedName) {
    form_.AdsToFdsNames = {"Default", "Narrow"};
    form_.FdsToAdsNames = {"Default"};
    form_.InterpolationNames = {"Fine"};
    Settings().DivSlitConversion = dcAutomaticToFixed;
    Settings().DivSlitConversionParameterSetName = "Narrow";
    // Loading the page takes the remembered set name from the settings, but it also replaces the
    // three name lists, which is why they are filled again afterwards.
    form_.LoadPage(ProgramSettingsForm::pgAutomaticProcessing, Settings(), UserRegistry());
    form_.AdsToFdsNames = {"Default", "Narrow"};  // the load read the real (empty) collections
    form_.FdsToAdsNames = {"Default"};
    form_.InterpolationNames = {"Fine"};
    const SetNameList none = form_.ConversionSets(dcNone);
    EXPECT_FALSE(none.Enabled);
    EXPECT_TRUE(none.Names.empty());
    const SetNameList toFixed = form_.ConversionSets(dcAutomaticToFixed);
    EXPECT_TRUE(toFixed.Enabled);
    // The remembered name "Narrow" is at index 1 of this list.
    EXPECT_EQ(toFixed.Selected, 1);
    // This list has no "Narrow", so the selection falls back to "Default".
    EXPECT_EQ(form_.ConversionSets(dcFixedToAutomatic).Selected, 0);  // "Default"
    // Neither "Other" nor "Default" is in a list that holds only "Fine", so nothing is selected.
    EXPECT_EQ(form_.InterpolationSets(true, "Other").Selected, -1);   // neither name there
    EXPECT_FALSE(form_.InterpolationSets(false, "Fine").Enabled);
}

TEST(ProgramSettingsRules, ThePdf4TabNeedsAnInstalledProduct) {
    EXPECT_FALSE(ProgramSettingsForm::Pdf4Enabled({}));
    // One entry in the product list is enough to enable the tab.
    EXPECT_TRUE(ProgramSettingsForm::Pdf4Enabled({"PDF-4+"}));
    EXPECT_TRUE(ProgramSettingsForm::StartConversionEnabled(true, false));
    EXPECT_FALSE(ProgramSettingsForm::StartConversionEnabled(false, false));
}

// --- Instrument defaults -------------------------------------------------------------------------

class InstrumentDefaultsFormTest : public ::testing::Test {
protected:
    // Only the settings are initialised here; each test loads the form itself after it has changed
    // the stored defaults.
    InstrumentDefaultsFormTest() { InitialiseUserSettings(UserRegistry()); }
    test::TempConfig config_;
    InstrumentDefaultsForm form_;
};

TEST_F(InstrumentDefaultsFormTest, AStoredWavelengthNearAnAnodeShowsTheAnodesLines) {
    TInstrumentDefaults& d = GetUserSettings().InstrumentDefaults;
    // Close to the first anode's 1.540598 but not equal to it, so the lookup has to work with a
    // tolerance. The two other stored lines are far off and must be replaced by the anode's.
    d.KAlpha1Wavelength = 1.5406f;
    d.KAlpha2Wavelength = 1.6f;
    d.KBetaWavelength = 1.3f;
    form_.Load(GetUserSettings());
    EXPECT_EQ(form_.AnodeIndex, 0);
    EXPECT_EQ(form_.Shown.KAlpha1Wavelength, 1.540598f);
    EXPECT_EQ(form_.Shown.KAlpha2Wavelength, 1.544426f);
    EXPECT_EQ(form_.Shown.KBetaWavelength, 1.39225f);
    // The mean is weighted by the ratio of 0.5: (0.5 x 1.544426 + 1.540598) / 1.5 = 1.541874.
    EXPECT_NEAR(form_.KAlpha, 1.541874f, 5e-7f);
    EXPECT_FALSE(form_.WavelengthsEditable());

    // A wavelength of no anode shows "Other" with the stored lines, editable.
    d.KAlpha1Wavelength = 1.2f;
    d.KAlpha2KAlpha1Ratio = 0.25f;
    form_.Load(GetUserSettings());
    EXPECT_EQ(form_.AnodeIndex, kInstrumentAnodeOther);
    EXPECT_EQ(form_.Shown.KAlpha2Wavelength, 1.6f);
    EXPECT_FLOAT_EQ(form_.KAlpha, (0.25f * 1.6f + 1.2f) / 1.25f);
    EXPECT_TRUE(form_.WavelengthsEditable());

    // An element of the periodic table that is not an anode keeps its own lines; an anode element
    // takes the table's; cancelling or an element without lines changes nothing.
    struct Picker : IPeriodicTablePicker {
        std::optional<TPickedElement> picked;
        // Returns whatever the test has put into picked; an empty optional stands for a cancelled
        // table.
        std::optional<TPickedElement> PickElement(const std::string&) override { return picked; }
    } picker;
    picker.picked = TPickedElement{40, 0.9f, 0.95f, 0.8f};
    form_.OpenPeriodicTable(picker, "");
    EXPECT_EQ(form_.AnodeIndex, kInstrumentAnodeOther);
    EXPECT_EQ(form_.Shown.KAlpha1Wavelength, 0.9f);
    picker.picked = TPickedElement{42, 0.7f, 0.71f, 0.6f};  // molybdenum
    form_.OpenPeriodicTable(picker, "");
    EXPECT_EQ(form_.AnodeIndex, 1);
    // The picked element brought 0.6, but for an anode the form's own table wins.
    EXPECT_EQ(form_.Shown.KBetaWavelength, 0.632305f);
    // The first case is a cancelled table, the second an element whose three lines are 0. Both
    // must keep the anode at index 1.
    for (const std::optional<TPickedElement>& nothing : {std::optional<TPickedElement>(), std::optional(TPickedElement{1, 0, 0, 0})}) {
        picker.picked = nothing;
        form_.OpenPeriodicTable(picker, "");
        EXPECT_EQ(form_.AnodeIndex, 1);
    }
}

TEST_F(InstrumentDefaultsFormTest, TheMonochromatorSetsTheRatio) {
    GetUserSettings().InstrumentDefaults.KAlpha2KAlpha1Ratio = 0.3f;
    GetUserSettings().InstrumentDefaults.MonochromRadiation = true;
    form_.Load(GetUserSettings());
    EXPECT_EQ(form_.Shown.KAlpha2KAlpha1Ratio, 0.0f);  // shown as 0 whatever is stored
    EXPECT_FALSE(form_.RatioEnabled());
    // With a ratio of 0 the second line has no weight, so the mean is the KAlpha1 line itself.
    EXPECT_EQ(form_.KAlpha, 1.540598f);
    form_.SetMonochromator(false);
    // Switching the monochromator off gives the standard 0.5 and not the 0.3 that was stored.
    EXPECT_EQ(form_.Shown.KAlpha2KAlpha1Ratio, 0.5f);
    EXPECT_TRUE(form_.RatioEnabled());
    form_.SetMonochromator(true);
    EXPECT_EQ(form_.Shown.KAlpha2KAlpha1Ratio, 0.0f);
    // A ratio of -1 makes the divisor 1 + ratio zero; the function returns 0 in place of an
    // infinite value.
    EXPECT_EQ(AveragedKAlpha(1, 2, -1), 0.0f);
}

TEST_F(InstrumentDefaultsFormTest, OkStoresWhatIsShownAndTheFactoryResetWritesAtOnce) {
    form_.Load(GetUserSettings());
    form_.Shown.GoniometerRadius = 300;
    form_.Shown.DivergenceSlitType = 1;
    form_.Shown.ScanAxis = static_cast<EnmScanAxis>(5);
    // Slit type 1 is not the fixed one, so the field for the fixed slit is locked.
    EXPECT_FALSE(form_.FixedSlitEnabled());
    form_.Store(GetUserSettings());
    EXPECT_EQ(GetUserSettings().InstrumentDefaults.GoniometerRadius, 300.0f);
    EXPECT_EQ(GetUserSettings().InstrumentDefaults.ScanAxis, 5);

    GetUserSettings().InstrumentDefaults.KAlpha1Wavelength = 2.0f;
    GetUserSettings().FullUserName = "Ann";
    // Works on the settings directly, without the form and without Store, so there is no Cancel
    // that could undo it.
    InstrumentDefaultsForm::RestoreFactoryDefaults(GetUserSettings());
    const TInstrumentDefaults& d = GetUserSettings().InstrumentDefaults;
    EXPECT_EQ(d.GoniometerRadius, 240.0f);
    EXPECT_EQ(d.KAlpha1Wavelength, 1.540598f);
    EXPECT_EQ(d.MaximumCounts, 10000000);
    EXPECT_EQ(d.ScanAxis, 2);
    EXPECT_EQ(d.ReceivingSlitSize, 0.1f);
    EXPECT_EQ(GetUserSettings().FullUserName, "Ann");  // only the instrument defaults
}

}  // namespace
}  // namespace qv

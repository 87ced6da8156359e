/*
 * Checks how the program's settings travel between an INI-like SettingsStore and the fields of
 * TUserSettings. ReadFrom and WriteTo convert between the two on any object, while Load, Save,
 * import and export work on the one shared object that GetUserSettings returns.
 * InitialiseUserSettings and FinaliseUserSettings frame a program run around the shared
 * UserRegistry, whose file is Settings.ini in a temporary folder. Tests that look at a second run
 * must release the registry first, so that the file is read again. Messages to the user are caught
 * by a recording notifier.
 */
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempConfig;
using test::ScopedEnv;
using test::WriteFileBytes;

// The settings file that the defaults give, key by key as the settings are documented.
// <PROGRAM> stands for the program folder.
const char* const kDefaultSettingsFile = R"([Quorvanta]
Version=1.0d
[Dockable windows]
Identified patterns panel height=110
Lock panes=1
Active page index=0
Main graphics left=0
Main graphics top=0
Main graphics width=100
Main graphics height=0
Main graphics floating=0
Main graphics visible=1
Secondary graphics left=0
Secondary graphics top=0
Secondary graphics width=100
Secondary graphics height=0
Secondary graphics floating=0
Secondary graphics visible=1
Page control left=0
Page control top=0
Page control width=100
Page control height=0
Page control floating=0
Page control visible=1
Reflection list left=0
Reflection list top=0
Reflection list width=100
Reflection list height=0
Reflection list floating=0
Reflection list visible=1
Measurement list left=0
Measurement list top=0
Measurement list width=100
Measurement list height=0
Measurement list floating=0
Measurement list visible=1
Pattern list left=0
Pattern list top=0
Pattern list width=100
Pattern list height=0
Pattern list floating=0
Pattern list visible=1
Anchor scan data left=0
Anchor scan data top=0
Anchor scan data width=100
Anchor scan data height=0
Anchor scan data floating=0
Anchor scan data visible=1
[Adjust to Anchor]
Page Index=0
[Show Pattern]
Intensity Scale=1
Angle Scale=2
Show Peaks=1
Wavelength from Document=1
Wavelength=1.54059800
[Configuration]
Batch Save As XRDML=0
Template Folders=
System Folders=
Database Folders=
Toolbar draw style=2
Graphics Printer=
List Printer=
List Print Orientation=1
Template Directory=<CONFIG>
Copy graphics=0
Print Header=1
Print Footer=1
Header Font Name=Arial     
Header Font Height=10
Header Font Color=0
Header Font Size=10
Header Font Style bold=0
Header Font Style italic=0
Header Font Style underlined=0
Header Font Style strike=0
Footer Font Name=Arial     
Footer Font Height=10
Footer Font Color=0
Footer Font Size=10
Footer Font Style bold=0
Footer Font Style italic=0
Footer Font Style underlined=0
Footer Font Style strike=0
Header Left=&[Date] &[Time]
Header Center=&[File]
Header Right=&[User]
Footer Left=
Footer Center=
Footer Right=&[Pages]
Wheel color 0=4737279
Wheel color 1=16744448
Wheel color 2=8453888
Wheel color 3=8355711
Wheel color 4=3972607
Wheel color 5=16776960
Wheel color 6=16745215
Wheel color 7=65535
Conversion factor Peak Height to Area=1.20000000
Show Hints=1
Show Multi Line=1
Input validation=1
Generate .BAK Files=1
Put in Recent Files=1
Number of Recent Files=5
Number of Back/Redo steps=10
ETA Parameter=0.60000000
HWB Parameter=0.10000000
Start 2Theta=5.00000000
Step 2Theta=0.02000000
End 2Theta=70.00000000
Background Counts=600
Max Counts=20000
Last Directory=
Auto save=1
Auto save time=10
Last open filter=1
Last measurement filter=1
Window state=2
Show closing animation=0
Adjust Peak Window=0.20000000
Path to system files=<PROGRAM>
Full User Name=
[Results report]
Left margin=1000
Right margin=300
Top margin=300
Bottom margin=300
[Search / Match]
Show pattern=1
Additional view=3
Database path=
Visible matches=8
Allow database modification=0
Show data in edit mode=0
Search case sensitive=0
Search in mineral field=0
[Corrections]
Automatic conversion=2
Automatic PSD step size interpolation=0
[Defaults]
Goniometer radius=240.00000000
Distance focus divergence slit=91.00000000
Divergence slit type=0
Divergence slit size degree=1.00000000
Irradiated sample length=10.00000000
Time per step=1.00000000
Maximum counts=10000000
Measurement temperature=25.00000000
K-Alpha1 wavelength=1.54059800
K-Alpha2 wavelength=1.54442600
K-Beta wavelength=1.39225000
K-Alpha2 / K-Alpha1 ratio=0.50000000
Monochrom radiation=0
Sample length=10.00000000
Scan Axis=2
Receiving slit size=0.10000000
[Graphics]
Copy black on white=0
Print black on white=0
IPreview Color=8421504
Angle display=2
Angle display2=4
Scrollbar large change=20
Scrollbar small change=4
Use enhanced metafiles=1
Show View Tabset=1
R-value graphics=1
R-value graphics top=46
R-value graphics left=484
R-value graphics width=292
R-value graphics height=195
Show reflection hints=1
Left margin=500
Right margin=500
Top margin=1000
Bottom margin=500
Real Left margin=300
Real Right margin=274
Real Top margin=817
Real Bottom margin=300
Main Printer orientation=0
Peak hint items=11;7;5;4;
[Automatic Processing]
Divergence Slit Conversion=0
Divergence Slic Conversion Parameter Set Name=Default
Step size Interpolation=1
Step size Interpolation only PSD=1
Step size Interpolation Parameter Set Name=Default
[Main Window]
Height=593
Width=743
Top=5
Left=5
[Treatment Form]
Top=10
Left=10
Height=275
Width=326
[Calculators]
Bragg Calculator=0;30;1;100;2;100;3;100;4;100;5;100;6;100;
AlphaBeta Calculator=0;30;1;100;2;100;3;100;4;100;5;100;
)";

// Turns the documented text into a store to compare with. The folders depend on the machine and
// the test, so they are filled in here instead of being part of the constant.
SettingsStore DefaultSettingsStore() {
    std::string text = kDefaultSettingsFile;
    const std::string program = ProgramFolder();
    // The search restarts at the front after each replacement, so the loop ends only because the
    // folder put in does not itself contain the placeholder. The 9 and the 8 below are the lengths
    // of the two placeholders.
    for (std::size_t at; (at = text.find("<PROGRAM>")) != std::string::npos;) text.replace(at, 9, program);
    for (std::size_t at; (at = text.find("<CONFIG>")) != std::string::npos;) text.replace(at, 8, UserConfigFolder());
    SettingsStore store;
    EXPECT_TRUE(store.FromText(text));
    return store;
}

// Sections and keys of `actual` equal those of `expected`, value for value and in order.
void ExpectSameStore(const SettingsStore& actual, const SettingsStore& expected) {
    EXPECT_EQ(actual.ReadSections(), expected.ReadSections());
    for (const std::string& section : expected.ReadSections())
        EXPECT_EQ(actual.ReadSectionValues(section), expected.ReadSectionValues(section)) << section;
}

// A valid code other than the default for every code key, and a list other than the default.
const std::map<std::string, std::string> kOtherCodeOrList = {
    {"Intensity Scale", "3"},
    {"Angle Scale", "5"},
    {"Toolbar draw style", "0"},
    {"Copy graphics", "2"},
    {"Number of Recent Files", "20"},
    {"Additional view", "6"},
    {"Scan Axis", "12"},
    {"Angle display", "0"},
    {"Angle display2", "1"},
    {"Divergence Slit Conversion", "2"},
    {"Peak hint items", "17;0;12;"},
    {"Bragg Calculator", "6;50;0;20;"},
    {"AlphaBeta Calculator", "1;-5;"},
};

// Gives a text that differs from the key's default and is already in the form a save writes, so
// that a round trip can be compared character by character.
std::string OtherValueText(const UserSettingKey& key) {
    const std::string def = key.DefaultText();
    switch (key.Type) {
        case SettingType::Boolean: return def == "1" ? "0" : "1";
        // No integer equals -10 times itself minus 7, so the result differs from any default: 0
        // gives -7 and 10 gives -107. It also brings negative numbers into the round trip.
        case SettingType::Integer: return IntToStr(-10 * StrToInt(def) - 7);
        case SettingType::Colour: return "16777215";
        // A float holds -1234.5 exactly, so the eight decimals come back unchanged.
        case SettingType::Float: return "-1234.50000000";
        // The padding is as many spaces as the name has characters, 11 for "Courier New". The
        // other text has blanks at both ends, a semicolon and an equals sign, which must all
        // survive.
        case SettingType::String:
            // Font names are read trimmed and written padded; other strings are raw.
            return key.Key.find("Font Name") != std::string::npos ? "Courier New" + std::string(11, ' ') : "  x;y = z  ";
        case SettingType::Code:
        // A key of these types without an entry in the table makes at() throw, so a newly added
        // code or list key must get a value there too.
        case SettingType::List: return kOtherCodeOrList.at(key.Key);
    }
    // Reached only for a type that has no case above; the empty text then stands for no value.
    return {};
}

// Gives each test its own config folder, environment and message recorder. The order of the
// members matters: they are built from top to bottom and destroyed in reverse.
class UserSettingsTest : public ::testing::Test {
protected:
    // Comes first because the two environment members below take their paths from it.
    TempConfig config_;
    // A home folder without a Templates folder: the templates default to the config folder.
    ScopedEnv home_{"HOME", config_.Path("home")};
    // Set as well as HOME, so that a value from the environment the tests run in cannot lead to
    // another config folder.
    ScopedEnv configHome_{"XDG_CONFIG_HOME", config_.Path("home/.config")};
    // Must be declared before install_, which refers to it and has to be destroyed before it.
    RecordingNotifier notifier_;
    ScopedThreadNotifier install_{notifier_};

    // The next start, with the settings file as the last one left it (or with Stored written in
    // its place), messages of the last one forgotten.
    void Restart(const char* Stored = nullptr) {
        // Cleared before the start, so that what the recorder holds afterwards comes from the new
        // start alone.
        notifier_.Clear();
        // The registry and the settings object are dropped before the file is replaced. Otherwise
        // the next start would go on with values in memory and not see the new text.
        ReleaseUserRegistry();
        FreeUserSettings();
        if (Stored) WriteFileBytes(config_.Path("Settings.ini"), Stored);
        InitialiseUserSettings(UserRegistry());
    }
};

// Follows the shared object from its unloaded state through a load from an empty store, and
// samples fields of different types and sections.
TEST_F(UserSettingsTest, AnEmptyStoreGivesEveryDefault) {
    TUserSettings& s = GetUserSettings();
    EXPECT_EQ(s.Version, "");  // nothing but the fonts until a load
    EXPECT_FALSE(s.Loaded());
    TUserSettings::Load(UserRegistry());

    // Without a stored version the field reads "1.0", while a save writes "1.0d". The two texts
    // therefore tell a fresh start from one that found saved settings.
    EXPECT_EQ(s.Version, "1.0");
    EXPECT_EQ(s.AutoSaveCount, 0);
    EXPECT_EQ(s.NumberOfBackRedoSteps, 10);
    EXPECT_EQ(s.GetWheelColor(0), 4737279);
    EXPECT_EQ(s.DatabasePath, ProgramFolder() + "ExampleDb/");
    // The fixture's home has no Templates folder, so the config folder is the fallback.
    EXPECT_EQ(s.TemplateDirectory, config_.Folder());
    EXPECT_EQ(s.PatternWavelength, 1.540598f);
    EXPECT_EQ(s.ToolbarDrawStyle, tdFlat);
    EXPECT_EQ(s.HeaderFont.Name, "Arial");
    // The default file describes seven panes, so counting from 0 index 6 is the last of them.
    EXPECT_EQ(s.PaneLayouts[6].Width, 100);
    EXPECT_TRUE(s.PaneLayouts[6].Visible);
    EXPECT_EQ(s.ReportMargins.Left, 1000);
    EXPECT_EQ(s.GraphicsMargins.Top, 1000);
    EXPECT_EQ(s.InstrumentDefaults.ScanAxis, saGonio);
    // The stored default "11;7;5;4;" is a list of codes, and their order is kept: 11 is peAngle, 7
    // peHeightCTS, 5 peFwhm and 4 peDSpacing.
    EXPECT_EQ(s.GetPeakHintItems(), (TDynamicPeakItemsArray{peAngle, peHeightCTS, peFwhm, peDSpacing}));
    // A calculator list alternates column and width. "0;30;1;100;..." therefore gives the columns
    // 0, 1, ... here and, for the other calculator below, the widths 30, 100, ...
    EXPECT_EQ(s.GetBraggColumns(), (TDynamicIntegerarray{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.GetAlphaBetaColumnWidths(), (TDynamicIntegerarray{30, 100, 100, 100, 100, 100}));
    EXPECT_EQ(s.RecentFileCount, 0);
    EXPECT_TRUE(notifier_.Empty());
    EXPECT_FALSE(fs::exists(config_.Path("Settings.ini")));  // a load writes nothing new
}

// Compares a save of untouched settings with the documented file, in both directions: the same
// sections, keys, values and order, and no key that only one side knows.
TEST_F(UserSettingsTest, SavingTheDefaultsWritesEveryKeyWithItsDefault) {
    TUserSettings::Load(UserRegistry());
    const std::string file = config_.Path("Export.ini");
    TUserSettings::ExportToFile(file);

    // A new store reads the file back from disk, so the comparison covers the written text and not
    // only the values in memory.
    SettingsStore exported(file);
    ASSERT_EQ(exported.State(), SettingsFileState::Sound);
    EXPECT_EQ(exported.ReadString("Quorvanta", "Version", ""), "1.0d");
    EXPECT_EQ(exported.ReadString("Show Pattern", "Wavelength", ""), "1.54059800");
    ExpectSameStore(exported, DefaultSettingsStore());

    // The key table and the documented keys agree one to one.
    std::size_t documented = 0;
    // Counts the keys over all sections. Adding a key to the table without documenting it, or the
    // reverse, shows up as a difference here.
    for (const std::string& section : exported.ReadSections()) documented += exported.ReadSectionKeys(section).size();
    EXPECT_EQ(UserSettingKeys().size() + 1, documented);  // + "Version"
    // A default that depends on the installation and stands for itself when empty is stored empty.
    for (const UserSettingKey& key : UserSettingKeys())
        EXPECT_EQ(exported.ReadString(key.Section, key.Key, "<missing>"), key.EmptyIsDefault ? "" : key.DefaultText())
            << key.Key;

    // A save through the registry must end in the same content as the export, although it goes to
    // another file.
    TUserSettings::Save(UserRegistry());
    EXPECT_EQ(SettingsStore(config_.Path("Settings.ini")), exported);
}

// Sends a non-default value through reading and writing for each key in the table, which catches a
// key that is read into one field and written from another.
TEST_F(UserSettingsTest, EveryKeyRoundTripsAValueOtherThanItsDefault) {
    SettingsStore stored;
    for (const UserSettingKey& key : UserSettingKeys()) {
        const std::string other = OtherValueText(key);
        // Guards the helper: with a value equal to the default, a key that is never read would
        // still seem to pass.
        ASSERT_NE(other, key.DefaultText()) << key.Key;
        stored.WriteString(key.Section, key.Key, other);
    }
    // A local object is enough, since ReadFrom and WriteTo need neither the shared settings nor a
    // file.
    TUserSettings s;
    s.ReadFrom(stored);
    SettingsStore written;
    s.WriteTo(written);
    for (const UserSettingKey& key : UserSettingKeys())
        EXPECT_EQ(written.ReadString(key.Section, key.Key, "<missing>"), OtherValueText(key)) << key.Key;
    EXPECT_EQ(s.HeaderFont.Name, "Courier New");
    EXPECT_EQ(s.InstrumentDefaults.KAlpha2Wavelength, -1234.5f);
    EXPECT_EQ(s.DivSlitConversion, dcFixedToAutomatic);
    // Code 17 reads as peTipWidth, 0 as peAreaCPS and 12 as peRelIntensity, in the stored order.
    // The list is also shorter than the default, so its length must follow the text.
    EXPECT_EQ(s.GetPeakHintItems(), (TDynamicPeakItemsArray{peTipWidth, peAreaCPS, peRelIntensity}));
    // "6;50;0;20;" holds the pairs 6 with 50 and 0 with 20, so the widths are 50 and 20.
    EXPECT_EQ(s.GetBraggColumnWidths(), (TDynamicIntegerarray{50, 20}));

    // Keys missing from the store take their defaults again (an import of a sparse file).
    SettingsStore empty;
    // Reads into the same object, which is still full of other values. A field that ReadFrom
    // skipped for a missing key would keep its old value and show in the comparison.
    s.ReadFrom(empty);
    SettingsStore defaults;
    s.WriteTo(defaults);
    ExpectSameStore(defaults, DefaultSettingsStore());
}

// Feeds one unusable value at a time and checks what a save makes of it, and that the keys read
// after it still arrive.
TEST_F(UserSettingsTest, AnUnusableStoredValueGivesThatKeysDefaultAndLoadingGoesOn) {
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        // Compared as written text, so one table can serve codes, numbers and lists alike.
        const char* reads;  // what a save writes back
    };
    // Not every row ends in the default. "Additional view" 9 becomes 0 although its default is 3,
    // and "Toolbar draw style" 5 becomes 1 although its default is 2. "Angle display" 2 is a valid
    // code and stays. A column without a width, as in "0;30;1;", makes the whole list fall back
    // instead of keeping the pair 0 and 30.
    const Case cases[] = {
        {"Configuration", "Copy graphics", "3", "0"},
        {"Defaults", "Scan Axis", "13", "2"},
        {"Automatic Processing", "Divergence Slit Conversion", "-1", "0"},
        {"Show Pattern", "Intensity Scale", "7", "1"},
        {"Graphics", "Angle display", "2", "2"},
        {"Search / Match", "Additional view", "9", "0"},  // the conversion's own fallback
        {"Configuration", "Toolbar draw style", "5", "1"},
        {"Configuration", "Number of Recent Files", "21", "5"},
        {"Configuration", "Number of Back/Redo steps", "ten", "10"},
        {"Show Pattern", "Wavelength", "1,5", "1.54059800"},
        {"Graphics", "Peak hint items", "11;7;5;4", "11;7;5;"},  // a last code without ";"
        {"Graphics", "Peak hint items", "11;18;", "11;7;5;4;"},
        {"Graphics", "Peak hint items", "11;x;", "11;7;5;4;"},
        {"Graphics", "Peak hint items", "11;7;5;14", "11;7;5;4;"},
        {"Calculators", "Bragg Calculator", "0;30;1;", "0;30;1;100;2;100;3;100;4;100;5;100;6;100;"},
    };
    for (const Case& c : cases) {
        SettingsStore stored;
        stored.WriteString(c.section, c.key, c.stored);
        // This value and the next differ from their defaults on purpose. If reading stopped at the
        // bad key, they would show the defaults 0.1 and the six columns instead.
        stored.WriteString("Defaults", "Receiving slit size", "0.25");  // read after "Scan Axis"
        stored.WriteString("Calculators", "AlphaBeta Calculator", "1;50;");  // the last key read
        TUserSettings s;
        ASSERT_NO_THROW(s.ReadFrom(stored)) << c.key << "=" << c.stored;
        SettingsStore written;
        s.WriteTo(written);
        // The empty fallback text makes a key that was not written differ from any expected value.
        EXPECT_EQ(written.ReadString(c.section, c.key, ""), c.reads) << c.key << "=" << c.stored;
        EXPECT_EQ(s.InstrumentDefaults.ReceivingSlitSize, 0.25f) << c.key;
        EXPECT_EQ(s.GetAlphaBetaColumns(), TDynamicIntegerarray{1}) << c.key;
    }
}

// Takes bad codes through the real start, from the file and the registry, where the test above
// used only a store. The good key between them must still be read.
TEST_F(UserSettingsTest, StartUpSurvivesOutOfRangeCodesInTheUserFile) {
    WriteFileBytes(config_.Path("Settings.ini"),
                   "[Configuration]\r\nCopy graphics=7\r\nLast Directory=/data\r\n"
                   "[Defaults]\r\nScan Axis=99\r\n[Automatic Processing]\r\nDivergence Slit Conversion=3\r\n");
    ASSERT_NO_THROW(InitialiseUserSettings(UserRegistry()));
    const TUserSettings& s = GetUserSettings();
    // The fallbacks are the defaults by name: code 0 is cgBoth, 2 is saGonio and 0 is dcNone.
    EXPECT_EQ(s.CopyGraphics, cgBoth);
    EXPECT_EQ(s.InstrumentDefaults.ScanAxis, saGonio);
    EXPECT_EQ(s.DivSlitConversion, dcNone);
    EXPECT_EQ(s.LastDirectory, "/data");
}

// The start names every code it could not take as stored, once, with the value it uses; that
// value is stored, so the next start says nothing. Codes in range are not named.
TEST_F(UserSettingsTest, CodesOutOfRangeAreNamedOnceAtTheStartWithTheValueUsed) {
    // Four of the six values are unusable: 7, 5, 13 and "two". The recent files count 7 and the
    // angle display 3 are in range and must be neither changed nor named.
    WriteFileBytes(config_.Path("Settings.ini"),
                   "[Show Pattern]\r\nIntensity Scale=7\r\n[Configuration]\r\nCopy graphics=5\r\n"
                   "Number of Recent Files=7\r\n[Graphics]\r\nAngle display=3\r\n[Defaults]\r\nScan Axis=13\r\n"
                   "[Automatic Processing]\r\nDivergence Slit Conversion=two\r\n");
    InitialiseUserSettings(UserRegistry());
    const TUserSettings& s = GetUserSettings();
    EXPECT_EQ(s.CopyGraphics, cgBoth);
    EXPECT_EQ(s.InstrumentDefaults.ScanAxis, saGonio);
    EXPECT_EQ(s.DivSlitConversion, dcNone);
    EXPECT_EQ(s.NumberOfRecentFiles, 7);
    // A line of the message gives the key, the value now used and the old text in quotes, so the
    // user can enter the old choice again.
    const std::string reset = "These settings held a value outside their range and were reset:\n"
                              "Intensity Scale = 1 (was \"7\")\n"
                              "Copy graphics = 0 (was \"5\")\n"
                              "Scan Axis = 2 (was \"13\")\n"
                              "Divergence Slit Conversion = 0 (was \"two\")";
    // Comparing the whole list also shows that there is one message for all the keys and no second
    // one.
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{reset});
    ASSERT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    // Read before any save at the end of the run, so the corrected values must already be on disk
    // after the start.
    const std::string stored = ReadFileBytes(config_.Path("Settings.ini"));
    // The line end is part of the text searched for, so "Scan Axis=2" cannot be satisfied by a
    // longer number that begins with 2.
    for (const char* line : {"Copy graphics=0\r\n", "Scan Axis=2\r\n", "Intensity Scale=1\r\n",
                             "Divergence Slit Conversion=0\r\n", "Angle display=3\r\n"})
        EXPECT_NE(stored.find(line), std::string::npos) << line;

    // Starts from the corrected file. A warning here would mean that the reset was not stored.
    Restart();
    EXPECT_TRUE(notifier_.Empty());
    EXPECT_EQ(GetUserSettings().CopyGraphics, cgBoth);
    EXPECT_EQ(GetUserSettings().InstrumentDefaults.ScanAxis, saGonio);
}

// A Boolean or a number whose stored text the program cannot read ("False" where a Boolean is
// stored as an integer) is named at the start with the value used, like a code; a Boolean stored
// as another integer reads as true and is not named.
TEST_F(UserSettingsTest, UnreadableBooleansAndNumbersAreNamedOnceWithTheValueUsed) {
    // "False" and "ten" cannot be read as integers, while 2 can and counts as true for a Boolean.
    WriteFileBytes(config_.Path("Settings.ini"),
                   "[Automatic Processing]\r\nStep size Interpolation=False\r\n"
                   "Step size Interpolation only PSD=2\r\n[Configuration]\r\nAuto save time=ten\r\n");
    InitialiseUserSettings(UserRegistry());
    // True is the default of this key, not a reading of the word "False".
    EXPECT_TRUE(GetUserSettings().StepSizeInterpolation);
    EXPECT_TRUE(GetUserSettings().StepSizeInterpolationOnlyPSD);
    // The lines follow the order of the settings, not of the file: "Auto save time" is named first
    // although the file holds it last. The Boolean stored as 2 does not appear.
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"These settings held a value outside their range and were reset:\n"
                                       "Auto save time = " + std::to_string(GetUserSettings().AutoSaveTime) +
                                       " (was \"ten\")\n"
                                       "Step size Interpolation = 1 (was \"False\")"});
    const std::string stored = ReadFileBytes(config_.Path("Settings.ini"));
    EXPECT_NE(stored.find("Step size Interpolation=1\r\n"), std::string::npos) << stored;
    Restart();
    EXPECT_TRUE(notifier_.Empty());
}

// A stored list the program cannot use (an entry that is no number, a peak item it does not know,
// a column without its width) is named at the start like a code, with the list used; a list it
// can use is not, and the next start says nothing.
TEST_F(UserSettingsTest, UnusableListsAreNamedOnceAtTheStartWithTheListUsed) {
    // One fault for each list: an entry that is no number, a column that is no number, and the
    // column 1 without a width.
    WriteFileBytes(config_.Path("Settings.ini"),
                   "[Graphics]\r\nPeak hint items=11;x;5;\r\n[Calculators]\r\nBragg Calculator=0;30;x;100;\r\n"
                   "AlphaBeta Calculator=0;30;1;\r\n");
    InitialiseUserSettings(UserRegistry());
    // One bad entry resets the whole list. The 11 and the 5 around the "x" are not kept, and the
    // message quotes the full old text so that they are not lost to the user.
    const std::string reset = "These settings held a value outside their range and were reset:\n"
                              "Peak hint items = 11;7;5;4; (was \"11;x;5;\")\n"
                              "Bragg Calculator = 0;30;1;100;2;100;3;100;4;100;5;100;6;100; (was \"0;30;x;100;\")\n"
                              "AlphaBeta Calculator = 0;30;1;100;2;100;3;100;4;100;5;100; (was \"0;30;1;\")";
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{reset});
    ASSERT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    const std::string stored = ReadFileBytes(config_.Path("Settings.ini"));
    // Only the first list is looked up in the file; the silent restart below covers the other two.
    EXPECT_NE(stored.find("Peak hint items=11;7;5;4;\r\n"), std::string::npos) << stored;

    Restart();
    EXPECT_TRUE(notifier_.Empty());

    // Two more unusable lists, whose entries are numbers but no known peak items: 99 and -1.
    for (const char* list : {"11;99;5;", "-1;"}) {
        // The joined text lives until the end of this full expression, so its pointer stays valid
        // throughout the call.
        Restart((std::string("[Graphics]\r\nPeak hint items=") + list + "\r\n").c_str());
        EXPECT_EQ(notifier_.MessageTexts(),
                  std::vector<std::string>{"These settings held a value outside their range and were reset:\n"
                                           "Peak hint items = 11;7;5;4; (was \"" + std::string(list) + "\")"})
            << list;
    }
    // The counterpart: shorter than the default and in another order, yet usable, so it is taken
    // without a message.
    Restart("[Graphics]\r\nPeak hint items=5;11;\r\n");
    EXPECT_TRUE(notifier_.Empty());
    EXPECT_EQ(GetUserSettings().GetPeakHintItems().size(), 2u);
}

// Blanks alone count as empty too, while a real path is taken exactly as stored.
TEST_F(UserSettingsTest, AnEmptyDatabasePathMeansTheExampleDatabase) {
    for (const char* stored : {"", "   "}) {
        SettingsStore store;
        store.WriteString("Search / Match", "Database path", stored);
        TUserSettings s;
        s.ReadFrom(store);
        EXPECT_EQ(s.DatabasePath, ProgramFolder() + "ExampleDb/") << '"' << stored << '"';
    }
    SettingsStore store;
    store.WriteString("Search / Match", "Database path", "/data/pdf2/");
    TUserSettings s;
    s.ReadFrom(store);
    EXPECT_EQ(s.DatabasePath, "/data/pdf2/");
}

TEST_F(UserSettingsTest, TheExampleDatabaseIsStoredAsAnEmptyPathOtherFoldersAsTheyAre) {
    // A stored absolute path of the example database would go stale when the program moves.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {ProgramFolder() + "ExampleDb/", ""},
        {ProgramFolder() + "ExampleDb", ""},
        {"/data/pdf2/", "/data/pdf2/"},
        {ProgramFolder() + "ExampleDb2/", ProgramFolder() + "ExampleDb2/"},
    };
    // Makes a full round trip for each folder: set, write, compare the stored text, then read it
    // into a second object.
    for (const auto& [folder, expected] : cases) {
        SettingsStore empty;
        TUserSettings s;
        // Reading an empty store fills the fields with their defaults, so that only the database
        // path is special in what is written.
        s.ReadFrom(empty);
        s.DatabasePath = folder;
        SettingsStore written;
        s.WriteTo(written);
        // "ExampleDb2/" begins with the name of the example folder but is another one. A
        // comparison of the beginning only would store it as empty and lose it.
        EXPECT_EQ(written.ReadString("Search / Match", "Database path", "<missing>"), expected) << folder;
        TUserSettings again;
        again.ReadFrom(written);
        // "ExampleDb" without its separator comes back as "ExampleDb/", so both sides are given a
        // separator before they are compared.
        EXPECT_EQ(WithTrailingSeparator(again.DatabasePath), WithTrailingSeparator(folder)) << folder;
    }
}

// The spaces are part of the stored form only; the name in memory has none at either end.
TEST_F(UserSettingsTest, FontNamesAreStoredPaddedAndReadTrimmed) {
    SettingsStore stored;
    stored.WriteString("Configuration", "Footer Font Name", "  Times New Roman   ");
    TUserSettings s;
    s.ReadFrom(stored);
    EXPECT_EQ(s.FooterFont.Name, "Times New Roman");
    s.HeaderFont.Name = "Arial";
    SettingsStore written;
    s.WriteTo(written);
    // "Arial" has 5 characters and gets 5 spaces, "Times New Roman" has 15 and gets 15. What was
    // read with other blanks around it is thus written in the standard form.
    EXPECT_EQ(written.ReadString("Configuration", "Header Font Name", ""), "Arial     ");
    EXPECT_EQ(written.ReadString("Configuration", "Footer Font Name", ""), "Times New Roman               ");
}

TEST_F(UserSettingsTest, RecentFilesArePackedSoNoEntryIsLostOnTheNextSave) {
    SettingsStore store;
    // The limit is 3, so File5 is out of reach, and File2 is a gap between the two entries that
    // are read.
    ASSERT_TRUE(store.FromText("[Configuration]\nNumber of Recent Files=3\n"
                               "[Recent File List]\nFile1=/a.caf\nFile3=/c.caf\nFile5=/e.caf\n"));
    TUserSettings s;
    s.ReadFrom(store);
    // Entries 1 and 3 move together to 1 and 2. If the gap stayed, a count of 2 would cover File1
    // and the gap, and "/c.caf" would be lost at the next save.
    EXPECT_EQ(s.RecentFileCount, 2);
    EXPECT_EQ(s.GetRecentFile(1), "/a.caf");
    EXPECT_EQ(s.GetRecentFile(2), "/c.caf");
    EXPECT_EQ(s.GetRecentFile(3), "");

    // Written into the same store: File1 stays, File3 is removed and "/c.caf" goes into the new
    // key File2, which is added at the end. File5 lies above the limit of 3 and is not touched.
    s.WriteTo(store);
    EXPECT_EQ(store.ReadSectionValues("Recent File List"),
              (std::vector<std::pair<std::string, std::string>>{
                  {"File1", "/a.caf"}, {"File5", "/e.caf"}, {"File2", "/c.caf"}}));
    TUserSettings again;
    again.ReadFrom(store);
    EXPECT_EQ(again.RecentFileCount, 2);
    EXPECT_EQ(again.GetRecentFile(2), "/c.caf");

    // A list cut to 3 leaves the stored entries 4 and 5 alone; they come back when it grows.
    ASSERT_TRUE(store.FromText("[Configuration]\nNumber of Recent Files=5\n[Recent File List]\n"
                               "File1=/1\nFile2=/2\nFile3=/3\nFile4=/4\nFile5=/5\n"));
    s.ReadFrom(store);
    ASSERT_EQ(s.RecentFileCount, 5);
    // The limit and the count are separate fields, so both are lowered to cut the list.
    s.NumberOfRecentFiles = 3;
    s.RecentFileCount = 3;
    s.WriteTo(store);
    EXPECT_EQ(store.ReadString("Recent File List", "File4", ""), "/4");
    // Raises the limit in the store alone, so the list of five can only come from the entries left
    // there.
    store.WriteInteger("Configuration", "Number of Recent Files", 5);
    s.ReadFrom(store);
    EXPECT_EQ(s.RecentFileCount, 5);
    EXPECT_EQ(s.GetRecentFile(5), "/5");

    // A list emptied during the run stays empty.
    s.RecentFileCount = 0;
    // The limit is 5 again since the last read, so the write clears all five stored entries. With
    // a limit of 3 it would leave File4 and File5 in the store.
    s.WriteTo(store);
    s.ReadFrom(store);
    EXPECT_EQ(s.RecentFileCount, 0);
}

// The store handed in is the one read and written: here a private one, beside which the program's
// settings file is never made.
TEST_F(UserSettingsTest, AutoSaveRecordIsReadOnceAndItsFilesDeletedAtSave) {
    // A file name other than Settings.ini shows whether a function uses the store it is given or
    // turns to the shared registry.
    const std::string settings = config_.Path("Private.ini");
    // The count says 2 but only one entry is present; the count alone decides.
    WriteFileBytes(settings, "[AutoSave]\r\nNumber Temp Files=2\r\nCLTempFile#1=/docs/a.caf\r\n");
    SettingsStore mine(settings);
    TUserSettings::Load(mine);
    TUserSettings& s = GetUserSettings();
    EXPECT_EQ(s.AutoSaveCount, 2);
    // The load takes the record out of the file, so a later start does not find it a second time.
    // A new store is made for the check because only that reads the disk.
    EXPECT_FALSE(SettingsStore(settings).SectionExists("AutoSave"));  // erased at once

    // The run autosaves two documents; a third temporary file is not on the record.
    s.TempFolder = config_.Folder();
    // The third file has the same kind of name, which shows that the save goes by the recorded
    // count and not by a search for matching names.
    for (const char* name : {"CLTempFile#1.CAF", "CLTempFile#2.CAF", "CLTempFile#3.CAF"})
        WriteFileBytes(config_.Path(name), "x");
    // Puts a record of the present run into the store. The save then deletes the files numbered 1
    // to 2 in TempFolder and drops the section.
    mine.WriteInteger("AutoSave", "Number Temp Files", 2);
    TUserSettings::Save(mine);
    EXPECT_FALSE(fs::exists(config_.Path("CLTempFile#1.CAF")));
    EXPECT_FALSE(fs::exists(config_.Path("CLTempFile#2.CAF")));
    EXPECT_TRUE(fs::exists(config_.Path("CLTempFile#3.CAF")));
    EXPECT_FALSE(SettingsStore(settings).SectionExists("AutoSave"));
    EXPECT_EQ(SettingsStore(settings).ReadString("Quorvanta", "Version", ""), "1.0d");  // written there

    // The save before removed the record, so this one has no count to go by.
    TUserSettings::Save(mine);  // no record: nothing more is deleted
    EXPECT_EQ(s.AutoSaveCount, 0);
    EXPECT_TRUE(fs::exists(config_.Path("CLTempFile#3.CAF")));
    EXPECT_FALSE(fs::exists(UserSettingsFileName()));

    // A section without its count stands for 5 files; an absurd count is cut.
    SettingsStore store;
    // The section exists but has no count, which is different from having no section at all: that
    // gives 0, this gives 5.
    store.WriteString("AutoSave", "CLTempFile#1", "/docs/a.caf");
    TUserSettings t;
    t.ReadFrom(store);
    EXPECT_EQ(t.AutoSaveCount, 5);
    // The largest 32-bit integer stands for a damaged count. The cut to 1000 bounds the work of
    // whatever goes through the files by number.
    store.WriteInteger("AutoSave", "Number Temp Files", 2147483647);
    t.ReadFrom(store);
    EXPECT_EQ(t.AutoSaveCount, 1000);
}

// The other side of the test above: after KeepAutoSave the record is back in the file, and a save
// deletes neither it nor the temporary files, until ReleaseAutoSave ends that.
TEST_F(UserSettingsTest, AKeptAutoSaveRecordIsStoredAtOnceAndOutlivesTheSave) {
    using Values = std::vector<std::pair<std::string, std::string>>;
    const std::string settings = config_.Path("Private.ini");
    // Reads the file with a store and a settings object of its own, so that the answer comes from
    // disk and the running settings are left alone.
    const auto storedCount = [&] {
        SettingsStore onDisk(settings);
        TUserSettings read;
        read.ReadFrom(onDisk);
        return read.AutoSaveCount;
    };
    // A record left by a crashed run, and a section without entries (it stands for 5 files).
    const struct {
        std::string text;
        int count;
        // What the section holds after the save. The empty section comes back with its count of 5
        // written out.
        Values kept;
    } cases[] = {
        {"[AutoSave]\r\nNumber Temp Files=2\r\nCLTempFile#1=/docs/a.caf\r\n", 2,
         {{"Number Temp Files", "2"}, {"CLTempFile#1", "/docs/a.caf"}}},
        {"[AutoSave]\r\n", 5, {{"Number Temp Files", "5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFileBytes(settings, c.text);
        SettingsStore mine(settings);
        TUserSettings::Load(mine);
        TUserSettings& s = GetUserSettings();
        s.TempFolder = config_.Folder();
        // The file that a save would delete if the record were not kept.
        WriteFileBytes(config_.Path("CLTempFile#1.CAF"), "x");
        EXPECT_EQ(s.AutoSaveCount, c.count);
        // The load has already erased the record from the file. Until it is kept, it exists only
        // in memory.
        EXPECT_EQ(storedCount(), 0);
        EXPECT_FALSE(s.AutoSaveKept());

        s.KeepAutoSave(mine);
        EXPECT_TRUE(s.AutoSaveKept());
        EXPECT_EQ(storedCount(), c.count);  // on disk at once

        // Makes sure that the save has a real change to write, so the record is tested against a
        // rewritten file.
        s.LastDirectory = "/data";  // the end of the run saves
        TUserSettings::Save(mine);
        // Without KeepAutoSave this save would have deleted file 1, as it lies within the count of
        // both cases.
        EXPECT_TRUE(fs::exists(config_.Path("CLTempFile#1.CAF")));
        EXPECT_EQ(SettingsStore(settings).ReadSectionValues("AutoSave"), c.kept);

        // Once the documents are dealt with, the record goes from the file at once.
        s.ReleaseAutoSave(mine);
        EXPECT_FALSE(SettingsStore(settings).SectionExists("AutoSave"));
        // Drops the shared object, so the next round starts with one that does not yet keep a
        // record.
        FreeUserSettings();
    }

    // Without a record there is nothing to keep.
    WriteFileBytes(settings, "");
    SettingsStore mine(settings);
    TUserSettings::Load(mine);
    // Must do nothing: keeping a count of 0 would otherwise create an AutoSave section, and an
    // empty section stands for 5 files.
    GetUserSettings().KeepAutoSave(mine);
    EXPECT_FALSE(GetUserSettings().AutoSaveKept());
    EXPECT_FALSE(SettingsStore(settings).SectionExists("AutoSave"));
    EXPECT_FALSE(fs::exists(UserSettingsFileName()));
}

// Runs three program ends on the same file: with a change, without one, and with settings that
// were not loaded.
TEST_F(UserSettingsTest, TheEndOfTheProgramSavesChangesOnly) {
    const std::string file = config_.Path("Settings.ini");
    InitialiseUserSettings(UserRegistry());
    EXPECT_EQ(GetUserSettings().TempFolder, InstanceTempFolder(RunningCopyIdentity()));  // the copy's private one
    GetUserSettings().LastDirectory = "/data";
    FinaliseUserSettings(UserRegistry());
    // Lets go of the store in memory, so that the next start reads what the first run saved.
    ReleaseUserRegistry();
    SettingsStore saved(file);
    EXPECT_EQ(saved.ReadString("Quorvanta", "Version", ""), "1.0d");
    EXPECT_EQ(saved.ReadString("Configuration", "Last Directory", ""), "/data");

    // A run that changes nothing leaves the file as it is (not even rewritten).
    struct stat before {};
    ::stat(file.c_str(), &before);
    InitialiseUserSettings(UserRegistry());
    // Now "1.0d" instead of "1.0", since the version comes from the file of the first run.
    EXPECT_EQ(GetUserSettings().Version, "1.0d");
    FinaliseUserSettings(UserRegistry());
    struct stat after {};
    ::stat(file.c_str(), &after);
    // A save that puts a new file in place of the old one would show as another inode number, even
    // with the same content.
    EXPECT_EQ(before.st_ino, after.st_ino);

    // Settings that were never loaded are never written.
    ReleaseUserRegistry();
    // GetUserSettings hands out an object without loading it. Saving such an object would put its
    // unfilled fields over the user's stored settings.
    GetUserSettings().LastDirectory = "/never";
    FinaliseUserSettings(UserRegistry());
    EXPECT_EQ(SettingsStore(file).ReadString("Configuration", "Last Directory", ""), "/data");
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(UserSettingsTest, ADamagedLineCostsOnlyItselfAndTheReadableSettingsAreNeverOverwritten) {
    const std::string file = config_.Path("Settings.ini");
    // The third of the four lines has no equals sign. The keys before and after it are good and
    // must both be read.
    const std::string damaged = "[Configuration]\r\nLast Directory=/precious\r\nthis line is not a key\r\n"
                                "Number of Back/Redo steps=25\r\n";
    WriteFileBytes(file, damaged);

    InitialiseUserSettings(UserRegistry());
    EXPECT_EQ(GetUserSettings().LastDirectory, "/precious");
    EXPECT_EQ(GetUserSettings().NumberOfBackRedoSteps, 25);
    EXPECT_EQ(GetUserSettings().AutoSaveTime, 10);  // a key the file does not hold: its default
    ASSERT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    // The message names the skipped line by its number, counted from 1 with the section header
    // included, and then the file.
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning)[0].text, ResText(Res::SettingsFileLinesSkipped) + " 3\n" + file);
    FinaliseUserSettings(UserRegistry());  // nothing changed: the file stays as it is
    ReleaseUserRegistry();
    // Compared byte for byte, so the damaged line is still there for the user to repair by hand.
    EXPECT_EQ(ReadFileBytes(file), damaged);

    // Once the user changes a setting the file is replaced, holding what was read besides.
    InitialiseUserSettings(UserRegistry());
    // The one change that makes the end of this run write the file.
    GetUserSettings().AutoSaveTime = 20;
    FinaliseUserSettings(UserRegistry());
    ReleaseUserRegistry();
    SettingsStore saved(file);
    EXPECT_EQ(saved.State(), SettingsFileState::Sound);
    // Neither of these two values was touched in the run. They must come from the readable lines
    // of the damaged file, or the replacement would lose them.
    EXPECT_EQ(saved.ReadString("Configuration", "Last Directory", ""), "/precious");
    EXPECT_EQ(saved.ReadInteger("Configuration", "Number of Back/Redo steps", 0), 25);
    // The old file is set aside unchanged under a second name, so the line that could not be read
    // is not lost.
    EXPECT_EQ(ReadFileBytes(DamagedSettingsFileName(file)), damaged);
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 2u);  // the second start warned again
    EXPECT_TRUE(notifier_.Messages(MsgKind::Error).empty());
}

TEST_F(UserSettingsTest, AnUnreadableUserFileGivesDefaultsWithAWarning) {
    const std::string file = config_.Path("Settings.ini");
    // A folder with the name of the settings file is there but cannot be read as one, whatever
    // rights the user running the tests has.
    fs::create_directory(file);
    ASSERT_NO_THROW(InitialiseUserSettings(UserRegistry()));
    EXPECT_EQ(GetUserSettings().Version, "1.0");
    const auto warnings = notifier_.Messages(MsgKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // Another text than for skipped lines, and without line numbers, because nothing could be read
    // at all.
    EXPECT_EQ(warnings[0].text, ResText(Res::SettingsFileUnreadable) + "\n" + file);
    FinaliseUserSettings(UserRegistry());  // nothing changed: no attempt to replace it
    EXPECT_TRUE(notifier_.Messages(MsgKind::Error).empty());
    // The folder must be left as it is, neither removed nor renamed to make room for a file.
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(UserSettingsTest, ADamagedUserFileIsReplacedWhenTheStoreChangedOtherwise) {
    const std::string file = config_.Path("Settings.ini");
    WriteFileBytes(file, "not a settings file");
    InitialiseUserSettings(UserRegistry());
    // Changes the store directly while the settings object stays as loaded. The end of the run
    // must notice such a change as well, or the parameter set would be lost.
    UserRegistry().WriteString("TColPSUserBatch", "Last Used", "Weekly");  // a parameter set stored
    FinaliseUserSettings(UserRegistry());
    ReleaseUserRegistry();
    SettingsStore saved(file);
    EXPECT_EQ(saved.ReadString("TColPSUserBatch", "Last Used", ""), "Weekly");
    EXPECT_FALSE(saved.KeyExists("Configuration", "Last Directory"));  // the settings were not written
}

// The two directions differ: an export merges into the target file, an import resets whatever the
// file does not mention.
TEST_F(UserSettingsTest, ExportAddsToTheFileAndImportReplacesEveryField) {
    const std::string file = config_.Path("Export.ini");
    // Holds a section that the settings do not own and one key that they do, so both effects of
    // the export can be seen in one file.
    WriteFileBytes(file, "[TColPSPeakSearch]\nLast Used=Fine\n[Show Pattern]\nWavelength=2\n");
    TUserSettings::Load(UserRegistry());
    TUserSettings& s = GetUserSettings();
    s.PatternWavelength = 0.709319f;
    TUserSettings::ExportToFile(file);
    SettingsStore exported(file);
    EXPECT_EQ(exported.ReadString("TColPSPeakSearch", "Last Used", ""), "Fine");
    EXPECT_EQ(exported.ReadString("Show Pattern", "Wavelength", ""), "0.70931900");

    WriteFileBytes(file, "[Configuration]\r\nMax Counts=123\r\n");
    // Set to something other than the default, so that the import has a value to take back.
    s.LastDirectory = "/data";
    TUserSettings::ImportFromFile(file);
    EXPECT_EQ(s.MaxCounts, 123);
    EXPECT_EQ(s.LastDirectory, "");  // missing from the file: the default
    EXPECT_EQ(s.PatternWavelength, 1.540598f);
}

// Import and export are strict where the start is tolerant: a line that a start would skip makes
// both of them throw.
TEST_F(UserSettingsTest, ImportAndExportRefuseFilesThatCannotBeRead) {
    TUserSettings::Load(UserRegistry());
    TUserSettings& s = GetUserSettings();
    s.MaxCounts = 77;
    try {
        TUserSettings::ImportFromFile(config_.Path("missing.ini"));
        // Reached only if the import did not throw, and fails the test then.
        FAIL() << "importing a missing file succeeded";
    } catch (const IOError& e) {
        // Error code 2 is ENOENT, no such file, so the cause reported by the system reaches the
        // caller.
        EXPECT_EQ(e.osCode(), 2);
    }
    const std::string damaged = config_.Path("damaged.ini");
    // The key has no equals sign, which makes the file damaged.
    WriteFileBytes(damaged, "[Configuration]\nMax Counts\n");
    EXPECT_THROW(TUserSettings::ImportFromFile(damaged), Exception);
    // The file is refused before any field changes, so a failed import leaves the settings as they
    // were.
    EXPECT_EQ(s.MaxCounts, 77);
    // An export keeps the other content of its target and so has to read it first. It refuses a
    // damaged one rather than lose the lines it cannot read.
    EXPECT_THROW(TUserSettings::ExportToFile(damaged), Exception);
    EXPECT_EQ(ReadFileBytes(damaged), "[Configuration]\nMax Counts\n");
}

TEST_F(UserSettingsTest, ArrayAccessorsCopyAndCheckTheirIndex) {
    TUserSettings& s = GetUserSettings();
    TDynamicIntegerarray widths{30, 40};
    s.SetBraggColumnWidths(widths);
    // Changes the caller's array after the call. The settings must still hold 30, because they
    // have a copy.
    widths[0] = 99;
    EXPECT_EQ(s.GetBraggColumnWidths()[0], 30);
    // Wheel colours are numbered from 0 to 7 and recent files from 1 to 20. The highest valid
    // index of each is used here, and the ones just outside are refused below.
    s.SetWheelColor(7, 255);
    EXPECT_EQ(s.GetWheelColor(7), 255);
    s.SetRecentFile(20, "/z.caf");
    EXPECT_EQ(s.GetRecentFile(20), "/z.caf");
    EXPECT_THROW(s.SetWheelColor(8, 0), AssertionFailure);
    EXPECT_THROW(s.GetWheelColor(-1), AssertionFailure);
    EXPECT_THROW(s.GetRecentFile(0), AssertionFailure);
    EXPECT_THROW(s.SetRecentFile(21, "x"), AssertionFailure);

    // Unequal column arrays write the pairs both have.
    s.SetBraggColumns({4, 5, 6});
    SettingsStore store;
    s.WriteTo(store);
    // The columns 4, 5 and 6 meet the widths 30 and 40 set above. Column 6 has no width and is
    // left out, so the text holds complete pairs only.
    EXPECT_EQ(store.ReadString("Calculators", "Bragg Calculator", ""), "4;30;5;40;");
}

}  // namespace
}  // namespace qv

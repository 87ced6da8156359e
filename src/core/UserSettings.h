#pragma once
// The user's program-wide preferences (TUserSettings): folders and printers, printout headers and
// footers, pane layouts, instrument defaults, display choices, scan colours, recent files, window
// positions and the switches of automatic processing. There is one instance (GetUserSettings);
// start-up loads it from the user's settings store it is handed (InitialiseUserSettings) and the
// end of the program saves it there (FinaliseUserSettings). In between, code reads and changes its fields directly.
// The same reader and writer move all settings to and from exported settings files.
//
// Every stored key is a row of UserSettingKeys(): section, key, type, default, and how the key is
// read into and written from its field. Load and Save walk that table in order.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DynamicArrays.h"
#include "core/Enums.h"

namespace qv {

class SettingsStore;
struct UserSettingKey;

// A stored code or list that the program cannot use as stored (a code outside its range or no
// number, a list entry that is no number or no entry the list can hold): the key, the stored text
// and the text of the value used in its place.
struct ResetSetting {
    std::string Section;
    std::string Key;
    std::string Stored;
    std::string Used;
};

// The one warning that names every reset key with the value used (one line a key).
std::string ResetSettingsMessage(const std::vector<ResetSetting>& Resets);

// Stored layout of one pane of the document window.
struct TPaneLayout {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool Floating = false;
    bool Visible = false;
};

// The instrument parameters the user set as defaults for new scans (section "Defaults").
struct TInstrumentDefaults {
    float GoniometerRadius = 0;
    float DistanceFocusDivergenceSlit = 0;
    std::int32_t DivergenceSlitType = 0;  // DIVSLITTYPE of new scans: 0 fixed, 1 automatic
    float DivergenceSlitSizeDegree = 0;
    float IrradiatedSampleLength = 0;
    float TimePerStep = 0;
    std::int32_t MaximumCounts = 0;
    float MeasurementTemperature = 0;
    float KAlpha1Wavelength = 0;
    float KAlpha2Wavelength = 0;
    float KBetaWavelength = 0;
    float KAlpha2KAlpha1Ratio = 0;
    bool MonochromRadiation = false;
    float SampleLength = 0;
    EnmScanAxis ScanAxis = saTwoThetaOnly;
    float ReceivingSlitSize = 0;
};

// A printout font as the settings keep it; the GUI turns it into a real font. When the GUI
// applies it, Size is applied after Height, so the size decides the font's height.
struct SettingsFont {
    std::string Name;
    std::int32_t Height = 0;
    std::int32_t Color = 0;  // colour value, red in the low byte
    std::int32_t Size = 0;   // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// Margins in the order left, top, right, bottom.
struct Margins {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};

inline constexpr int kPaneCount = 7;
// "Main graphics", "Secondary graphics", "Page control", "Reflection list", "Measurement list",
// "Pattern list", "Anchor scan data": the panes of PaneLayouts, in this order.
extern const char* const kPaneNames[kPaneCount];
inline constexpr int kWheelColorCount = 8;
inline constexpr int kMaxRecentFiles = 20;
// The default of "ETA Parameter": the profile shape (η) of new peaks.
inline constexpr float kDefaultEtaParameter = 0.6f;

class TUserSettings {
public:
    TUserSettings();

    // --- Not stored ---------------------------------------------------------------------------
    std::string Version;         // version read at load ("1.0" when none is stored)
    std::string TempFolder;      // temporary folder with a trailing separator (autosaved documents)
    std::int32_t AutoSaveCount = 0;  // autosaved documents recorded at load (a crashed run)
    // The folder those documents were written to, as the record names it ("Temp Folder"; empty
    // in records that name none).
    std::string AutoSaveFolder;

    // --- "Dockable windows" -------------------------------------------------------------------
    std::int32_t IdentifiedPatternsPanelHeight = 0;
    bool LockPanes = false;
    std::int32_t ActivePageIndex = 0;
    std::array<TPaneLayout, kPaneCount> PaneLayouts{};

    // --- "Adjust to Anchor" -------------------------------------------------------------------
    std::int32_t AdjustToAnchorPageIndex = 0;

    // --- "Show Pattern" -----------------------------------------------------------------------
    std::uint8_t PatternIntensityScale = 0;
    std::uint8_t PatternAngleScale = 0;
    bool PatternShowPeaks = false;
    bool PatternWavelengthFromDocument = false;
    float PatternWavelength = 0;

    // --- "Configuration" ----------------------------------------------------------------------
    bool BatchSaveAsXRDML = false;
    std::string TemplateFolders;
    std::string SystemFolders;
    std::string DatabaseFolders;
    EnmToolbarDrawStyle ToolbarDrawStyle = tdStandard;
    std::string GraphicsPrinter;
    std::string ListPrinter;
    bool ListPrintOrientation = false;  // true: portrait
    std::string TemplateDirectory;
    EnmCopyGraphics CopyGraphics = cgBoth;
    bool PrintHeader = false;
    bool PrintFooter = false;
    SettingsFont HeaderFont;
    SettingsFont FooterFont;
    std::string HeaderLeft;
    std::string HeaderCenter;
    std::string HeaderRight;
    std::string FooterLeft;
    std::string FooterCenter;
    std::string FooterRight;
    float PeakHeightToAreaFactor = 0;  // "Conversion factor Peak Height to Area"
    bool ShowHints = false;
    bool ShowMultiLine = false;
    bool InputValidation = false;
    bool GenerateBakFiles = false;
    std::int32_t PutInRecentFiles = 0;     // 0 last opened files, 1 last saved files
    std::uint8_t NumberOfRecentFiles = 0;  // length of the recent-file list, 0..20
    std::int32_t NumberOfBackRedoSteps = 0;
    float EtaParameter = 0;
    float HwbParameter = 0;
    float Start2Theta = 0;
    float Step2Theta = 0;
    float End2Theta = 0;
    std::int32_t BackgroundCounts = 0;
    std::int32_t MaxCounts = 0;
    std::string LastDirectory;
    bool AutoSave = false;
    std::int32_t AutoSaveTime = 0;  // minutes
    std::int32_t LastOpenFilter = 0;
    std::int32_t LastMeasurementFilter = 0;
    std::int32_t WindowState = 0;  // 0 normal, 1 minimized, 2 maximized
    bool ShowClosingAnimation = false;
    float AdjustPeakWindow = 0;
    std::string PathToSystemFiles;
    std::string FullUserName;

    // --- "Results report" ---------------------------------------------------------------------
    Margins ReportMargins;

    // --- "Search / Match" ---------------------------------------------------------------------
    bool SearchMatchShowPattern = false;
    EnmView AdditionalView = vwNone;
    std::string DatabasePath;
    std::int32_t VisibleMatches = 0;
    bool AllowDatabaseModification = false;
    bool ShowDataInEditMode = false;
    bool SearchCaseSensitive = false;
    bool SearchInMineralField = false;

    // --- "Corrections" ------------------------------------------------------------------------
    std::int32_t AutomaticConversion = 0;
    bool AutomaticPSDStepSizeInterpolation = false;

    // --- "Defaults" ---------------------------------------------------------------------------
    TInstrumentDefaults InstrumentDefaults;

    // --- "Graphics" ---------------------------------------------------------------------------
    bool CopyBlackOnWhite = false;
    bool PrintBlackOnWhite = false;
    std::int32_t IPreviewColor = 0;
    std::uint8_t AngleDisplay = 0;
    std::uint8_t AngleDisplay2 = 0;
    std::int32_t ScrollbarLargeChange = 0;
    std::int32_t ScrollbarSmallChange = 0;
    bool UseEnhancedMetafiles = false;
    bool ShowViewTabset = false;
    bool RValueGraphics = false;
    std::int32_t RValueGraphicsTop = 0;
    std::int32_t RValueGraphicsLeft = 0;
    std::int32_t RValueGraphicsWidth = 0;
    std::int32_t RValueGraphicsHeight = 0;
    bool ShowReflectionHints = false;
    Margins GraphicsMargins;
    Margins RealGraphicsMargins;
    bool MainPrinterOrientation = false;  // true: portrait

    // --- "Automatic Processing" ---------------------------------------------------------------
    EnmDivSlitConversion DivSlitConversion = dcNone;
    std::string DivSlitConversionParameterSetName;
    bool StepSizeInterpolation = false;
    bool StepSizeInterpolationOnlyPSD = false;
    std::string StepSizeInterpolationParameterSetName;

    // --- "Main Window" and "Treatment Form" ---------------------------------------------------
    std::int32_t MainWindowHeight = 0;
    std::int32_t MainWindowWidth = 0;
    std::int32_t MainWindowTop = 0;
    std::int32_t MainWindowLeft = 0;
    std::int32_t TreatmentFormTop = 0;
    std::int32_t TreatmentFormLeft = 0;
    std::int32_t TreatmentFormHeight = 0;
    std::int32_t TreatmentFormWidth = 0;

    // --- "Recent File List" -------------------------------------------------------------------
    std::int32_t RecentFileCount = 0;  // entries 1..RecentFileCount are in use

    // --- Loading and saving -------------------------------------------------------------------
    // Reads every key from the user's store Store into the one instance and writes the store
    // (SaveSettingsStore: its autosave record is taken out at once); keys missing from the store
    // take their defaults, and so does a key whose stored value is unusable (loading goes on). A
    // user store whose file could not be read gives the defaults (its opening warned). Codes
    // and lists that were reset (ResetCodes) are named in one warning, and the values used take their
    // place in the store, so that the next start is silent.
    static void Load(SettingsStore& Store);
    // The same from the settings file FileName, its "AutoSave" section left alone (see ReadFrom).
    // A file that is missing, unreadable or damaged is refused with an exception and the
    // settings stay as they were.
    static void ImportFromFile(const std::string& FileName);
    // Writes every key of the one instance into the user's store Store, deletes the autosaved
    // documents it records (CleanUpAutoSave) and writes the store when it changed.
    static void Save(SettingsStore& Store);
    // The same into the settings file FileName (adding to what it holds). A settings file that
    // exists but cannot be read is refused with an exception and left as it is.
    static void ExportToFile(const std::string& FileName);

    // The same on a given store; ReadFrom erases the store's "AutoSave" section after reading
    // its count, WriteTo writes "Version" and every key (the autosave clean-up is Save's).
    // Without TakeAutoSave (an imported settings file) the store's "AutoSave" section is left
    // alone and the instance keeps the autosave count, folder and record of this run's start.
    void ReadFrom(SettingsStore& store, bool TakeAutoSave = true);
    void WriteTo(SettingsStore& store) const;
    // The code and list keys the last ReadFrom could not take as stored, in load order.
    const std::vector<ResetSetting>& ResetCodes() const { return resetCodes_; }
    // Deletes the autosaved documents the store's "AutoSave" section records and erases the
    // section; while the record of the last run is kept (KeepAutoSave), nothing is touched.
    void CleanUpAutoSave(SettingsStore& store);
    // Leaves the autosaved documents of the last run to the next start (a quiet command line
    // skips their recovery): the "AutoSave" section read at the last load goes back into the
    // user's store as it was and is written at once, the end of the run neither deletes its
    // documents nor erases it, and AutoSaveKept() holds. Does nothing when the last load found
    // no autosaved document (AutoSaveCount 0). Store is the user's store the load read.
    void KeepAutoSave(SettingsStore& Store);
    bool AutoSaveKept() const { return autoSaveKept_; }
    // Ends KeepAutoSave once the documents have been dealt with (restored or deleted): the record
    // is erased from the user's store Store, which is written at once.
    void ReleaseAutoSave(SettingsStore& Store);

    // True when a store load filled the instance; false for a fresh instance.
    bool Loaded() const { return loaded_; }
    // True when any stored field differs from what the last load from the user's store gave.
    bool ChangedSinceLoad() const;

    // --- Getters and setters of the arrays (copies out, copies in) ----------------------------
    std::int32_t GetWheelColor(int Index) const;  // 0..7
    void SetWheelColor(int Index, std::int32_t Colour);
    std::string GetRecentFile(int Index) const;  // 1..20
    void SetRecentFile(int Index, const std::string& Name);
    TDynamicPeakItemsArray GetPeakHintItems() const { return peakHintItems_; }
    void SetPeakHintItems(const TDynamicPeakItemsArray& items) { peakHintItems_ = items; }
    // Column indexes and widths of the calculators; the two arrays of a calculator are kept at
    // equal length by the callers (a save writes the pairs both arrays have).
    TDynamicIntegerarray GetBraggColumns() const { return braggColumns_; }
    void SetBraggColumns(const TDynamicIntegerarray& columns) { braggColumns_ = columns; }
    TDynamicIntegerarray GetBraggColumnWidths() const { return braggColumnWidths_; }
    void SetBraggColumnWidths(const TDynamicIntegerarray& widths) { braggColumnWidths_ = widths; }
    TDynamicIntegerarray GetAlphaBetaColumns() const { return alphaBetaColumns_; }
    void SetAlphaBetaColumns(const TDynamicIntegerarray& columns) { alphaBetaColumns_ = columns; }
    TDynamicIntegerarray GetAlphaBetaColumnWidths() const { return alphaBetaColumnWidths_; }
    void SetAlphaBetaColumnWidths(const TDynamicIntegerarray& widths) { alphaBetaColumnWidths_ = widths; }

private:
    friend const std::vector<UserSettingKey>& UserSettingKeys();
    static std::vector<UserSettingKey> BuildKeys();

    std::array<std::int32_t, kWheelColorCount> wheelColors_{};
    std::array<std::string, kMaxRecentFiles> recentFiles_{};  // entry K at index K - 1
    TDynamicPeakItemsArray peakHintItems_;
    TDynamicIntegerarray braggColumns_;
    TDynamicIntegerarray braggColumnWidths_;
    TDynamicIntegerarray alphaBetaColumns_;
    TDynamicIntegerarray alphaBetaColumnWidths_;
    bool loaded_ = false;
    // The fields right after the last registry load: put in stored form only when asked whether
    // they changed (at the end of a run that found the file damaged), not at every start.
    std::shared_ptr<const TUserSettings> loadedCopy_;
    std::vector<std::pair<std::string, std::string>> autoSaveRecord_;  // "AutoSave" as last read
    bool autoSaveKept_ = false;
    std::vector<ResetSetting> resetCodes_;
};

// The one instance, created on first use (fonts empty, every other field 0, false or empty
// until a load).
TUserSettings& GetUserSettings();
// Frees the instance; the next GetUserSettings creates a new one.
void FreeUserSettings();

// The folder of the temporary files of Settings (autosaved documents, undo files, defect copies):
// its TempFolder when that is a private folder of the user, or is missing (it is made again,
// mode 0700, where it can be); when something else stands under the name, a fresh folder of
// the copy (InstanceTempFolder of Paths.h) for a copy's folder in TempFolder(), else the
// program's TempFolder(), which is also used when none is named. With a trailing separator.
std::string TempFolderOf(const TUserSettings& Settings);

// The identity of the running copy of the program (InstanceIdentity of Paths.h over the product
// title, the user's name, the executable and the settings folder), the same as the one of its
// single-instance hand-over: one copy of an identity runs at a time.
std::string RunningCopyIdentity();

// A copy that runs beside the running copy of its identity (a quiet command line while the
// program is open on the same settings folder): its temporary files go to a folder of its own
// (the identity followed by "-" and the process number), it writes nothing into the settings
// file, which with its autosave record belongs to the running copy, and the end of the run
// removes its folder when nothing is left in it. Called before InitialiseUserSettings.
void RunBesideRunningCopy();
bool RunsBesideRunningCopy();
// The folder of this copy's temporary files: InstanceTempFolder of RunningCopyIdentity, or of
// the folder of its own beside the running copy.
std::string RunningCopyTempFolder();

// Start-up: creates the instance, sets its TempFolder (the running copy's own folder,
// InstanceTempFolder of Paths.h) and loads it from the user's store Store (Load).
void InitialiseUserSettings(SettingsStore& Store);
// End of the program: saves the instance to the user's store Store and frees it. A damaged or
// unreadable settings file is left alone unless a setting was changed during the run (or the
// store was changed otherwise); the autosaved documents of the run are deleted in any case, and
// then a fresh temporary folder that served the run in place of the usual one goes, unless it
// holds a defect copy (RemoveFreshTempFolder of Paths.h), and the copy's own folder goes when it
// is empty. Failures are reported through the Notifier.
void FinaliseUserSettings(SettingsStore& Store);
// The saving part of FinaliseUserSettings alone (the same rule for a file that could not be read,
// the autosaved documents deleted), without freeing anything or removing a folder: the program's
// end writes the settings with it before its windows go. Failures are reported through the
// Notifier.
void SaveUserSettingsAtEnd(SettingsStore& Store);

// The default "Toolbar draw style": tdFlat, the modern style.
EnmToolbarDrawStyle DefaultToolbarDrawStyle();

// --- The key table --------------------------------------------------------------------------

enum class SettingType : std::uint8_t { Boolean, Integer, Code, Float, String, Colour, List };

// One stored key: where its value lives and how it is stored. The value is reached through a
// plain accessor function (Index tells the accessor which pane, font or colour of a group), so
// the table holds data, not one closure type per key.
struct UserSettingKey {
    // How the value is kept in the store.
    enum class Storage : std::uint8_t { Bool, Int, Float, String, FontName, Code, List };

    std::string Section;
    std::string Key;
    SettingType Type = SettingType::Integer;
    Storage Kind = Storage::Int;
    int Index = 0;

    bool& (*BoolField)(TUserSettings&, int) = nullptr;
    std::int32_t& (*IntField)(TUserSettings&, int) = nullptr;
    float& (*FloatField)(TUserSettings&, int) = nullptr;
    std::string& (*StringField)(TUserSettings&, int) = nullptr;
    // Codes: the field as a number, and setting it through its conversion (which raises for a
    // number it refuses).
    std::int32_t (*GetCode)(const TUserSettings&) = nullptr;
    void (*SetCode)(TUserSettings&, std::int32_t) = nullptr;
    // Lists: the field from a stored text (false when the text is unusable) and its text.
    bool (*ListFromText)(TUserSettings&, int, std::string_view) = nullptr;
    std::string (*TextOfList)(const TUserSettings&, int) = nullptr;

    bool BoolDefault = false;
    std::int32_t IntDefault = 0;
    float FloatDefault = 0;
    std::string StringDefault;
    // A default that depends on the installation (folders, the toolbar style); else the above.
    std::string (*StringDefaultOf)() = nullptr;
    std::int32_t (*IntDefaultOf)() = nullptr;
    // Strings: a stored text of blanks only counts as missing, and the default is stored empty.
    bool EmptyIsDefault = false;

    // Reads the key into its field; a missing or unusable stored value gives the default.
    // Returns whether a stored list was unusable (its default taken).
    bool Read(TUserSettings& settings, const SettingsStore& store) const;
    // A code key whose stored value the last Read did not take as it is: the value the store
    // holds is no integer, or the field holds another code (the default, or the conversion's
    // fallback). A Boolean, integer or real key whose stored text is no number, likewise.
    bool CodeWasReset(const TUserSettings& settings, const SettingsStore& store) const;
    void Write(const TUserSettings& settings, SettingsStore& store) const;
    // The stored text of the default.
    std::string DefaultText() const;
};

// Every stored key except the recent files and the "AutoSave" section, in load order.
const std::vector<UserSettingKey>& UserSettingKeys();

}  // namespace qv

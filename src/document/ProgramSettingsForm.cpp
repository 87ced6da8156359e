/*
 * Moves the program-wide preferences between the user settings and an editable copy, and decides
 * whether an edited copy may be stored. LoadPage fills Shown, Hints and the folder histories from
 * the settings, and the Store methods write them back page by page. Ok calls those only after its
 * simulation and database checks have passed. The resets bypass the copy and put defaults straight
 * into the settings, so a page shows them only after it is loaded again. Ok and
 * ShowDatabaseProperties try a folder with a separate database object before they point the
 * settings and the program's database at it.
 */
#include "document/ProgramSettingsForm.h"

#include <algorithm>

#include "core/Conversion.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/Messages.h"
#include "refdb/ReferenceDatabase.h"
#include "treatments/ConvertSlit.h"
#include "treatments/GridShiftTreatments.h"

namespace qv {

namespace {

constexpr std::string_view kFolderRemoved = "*\\;<=>?`|";
// Unlike a folder, a user name also loses "/" and ":", which are ordinary parts of a path.
constexpr std::string_view kUserNameRemoved = "*/;<=>?`|:\\";

// Folders are file names of the system: their letters beyond ASCII (the bytes of its encoding)
// stay, or a folder picked with Browse would become another that does not exist.
FilteredField Filter(std::string_view Text, int Caret, std::string_view Removed, bool KeepNonAscii) {
    // Works byte by byte and keeps the order of what remains. The caret steps back once however
    // many bytes were dropped: "a*b" with the caret at 2 gives "ab" with the caret at 1.
    FilteredField result;
    for (char c : Text) {
        // Where char is signed, a byte above 127 would be negative and count as a control
        // character below 32, so a folder would lose its non-ASCII letters in spite of
        // KeepNonAscii.
        const auto code = static_cast<unsigned char>(c);
        const bool outside = code < 32 || code == 127 || (code > 127 && !KeepNonAscii);
        if (outside || Removed.find(c) != std::string_view::npos) result.Changed = true;
        else result.Text += c;
    }
    result.Caret = result.Changed ? std::max(0, Caret - 1) : Caret;
    return result;
}

// The database folder a setting stands for: an empty setting is the example database.
std::string DatabaseFolderOf(const TUserSettings& Settings) {
    // The empty setting has to be caught before FolderSetting, which would turn it into "/", the
    // root of the file system.
    return Settings.DatabasePath.empty() ? ExampleDatabaseFolder() : FolderSetting(Settings.DatabasePath);
}

std::vector<std::string> NamesWithoutUntitled(const TColParameterSet& Collection) {
    std::vector<std::string> names;
    for (const std::string& name : Collection.GetNames())
        if (!SameText(name, "Untitled")) names.push_back(name);
    return names;
}

// Tries Wanted first and "Default" second, by exact comparison. With the names "Default" and
// "Fine", Wanted "Fine" selects 1 and an unknown name selects 0. When neither is in the list
// Selected stays -1, but the list is still enabled.
SetNameList ListSelecting(const std::vector<std::string>& Names, const std::string& Wanted) {
    SetNameList list{Names, -1, true};
    for (const std::string& name : {Wanted, std::string("Default")}) {
        const auto it = std::find(Names.begin(), Names.end(), name);
        if (it != Names.end()) {
            list.Selected = static_cast<int>(it - Names.begin());
            break;
        }
    }
    return list;
}

}  // namespace

void ResetUserSettingKeys(TUserSettings& Settings, std::string_view Section, std::initializer_list<std::string_view> Keys) {
    const SettingsStore empty;
    const auto wanted = [&](const UserSettingKey& key) {
        if (!SameText(key.Section, Section)) return false;
        // An empty Keys stands for the whole section, so a key added to that section later is
        // reset without a change at the caller.
        if (Keys.size() == 0) return true;
        return std::any_of(Keys.begin(), Keys.end(), [&](std::string_view k) { return SameText(k, key.Key); });
    };
    std::size_t found = 0;
    for (const UserSettingKey& key : UserSettingKeys())
        if (wanted(key)) {
            key.Read(Settings, empty);
            ++found;
        }
    // Each table key counts once, so a misspelled name, or one name given twice, makes found
    // smaller than Keys.size(). The test comes after the loop: the keys that did match have
    // already been reset when it fails.
    QV_ASSERT(Keys.size() == 0 ? found > 0 : found == Keys.size(),
              "ResetUserSettingKeys: unknown key in section " + std::string(Section));
}

std::string ToCommaText(const std::vector<std::string>& Items) {
    std::string text;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (i) text += ',';
        const std::string& item = Items[i];
        // An empty item needs its quotes when it is the only one: without them the text would be
        // empty and FromCommaText would read back no items instead of one.
        const bool quote = item.empty() || std::any_of(item.begin(), item.end(), [](char c) {
                               return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
                           });
        if (!quote) {
            text += item;
            continue;
        }
        text += '"';
        for (char c : item) {
            // A quote inside an item is written twice, so that the reader can tell it from the
            // closing one: c"d becomes "c""d".
            if (c == '"') text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

// Reads back what ToCommaText writes, and accepts looser text too. Outside quotes a blank
// separates items just as a comma does, so the text a b,c gives three items, while "a b",c gives
// two.
std::vector<std::string> FromCommaText(std::string_view Text) {
    std::vector<std::string> items;
    std::size_t i = 0;
    // Space and all control characters count as blank. The end of the text does not, so the loops
    // that skip blanks stop there.
    const auto blank = [&] { return i < Text.size() && static_cast<unsigned char>(Text[i]) <= ' '; };
    while (blank()) ++i;
    // At the top of each pass i stands on a character that is not blank. Every pass consumes at
    // least that one, be it a quote, a letter or a comma, so the loop ends for any input.
    while (i < Text.size()) {
        std::string item;
        if (Text[i] == '"') {
            ++i;
            // Inside quotes commas and blanks belong to the item. If the closing quote is missing,
            // the item takes the rest of the text.
            while (i < Text.size()) {
                if (Text[i] == '"') {
                    // Two quotes in a row stand for one quote in the item; a single one closes it.
                    if (i + 1 < Text.size() && Text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Text[i++];
            }
        } else {
            while (i < Text.size() && Text[i] != ',' && !blank()) item += Text[i++];
        }
        items.push_back(std::move(item));
        while (blank()) ++i;
        if (i < Text.size() && Text[i] == ',') {
            ++i;
            while (blank()) ++i;
            // A comma at the very end announces one more item, an empty one: "a," gives "a" and
            // "". The main loop would not add it, since no text is left.
            if (i >= Text.size()) items.emplace_back();
        }
    }
    return items;
}

FilteredField FilterFolderField(std::string_view Text, int Caret) { return Filter(Text, Caret, kFolderRemoved, true); }
FilteredField FilterUserNameField(std::string_view Text, int Caret) {
    return Filter(Text, Caret, kUserNameRemoved, false);
}

// An empty or blank text becomes "/", so a caller for whom empty has its own meaning must test for
// it first, as StoreGeneral does for the template folder. "/data" becomes "/data/", and a text
// that already ends in "/" gets no second one.
std::string FolderSetting(std::string_view Text) {
    std::string folder = Trim(Text);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

void AddToHistory(std::vector<std::string>& History, std::string_view Text) {
    // Only the trimming is applied here, not the final "/" of FolderSetting, so "/data" and
    // "/data/" count as two entries. New entries go to the end.
    const std::string item = Trim(Text);
    if (!item.empty() && std::find(History.begin(), History.end(), item) == History.end()) History.push_back(item);
}

bool IsOlderDatabaseVersion(std::string_view Version) {
    // "1.9" is older and "2.0" is not. The comparison runs only when the text could be read, so 0
    // is not taken for the version of an unreadable text.
    double version = 0;
    return TryStrToFloatPoint(Trim(Version), version) && version < 2.0;
}

// --- Peak hints ----------------------------------------------------------------------------------

void PeakHintList::Load(const TDynamicPeakItemsArray& Stored) {
    // Builds the list in two passes that share the listed test, so each column ends up in it
    // exactly once. Stored entries 3, 1, 3 give 3 and 1 ticked, then 0, 2, 4 and so on unticked.
    items_.clear();
    const auto listed = [this](EnmPeakListEntry e) {
        return std::any_of(items_.begin(), items_.end(), [e](const Item& i) { return i.Entry == e; });
    };
    // A stored value beyond the known columns is dropped, as is a repeated one.
    for (EnmPeakListEntry e : Stored)
        if (static_cast<int>(e) < kPeakListEntryCount && !listed(e)) items_.push_back({e, PeakListEntryName(e), true});
    for (int k = 0; k < kPeakListEntryCount; ++k) {
        const auto e = static_cast<EnmPeakListEntry>(k);
        if (!listed(e)) items_.push_back({e, PeakListEntryName(e), false});
    }
    selected_ = items_.empty() ? -1 : 0;
}

void PeakHintList::SetTicked(int Index, bool Ticked) {
    if (Index >= 0 && Index < static_cast<int>(items_.size())) items_[Index].Ticked = Ticked;
}

void PeakHintList::MoveSelected(int To) {
    // MoveUp on the first row passes -1 and MoveDown on the last row passes the item count; both
    // end here without a change. Otherwise the two rows swap places and the selection goes with
    // the moved item.
    if (!Valid() || To < 0 || To >= static_cast<int>(items_.size())) return;
    std::swap(items_[selected_], items_[To]);
    selected_ = To;
}

void PeakHintList::Move(int From, int To) {
    const int count = static_cast<int>(items_.size());
    if (From < 0 || From >= count) return;
    // To counts rows as they stand before the move, and the item lands in front of that row. The
    // item count itself is allowed and means the end of the list.
    To = std::clamp(To, 0, count);
    // A copy, because the insertion shifts the items, or moves them to new storage, while the
    // value is still needed.
    const Item item = items_[From];
    items_.insert(items_.begin() + To, item);
    // The insertion pushes the old item one row down when it happened at or above it. With A B C
    // D, Move(3, 1) gives A D B C D and row 4 is erased; Move(0, 2) gives A B A C D and row 0 is
    // erased.
    items_.erase(items_.begin() + (To <= From ? From + 1 : From));
    // Selected again by its name.
    for (int i = 0; i < count; ++i)
        if (items_[i].Name == item.Name) selected_ = i;
}

// Only the ticked entries are kept, so the places of the unticked ones are lost on storing: the
// next Load lists them in column order behind the ticked ones.
TDynamicPeakItemsArray PeakHintList::TickedEntries() const {
    TDynamicPeakItemsArray entries;
    for (const Item& item : items_)
        if (item.Ticked) entries.push_back(item.Entry);
    return entries;
}

// --- Loading ---------------------------------------------------------------------------------------

void ProgramSettingsForm::LoadPage(Page P, const TUserSettings& Settings, const SettingsStore& Store) {
    // Only the fields of page P are overwritten, so edits on the other pages survive when one page
    // is loaded again.
    TUserSettings& s = Shown;
    switch (P) {
        case pgSimulation:
            s.EtaParameter = Settings.EtaParameter;
            s.HwbParameter = Settings.HwbParameter;
            s.Start2Theta = Settings.Start2Theta;
            s.End2Theta = Settings.End2Theta;
            s.Step2Theta = Settings.Step2Theta;
            s.MaxCounts = Settings.MaxCounts;
            s.BackgroundCounts = Settings.BackgroundCounts;
            break;
        case pgGraphics:
            // The peak hints are edited in Hints, not in Shown; StoreGraphics takes them from
            // there as well.
            Hints.Load(Settings.GetPeakHintItems());
            for (int i = 0; i < kWheelColorCount; ++i) s.SetWheelColor(i, Settings.GetWheelColor(i));
            s.IPreviewColor = Settings.IPreviewColor;
            s.AngleDisplay = Settings.AngleDisplay;
            s.AngleDisplay2 = Settings.AngleDisplay2;
            s.UseEnhancedMetafiles = Settings.UseEnhancedMetafiles;
            s.RValueGraphics = Settings.RValueGraphics;
            s.ShowReflectionHints = Settings.ShowReflectionHints;
            s.PrintBlackOnWhite = Settings.PrintBlackOnWhite;
            s.CopyBlackOnWhite = Settings.CopyBlackOnWhite;
            s.ScrollbarSmallChange = Settings.ScrollbarSmallChange;
            s.ScrollbarLargeChange = Settings.ScrollbarLargeChange;
            s.CopyGraphics = Settings.CopyGraphics;
            break;
        case pgGeneral:
            s.FullUserName = Settings.FullUserName;
            s.PathToSystemFiles = Settings.PathToSystemFiles;
            s.TemplateDirectory = Settings.TemplateDirectory;
            SystemFolderHistory = FromCommaText(Settings.SystemFolders);
            TemplateFolderHistory = FromCommaText(Settings.TemplateFolders);
            s.ShowHints = Settings.ShowHints;
            s.ShowMultiLine = Settings.ShowMultiLine;
            s.GenerateBakFiles = Settings.GenerateBakFiles;
            s.AutoSave = Settings.AutoSave;
            s.AutoSaveTime = Settings.AutoSaveTime;
            s.ShowClosingAnimation = Settings.ShowClosingAnimation;
            s.NumberOfRecentFiles = Settings.NumberOfRecentFiles;
            s.PutInRecentFiles = Settings.PutInRecentFiles;
            s.NumberOfBackRedoSteps = Settings.NumberOfBackRedoSteps;
            s.ToolbarDrawStyle = Settings.ToolbarDrawStyle;
            break;
        case pgReferencePatterns:
            s.VisibleMatches = Settings.VisibleMatches;
            // The field shows the folder in use, so an empty setting appears as the folder of the
            // example database.
            DatabaseFolderText = DatabaseFolderOf(Settings);
            DatabaseFolderHistory = FromCommaText(Settings.DatabaseFolders);
            s.AllowDatabaseModification = Settings.AllowDatabaseModification;
            s.AdditionalView = Settings.AdditionalView;
            s.SearchMatchShowPattern = Settings.SearchMatchShowPattern;
            // Until this flag is set again, Ok takes the folder from the settings and
            // StoreReferencePatterns leaves DatabasePath as it is. An empty setting therefore
            // stays empty although the field shows a folder.
            DatabaseFolderChanged = false;
            break;
        case pgAutomaticProcessing:
            ReadAutomaticProcessingSetNames(*this, Store);
            s.DivSlitConversion = Settings.DivSlitConversion;
            s.DivSlitConversionParameterSetName = Settings.DivSlitConversionParameterSetName;
            // The settings hold one set name for both directions, and the mode tells whose it is.
            // With fixed to automatic and the set "Fine", FdsToAds remembers "Fine" and AdsToFds
            // starts with "Default".
            RememberedAdsToFds = s.DivSlitConversion == dcAutomaticToFixed ? s.DivSlitConversionParameterSetName : "Default";
            RememberedFdsToAds = s.DivSlitConversion == dcFixedToAutomatic ? s.DivSlitConversionParameterSetName : "Default";
            s.StepSizeInterpolation = Settings.StepSizeInterpolation;
            s.StepSizeInterpolationOnlyPSD = Settings.StepSizeInterpolationOnlyPSD;
            s.StepSizeInterpolationParameterSetName = Settings.StepSizeInterpolationParameterSetName;
            break;
        case kPageCount: break;
    }
}

void ProgramSettingsForm::LoadAll(const TUserSettings& Settings, const SettingsStore& Store) {
    for (Page p : {pgGraphics, pgGeneral, pgSimulation, pgReferencePatterns, pgAutomaticProcessing})
        LoadPage(p, Settings, Store);
}

SetNameList ProgramSettingsForm::ConversionSets(std::int32_t Mode) const {
    if (Mode == dcAutomaticToFixed) return ListSelecting(AdsToFdsNames, RememberedAdsToFds);
    if (Mode == dcFixedToAutomatic) return ListSelecting(FdsToAdsNames, RememberedFdsToAds);
    // Any mode other than the two directions gives no names, no selection and a disabled list.
    return {};
}

SetNameList ProgramSettingsForm::InterpolationSets(bool Execute, const std::string& Stored) const {
    if (!Execute) return {};
    return ListSelecting(InterpolationNames, Stored);
}

void ReadAutomaticProcessingSetNames(ProgramSettingsForm& Form, const SettingsStore& Store) {
    // The form keeps copies of the names only, so sets that are added to Store later appear after
    // the next call.
    Form.AdsToFdsNames = NamesWithoutUntitled(*TColPSConvertADSToFDS::Create(Store));
    Form.FdsToAdsNames = NamesWithoutUntitled(*TColPSConvertFDSToADS::Create(Store));
    Form.InterpolationNames = NamesWithoutUntitled(*TColPSInterpolatePSDStepSize::Create(Store));
}

// --- Storing ---------------------------------------------------------------------------------------

void ProgramSettingsForm::StoreSimulation(TUserSettings& Settings) const {
    // Ok compares End2Theta with Start2Theta and Step2Theta before this runs; another caller has
    // to do so itself.
    Settings.EtaParameter = Shown.EtaParameter;
    Settings.HwbParameter = Shown.HwbParameter;
    Settings.Start2Theta = Shown.Start2Theta;
    Settings.End2Theta = Shown.End2Theta;
    Settings.Step2Theta = Shown.Step2Theta;
    Settings.MaxCounts = Shown.MaxCounts;
    Settings.BackgroundCounts = Shown.BackgroundCounts;
}

void ProgramSettingsForm::StoreGraphics(TUserSettings& Settings) const {
    for (int i = 0; i < kWheelColorCount; ++i) Settings.SetWheelColor(i, Shown.GetWheelColor(i));
    Settings.IPreviewColor = Shown.IPreviewColor;
    Settings.AngleDisplay = IntToAngleScale(Shown.AngleDisplay);
    Settings.AngleDisplay2 = IntToAngleScale(Shown.AngleDisplay2);
    Settings.UseEnhancedMetafiles = Shown.UseEnhancedMetafiles;
    Settings.RValueGraphics = Shown.RValueGraphics;
    Settings.ShowReflectionHints = Shown.ShowReflectionHints;
    Settings.PrintBlackOnWhite = Shown.PrintBlackOnWhite;
    Settings.CopyBlackOnWhite = Shown.CopyBlackOnWhite;
    Settings.ScrollbarSmallChange = Shown.ScrollbarSmallChange;
    Settings.ScrollbarLargeChange = Shown.ScrollbarLargeChange;
    Settings.SetPeakHintItems(Hints.TickedEntries());
    Settings.CopyGraphics = IntToCopyGraphics(Shown.CopyGraphics);
}

void ProgramSettingsForm::StoreGeneral(TUserSettings& Settings) const {
    Settings.FullUserName = Trim(Shown.FullUserName);
    Settings.PathToSystemFiles = FolderSetting(Shown.PathToSystemFiles);
    // A cleared field stores no folder, which means the settings folder (not the file system's root).
    Settings.TemplateDirectory = Trim(Shown.TemplateDirectory).empty() ? std::string() : FolderSetting(Shown.TemplateDirectory);
    // The histories are written as they stand. Adding the current folder to them is up to the
    // caller, through AddToHistory.
    Settings.SystemFolders = ToCommaText(SystemFolderHistory);
    Settings.TemplateFolders = ToCommaText(TemplateFolderHistory);
    Settings.ShowHints = Shown.ShowHints;
    Settings.ShowMultiLine = Shown.ShowMultiLine;
    Settings.GenerateBakFiles = Shown.GenerateBakFiles;
    Settings.AutoSave = Shown.AutoSave;
    Settings.AutoSaveTime = Shown.AutoSaveTime;
    Settings.ShowClosingAnimation = Shown.ShowClosingAnimation;
    Settings.NumberOfRecentFiles = Shown.NumberOfRecentFiles;
    Settings.PutInRecentFiles = Shown.PutInRecentFiles;
    Settings.NumberOfBackRedoSteps = Shown.NumberOfBackRedoSteps;
    Settings.ToolbarDrawStyle = IntToToolbarDrawStyle(Shown.ToolbarDrawStyle);
}

bool ProgramSettingsForm::StoreReferencePatterns(TUserSettings& Settings, TReferenceDatabase& Database) {
    if (DatabaseFolderChanged) {
        const std::string folder = FolderSetting(DatabaseFolderText);
        // The path is written before the folder is tested, so after a false return Settings
        // already names the new folder. Ok tests the same folder beforehand, and also tries to
        // open it, because Open can throw.
        Settings.DatabasePath = folder;
        if (!ReferenceDatabaseExists(folder)) return false;
        Database.SetDatabaseName(folder);
        Database.Open();
    }
    Settings.DatabaseFolders = ToCommaText(DatabaseFolderHistory);
    Settings.AllowDatabaseModification = Shown.AllowDatabaseModification;
    // One tick on the page drives both settings, so they are equal after every store.
    Settings.ShowDataInEditMode = Shown.AllowDatabaseModification;
    Settings.VisibleMatches = Shown.VisibleMatches;
    Settings.AdditionalView = Shown.AdditionalView;
    Settings.SearchMatchShowPattern = Shown.SearchMatchShowPattern;
    // An older database found there gets its warning.
    if (ReferenceDatabaseExists(Database.GetDatabaseName()) && IsOlderDatabaseVersion(Database.GetDatabaseVersion()) &&
        OldDatabaseWarning)
        OldDatabaseWarning(*this);
    return true;
}

void ProgramSettingsForm::StoreAutomaticProcessing(TUserSettings& Settings) const {
    // The mode and the set name belong together, since LoadPage uses the mode to decide which
    // direction the name is for. The two remembered names are not stored; the name of the chosen
    // direction must be in Shown.
    Settings.DivSlitConversion = IntToDivSlitConversion(Shown.DivSlitConversion);
    Settings.DivSlitConversionParameterSetName = Shown.DivSlitConversionParameterSetName;
    Settings.StepSizeInterpolation = Shown.StepSizeInterpolation;
    Settings.StepSizeInterpolationOnlyPSD = Shown.StepSizeInterpolationOnlyPSD;
    Settings.StepSizeInterpolationParameterSetName = Shown.StepSizeInterpolationParameterSetName;
}

ProgramSettingsForm::OkResult ProgramSettingsForm::Ok(TUserSettings& Settings, TReferenceDatabase& Database) {
    // The range has to span ten steps: with a start of 10 and a step of 0.02 the limit is 10.2, so
    // an end of 10.1 is refused and 10.5 passes.
    if (Shown.End2Theta < Shown.Start2Theta + 10 * Shown.Step2Theta) {
        // The literal is split after \xB0 because a hex escape takes in every hex digit that
        // follows, and the "2" of "2Th." would become part of it.
        ShowWarning("Simulation: End[\xB0" "2Th.] must be larger than Start[\xB0" "2Th.] + (10 * Step size[\xB0" "2Th.]).");
        return OkResult::StaySimulation;
    }
    // A folder without a database is refused before anything is stored: a Cancel after the refusal
    // must not leave the program pointing at a folder it cannot search.
    const std::string folder = DatabaseFolderChanged ? FolderSetting(DatabaseFolderText) : DatabaseFolderOf(Settings);
    if (!ReferenceDatabaseExists(folder)) {
        ShowError(FillRes(Res::DbFolderDoesntContain, {FolderSetting(DatabaseFolderText), "a reference database"}));
        return OkResult::StayReferencePatterns;
    }
    // So is a database that cannot be opened (a damaged or truncated file): the nine files are
    // there, but nothing could be searched in it.
    if (const std::string error = DatabaseOpenError(folder); !error.empty()) {
        ShowError(error);
        return OkResult::StayReferencePatterns;
    }
    // Every check that can refuse the input comes before this point, so the pages are stored
    // together or not at all.
    StoreSimulation(Settings);
    StoreGraphics(Settings);
    StoreGeneral(Settings);
    // The result is not needed, as the folder was tested above. The call may run
    // OldDatabaseWarning, which can set OldDatabaseAccepted, and the test at the end relies on
    // that.
    StoreReferencePatterns(Settings, Database);
    StoreAutomaticProcessing(Settings);
    Database.SetDatabaseName(folder);
    // A version that is not a number counts as not older.
    if (OldDatabaseAccepted || !IsOlderDatabaseVersion(Database.GetDatabaseVersion()) || !OldDatabaseWarning)
        return OkResult::Close;
    // The settings are already stored here; only the dialog stays open, because the warning about
    // the older database was not accepted.
    return OkResult::StayOpen;
}

// --- Resets ----------------------------------------------------------------------------------------

void ProgramSettingsForm::ResetSimulation(TUserSettings& Settings) {
    // These keys match the fields that LoadPage and StoreSimulation handle, so a new field on the
    // page needs its key here too.
    ResetUserSettingKeys(Settings, "Configuration",
                         {"ETA Parameter", "HWB Parameter", "Start 2Theta", "End 2Theta", "Step 2Theta", "Max Counts",
                          "Background Counts"});
}

void ProgramSettingsForm::ResetGraphics(TUserSettings& Settings) {
    // One call covers one section, hence the two calls. The wheel colors are spelled out one by
    // one, so a change of kWheelColorCount has to be followed here. "Show View Tabset" is reset as
    // well, though LoadPage does not load it with this page.
    ResetUserSettingKeys(Settings, "Configuration",
                         {"Wheel color 0", "Wheel color 1", "Wheel color 2", "Wheel color 3", "Wheel color 4",
                          "Wheel color 5", "Wheel color 6", "Wheel color 7", "Copy graphics"});
    // Both read-outs go back to their defaults (the second one too).
    ResetUserSettingKeys(Settings, "Graphics",
                         {"IPreview Color", "Angle display", "Angle display2", "Use enhanced metafiles",
                          "R-value graphics", "Show reflection hints", "Print black on white", "Copy black on white",
                          "Scrollbar small change", "Scrollbar large change", "Peak hint items", "Show View Tabset"});
}

void ProgramSettingsForm::ResetGeneral(TUserSettings& Settings) {
    // The folder histories are not among the keys and survive a reset.
    ResetUserSettingKeys(Settings, "Configuration",
                         {"Full User Name", "Path to system files", "Template Directory", "Show Hints", "Show Multi Line",
                          "Generate .BAK Files", "Auto save", "Auto save time", "Show closing animation",
                          "Number of Recent Files", "Put in Recent Files", "Number of Back/Redo steps",
                          "Input validation"});
}

void ProgramSettingsForm::ResetReferencePatterns(TUserSettings& Settings) {
    // "Show data in edit mode" goes together with "Allow database modification", as it does in
    // StoreReferencePatterns.
    ResetUserSettingKeys(Settings, "Search / Match",
                         {"Database path", "Visible matches", "Allow database modification", "Show data in edit mode",
                          "Additional view", "Show pattern", "Search case sensitive", "Search in mineral field"});
}

void ProgramSettingsForm::ResetAutomaticProcessing(TUserSettings& Settings) {
    ResetUserSettingKeys(Settings, "Automatic Processing", {});
}

bool ProgramSettingsForm::ResetAll(TUserSettings& Settings) {
    if (AskQuestion("Do you really want to overwrite all personal settings ?", mbYes | mbNo, mbNo) != mbYes) return false;
    // Both folders are taken from the fields and not from Settings, so a folder typed but not yet
    // stored is kept and becomes the setting.
    const std::string systemFiles = Shown.PathToSystemFiles;
    const std::string database = DatabaseFolderText;
    ResetGeneral(Settings);
    ResetGraphics(Settings);
    ResetSimulation(Settings);
    ResetReferencePatterns(Settings);
    ResetAutomaticProcessing(Settings);
    // This must follow the resets, which put the defaults into these same two settings.
    Settings.PathToSystemFiles = FolderSetting(systemFiles);
    Settings.DatabasePath = FolderSetting(database);
    return true;
}

// --- Database summary ------------------------------------------------------------------------------

std::string DatabaseOpenError(const std::string& Folder) {
    // A database object of its own, so that the one the program is using is neither closed nor
    // pointed elsewhere by the trial.
    TReferenceDatabase probe;
    probe.SetDatabaseName(Folder);
    try {
        probe.Open();
        probe.Close();
    } catch (const std::exception& e) {
        // The text of the exception is the answer; the callers show it as their error message and
        // take an empty text as success.
        return e.what();
    }
    return {};
}

std::string ProgramSettingsForm::DatabaseSummary(TReferenceDatabase& Database) {
    const std::pair<const char*, std::string> lines[] = {
        {"Database version", Database.GetDatabaseVersion()},
        {"ICDD Database name", Database.GetDatabaseIdentifier()},
        {"Total number of Reference Patterns", std::to_string(Database.GetNoOfPatterns())},
        {"Number of User Reference Patterns", std::to_string(Database.GetNoOfUserPatterns())},
        {"Number of Subfiles", std::to_string(Database.GetNoOfSubfiles())},
        {"Read-only Attribute set", Database.HasReadOnlyFiles() ? "Yes" : "No"},
    };
    std::string text;
    for (const auto& [caption, value] : lines) {
        // The line break goes in front of each line but the first, so the text does not end with
        // one.
        if (!text.empty()) text += '\n';
        text += std::string(caption) + ": " + value;
    }
    return text;
}

void ProgramSettingsForm::ShowDatabaseProperties(TUserSettings& Settings, TReferenceDatabase& Database) {
    // The field counts here whether or not DatabaseFolderChanged is set.
    const std::string folder = FolderSetting(DatabaseFolderText);
    // Only a folder that holds a database becomes the setting: a look at a wrong folder must not
    // leave the program without its database when the dialog is then cancelled.
    if (!ReferenceDatabaseExists(folder)) {
        ShowWarning("No Reference database in folder: " + folder);
        return;
    }
    if (const std::string error = DatabaseOpenError(folder); !error.empty()) {
        ShowError(error);
        return;
    }
    // This takes effect at once, so a later Cancel does not bring the former folder back.
    // DatabaseFolderChanged keeps its value, and a following OK handles the folder as it would
    // have without this call.
    Settings.DatabasePath = folder;
    Database.SetDatabaseName(folder);
    Message m;
    m.kind = MsgKind::Information;
    m.text = DatabaseSummary(Database);
    m.helpContext = 85040;
    GetNotifier().Ask(m);
}

}  // namespace qv

#pragma once
// The rules of the Program Settings dialog: five pages of program-wide preferences, their resets,
// the checks of OK, the folder fields with their history lists and character filters, the list
// of peak hints, the choice of conversion and interpolation sets, the database summary, and the
// three rules of the database conversion panel that the dialog drives itself.
//
// The form keeps what the pages show in Shown (a copy of the user settings whose page fields the
// window edits) and a few lists beside it; Store* write a page back. Resets write the defaults
// into the user settings at once and the window reloads the page from there.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "core/UserSettings.h"

namespace qv {

class SettingsStore;
class TReferenceDatabase;

// Puts the default of each named key of Section (every key of Section when Keys is empty) into
// Settings, as a load from an empty store would. A key name the table does not know is a defect
// (AssertionFailure).
void ResetUserSettingKeys(TUserSettings& Settings, std::string_view Section, std::initializer_list<std::string_view> Keys);

// The lists of folders as the settings keep them: comma text, an entry holding a blank, a comma
// or a quote written in quotes (quotes doubled).
std::string ToCommaText(const std::vector<std::string>& Items);
std::vector<std::string> FromCommaText(std::string_view Text);

// The character filters of the text fields: every character outside the printable ASCII range
// and each of * \ ; < = > ? ` | goes from a folder field (this system's separator "/" stays);
// the user name loses * / ; < = > ? ` | : and \. Caret is the caret position before filtering;
// when anything was removed it moves back by one (never below 0).
struct FilteredField {
    std::string Text;
    int Caret = 0;
    bool Changed = false;
};
FilteredField FilterFolderField(std::string_view Text, int Caret);
FilteredField FilterUserNameField(std::string_view Text, int Caret);

// A folder text as stored: trimmed, with a final "/".
std::string FolderSetting(std::string_view Text);

// Adds the trimmed Text to a history list unless it is empty or already there (exact comparison).
void AddToHistory(std::vector<std::string>& History, std::string_view Text);

// True when a database version text reads as a number below 2.0; a text that is not a number
// counts as not older.
bool IsOlderDatabaseVersion(std::string_view Version);

// Why the reference database in Folder cannot be opened (damaged or truncated files, a wrong
// subfile list); empty when it opens.
std::string DatabaseOpenError(const std::string& Folder);

// The list of peak hints on the Graphics page: every peak-list column once, the ticked ones shown
// in the status bar and hints in list order.
class PeakHintList {
public:
    struct Item {
        EnmPeakListEntry Entry;
        std::string Name;
        bool Ticked = false;
    };
    // The stored items ticked and in stored order, then the other columns unticked in column
    // order; the first item selected.
    void Load(const TDynamicPeakItemsArray& Stored);
    const std::vector<Item>& Items() const { return items_; }
    int Selected() const { return selected_; }
    void Select(int Index) { selected_ = Index >= 0 && Index < static_cast<int>(items_.size()) ? Index : -1; }
    void Show() { SetTick(true); }
    void Hide() { SetTick(false); }
    void SetTicked(int Index, bool Ticked);
    void MoveUp() { MoveSelected(selected_ - 1); }
    void MoveDown() { MoveSelected(selected_ + 1); }
    // A drag: the item From goes to row To (at most the item count), keeping its tick, and stays
    // selected.
    void Move(int From, int To);
    // The buttons' states: Show for an unticked selection, Hide for a ticked one, Up unless the
    // first, Down unless the last; all off without a selection.
    bool CanShow() const { return Valid() && !items_[selected_].Ticked; }
    bool CanHide() const { return Valid() && items_[selected_].Ticked; }
    bool CanMoveUp() const { return Valid() && selected_ > 0; }
    bool CanMoveDown() const { return Valid() && selected_ + 1 < static_cast<int>(items_.size()); }
    // The ticked entries in list order.
    TDynamicPeakItemsArray TickedEntries() const;

private:
    bool Valid() const { return selected_ >= 0 && selected_ < static_cast<int>(items_.size()); }
    void SetTick(bool Ticked) {
        if (Valid()) items_[selected_].Ticked = Ticked;
    }
    void MoveSelected(int To);
    std::vector<Item> items_;
    int selected_ = -1;
};

// A list of parameter-set names on the Automatic Processing page.
struct SetNameList {
    std::vector<std::string> Names;
    int Selected = -1;
    bool Enabled = false;
};

class ProgramSettingsForm {
public:
    enum Page { pgSimulation, pgGraphics, pgGeneral, pgReferencePatterns, pgAutomaticProcessing, kPageCount };

    // The page fields as the window shows them.
    TUserSettings Shown;
    PeakHintList Hints;
    std::vector<std::string> SystemFolderHistory, TemplateFolderHistory, DatabaseFolderHistory;
    std::string DatabaseFolderText;  // the database folder field
    bool DatabaseFolderChanged = false;
    bool OldDatabaseAccepted = false;
    // The names of the conversion and interpolation sets (without "Untitled"), read at load.
    std::vector<std::string> AdsToFdsNames, FdsToAdsNames, InterpolationNames;
    // The set names remembered for the two conversion directions.
    std::string RememberedAdsToFds, RememberedFdsToAds;
    // The older-database warning (it may set OldDatabaseAccepted); without one an older database
    // is accepted as it is.
    std::function<void(ProgramSettingsForm&)> OldDatabaseWarning;

    // Loads one page, or all five (Graphics, General, Simulation, Reference Patterns, Automatic
    // Processing, in that order), from Settings.
    // The automatic-processing page lists the conversion and interpolation sets stored in Store.
    void LoadPage(Page P, const TUserSettings& Settings, const SettingsStore& Store);
    void LoadAll(const TUserSettings& Settings, const SettingsStore& Store);

    // The conversion-set list for a conversion mode (0 none, 1 automatic to fixed, 2 fixed to
    // automatic): empty and disabled for none, else that direction's names with the remembered
    // name (else "Default") selected.
    SetNameList ConversionSets(std::int32_t Mode) const;
    // The interpolation-set list: filled and enabled only while interpolation is on.
    SetNameList InterpolationSets(bool Execute, const std::string& Stored) const;

    // The writes of OK, page by page.
    void StoreSimulation(TUserSettings& Settings) const;
    void StoreGraphics(TUserSettings& Settings) const;
    void StoreGeneral(TUserSettings& Settings) const;
    // False when the database folder changed to one without a database: nothing more of the page
    // is stored then. Otherwise the database follows the folder and the rest is stored.
    bool StoreReferencePatterns(TUserSettings& Settings, TReferenceDatabase& Database);
    void StoreAutomaticProcessing(TUserSettings& Settings) const;

    // OK: the simulation check, the five pages stored, the database checks. Close, or the page the
    // dialog stays on (its message shown).
    enum class OkResult { Close, StaySimulation, StayReferencePatterns, StayOpen };
    OkResult Ok(TUserSettings& Settings, TReferenceDatabase& Database);

    // The page resets: the defaults into Settings at once (the window then reloads the page).
    static void ResetSimulation(TUserSettings& Settings);
    static void ResetGraphics(TUserSettings& Settings);
    static void ResetGeneral(TUserSettings& Settings);
    static void ResetReferencePatterns(TUserSettings& Settings);
    static void ResetAutomaticProcessing(TUserSettings& Settings);
    // "Reset All to &Default": asks first; on Yes every page is reset, the system-files and
    // database folder fields shown now are kept, and true is returned (the window reloads all).
    bool ResetAll(TUserSettings& Settings);

    // "Database &Properties...": the folder field becomes "Database path" at once; the summary of
    // the database there is shown, or a warning when the folder holds none.
    void ShowDatabaseProperties(TUserSettings& Settings, TReferenceDatabase& Database);
    // The summary lines of an open database.
    static std::string DatabaseSummary(TReferenceDatabase& Database);

    // The database conversion panel: the installed products' names (none: the PDF4 tab disabled
    // and the PDF2 tab shown) and when the start button is enabled.
    static bool Pdf4Enabled(const std::vector<std::string>& InstalledProducts) { return !InstalledProducts.empty(); }
    static bool StartConversionEnabled(bool Pdf2TabActive, bool Pdf4ListEnabled) { return Pdf2TabActive || Pdf4ListEnabled; }
};

// The names of the sets of the conversion and interpolation collections stored in Store, without
// "Untitled".
void ReadAutomaticProcessingSetNames(ProgramSettingsForm& Form, const SettingsStore& Store);

}  // namespace qv

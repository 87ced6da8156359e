/*
 * Moves the program's settings between one in-memory object and a store of sections and keys. A
 * single table of key descriptors, each with its section, key text, default and field accessor,
 * drives reading, writing and the search for stored values that had to be replaced. Recent files
 * and the autosave record vary in length, so they are handled by hand beside the table. A run sets
 * the temporary folder, loads, keeps a copy of what was loaded for later comparison, and at its
 * end saves, clears autosaved documents and frees the instance. Loading takes the autosave record
 * out of the store, so it survives only if it is explicitly kept.
 */
#include "core/UserSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include "core/Clock.h"
#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"

namespace qv {

// These texts are the first part of the stored key names ("Main graphics left"), and a pane's
// position here is also its index in PaneLayouts. Changing a text makes stored layouts unfindable;
// changing the order hands each layout to another pane.
const char* const kPaneNames[kPaneCount] = {"Main graphics",   "Secondary graphics", "Page control",
                                            "Reflection list", "Measurement list",   "Pattern list",
                                            "Anchor scan data"};

namespace {

// These sections have no entry in the key table because their number of entries varies; ReadFrom,
// WriteTo and the autosave methods address them directly.
constexpr const char* kRecentFileSection = "Recent File List";
constexpr const char* kAutoSaveSection = "AutoSave";
constexpr const char* kAutoSaveCountKey = "Number Temp Files";
constexpr const char* kAutoSaveFolderKey = "Temp Folder";
// The autosave records one document per open window; a larger stored count is not one of ours
// and is cut, so that neither the recovery offer nor the clean-up runs away.
constexpr std::int32_t kMaxAutoSaveFiles = 1000;

// Returns the holder and not the object, so that the code for the program's end can see that no
// settings exist without creating them. GetUserSettings is the one that fills an empty holder.
std::unique_ptr<TUserSettings>& Instance() {
    static std::unique_ptr<TUserSettings> instance;
    return instance;
}

// --- Key builders -------------------------------------------------------------------------------
// `field` is an accessor of the field (QV_FIELD below); `index` is passed to it.

using Storage = UserSettingKey::Storage;

// Kind decides which accessor and which store call Read and Write use; Type only describes the
// value. A colour, for instance, has Type Colour but Kind Int. The caller must set the accessor
// that belongs to Kind, because Read and Write call it without a check.
UserSettingKey MakeKey(const std::string& section, const std::string& key, SettingType type, Storage kind, int index) {
    UserSettingKey k;
    k.Section = section;
    k.Key = key;
    k.Type = type;
    k.Kind = kind;
    k.Index = index;
    return k;
}

// The accessor is a plain function pointer, so a lambda given here cannot capture anything. What
// it would capture, such as a pane number, travels in `index` and is handed back on each access.
UserSettingKey BoolKey(const std::string& section, const std::string& key, bool def,
                       bool& (*field)(TUserSettings&, int), int index = 0) {
    UserSettingKey k = MakeKey(section, key, SettingType::Boolean, Storage::Bool, index);
    k.BoolField = field;
    k.BoolDefault = def;
    return k;
}

UserSettingKey IntKey(const std::string& section, const std::string& key, std::int32_t def,
                      std::int32_t& (*field)(TUserSettings&, int), int index = 0,
                      SettingType type = SettingType::Integer) {
    UserSettingKey k = MakeKey(section, key, type, Storage::Int, index);
    k.IntField = field;
    k.IntDefault = def;
    return k;
}

// A colour is stored exactly like an integer; only the Type differs.
UserSettingKey ColourKey(const std::string& section, const std::string& key, std::int32_t def,
                         std::int32_t& (*field)(TUserSettings&, int), int index = 0) {
    return IntKey(section, key, def, field, index, SettingType::Colour);
}

// 32-bit reals are written as the decimal they show ("1.54059800" for 1.540598f).
UserSettingKey FloatKey(const std::string& section, const std::string& key, float def,
                        float& (*field)(TUserSettings&, int), int index = 0) {
    UserSettingKey k = MakeKey(section, key, SettingType::Float, Storage::Float, index);
    k.FloatField = field;
    k.FloatDefault = def;
    return k;
}

UserSettingKey StringKey(const std::string& section, const std::string& key, const char* def,
                         std::string& (*field)(TUserSettings&, int)) {
    UserSettingKey k = MakeKey(section, key, SettingType::String, Storage::String, 0);
    k.StringField = field;
    k.StringDefault = def;
    return k;
}

// The default is asked for each time it is needed and not when the table is built, so it can
// depend on folders known only at run time. In DefaultText the function wins over the empty
// StringDefault set here.
UserSettingKey StringKey(const std::string& section, const std::string& key, std::string (*def)(),
                         std::string& (*field)(TUserSettings&, int)) {
    UserSettingKey k = StringKey(section, key, "", field);
    k.StringDefaultOf = def;
    return k;
}

// Font names are stored followed by as many blanks as they have characters and read trimmed.
UserSettingKey FontNameKey(const std::string& section, const std::string& key, const char* def,
                           std::string& (*field)(TUserSettings&, int), int index) {
    UserSettingKey k = MakeKey(section, key, SettingType::String, Storage::FontName, index);
    k.StringField = field;
    k.StringDefault = def;
    return k;
}

// A code goes through its conversion; a stored value the conversion refuses gives the default.
UserSettingKey CodeKey(const std::string& section, const std::string& key, std::int32_t def,
                       std::int32_t (*get)(const TUserSettings&), void (*set)(TUserSettings&, std::int32_t)) {
    UserSettingKey k = MakeKey(section, key, SettingType::Code, Storage::Code, 0);
    k.GetCode = get;
    k.SetCode = set;
    k.IntDefault = def;
    return k;
}

// The 0 passed on is only a placeholder: once IntDefaultOf is set, Read and DefaultText call it
// and ignore IntDefault.
UserSettingKey CodeKey(const std::string& section, const std::string& key, std::int32_t (*def)(),
                       std::int32_t (*get)(const TUserSettings&), void (*set)(TUserSettings&, std::int32_t)) {
    UserSettingKey k = CodeKey(section, key, 0, get, set);
    k.IntDefaultOf = def;
    return k;
}

// A list key: the field from a text and its text; a stored text the field refuses gives the
// default text.
UserSettingKey ListKey(const std::string& section, const std::string& key, std::string def,
                       bool (*fromText)(TUserSettings&, int, std::string_view),
                       std::string (*textOf)(const TUserSettings&, int), int index = 0) {
    UserSettingKey k = MakeKey(section, key, SettingType::List, Storage::List, index);
    k.ListFromText = fromText;
    k.TextOfList = textOf;
    k.StringDefault = std::move(def);
    return k;
}

// Used as the conversion of a code key, so the exception makes Read fall back to the key's
// default. Zero is allowed and means no list. The upper bound matters because ReadFrom uses the
// accepted number as the end of its loop over File1, File2 and so on, while filling recentFiles_.
std::int32_t RecentFileCountCode(std::int32_t n) {
    if (n < 0 || n > kMaxRecentFiles) throw Exception("Number of Recent Files out of range");
    return n;
}

// --- Lists ------------------------------------------------------------------------------------
// A list is a text of integers, each closed by ";". The reader takes one element at a time while
// more than one character of text remains, so a last element of one character without its ";"
// is left out; any element that is not a decimal integer makes the list unusable.

std::optional<TDynamicIntegerarray> ParseList(std::string_view text) {
    TDynamicIntegerarray values;
    // "1;22;" gives {1, 22}. "1;22" is refused, since "22" is still longer than one character and
    // has no ";", whereas "1;2" gives {1}. An empty text never enters the loop and gives an empty
    // list, which counts as usable and not as refused.
    while (text.size() > 1) {
        const std::size_t end = text.find(';');
        if (end == std::string_view::npos) return std::nullopt;
        std::int32_t value = 0;
        // Blanks around a number are accepted, so "0; 30;" reads like "0;30;". One bad element
        // discards what was collected before it.
        if (!TryStrToInt(Trim(text.substr(0, end)), value)) return std::nullopt;
        values.push_back(value);
        text.remove_prefix(end + 1);
    }
    return values;
}

// Closes the last element too, as ParseList needs: {0, 30} becomes "0;30;". An empty list becomes
// an empty text, which reads back as an empty list.
std::string ListText(const TDynamicIntegerarray& values) {
    std::string text;
    for (const std::int32_t v : values) text += IntToStr(v) + ";";
    return text;
}

// The stored list holds the numeric values of these enumerators, so renumbering the enumeration
// changes what existing files mean. These lists are built at program start and BuildKeys reads
// them, so the key table must not be requested from the static initialisation of another source
// file.
const TDynamicIntegerarray kDefaultPeakHintItems = {peAngle, peHeightCTS, peFwhm, peDSpacing};
// Column index and width alternate: column 0 is 30 wide, columns 1 to 6 are 100 wide. The
// alpha-beta list below has the same form but ends at column 5.
const TDynamicIntegerarray kDefaultBraggColumns = {0, 30, 1, 100, 2, 100, 3, 100, 4, 100, 5, 100, 6, 100};
const TDynamicIntegerarray kDefaultAlphaBetaColumns = {0, 30, 1, 100, 2, 100, 3, 100, 4, 100, 5, 100};

// Peak-list codes; a code outside the enumeration makes the list unusable.
std::optional<TDynamicPeakItemsArray> PeakItemsFromList(const std::optional<TDynamicIntegerarray>& list) {
    // A list that could not be parsed passes through as "no value", so the caller tests once for
    // both kinds of refusal. An empty list is a value and gives no items.
    if (!list) return std::nullopt;
    TDynamicPeakItemsArray items;
    for (const std::int32_t code : *list) {
        if (code < 0 || code >= kPeakListEntryCount) return std::nullopt;
        items.push_back(static_cast<EnmPeakListEntry>(code));
    }
    return items;
}

// Pairs of column index and width; an incomplete pair makes the list unusable.
bool SplitColumnPairs(const std::optional<TDynamicIntegerarray>& list, TDynamicIntegerarray& columns,
                      TDynamicIntegerarray& widths) {
    // The check comes before the outputs are touched, so a refused list leaves the present columns
    // as they were. {0, 30, 1, 100} is split into columns {0, 1} and widths {30, 100}; an empty
    // list is accepted and clears both.
    if (!list || list->size() % 2 != 0) return false;
    columns.clear();
    widths.clear();
    for (std::size_t i = 0; i < list->size(); i += 2) {
        columns.push_back((*list)[i]);
        widths.push_back((*list)[i + 1]);
    }
    return true;
}

// The inverse of SplitColumnPairs. It stops at the shorter of the two arrays, so the result has an
// even length and can be split again; a column without a width is not stored.
TDynamicIntegerarray JoinColumnPairs(const TDynamicIntegerarray& columns, const TDynamicIntegerarray& widths) {
    TDynamicIntegerarray list;
    for (std::size_t i = 0; i < columns.size() && i < widths.size(); ++i) {
        list.push_back(columns[i]);
        list.push_back(widths[i]);
    }
    return list;
}

// Without the section there is nothing to recover and the count is 0. A section that lacks the
// count key, or whose count is not readable, stands for 5 documents. Other values are cut to the
// range, so -3 becomes 0 and 5000 becomes 1000.
std::int32_t AutoSaveCountOf(const SettingsStore& store) {
    if (!store.SectionExists(kAutoSaveSection)) return 0;
    return std::clamp(store.ReadInteger(kAutoSaveSection, kAutoSaveCountKey, 5), 0, kMaxAutoSaveFiles);
}

}  // namespace

// --- The key table --------------------------------------------------------------------------------

// The accessor of a field, and the two of a code (through its conversion).
#define QV_FIELD(expr) [](TUserSettings& s, int) -> auto& { return s.expr; }
// Expands to two lambdas with a comma between them, so one use fills both the `get` and the `set`
// parameter of CodeKey. The setter assigns only after `convert` has returned, so a conversion that
// throws leaves the field unchanged. The cast goes to the field's own type, which lets the same
// macro serve enumerations and integers.
#define QV_CODE(expr, convert)                                                            \
    [](const TUserSettings& s) { return static_cast<std::int32_t>(s.expr); },           \
        [](TUserSettings& s, std::int32_t v) {                                          \
            s.expr = static_cast<std::remove_reference_t<decltype(s.expr)>>(convert(v)); \
        }

// Section and key texts are the names by which values are looked up, so an edited text leaves the
// old value unfound and the default in its place. Table order is the order of reading, of writing
// and of the lines in the reset message. The lambdas are written inside a member function because
// some of them reach fields that need a member's access.
std::vector<UserSettingKey> TUserSettings::BuildKeys() {
    std::vector<UserSettingKey> keys;
    auto add = [&keys](UserSettingKey key) { keys.push_back(std::move(key)); };

    std::string sec = "Dockable windows";
    add(IntKey(sec, "Identified patterns panel height", 110, QV_FIELD(IdentifiedPatternsPanelHeight)));
    add(BoolKey(sec, "Lock panes", true, QV_FIELD(LockPanes)));
    add(IntKey(sec, "Active page index", 0, QV_FIELD(ActivePageIndex)));
#define QV_PANE(member) [](TUserSettings& s, int i) -> auto& { return s.PaneLayouts[static_cast<std::size_t>(i)].member; }
    // Each pane gets six keys, and `i` goes into the descriptor as its index, which QV_PANE uses
    // to pick the element of PaneLayouts. With i = 2 the first key is "Page control left".
    for (int i = 0; i < kPaneCount; ++i) {
        const std::string pane = kPaneNames[i];
        add(IntKey(sec, pane + " left", 0, QV_PANE(Left), i));
        add(IntKey(sec, pane + " top", 0, QV_PANE(Top), i));
        add(IntKey(sec, pane + " width", 100, QV_PANE(Width), i));
        add(IntKey(sec, pane + " height", 0, QV_PANE(Height), i));
        add(BoolKey(sec, pane + " floating", false, QV_PANE(Floating), i));
        add(BoolKey(sec, pane + " visible", true, QV_PANE(Visible), i));
    }
#undef QV_PANE

    add(IntKey("Adjust to Anchor", "Page Index", 0, QV_FIELD(AdjustToAnchorPageIndex)));

    sec = "Show Pattern";
    add(CodeKey(sec, "Intensity Scale", 1, QV_CODE(PatternIntensityScale, IntToIntensityScale)));
    add(CodeKey(sec, "Angle Scale", 2, QV_CODE(PatternAngleScale, IntToAngleScale)));
    add(BoolKey(sec, "Show Peaks", true, QV_FIELD(PatternShowPeaks)));
    add(BoolKey(sec, "Wavelength from Document", true, QV_FIELD(PatternWavelengthFromDocument)));
    add(FloatKey(sec, "Wavelength", 1.540598f, QV_FIELD(PatternWavelength)));

    sec = "Configuration";
    add(BoolKey(sec, "Batch Save As XRDML", false, QV_FIELD(BatchSaveAsXRDML)));
    add(StringKey(sec, "Template Folders", "", QV_FIELD(TemplateFolders)));
    add(StringKey(sec, "System Folders", "", QV_FIELD(SystemFolders)));
    add(StringKey(sec, "Database Folders", "", QV_FIELD(DatabaseFolders)));
    // The lambda converts to a function pointer, which selects the CodeKey overload with a default
    // computed on demand.
    add(CodeKey(sec, "Toolbar draw style", [] { return static_cast<std::int32_t>(DefaultToolbarDrawStyle()); },
                QV_CODE(ToolbarDrawStyle, IntToToolbarDrawStyle)));
    add(StringKey(sec, "Graphics Printer", "", QV_FIELD(GraphicsPrinter)));
    add(StringKey(sec, "List Printer", "", QV_FIELD(ListPrinter)));
    add(BoolKey(sec, "List Print Orientation", true, QV_FIELD(ListPrintOrientation)));
    add(StringKey(sec, "Template Directory", GetDefaultTemplateFolder, QV_FIELD(TemplateDirectory)));
    add(CodeKey(sec, "Copy graphics", 0, QV_CODE(CopyGraphics, IntToCopyGraphics)));
    add(BoolKey(sec, "Print Header", true, QV_FIELD(PrintHeader)));
    add(BoolKey(sec, "Print Footer", true, QV_FIELD(PrintFooter)));
#define QV_FONT(member) [](TUserSettings& s, int header) -> auto& { return (header ? s.HeaderFont : s.FooterFont).member; }
    // The index is a choice here and not a position: 1 selects HeaderFont and 0 selects FooterFont
    // in QV_FONT. The blank at the end of the prefix belongs to the key, as in "Header Font Name".
    for (const int header : {1, 0}) {
        const std::string font = header ? "Header Font " : "Footer Font ";
        add(FontNameKey(sec, font + "Name", "Arial", QV_FONT(Name), header));
        add(IntKey(sec, font + "Height", 10, QV_FONT(Height), header));
        add(ColourKey(sec, font + "Color", 0, QV_FONT(Color), header));
        add(IntKey(sec, font + "Size", 10, QV_FONT(Size), header));
        add(BoolKey(sec, font + "Style bold", false, QV_FONT(Bold), header));
        add(BoolKey(sec, font + "Style italic", false, QV_FONT(Italic), header));
        add(BoolKey(sec, font + "Style underlined", false, QV_FONT(Underline), header));
        add(BoolKey(sec, font + "Style strike", false, QV_FONT(StrikeOut), header));
    }
#undef QV_FONT
    add(StringKey(sec, "Header Left", "&[Date] &[Time]", QV_FIELD(HeaderLeft)));
    add(StringKey(sec, "Header Center", "&[File]", QV_FIELD(HeaderCenter)));
    add(StringKey(sec, "Header Right", "&[User]", QV_FIELD(HeaderRight)));
    add(StringKey(sec, "Footer Left", "", QV_FIELD(FooterLeft)));
    add(StringKey(sec, "Footer Center", "", QV_FIELD(FooterCenter)));
    add(StringKey(sec, "Footer Right", "&[Pages]", QV_FIELD(FooterRight)));
    // Entry i is the default of "Wheel color i", counted from 0. If kWheelColorCount grows without
    // a new entry here, the language fills the rest with 0 and no error appears.
    static constexpr std::int32_t kWheelDefaults[kWheelColorCount] = {0x4848FF, 0xFF8000, 0x80FF00, 0x7F7F7F,
                                                                      0x3C9DFF, 0xFFFF00, 0xFF82FF, 0x00FFFF};
    for (int i = 0; i < kWheelColorCount; ++i)
        add(ColourKey(sec, "Wheel color " + std::to_string(i), kWheelDefaults[i],
                      [](TUserSettings& s, int n) -> auto& { return s.wheelColors_[static_cast<std::size_t>(n)]; }, i));
    add(FloatKey(sec, "Conversion factor Peak Height to Area", 1.2f, QV_FIELD(PeakHeightToAreaFactor)));
    add(BoolKey(sec, "Show Hints", true, QV_FIELD(ShowHints)));
    add(BoolKey(sec, "Show Multi Line", true, QV_FIELD(ShowMultiLine)));
    add(BoolKey(sec, "Input validation", true, QV_FIELD(InputValidation)));
    add(BoolKey(sec, "Generate .BAK Files", true, QV_FIELD(GenerateBakFiles)));
    add(IntKey(sec, "Put in Recent Files", 1, QV_FIELD(PutInRecentFiles)));
    // ReadFrom relies on this key having been read, and thereby limited, before it starts on the
    // recent file list.
    add(CodeKey(sec, "Number of Recent Files", 5, QV_CODE(NumberOfRecentFiles, RecentFileCountCode)));
    add(IntKey(sec, "Number of Back/Redo steps", 10, QV_FIELD(NumberOfBackRedoSteps)));
    add(FloatKey(sec, "ETA Parameter", kDefaultEtaParameter, QV_FIELD(EtaParameter)));
    add(FloatKey(sec, "HWB Parameter", 0.1f, QV_FIELD(HwbParameter)));
    add(FloatKey(sec, "Start 2Theta", 5.0f, QV_FIELD(Start2Theta)));
    add(FloatKey(sec, "Step 2Theta", 0.02f, QV_FIELD(Step2Theta)));
    add(FloatKey(sec, "End 2Theta", 70.0f, QV_FIELD(End2Theta)));
    add(IntKey(sec, "Background Counts", 600, QV_FIELD(BackgroundCounts)));
    add(IntKey(sec, "Max Counts", 20000, QV_FIELD(MaxCounts)));
    add(StringKey(sec, "Last Directory", "", QV_FIELD(LastDirectory)));
    add(BoolKey(sec, "Auto save", true, QV_FIELD(AutoSave)));
    add(IntKey(sec, "Auto save time", 10, QV_FIELD(AutoSaveTime)));
    add(IntKey(sec, "Last open filter", 1, QV_FIELD(LastOpenFilter)));
    add(IntKey(sec, "Last measurement filter", 1, QV_FIELD(LastMeasurementFilter)));
    add(IntKey(sec, "Window state", 2, QV_FIELD(WindowState)));
    add(BoolKey(sec, "Show closing animation", false, QV_FIELD(ShowClosingAnimation)));
    add(FloatKey(sec, "Adjust Peak Window", 0.2f, QV_FIELD(AdjustPeakWindow)));
    add(StringKey(sec, "Path to system files", ProgramFolder, QV_FIELD(PathToSystemFiles)));
    add(StringKey(sec, "Full User Name", "", QV_FIELD(FullUserName)));

    sec = "Results report";
    add(IntKey(sec, "Left margin", 1000, QV_FIELD(ReportMargins.Left)));
    add(IntKey(sec, "Right margin", 300, QV_FIELD(ReportMargins.Right)));
    add(IntKey(sec, "Top margin", 300, QV_FIELD(ReportMargins.Top)));
    add(IntKey(sec, "Bottom margin", 300, QV_FIELD(ReportMargins.Bottom)));

    sec = "Search / Match";
    add(BoolKey(sec, "Show pattern", true, QV_FIELD(SearchMatchShowPattern)));
    add(CodeKey(sec, "Additional view", 3, QV_CODE(AdditionalView, IntToView)));
    {
        // An empty path, like a missing one, means the example database beside the program; the
        // example database is stored as an empty path, so that the setting follows the program
        // when it moves to another folder.
        UserSettingKey databasePath =
            StringKey(sec, "Database path", [] { return ExampleDatabaseFolder(); }, QV_FIELD(DatabasePath));
        databasePath.EmptyIsDefault = true;
        add(databasePath);
    }
    add(IntKey(sec, "Visible matches", 8, QV_FIELD(VisibleMatches)));
    add(BoolKey(sec, "Allow database modification", false, QV_FIELD(AllowDatabaseModification)));
    add(BoolKey(sec, "Show data in edit mode", false, QV_FIELD(ShowDataInEditMode)));
    add(BoolKey(sec, "Search case sensitive", false, QV_FIELD(SearchCaseSensitive)));
    add(BoolKey(sec, "Search in mineral field", false, QV_FIELD(SearchInMineralField)));

    sec = "Corrections";
    add(IntKey(sec, "Automatic conversion", 2, QV_FIELD(AutomaticConversion)));
    add(BoolKey(sec, "Automatic PSD step size interpolation", false, QV_FIELD(AutomaticPSDStepSizeInterpolation)));

    sec = "Defaults";
    add(FloatKey(sec, "Goniometer radius", 240.0f, QV_FIELD(InstrumentDefaults.GoniometerRadius)));
    add(FloatKey(sec, "Distance focus divergence slit", 91.0f, QV_FIELD(InstrumentDefaults.DistanceFocusDivergenceSlit)));
    add(IntKey(sec, "Divergence slit type", 0, QV_FIELD(InstrumentDefaults.DivergenceSlitType)));
    add(FloatKey(sec, "Divergence slit size degree", 1.0f, QV_FIELD(InstrumentDefaults.DivergenceSlitSizeDegree)));
    add(FloatKey(sec, "Irradiated sample length", 10.0f, QV_FIELD(InstrumentDefaults.IrradiatedSampleLength)));
    add(FloatKey(sec, "Time per step", 1.0f, QV_FIELD(InstrumentDefaults.TimePerStep)));
    add(IntKey(sec, "Maximum counts", 10000000, QV_FIELD(InstrumentDefaults.MaximumCounts)));
    add(FloatKey(sec, "Measurement temperature", 25.0f, QV_FIELD(InstrumentDefaults.MeasurementTemperature)));
    add(FloatKey(sec, "K-Alpha1 wavelength", 1.540598f, QV_FIELD(InstrumentDefaults.KAlpha1Wavelength)));
    add(FloatKey(sec, "K-Alpha2 wavelength", 1.544426f, QV_FIELD(InstrumentDefaults.KAlpha2Wavelength)));
    add(FloatKey(sec, "K-Beta wavelength", 1.39225f, QV_FIELD(InstrumentDefaults.KBetaWavelength)));
    add(FloatKey(sec, "K-Alpha2 / K-Alpha1 ratio", 0.5f, QV_FIELD(InstrumentDefaults.KAlpha2KAlpha1Ratio)));
    add(BoolKey(sec, "Monochrom radiation", false, QV_FIELD(InstrumentDefaults.MonochromRadiation)));
    add(FloatKey(sec, "Sample length", 10.0f, QV_FIELD(InstrumentDefaults.SampleLength)));
    add(CodeKey(sec, "Scan Axis", 2, QV_CODE(InstrumentDefaults.ScanAxis, IntToScanAxis)));
    add(FloatKey(sec, "Receiving slit size", 0.1f, QV_FIELD(InstrumentDefaults.ReceivingSlitSize)));

    sec = "Graphics";
    add(BoolKey(sec, "Copy black on white", false, QV_FIELD(CopyBlackOnWhite)));
    add(BoolKey(sec, "Print black on white", false, QV_FIELD(PrintBlackOnWhite)));
    add(ColourKey(sec, "IPreview Color", 0x808080, QV_FIELD(IPreviewColor)));
    add(CodeKey(sec, "Angle display", 2, QV_CODE(AngleDisplay, IntToAngleScale)));
    add(CodeKey(sec, "Angle display2", 4, QV_CODE(AngleDisplay2, IntToAngleScale)));
    add(IntKey(sec, "Scrollbar large change", 20, QV_FIELD(ScrollbarLargeChange)));
    add(IntKey(sec, "Scrollbar small change", 4, QV_FIELD(ScrollbarSmallChange)));
    add(BoolKey(sec, "Use enhanced metafiles", true, QV_FIELD(UseEnhancedMetafiles)));
    add(BoolKey(sec, "Show View Tabset", true, QV_FIELD(ShowViewTabset)));
    add(BoolKey(sec, "R-value graphics", true, QV_FIELD(RValueGraphics)));
    add(IntKey(sec, "R-value graphics top", 46, QV_FIELD(RValueGraphicsTop)));
    add(IntKey(sec, "R-value graphics left", 484, QV_FIELD(RValueGraphicsLeft)));
    add(IntKey(sec, "R-value graphics width", 292, QV_FIELD(RValueGraphicsWidth)));
    add(IntKey(sec, "R-value graphics height", 195, QV_FIELD(RValueGraphicsHeight)));
    add(BoolKey(sec, "Show reflection hints", true, QV_FIELD(ShowReflectionHints)));
    add(IntKey(sec, "Left margin", 500, QV_FIELD(GraphicsMargins.Left)));
    add(IntKey(sec, "Right margin", 500, QV_FIELD(GraphicsMargins.Right)));
    add(IntKey(sec, "Top margin", 1000, QV_FIELD(GraphicsMargins.Top)));
    add(IntKey(sec, "Bottom margin", 500, QV_FIELD(GraphicsMargins.Bottom)));
    add(IntKey(sec, "Real Left margin", 300, QV_FIELD(RealGraphicsMargins.Left)));
    add(IntKey(sec, "Real Right margin", 274, QV_FIELD(RealGraphicsMargins.Right)));
    add(IntKey(sec, "Real Top margin", 817, QV_FIELD(RealGraphicsMargins.Top)));
    add(IntKey(sec, "Real Bottom margin", 300, QV_FIELD(RealGraphicsMargins.Bottom)));
    add(BoolKey(sec, "Main Printer orientation", false, QV_FIELD(MainPrinterOrientation)));
    // The default goes through ListText, so it has the same form as a stored list and Read can
    // feed it to the same parser.
    add(ListKey(
        sec, "Peak hint items", ListText(kDefaultPeakHintItems),
        [](TUserSettings& s, int, std::string_view text) {
            // The field is assigned only when the whole list is valid. On a refusal it keeps its
            // old content for a moment, until Read calls this lambda again with the default text.
            const std::optional<TDynamicPeakItemsArray> items = PeakItemsFromList(ParseList(text));
            if (items) s.peakHintItems_ = *items;
            return items.has_value();
        },
        [](const TUserSettings& s, int) {
            return ListText(TDynamicIntegerarray(s.peakHintItems_.begin(), s.peakHintItems_.end()));
        }));

    sec = "Automatic Processing";
    add(CodeKey(sec, "Divergence Slit Conversion", 0, QV_CODE(DivSlitConversion, IntToDivSlitConversion)));
    add(StringKey(sec, "Divergence Slic Conversion Parameter Set Name", "Default",
                  QV_FIELD(DivSlitConversionParameterSetName)));
    add(BoolKey(sec, "Step size Interpolation", true, QV_FIELD(StepSizeInterpolation)));
    add(BoolKey(sec, "Step size Interpolation only PSD", true, QV_FIELD(StepSizeInterpolationOnlyPSD)));
    add(StringKey(sec, "Step size Interpolation Parameter Set Name", "Default",
                  QV_FIELD(StepSizeInterpolationParameterSetName)));

    sec = "Main Window";
    add(IntKey(sec, "Height", 593, QV_FIELD(MainWindowHeight)));
    add(IntKey(sec, "Width", 743, QV_FIELD(MainWindowWidth)));
    add(IntKey(sec, "Top", 5, QV_FIELD(MainWindowTop)));
    add(IntKey(sec, "Left", 5, QV_FIELD(MainWindowLeft)));

    sec = "Treatment Form";
    add(IntKey(sec, "Top", 10, QV_FIELD(TreatmentFormTop)));
    add(IntKey(sec, "Left", 10, QV_FIELD(TreatmentFormLeft)));
    add(IntKey(sec, "Height", 275, QV_FIELD(TreatmentFormHeight)));
    add(IntKey(sec, "Width", 326, QV_FIELD(TreatmentFormWidth)));

    sec = "Calculators";
    // One pair of lambdas serves both calculators: the index is 1 for Bragg and 0 for AlphaBeta,
    // and it selects the arrays to fill or to write. The key holds columns and widths in one list,
    // so the two arrays cannot be stored out of step.
    for (const int bragg : {1, 0}) {
        add(ListKey(
            sec, bragg ? "Bragg Calculator" : "AlphaBeta Calculator",
            ListText(bragg ? kDefaultBraggColumns : kDefaultAlphaBetaColumns),
            [](TUserSettings& s, int bragg, std::string_view text) {
                return SplitColumnPairs(ParseList(text), bragg ? s.braggColumns_ : s.alphaBetaColumns_,
                                        bragg ? s.braggColumnWidths_ : s.alphaBetaColumnWidths_);
            },
            [](const TUserSettings& s, int bragg) {
                return ListText(bragg ? JoinColumnPairs(s.braggColumns_, s.braggColumnWidths_)
                                      : JoinColumnPairs(s.alphaBetaColumns_, s.alphaBetaColumnWidths_));
            },
            bragg));
    }
    return keys;
}

#undef QV_FIELD
#undef QV_CODE

// The table is built on the first call and then shared unchanged. Defaults given as functions are
// still evaluated later, at each use.
const std::vector<UserSettingKey>& UserSettingKeys() {
    static const std::vector<UserSettingKey> keys = TUserSettings::BuildKeys();
    return keys;
}

// Puts the stored value, or the default when the key is missing, into the field. The result is
// true only when a list text was refused; numbers, Booleans and codes that could not be used
// return false and are found by CodeWasReset.
bool UserSettingKey::Read(TUserSettings& settings, const SettingsStore& store) const {
    switch (Kind) {
        case Storage::Bool: BoolField(settings, Index) = store.ReadBool(Section, Key, BoolDefault); break;
        case Storage::Int: IntField(settings, Index) = store.ReadInteger(Section, Key, IntDefault); break;
        case Storage::Float: FloatField(settings, Index) = store.ReadSingle(Section, Key, FloatDefault); break;
        case Storage::String: {
            std::string& value = StringField(settings, Index);
            value = store.ReadString(Section, Key, DefaultText());
            // The first DefaultText covers a missing key. This line covers a key that is present
            // but empty or blank, which Write produces for a path equal to the default.
            if (EmptyIsDefault && Trim(value).empty()) value = DefaultText();
            break;
        }
        // The trim removes the blanks that Write adds after the name.
        case Storage::FontName: StringField(settings, Index) = Trim(store.ReadString(Section, Key, StringDefault)); break;
        case Storage::Code: {
            const std::int32_t def = IntDefaultOf ? IntDefaultOf() : IntDefault;
            try {
                // SetCode throws when the conversion refuses the number, and the handler then
                // stores the default. The default must itself pass the conversion, because an
                // exception from that second call leaves Read and stops the loading.
                SetCode(settings, store.ReadInteger(Section, Key, def));
            } catch (const Exception&) {
                SetCode(settings, def);
            }
            break;
        }
        case Storage::List:
            // A refused text left the field untouched, so the default is parsed in its place. It
            // has to be a valid list; the result of that second call is not looked at.
            if (ListFromText(settings, Index, store.ReadString(Section, Key, StringDefault))) break;
            ListFromText(settings, Index, StringDefault);
            return true;
    }
    return false;
}

// Writes the field even when it equals its default, so a saved store holds all keys of the table.
// Later changes of a default therefore do not reach users whose file already has the key.
void UserSettingKey::Write(const TUserSettings& settings, SettingsStore& store) const {
    // The accessors reach the field for reading and writing; writing the store only reads it.
    TUserSettings& s = const_cast<TUserSettings&>(settings);
    switch (Kind) {
        case Storage::Bool: store.WriteBool(Section, Key, BoolField(s, Index)); break;
        case Storage::Int: store.WriteInteger(Section, Key, IntField(s, Index)); break;
        case Storage::Float: store.WriteSingle(Section, Key, FloatField(s, Index)); break;
        case Storage::String: {
            const std::string& value = StringField(s, Index);
            // Both sides get a closing separator first, so that "/x/db" and "/x/db/" count as the
            // same folder. For keys without EmptyIsDefault the comparison is skipped and the value
            // is written as it stands.
            const bool isDefault =
                EmptyIsDefault && WithTrailingSeparator(Trim(value)) == WithTrailingSeparator(DefaultText());
            store.WriteString(Section, Key, isDefault ? std::string() : value);
            break;
        }
        case Storage::FontName: store.WriteString(Section, Key, PadWithSpaces(StringField(s, Index))); break;
        case Storage::Code: store.WriteInteger(Section, Key, GetCode(settings)); break;
        case Storage::List: store.WriteString(Section, Key, TextOfList(settings, Index)); break;
    }
}

// Tells whether a stored value was present but could not be used. It has to run after Read,
// because for codes it compares the store with the value now in the settings. A missing key is no
// reset, since taking the default is then the normal case. Strings, fonts and lists answer false;
// lists report through Read.
bool UserSettingKey::CodeWasReset(const TUserSettings& settings, const SettingsStore& store) const {
    if (!store.KeyExists(Section, Key)) return false;
    // A Boolean or a number whose text the store cannot read (a Boolean stored as "False") takes
    // its default: named like a code out of its range.
    switch (Kind) {
        case Storage::Bool:
        // Two reads with different defaults reveal an unreadable text: "7" gives 7 both times,
        // while "False" gives 0 and then 1. A single read could not tell an unreadable text from a
        // stored value that happens to equal the default.
        case Storage::Int: return store.ReadInteger(Section, Key, 0) != store.ReadInteger(Section, Key, 1);
        case Storage::Float: return store.ReadSingle(Section, Key, 0) != store.ReadSingle(Section, Key, 1);
        case Storage::Code: break;
        default: return false;
    }
    // Read as the store reads integers: a text that is no integer gives either default.
    const std::int32_t stored = store.ReadInteger(Section, Key, 0);
    // With 9 stored, a conversion that refuses it and a default of 1, the settings hold 1 and 9 !=
    // 1 reports the reset. A conversion that turns a number into another one without throwing is
    // reported in the same way.
    return stored != store.ReadInteger(Section, Key, 1) || stored != GetCode(settings);
}

// Gives the default in text form. Read uses it for strings, where a default function takes
// precedence over the fixed text; font names come padded, as Write stores them.
std::string UserSettingKey::DefaultText() const {
    switch (Kind) {
        case Storage::Bool: return BoolDefault ? "1" : "0";
        case Storage::Int: return IntToStr(IntDefault);
        case Storage::Float: return SingleToStrPoint(FloatDefault);
        case Storage::String: return StringDefaultOf ? StringDefaultOf() : StringDefault;
        case Storage::FontName: return PadWithSpaces(StringDefault);
        case Storage::Code: return IntToStr(IntDefaultOf ? IntDefaultOf() : IntDefault);
        case Storage::List: return StringDefault;
    }
    return {};
}

// --- TUserSettings -----------------------------------------------------------------------------

TUserSettings::TUserSettings() = default;

// The table is read first because the recent file loop depends on NumberOfRecentFiles. With
// TakeAutoSave the store is changed as well: its autosave section is moved into this object. An
// import passes false, so it neither takes over nor erases a record found in the imported file.
void TUserSettings::ReadFrom(SettingsStore& store, bool TakeAutoSave) {
    Version = Trim(store.ReadString(kProductFolder, "Version", "1.0"));
    resetCodes_.clear();
    for (const UserSettingKey& key : UserSettingKeys()) {
        const bool listReset = key.Read(*this, store);
        // Read must run before CodeWasReset, which looks at the field that Read has just filled.
        if (listReset || key.CodeWasReset(*this, store)) {
            // The value used, as the key writes it.
            SettingsStore used;
            // Writing into an empty scratch store yields the text in exactly the form the key
            // would have in the file, whatever its kind. The stored text is fetched now because
            // Load later overwrites it with the used one.
            key.Write(*this, used);
            resetCodes_.push_back({key.Section, key.Key, store.ReadString(key.Section, key.Key, ""),
                                   used.ReadString(key.Section, key.Key, "")});
        }
    }

    // Recent files: the entries found are packed to the front, so a gap in the stored numbering
    // loses nothing when the list is written back as File1..FileN.
    recentFiles_.fill(std::string());
    RecentFileCount = 0;
    // With File1 and File3 stored and File2 missing, the names land in slots 0 and 1 and
    // RecentFileCount becomes 2. Entries numbered above NumberOfRecentFiles are not read.
    for (int k = 1; k <= NumberOfRecentFiles; ++k) {
        std::string name = store.ReadString(kRecentFileSection, "File" + std::to_string(k), "");
        if (!name.empty()) recentFiles_[static_cast<std::size_t>(RecentFileCount++)] = std::move(name);
    }

    if (TakeAutoSave) {
        AutoSaveCount = AutoSaveCountOf(store);
        AutoSaveFolder = store.ReadString(kAutoSaveSection, kAutoSaveFolderKey, "");
        autoSaveRecord_ = store.ReadSectionValues(kAutoSaveSection);
        // The count, the folder and the raw entries must be copied before this erase. From here on
        // the record exists only in this object, until KeepAutoSave writes it back.
        store.EraseSection(kAutoSaveSection);
    }
    // Set last, so that a first read broken off by an exception leaves the settings marked as not
    // loaded, and the save at the program's end then writes nothing.
    loaded_ = true;
}

// Writes the running program's version, not the Version that was read. The autosave section is not
// touched here; callers that want it cleared call CleanUpAutoSave.
void TUserSettings::WriteTo(SettingsStore& store) const {
    store.WriteString(kProductFolder, "Version", kProductVersion);
    for (const UserSettingKey& key : UserSettingKeys()) key.Write(*this, store);
    // Limits the count to the slots that exist, since RecentFileCount is a plain number that can
    // be set apart from the entries.
    const int count = std::clamp(RecentFileCount, 0, kMaxRecentFiles);
    for (int k = 1; k <= count; ++k)
        store.WriteString(kRecentFileSection, "File" + std::to_string(k), recentFiles_[static_cast<std::size_t>(k - 1)]);
    // Numbers inside the list's length that hold no entry now are removed, so that an entry moved
    // up by the packing or taken off the list does not come back; entries beyond the length stay.
    for (int k = count + 1; k <= std::min<int>(NumberOfRecentFiles, kMaxRecentFiles); ++k)
        store.DeleteKey(kRecentFileSection, "File" + std::to_string(k));
}

// Deletes the autosaved documents named by the record now in the store and then the record itself.
// The count comes fresh from the store, because the one held here is from the record taken at
// loading. While a kept record is in the section, nothing may be deleted.
void TUserSettings::CleanUpAutoSave(SettingsStore& store) {
    // The record is the last run's, and its documents wait for the next start.
    if (autoSaveKept_) return;
    AutoSaveCount = AutoSaveCountOf(store);
    const std::string folder = TempFolderOf(*this);
    // The file name is appended directly, so the folder text must end in a separator. The result
    // of unlink is ignored: a document that is already gone does not stop the others from being
    // removed.
    for (int k = 1; k <= AutoSaveCount; ++k) ::unlink((folder + "CLTempFile#" + std::to_string(k) + ".CAF").c_str());
    store.EraseSection(kAutoSaveSection);
}

namespace {

// Writes the settings file at once for the autosave record: a write that fails is reported (the
// run goes on), a broken invariant goes on to the error handling.
void SaveAutoSaveRecordNow(SettingsStore& Store) {
    try {
        SaveSettingsStore(Store);
    } catch (const Exception& e) {
        ShowError(e.what());
    }
}

}  // namespace

// Puts the record taken by ReadFrom back into the store, so that the next start can offer the same
// documents again. Without a count above 0 there is nothing to keep.
void TUserSettings::KeepAutoSave(SettingsStore& Store) {
    if (AutoSaveCount <= 0) return;
    for (const auto& [key, value] : autoSaveRecord_) Store.WriteString(kAutoSaveSection, key, value);
    // A section without entries stood for the count it gave.
    if (autoSaveRecord_.empty()) Store.WriteInteger(kAutoSaveSection, kAutoSaveCountKey, AutoSaveCount);
    // Set before the file is written, so that CleanUpAutoSave spares the documents even when the
    // write fails.
    autoSaveKept_ = true;
    // On disk at once, so that even a crash of this run leaves the record to the next start.
    SaveAutoSaveRecordNow(Store);
}

// Ends the protection begun by KeepAutoSave and does nothing without it. The record is dropped
// from memory, store and file, and later calls of CleanUpAutoSave work again. The documents
// themselves are not deleted here.
void TUserSettings::ReleaseAutoSave(SettingsStore& Store) {
    if (!autoSaveKept_) return;
    autoSaveKept_ = false;
    autoSaveRecord_.clear();
    Store.EraseSection(kAutoSaveSection);
    SaveAutoSaveRecordNow(Store);
}

// Compares the two states as they would be written, so a field that is not stored does not count
// as a change. Without a copy from Load the answer is true, which leads to saving and not to
// losing values.
bool TUserSettings::ChangedSinceLoad() const {
    if (!loadedCopy_) return true;
    SettingsStore now, loaded;
    WriteTo(now);
    loadedCopy_->WriteTo(loaded);
    return now.ToText() != loaded.ToText();
}

void TUserSettings::Load(SettingsStore& Store) {
    TUserSettings& settings = GetUserSettings();
    settings.ReadFrom(Store);
    // The copy constructor also copies loadedCopy_. Dropping the old copy first keeps a second
    // Load from holding a chain of earlier copies in memory.
    settings.loadedCopy_.reset();
    settings.loadedCopy_ = std::make_shared<const TUserSettings>(settings);
    // A reset code or list is stored as used, so that it is named once.
    for (const ResetSetting& reset : settings.resetCodes_) Store.WriteString(reset.Section, reset.Key, reset.Used);
    // The autosave record read here is erased from the store at once.
    try {
        SaveSettingsStore(Store);
    } catch (const Exception& e) {
        ShowError(e.what());
    }
    // Comes after the save, so the corrected values are on their way to the file before the user
    // is asked to read anything. The warning appears even when that save failed.
    if (!settings.resetCodes_.empty()) ShowWarning(ResetSettingsMessage(settings.resetCodes_));
}

// Adds one line for each reset to the resource text, for example: Angle Scale = 2 (was "99").
std::string ResetSettingsMessage(const std::vector<ResetSetting>& Resets) {
    std::string text = ResText(Res::SettingsCodesReset);
    for (const ResetSetting& reset : Resets)
        text += "\n" + reset.Key + " = " + reset.Used + " (was \"" + reset.Stored + "\")";
    return text;
}

void TUserSettings::ImportFromFile(const std::string& FileName) {
    SettingsStore file = OpenSettingsFile(FileName, true);
    // The copy made by Load stays as it was, so ChangedSinceLoad sees imported values as changes.
    // Resets found in the imported file replace the list in resetCodes_, and no warning is shown
    // here.
    GetUserSettings().ReadFrom(file, false);
}

// The clean-up comes before the file is written, so that the saved file no longer carries a record
// of documents that have just been deleted.
void TUserSettings::Save(SettingsStore& Store) {
    TUserSettings& settings = GetUserSettings();
    settings.WriteTo(Store);
    settings.CleanUpAutoSave(Store);
    SaveSettingsStore(Store);
}

void TUserSettings::ExportToFile(const std::string& FileName) {
    TUserSettings& settings = GetUserSettings();
    // The export fills a store of its own through the same WriteTo, so the program's own store
    // keeps its content.
    SettingsStore file = OpenSettingsFile(FileName, false);
    settings.WriteTo(file);
    settings.CleanUpAutoSave(file);
    file.Save();
}

// Counted from 0, like the numbers in the "Wheel color" keys, while recent files are counted from
// 1.
std::int32_t TUserSettings::GetWheelColor(int Index) const {
    QV_ASSERT(Index >= 0 && Index < kWheelColorCount, "GetWheelColor: Index out of range");
    return wheelColors_[static_cast<std::size_t>(Index)];
}

void TUserSettings::SetWheelColor(int Index, std::int32_t Colour) {
    QV_ASSERT(Index >= 0 && Index < kWheelColorCount, "SetWheelColor: Index out of range");
    wheelColors_[static_cast<std::size_t>(Index)] = Colour;
}

// Index follows the stored names: 1 stands for File1 and lies in slot 0. A slot beyond
// RecentFileCount is a legal index and normally gives an empty text.
std::string TUserSettings::GetRecentFile(int Index) const {
    QV_ASSERT(Index >= 1 && Index <= kMaxRecentFiles, "GetRecentFile: Index out of range");
    return recentFiles_[static_cast<std::size_t>(Index - 1)];
}

// Changes only the slot. The caller must keep RecentFileCount in step, because WriteTo stores just
// that many entries from the front and removes the rest of the list's numbers.
void TUserSettings::SetRecentFile(int Index, const std::string& Name) {
    QV_ASSERT(Index >= 1 && Index <= kMaxRecentFiles, "SetRecentFile: Index out of range");
    recentFiles_[static_cast<std::size_t>(Index - 1)] = Name;
}

// --- The one instance ------------------------------------------------------------------------------

TUserSettings& GetUserSettings() {
    // The reference holds until FreeUserSettings. A call after that makes a new object with
    // defaults that counts as not loaded.
    std::unique_ptr<TUserSettings>& instance = Instance();
    if (!instance) instance = std::make_unique<TUserSettings>();
    return *instance;
}

void FreeUserSettings() { Instance().reset(); }

// Returns the folder for this copy's temporary documents and makes sure, where it can, that it is
// usable now. A private folder is returned as it is, one that has vanished is made again, and
// anything else found under that name is replaced. The check is repeated on each call because the
// folder can change during a run.
std::string TempFolderOf(const TUserSettings& Settings) {
    if (Settings.TempFolder.empty()) return TempFolder();
    const std::string folder = WithTrailingSeparator(Settings.TempFolder);
    if (IsPrivateFolder(folder)) return folder;
    struct stat info{};
    // lstat looks at the entry itself and does not follow a symbolic link. The closing separator
    // is cut off because with it the system would resolve the link after all. Only ENOENT means
    // that the name is free; another error falls through to the replacement below.
    if (::lstat(folder.substr(0, folder.size() - 1).c_str(), &info) != 0 && errno == ENOENT) {
        // A cleaner of the temporary folder may have taken it away during a long run. One that
        // cannot be made again holds nothing: writing there fails with its message.
        ::mkdir(folder.c_str(), 0700);
        return folder;
    }
    // Whatever else is there is not the user's alone: a copy's folder gives way to a fresh one of
    // the same copy, never to the folder that every copy shares.
    const std::string path = folder.substr(0, folder.size() - 1);
    const std::string parent = TempFolder();
    // The old folder's last name part is passed on, so the replacement is made for the same copy.
    // This applies only to a folder that lies directly in the common temporary folder.
    if (FolderOf(path) == parent && !FileNameOnly(path).empty()) return InstanceTempFolder(FileNameOnly(path));
    return parent;
}

// None of the four parts depends on the process, so a later start of the same copy arrives at the
// same identity and the same folder name.
std::string RunningCopyIdentity() {
    return InstanceIdentity(kProductTitle, GetWindowsUserName(), ProgramFileName(), UserConfigFolder());
}

namespace {

bool& BesideRunningCopy() {
    static bool beside = false;
    return beside;
}

}  // namespace

// Has to be called before InitialiseUserSettings, which fixes the temporary folder's name
// according to this flag. Nothing sets the flag back during the run.
void RunBesideRunningCopy() {
    BesideRunningCopy() = true;
    SetUserRegistryReadOnly(true);
}

bool RunsBesideRunningCopy() { return BesideRunningCopy(); }

// A copy beside another one gets its process number added, for example "-4711", so that the two do
// not share autosaved documents. FinaliseUserSettings still recognises the longer name because it
// compares only the beginning.
std::string RunningCopyTempFolder() {
    const std::string identity = RunningCopyIdentity();
    return InstanceTempFolder(BesideRunningCopy() ? identity + "-" + std::to_string(::getpid()) : identity);
}

// TempFolder is not in the key table, so loading does not replace it. It is set first so that the
// copy made by Load carries it too.
void InitialiseUserSettings(SettingsStore& Store) {
    GetUserSettings().TempFolder = RunningCopyTempFolder();
    TUserSettings::Load(Store);
}

void SaveUserSettingsAtEnd(SettingsStore& Store) {
    TUserSettings* settings = Instance().get();
    // Takes the holder directly, because GetUserSettings would create an object with defaults. The
    // test of Loaded below serves the same end: settings that never came from the store must not
    // be written over it.
    if (!settings) return;
    try {
        if (settings->Loaded()) {
            // The reduced path needs both conditions: the file could not be read and the settings
            // are unchanged. It leaves out WriteTo, so the values held in memory do not enter the
            // store. In the other cases the full Save runs.
            const bool fileNotRead =
                Store.State() == SettingsFileState::Damaged || Store.State() == SettingsFileState::Unreadable;
            if (fileNotRead && !settings->ChangedSinceLoad()) {
                // Nothing of the user's changed: the file that could not be read stays as it is
                // unless something else was written to the store during the run.
                settings->CleanUpAutoSave(Store);
                SaveSettingsStore(Store);
            } else {
                TUserSettings::Save(Store);
            }
        }
    } catch (const AssertionFailure& e) {
        ShowError(e.what());  // the program's end: no error handler is left to take the defect
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

// The order matters: saving removes the autosaved documents, only then can the folders be empty
// enough to go, and the settings are freed last because the folder name is read from them.
void FinaliseUserSettings(SettingsStore& Store) {
    TUserSettings* settings = Instance().get();
    if (!settings) return;
    SaveUserSettingsAtEnd(Store);
    // The autosaved documents are gone: a fresh folder that served the run goes too. A defect
    // copy stays where the error box said it is.
    if (settings->Loaded()) RemoveFreshTempFolder([](const std::string& name) { return IsDefectFileName(name); });
    // The copy's own folder goes when nothing is left in it (no autosaved, recovered or defect
    // document): a quiet run, a run beside the running copy or a plain one leaves no empty folder
    // behind. The folder all copies share is left alone, and a later copy of the same identity
    // makes its folder again when it needs one.
    if (settings->Loaded() && !settings->TempFolder.empty()) {
        // The separator is cut so that FileNameOnly sees the folder's own name. The name must
        // begin with this copy's identity, which keeps the common folder out. rmdir removes only
        // an empty folder, so a document still lying there preserves it, and the ignored result
        // makes that a normal outcome.
        const std::string own = WithoutTrailingSeparator(settings->TempFolder);
        if (FileNameOnly(own).starts_with(RunningCopyIdentity()) && IsPrivateFolder(own)) ::rmdir(own.c_str());
    }
    FreeUserSettings();
}

// Reached through the default function of the "Toolbar draw style" key, so it applies when that
// key is missing or holds a refused code.
EnmToolbarDrawStyle DefaultToolbarDrawStyle() { return tdFlat; }

}  // namespace qv

#include "core/UserSettings.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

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

const char* const kPaneNames[kPaneCount] = {"Main graphics",   "Secondary graphics", "Page control",
                                            "Reflection list", "Measurement list",   "Pattern list",
                                            "Anchor scan data"};

namespace {

constexpr const char* kRecentFileSection = "Recent File List";
constexpr const char* kAutoSaveSection = "AutoSave";
constexpr const char* kAutoSaveCountKey = "Number Temp Files";
// The autosave records one document per open window; a larger stored count is not one of ours
// and is cut, so that neither the recovery offer nor the clean-up runs away.
constexpr std::int32_t kMaxAutoSaveFiles = 1000;

std::unique_ptr<TUserSettings>& Instance() {
    static std::unique_ptr<TUserSettings> instance;
    return instance;
}

// --- Key builders -------------------------------------------------------------------------------
// `field` is a generic lambda giving the field of a (const or mutable) TUserSettings.

template <typename Access>
UserSettingKey BoolKey(const std::string& section, const std::string& key, bool def, Access field) {
    UserSettingKey k{section, key, SettingType::Boolean, {}, {}, {}};
    k.Read = [=](TUserSettings& s, const SettingsStore& st) { field(s) = st.ReadBool(section, key, def); };
    k.Write = [=](const TUserSettings& s, SettingsStore& st) { st.WriteBool(section, key, field(s)); };
    k.DefaultText = [=] { return std::string(def ? "1" : "0"); };
    return k;
}

template <typename Access>
UserSettingKey IntKey(const std::string& section, const std::string& key, std::int32_t def, Access field,
                      SettingType type = SettingType::Integer) {
    UserSettingKey k{section, key, type, {}, {}, {}};
    k.Read = [=](TUserSettings& s, const SettingsStore& st) { field(s) = st.ReadInteger(section, key, def); };
    k.Write = [=](const TUserSettings& s, SettingsStore& st) { st.WriteInteger(section, key, field(s)); };
    k.DefaultText = [=] { return IntToStr(def); };
    return k;
}

template <typename Access>
UserSettingKey ColourKey(const std::string& section, const std::string& key, std::int32_t def, Access field) {
    return IntKey(section, key, def, field, SettingType::Colour);
}

// 32-bit reals are written as the decimal they show ("1.54059800" for 1.540598f).
template <typename Access>
UserSettingKey FloatKey(const std::string& section, const std::string& key, float def, Access field) {
    UserSettingKey k{section, key, SettingType::Float, {}, {}, {}};
    k.Read = [=](TUserSettings& s, const SettingsStore& st) { field(s) = st.ReadSingle(section, key, def); };
    k.Write = [=](const TUserSettings& s, SettingsStore& st) { st.WriteSingle(section, key, field(s)); };
    k.DefaultText = [=] { return SingleToStrPoint(def); };
    return k;
}

template <typename Access>
UserSettingKey StringKey(const std::string& section, const std::string& key, std::function<std::string()> def,
                         Access field) {
    UserSettingKey k{section, key, SettingType::String, {}, {}, {}};
    k.Read = [=](TUserSettings& s, const SettingsStore& st) { field(s) = st.ReadString(section, key, def()); };
    k.Write = [=](const TUserSettings& s, SettingsStore& st) { st.WriteString(section, key, field(s)); };
    k.DefaultText = def;
    return k;
}

template <typename Access>
UserSettingKey StringKey(const std::string& section, const std::string& key, const char* def, Access field) {
    return StringKey(section, key, std::function<std::string()>([def] { return std::string(def); }), field);
}

// Font names are stored followed by as many blanks as they have characters and read trimmed.
template <typename Access>
UserSettingKey FontNameKey(const std::string& section, const std::string& key, const char* def, Access field) {
    UserSettingKey k{section, key, SettingType::String, {}, {}, {}};
    k.Read = [=](TUserSettings& s, const SettingsStore& st) { field(s) = Trim(st.ReadString(section, key, def)); };
    k.Write = [=](const TUserSettings& s, SettingsStore& st) { st.WriteString(section, key, PadWithSpaces(field(s))); };
    k.DefaultText = [=] { return PadWithSpaces(def); };
    return k;
}

// A code goes through its conversion; a stored value the conversion refuses gives the default.
template <typename Access, typename Convert>
UserSettingKey CodeKey(const std::string& section, const std::string& key, std::function<std::int32_t()> def,
                       Convert convert, Access field) {
    UserSettingKey k{section, key, SettingType::Code, {}, {}, {}};
    k.Read = [=](TUserSettings& s, const SettingsStore& st) {
        auto& f = field(s);
        using T = std::remove_reference_t<decltype(f)>;
        try {
            f = static_cast<T>(convert(st.ReadInteger(section, key, def())));
        } catch (const Exception&) {
            f = static_cast<T>(convert(def()));
        }
    };
    k.Write = [=](const TUserSettings& s, SettingsStore& st) {
        st.WriteInteger(section, key, static_cast<std::int32_t>(field(s)));
    };
    k.DefaultText = [=] { return IntToStr(def()); };
    return k;
}

template <typename Access, typename Convert>
UserSettingKey CodeKey(const std::string& section, const std::string& key, std::int32_t def, Convert convert,
                       Access field) {
    return CodeKey(section, key, std::function<std::int32_t()>([def] { return def; }), convert, field);
}

// --- Lists ------------------------------------------------------------------------------------
// A list is a text of integers, each closed by ";". The reader takes one element at a time while
// more than one character of text remains, so a last element of one character without its ";"
// is left out; any element that is not a decimal integer makes the list unusable.

std::optional<TDynamicIntegerarray> ParseList(std::string_view text) {
    TDynamicIntegerarray values;
    while (text.size() > 1) {
        const std::size_t end = text.find(';');
        if (end == std::string_view::npos) return std::nullopt;
        std::int32_t value = 0;
        if (!TryStrToInt(Trim(text.substr(0, end)), value)) return std::nullopt;
        values.push_back(value);
        text.remove_prefix(end + 1);
    }
    return values;
}

std::string ListText(const TDynamicIntegerarray& values) {
    std::string text;
    for (const std::int32_t v : values) text += IntToStr(v) + ";";
    return text;
}

const TDynamicIntegerarray kDefaultPeakHintItems = {peAngle, peHeightCTS, peFwhm, peDSpacing};
const TDynamicIntegerarray kDefaultBraggColumns = {0, 30, 1, 100, 2, 100, 3, 100, 4, 100, 5, 100, 6, 100};
const TDynamicIntegerarray kDefaultAlphaBetaColumns = {0, 30, 1, 100, 2, 100, 3, 100, 4, 100, 5, 100};

// Peak-list codes; a code outside the enumeration makes the list unusable.
std::optional<TDynamicPeakItemsArray> PeakItemsFromList(const std::optional<TDynamicIntegerarray>& list) {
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
    if (!list || list->size() % 2 != 0) return false;
    columns.clear();
    widths.clear();
    for (std::size_t i = 0; i < list->size(); i += 2) {
        columns.push_back((*list)[i]);
        widths.push_back((*list)[i + 1]);
    }
    return true;
}

TDynamicIntegerarray JoinColumnPairs(const TDynamicIntegerarray& columns, const TDynamicIntegerarray& widths) {
    TDynamicIntegerarray list;
    for (std::size_t i = 0; i < columns.size() && i < widths.size(); ++i) {
        list.push_back(columns[i]);
        list.push_back(widths[i]);
    }
    return list;
}

std::int32_t AutoSaveCountOf(const SettingsStore& store) {
    if (!store.SectionExists(kAutoSaveSection)) return 0;
    return std::clamp(store.ReadInteger(kAutoSaveSection, kAutoSaveCountKey, 5), 0, kMaxAutoSaveFiles);
}

}  // namespace

// --- The key table --------------------------------------------------------------------------------

#define QV_FIELD(expr) [](auto& s) -> auto& { return s.expr; }

std::vector<UserSettingKey> TUserSettings::BuildKeys() {
    std::vector<UserSettingKey> keys;
    auto add = [&keys](UserSettingKey key) { keys.push_back(std::move(key)); };
    const auto programFolder = [] { return ProgramFolder(); };

    std::string sec = "Dockable windows";
    add(IntKey(sec, "Identified patterns panel height", 110, QV_FIELD(IdentifiedPatternsPanelHeight)));
    add(BoolKey(sec, "Lock panes", true, QV_FIELD(LockPanes)));
    add(IntKey(sec, "Active page index", 0, QV_FIELD(ActivePageIndex)));
    for (int i = 0; i < kPaneCount; ++i) {
        const std::string pane = kPaneNames[i];
        add(IntKey(sec, pane + " left", 0, [i](auto& s) -> auto& { return s.PaneLayouts[i].Left; }));
        add(IntKey(sec, pane + " top", 0, [i](auto& s) -> auto& { return s.PaneLayouts[i].Top; }));
        add(IntKey(sec, pane + " width", 100, [i](auto& s) -> auto& { return s.PaneLayouts[i].Width; }));
        add(IntKey(sec, pane + " height", 0, [i](auto& s) -> auto& { return s.PaneLayouts[i].Height; }));
        add(BoolKey(sec, pane + " floating", false, [i](auto& s) -> auto& { return s.PaneLayouts[i].Floating; }));
        add(BoolKey(sec, pane + " visible", true, [i](auto& s) -> auto& { return s.PaneLayouts[i].Visible; }));
    }

    add(IntKey("Adjust to Anchor", "Page Index", 0, QV_FIELD(AdjustToAnchorPageIndex)));

    sec = "Show Pattern";
    add(CodeKey(sec, "Intensity Scale", 1, IntToIntensityScale, QV_FIELD(PatternIntensityScale)));
    add(CodeKey(sec, "Angle Scale", 2, IntToAngleScale, QV_FIELD(PatternAngleScale)));
    add(BoolKey(sec, "Show Peaks", true, QV_FIELD(PatternShowPeaks)));
    add(BoolKey(sec, "Wavelength from Document", true, QV_FIELD(PatternWavelengthFromDocument)));
    add(FloatKey(sec, "Wavelength", 1.540598f, QV_FIELD(PatternWavelength)));

    sec = "Configuration";
    add(BoolKey(sec, "Batch Save As XRDML", false, QV_FIELD(BatchSaveAsXRDML)));
    add(StringKey(sec, "Template Folders", "", QV_FIELD(TemplateFolders)));
    add(StringKey(sec, "System Folders", "", QV_FIELD(SystemFolders)));
    add(StringKey(sec, "Database Folders", "", QV_FIELD(DatabaseFolders)));
    add(CodeKey(sec, "Toolbar draw style", [] { return static_cast<std::int32_t>(DefaultToolbarDrawStyle()); },
                IntToToolbarDrawStyle, QV_FIELD(ToolbarDrawStyle)));
    add(StringKey(sec, "Graphics Printer", "", QV_FIELD(GraphicsPrinter)));
    add(StringKey(sec, "List Printer", "", QV_FIELD(ListPrinter)));
    add(BoolKey(sec, "List Print Orientation", true, QV_FIELD(ListPrintOrientation)));
    add(StringKey(sec, "Template Directory", [] { return GetDefaultTemplateFolder(); }, QV_FIELD(TemplateDirectory)));
    add(CodeKey(sec, "Copy graphics", 0, IntToCopyGraphics, QV_FIELD(CopyGraphics)));
    add(BoolKey(sec, "Print Header", true, QV_FIELD(PrintHeader)));
    add(BoolKey(sec, "Print Footer", true, QV_FIELD(PrintFooter)));
    for (const bool header : {true, false}) {
        const std::string font = header ? "Header Font " : "Footer Font ";
        auto fontOf = [header](auto& s) -> auto& { return header ? s.HeaderFont : s.FooterFont; };
        add(FontNameKey(sec, font + "Name", "Arial", [fontOf](auto& s) -> auto& { return fontOf(s).Name; }));
        add(IntKey(sec, font + "Height", 10, [fontOf](auto& s) -> auto& { return fontOf(s).Height; }));
        add(ColourKey(sec, font + "Color", 0, [fontOf](auto& s) -> auto& { return fontOf(s).Color; }));
        add(IntKey(sec, font + "Size", 10, [fontOf](auto& s) -> auto& { return fontOf(s).Size; }));
        add(BoolKey(sec, font + "Style bold", false, [fontOf](auto& s) -> auto& { return fontOf(s).Bold; }));
        add(BoolKey(sec, font + "Style italic", false, [fontOf](auto& s) -> auto& { return fontOf(s).Italic; }));
        add(BoolKey(sec, font + "Style underlined", false,
                    [fontOf](auto& s) -> auto& { return fontOf(s).Underline; }));
        add(BoolKey(sec, font + "Style strike", false, [fontOf](auto& s) -> auto& { return fontOf(s).StrikeOut; }));
    }
    add(StringKey(sec, "Header Left", "&[Date] &[Time]", QV_FIELD(HeaderLeft)));
    add(StringKey(sec, "Header Center", "&[File]", QV_FIELD(HeaderCenter)));
    add(StringKey(sec, "Header Right", "&[User]", QV_FIELD(HeaderRight)));
    add(StringKey(sec, "Footer Left", "", QV_FIELD(FooterLeft)));
    add(StringKey(sec, "Footer Center", "", QV_FIELD(FooterCenter)));
    add(StringKey(sec, "Footer Right", "&[Pages]", QV_FIELD(FooterRight)));
    static constexpr std::int32_t kWheelDefaults[kWheelColorCount] = {0x4848FF, 0xFF8000, 0x80FF00, 0x7F7F7F,
                                                                      0x3C9DFF, 0xFFFF00, 0xFF82FF, 0x00FFFF};
    for (int i = 0; i < kWheelColorCount; ++i)
        add(ColourKey(sec, "Wheel color " + std::to_string(i), kWheelDefaults[i],
                      [i](auto& s) -> auto& { return s.wheelColors_[i]; }));
    add(FloatKey(sec, "Conversion factor Peak Height to Area", 1.2f, QV_FIELD(PeakHeightToAreaFactor)));
    add(BoolKey(sec, "Show Hints", true, QV_FIELD(ShowHints)));
    add(BoolKey(sec, "Show Multi Line", true, QV_FIELD(ShowMultiLine)));
    add(BoolKey(sec, "Input validation", true, QV_FIELD(InputValidation)));
    add(BoolKey(sec, "Generate .BAK Files", true, QV_FIELD(GenerateBakFiles)));
    add(IntKey(sec, "Put in Recent Files", 1, QV_FIELD(PutInRecentFiles)));
    add(CodeKey(
        sec, "Number of Recent Files", 5,
        [](std::int32_t n) -> std::int32_t {
            if (n < 0 || n > kMaxRecentFiles) throw Exception("Number of Recent Files out of range");
            return n;
        },
        QV_FIELD(NumberOfRecentFiles)));
    add(IntKey(sec, "Number of Back/Redo steps", 10, QV_FIELD(NumberOfBackRedoSteps)));
    add(FloatKey(sec, "ETA Parameter", 0.6f, QV_FIELD(EtaParameter)));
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
    add(StringKey(sec, "Path to system files", programFolder, QV_FIELD(PathToSystemFiles)));
    add(StringKey(sec, "Full User Name", "", QV_FIELD(FullUserName)));

    sec = "Results report";
    add(IntKey(sec, "Left margin", 1000, QV_FIELD(ReportMargins.Left)));
    add(IntKey(sec, "Right margin", 300, QV_FIELD(ReportMargins.Right)));
    add(IntKey(sec, "Top margin", 300, QV_FIELD(ReportMargins.Top)));
    add(IntKey(sec, "Bottom margin", 300, QV_FIELD(ReportMargins.Bottom)));

    sec = "Search / Match";
    add(BoolKey(sec, "Show pattern", true, QV_FIELD(SearchMatchShowPattern)));
    add(CodeKey(sec, "Additional view", 3, IntToView, QV_FIELD(AdditionalView)));
    add(StringKey(sec, "Database path", [] { return ProgramFolder() + "ExampleDb/"; }, QV_FIELD(DatabasePath)));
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
    add(CodeKey(sec, "Scan Axis", 2, IntToScanAxis, QV_FIELD(InstrumentDefaults.ScanAxis)));
    add(FloatKey(sec, "Receiving slit size", 0.1f, QV_FIELD(InstrumentDefaults.ReceivingSlitSize)));

    sec = "Graphics";
    add(BoolKey(sec, "Copy black on white", false, QV_FIELD(CopyBlackOnWhite)));
    add(BoolKey(sec, "Print black on white", false, QV_FIELD(PrintBlackOnWhite)));
    add(ColourKey(sec, "IPreview Color", 0x808080, QV_FIELD(IPreviewColor)));
    add(CodeKey(sec, "Angle display", 2, IntToAngleScale, QV_FIELD(AngleDisplay)));
    add(CodeKey(sec, "Angle display2", 4, IntToAngleScale, QV_FIELD(AngleDisplay2)));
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
    {
        UserSettingKey k{sec, "Peak hint items", SettingType::List, {}, {}, {}};
        k.Read = [sec](TUserSettings& s, const SettingsStore& st) {
            const std::string text = st.ReadString(sec, "Peak hint items", ListText(kDefaultPeakHintItems));
            s.peakHintItems_ = PeakItemsFromList(ParseList(text)).value_or(*PeakItemsFromList(kDefaultPeakHintItems));
        };
        k.Write = [sec](const TUserSettings& s, SettingsStore& st) {
            st.WriteString(sec, "Peak hint items",
                           ListText(TDynamicIntegerarray(s.peakHintItems_.begin(), s.peakHintItems_.end())));
        };
        k.DefaultText = [] { return ListText(kDefaultPeakHintItems); };
        add(std::move(k));
    }

    sec = "Automatic Processing";
    add(CodeKey(sec, "Divergence Slit Conversion", 0, IntToDivSlitConversion, QV_FIELD(DivSlitConversion)));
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
    for (const bool bragg : {true, false}) {
        const std::string key = bragg ? "Bragg Calculator" : "AlphaBeta Calculator";
        const TDynamicIntegerarray* def = bragg ? &kDefaultBraggColumns : &kDefaultAlphaBetaColumns;
        UserSettingKey k{sec, key, SettingType::List, {}, {}, {}};
        k.Read = [sec, key, bragg, def](TUserSettings& s, const SettingsStore& st) {
            TDynamicIntegerarray& columns = bragg ? s.braggColumns_ : s.alphaBetaColumns_;
            TDynamicIntegerarray& widths = bragg ? s.braggColumnWidths_ : s.alphaBetaColumnWidths_;
            if (!SplitColumnPairs(ParseList(st.ReadString(sec, key, ListText(*def))), columns, widths))
                SplitColumnPairs(*def, columns, widths);
        };
        k.Write = [sec, key, bragg](const TUserSettings& s, SettingsStore& st) {
            st.WriteString(sec, key,
                           ListText(bragg ? JoinColumnPairs(s.braggColumns_, s.braggColumnWidths_)
                                          : JoinColumnPairs(s.alphaBetaColumns_, s.alphaBetaColumnWidths_)));
        };
        k.DefaultText = [def] { return ListText(*def); };
        add(std::move(k));
    }
    return keys;
}

#undef QV_FIELD

const std::vector<UserSettingKey>& UserSettingKeys() {
    static const std::vector<UserSettingKey> keys = TUserSettings::BuildKeys();
    return keys;
}

// --- TUserSettings -----------------------------------------------------------------------------

TUserSettings::TUserSettings() = default;

void TUserSettings::ReadFrom(SettingsStore& store) {
    Version = Trim(store.ReadString(kProductFolder, "Version", "1.0"));
    for (const UserSettingKey& key : UserSettingKeys()) key.Read(*this, store);

    // Recent files: the entries found are packed to the front, so a gap in the stored numbering
    // loses nothing when the list is written back as File1..FileN.
    recentFiles_.fill(std::string());
    RecentFileCount = 0;
    for (int k = 1; k <= NumberOfRecentFiles; ++k) {
        std::string name = store.ReadString(kRecentFileSection, "File" + std::to_string(k), "");
        if (!name.empty()) recentFiles_[static_cast<std::size_t>(RecentFileCount++)] = std::move(name);
    }

    AutoSaveCount = AutoSaveCountOf(store);
    store.EraseSection(kAutoSaveSection);
    loaded_ = true;
}

void TUserSettings::WriteTo(SettingsStore& store) const {
    store.WriteString(kProductFolder, "Version", kProductVersion);
    for (const UserSettingKey& key : UserSettingKeys()) key.Write(*this, store);
    const int count = std::clamp(RecentFileCount, 0, kMaxRecentFiles);
    for (int k = 1; k <= count; ++k)
        store.WriteString(kRecentFileSection, "File" + std::to_string(k), recentFiles_[static_cast<std::size_t>(k - 1)]);
    // Numbers inside the list's length that hold no entry now are removed, so that an entry moved
    // up by the packing or taken off the list does not come back; entries beyond the length stay.
    for (int k = count + 1; k <= std::min<int>(NumberOfRecentFiles, kMaxRecentFiles); ++k)
        store.DeleteKey(kRecentFileSection, "File" + std::to_string(k));
}

void TUserSettings::CleanUpAutoSave(SettingsStore& store) {
    AutoSaveCount = AutoSaveCountOf(store);
    const std::string folder = TempFolder.empty() ? qv::TempFolder() : TempFolder;
    for (int k = 1; k <= AutoSaveCount; ++k) ::unlink((folder + "CLTempFile#" + std::to_string(k) + ".CAF").c_str());
    store.EraseSection(kAutoSaveSection);
}

bool TUserSettings::ChangedSinceLoad() const {
    if (!loadedSnapshot_) return true;
    SettingsStore now;
    WriteTo(now);
    return now.ToText() != *loadedSnapshot_;
}

void TUserSettings::Load(bool FromRegistry, const std::string& FileName) {
    TUserSettings& settings = GetUserSettings();
    if (FromRegistry) {
        SettingsStore& store = UserRegistry();
        settings.ReadFrom(store);
        SettingsStore snapshot;
        settings.WriteTo(snapshot);
        settings.loadedSnapshot_ = snapshot.ToText();
        // The autosave record read here is erased from the store at once.
        try {
            SaveUserRegistry();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        return;
    }
    SettingsStore file = OpenSettingsFile(FileName, true);
    settings.ReadFrom(file);
}

void TUserSettings::Save(bool ToRegistry, const std::string& FileName) {
    TUserSettings& settings = GetUserSettings();
    if (ToRegistry) {
        SettingsStore& store = UserRegistry();
        settings.WriteTo(store);
        settings.CleanUpAutoSave(store);
        SaveUserRegistry();
        return;
    }
    SettingsStore file = OpenSettingsFile(FileName, false);
    settings.WriteTo(file);
    settings.CleanUpAutoSave(file);
    file.Save();
}

std::int32_t TUserSettings::GetWheelColor(int Index) const {
    QV_ASSERT(Index >= 0 && Index < kWheelColorCount, "GetWheelColor: Index out of range");
    return wheelColors_[static_cast<std::size_t>(Index)];
}

void TUserSettings::SetWheelColor(int Index, std::int32_t Colour) {
    QV_ASSERT(Index >= 0 && Index < kWheelColorCount, "SetWheelColor: Index out of range");
    wheelColors_[static_cast<std::size_t>(Index)] = Colour;
}

std::string TUserSettings::GetRecentFile(int Index) const {
    QV_ASSERT(Index >= 1 && Index <= kMaxRecentFiles, "GetRecentFile: Index out of range");
    return recentFiles_[static_cast<std::size_t>(Index - 1)];
}

void TUserSettings::SetRecentFile(int Index, const std::string& Name) {
    QV_ASSERT(Index >= 1 && Index <= kMaxRecentFiles, "SetRecentFile: Index out of range");
    recentFiles_[static_cast<std::size_t>(Index - 1)] = Name;
}

// --- The one instance ------------------------------------------------------------------------------

TUserSettings& GetUserSettings() {
    std::unique_ptr<TUserSettings>& instance = Instance();
    if (!instance) instance = std::make_unique<TUserSettings>();
    return *instance;
}

void FreeUserSettings() { Instance().reset(); }

void InitialiseUserSettings() {
    GetUserSettings().TempFolder = qv::TempFolder();
    TUserSettings::Load(true);
}

void FinaliseUserSettings() {
    TUserSettings* settings = Instance().get();
    if (!settings) return;
    try {
        if (settings->Loaded()) {
            SettingsStore& store = UserRegistry();
            const bool fileNotRead =
                store.State() == SettingsFileState::Damaged || store.State() == SettingsFileState::Unreadable;
            if (fileNotRead && !settings->ChangedSinceLoad()) {
                // Nothing of the user's changed: the file that could not be read stays as it is
                // unless something else was written to the store during the run.
                settings->CleanUpAutoSave(store);
                SaveUserRegistry();
            } else {
                TUserSettings::Save(true);
            }
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    FreeUserSettings();
}

EnmToolbarDrawStyle DefaultToolbarDrawStyle() { return tdFlat; }

}  // namespace qv

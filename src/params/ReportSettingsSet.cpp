/*
 * Reads, writes and describes report definitions and finds those that use a given parameter set.
 * The value text has eight fixed fields (time, editor, description, template, save-as set, show,
 * print, save) followed by three fields per item up to its end; ReadFromString and
 * GetParameterValues must keep to the same order. The collection holds the folder for system files
 * and hands it to the definitions it creates or reads. Captions in GetInfo come from one shared
 * lookup, which has to be set through SetActionCaptionLookup beforehand or they stay empty.
 */
#include "params/ReportSettingsSet.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"

namespace qv {

namespace {

ActionCaptionLookup& CaptionLookup() {
    // A static inside the function is constructed on first use, so the lookup can be set or read
    // from other static initialisation too. Setter and reader share this one object.
    static ActionCaptionLookup lookup;
    return lookup;
}

// Takes the text up to the next ";" off the front of `rest`; a remainder without ";" is the
// last field.
std::string CutField(std::string_view& rest) {
    const std::size_t end = rest.find(';');
    // Without a ";" the length is npos and substr takes everything left. "a;b" gives "a" and then
    // "b", and a further cut gives an empty field rather than an error.
    std::string field(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return field;
}

bool CutBoolean(std::string_view& rest) { return IntToBool(StrToInt(CutField(rest))); }

std::string YesNo(bool value) { return ResText(value ? Res::BoolYes : Res::BoolNo); }

}  // namespace

void SetActionCaptionLookup(ActionCaptionLookup Lookup) { CaptionLookup() = std::move(Lookup); }

std::string GetActionCaption(const std::string& ActionName) {
    // An empty std::function would throw when called, so a lookup that was never set gives an
    // empty caption instead.
    return CaptionLookup() ? CaptionLookup()(ActionName) : std::string();
}

// These defaults make up a new definition. ReadFromString starts from them as well, so it must
// replace whatever the stored text decides, the items included.
TPSReportSettings::TPSReportSettings(const std::string& SystemFilesFolder)
    : Description(ResText(Res::ReportDefaultDescription)),
      Template(WithTrailingSeparator(SystemFilesFolder) + "Quorvanta.ott"),
      SaveAsSetName("Default"),
      items_{{"actReportMeasParameters", "", "Bookmark1"},
             {"actPrintGraphics", "Default", "Bookmark2"},
             {"actConfigurePeakList", "Default", "Bookmark3"},
             {"actConfigurePatternList", "Default", "Bookmark4"},
             {"actReportHistory", "", "Bookmark5"}} {}

std::unique_ptr<TPSReportSettings> TPSReportSettings::CreateFromString(const std::string& Name,
                                                                       const std::string& ValueText,
                                                                       const std::string& SystemFilesFolder) {
    return LoadGuarded<TPSReportSettings>(Name, ValueText, SystemFilesFolder);
}

std::unique_ptr<TPSReportSettings> TPSReportSettings::ReadFromString(const std::string& Name,
                                                                     const std::string& ValueText,
                                                                     const std::string& SystemFilesFolder) {
    auto set = std::make_unique<TPSReportSettings>(SystemFilesFolder);
    set->Name = Name;
    set->ModificationTime = GetDateTimeValue(1, ValueText);
    set->ModificationEditor = GetStringValue(2, ValueText);
    set->Description = GetStringValue(3, ValueText);
    // The view points into ValueText and owns nothing, so it is valid only as long as that string
    // is.
    std::string_view rest(ValueText);
    // The first three fields were read by number above; they are cut off here so that the template
    // is next.
    for (int i = 0; i < 3; ++i) CutField(rest);
    set->Template = CutField(rest);
    // With the error code, exists reports a failed check as false instead of throwing, so an
    // unreachable path counts as missing.
    std::error_code ec;
    if (!std::filesystem::exists(set->Template, ec)) {
        // Only this one file name is redirected to the current system folder, whatever folder was
        // stored, and the new path is not tested. Any other missing template keeps its stored
        // path.
        if (SameText(FileNameOnly(set->Template), "Fancy.dot"))
            set->Template = WithTrailingSeparator(SystemFilesFolder) + "Fancy.dot";
    }
    set->SaveAsSetName = CutField(rest);
    set->Show = CutBoolean(rest);
    set->Print = CutBoolean(rest);
    set->Save = CutBoolean(rest);
    // The constructor has put in its five default items; without this the stored ones would be
    // added after them.
    set->items_.clear();
    // Each pass takes three fields, so seven item fields left in the text would give three items,
    // the last with an empty set name and bookmark. If nothing is left, the definition has no
    // items.
    while (!rest.empty()) {
        TReportItem item;
        item.ActionName = CutField(rest);
        item.ParameterSetName = CutField(rest);
        item.BookmarkName = CutField(rest);
        set->items_.push_back(std::move(item));
    }
    return set;
}

std::string TPSReportSettings::KindText() { return ResText(Res::ReportSettingsParameterSet); }

std::string TPSReportSettings::GetInfo() const {
    std::string info = ResText(Res::ReportMsWordTemplate) + " = " + Template + ";";
    info += ResText(Res::ReportSaveAsParameterSet) + " = " + SaveAsSetName + ";";
    info += ResText(Res::ReportShowReport) + " = " + YesNo(Show) + ";";
    info += ResText(Res::ReportPrintReport) + " = " + YesNo(Print) + ";";
    info += ResText(Res::ReportSaveReport) + " = " + YesNo(Save) + ";";
    // Items are numbered from 1 in stored order. The part naming the parameter set is left out for
    // an item without one, while the bookmark part is always written.
    int n = 0;
    for (const TReportItem& item : items_) {
        info += std::to_string(++n) + ". " + GetActionCaption(item.ActionName) + ", ";
        if (!item.ParameterSetName.empty()) info += ResText(Res::ReportParameters) + ": " + item.ParameterSetName + ", ";
        info += ResText(Res::ReportBookmark) + ": " + item.BookmarkName + ";";
    }
    info += ModificationInfo();
    return QuoteParameterValues(info);
}

std::string TPSReportSettings::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendField(text, Description);
    AppendField(text, Template);
    // With Save off the name is written as an empty field, not skipped, so the flags after it keep
    // their places. Such a definition has an empty SaveAsSetName once it is read back.
    AppendField(text, Save ? SaveAsSetName : std::string());
    AppendBoolField(text, Show);
    AppendBoolField(text, Print);
    AppendBoolField(text, Save);
    for (const TReportItem& item : items_) {
        AppendField(text, item.ActionName);
        AppendField(text, item.ParameterSetName);
        AppendField(text, item.BookmarkName);
    }
    return text;
}

std::unique_ptr<TParameterSet> TPSReportSettings::CopyAs(const std::string& Name) const {
    // The items are held by value in a vector, so the copy gets its own list and can be edited
    // without touching this definition.
    auto copy = std::make_unique<TPSReportSettings>(*this);
    copy->Name = Name;
    return copy;
}

TReportItem TPSReportSettings::GetReportItem(int Index) const {
    QV_ASSERT(Index >= 0 && Index < GetReportItemCount(), "GetReportItem: Index out of range");
    // The caller gets a copy; a change to it takes effect only through SetReportItem.
    return items_[static_cast<std::size_t>(Index)];
}

void TPSReportSettings::SetReportItem(int Index, const TReportItem& Item) {
    QV_ASSERT(Index >= 0 && Index < GetReportItemCount(), "SetReportItem: Index out of range");
    items_[static_cast<std::size_t>(Index)] = Item;
}

void TPSReportSettings::SetReportItemCount(int Count) {
    QV_ASSERT(Count >= 0, "SetReportItemCount: Count out of range");
    // Shrinking drops items from the end; growing appends blank ones, which SetReportItem can then
    // fill.
    items_.resize(static_cast<std::size_t>(Count));
}

TDynamicStringarray TColPSReportSettings::GetReportsUsingParameterSet(const std::string& ActionName,
                                                                      const std::string& SetName) const {
    TDynamicStringarray names;
    for (int i = 0; i < Count(); ++i) {
        const TPSReportSettings& report = At(i);
        for (int k = 0; k < report.GetReportItemCount(); ++k) {
            const TReportItem item = report.GetReportItem(k);
            // Both names must match exactly, case included. A report is added once per matching
            // item, so one with two such items appears twice in the result.
            if (item.ActionName == ActionName && item.ParameterSetName == SetName) names.push_back(report.Name);
        }
        // The save-as set is a field of the report and not one of its items, so it is tested
        // separately, under the action name that stands for it.
        if (ActionName == "actSaveDoc" && report.SaveAsSetName == SetName) names.push_back(report.Name);
    }
    return names;
}

// The folder is passed in at construction because adding default sets and reading stored lines
// both use it.
TColPSReportSettings::TColPSReportSettings(ConstructionKey Key, std::string SystemFilesFolder)
    : ParameterSetCollection(Key), systemFilesFolder_(std::move(SystemFilesFolder)) {}

std::unique_ptr<TColPSReportSettings> TColPSReportSettings::Create(const SettingsStore& Store, const TUserSettings& Settings) {
    auto collection = Construct<TColPSReportSettings>(Store, Settings.PathToSystemFiles);
    // The current user is taken over only here; ReportsUsingParameterSet builds its collection
    // without this step, as its search does not use it.
    collection->TakeCurrentUser(Settings);
    return collection;
}

std::unique_ptr<TColPSReportSettings> TColPSReportSettings::CreateFromFile(const std::string& IniFileName,
                                                                           const TUserSettings& Settings) {
    return Create(OpenSettingsFile(IniFileName, true), Settings);
}

TDynamicStringarray TColPSReportSettings::ReportsUsingParameterSet(const SettingsStore& Store, const std::string& ActionName,
                                                                   const std::string& SetName) {
    // The templates play no part here: the definitions are read without a folder for system files.
    return Construct<TColPSReportSettings>(Store, std::string())->GetReportsUsingParameterSet(ActionName, SetName);
}

std::unique_ptr<TPSReportSettings> TColPSReportSettings::NewDefinition() const {
    return std::make_unique<TPSReportSettings>(systemFilesFolder_);
}

// The default definition is built with the collection's folder, so its template path points there.
void TColPSReportSettings::AddDefaultParameterSets() { AddParameterSet(NewDefinition()); }

void TColPSReportSettings::AddParameterSetFromString(const std::string& Line) {
    AddGuardedFromString(
        Line,
        [this](const std::string& Name, const std::string& Values) {
            return TPSReportSettings::ReadFromString(Name, Values, systemFilesFolder_);
        },
        TPSReportSettings::KindText());
}

}  // namespace qv

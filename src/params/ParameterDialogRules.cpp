#include "params/ParameterDialogRules.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "params/ParameterSet.h"
#include "params/UserBatch.h"

namespace qv {

DialogCaption RunCaption(std::string_view designedCaption) { return {std::string(designedCaption) + " - [", "]"}; }

DialogCaption EditCaption(std::string_view designedCaption) {
    return {ResText(Res::PsdEdit) + " - [", "] ... " + std::string(designedCaption)};
}

bool DeleteAllowedFor(std::string_view setName) {
    return !(setName.empty() || SameText(setName, "Default") || SameText(setName, "Document"));
}

DialogPlacement RestoreDialogPosition(const TRect& stored, int width, int height, int screenWidth, int screenHeight,
                                      int stripHeight) {
    const int midY = static_cast<int>(std::nearbyint(screenHeight / 2.0));
    const int midX = static_cast<int>(std::nearbyint(screenWidth / 2.0));
    const int storedHeight = stored.Bottom - stored.Top;
    const int storedWidth = stored.Right - stored.Left;
    DialogPlacement p{stored.Top, stored.Left};
    if (midY - p.Top < (p.Top + storedHeight) - midY) p.Top += storedHeight - height;
    if (midX - p.Left < (p.Left + storedWidth) - midX) p.Left += storedWidth - width;
    if (p.Top < 0) p.Top = 0;
    else if (p.Top + height - stripHeight > screenHeight) p.Top = screenHeight + stripHeight - height;
    if (p.Left < 0) p.Left = 0;
    else if (p.Left + width > screenWidth) p.Left = screenWidth - width;
    return p;
}

int TopAfterUnfolding(int top, int heightAfter, int screenHeight) {
    return top + heightAfter > screenHeight ? screenHeight - heightAfter : top;
}

const CharSet& ParameterNameChars() {
    static const CharSet chars = [] {
        CharSet set;
        for (int c = 32; c <= 126; ++c) set.set(static_cast<std::size_t>(c));
        for (char c : std::string_view("*/:;<=>?\\`|")) set.reset(static_cast<unsigned char>(c));
        return set;
    }();
    return chars;
}

CleanedText CleanParameterName(std::string_view text, int caret) {
    CleanedText result{KeepCharsInSet(ParameterNameChars(), text), caret, false};
    if (result.Text.size() != text.size()) {
        result.Changed = true;
        result.Caret = std::max(0, std::min(caret - 1, static_cast<int>(result.Text.size())));
    }
    return result;
}

bool IsReservedSetName(std::string_view name) {
    return SameText(name, "Default") || SameText(name, "Document") || SameText(name, "Untitled");
}

bool SaveNameAcceptable(std::string_view name) {
    // "Last Used" is the key under which a collection stores its selection: the store refuses it.
    return !name.empty() && !IsReservedSetName(name) && !SameText(name, "Last Used");
}

TDynamicStringarray SaveDialogNames(const TDynamicStringarray& names) {
    TDynamicStringarray list;
    for (const std::string& name : names)
        if (!IsReservedSetName(name)) list.push_back(name);
    return list;
}

bool NewBatchNameAcceptable(std::string_view name, const TDynamicStringarray& existingBatchNames) {
    if (name.empty() || SameText(name, "Default") || SameText(name, ResText(Res::PsdEmptyBatch))) return false;
    for (const std::string& existing : existingBatchNames)
        if (SameText(existing, name)) return false;
    return true;
}

namespace {
ReportUsageLookup& ReportLookup() {
    static ReportUsageLookup lookup;
    return lookup;
}

std::string Joined(const TDynamicStringarray& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}
}  // namespace

void SetReportUsageLookup(ReportUsageLookup lookup) { ReportLookup() = std::move(lookup); }

TDynamicStringarray ReportsUsingParameterSet(const SettingsStore& store, const std::string& actionName,
                                             const std::string& setName) {
    return ReportLookup() ? ReportLookup()(store, actionName, setName) : TDynamicStringarray{};
}

TDynamicStringarray BatchesUsingParameterSet(const SettingsStore& store, const std::string& actionName,
                                             const std::string& setName) {
    return TColPSUserBatch::Create(store)->GetBatchesUsingParameterSet(actionName, setName);
}

std::string OverwriteQuestion(const TDynamicStringarray& batches, const TDynamicStringarray& reports) {
    const std::string b = Joined(batches), r = Joined(reports);
    std::string text;
    if (!b.empty() && !r.empty())
        text = ResText(Res::PsdNameExistsUsedInBatches) + b + "\r" + ResText(Res::PsdAndInReports) + r;
    else if (!b.empty()) text = ResText(Res::PsdNameExistsUsedInBatches) + b;
    else if (!r.empty()) text = ResText(Res::PsdNameExistsUsedInReports) + r;
    else text = ResText(Res::PsdNameExists);
    return text + ResText(Res::PsdOverwrite);
}

std::optional<std::string> CheckSaveNameQuestion(TColParameterSet& collection, const SettingsStore& store,
                                                 const std::string& actionName, const std::string& name) {
    bool exists = false;
    for (const std::string& n : collection.GetNames())
        if (SameText(n, name)) exists = true;
    if (!exists) return std::nullopt;
    return OverwriteQuestion(BatchesUsingParameterSet(store, actionName, name),
                             ReportsUsingParameterSet(store, actionName, name));
}

bool ConfirmSaveName(TColParameterSet& collection, const SettingsStore& store, const std::string& actionName,
                     const std::string& name) {
    const std::optional<std::string> question = CheckSaveNameQuestion(collection, store, actionName, name);
    if (!question) return true;
    Message m;
    m.kind = MsgKind::Warning;
    m.text = *question;
    m.buttons = mbOK | mbCancel;
    m.defaultButton = mbOK;
    return GetNotifier().Ask(m) == mbOK;
}

void StoreUnderName(TColParameterSet& collection, const std::string& before, const std::string& name,
                    const std::function<void(const std::string&)>& saveControls) {
    // A field left while the box was open (it took the focus) made "Untitled" current since.
    const bool fromUntitled = SameText(before, "Untitled") || SameText(collection.GetCurrentName(), "Untitled");
    saveControls(name);
    if (SameText(collection.GetCurrentName(), name)) {
        if (fromUntitled && !SameText(name, "Untitled")) collection.DeleteParameterSet("Untitled");
        collection.SelectParameterSet(name);
    }
    collection.LastUsed = collection.GetCurrentName();
}

std::string DeleteUsedByBatchesQuestion(const TDynamicStringarray& batches) {
    return ResText(Res::PsdUsedInBatches) + ": " + Joined(batches) + ". " + ResText(Res::PsdDeleteEffectsBatches);
}

std::string DeleteUsedByReportsQuestion(const TDynamicStringarray& reports) {
    return ResText(Res::PsdUsedInReports) + ": " + Joined(reports) + ". " + ResText(Res::PsdDeleteEffectsReports);
}

bool ConfirmSetDeletion(const SettingsStore& store, const std::string& actionName, const std::string& setName) {
    const auto confirmed = [](const std::string& text) { return AskWarning(text, mbYes | mbNo, mbYes) == mbYes; };
    const TDynamicStringarray batches = BatchesUsingParameterSet(store, actionName, setName);
    if (!batches.empty() && !confirmed(DeleteUsedByBatchesQuestion(batches))) return false;
    const TDynamicStringarray reports = ReportsUsingParameterSet(store, actionName, setName);
    return reports.empty() || confirmed(DeleteUsedByReportsQuestion(reports));
}

TDynamicStringarray DescriptionItems(std::string_view info) {
    TDynamicStringarray items;
    std::size_t from = 0;
    while (from < info.size()) {
        const std::size_t semicolon = info.find(';', from);
        if (semicolon == std::string_view::npos) {
            items.emplace_back(info.substr(from));
            break;
        }
        items.emplace_back(info.substr(from, semicolon - from));
        from = semicolon + 1;
    }
    return items;
}

namespace {
void AppendSet(Description& d, std::string_view setName, std::string_view info) {
    d.push_back({ResText(Res::PsdParameterSetName) + ": " + std::string(setName)});
    for (const std::string& item : DescriptionItems(info)) d.push_back({"- " + item});
}
}  // namespace

Description DescribeParameterSet(std::string_view designedCaption, std::string_view setName, std::string_view info) {
    Description d{{""}, {ResText(Res::PsdParameterSetFor) + ": " + std::string(designedCaption), true}, {""}};
    AppendSet(d, setName, info);
    d.push_back({""});
    return d;
}

Description ForClipboard(Description description) {
    if (!description.empty() && description.front().Text.empty()) description.erase(description.begin());
    return description;
}

std::vector<ActionDescriptor> BrowserActions(const std::vector<ActionDescriptor>& actions) {
    std::vector<ActionDescriptor> listed;
    for (const ActionDescriptor& a : actions)
        if (UsageOfferedInBrowser(a.ColPSUsage)) listed.push_back(a);
    return listed;
}

std::string BrowserCaption(const ActionDescriptor& action) {
    return action.Caption == "Save Document" ? ResText(Res::PsdSaveDocumentReport) : action.Caption;
}

std::string BrowserTitle(const ActionDescriptor& action) {
    std::string title = BrowserCaption(action);
    if (title.find("...") != std::string::npos && title.size() >= 3) title.resize(title.size() - 3);
    return title;
}

std::string NoEditorMessage(const ActionDescriptor& action) {
    return ResText(Res::PsdNoEditorYet) + " \"" + BrowserTitle(action) + "\".";
}

Description DescribeAllSets(TColParameterSet& collection, std::string_view title) {
    Description d{{""}, {ResText(Res::PsdParameterSetsFor) + ": " + std::string(title), true}, {""}};
    const std::string current = collection.GetCurrentName();
    for (const std::string& name : collection.GetNames()) {
        collection.SelectParameterSet(name);
        AppendSet(d, name, collection.GetCurrentInfo());
        d.push_back({""});
    }
    collection.SelectParameterSet(current);  // the walk leaves the current set as it found it
    return d;
}

bool StoreUntitled(TColParameterSet& collection, const std::function<void(const std::string&)>& saveControls) {
    const std::string before = collection.GetCurrentName();
    const bool untitledShown = SameText(before, "Untitled");
    std::unique_ptr<TParameterSet> shown = collection.CopyCurrentAs(before);
    // A stored line of "Untitled" that could not be read is not put back: it is replaced as before.
    const bool untitledUnread = !untitledShown && collection.IsUnreadSet("Untitled");
    std::unique_ptr<TParameterSet> untitled;
    if (!untitledShown && !untitledUnread && collection.SelectParameterSet("Untitled")) {
        untitled = collection.CopyCurrentAs(collection.GetCurrentName());
        collection.SelectParameterSet(before);
    }
    saveControls("Untitled");
    if (untitledUnread || !SameText(collection.GetCurrentName(), "Untitled") ||
        FieldsAfterTimeAndEditor(collection.CopyCurrentAs("Untitled")->GetParameterValues()) !=
            FieldsAfterTimeAndEditor(shown->GetParameterValues()))
        return true;
    if (untitledShown) collection.AddParameterSet(std::move(shown));
    else if (untitled) collection.AddParameterSet(std::move(untitled));
    else collection.DeleteParameterSet("Untitled");
    collection.SelectParameterSet(before);
    return false;
}

}  // namespace qv

/*
 * Keeps the state behind the search-match dialog apart from its widgets: the parameter values in
 * Controls, the known restriction set names and the flags that enable the buttons. Fill loads a
 * stored set into Controls, and MakeSet goes the other way, returning a limited copy under a given
 * name. Opened resets the flags for a new showing; after that each run is bracketed by BeginSearch
 * and SearchEnded. In edit mode, fixed at construction, no search can begin.
 */
#include "refdb/SearchMatchDialogModel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {

// Built once, on first use. Control characters and 127 stay out, while slashes, backslashes and
// colons stay in, so a full path passes.
const CharSet& SubsetNameChars() {
    static const CharSet chars = [] {
        CharSet set;
        for (int c = 32; c <= 126; ++c) set.set(static_cast<std::size_t>(c));
        for (char c : std::string_view("*;<=>?`|")) set.reset(static_cast<unsigned char>(c));
        // The name is a file name of the system (as the file dialog gives it): the bytes of its
        // letters beyond ASCII stay, or a file in a folder such as "andré" could not be found.
        for (int c = 128; c <= 255; ++c) set.set(static_cast<std::size_t>(c));
        return set;
    }();
    return chars;
}

// The number edits refuse what lies outside their limits and show the nearest limit instead: the
// set takes what they show, not what was typed.
std::int32_t WithinLimits(std::int32_t Value, const SearchMatchEditLimits& Limits) {
    // The limits are doubles, so a fractional one loses its fraction here before it is applied.
    return std::clamp(Value, static_cast<std::int32_t>(Limits.Min), static_cast<std::int32_t>(Limits.Max));
}
double WithinLimits(double Value, const SearchMatchEditLimits& Limits) {
    // NaN compares false with both limits, so clamp would hand it through unchanged.
    if (std::isnan(Value)) return Limits.Min;
    return std::clamp(Value, Limits.Min, Limits.Max);
}

bool Listed(const TDynamicStringarray& Names, const std::string& Name) {
    return std::any_of(Names.begin(), Names.end(), [&](const std::string& n) { return SameText(n, Name); });
}

// The entry of Names spelled as the list has it.
std::string AsListed(const TDynamicStringarray& Names, const std::string& Name) {
    for (const std::string& n : Names)
        if (SameText(n, Name)) return n;
    return Name;
}

}  // namespace

CleanedText CleanSubsetName(std::string_view Text, int Caret) {
    // Filtering only removes characters, so a differing length is enough to show a change. The
    // caret steps back by one, as after a single refused keystroke: "ab*c" with caret 3 becomes
    // "abc" with caret 2. For a paste that loses more, the bounds keep it inside the text: "**"
    // with caret 2 gives an empty text and caret 0.
    CleanedText result{KeepCharsInSet(SubsetNameChars(), Text), Caret, false};
    if (result.Text.size() != Text.size()) {
        result.Changed = true;
        result.Caret = std::max(0, std::min(Caret - 1, static_cast<int>(result.Text.size())));
    }
    return result;
}

SearchMatchDialogModel::SearchMatchDialogModel(bool ForEdit, FileExists Exists)
    : forEdit_(ForEdit), exists_(std::move(Exists)) {
    // SetRestrictionType fills in "Default" only while this name is empty.
    Controls.RestrictionSetName.clear();  // no selection yet
    if (forEdit_) {
        // Editing stored sets: there is no document, so every option applies.
        hasPeaks_ = true;
        searchEnabled_ = false;
    }
}

bool SearchMatchDialogModel::SubsetExists(const std::string& FileName) const {
    if (exists_) return exists_(FileName);
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(FileName, ec);
}

void SearchMatchDialogModel::SelectRestrictionSet(const std::string& Name) {
    if (Listed(RestrictionSetNames, Name)) {
        Controls.RestrictionSetName = AsListed(RestrictionSetNames, Name);
        return;
    }
    // The fallback is set without looking it up, so it applies even when the list has no
    // "Default".
    Controls.RestrictionSetName = "Default";
    ShowWarning(ResText(Res::SmRestrictionSetMissing));
}

void SearchMatchDialogModel::Fill(const TPSSearchMatch& Set, TDynamicStringarray Names) {
    RestrictionSetNames = std::move(Names);
    // An unknown type throws before Controls is touched, but the list of names has already been
    // replaced.
    if (Set.RestrictionType != rtNone && Set.RestrictionType != rtRestrictionSet && Set.RestrictionType != rtSubset)
        throw Exception(ResText(Res::SmRestrictionTypeUnknown));
    // The set's names replace the kept ones only where its type uses them.
    std::string setName = std::move(Controls.RestrictionSetName);
    std::string subsetName = std::move(Controls.SubsetName);
    // This assignment overwrites both names, so they are moved out before it and put back after
    // it.
    Controls = Set;
    Controls.RestrictionSetName = std::move(setName);
    Controls.SubsetName = std::move(subsetName);
    if (Set.RestrictionType == rtRestrictionSet) SelectRestrictionSet(Set.RestrictionSetName);
    if (Set.RestrictionType == rtSubset) {
        Controls.SubsetName = Set.SubsetName;
        // A missing file only brings a warning and its name stays in Controls; an empty name
        // brings none.
        if (!Controls.SubsetName.empty() && !SubsetExists(Controls.SubsetName))
            ShowWarning(ResText(Res::SmSubsetFileMissing));
    }
    SetRestrictionType(Controls.RestrictionType);
}

std::unique_ptr<TPSSearchMatch> SearchMatchDialogModel::MakeSet(const std::string& Name) const {
    // Works on a copy, so limiting values and dropping names leaves Controls as the user sees it.
    auto set = std::make_unique<TPSSearchMatch>(Controls);
    const TPSSearchMatch fresh;
    set->Name = Name;
    // A new set: stamped when it is stored.
    set->ModificationTime = fresh.ModificationTime;
    set->ModificationEditor = fresh.ModificationEditor;
    set->DataSource = static_cast<EnmDataSource>(std::clamp(static_cast<int>(set->DataSource), 0, 2));
    // Must come before the two name tests below, which go by the limited type. A name that type
    // doesn't use returns to its default in the stored set, though Controls still keeps it for a
    // later switch of type.
    set->RestrictionType = static_cast<EnmRestrictionType>(std::clamp(static_cast<int>(set->RestrictionType), 0, 2));
    if (set->RestrictionType != rtRestrictionSet) set->RestrictionSetName = fresh.RestrictionSetName;
    if (set->RestrictionType != rtSubset) set->SubsetName = fresh.SubsetName;
    set->TwoThetaShift = WithinLimits(set->TwoThetaShift, kTwoThetaShiftLimits);
    set->MaxAccepted = WithinLimits(set->MaxAccepted, kMaxAcceptedLimits);
    set->MinimumScore = WithinLimits(set->MinimumScore, kMinimumScoreLimits);
    set->SearchDepth = WithinLimits(set->SearchDepth, kSearchDepthLimits);
    set->MinNewLinesPerTotal = WithinLimits(set->MinNewLinesPerTotal, kNewLinesTotalLinesLimits);
    set->MinNewLines = WithinLimits(set->MinNewLines, kMinimumNewLinesLimits);
    set->MinimumScaleFactor = WithinLimits(set->MinimumScaleFactor, kMinimumScaleFactorLimits);
    return set;
}

void SearchMatchDialogModel::SetRestrictionType(int Type) {
    Controls.RestrictionType = static_cast<EnmRestrictionType>(std::clamp(Type, 0, 2));
    if (Controls.RestrictionType == rtRestrictionSet && Controls.RestrictionSetName.empty())
        Controls.RestrictionSetName = "Default";
}

void SearchMatchDialogModel::RestrictionSetsEdited(TDynamicStringarray Names, const std::string& LastUsed) {
    // The new list must be in place first, because the selection is looked up in it; a last used
    // set that is gone ends as "Default" with a warning.
    RestrictionSetNames = std::move(Names);
    SelectRestrictionSet(LastUsed);
}

bool SearchMatchDialogModel::SaveEnabled() const {
    return !(Controls.RestrictionType == rtRestrictionSet && SameText(Controls.RestrictionSetName, "Untitled"));
}

bool SearchMatchDialogModel::RestrictionsMarked() const {
    // A subset counts as a restriction even when no file is named yet.
    if (Controls.RestrictionType == rtSubset) return true;
    return Controls.RestrictionType == rtRestrictionSet && !SameText(Controls.RestrictionSetName, "Default");
}

void SearchMatchDialogModel::Opened(bool HasPeaks) {
    hasPeaks_ = forEdit_ || HasPeaks;
    // OK stays off until a run completes, since there is no result to accept before that.
    okEnabled_ = false;
    closeEnabled_ = true;
    searchEnabled_ = !forEdit_;
    running_ = false;
}

void SearchMatchDialogModel::Closed() { hasPeaks_ = true; }

std::string SearchMatchDialogModel::DataSourceLabel() const {
    return hasPeaks_ ? std::string() : ResText(Res::SmProfileDataUsed);
}

bool SearchMatchDialogModel::BeginSearch(const TPSSearchMatch& Current) {
    if (forEdit_ || running_) return false;
    // Tests the set passed in, not Controls, and does so before any flag changes, so a refusal
    // leaves the buttons as they were.
    if (Current.RestrictionType == rtSubset && !SubsetExists(Current.SubsetName)) {
        ShowWarning(ResText(Res::SmSubsetFileMissing));
        return false;
    }
    // Once this returns true, SearchEnded must follow, also after a failed run; otherwise further
    // searches are refused and the buttons stay off until Opened.
    running_ = true;
    searchEnabled_ = okEnabled_ = closeEnabled_ = false;
    return true;
}

void SearchMatchDialogModel::SearchEnded(bool Completed) {
    running_ = false;
    searchEnabled_ = true;
    closeEnabled_ = true;
    // BeginSearch has switched OK off, so a stopped run after a completed one leaves it off.
    if (Completed) okEnabled_ = true;
}

std::string SearchMatchDialogModel::CloseCaption() const {
    return forEdit_ ? ResText(Res::SmDialogClose) : std::string("Cancel");
}

}  // namespace qv

#include "refdb/SearchMatchDialogModel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {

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
    return std::clamp(Value, static_cast<std::int32_t>(Limits.Min), static_cast<std::int32_t>(Limits.Max));
}
double WithinLimits(double Value, const SearchMatchEditLimits& Limits) {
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
    CleanedText result{KeepCharsInSet(SubsetNameChars(), Text), Caret, false};
    if (result.Text.size() != Text.size()) {
        result.Changed = true;
        result.Caret = std::max(0, std::min(Caret - 1, static_cast<int>(result.Text.size())));
    }
    return result;
}

SearchMatchDialogModel::SearchMatchDialogModel(bool ForEdit, FileExists Exists)
    : forEdit_(ForEdit), exists_(std::move(Exists)) {
    if (forEdit_) {
        // Editing stored sets: there is no document, so every option applies.
        hasPeaks_ = true;
        searchEnabled_ = false;
    }
}

bool SearchMatchDialogModel::SubsetExists(const std::string& FileName) const {
    if (exists_) return exists_(FileName);
    std::error_code ec;
    return std::filesystem::is_regular_file(FileName, ec);
}

void SearchMatchDialogModel::SelectRestrictionSet(const std::string& Name) {
    if (Listed(RestrictionSetNames, Name)) {
        Controls.RestrictionSetName = AsListed(RestrictionSetNames, Name);
        return;
    }
    Controls.RestrictionSetName = "Default";
    ShowWarning(ResText(Res::SmRestrictionSetMissing));
}

void SearchMatchDialogModel::Fill(const TPSSearchMatch& Set, TDynamicStringarray Names) {
    RestrictionSetNames = std::move(Names);
    SearchMatchControls& c = Controls;
    c.DataSource = Set.DataSource;
    switch (Set.RestrictionType) {
    case rtNone: c.RestrictionType = rtNone; break;
    case rtRestrictionSet:
        c.RestrictionType = rtRestrictionSet;
        SelectRestrictionSet(Set.RestrictionSetName);
        break;
    case rtSubset:
        c.RestrictionType = rtSubset;
        c.SubsetName = Set.SubsetName;
        if (!c.SubsetName.empty() && !SubsetExists(c.SubsetName)) ShowWarning(ResText(Res::SmSubsetFileMissing));
        break;
    default: throw Exception(ResText(Res::SmRestrictionTypeUnknown));
    }
    c.MultiPhase = Set.MultiPhase;
    c.AutoResidue = Set.AutoResidue;
    c.DemoteUnmatchedStrong = Set.DemoteUnmatchedStrong;
    c.MatchIntensity = Set.MatchIntensity;
    c.AllowPatternShift = Set.AllowPatternShift;
    c.TwoThetaShift = Set.TwoThetaShift;
    c.Identify = Set.Identify;
    c.MaxAccepted = Set.MaxAccepted;
    c.MinimumScore = Set.MinimumScore;
    c.SearchDepth = Set.SearchDepth;
    c.MinNewLinesPerTotal = Set.MinNewLinesPerTotal;
    c.MinNewLines = Set.MinNewLines;
    c.MinimumScaleFactor = Set.MinimumScaleFactor;
    SetRestrictionType(c.RestrictionType);
}

std::unique_ptr<TPSSearchMatch> SearchMatchDialogModel::MakeSet(const std::string& Name) const {
    auto set = std::make_unique<TPSSearchMatch>();
    set->Name = Name;
    const SearchMatchControls& c = Controls;
    set->DataSource = static_cast<EnmDataSource>(std::clamp(c.DataSource, 0, 2));
    set->RestrictionType = static_cast<EnmRestrictionType>(std::clamp(c.RestrictionType, 0, 2));
    if (set->RestrictionType == rtRestrictionSet) set->RestrictionSetName = c.RestrictionSetName;
    if (set->RestrictionType == rtSubset) set->SubsetName = c.SubsetName;
    set->MultiPhase = c.MultiPhase;
    set->AutoResidue = c.AutoResidue;
    set->DemoteUnmatchedStrong = c.DemoteUnmatchedStrong;
    set->MatchIntensity = c.MatchIntensity;
    set->AllowPatternShift = c.AllowPatternShift;
    set->TwoThetaShift = WithinLimits(c.TwoThetaShift, kTwoThetaShiftLimits);
    set->Identify = c.Identify;
    set->MaxAccepted = WithinLimits(c.MaxAccepted, kMaxAcceptedLimits);
    set->MinimumScore = WithinLimits(c.MinimumScore, kMinimumScoreLimits);
    set->SearchDepth = WithinLimits(c.SearchDepth, kSearchDepthLimits);
    set->MinNewLinesPerTotal = WithinLimits(c.MinNewLinesPerTotal, kNewLinesTotalLinesLimits);
    set->MinNewLines = WithinLimits(c.MinNewLines, kMinimumNewLinesLimits);
    set->MinimumScaleFactor = WithinLimits(c.MinimumScaleFactor, kMinimumScaleFactorLimits);
    return set;
}

void SearchMatchDialogModel::SetRestrictionType(int Type) {
    Controls.RestrictionType = std::clamp(Type, 0, 2);
    if (Controls.RestrictionType == rtRestrictionSet && Controls.RestrictionSetName.empty())
        Controls.RestrictionSetName = "Default";
}

void SearchMatchDialogModel::RestrictionSetsEdited(TDynamicStringarray Names, const std::string& LastUsed) {
    RestrictionSetNames = std::move(Names);
    SelectRestrictionSet(LastUsed);
}

bool SearchMatchDialogModel::SaveEnabled() const {
    return !(Controls.RestrictionType == rtRestrictionSet && SameText(Controls.RestrictionSetName, "Untitled"));
}

bool SearchMatchDialogModel::RestrictionsMarked() const {
    if (Controls.RestrictionType == rtSubset) return true;
    return Controls.RestrictionType == rtRestrictionSet && !SameText(Controls.RestrictionSetName, "Default");
}

void SearchMatchDialogModel::Opened(bool HasPeaks) {
    hasPeaks_ = forEdit_ || HasPeaks;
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
    if (Current.RestrictionType == rtSubset && !SubsetExists(Current.SubsetName)) {
        ShowWarning(ResText(Res::SmSubsetFileMissing));
        return false;
    }
    running_ = true;
    searchEnabled_ = okEnabled_ = closeEnabled_ = false;
    return true;
}

void SearchMatchDialogModel::SearchEnded(bool Completed) {
    running_ = false;
    searchEnabled_ = true;
    closeEnabled_ = true;
    if (Completed) okEnabled_ = true;
}

std::string SearchMatchDialogModel::CloseCaption() const {
    return forEdit_ ? ResText(Res::SmDialogClose) : std::string("Cancel");
}

}  // namespace qv

#pragma once
// The rules of the search-match dialog, free of any window: which set the controls show and which
// set they make, which controls are enabled, when the "&Restrictions" page carries its marker,
// what the subset-name edit accepts, and the state of the buttons around a search run. The Qt
// dialog (ui/refdb/SearchMatchDialog.h) renders this model and forwards every user action to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/StringUtil.h"
#include "params/ParameterDialogRules.h"
#include "refdb/SearchMatchParameters.h"

namespace qv {

// The limits of the number edits: {minimum, maximum, characters}.
struct SearchMatchEditLimits {
    double Min;
    double Max;
    int MaxLength;  // 0: no limit
};
inline constexpr SearchMatchEditLimits kTwoThetaShiftLimits{-10, 10, 0};
inline constexpr SearchMatchEditLimits kMaxAcceptedLimits{1, 20, 2};
inline constexpr SearchMatchEditLimits kMinimumScoreLimits{0, 100, 3};
inline constexpr SearchMatchEditLimits kSearchDepthLimits{1, 400, 3};
inline constexpr SearchMatchEditLimits kNewLinesTotalLinesLimits{0, 100, 3};
inline constexpr SearchMatchEditLimits kMinimumNewLinesLimits{0, 1000, 4};
inline constexpr SearchMatchEditLimits kMinimumScaleFactorLimits{0.0001, 1000, 9};

// The subset-name edit keeps the characters 32 .. 46 without "*", "/" and 48 .. 126 without ";",
// "<", "=", ">", "?", "`" and "|" ("/" separates the folders of a path here and stays), and the
// bytes above 127 of a file name's letters beyond ASCII. The caret goes back one place when
// something was removed.
CleanedText CleanSubsetName(std::string_view Text, int Caret);

class SearchMatchDialogModel {
public:
    using FileExists = std::function<bool(const std::string& FileName)>;

    // ForEdit: the dialog edits stored sets only (no Search, no OK, Cancel reads "Close").
    // Exists answers whether a subset file exists (the file system when empty).
    explicit SearchMatchDialogModel(bool ForEdit, FileExists Exists = {});

    // What the option controls show, as a set of their own. The restriction-set selection (empty:
    // none) and the subset name are kept whatever the restriction type, and a number may lie
    // beyond its edit's limits; MakeSet gives a set only the name its type uses, within the limits.
    TPSSearchMatch Controls;
    // The restriction sets the combo offers, in their collection's order.
    TDynamicStringarray RestrictionSetNames;

    // ---- Set <-> controls
    // Shows Set with the restriction-set names Names. A type-1 set whose restriction set is not
    // among them selects "Default" and warns "Restriction set does not exist! Default is taken.";
    // a type-2 set whose (non-empty) subset file does not exist warns "Subset file does not
    // exist."; a type outside 0 .. 2 raises "FSearchMatch - FillFormControls: Restriction type
    // unknown!".
    void Fill(const TPSSearchMatch& Set, TDynamicStringarray Names);
    // The set named Name that the controls describe. A number outside its edit's limits counts as
    // the nearest limit, which is what the refusing edit shows.
    std::unique_ptr<TPSSearchMatch> MakeSet(const std::string& Name) const;

    // ---- User changes (each is followed by storing the controls as "Untitled")
    // A restriction radio button: type 1 without a selection selects "Default".
    void SetRestrictionType(int Type);
    // After the restriction editor: the names again and the set LastUsed selected ("Default"
    // with the warning when it no longer exists).
    void RestrictionSetsEdited(TDynamicStringarray Names, const std::string& LastUsed);

    // ---- Enabling
    bool RestrictionSetControlsEnabled() const { return Controls.RestrictionType == rtRestrictionSet; }
    bool SubsetControlsEnabled() const { return Controls.RestrictionType == rtSubset; }
    // The base's Save button: off while a type-1 set selects the restriction set "Untitled".
    bool SaveEnabled() const;
    // The six labels and edits of the page "Automa&tic".
    bool IdentificationEnabled() const { return Controls.Identify; }
    // A run with identification switches auto residue on itself.
    bool AutoResidueEnabled() const { return !Controls.Identify; }
    // The marker of the page "&Restrictions": a restriction is active.
    bool RestrictionsMarked() const;

    // ---- Showing, the run and closing
    // The dialog shows for a document with (HasPeaks) or without included peaks.
    void Opened(bool HasPeaks);
    void Closed();
    bool DataSourceEnabled() const { return hasPeaks_; }
    // The red label beside the data source.
    std::string DataSourceLabel() const;
    bool PatternShiftVisible() const { return hasPeaks_; }

    // Search: the current set cannot run when it is of type 2 and its subset file does not
    // exist ("Subset file does not exist." is shown). Otherwise the buttons are off until
    // SearchEnded, which turns them on again, OK only after a run that returned normally.
    bool BeginSearch(const TPSSearchMatch& Current);
    void SearchEnded(bool Completed);

    bool SearchVisible() const { return true; }
    bool SearchEnabled() const { return !forEdit_ && searchEnabled_; }
    bool OkVisible() const { return !forEdit_; }
    bool OkEnabled() const { return !forEdit_ && okEnabled_; }
    bool CloseEnabled() const { return closeEnabled_; }
    std::string CloseCaption() const;
    // Closing is allowed only while the Cancel (Close) button is enabled: not during a run.
    bool CloseAllowed() const { return closeEnabled_; }
    bool Running() const { return running_; }
    bool ForEdit() const { return forEdit_; }

private:
    bool SubsetExists(const std::string& FileName) const;
    // The restriction set Name selected, or "Default" with the warning when the list lacks it.
    void SelectRestrictionSet(const std::string& Name);

    bool forEdit_;
    FileExists exists_;
    bool hasPeaks_ = true;
    bool running_ = false;
    bool searchEnabled_ = true;
    bool okEnabled_ = false;
    bool closeEnabled_ = true;
};

}  // namespace qv

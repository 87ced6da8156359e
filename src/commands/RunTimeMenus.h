#pragma once
// The entries the main window makes while it runs: one per stored report definition in "Create
// &RTF Report" and "Create &Word Report", one per stored user batch in the Tools menu (after a
// separator) and on the "Batches Toolbar". Made from the sorted names; the main window creates
// the actions and links these describe whenever the stored definitions may have changed.
#include <string>
#include <vector>

namespace qv {

struct RunTimeAction {
    std::string Name;     // "actRTFReport0", "actWordReport0", "actUserBatch0", ...
    // What the menus and bars show: the stored name with each "&" doubled, so that it shows as
    // itself instead of underlining the next letter.
    std::string Caption;
    std::string Hint;     // "Make RTF Report: " and the name, ...
    std::string ImageOf;  // the action whose image it shows
    // The report definition or user batch the action runs: the stored name itself, so that a
    // name holding "&" runs too.
    std::string Runs;
    bool operator==(const RunTimeAction&) const = default;
};

// A link to an action's button in a menu or toolbar, at a position counted from 0.
struct RunTimeLink {
    std::string Bar;  // the menu's caption or the toolbar's name
    int Position = 0;
    std::string Action;
    bool BeginGroup = false;
    bool operator==(const RunTimeLink&) const = default;
};

struct RunTimeEntries {
    std::vector<RunTimeAction> Actions;
    std::vector<RunTimeLink> Links;
};

inline constexpr const char* kRtfReportMenu = "Create &RTF Report";
inline constexpr const char* kWordReportMenu = "Create &Word Report";
inline constexpr const char* kToolsMenu = "&Tools";
inline constexpr const char* kBatchesToolbar = "Batches Toolbar";

// Two actions per definition name (RTF first, then Word), each linked at position n of its menu.
RunTimeEntries ReportEntries(const std::vector<std::string>& SortedNames);
// One action per batch name, linked at position n of the "Batches Toolbar" and at ToolsEntries + n
// of the Tools menu, whose first batch begins a group; nothing at all without names.
RunTimeEntries BatchEntries(const std::vector<std::string>& SortedNames, int ToolsEntries);

}  // namespace qv

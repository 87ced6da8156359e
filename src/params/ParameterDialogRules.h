#pragma once
// The rules behind the parameter dialogs, free of any window: the caption, the Delete button,
// the shared stored window position, the names the save dialog accepts, the question before a set
// that batches or reports use is overwritten or deleted, and the description of a set that is
// copied or printed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Rect.h"
#include "core/StringUtil.h"
#include "params/ActionDescriptor.h"
#include "params/ColParameterSet.h"

namespace qv {

// ---- Caption --------------------------------------------------------------------------------------

// The caption of a parameter dialog: prefix + current set name + suffix. A run dialog reads
// "<designed caption> - [<set>]"; a dialog that edits stored sets "Edit - [<set>] ... <designed
// caption>".
struct DialogCaption {
    std::string Prefix;
    std::string Suffix;
    std::string Text(std::string_view currentSetName) const { return Prefix + std::string(currentSetName) + Suffix; }
};
DialogCaption RunCaption(std::string_view designedCaption);
DialogCaption EditCaption(std::string_view designedCaption);

// Delete is offered for every set but "Default", "Document" and "" (without regard to case).
bool DeleteAllowedFor(std::string_view setName);

// ---- Window position ------------------------------------------------------------------------------

// The top and left of a parameter dialog of the given size from the shared stored rectangle (the
// "Treatment Form" values): a window stored mostly in the lower (right) half keeps its bottom
// (right) edge; then kept on the screen (a top below the screen's bottom allows for the folded
// strip of StripHeight).
struct DialogPlacement {
    int Top = 0;
    int Left = 0;
};
DialogPlacement RestoreDialogPosition(const TRect& stored, int width, int height, int screenWidth, int screenHeight,
                                      int stripHeight);
// After unfolding the strip the window grows by StripHeight; a bottom below the screen moves the
// window up to end at the screen's bottom. Returns the new top.
int TopAfterUnfolding(int top, int heightAfter, int screenHeight);

// ---- Names ----------------------------------------------------------------------------------------

// The characters a set name, a batch name and a batch description may hold: printable ASCII 32
// to 126 except * / : ; < = > ? \ ` and |.
const CharSet& ParameterNameChars();
// The text without characters outside that set, and the caret one place before where it was when
// something was removed.
struct CleanedText {
    std::string Text;
    int Caret = 0;
    bool Changed = false;
};
CleanedText CleanParameterName(std::string_view text, int caret);
// "Default", "Document" and "Untitled", without regard to case.
bool IsReservedSetName(std::string_view name);
// OK of the save dialog: a name that is not empty, not reserved and not "Last Used" (the key of
// a collection's selection, which the store refuses as a set name).
bool SaveNameAcceptable(std::string_view name);
// The names the save dialog lists: the collection's names without the reserved ones.
TDynamicStringarray SaveDialogNames(const TDynamicStringarray& names);
// OK of the new-batch dialog: a name that is not empty, not "Default" or "Empty Batch" and none of
// the existing batch names (all without regard to case).
bool NewBatchNameAcceptable(std::string_view name, const TDynamicStringarray& existingBatchNames);

// ---- Sets in use ----------------------------------------------------------------------------------

// Who asks which report definitions (stored in the store given) use a set: the reports subsystem
// installs its lookup; without one no report uses any set.
using ReportUsageLookup = std::function<TDynamicStringarray(const SettingsStore& store, const std::string& actionName,
                                                            const std::string& setName)>;
void SetReportUsageLookup(ReportUsageLookup lookup);
TDynamicStringarray ReportsUsingParameterSet(const SettingsStore& store, const std::string& actionName,
                                             const std::string& setName);
// The user batches stored in store with a step running actionName with setName.
TDynamicStringarray BatchesUsingParameterSet(const SettingsStore& store, const std::string& actionName,
                                             const std::string& setName);

// The question before an existing set is overwritten: "Parameter set name exists" with the batches
// and reports that use it, ", overwrite?".
std::string OverwriteQuestion(const TDynamicStringarray& batches, const TDynamicStringarray& reports);
// The check of the save dialog: no question (accepted) when the collection has no set named Name;
// otherwise the question to confirm, naming the batches and reports stored in store that use the
// set. The current set stays current.
std::optional<std::string> CheckSaveNameQuestion(TColParameterSet& collection, const SettingsStore& store,
                                                 const std::string& actionName, const std::string& name);
// The check the save dialog of every parameter dialog calls for a typed name: true when the
// collection has no set of that name, else the user's answer (OK) to that question, asked through
// the Notifier in a warning box with OK and Cancel.
bool ConfirmSaveName(TColParameterSet& collection, const SettingsStore& store, const std::string& actionName,
                     const std::string& name);
// What OK of the save dialog does in every parameter dialog: saveControls(name) stores the controls
// as the set Name (the store makes the set it takes current). When the store took it and the set
// edited before was "Untitled" (or is now: a field being typed in is left when the box opens),
// "Untitled" is deleted; a name the store refuses keeps the edits
// where they were. LastUsed becomes the current set.
void StoreUnderName(TColParameterSet& collection, const std::string& before, const std::string& name,
                    const std::function<void(const std::string&)>& saveControls);
// What a change in a parameter dialog does: saveControls("Untitled") stores the controls as the
// set "Untitled", which becomes current. When they hold the fields of the set that was current
// (a field left as it was, a click, a focus change), nothing stays stored: the collection is put
// back as it was (the "Untitled" the store replaced included) and false returned. LastUsed is the
// caller's.
bool StoreUntitled(TColParameterSet& collection, const std::function<void(const std::string&)>& saveControls);
// The questions before a set that batches or reports use is deleted.
std::string DeleteUsedByBatchesQuestion(const TDynamicStringarray& batches);
std::string DeleteUsedByReportsQuestion(const TDynamicStringarray& reports);
// What Delete of every parameter dialog asks before the set SetName goes: when user batches use
// it, and then when reports use it (both as stored in store), a warning box with Yes and No
// through the Notifier. True when nothing uses the set or the user answered Yes to each question.
bool ConfirmSetDeletion(const SettingsStore& store, const std::string& actionName, const std::string& setName);

// ---- Descriptions ---------------------------------------------------------------------------------

// One line of a description as the report window shows it: a title line is bold, underlined and
// two points larger.
struct DescriptionLine {
    std::string Text;
    bool Title = false;
    bool operator==(const DescriptionLine&) const = default;
};
using Description = std::vector<DescriptionLine>;

// The ";"-closed items of a description text (a last item without ";" counts too).
TDynamicStringarray DescriptionItems(std::string_view info);
// "", title "Parameter set for: <caption>", "", "Parameter set name: <name>", "- <item>" ..., "".
Description DescribeParameterSet(std::string_view designedCaption, std::string_view setName, std::string_view info);
// The copy to the clipboard drops the leading empty line.
Description ForClipboard(Description description);

// The parameter-set browser: the functions it lists (actions whose sets are edited in a dialog or
// run as a treatment), the caption it shows for an action ("Save Document" as "Save Document /
// Report") and the title of its description (without a closing "...").
std::vector<ActionDescriptor> BrowserActions(const std::vector<ActionDescriptor>& actions);
std::string BrowserCaption(const ActionDescriptor& action);
std::string BrowserTitle(const ActionDescriptor& action);
// The message shown for a function whose sets have no editor in this version: "This version has
// no editor yet for the parameter sets of <title>."
std::string NoEditorMessage(const ActionDescriptor& action);
// Every set of the collection in name order (the current set stays current): "", title "Parameter sets
// for: <title>", then per set "Parameter set name: <name>", "- <item>" ..., "".
Description DescribeAllSets(TColParameterSet& collection, std::string_view title);

}  // namespace qv

#pragma once
// The main window's commands as one table: name, caption, hint, category, shortcut, image,
// help context, and the enable, check and caption rules as functions of the application state.
// The Qt layer makes one QAction per row (holding the row's action descriptor), asks the rules
// once per event-loop pass and routes each command to the active document window. Nothing here
// knows a widget; the state is filled by the main window from the active document and tests
// build it by hand.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "graphics/ViewModel.h"
#include "params/ActionDescriptor.h"

namespace qv {

class PaneDocking;

// What the commands ask of the active document window.
struct DocumentCommandState {
    bool Busy = false;               // a treatment, batch, fit or modal document dialog runs
    bool HasScanData = false;        // the working scan has intensity points
    bool HasPeaks = false;
    bool HasIncludedPeaks = false;
    bool HasPatterns = false;        // the accepted-pattern list is not empty
    bool HasVisiblePatterns = false;
    bool HasCandidates = false;
    bool HasLettering = false;
    bool HasBackground = false;
    bool HasCalcProfile = false;
    std::int32_t LastScanIndex = 0;  // number of scans minus one
    std::uint8_t MainView = 1;       // 1 analyze, 2 2D, 3 3D, 4 pattern, 5 isolines, 6 compare
    std::uint8_t SecondaryView = 0;  // 0..6
    std::uint8_t ScanAxis = 0;       // scan-axis code of the working scan
    bool Zoomed = false;
    bool Fitting = false;            // profile fitting runs
    bool MainGraphMaximized = false;
    bool CanZoomPrevious = false;
    bool CanStripKAlpha2 = false;
    bool AutomaticSlitScan = false;  // the working scan was measured with an automatic slit
    // Newest undo and redo entries' captions; empty when there is none.
    std::string UndoCaption;
    std::string RedoCaption;
    // Cursor and display modes.
    bool ZoomMode = true;            // false: select mode
    bool InsertPeakMode = false;
    bool SpectralLinesMode = false;
    bool TextMode = false;
    bool EraserMode = false;
    bool Move3DXYMode = false;
    bool Move3DZMode = false;
    bool IsoMeshedOrShaded = false;
    std::int32_t IsoMouseMode = kIsoZoom;  // mouse mode of the isolines chart
    // Which main views (index 1..6) and secondary graphs (index 0..6) the document can show.
    bool CanShowView[7] = {false, true, false, false, false, false, false};
    bool CanShowSecondGraph[7] = {};
    bool ZoomOverviewShown = false;
    // Panes.
    bool PanesLocked = false;
    bool TabsetVisible = true;
    bool DiffPaneVisible = true;
    bool PagesPaneVisible = true;
    enum ListPane : std::uint8_t { ScanPane, PeakPane, PatternPane, AnchorPane };
    bool ListPaneVisible[4] = {true, true, true, true};
    bool ListPaneDockedOutsidePages[4] = {};
    // The document's options and search-match switches.
    TOptional Options;
    TSearchMatchScoreParameters Switches;
};

// What the update of every command reads.
struct CommandState {
    std::optional<DocumentCommandState> Active;  // the active document window, when there is one
    int DocumentWindows = 0;
    bool Database = false;            // the reference database in "Database path" is complete
    bool ModifiableDatabase = false;  // "Allow database modification"
    bool Printer = false;             // the printer list is not empty
    std::string PrinterName;          // the current printer
};

// The class an action is made of.
enum class CommandKind : std::uint8_t {
    Plain,     // an ordinary action
    Sorvel,    // an action that names a parameter-set collection, dialog or treatment
    Standard,  // a window or help action of the toolkit's standard kinds
};

// The result of one update. An empty Enabled or Checked leaves the action's state as it was; an
// empty Caption, Hint or Image leaves those alone.
struct CommandUpdate {
    std::optional<bool> Enabled;
    std::optional<bool> Checked;
    std::optional<std::string> Caption;
    std::optional<std::string> Hint;
    std::optional<std::string> ImageOf;  // the command whose image the action shows now
};

using EnableRule = std::optional<bool> (*)(const CommandState&);
using CheckRule = bool (*)(const DocumentCommandState&);

struct Command {
    std::string_view Name;      // the command's identity ("actSearchPeaks")
    std::string_view Category;  // grouping word ("File", "Treatment", ...)
    std::string_view Caption;   // initial caption, "&" marks the accelerator
    std::string_view Hint;
    std::string_view ShortCut;  // "Ctrl+N"; empty for none
    std::int32_t HelpContext = 0;
    std::string_view Image;     // icon key; empty for none
    CommandKind Kind = CommandKind::Plain;
    bool InitiallyEnabled = true;
    EnableRule Enabled = nullptr;  // nullptr: no update rule, the action keeps its state
    CheckRule Checked = nullptr;   // nullptr: not a toggle or choice
};

// The state of Doc as the commands see it; View is the window's graphics state (nullptr: the
// defaults of a new window).
DocumentCommandState CommandStateOf(const Document& Doc, const GraphicsViewState* View);
// The pane fields of State from the document window's panes: maximised main graphics, lock, the
// visible panes and the list panes docked outside the page control.
void FillPaneState(DocumentCommandState& State, const PaneDocking& Panes);

// The 174 commands in the order of the main window's action list.
std::span<const Command> MainCommands();
// The command of that name (exact); nullptr when none.
const Command* FindCommand(std::string_view Name);
// The descriptor the command's action holds: for the commands that name a collection or
// treatment, their binding; for the others the name, caption and image only.
ActionDescriptor DescriptorOf(const Command& Cmd);
// The descriptors of all commands, in table order (the list the registries are bound to).
std::vector<ActionDescriptor> MainActionDescriptors();

// One update of a command: its enabled state, its checked state (only with an active document),
// and the run-time caption, hint or image where the command has one.
CommandUpdate EvaluateCommand(const Command& Cmd, const CommandState& State);

// An image hand-over: Target (a command, or a submenu named by SubmenuOfList) shows the image
// of the command Source instead of its own.
struct ImageHandOver {
    std::string_view Target;
    std::string_view Source;
};
// The hand-overs given at the start, in one table.
std::span<const ImageHandOver> ImageHandOvers();
// The image key the command's action shows from the start: the hand-over source's key when the
// command has a hand-over, else its own (empty for none).
std::string_view ImageKeyOf(const Command& Cmd);
// The name of the submenu that holds the run-time list List ("RTFReports" →
// "uxBarSubItemRTFReport"); empty when no submenu of that list takes part in a hand-over.
std::string_view SubmenuOfList(std::string_view List);
// The image key of a hand-over target that is not a command (a submenu); empty for none.
std::string_view HandedOverImageKey(std::string_view Target);

// "angle axis": the working scan's axis is not one of the codes 3 to 10.
bool IsAngleAxis(std::uint8_t ScanAxis);
// The hint of Print Graphics: "No printer installed." or "Print graphics on <printer>".
std::string PrintGraphicsHint(const CommandState& State);
// The treatment Convert Divergence Slit starts: the conversion to fixed slits for a scan with an
// automatic slit, the conversion to automatic slits otherwise.
std::string_view DivergenceSlitTreatment(bool AutomaticSlitScan);

// The peak and residue displays step 0, 1, 2, 3 and back to 0; a value above 2 goes to 0.
std::uint8_t NextDisplayStep(std::uint8_t Value);

// --- Start-up binding ----------------------------------------------------------------------------
// Binds the three class registries to the actions, in this order: parameter-set collections,
// parameter dialogs, treatments. Each stops start-up with its assertion when an action names a
// class that is not registered. A treatment's run dialog is made by the treatment's own dialog
// factory; the dialog registry holds its edit-only dialog, which the editors of stored sets open.
// The actions of
// PendingBindings() belong to windows that are not part of the program yet and are left out of
// the check they would fail.
void ConnectSubClassesToActions(std::span<const ActionDescriptor> Actions);
struct PendingBinding {
    std::string_view Action;
    bool Collection;  // true: its collection class is missing; false: only its dialog is
};
std::span<const PendingBinding> PendingBindings();

// --- Per-definition actions ---------------------------------------------------------------------
// Report actions: document, (scan or patterns) and idle. Batch actions: document, scan and idle.
bool ReportActionEnabled(const CommandState& State);
bool BatchActionEnabled(const CommandState& State);
// Names of the run-time actions: "actRTFReport", "actWordReport" and "actUserBatch" + number.
std::string RichTextReportActionName(int Number);
std::string WordReportActionName(int Number);
std::string UserBatchActionName(int Number);

}  // namespace qv

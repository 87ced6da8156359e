#pragma once
// PaneDocking: where the seven panes of a document window are, and the rules that move them.
//
// The main dock site fills the window and arranges its panes in a zone tree (PaneLayoutStream.h
// says what the orientations and limits mean); the lists pane holds list panes as tabs; any pane
// but the main graphics may float in a window of its own. The Qt dock site shows this state and
// hands every user action (drag, drop, close glyph, double click) back as one of the moves below,
// after asking the docking rules. Everything here runs without a display.
//
// Locked panes (the lists pane is then no dock site) cannot be dragged and never leave the main
// site, also not when code moves them: the operations that rearrange panes unlock them first and
// lock them again afterwards, as the lock command does.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "document/PaneLayoutStream.h"

namespace qv {

class SettingsStore;
class TUserSettings;

enum class PaneId { MainGraphics, SecondaryGraphics, PageControl, PatternList, ScanList, PeakList, AnchorScanData };
inline constexpr int kDockPaneCount = 7;
inline constexpr std::array<PaneId, kDockPaneCount> kAllPanes{PaneId::MainGraphics,   PaneId::SecondaryGraphics,
                                                             PaneId::PageControl,    PaneId::PatternList,
                                                             PaneId::ScanList,       PaneId::PeakList,
                                                             PaneId::AnchorScanData};

// The component name in the stream ("pnlMainGraphics"), the caption ("" for the main graphics),
// and the prefix of the pane's record in "Dockable windows" ("Main graphics").
const char* PaneComponentName(PaneId pane);
const std::string& PaneCaption(PaneId pane);
const char* PaneKeyPrefix(PaneId pane);
std::optional<PaneId> PaneByComponentName(std::string_view name);
bool IsListPane(PaneId pane);

enum class PanePlace { Site, Tab, Floating };
// Where a pane goes in the main site: Top/Bottom/Left/Right of the target (the whole site when
// there is none); None appends it along the arrangement of the top zone.
enum class ZoneSide { None, Top, Bottom, Left, Right };

class PaneDocking {
public:
    // Every pane in its default place: main graphics, additional graphics and lists pane stacked
    // in the site, the four list panes on the lists pane's tabs; all visible, unlocked.
    explicit PaneDocking(int windowNumber, int siteWidth = 800, int siteHeight = 600);

    int WindowNumber() const { return windowNumber_; }
    PanePlace Place(PaneId pane) const { return state(pane).place; }
    bool Visible(PaneId pane) const { return state(pane).visible; }
    // The screen rectangle of a floating pane's window.
    TRect FloatRect(PaneId pane) const { return state(pane).floatRect; }
    const std::vector<PaneId>& Tabs() const { return tabs_; }
    int ActiveTab() const { return activeTab_; }  // -1 without tabs
    // The caption of the active tab ("" without tabs).
    std::string ActiveTabCaption() const;
    // The caption of tab `index` ("" when there is none).
    std::string TabCaption(int index) const;
    void SetTabCaption(int index, std::string caption);
    bool Locked() const { return locked_; }
    bool MainGraphMaximized() const { return maximized_; }
    int SiteWidth() const { return siteWidth_; }
    int SiteHeight() const { return siteHeight_; }
    const DockZone& SiteTree() const { return top_; }
    // A pane's rectangle in the site's client coordinates; nothing unless it is docked there and
    // visible. A hidden pane's room goes to the next visible sibling zone, or to the one before
    // it when none follows.
    std::optional<TRect> SiteRect(PaneId pane) const;

    std::int32_t IdentifiedPatternsPanelHeight = 110;

    // --- Moves ----------------------------------------------------------------------------------
    // Each returns false and moves nothing when the pane may not leave the main site (locked).
    bool DockIntoSite(PaneId pane, ZoneSide side = ZoneSide::None, std::optional<PaneId> target = {});
    // Onto a tab of its own at the end of the lists pane, which becomes the active tab, captioned
    // with the pane's caption. The lists pane itself and the main graphics never go there.
    bool DockIntoPages(PaneId pane);
    bool Float(PaneId pane, TRect screenRect);
    void SetVisible(PaneId pane, bool visible);
    void SetActiveTab(int index);
    // The site's new size; the zone limits follow in proportion.
    void SetSiteSize(int width, int height);
    // The sizes of the children of the zone reached by `path` (child indices from the top zone)
    // along its arrangement, as they show after the user moved a splitter: the children share the
    // zone's room in these proportions, and the zones inside each child follow in proportion. A
    // negative size is a hidden child (no visible pane inside): it keeps its room, and the
    // visible child that SiteRect gives that room to (the next visible one, else the one before)
    // shows it as part of its size. Nothing for a path that names no splitting zone, a count
    // that differs from the children's, no visible child or no room at all.
    void SetZoneSizes(const std::vector<std::size_t>& path, const std::vector<int>& sizes);
    // The rectangle of the zone reached by `path` in the site (nothing when there is none).
    std::optional<TRect> ZoneRect(const std::vector<std::size_t>& path) const;
    // The lock command: locked ↔ unlocked.
    void ToggleLock() { locked_ = !locked_; }
    void SetLocked(bool locked) { locked_ = locked; }

    // --- The stream -----------------------------------------------------------------------------
    PaneLayoutStream SaveLayout() const;
    // Takes the zone tree of a stream read: each zone whose name is one of the seven panes docks
    // that pane there (a later zone of the same pane is dropped), a zone of an unknown name is
    // dropped, each hidden name docks its pane invisible (into its zone, or at the end of the top
    // zone). Limits are scaled to this site's size. The main graphics stays visible, and a pane of
    // the site that the stream does not name stays docked at the end of the top zone, so no pane
    // is lost.
    void LoadLayout(const PaneLayoutStream& layout);

    // --- Maximized main graphics ----------------------------------------------------------------
    // Hides the six other panes and unlocks them, storing the layout from before as "Temporary
    // Dock Data Stream" of `store`; nothing when already maximized.
    void MaximizeMainGraph(SettingsStore& store);
    // Shows them again as they were, reads the temporary layout back and locks them again when
    // they were locked; nothing when not maximized.
    void RestoreMainGraph(SettingsStore& store);
    void ToggleMaximizeMainGraph(SettingsStore& store);
    // Some other pane is visible outside the lists pane's tabs (or the main graphics is
    // maximized), so maximizing would change something.
    bool CanMaximizeMainGraph() const;

    // All seven panes visible.
    void ShowAllPanes();
    // All seven floated at (0, 0)-(100, 100), the panes unlocked by the caller.
    void FloatAllPanes();

private:
    struct PaneState {
        PanePlace place = PanePlace::Site;
        bool visible = true;
        TRect floatRect{};
        // The pane's rectangle in the site when it last left it: docked back without a place
        // of its own it takes its size again.
        TRect siteRect{};
    };
    const PaneState& state(PaneId pane) const { return panes_[static_cast<std::size_t>(pane)]; }
    PaneState& state(PaneId pane) { return panes_[static_cast<std::size_t>(pane)]; }
    bool TakeOut(PaneId pane);  // off the site or its tab; false when the lock refuses
    void Normalize();           // every limit inside its zone, the last child at its zone's edge

    int windowNumber_;
    int siteWidth_;
    int siteHeight_;
    std::array<PaneState, kDockPaneCount> panes_{};
    DockZone top_;
    std::vector<PaneId> tabs_;
    std::vector<std::string> tabCaptions_;
    int activeTab_ = -1;
    bool locked_ = false;
    bool maximized_ = false;
    std::array<bool, 6> visibleBeforeMaximize_{};  // additional graphics, lists pane, peak, pattern, scan, anchor
    bool unlockedBeforeMaximize_ = true;
};

// --- Storing and restoring the layout ---------------------------------------------------------

void SaveDockLayoutToRegistry(const PaneDocking& panes, SettingsStore& store, bool temporary);
// True when a stored stream was found and taken; false when it is missing, not binary, empty or
// damaged (then nothing moved).
bool LoadDockLayoutFromRegistry(PaneDocking& panes, const SettingsStore& store, bool temporary);
void SaveDockLayoutToIniFile(const PaneDocking& panes, SettingsStore& file);
bool LoadDockLayoutFromIniFile(PaneDocking& panes, const SettingsStore& file);

// The screens a floating pane may open on (their available rectangles) and the screen of the
// document window, where a pane goes whose stored place no screen shows.
struct ScreenSet {
    std::vector<TRect> Screens;
    TRect WindowScreen{};
};
// `rect` when it overlaps a screen, else the same size at the window screen's top-left corner.
TRect PlaceOnScreen(TRect rect, const ScreenSet& screens);

// The stored places: main graphics, additional graphics and lists pane into the site, the list
// panes onto the tabs ("Pattern List", "Scan List", "Peak List", "Anchor Scan Data"), then each
// pane but the main graphics stored as floating floats at its stored rectangle with its stored
// visibility.
void RestorePanePlacement(PaneDocking& panes, const TUserSettings& settings, const ScreenSet& screens);
// Lock state, accepted-patterns panel height, list pane visibility and the active tab (kept as
// docking left it when the stored index is out of range).
void ApplyPaneSettings(PaneDocking& panes, const TUserSettings& settings);
// The seven pane records, "Active page index" (-1 without tabs) and "Identified patterns panel
// height". A docked pane stores its rectangle in the site, a tab the lists pane's rectangle.
void SavePaneState(const PaneDocking& panes, TUserSettings& settings);
// The default layout: all panes shown and docked (main graphics top, additional graphics bottom,
// lists pane filling, the list panes on its tabs), then the default layout file of the screen
// height from `folder` when it exists and reads; the lock state as before.
void SetPanesToDefault(PaneDocking& panes, int screenHeight, const std::string& folder);

// The room of the default layout's lists pane on a site of its own size. The site stacks its
// zones from top to bottom with these extents; the lists pane's zone (index `lists`) grows to
// `room` pixels, so that what the pattern list shows after a search is in view, at the cost of
// the main graphics' zone (index `main`), which keeps at least a third of the stack. The extents
// as they are when the lists pane has the room already, when the main graphics cannot give it
// (a low site, where every pane gives up room alike) or either index names no zone.
std::vector<int> GiveListsPaneRoom(std::vector<int> extents, std::size_t lists, std::size_t main, int room);

// Creation: stored places, the stored stream (the defaults when there is none or it is
// refused), the stored settings. True when the default layout was taken.
bool RestorePanesAtCreation(PaneDocking& panes, const TUserSettings& settings, const SettingsStore& store,
                            const ScreenSet& screens, int screenHeight, const std::string& folder);
// Closing: nothing while the main graphics is maximized; else "Lock panes", the stream (written
// unlocked) and the pane records.
void SavePanesAtClosing(PaneDocking& panes, TUserSettings& settings, SettingsStore& store);
// Export into a user-settings file: nothing while maximized; "Lock panes", the stream and the
// pane records, the lock state unchanged afterwards.
void ExportPaneLayout(PaneDocking& panes, TUserSettings& settings, SettingsStore& file);
// Import after the settings were read from `file`: nothing (false) when it has no "Dock Data
// Stream"; else every pane is rearranged from the file and the settings, locked only when the
// imported "Lock panes" is true.
bool ImportPaneLayout(PaneDocking& panes, const TUserSettings& settings, const SettingsStore& file,
                      const ScreenSet& screens);

// --- Docking rules ------------------------------------------------------------------------------

// What is dragged: a toolbar, or a pane (of which window, with which caption).
struct DragSource {
    bool IsToolbar = false;
    int WindowNumber = 0;
    std::optional<PaneId> Pane;
    std::string Caption;
};

// Dragging over the main site: an own pane.
bool DockSiteDockOver(const PaneDocking& panes, const DragSource& source);
// The main site as a drop candidate at (x, y) of its client area: an own pane while unlocked,
// not over the visible docked lists pane's rectangle (edges included), where the lists pane
// takes the drop.
bool DockSiteGetSiteInfo(const PaneDocking& panes, const DragSource& source, int x, int y);
// A pane may leave the main site only while unlocked.
bool DockSiteUnDock(const PaneDocking& panes, PaneId pane);
// Dragging over the lists pane: an own list pane whose caption differs from the active tab's
// (any list pane when there is no tab). Never the additional graphics, the lists pane itself or
// the main graphics.
bool PagesPaneDockOver(const PaneDocking& panes, const DragSource& source);
// The same, and never while locked.
bool PagesPaneGetSiteInfo(const PaneDocking& panes, const DragSource& source);
// The caption the active tab takes when a pane ends docking onto a tab ("Scan List", ...); nothing
// for the main graphics and the lists pane, or when the target was no tab.
std::optional<std::string> PaneEndDockCaption(PaneId pane, bool targetIsPageControl);
// A show-pane command for `pane` may run: not while maximized; a list pane only while it is not
// a tab of the hidden lists pane.
bool CanTogglePane(const PaneDocking& panes, PaneId pane);

}  // namespace qv

#pragma once
// Toolbars: one TuxBar per toolbar (or the main menu bar) of a manager, with its links, its place
// (docked on a dock site, or floating) and its options, and the collection TuxBars that owns the
// four edge dock sites and the state of a bar drag. A bar owns its window while it is visible;
// the window is reached only through TuxBarWindow, which the Qt bar windows implement (tests use
// recording fakes), so the rules here run without a display.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bars/BarFonts.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLayout.h"
#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

class TuxBarManager;
class TuxBar;
class TuxBars;
class TuxDockControl;
class TCustomuxBarSubItem;

enum TuxBarDockingStyle : std::uint8_t { dsNone, dsLeft, dsTop, dsRight, dsBottom };
// A set of docking styles, one bit per style (bit 0 dsNone ... bit 4 dsBottom).
using TuxBarDockingStyles = std::uint8_t;
constexpr TuxBarDockingStyles DockingStyleBit(TuxBarDockingStyle Style) {
    return static_cast<TuxBarDockingStyles>(1u << Style);
}
inline constexpr TuxBarDockingStyles kAllDockingStyles = 0x1F;

enum TuxBarBorderStyle : std::uint8_t { bbsNone, bbsSingle };

// The window-system sizes the frames are made of (the Qt layer fills them from its style).
struct BarSystemMetrics {
    int CxFrame = 4;       // sizing frame width
    int CyFrame = 4;       // sizing frame height
    int CySmCaption = 16;  // small caption height of a tool window
    int CxHScroll = 16;    // width of a horizontal scroll-bar arrow (the size grip)
};


// The window of a visible bar. The model keeps the window's place (docking style, dock site,
// bounds) in the fields below and tells the window through the virtual calls what to redo.
// Bounds are in the client coordinates of the dock site while docked, on the screen while
// floating.
class TuxBarWindow {
public:
    explicit TuxBarWindow(TuxBar& Bar) : bar_(&Bar) {}
    virtual ~TuxBarWindow() = default;
    TuxBar& Bar() const { return *bar_; }

    // ---- Place, kept by the model
    TuxBarDockingStyle DockingStyle = dsNone;
    TuxDockControl* DockSite = nullptr;
    TRect Bounds;
    // Raised while the window is placed from stored values (the dock site then takes the bar's
    // Row and OneOnRow instead of the point).
    int UpdateLock = 0;
    // The window is the one a drag moves.
    bool Dragging = false;
    // Set by the dock-site layout when the window is truncated.
    bool HasHiddenLinks = false;
    bool Shown = false;

    // ---- What the model asks of the window
    virtual void Rebuild() {}        // lays its links out again
    virtual void DropSelection() {}  // no item control of the window stays selected
    virtual void RecalcFrame() {}    // the frame changed: recalculate it, then Rebuild
    // The manager's button sizes changed (large icons, arrow widths): as RecalcFrame, but a
    // floating window keeps the rows of its links rather than its width.
    virtual void SizesChanged() { RecalcFrame(); }
    virtual void UpdateCaption() {}  // the bar's caption changed
    virtual void FontChanged() {}    // the bar's font changed (lay out with the new font)
    virtual bool PermitsClose() const { return true; }
    // Its bottom edge lies on the bottom of its parent's client area, and so on up to the form
    // (a bottom bar's size grip is shown only then).
    virtual bool BottomChainAligned() const { return true; }
    // Re-parents the window to the dock site (nullptr and dsNone: a floating top-level window).
    virtual void MoveToDockSite(TuxBarDockingStyle Style, TuxDockControl* Site) {
        DockingStyle = Style;
        DockSite = Site;
    }
    // The docking style a re-shown window starts with.
    virtual void SetDockingStyle(TuxBarDockingStyle Style) { DockingStyle = Style; }
    // The whole window size for a docking style (floating: for the bar's FloatClientWidth).
    virtual BarSize CalcSizeForDockingStyle(TuxBarDockingStyle Style) = 0;
    // Where the window is held while dragged, relative to its top-left corner.
    virtual BarPoint GetDragGrabPoint(TuxBarDockingStyle Style) = 0;
    // Applies Bounds (without activation or z-order change).
    virtual void ApplyBounds() {}
    virtual void ShowNoActivate() { Shown = true; }
    virtual void HideWindow() { Shown = false; }

    // ---- Sizes for the dock-site layout (links only, without the frame)
    virtual int CalcMinWidth(TuxBarDockingStyle Style) = 0;
    virtual int CalcMinHeight(TuxBarDockingStyle Style) = 0;
    virtual int CalcMaxWidth(TuxBarDockingStyle Style) = 0;
    virtual int CalcMaxHeight(TuxBarDockingStyle Style) = 0;
    // The size of the links wrapped into Width (horizontal sites) or Height (vertical sites).
    virtual BarSize CalcSizeForWidth(int Width) = 0;
    virtual BarSize CalcSizeForHeight(int Height) = 0;
    // The window shows the "More Buttons" mark.
    virtual bool MarkExists() const { return false; }
    // Lays its links out inside its bounds.
    virtual void CalcControlsPositions() {}
    // Floating, or docked with a MultiLine bar.
    bool IsMultiRow() const;

private:
    TuxBar* bar_;
};

// Raises a window's UpdateLock for a scope.
class BarWindowUpdateLock {
public:
    explicit BarWindowUpdateLock(TuxBarWindow& Window) : window_(Window) { ++window_.UpdateLock; }
    ~BarWindowUpdateLock() { --window_.UpdateLock; }
    BarWindowUpdateLock(const BarWindowUpdateLock&) = delete;
    BarWindowUpdateLock& operator=(const BarWindowUpdateLock&) = delete;

private:
    TuxBarWindow& window_;
};

class TuxBar {
public:
    TuxBar(TuxBarManager& Manager, std::string Name);
    ~TuxBar();
    TuxBar(const TuxBar&) = delete;
    TuxBar& operator=(const TuxBar&) = delete;

    TuxBarManager& Manager() const { return *manager_; }
    TuxBarManager& BarManager() const { return *manager_; }
    TuxBars& Bars() const;
    int Index() const;

    // ---- Properties in their declared order
    bool AllowClose() const { return allowClose_; }
    void SetAllowClose(bool Value);
    bool AllowCustomizing = true;
    bool AllowQuickCustomizing() const { return allowQuickCustomizing_; }
    void SetAllowQuickCustomizing(bool Value);
    bool AllowReset = true;
    TuxBarBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TuxBarBorderStyle Value);
    const std::string& Caption() const { return caption_; }
    // Silently refused when another bar of the manager has Value as its caption.
    void SetCaption(const std::string& Value);
    // The caption a stored layout gives, after the reader has settled every bar's caption
    // (unchecked here, so that exchanged captions can be restored).
    void RestoreCaption(const std::string& Value);
    TuxDockControl* DockControl() const { return dockControl_; }
    void SetDockControl(TuxDockControl* Value);
    TuxDockControl* DockedDockControl() const { return dockedDockControl_; }
    void SetDockedDockControl(TuxDockControl* Value);
    // The docking style of DockedDockControl when one is set, else the stored field.
    TuxBarDockingStyle DockedDockingStyle() const;
    void SetDockedDockingStyle(TuxBarDockingStyle Value) { dockedDockingStyle_ = Value; }
    int DockedLeft() const { return dockedLeft_; }
    void SetDockedLeft(int Value);
    int DockedTop() const { return dockedTop_; }
    void SetDockedTop(int Value);
    // The docking style of DockControl when one is set, else the stored field.
    TuxBarDockingStyle DockingStyle() const;
    void SetDockingStyle(TuxBarDockingStyle Value);
    int FloatLeft() const { return floatLeft_; }
    void SetFloatLeft(int Value);
    int FloatTop() const { return floatTop_; }
    void SetFloatTop(int Value);
    int FloatClientWidth() const { return floatClientWidth_; }
    void SetFloatClientWidth(int Value);
    int FloatClientHeight() const { return floatClientHeight_; }
    void SetFloatClientHeight(int Value);
    const BarFont& Font() const { return font_; }
    // Assigning a font switches the bar to its own font.
    void SetFont(const BarFont& Value);
    bool Hidden() const { return hidden_; }
    void SetHidden(bool Value);
    bool IsMainMenu() const { return isMainMenu_; }
    void SetIsMainMenu(bool Value);
    TuxBarItemLinks& ItemLinks() { return *itemLinks_; }
    const TuxBarItemLinks& ItemLinks() const { return *itemLinks_; }
    bool MultiLine() const { return multiLine_; }
    // False is refused while IsMainMenu.
    void SetMultiLine(bool Value);
    std::string Name;
    TuxBarDockingStyles NotDocking = 0;
    bool OneOnRow = false;
    bool RotateWhenVertical() const { return rotateWhenVertical_; }
    void SetRotateWhenVertical(bool Value);
    int Row() const { return row_; }
    void SetRow(int Value) { row_ = Value < 0 ? 0 : Value; }
    bool ShowMark() const { return showMark_; }
    void SetShowMark(bool Value);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool Value);
    bool UseOwnFont() const { return useOwnFont_; }
    void SetUseOwnFont(bool Value);
    bool UseRecentItems() const { return useRecentItems_; }
    void SetUseRecentItems(bool Value);
    bool UseRestSpace() const { return useRestSpace_; }
    void SetUseRestSpace(bool Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    bool WholeRow() const { return wholeRow_; }
    void SetWholeRow(bool Value);

    // ---- State
    // The window, nullptr while the bar is not visible (or no window maker is installed).
    TuxBarWindow* Control() const { return window_.get(); }
    bool LockUpdate() const { return lockUpdate_; }
    void SetLockUpdate(bool Value);
    bool AutoHidden() const { return autoHidden_; }
    void SetAutoHidden(bool Value) { autoHidden_ = Value; }
    bool Predefined() const { return predefined_; }
    void SetPredefined(bool Value) { predefined_ = Value; }
    // The values received while the manager loads, applied when loading ends.
    void ApplyPendingValues();

    // ---- Queries
    // DockControl, else the edge site of DockingStyle (nullptr for dsNone).
    TuxDockControl* RealDockControl() const;
    bool CanClose() const;
    bool CanReset() const { return predefined_ && AllowReset; }
    bool IsBottomBar() const { return borderStyle_ == bbsNone && DockingStyle() == dsBottom; }
    bool HasSizeGrip() const;
    // The extra size the window adds around its links for a docking style.
    int NonClientWidth(TuxBarDockingStyle Style) const;
    int NonClientHeight(TuxBarDockingStyle Style) const;
    bool IsShortCut(int ShortCut) { return itemLinks_->IsShortCut(ShortCut); }

    // ---- Operations
    // An edge site counts as nullptr; the same style or another site sets DockControl, else
    // DockingStyle.
    void ChangeDockingStyle(TuxBarDockingStyle Style, TuxDockControl* Site);
    // Writes the window's place back into the bar (before it goes).
    void StorePosition();
    // Copies a designed bar (BorderStyle, MultiLine, ShowMark, SizeGrip and Name stay).
    void Assign(const TuxBar& Source);
    // Restores the bar from the designed definition (TuxBars::ReadOriginalBars).
    void Reset();
    // The same from a designed definition already read: bars reset together read it once.
    void Reset(const TuxBarManager& Designed);
    // Asks "Are you sure you want to reset the changes made to the '<Caption>' toolbar?" through
    // the Notifier; OK runs Reset.
    void ResetWithConfirmation();
    void ResetToolbarClick() { ResetWithConfirmation(); }
    // A double click on the drag area: a docked bar floats; a floating bar docks again at its
    // last docked style and site (the top site when it never was docked, alone on a new row at
    // the end). Nothing when CanDocking refuses the new place.
    void ToggleDocking();
    // The floating caption's close button was released, over the button (Over) or elsewhere:
    // over it the bar is hidden and OnBarClose fires.
    void CloseButtonReleased(bool Over);

    void AddDetachingItem(TCustomuxBarSubItem& Item);
    void RemoveDetachingItem(TCustomuxBarSubItem& Item);
    const std::vector<TCustomuxBarSubItem*>& DetachingItems() const { return detaching_; }

private:
    void ShowWindow();
    void HideWindowAndFree();
    void RefreshInCustomizing();
    void FontChangedInternal();
    void ResetSubItemLinks(const TuxBarItemLinks& Links, const TuxBarManager& Designed, int Depth);

    TuxBarManager* manager_;
    std::unique_ptr<TuxBarItemLinks> itemLinks_;
    std::vector<TCustomuxBarSubItem*> detaching_;
    std::unique_ptr<TuxBarWindow> window_;
    bool allowClose_ = true;
    bool allowQuickCustomizing_ = true;
    TuxBarBorderStyle borderStyle_ = bbsSingle;
    std::string caption_;
    TuxDockControl* dockControl_ = nullptr;
    TuxDockControl* dockedDockControl_ = nullptr;
    TuxBarDockingStyle dockedDockingStyle_ = dsTop;
    int dockedLeft_ = 0, dockedTop_ = 0;
    TuxBarDockingStyle dockingStyle_ = dsNone;
    int floatLeft_ = 0, floatTop_ = 0, floatClientWidth_ = 0, floatClientHeight_ = 0;
    BarFont font_;
    bool hidden_ = false;
    bool isMainMenu_ = false;
    bool multiLine_ = false;
    bool rotateWhenVertical_ = true;
    int row_ = 0;
    bool showMark_ = true;
    bool sizeGrip_ = true;
    bool useOwnFont_ = false;
    bool useRecentItems_ = true;
    bool useRestSpace_ = false;
    bool visible_ = false;
    bool wholeRow_ = false;
    // Internal state
    bool dockGuard_ = false;
    bool fontGuard_ = false;
    bool autoHidden_ = false;
    bool predefined_ = false;
    bool everDocked_ = false;
    bool lockUpdate_ = false;
    bool hasPendingDockControl_ = false, hasPendingDockingStyle_ = false, hasPendingVisible_ = false;
    TuxDockControl* pendingDockControl_ = nullptr;
    TuxBarDockingStyle pendingDockingStyle_ = dsNone;
    bool pendingVisible_ = false;
};

// The manager's bars as a collection (the bars themselves stay in the manager's list), with the
// edge dock sites, the manager-wide docking rules and events, and the drag state.
class TuxBars {
public:
    explicit TuxBars(TuxBarManager& Manager);
    ~TuxBars();
    TuxBars(const TuxBars&) = delete;
    TuxBars& operator=(const TuxBars&) = delete;

    TuxBarManager& Manager() const { return *manager_; }
    int Count() const;
    TuxBar& Items(int Index) const;
    // Appends a bar without a name.
    TuxBar& Add();
    // Text + 1, 2, 3 ... : the first that no bar has as its Name (case-sensitive).
    std::string MakeUniqueName(std::string_view Text) const;
    // The bar that is the main menu bar, nullptr when none.
    TuxBar* MainMenuBar = nullptr;

    // ---- Dock sites: the four edge sites first, then the registered ones
    TuxDockControl& EdgeSite(TuxBarDockingStyle Style) const;
    const std::vector<TuxDockControl*>& DockControls() const { return sites_; }
    void RegisterDockControl(TuxDockControl& Site);
    void UnregisterDockControl(TuxDockControl& Site);
    // "Form.Site" of a registered site (empty for an edge site) and its reverse (nullptr when
    // the text names no site).
    std::string DockControlPath(const TuxDockControl* Site) const;
    TuxDockControl* FindDockControl(std::string_view Path) const;
    // The owner form's name (the first part of dock-site paths and of the ini sections).
    std::string OwnerFormName;
    void InsertBarControl(TuxBarDockingStyle Style, TuxDockControl* Site, BarPoint ScreenPoint, TuxBarWindow& Window);
    void RemoveBarControl(TuxBarDockingStyle Style, TuxDockControl* Site, TuxBarWindow& Window);

    // ---- Manager-wide rules and events
    // Styles in which no bar may dock (edge sites and floating).
    TuxBarDockingStyles NotDocking = 0;
    // False for a style in the bar's NotDocking; for no site or an edge site, False for a style
    // in NotDocking above; a registered site's own CanDock decides; then OnDocking may change it.
    bool CanDocking(const TuxBar& Bar, TuxBarDockingStyle Style, const TuxDockControl* Site) const;
    std::function<void(TuxBar&, TuxBarDockingStyle, const TuxDockControl*, bool& CanDock)> OnDocking;
    std::function<void(TuxBar&)> OnBarAdd, OnBarDelete, OnBarVisibleChange, OnBarDockingStyleChange, OnBarClose,
        OnBarBeforeReset, OnBarAfterReset;
    // The customising dialog's toolbar list shows the bar anew.
    std::function<void(TuxBar&)> OnRefreshBarInCustomizing;
    // Makes the window of a bar that becomes visible; none: bars have no windows.
    std::function<std::unique_ptr<TuxBarWindow>(TuxBar&)> WindowMaker;
    // The designed definition on a temporary manager; nullptr: none (Reset does nothing).
    std::function<std::unique_ptr<TuxBarManager>()> ReadOriginalBars;
    // Floating bars of an inactive owner form stay hidden (HideFloatingBarsWhenInactive).
    bool OwnerFormVisible = true;
    bool OwnerFormActive = true;
    bool OwnerFormMaximized = false;
    BarSystemMetrics Metrics;
    void DoBarClose(TuxBar& Bar) {
        if (OnBarClose) OnBarClose(Bar);
    }

    // ---- State
    int DockZoneSize = 23;
    // Set while loaded values are applied (no DesignerModified for Visible, no docking event).
    bool Loading = false;
    // Drag state (see BarDrag.h).
    bool DockingByTimer = false;
    bool Dragging = false;
    TuxBarWindow* DraggedWindow = nullptr;
    TuxBarDockingStyle DragStartStyle = dsNone;
    BarPoint DragOffset;
    BarPoint GrabOffset;

    // Runs when the manager ends loading: marks every bar predefined, applies the pending values.
    void Loaded();

private:
    TuxBarManager* manager_;
    std::vector<std::unique_ptr<TuxDockControl>> edgeSites_;
    std::vector<TuxDockControl*> sites_;
};

// Sets the Loading flag of a bar collection for a scope and restores the old value.
class BarsLoadingScope {
public:
    explicit BarsLoadingScope(TuxBars& Bars) : bars_(Bars), saved_(Bars.Loading) { bars_.Loading = true; }
    ~BarsLoadingScope() { bars_.Loading = saved_; }
    BarsLoadingScope(const BarsLoadingScope&) = delete;
    BarsLoadingScope& operator=(const BarsLoadingScope&) = delete;

private:
    TuxBars& bars_;
    bool saved_;
};

}  // namespace qv

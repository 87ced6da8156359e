#pragma once
// The popup-menu window's rules that need no display: its metrics, size and place on the screen,
// the layout of its rows (group separators, runs of recently used links, the expand button),
// scrolling, the detach bar of tear-off menus, the frames of the opening animation, the keys of
// cascaded menus, and the expand timers as a state machine over the injected timer source. The
// popup window measures its fonts and controls, hands the numbers in and paints what comes out.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/BarItemLinks.h"
#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

class BarTimerSource;

// ---- Metrics

struct PopupMetrics {
    int ItemTextHeight = 0;      // height of "0" + 6, + 1 in the flat style
    int ArrowSize = 0;           // ItemTextHeight div 5, at least 4
    int MenuArrowWidth = 0;      // the drop-down arrow of buttons in menus
    int ExpandButtonHeight = 0;  // the glyph area of the expand button
    int GlyphBoxSize = 0;        // 19, 20 in the flat style
    int SeparatorSize = 0;       // 10, 5 in the flat style
    int BorderOffset = 0;        // 3, 2 in the flat style: a sub-menu is raised by it
    int DetachBarHeight = 0;     // for a tear-off menu, in the frame above the items
};
// ZeroHeight: the text height of "0" in the window font; QqHeight: that of "Qq".
PopupMetrics MakePopupMetrics(int ZeroHeight, int QqHeight, bool Flat);

// ---- Size

// Widest control + side band + 6 (4 flat); 100 for a menu without links.
int PopupWidth(int WidestControl, int SideBand, bool Flat, bool HasLinks);
// The laid-out items + 4 (3 flat), + a text row when the items take less than 3 pixels or the
// expand button shows, + the detach bar.
int PopupHeight(int ItemsHeight, int ItemTextHeight, bool ExpandButtonShows, int DetachBarHeight, bool Flat);

// ---- Placement on the screen

struct PopupPlacementRequest {
    BarPoint Requested;          // the left-top asked for
    int Width = 0, Height = 0;
    // The opening item's size, jumped over when the menu flips: a sub-menu in a menu or on a
    // vertical bar has a width, a drop-down of a horizontal toolbar a height; both 0 at a point.
    int OwnerWidth = 0, OwnerHeight = 0;
    bool OpensRightwards = true, OpensDownwards = true;
    TRect WorkArea;              // of the monitor nearest to Requested
};
struct PopupPlacement {
    TRect Bounds;
    bool FlippedH = false, FlippedV = false;
    bool Cut = false;  // the height was cut to the work area: the menu scrolls
    // The edges an animation grows from.
    bool AnchoredRight = false, AnchoredBottom = false;
};
PopupPlacement PlacePopup(const PopupPlacementRequest& Request);

// A context menu opened at a point, and every menu cascaded from one, lets the right button pick.
inline bool RightButtonPicks(int OwnerWidth, int OwnerHeight, bool ParentPicks) {
    return ParentPicks || (OwnerWidth == 0 && OwnerHeight == 0);
}

// ---- Layout of the rows

struct PopupRowInput {
    int Height = 0;
    bool BeginGroup = false;
    bool Recent = true;  // among the recently used links
};
struct PopupLayoutInput {
    bool Flat = false;
    int SideBand = 0;
    int ClientWidth = 0, ClientHeight = 0;
    bool Detachable = false;
    int TopIndex = 0;
    // The full menu of a recently-used menu shows: rows not recent are marked, runs start.
    bool RecentMode = false;
    bool ExpandButtonShows = false;
    int ItemTextHeight = 0;
    int SeparatorSize = 10;
    std::vector<PopupRowInput> Rows;  // the visible links
};
struct PopupRow {
    TRect Rect;  // empty: not placed
    bool NotRecent = false;
    bool RunStart = false;
    bool Separator = false;  // the separator room above it is drawn
};
struct PopupLayout {
    std::vector<PopupRow> Rows;
    int PlacedEnd = 0;    // one past the last placed row
    int ItemsBottom = 0;  // below the last placed row
    bool UpArrow = false, DownArrow = false;
    TRect ExpandButton;   // empty when it does not show
    // The first and last rows a user sees (the arrows cover the others); -1 when none.
    int FirstShown() const;
    int LastShown() const;
};
PopupLayout LayoutPopup(const PopupLayoutInput& Input);

// ---- The menu's links

// The links a menu shows and the rows of its layout. A recently-used menu that is not expanded
// shows only its recently used links; expanded (FullMenusShown) it shows every visible link and
// marks the runs of those not recently used.
struct PopupLinksView {
    std::vector<TuxBarItemLink*> Links;
    std::vector<PopupRowInput> Rows;
    bool RecentMode = false;
    bool MarkExists = false;  // links are hidden: the expand button shows
};
// Sets the collection's limit of shown links for an opening menu (all links when the feature is
// off or the chain shows full menus).
void LimitPopupLinks(TuxBarItemLinks& Links, bool RecentFeature, bool FullMenusShown);
PopupLinksView ViewPopupLinks(const TuxBarItemLinks& Links, bool RecentFeature, bool FullMenusShown,
                              const std::function<int(const TuxBarItemLink&)>& RowHeight);

// The links that container items (the window list, the recent files) generate in an open menu:
// added right after each container's link when the menu's controls are made, the container's
// own link taken out while its links stand in its place, and all of it undone when the controls
// go. Nothing while customising (the container then shows as one row).
class TCustomuxBarContainerItem;
class PopupGeneratedLinks {
public:
    PopupGeneratedLinks() = default;
    ~PopupGeneratedLinks() { Remove(); }
    PopupGeneratedLinks(const PopupGeneratedLinks&) = delete;
    PopupGeneratedLinks& operator=(const PopupGeneratedLinks&) = delete;
    void Add(TuxBarItemLinks& Links, bool Customizing);
    void Remove();
    bool Generating() const { return generating_; }
    int ContainerCount() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        int Index = 0;  // of the container's link when its links were added
        TCustomuxBarContainerItem* Item = nullptr;
        std::unique_ptr<TuxBarItemLink> TakenOut;
    };
    TuxBarItemLinks* links_ = nullptr;
    std::vector<Entry> entries_;
    bool generating_ = false;
};

// Size, place and lay out a menu in one go: what the window does when it opens and rebuilds.
struct PopupGeometryInput {
    PopupMetrics Metrics;
    bool Flat = false;
    int SideBand = 0;
    bool Detachable = false;
    int WidestControl = 0;
    int TopIndex = 0;
    PopupPlacementRequest Request;  // Width and Height are computed
};
struct PopupGeometry {
    PopupPlacement Placement;
    TRect Client;  // in window coordinates: inside the 1-pixel frame and below the detach bar
    PopupLayout Layout;
    PopupLayoutInput LayoutInput;  // for scrolling
};
PopupGeometry CalcPopupGeometry(const PopupGeometryInput& Input, const PopupLinksView& View);

// The brush behind links not recently used: each channel of the face colour + 20, at most 255.
BarRgb RecentBrushColour(BarRgb Face);

// ---- Scrolling

// The TopIndex after Selected became the selection: up to just below the up arrow, or down one
// step at a time until it shows above the down arrow.
int ScrollToSelection(PopupLayoutInput Input, int Selected);
// One tick of the 80 ms scroll timer on an arrow; the same TopIndex when no scrolling is possible.
int ScrollStep(const PopupLayoutInput& Input, bool Up);
// After a rebuild: scrolled back while the end of the list would leave empty space.
int ScrollBackForSpace(PopupLayoutInput Input);
inline constexpr int kPopupScrollInterval = 80;

// The scroll arrows' timer: resting on an arrow scrolls one link every 80 ms while the cursor
// stays there and scrolling is possible; then the timer stops and hot tracking resumes. Presses
// are ignored while it runs.
class PopupScroller {
public:
    enum class Arrow { None, Up, Down };
    struct Callbacks {
        std::function<Arrow()> ArrowUnderCursor;
        std::function<bool(bool Up)> Scroll;  // one step; false when none is possible
        std::function<void()> Stopped;        // hot tracking resumes at the cursor
    };
    PopupScroller(BarTimerSource& Timers, Callbacks C) : timers_(&Timers), cb_(std::move(C)) {}
    ~PopupScroller() { Stop(); }
    PopupScroller(const PopupScroller&) = delete;
    PopupScroller& operator=(const PopupScroller&) = delete;
    // Moved: the cursor really moved (not a repeated position).
    void MouseMove(Arrow Over, bool Moved);
    bool Running() const { return timer_ != 0; }
    void Stop();

private:
    void Arm();
    void Tick();
    BarTimerSource* timers_;
    Callbacks cb_;
    int timer_ = 0;
};

// ---- Detach bar and tear-off

// A torn-off menu becomes its item's detaching bar, unless that is the chain's root toolbar.
inline bool CanTearOff(int DetachingBar, int RootToolbar) { return DetachingBar >= 0 && DetachingBar != RootToolbar; }

// A mouse move over a tear-off menu: over the detach bar it lights up (repaint, size-all cursor)
// and shows the hint "Drag to make this menu float"; leaving it repaints and hides the hint when
// nothing is selected.
struct DetachBarHover {
    bool Hot = false;
    bool Repaint = false;
    bool ShowHint = false, HideHint = false;
    std::string HintText;
    bool operator==(const DetachBarHover&) const = default;
};
DetachBarHover DetachBarMove(bool WasHot, bool OverBar, bool HasSelection);

// The drag loop started by pressing the detach bar (screen coordinates).
class PopupTearOff {
public:
    static constexpr int kLeaveMargin = 15;
    PopupTearOff(TRect DetachBar, int SmallCaptionHeight, int BarWidth);
    enum class Step {
        None,      // nothing to do (an unchanged point, a move inside the bar)
        Detach,    // close the menu; float the bar at FloatPos and show it
        Follow,    // move the floating bar to FloatPos
        Reattach,  // hide the bar, reopen the menu; the loop ends
        Release,   // leave the bar floating, close the whole chain; the loop ends
        End,       // the loop ends; a detached bar is hidden
    };
    struct Outcome {
        Step Action = Step::None;
        BarPoint FloatPos;
        bool Ends = false;
        bool operator==(const Outcome&) const = default;
    };
    Outcome Move(BarPoint Cursor);
    Outcome ButtonUp();
    Outcome Escape();
    bool Detached() const { return detached_; }
    bool Running() const { return running_; }

private:
    TRect enlarged_;
    int smallCaption_;
    int barWidth_;
    bool detached_ = false;
    bool running_ = true;
    bool moved_ = false;
    BarPoint last_;
};

// ---- The opening animation

// Shown at once (no animation) with maNone, while customizing and without links.
bool PopupAnimates(bool Wanted, TuxBarMenuAnimations Kind, int LinkCount, bool Customizing);

struct PopupAnimationPlan {
    TuxBarMenuAnimations Kind = maNone;  // maUnfold or maSlide once planned
    int Step = 0;                         // pixels a frame: 8 unfolding, 17 sliding
    int Distance = 0;
    int D = 0;                            // unfolding: height minus width
    int Frames = 0;                       // Distance div Step
    TRect Final;                          // the window's bounds when shown
    bool AnchoredRight = false, AnchoredBottom = false;
    // The window's bounds at frame I (1..Frames): the size grows, the anchored edges stay.
    TRect Frame(int I) const;
};
// RandomBelow100 decides maRandom: 50 and more slide, else unfold.
PopupAnimationPlan PlanPopupAnimation(TuxBarMenuAnimations Kind, TRect Final, bool AnchoredRight, bool AnchoredBottom,
                                      int RandomBelow100);

// The running animation, one frame a tick; any key, press or move completes it first.
class PopupAnimationRun {
public:
    explicit PopupAnimationRun(PopupAnimationPlan Plan) : plan_(Plan) {}
    bool Running() const { return !done_ && frame_ < plan_.Frames; }
    int Frame() const { return frame_; }
    // The next frame's bounds; the final bounds once done.
    TRect Next();
    // Completes the animation: true when it was still running (the window takes its final bounds).
    bool Complete();
    TRect Bounds() const { return done_ || frame_ == 0 ? plan_.Final : plan_.Frame(frame_); }

private:
    PopupAnimationPlan plan_;
    int frame_ = 0;
    bool done_ = false;
};

// ---- Keys of cascaded menus

enum class PopupKeyAnswer {
    Unhandled,
    Expand,            // show the full menu
    ExpandAndRepeat,   // show the full menu, then the key again (the selection moves on)
    Press,             // the selection is pressed
    CloseThis,         // the parent's selection closes up (only this menu closes)
    ClosePopup,        // this (root) menu closes
    EscapeThis,        // this menu gets Escape (a vertical root toolbar)
    RootPrevious,      // the root toolbar moves to its previous item (opens its menu)
    RootNext,          // the root toolbar moves to its next item
};
struct PopupKeyContext {
    bool HiddenLinks = false;        // a recently-used menu not yet expanded
    bool OnLastVisible = false;      // the selection is the last visible link
    bool SelectionTookKey = false;   // the selected control handled the key (step 2)
    bool HasParent = false;          // opened from another menu or a toolbar
    bool ParentIsMenu = false;
    bool ParentHasSelection = false;
    bool RootToolbarVertical = false;
    bool HasRootToolbar = false;
};
PopupKeyAnswer PopupKey(int Key, BarShiftState Shift, const PopupKeyContext& Context);

// What a drop-down menu's closing does to the button that opened it: the click that closed the
// menu on the button must not reopen it.
struct PopupOwnerClose {
    bool SkipButtonUp = false;  // the button's bar swallows the next release
    bool HideAll = false;       // the button's bar ends the chain
    bool operator==(const PopupOwnerClose&) const = default;
};
PopupOwnerClose OwnerButtonOnClose(bool LeftDownOverOwner, bool OwnerOnToolbar, bool EscLeftOrRightHeld);

// ---- The expand button and its timers

// The chain of open menus: once one expands, every later menu of the chain opens full.
struct PopupChainState {
    bool FullMenusShown = false;
};

inline constexpr int kExpandAfterOpenDelay = 4000;
inline constexpr int kExpandHighlightDelay = 4000;
inline constexpr int kExpandRestDelay = 1000;

class PopupExpandTimers {
public:
    struct Settings {
        bool RecentFeature = true;  // style not standard and MenusShowRecentItemsFirst
        bool ShowFullMenusAfterDelay = true;
        bool Customizing = false;
    };
    struct Callbacks {
        std::function<void()> Expand;               // re-create the menu full
        std::function<void()> RepaintMark;
        std::function<void(bool Show, const std::string& Text)> Hint;
        std::function<bool()> SubMenuOpen;          // a sub-menu is open from this menu
        std::function<bool()> EditingSelection;     // the selected edit is being edited
    };
    PopupExpandTimers(BarTimerSource& Timers, PopupChainState& Chain, Settings S, Callbacks C);
    ~PopupExpandTimers();
    PopupExpandTimers(const PopupExpandTimers&) = delete;
    PopupExpandTimers& operator=(const PopupExpandTimers&) = delete;

    // Links are hidden (the expand button shows).
    bool HiddenLinks = true;
    int MarkState() const { return markState_; }
    bool CursorOnButton() const { return cursorOnButton_; }

    // The menu became active.
    void Activated();
    // The selection changed.
    void SelectionChanged();
    // 0 plain, 1 hot, 2 expand.
    void SetMarkState(int State);
    // A mouse move: hot over the button, plain elsewhere.
    void MouseMove(bool OverButton);
    // A press on the button.
    void Press();
    // Ctrl+Down; Down or Tab on the last visible link. True when the menu expanded (Repeat: the
    // key is sent again).
    bool Key(int Key, BarShiftState Shift, bool OnLastVisible, bool& Repeat);
    // Expands now when links are hidden.
    void Expand();
    // The window closes: no timer may reach it afterwards.
    void Stop();
    int RunningTimerKind() const { return timer_ != 0 ? kind_ : 0; }  // 2 highlight, 3 expand

private:
    bool Active() const;
    void StartTimer(int Kind, int Milliseconds);
    void StopTimer();
    void Fired(int Kind);

    BarTimerSource* timers_;
    PopupChainState* chain_;
    Settings settings_;
    Callbacks cb_;
    int markState_ = 0;
    bool cursorOnButton_ = false;
    int timer_ = 0;
    int kind_ = 0;
};

}  // namespace qv

#pragma once
// The window of every popup menu: a sub-menu opened from a sub-item, a button's drop-down menu
// and a bar popup menu shown at a point. It is a frameless top-level widget that never takes the
// focus or the activation (keys come through the manager's filter; outside clicks close the chain
// through the routing), placed, laid out and scrolled by the popup-menu rules, with the side band,
// runs of recently used links, the expand button, the detach bar of tear-off menus, the keys of
// cascaded menus and the opening animation over a pixmap painted once.
//
// A popup is made by its opener and freed when it closes (ClosePopup): it lets go of its links at
// once and the event loop deletes the widget.
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>

#include "bars/BarListItems.h"
#include "bars/PopupMenuRules.h"
#include "bars/SubItemControlRules.h"
#include "bars/BarSubItems.h"
#include "ui/bars/BarControl.h"

class QVariantAnimation;

namespace qv {

class BarShadowWindows;
class BarTimerSource;
class TuxBarSubMenuControl;

// The popup-menu windows of one bar library: the timer source they run on, the one pending
// sub-item wait, the work area they are placed in, and the opening of bar popup menus (Popup and
// drop-downs). Made once with the library's bar windows, after the menu entries' controls are
// registered (RegisterMenuControls).
class BarMenuWindows : public BarPopupMenuWindows {
public:
    BarMenuWindows(BarLibrary& Library, BarTimerSource& Timers);
    ~BarMenuWindows() override;
    BarMenuWindows(const BarMenuWindows&) = delete;
    BarMenuWindows& operator=(const BarMenuWindows&) = delete;

    static BarMenuWindows* Of(const TuxBarManager& Manager);
    BarLibrary& Library() const { return *library_; }
    BarTimerSource& Timers() const { return *timers_; }
    SubMenuHoverTimer& Hover() { return hover_; }

    // The work area of the monitor nearest to a screen point (QScreen::availableGeometry); tests
    // put their own screen here.
    std::function<TRect(BarPoint)> WorkAreaAt;
    TRect WorkArea(BarPoint P) const;

    // Opens a bar popup menu; with ModalLoop it returns once the menu has closed (a local event
    // loop that also ends when the menu's links go away meanwhile).
    void ShowPopupMenu(TuxBarPopupMenu& Menu, const PopupMenuOpening& Opening) override;
    void PopupMenuGoing(TuxBarPopupMenu& Menu) override;
    // Lets the button open its drop-down menu in a popup window (TuxBarButton::ShowDropDownMenu).
    void ConnectDropDown(TuxBarButton& Button);

private:
    BarLibrary* library_;
    BarTimerSource* timers_;
    SubMenuHoverTimer hover_;
};

class TuxBarSubMenuControl : public TCustomuxBarControl, public BarInPlaceMenu {
    Q_OBJECT
public:
    TuxBarSubMenuControl(TuxBarManager& Manager, TuxBarItemLinks& Links);
    ~TuxBarSubMenuControl() override;

    // ---- Set by the opener before Popup
    TuxBarItemControl* OwnerButtonControl = nullptr;
    TuxBarItemControl* OwnerItemControl = nullptr;
    BarPoint RequestedPos;
    int OwnerWidth = 0, OwnerHeight = 0;
    bool OpensRightwards = true, OpensDownwards = true;
    // True allows the opening animation.
    bool Animating = false;
    // Where the window goes once its size is known, from the bounds the request gives (a popup
    // placed beside a mark rather than at a point); unset: those bounds.
    std::function<TRect(const TRect& Bounds)> Place;
    std::function<void()> OnCloseUpHandler, OnPopupHandler;
    // Runs when the window starts closing, before it lets go of its links.
    std::function<void()> BeforeClose;

    // ---- State
    bool Reopening = false;
    bool DetachHot = false;
    int TopIndex() const { return topIndex_; }
    const PopupGeometry& Geometry() const { return geometry_; }
    BarPoint ClientToScreen(BarPoint P) const override;
    const PopupMetrics& Metrics() const { return metrics_; }
    // The links in row order (the layout's rows).
    const std::vector<TuxBarItemLink*>& RowLinks() const { return view_.Links; }
    bool Closing() const { return closing_; }
    bool AnimationRunning() const;
    int AnimationFrames() const { return plan_.Frames; }
    PopupExpandTimers* ExpandTimers() const { return expand_.get(); }
    // The bar popup menu whose window this is (its root window), or nullptr.
    TuxBarPopupMenu* OwnerPopupMenu() const;
    TCustomuxBarSubItem* OwnerSubItem() const;
    bool Detachable() const;
    // The detach bar of a tear-off menu in window coordinates; empty for other menus.
    TRect DetachBar() const { return DetachBarRect(); }
    int SideBand() const;
    // The painter of the window while the owner's OnPaintBar paints the side band.
    static QPainter* BandPainter() { return bandPainter_; }

    // Shows the window (animated when allowed); fires OnPopupHandler first.
    void Popup();
    // Closes the window once: the open sub-menu first, the owner told, then freed.
    void ClosePopup();
    // Shows the full menu of a recently-used menu.
    void Expand();
    // Ends a running animation at once (the window takes its final bounds).
    void WaitForAnimation();
    void SetTopIndex(int Value);

    // ---- Overrides of the bar window
    bool IsPopupWindow() const override { return true; }
    bool FlatItems() const override { return false; }
    int ItemTextHeight() const override { return metrics_.ItemTextHeight; }
    int BorderOffset() const override { return metrics_.BorderOffset; }
    int GetSeparatorSize() const override { return metrics_.SeparatorSize; }
    bool LinksCustomizable() const override;
    bool MarkExists() const override { return view_.MarkExists; }
    void SetMarkState(int Value) override;
    void Rebuild() override;
    void HideAll() override;
    void KeyToMenu(bool Down, int Key) override;
    // The menu's links go away while it is open: it closes without telling its owner.
    void LinksGoing();
    bool HasParentMenu() const override { return ParentBarControl != nullptr && ParentBarControl->IsPopupWindow(); }

    // ---- BarInPlaceMenu: an in-place sub-item expanded or collapsed; its links (and those of
    // every list the menu shows) are taken out and put in again, and the menu is laid out anew.
    void RebuildMenu() override;
    int SelectedLinkIndex() const override;
    void SelectLinkAt(int Index) override;

signals:
    void Closed();

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void PaintBackground(QPainter& Painter) override;
    void PaintSeparator(QPainter& Painter, const TRect& R) override;
    void ExtraKey(int& Key) override;
    void SelectionMoving() override;

private:
    friend class BarMenuWindows;
    void CalcMetrics();
    // Sizes, places and lays the menu out; the links get their rectangles.
    void CalcPlacement();
    void ApplyLayout();
    // True when the key was taken before the bar window's keys (expanding).
    bool PreKey(int& Key, BarShiftState Shift);
    void StartAnimation();
    void AnimationFrame(int Frame);
    void FinishAnimation();
    void StopScrollTimer();
    // Up (-1), down (+1) or none (0) for a point on a scroll arrow.
    int ScrollArrowAt(BarPoint P) const;
    TRect RowRect(int Row) const;  // window coordinates
    TRect DetachBarRect() const;   // window coordinates
    BarMenuWindows* Windows() const;
    TCustomuxBarControl* RootToolbar() const;
    // A menu opened at a point, and every menu cascaded from one, lets the right button pick.
    bool RightPicks() const;
    // Adds the generated links of the list and container items; MRU lists measure in the
    // menu's font.
    void AddGeneratedLinks();

    // The scroll arrows, the expand button and the detach bar, over the rows.
    void PaintWindowOverlay();

    PopupMetrics metrics_;
    PopupLinksView view_;
    PopupGeometry geometry_;
    PopupChainState chain_;
    std::unique_ptr<PopupExpandTimers> expand_;
    int topIndex_ = 0;
    bool closing_ = false;
    bool shown_ = false;
    std::unique_ptr<PopupScroller> scroller_;
    PopupGeneratedLinks generated_;
    BarShiftState lastShift_ = 0;
    // The button whose drop-down this is, while its control lives.
    BarControlRef ownerButton_;
    // The animation: planned at opening, run by a GUI-thread animation over the picture.
    PopupAnimationPlan plan_;
    std::unique_ptr<PopupAnimationRun> run_;
    QPointer<QVariantAnimation> animation_;
    QPixmap picture_;
    static inline QPainter* bandPainter_ = nullptr;
    // The flat style's drop shadow (a child object).
    BarShadowWindows* shadow_ = nullptr;
};

// The item control that opened a menu window; nullptr for a bar or a popup menu of its own.
TuxBarItemControl* MenuOpenerOf(const TCustomuxBarControl& Window);
// The item whose help a click at Local (window coordinates) of a bar or menu window asks for:
// the item there when it has a help context, else the first entry up the chain of menus that
// opened the window which has one; nullptr for none.
const TuxBarItem* HelpItemAt(const TCustomuxBarControl& Window, BarPoint Local);

}  // namespace qv

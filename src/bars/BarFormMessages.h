#pragma once
// What happens to a manager's owner window reaches its bars here: activation and deactivation
// show and hide the floating bars, hiding the window or the program hides them, minimising,
// maximising, restoring and closing hide or show their windows, system colour, font and work-area
// changes refresh the flat colours, the fonts and the floating bars' places. The Qt layer's
// owner-window filter turns the window's events into these calls; the bar windows are reached
// through the port below.
#include <functional>
#include <vector>

#include "bars/BarRouting.h"
#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

class TuxBarManager;

// The floating bar windows of one manager and the screen around its owner window.
class BarFormWindows {
public:
    virtual ~BarFormWindows() = default;
    // Every visible floating bar window shown without activation, or every floating bar window
    // hidden without activation, move, size or z-order change; the bars' Visible stays.
    virtual void ShowFloatingBars(bool Show) = 0;
    // Every floating bar window draws its caption active or inactive again.
    virtual void RefreshFloatingFrames() = 0;
    // The owner window's caption shows inactive.
    virtual void ShowOwnerInactive() = 0;
    // The highlighted item control loses the mouse and no control stays highlighted.
    virtual void ClearSelection() = 0;
    // The floating bars' bounds (the window's, else those the bar stores), and new bounds.
    virtual std::vector<TRect> FloatingBarBounds() const = 0;
    virtual void SetFloatingBarBounds(int Index, const TRect& Bounds) = 0;
    // The work area of the screen nearest to the owner window's centre.
    virtual TRect OwnerWorkArea() const = 0;
    virtual bool OwnerMinimized() const = 0;
    // The customising dialog and the sub-menu editor follow the owner's visibility while
    // customising (when they exist).
    virtual void FollowOwnerVisibility(bool /*Shown*/) {}
};

// The window-menu commands that move the owner window's floating bars.
enum class OwnerWindowCommand { Minimize, Maximize, Restore, Close };

class BarFormHandler {
public:
    BarFormHandler(TuxBarManager& Manager, BarFormWindows& Windows) : manager_(&Manager), windows_(&Windows) {}
    TuxBarManager& Manager() const { return *manager_; }

    // The owner window became active or inactive; Other is the window that takes the activation
    // (InFavourOfOwnBar: one of this manager's bar windows, which changes nothing).
    void Activate(bool Active, OtherWindowKind Other, bool InFavourOfOwnBar = false);
    // The program lost the activation.
    void ApplicationDeactivated();
    // The owner window is being hidden: its floating bars go, whatever HideFloatingBarsWhenInactive.
    void Hiding();
    // The owner window was shown or hidden.
    void VisibilityChanged(bool Shown);
    void Command(OwnerWindowCommand Command);
    // An MDI child owner window was activated or deactivated.
    void MdiActivate(bool Active);
    // The system's colours (face, highlight, window, shadow), fonts or work area changed.
    void SystemColoursChanged(BarRgb Face, BarRgb Highlight, BarRgb Window, BarRgb Shadow);
    void SystemFontChanged();
    void WorkAreaChanged() { KeepFloatingBarsOnScreen(); }
    // The owner window is destroyed: the layout is saved (unless designing) when the manager
    // stores it.
    void Destroying();
    std::function<void(TuxBarManager&)> SaveLayout;

    // Stores Active as the manager's FormActive and updates the floating bars.
    void SetFormActive(bool Active, bool Force, OtherWindowKind Other);
    void UpdateFloatingBars(bool Show, bool Force, OtherWindowKind Other);
    void KeepFloatingBarsOnScreen();

private:
    TuxBarManager* manager_;
    BarFormWindows* windows_;
    bool inFloatingUpdate_ = false;
};

}  // namespace qv

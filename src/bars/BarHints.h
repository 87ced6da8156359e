#pragma once
// Item hints: one hint window for the whole program. A hint shows after the mouse has rested on
// an item for a second, follows the mouse from item to item at once while it is shown or within
// 400 ms after it was hidden, and goes after ten seconds. Time comes from an injected timer
// source, so the rules run (and are tested) without waiting.
#include <functional>
#include <string>

#include "bars/BarLibrary.h"
#include "bars/BarTypes.h"
#include "core/Rect.h"

namespace qv {

class TuxBarManager;
class TuxBarItem;

// One-shot timers of the event loop.
class BarTimerSource {
public:
    virtual ~BarTimerSource() = default;
    // Calls Fire once after Milliseconds; answers an id above 0.
    virtual int StartTimer(int Milliseconds, std::function<void()> Fire) = 0;
    virtual void StopTimer(int Id) = 0;
};

// The hint window: never takes input or activation.
class BarHintWindow {
public:
    virtual ~BarHintWindow() = default;
    // Shows Text near Point (the point below the cursor), placed with HintPlacement.
    virtual void ShowAt(BarPoint Point, const std::string& Text, const TuxBarManager& Manager) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
};

// What the hints ask of the bar windows and the screen.
class BarHintEnvironment {
public:
    virtual ~BarHintEnvironment() = default;
    struct Selected {
        TuxBarItem* Item = nullptr;
        bool MenuMode = false;     // its bar window is an open menu in keyboard mode
        bool UnderCursor = false;  // the item control under the cursor is this one
    };
    // The highlighted item control of Manager, Item nullptr when none.
    virtual Selected SelectedItemControl(const TuxBarManager& Manager) const = 0;
    virtual BarPoint CursorPos() const = 0;
};

inline constexpr int kHintDelay = 1000;
inline constexpr int kHintDisplayTime = 10000;
inline constexpr int kHintGraceTime = 400;

// The top-left corner of a hint Width x Height shown for Point inside the work area Area: at the
// point, moved left to end at the right edge, 50 px above the point when it would stick out
// below, and never left of or above the area.
BarPoint HintPlacement(BarPoint Point, int Width, int Height, const TRect& Area);

// The text a hint shows for an item: the short hint (before "|"), with " (Ctrl+O)" added when
// WithShortCut and the item has a shortcut.
std::string HintTextOf(const TuxBarItem& Item, bool WithShortCut);

class BarHints : public BarHintsPort {
public:
    BarHints(BarLibrary& Library, BarTimerSource& Timers, BarHintWindow& Window, BarHintEnvironment& Environment);
    ~BarHints() override;
    BarHints(const BarHints&) = delete;
    BarHints& operator=(const BarHints&) = delete;

    // ---- BarHintsPort
    void UpdateHint(TuxBarManager& Manager, bool Start, const std::string& Text = {}) override;
    void ManagerGoing(TuxBarManager& Manager) override;
    void ItemGoing(TuxBarItem& Item) override;

    // Shows the hint now when there is one to show.
    void DoShowHint(TuxBarManager& Manager);

    bool JustHidden() const { return justHidden_; }
    bool Waiting() const { return hintTimer_ != 0 && !window_->IsVisible(); }

private:
    void StopHintTimer();
    void StopGraceTimer();
    void HintTimerFired();

    BarLibrary* library_;
    BarTimerSource* timers_;
    BarHintWindow* window_;
    BarHintEnvironment* env_;
    int hintTimer_ = 0;
    int graceTimer_ = 0;
    bool justHidden_ = false;
    bool showing_ = false;  // hintTimer_ counts the display time
    TuxBarManager* hintManager_ = nullptr;
    std::string hintText_;
};

}  // namespace qv

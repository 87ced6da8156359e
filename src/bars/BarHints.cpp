/*
 * Runs the life of the hint window with two timers. UpdateHint starts the delay, shows a hint at
 * once or hides it; DoShowHint checks the selection again, shows the window and starts the display
 * time. hintTimer_ serves both waits, and showing_ tells HintTimerFired which one ran out. The
 * timer callbacks hold this object, so the destructor stops them.
 */
#include "bars/BarHints.h"

#include <algorithm>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"

namespace qv {

BarPoint HintPlacement(BarPoint Point, int Width, int Height, const TRect& Area) {
    BarPoint p = Point;
    // In an area of 800 x 600 at 0, 0, a 100 x 20 hint for 750, 590 goes to 700, 540. The left and
    // top limits are applied last, so they win when the hint is larger than the area.
    if (p.X + Width > Area.Right) p.X = Area.Right - Width;
    if (p.Y + Height > Area.Bottom) p.Y = Point.Y - 50;
    p.X = std::max(p.X, Area.Left);
    p.Y = std::max(p.Y, Area.Top);
    return p;
}

std::string HintTextOf(const TuxBarItem& Item, bool WithShortCut) {
    // Without a "|" find returns npos, and substr then takes the whole hint.
    std::string text = Item.Hint.substr(0, Item.Hint.find('|'));
    if (WithShortCut && !text.empty()) {
        const std::string sc = ShortCutToText(Item.ShortCut());
        if (!sc.empty()) text += " (" + sc + ")";
    }
    return text;
}

BarHints::BarHints(BarLibrary& Library, BarTimerSource& Timers, BarHintWindow& Window,
                   BarHintEnvironment& Environment)
    : library_(&Library), timers_(&Timers), window_(&Window), env_(&Environment) {
    library_->Hints = this;
}

BarHints::~BarHints() {
    StopHintTimer();
    StopGraceTimer();
    // Another object may have registered since, and its entry must stay.
    if (library_->Hints == this) library_->Hints = nullptr;
}

void BarHints::StopHintTimer() {
    if (hintTimer_ != 0) timers_->StopTimer(hintTimer_);
    hintTimer_ = 0;
    showing_ = false;
}

void BarHints::StopGraceTimer() {
    if (graceTimer_ != 0) timers_->StopTimer(graceTimer_);
    graceTimer_ = 0;
    justHidden_ = false;
}

void BarHints::UpdateHint(TuxBarManager& Manager, bool Start, const std::string& Text) {
    if (Manager.IsCustomizingOrDesigning() || !Manager.ShowHint) return;
    // Kept for the delayed DoShowHint, where a text that is not empty takes precedence over the
    // item's own hint.
    hintText_ = Text;
    const auto sel = env_->SelectedItemControl(Manager);
    const bool wanted = Start && ((sel.Item != nullptr && !sel.MenuMode) || !hintText_.empty());
    StopHintTimer();
    if (wanted) {
        if (window_->IsVisible() || justHidden_) {
            DoShowHint(Manager);
        } else {
            hintManager_ = &Manager;
            hintTimer_ = timers_->StartTimer(kHintDelay, [this] { HintTimerFired(); });
        }
        return;
    }
    if (window_->IsVisible()) {
        window_->Hide();
        if (Start) {
            // This clears justHidden_, so it has to run before the flag is set.
            StopGraceTimer();
            justHidden_ = true;
            graceTimer_ = timers_->StartTimer(kHintGraceTime, [this] {
                // The timer has already fired; with its id cleared, StopGraceTimer only resets
                // justHidden_.
                graceTimer_ = 0;
                StopGraceTimer();
            });
        }
    }
}

void BarHints::HintTimerFired() {
    hintTimer_ = 0;
    const bool wasShowing = showing_;
    showing_ = false;
    TuxBarManager* m = hintManager_;
    if (m == nullptr || m->IsDestroying()) return;
    if (wasShowing) UpdateHint(*m, false);
    else DoShowHint(*m);
}

void BarHints::DoShowHint(TuxBarManager& Manager) {
    // Asked again, because the selection may have changed during the delay.
    const auto sel = env_->SelectedItemControl(Manager);
    if (!((sel.Item != nullptr && !sel.MenuMode) || !hintText_.empty())) return;
    BarPoint point = env_->CursorPos();
    if (hintText_.empty() && !sel.UnderCursor) return;
    point.Y += 20;
    // With hintText_ empty, the first test has made sure that sel.Item is set, so it can be
    // dereferenced here and below.
    std::string text = hintText_.empty() ? HintTextOf(*sel.Item, false) : hintText_;
    const bool show = !text.empty() && (!hintText_.empty() || sel.Item->Enabled() || Manager.ShowHintForDisabledItems);
    if (!show) {
        // With Start false UpdateHint only hides, so it does not call back into this method.
        UpdateHint(Manager, false);
        return;
    }
    if (hintText_.empty() && Manager.ShowShortCutInHint) text = HintTextOf(*sel.Item, true);
    // Has to come before showing_ is set, since it clears that flag.
    StopHintTimer();
    window_->ShowAt(point, text, Manager);
    hintManager_ = &Manager;
    showing_ = true;
    hintTimer_ = timers_->StartTimer(kHintDisplayTime, [this] { HintTimerFired(); });
}

void BarHints::ManagerGoing(TuxBarManager& Manager) {
    if (hintManager_ != &Manager) return;
    if (hintTimer_ != 0) {
        StopHintTimer();
        window_->Hide();
    }
    StopGraceTimer();
    // HintTimerFired returns on a null manager, so the freed one is not reached from here on.
    hintManager_ = nullptr;
}

void BarHints::ItemGoing(TuxBarItem& Item) {
    // The hint shown for a freed item disappears with it.
    if (hintManager_ == &Item.Manager() && env_->SelectedItemControl(Item.Manager()).Item == &Item) {
        StopHintTimer();
        window_->Hide();
    }
}

}  // namespace qv

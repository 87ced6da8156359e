#include "bars/SubItemControlRules.h"

#include "bars/BarHints.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "core/Errors.h"
#include "core/Notifier.h"

namespace qv {

// ---------------------------------------------------------------- the pending wait

void SubMenuHoverTimer::Start(SubItemControlRules& Control, bool Opens) {
    Cancel();
    pending_ = &Control;
    opens_ = Opens;
    timer_ = timers_->StartTimer(kSubMenuHoverDelay, [this] {
        SubItemControlRules* control = pending_;
        const bool opens = opens_;
        timer_ = 0;
        pending_ = nullptr;
        if (control == nullptr) return;
        try {
            if (opens) control->Activate(true);
            else control->Deactivate(true);
        } catch (const Exception& e) {
            // A menu that fails to open or close leaves the menus usable; the user is told why.
            // A defect goes on to the error handler.
            ShowError(e.what());
        }
    });
}

void SubMenuHoverTimer::Cancel() {
    if (timer_ != 0) timers_->StopTimer(timer_);
    timer_ = 0;
    pending_ = nullptr;
}

void SubMenuHoverTimer::CancelFor(const SubItemControlRules& Control) {
    if (pending_ == &Control) Cancel();
}

// ---------------------------------------------------------------- the control

SubItemControlRules::SubItemControlRules(SubMenuHoverTimer& Hover, TCustomuxBarSubItem& Item, SubItemWindowPort& Port,
                                         const void* Window, const void* ParentWindow)
    : hover_(&Hover), item_(&Item), port_(&Port), window_(Window), parentWindow_(ParentWindow) {}

SubItemControlRules::~SubItemControlRules() {
    hover_->CancelFor(*this);
    if (!ItemGoing && port_->SubMenuOpen()) port_->CloseSubMenu();
    active_ = false;
}

bool SubItemControlRules::Customizing() const { return item_->Manager().IsCustomizingOrDesigning(); }

void SubItemControlRules::Activate(bool Immediately) {
    if (port_->SubMenuOpen()) {
        if (!port_->OtherLinkHoldsMenu()) {
            hover_->CancelFor(*this);
            return;
        }
        port_->DeactivateOtherNow();
    }
    active_ = true;
    if (!item_->Enabled() && !item_->Manager().Designing) return;
    if (!port_->InPopupMenu()) {
        if (!Customizing() && !port_->ToolbarInMenuMode()) return;
    } else if (!Immediately && !Customizing()) {
        SubItemControlRules* pending = hover_->Pending();
        hover_->Cancel();
        // A control still waiting in another menu than the one that opened ours closes now;
        // the one whose menu holds ours keeps its menu.
        if (pending != nullptr && pending != this && pending->window_ != parentWindow_) {
            try {
                pending->Deactivate(true);
            } catch (const Exception& e) {
                ShowError(e.what());  // the other menu stays as it is, and the user is told why; ours opens
            }
        }
        hover_->Start(*this, true);
        return;
    }
    hover_->CancelFor(*this);
    item_->DoPopup();
    item_->DoClick();
    const bool first = SelectFirst;
    SelectFirst = false;
    port_->OpenSubMenu(first);
}

void SubItemControlRules::Deactivate(bool Immediately) {
    if (port_->InPopupMenu() && !Immediately && !hover_->Running() && port_->BarAlive() && !Customizing()) {
        hover_->Start(*this, false);
        return;
    }
    active_ = false;
    hover_->CancelFor(*this);
    const bool wasOpen = port_->SubMenuOpen();
    if (wasOpen) port_->CloseSubMenu();
    if (wasOpen) item_->DoCloseUp();
}

void SubItemControlRules::ControlEnter(bool ByMouse) {
    if (port_->SubMenuOpen()) {
        if (Customizing() || item_->Manager().Style() == bmsStandard) Deactivate(true);
        return;
    }
    SelectFirst = !ByMouse;
    Activate(true);
    SelectFirst = false;
}

bool SubItemControlRules::KeyDown(int Key) {
    if (Key != vkRight) return false;
    ControlEnter(false);
    return true;
}

}  // namespace qv

/*
 * Attaches popup menus to controls and serves two requests for a control: opening a menu and
 * running a menu shortcut. The collection asks the links of that control in the order they were
 * added and stops at the first that reports success. Links hold plain pointers, so ControlGoing
 * and MenuGoing must be called before a control or menu is destroyed.
 */
#include "bars/BarPopupLinks.h"

namespace qv {

void TuxBarPopupMenuLink::SetControl(BarPopupControlPort* Value) {
    control_ = (Value != nullptr && Value->Form() == manager_->OwnerForm()) ? Value : nullptr;
}

bool TuxBarPopupMenuLink::Popup(std::optional<BarPoint> ScreenPoint) {
    if (control_ == nullptr) return false;
    const bool byMouse = ScreenPoint.has_value();
    BarPoint menuPoint;
    if (byMouse) menuPoint = control_->FromScreen(*ScreenPoint);
    else menuPoint = control_->Caret().value_or(BarPoint{0, 0});
    // For a keyboard request the control is passed (-1, -1), while menuPoint keeps the caret, or
    // (0, 0) without one, for the handler and the menu.
    if (control_->OwnContextPopup(byMouse ? menuPoint : BarPoint{-1, -1})) return true;
    bool allow = PopupMenu != nullptr;
    if (OnAction) {
        int x = menuPoint.X, y = menuPoint.Y;
        OnAction(*this, x, y, byMouse, allow);
        menuPoint = {x, y};
    }
    // Without a menu, a handler that sets allow to true makes the request count as handled, which
    // ends the search in PopupFor.
    if (!allow || PopupMenu == nullptr) return allow;
    if (control_->Enabled()) control_->SetFocus();
    PopupMenu->PopupAt(control_->ToScreen(menuPoint));
    return true;
}

bool TuxBarPopupMenuLink::ShortCut(int ShortCut) {
    bool allow = PopupMenu != nullptr;
    if (OnAction) {
        int x = -1, y = -1;
        OnAction(*this, x, y, false, allow);
    }
    return allow && PopupMenu != nullptr && PopupMenu->RunShortCut(ShortCut);
}

TuxBarPopupMenuLink& TuxBarPopupMenuLinks::Add() {
    links_.push_back(std::make_unique<TuxBarPopupMenuLink>(*manager_));
    return *links_.back();
}

bool TuxBarPopupMenuLinks::PopupFor(BarPopupControlPort& Control, std::optional<BarPoint> ScreenPoint) {
    if (manager_->DesignTime()) return false;
    for (auto& l : links_)
        if (l->Control() == &Control && l->Popup(ScreenPoint)) return true;
    return false;
}

bool TuxBarPopupMenuLinks::ShortCutFor(BarPopupControlPort& Control, int ShortCut) {
    for (auto& l : links_)
        if (l->Control() == &Control && l->ShortCut(ShortCut)) return true;
    return false;
}

void TuxBarPopupMenuLinks::ControlGoing(const BarPopupControlPort& Control) {
    for (auto& l : links_)
        if (l->Control() == &Control) l->SetControl(nullptr);
}

void TuxBarPopupMenuLinks::MenuGoing(const BarPopupMenuPort& Menu) {
    for (auto& l : links_)
        if (l->PopupMenu == &Menu) l->PopupMenu = nullptr;
}

}  // namespace qv

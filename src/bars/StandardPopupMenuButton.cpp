/*
 * Links a toolbar button to a plain popup menu and turns a press on its arrow into a request
 * posted to the window. Button and menu hold raw pointers to each other, and
 * SetStandardDropDownMenu keeps both sides in step. Both destructors go through it, so whichever
 * goes first leaves no dangling pointer in the other.
 */
#include "bars/StandardPopupMenuButton.h"

#include <algorithm>

#include "bars/BarLibrary.h"
#include "bars/ButtonControl.h"

namespace qv {

namespace {
constexpr const char* kItemClass = "TuxStandardPopupMenuBarButton";
constexpr const char* kControlClass = "TuxStandardPopupMenuBarButtonControl";
}  // namespace

TStandardPopupMenu::~TStandardPopupMenu() {
    // Each SetStandardDropDownMenu(nullptr) erases its button from buttons_, so the loop walks a
    // copy whose iterators stay valid.
    const auto buttons = buttons_;
    for (TuxStandardPopupMenuBarButton* b : buttons) b->SetStandardDropDownMenu(nullptr);
}

TuxStandardPopupMenuBarButton::TuxStandardPopupMenuBarButton(TuxBarManager& Manager)
    : TuxBarButton(Manager, kItemClass) {}

TuxStandardPopupMenuBarButton::~TuxStandardPopupMenuBarButton() { SetStandardDropDownMenu(nullptr); }

void TuxStandardPopupMenuBarButton::SetStandardDropDownMenu(TStandardPopupMenu* Value) {
    if (Value == standard_) return;
    if (standard_ != nullptr) std::erase(standard_->buttons_, this);
    standard_ = Value;
    if (standard_ != nullptr) standard_->buttons_.push_back(this);
}

void TuxStandardPopupMenuBarButton::DropDown(const DropDownRequest& Request) {
    if (standard_ == nullptr) return;
    // The test covers an unset PostToOwner, since calling an empty std::function throws.
    if (PostToOwner) PostToOwner({standard_->Tag, {Request.X, Request.Y}});
}

void ReleaseStandardDropDown(TuxBarButton& Button) {
    Button.SetButtonStyle(bsDefault);
    Button.SetButtonStyle(bsDropDown);
}

void RegisterStandardPopupMenuBarButton(BarLibrary& Library) {
    if (!Library.ControlClassFor(kItemClass).empty()) return;
    Library.RegisterBarItem(kItemClass, kControlClass, true);
    // Its links show as the buttons they are.
    Library.RegisterControlMaker(kControlClass,
                                 [](TuxBarItemLink& Link) { return std::make_unique<TuxBarButtonControl>(Link); });
}

void UnregisterStandardPopupMenuBarButton(BarLibrary& Library) { Library.UnregisterBarItem(kItemClass); }

}  // namespace qv

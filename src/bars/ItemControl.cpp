// The base item control: what every control of a link does without painting (its state, its
// answers to the bar window, the click path).
#include <exception>

#include "bars/BarButtons.h"
#include "bars/BarControlHost.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "core/Errors.h"
#include "core/Notifier.h"

namespace qv {

// Parent stays null when the link's bar control is missing or is not a BarControlHost, so the
// methods below test it before use. The lifetime token taken here lets the destructor find out
// later whether that window still exists.
TuxBarItemControl::TuxBarItemControl(TuxBarItemLink& ALink)
    : Link(&ALink), Parent(dynamic_cast<BarControlHost*>(ALink.GetBarControl())) {
    if (Parent != nullptr) parentLife_ = Parent->Lifetime();
}

// The window may be gone before its controls. The token is tested before Parent is dereferenced,
// so the order of these conditions matters. Giving up the selection here keeps a living window
// from holding a pointer to a destroyed control.
TuxBarItemControl::~TuxBarItemControl() {
    if (Parent == nullptr || parentLife_.expired() || Parent->BeingDestroyed()) return;
    if (Parent->SelectedControl() == this) Parent->ClearSelection();
}

TuxBarManager* TuxBarItemControl::BarManager() const { return Link != nullptr ? &Link->BarManager() : nullptr; }

TuxBarItem* TuxBarItemControl::Item() const { return Link != nullptr ? Link->Item() : nullptr; }

bool TuxBarItemControl::IsFlat() const { return Parent != nullptr && Parent->BarManager().IsFlat(); }

TRect TuxBarItemControl::ItemRect() const { return Link != nullptr ? Link->ItemRect : TRect{}; }

void TuxBarItemControl::Repaint() {
    if (Parent != nullptr && !Parent->BeingDestroyed()) Parent->RepaintControl(*this);
}

void TuxBarItemControl::Relayout() {
    if (Parent != nullptr && !Parent->BeingDestroyed()) Parent->Relayout();
}

// A client-aligned item is not sized by its caption here, so a repaint will do. For other
// alignments a longer or shorter text can move the neighbours, hence the new layout.
void TuxBarItemControl::CaptionChanged() {
    if (EffectiveAlign() == iaClient) Repaint();
    else Relayout();
}

// A selected control that becomes disabled gives up the selection first, so the repaint already
// shows it unselected.
void TuxBarItemControl::EnabledChanged() {
    if (Parent != nullptr && !GetEnabled() && Parent->SelectedControl() == this) Parent->ClearSelection();
    Repaint();
}

void TuxBarItemControl::ShortCutChanged() {
    if (Parent != nullptr && Parent->IsPopupWindow()) Relayout();
}

// Runs after Pressed has taken its new value. The base control repaints on the change back to
// false and does nothing on the change to true.
void TuxBarItemControl::PressedChanged() {
    if (!Pressed) Repaint();
}

// A control without a link answers true, one whose link has no item answers false, and otherwise
// the item decides for this link.
bool TuxBarItemControl::CanSelect() const {
    if (Link == nullptr || Item() == nullptr) return Link == nullptr;
    return Item()->CanSelectLink(*Link);
}

bool TuxBarItemControl::IsOwnManagerLink() const {
    // Items always belong to the manager of their links here (no inherited forms).
    return Item() != nullptr && &Item()->Manager() == BarManager();
}

// Outside customising a parent window is enough. While customising, the item must also belong to
// the manager of its link.
bool TuxBarItemControl::CanActivate() const {
    if (Parent == nullptr) return false;
    return !Parent->IsCustomizing() || IsOwnManagerLink();
}

void TuxBarItemControl::Activate(bool) { activeFlag_ = true; }

void TuxBarItemControl::Deactivate(bool) { activeFlag_ = false; }

std::string TuxBarItemControl::GetCaption() const { return Link != nullptr ? Link->Caption() : std::string(); }

bool TuxBarItemControl::GetEnabled() const { return Item() != nullptr && Item()->Enabled(); }

const BarGlyph& TuxBarItemControl::GetGlyph() const {
    static const BarGlyph none;
    return Link != nullptr ? Link->Glyph() : none;
}

std::int32_t TuxBarItemControl::GetImageIndex() const { return Item() != nullptr ? Item()->ImageIndex() : -1; }

std::string TuxBarItemControl::GetHint() const { return Item() != nullptr ? Item()->Hint : std::string(); }

int TuxBarItemControl::GetShortCut() const { return Item() != nullptr ? Item()->ShortCut() : 0; }

// The caption column of a menu starts behind a square the height of the item text plus a gap: with
// a text height of 20 that is 23 when flat and 21 otherwise. Outside popup windows there is no
// such column.
int TuxBarItemControl::GetCaptionOffset() const {
    if (Parent == nullptr || !Parent->IsPopupWindow()) return 0;
    return Parent->ItemTextHeight() + (IsFlat() ? 3 : 1);
}

bool TuxBarItemControl::CanShowHint() const { return !GetHint().empty() && Parent != nullptr && Parent->IsToolbar(); }

bool TuxBarItemControl::HasOwnerRect() const { return Parent != nullptr && Parent->HasOwnerRect(); }

bool TuxBarItemControl::WantsDblClick() const {
    const TuxBarManager* m = BarManager();
    return (m != nullptr && m->Designing) || HasSubMenu();
}

// A disabled control still counts as selected when the selection did not come from the mouse.
bool TuxBarItemControl::IsSelected() const {
    return Parent != nullptr && Parent->SelectedControl() == this && (GetEnabled() || !MouseSelected);
}

TuxBarItemAlign TuxBarItemControl::EffectiveAlign() const {
    if (Item() == nullptr || Parent == nullptr || !Parent->AcceptsAlignedItems()) return iaLeft;
    return Item()->Align();
}

// A client-aligned item on a vertical toolbar reports its minimum, leaving the stretching to the
// layout. When the bar paints ptVertical the item is turned, so its minimum width is what runs
// down the bar.
int TuxBarItemControl::GetRealHeight() const {
    if (EffectiveAlign() == iaClient && Parent != nullptr && Parent->IsVerticalToolbar())
        return Parent->PaintType() == ptVertical ? GetMinWidth() : GetMinHeight();
    return GetHeight();
}

int TuxBarItemControl::GetRealWidth() const {
    if (EffectiveAlign() == iaClient && Parent != nullptr && Parent->IsToolbar() && !Parent->IsVerticalToolbar())
        return GetMinWidth();
    return GetWidth();
}

// The item's own setting counts for buttons; for other items, and for none, the answer is true.
bool TuxBarItemControl::UnclickAfterDoing() const {
    const TuxBarItem* item = Item();
    if (dynamic_cast<const TuxBarButton*>(item) != nullptr) return item->UnclickAfterDoing;
    return true;
}

void TuxBarItemControl::SetPressed(bool V) {
    if (V == Pressed) return;
    Pressed = V;
    PressedChanged();
}

bool TuxBarItemControl::HasValidImage() const {
    return Parent != nullptr && GetImageIndex() >= 0 && Parent->HasImage(GetImageIndex());
}

bool TuxBarItemControl::HasGlyph() const { return !GetGlyph().Empty() || HasValidImage(); }

bool TuxBarItemControl::IsMouseDownInside() const {
    return Parent != nullptr && GetEnabled() && Parent->LeftButtonDown() &&
           RectContains(ItemRect(), Parent->CursorPos());
}

// Entering the control can run code that destroys it or its window. Both tokens are therefore
// taken beforehand, and the click is dropped when either has expired.
void TuxBarItemControl::Press() {
    if (!GetEnabled() || Parent == nullptr) return;
    const std::weak_ptr<const char> self = Lifetime();
    const std::weak_ptr<const char> window = Parent->Lifetime();
    ControlEnter(false);
    if (self.expired() || window.expired()) return;
    ControlClick(false);
}

// Runs a click in a fixed order: sound, usage marks, pressed look, closing the menus, then the
// item's action. What the later steps need is read into locals first, because closing the menus
// may destroy this control.
void TuxBarItemControl::ControlClick(bool) {
    if (Link == nullptr || Parent == nullptr || Item() == nullptr) return;
    BarControlHost* parent = Parent;
    TuxBarManager& manager = parent->BarManager();
    const std::weak_ptr<const char> self = Lifetime();
    const std::weak_ptr<const char> window = parent->Lifetime();

    if (parent->IsPopupWindow() && dynamic_cast<const TuxBarButton*>(Item()) != nullptr)
        manager.Library().Sounds.PlayMenuSound(1);
    TuxBarItemLink* reported = Link->RealLink();
    TuxBarItemLink* own = Link;
    TuxBarItem* item = Item();
    // These answers come from virtual calls on this control, so they must be taken before HideAll.
    const bool canExecute = CanExecute();
    const bool closeMenus = CloseMenusOnClick();
    const bool isPopup = parent->IsPopupWindow();
    if (closeMenus) {
        try {
            reported->MarkUsed(true);
            if (own != reported) own->MarkUsed(true);
        } catch (const Exception& e) {
            ShowError(e.what());  // the usage bookkeeping never stops a click, but the user is told
        }
    }
    // The pressed look is pointless in a popup that is about to close. A button with
    // UnclickAfterDoing gets it on a toolbar, and in a popup when its click leaves the menus open.
    const bool pressedHandling = UnclickAfterDoing() && (!closeMenus || !isPopup);
    if (pressedHandling) SetPressed(true);

    // Closing the chain may free the window and with it this control: from here on only the
    // item, the reported link and the two tokens are used until the tokens say otherwise.
    struct Release {
        bool on;
        TuxBarItemControl* control;
        std::weak_ptr<const char> self, window;
        ~Release() {
            if (!on || self.expired() || window.expired()) return;
            try {
                control->SetPressed(false);
            } catch (const AssertionFailure& e) {
                ShowError(e.what());  // reported: a destructor cannot rethrow
            } catch (...) {  // boundary: a destructor; an ordinary failure leaves the button as it is
            }
        }
    } release{pressedHandling, this, self, window};
    // The menus close before the item acts, so a handler that opens a dialog does not find them
    // still on screen.
    if (closeMenus) parent->HideAll();
    if (canExecute) {
        // ClickItemLink is valid during DoClick alone; the destructor resets it even when the
        // handler throws. This scope ends before Release lifts the button.
        struct ClearClickLink {
            TuxBarItem* item;
            ~ClearClickLink() { item->ClickItemLink = nullptr; }
        } clear{item};
        item->ClickItemLink = reported;
        item->DoClick();
    }
}

}  // namespace qv

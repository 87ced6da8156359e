// The bar popup menu as a component: where it is made, its settings and its opening.
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

// Falls back to the library's first manager when none belongs to Form. With no manager at all it
// shows an error and returns null, so callers must check the result.
TuxBarPopupMenu* TuxBarPopupMenu::Create(BarLibrary& Library, const void* Form, std::string Name) {
    TuxBarManager* m = Library.BarManagerByForm(Form);
    if (m == nullptr && !Library.Managers().empty()) m = Library.Managers().front();
    if (m == nullptr) {
        ShowError(ResText(Res::BarNoManagers));
        return nullptr;
    }
    return &m->AddPopupMenu(std::move(Name));
}

// The flag is held here and in the item links, so change it through this setter to keep both
// equal.
void TuxBarPopupMenu::SetUseRecentItems(bool Value) {
    useRecentItems_ = Value;
    itemLinks_->UseRecentItems = Value;
}

// The flag is set before the handler runs, so a Popup call made inside OnPopup returns at once.
void TuxBarPopupMenu::DoPopup() {
    poppedUp_ = true;
    if (OnPopup) OnPopup(*this);
}

void TuxBarPopupMenu::DoCloseUp() {
    poppedUp_ = false;
    if (OnCloseUp) OnCloseUp(*this);
}

void TuxBarPopupMenu::Popup(int X, int Y) {
    if (SubMenuControl() != nullptr || poppedUp_) return;
    BarPopupMenuWindows* windows = manager_->Library().PopupMenuWindows;
    if (windows == nullptr) return;
    PopupMenuOpening o;
    o.At = {X, Y};
    o.ExcludeRect = excludeRect_;
    o.OwnerWidth = linkWidth_;
    o.OwnerHeight = linkHeight_;
    o.Animate = animate_;
    o.ModalLoop = !NoModalLoop;
    windows->ShowPopupMenu(*this, o);
}

void TuxBarPopupMenu::PopupFromLink(int X, int Y, const TRect& ExcludeRect, bool Animate, int LinkHeight,
                                    int LinkWidth) {
    // These fields only carry the arguments into Popup, which copies them to the opening request.
    // They are reset even when Popup returns early because the menu is already open.
    excludeRect_ = ExcludeRect;
    animate_ = Animate;
    linkHeight_ = LinkHeight;
    linkWidth_ = LinkWidth;
    // The next opening of the menu from code starts from a point again, also after an error.
    struct Reset {
        TuxBarPopupMenu& m;
        ~Reset() {
            m.excludeRect_.reset();
            m.animate_ = true;
            m.linkHeight_ = m.linkWidth_ = 0;
        }
    } reset{*this};
    Popup(X, Y);
}

}  // namespace qv

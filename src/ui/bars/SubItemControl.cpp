/*
 * Implements the bar controls that open a menu of their own: their sizes, their painting, and the
 * making, placing and closing of the menu window. When to open or close is left to rules_, which
 * gets the input from Activate, Deactivate, ControlEnter and KeyDown and reaches the window
 * through the private port methods. The open menu is not stored here: GetSubMenu finds it through
 * the item's links, so several links of one item see the same window, and the menu's
 * OwnerItemControl tells which control opened it. The container control builds on this with a menu
 * whose links are generated on opening.
 */
#include "ui/bars/SubItemControl.h"

#include <algorithm>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "ui/bars/BarControl.h"
#include "ui/bars/BarDrawing.h"
#include "ui/bars/SubMenuControl.h"

namespace qv {

// ---------------------------------------------------------------- the sub-item control

TuxBarSubItemControl::TuxBarSubItemControl(TuxBarItemLink& ALink) : TuxBarItemControl(ALink) {
    TCustomuxBarSubItem* item = SubItem();
    BarMenuWindows* windows = item != nullptr ? BarMenuWindows::Of(item->Manager()) : nullptr;
    // Without a sub-item or a menu service in the library, rules_ stays null. Active() is then
    // false, and Activate and Deactivate go to the base class.
    if (item == nullptr || windows == nullptr) return;
    const TCustomuxBarControl* window = Window();
    SubItemWindowPort& port = *this;
    rules_ = std::make_unique<SubItemControlRules>(windows->Hover(), *item, port, window,
                                                   window != nullptr ? window->ParentBarControl : nullptr);
}

TuxBarSubItemControl::~TuxBarSubItemControl() {
    // The rules close an open menu and end a pending wait; the menu forgets this control.
    if (TuxBarSubMenuControl* menu = GetSubMenu(); menu != nullptr && menu->OwnerItemControl == this) {
        // Cleared before closing, so that nothing run by ClosePopup reaches this dying control
        // through the menu.
        menu->OwnerItemControl = nullptr;
        menu->ClosePopup();
    }
    // reset() empties rules_ before it deletes the object, so Active() already answers false if
    // the rules call back into this control while they end.
    rules_.reset();
}

TCustomuxBarSubItem* TuxBarSubItemControl::SubItem() const { return dynamic_cast<TCustomuxBarSubItem*>(Item()); }

TCustomuxBarControl* TuxBarSubItemControl::Window() const { return dynamic_cast<TCustomuxBarControl*>(Parent); }

TuxBarSubMenuControl* TuxBarSubItemControl::GetSubMenu() const {
    TCustomuxBarSubItem* item = SubItem();
    if (item == nullptr) return nullptr;
    auto* menu = dynamic_cast<TuxBarSubMenuControl*>(item->ItemLinks().BarControl());
    // A menu that has begun to close counts as none. Its window may still wait for deletion, and a
    // new menu can be made meanwhile.
    return menu != nullptr && !menu->Closing() ? menu : nullptr;
}

// Needs a sub-item. Callers may drop the result, because the window is found again through the
// links' BarControl() and arranges its own deletion when it closes.
TuxBarSubMenuControl* TuxBarSubItemControl::NewMenuWindow() {
    TCustomuxBarSubItem* item = SubItem();
    return new TuxBarSubMenuControl(item->Manager(), item->ItemLinks());
}

void TuxBarSubItemControl::CreateSubMenu() {
    if (GetSubMenu() == nullptr) NewMenuWindow();
}

bool TuxBarSubItemControl::IsMainMenu() const {
    const TCustomuxBarControl* w = Window();
    // A control inside a popup is not a main menu title, even when the popup was opened from the
    // main menu.
    if (w == nullptr || w->IsPopupWindow()) return false;
    const TuxBar* bar = w->ItemLinks().OwnerBar();
    return bar != nullptr && bar->IsMainMenu();
}

// ---------------------------------------------------------------- sizes

int TuxBarSubItemControl::GetThickness() const {
    // The size across the bar or, in a menu, the height of the row. GetHeight and GetWidth swap it
    // with GetLength on rotated bars.
    if (Parent == nullptr) return 0;
    const TuxBarManager& m = Parent->BarManager();
    const int text = Parent->ItemTextHeight();
    if (Parent->IsPopupWindow()) return text + (m.IsFlat() ? 2 : 0);
    const TCustomuxBarSubItem* item = SubItem();
    const bool caption = item == nullptr || item->ShowCaption();
    if (HasGlyph() || !caption) {
        // On a rotated bar the buttons lie on their side, so the button width becomes the size
        // across the bar.
        const int button = Parent->IsVerticalToolbar() && Parent->PaintType() == ptVertical ? m.DefaultButtonWidth()
                                                                                           : m.DefaultButtonHeight();
        // Text taller than the button makes the control grow: button 22 and text 25 give 25.
        return caption ? std::max(button, text) : button;
    }
    return text;
}

int TuxBarSubItemControl::GetLength() const {
    if (Parent == nullptr) return 0;
    const TuxBarManager& m = Parent->BarManager();
    const int text = Parent->ItemTextHeight();
    const int caption = Parent->TextWidth(StripAccelerators(GetCaption()));
    // Room for the caption plus the glyph and arrow columns: a caption of 60 with text height 17
    // gives 60 + 34 + 3 = 97, or 106 in the flat style.
    if (Parent->IsPopupWindow()) return caption + 2 * text + 3 + (m.IsFlat() ? 9 : 0);
    const TCustomuxBarSubItem* item = SubItem();
    const bool showCaption = item == nullptr || item->ShowCaption();
    int length = showCaption ? caption : 0;
    if (HasGlyph() || !showCaption) {
        // The glyph part takes one default button along the bar, which is its height on a rotated
        // bar. Paint cuts its glyph cell to the same measure.
        length += Parent->PaintType() == ptVertical ? m.DefaultButtonHeight() : m.DefaultButtonWidth();
        if (showCaption) length += 4;
    } else {
        // Half the font size in pixels at 96 dpi: 9 points give 9 * 96 / 72 = 12, halved to 6.
        // Paint repeats this expression for the start of the text, so the two must change
        // together.
        const int margin = IsMainMenu() && m.IsFlat() ? 8 : Parent->FontPointSize() * 96 / 72 / 2;
        length += 2 * margin;
    }
    // Room for the drop-down arrow, which Paint leaves out on the main menu.
    if (!IsMainMenu()) length += text / 2;
    return length;
}

int TuxBarSubItemControl::GetHeight() const {
    return Parent != nullptr && Parent->PaintType() == ptVertical ? GetLength() : GetThickness();
}

int TuxBarSubItemControl::GetWidth() const {
    return Parent != nullptr && Parent->PaintType() == ptVertical ? GetThickness() : GetLength();
}

bool TuxBarSubItemControl::WantsDblClick() const {
    return Parent != nullptr && !Parent->BarManager().Designing && TuxBarItemControl::WantsDblClick();
}

// ---------------------------------------------------------------- opening and closing

void TuxBarSubItemControl::Activate(bool Immediately) {
    if (!CanDropDown()) return;
    if (rules_ != nullptr) rules_->Activate(Immediately);
    else TuxBarItemControl::Activate(Immediately);
}

void TuxBarSubItemControl::Deactivate(bool Immediately) {
    if (!CanDropDown()) return;
    if (rules_ != nullptr) rules_->Deactivate(Immediately);
    else TuxBarItemControl::Deactivate(Immediately);
}

void TuxBarSubItemControl::ControlEnter(bool ByMouse) {
    if (rules_ != nullptr) rules_->ControlEnter(ByMouse);
}

void TuxBarSubItemControl::KeyDown(int& Key) {
    // A key of 0 tells the caller that the key has been used up.
    if (rules_ != nullptr && rules_->KeyDown(Key)) Key = 0;
}

bool TuxBarSubItemControl::IsDropDownKey(int Key) const {
    return Key == barkey::Right && Parent != nullptr && Parent->IsPopupWindow();
}

bool TuxBarSubItemControl::InPopupMenu() const { return Parent != nullptr && Parent->IsPopupWindow(); }

bool TuxBarSubItemControl::ToolbarInMenuMode() const {
    const TCustomuxBarControl* w = Window();
    // Menu mode holds when the active bar drops menus down, and also as long as one of its menus
    // is open.
    return w != nullptr && ((w->Active() && w->DropDownMode) || w->OpenedSubMenu != nullptr);
}

bool TuxBarSubItemControl::SubMenuOpen() const { return GetSubMenu() != nullptr; }

bool TuxBarSubItemControl::BarAlive() const {
    const TCustomuxBarControl* w = Window();
    return w != nullptr && !w->BeingDestroyed();
}

bool TuxBarSubItemControl::OtherLinkHoldsMenu() const {
    const TuxBarSubMenuControl* menu = GetSubMenu();
    // An item can have several links. This is true when the menu is open but was opened by the
    // control of another link.
    return menu != nullptr && menu->OwnerItemControl != nullptr && menu->OwnerItemControl != this;
}

void TuxBarSubItemControl::DeactivateOtherNow() {
    if (TuxBarSubMenuControl* menu = GetSubMenu(); menu != nullptr && menu->OwnerItemControl != nullptr)
        menu->OwnerItemControl->Deactivate(true);
}

bool TuxBarSubItemControl::OpenSubMenu(bool SelectFirst) {
    TCustomuxBarControl* window = Window();
    if (window == nullptr || Link == nullptr) return false;
    // Making and showing the menu can run handlers that free this control or the menu, so both are
    // watched through weak pointers and tested before further use.
    const std::weak_ptr<const char> self = Lifetime();
    CreateSubMenu();
    TuxBarSubMenuControl* menu = GetSubMenu();
    if (self.expired() || menu == nullptr) return false;
    const TRect r = ItemRect();
    BarPoint at;
    if (window->IsPopupWindow()) {
        // A cascading menu starts at the right edge of its row, raised by the window's border
        // offset. The branches pass the owner's width when opening sideways and its height when
        // opening downwards.
        at = {r.Right, r.Top - window->BorderOffset()};
        menu->OwnerWidth = RectWidth(r);
    } else if (window->IsVerticalToolbar()) {
        at = {r.Right, r.Top};
        menu->OwnerWidth = RectWidth(r);
    } else {
        at = {r.Left, r.Bottom};
        menu->OwnerHeight = RectHeight(r);
    }
    menu->OwnerItemControl = this;
    // The menu shows the pictures of the window it opens from.
    if (menu->Images.empty()) menu->Images = window->Images;
    menu->RequestedPos = window->ClientToScreen(at);
    // The links between window and menu must stand before Popup(): RootToolbar and HideAll follow
    // ParentBarControl, and ClosePopup clears OpenedSubMenu again.
    window->OpenedSubMenu = menu;
    menu->ParentBarControl = window;
    if (!window->IsPopupWindow()) Repaint();
    menu->Animating = AnimateOpen;
    // The wish to animate counts for one opening and is used up here.
    AnimateOpen = false;
    const std::weak_ptr<const char> menuLife = menu->Lifetime();
    menu->Popup();
    // A handler may have closed the menu while it opened; the rules are then told that no menu is
    // open.
    if (menuLife.expired() || menu->Closing()) return false;
    if (SelectFirst) {
        // The first link may have no control, and then nothing is selected.
        TuxBarItemLink* first = menu->ItemLinks().First();
        if (first != nullptr && first->Control() != nullptr) menu->SelectControl(first->Control());
    }
    if (!self.expired()) Repaint();
    return true;
}

void TuxBarSubItemControl::CloseSubMenu() {
    TuxBarSubMenuControl* menu = GetSubMenu();
    if (menu == nullptr) return;
    // The menu forgets its owner first, so its closing code no longer finds this control as the
    // opener.
    menu->OwnerItemControl = nullptr;
    menu->ClosePopup();
    if (Window() != nullptr && !Window()->IsPopupWindow()) Repaint();
}

// ---------------------------------------------------------------- painting

void TuxBarSubItemControl::Paint(BarCanvas& Canvas, TRect R, int PaintType) {
    if (RectEmpty(R) || Parent == nullptr) return;
    const TuxBarManager& m = Parent->BarManager();
    const bool selected = DrawSelected();
    // Active alone is not enough, since it also holds while the menu is still about to open. The
    // pressed look needs the window itself.
    const bool opened = Active() && GetSubMenu() != nullptr;
    const bool flat = IsFlat();
    const bool enabled = GetEnabled();
    BarArrowRequest arrow;
    arrow.Enabled = enabled;
    arrow.Flat = flat;
    if (PaintType == ptMenu) {
        BarMenuRowRequest row;
        row.Row = R;
        row.Selected = selected;
        row.Enabled = enabled;
        row.Flat = flat;
        row.Caption = GetCaption();
        row.Control = this;
        Canvas.MenuRow(row);
        const int text = Parent->ItemTextHeight();
        // The arrow column is one text height wide less the arrow size: for R.Right 200, text
        // height 17 and arrow size 4 it runs from 183 to 196.
        arrow.Rect = {R.Right - text, R.Top, R.Right - Parent->ArrowSize(), R.Bottom};
        arrow.PointsDown = false;
        arrow.Selected = selected && !flat;
        Canvas.Arrow(arrow);
        return;
    }
    const bool rotated = PaintType == ptVertical;
    const TCustomuxBarSubItem* item = SubItem();
    const bool caption = item == nullptr || item->ShowCaption();
    const bool glyphCell = HasGlyph() || !caption;
    const int along = rotated ? m.DefaultButtonHeight() : m.DefaultButtonWidth();
    BarGlyphCellRequest cell;
    cell.Area = R;
    // Cut off at the end of R, so that a control squeezed below the button size does not draw its
    // glyph past itself.
    cell.Cell = rotated ? TRect{R.Left, R.Top, R.Right, std::min(R.Bottom, R.Top + along)}
                        : TRect{R.Left, R.Top, std::min(R.Right, R.Left + along), R.Bottom};
    cell.DropDownPart = true;
    cell.Down = opened;
    cell.Selected = selected;
    cell.Enabled = enabled;
    cell.NoGlyph = !glyphCell;
    // In the flat style an open button is drawn joined with its menu. The canvas passes this on as
    // DropDownOpen.
    cell.JoinsMenu = flat && opened;
    cell.PaintType = PaintType;
    cell.Flat = flat;
    cell.Control = this;
    Canvas.GlyphCell(cell);
    if (caption) {
        const int margin = IsMainMenu() && flat ? 8 : Parent->FontPointSize() * 96 / 72 / 2;
        TRect text = R;
        // The caption starts behind the glyph cell or, without one, behind the margin that
        // GetLength reserved.
        const int shift = glyphCell ? along : margin;
        if (rotated) text.Top += shift;
        else text.Left += shift;
        // In the standard style the caption of an open item moves one pixel right and down, like a
        // pressed button.
        if (!flat && opened && m.Style() == bmsStandard) text = {text.Left + 1, text.Top + 1, text.Right + 1, text.Bottom + 1};
        BarCaptionRequest c;
        c.Text = GetCaption();
        c.Rect = text;
        c.Flat = flat;
        c.Vertical = rotated;
        c.Enabled = enabled;
        Canvas.Caption(c);
    }
    if (IsMainMenu()) return;
    const int size = Parent->ArrowSize() - 1;
    if (rotated) {
        // The arrow sits in the last part of the bar: text height 16 and arrow size 5 give a strip
        // of 8 + 4 = 12 pixels, the area GetLength widened by half a text height.
        arrow.Rect = {R.Left, R.Bottom - Parent->ItemTextHeight() / 2 - size, R.Right, R.Bottom};
        arrow.PointsDown = false;
    } else {
        arrow.Rect = {R.Right - Parent->ItemTextHeight() / 2 - size - 2, R.Top, R.Right, R.Bottom};
        arrow.PointsDown = true;
    }
    Canvas.Arrow(arrow);
}

// ---------------------------------------------------------------- the container control

namespace {

// The menu of a container's generated links: closing removes them.
class TContainerItemSubMenuControl : public TuxBarSubMenuControl {
public:
    TContainerItemSubMenuControl(TuxBarManager& Manager, TCustomuxBarContainerItem& Item)
        : TuxBarSubMenuControl(Manager, Item.ItemLinks()), Container(&Item) {
        // ClosePopup runs this before it releases the links, so the generated links go while the
        // item is still reachable. LinksGoing drops the function, and the item is then left alone.
        BeforeClose = [this] {
            if (Container != nullptr) Container->DeleteListedItemLinks(Container->ItemLinks(), 0);
        };
    }
    ~TContainerItemSubMenuControl() override {
        if (Container != nullptr) Container->ClearPending = true;
    }
    // The links exist just while the menu is open, so there is nothing lasting to customise.
    bool LinksCustomizable() const override { return false; }
    TCustomuxBarContainerItem* Container;
};

}  // namespace

TCustomuxBarContainerItem* TuxBarContainerItemControl::Container() const {
    return dynamic_cast<TCustomuxBarContainerItem*>(Item());
}

void TuxBarContainerItemControl::CreateSubMenu() {
    TCustomuxBarContainerItem* item = Container();
    // While customising no window is made. OpenSubMenu then finds no menu and returns false.
    if (item == nullptr || Parent == nullptr || Parent->IsCustomizing() || GetSubMenu() != nullptr) return;
    new TContainerItemSubMenuControl(item->Manager(), *item);
    // The links must be in the collection before OpenSubMenu calls Popup(), which makes controls
    // for them and lays them out.
    item->AddListedItemLinks(item->ItemLinks(), 0, true, Link);
}

std::string TuxBarContainerItemControl::GetCaption() const {
    std::string caption = TuxBarSubItemControl::GetCaption();
    const TCustomuxBarContainerItem* item = Container();
    // In a menu the parentheses mark a row that stands for links expanded in its place: Files
    // becomes (Files).
    if (Parent != nullptr && Parent->IsPopupWindow() && item != nullptr && item->ExpandsInPlace())
        return "(" + caption + ")";
    return caption;
}

bool TuxBarContainerItemControl::HasSubMenu() const { return Parent == nullptr || !Parent->IsCustomizing(); }

void TuxBarContainerItemControl::Paint(BarCanvas& Canvas, TRect R, int PaintType) {
    if (PaintType != ptMenu) {
        TuxBarSubItemControl::Paint(Canvas, R, PaintType);
        return;
    }
    // A menu row of a container has no arrow and leaves Selected at its default, unlike the row of
    // a sub-item.
    if (RectEmpty(R)) return;
    BarMenuRowRequest row;
    row.Row = R;
    row.Enabled = GetEnabled();
    row.Flat = IsFlat();
    row.Caption = GetCaption();
    row.Control = this;
    Canvas.MenuRow(row);
}

void RegisterSubItemControls(BarLibrary& Library) {
    // The maker hands the new control over as a unique_ptr, so ownership passes to the library's
    // side.
    Library.RegisterControlMaker("TuxBarSubItemControl",
                                 [](TuxBarItemLink& Link) { return std::make_unique<TuxBarSubItemControl>(Link); });
    Library.RegisterControlMaker("TuxBarContainerItemControl",
                                 [](TuxBarItemLink& Link) { return std::make_unique<TuxBarContainerItemControl>(Link); });
}

}  // namespace qv

/*
 * Supplies the bar controls for two kinds of sub-item: one whose links are rebuilt before its menu
 * window is made, and one that acts as a toggling header row inside a popup menu. The second asks
 * InMenu() in nearly every override: outside a popup it hands the call to the container control,
 * inside one it skips the window handling and goes to the base item control or to the item itself.
 * Expansion state lives in the item, so key handling and painting both read it from there.
 * RegisterExtSubItemControls must run before a library can make either control by name.
 */
#include "ui/bars/ExtSubItemControls.h"

#include "bars/BarLibrary.h"
#include "bars/BarListItems.h"
#include "bars/BarManager.h"
#include "ui/bars/BarControl.h"
#include "ui/bars/SubMenuControl.h"

namespace qv {

// ---------------------------------------------------------------- toolbars list

TuxBarToolbarsListItem* TuxBarToolbarsListItemControl::ToolbarsList() const {
    return dynamic_cast<TuxBarToolbarsListItem*>(Item());
}

void TuxBarToolbarsListItemControl::CreateSubMenu() {
    TuxBarToolbarsListItem* item = ToolbarsList();
    // An existing menu window ends the call here, so the links it shows are not rebuilt underneath
    // it.
    if (item == nullptr || Parent == nullptr || Parent->IsCustomizing() || GetSubMenu() != nullptr) return;
    // The list comes first, so that the new window finds the fresh links.
    item->BuildToolbarList();
    NewMenuWindow();
}

// ---------------------------------------------------------------- in-place sub-item

TuxBarInPlaceSubItem* TuxBarInPlaceSubItemControl::InPlaceItem() const {
    return dynamic_cast<TuxBarInPlaceSubItem*>(Item());
}

void TuxBarInPlaceSubItemControl::CreateSubMenu() {
    if (!InMenu()) TuxBarContainerItemControl::CreateSubMenu();
}

bool TuxBarInPlaceSubItemControl::Active() const {
    // The qualified call to the base item control deliberately bypasses the container's version,
    // which deals with a sub-menu window that a header never has.
    return InMenu() ? TuxBarItemControl::Active() : TuxBarContainerItemControl::Active();
}

void TuxBarInPlaceSubItemControl::Activate(bool Immediately) {
    if (InMenu()) TuxBarItemControl::Activate(Immediately);
    else TuxBarContainerItemControl::Activate(Immediately);
}

void TuxBarInPlaceSubItemControl::Deactivate(bool Immediately) {
    if (InMenu()) TuxBarItemControl::Deactivate(Immediately);
    else TuxBarContainerItemControl::Deactivate(Immediately);
}

void TuxBarInPlaceSubItemControl::ControlEnter(bool ByMouse) {
    TuxBarInPlaceSubItem* item = InPlaceItem();
    if (!InMenu() || item == nullptr || Link == nullptr) {
        TuxBarContainerItemControl::ControlEnter(ByMouse);
        return;
    }
    // Parent needs no null check here: InMenu() is true only with a parent.
    if (Parent->IsCustomizing()) return;
    // The menu is laid out again: this control goes, the header's link stays selected.
    item->HeaderClick(*Link);
}

void TuxBarInPlaceSubItemControl::ControlClick(bool ByMouse) {
    // In a menu the press (ControlEnter) has toggled the header already.
    if (!InMenu()) TuxBarContainerItemControl::ControlClick(ByMouse);
}

void TuxBarInPlaceSubItemControl::KeyDown(int& Key) {
    TuxBarInPlaceSubItem* item = InPlaceItem();
    if (!InMenu() || item == nullptr || Link == nullptr) {
        TuxBarContainerItemControl::KeyDown(Key);
        return;
    }
    // A key that doesn't toggle stays unchanged in Key for the caller.
    if (!item->TogglesOnKey(Key) || Parent->IsCustomizing()) return;
    // Cleared before HeaderClick, which can end this control; nothing may use its members after
    // that call.
    Key = 0;
    item->HeaderClick(*Link);
}

bool TuxBarInPlaceSubItemControl::IsDropDownKey(int Key) const {
    const TuxBarInPlaceSubItem* item = InPlaceItem();
    if (!InMenu() || item == nullptr) return TuxBarContainerItemControl::IsDropDownKey(Key);
    // Same test as in KeyDown, so the keys claimed here are the ones that toggle there.
    return item->TogglesOnKey(Key);
}

int TuxBarInPlaceSubItemControl::GetThickness() const {
    const int base = TuxBarContainerItemControl::GetThickness();
    return InMenu() ? InPlaceHeaderThickness(base) : base;
}

int TuxBarInPlaceSubItemControl::GetLength() const {
    if (!InMenu()) return TuxBarContainerItemControl::GetLength();
    // Accelerator marks are stripped before measuring, so they add nothing to the row's length.
    return InPlaceHeaderLength(Parent->TextWidth(StripAccelerators(GetCaption())), Parent->ItemTextHeight());
}

void TuxBarInPlaceSubItemControl::Paint(BarCanvas& Canvas, TRect R, int PaintType) {
    const TuxBarInPlaceSubItem* item = InPlaceItem();
    if (PaintType != ptMenu || item == nullptr) {
        TuxBarContainerItemControl::Paint(Canvas, R, PaintType);
        return;
    }
    if (RectEmpty(R)) return;
    const bool flat = Parent->BarManager().IsFlat();
    const bool selected = DrawSelected();
    const bool enabled = GetEnabled();
    const InPlaceHeaderPaint p =
        InPlaceHeaderLayout(R, Parent->ItemTextHeight(), Parent->ArrowSize(), item->Expanded(), flat, enabled);
    Canvas.Fill(p.BottomRow, BarBrush::Bar);
    if (!RectEmpty(p.Frame)) Canvas.Frame(p.Frame, selected ? BarBrush::FlatFrame : BarBrush::ButtonShadow);
    Canvas.Fill(p.Fill, selected ? BarBrush::Highlight : BarBrush::ButtonShadow);
    // Always drawn as enabled, in the highlight-text colour (the button-text colour on a flat
    // selection).
    BarCaptionRequest c;
    c.Text = GetCaption();
    c.Rect = p.Caption;
    c.Flat = flat && selected;
    // Only a flat selection gives Flat = true and Selected = false; an unselected header also
    // passes Selected = true, to get the highlight-text colour on its ButtonShadow fill.
    c.Selected = !(flat && selected);
    c.Enabled = true;
    c.Alignment = 0;
    Canvas.Caption(c);
    if (!p.Arrow) return;
    BarArrowRequest a;
    // The arrow's cell is one text height wide: ArrowLeft 100 and a text height of 13 span 100 to
    // 113.
    a.Rect = {p.ArrowLeft, p.Fill.Top, p.ArrowLeft + Parent->ItemTextHeight(), p.Fill.Bottom};
    a.PointsDown = item->Expanded();
    a.Enabled = true;
    a.Selected = !(flat && selected);
    a.Flat = false;
    Canvas.Arrow(a);
}

void RegisterExtSubItemControls(BarLibrary& Library) {
    Library.RegisterControlMaker("TuxBarToolbarsListItemControl", [](TuxBarItemLink& Link) {
        return std::make_unique<TuxBarToolbarsListItemControl>(Link);
    });
    Library.RegisterControlMaker("TuxBarInPlaceSubItemControl", [](TuxBarItemLink& Link) {
        return std::make_unique<TuxBarInPlaceSubItemControl>(Link);
    });
}

}  // namespace qv

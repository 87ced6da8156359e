/*
 * Measures, draws and drives a button shown on a toolbar or as a row of a popup menu. The
 * effective paint style decides whether the caption shows, and through that the size, the keyboard
 * selection and the drawing. Lengths are first worked out along and across the text, then GetWidth
 * and GetHeight exchange them for captions on vertical bars. DoDropDown sets DroppedDown and
 * DropDownClosed clears it; clicks, painting and GetSubMenuControl read it in between. Calls into
 * the item can end the life of this control, so lifetime tokens are tested before members are
 * touched again.
 */
#include "bars/ButtonControl.h"

#include <algorithm>

#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"

namespace qv {

// Yields nullptr both when there is no item and when the item is of another kind, so each caller
// tests the result.
TuxBarButton* TuxBarButtonControl::Button() const { return dynamic_cast<TuxBarButton*>(Item()); }

bool TuxBarButtonControl::IsDropDownButton() const {
    const TuxBarButton* b = Button();
    return b != nullptr && b->ButtonStyle() == bsDropDown;
}

bool TuxBarButtonControl::IsRotated() const { return Parent != nullptr && Parent->PaintType() == ptVertical; }

// On a toolbar, psStandard without a glyph becomes psCaption, since the button would otherwise
// have nothing to show. In a popup the link's own style is kept.
TuxBarPaintStyle TuxBarButtonControl::EffectivePaintStyle() const {
    const TuxBarPaintStyle s = Link != nullptr ? Link->PaintStyle() : psStandard;
    if (Parent != nullptr && !Parent->IsPopupWindow() && s == psStandard && !HasGlyph()) return psCaption;
    return s;
}

bool TuxBarButtonControl::ShowsCaption() const {
    const TuxBarPaintStyle s = EffectivePaintStyle();
    return s == psCaption || s == psCaptionGlyph;
}

bool TuxBarButtonControl::CanSelect() const {
    // A control with neither link nor item can be selected; a link that has no item cannot.
    if (Item() == nullptr) return Link == nullptr;
    if (!GetEnabled()) return false;
    if (Button() == nullptr) return Item()->CanSelectLink(*Link);
    // On a toolbar keyboard navigation stops only on buttons that show their caption.
    if (Link->Collection().OwnerKind() != TuxBarLinksOwner::Bar) return true;
    return ShowsCaption();
}

int TuxBarButtonControl::GetArrowWidth() const {
    if (Parent == nullptr) return 0;
    if (Parent->IsPopupWindow()) return Parent->MenuArrowWidth();
    return Parent->BarManager().ArrowWidth();
}

int TuxBarButtonControl::GetButtonHeight() const {
    if (Parent == nullptr) return 0;
    const TuxBarManager& m = Parent->BarManager();
    int h = Parent->ItemTextHeight();
    if (!Parent->IsPopupWindow()) {
        // Text on a vertical bar runs downwards, so the extent across it is horizontal and the
        // default width is the lower limit. With a caption the larger value wins (text 26, default
        // 22 gives 26); without one the text height is ignored and the result is 22.
        const int across = IsRotated() ? m.DefaultButtonWidth() : m.DefaultButtonHeight();
        if (ShowsCaption()) h = std::max(h, across);
        else h = m.DefaultButtonHeight();
    } else if (IsFlat()) {
        h += 2;
    }
    const TuxBarButton* b = Button();
    // Makes room for the lowered frame: Paint shrinks the rectangle by 1 on each side, which uses
    // up these 2 pixels.
    if (b != nullptr && b->Lowered()) h += 2;
    return h;
}

// The length along the text, before any rotation and without the toolbar's drop-down arrow. In a
// popup with text height 16, a caption of 50 gives 50 + 32 + 6 = 88; a shortcut text of 40 adds 40
// + 10, making 138, and the flat look adds 9 more.
int TuxBarButtonControl::GetButtonWidth() const {
    if (Parent == nullptr) return 0;
    const TuxBarManager& m = Parent->BarManager();
    const int textHeight = Parent->ItemTextHeight();
    // The caption is measured only where the width depends on it: measuring shapes the text,
    // and a toolbar lays out its image buttons several times while it is placed.
    const auto caption = [this] { return Parent->TextWidth(StripAccelerators(GetCaption())); };
    int w = 0;
    if (Parent->IsPopupWindow()) {
        w = caption() + 2 * textHeight + 6;
        if (const int sc = GetShortCut(); sc != 0) w += Parent->TextWidth(ShortCutToText(sc)) + textHeight - 6;
        if (IsFlat()) w += 9;
    } else {
        switch (EffectivePaintStyle()) {
            case psCaption: w = caption() + Parent->FontPointSize(); break;
            // The glyph cell's share must agree with "along" in Paint, which shifts the caption by
            // the same default size.
            case psCaptionGlyph: w = caption() + 4 + (IsRotated() ? m.DefaultButtonHeight() : m.DefaultButtonWidth()); break;
            default: w = m.DefaultButtonWidth(); break;
        }
    }
    const TuxBarButton* b = Button();
    if (b != nullptr && b->Lowered()) w += 2;
    return w;
}

int TuxBarButtonControl::GetHeight() const {
    // Length and height change places only for a rotated caption: 80 long and 22 high becomes 22
    // wide and 80 high. Image buttons are not rotated and keep their default width and height on a
    // vertical bar.
    return IsRotated() && ShowsCaption() ? GetButtonWidth() : GetButtonHeight();
}

int TuxBarButtonControl::GetWidth() const {
    int w = IsRotated() && ShowsCaption() ? GetButtonHeight() : GetButtonWidth();
    // The arrow sits at the right edge on vertical bars too, so it widens the control and never
    // heightens it. Popup rows get no extra width for it.
    if (Parent != nullptr && !Parent->IsPopupWindow() && IsDropDownButton()) w += GetArrowWidth();
    return w;
}

void TuxBarButtonControl::GlyphChanged() {
    // Under psStandard the glyph decides whether a toolbar button shows its caption, so its size
    // may change. The link's own style is tested because the effective one already reads psCaption
    // while the glyph is absent.
    if (Link != nullptr && Link->PaintStyle() == psStandard) Relayout();
    else Repaint();
}

bool TuxBarButtonControl::CloseMenusOnClick() const {
    if (Parent == nullptr || !Parent->IsPopupWindow()) return true;
    const TuxBarButton* b = Button();
    return b == nullptr || b->CloseSubMenuOnClick;
}

bool TuxBarButtonControl::DrawSelected() const {
    // Selection is not drawn while customizing, but Pressed still is.
    return (IsSelected() && Parent != nullptr && !Parent->IsCustomizing()) || Pressed;
}

const void* TuxBarButtonControl::GetSubMenuControl() const {
    const TuxBarButton* b = Button();
    return b != nullptr && DroppedDown ? b->DropDownMenu() : nullptr;
}

TRect TuxBarButtonControl::ArrowPart(TRect R) const {
    if (!IsDropDownButton()) return {};
    R.Left = R.Right - GetArrowWidth();
    return R;
}

void TuxBarButtonControl::Deactivate(bool Immediately) {
    TuxBarItemControl::Deactivate(Immediately);
    // Closing the open drop-down menu ends in DropDownClosed (the menu window reports it when it
    // has one; without a menu window there is nothing else to close).
    if (IsDropDownButton() && DroppedDown) DropDownClosed();
}

void TuxBarButtonControl::ControlEnter(bool ByMouse) {
    if (Parent == nullptr) return;
    // Moving onto the arrow with the left button held opens the menu without a new click.
    if (IsDropDownButton() && ByMouse && GetEnabled() && Parent->LeftButtonDown() &&
        RectContains(ArrowPart(ItemRect()), Parent->CursorPos())) {
        DoDropDown(true);
        return;
    }
    if (Parent->IsToolbar() || IsDropDownButton()) Repaint();
}

void TuxBarButtonControl::ControlClick(bool ByMouse) {
    if (DroppedDown) return;
    // SetDown and Deactivate may end in this control being destroyed. The token is a local, so it
    // can be tested afterwards without touching a member.
    const std::weak_ptr<const char> self = Lifetime();
    if (TuxBarButton* b = Button(); b != nullptr && b->ButtonStyle() == bsChecked) b->SetDown(!b->Down());
    if (self.expired()) return;
    Deactivate(true);
    if (self.expired()) return;
    TuxBarItemControl::ControlClick(ByMouse);
}

void TuxBarButtonControl::KeyDown(int& Key) {
    if (Key == barkey::Up || Key == barkey::Right || Key == barkey::Down) DoDropDown(false);
}

// Popup rows open sideways and take Right; toolbars take Up or Down, vertical ones included.
bool TuxBarButtonControl::IsDropDownKey(int Key) const {
    if (!IsDropDownButton() || Parent == nullptr) return false;
    if (Parent->IsPopupWindow()) return Key == barkey::Right;
    return Key == barkey::Up || Key == barkey::Down;
}

void TuxBarButtonControl::DoDropDown(bool ByMouse) {
    TuxBarButton* b = Button();
    if (DroppedDown || b == nullptr || Parent == nullptr || !GetEnabled() || !b->DropDownEnabled() ||
        b->DropDownMenu() == nullptr)
        return;
    BarControlHost* parent = Parent;
    // Both tokens are taken before the menu opens, because by the time DropDown returns the
    // control or its window may be gone.
    const std::weak_ptr<const char> self = Lifetime();
    const std::weak_ptr<const char> window = parent->Lifetime();
    // Set before Activate and Repaint, so the button is drawn open and a nested call returns at
    // once.
    DroppedDown = true;
    if (!Active()) Activate(false);
    Repaint();
    const TRect r = ItemRect();
    BarPoint anchor;
    const bool sideways = parent->IsPopupWindow() || parent->IsVerticalToolbar();
    if (sideways) {
        anchor = {r.Right, r.Top};
        // Lifts the menu by the border offset: an item with right edge 110 and top 40 and an
        // offset of 3 gives the anchor (110, 37). A flat vertical toolbar keeps the item's top.
        if (parent->IsPopupWindow() || !IsFlat()) anchor.Y -= parent->BorderOffset();
    } else {
        anchor = {r.Left, r.Bottom};
    }
    TuxBarButton::DropDownRequest request;
    const BarPoint screen = parent->ClientToScreen(anchor);
    request.X = screen.X;
    request.Y = screen.Y;
    request.ByMouse = ByMouse;
    if (HasOwnerRect()) {
        const BarPoint topLeft = parent->ClientToScreen({r.Left, r.Top});
        // Only the corner is converted to screen coordinates; the size is carried over unchanged.
        request.OwnerRect = {topLeft.X, topLeft.Y, topLeft.X + RectWidth(r), topLeft.Y + RectHeight(r)};
    }
    if (sideways) request.OwnerWidth = RectWidth(r);
    else request.OwnerHeight = RectHeight(r);
    const bool flat = IsFlat();
    b->DropDown(request);
    if (flat && !self.expired() && !window.expired()) Repaint();
}

void TuxBarButtonControl::DropDownClosed() {
    // Cleared before the parent is told, so that the parent already finds this control closed.
    DroppedDown = false;
    if (Parent != nullptr && Parent->IsToolbar()) Parent->DropDownMenuClosed();
}

void TuxBarButtonControl::Paint(BarCanvas& Canvas, TRect R, int PaintType) {
    if (RectEmpty(R) || Parent == nullptr) return;
    const TuxBarManager& m = Parent->BarManager();
    const TuxBarButton* b = Button();
    const bool flat = IsFlat();
    const bool enabled = GetEnabled();
    const bool down = b != nullptr && b->Down();
    if (b != nullptr && b->Lowered()) {
        Canvas.LoweredFrame(R, flat);
        R = RectShrunk(R, 1);
    }
    const bool selected = DrawSelected();
    const TuxBarPaintStyle style = EffectivePaintStyle();
    const bool dropDown = IsDropDownButton();
    const bool menu = PaintType == ptMenu;

    if (menu) {
        BarMenuRowRequest row;
        row.Row = R;
        row.Checked = down;
        row.ShowGlyph = style == psStandard || style == psCaptionGlyph;
        row.Selected = selected;
        row.Enabled = enabled;
        row.Flat = flat;
        row.Caption = GetCaption();
        row.Control = this;
        Canvas.MenuRow(row);
        if (const int sc = GetShortCut(); sc != 0) {
            BarCaptionRequest text;
            text.Text = ShortCutToText(sc);
            // Keeps the row height plus 5 free at the right end: a row 200 wide and 20 high ends
            // its shortcut text at 175.
            text.Rect = {R.Left, R.Top, R.Right - (RectHeight(R) + 5), R.Bottom};
            text.Flat = flat;
            text.Selected = selected;
            text.Enabled = enabled;
            text.Alignment = 2;
            // A shortcut text has no accelerator: its "&" (none today) stays literal.
            Canvas.Caption(text);
        }
    } else {
        TRect main = R;
        if (dropDown) main.Right -= GetArrowWidth();
        const bool overArrow = dropDown && RectContains(ArrowPart(ItemRect()), Parent->CursorPos());
        // Holding the mouse on the main part looks pressed, holding it on the arrow does not. For
        // a checked button Pressed alone gives no pressed look; its state is passed on through
        // Down.
        const bool pressedLook =
            (selected && Parent->IsActive() && IsMouseDownInside() && !overArrow && !DroppedDown) ||
            (Pressed && (b == nullptr || b->ButtonStyle() != bsChecked));
        const bool rotated = PaintType == ptVertical;
        const int along = rotated ? m.DefaultButtonHeight() : m.DefaultButtonWidth();
        BarGlyphCellRequest cell;
        // An open flat button is drawn as one area with its arrow, which is why the arrow gets no
        // frame or fill of its own further down.
        cell.Area = flat && DroppedDown ? R : main;
        // The glyph cell takes the start of the button, clipped to the main part: with a main part
        // 100 wide and a default width of 23 it spans 0 to 23, and the caption begins at 23.
        // Styles without a caption use the whole main part.
        cell.Cell = rotated ? TRect{main.Left, main.Top, main.Right, std::min(main.Bottom, main.Top + along)}
                            : TRect{main.Left, main.Top, std::min(main.Right, main.Left + along), main.Bottom};
        if (style == psStandard || style == psCaptionInMenu) cell.Cell = main;
        cell.DropDownPart = dropDown;
        cell.Pressed = pressedLook;
        cell.Down = down || (flat && DroppedDown);
        cell.Selected = selected;
        cell.Enabled = enabled;
        cell.NoGlyph = style == psCaption;
        cell.JoinsMenu = flat && DroppedDown;
        cell.PaintType = PaintType;
        cell.Flat = flat;
        cell.Control = this;
        Canvas.GlyphCell(cell);
        if (style == psCaption || style == psCaptionGlyph) {
            // GetButtonWidth adds one font size to a bare caption, so half of it here leaves equal
            // margins: size 8 gives 4 before and 4 after.
            int shift = style == psCaption ? Parent->FontPointSize() / 2 : along;
            TRect text = main;
            int nudge = 0;
            // Down and pressed add up, so a checked button held with the mouse moves its text by
            // 2.
            if (!flat) nudge = (down ? 1 : 0) + (pressedLook ? 1 : 0);
            if (rotated) text.Top += shift;
            else text.Left += shift;
            text.Left += nudge;
            text.Right += nudge;
            text.Top += nudge;
            text.Bottom += nudge;
            const bool flatSelected = flat && (pressedLook || (down && selected));
            BarCaptionRequest caption;
            caption.Text = GetCaption();
            caption.Rect = text;
            caption.Flat = flat && !flatSelected;
            caption.Vertical = rotated;
            caption.Selected = flatSelected;
            caption.Enabled = enabled;
            caption.Alignment = 0;
            Canvas.Caption(caption);
        }
    }

    if (!dropDown) return;
    TRect arrow = R;
    arrow.Left = R.Right - GetArrowWidth();
    // Overlaps the main part by one pixel, so the two frames share a line instead of drawing a
    // double one.
    if (flat && !menu) --arrow.Left;
    const BarBrush inside = flat && selected ? (DroppedDown ? BarBrush::Pressed : BarBrush::Highlight) : BarBrush::Bar;
    if (flat) {
        if (!DroppedDown) {
            const BarBrush frame = selected ? BarBrush::FlatFrame : menu ? BarBrush::ButtonShadow : BarBrush::Bar;
            Canvas.Frame(arrow, frame);
            Canvas.Fill(RectShrunk(arrow, 1), inside);
        }
    } else {
        Canvas.Fill(arrow, inside);
        if (selected) Canvas.ThinEdge(arrow, DroppedDown);
        else if (menu) Canvas.EtchedLine(arrow.Left, arrow.Top, arrow.Bottom);
    }
    BarArrowRequest a;
    a.Rect = arrow;
    a.PointsDown = !menu;
    a.Enabled = enabled && b != nullptr && b->DropDownEnabled();
    a.Selected = selected && !flat && menu;
    a.Flat = flat;
    // An open arrow that is not flat moves by one pixel with its edge; on a toolbar this needs a
    // part wider than 9, so 9 stays put and 10 moves.
    const bool nudge = !flat && DroppedDown && (menu || RectWidth(arrow) > 9);
    if (nudge) {
        ++a.Rect.Left;
        ++a.Rect.Right;
        ++a.Rect.Top;
        ++a.Rect.Bottom;
    }
    Canvas.Arrow(a);
}

}  // namespace qv

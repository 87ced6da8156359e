/*
 * Measures and paints static items and large buttons, as the link between their items, the bar
 * window that hosts them and the canvas. PlaceOf collects what the window and its manager know,
 * layout functions turn that and the item's settings into sizes and rectangles, and the paint
 * methods turn the rectangles into canvas requests. Each control looks its item up by type and
 * falls back to a neutral answer or the base class when the item or window is absent. The
 * registration functions at the end tie control names to makers, which a library needs before it
 * can create these controls by name.
 */
#include "bars/ExtItemControls.h"

#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"

namespace qv {

namespace {

// The canvas takes 0 for left, 1 for centre and 2 for right; whatever is neither left nor right
// counts as centred.
int CaptionAlignment(TAlignment A) { return A == taLeftJustify ? 0 : A == taRightJustify ? 2 : 1; }

}  // namespace

// Without a host window the place keeps its defaults. The text-width function holds a plain
// pointer to the window, so a place is meant for immediate use and must not outlive that window.
BarItemPlace PlaceOf(const TuxBarItemControl& Control) {
    BarItemPlace p;
    const BarControlHost* host = Control.Parent;
    if (host == nullptr) return p;
    const TuxBarManager& m = host->BarManager();
    p.InMenu = host->IsPopupWindow();
    p.Rotated = host->PaintType() == ptVertical;
    p.ItemTextHeight = host->ItemTextHeight();
    p.ButtonWidth = m.DefaultButtonWidth();
    p.ButtonHeight = m.DefaultButtonHeight();
    // The image index counts as valid exactly when the window has its picture.
    const std::int32_t index = Control.Item() != nullptr ? Control.Item()->ImageIndex() : -1;
    // A count one above the index makes just this index valid: picture 7 gives 8, and a window
    // without that picture gives 0. An item with no image has index -1 and also gives 0.
    p.ImageCount = index >= 0 && host->HasImage(index) ? index + 1 : 0;
    p.Flat = m.IsFlat();
    p.Text.TextWidth = [host](std::string_view Text) { return host->TextWidth(Text); };
    p.Text.QqHeight = host->TextHeight();
    return p;
}

// ---------------------------------------------------------------- static control

TuxBarStatic* TuxBarStaticControl::Static() const { return dynamic_cast<TuxBarStatic*>(Item()); }

// A static item takes clicks only when it allows them; without an item of the right type the
// answer is no.
bool TuxBarStaticControl::CanExecute() const {
    const TuxBarStatic* s = Static();
    return s != nullptr && s->AllowClick;
}

// The base class's answer is passed in, so the item decides with the usual rules already applied.
bool TuxBarStaticControl::CanActivate() const {
    const TuxBarStatic* s = Static();
    return s != nullptr && s->ControlCanActivate(TuxBarItemControl::CanActivate());
}

TAlignment TuxBarStaticControl::GetAlignment() const {
    const TuxBarStatic* s = Static();
    return s != nullptr ? s->Alignment() : taCenter;
}

// Thickness is the size across the bar and length the size along it. Both need the window for text
// measuring, so they are 0 without one.
int TuxBarStaticControl::GetThickness() const {
    const TuxBarStatic* s = Static();
    return s != nullptr && Parent != nullptr ? StaticThickness(*s, PlaceOf(*this), HasOwnContent()) : 0;
}

int TuxBarStaticControl::GetLength() const {
    const TuxBarStatic* s = Static();
    return s != nullptr && Parent != nullptr ? StaticLength(*s, PlaceOf(*this), HasOwnContent()) : 0;
}

// On a vertical bar the length runs down the screen, so height and width trade places: length 60
// and thickness 22 give 22 wide by 60 high there, and 60 by 22 elsewhere. A popup window is never
// swapped. GetWidth must mirror this test.
int TuxBarStaticControl::GetHeight() const {
    return Rotated() && !Parent->IsPopupWindow() ? GetLength() : GetThickness();
}

int TuxBarStaticControl::GetWidth() const {
    return Rotated() && !Parent->IsPopupWindow() ? GetThickness() : GetLength();
}

// A repaint is enough when the item says its new caption leaves the size alone; otherwise the base
// class handles the change in full.
void TuxBarStaticControl::CaptionChanged() {
    const TuxBarStatic* s = Static();
    if (s != nullptr && s->CaptionChangeOnlyRepaints()) Repaint();
    else TuxBarItemControl::CaptionChanged();
}

// Paints from the outside in: the indents in bar colour, then the border, then the content inside
// it. The layout supplies the rectangles, and empty ones are skipped.
void TuxBarStaticControl::Paint(BarCanvas& Canvas, TRect R, int PaintType) {
    const TuxBarStatic* s = Static();
    if (s == nullptr || Parent == nullptr || RectEmpty(R)) return;
    const bool rotated = PaintType == ptVertical;
    const StaticPaintRects rects = StaticPaintLayout(*s, R, rotated);
    if (!RectEmpty(rects.LeftIndent)) Canvas.Fill(rects.LeftIndent, BarBrush::Bar);
    if (!RectEmpty(rects.RightIndent)) Canvas.Fill(rects.RightIndent, BarBrush::Bar);
    const int border = StaticBorderWidth(s->BorderStyle());
    TRect b = rects.Border;
    // The flat style ignores which border is set and uses only its width: width 2 draws one shadow
    // frame on the border rectangle and a second one pixel further in.
    if (border > 0 && Parent->BarManager().IsFlat()) {
        for (int i = 0; i < border; ++i, b = RectShrunk(b, 1)) Canvas.Frame(b, BarBrush::ButtonShadow);
    } else {
        switch (s->BorderStyle()) {
            case sbsNone: break;
            case sbsLowered: Canvas.ThinEdge(b, true); break;
            case sbsRaised: Canvas.ThinEdge(b, false); break;
            case sbsEtched:  // a sunken outer and a raised inner line
                Canvas.ThinEdge(b, true);
                Canvas.ThinEdge(RectShrunk(b, 1), false);
                break;
            case sbsBump:  // a raised outer and a sunken inner line
                Canvas.ThinEdge(b, false);
                Canvas.ThinEdge(RectShrunk(b, 1), true);
                break;
        }
    }
    // Content is a step of its own, so the indents and border are the same whatever is drawn
    // inside.
    DrawContent(Canvas, rects.Content, PaintType);
}

void TuxBarStaticControl::DrawContent(BarCanvas& Canvas, TRect R, int PaintType) {
    DrawGlyphAndCaption(Canvas, R, true, PaintType);
}

// Lays out and draws picture and caption within R. AllowCentring is handed to the layout;
// DrawContent allows it.
void TuxBarStaticControl::DrawGlyphAndCaption(BarCanvas& Canvas, TRect R, bool AllowCentring, int PaintType) {
    const TuxBarStatic* s = Static();
    if (s == nullptr || RectEmpty(R)) return;
    BarItemPlace place = PlaceOf(*this);
    // The caller's paint type replaces what the window reported, so the layout matches the way the
    // item is being painted now.
    place.InMenu = PaintType == ptMenu;
    place.Rotated = PaintType == ptVertical;
    const StaticContentRects rects = StaticContentLayout(*s, R, AllowCentring, place);
    // The background must go first, since it covers the whole of R and would wipe out the picture
    // and caption.
    Canvas.Fill(R, BarBrush::Bar);
    const bool enabled = GetEnabled();
    if (!RectEmpty(rects.GlyphCell)) {
        BarGlyphCellRequest g;
        g.Area = rects.GlyphCell;
        g.Cell = rects.GlyphCell;
        g.Enabled = enabled;
        g.PaintType = PaintType;
        g.Flat = IsFlat();
        g.Control = this;
        Canvas.GlyphCell(g);
    }
    // By now the picture is drawn, so hiding the caption or having no room for it drops only the
    // text.
    if (!s->ShowCaption() || RectEmpty(rects.Caption)) return;
    BarCaptionRequest c;
    c.Text = GetCaption();
    c.Rect = rects.Caption;
    c.Flat = IsFlat();
    c.Vertical = PaintType == ptVertical;
    c.Enabled = enabled;
    c.Alignment = CaptionAlignment(GetAlignment());
    Canvas.Caption(c);
}

// ---------------------------------------------------------------- large button control

TuxBarLargeButton* TuxBarLargeButtonControl::LargeButton() const { return dynamic_cast<TuxBarLargeButton*>(Item()); }

// LargeButtonReaction decides from the item, the event and whether the button is in a menu; this
// only carries the decision out, and does nothing without an item or window.
void TuxBarLargeButtonControl::React(LargeButtonEvent Event) {
    const TuxBarLargeButton* b = LargeButton();
    if (b == nullptr || Parent == nullptr) return;
    switch (LargeButtonReaction(*b, Event, InMenu())) {
        case BarControlReaction::Nothing: break;
        case BarControlReaction::Repaint: Repaint(); break;
        case BarControlReaction::Relayout: Relayout(); break;
    }
}

// Worked out afresh on each call, so the size getters follow a changed caption, glyph or window
// without any cache to reset. Without an item or window it is a default size.
LargeButtonSize TuxBarLargeButtonControl::ToolbarSize() const {
    const TuxBarLargeButton* b = LargeButton();
    if (b == nullptr || Parent == nullptr) return {};
    // The manager keeps no hot or large image lists here: the button's own glyphs count.
    return LargeButtonToolbarSize(*b, PlaceOf(*this), BarImageListInfo{}, BarImageListInfo{});
}

// The button sizes take Thickness and Length, measured relative to the bar, while GetHeight and
// GetWidth below take the Screen pair. In menus all four are those of an ordinary button.
int TuxBarLargeButtonControl::GetButtonHeight() const {
    return InMenu() ? TuxBarButtonControl::GetButtonHeight() : ToolbarSize().Thickness;
}

int TuxBarLargeButtonControl::GetButtonWidth() const {
    return InMenu() ? TuxBarButtonControl::GetButtonWidth() : ToolbarSize().Length;
}

int TuxBarLargeButtonControl::GetHeight() const {
    return InMenu() ? TuxBarButtonControl::GetHeight() : ToolbarSize().Screen.Height;
}

int TuxBarLargeButtonControl::GetWidth() const {
    return InMenu() ? TuxBarButtonControl::GetWidth() : ToolbarSize().Screen.Width;
}

// Toolbars use the manager's width for large arrows, which Paint passes on to the layout; menus
// keep the ordinary one.
int TuxBarLargeButtonControl::GetArrowWidth() const {
    if (InMenu() || Parent == nullptr) return TuxBarButtonControl::GetArrowWidth();
    return Parent->BarManager().LargeArrowWidth();
}

// A pressed button is hot even when it is not drawn selected, and a button in a menu is never hot.
bool TuxBarLargeButtonControl::Hot() const { return !InMenu() && (DrawSelected() || Pressed); }

// Makes the same image lookup as Paint, with the same hot state, so the glyph returned here fits
// the width and height that Paint lays out. When neither the large nor the hot glyph is chosen,
// the ordinary one is used.
const BarGlyph& TuxBarLargeButtonControl::GetGlyph() const {
    const TuxBarLargeButton* b = LargeButton();
    if (b == nullptr || InMenu()) return TuxBarButtonControl::GetGlyph();
    const LargeButtonImage image = FindLargeButtonImage(*b, Hot(), BarImageListInfo{}, BarImageListInfo{});
    if (image.From == LargeButtonImage::LargeGlyph) return b->LargeGlyph();
    if (image.From == LargeButtonImage::HotGlyph) return b->HotGlyph();
    return TuxBarButtonControl::GetGlyph();
}

void TuxBarLargeButtonControl::Paint(BarCanvas& Canvas, TRect R, int PaintType) {
    const TuxBarLargeButton* b = LargeButton();
    // Menu painting is that of an ordinary button, as are the menu sizes above.
    if (b == nullptr || Parent == nullptr || PaintType == ptMenu) {
        TuxBarButtonControl::Paint(Canvas, R, PaintType);
        return;
    }
    if (RectEmpty(R)) return;
    const bool flat = IsFlat();
    const bool hot = Hot();
    const LargeButtonImage image = FindLargeButtonImage(*b, hot, BarImageListInfo{}, BarImageListInfo{});
    // The canvas moves a pressed or checked glyph itself: the layout is taken unmoved.
    LargeButtonState state;
    // Only the hot state goes into the layout, so pressing or checking the button does not shift
    // its rectangles.
    state.Hot = hot;
    const LargeButtonPaint layout =
        LargeButtonPaintLayout(*b, R, PaintType == ptVertical, flat, GetArrowWidth(), image.Width, image.Height, state);
    if (b->Lowered()) Canvas.LoweredFrame(R, flat);
    const bool down = b->Down();
    // Hot() is already true for a pressed button outside a menu, so this test only rules out the
    // menu case.
    const bool pressed = Pressed && hot;
    BarGlyphCellRequest face;
    // The face reaches one pixel beyond the content on each side: content from 3 to 39 gives a
    // face from 2 to 40. It is requested without a glyph, which follows separately at its own
    // place.
    face.Area = RectShrunk(layout.Content, -1);
    face.Cell = face.Area;
    face.NoGlyph = true;
    face.Selected = hot;
    face.Down = down;
    face.Pressed = pressed;
    face.Enabled = GetEnabled();
    face.PaintType = PaintType;
    face.Flat = flat;
    face.Control = this;
    Canvas.GlyphCell(face);
    // The second test covers a button with no large or hot image that still has an ordinary glyph.
    if (image.From != LargeButtonImage::None || HasGlyph()) {
        BarGlyphCellRequest g = face;
        // The cell is exactly the picture: a 32 by 32 image placed at (10, 8) fills 10 to 42
        // across and 8 to 40 down.
        g.Area = {layout.Glyph.X, layout.Glyph.Y, layout.Glyph.X + image.Width, layout.Glyph.Y + image.Height};
        g.Cell = g.Area;
        g.NoGlyph = false;
        // The copy of the face request drops these states, because the face has already shown them
        // and the glyph cell would otherwise ask for them again on its smaller area.
        g.Selected = false;
        g.Down = false;
        g.Pressed = false;
        // The glyph shows disabled when the button is, and (AutoGrayScale) grey while not hot.
        g.Enabled = GetEnabled();
        g.Gray = b->AutoGrayScale() && !hot;
        Canvas.GlyphCell(g);
    }
    if (b->ShowCaption() && !RectEmpty(layout.Caption)) {
        BarCaptionRequest c;
        c.Text = GetCaption();
        c.Rect = layout.Caption;
        c.Flat = flat;
        c.Vertical = PaintType == ptVertical;
        c.Selected = hot;
        c.Enabled = GetEnabled();
        c.Alignment = CaptionAlignment(layout.CaptionAlignment);
        Canvas.Caption(c);
    }
    // An empty rectangle means the layout gave no arrow. A drawn arrow looks enabled only when
    // both the button and its drop-down are.
    if (!RectEmpty(layout.Arrow)) {
        BarArrowRequest a;
        a.Rect = layout.Arrow;
        a.Enabled = GetEnabled() && b->DropDownEnabled();
        a.Flat = flat;
        Canvas.Arrow(a);
    }
}

// Each maker builds a new control for the link it is given and hands over its ownership. The names
// are plain strings, so a misspelt one is not caught when compiling.
void RegisterExtItemControls(BarLibrary& Library) {
    Library.RegisterControlMaker("TuxBarStaticControl",
                                 [](TuxBarItemLink& Link) { return std::make_unique<TuxBarStaticControl>(Link); });
    Library.RegisterControlMaker("TuxBarLargeButtonControl",
                                 [](TuxBarItemLink& Link) { return std::make_unique<TuxBarLargeButtonControl>(Link); });
}

// Registers the ordinary button and then the two controls above, so callers of this function need
// not call RegisterExtItemControls as well.
void RegisterItemControls(BarLibrary& Library) {
    Library.RegisterControlMaker("TuxBarButtonControl",
                                 [](TuxBarItemLink& Link) { return std::make_unique<TuxBarButtonControl>(Link); });
    RegisterExtItemControls(Library);
}

}  // namespace qv

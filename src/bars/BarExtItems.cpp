/*
 * Holds the state and the geometry of static items, large buttons, colour combos and font name
 * combos, and registers their classes with a library. Setters store a value and then notify, so
 * that the controls showing the item can repaint or lay themselves out again. The free size and
 * layout functions only read the item and the place passed in, and size and paint functions share
 * their margins, so a change to one needs the matching change in the other. The combos reach the
 * colour and font dialogs through the library's ExtItems pointer, which the first start of the
 * unit sets and its last stop clears.
 */
#include "bars/BarExtItems.h"

#include <algorithm>
#include <utility>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarRect.h"
#include "bars/BarSubItems.h"
#include "bars/FlagScope.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {

namespace {

TRect Shrunk(TRect R, int D) { return {R.Left + D, R.Top + D, R.Right - D, R.Bottom - D}; }

TRect Moved(TRect R, int Dx, int Dy) { return {R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy}; }

}  // namespace

// ---------------------------------------------------------------- static item

int StaticBorderWidth(TuxBarStaticBorderStyle Style) {
    switch (Style) {
        case sbsNone: return 0;
        case sbsLowered:
        case sbsRaised: return 1;
        case sbsEtched:
        case sbsBump: return 2;
    }
    return 0;
}

TuxBarStatic::TuxBarStatic(TuxBarManager& Manager, std::string ClassName) : TuxBarItem(Manager, std::move(ClassName)) {}

// Alignment takes no part in the size calculation, so a text change is enough and no new layout is
// asked for.
void TuxBarStatic::SetAlignment(TAlignment Value) {
    if (Value == alignment_) return;
    alignment_ = Value;
    if (!Loading()) TextChanged();
}

void TuxBarStatic::SetBorderStyle(TuxBarStaticBorderStyle Value) {
    if (Value == borderStyle_) return;
    borderStyle_ = Value;
    if (Loading()) return;
    // A control of fixed size keeps it whatever its border.
    if (width_ != 0 && height_ != 0) TextChanged();
    else LayoutChanged();
}

// Index 1 to 4 selects left indent, right indent, width and height; any other index is ignored.
// Negative values are stored as 0, which for width and height means that the size is calculated
// from the content.
void TuxBarStatic::SetSizeValue(int Index, int Value) {
    if (Value < 0) Value = 0;
    int* field = nullptr;
    switch (Index) {
        case 1: field = &leftIndent_; break;
        case 2: field = &rightIndent_; break;
        case 3: field = &width_; break;
        case 4: field = &height_; break;
        default: return;
    }
    if (*field == Value) return;
    *field = Value;
    if (!Loading()) LayoutChanged();
}

void TuxBarStatic::SetShowCaption(bool Value) {
    if (Value == showCaption_) return;
    showCaption_ = Value;
    if (!Loading()) LayoutChanged();
}

// An image index counts only if the list really has that image: with 5 images, 4 is a glyph and 5
// is not.
bool TuxBarStatic::HasGlyph(int ImageCount) const {
    return !Glyph().Empty() || (ImageIndex() >= 0 && ImageIndex() < ImageCount);
}

// While the manager is customizing, the control can be activated even if AllowClick is off or the
// base refuses.
bool TuxBarStatic::ControlCanActivate(bool BaseCanActivate) const {
    return (BaseCanActivate && AllowClick) || Manager().IsCustomizing;
}

namespace {

// The control reserves a glyph cell: it has a glyph, or shows no caption and draws nothing else.
bool ReservesGlyphCell(const TuxBarStatic& Item, const BarItemPlace& Place, bool HasOwnContent) {
    const bool noCaption = !Item.ShowCaption() || Item.Caption().empty();
    return Item.HasGlyph(Place.ImageCount) || (noCaption && !HasOwnContent);
}

}  // namespace

// Adds up the size along the bar. A caption 40 wide with a glyph cell of 23 and an etched border
// gives 40 + 23 + 4 + 2 * 2 = 71; without a glyph and with a text height of 16 it is 40 + 8 + 4 =
// 52. Indents are added on top.
int StaticContentLength(const TuxBarStatic& Item, const BarItemPlace& Place, bool HasOwnContent) {
    int length = Item.ShowCaption() ? Place.Text.Width(StripAccelerators(Item.Caption())) : 0;
    if (ReservesGlyphCell(Item, Place, HasOwnContent)) {
        // Along a rotated bar the cell takes up its height, not its width.
        length += Place.Rotated ? Place.ButtonHeight : Place.ButtonWidth;
        if (Item.ShowCaption()) length += 4;
    } else if (Item.ShowCaption()) {
        length += Place.ItemTextHeight / 2;
    }
    return length + Item.LeftIndent() + Item.RightIndent() + 2 * StaticBorderWidth(Item.BorderStyle());
}

// A fixed width replaces the whole sum, with indents and border included, and counts along the bar
// even when the bar is rotated.
int StaticLength(const TuxBarStatic& Item, const BarItemPlace& Place, bool HasOwnContent) {
    return Item.Width() != 0 ? Item.Width() : StaticContentLength(Item, Place, HasOwnContent);
}

// The size across the bar. With a caption, a text height of 19, a button height of 22 and a
// lowered border the result is max(22, 16) + 2 = 24; without a glyph cell it is 16 + 2 = 18. A
// fixed height is taken as it is, with no border added.
int StaticThickness(const TuxBarStatic& Item, const BarItemPlace& Place, bool HasOwnContent) {
    if (Item.Height() != 0) return Item.Height();
    int thickness;
    if (Place.InMenu) {
        thickness = Place.ItemTextHeight;
    } else {
        thickness = 0;
        if (ReservesGlyphCell(Item, Place, HasOwnContent)) thickness = Place.Rotated ? Place.ButtonWidth : Place.ButtonHeight;
        if (thickness == 0) thickness = Place.ItemTextHeight - 3;
        else if (Item.ShowCaption()) thickness = std::max(thickness, Place.ItemTextHeight - 3);
    }
    return thickness + 2 * StaticBorderWidth(Item.BorderStyle());
}

BarSize StaticScreenSize(const TuxBarStatic& Item, const BarItemPlace& Place, bool HasOwnContent) {
    const int length = StaticLength(Item, Place, HasOwnContent);
    const int thickness = StaticThickness(Item, Place, HasOwnContent);
    // Length and thickness swap places only on a rotated bar; in a menu the item lies horizontally
    // whatever Rotated says.
    if (Place.Rotated && !Place.InMenu) return {thickness, length};
    return {length, thickness};
}

// The indents are cut off first, so the border runs inside them. A width of 0..100 with indents 5
// and 10 and an etched border gives the border 5..90 and the content 7..88. On a rotated bar the
// left indent lies at the top and the right one at the bottom. An empty rectangle yields the
// default result.
StaticPaintRects StaticPaintLayout(const TuxBarStatic& Item, TRect R, bool Rotated) {
    StaticPaintRects out;
    if (RectEmpty(R)) return out;
    if (const int li = Item.LeftIndent(); li > 0) {
        if (Rotated) {
            out.LeftIndent = {R.Left, R.Top, R.Right, R.Top + li};
            R.Top += li;
        } else {
            out.LeftIndent = {R.Left, R.Top, R.Left + li, R.Bottom};
            R.Left += li;
        }
    }
    if (const int ri = Item.RightIndent(); ri > 0) {
        if (Rotated) {
            out.RightIndent = {R.Left, R.Bottom - ri, R.Right, R.Bottom};
            R.Bottom -= ri;
        } else {
            out.RightIndent = {R.Right - ri, R.Top, R.Right, R.Bottom};
            R.Right -= ri;
        }
    }
    out.Border = R;
    out.Content = Shrunk(R, StaticBorderWidth(Item.BorderStyle()));
    return out;
}

// Splits the content into glyph cell and caption. In a menu the cell is a square as wide as the
// row is high; on a bar with a caption it is one button in size; otherwise the glyph gets the
// whole rectangle.
StaticContentRects StaticContentLayout(const TuxBarStatic& Item, TRect R, bool AllowCentring, const BarItemPlace& Place) {
    StaticContentRects out;
    out.Alignment = Item.Alignment();
    int margin;
    if (Item.HasGlyph(Place.ImageCount)) {
        if (Place.InMenu && !(AllowCentring && !Item.ShowCaption())) {
            const int side = R.Bottom - R.Top;
            out.GlyphCell = {R.Left, R.Top, R.Left + side, R.Bottom};
            R.Left += side;
        } else if (!Place.InMenu && Item.ShowCaption()) {
            if (Place.Rotated) {
                out.GlyphCell = {R.Left, R.Top, R.Right, R.Top + Place.ButtonHeight};
                R.Top += Place.ButtonHeight;
            } else {
                out.GlyphCell = {R.Left, R.Top, R.Left + Place.ButtonWidth, R.Bottom};
                R.Left += Place.ButtonWidth;
            }
        } else {
            out.GlyphCell = R;
        }
        margin = 2;
    } else {
        margin = Place.ItemTextHeight / 4;
    }
    // Without a caption the caption rectangle keeps its default value.
    if (!Item.ShowCaption()) return out;
    // A caption that is really centred gets no margin, since one on a single side would shift its
    // middle.
    if (!(AllowCentring && Item.Alignment() == taCenter)) {
        const bool vertical = Place.Rotated && !Place.InMenu;
        if (Item.Alignment() == taLeftJustify) (vertical ? R.Top : R.Left) += margin;
        else (vertical ? R.Bottom : R.Right) -= margin;
    }
    out.Caption = R;
    return out;
}

// ---------------------------------------------------------------- large button

TuxBarLargeButton::TuxBarLargeButton(TuxBarManager& Manager, std::string ClassName)
    : TuxBarButton(Manager, std::move(ClassName)) {}

// Calls one event on every control of the button. Controls that do not implement the large button
// events are passed over by the cast.
void TuxBarLargeButton::Notify(void (TuxBarLargeButtonControlEvents::*Event)()) {
    ForEachControl([Event](TuxBarItemLink&, TuxBarItemControl& c) {
        if (auto* events = dynamic_cast<TuxBarLargeButtonControlEvents*>(&c)) (events->*Event)();
    });
}

void TuxBarLargeButton::GlyphLayoutChanged() { Notify(&TuxBarLargeButtonControlEvents::GlyphLayoutChanged); }
void TuxBarLargeButton::HeightChanged() { Notify(&TuxBarLargeButtonControlEvents::HeightChanged); }
void TuxBarLargeButton::ShowCaptionChanged() { Notify(&TuxBarLargeButtonControlEvents::ShowCaptionChanged); }
void TuxBarLargeButton::WidthChanged() { Notify(&TuxBarLargeButtonControlEvents::WidthChanged); }
void TuxBarLargeButton::HotImageChanged() { Notify(&TuxBarLargeButtonControlEvents::HotImageChanged); }
void TuxBarLargeButton::LargeImageChanged() { Notify(&TuxBarLargeButtonControlEvents::LargeImageChanged); }

void TuxBarLargeButton::SetAutoGrayScale(bool Value) {
    if (Value == autoGrayScale_) return;
    autoGrayScale_ = Value;
    TextChanged();
}

void TuxBarLargeButton::SetGlyphLayout(TuxBarGlyphLayout Value) {
    if (Value == glyphLayout_) return;
    glyphLayout_ = Value;
    GlyphLayoutChanged();
}

// Negative values are refused and the old height stays. Zero is valid and makes
// LargeButtonToolbarSize calculate the height; the width works the same way.
void TuxBarLargeButton::SetHeight(int Value) {
    if (Value < 0 || Value == height_) return;
    height_ = Value;
    HeightChanged();
}

void TuxBarLargeButton::SetWidth(int Value) {
    if (Value < 0 || Value == width_) return;
    width_ = Value;
    WidthChanged();
}

void TuxBarLargeButton::SetHotGlyph(const BarGlyph& Value) {
    if (Value == hotGlyph_) return;
    hotGlyph_ = Value;
    HotImageChanged();
}

// The index is stored unchecked; FindLargeButtonImage compares it with the image list when the
// image is needed.
void TuxBarLargeButton::SetHotImageIndex(int Value) {
    if (Value == hotImageIndex_) return;
    hotImageIndex_ = Value;
    HotImageChanged();
}

void TuxBarLargeButton::SetLargeGlyph(const BarGlyph& Value) {
    if (Value == largeGlyph_) return;
    largeGlyph_ = Value;
    LargeImageChanged();
}

void TuxBarLargeButton::SetLargeImageIndex(int Value) {
    if (Value == largeImageIndex_) return;
    largeImageIndex_ = Value;
    LargeImageChanged();
}

void TuxBarLargeButton::SetShowCaption(bool Value) {
    if (Value == showCaption_) return;
    showCaption_ = Value;
    ShowCaptionChanged();
}

// Where the link's collection has an owner bar, a button without its caption cannot be selected;
// elsewhere the base class alone decides.
bool TuxBarLargeButton::CanSelectLink(const TuxBarItemLink& Link) const {
    if (!TuxBarButton::CanSelectLink(Link)) return false;
    return Link.Collection().OwnerBar() == nullptr || showCaption_;
}

// A new image needs only a repaint when width and height are both fixed, because the image then
// has no influence on the size. If one of them is 0, the button must be measured again.
BarControlReaction LargeButtonReaction(const TuxBarLargeButton& Button, LargeButtonEvent Event, bool InMenu) {
    if (InMenu) return BarControlReaction::Nothing;
    switch (Event) {
        case LargeButtonEvent::HotImage:
        case LargeButtonEvent::LargeImage:
            return Button.Width() != 0 && Button.Height() != 0 ? BarControlReaction::Repaint
                                                                 : BarControlReaction::Relayout;
        default: return BarControlReaction::Relayout;
    }
}

// Looks for the image in the wanted state first and falls back to the other state. Within a state
// an own glyph beats the image list, and an index outside the list counts as no image. If nothing
// is found, From stays None, but width and height still tell how much room to keep.
LargeButtonImage FindLargeButtonImage(const TuxBarLargeButton& Button, bool Hot, const BarImageListInfo& HotImages,
                                      const BarImageListInfo& LargeImages) {
    auto fromGlyph = [](LargeButtonImage::Source From, const BarGlyph& G) {
        LargeButtonImage r;
        r.From = From;
        r.Width = G.Width;
        r.Height = G.Height;
        return r;
    };
    auto fromList = [](LargeButtonImage::Source From, int Index, const BarImageListInfo& L) {
        LargeButtonImage r;
        if (!L.Assigned || Index < 0 || Index >= L.Count) return r;
        r.From = From;
        r.Index = Index;
        r.Width = L.Width;
        r.Height = L.Height;
        return r;
    };
    const LargeButtonImage hot = !Button.HotGlyph().Empty()
                                     ? fromGlyph(LargeButtonImage::HotGlyph, Button.HotGlyph())
                                     : fromList(LargeButtonImage::HotImages, Button.HotImageIndex(), HotImages);
    const LargeButtonImage large = !Button.LargeGlyph().Empty()
                                       ? fromGlyph(LargeButtonImage::LargeGlyph, Button.LargeGlyph())
                                       : fromList(LargeButtonImage::LargeImages, Button.LargeImageIndex(), LargeImages);
    const LargeButtonImage& first = Hot ? hot : large;
    const LargeButtonImage& second = Hot ? large : hot;
    if (first.From != LargeButtonImage::None) return first;
    if (second.From != LargeButtonImage::None) return second;
    // The list whose image size is borrowed is noted here, large before hot, so the caller can
    // tell it from the 20 x 20 used when no list is assigned.
    LargeButtonImage none;
    if (LargeImages.Assigned) {
        none.List = LargeButtonImage::LargeImages;
        none.Width = LargeImages.Width;
        none.Height = LargeImages.Height;
    } else if (HotImages.Assigned) {
        none.List = LargeButtonImage::HotImages;
        none.Width = HotImages.Width;
        none.Height = HotImages.Height;
    } else {
        none.Width = none.Height = 20;
    }
    return none;
}

// Calculates the size across (t) and along (l) the text, each only where no fixed value is set. A
// 32 x 32 image above a caption 50 wide with a text height of 13 gives t = 32 + 6 + 14 = 52 and l
// = max(42, 66) = 66.
LargeButtonSize LargeButtonToolbarSize(const TuxBarLargeButton& Button, const BarItemPlace& Place,
                                       const BarImageListInfo& HotImages, const BarImageListInfo& LargeImages) {
    const LargeButtonImage image = FindLargeButtonImage(Button, false, HotImages, LargeImages);
    const bool hasImage = image.From != LargeButtonImage::None;
    // A rotated button turns only together with its caption; without one it is measured upright.
    const bool turned = Place.Rotated && Button.ShowCaption();
    const bool sideways = Button.GlyphLayout() == glLeft || Button.GlyphLayout() == glRight;
    LargeButtonSize out;

    int t = Button.Height();
    if (t == 0) {
        t = 26;
        // An assigned image list sets the thickness even when the button has no usable image of
        // its own; the length below does not follow it.
        if (hasImage || image.List != LargeButtonImage::None) t = (turned ? image.Width : image.Height) + 6;
        if (Button.ShowCaption()) {
            const int qq = Place.Text.QqHeight;
            if (sideways) t = std::max(t, qq + 6);
            else t += qq + 1;
        }
    }
    int l = Button.Width();
    if (l == 0) {
        l = 30;
        if (hasImage) l = (turned ? image.Height : image.Width) + 10;
        if (Button.ShowCaption()) {
            const int tw = Place.Text.Width(StripAccelerators(Button.Caption()));
            if (sideways) l += tw + 6;
            else l = std::max(l, tw + 16);
        }
    }
    // Added to fixed sizes too. It makes up for the pixel that LargeButtonPaintLayout takes off
    // each side of a lowered button.
    if (Button.Lowered()) {
        t += 2;
        l += 2;
    }
    out.Thickness = t;
    out.Length = l;
    out.Screen = turned ? BarSize{t, l} : BarSize{l, t};
    // The arrow widens the screen size also when the button is turned, because the paint layout
    // always cuts it off the right side. Length stays without it.
    if (Button.ButtonStyle() == bsDropDown) out.Screen.Width += Button.Manager().LargeArrowWidth();
    return out;
}

// W and H are the size of the glyph as drawn. The arrow is cut off first, then the content is
// inset and shifted, the glyph is placed, and the caption gets what is left over.
LargeButtonPaint LargeButtonPaintLayout(const TuxBarLargeButton& Button, TRect R, bool Rotated, bool Flat,
                                        int ArrowWidth, int W, int H, const LargeButtonState& State) {
    LargeButtonPaint out;
    if (RectEmpty(R)) return out;
    if (Button.Lowered()) R = Shrunk(R, 1);
    if (Button.ButtonStyle() == bsDropDown) {
        out.Arrow = {R.Right - ArrowWidth, R.Top, R.Right, R.Bottom};
        R.Right -= ArrowWidth;
    }
    TRect c = Shrunk(R, 1);
    if (!Flat) {
        const bool looksPressed = (State.Hot && State.MouseHeld) || (State.Pressed && Button.ButtonStyle() != bsChecked);
        // The content moves by up to 2 pixels: one for the down state and one more while the
        // button looks pressed. A flat button does not move.
        const int d = (State.Down ? 1 : 0) + (looksPressed ? 1 : 0);
        c = Moved(c, d, d);
    }
    out.Content = c;
    const int cx = (c.Left + c.Right - W) / 2, cy = (c.Top + c.Bottom - H) / 2;
    BarPoint g;
    if (!Button.ShowCaption()) {
        // Together with the inset of 1 above, this leaves 5 pixels beside the glyph and 3 above
        // it, half of the 10 and 6 that LargeButtonToolbarSize adds to the image.
        g = {c.Left + 4, c.Top + 2};
    } else {
        // Rotation turns the arrangement a quarter clockwise: top becomes right, right becomes
        // bottom, bottom becomes left and left becomes top.
        switch (Button.GlyphLayout()) {
            case glTop: g = Rotated ? BarPoint{c.Right - 2 - W, cy} : BarPoint{cx, c.Top + 2}; break;
            case glBottom: g = Rotated ? BarPoint{c.Left + 2, cy} : BarPoint{cx, c.Bottom - 2 - H}; break;
            case glLeft: g = Rotated ? BarPoint{cx, c.Top + 4} : BarPoint{c.Left + 4, cy}; break;
            case glRight: g = Rotated ? BarPoint{cx, c.Bottom - 4 - H} : BarPoint{c.Right - 4 - W, cy}; break;
        }
    }
    out.Glyph = g;
    if (!Button.ShowCaption()) return out;
    // The caption starts as the whole content and loses the glyph's side. With the content at 1, a
    // glyph on the left 32 wide sits at 5 and the caption begins at 5 + 32 + 3 = 40.
    TRect t = c;
    switch (Button.GlyphLayout()) {
        case glLeft:
            (Rotated ? t.Top : t.Left) = Rotated ? g.Y + H + 3 : g.X + W + 3;
            out.CaptionAlignment = taLeftJustify;
            break;
        case glRight:
            (Rotated ? t.Bottom : t.Right) = Rotated ? g.Y - 3 : g.X - 3;
            out.CaptionAlignment = taRightJustify;
            break;
        case glTop:
            if (Rotated) t.Right = g.X;
            else t.Top = g.Y + H;
            break;
        case glBottom:
            if (Rotated) t.Left = g.X + W;
            else t.Bottom = g.Y;
            break;
    }
    out.Caption = t;
    return out;
}

// ---------------------------------------------------------------- colour combo

namespace {

// Swaps red and blue, as a BarColor keeps red in the lowest byte: 0x0078D7 becomes 0xD77800.
constexpr BarColor Bgr(std::uint32_t Rgb) {
    return static_cast<BarColor>(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
}

// The system colours of a default desktop, COLOR_SCROLLBAR .. COLOR_INFOBK (the Qt layer hands
// in its palette instead).
constexpr BarColor DefaultSystemColors[25] = {
    Bgr(0xC8C8C8), Bgr(0x000000), Bgr(0x99B4D1), Bgr(0xBFCDDB), Bgr(0xF0F0F0), Bgr(0xFFFFFF), Bgr(0x646464),
    Bgr(0x000000), Bgr(0x000000), Bgr(0x000000), Bgr(0xB4B4B4), Bgr(0xF4F7FC), Bgr(0xABABAB), Bgr(0x0078D7),
    Bgr(0xFFFFFF), Bgr(0xF0F0F0), Bgr(0xA0A0A0), Bgr(0x6D6D6D), Bgr(0x000000), Bgr(0x000000), Bgr(0xFFFFFF),
    Bgr(0x696969), Bgr(0xE3E3E3), Bgr(0x000000), Bgr(0xFFFFE1)};

// The order must agree with BarComboColors: FillColorList makes the rows from these names, and
// ColorOfIndex reads the colour at the same row.
constexpr Res ColorNames[16] = {Res::BarColorBlack, Res::BarColorMaroon, Res::BarColorGreen, Res::BarColorOlive,
                                Res::BarColorNavy,  Res::BarColorPurple, Res::BarColorTeal,  Res::BarColorGray,
                                Res::BarColorSilver, Res::BarColorRed,   Res::BarColorLime,  Res::BarColorYellow,
                                Res::BarColorBlue,  Res::BarColorFuchsia, Res::BarColorAqua, Res::BarColorWhite};

// Gives null while no unit is started on the library or no dialogs are assigned; a click on either
// combo then opens nothing.
BarExtDialogs* DialogsOf(const TuxBarItem& Item) {
    BarExtItemsUnit* unit = Item.Manager().Library().ExtItems;
    return unit != nullptr ? unit->Dialogs : nullptr;
}

}  // namespace

TuxBarColorCombo::TuxBarColorCombo(TuxBarManager& Manager, std::string ClassName)
    : TuxBarCustomCombo(Manager, std::move(ClassName)),
      autoColorText_(ResText(Res::BarColorAutomatic)),
      customColorText_(ResText(Res::BarColorCustom)) {
    // Matches the 16 palette rows; SetShowAutoColor compares the count with this number. The list
    // is filled before the index is set, so that row 0 exists by then.
    DropDownCount = 16;
    SetShowEditor(false);
    FillColorList();
    SetItemIndex(0);
}

// Negative values are system colours with their index in the low byte: 0x8000000F gives 15, which
// the built-in table resolves to 0xF0F0F0. A SystemColor function, if set, replaces the table;
// without one, an index of 25 or more gives black.
std::uint32_t TuxBarColorCombo::ColorToRGB(BarColor Colour) const {
    if (Colour >= 0) return static_cast<std::uint32_t>(Colour);
    const int index = Colour & 0xFF;
    if (SystemColor) return SystemColor(index);
    return index < 25 ? static_cast<std::uint32_t>(DefaultSystemColors[index]) : 0u;
}

// Any index outside the rows, -1 included, returns the current colour, so a custom colour that has
// no row is not lost. With the automatic row shown, row 3 is palette entry 2.
BarColor TuxBarColorCombo::ColorOfIndex(int Index) const {
    const int first = showAutoColor_ ? 1 : 0;
    if (Index < 0 || Index >= first + 16) return color_;
    if (showAutoColor_ && Index == 0) return autoColor_;
    return BarComboColors[Index - first];
}

// The automatic colour is compared by its exact value, the palette by the resolved RGB. A system
// colour thus finds the palette row that looks the same, and an automatic colour that resolves to
// black does not claim a plain black. A result of -1 marks a custom colour.
int TuxBarColorCombo::IndexOfColor(BarColor Colour) const {
    if (showAutoColor_ && Colour == autoColor_) return 0;
    const std::uint32_t rgb = ColorToRGB(Colour);
    for (int row = 0; row < 16; ++row)
        if (ColorToRGB(BarComboColors[row]) == rgb) return row + (showAutoColor_ ? 1 : 0);
    return -1;
}

void TuxBarColorCombo::FillColorList() {
    std::vector<std::string> items;
    if (showAutoColor_) items.push_back(autoColorText_);
    for (Res name : ColorNames) items.push_back(ResText(name));
    SetItems(std::move(items));
}

void TuxBarColorCombo::Change() {
    // Only a change of row from outside sets the colour. While SetColor, Reindex or a list update
    // is at work, color_ is already right and the row may not yet match it.
    if (!internalChange_) color_ = ColorOfIndex(ItemIndex());
    TuxBarCustomCombo::Change();
}

void TuxBarColorCombo::SetColor(BarColor Value) {
    FlagScope internal(internalChange_);
    color_ = Value;
    const int index = IndexOfColor(Value);
    // Two custom colours both have index -1, so the row does not move between them; the text
    // update and the change event are therefore raised here directly.
    if (index == ItemIndex()) {
        TextChanged();
        Change();
    } else {
        SetItemIndex(index);
    }
}

// Puts the selection back on the row that belongs to color_ after the rows or the automatic colour
// have changed. The colour itself stays.
void TuxBarColorCombo::Reindex() {
    FlagScope internal(internalChange_);
    SetItemIndex(IndexOfColor(color_));
}

void TuxBarColorCombo::SetAutoColor(BarColor Value) {
    if (Value == autoColor_) return;
    autoColor_ = Value;
    // The value is kept for later; with no automatic row there is nothing on display to correct.
    if (!showAutoColor_) return;
    Reindex();
    TextChanged();
}

void TuxBarColorCombo::SetAutoColorText(const std::string& Value) {
    if (Value == autoColorText_) return;
    autoColorText_ = Value;
    if (!showAutoColor_) return;
    std::vector<std::string> items = Items();
    if (!items.empty()) items[0] = Value;
    // Replacing the list must not let Change read a colour back from the row, hence the guard
    // around SetItems.
    FlagScope internal(internalChange_);
    SetItems(std::move(items));
    TextChanged();
}

// Adding or removing the automatic row shifts all palette rows by one. The flag and the list
// change inside one guarded block, so the shifted rows cannot overwrite color_, and Reindex then
// finds the colour's new row.
void TuxBarColorCombo::SetShowAutoColor(bool Value) {
    if (Value == showAutoColor_) return;
    const int oldCount = showAutoColor_ ? 17 : 16;
    {
        FlagScope internal(internalChange_);
        std::vector<std::string> items = Items();
        if (Value) items.insert(items.begin(), autoColorText_);
        else if (!items.empty()) items.erase(items.begin());
        showAutoColor_ = Value;
        SetItems(std::move(items));
    }
    // The drop-down length follows only if it still equals the full row count: 16 becomes 17, but
    // a length of 10 set by the program stays 10.
    if (DropDownCount == oldCount) DropDownCount = Value ? 17 : 16;
    Reindex();
    TextChanged();
}

void TuxBarColorCombo::SetCustomColorText(const std::string& Value) {
    if (Value == customColorText_) return;
    customColorText_ = Value;
    TextChanged();
}

void TuxBarColorCombo::SetShowCustomColorButton(bool Value) {
    if (Value == showCustomColorButton_) return;
    showCustomColorButton_ = Value;
    TextChanged();
}

int TuxBarColorCombo::MeasureItem(int Index) const {
    if (OnMeasureItem) return TuxBarCustomCombo::MeasureItem(Index);
    return TextHeight + 4;
}

// The 30 is the width of the swatch cell in ColorComboEntryLayout; the two must stay equal.
int TuxBarColorCombo::MeasureItemWidth(int Index) const { return TuxBarCustomCombo::MeasureItemWidth(Index) + 30; }

// For a row starting at 0 the cell spans 0..30, the swatch 2..28 and the text begins at 31.
// Without a swatch the text moves up to 1.
ColorComboEntryRects ColorComboEntryLayout(const TuxBarColorCombo& Combo, int Index, TRect R) {
    ColorComboEntryRects out;
    out.HasSwatch = Combo.EntryHasSwatch(Index);
    if (!out.HasSwatch) {
        out.TextLeft = R.Left + 1;
        return out;
    }
    out.SwatchCell = {R.Left, R.Top, R.Left + 30, R.Bottom};
    out.Swatch = Shrunk(out.SwatchCell, 2);
    out.TextLeft = out.SwatchCell.Right + 1;
    return out;
}

// A highlight below -1 means that the list has none, so the selected row counts. At -1
// ColorOfIndex returns the current colour.
BarColor TuxBarColorCombo::GetCurColor() const {
    return ColorOfIndex(ListHighlight >= -1 ? ListHighlight : ItemIndex());
}

// An index without a row, such as the -1 of a custom colour, shows the custom colour text.
std::string TuxBarColorCombo::EntryText(int Index) const {
    if (Index < 0 || Index >= static_cast<int>(Items().size())) return customColorText_;
    return Items()[static_cast<std::size_t>(Index)];
}

bool TuxBarColorCombo::EntryHasSwatch(int Index) const {
    // A custom colour beyond the system colours has nothing to show.
    return !(Index == -1 && color_ < 0 && color_ > BarColors::LastSystemColor);
}

// Remembers the colour under the highlight before anything else happens, so that the dialog opens
// with it and not with the selected colour.
void TuxBarColorCombo::CustomButtonClick(TuxBarItemLink* Link) {
    seeded_ = true;
    seed_ = GetCurColor();
    if (Link != nullptr) Link->MarkUsed(true);
    DoClick();
}

void TuxBarColorCombo::DoClick() {
    // Clears the seed on every way out, early returns and exceptions included; a later plain click
    // would otherwise open the dialog with an old colour.
    struct ClearSeed {
        bool& flag;
        ~ClearSeed() { flag = false; }
    } clear{seeded_};
    if (!Enabled()) return;
    TuxBarItem::DoClick();
    // An OnClick handler takes the place of the dialog, and a read-only combo does not offer one.
    if (OnClick || ReadOnly) return;
    BarExtDialogs* dialogs = DialogsOf(*this);
    if (dialogs == nullptr) return;
    BarColor chosen = seeded_ ? seed_ : color_;
    if (dialogs->ExecuteColorDialog(chosen)) SetColor(chosen);
}

// Rounds down to a multiple of 7 plus 4, so the face divides into seven steps for three dots and
// four gaps: a height of 21 gives 18, and a height of 10 gives only 4.
int ColorComboButtonWidth(int Height) { return ((Height - 4) / 7) * 7 + 4; }

// Takes the button off the right end of the combo. It is left out when it would need half the
// width or more, and Combo then keeps the full rectangle.
ColorComboButtonLayout ColorComboButton(TRect R, bool Pressed, bool Flat) {
    ColorComboButtonLayout out;
    out.Combo = R;
    const int a = ColorComboButtonWidth(R.Bottom - R.Top);
    // Below 11 pixels the face has no room for its dots.
    if (a < 11 || a >= (R.Right - R.Left) / 2) return out;
    out.Shown = true;
    out.Combo.Right -= a;
    out.Face = {R.Right - a + 1, R.Top + 2, R.Right - 1, R.Bottom - 2};
    // For a button 18 wide the face is 16 wide and a step is 2, so the dots start 2, 6 and 10
    // pixels into the face and are 2 pixels wide.
    const int s = (out.Face.Right - out.Face.Left) / 7;
    const int d = Pressed && !Flat ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        const int x = out.Face.Left + (2 * i + 1) * s, y = out.Face.Bottom - 2 * s;
        out.Dots[i] = {x + d, y + d, x + s + d, y + s + d};
    }
    return out;
}

// ---------------------------------------------------------------- font name combo

TuxBarFontNameCombo::TuxBarFontNameCombo(TuxBarManager& Manager, std::string ClassName)
    : TuxBarCustomCombo(Manager, std::move(ClassName)) {
    DropDownCount = 12;
    SetShowEditor(false);
    SetWidth(160);
}

// Builds the rows and the TrueType lookup from one sorted list, so both hold the same faces.
// Without a FontSource the list is empty but still counts as filled.
void TuxBarFontNameCombo::FillFontList() {
    std::vector<BarFontFamily> families = FontSource ? FontSource() : std::vector<BarFontFamily>{};
    std::vector<std::pair<std::string, std::size_t>> keyed;  // upper-cased name, position
    keyed.reserve(families.size());
    for (std::size_t i = 0; i < families.size(); ++i) keyed.emplace_back(UpperCase(families[i].Name), i);
    // Sorted ignoring case; of equal names the first mentioned stays.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    names.reserve(keyed.size());
    trueType_.clear();
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        // Sorting has put equal names next to each other, so comparing with the previous key finds
        // every duplicate.
        if (i > 0 && keyed[i].first == keyed[i - 1].first) continue;
        names.push_back(families[keyed[i].second].Name);
        // The keys arrive in ascending order, which makes the end of the map the right hint.
        trueType_.emplace_hint(trueType_.end(), keyed[i].first, families[keyed[i].second].TrueType);
    }
    filled_ = true;
    SetItems(std::move(names));
}

// Asks for the fonts on first need only. After that the list stays until FillFontList is called
// again.
void TuxBarFontNameCombo::EnsureFontList() {
    if (!filled_) FillFontList();
}

bool TuxBarFontNameCombo::IsTrueType(int Index) const {
    if (Index < 0 || Index >= static_cast<int>(Items().size())) return false;
    // The map is keyed by the upper-cased name, so the row's text must be converted the same way.
    auto it = trueType_.find(UpperCase(Items()[static_cast<std::size_t>(Index)]));
    return it != trueType_.end() && it->second;
}

int TuxBarFontNameCombo::MeasureItemWidth(int Index) const {
    return TuxBarCustomCombo::MeasureItemWidth(Index) + MarkWidth + 1;
}

// With a current link, the text is completed to the first face that starts with it, ignoring case.
// As the list is sorted, that is the alphabetically first one: "ari" gives Arial if no earlier
// face begins so. Without a link, or with empty text, the value is taken as it is.
void TuxBarFontNameCombo::SetText(const std::string& Value) {
    if (CurrentItemLink() == nullptr || Value.empty()) {
        TuxBarCustomCombo::SetText(Value);
        return;
    }
    EnsureFontList();
    const std::string typed = UpperCase(Value);
    for (const std::string& face : Items()) {
        if (UpperCase(face).compare(0, typed.size(), typed) == 0) {
            TuxBarCustomCombo::SetText(face);
            return;
        }
    }
    // No face starts so: the text stays as it was.
}

void TuxBarFontNameCombo::DoClick() {
    if (!Enabled()) return;
    TuxBarItem::DoClick();
    if (OnClick || ReadOnly) return;
    BarExtDialogs* dialogs = DialogsOf(*this);
    if (dialogs == nullptr) return;
    std::string name = Text();
    // The chosen name goes through SetText, so with a current link it must match the start of a
    // listed face to be accepted.
    if (dialogs->ExecuteFontDialog(name)) SetText(name);
}

// ---------------------------------------------------------------- start-up

BarExtItemsUnit::~BarExtItemsUnit() {
    // Drops all starts still open at once, so that this single Stop really unregisters and the
    // library does not keep a pointer to a destroyed unit.
    if (starts_ > 0) {
        starts_ = 1;
        Stop();
    }
}

// Starts are counted, and only the first one registers. StartOnDemand shares the counter, so
// whichever of the two is called first decides how the classes are registered.
void BarExtItemsUnit::Start() {
    if (starts_++ > 0) return;
    for (const BarExtItemClass& c : BarExtItemClasses) library_->RegisterBarItem(c.ItemClass, c.ControlClass, true);
    library_->ExtItems = this;
}

void BarExtItemsUnit::StartOnDemand(ControlsRegistrar Controls) {
    if (starts_++ > 0) return;
    // The function stored with the library runs later, so it holds its own copies of the class
    // entry and of Controls. When it runs, the controls are registered before the item class that
    // refers to them.
    for (const BarExtItemClass& c : BarExtItemClasses)
        library_->RegisterBarItemOnDemand(c.ItemClass, [c, Controls](BarLibrary& Library) {
            if (Controls) Controls(Library, c);
            Library.RegisterBarItem(c.ItemClass, c.ControlClass, true);
        });
    library_->ExtItems = this;
}

void BarExtItemsUnit::Stop() {
    // A Stop without a matching start does nothing, and the counter cannot fall below zero.
    if (starts_ == 0 || --starts_ > 0) return;
    // Classes are removed in the reverse of the order in which they were registered.
    for (auto it = std::rbegin(BarExtItemClasses); it != std::rend(BarExtItemClasses); ++it)
        library_->UnregisterBarItem(it->ItemClass);
    // Another unit may have put itself here since; its pointer is left alone.
    if (library_->ExtItems == this) library_->ExtItems = nullptr;
}

}  // namespace qv

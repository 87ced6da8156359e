#pragma once
// The extended items of the bar library: a static text cell (the status read-outs), the large
// button, the colour combo and the font-name combo, with the sizes their controls take and the
// start-up that registers every extended item class.
//
// The controls themselves are windows (ui/bars); what they compute lives here as plain functions
// of the item, of where the link is shown (BarItemPlace) and of the text metrics the window
// hands in, so that it is checked as numbers without a display.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarItem.h"
#include "bars/BarLayout.h"
#include "core/Rect.h"

namespace qv {

class BarLibrary;

// ---------------------------------------------------------------- where a link is shown

// How a control measures text on its bar window's canvas.
struct BarTextMetrics {
    std::function<int(std::string_view)> TextWidth;  // unset: 7 pixels a character
    int QqHeight = 16;                               // the text height of "Qq"
    int Width(std::string_view Text) const {
        return TextWidth ? TextWidth(Text) : 7 * static_cast<int>(Text.size());
    }
};

// The window a link's control sits in, as far as the sizes need it.
struct BarItemPlace {
    bool InMenu = false;   // a popup menu (paint type 1); else a toolbar
    bool Rotated = false;  // a vertical toolbar that rotates its captions (paint type 2)
    int ItemTextHeight = 18;  // the bar window's ItemTextHeight
    int ButtonWidth = 23, ButtonHeight = 22;  // the manager's button metrics
    int ImageCount = 0;    // entries of the manager's Images (an ImageIndex below it is valid)
    bool Flat = false;     // the manager's flat style
    BarTextMetrics Text;
};

// An image list of the manager, as the sizes see it.
struct BarImageListInfo {
    bool Assigned = false;
    int Count = 0;
    int Width = 16, Height = 16;
};

// ---------------------------------------------------------------- static item

enum TuxBarStaticBorderStyle : std::uint8_t { sbsNone, sbsLowered, sbsRaised, sbsEtched, sbsBump };
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// 0, 1, 1, 2, 2 pixels.
int StaticBorderWidth(TuxBarStaticBorderStyle Style);

class TuxBarStatic : public TuxBarItem {
public:
    explicit TuxBarStatic(TuxBarManager& Manager, std::string ClassName = "TuxBarStatic");

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    bool AllowClick = false;
    TuxBarStaticBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TuxBarStaticBorderStyle Value);
    int LeftIndent() const { return leftIndent_; }
    int RightIndent() const { return rightIndent_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // One setter for the four sizes (1 LeftIndent, 2 RightIndent, 3 Width, 4 Height); negative
    // values become 0; a change re-lays the links out.
    void SetSizeValue(int Index, int Value);
    void SetLeftIndent(int Value) { SetSizeValue(1, Value); }
    void SetRightIndent(int Value) { SetSizeValue(2, Value); }
    void SetWidth(int Value) { SetSizeValue(3, Value); }
    void SetHeight(int Value) { SetSizeValue(4, Value); }
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);

    bool CanClick() const override { return AllowClick; }
    // Keyboard navigation never stops on a static link.
    bool CanSelectLink(const TuxBarItemLink&) const override { return false; }
    // A glyph of its own, or an image index valid in the manager's images.
    bool HasGlyph(int ImageCount) const;

    // ---- Rules of its control
    // A mouse press reaches the control when AllowClick or while the bars are customised (on top
    // of the base rule, BaseCanActivate).
    bool ControlCanActivate(bool BaseCanActivate) const;
    // A caption change only repaints a control of fixed length; otherwise the bar re-lays out.
    bool CaptionChangeOnlyRepaints() const { return width_ != 0; }

private:
    TAlignment alignment_ = taCenter;
    TuxBarStaticBorderStyle borderStyle_ = sbsNone;
    int leftIndent_ = 0, rightIndent_ = 0, width_ = 0, height_ = 0;
    bool showCaption_ = true;
};

// The extents of a static control: length along the bar, thickness across it; the screen size
// follows the rotation. HasOwnContent: a descendant (the progress bar) that draws without a
// caption or glyph and needs no glyph cell.
int StaticContentLength(const TuxBarStatic& Item, const BarItemPlace& Place, bool HasOwnContent = false);
int StaticLength(const TuxBarStatic& Item, const BarItemPlace& Place, bool HasOwnContent = false);
int StaticThickness(const TuxBarStatic& Item, const BarItemPlace& Place, bool HasOwnContent = false);
BarSize StaticScreenSize(const TuxBarStatic& Item, const BarItemPlace& Place, bool HasOwnContent = false);

// Where a static control paints: the indent strips cut off, the border, and the rectangle inside
// it that DrawContent gets.
struct StaticPaintRects {
    TRect LeftIndent, RightIndent;  // empty when there is none
    TRect Border;                   // the rectangle the border is drawn round
    TRect Content;
};
StaticPaintRects StaticPaintLayout(const TuxBarStatic& Item, TRect R, bool Rotated);

// The inside of a static control (DrawGlyphAndCaption): the glyph cell (empty without glyph) and
// the caption rectangle after the margin.
struct StaticContentRects {
    TRect GlyphCell;
    TRect Caption;  // empty when ShowCaption is False
    TAlignment Alignment = taCenter;
};
StaticContentRects StaticContentLayout(const TuxBarStatic& Item, TRect R, bool AllowCentring,
                                       const BarItemPlace& Place);

// ---------------------------------------------------------------- large button

enum TuxBarGlyphLayout : std::uint8_t { glLeft, glRight, glTop, glBottom };

// The control notifications of a large button. The large button's control implements this
// beside TuxBarItemControl; the rule of what each notification does is LargeButtonReaction.
class TuxBarLargeButtonControlEvents {
public:
    virtual ~TuxBarLargeButtonControlEvents() = default;
    virtual void GlyphLayoutChanged() = 0;
    virtual void HeightChanged() = 0;
    virtual void HotImageChanged() = 0;
    virtual void LargeImageChanged() = 0;
    virtual void ShowCaptionChanged() = 0;
    virtual void WidthChanged() = 0;
};

class TuxBarLargeButton : public TuxBarButton {
public:
    explicit TuxBarLargeButton(TuxBarManager& Manager, std::string ClassName = "TuxBarLargeButton");

    bool AutoGrayScale() const { return autoGrayScale_; }
    void SetAutoGrayScale(bool Value);
    TuxBarGlyphLayout GlyphLayout() const { return glyphLayout_; }
    void SetGlyphLayout(TuxBarGlyphLayout Value);
    int Height() const { return height_; }
    void SetHeight(int Value);  // negative ignored
    const BarGlyph& HotGlyph() const { return hotGlyph_; }
    void SetHotGlyph(const BarGlyph& Value);
    int HotImageIndex() const { return hotImageIndex_; }
    void SetHotImageIndex(int Value);
    const BarGlyph& LargeGlyph() const { return largeGlyph_; }
    void SetLargeGlyph(const BarGlyph& Value);
    int LargeImageIndex() const { return largeImageIndex_; }
    void SetLargeImageIndex(int Value);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    int Width() const { return width_; }
    void SetWidth(int Value);  // negative ignored

    bool UsesHotImage() const { return hotImageIndex_ >= 0; }
    bool UsesLargeImage() const { return largeImageIndex_ >= 0; }
    // The button rule and, on a toolbar, ShowCaption.
    bool CanSelectLink(const TuxBarItemLink& Link) const override;

protected:
    virtual void GlyphLayoutChanged();
    virtual void HeightChanged();
    virtual void ShowCaptionChanged();
    virtual void WidthChanged();
    virtual void HotImageChanged();
    virtual void LargeImageChanged();

private:
    void Notify(void (TuxBarLargeButtonControlEvents::*Event)());
    bool autoGrayScale_ = true;
    TuxBarGlyphLayout glyphLayout_ = glTop;
    int height_ = 0, width_ = 0;
    BarGlyph hotGlyph_, largeGlyph_;
    int hotImageIndex_ = -1, largeImageIndex_ = -1;
    bool showCaption_ = true;
};

// What a large button's control does on a notification.
enum class BarControlReaction : std::uint8_t { Nothing, Repaint, Relayout };
enum class LargeButtonEvent : std::uint8_t { GlyphLayout, Height, HotImage, LargeImage, ShowCaption, Width };
BarControlReaction LargeButtonReaction(const TuxBarLargeButton& Button, LargeButtonEvent Event, bool InMenu);

// The image the control draws (FindImage): a glyph of the button or an index into the manager's
// hot or large images.
struct LargeButtonImage {
    enum Source : std::uint8_t { None, HotGlyph, HotImages, LargeGlyph, LargeImages } From = None;
    int Index = -1;               // for HotImages and LargeImages
    int Width = 0, Height = 0;    // 20 x 20 without image and list
    // Without image: the list the control reports (LargeImages, else HotImages, else none).
    Source List = None;
};
LargeButtonImage FindLargeButtonImage(const TuxBarLargeButton& Button, bool Hot, const BarImageListInfo& HotImages,
                                      const BarImageListInfo& LargeImages);

// Thickness T (GetButtonHeight) and length L (GetButtonWidth) on a toolbar, and the screen size
// (drop-down arrow included: the manager's LargeArrowWidth).
struct LargeButtonSize {
    int Thickness = 0, Length = 0;
    BarSize Screen;
};
LargeButtonSize LargeButtonToolbarSize(const TuxBarLargeButton& Button, const BarItemPlace& Place,
                                       const BarImageListInfo& HotImages, const BarImageListInfo& LargeImages);

// Painting: the content rectangle of a rectangle R (Lowered frame, drop-down arrow of ArrowWidth
// set aside, pressed offsets when not flat), the glyph's top-left corner in it and the caption
// rectangle with its alignment.
struct LargeButtonPaint {
    TRect Arrow;    // empty without drop-down
    TRect Content;
    BarPoint Glyph;
    TRect Caption;
    TAlignment CaptionAlignment = taCenter;
};
struct LargeButtonState {
    bool Down = false, Hot = false, Pressed = false, MouseHeld = false;
};
LargeButtonPaint LargeButtonPaintLayout(const TuxBarLargeButton& Button, TRect R, bool Rotated, bool Flat,
                                        int ArrowWidth, int GlyphWidth, int GlyphHeight,
                                        const LargeButtonState& State);

// ---------------------------------------------------------------- colour combo

// A colour as the system stores it: 0x00BBGGRR, or a negative system-colour value 0xFF0000nn.
using BarColor = std::int32_t;
struct BarColors {
    static constexpr BarColor Black = 0x000000;
    static constexpr BarColor Red = 0x0000FF;
    static constexpr BarColor WindowText = static_cast<BarColor>(0xFF000008u);
    static constexpr BarColor BtnFace = static_cast<BarColor>(0xFF00000Fu);
    static constexpr BarColor LastSystemColor = static_cast<BarColor>(0xFF000018u);
};
// The sixteen colours of the colour combo, in list order.
inline constexpr BarColor BarComboColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                                0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                                0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The dialogs the combos open, one of each for the whole library (the Qt layer shows
// QColorDialog and QFontDialog; tests script the answers).
class BarExtDialogs {
public:
    virtual ~BarExtDialogs() = default;
    // True when confirmed; Colour is the seed on entry and the choice on return.
    virtual bool ExecuteColorDialog(BarColor& Colour) = 0;
    virtual bool ExecuteFontDialog(std::string& FontName) = 0;
};

class TuxBarColorCombo : public TuxBarCustomCombo {
public:
    explicit TuxBarColorCombo(TuxBarManager& Manager, std::string ClassName = "TuxBarColorCombo");

    BarColor AutoColor() const { return autoColor_; }
    void SetAutoColor(BarColor Value);
    const std::string& AutoColorText() const { return autoColorText_; }
    void SetAutoColorText(const std::string& Value);
    BarColor Color() const { return color_; }
    void SetColor(BarColor Value);
    const std::string& CustomColorText() const { return customColorText_; }
    void SetCustomColorText(const std::string& Value);
    bool ShowAutoColor() const { return showAutoColor_; }
    void SetShowAutoColor(bool Value);
    bool ShowCustomColorButton() const { return showCustomColorButton_; }
    void SetShowCustomColorButton(bool Value);
    // Stored in a form only when it is not ShowAutoColor + 16.
    bool DropDownCountStored() const { return DropDownCount != (showAutoColor_ ? 17 : 16); }

    BarColor ColorOfIndex(int Index) const;
    int IndexOfColor(BarColor Colour) const;
    void FillColorList();
    // The entry under the open list's highlight (HighlightIndex >= -1 while a list is open), or
    // ItemIndex.
    int ListHighlight = -2;  // set by the open list; -2: no list open
    BarColor GetCurColor() const;
    // The text an entry shows (CustomColorText for -1), and whether it has a swatch cell.
    std::string EntryText(int Index) const;
    bool EntryHasSwatch(int Index) const;

    // The custom-colour button was pressed (mouse) or Ctrl+Enter typed: seeds the dialog with
    // the current colour, marks the link used and clicks.
    void CustomButtonClick(TuxBarItemLink* Link);
    // The inherited click, then (no OnClick, not ReadOnly) the colour dialog.
    void DoClick() override;
    // Color follows ItemIndex unless the item itself moves ItemIndex; then OnChange.
    void Change() override;

    // The system colours for RGB comparisons (index 0..0x18 of a negative colour).
    std::function<std::uint32_t(int Index)> SystemColor;
    std::uint32_t ColorToRGB(BarColor Colour) const;

    // List rows: the text height of "0" + 4 (OnMeasureItem: the combo rule), and the text width
    // + the 30-pixel swatch cell.
    int MeasureItem(int Index) const override;
    int MeasureItemWidth(int Index) const override;

private:
    void Reindex();
    BarColor autoColor_ = BarColors::WindowText;
    std::string autoColorText_, customColorText_;
    BarColor color_ = BarColors::Black;
    bool showAutoColor_ = false, showCustomColorButton_ = false;
    bool internalChange_ = false;
    bool seeded_ = false;
    BarColor seed_ = 0;
};

// The custom-colour button at the right end of a combo rectangle R: a = ((height − 4) div 7) · 7
// + 4 wide, shown when a is at least 11 and less than half the width. Face: what the button
// painter draws; Dots: the three s × s dots (s = face width div 7).
struct ColorComboButtonLayout {
    bool Shown = false;
    TRect Combo;  // what is left for the combo
    TRect Face;
    TRect Dots[3];
};
int ColorComboButtonWidth(int Height);
ColorComboButtonLayout ColorComboButton(TRect R, bool Pressed, bool Flat);

// One row of the colour list in rectangle R: the 30-pixel swatch cell at the left (none for a
// custom entry without colour), the swatch inside its two frames, and where the text starts.
struct ColorComboEntryRects {
    bool HasSwatch = false;
    TRect SwatchCell, Swatch;
    int TextLeft = 0;
};
ColorComboEntryRects ColorComboEntryLayout(const TuxBarColorCombo& Combo, int Index, TRect R);

// ---------------------------------------------------------------- font name combo

struct BarFontFamily {
    std::string Name;
    bool TrueType = false;
};

class TuxBarFontNameCombo : public TuxBarCustomCombo {
public:
    explicit TuxBarFontNameCombo(TuxBarManager& Manager, std::string ClassName = "TuxBarFontNameCombo");
    // The font families of the system (the Qt layer hands in its families, scalable faces as
    // TrueType). Asked once, at the first drop-down or the first text typed.
    std::function<std::vector<BarFontFamily>()> FontSource;
    // Fills Items sorted, each face once (case-insensitive) with the mark of its first mention.
    void FillFontList();
    // Fills the list when it was not filled yet.
    void EnsureFontList();
    bool FontListFilled() const { return filled_; }
    bool IsTrueType(int Index) const;
    // The size of the TrueType and non-TrueType marks (the program's own pictures).
    int MarkWidth = 16, MarkHeight = 16;
    // List rows are the text width + the mark + 1 wide.
    int MeasureItemWidth(int Index) const override;
    // The mark's top-left corner in a row R (left, centred vertically) and where the name starts.
    BarPoint MarkPosition(TRect R) const { return {R.Left, R.Top + (R.Bottom - R.Top - MarkHeight) / 2}; }
    int NameLeft(TRect R) const { return R.Left + MarkWidth + 2; }
    // While a link's editor is open, a text that starts no face is refused and a matching one
    // takes the face's spelling.
    void SetText(const std::string& Value) override;
    // The inherited click, then (no OnClick, not ReadOnly) the font dialog.
    void DoClick() override;

private:
    std::map<std::string, bool> trueType_;  // upper-cased name -> mark
    bool filled_ = false;
};

// ---------------------------------------------------------------- start-up

// The extended item classes and the control classes the bar windows make for them, in
// registration order. The window side registers a control maker for each control class.
struct BarExtItemClass {
    const char* ItemClass;
    const char* ControlClass;
};
inline constexpr BarExtItemClass BarExtItemClasses[13] = {
    {"TuxBarStatic", "TuxBarStaticControl"},
    {"TuxBarLargeButton", "TuxBarLargeButtonControl"},
    {"TuxBarColorCombo", "TuxBarColorComboControl"},
    {"TuxBarFontNameCombo", "TuxBarComboControl"},
    {"TuxBarDateCombo", "TuxBarDateComboControl"},
    {"TuxBarTreeViewCombo", "TuxBarTreeViewComboControl"},
    {"TuxBarImageCombo", "TuxBarImageComboControl"},
    {"TuxBarToolbarsListItem", "TuxBarToolbarsListItemControl"},
    {"TuxBarSpinEdit", "TuxBarSpinEditControl"},
    {"TuxBarControlContainerItem", "TuxBarControlContainerControl"},
    {"TuxBarProgressItem", "TuxBarProgressControl"},
    {"TuxBarMRUListItem", "TuxBarContainerItemControl"},
    {"TuxBarInPlaceSubItem", "TuxBarInPlaceSubItemControl"},
};

// Registers the extended item classes with a library (public) and holds what the combos share.
// Starts nest: only the first start registers and only the matching last stop unregisters (in
// reverse order).
class BarExtItemsUnit {
public:
    explicit BarExtItemsUnit(BarLibrary& Library) : library_(&Library) {}
    ~BarExtItemsUnit();
    BarExtItemsUnit(const BarExtItemsUnit&) = delete;
    BarExtItemsUnit& operator=(const BarExtItemsUnit&) = delete;
    void Start();
    // As Start, but each class is registered only when a bar first looks it up, so that classes
    // the program never shows cost nothing; Controls, when given, runs just before a class is
    // registered (the window side registers the control makers that class needs).
    using ControlsRegistrar = std::function<void(BarLibrary&, const BarExtItemClass&)>;
    void StartOnDemand(ControlsRegistrar Controls = {});
    void Stop();
    int Starts() const { return starts_; }
    BarExtDialogs* Dialogs = nullptr;

private:
    BarLibrary* library_;
    int starts_ = 0;
};

}  // namespace qv

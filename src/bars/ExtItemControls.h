#pragma once
// The controls of the static item and the large button: sized and painted from the rules of
// bars/BarExtItems for the window that shows the link, on the canvas the bar window hands in.
#include "bars/BarControlHost.h"
#include "bars/BarExtItems.h"
#include "bars/ButtonControl.h"

namespace qv {

class BarLibrary;

// Where a control's link is shown, as the size rules of the extended items see it.
BarItemPlace PlaceOf(const TuxBarItemControl& Control);

class TuxBarStaticControl : public TuxBarItemControl {
public:
    explicit TuxBarStaticControl(TuxBarItemLink& ALink) : TuxBarItemControl(ALink) {}
    TuxBarStatic* Static() const;

    // Descendants that draw without caption or glyph (a progress bar) need no glyph cell.
    virtual bool HasOwnContent() const { return false; }
    // What lies inside the border: for a static item its glyph and caption.
    virtual void DrawContent(BarCanvas& Canvas, TRect R, int PaintType);
    virtual TAlignment GetAlignment() const;
    // Across the bar and along it.
    virtual int GetThickness() const;
    virtual int GetLength() const;
    void DrawGlyphAndCaption(BarCanvas& Canvas, TRect R, bool AllowCentring, int PaintType);

    bool CanExecute() const override;
    bool CloseMenusOnClick() const override { return CanExecute(); }
    // A press reaches the link only when AllowClick, or while the bars are customised.
    bool CanActivate() const override;
    bool CanMouseActivate() const override { return TuxBarItemControl::CanActivate(); }
    int GetHeight() const override;
    int GetWidth() const override;
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override;
    // A control of fixed length only repaints for a new caption; a new glyph re-lays out.
    void CaptionChanged() override;
    void GlyphChanged() override { Relayout(); }

private:
    bool Rotated() const { return Parent != nullptr && Parent->PaintType() == ptVertical; }
};

class TuxBarLargeButtonControl : public TuxBarButtonControl, public TuxBarLargeButtonControlEvents {
public:
    explicit TuxBarLargeButtonControl(TuxBarItemLink& ALink) : TuxBarButtonControl(ALink) {}
    TuxBarLargeButton* LargeButton() const;

    // ---- Notifications of the button: on a toolbar they re-lay out (the images only repaint a
    // button of fixed size); in a menu nothing.
    void GlyphLayoutChanged() override { React(LargeButtonEvent::GlyphLayout); }
    void HeightChanged() override { React(LargeButtonEvent::Height); }
    void HotImageChanged() override { React(LargeButtonEvent::HotImage); }
    void LargeImageChanged() override { React(LargeButtonEvent::LargeImage); }
    void ShowCaptionChanged() override { React(LargeButtonEvent::ShowCaption); }
    void WidthChanged() override { React(LargeButtonEvent::Width); }

    int GetButtonHeight() const override;
    int GetButtonWidth() const override;
    int GetHeight() const override;
    int GetWidth() const override;
    int GetArrowWidth() const override;
    // The large or hot glyph the button shows now (FindImage), else its own glyph.
    const BarGlyph& GetGlyph() const override;
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override;

    // The size on a toolbar (thickness, length and screen size).
    LargeButtonSize ToolbarSize() const;

private:
    bool InMenu() const { return Parent == nullptr || Parent->IsPopupWindow(); }
    bool Rotated() const { return Parent != nullptr && Parent->PaintType() == ptVertical; }
    bool Hot() const;
    void React(LargeButtonEvent Event);
};

// Registers the controls of the static item and the large button.
void RegisterExtItemControls(BarLibrary& Library);

}  // namespace qv

#pragma once
// The control of a button link: sized from its paint style, glyph and caption, painted in the
// standard and the flat look (with the drop-down part of drop-down buttons), clicked and dropped
// down. Also the control of edit and combo links on toolbars with rotated vertical captions.
#include "bars/BarButtons.h"
#include "bars/BarControlHost.h"
#include "bars/BarItem.h"

namespace qv {

class BarLibrary;

class TuxBarButtonControl : public TuxBarItemControl {
public:
    explicit TuxBarButtonControl(TuxBarItemLink& ALink) : TuxBarItemControl(ALink) {}

    bool DroppedDown = false;

    // The button shown (nullptr for an edit or combo link shown as a button).
    TuxBarButton* Button() const;
    // The link's paint style, with a psStandard link without glyph taken as psCaption on toolbars.
    TuxBarPaintStyle EffectivePaintStyle() const;
    bool ShowsCaption() const;

    virtual int GetArrowWidth() const;
    virtual void ButtonStyleChanged() { Relayout(); }
    virtual void DownChanged() { Repaint(); }
    virtual void DropDownEnabledChanged() { Repaint(); }
    virtual int GetButtonHeight() const;
    virtual int GetButtonWidth() const;
    void PaintStyleChanged() override { Relayout(); }
    virtual void DropDownClosed();
    virtual void DoDropDown(bool ByMouse);

    void GlyphChanged() override;
    void Deactivate(bool Immediately) override;
    void ControlEnter(bool ByMouse) override;
    void ControlClick(bool ByMouse) override;
    bool DrawSelected() const override;
    void KeyDown(int& Key) override;
    bool IsDropDownKey(int Key) const override;
    int GetHeight() const override;
    int GetWidth() const override;
    const void* GetSubMenuControl() const override;
    bool CloseMenusOnClick() const override;
    bool CanPress() const override { return !DroppedDown; }
    bool CanSelect() const override;
    bool WantsMouseHeld() const override { return Parent != nullptr && Parent->IsToolbar(); }
    bool IsDroppedDown() const override { return DroppedDown; }
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override;

    // The arrow part of a drop-down button within R (the link's rectangle); empty for others.
    TRect ArrowPart(TRect R) const;
    bool IsDropDownButton() const;

private:
    bool IsRotated() const;
};

// Fills the item-control makers of the library with the control classes that exist (defined
// with the controls of the extended items, which it registers too).
void RegisterItemControls(BarLibrary& Library);

}  // namespace qv

#pragma once
// The controls of sub-item and container links: a sub-item opens its own menu (on a toolbar by a
// click or a key, inside a menu after the mouse rested on it for 400 ms) and cascades; a list or
// container item on a toolbar opens a menu of its generated links.
#include <memory>

#include "bars/BarItem.h"
#include "bars/SubItemControlRules.h"

namespace qv {

class BarLibrary;
class TCustomuxBarSubItem;
class TCustomuxBarContainerItem;
class TCustomuxBarControl;
class TuxBarSubMenuControl;

class TuxBarSubItemControl : public TuxBarItemControl, private SubItemWindowPort {
public:
    explicit TuxBarSubItemControl(TuxBarItemLink& ALink);
    ~TuxBarSubItemControl() override;

    TCustomuxBarSubItem* SubItem() const;
    // The window of the sub-item's links while it is open.
    virtual TuxBarSubMenuControl* GetSubMenu() const;
    virtual void CreateSubMenu();
    virtual int GetThickness() const;
    virtual int GetLength() const;
    virtual bool CanDropDown() const { return true; }

    void GlyphChanged() override { Relayout(); }
    bool CanExecute() const override { return false; }
    bool Active() const override { return rules_ != nullptr && rules_->Active(); }
    void Activate(bool Immediately) override;
    void Deactivate(bool Immediately) override;
    void ControlEnter(bool ByMouse) override;
    void KeyDown(int& Key) override;
    bool IsDropDownKey(int Key) const override;
    int GetHeight() const override;
    int GetWidth() const override;
    const void* GetSubMenuControl() const override { return GetSubMenu(); }
    bool CloseMenusOnClick() const override { return false; }
    bool HasSubMenu() const override { return true; }
    // An open (or opening) sub-menu closes when the selection moves on.
    bool IsDroppedDown() const override { return Active(); }
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override;
    bool WantsDblClick() const override;

protected:
    TCustomuxBarControl* Window() const;
    // The menu window made by CreateSubMenu for the item's links.
    TuxBarSubMenuControl* NewMenuWindow();

private:
    bool InPopupMenu() const override;
    bool ToolbarInMenuMode() const override;
    bool SubMenuOpen() const override;
    bool OpenSubMenu(bool SelectFirst) override;
    void CloseSubMenu() override;
    bool BarAlive() const override;
    bool OtherLinkHoldsMenu() const override;
    void DeactivateOtherNow() override;
    bool IsMainMenu() const;

    std::unique_ptr<SubItemControlRules> rules_;
};

// A list or container item: on a toolbar a menu of its generated links; inside a menu its
// links are expanded in place by the menu (a row of its own only while customising).
class TuxBarContainerItemControl : public TuxBarSubItemControl {
public:
    using TuxBarSubItemControl::TuxBarSubItemControl;
    TCustomuxBarContainerItem* Container() const;
    void CreateSubMenu() override;
    std::string GetCaption() const override;
    bool HasSubMenu() const override;
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override;
};

// Registers the sub-item and container controls with the library.
void RegisterSubItemControls(BarLibrary& Library);

}  // namespace qv

#pragma once
// The controls of the toolbars list (its menu is built afresh from the manager's toolbars each
// time it opens) and of the in-place sub-item (in a popup menu a header row that expands its links
// directly below it; on a toolbar an ordinary sub-item).
#include "bars/BarControlHost.h"
#include "ui/bars/SubItemControl.h"

namespace qv {

class BarLibrary;
class TuxBarInPlaceSubItem;
class TuxBarToolbarsListItem;

class TuxBarToolbarsListItemControl : public TuxBarSubItemControl {
public:
    using TuxBarSubItemControl::TuxBarSubItemControl;
    TuxBarToolbarsListItem* ToolbarsList() const;
    // Builds the list (nothing while the bars are customised) and makes its menu window.
    void CreateSubMenu() override;
};

class TuxBarInPlaceSubItemControl : public TuxBarContainerItemControl {
public:
    using TuxBarContainerItemControl::TuxBarContainerItemControl;
    TuxBarInPlaceSubItem* InPlaceItem() const;

    // In a popup menu the header opens no window and takes no part in the sub-menu timers.
    bool CanDropDown() const override { return !InMenu(); }
    bool HasSubMenu() const override { return !InMenu() && TuxBarContainerItemControl::HasSubMenu(); }
    void CreateSubMenu() override;
    bool Active() const override;
    void Activate(bool Immediately) override;
    void Deactivate(bool Immediately) override;
    // A press or Enter toggles the header; Right on a collapsed and Left on an expanded one too.
    void ControlEnter(bool ByMouse) override;
    void ControlClick(bool ByMouse) override;
    void KeyDown(int& Key) override;
    bool IsDropDownKey(int Key) const override;
    int GetThickness() const override;
    int GetLength() const override;
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override;

private:
    bool InMenu() const { return Parent != nullptr && Parent->IsPopupWindow(); }
};

// Registers the controls of the toolbars list and the in-place sub-item.
void RegisterExtSubItemControls(BarLibrary& Library);

}  // namespace qv

#include "ui/bars/PlainBarControl.h"

#include "bars/BarItemLinks.h"
#include "bars/BarManager.h"

namespace qv {

PlainBarControl::PlainBarControl(TuxBarManager& Manager, TuxBarItemLinks& Links, QWidget* Parent)
    : TCustomuxBarControl(Manager, Links, Parent) {
    DockingStyle = BarDock::Top;
}

int PlainBarControl::PaintType() const {
    return IsVerticalToolbar() && RotateWhenVertical ? ptVertical : ptHorizontal;
}

void PlainBarControl::Rebuild() {
    if (ControlsLocked || BeingDestroyed()) return;
    TuxBarItemLink* selectedLink = SelectedControl() != nullptr ? SelectedControl()->Link : nullptr;
    const bool wasMouseSelected = SelectedControl() != nullptr && SelectedControl()->MouseSelected;
    DestroyControls();
    CreateControls();
    CalcControlsPositions();
    if (selectedLink != nullptr && selectedLink->Control() != nullptr) {
        selectedLink->Control()->MouseSelected = wasMouseSelected;
        SetSelectedControl(selectedLink->Control());
    }
    update();
}

PlainBarControl::Measured PlainBarControl::Measure() {
    Measured m;
    TuxBarItemLinks& links = ItemLinks();
    for (int i = 0; i < links.VisibleCount(); ++i) {
        TuxBarItemLink* l = links.VisibleItems(i);
        TuxBarItemControl* c = l->Control();
        if (c == nullptr) continue;
        BarLayoutLink out;
        out.Width = c->GetRealWidth();
        out.Height = c->GetRealHeight();
        out.BeginGroup = l->BeginGroup();
        out.Align = c->EffectiveAlign();
        out.MinLength = IsVerticalToolbar() ? c->GetMinHeight() : c->GetMinWidth();
        out.RowBreak = c->RowBreak;
        m.Layout.push_back(out);
        m.Links.push_back(l);
    }
    m.Bar.DockingStyle = DockingStyle;
    m.Bar.MultiLine = MultiLine;
    m.Bar.ClientWidth = width();
    m.Bar.ClientHeight = height();
    m.Bar.MarkExists = MarkExists();
    m.Bar.SeparatorSize = GetSeparatorSize();
    m.Bar.EmptyBarWidth = BarManager().DefaultButtonWidth();
    m.Bar.EmptyBarHeight = BarManager().DefaultButtonHeight();
    return m;
}

void PlainBarControl::Apply(const Measured& M) {
    ItemLinks().ClearItemRects();
    const bool vertical = IsVerticalToolbar();
    for (std::size_t i = 0; i < M.Links.size(); ++i) {
        TuxBarItemLink* l = M.Links[i];
        const BarLayoutLink& out = M.Layout[i];
        l->ItemRect = out.Rect;
        TuxBarItemControl* c = l->Control();
        c->RowBreak = out.RowBreak;
        c->LastInRow = out.LastInRow;
        c->BeginGroupRect = {};
        if (out.BeginGroup && !RectEmpty(out.Rect) && i > 0) {
            const TRect r = out.Rect;
            const int sep = GetSeparatorSize();
            const bool rowStart = M.Layout[i - 1].LastInRow;
            if (rowStart) {
                c->BeginGroupRect = vertical ? TRect{r.Right, 0, r.Right + sep, height()}
                                             : TRect{0, r.Top - sep, width(), r.Top};
            } else {
                c->BeginGroupRect = vertical ? TRect{r.Left, r.Top - sep, r.Right, r.Top}
                                             : TRect{r.Left - sep, r.Top, r.Left, r.Bottom};
            }
        }
    }
}

void PlainBarControl::CalcControlsPositions() {
    Measured m = Measure();
    qv::CalcControlsPositions(m.Bar, m.Layout);
    Apply(m);
}

QSize PlainBarControl::BarSize(int FloatWidth) {
    Measured m = Measure();
    qv::BarSize size;
    if (DockingStyle == BarDock::None) {
        size = CalcSizeForWidth(m.Bar, m.Layout, DockingStyle, FloatWidth > 0 ? FloatWidth : CalcMaxWidth(m.Bar, m.Layout, DockingStyle));
    } else if (IsVerticalToolbar()) {
        size = CalcSizeForHeight(m.Bar, m.Layout, DockingStyle, CalcMaxHeight(m.Bar, m.Layout, DockingStyle));
    } else {
        size = CalcSizeForWidth(m.Bar, m.Layout, DockingStyle, CalcMaxWidth(m.Bar, m.Layout, DockingStyle));
    }
    // Keep the row breaks the size question decided.
    for (std::size_t i = 0; i < m.Links.size(); ++i) m.Links[i]->Control()->RowBreak = m.Layout[i].RowBreak;
    return QSize(size.Width, size.Height);
}

void PlainBarControl::AdjustBarSize(int FloatWidth) {
    DestroyControls();
    CreateControls();
    CalcDrawingConsts();
    const QSize s = BarSize(FloatWidth);
    resize(s);
    CalcControlsPositions();
    update();
}

void PlainBarControl::ExtraKey(int& Key) {
    const std::weak_ptr<const char> self = Lifetime();
    if (Key == barkey::Return) {
        TuxBarItemControl* c = SelectedControl();
        if (c != nullptr && c->HasSubMenu() && c->GetEnabled()) DropDownMode = true;
        if (c != nullptr && c->GetEnabled()) c->Press();
    } else if (Key == barkey::Up || Key == barkey::Down) {
        // Up and Down (turned keys on a vertical bar) open a selected sub-menu as Enter does.
        TuxBarItemControl* c = SelectedControl();
        if (c != nullptr && c->HasSubMenu() && c->GetEnabled()) {
            DropDownMode = true;
            c->Press();
        }
    } else if (Key == barkey::Escape) {
        Key = 0;
        HideAll();
    }
    (void)self;
}

void PlainBarControl::BeforeLeftPress(TuxBarItemControl* Control) {
    // A click enters menu mode on the control; a click beside every control leaves it.
    if (Control == nullptr) {
        if (Active()) HideAll();
        return;
    }
    if (!Active()) {
        SelectControl(Control);
        SetActive(true);
        // The press opens the title's menu at once.
        DropDownMode = true;
        return;
    }
    // A click on the selected sub-menu title whose menu is open closes the menus and leaves menu
    // mode: the chain ends, the same click does not open the menu again, and the window's keys
    // and shortcuts work at once.
    if (Control == SelectedControl() && Control->HasSubMenu() && OpenedSubMenu != nullptr) {
        HideAll();
        return;
    }
    // In menu mode a press on a title opens its menu at once, whether the mouse only lit it
    // (menu mode by Alt or F10, or after Escape) or it is another title than the selected one.
    if (Control != SelectedControl()) {
        DropDownMode = false;
        SelectControl(Control);
    }
    DropDownMode = true;
}

}  // namespace qv

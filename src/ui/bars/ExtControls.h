#pragma once
// The windows of the tree-view and image combos, the spin edit, the progress item and the
// control container: each link's control paints what the rules in bars/BarTreeImageCombos and
// bars/BarSpinProgressItems lay out. The tree-view combo drops a QTreeWidget in a sizable
// frameless window; the container re-parents a widget of the form into a host widget on the bar
// and follows its size through an event filter.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "bars/BarSpinProgressItems.h"
#include "bars/BarTreeImageCombos.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/DropDownWindow.h"
#include "ui/bars/EditControl.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

// ---------------------------------------------------------------- tree-view combo

// The drop-down of a tree-view combo: the tree in a drop-down window that never takes the focus
// (the editor keeps it and hands the navigation keys over), with the grip bar when resizable.
// The tree keeps the size the user gives it for the next time.
class BarTreeDropDown : public BarDropDownWindow {
    Q_OBJECT
public:
    BarTreeDropDown(TuxBarTreeView& Tree, bool Sizable, bool Flat);
    // Opens under the editor (screen rectangle) at the tree's size.
    void Open(const QRect& Editor);
    QTreeWidget* TreeWidget() const { return widget_; }
    // The widget item of a node and back.
    QTreeWidgetItem* ItemOf(const TuxBarTreeNode* Node) const;
    TuxBarTreeNode* NodeOf(QTreeWidgetItem* Item) const;
    // Navigation keys from the editor (Enter chooses).
    void NavigationKey(int Key);

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    TuxBarTreeView* tree_;
    QTreeWidget* widget_;
    bool filling_ = false;
    bool opened_ = false;
};

// Fills a QTreeWidget with the nodes of a tree (texts, images, expansion, selection).
void FillTreeWidget(QTreeWidget& Widget, const TuxBarTreeView& Tree);

class TuxBarTreeViewComboControl : public TCustomuxBarComboControl {
public:
    explicit TuxBarTreeViewComboControl(TuxBarItemLink& ALink);
    ~TuxBarTreeViewComboControl() override;
    TuxBarTreeViewCombo* TreeCombo() const;
    BarTreeDropDown* DropDown() const { return dropDown_; }

    void BeforeDropDown() override;
    void ListOpened() override;
    void ListClosed() override;
    bool EditorKeyPress(int Key, BarShiftState Shift, bool CtrlEnter) override;
    void SetFocused(bool Value) override;
    int GetHeight() const override;

protected:
    void PaintInterior(QPainter& Painter, const QRect& Inside, bool Enabled) override;

private:
    QPointer<BarTreeDropDown> dropDown_;
};

// ---------------------------------------------------------------- image combo

class TuxBarImageComboControl : public TuxBarComboControl {
public:
    explicit TuxBarImageComboControl(TuxBarItemLink& ALink);
    TuxBarImageCombo* ImageCombo() const;
    int GetHeight() const override;

protected:
    void DrawItem(QPainter& Painter, int Index, const QRect& R, bool Selected, bool InLink) override;
};

// ---------------------------------------------------------------- spin edit

class TuxBarSpinEditControl : public TuxBarEditControl {
public:
    explicit TuxBarSpinEditControl(TuxBarItemLink& ALink);
    ~TuxBarSpinEditControl() override;
    TuxBarSpinEdit* SpinEdit() const;
    BarSpinEditRepeat& Repeat() const { return *repeat_; }

    void ControlEnter(bool ByMouse) override;
    void ControlClick(bool ByMouse) override;
    void Deactivate(bool Immediately) override;
    // Losing the focus ends a repeat.
    void SetFocused(bool Value) override;
    bool EditorKeyPress(int Key, BarShiftState Shift, bool CtrlEnter) override;
    // A press on the spin buttons of the bar window (its event filter).
    bool BarMouse(QEvent* Event);

protected:
    int ButtonWidth() const override;
    void PaintButton(QPainter& Painter, TRect Button, bool Selected, bool Enabled) override;

private:
    std::unique_ptr<BarTimers> ownTimers_;
    std::unique_ptr<BarSpinEditRepeat> repeat_;
    std::unique_ptr<QObject> barFilter_, editFilter_;
};

// ---------------------------------------------------------------- progress item

class TuxBarProgressControl : public TuxBarItemControl, public TuxBarProgressControlEvents {
public:
    explicit TuxBarProgressControl(TuxBarItemLink& ALink);
    TuxBarProgressItem* Progress() const;
    int GetWidth() const override;
    int GetHeight() const override;
    bool CanExecute() const override { return false; }
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override;
    void InvalidateBar() override;
    // The bar's rectangle in the bar window at the last paint.
    TRect BarRect;

private:
    BarItemPlace Place() const;
    bool Rotated() const;
};

// ---------------------------------------------------------------- control container

// A widget of the form lent to a container item: a host widget on the bar holds it, and an event
// filter reports its new sizes and its end to the item.
class QtHostedControl : public QObject, public BarHostedControl {
public:
    explicit QtHostedControl(QWidget& Widget);
    ~QtHostedControl() override;
    QWidget* Widget() const { return widget_; }
    QWidget& Host();
    std::string Name() const override;
    int Width() const override;
    int Height() const override;
    void Hook(TuxBarControlContainerItem* Item) override;
    void Detach() override;
    bool BeingDestroyed() const override { return dying_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QPointer<QWidget> widget_;
    QPointer<QWidget> host_;
    TuxBarControlContainerItem* item_ = nullptr;
    bool dying_ = false;
};

class TuxBarControlContainerControl : public TuxBarItemControl {
public:
    explicit TuxBarControlContainerControl(TuxBarItemLink& ALink);
    ~TuxBarControlContainerControl() override;
    TuxBarControlContainerItem* Container() const;
    ContainerPlace Place() const;
    bool IsHosting() const;
    int GetWidth() const override;
    int GetHeight() const override;
    bool CanExecute() const override { return Place().QuickList; }
    bool CloseMenusOnClick() const override { return Place().QuickList; }
    bool CanPress() const override { return Place().QuickList; }
    bool CanActivate() const override;
    void Paint(BarCanvas& Canvas, TRect R, int PaintType) override;
    void BeforeDestroyParentHandle() override { HideHostedControl(); }
    void PlaceControl();
    void HideHostedControl();

private:
    bool placing_ = false;
};

// ---------------------------------------------------------------- dialogs and registration

// The "Select item" dialogs of the two combos.
class QtBarSelectDialogs : public BarSelectDialogs {
public:
    bool ExecuteTreeSelectDialog(TuxBarTreeViewCombo& Combo, TuxBarTreeView& Tree) override;
    bool ExecuteImageSelectDialog(TuxBarImageCombo& Combo, int& ItemIndex) override;
    // Called with the dialog once it is shown (tests and the showcase answer it).
    std::function<void(QWidget&)> OnShown;
};

// The program's pictures standing for the combos' bitmap resources, as 16 x 16 glyphs (empty for
// a resource it does not know).
BarGlyph QtResourceGlyph(const std::string& Resource);

// Registers the controls of these items with the library.
void RegisterExtControls(BarLibrary& Library);

}  // namespace qv

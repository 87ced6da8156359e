#pragma once
// The window every toolbar and menu of the bar managers is made of: it shows one link
// collection, keeps one item control per visible link, paints them (each clipped to its link),
// and owns what those windows share: the selected (hot) control, keyboard navigation and
// accelerators, presses with the mouse held, hot tracking, hints, the chain of windows open
// together in a menu, the customising gestures, the flat-style brushes and the joint between a
// flat popup and the item that opened it.
//
// A bar window never takes the activation or the keyboard focus: keys reach it through the
// manager's event filter (KeyDown). Any call into item code may close the window; every step
// after one checks that the window (and the control) still live.
#include <QBrush>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "bars/BarControlHost.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLayout.h"
#include "bars/BarRouting.h"

namespace qv {

class BarLibrary;
class TuxBarControl;
class TuxDockRow;

// The drawing constants of a bar window from the size of "0" in its window font and in its item
// font (CalcDrawingConsts).
struct BarDrawingConsts {
    int ItemTextHeight = 0, ArrowSize = 0, ComboButtonWidth = 0, EditHeight = 0;
};
BarDrawingConsts CalcDrawingConstsFrom(int ZeroWidth, int ZeroHeight, int ItemZeroHeight, bool Flat);

// The one-pixel segment of a flat popup's edge that faces the item it was opened from (both
// rectangles in screen coordinates), for the outward (into the item, screen coordinates) or the
// inward segment (on the popup, relative to its top-left corner). Vertical: the shadow runs
// vertically (left or right joints). Empty when the two do not touch.
TRect GetOwnerJointRect(const TRect& ItemRect, const TRect& PopupRect, bool Outward, bool Vertical);
// The rectangles share an edge and overlap along it.
bool OwnerRectAdjacent(const TRect& ItemRect, const TRect& PopupRect);

// The long part of a hint: the text after the first "|", the whole hint when it has none.
std::string LongHintOf(const std::string& Hint);

// A reference to an item control that reads nullptr once the control has gone.
struct BarControlRef {
    TuxBarItemControl* Control = nullptr;
    std::weak_ptr<const char> Life;
    TuxBarItemControl* Get() const { return Life.expired() ? nullptr : Control; }
    void Set(TuxBarItemControl* Value) {
        Control = Value;
        Life = Value != nullptr ? Value->Lifetime() : std::weak_ptr<const char>();
    }
};

class TCustomuxBarControl : public QWidget, public BarControlHost, public BarWindowPort {
    Q_OBJECT
public:
    TCustomuxBarControl(TuxBarManager& Manager, TuxBarItemLinks& Links, QWidget* Parent = nullptr);
    ~TCustomuxBarControl() override;

    TuxBarItemLinks& ItemLinks() const { return *links_; }
    BarLibrary& Library() const;

    // ---- Fields of the window
    TCustomuxBarControl* OpenedSubMenu = nullptr;
    TCustomuxBarControl* ParentBarControl = nullptr;
    TuxBarItemControl* PressedControl = nullptr;
    bool PressedControlHot = false;
    bool ControlsLocked = false;
    const void* DockSite = nullptr;
    BarDock DockingStyle = BarDock::None;
    bool DragPending = false;
    BarPoint DragStartPoint;
    BarPoint LastMousePos{-1, -1};
    bool SkipButtonUp = false;
    int MarkState = 0;
    // Toolbars: menu mode with a menu opened from the bar (by a click, Enter, Up, Down or an
    // accelerator): moving to another sub-menu title opens its menu at once. Without it (menu
    // mode entered by Alt or F10, or kept after Escape closed the menu) the mouse only lights a
    // title and a click on it opens its menu.
    bool DropDownMode = false;
    // The long part of the selected item's hint (LongHintOf); it is the application's hint
    // (the main window's status bar shows it) while the item is selected.
    std::string HintText;
    // Menu chains: the window that headed the chain before this one.
    BarWindowPort* PrevActiveBarControl = nullptr;
    // The whole menus are shown (not only the recently used items); set when a chain starts.
    static inline bool FullMenusShown = false;

    // ---- Hand-overs to the manager's customising and dragging (issues to come fill them)
    std::function<void(TuxBarItemLink&)> OnStartDrag;
    std::function<void(TuxBarItemLink*, BarPoint Screen)> OnCustomizingPopup;
    // The manager's customising selection (a control of any bar window).
    static inline BarControlRef CustomizingSelection;
    // The program's customising windows, for the bar windows that have no hand-over of their own:
    // a link picked up while customising, a right click while customising (the customising popup)
    // and outside it on a toolbar (the toolbars popup).
    static inline std::function<void(TCustomuxBarControl&, TuxBarItemLink&)> LinkDragStarter;
    static inline std::function<void(TCustomuxBarControl&, TuxBarItemLink*, BarPoint Screen)> CustomizingPopupOpener;
    static inline std::function<void(TCustomuxBarControl&, BarPoint Screen)> ToolbarsPopupOpener;

    // ---- The drop mark of a command drag: the window that shows Control paints the I-beam at
    // its near or far side (nullptr: no mark anywhere). Painting it twice erases nothing: the
    // window repaints whenever the mark moves.
    static void SetDropMark(TuxBarItemControl* Control, bool FarSide, bool Vertical);
    static TuxBarItemControl* DropMarkControl() { return dropMark_.Get(); }

    // ---- Operations
    void CreateControls();
    void DestroyControls();
    void CalcDrawingConsts();
    virtual int GetSeparatorSize() const;
    virtual bool LinksCustomizable() const { return IsCustomizing(); }
    virtual bool MarkExists() const { return false; }
    virtual void SetMarkState(int Value) { MarkState = Value; }
    virtual void Rebuild() {}
    virtual bool IsLastControl(const TuxBarItemControl&) const { return false; }
    TRect GetItemRect(const TuxBarItemControl* Control) const;
    bool IsShadowVisible() const;
    bool IsChildBarControl(const TCustomuxBarControl* Window) const;

    QBrush GetBkBrush() const;
    QBrush GetDownBrush() const;
    QBrush GetPressedBrush() const;
    QBrush GetHighlightBrush() const;
    QBrush BrushOf(BarBrush Brush) const;

    void SetActive(bool Value);
    bool Active() const { return active_; }
    void SetSelectedControl(TuxBarItemControl* Control);
    // Sends HintText as a status tip towards the window that shows the application's hints.
    void ShowApplicationHint();
    // The selected item's hint (none without a selection) becomes HintText and is sent.
    void RefreshApplicationHint();
    // Takes the application's hint away while the selection stays (a customising drag left the
    // controls).
    void ClearApplicationHint();
    void HotTrackControl(TuxBarItemControl* Control);
    TuxBarItemControl* ControlAtPos(BarPoint P) const;
    bool IgnoreMouseMove(BarPoint Screen) const;
    void SetDockingStyle(BarDock Value);
    // Double clicks are told apart from two presses (UpdateDoubleClicks): outside the standard
    // style, or while customising.
    bool UsesDoubleClicks() const;
    void SetSizeAllCursor(bool Value);

    // A key going down while a chain is active (Key may be changed or consumed: 0).
    void KeyDown(int& Key, BarShiftState Shift);

    // Where a customising drop at P would go.
    struct Insertion {
        TuxBarItemControl* Control = nullptr;
        bool InSeparator = false, Vertical = false, Before = false;
    };
    virtual Insertion GetInsertionControl(BarPoint P) const;

    // ---- BarControlHost
    TuxBarManager& BarManager() const override { return *manager_; }
    bool IsPopupWindow() const override { return false; }
    int PaintType() const override;
    bool IsVerticalToolbar() const override;
    bool IsCustomizing() const override;
    bool IsActive() const override { return active_; }
    bool FlatItems() const override;
    bool HasOwnerRect() const override;
    int ItemTextHeight() const override { return consts_.ItemTextHeight; }
    int ArrowSize() const override { return consts_.ArrowSize; }
    int EditHeight() const override { return consts_.EditHeight; }
    int ComboButtonWidth() const override { return consts_.ComboButtonWidth; }
    int TextWidth(std::string_view Text) const override;
    int FontPointSize() const override;
    int TextHeight() const override;
    bool HasImage(std::int32_t ImageIndex) const override;
    BarPoint CursorPos() const override;
    bool LeftButtonDown() const override;
    BarPoint ClientToScreen(BarPoint P) const override;
    void RepaintControl(TuxBarItemControl& Control) override;
    void HideAll() override;
    void SelectControl(TuxBarItemControl* Control) override;

    // ---- TuxBarLinksWindow
    bool IsToolbar() const override { return !IsPopupWindow(); }
    bool IsDockedToolbar() const override { return IsToolbar() && DockingStyle != BarDock::None; }
    bool IsVisible() const override { return isVisible(); }
    void Relayout() override;
    void PostRelayout() override;
    bool BeingDestroyed() const override { return destroying_; }
    TuxBarItemControl* SelectedControl() const override { return selected_; }
    void ClearSelection() override;
    TRect ClientRect() const override { return {0, 0, width(), height()}; }

    // ---- BarWindowPort
    TuxBarManager& Manager() const override { return *manager_; }
    void KeyToMenu(bool Down, int Key) override;
    bool SelectedIsEditing() const override;
    bool HasMouseCapture() const override;
    void ReleaseMouseCapture() override;
    void EnterMenuMode() override;
    void CloseChain() override { HideAll(); }
    bool HasParentMenu() const override { return ParentBarControl != nullptr; }

    // The pictures of the items by image index: the image keys of the program's icon set.
    std::vector<std::string> Images;

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

    // What the toolbar and the popup menu add.
    virtual void PaintBackground(QPainter& Painter);
    virtual void PaintSeparator(QPainter& Painter, const TRect& R);
    virtual void DoubleClickControl(TuxBarItemControl& Control);
    // Keys after the common handling (Enter, Escape); the selected control has had its chance.
    virtual void ExtraKey(int& /*Key*/) {}
    // The selection is about to move to another control (a popup menu restarts its expand wait).
    virtual void SelectionMoving() {}
    // A left press on a control before the common handling (a toolbar enters menu mode).
    virtual void BeforeLeftPress(TuxBarItemControl* /*Control*/) {}
    // Turns the window's posted rebuild into a call.
    void QueuedRebuild();
    // Lets go of the links, their controls and the library at once, as the destructor does: a
    // popup that closes inside its own event handler is freed later by the event loop. Nothing
    // of the links may be used afterwards.
    void ReleaseLinks();

    void HandleLeftDown(BarPoint P);
    void HandleRightDown(BarPoint P);
    void HandleMouseMove(BarPoint P);
    void HandleLeftUp(BarPoint P);

private:
    static bool Alive(const std::weak_ptr<const char>& Token) { return !Token.expired(); }
    void PaintCustomizingFrame(QPainter& Painter, const TuxBarItemControl& Control);
    TuxBarItemLink* LinkOf(const TuxBarItemControl* Control) const;

    void PaintDropMark(QPainter& Painter);
    static inline BarControlRef dropMark_;
    static inline bool dropMarkFar_ = false, dropMarkVertical_ = false;

    TuxBarManager* manager_;
    TuxBarItemLinks* links_;
    TuxBarItemControl* selected_ = nullptr;
    TuxBarItemLink* draggedLink_ = nullptr;
    BarDrawingConsts consts_;
    bool active_ = false;
    bool destroying_ = false;
    bool rebuildPosted_ = false;
    Qt::MouseButtons buttons_;
    BarPoint cursor_{-100000, -100000};  // the mouse in client coordinates, from the last event
};

// A dock site's row of docked toolbars, and one toolbar's place in it.
class TuxDockCol {
public:
    TuxDockCol(TuxDockRow& Row, QWidget* BarControl) : row_(&Row), barControl_(BarControl) {}
    TuxDockRow& Row() const { return *row_; }
    QWidget* BarControl() const { return barControl_; }
    BarPoint Pos;
    // Stores the bar window's current left and top.
    void UpdatePosition();

private:
    TuxDockRow* row_;
    QWidget* barControl_;
};

class TuxDockRow {
public:
    explicit TuxDockRow(const void* DockSite) : dockSite_(DockSite) {}
    const void* DockSite() const { return dockSite_; }
    int ColCount() const { return static_cast<int>(cols_.size()); }
    TuxDockCol& Cols(int Index) const { return *cols_.at(static_cast<std::size_t>(Index)); }
    TuxDockCol& AddCol(QWidget* BarControl);
    void RemoveCol(int Index);

private:
    const void* dockSite_;
    std::vector<std::unique_ptr<TuxDockCol>> cols_;
};

}  // namespace qv

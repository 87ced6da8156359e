#pragma once
// The window of one toolbar (TuxBar): docked as a child of its dock site's widget, or floating as
// a frameless tool window that never takes the activation. The window is two widgets: the frame
// (TuxBarFrame: the floating bar's border and caption with its close button and mark, a docked
// bar's border and drag handle, a status bar's top line and size grip), which is the widget moved
// between the dock site and the top level, and inside it the links (TuxBarControl, a bar window).
// The frame is painted, hit-tested, moved and sized by our own mouse handling; the close button
// and the sizing run as states of the frame with the mouse grabbed.
//
// The bar owns its window through TuxBarQtWindow (the model's TuxBarWindow). Whatever may free
// the window (closing the bar, toggling its docking) is queued on the event loop, so no window is
// deleted inside its own event handling.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "bars/BarDrag.h"
#include "bars/BarFrame.h"
#include "bars/Bars.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/PlainBarControl.h"

class QMdiArea;

namespace qv {

class TuxBarFrame;
class TuxBarQtWindow;

class TuxBarControl : public PlainBarControl {
    Q_OBJECT
public:
    TuxBarControl(TuxBar& Bar, TuxBarFrame& Frame);

    TuxBar& Bar() const { return *bar_; }
    TuxBarFrame& Frame() const { return *frame_; }
    // The bar's window goes while its frame waits for deletion: the links are let go at once.
    using PlainBarControl::ReleaseLinks;

    // ---- Fields of the toolbar window
    // The widget that had the focus when menu mode began; it gets it back at the end.
    QPointer<QWidget> SavedFocus;
    bool HasCaption = true;
    // The links did not all fit (an item aligned centre, right or client was followed by links,
    // or the dock site truncated the window): the mark shows a chevron.
    bool HasHiddenLinks = false;
    // The main menu bar's MDI area, whose maximised child gets system buttons.
    QPointer<QMdiArea> MdiArea;

    // ---- Overridden rules of the bar window
    int GetSeparatorSize() const override;
    bool LinksCustomizable() const override;
    bool MarkExists() const override;
    void SetMarkState(int Value) override;
    bool IsLastControl(const TuxBarItemControl& Control) const override;
    void Rebuild() override;
    void HideAll() override;
    void EnterMenuMode() override { EnterMenuMode(nullptr); }

    void EnterMenuMode(TuxBarItemControl* Control);
    void LeaveMenuMode();
    // The mark was pressed (Pressed) or returned from its pressed state: the program's
    // quick-customise popup opens and closes with it.
    static inline std::function<void(TuxBarControl&, bool Pressed)> MarkPressWatcher;

    // The rows the links of a floating bar now take (1 when docked or without links).
    int RowCount() const;
    // Set during a rebuild for new link sizes: a floating bar then takes the narrowest width
    // that keeps its links in this many rows, instead of keeping its width (0: keep the width).
    int KeepRows = 0;

    // ---- Sizes of the links alone (no frame) for a docking style
    qv::BarSize LinksSizeForWidth(TuxBarDockingStyle Style, int Width);
    qv::BarSize LinksSizeForHeight(TuxBarDockingStyle Style, int Height);
    int LinksMin(TuxBarDockingStyle Style, bool Width);
    int LinksMax(TuxBarDockingStyle Style, bool Width);
    qv::BarSize WindowSizeFor(TuxBarDockingStyle Style);
    // The mark of a docked bar in client coordinates (empty when there is none).
    TRect DockedMark() const;
    // The maximised MDI child shows three system buttons on the main menu bar.
    bool ShowsMDIButtons() const;
    // The three system buttons (minimise, restore, close) in client coordinates.
    std::array<TRect, 3> SystemButtonRects() const;
    // Places the links in the current client size (HasHiddenLinks follows).
    void LayoutLinks();

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    // Measures the controls as they are laid out for Style.
    Measured MeasureFor(TuxBarDockingStyle Style);
    // The row breaks and the count of recent links of a size question about the current place.
    void TakeSizeQuestion(const Measured& M);
    bool InDragArea(BarPoint P) const;
    void SyncBarOptions();

    TuxBar* bar_;
    TuxBarFrame* frame_;
    // Watches a hot caption mark (MarkTimer).
    QTimer markTimer_;
    int pressedSystemButton_ = -1;
    bool systemButtonHot_ = false;
    // The last layout found an aligned link followed by more (the dock site's truncation is the
    // window's own flag, read as it stands).
    bool layoutHiddenLinks_ = false;
};

class TuxBarFrame : public QWidget {
    Q_OBJECT
public:
    TuxBarFrame(TuxBar& Bar, TuxBarQtWindow& Window);
    ~TuxBarFrame() override;

    TuxBar& Bar() const { return *bar_; }
    TuxBarControl& Control() const { return *control_; }
    TuxBarQtWindow* Window() const { return window_; }
    void Detach() { window_ = nullptr; }

    // Caption close button: 0 normal, 1 hot, 2 pressed.
    int CloseButtonState = 0;
    // The area under the last press or move: 0 none, 1 mark, 2 drag area, 20 close button.
    int LastHitArea = 0;
    // Raised while the window is placed by the model: its place is not stored meanwhile.
    int UpdateLock = 0;
    // How deep the frame and its links are in handling events: a window the bar lets go
    // meanwhile is deleted once the handling is over.
    int EventDepth = 0;

    BarFrameInsets Insets() const;
    TRect ClientRect() const;
    // Places the links inside the frame.
    void PlaceControl();
    // What lies under a point of the frame (window coordinates).
    BarHitArea HitTest(BarPoint P) const;
    // The model's place of the window follows the widget (after our own moves and sizes).
    void StorePosition();

    // A press on the drag area starts dragging the bar (Cursor on the screen).
    void StartDrag(BarPoint Cursor);
    // Docked and floating swap (queued).
    void ToggleDockingLater();
    bool DragActive() const { return drag_ != nullptr && drag_->Active(); }
    void DragMove(BarPoint Cursor);
    void DragRelease();
    // The widget moved between the dock site and the top level during a drag: grab again.
    void RegrabAfterMove();

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;

private:
    enum class Mode { Idle, CloseButton, Sizing, Dragging, FormSizing };
    void PaintFloating(QPainter& P);
    void PaintDocked(QPainter& P);
    void SetCloseButtonState(int Value);
    void EndDrag();

    TuxBar* bar_;
    TuxBarQtWindow* window_;
    TuxBarControl* control_;
    Mode mode_ = Mode::Idle;
    BarFrameEdge sizingEdge_ = BarFrameEdge::None;
    BarPoint sizingStart_;
    TRect sizingBounds_;
    bool ctrlDown_ = false;
    BarTimers timers_;
    std::unique_ptr<BarDragLoop> drag_;
    // The size grip of a docked status bar: the form's size and the cursor when it was pressed.
    bool OverSizeGrip(QPoint P) const;
    QPoint formSizingStart_;
    QSize formSizingSize_;
};

// The model's window of a bar, made by the bars' WindowMaker: owns the frame widget.
class TuxBarQtWindow : public TuxBarWindow {
public:
    // SiteWidget answers the widget of a dock site; Owner is the form floating bars belong to.
    TuxBarQtWindow(TuxBar& Bar, std::function<QWidget*(TuxDockControl*)> SiteWidget, QWidget* Owner);
    ~TuxBarQtWindow() override;

    TuxBarFrame* Frame() const { return frame_; }
    TuxBarControl* Control() const { return frame_ != nullptr ? &frame_->Control() : nullptr; }
    // At the start of a drag: the cursor's offset from the left, the width, the offset from the
    // top and the height (DragGrabPoint).
    int DragGrabPoint[4] = {0, 0, 0, 0};

    void Rebuild() override;
    void DropSelection() override;
    void RecalcFrame() override;
    void SizesChanged() override;
    void UpdateCaption() override;
    void FontChanged() override;
    void MoveToDockSite(TuxBarDockingStyle Style, TuxDockControl* Site) override;
    void SetDockingStyle(TuxBarDockingStyle Style) override;
    qv::BarSize CalcSizeForDockingStyle(TuxBarDockingStyle Style) override;
    BarPoint GetDragGrabPoint(TuxBarDockingStyle Style) override;
    void ApplyBounds() override;
    void ShowNoActivate() override;
    void HideWindow() override;
    int CalcMinWidth(TuxBarDockingStyle Style) override;
    int CalcMinHeight(TuxBarDockingStyle Style) override;
    int CalcMaxWidth(TuxBarDockingStyle Style) override;
    int CalcMaxHeight(TuxBarDockingStyle Style) override;
    qv::BarSize CalcSizeForWidth(int Width) override;
    qv::BarSize CalcSizeForHeight(int Height) override;
    bool MarkExists() const override;
    void CalcControlsPositions() override;
    // The frame's bottom edge lies on the bottom of its parent's client area, that parent's on
    // its own parent's and so on, up to the top-level window or the form of an MDI child.
    bool BottomChainAligned() const override;
    // The frame widget went with its parent (a dock site's widget): the bar becomes invisible
    // (queued), so that it can be shown again.
    void FrameGone();

private:
    std::function<QWidget*(TuxDockControl*)> siteWidget_;
    QPointer<QWidget> owner_;
    QPointer<TuxBarFrame> frame_;
    // Lives as long as this window: calls queued for it are dropped once it has gone.
    std::unique_ptr<QObject> guard_;
};

// Makes Qt windows for the manager's bars from now on.
void InstallToolbarWindows(TuxBarManager& Manager, std::function<QWidget*(TuxDockControl*)> SiteWidget,
                           QWidget* Owner = nullptr);

// The window of a visible bar, nullptr when it has none (or not a Qt one).
TuxBarQtWindow* ToolbarWindowOf(const TuxBar& Bar);

}  // namespace qv

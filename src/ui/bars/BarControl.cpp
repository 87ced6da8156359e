/*
 * Turns a list of item links into a live bar window, toolbar or popup menu: it holds their
 * controls, selects and presses them by mouse and keyboard, and paints them on a Qt canvas. Qt
 * events first pass a filter that keeps the mouse inside the open menu chain; the handlers then
 * record cursor and buttons and go on to selection, activation or click. The windows share the
 * library's ActiveBarWindow, the head of that chain, and the customising selection. Calls into a
 * control can close or destroy the window or its controls, so handlers take a Lifetime() token
 * first and stop when Alive() fails. ReleaseLinks must run while the link list still exists,
 * because it destroys the controls through it.
 */
#include "ui/bars/BarControl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>
#include <algorithm>

#include "bars/BarButtons.h"
#include "bars/BarHints.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/ButtonControl.h"
#include "bars/Customizing.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/PopupDeletion.h"
#include "ui/bars/QtBarCanvas.h"
#include "ui/bars/QtBarConversions.h"
#include "ui/bars/TextWidths.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// The flat brushes of the manager from the palette: dark edge, light face (the background) and
// three blends (checked, pressed, selected).
std::array<BarRgb, 5> FlatColours(const QPalette& P) {
    // The brush getters pick from this array by position: 0 is the frame, 1 the bar, 2 checked, 3
    // pressed, 4 selected. A changed order here has to be followed there. The array is worked out
    // anew on each call, so a new palette shows at the next paint.
    return FlatBarColours(RgbOf(P.color(QPalette::Button)), RgbOf(P.color(QPalette::Highlight)),
                          RgbOf(P.color(QPalette::Base)), RgbOf(P.color(QPalette::Dark)));
}

// The 8 x 8 checker pattern of button face and button highlight.
QBrush PaletteCheckerBrush(const QPalette& P) {
    QImage image(8, 8, QImage::Format_RGB32);
    // Pixels whose x and y are both even or both odd take the button colour: (0,0) and (1,1) do,
    // (1,0) does not. The even tile size lets the pattern run on without a seam where the brush
    // repeats.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixelColor(x, y, (x % 2) == (y % 2) ? P.color(QPalette::Button) : P.color(QPalette::Light));
    return QBrush(image);
}

}  // namespace

// Derives the sizes from the measured font. With ZeroWidth 7, both heights 15 and Flat set: text
// height 21, arrow max(21 / 5, 4) = 4, combo button 13, edit height 22. The arrow grows past 4
// only from a text height of 25 on.
BarDrawingConsts CalcDrawingConstsFrom(int ZeroWidth, int ZeroHeight, int ItemZeroHeight, bool Flat) {
    BarDrawingConsts c;
    c.ItemTextHeight = ZeroHeight + 6;
    c.ArrowSize = std::max(c.ItemTextHeight / 5, 4);
    c.ComboButtonWidth = 2 * ZeroWidth - 1;
    c.EditHeight = ItemZeroHeight + 6 + (Flat ? 1 : 0);
    return c;
}

// True when the two rectangles share an edge exactly and overlap along it. A gap or an overlap of
// one pixel fails the equality, and rectangles that touch only at a corner fail the strict overlap
// test. Item {10,0,60,20} and popup {10,20,200,300} are adjacent, since 20 == 20 and their x
// ranges overlap.
bool OwnerRectAdjacent(const TRect& I, const TRect& P) {
    const bool overlapX = I.Left < P.Right && P.Left < I.Right;
    const bool overlapY = I.Top < P.Bottom && P.Top < I.Bottom;
    return ((I.Bottom == P.Top || I.Top == P.Bottom) && overlapX) ||
           ((I.Right == P.Left || I.Left == P.Right) && overlapY);
}

// Finds the one pixel strip where a popup meets the item it opened from. For item {10,0,60,20} and
// popup {10,20,200,300} the inward strip is {1,0,49,1} in the popup's coordinates, and the outward
// one is {11,19,59,20} in the coordinates of the arguments, the item's last row. Rectangles that
// do not touch give an empty result.
TRect GetOwnerJointRect(const TRect& ItemRect, const TRect& PopupRect, bool Outward, bool Vertical) {
    if (!OwnerRectAdjacent(ItemRect, PopupRect)) return {};
    auto relative = [&](TRect R) {
        return TRect{R.Left - PopupRect.Left, R.Top - PopupRect.Top, R.Right - PopupRect.Left,
                     R.Bottom - PopupRect.Top};
    };
    auto transpose = [](TRect R) { return TRect{R.Top, R.Left, R.Bottom, R.Right}; };
    TRect item = relative(ItemRect);
    TRect popup = relative(PopupRect);
    // A popup beside its item is the same problem with the axes swapped, so the rectangles are
    // transposed here, handled as one above the other, and the result is transposed back before
    // the offset is added.
    if (Vertical) {
        item = transpose(item);
        popup = transpose(popup);
    }
    TRect r;
    // The strip starts as the popup's own edge row: its first row when it lies below the item, its
    // last row when it lies above.
    if (popup.Top == item.Bottom) r = {0, popup.Top, 0, popup.Top + 1};
    else r = {0, popup.Bottom - 1, 0, popup.Bottom};
    if (Outward) {
        // Moves the strip one pixel out of the popup towards the item: up for a popup below, down
        // for a popup above.
        const int into = popup.Top == item.Bottom ? -1 : 1;
        r.Top += into;
        r.Bottom += into;
    }
    // The strip stays one pixel inside both rectangles at each end, so the corner pixels of their
    // frames are left alone.
    r.Left = std::max(item.Left + 1, popup.Left + 1);
    r.Right = std::min(item.Right - 1, popup.Right - 1);
    if (Vertical) r = transpose(r);
    if (Outward) r = {r.Left + PopupRect.Left, r.Top + PopupRect.Top, r.Right + PopupRect.Left, r.Bottom + PopupRect.Top};
    return r;
}

// ---------------------------------------------------------------- life

TCustomuxBarControl::TCustomuxBarControl(TuxBarManager& Manager, TuxBarItemLinks& Links, QWidget* Parent)
    : QWidget(Parent), manager_(&Manager), links_(&Links) {
    Library().AddBarControl(this);
    // Clicking a bar window never activates it or takes the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    if (Parent == nullptr) setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setMouseTracking(true);
    // PaintBackground fills the whole window at each paint, so Qt need not erase it first.
    setAutoFillBackground(false);
    // While a manager customises, the mouse still reaches its bar windows (and nothing else of
    // its forms).
    BarEventFilter::MarkAsBarWindow(*this);
    setVisible(false);
    setGeometry(100, 100, 50, 30);
    // The list points back to its window from here on; ReleaseLinks takes the pointer away again.
    links_->SetBarControl(this);
    CalcDrawingConsts();
}

// ReleaseLinks returns at once when the links are already gone, so an earlier explicit call does
// no harm.
TCustomuxBarControl::~TCustomuxBarControl() { ReleaseLinks(); }

// Cuts the window off from its links, the library and the shared selection. Deactivation comes
// first, while controls and lifetime tokens are still valid; the pointers to this window are
// dropped after that. A second call finds links_ null and does nothing.
void TCustomuxBarControl::ReleaseLinks() {
    if (links_ == nullptr) return;
    // HideAll also closes the parents up the chain. A popup that goes away must not take its
    // parent menus with it, so it only deactivates itself.
    if (IsToolbar()) HideAll();
    else SetActive(false);
    // From here on RepaintControl, Relayout and PostRelayout do nothing, and handlers still
    // running further up the stack see their token expired and return.
    destroying_ = true;
    EndLifetime();
    if (TuxBarItemControl* c = CustomizingSelection.Get(); c != nullptr && c->Parent == this) CustomizingSelection.Set(nullptr);
    if (QWidget::mouseGrabber() == this) releaseMouse();
    DestroyControls();
    // The list may have been given to another window meanwhile, whose pointer must stay.
    if (links_->BarControl() == this) links_->SetBarControl(nullptr);
    BarLibrary& lib = Library();
    if (lib.ActiveBarWindow == this) lib.ActiveBarWindow = nullptr;
    lib.RemoveBarControl(this);
    links_ = nullptr;
}

BarLibrary& TCustomuxBarControl::Library() const { return manager_->Library(); }

// Links that are hidden, or whose item is missing or hidden, get no control here. The loops over
// the links therefore test Control() for null.
void TCustomuxBarControl::CreateControls() {
    for (int i = 0; i < links_->Count(); ++i) {
        TuxBarItemLink* l = (*links_)[i];
        if (l->Item() != nullptr && l->Item()->ActuallyVisible() && l->Visible()) l->CreateControl();
    }
}

// Drops selection and pressed control before the controls go, since both are plain pointers that
// would dangle. The lock keeps repaints and rebuilds out meanwhile and goes back to its former
// value, not to false, so a caller that already held it keeps it.
void TCustomuxBarControl::DestroyControls() {
    const bool saved = ControlsLocked;
    ControlsLocked = true;
    selected_ = nullptr;
    PressedControl = nullptr;
    for (int i = 0; i < links_->Count(); ++i) (*links_)[i]->DestroyControl();
    ControlsLocked = saved;
}

// Depends on the font and on the manager's flat style. Both metrics come from the same font, so
// ItemTextHeight and EditHeight differ only by the extra pixel of the flat style.
void TCustomuxBarControl::CalcDrawingConsts() {
    const QFontMetrics window(font());
    const QFontMetrics item(font());
    consts_ = CalcDrawingConstsFrom(window.horizontalAdvance(QLatin1Char('0')), window.height(), item.height(),
                                    manager_->IsFlat());
}

// The flat test comes first, so popups of a flat manager get 5 as well, not 10.
int TCustomuxBarControl::GetSeparatorSize() const {
    if (manager_->IsFlat()) return 5;
    return IsPopupWindow() ? 10 : 6;
}

TuxBarItemLink* TCustomuxBarControl::LinkOf(const TuxBarItemControl* Control) const {
    return Control != nullptr ? Control->Link : nullptr;
}

// A null control or one without a link gives an empty rectangle, which callers test with RectEmpty
// instead of checking the pointer.
TRect TCustomuxBarControl::GetItemRect(const TuxBarItemControl* Control) const {
    const TuxBarItemLink* l = LinkOf(Control);
    return l != nullptr ? l->ItemRect : TRect{};
}

bool TCustomuxBarControl::IsShadowVisible() const {
    return manager_->IsFlat() && DockingStyle == BarDock::None && isVisible();
}

// Walks from Window up its parents looking for this one. A window counts as its own child, and
// null gives false. The mouse filter in event() relies on both.
bool TCustomuxBarControl::IsChildBarControl(const TCustomuxBarControl* Window) const {
    for (const TCustomuxBarControl* w = Window; w != nullptr; w = w->ParentBarControl)
        if (w == this) return true;
    return false;
}

// ---------------------------------------------------------------- brushes and metrics

QBrush TCustomuxBarControl::GetBkBrush() const {
    if (manager_->IsFlat()) return ColourOf(FlatColours(palette())[1]);
    return palette().brush(QPalette::Button);
}

QBrush TCustomuxBarControl::GetDownBrush() const {
    if (manager_->IsFlat()) return ColourOf(FlatColours(palette())[2]);
    return PaletteCheckerBrush(palette());
}

QBrush TCustomuxBarControl::GetPressedBrush() const {
    if (manager_->IsFlat()) return ColourOf(FlatColours(palette())[3]);
    return palette().brush(QPalette::Button);
}

QBrush TCustomuxBarControl::GetHighlightBrush() const {
    if (manager_->IsFlat()) return ColourOf(FlatColours(palette())[4]);
    return palette().brush(QPalette::Highlight);
}

// The return after the switch catches a value outside the enumeration, which C++ allows a cast to
// produce.
QBrush TCustomuxBarControl::BrushOf(BarBrush Brush) const {
    switch (Brush) {
        case BarBrush::Bar: return GetBkBrush();
        case BarBrush::ButtonFace: return palette().brush(QPalette::Button);
        case BarBrush::Down: return GetDownBrush();
        case BarBrush::Pressed: return GetPressedBrush();
        case BarBrush::Highlight: return GetHighlightBrush();
        case BarBrush::GlyphColumn: return palette().brush(QPalette::Button);
        case BarBrush::ButtonShadow: return palette().brush(QPalette::Dark);
        case BarBrush::FlatFrame: return ColourOf(FlatColours(palette())[0]);
    }
    return GetBkBrush();
}

int TCustomuxBarControl::PaintType() const { return IsPopupWindow() ? ptMenu : ptHorizontal; }

bool TCustomuxBarControl::IsVerticalToolbar() const {
    return IsToolbar() && (DockingStyle == BarDock::Left || DockingStyle == BarDock::Right);
}

bool TCustomuxBarControl::IsCustomizing() const { return manager_->IsCustomizingOrDesigning(); }

// Popups are left out even under a flat manager; HasOwnerRect follows the same answer.
bool TCustomuxBarControl::FlatItems() const { return !IsPopupWindow() && manager_->IsFlat(); }

bool TCustomuxBarControl::HasOwnerRect() const { return FlatItems(); }

int TCustomuxBarControl::TextWidth(std::string_view Text) const { return MeasuredTextWidth(font(), Text); }

int TCustomuxBarControl::TextHeight() const { return QFontMetrics(font()).height(); }

// Qt reports -1 for a font whose size was set in pixels; QFontInfo then gives the point size of
// the font really used.
int TCustomuxBarControl::FontPointSize() const {
    const int points = font().pointSize();
    return points > 0 ? points : QFontInfo(font()).pointSize();
}

// A negative or too large index and an empty entry in Images all count as no image.
bool TCustomuxBarControl::HasImage(std::int32_t ImageIndex) const {
    return ImageIndex >= 0 && ImageIndex < static_cast<std::int32_t>(Images.size()) &&
           !Images[static_cast<std::size_t>(ImageIndex)].empty();
}

// The position recorded by the last mouse event, not the live cursor. After the mouse has left, it
// lies far outside the window, so it hits no control.
BarPoint TCustomuxBarControl::CursorPos() const { return cursor_; }

bool TCustomuxBarControl::LeftButtonDown() const { return (buttons_ & Qt::LeftButton) != 0; }

BarPoint TCustomuxBarControl::ClientToScreen(BarPoint P) const {
    const QPoint g = mapToGlobal(QPoint(P.X, P.Y));
    return {g.x(), g.y()};
}

// Only recalculates the drawing sizes; it starts no rebuild, so item rectangles keep their old
// values until one runs.
void TCustomuxBarControl::SetDockingStyle(BarDock Value) {
    if (Value == DockingStyle) return;
    DockingStyle = Value;
    CalcDrawingConsts();
}

// ---------------------------------------------------------------- repainting and rebuilding

void TCustomuxBarControl::RepaintControl(TuxBarItemControl& Control) {
    // A control that has not been laid out has an empty rectangle and needs no paint. update()
    // only queues the painting, so state changed after this call, in the same handler, still
    // shows.
    if (ControlsLocked || destroying_) return;
    const TRect r = GetItemRect(&Control);
    if (!RectEmpty(r)) update(ToQRect(r));
}

void TCustomuxBarControl::Relayout() {
    // A request made under the lock is dropped, not kept for later. Code that holds ControlsLocked
    // has to ask again once it lets go.
    if (ControlsLocked || destroying_) return;
    Rebuild();
}

void TCustomuxBarControl::PostRelayout() {
    // The posted rebuild: one queued call however often the links ask before it runs.
    if (rebuildPosted_ || destroying_) return;
    rebuildPosted_ = true;
    // The call is queued with this window as its receiver, so Qt discards it if the window is
    // destroyed first.
    QMetaObject::invokeMethod(this, &TCustomuxBarControl::QueuedRebuild, Qt::QueuedConnection);
}

void TCustomuxBarControl::QueuedRebuild() {
    // Cleared before the rebuild, so that a request made while it runs can post the next one.
    rebuildPosted_ = false;
    Relayout();
}

// Forgets the selection without calling into the old control, which may already be half destroyed:
// its address is only compared. The whole window is repainted, because asking such a control for
// its rectangle is not allowed here.
void TCustomuxBarControl::ClearSelection() {
    TuxBarItemControl* old = selected_;
    selected_ = nullptr;
    if (old == nullptr) return;
    // The selection may be going away: nothing keeps it.
    if (PressedControl == old) {
        PressedControl = nullptr;
        ReleaseMouseCapture();
    }
    if (CustomizingSelection.Get() == old) CustomizingSelection.Set(nullptr);
    update();
}

// ---------------------------------------------------------------- selection

void TCustomuxBarControl::SetSelectedControl(TuxBarItemControl* Control) {
    // The common last step of selecting: it swaps the pointer, repaints both controls and updates
    // the hints, but opens and closes no menu. SelectControl and HotTrackControl deal with the
    // menus first and then come here. SelectionMoving runs while the old selection is still in
    // place.
    if (Control == selected_) return;
    const std::weak_ptr<const char> self = Lifetime();
    SelectionMoving();
    if (!Alive(self)) return;
    TuxBarItemControl* old = selected_;
    selected_ = Control;
    if (IsCustomizing()) {
        CustomizingSelection.Set(Control);
    }
    if (!ControlsLocked) {
        if (old != nullptr && old->Item() != nullptr) RepaintControl(*old);
        if (selected_ != nullptr) RepaintControl(*selected_);
    }
    // Remembers where the mouse rests, in screen coordinates. HandleMouseMove ignores a move
    // reported at the same point, so a selection made by keyboard is not taken back by a mouse
    // that has not moved.
    LastMousePos = ClientToScreen(cursor_);
    if (selected_ == nullptr) unsetCursor();
    RefreshApplicationHint();
    if (!Alive(self)) return;
    if (selected_ != nullptr || IsPopupWindow() || MarkState == 0)
        if (BarHintsPort* hints = Library().Hints) hints->UpdateHint(*manager_, true);
    (void)self;
}

// Gives the part after the first bar: "Open|Opens a file" becomes "Opens a file". Without a bar
// the whole text is used, and "Open|" gives an empty text.
std::string LongHintOf(const std::string& Hint) {
    const auto bar = Hint.find('|');
    return bar == std::string::npos ? Hint : Hint.substr(bar + 1);
}

void TCustomuxBarControl::RefreshApplicationHint() {
    // The text starts empty and is sent even if it stays so, which wipes the hint of the item
    // selected before. A disabled item shows its hint only when the manager asks for that.
    HintText.clear();
    if (selected_ != nullptr && selected_->Item() != nullptr) {
        const TuxBarItem& item = *selected_->Item();
        if (item.Enabled() || manager_->ShowHintForDisabledItems) HintText = LongHintOf(item.Hint);
    }
    ShowApplicationHint();
}

void TCustomuxBarControl::ClearApplicationHint() {
    HintText.clear();
    ShowApplicationHint();
}

void TCustomuxBarControl::ShowApplicationHint() {
    // The window's hint becomes the application's hint the way a status tip travels: up the
    // widgets that hold the window. A menu hands it to the window its chain started from, a
    // floating bar to the window that owns it.
    TCustomuxBarControl* root = this;
    while (root->ParentBarControl != nullptr && root->ParentBarControl != root) root = root->ParentBarControl;
    // A window without an owner receives the tip itself.
    QWidget* target = root;
    if (QWidget* owner = root->window()->parentWidget()) target = owner;
    QStatusTipEvent tip(Q(HintText));
    QCoreApplication::sendEvent(target, &tip);
}

// Selection by key or press. The old control's menu closes at once, and that may destroy this
// window, hence the check before going on. MouseSelected and AnimateOpen are reset, so a press
// that wants animation must set it after this call, as HandleLeftDown does.
void TCustomuxBarControl::SelectControl(TuxBarItemControl* Control) {
    if (Control == selected_) return;
    const std::weak_ptr<const char> self = Lifetime();
    if (selected_ != nullptr && selected_->IsDroppedDown()) selected_->Deactivate(true);
    if (!Alive(self)) return;
    if (Control != nullptr) {
        Control->MouseSelected = false;
        Control->AnimateOpen = false;
    }
    SetSelectedControl(Control);
}

// Selection by a mouse passing over. Unlike SelectControl, it leaves an editor that has the focus
// alone, and it activates the new control when that one has a sub-menu. Toolbars pass true to
// close and open at once, popups pass false.
void TCustomuxBarControl::HotTrackControl(TuxBarItemControl* Control) {
    if (Control == selected_) return;
    if (selected_ != nullptr && selected_->EditorFocused()) return;
    const std::weak_ptr<const char> self = Lifetime();
    // Inside a menu a sub-menu closes and opens after the mouse rested (the controls' timers).
    if (selected_ != nullptr && selected_->IsDroppedDown()) selected_->Deactivate(!IsPopupWindow());
    if (!Alive(self)) return;
    if (Control != nullptr) Control->MouseSelected = true;
    SetSelectedControl(Control);
    if (!Alive(self)) return;
    // While an item is dragged in customising, a sub-menu under the mouse is not opened from here.
    if (selected_ != nullptr && selected_->HasSubMenu() && !(IsCustomizing() && manager_->IsDragging))
        selected_->Activate(!IsPopupWindow());
}

// Only item rectangles are tested, so gaps and separators give null; GetInsertionControl is the
// one that also looks at separators. While customising, a window whose links cannot be customised
// has no control at any point.
TuxBarItemControl* TCustomuxBarControl::ControlAtPos(BarPoint P) const {
    if (IsCustomizing() && !LinksCustomizable()) return nullptr;
    for (int i = 0; i < links_->VisibleCount(); ++i) {
        TuxBarItemLink* l = links_->VisibleItems(i);
        if (l->Control() != nullptr && RectContains(l->ItemRect, P)) return l->Control();
    }
    return nullptr;
}

bool TCustomuxBarControl::IgnoreMouseMove(BarPoint Screen) const { return IsCustomizing() || Screen == LastMousePos; }

// ---------------------------------------------------------------- the active chain

void TCustomuxBarControl::SetActive(bool Value) {
    // Puts the window at the head of the menu chain or takes it off. The chain works as a stack:
    // activation stores the former head in PrevActiveBarControl, deactivation puts it back. The
    // hint is hidden even when the state does not change.
    BarLibrary& lib = Library();
    if (lib.Hints != nullptr) lib.Hints->UpdateHint(*manager_, false);
    if (active_ == Value) return;
    active_ = Value;
    if (Value) {
        // Decided only when a new chain begins, so menus opened later in the same chain keep the
        // value.
        if (lib.ActiveBarWindow == nullptr) FullMenusShown = IsCustomizing();
        PrevActiveBarControl = lib.ActiveBarWindow;
        lib.ActiveBarWindow = this;
        if (!IsCustomizing()) links_->UpdateActions();
        return;
    }
    DropDownMode = false;
    const std::weak_ptr<const char> self = Lifetime();
    // While customising, the selection is simply forgotten; otherwise SelectControl closes its
    // open menu too, which may end this window.
    if (IsCustomizing()) selected_ = nullptr;
    else SelectControl(nullptr);
    if (!Alive(self)) return;
    // Only the head hands the chain back; a window further up leaves the head as it is. The
    // restored head must still be alive and active, otherwise the chain is emptied below. Its life
    // is asked of the library before the cast, since casting a destroyed object is undefined.
    if (lib.ActiveBarWindow == this) lib.ActiveBarWindow = PrevActiveBarControl;
    BarWindowPort* head = lib.ActiveBarWindow;
    if (head != nullptr) {
        // The window that headed the chain before may have gone meanwhile.
        const auto* w = lib.IsBarControlAlive(head) ? dynamic_cast<const TCustomuxBarControl*>(head) : nullptr;
        if (!lib.IsBarControlAlive(head) || (w != nullptr && !w->Active())) lib.ActiveBarWindow = nullptr;
    }
}

// Closes the chain from this window up to its root. The parent is read first because SetActive may
// destroy this window, in which case the walk ends here.
void TCustomuxBarControl::HideAll() {
    const std::weak_ptr<const char> self = Lifetime();
    TCustomuxBarControl* parent = ParentBarControl;
    SetActive(false);
    if (Alive(self) && parent != nullptr) parent->HideAll();
}

// ---------------------------------------------------------------- BarWindowPort

void TCustomuxBarControl::KeyToMenu(bool Down, int Key) {
    if (!Down) return;
    // The modifiers the key came with (Shift+Tab moves back), not those held when it is handled.
    BarShiftState shift = ShiftOf(QGuiApplication::keyboardModifiers());
    // KeyDown may rewrite the key; the change stays in the local copy and does not reach the
    // caller.
    KeyDown(Key, shift);
}

bool TCustomuxBarControl::SelectedIsEditing() const { return selected_ != nullptr && selected_->EditorFocused(); }

bool TCustomuxBarControl::HasMouseCapture() const { return QWidget::mouseGrabber() == this; }

void TCustomuxBarControl::ReleaseMouseCapture() {
    if (HasMouseCapture()) releaseMouse();
}

// Without a first link the selection is emptied, yet the bar still becomes active.
void TCustomuxBarControl::EnterMenuMode() {
    TuxBarItemLink* first = links_->First();
    SelectControl(first != nullptr ? first->Control() : nullptr);
    SetActive(true);
}

// ---------------------------------------------------------------- keyboard

void TCustomuxBarControl::KeyDown(int& Key, BarShiftState Shift) {
    // Works through a fixed order: swap of the arrows, the selected control's own keys,
    // navigation, accelerators, and last ExtraKey. Nothing happens unless some bar window heads a
    // chain. Key is set to 0 when F10 or Menu has closed the chain.
    if (Library().ActiveBarWindow == nullptr) return;
    const std::weak_ptr<const char> self = Lifetime();
    enum class Move { None, Prev, Next } move = Move::None;
    bool fromTab = false;
    // On a bar docked left or right the arrows trade axes, so the code below needs only the
    // horizontal case: Down becomes Right and moves to the next item, while Right becomes Down and
    // is offered to the selected control as such.
    if (IsVerticalToolbar()) {
        switch (Key) {
            case barkey::Left: Key = barkey::Up; break;
            case barkey::Up: Key = barkey::Left; break;
            case barkey::Right: Key = barkey::Down; break;
            case barkey::Down: Key = barkey::Right; break;
            default: break;
        }
    }
    // The selected control takes the keys it wants (a drop-down button its arrow keys).
    if (selected_ != nullptr && selected_->IsDropDownKey(Key)) {
        selected_->KeyDown(Key);
        return;
    }
    switch (Key) {
        // Toolbars move by Left and Right, popups by Up and Down. An arrow of the other axis sets
        // no move and falls through to the code after the switch.
        case barkey::Left:
            if (!IsPopupWindow()) move = Move::Prev;
            break;
        case barkey::Right:
            if (!IsPopupWindow()) move = Move::Next;
            break;
        case barkey::Up:
            if (IsPopupWindow()) move = Move::Prev;
            break;
        case barkey::Down:
            if (IsPopupWindow()) move = Move::Next;
            break;
        case barkey::Tab:
            move = (Shift & ssShift) != 0 ? Move::Prev : Move::Next;
            fromTab = true;
            break;
        case barkey::End:
        case barkey::Home: {
            TuxBarItemLink* l = Key == barkey::End ? links_->Last() : links_->First();
            if (l != nullptr) SelectControl(l->Control());
            return;
        }
        case barkey::F10:
        case barkey::Menu:
            // F10 counts only when the manager uses it for menus; the Menu key closes the chain
            // regardless.
            if (Key == barkey::F10 && !manager_->UseF10ForMenu) return;
            Key = 0;
            HideAll();
            return;
        default: break;
    }
    if (move != Move::None) {
        TuxBarItemLink* current = LinkOf(selected_);
        TuxBarItemLink* to = move == Move::Next ? links_->Next(current) : links_->Prev(current);
        if (to == nullptr || to->Control() == nullptr) return;
        SelectControl(to->Control());
        if (!Alive(self)) return;
        // Tab into an edit item also presses it, whereas the arrows only select it.
        if (fromTab && selected_ != nullptr && selected_->IsEditControl()) selected_->Press();
        return;
    }
    const bool letter = (Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9');
    if (letter) {
        TuxBarItemLink* start = LinkOf(selected_);
        // The search starts from the selected link, so pressing a letter shared by several items
        // again steps from one to the next.
        TuxBarItemLink* found = links_->FindAccelLink(Key, Shift, start);
        if (found == nullptr || found->Control() == nullptr) return;
        // A second search from the hit shows whether the letter is unique: it then finds nothing
        // or the same link again. A unique item is selected and run as if by Return. With two
        // items on S, each press only moves the selection, and Return has to run it.
        TuxBarItemLink* another = links_->FindAccelLink(Key, Shift, found);
        const bool unique = another == nullptr || another == found;
        SelectControl(found->Control());
        if (!Alive(self)) return;
        if (unique) {
            int enter = barkey::Return;
            ExtraKey(enter);
        }
        return;
    }
    ExtraKey(Key);
}

bool TCustomuxBarControl::event(QEvent* Event) {
    // A popup closed by what this event does goes once it is handled (PopupDeletion.h).
    const BarEventHandling handling;
    if (Event->type() == QEvent::KeyPress) {
        // Keys come here only when sent to the window (the manager's filter): Tab is a key
        // of the bar, not a focus move.
        auto* key = static_cast<QKeyEvent*>(Event);
        // Qt reports Shift+Tab as a key of its own, Key_Backtab. It is turned into Tab with the
        // shift state set, which KeyDown reads as a move back.
        int vk = VirtualKeyOf(key->key());
        if (key->key() == Qt::Key_Backtab) vk = barkey::Tab;
        if (vk != 0) {
            BarShiftState shift = ShiftOf(key->modifiers());
            if (key->key() == Qt::Key_Backtab) shift |= ssShift;
            KeyDown(vk, shift);
        }
        // Keys without a translation are reported as handled too, so QWidget never uses one to
        // move the focus.
        return true;
    }
    switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove: {
            // While a menu chain is open, the mouse reaches only the windows of that chain.
            const auto* head = dynamic_cast<const TCustomuxBarControl*>(Library().ActiveBarWindow);
            // Returning true swallows the event. With a menu open from one bar, that bar and the
            // menu still get the mouse, because the head is their child or themselves; a
            // neighbouring toolbar does not.
            if (head != nullptr && !IsChildBarControl(head)) return true;
            break;
        }
        default: break;
    }
    return QWidget::event(Event);
}

// ---------------------------------------------------------------- mouse

void TCustomuxBarControl::mousePressEvent(QMouseEvent* Event) {
    // Buttons and cursor are stored before the handler runs, because controls called from it may
    // ask for them through LeftButtonDown and CursorPos.
    buttons_ = Event->buttons();
    cursor_ = {Event->position().toPoint().x(), Event->position().toPoint().y()};
    const BarPoint p{Event->position().toPoint().x(), Event->position().toPoint().y()};
    if (Event->button() == Qt::LeftButton) HandleLeftDown(p);
    else if (Event->button() == Qt::RightButton) HandleRightDown(p);
    Event->accept();
}

void TCustomuxBarControl::mouseMoveEvent(QMouseEvent* Event) {
    buttons_ = Event->buttons();
    cursor_ = {Event->position().toPoint().x(), Event->position().toPoint().y()};
    HandleMouseMove({Event->position().toPoint().x(), Event->position().toPoint().y()});
}

void TCustomuxBarControl::mouseReleaseEvent(QMouseEvent* Event) {
    buttons_ = Event->buttons();
    cursor_ = {Event->position().toPoint().x(), Event->position().toPoint().y()};
    if (Event->button() == Qt::LeftButton)
        HandleLeftUp({Event->position().toPoint().x(), Event->position().toPoint().y()});
}

void TCustomuxBarControl::mouseDoubleClickEvent(QMouseEvent* Event) {
    buttons_ = Event->buttons();
    cursor_ = {Event->position().toPoint().x(), Event->position().toPoint().y()};
    const BarPoint p{Event->position().toPoint().x(), Event->position().toPoint().y()};
    if (Event->button() != Qt::LeftButton) return;
    TuxBarItemControl* c = ControlAtPos(p);
    // In the standard style outside customising only a control that takes every double click gets
    // one. Otherwise it must also be the control that the first press selected.
    if (c != nullptr && c->WantsDblClick() && ((UsesDoubleClicks() && c == selected_) || c->TakesEveryDblClick())) {
        DoubleClickControl(*c);
        return;
    }
    // Any other double click is a second press.
    HandleLeftDown(p);
}

void TCustomuxBarControl::DoubleClickControl(TuxBarItemControl& Control) { Control.DblClick(); }

bool TCustomuxBarControl::UsesDoubleClicks() const { return manager_->Style() != bmsStandard || IsCustomizing(); }

void TCustomuxBarControl::SetSizeAllCursor(bool Value) {
    if (Value) setCursor(Qt::SizeAllCursor);
    else unsetCursor();
}

void TCustomuxBarControl::HandleLeftDown(BarPoint P) {
    // While SkipButtonUp is set, presses are ignored as well; the next release clears it.
    if (SkipButtonUp || links_->VisibleCount() == 0) return;
    const std::weak_ptr<const char> self = Lifetime();
    TuxBarItemControl* c = ControlAtPos(P);
    const bool customizing = IsCustomizing();
    // A disabled or unclickable control is treated like empty bar space.
    if (!customizing && c != nullptr && (!c->GetEnabled() || !c->IsWindowClickable())) c = nullptr;
    // While customising, a press selects or toggles but runs no command. Items of another manager
    // are left alone, and so is a press in a gap; a press outside the window clears the selection,
    // since HotTrackControl gets null.
    if (customizing) {
        if (c != nullptr && !c->IsOwnManagerLink()) return;
        const bool outside = !RectContains(ClientRect(), P);
        if (c == nullptr && !outside) return;
        // A further press on the selected item opens or closes its drop-down.
        if (c != nullptr && c == selected_) {
            if (c->Active()) c->Deactivate(true);
            else c->Activate(true);
            if (!Alive(self)) return;
            CustomizingSelection.Set(c);
            RepaintControl(*c);
        } else {
            HotTrackControl(c);
            if (!Alive(self)) return;
        }
        if (c != nullptr) {
            // The drag is only prepared here; HandleMouseMove starts it once the mouse leaves a
            // small box round this point. The grab makes moves outside the window arrive as well.
            DragStartPoint = P;
            draggedLink_ = c->Link;
            DragPending = true;
            grabMouse();
        }
        return;
    }
    BeforeLeftPress(c);
    if (!Alive(self) || c == nullptr) return;
    // The control may have gone with a rebuild in BeforeLeftPress.
    c = ControlAtPos(P);
    if (c == nullptr) return;
    // The control needs its own token: a rebuild can destroy it while the window lives on.
    const std::weak_ptr<const char> control = c->Lifetime();
    SelectControl(c);
    if (!Alive(self) || control.expired()) return;
    // A menu the press opens (a sub-item's, a button's drop-down) may animate.
    c->AnimateOpen = true;
    c->ControlEnter(true);
    if (!Alive(self) || control.expired()) return;
    c->AnimateOpen = false;
    // A toolbar button stays pressed until the release, with the mouse grabbed so that the release
    // arrives wherever it happens. If the press opened a drop-down, nothing is held.
    if (IsToolbar() && selected_ == c && c->WantsMouseHeld() && !c->IsDroppedDown()) {
        PressedControl = c;
        PressedControlHot = true;
        grabMouse();
        RepaintControl(*c);
    }
}

void TCustomuxBarControl::HandleRightDown(BarPoint P) {
    // Outside customising, only toolbars answer the right button.
    if (!IsCustomizing()) {
        if (IsToolbar() && ToolbarsPopupOpener) ToolbarsPopupOpener(*this, ClientToScreen(P));
        return;
    }
    const std::weak_ptr<const char> self = Lifetime();
    if (selected_ != nullptr && selected_->IsDroppedDown()) selected_->Deactivate(true);
    if (!Alive(self)) return;
    TuxBarItemControl* c = ControlAtPos(P);
    if (c != nullptr) {
        // Set here as well, because SetSelectedControl returns early when this control is already
        // selected in the window.
        CustomizingSelection.Set(c);
        SetSelectedControl(c);
        if (!Alive(self)) return;
        RepaintControl(*c);
    }
    // A handler set on this window goes before the shared opener. A click beside the items passes
    // a null link.
    if (OnCustomizingPopup) OnCustomizingPopup(c != nullptr ? c->Link : nullptr, ClientToScreen(P));
    else if (CustomizingPopupOpener) CustomizingPopupOpener(*this, c != nullptr ? c->Link : nullptr, ClientToScreen(P));
}

void TCustomuxBarControl::HandleMouseMove(BarPoint P) {
    if (ControlsLocked) return;
    const std::weak_ptr<const char> self = Lifetime();
    // The held button follows the mouse: off its rectangle it is no longer hot, back on it it is
    // again. It is repainted only when that changes.
    if (PressedControl != nullptr) {
        const bool hot = RectContains(GetItemRect(PressedControl), P);
        if (hot != PressedControlHot) {
            PressedControlHot = hot;
            RepaintControl(*PressedControl);
        }
    }
    if (DragPending) {
        // The drag box: the system drag size (4 x 4) centred on the press.
        constexpr int dragW = 4, dragH = 4;
        const TRect box{DragStartPoint.X - dragW / 2, DragStartPoint.Y - dragH / 2, DragStartPoint.X + dragW / 2,
                        DragStartPoint.Y + dragH / 2};
        // For a press at (50,20) the box is {48,18,52,22}: a move to (51,21) stays pending, one to
        // (53,20) starts the drag. The pending state, the grab and the link are cleared before the
        // callback, which may run for long or change the bar.
        if (!RectContains(box, P)) {
            DragPending = false;
            ReleaseMouseCapture();
            TuxBarItemLink* link = draggedLink_;
            draggedLink_ = nullptr;
            if (link != nullptr && link->Control() != nullptr && CustomizingSelection.Get() == link->Control())
                CustomizingSelection.Set(nullptr);
            if (link != nullptr && OnStartDrag) OnStartDrag(*link);
            else if (link != nullptr && LinkDragStarter) LinkDragStarter(*this, *link);
        }
        return;
    }
    // With the mouse grabbed, moves from outside the window arrive too; they must not change the
    // selection.
    if (!RectContains(ClientRect(), P)) return;
    const BarPoint screen = ClientToScreen(P);
    if (IgnoreMouseMove(screen)) return;
    LastMousePos = screen;
    BarWindowPort* head = Library().ActiveBarWindow;
    if (head == nullptr || head == this) unsetCursor();
    if (selected_ != nullptr && selected_->EditorFocused()) return;
    TuxBarItemControl* c = ControlAtPos(P);
    if (c != nullptr && c == selected_) RepaintControl(*c);
    if (c != nullptr && !c->IsWindowClickable()) c = nullptr;
    // An active toolbar keeps its selected item while the mouse crosses a gap, so there is still
    // an item for the keyboard to start from.
    if (IsToolbar() && active_ && c == nullptr) return;
    if (PressedControl != nullptr) return;
    // A title whose menu is open keeps it while the mouse is over no control; one the mouse only
    // lit is dropped as any other selection.
    if (c == nullptr && selected_ != nullptr && selected_->HasSubMenu() && selected_->GetSubMenuControl() != nullptr)
        return;
    HotTrackControl(c);
    (void)self;
}

// Finishes what HandleLeftDown began: a drag that never left its box is dropped, a held button is
// let go, and a click is passed on.
void TCustomuxBarControl::HandleLeftUp(BarPoint P) {
    if (SkipButtonUp) {
        SkipButtonUp = false;
        return;
    }
    const std::weak_ptr<const char> self = Lifetime();
    if (DragPending) {
        DragPending = false;
        draggedLink_ = nullptr;
        ReleaseMouseCapture();
        return;
    }
    const bool hadPressed = PressedControl != nullptr;
    if (PressedControl != nullptr) {
        // The repaint is queued and runs after the pointer is cleared, so the button is drawn
        // released. Pointer and grab go before ControlClick, which may destroy the control or the
        // window.
        RepaintControl(*PressedControl);
        PressedControl = nullptr;
        ReleaseMouseCapture();
    }
    if (RectContains(ClientRect(), P) && active_ && !IsCustomizing()) {
        TuxBarItemControl* c = ControlAtPos(P);
        // The release counts as a click only over the control that is still selected; letting go
        // elsewhere cancels it.
        if (c != nullptr && c == selected_ && c->GetEnabled()) {
            c->ControlClick(true);
            if (!Alive(self)) return;
        } else if (IsToolbar() && c != nullptr && !c->GetEnabled() && c != selected_ &&
                   !(selected_ != nullptr && selected_->IsDroppedDown())) {
            // Releasing over a disabled toolbar item ends menu mode, unless the selected item has
            // its menu open.
            HideAll();
            if (!Alive(self)) return;
        }
    }
    // A held toolbar button ends menu mode on release, whether or not the release was a click.
    if (hadPressed && Alive(self)) HideAll();
}

void TCustomuxBarControl::leaveEvent(QEvent* Event) {
    QWidget::leaveEvent(Event);
    cursor_ = {-100000, -100000};
    if (MarkState == 1) SetMarkState(0);
    if (OpenedSubMenu != nullptr || IsCustomizing()) return;
    if (IsToolbar() && active_) {
        // An active toolbar keeps its selection when the mouse leaves; only the hover look has to
        // go.
        if (selected_ != nullptr) RepaintControl(*selected_);
        return;
    }
    // A sub-menu title counts as dropped down once the mouse lit it, though its menu opens only in
    // menu mode: its menu is open exactly when OpenedSubMenu is set (above).
    if (selected_ != nullptr && selected_->IsDroppedDown() && !selected_->HasSubMenu()) return;
    HotTrackControl(nullptr);
}

// ---------------------------------------------------------------- painting

void TCustomuxBarControl::PaintBackground(QPainter& Painter) { Painter.fillRect(rect(), GetBkBrush()); }

// Draws a dark and a light line side by side across the middle; the longer side decides the
// direction. {0,10,100,16} gives a dark line at y 12 and a light one at y 13, both from x 1 to 98.
// An empty rectangle draws nothing.
void TCustomuxBarControl::PaintSeparator(QPainter& Painter, const TRect& R) {
    if (RectEmpty(R)) return;
    const QPalette& pal = palette();
    if (RectWidth(R) >= RectHeight(R)) {
        const int y = (R.Top + R.Bottom) / 2 - 1;
        Painter.setPen(pal.color(QPalette::Dark));
        Painter.drawLine(R.Left + 1, y, R.Right - 2, y);
        Painter.setPen(pal.color(QPalette::Light));
        Painter.drawLine(R.Left + 1, y + 1, R.Right - 2, y + 1);
    } else {
        const int x = (R.Left + R.Right) / 2 - 1;
        Painter.setPen(pal.color(QPalette::Dark));
        Painter.drawLine(x, R.Top + 1, x, R.Bottom - 2);
        Painter.setPen(pal.color(QPalette::Light));
        Painter.drawLine(x + 1, R.Top + 1, x + 1, R.Bottom - 2);
    }
}

void TCustomuxBarControl::PaintCustomizingFrame(QPainter& Painter, const TuxBarItemControl& Control) {
    const TRect r = GetItemRect(&Control);
    if (RectEmpty(r)) return;
    // The frame is two nested rectangles of one pixel each. Clipping is switched off for it, and
    // save and restore keep that and the drawing mode from what is painted later.
    Painter.save();
    Painter.setClipping(false);
    const QColor text = palette().color(QPalette::WindowText);
    QRect q = ToQRect(r);
    if (IsPopupWindow() && Control.HasSubMenu()) {
        // Combining white with what lies below by exclusive or inverts it, so the frame of a
        // sub-menu item shows on its lit background too. The rectangle is first cut by one pixel
        // at the right and bottom.
        Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        Painter.setPen(Qt::white);
        q.adjust(0, 0, -1, -1);
        Painter.drawRect(q.adjusted(0, 0, -1, -1));
        Painter.drawRect(q.adjusted(1, 1, -2, -2));
    } else {
        Painter.setPen(text);
        Painter.drawRect(q.adjusted(0, 0, -1, -1));
        Painter.drawRect(q.adjusted(1, 1, -2, -2));
    }
    Painter.restore();
}

void TCustomuxBarControl::paintEvent(QPaintEvent*) {
    // Under the lock the controls may be in the middle of being destroyed or rebuilt, so none is
    // touched.
    if (ControlsLocked) return;
    QPainter painter(this);
    PaintBackground(painter);
    BarCanvasWindow look;
    look.Window = this;
    look.Colours = BarDrawColours::FromPalette(palette(), BarManager().IsFlat());
    // Replaces the palette's bar colour, so that what the controls fill matches the background
    // just painted.
    look.Colours.Bar = GetBkBrush();
    look.BrushOf = [this](BarBrush Brush) { return BrushOf(Brush); };
    look.Images = &Images;
    look.GlyphSize = BarManager().GlyphSize();
    look.FontPointSize = FontPointSize();
    look.Font = font();
    QtBarCanvas canvas(painter, std::move(look));
    const int type = PaintType();
    for (int i = 0; i < links_->VisibleCount(); ++i) {
        TuxBarItemLink* l = links_->VisibleItems(i);
        TuxBarItemControl* c = l->Control();
        if (c == nullptr) continue;
        // Drawn before the clip is set, because the separator has a rectangle of its own apart
        // from the item's.
        PaintSeparator(painter, c->BeginGroupRect);
        if (RectEmpty(l->ItemRect)) continue;
        painter.save();
        // Keeps a control from painting over its neighbours; the restore below lifts the clip
        // again before the next separator.
        painter.setClipRect(ToQRect(l->ItemRect));
        c->Paint(canvas, l->ItemRect, type);
        painter.restore();
    }
    if (IsCustomizing()) {
        const TuxBarItemControl* framed = nullptr;
        // During a drag the dragged item is framed, otherwise the customising selection. That
        // selection is shared by the windows, so its Parent decides which one draws the frame.
        if (draggedLink_ != nullptr && manager_->IsDragging) framed = draggedLink_->Control();
        else if (TuxBarItemControl* c = CustomizingSelection.Get(); c != nullptr && c->Parent == this) framed = c;
        if (framed != nullptr) PaintCustomizingFrame(painter, *framed);
    }
    PaintDropMark(painter);
}

// ---------------------------------------------------------------- the drop mark

void TCustomuxBarControl::SetDropMark(TuxBarItemControl* Control, bool FarSide, bool Vertical) {
    // The marked control may lie in another window than this one. The windows of both the old and
    // the new control are therefore updated, so the old mark vanishes and the new one appears; an
    // unchanged mark causes no repaint.
    TuxBarItemControl* old = dropMark_.Get();
    if (old == Control && FarSide == dropMarkFar_ && Vertical == dropMarkVertical_) return;
    if (old != nullptr)
        if (auto* w = dynamic_cast<TCustomuxBarControl*>(old->Parent)) w->update();
    dropMark_.Set(Control);
    dropMarkFar_ = FarSide;
    dropMarkVertical_ = Vertical;
    if (Control != nullptr)
        if (auto* w = dynamic_cast<TCustomuxBarControl*>(Control->Parent)) w->update();
}

void TCustomuxBarControl::PaintDropMark(QPainter& Painter) {
    const TuxBarItemControl* c = dropMark_.Get();
    // Only the window that holds the marked control draws the mark.
    if (c == nullptr || c->Parent != this) return;
    const TRect r = GetItemRect(c);
    if (RectEmpty(r)) return;
    Painter.save();
    Painter.setClipping(false);
    // Inverted over whatever lies below, so the mark shows on every background.
    Painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    Painter.setPen(QPen(Qt::white, 1));
    // A line from (10,5) to (10,25) is drawn down to (10,24). Where lines join, this also matters
    // for the inversion, since a pixel drawn twice returns to its old colour.
    for (const BarLine& l : DropMarkLines(r, dropMarkFar_, dropMarkVertical_)) {
        // The lines end before their second point, as the system's polylines do.
        const BarPoint end = l.A.X == l.B.X ? BarPoint{l.B.X, l.B.Y - 1} : BarPoint{l.B.X - 1, l.B.Y};
        Painter.drawLine(l.A.X, l.A.Y, end.X, end.Y);
    }
    Painter.restore();
}

// ---------------------------------------------------------------- customising drops

TCustomuxBarControl::Insertion TCustomuxBarControl::GetInsertionControl(BarPoint P) const {
    // Finds the item at P and the side of it on which a drop would insert. Items of another
    // manager, without a control or without a rectangle are passed over; when nothing is hit, the
    // default result is returned.
    Insertion result;
    const bool vertical = IsPopupWindow() || IsVerticalToolbar();
    for (int i = 0; i < links_->VisibleCount(); ++i) {
        TuxBarItemLink* l = links_->VisibleItems(i);
        TuxBarItemControl* c = l->Control();
        if (c == nullptr || !c->IsOwnManagerLink() || RectEmpty(l->ItemRect)) continue;
        const TRect r = l->ItemRect;
        const TRect sep = c->BeginGroupRect;
        const bool inRect = RectContains(r, P);
        const bool inSep = !inRect && RectContains(sep, P);
        if (!inRect && !inSep) continue;
        result.Control = c;
        result.InSeparator = inSep;
        // On a horizontal toolbar a separator lying above its item divides rows, so the choice
        // there is made by height, as in a popup.
        result.Vertical = vertical || (inSep && sep.Bottom <= r.Top);
        // The middle of the item decides: for an item from x 100 to 150 the border is 125, so a
        // drop at 110 goes before it and one at 130 after it.
        if (result.Vertical) result.Before = P.Y < (r.Top + r.Bottom) / 2;
        else result.Before = P.X < (r.Left + r.Right) / 2;
        return result;
    }
    return result;
}

// ---------------------------------------------------------------- dock rows

void TuxDockCol::UpdatePosition() {
    // Takes over where the bar stands now, relative to its parent widget; without a bar the stored
    // position stays.
    if (barControl_ != nullptr) Pos = {barControl_->x(), barControl_->y()};
}

// The columns are held by pointer, so the returned reference stays valid while the row grows,
// until that column is removed.
TuxDockCol& TuxDockRow::AddCol(QWidget* BarControl) {
    cols_.push_back(std::make_unique<TuxDockCol>(*this, BarControl));
    return *cols_.back();
}

void TuxDockRow::RemoveCol(int Index) {
    // Destroys the column, so references to it end here, and later columns move down by one index.
    // An index out of range is ignored.
    if (Index >= 0 && Index < ColCount()) cols_.erase(cols_.begin() + Index);
}

}  // namespace qv

/*
 * Gives five kinds of bar item their Qt side: a combo that drops down a tree, a combo with images,
 * a spin edit, a progress bar and a container for a foreign widget. The item classes and free
 * layout functions supply sizes and rectangles, while the controls here paint them and translate
 * Qt events into calls on the items. Some rectangles stored while painting are used again later,
 * for hit tests and partial updates. Two modal dialogs offer the tree and image choices as
 * windows, and RegisterExtControls makes the controls known to the library by name.
 */
#include "ui/bars/ExtControls.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/ExtItemControls.h"
#include "core/ResourceTexts.h"
#include "ui/bars/BarControl.h"
#include "ui/bars/BarDrawing.h"
#include "ui/bars/QtBarCanvas.h"
#include "ui/bars/QtBarImages.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/common/CommandIcons.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

// TRect has exclusive right and bottom edges, so the differences are directly the width and
// height.
QRect ToQ(const TRect& R) { return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }
// QRect::right() is the last column inside the rectangle, so the exclusive edge is computed from
// the width: left 10 and width 20 give Right 30, where right() would give 29.
TRect ToT(const QRect& R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }

constexpr int vkPageUp = 0x21, vkPageDown = 0x22;

Qt::Key QtKeyOf(int Key) {
    switch (Key) {
        case barkey::Up: return Qt::Key_Up;
        case barkey::Down: return Qt::Key_Down;
        case barkey::Left: return Qt::Key_Left;
        case barkey::Right: return Qt::Key_Right;
        case barkey::Home: return Qt::Key_Home;
        case barkey::End: return Qt::Key_End;
        case vkPageUp: return Qt::Key_PageUp;
        case vkPageDown: return Qt::Key_PageDown;
        case barkey::Return: return Qt::Key_Return;
        default: return Qt::Key_unknown;
    }
}

// A null list, a negative index or an empty cell draws nothing, so painters can pass on a layout
// result that has no image. The pixmap is requested for the device's pixel ratio and then fitted
// into the cell.
void DrawListImage(QPainter& Painter, const TuxBarImageList* List, int Index, const TRect& Cell) {
    if (List == nullptr || Index < 0 || RectEmpty(Cell)) return;
    const QPixmap pm = BarImagePixmap(*List, Index, Painter.device() != nullptr ? Painter.device()->devicePixelRatioF() : 1.0);
    Painter.drawPixmap(ToQ(Cell), pm);
}

// A QDialog that lays itself out again whenever it is resized.
class SelectDialog : public QDialog {
public:
    std::function<void(QSize)> Arrange;

protected:
    void resizeEvent(QResizeEvent* Event) override {
        QDialog::resizeEvent(Event);
        // Arrange is empty until the code that runs the dialog sets it; resizes before that get
        // the plain QDialog handling.
        if (Arrange) Arrange(size());
    }
};

}  // namespace

// ---------------------------------------------------------------- tree-view combo

void FillTreeWidget(QTreeWidget& Widget, const TuxBarTreeView& Tree) {
    // Rebuilds all rows from the tree's nodes, depth first and in node order. Clearing first makes
    // repeated calls give the same rows instead of adding to them.
    Widget.clear();
    Widget.setIndentation(Tree.Indent);
    Widget.setRootIsDecorated(Tree.ShowRoot);
    // A std::function rather than a plain lambda, because the body calls itself by name for the
    // children. A null parent makes a top-level row.
    std::function<void(QTreeWidgetItem*, const TuxBarTreeNode&)> add = [&](QTreeWidgetItem* parent, const TuxBarTreeNode& n) {
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&Widget);
        item->setText(0, Q(n.Text()));
        // The row carries the address of its node, which NodeOf and the dialog turn back into a
        // pointer. The rows must therefore not be used after the nodes they came from are gone.
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&n)));
        if (Tree.Images != nullptr && n.ImageIndex() >= 0 && n.ImageIndex() < Tree.Images->Count())
            item->setIcon(0, BarImageIcon(*Tree.Images, n.ImageIndex()));
        for (int i = 0; i < n.Count(); ++i) add(item, n.Item(i));
        item->setExpanded(n.Expanded);
    };
    for (int i = 0; i < Tree.Items().RootCount(); ++i) add(nullptr, Tree.Items().Root(i));
}

BarTreeDropDown::BarTreeDropDown(TuxBarTreeView& Tree, bool Sizable, bool Flat) : tree_(&Tree) {
    // Closing the window also deletes it, so whoever calls close() must drop its pointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    SetSizable(Sizable);
    SetFlat(Flat);
    widget_ = new QTreeWidget;
    widget_->setHeaderHidden(true);
    widget_->setFrameShape(QFrame::NoFrame);
    SetContent(widget_);
    {
        // Filling and preselecting must not count as a choice by the user. The signals are
        // connected further down, and filling_ also keeps the handler from calling SetSelected.
        const bool was = filling_;
        filling_ = true;
        FillTreeWidget(*widget_, Tree);
        // A selected node becomes the current row. Without one the focused node is merely scrolled
        // into view, since making it current would mark it as chosen.
        if (QTreeWidgetItem* sel = ItemOf(Tree.Selected())) widget_->setCurrentItem(sel);
        else if (QTreeWidgetItem* focus = ItemOf(Tree.Focused)) widget_->scrollToItem(focus);
        filling_ = was;
    }
    // This is the route by which both mouse and keyboard choices reach the tree. When no row is
    // current, NodeOf gives null and the tree is told that nothing is selected.
    connect(widget_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Current) {
        if (!filling_) tree_->SetSelected(NodeOf(Current));
    });
    connect(widget_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* Item) { tree_->DblClickOnNode(NodeOf(Item)); });
    connect(widget_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* Item) { tree_->MouseUpOnNode(NodeOf(Item)); });
}

// The stored size is raised to at least 100 in each direction, so a tree with Width 60 and Height
// 250 opens as 100 x 250.
void BarTreeDropDown::Open(const QRect& Editor) {
    DropDownUnder(Editor, QSize(std::max(tree_->Width, 100), std::max(tree_->Height, 100)));
    // The smallest window still shows a 100 x 100 tree.
    setMinimumSize(size() - widget_->size() + QSize(100, 100));
    // Set last, so that resizes handled while the window is being placed do not overwrite the
    // stored Width and Height; see resizeEvent.
    opened_ = true;
}

// Walks all rows and compares the stored node addresses, so the cost grows with the size of the
// tree. Null comes back for a null node and for a node without a row.
QTreeWidgetItem* BarTreeDropDown::ItemOf(const TuxBarTreeNode* Node) const {
    if (Node == nullptr) return nullptr;
    for (QTreeWidgetItemIterator it(widget_); *it != nullptr; ++it)
        if (NodeOf(*it) == Node) return *it;
    return nullptr;
}

TuxBarTreeNode* BarTreeDropDown::NodeOf(QTreeWidgetItem* Item) const {
    if (Item == nullptr) return nullptr;
    return reinterpret_cast<TuxBarTreeNode*>(Item->data(0, Qt::UserRole).value<quintptr>());
}

// Enter goes directly to the tree. The other keys are sent to the widget as ordinary key presses,
// so its own keyboard handling moves the current row and currentItemChanged then updates the
// tree's selection.
void BarTreeDropDown::NavigationKey(int Key) {
    if (Key == barkey::Return) {
        tree_->KeyEnter();
        return;
    }
    QKeyEvent press(QEvent::KeyPress, QtKeyOf(Key), Qt::NoModifier);
    // sendEvent delivers synchronously, which is why the event can live on the stack and why the
    // selection is up to date when this method returns.
    QCoreApplication::sendEvent(widget_, &press);
}

void BarTreeDropDown::resizeEvent(QResizeEvent* Event) {
    BarDropDownWindow::resizeEvent(Event);
    // The size is recorded only after Open has finished; earlier sizes come from the placing
    // itself.
    if (!opened_) return;
    // The drop-down keeps the size the user gave it.
    tree_->Width = widget_->width();
    tree_->Height = widget_->height();
}

TuxBarTreeViewComboControl::TuxBarTreeViewComboControl(TuxBarItemLink& ALink) : TCustomuxBarComboControl(ALink) {}

TuxBarTreeViewComboControl::~TuxBarTreeViewComboControl() {
    // The drop-down is a window of its own, so it has to be closed explicitly when the control
    // goes away.
    if (dropDown_) dropDown_->close();
}

TuxBarTreeViewCombo* TuxBarTreeViewComboControl::TreeCombo() const { return dynamic_cast<TuxBarTreeViewCombo*>(Item()); }

void TuxBarTreeViewComboControl::BeforeDropDown() {
    if (TuxBarTreeViewCombo* c = TreeCombo()) c->PrepareDropDown();
}

// Opens the tree window once the base class has done its part. Nothing opens without a tree or a
// bar window, or while a drop-down already exists.
void TuxBarTreeViewComboControl::ListOpened() {
    TCustomuxBarComboControl::ListOpened();
    TuxBarTreeViewCombo* c = TreeCombo();
    auto* w = dynamic_cast<TCustomuxBarControl*>(Parent);
    if (c == nullptr || c->Tree() == nullptr || w == nullptr || dropDown_) return;
    dropDown_ = new BarTreeDropDown(*c->Tree(), c->AllowResizing, IsFlat());
    dropDown_->setFont(w->font());
    // The drop-down's callback keeps a raw pointer to the bar window, so it also holds this token,
    // which expires with the window, and tests it before the pointer is used.
    const std::weak_ptr<const char> window = w->Lifetime();
    dropDown_->OnCloseButton = [w, window] {
        if (!window.expired()) w->HideAll();
    };
    // Under the edit part of the link.
    const TRect r = ItemRect();
    // The caption stays uncovered: with a link 200 wide and a caption part of 60, the rectangle
    // passed to Open starts 60 to the right and is 140 wide.
    const int caption = CaptionPart();
    const QPoint topLeft = w->mapToGlobal(QPoint(r.Left + caption, r.Top));
    dropDown_->Open(QRect(topLeft, QSize(RectWidth(r) - caption, RectHeight(r))));
    dropDown_->show();
    dropDown_->raise();
}

// Closing deletes the window, so the pointer is reset before the base class runs. Without an open
// tree just the base class acts.
void TuxBarTreeViewComboControl::ListClosed() {
    if (dropDown_) {
        dropDown_->close();
        dropDown_ = nullptr;
    }
    TCustomuxBarComboControl::ListClosed();
}

bool TuxBarTreeViewComboControl::EditorKeyPress(int Key, BarShiftState Shift, bool CtrlEnter) {
    const bool navigation = Key == barkey::Up || Key == barkey::Down || Key == barkey::Left || Key == barkey::Right ||
                            Key == barkey::Home || Key == barkey::End || Key == vkPageUp || Key == vkPageDown ||
                            Key == barkey::Return;
    // Combinations with Alt are left to the base class even while the tree is open, and so are all
    // keys when it is closed.
    if (dropDown_ && navigation && (Shift & ssAlt) == 0) {
        // The open tree takes the navigation keys, Enter included.
        QPointer<BarTreeDropDown> d = dropDown_;
        d->NavigationKey(Key);
        // The key has been fully handled by now, so the editor is synchronised with the new
        // selection and not the previous one.
        SyncEditor();
        return true;
    }
    return TCustomuxBarComboControl::EditorKeyPress(Key, Shift, CtrlEnter);
}

void TuxBarTreeViewComboControl::SetFocused(bool Value) {
    const bool was = Focused();
    TCustomuxBarComboControl::SetFocused(Value);
    // EditorFocused is reported only on the change from unfocused to focused. Focused() is asked
    // again because the base class decides whether the focus was really taken.
    if (Value && !was && Focused())
        if (TuxBarTreeViewCombo* c = TreeCombo()) c->EditorFocused();
}

int TuxBarTreeViewComboControl::GetHeight() const {
    const TuxBarTreeViewCombo* c = TreeCombo();
    const bool rotated = Parent != nullptr && Parent->PaintType() == ptVertical;
    // The link is never lower than the base class wants; the item can only ask for more, and what
    // it asks may depend on whether the bar is vertical.
    return std::max(TCustomuxBarComboControl::GetHeight(), c != nullptr ? c->MinLinkHeight(rotated) : 0);
}

void TuxBarTreeViewComboControl::PaintInterior(QPainter& Painter, const QRect& Inside, bool Enabled) {
    TuxBarTreeViewCombo* c = TreeCombo();
    // Without an image to show in the edit part the ordinary combo drawing is enough, so the
    // layout below is computed only when it is needed.
    if (c == nullptr || !c->ShowsImageInEdit()) {
        TCustomuxBarComboControl::PaintInterior(Painter, Inside, Enabled);
        return;
    }
    // The layout decides on both image cells and the text rectangle together, so the three cannot
    // overlap by separate calculations here. A missing image arrives as a negative index or an
    // empty cell and is skipped by DrawListImage.
    const TreeComboEditParts p = TreeComboEditLayout(*c, ToT(Inside), Focused());
    DrawListImage(Painter, c->StateImages(), p.StateImage, p.StateCell);
    DrawListImage(Painter, c->Images(), p.Image, p.ImageCell);
    Painter.drawText(ToQ(p.TextRect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(p.Text));
}

// ---------------------------------------------------------------- image combo

TuxBarImageComboControl::TuxBarImageComboControl(TuxBarItemLink& ALink) : TuxBarComboControl(ALink) {}

TuxBarImageCombo* TuxBarImageComboControl::ImageCombo() const { return dynamic_cast<TuxBarImageCombo*>(Item()); }

int TuxBarImageComboControl::GetHeight() const {
    const TuxBarImageCombo* c = ImageCombo();
    const bool rotated = Parent != nullptr && Parent->PaintType() == ptVertical;
    // As for the tree combo, the larger of the two heights wins; a missing item contributes 0 and
    // leaves the base height.
    return std::max(TuxBarComboControl::GetHeight(), c != nullptr ? c->MinLinkHeight(rotated) : 0);
}

// Serves both the edit part of the link and the rows of the open list. InLink tells them apart: in
// the link the background and pen are already the caller's, while a list row sets its own.
void TuxBarImageComboControl::DrawItem(QPainter& Painter, int Index, const QRect& R, bool Selected, bool InLink) {
    TuxBarImageCombo* c = ImageCombo();
    if (c == nullptr) return;
    const ImageComboEntryParts p = ImageComboEntryLayout(*c, Index, ToT(R), Focused() || DroppedDown());
    // The layout can hand the entry back to the plain combo drawing; this is tested before
    // anything is painted, so the two ways never mix.
    if (p.ComboDrawing) {
        TuxBarComboControl::DrawItem(Painter, Index, R, Selected, InLink);
        return;
    }
    const QPalette pal = QApplication::palette();
    if (!InLink) {
        Painter.fillRect(R, Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        Painter.setPen(Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    }
    DrawListImage(Painter, c->Images(), p.Image, p.ImageCell);
    if (p.ShowText) {
        const QRect text(p.TextLeft, R.top(), R.right() - p.TextLeft, R.height());
        Painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(p.Text));
    }
    // The dotted frame belongs to the selected list row alone. A one pixel pen draws an outline
    // one pixel larger than the rectangle, so it is shrunk by 1 to stay inside the row.
    if (Selected && !InLink) {
        Painter.save();
        Painter.setPen(QPen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine));
        Painter.drawRect(R.adjusted(0, 0, -1, -1));
        Painter.restore();
    }
}

// ---------------------------------------------------------------- spin edit

namespace {

// Lets the control see the mouse events of the bar window it sits on. It holds a plain pointer to
// the control, whose destructor removes the filter again.
class SpinBarFilter : public QObject {
public:
    explicit SpinBarFilter(TuxBarSpinEditControl& C) : control_(&C) {}

protected:
    bool eventFilter(QObject*, QEvent* Event) override { return control_->BarMouse(Event); }

private:
    TuxBarSpinEditControl* control_;
};

// Drops the characters a number cannot contain before the editor sees them.
class SpinCharFilter : public QObject {
public:
    explicit SpinCharFilter(TuxBarSpinEditControl& C) : control_(&C) {}

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(Event);
        // Shortcuts with Ctrl or Alt go through to the editor, whatever text they carry.
        if ((k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) return false;
        const QString t = k->text();
        // Keys that do not type exactly one printable character, such as Backspace or the arrows,
        // are not judged here.
        if (t.size() != 1 || !t[0].isPrint()) return false;
        TuxBarSpinEdit* s = control_->SpinEdit();
        const char c = t[0].toLatin1();
        // Returning true swallows the key. toLatin1 gives 0 for a character outside Latin-1, which
        // is dropped without asking the item; the others are dropped when AcceptsChar refuses
        // them.
        return s != nullptr && (c == 0 || !s->AcceptsChar(c));
    }

private:
    TuxBarSpinEditControl* control_;
};

}  // namespace

// Collects what the stepping needs and hooks two filters: one on the bar window for the buttons,
// one on the line edit for typed characters. Both are optional, depending on whether the parent is
// a widget and an editor exists.
TuxBarSpinEditControl::TuxBarSpinEditControl(TuxBarItemLink& ALink) : TuxBarEditControl(ALink) {
    TuxBarSpinEdit* s = SpinEdit();
    BarExtControlsUnit* unit = s != nullptr ? ExtControlsOf(*s) : nullptr;
    BarTimerSource* timers = unit != nullptr ? unit->Timers : nullptr;
    // Without a timer source from the item's unit the control creates its own, so repeating works
    // in either case.
    if (timers == nullptr) {
        ownTimers_ = std::make_unique<BarTimers>();
        timers = ownTimers_.get();
    }
    const int doubleClick = unit != nullptr ? unit->DoubleClickTime : QApplication::doubleClickInterval();
    if (s != nullptr) {
        // repeat_ exists only if the item really is a spin edit, which is why the other methods
        // test it before use.
        repeat_ = std::make_unique<BarSpinEditRepeat>(*s, *timers, doubleClick);
        repeat_->Repaint = [this] { Repaint(); };
    }
    if (auto* w = dynamic_cast<QWidget*>(Parent)) {
        barFilter_ = std::make_unique<SpinBarFilter>(*this);
        w->installEventFilter(barFilter_.get());
    }
    if (QLineEdit* e = EditWindow()) {
        editFilter_ = std::make_unique<SpinCharFilter>(*this);
        e->installEventFilter(editFilter_.get());
    }
}

TuxBarSpinEditControl::~TuxBarSpinEditControl() {
    if (auto* w = dynamic_cast<QWidget*>(Parent); w != nullptr && barFilter_) w->removeEventFilter(barFilter_.get());
    if (QLineEdit* e = EditWindow(); e != nullptr && editFilter_) e->removeEventFilter(editFilter_.get());
    // Released explicitly while ownTimers_ still exists, because repeat_ was built on that timer
    // source; the result does not depend on the order in which the members are declared.
    repeat_.reset();
}

TuxBarSpinEdit* TuxBarSpinEditControl::SpinEdit() const { return dynamic_cast<TuxBarSpinEdit*>(Item()); }

int TuxBarSpinEditControl::ButtonWidth() const {
    if (Parent == nullptr) return 0;
    const TRect r = ItemRect();
    // Before the link has been laid out its rectangle is empty, and the control's own height and
    // width stand in for it.
    const int h = RectEmpty(r) ? GetHeight() : RectHeight(r);
    const int w = SpinAreaWidth(h);
    const int width = RectEmpty(r) ? GetWidth() : RectWidth(r);
    // The first test needs room for an arrow: height 8 gives (4 - 2) / 2 = 1 and passes, height 7
    // gives (3 - 2) / 2 = 0 and fails. The buttons must also take less than half the width.
    // Otherwise 0 is returned and no space is set aside.
    return ((h / 2) - 2) / 2 > 0 && w < width / 2 ? w : 0;
}

void TuxBarSpinEditControl::PaintButton(QPainter& Painter, TRect Button, bool Selected, bool Enabled) {
    if (!repeat_) return;
    const TCustomuxBarControl* w = Window();
    if (w == nullptr) return;
    const bool flat = IsFlat();
    BarDrawColours colours = BarDrawColours::FromPalette(w->palette(), flat);
    colours.Bar = w->GetBkBrush();
    SpinEditLayout l;
    // The same arrow measure as in ButtonWidth: a button area 22 high gives (11 - 2) / 2 = 4.
    l.S = ((RectHeight(Button) / 2) - 2) / 2;
    SpinButtonsIn(Button, flat, l);
    // BarMouse tests presses against this rectangle, so the area that reacts is the one painted
    // last.
    repeat_->Buttons = l.Buttons;
    for (const TRect& c : l.BackColumns) Painter.fillRect(ToQ(c), colours.Bar);
    for (const bool up : {true, false}) {
        const TRect face = up ? l.Up : l.Down;
        // A face looks pressed only while the mouse repeat runs, the repeat currently shows it
        // down, and it is the button that was pressed; the other button stays up.
        const bool down = repeat_->Spinning() && repeat_->ShownDown() && repeat_->Pressed() == (up ? sbUp : sbDown);
        QRect q = ToQ(face);
        if (flat) {
            if (Selected && Enabled) {
                DrawFlatSelectionFrame(Painter, q, colours);
                Painter.fillRect(q.adjusted(1, 1, -1, -1), down ? w->GetPressedBrush() : w->GetHighlightBrush());
            } else {
                Painter.fillRect(q, colours.Face);
            }
        } else {
            if (down) DrawThinSunkenEdge(Painter, q, colours);
            else DrawThinRaisedEdge(Painter, q, colours);
            Painter.fillRect(q.adjusted(1, 1, -1, -1), colours.Face);
        }
        const SpinArrow a = SpinEditArrow(face, l.S, up, down, flat);
        // A face too small for an arrow keeps its background and edge, and the loop goes on with
        // the next button.
        if (a.Width <= 0) continue;
        QPolygon tri;
        // The polygon's corners are pixels that belong to it, so Left 10 and Width 7 put the base
        // at 10 to 16 and the apex at 13.
        tri << QPoint(a.Left, a.BaseY) << QPoint(a.Left + a.Width - 1, a.BaseY) << QPoint(a.Left + a.Width / 2, a.ApexY);
        auto drawTri = [&](const QColor& c, int d) {
            Painter.setPen(c);
            Painter.setBrush(c);
            Painter.drawPolygon(tri.translated(d, d));
        };
        if (Enabled) {
            drawTri(colours.Text, 0);
        } else {
            // A disabled arrow in the non-flat style gets a light copy one pixel down and right.
            // It has to be drawn first so that the shadow-coloured arrow covers it except at the
            // rim.
            if (!flat) drawTri(colours.Light, 1);
            drawTri(colours.Shadow, 0);
        }
        // Removes the arrow's brush so that shapes outlined later with this painter are not filled
        // with it.
        Painter.setBrush(Qt::NoBrush);
    }
}

// Handles mouse events of the bar window before the window itself does; true means the window does
// not get to see the event.
bool TuxBarSpinEditControl::BarMouse(QEvent* Event) {
    if (!repeat_) return false;
    switch (Event->type()) {
        case QEvent::MouseButtonPress:
        // Qt reports the second press of a quick pair as a double click. Treating it as a press
        // makes rapid clicking step every time.
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(Event);
            const QPoint p = m->position().toPoint();
            // Only a left press on the buttons of an already focused editor is taken. For an
            // unfocused one the press goes on to the bar, and ControlEnter does the first step.
            if (m->button() != Qt::LeftButton || !Focused() || !RectContains(repeat_->Buttons, {p.x(), p.y()}))
                return false;
            // The open editor keeps the focus; the buttons step its text.
            repeat_->MouseDown({p.x(), p.y()});
            return true;
        }
        case QEvent::MouseMove: {
            if (!repeat_->Spinning()) return false;
            const QPoint p = static_cast<QMouseEvent*>(Event)->position().toPoint();
            repeat_->MouseMove({p.x(), p.y()});
            return true;
        }
        case QEvent::MouseButtonRelease:
            // A release matters only after a press on a button. Stepping stops in either case, but
            // the event is kept from the bar only while the editor has the focus.
            if (repeat_->Pressed() == sbNone) return false;
            repeat_->StopSpinning();
            return Focused();
        default: return false;
    }
}

void TuxBarSpinEditControl::ControlEnter(bool ByMouse) {
    // Entering the control can lead to its destruction. The token is taken before the base call
    // and tested first afterwards, so no member is read from a deleted object.
    const std::weak_ptr<const char> self = Lifetime();
    TuxBarEditControl::ControlEnter(ByMouse);
    if (self.expired() || !ByMouse || Parent == nullptr || !repeat_) return;
    // A press on the buttons opens the editor and steps at once.
    repeat_->MouseDown(Parent->CursorPos());
}

void TuxBarSpinEditControl::ControlClick(bool ByMouse) {
    // Stepping ends before the base class reacts to the click; Deactivate and SetFocused keep the
    // same order, so no timed step arrives while the editor is being closed.
    if (repeat_) repeat_->StopSpinning();
    TuxBarEditControl::ControlClick(ByMouse);
}

void TuxBarSpinEditControl::Deactivate(bool Immediately) {
    if (repeat_) repeat_->StopSpinning();
    TuxBarEditControl::Deactivate(Immediately);
}

void TuxBarSpinEditControl::SetFocused(bool Value) {
    // Only losing the focus stops the stepping; gaining it leaves a running repeat alone.
    if (!Value && repeat_) repeat_->StopSpinning();
    TuxBarEditControl::SetFocused(Value);
}

bool TuxBarSpinEditControl::EditorKeyPress(int Key, BarShiftState Shift, bool CtrlEnter) {
    // Up and Down step the value, whereas with Alt they belong to the base class. A key that
    // KeyDown does not consume also goes on to the base class.
    if (repeat_ && (Shift & ssAlt) == 0 && (Key == barkey::Up || Key == barkey::Down)) {
        const bool consumed = repeat_->KeyDown(Key, Focused());
        if (!repeat_->Spinning()) repeat_->KeyUp(Key, Focused());  // the face is shown only while the mouse holds it
        if (consumed) return true;
    }
    return TuxBarEditControl::EditorKeyPress(Key, Shift, CtrlEnter);
}

// ---------------------------------------------------------------- progress item

TuxBarProgressControl::TuxBarProgressControl(TuxBarItemLink& ALink) : TuxBarItemControl(ALink) {}

TuxBarProgressItem* TuxBarProgressControl::Progress() const { return dynamic_cast<TuxBarProgressItem*>(Item()); }

BarItemPlace TuxBarProgressControl::Place() const { return PlaceOf(*this); }

bool TuxBarProgressControl::Rotated() const { return Parent != nullptr && Parent->PaintType() == ptVertical; }

int TuxBarProgressControl::GetWidth() const {
    const TuxBarProgressItem* p = Progress();
    if (p == nullptr) return 0;
    const BarItemPlace place = Place();
    // On a vertical bar the progress item is turned, so its thickness becomes the width and its
    // length the height; GetHeight makes the opposite choice. Inside a menu it stays horizontal.
    return place.Rotated && !place.InMenu ? StaticThickness(*p, place, true) : ProgressLength(*p, place);
}

int TuxBarProgressControl::GetHeight() const {
    const TuxBarProgressItem* p = Progress();
    if (p == nullptr) return 0;
    const BarItemPlace place = Place();
    return place.Rotated && !place.InMenu ? ProgressLength(*p, place) : StaticThickness(*p, place, true);
}

// Paints from back to front: background, border, glyph, caption and finally the bar. The order
// matters because the caption is clipped by the bar's rectangle, which is computed in between.
void TuxBarProgressControl::Paint(BarCanvas& Canvas, TRect R, int PaintType) {
    auto* qt = dynamic_cast<QtBarCanvas*>(&Canvas);
    TuxBarProgressItem* item = Progress();
    if (qt == nullptr || item == nullptr || RectEmpty(R)) return;
    QPainter& p = qt->Painter();
    const BarDrawColours& colours = qt->Colours();
    const bool rotated = PaintType == ptVertical;
    const BarItemPlace place = Place();
    p.fillRect(ToQ(R), colours.Bar);
    const StaticPaintRects parts = StaticPaintLayout(*item, R, rotated);
    QRect border = ToQ(parts.Border);
    switch (item->BorderStyle()) {
        case sbsLowered: DrawThinSunkenEdge(p, border, colours); break;
        case sbsRaised: DrawThinRaisedEdge(p, border, colours); break;
        case sbsEtched:
        case sbsBump:
            // Both double borders are drawn as a sunken edge with a raised one a pixel further in.
            DrawThinSunkenEdge(p, border, colours);
            DrawThinRaisedEdge(p, border.adjusted(1, 1, -1, -1), colours);
            break;
        case sbsNone: break;
    }
    // The glyph (the window's picture of the item), then the caption, left-aligned, before the bar.
    if (const TRect cell = StaticContentLayout(*item, parts.Content, false, place).GlyphCell; !RectEmpty(cell)) {
        BarGlyphCellRequest g;
        g.Area = cell;
        g.Cell = cell;
        g.Enabled = GetEnabled();
        g.PaintType = PaintType;
        g.Flat = IsFlat();
        g.Control = this;
        Canvas.GlyphCell(g);
    }
    const int thickness = ProgressBarThickness(rotated ? RectWidth(R) : RectHeight(R), StaticBorderWidth(item->BorderStyle()));
    // A client-aligned item or one in a menu may use the whole extent of its cell along the bar's
    // direction; otherwise the item's own Width is the limit.
    const int available = item->Align() == iaClient || PaintType == ptMenu ? (rotated ? RectHeight(R) : RectWidth(R))
                                                                           : item->Width();
    const int length = ProgressBarLength(*item, place, available);
    // Kept in the control after painting, because InvalidateBar uses it to limit the next update.
    BarRect = ProgressBarRect(*item, R, rotated, length, thickness);
    const TRect caption = ProgressCaptionRect(*item, parts.Content, place);
    if (!RectEmpty(caption)) {
        p.save();
        if (!RectEmpty(BarRect)) {
            QRegion clip(ToQ(parts.Content));
            // A caption too long for its place is cut off at the bar instead of showing through
            // between the blocks.
            p.setClipRegion(clip.subtracted(QRegion(ToQ(BarRect))));
        }
        p.setPen(GetEnabled() ? colours.Text : colours.GrayText);
        p.setFont(qt->Window().font());
        p.drawText(ToQ(caption), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(StripAccelerators(GetCaption())));
        p.restore();
    }
    const ProgressFill fill = ProgressBarFill(*item, BarRect, rotated);
    for (const TRect& b : fill.Blocks) p.fillRect(ToQ(b), colours.Highlight);
    for (const TRect& g : fill.Gaps) p.fillRect(ToQ(g), colours.Bar);
    if (!RectEmpty(fill.Rest)) p.fillRect(ToQ(fill.Rest), colours.Bar);
}

// For changes of position that leave the caption alone. BarRect is the rectangle of the last
// Paint; as long as it is empty the whole control is repainted instead.
void TuxBarProgressControl::InvalidateBar() {
    auto* w = dynamic_cast<QWidget*>(Parent);
    if (w == nullptr) return;
    // Only the bar, without erasing what lies around it.
    if (!RectEmpty(BarRect)) w->update(ToQ(BarRect));
    else Repaint();
}

// ---------------------------------------------------------------- control container

QtHostedControl::QtHostedControl(QWidget& Widget) : widget_(&Widget) {
    // If the widget is destroyed from outside, the item is told once and then forgotten, so the
    // destructor below does not notify it a second time.
    connect(&Widget, &QObject::destroyed, this, [this] {
        dying_ = true;
        if (item_ != nullptr) item_->ControlDestroyed();
        item_ = nullptr;
    });
}

QtHostedControl::~QtHostedControl() {
    if (item_ != nullptr) item_->ControlDestroyed();
    // Deleting a QWidget deletes its children. The hosted widget does not belong to this object,
    // so it is taken out of the host before the host goes.
    if (widget_ && host_ && widget_->parentWidget() == host_) {
        widget_->hide();
        widget_->setParent(nullptr);
    }
    delete host_;
}

// The host is created on first use, hidden and without a parent; PlaceControl later puts it on a
// bar. It fills its own background so that the brush set there in its palette becomes visible.
QWidget& QtHostedControl::Host() {
    if (!host_) {
        host_ = new QWidget(nullptr, Qt::FramelessWindowHint);
        host_->setAutoFillBackground(true);
        host_->hide();
    }
    return *host_;
}

std::string QtHostedControl::Name() const { return widget_ ? R(widget_->objectName()) : std::string(); }
int QtHostedControl::Width() const { return widget_ ? widget_->width() : 0; }
int QtHostedControl::Height() const { return widget_ ? widget_->height() : 0; }

// Connects the wrapper to an item, or disconnects it when Item is null. The event filter is on the
// widget only while there is an item to report to.
void QtHostedControl::Hook(TuxBarControlContainerItem* Item) {
    if (widget_ && item_ != nullptr) widget_->removeEventFilter(this);
    item_ = Item;
    if (widget_ && Item != nullptr) widget_->installEventFilter(this);
}

// Both widgets are hidden first, since a widget without a parent is a top-level window. Having no
// parent also means that deleting the bar no longer deletes them.
void QtHostedControl::Detach() {
    if (host_) {
        host_->hide();
        host_->setParent(nullptr);
    }
    if (widget_) {
        widget_->hide();
        widget_->setParent(nullptr);
    }
}

bool QtHostedControl::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == widget_ && Event->type() == QEvent::Resize && item_ != nullptr) {
        const QSize s = static_cast<QResizeEvent*>(Event)->size();
        item_->ControlResized(s.width(), s.height());
    }
    // The filter merely watches; the widget still handles its own resize. Resizes made by
    // PlaceControl can pass through here too, and item->Placing is raised during that time.
    return false;
}

TuxBarControlContainerControl::TuxBarControlContainerControl(TuxBarItemLink& ALink) : TuxBarItemControl(ALink) {}

// Takes the host off the bar, so that the host and the widget in it are not deleted as children of
// the bar window.
TuxBarControlContainerControl::~TuxBarControlContainerControl() { HideHostedControl(); }

TuxBarControlContainerItem* TuxBarControlContainerControl::Container() const {
    return dynamic_cast<TuxBarControlContainerItem*>(Item());
}

// Collects everything the container's layout functions need to know about this link. Without a
// parent only QuickList is meaningful and the rest keeps its defaults.
ContainerPlace TuxBarControlContainerControl::Place() const {
    ContainerPlace p;
    p.QuickList = Link != nullptr && Link->RepresentedLink != nullptr;
    if (Parent == nullptr) return p;
    p.Designing = Parent->BarManager().Designing;
    p.InMenu = Parent->IsPopupWindow();
    p.IsToolbarWindow = !p.InMenu;
    p.Flat = IsFlat();  // the manager's style, in menus too
    p.HasGlyph = HasGlyph();
    p.FontSize = Parent->FontPointSize();
    p.Metrics = PlaceOf(*this);
    return p;
}

bool TuxBarControlContainerControl::IsHosting() const {
    const TuxBarControlContainerItem* c = Container();
    return c != nullptr && ContainerIsHosting(*c, Place());
}

int TuxBarControlContainerControl::GetWidth() const {
    const TuxBarControlContainerItem* c = Container();
    return c != nullptr ? ContainerWidth(*c, Place()) : 0;
}

int TuxBarControlContainerControl::GetHeight() const {
    const TuxBarControlContainerItem* c = Container();
    return c != nullptr ? ContainerHeight(*c, Place()) : 0;
}

// In normal use the link itself cannot be activated; that is limited to quick lists and to
// designing.
bool TuxBarControlContainerControl::CanActivate() const {
    const ContainerPlace p = Place();
    return p.QuickList || p.Designing;
}

// Has three outcomes: a text row in a quick list, a placeholder when the widget is not hosted
// here, or no drawing at all, in which case the real widget is moved into place.
void TuxBarControlContainerControl::Paint(BarCanvas& Canvas, TRect R, int PaintType) {
    auto* qt = dynamic_cast<QtBarCanvas*>(&Canvas);
    TuxBarControlContainerItem* item = Container();
    if (qt == nullptr || item == nullptr || RectEmpty(R)) return;
    QPainter& p = qt->Painter();
    const BarDrawColours& colours = qt->Colours();
    const ContainerPlace place = Place();
    if (place.QuickList) {
        p.fillRect(ToQ(R), IsSelected() ? QBrush(colours.Highlight) : colours.Bar);
        p.setPen(IsSelected() ? colours.HighlightText : colours.Text);
        // With a glyph the text starts after a button's width, otherwise after half the font size,
        // so a size of 9 gives 4 pixels.
        const int left = R.Left + (HasGlyph() ? place.Metrics.ButtonWidth : place.FontSize / 2);
        p.drawText(QRect(left, R.Top, R.Right - left, RectHeight(R)), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   Q(StripAccelerators(GetCaption())));
        return;
    }
    if (!IsHosting()) {
        // The placeholder: a hatched frame naming the widget that belongs here.
        const QRect q = ToQ(R);
        p.fillRect(q, colours.Bar);
        p.fillRect(q, QBrush(colours.Shadow, Qt::BDiagPattern));
        FrameRect(p, q, colours.Shadow);
        p.save();
        p.setPen(colours.Text);
        p.setFont(qt->Window().font());
        const QString text = Q(ContainerPlaceholderText(*item));
        if (PaintType == ptVertical) {
            p.translate(q.center());
            p.rotate(90);
            // The origin is now the centre and the axes are turned, so width and height change
            // places: a cell 20 wide and 100 high gives a text rectangle of (-50, -10, 100, 20).
            p.drawText(QRect(-q.height() / 2, -q.width() / 2, q.height(), q.width()), Qt::AlignCenter, text);
        } else {
            p.drawText(q, Qt::AlignCenter | Qt::TextSingleLine, text);
        }
        p.restore();
        return;
    }
    // Painting is what brings the widget to its link, so it follows when the layout has moved the
    // link and the bar repaints.
    PlaceControl();
}

void TuxBarControlContainerControl::PlaceControl() {
    TuxBarControlContainerItem* item = Container();
    // Reparenting, moving and showing widgets can cause another paint, which would lead back here;
    // placing_ stops that inner call.
    if (item == nullptr || placing_ || !IsHosting()) return;
    auto* hosted = dynamic_cast<QtHostedControl*>(item->Control());
    auto* bar = dynamic_cast<TCustomuxBarControl*>(Parent);
    if (hosted == nullptr || hosted->Widget() == nullptr || bar == nullptr) return;
    // A widget that changed its size unseen waits for the layout that makes room for it.
    if (item->ControlSizeChangedUnseen()) return;
    placing_ = true;
    // Raised for the whole placing, so that the item can tell resizes caused here from those the
    // widget makes itself. It must be lowered again before ControlPlaced is called.
    ++item->Placing;
    QWidget& host = hosted->Host();
    const TRect r = ItemRect();
    const ContainerPlacing plan = PlanContainerPlacing(*item, r, host.parentWidget() == bar);
    // The host has to be on the bar before its bounds are set, because ItemRect is in the bar's
    // coordinates and geometry is relative to the parent.
    if (plan.ParentToBar && host.parentWidget() != bar) host.setParent(bar);
    if (plan.SetHostBounds) host.setGeometry(ToQ(r));
    QWidget* widget = hosted->Widget();
    if (widget->parentWidget() != &host) widget->setParent(&host);
    if (plan.ShowControl) {
        // The widget fills the host, in the host's own coordinates, so the host's bounds must
        // already be set. The explicit show is needed because setParent hides a widget.
        widget->setGeometry(host.rect());
        widget->show();
    }
    QPalette pal = host.palette();
    // The host paints with the bar's background brush, so areas the widget leaves uncovered match
    // the bar.
    pal.setBrush(QPalette::Window, bar->GetBkBrush());
    host.setPalette(pal);
    host.show();
    --item->Placing;
    item->ControlPlaced();
    placing_ = false;
}

void TuxBarControlContainerControl::HideHostedControl() {
    TuxBarControlContainerItem* item = Container();
    if (item == nullptr) return;
    auto* hosted = dynamic_cast<QtHostedControl*>(item->Control());
    auto* bar = dynamic_cast<QWidget*>(Parent);
    if (hosted == nullptr || bar == nullptr) return;
    QWidget& host = hosted->Host();
    // If the host has since moved to another bar, or was never placed, it is left alone; otherwise
    // this control would pull the widget away from the link now showing it.
    if (host.parentWidget() != bar) return;
    host.hide();
    host.setParent(nullptr);
}

// ---------------------------------------------------------------- dialogs

bool QtBarSelectDialogs::ExecuteTreeSelectDialog(TuxBarTreeViewCombo& Combo, TuxBarTreeView& Tree) {
    // Runs the tree choice as a modal dialog. The rows are filled as in the drop-down, and the
    // changes go to the same tree object.
    SelectDialog d;
    d.setWindowTitle(Q(ResText(Res::BarTreeSelectItem)));
    if (!Combo.AllowResizing) d.setSizeGripEnabled(false);
    auto* tree = new QTreeWidget(&d);
    tree->setHeaderHidden(true);
    FillTreeWidget(*tree, Tree);
    auto nodeOf = [](QTreeWidgetItem* i) {
        return i != nullptr ? reinterpret_cast<TuxBarTreeNode*>(i->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
    };
    // The current row is set before the signals are connected, so showing the existing selection
    // does not call SetSelected.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        if (nodeOf(*it) == Tree.Selected()) tree->setCurrentItem(*it);
    // A new current row reaches the tree immediately and not just on OK; the return value tells
    // how the dialog was closed.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, &d, [&](QTreeWidgetItem* c) { Tree.SetSelected(nodeOf(c)); });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &d, [&](QTreeWidgetItem* c) { Tree.DblClickOnNode(nodeOf(c)); });
    // Lets the tree close the dialog with acceptance, for example from its double-click handling.
    // The function refers to the local dialog, so it is cleared again right after exec.
    Tree.EndDialog = [&d] { d.accept(); };
    auto* ok = new QPushButton(Q(ResText(Res::BarDialogOK)), &d);
    auto* cancel = new QPushButton(Q(ResText(Res::BarDialogCancel)), &d);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    const QFontMetrics fm(d.font());
    // The layout is measured in the size of the digit 0 in the dialog's font, so it grows with the
    // font.
    const int h0 = fm.boundingRect('0').height(), w0 = fm.horizontalAdvance('0');
    const SelectDialogLayout first = TreeSelectDialogLayout(h0, w0, Tree.Width, Tree.Height);
    auto apply = [&](const SelectDialogLayout& l) {
        tree->setGeometry(ToQ(l.List));
        ok->setGeometry(ToQ(l.OK));
        cancel->setGeometry(ToQ(l.Cancel));
    };
    apply(first);
    d.resize(first.ClientWidth, first.ClientHeight);
    if (!Combo.AllowResizing) d.setFixedSize(first.ClientWidth, first.ClientHeight);
    // Later resizes go through the same apply step as the first layout, now with the actual client
    // size.
    d.Arrange = [&](QSize s) { apply(ArrangeSelectDialog(h0, w0, s.width(), s.height())); };
    // The zero timer fires once exec runs its event loop, so OnShown gets a dialog that is already
    // open. With the dialog as context the call is dropped if the dialog is gone by then.
    if (OnShown) QTimer::singleShot(0, &d, [this, &d] { OnShown(d); });
    const bool accepted = d.exec() == QDialog::Accepted;
    Tree.EndDialog = nullptr;
    // The size is stored after Cancel as well, so the next opening starts with the size the tree
    // had last.
    Tree.Width = tree->width();
    Tree.Height = tree->height();
    return accepted;
}

bool QtBarSelectDialogs::ExecuteImageSelectDialog(TuxBarImageCombo& Combo, int& ItemIndex) {
    SelectDialog d;
    d.setWindowTitle(Q(ResText(Res::BarImageSelectItem)));
    auto* list = new QListWidget(&d);
    // One row is added per item, in order, even if it has neither text nor image. Row numbers
    // therefore equal item indexes, which the exchange through ItemIndex relies on.
    for (int i = 0; i < static_cast<int>(Combo.Items().size()); ++i) {
        auto* row = new QListWidgetItem(Combo.ShowText() ? Q(Combo.Items()[static_cast<std::size_t>(i)]) : QString(), list);
        const int image = Combo.ImageIndexes(i);
        if (Combo.Images() != nullptr && image >= 0 && image < Combo.Images()->Count())
            row->setIcon(BarImageIcon(*Combo.Images(), image));
    }
    if (Combo.Images() != nullptr) list->setIconSize(QSize(Combo.Images()->Width(), Combo.Images()->Height()));
    list->setCurrentRow(ItemIndex);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &d, &QDialog::accept);
    auto* ok = new QPushButton(Q(ResText(Res::BarDialogOK)), &d);
    auto* cancel = new QPushButton(Q(ResText(Res::BarDialogCancel)), &d);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    const QFontMetrics fm(d.font());
    // A drop-down width of 0 or less counts as not set, and the combo's own width is used.
    const int dropDownWidth = Combo.DropDownWidth > 0 ? Combo.DropDownWidth : Combo.Width();
    const SelectDialogLayout l = ImageSelectDialogLayout(Combo, fm.boundingRect('0').height(), fm.horizontalAdvance('0'),
                                                         dropDownWidth, list->frameWidth());
    list->setGeometry(ToQ(l.List));
    ok->setGeometry(ToQ(l.OK));
    cancel->setGeometry(ToQ(l.Cancel));
    d.setFixedSize(l.ClientWidth, l.ClientHeight);
    if (OnShown) QTimer::singleShot(0, &d, [this, &d] { OnShown(d); });
    // On Cancel ItemIndex keeps the value it came with.
    if (d.exec() != QDialog::Accepted) return false;
    ItemIndex = list->currentRow();
    return true;
}

// Supplies a 16 pixel picture for the two known resource names. For another name, or if no picture
// can be made, the returned glyph has no pixels.
BarGlyph QtResourceGlyph(const std::string& Resource) {
    const char* key = Resource == "DXBARTREEVIEWCOMBO" ? "configurelist" : Resource == "DXBARIMAGECOMBO" ? "view2d" : nullptr;
    BarGlyph glyph;
    if (key == nullptr) return glyph;
    const QImage image = CommandPixmap(key, 16, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return glyph;
    glyph.Width = image.width();
    glyph.Height = image.height();
    glyph.Pixels.reserve(static_cast<std::size_t>(glyph.Width * glyph.Height));
    // Pixels are stored row by row from the top, so (x, y) is at y * Width + x: in a glyph 16
    // wide, (3, 2) is entry 35.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) glyph.Pixels.push_back(image.pixel(x, y));
    return glyph;
}

// Registers one maker per control class under the class's name. A maker builds the control for the
// given link and hands over ownership. The names are plain strings, so a renamed class needs its
// string checked as well.
void RegisterExtControls(BarLibrary& Library) {
    Library.RegisterControlMaker("TuxBarTreeViewComboControl", [](TuxBarItemLink& Link) {
        return std::make_unique<TuxBarTreeViewComboControl>(Link);
    });
    Library.RegisterControlMaker("TuxBarImageComboControl", [](TuxBarItemLink& Link) {
        return std::make_unique<TuxBarImageComboControl>(Link);
    });
    Library.RegisterControlMaker("TuxBarSpinEditControl", [](TuxBarItemLink& Link) {
        return std::make_unique<TuxBarSpinEditControl>(Link);
    });
    Library.RegisterControlMaker("TuxBarProgressControl", [](TuxBarItemLink& Link) {
        return std::make_unique<TuxBarProgressControl>(Link);
    });
    Library.RegisterControlMaker("TuxBarControlContainerControl", [](TuxBarItemLink& Link) {
        return std::make_unique<TuxBarControlContainerControl>(Link);
    });
}

}  // namespace qv

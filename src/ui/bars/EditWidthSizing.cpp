/*
 * Turns mouse events of a toolbar window into a new width for the selected edit link. The object
 * is an event filter on that window: moves outside a drag just switch the cursor, a left press on
 * an edge stores the control, its rectangle and its width and grabs the mouse, and later moves
 * recompute the width and redraw the frame. The left release ends the grab and passes the width to
 * the link.
 */
#include "ui/bars/EditWidthSizing.h"

#include <QMouseEvent>
#include <QRubberBand>

#include "bars/BarItemLinks.h"
#include "bars/Customizing.h"
#include "ui/bars/BarControl.h"
#include "ui/bars/EditControl.h"
#include "ui/common/CommandIcons.h"

namespace qv {

namespace {
constexpr int kEdge = 7;
}

EditWidthSizing::EditWidthSizing(TCustomuxBarControl& Window) : QObject(&Window), window_(&Window) {
    Window.installEventFilter(this);
}

// The frame is a child of the window, so the window may have deleted it already; the QPointer is
// then null and the delete does nothing.
EditWidthSizing::~EditWidthSizing() { delete frame_.data(); }

TuxBarEditControl* EditWidthSizing::EdgeAt(QPoint P, bool& FromRight) const {
    if (!window_->IsCustomizing() || window_->IsPopupWindow()) return nullptr;
    auto* c = dynamic_cast<TuxBarEditControl*>(TCustomuxBarControl::CustomizingSelection.Get());
    if (c == nullptr || c->Parent != window_ || c->Link == nullptr) return nullptr;
    const TRect r = c->Link->ItemRect;
    if (P.y() < r.Top || P.y() >= r.Bottom) return nullptr;
    if (P.x() >= r.Left && P.x() < r.Left + kEdge) {
        FromRight = false;
        return c;
    }
    // The right edge is exclusive: a link from 100 to 180 reacts at x 173 to 179 here and at 100
    // to 106 above. On a link narrower than 14 pixels the left zone wins where they overlap.
    if (P.x() >= r.Right - kEdge && P.x() < r.Right) {
        FromRight = true;
        return c;
    }
    return nullptr;
}

void EditWidthSizing::ShowFrame() {
    if (!frame_) frame_ = new QRubberBand(QRubberBand::Rectangle, window_);
    const int left = fromRight_ ? start_.Left : start_.Right - width_ - (control_ != nullptr ? control_->CaptionPart() : 0);
    const int right = fromRight_ ? start_.Left + width_ + (control_ != nullptr ? control_->CaptionPart() : 0) : start_.Right;
    // QRect built from two points includes both corners, hence the - 1 on the exclusive right and
    // bottom.
    frame_->setGeometry(QRect(QPoint(left, start_.Top), QPoint(right - 1, start_.Bottom - 1)));
    frame_->show();
}

bool EditWidthSizing::eventFilter(QObject*, QEvent* Event) {
    switch (Event->type()) {
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(Event);
            const QPoint p = e->position().toPoint();
            if (sizing_) {
                const int opposite = fromRight_ ? start_.Left : start_.Right;
                width_ = SizedEditWidth(p.x(), opposite, control_->CaptionPart());
                ShowFrame();
                return true;
            }
            bool right = false;
            const bool onEdge = EdgeAt(p, right) != nullptr;
            if (onEdge != cursorSet_) {
                cursorSet_ = onEdge;
                if (onEdge) window_->setCursor(BarCursorOf(BarCursor::EditSizing));
                else window_->unsetCursor();
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(Event);
            if (e->button() != Qt::LeftButton) return false;
            TuxBarEditControl* c = EdgeAt(e->position().toPoint(), fromRight_);
            if (c == nullptr) return false;
            control_ = c;
            start_ = c->Link->ItemRect;
            width_ = c->Link->Width();
            sizing_ = true;
            window_->grabMouse();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!sizing_ || static_cast<QMouseEvent*>(Event)->button() != Qt::LeftButton) return false;
            sizing_ = false;
            window_->releaseMouse();
            if (frame_) frame_->hide();
            // The drag state is cleared before SetUserWidth or Repaint runs, so neither finds a
            // drag still in progress.
            TuxBarEditControl* c = control_;
            control_ = nullptr;
            if (c == nullptr || c->Link == nullptr) return true;
            if (width_ != c->Link->Width()) c->Link->SetUserWidth(width_);
            else c->Repaint();
            return true;
        }
        default: return false;
    }
}

}  // namespace qv

#include "ui/common/PaneLayout.h"

#include <QDockWidget>
#include <QWidget>

namespace qv {

namespace {

bool Floats(const QWidget& pane) {
    if (const auto* dock = qobject_cast<const QDockWidget*>(&pane)) return dock->isFloating();
    return pane.isWindow();
}

}  // namespace

void GetPaneLayout(const QWidget& Pane, TPaneLayout& Layout) {
    Layout.Floating = Floats(Pane);
    // A floating pane's frame is its window: its position on the screen.
    const QRect r = Layout.Floating ? Pane.frameGeometry() : Pane.geometry();
    Layout.Left = r.left();
    Layout.Top = r.top();
    Layout.Width = Pane.width();
    Layout.Height = Pane.height();
    Layout.Visible = Pane.isVisibleTo(Pane.parentWidget() ? Pane.parentWidget() : &Pane) && !Pane.isHidden();
}

void ApplyPaneLayout(QWidget& Pane, const TPaneLayout& Layout) {
    if (!Layout.Floating) return;
    if (auto* dock = qobject_cast<QDockWidget*>(&Pane)) {
        dock->setFloating(true);
    } else if (!Pane.isWindow()) {
        Pane.setParent(Pane.parentWidget(), Pane.windowFlags() | Qt::Tool);
    }
    Pane.move(Layout.Left, Layout.Top);
    Pane.resize(Layout.Width, Layout.Height);
    Pane.setVisible(Layout.Visible);
}

}  // namespace qv
